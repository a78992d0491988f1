// The speed slider that the pose page and the animation page each carry: its
// position p stands for the common step p / 100, taken when the left button
// is released; both pages' speed edits show it.
#pragma once

#include <cstdint>

#include "platform/win/controls.h"

extern int32_t Trackflg;  // 1 after a press on either speed slider, until the pose page clears it
extern HWND hNow;         // speed edit 1028 of the pose page
extern HWND hNow2;        // speed edit 1028 of the animation page

// Speed slider group of a page: the slider at (5, y) in pixels, range 0..25,
// on the current speed, which *reset keeps for the page's reset button;
// the page's 1028 edit shows it. Returns the slider.
HWND CreateSpeedSlider(HWND page, int y, int32_t* reset);
// Press and release on either slider.
void TrackProc(HWND slider, UINT message);
// The page's reset button: its own slider and edit back to `reset`, the speed to reset / 100.
void SpeedReset(HWND page, HWND slider, int32_t reset);
