// The demo character's part tree (samples/demo.mod) without its meshes: the
// converter's names and tree, the standing placement of tools/make_demo.cpp.
#pragma once

#include "tree_fixture.h"

struct DemoPart {
    const char* name;  // CP932
    int parent;        // row of the parent; -1 for the root
    D3DXVECTOR3 home;
};

// In walk order. Right is +x; every right part has its left twin at -x.
inline const DemoPart kDemoParts[] = {
    {"\x91\x53\x90\x67", -1, {0, 0, 0}},                           // 全身
    {"\x8F\xE3\x94\xBC\x90\x67", 0, {0, 2.0f, 0}},                 // 上半身
    {"\x8A\xE7", 1, {0, 1.12f, 0}},                                // 顔
    {"\x89\x45\x8C\xA8", 1, {0.48f, 1.0f, 0}},                     // 右肩
    {"\x89\x45\x98\x72", 3, {0.08f, -0.05f, 0}},                   // 右腕
    {"\x89\x45\x8E\xE8", 4, {0, -0.9f, 0}},                        // 右手
    {"\x89\x45\x97\x5C\x94\xF5", 5, {0, -0.3f, 0}},                // 右予備
    {"\x8D\xB6\x8C\xA8", 1, {-0.48f, 1.0f, 0}},                    // 左肩
    {"\x8D\xB6\x98\x72", 7, {-0.08f, -0.05f, 0}},                  // 左腕
    {"\x8D\xB6\x8E\xE8", 8, {0, -0.9f, 0}},                        // 左手
    {"\x8D\xB6\x97\x5C\x94\xF5", 9, {0, -0.3f, 0}},                // 左予備
    {"\x89\xBA\x94\xBC\x90\x67", 0, {0, 2.0f, 0}},                 // 下半身
    {"\x89\x45\x91\xBE\x82\xE0\x82\xE0", 11, {0.2f, -0.25f, 0}},   // 右太もも
    {"\x89\x45\x91\xAB", 12, {0, -0.85f, 0}},                      // 右足
    {"\x89\x45\x91\xAB\x8E\xF1", 13, {0, -0.8f, 0}},               // 右足首
    {"\x8D\xB6\x91\xBE\x82\xE0\x82\xE0", 11, {-0.2f, -0.25f, 0}},  // 左太もも
    {"\x8D\xB6\x91\xAB", 15, {0, -0.85f, 0}},                      // 左足
    {"\x8D\xB6\x91\xAB\x8E\xF1", 16, {0, -0.8f, 0}},               // 左足首
};
constexpr int kDemoCount = int(sizeof kDemoParts / sizeof kDemoParts[0]);
enum DemoRow {
    kWhole,
    kUpper,
    kFace,
    kRShoulder,
    kRArm,
    kRHand,
    kRSpare,
    kLShoulder,
    kLArm,
    kLHand,
    kLSpare
};

// The demo figure standing at home, that pose also in every slot; part[i] is
// row i of kDemoParts. `skip` leaves one row (and its subtree) out.
struct DemoFigure : FreshDocument {
    MOTIONOBJ* part[kDemoCount] = {};
    explicit DemoFigure(int skip = -1) {
        part[0] = root();
        for (int i = 1; i < kDemoCount; ++i) {
            MOTIONOBJ* parent = part[kDemoParts[i].parent];
            if (i != skip && parent) part[i] = AddChild(parent, kDemoParts[i].name);
        }
        for (int i = 0; i < kDemoCount; ++i) {
            if (!part[i]) continue;
            part[i]->vOffset = part[i]->vHome = kDemoParts[i].home;
            for (int n = 0; n < kSlotCount; ++n) part[i]->vSlotOffset[n] = kDemoParts[i].home;
        }
    }
};
