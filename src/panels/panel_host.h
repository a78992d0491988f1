// The control panel beside the 3-D view: a tab strip ("状況", "ツリービュー",
// "アニメ") over a container holding the three pages, one shown at a time.
//
// The panel is built while the main window is being created, before the
// motion set exists, so the pages start from the globals' initial values.
#pragma once

#include <cstdint>

#include "platform/win/controls.h"

constexpr int kPanelWidth = 260;
constexpr int kPanelHeight = 640;

enum : int { IDC_TAB = 2000, IDC_PAGE_CONTAINER = 2001 };

extern HWND g_hwnd_Tab;     // tab strip, id 2000
extern HWND g_hwnd_Static;  // page container, id 2001
extern int32_t g_Num_tab;   // first tab index; the main window increments it after CreateTabCtrl

// Builds the whole panel (260 x 640) as a child of the main window: strip,
// container and pages; installs the panels' load view (with the ranges to
// play of an opened file) and the picking hook.
// The caller places it (x = client width - 260, just right of the view).
HWND CreatePanelHost(HWND mainWindow);
// Moves the panel to the right edge of a client area `clientWidth` wide.
void PlacePanelHost(HWND host, int clientWidth, int clientTop);
// Forgets the panel once the main window that held it is gone: the page
// handles, those of the controls inside them and the hooks CreatePanelHost
// installed, so that nothing reaches a destroyed page (a song setting changed
// after the window closed, say).
void ForgetPanelHost();

// The strip, the container and the three pages inside `parent`; returns the strip.
HWND CreateTabCtrl(HWND parent, int32_t firstTab);

// Sets the ranges of the pose and the animation page to `from`..`to`.
void SetPlayRanges(int from, int to);
// Sets the range of the page in front (the pose page's when the part tree
// page is in front), as its two "番号セット" would, to `from`..`to`.
void SetShownPlayRange(int from, int to);
