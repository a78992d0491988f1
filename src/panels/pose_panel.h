// The pose panel ("状況"): current part, drag mode and axis, background
// colour, half turn, clears, pose slots, playback of a range at the slider
// speed, and the choreography file. Its slot, file and clear commands are
// the shared ones (shared_commands.h).
#pragma once

#include <cstdint>

#include "platform/win/controls.h"

extern const DlgTemplate DIALOG1;
extern int32_t Nost, Noen;  // range played from this page

// Controls of this page only; the shared ones are in pages.h.
enum : int {
    IDC_PLAY = 1014,         // "Play" at the common speed
    IDC_NO_CHILD = 1016,     // "Turn without children"
    IDC_ROTATE_MODE = 1020,  // "Rotate" mode
    IDC_MOVE_MODE = 1021,    // "Move" mode
    IDC_X_AXIS = 1022,       // "X axis"
    IDC_Y_AXIS = 1023,       // "Y axis"
    IDC_Z_AXIS = 1024,       // "Z axis"
    IDC_HOME = 1027,         // "Make all positions the initial placement"
    IDC_HALF_TURN = 1032,    // "Turn 180°"
    IDC_REACH_MODE = 1033,   // "IK mode"
    IDC_RED = 1050,          // background colour, with up-downs
    IDC_GREEN = 1051,
    IDC_BLUE = 1052,
};

INT_PTR DialogProc1(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
