// Cursor, focus and menu check marks on Qt Widgets (see winuser.h).
#include "winuser.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenuBar>

// The client area: below the menu bar of a main window, else the widget itself.
static QWidget* ClientArea(HWND w) {
    // A main window with a central widget measures client coordinates from that widget, so they
    // start below the menu bar. Any other widget is its own client area.
    if (auto* mw = qobject_cast<QMainWindow*>(w))
        if (mw->centralWidget()) return mw->centralWidget();
    return w;
}

BOOL GetCursorPos(POINT* p) {
    // A null output pointer gives FALSE and nothing is written.
    if (!p) return FALSE;
    const QPoint c = QCursor::pos();
    *p = {c.x(), c.y()};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* p) {
    if (!window || !p) return FALSE;
    // The screen point is mapped into the client area's coordinates and written back in place.
    const QPoint c = ClientArea(window)->mapFromGlobal(QPoint(p->x, p->y));
    *p = {c.x(), c.y()};
    return TRUE;
}

HWND GetFocus() { return QApplication::focusWidget(); }

HWND SetFocus(HWND window) {
    // The previous focus is read first so it can be returned. When window is null, focus is left
    // as it is.
    HWND old = GetFocus();
    if (window) {
        window->activateWindow();
        window->setFocus(Qt::MouseFocusReason);
    }
    return old;
}

HMENU GetMenu(HWND window) {
    auto* mw = qobject_cast<QMainWindow*>(window);
    return mw ? mw->menuBar() : nullptr;
}

static QAction* FindCommand(HMENU menu, int id) {
    if (!menu) return nullptr;
    // The search covers every QAction below the menu bar, nested menus included, matching the
    // "commandId" property. Actions that open a submenu are skipped, so a submenu title with the
    // same id is never toggled.
    for (QAction* a : menu->findChildren<QAction*>())
        if (a->property("commandId").toInt() == id && !a->menu()) return a;
    return nullptr;
}

DWORD CheckMenuItem(HMENU menu, int id, DWORD check) {
    QAction* a = FindCommand(menu, id);
    // DWORD(-1) is the all-ones value that the header calls -1.
    if (!a) return DWORD(-1);
    const DWORD old = a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    // The action is made checkable first because setChecked has no effect on a non-checkable
    // action. Only the MF_CHECKED bit of check is read.
    a->setCheckable(true);
    a->setChecked(check & MF_CHECKED);
    return old;
}

DWORD GetMenuState(HMENU menu, int id) {
    QAction* a = FindCommand(menu, id);
    if (!a) return DWORD(-1);
    return a->isChecked() ? MF_CHECKED : MF_UNCHECKED;
}
