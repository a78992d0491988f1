// The speed sliders (see speed_slider.h).
#include "speed_slider.h"

#include "model/motion.h"
#include "pages.h"

// Each page's trackbar stands for the speed AnimeFramePlus times 100. A press marks the selection
// start, sets Trackflg, shows the position in both speed edits and wakes the pose page. A release
// that follows such a press marks the selection end and makes the new position, divided by 100,
// the common speed.
int32_t Trackflg = 0;
HWND hNow = nullptr;
HWND hNow2 = nullptr;

HWND CreateSpeedSlider(HWND page, int y, int32_t* reset) {
    HWND track = CreateTrackBar(page, IDC_SPEED_SLIDER, 5, y, 250, 30);
    SetTrackHook(track, TrackProc);
    TrackSetRange(track, 0, 25);
    *reset = int32_t(AnimeFramePlus * 100.0f);
    TrackSetPos(track, *reset);
    SetDlgItemInt(page, IDC_SPEED, *reset);
    FocusControl(track);
    return track;
}

void TrackProc(HWND slider, UINT message) {
    static int32_t bRange = 0;
    if (message == WM_LBUTTONDOWN) {
        Trackflg = 1;
        bRange = 1;
        const int p = TrackGetPos(slider);
        TrackSetSelStart(slider, p);
        SetWindowText(hNow, QString::number(p));
        SetWindowText(hNow2, QString::number(p));
        // The pose page notices the press with its next message.
        SendPageMessage(g_hwnd_Dlg[kPosePage], WM_NULL, 0, 0);
    } else if (message == WM_LBUTTONUP) {
        // A release without a press on a slider leaves the speed unchanged.
        if (bRange == 1) {
            const int p = TrackGetPos(slider);
            TrackSetSelEnd(slider, p);
            SetWindowText(hNow, QString::number(p));
            SetWindowText(hNow2, QString::number(p));
            AnimeFramePlus = float(p) / 100.0f;
        }
        bRange = 0;
    }
}

void SpeedReset(HWND page, HWND slider, int32_t reset) {
    TrackSetPos(slider, reset);
    SetDlgItemInt(page, IDC_SPEED, reset);
    AnimeFramePlus = float(reset) / 100.0f;
}
