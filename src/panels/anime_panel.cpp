// The animation panel (see anime_panel.h).
#include "anime_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "edits.h"
#include "music_doc.h"
#include "pages.h"
#include "platform/os/tr_text.h"
#include "part_views.h"
#include "playback/anime.h"
#include "playback/locked_playback.h"
#include "shared_commands.h"
#include "speed_slider.h"
#include "platform/win/translations.h"

// Both ends start at 0 and are set to No when the page opens. Each "Set slot" button then sets one
// end on its own, so HNost may exceed HNoen; in that case Keisan stores nothing and
// MayLeaveTheBeat does not ask.
int32_t HNost = 0, HNoen = 0;
// Set only by the two play-range buttons, which also write the same value into the edit fields
// that Play checks. Play hands these values to Cha.StartNo and Cha.EndNo.
int32_t FNost = 0, FNoen = 0;
// Keisan also runs on every WM_SHOWDOCUMENT. The flag must therefore drop back to 0 after one
// store, or each refresh would store the slider speed into the range again.
int32_t Kflg = 0;
// Truncated toward zero, so a stored speed of 1.239 shows as 123. It is 0 when No is outside the
// slots.
int32_t flamenow = 0;

namespace {

// Each row gives a control kind, its id (-1 for labels the code never addresses), a translatable
// text, and four layout numbers. DialogProc3 reads and writes controls only through these ids.
const DlgItem kItems3[] = {
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "現在の保存番号"), 7, 9, 56, 11},
    {Ctl::NumberEdit, IDC_SLOT, "", 70, 7, 28, 12},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "番"), 101, 9, 9, 11},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "速度"), 115, 10, 17, 9},
    {Ctl::ReadOnlyNumberEdit, IDC_SLOT_SPEED, "", 133, 7, 25, 12},
    {Ctl::Label, IDC_FITTED_SPEED, "", 7, 21, 163, 9},
    {Ctl::CenteredLabel, -1, KAV_TR_NOOP("Pages", "アニメーション速度設定用"), 28, 33, 124, 8},
    {Ctl::ReadOnlyEdit, IDC_SPEED_FROM, "", 27, 44, 50, 13},
    {Ctl::CenteredLabel, -1, KAV_TR_NOOP("Pages", "から"), 79, 46, 22, 8},
    {Ctl::ReadOnlyEdit, IDC_SPEED_TO, "", 104, 44, 50, 13},
    {Ctl::Button, IDC_SET_SPEED_FROM, KAV_TR_NOOP("Pages", "番号セット"), 29, 57, 48, 17},
    {Ctl::Button, IDC_SET_SPEED_TO, KAV_TR_NOOP("Pages", "番号セット"), 104, 57, 48, 17},
    {Ctl::CenteredLabel, IDC_SPEED_FROM_LABEL, KAV_TR_NOOP("Pages", "0"), 25, 89, 17, 8},
    {Ctl::CenteredLabel, -1, KAV_TR_NOOP("Pages", "から"), 41, 90, 22, 8},
    {Ctl::CenteredLabel, IDC_SPEED_TO_LABEL, KAV_TR_NOOP("Pages", "0"), 61, 89, 17, 8},
    {Ctl::CenteredLabel, -1, KAV_TR_NOOP("Pages", "までのアニメーション速度"), 78, 90, 77, 8},
    {Ctl::ReadOnlyEdit, IDC_STORED_SPEED, "", 29, 105, 50, 13},
    {Ctl::Button, IDC_SET_SPEED, KAV_TR_NOOP("Pages", "速度セット"), 103, 100, 48, 17},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "アニメーション速度変更"), 49, 119, 74, 9},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "アニメーション速度"), 25, 167, 63, 9},
    {Ctl::ReadOnlyNumberEdit, IDC_SPEED, "", 90, 164, 27, 12},
    {Ctl::Button, IDC_SPEED_RESET, KAV_TR_NOOP("Pages", "リセット"), 123, 162, 34, 14},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "アニメーション再生用"), 52, 200, 68, 10},
    {Ctl::CenteredLabel, -1, KAV_TR_NOOP("Pages", "アニメーション\n開始番号"), 21, 214, 54, 17},
    {Ctl::CenteredLabel, -1, KAV_TR_NOOP("Pages", "アニメーション\n終了番号"), 98, 215, 54, 17},
    {Ctl::ReadOnlyEdit, IDC_PLAY_FROM, "", 23, 238, 50, 13},
    {Ctl::ReadOnlyEdit, IDC_PLAY_TO, "", 99, 238, 50, 13},
    {Ctl::Button, IDC_SET_PLAY_FROM, KAV_TR_NOOP("Pages", "番号セット"), 23, 263, 48, 17},
    {Ctl::Button, IDC_SET_PLAY_TO, KAV_TR_NOOP("Pages", "番号セット"), 100, 263, 48, 17},
    {Ctl::Button, IDC_PLAY_SLOT_SPEEDS, KAV_TR_NOOP("Pages", "再生"), 20, 292, 49, 17},
    {Ctl::Button, IDC_STOP, KAV_TR_NOOP("Pages", "停止"), 98, 292, 50, 17},
    {Ctl::Button, IDC_SLOT_STORE, KAV_TR_NOOP("Pages", "保存"), 19, 318, 50, 14},
    {Ctl::Button, IDC_SLOT_RESTORE, KAV_TR_NOOP("Pages", "読込"), 98, 318, 50, 14},
    {Ctl::Button, IDC_FILE_SAVE, KAV_TR_NOOP("Pages", "ファイル保存"), 19, 342, 50, 14},
    {Ctl::Button, IDC_FILE_LOAD, KAV_TR_NOOP("Pages", "ファイル読込"), 98, 342, 50, 14},
    {Ctl::AutoCheckBox, IDC_PLAY_ONCE, KAV_TR_NOOP("Pages", "一度だけ再生"), 20, 360, 100, 10},
};

// Btflg acts as a busy mark. This function sets it to 3, and in this file only the Stop button
// clears it, so a second Play does nothing until Stop.
void Play(HWND page) {
    if (Btflg != 0) return;
    const int start = GetDlgItemInt(page, IDC_PLAY_FROM, 3);
    const int end = GetDlgItemInt(page, IDC_PLAY_TO, 3);
    // The current part goes back to the root and the selection is shown before the checks, so this
    // happens even when the request is refused.
    pGet = Cha.pTop;
    ShowSelection();
    // Equal numbers are refused as well: from 5 to 5 shows the notice and starts nothing.
    if (start >= end) {
        Notice(TrText("AnimePanel", "終了番号を開始番号より大きい数字で\n設定してください"),
               TrText("AnimePanel", "エラー"));
        return;
    }
    // Declining the confirmation leaves Btflg at 0 and Cha untouched.
    if (!Confirm(TrText("AnimePanel", "再生しますか？"), TrText("AnimePanel", "順番に再生"))) return;
    // The request goes through Cha's fields, using the globals set by the range buttons.
    Cha.StartNo = FNost;
    Cha.EndNo = FNoen;
    Cha.StartReq = 1;
    Btflg = 3;
}

// Beats as a person would type them: a whole number or a simple fraction
// when `beats` lies within `slack` of one, else two decimals.
QString BeatsText(double beats, double slack) {
    // Denominators are tried from coarsest to finest, so the simplest fraction within slack wins.
    // For beats 1.49 with slack 0.02: q=1 gives 1 (off by 0.49), then q=2 gives 1.5 (off by 0.01),
    // which prints "1.5". The 'g' format with three significant digits turns a third into 0.333.
    for (const int q : {1, 2, 3, 4, 6, 8}) {
        const double simple = std::round(beats * q) / q;
        if (std::abs(beats - simple) <= slack) return QString::number(simple, 'g', 3);
    }
    // No fraction was close enough, so the value prints fixed to two places, e.g. 1.37.
    return QString::number(beats, 'f', 2);
}

// Asks before a speed stored into HNost..HNoen takes fitted slots off the
// beat; true when it may be stored.
bool MayLeaveTheBeat() {
    const std::vector<std::pair<int, int>>& fitted = DocumentMusic().fitted;
    // With no fitted ranges, or with a reversed range that stores nothing, no range can change.
    if (fitted.empty() || HNost > HNoen) return true;
    // after is a full copy of the slot speeds with the store applied. FittedRangesKept can then
    // compare the present speeds with the proposed ones without touching Cha.
    float after[kSlotCount];
    std::memcpy(after, Cha.Speed, sizeof after);
    // The indices are clamped to the slots, as Keisan skips out-of-range ones, so the trial
    // matches what a real store would do.
    for (int i = std::max(HNost, 0); i <= std::min(HNoen, kSlotCount - 1); ++i) after[i] = AnimeFramePlus;
    const std::vector<std::pair<int, int>> kept = FittedRangesKept(fitted, Cha.Speed, after);
    // If every fitted range survives, the store goes ahead without a question.
    if (kept == fitted) return true;
    // The slots that leave the beat, from the first range touched to the last.
    int first = kSlotCount, last = -1;
    // The bounds cover every range missing whole from kept. For fitted {(3,6),(10,12)} with kept
    // {(10,12)}, first is 3 and last is 6.
    for (const auto& [from, to] : fitted) {
        bool whole = false;
        for (const auto& k : kept) whole = whole || (k.first == from && k.second == to);
        if (whole) continue;
        first = std::min(first, from);
        last = std::max(last, to);
    }
    // False when the user declines; the caller then stores nothing.
    return Confirm(TrText("AnimePanel",
                          "保存番号 %1～%2 の速度は曲の拍に合わせてあります。\n"
                          "この速度をセットすると拍から外れます。セットしますか？")
                       .arg(first)
                       .arg(last),
                   TrText("AnimePanel", "速度セット"));
}

}  // namespace

const DlgTemplate DIALOG3 = {177, 446, false, kItems3};

QString FittedSpeedText(int slot) {
    const MusicSettings& music = DocumentMusic();
    bool fitted = false;
    // A range (from, to) counts slots from+1 through to, so for (4,8) slots 5 to 8 qualify and
    // slot 4 does not.
    for (const auto& [from, to] : music.fitted) fitted = fitted || (slot > from && slot <= to);
    // The bounds check comes after the scan, so a slot outside the array gives empty text even if
    // a range seems to contain it.
    if (!fitted || slot < 0 || slot >= kSlotCount) return {};
    // A speed giving zero or negative steps has nothing to show.
    const int64_t steps = SegmentSteps(Cha.Speed[slot]);
    if (steps <= 0) return {};
    // Without a positive tempo, only the step count is shown.
    if (!music.hasGrid || !(music.grid.bpm > 0))
        return TrText("AnimePanel", "拍に合わせた速度: %1 ステップ").arg(steps);
    // A segment of a fitted range is within a step of its beats (each end
    // within half a step).
    const double beatsPerStep = kStepSeconds * music.grid.bpm / 60.0;
    return TrText("AnimePanel", "拍に合わせた速度: %1 ステップ = %2 拍")
        .arg(steps)
        .arg(BeatsText(double(steps) * beatsPerStep, beatsPerStep));
}

void Keisan(_MOTIONDATA* data) {
    // The store happens only when asked. Otherwise the call just recomputes flamenow.
    if (Kflg == 1) {
        // Each index is checked on its own, so a range running past the slots still fills its
        // valid part.
        for (int i = HNost; i <= HNoen; ++i)
            if (i >= 0 && i < kSlotCount) data->Speed[i] = AnimeFramePlus;
        Kflg = 0;
    }
    // The value is read after any store, so after "Set speed" it reflects the new speed of slot
    // No.
    flamenow = No >= 0 && No < kSlotCount ? int32_t(data->Speed[No] * 100.0f) : 0;
}

INT_PTR DialogProc3(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Function statics keep their values across messages; any second page using this procedure
    // would share them.
    static HWND hUpdown, hTrack;
    // Its address is passed to CreateSpeedSlider and its value later to SpeedReset on the reset
    // button.
    static int32_t reset;

    switch (message) {
        case WM_INITDIALOG:
            hUpdown = CreateUpDown(page, IDC_SLOT, 0, 199, No);
            SetDlgItemInt(page, IDC_SLOT, No);
            hTrack = CreateSpeedSlider(page, 220, &reset);
            // The speed edit's handle is kept in the global hNow2.
            hNow2 = GetDlgItem(page, IDC_SPEED);
            SetDlgItemInt(page, IDC_PLAY_FROM, No);
            SetDlgItemInt(page, IDC_PLAY_TO, No);
            // Both speed-range ends start at the current slot, matching the fields filled below.
            HNost = HNoen = No;
            SetDlgItemInt(page, IDC_SPEED_FROM, HNost);
            SetDlgItemInt(page, IDC_SPEED_TO, HNoen);
            // At first this shows the slider speed; the first WM_SHOWDOCUMENT replaces it with the
            // slot's stored speed via flamenow.
            SetDlgItemInt(page, IDC_SLOT_SPEED, int32_t(AnimeFramePlus * 100.0f));
            SetDlgItemText(page, IDC_FITTED_SPEED, FittedSpeedText(No));
            return 1;

        case WM_VSCROLL:
            // Only the up-down's scroll changes the slot. Other vertical scrolls are still
            // answered with 1.
            if (reinterpret_cast<HWND>(lParam) == hUpdown) {
                // HIWORD carries the new position. ShowDocumentState then refreshes every page,
                // this one included.
                No = HIWORD(wParam);
                ShowDocumentState();
            }
            return 1;

        // Keisan runs here with Kflg normally 0, so it only refreshes flamenow for the slot now
        // shown.
        case WM_SHOWDOCUMENT:
            SetDlgItemInt(page, IDC_SLOT, No);
            UpDownSetPos(hUpdown, No);
            Keisan(&Cha);
            SetDlgItemInt(page, IDC_SLOT_SPEED, flamenow);
            SetDlgItemText(page, IDC_FITTED_SPEED, FittedSpeedText(No));
            return 1;

        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            switch (id) {
                case IDC_SLOT_STORE:
                case IDC_SLOT_RESTORE:
                case IDC_FILE_SAVE:
                case IDC_FILE_LOAD:
                    // These four buttons are handled by the code shared with other pages.
                    SharedCommand(page, id);
                    break;
                case IDC_SET_PLAY_FROM:
                    FNost = No;
                    SetDlgItemInt(page, IDC_PLAY_FROM, FNost);
                    break;
                case IDC_SET_PLAY_TO:
                    FNoen = No;
                    SetDlgItemInt(page, IDC_PLAY_TO, FNoen);
                    break;
                case IDC_PLAY_ONCE:
                    SetPlayOnce(IsDlgButtonChecked(page, IDC_PLAY_ONCE));
                    break;
                case IDC_STOP:
                    // Clearing Btflg is what lets Play accept a new request.
                    Cha.Playing = 0;
                    Btflg = 0;
                    break;
                case IDC_SET_SPEED_FROM:
                    HNost = No;
                    SetDlgItemInt(page, IDC_SPEED_FROM, HNost);
                    // The label gets the number as its text.
                    SetDlgItemInt(page, IDC_SPEED_FROM_LABEL, HNost);
                    break;
                case IDC_SET_SPEED_TO:
                    HNoen = No;
                    SetDlgItemInt(page, IDC_SPEED_TO, HNoen);
                    SetDlgItemInt(page, IDC_SPEED_TO_LABEL, HNoen);
                    break;
                case IDC_SET_SPEED: {
                    // A declined question leaves speeds, history and fields unchanged.
                    if (!MayLeaveTheBeat()) break;
                    // The speeds and the fitted list are copied before Keisan changes anything.
                    // This lets the check after the store see which ranges were lost.
                    const SpeedCapture before = CaptureSpeeds();
                    const std::vector<std::pair<int, int>> fitted = DocumentMusic().fitted;
                    // Kflg is set right before Keisan so the store happens once, here, and not on
                    // a later refresh.
                    Kflg = 1;
                    Keisan(&Cha);
                    SetDlgItemInt(page, IDC_STORED_SPEED, int32_t(AnimeFramePlus * 100.0f));
                    const QString text = TrText("AnimePanel", "速度セット %1～%2").arg(HNost).arg(HNoen);
                    // If all fitted ranges survive, it records a plain speed step. Otherwise the
                    // change goes through RecordSpeedsLeavingTheBeat, which is given the old
                    // speeds.
                    if (FittedRangesKept(fitted, before.speed, Cha.Speed) == fitted)
                        RecordSpeedChange(text, before);
                    else
                        RecordSpeedsLeavingTheBeat(text, before.speed);
                    // Refreshed because the current slot may lie in the range just changed.
                    SetDlgItemText(page, IDC_FITTED_SPEED, FittedSpeedText(No));
                    break;
                }
                case IDC_SPEED_RESET:
                    SpeedReset(page, hTrack, reset);
                    break;
                case IDC_PLAY_SLOT_SPEEDS:
                    Play(page);
                    break;
                default:
                    break;
            }
            // Every command, handled or not, is reported as processed.
            return 1;
        }
        default:
            return 0;
    }
}
