// The editor's frame loop: it drains pending events and runs one frame
// whenever none is waiting: drag step, composition, playback, drawing, then
// sleep for the rest of 17 ms. Modal dialogs run their own loops; no frame
// runs in them, but a repaint still draws one.
#pragma once

#include <cstdint>

#include "platform/os/wintypes.h"

class GLView;

extern int32_t startflg;  // 1 once start-up is done: paints draw from then on
extern DWORD st, et;      // start and end of the current frame, ms
extern GLView* g_view;    // the 3-D view of the main window

constexpr DWORD kFrameMs = 17;

// One turn of the loop without events: drag step, Trans, Gousei, the playback
// (one Anime, or as many as the song's clock asks for: music_playback.h),
// drawing, then `chore` (when given: work between frames, such as a recovery
// copy), and the sleep that pads the frame to 17 ms, the chore included.
void RunFrame(void (*chore)() = nullptr);
// How long to sleep after a frame that ran from `start` to `end` (ms,
// unsigned, so a wrap of the clock in between does no harm).
DWORD FrameRest(DWORD start, DWORD end);
// Runs frames, each with a recovery copy when one is due (recovery.h) before
// its rest, until the main window has been closed; returns its exit code.
int FrameLoop();
// Asks the loop to end after the events being handled (the window is gone).
void PostQuitMessage(int code);
// Whether that has been asked since the loop started.
bool QuitRequested();
