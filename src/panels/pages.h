// The three pages of the control panel, the ids of the controls they share,
// and the small dialogs every page uses. The bottom of the panels: the part
// views, the speed slider, the shared commands and the pages build on it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/motion.h"
#include "platform/win/controls.h"

// The pages in tab order; the host creates them.
enum : int { kPosePage = 0, kTreePage = 1, kAnimePage = 2 };
extern HWND g_hwnd_Dlg[3];     // pose panel, part tree panel, animation panel
extern int32_t g_Num_Dlg;      // 3
extern int32_t g_CurrentPage;  // the page on show

// Controls that stand on more than one page under the same id.
enum : int {
    IDC_SPEED_SLIDER = 1,      // speed slider (pose and animation pages)
    IDC_SLOT_STORE = 1001,     // "Store" (the slot)
    IDC_SLOT_RESTORE = 1002,   // "Recall" (the slot)
    IDC_FILE_SAVE = 1003,      // "Save file" (pose and animation pages)
    IDC_FILE_LOAD = 1004,      // "Open file" (pose and animation pages)
    IDC_PART_LIST = 1005,      // the part list (pose and part tree pages)
    IDC_PLAY_FROM = 1009,      // first slot of the range the page plays
    IDC_PLAY_TO = 1010,        // last slot of it
    IDC_SET_PLAY_FROM = 1011,  // "Set slot" of the first slot
    IDC_SET_PLAY_TO = 1012,    // "Set slot" of the last slot
    IDC_STOP = 1015,           // "Stop"
    IDC_SLOT = 1017,           // the slot number with its up-down
    IDC_CLEAR_PART = 1025,     // "Clear this part" (pose and part tree pages)
    IDC_CLEAR_ALL = 1026,      // "Clear all parts" (pose and part tree pages)
    IDC_SPEED = 1028,          // the slider's speed x 100
    IDC_SPEED_RESET = 1029,    // "Reset"
    IDC_PLAY_ONCE = 1060,      // "Play once" (pose and animation pages): stop at the range's end
};

// Sent to every page when the document may show differently (an undo, a
// redo, another slot): each page shows what it holds of it anew.
enum : UINT { WM_SHOWDOCUMENT = WM_APP };

// Slot ranges [from, to] that play at the slots' own speeds wherever they are
// started: the ranges fitted to the song's beat, while the document has a
// song. The song settings (music_doc.h) keep them here.
void SetBeatRanges(std::vector<std::pair<int, int>> ranges);
// Whether from..to lies inside one of them.
bool PlaysOnTheBeat(int from, int to);

// The range the page in front plays and whether it plays at the common speed
// (the pose page, unless the range plays on the beat) or at the slots' own
// (the animation page). False on the part tree page, which plays nothing.
bool FrontPageRange(int* from, int* to, bool* commonSpeed);
// The same, with the pose page standing in for the part tree page: the range
// the keyboard plays and the timeline shows.
void ShownPlayRange(int* from, int* to, bool* commonSpeed);

// Plays ranges once (true) or in a loop (false, as at start); both pages' "一度だけ再生"
// and the timeline show it.
void SetPlayOnce(bool once);

// A part's name for the controls.
QString PartText(const MOTIONOBJ* part);
// A typed name as a part name: CP932, cut to 254 bytes on a character
// boundary. False when CP932 has no form for it.
bool TypedName(const QString& text, std::string* sjis);

// A Yes/No question (true on Yes) and a notice with OK.
bool Confirm(const QString& text, const QString& caption);
void Notice(const QString& text, const QString& caption);
