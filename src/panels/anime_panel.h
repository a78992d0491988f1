// The animation panel ("アニメ"): per-slot playback speeds stored from the
// slider into a range of slots, and playback of a range at those speeds;
// also the slot number, slot store and restore and the file commands.
#pragma once

#include <cstdint>

#include "model/motion.h"
#include "platform/win/controls.h"

extern const DlgTemplate DIALOG3;
extern int32_t HNost, HNoen;  // speed range
extern int32_t FNost, FNoen;  // range played from this page
extern int32_t Kflg;          // 1 = the next Keisan stores the slider speed into the speed range
extern int32_t flamenow;      // stored speed of slot No x 100, shown in 1022

// Controls of this page only (1020 to 1024 and 1032 stand for other controls
// on the pose page); the shared ones are in pages.h.
enum : int {
    IDC_SPEED_FROM = 1018,        // first slot of the speed range
    IDC_SPEED_TO = 1019,          // last slot of it
    IDC_SET_SPEED_FROM = 1020,    // "Set slot" of the first
    IDC_SET_SPEED_TO = 1021,      // "Set slot" of the last
    IDC_SLOT_SPEED = 1022,        // the current slot's stored speed x 100
    IDC_STORED_SPEED = 1023,      // the speed x 100 last stored by "Set speed"
    IDC_SET_SPEED = 1024,         // "Set speed"
    IDC_SPEED_FROM_LABEL = 1032,  // shows the first slot once set
    IDC_SPEED_TO_LABEL = 1034,    // shows the last slot once set
    IDC_PLAY_SLOT_SPEEDS = 1036,  // "Play" at the slots' own speeds
    IDC_FITTED_SPEED = 1070,      // the current slot's speed as fitted to the beat: steps and beats
};

INT_PTR DialogProc3(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Stores AnimeFramePlus into Speed[HNost..HNoen] when Kflg asks for it (a
// reversed range stores nothing); always recomputes flamenow.
void Keisan(_MOTIONDATA* data);
// What the animation page says of slot `slot`'s speed when it is fitted to the
// song's beat (a segment of a fitted range): "拍に合わせた速度: 31 ステップ = 1 拍",
// the steps alone without a tempo; empty for a slot that is not fitted. Its
// 1022 shows the speed x 100 as a whole number, which a fitted speed rarely is.
QString FittedSpeedText(int slot);
