// The frame loop (see frame_loop.h).
#include "frame_loop.h"

#include <QCoreApplication>

#include "input/drag_motion.h"
#include "input/input.h"
#include "music_playback.h"
#include "platform/d3d/gl_view.h"
#include "platform/win/hwnd.h"
#include "platform/os/mmtime.h"
#include "platform/win/winuser.h"
#include "playback/anime.h"
#include "recovery.h"

int32_t startflg = 0;
DWORD st = 0, et = 0;
GLView* g_view = nullptr;

namespace {
bool gQuit = false;
int gQuitCode = 0;
}  // namespace

DWORD FrameRest(DWORD start, DWORD end) {
    const DWORD used = end - start;
    return used < kFrameMs ? kFrameMs - used : 0;
}

void RunFrame(void (*chore)()) {
    st = timeGetTime();
    DragStep();
    if (Cha.pTop) {
        Trans(Cha.pTop, Cha.pTop);
        Gousei(Cha.pTop, Cha.pTop);
        EditorMusic().RunFrame(&Cha);
    }
    // The view paints now; its paint draws the frame. Qt posts a repaint that
    // comes within a screen refresh of the last one instead, which would draw
    // the frame after the sleep and slow playback down by the drawing time.
    if (g_view) {
        g_view->repaint();
        QCoreApplication::sendPostedEvents(g_view->window(), QEvent::UpdateRequest);
    }
    // The chore takes from the frame's rest: a frame that has one lasts no
    // longer while the two fit in 17 ms.
    if (chore) chore();
    et = timeGetTime();
    if (const DWORD rest = FrameRest(st, et)) Sleep(rest);
}

void PostQuitMessage(int code) {
    gQuit = true;
    gQuitCode = code;
}

bool QuitRequested() { return gQuit; }

int FrameLoop() {
    gQuit = false;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (gQuit) break;
        RunFrame(AutosaveTick);
    }
    return gQuitCode;
}
