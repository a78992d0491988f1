// Synthetic keys through Xlib (see x_keys.h); kept apart from the tests,
// whose Qt and GoogleTest names Xlib's macros would clash with.
#include "x_keys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

bool SendReturnToFocus() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const bool sent = focus != None && focus != PointerRoot;
    if (sent) {
        XKeyEvent e{};
        e.display = display;
        e.window = focus;
        e.root = DefaultRootWindow(display);
        e.subwindow = None;
        e.time = CurrentTime;
        e.same_screen = True;
        e.keycode = XKeysymToKeycode(display, XK_Return);
        e.type = KeyPress;
        XSendEvent(display, focus, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
        e.type = KeyRelease;
        XSendEvent(display, focus, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
        XFlush(display);
    }
    XCloseDisplay(display);
    return sent;
}
