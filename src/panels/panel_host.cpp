// The tab host (see panel_host.h).
#include "panel_host.h"

#include "anime_panel.h"
#include "input/input.h"
#include "pages.h"
#include "part_views.h"
#include "platform/os/tr_text.h"
#include "platform/win/translations.h"
#include "pose_panel.h"
#include "speed_slider.h"
#include "tree_panel.h"

// Set by CreateTabCtrl and cleared by ForgetPanelHost; StaticProc reads the selected tab through
// it on every paint of the container.
HWND g_hwnd_Tab = nullptr;
HWND g_hwnd_Static = nullptr;
// CreatePanelHost passes it to CreateTabCtrl as the position of the first tab and then increments
// it.
int32_t g_Num_tab = 0;

namespace {

// The container shows the page of the selected tab whenever it paints; a tab
// change only hides the pages and asks for that paint.
void StaticProc(HWND) {
    // Any selection outside 0..g_Num_Dlg-1, or a page that was never created or has been
    // forgotten, leaves every page hidden.
    g_CurrentPage = TabCurSel(g_hwnd_Tab);
    if (g_CurrentPage >= 0 && g_CurrentPage < g_Num_Dlg && g_hwnd_Dlg[g_CurrentPage])
        ShowWindow(g_hwnd_Dlg[g_CurrentPage], true);
}

// Hides every page and invalidates the strip and the container, so the next paint of the container
// shows the new page. g_CurrentPage is set here too, so code that runs before that paint already
// sees the new page.
void PageChange(HWND tab) {
    InvalidateWindow(tab);
    InvalidateWindow(g_hwnd_Static);
    for (int i = 0; i < g_Num_Dlg; ++i) ShowWindow(g_hwnd_Dlg[i], false);
    g_CurrentPage = TabCurSel(tab);
}

}  // namespace

HWND CreateTabCtrl(HWND parent, int32_t firstTab) {
    static const char* const kCaptions[3] = {
        KAV_TR_NOOP("Pages", "状況"), KAV_TR_NOOP("Pages", "ツリービュー"), KAV_TR_NOOP("Pages", "アニメ")};
    // Index i of each table describes one page: kPosePage, kTreePage and kAnimePage in that order.
    static const DLGPROC kProcs[3] = {DialogProc1, DialogProc2, DialogProc3};
    static const DlgTemplate* const kTemplates[3] = {&DIALOG1, &DIALOG2, &DIALOG3};

    HWND tab = CreateTabStrip(parent, IDC_TAB, 0, 0, kPanelWidth, 50);
    g_hwnd_Tab = tab;
    // The container covers the strip's lower half, so only the row of tabs shows.
    const int top = TabRowHeight(tab) > 25 ? TabRowHeight(tab) : 25;
    g_hwnd_Static = CreateContainer(parent, IDC_PAGE_CONTAINER, 0, top, kPanelWidth, 920, StaticProc);

    for (int i = 0; i < g_Num_Dlg; ++i) {
        // The caption follows the tab's insert position, held within the three captions. With
        // firstTab 0, the tabs at positions 0, 1 and 2 get captions 0, 1 and 2.
        const int at = firstTab < 3 ? firstTab : 2;
        TabInsert(tab, firstTab, TrText("Pages", kCaptions[at]));
        ++firstTab;
        // The pages are children of the container, not of the strip, and each one starts hidden
        // until StaticProc shows it.
        g_hwnd_Dlg[i] = CreateDialogPage(g_hwnd_Static, *kTemplates[i], kProcs[i]);
        ShowWindow(g_hwnd_Dlg[i], false);
    }
    // The strip's selection and g_CurrentPage agree from the start, so the first paint shows the
    // pose page.
    TabSetCurSel(tab, 0);
    g_CurrentPage = 0;
    // Installed only after every g_hwnd_Dlg entry exists, because PageChange hides all of them.
    SetTabChangeHook(tab, PageChange);
    return tab;
}

HWND CreatePanelHost(HWND mainWindow) {
    HWND host = CreateContainer(mainWindow, -1, 0, 0, kPanelWidth, kPanelHeight);
    CreateTabCtrl(host, g_Num_tab);
    ++g_Num_tab;
    // ForgetPanelHost clears these three hooks again.
    SetLoadView(PanelLoadView());
    g_PlayRanges = SetPlayRanges;
    g_SelectInLists = SETCURSEL;
    return host;
}

void ForgetPanelHost() {
    for (HWND& page : g_hwnd_Dlg) page = nullptr;
    // The controls inside the pages went with them.
    hTree = hNow = hNow2 = nullptr;
    g_hwnd_Tab = g_hwnd_Static = nullptr;
    SetLoadView(nullptr);
    g_PlayRanges = nullptr;
    g_SelectInLists = nullptr;
}

void PlacePanelHost(HWND host, int clientWidth, int clientTop) {
    // For example, a client area 1280 wide puts the panel at x = 1020.
    MoveWindow(host, clientWidth - kPanelWidth, clientTop, kPanelWidth, kPanelHeight);
}

void SetPlayRanges(int from, int to) {
    // Both ranges are kept, Nost/Noen for the pose page and FNost/FNoen for the animation page.
    // The globals change even when a page is missing.
    Nost = FNost = from;
    Noen = FNoen = to;
    for (int page : {kPosePage, kAnimePage}) {
        if (!g_hwnd_Dlg[page]) continue;
        SetDlgItemInt(g_hwnd_Dlg[page], IDC_PLAY_FROM, from);
        SetDlgItemInt(g_hwnd_Dlg[page], IDC_PLAY_TO, to);
    }
}

void SetShownPlayRange(int from, int to) {
    // Any page other than the animation page writes to the pose page and Nost/Noen. With the part
    // tree page in front (1), for example, the pose page's range changes.
    HWND page = g_hwnd_Dlg[g_CurrentPage == kAnimePage ? kAnimePage : kPosePage];
    if (g_CurrentPage == kAnimePage) {
        FNost = from;
        FNoen = to;
    } else {
        Nost = from;
        Noen = to;
    }
    SetDlgItemInt(page, IDC_PLAY_FROM, from);
    SetDlgItemInt(page, IDC_PLAY_TO, to);
}
