// The play ranges of an opened choreography (see stored_range.h).
#include "stored_range.h"

#include "anime_panel.h"
#include "pages.h"
#include "pose_panel.h"

// Scans every slot for the lowest and highest stored one: slots 3, 7 and 12 stored give 3..12.
// Both pages' range globals get them, and any page window that exists shows them.
void PlayStoredSlots() {
    int first = -1, last = -1;
    for (int n = 0; n < kSlotCount; ++n) {
        if (!SlotStored[n]) continue;
        if (first < 0) first = n;
        last = n;
    }
    if (first < 0) return;
    Nost = FNost = first;
    Noen = FNoen = last;
    for (int page : {kPosePage, kAnimePage}) {
        if (!g_hwnd_Dlg[page]) continue;
        SetDlgItemInt(g_hwnd_Dlg[page], IDC_PLAY_FROM, first);
        SetDlgItemInt(g_hwnd_Dlg[page], IDC_PLAY_TO, last);
    }
}
