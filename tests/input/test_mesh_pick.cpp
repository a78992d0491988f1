// Picking a part by its surface: the nearest mesh under the cursor, each in
// its part's world matrix, with the markers keeping the first say.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input/input.h"
#include "input/mesh_pick.h"
#include "model/tree_fixture.h"
#include "platform/d3d/d3dx_mesh.h"
#include "render/meshes.h"
#include "render/view_state.h"

namespace {

// One triangle in the part's XY plane over its upper left half: the corners
// (-1, -1), (-1, 1) and (1, 1). Its bounds also hold the empty lower right
// half, where a ray passes the bounding tests and hits nothing.
ID3DXMesh* Triangle() {
    ID3DXMesh* m = nullptr;
    EXPECT_EQ(ID3DXMesh::Create(1, 3, D3DXMESH_MANAGED, D3DFVF_XYZ, &m), S_OK);
    void* data = nullptr;
    m->LockVertexBuffer(0, &data);
    const float corners[] = {-1, -1, 0, -1, 1, 0, 1, 1, 0};
    std::memcpy(data, corners, sizeof corners);
    m->UnlockVertexBuffer();
    m->LockIndexBuffer(0, &data);
    const uint16_t indices[] = {0, 1, 2};
    std::memcpy(data, indices, sizeof indices);
    m->UnlockIndexBuffer();
    return m;
}

// Where a part stands: turned about Z, scaled, then moved.
struct Place {
    float x, y, z;
    float turnZ = 0, scale = 1;
};

class MeshPickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The camera 10 units before the origin, looking along +z.
        const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&mView, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&mProj, D3DX_PI / 3, float(kViewWidth) / float(kViewHeight), 1, 2000);
        ViewWidth = kViewWidth, ViewHeight = kViewHeight;
        a = AddChild(doc.root(), "a");
        b = AddChild(doc.root(), "b");
        for (MOTIONOBJ* p : {doc.root(), a, b}) {
            p->Mesh.lpMesh = Triangle();
            ASSERT_EQ(InitBBox(nullptr, p), S_OK);
        }
        g_SelectInLists = [](MOTIONOBJ* p) { picked.push_back(p); };
        picked.clear();
    }
    void TearDown() override {
        for (MOTIONOBJ* p : {doc.root(), a, b}) ReleasePartMeshes(p);
        g_SelectInLists = nullptr;
    }
    // Puts the part's mesh and marker where `at` says.
    static void Put(MOTIONOBJ* p, const Place& at) {
        D3DXMATRIX turn, move;
        D3DXMatrixRotationZ(&turn, at.turnZ);
        D3DXMatrixTranslation(&move, at.x, at.y, at.z);
        D3DXMATRIX scale = kIdentityMatrix;
        scale._11 = scale._22 = scale._33 = at.scale;
        p->mWorld = scale * turn * move;
        p->vWorldPos = {at.x, at.y, at.z};
    }
    // The client pixel a world point shows at.
    static POINT Pixel(const D3DXVECTOR3& world) {
        const D3DVIEWPORT9 vp = {0, 0, DWORD(ViewWidth), DWORD(ViewHeight), 0, 1};
        D3DXVECTOR3 s;
        D3DXVec3Project(&s, &world, &vp, &mProj, &mView, nullptr);
        return {int32_t(std::lround(s.x)), int32_t(std::lround(s.y))};
    }

    FreshDocument doc;
    MOTIONOBJ *a = nullptr, *b = nullptr;
    static inline std::vector<MOTIONOBJ*> picked;
};

TEST_F(MeshPickTest, APressAwayFromMarkersPicksTheNearestSurfaceUnderTheCursor) {
    enum Want { None, A, B };
    struct Case {
        const char* what;
        Place a, b;
        D3DXVECTOR3 click;  // a world point under the cursor
        Want want;
    } cases[] = {
        {"a alone under the cursor", {0, 0, 0}, {5, 0, 0}, {-0.6f, 0.6f, 0}, A},
        {"b in front of a, b later in the walk", {0, 0, 0}, {0.5f, 0, -2}, {0.2f, 0.5f, -2}, B},
        {"a in front of b, a earlier in the walk", {0, 0, -2}, {0.5f, 0, 0}, {0.2f, 0.5f, -2}, A},
        {"inside a's bounds but off its surface", {0, 0, 0}, {5, 0, 0}, {0.6f, -0.6f, 0}, None},
        {"a turned half round shows the other half", {0, 0, 0, D3DX_PI}, {5, 0, 0}, {0.6f, -0.6f, 0}, A},
        {"a scaled twice reaches further", {0, 0, 0, 0, 2}, {5, 0, 0}, {-1.6f, 1.6f, 0}, A},
        {"a behind the camera is not seen", {0, 0, -12}, {5, 0, 0}, {-0.6f, 0.6f, 0}, None},
        {"nothing there", {0, 0, 0}, {5, 0, 0}, {3, 3, 0}, None},
    };
    // The root's mesh stands far aside: it is never picked in the view.
    Put(doc.root(), {-0.5f, 0.5f, -1});
    for (const Case& c : cases) {
        Put(a, c.a), Put(b, c.b);
        pGet = doc.root();
        picked.clear();
        const POINT at = Pixel(c.click);
        ASSERT_FALSE(MarkerNear(doc.root(), at.x, at.y)) << c.what;
        PickAt(doc.root(), at.x, at.y);
        MOTIONOBJ* want = c.want == A ? a : c.want == B ? b : doc.root();
        EXPECT_EQ(pGet, want) << c.what;
        EXPECT_EQ(picked, c.want == None ? std::vector<MOTIONOBJ*>{} : std::vector<MOTIONOBJ*>{want})
            << c.what;
    }
}

TEST_F(MeshPickTest, AMarkerWithinTenPixelsWinsOverTheSurfaceInFront) {
    Put(doc.root(), {9, 9, 0});
    Put(a, {0.3f, -0.3f, -2});  // its surface covers b's marker
    Put(b, {0, 0, 0});
    const POINT marker = Pixel(b->vWorldPos);
    for (const POINT at : {POINT{marker.x - 3, marker.y - 5}, POINT{marker.x - 6, marker.y - 6}}) {
        PickRay ray;
        ASSERT_TRUE(RayUnder(at.x, at.y, &ray));
        ASSERT_EQ(MeshUnder(doc.root(), ray), a) << "a's surface is under the cursor";
        pGet = doc.root();
        picked.clear();
        PickAt(doc.root(), at.x, at.y);
        EXPECT_EQ(pGet, b);
        EXPECT_EQ(picked, std::vector<MOTIONOBJ*>{b});
    }
    // Farther than 10 pixels the surface picks.
    PickAt(doc.root(), marker.x - 8, marker.y - 8);
    EXPECT_EQ(pGet, a);
}

}  // namespace
