// The pose panel (see pose_panel.h).
#include "pose_panel.h"

#include "edits.h"
#include "input/gizmo_drag.h"
#include "input/input.h"
#include "input/reach_drag.h"
#include "pages.h"
#include "platform/os/tr_text.h"
#include "part_views.h"
#include "playback/anime.h"
#include "render/view_state.h"
#include "shared_commands.h"
#include "speed_slider.h"
#include "platform/win/translations.h"

// The pose page's play range. The "番号セット" buttons, SetPlayRanges and SetShownPlayRange set it, and
// Play starts from it.
int32_t Nost = 0, Noen = 0;

namespace {

// Positions and sizes are in dialog units. Controls with ids from pages.h are handled by
// SharedCommand first.
const DlgItem kItems1[] = {
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "背景色"), 113, 13, 29, 10},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "赤"), 90, 22, 8, 8},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "緑"), 121, 22, 8, 8},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "青"), 152, 23, 8, 8},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "現在選択中のパーツ"), 0, 14, 75, 10},
    {Ctl::DropList, IDC_PART_LIST, "", 0, 30, 77, 96},
    {Ctl::ReadOnlyNumberEdit, IDC_RED, "", 80, 31, 27, 12},
    {Ctl::ReadOnlyNumberEdit, IDC_GREEN, "", 111, 31, 27, 12},
    {Ctl::ReadOnlyNumberEdit, IDC_BLUE, "", 142, 31, 27, 12},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "回転・移動軸設定"), 54, 48, 63, 10},
    {Ctl::CheckBox, IDC_ROTATE_MODE, KAV_TR_NOOP("Pages", "回転モード"), 20, 60, 51, 10},
    {Ctl::CheckBox, IDC_MOVE_MODE, KAV_TR_NOOP("Pages", "移動モード"), 87, 60, 51, 10},
    {Ctl::CheckBox, IDC_X_AXIS, KAV_TR_NOOP("Pages", "X軸モード"), 20, 76, 47, 10},
    {Ctl::CheckBox, IDC_Y_AXIS, KAV_TR_NOOP("Pages", "Y軸モード"), 68, 76, 47, 10},
    {Ctl::CheckBox, IDC_Z_AXIS, KAV_TR_NOOP("Pages", "Z軸モード"), 115, 76, 47, 10},
    {Ctl::AutoCheckBox, IDC_NO_CHILD, KAV_TR_NOOP("Pages", "回転時に子を回転させない"), 19, 92, 101, 10},
    {Ctl::CheckBox, IDC_REACH_MODE, KAV_TR_NOOP("Pages", "IKモード"), 124, 92, 48, 10},
    {Ctl::Button, IDC_HALF_TURN, KAV_TR_NOOP("Pages", "180°回転"), 19, 105, 124, 14},
    {Ctl::Button, IDC_CLEAR_PART, KAV_TR_NOOP("Pages", "現在のパーツをクリア"), 0, 121, 78, 14},
    {Ctl::Button, IDC_CLEAR_ALL, KAV_TR_NOOP("Pages", "全てのパーツをクリア"), 89, 122, 81, 14},
    {Ctl::Button, IDC_HOME, KAV_TR_NOOP("Pages", "現在の全てのパーツ座標を初期配置に変更"), 0, 137, 170, 14},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "アニメーション速度変更"), 51, 162, 74, 9},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "アニメーション速度"), 27, 197, 63, 9},
    {Ctl::ReadOnlyNumberEdit, IDC_SPEED, "", 92, 195, 27, 12},
    {Ctl::Button, IDC_SPEED_RESET, KAV_TR_NOOP("Pages", "リセット"), 125, 194, 34, 14},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "現在の保存番号"), 30, 216, 56, 11},
    {Ctl::NumberEdit, IDC_SLOT, "", 91, 214, 29, 12},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "番"), 124, 216, 9, 11},
    {Ctl::CenteredLabel, -1, KAV_TR_NOOP("Pages", "アニメーション\n開始番号"), 18, 233, 54, 17},
    {Ctl::CenteredLabel, -1, KAV_TR_NOOP("Pages", "アニメーション\n終了番号"), 99, 232, 54, 17},
    {Ctl::ReadOnlyEdit, IDC_PLAY_FROM, "", 21, 252, 50, 13},
    {Ctl::ReadOnlyEdit, IDC_PLAY_TO, "", 98, 252, 50, 13},
    {Ctl::Button, IDC_SET_PLAY_FROM, KAV_TR_NOOP("Pages", "番号セット"), 21, 269, 48, 17},
    {Ctl::Button, IDC_SET_PLAY_TO, KAV_TR_NOOP("Pages", "番号セット"), 98, 269, 48, 17},
    {Ctl::Button, IDC_PLAY, KAV_TR_NOOP("Pages", "再生"), 20, 299, 49, 17},
    {Ctl::Button, IDC_STOP, KAV_TR_NOOP("Pages", "停止"), 97, 300, 50, 17},
    {Ctl::Button, IDC_SLOT_STORE, KAV_TR_NOOP("Pages", "保存"), 19, 327, 50, 14},
    {Ctl::Button, IDC_SLOT_RESTORE, KAV_TR_NOOP("Pages", "読込"), 98, 327, 50, 14},
    {Ctl::Button, IDC_FILE_SAVE, KAV_TR_NOOP("Pages", "ファイル保存"), 18, 350, 50, 14},
    {Ctl::Button, IDC_FILE_LOAD, KAV_TR_NOOP("Pages", "ファイル読込"), 98, 350, 50, 14},
    {Ctl::AutoCheckBox, IDC_PLAY_ONCE, KAV_TR_NOOP("Pages", "一度だけ再生"), 20, 368, 100, 10},
};

void Play(HWND page) {
    // A nonzero Btflg means a range is already playing, so a second press does nothing until Stop.
    if (Btflg != 0) return;
    const int start = GetDlgItemInt(page, IDC_PLAY_FROM, 3);
    const int end = GetDlgItemInt(page, IDC_PLAY_TO, 3);
    // The whole figure becomes the current part, and every list and the tree view show it.
    pGet = Cha.pTop;
    ShowSelection();
    // The order check reads the numbers shown in the two edits. With 10 and 10, for example, the
    // notice appears and nothing plays.
    if (start >= end) {
        Notice(TrText("PosePanel", "終了番号を開始番号より大きい数字で\n設定してください"),
               TrText("PosePanel", "エラー"));
        return;
    }
    // The question and the start both use Nost..Noen.
    if (!Confirm(TrText("PosePanel", "%1～%2までを再生しますか？").arg(Nost).arg(Noen),
                 TrText("PosePanel", "順番に再生")))
        return;
    Cha.StartNo = Nost;
    Cha.EndNo = Noen;
    Cha.StartReq = 1;
    // 3 for a range that plays on the beat, otherwise 2.
    Btflg = PlaysOnTheBeat(Nost, Noen) ? 3 : 2;
    ShowSelection();
}

// Rotate, move and IK mode: one of the three checked.
void SetMode(HWND page, int32_t mode) {
    // These are plain check boxes, so the code keeps exactly one of rotate, move and IK checked,
    // and Modeflg holds the mode.
    CheckDlgButton(page, IDC_ROTATE_MODE, mode == 0);
    CheckDlgButton(page, IDC_MOVE_MODE, mode == 1);
    CheckDlgButton(page, IDC_REACH_MODE, mode == kReachMode);
    Modeflg = mode;
}

void SetAxis(HWND page, int axis) {
    // Axes 1..3 map to IDC_X_AXIS + 0..2, which relies on the X, Y and Z ids being consecutive.
    // Zikuflg keeps the 1-based number.
    for (int i = 1; i <= 3; ++i) CheckDlgButton(page, IDC_X_AXIS + i - 1, i == axis);
    Zikuflg = axis;
}

}  // namespace

const DlgTemplate DIALOG1 = {177, 446, false, kItems1};

INT_PTR DialogProc1(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Kept across calls because one procedure serves the single pose page. WM_INITDIALOG fills
    // them.
    static HWND hTrack, hUpdown, hUpdownR, hUpdownG, hUpdownB;
    // CreateSpeedSlider fills it, and "リセット" passes it to SpeedReset.
    static int32_t reset;

    // A press on either slider is noticed here; the list keeps showing the
    // current part, as every other view does.
    if (Trackflg == 1) Trackflg = 0;

    switch (message) {
        case WM_INITDIALOG:
            hTrack = CreateSpeedSlider(page, 280, &reset);
            // This is a global, so ForgetPanelHost clears it with the page.
            hNow = GetDlgItem(page, IDC_SPEED);
            // The slot up-down runs from 0 to 199 and starts at the current slot.
            hUpdown = CreateUpDown(page, IDC_SLOT, 0, 199, No);
            hUpdownR = CreateUpDown(page, IDC_RED, 0, 255, Red);
            hUpdownG = CreateUpDown(page, IDC_GREEN, 0, 255, Green);
            hUpdownB = CreateUpDown(page, IDC_BLUE, 0, 255, Blue);
            // The root's entry carries no part, so EntryPart maps it to whatever Cha.pTop is
            // later.
            ComboAdd(page, IDC_PART_LIST, QStringLiteral("全身"));
            ComboSelect(page, IDC_PART_LIST, 0);
            CheckDlgButton(page, IDC_ROTATE_MODE, true);
            CheckDlgButton(page, IDC_X_AXIS, true);
            // A ring or an arrow taken in the view chooses the axis here too.
            g_ShowDragAxis = [] {
                // The page handle is read on each call, so after ForgetPanelHost clears it the
                // hook does nothing.
                if (HWND pose = g_hwnd_Dlg[kPosePage]) SetAxis(pose, Zikuflg);
            };
            SetDlgItemInt(page, IDC_PLAY_FROM, No);
            SetDlgItemInt(page, IDC_PLAY_TO, No);
            SetDlgItemInt(page, IDC_SLOT, No);
            SetDlgItemInt(page, IDC_RED, Red);
            SetDlgItemInt(page, IDC_GREEN, Green);
            SetDlgItemInt(page, IDC_BLUE, Blue);
            return 1;

        case WM_VSCROLL: {
            const HWND from = reinterpret_cast<HWND>(lParam);
            // The up-down's new position comes in the high word.
            const int p = HIWORD(wParam);
            // The colour is taken before any change, so that RecordColourChange receives the old
            // values. It is called for every scroll, slot changes included.
            const int red = Red, green = Green, blue = Blue;
            if (from == hUpdown) {
                No = p;
                // A slot change goes through ShowDocumentState, so every page shows the new slot.
                ShowDocumentState();
            } else if (from == hUpdownR) {
                Red = p;
                SetDlgItemInt(page, IDC_RED, Red);
            } else if (from == hUpdownG) {
                Green = p;
                SetDlgItemInt(page, IDC_GREEN, Green);
            } else if (from == hUpdownB) {
                Blue = p;
                SetDlgItemInt(page, IDC_BLUE, Blue);
            }
            RecordColourChange(red, green, blue);
            return 1;
        }

        case WM_SHOWDOCUMENT:
            // Both the edits and the up-down positions are set, so that after an undo or redo the
            // next arrow click steps from the restored value.
            SetDlgItemInt(page, IDC_SLOT, No);
            UpDownSetPos(hUpdown, No);
            SetDlgItemInt(page, IDC_RED, Red);
            SetDlgItemInt(page, IDC_GREEN, Green);
            SetDlgItemInt(page, IDC_BLUE, Blue);
            UpDownSetPos(hUpdownR, Red);
            UpDownSetPos(hUpdownG, Green);
            UpDownSetPos(hUpdownB, Blue);
            return 1;

        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            // Ids that SharedCommand handles never reach the switch below.
            if (SharedCommand(page, id)) return 1;
            switch (id) {
                case IDC_PART_LIST:
                    // Only a changed selection counts; other notifications from the list are
                    // ignored.
                    if (HIWORD(wParam) == CBN_SELCHANGE) SelectPartFromList(page, g_hwnd_Dlg[kTreePage]);
                    break;
                case IDC_SET_PLAY_FROM:
                    // The range end takes the current slot and the edit shows it, but nothing
                    // checks the order until Play.
                    Nost = No;
                    SetDlgItemInt(page, IDC_PLAY_FROM, Nost);
                    break;
                case IDC_SET_PLAY_TO:
                    Noen = No;
                    SetDlgItemInt(page, IDC_PLAY_TO, Noen);
                    break;
                case IDC_PLAY:
                    Play(page);
                    break;
                case IDC_PLAY_ONCE:
                    SetPlayOnce(IsDlgButtonChecked(page, IDC_PLAY_ONCE));
                    break;
                case IDC_STOP:
                    // Clearing Btflg lets Play start a range again.
                    Cha.Playing = 0;
                    Btflg = 0;
                    break;
                case IDC_NO_CHILD:
                    NoChildflg = IsDlgButtonChecked(page, IDC_NO_CHILD) ? 1 : 0;
                    break;
                case IDC_ROTATE_MODE:
                    SetMode(page, 0);
                    break;
                case IDC_MOVE_MODE:
                    SetMode(page, 1);
                    break;
                case IDC_REACH_MODE:
                    SetMode(page, kReachMode);
                    break;
                case IDC_X_AXIS:
                    SetAxis(page, 1);
                    break;
                case IDC_Y_AXIS:
                    SetAxis(page, 2);
                    break;
                case IDC_Z_AXIS:
                    SetAxis(page, 3);
                    break;
                case IDC_HOME:
                    if (Confirm(TrText("PosePanel", "全てのパーツ座標を初期配置に変更しますか？"),
                                TrText("PosePanel", "確認"))) {
                        // The homes are captured before PositionSave changes them, so the step can
                        // restore them.
                        auto before = CaptureHomes();
                        PositionSave(Cha.pTop, Cha.pTop);
                        RecordHomeChange(TrText("PosePanel", "初期配置"), std::move(before));
                        Notice(TrText("PosePanel", "初期配置を変更しました"), TrText("PosePanel", "確認"));
                    }
                    break;
                case IDC_SPEED_RESET:
                    SpeedReset(page, hTrack, reset);
                    break;
                case IDC_HALF_TURN: {
                    // The whole figure's pose is captured before YMirror, so the half turn is one
                    // undo step.
                    PoseCapture before = CapturePartPose(Cha.pTop);
                    YMirror(Cha.pTop);
                    RecordPoseChange(TrText("PosePanel", "180°回転"), std::move(before));
                    break;
                }
                default:
                    break;
            }
            // Every command returns 1, whether it was handled or not.
            return 1;
        }
        default:
            // Returning 0 leaves other messages to the default dialog handling.
            return 0;
    }
}
