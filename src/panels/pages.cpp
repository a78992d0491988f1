// The pages and what they share (see pages.h).
#include "pages.h"

#include "model/motion.h"
#include "platform/win/prompter.h"
#include "platform/win/sjis.h"

HWND g_hwnd_Dlg[3] = {nullptr, nullptr, nullptr};
int32_t g_Num_Dlg = 3;
int32_t g_CurrentPage = 0;

namespace {
// The fitted ranges that Install passes on; empty when there is no song.
std::vector<std::pair<int, int>> gBeatRanges;
}

void SetBeatRanges(std::vector<std::pair<int, int>> ranges) { gBeatRanges = std::move(ranges); }

bool PlaysOnTheBeat(int from, int to) {
    for (const auto& [a, b] : gBeatRanges)
        if (a <= from && to <= b) return true;
    return false;
}

// Only the pose and animation pages hold a play range; one common speed applies only on the pose
// page, and only outside a fitted range.
bool FrontPageRange(int* from, int* to, bool* commonSpeed) {
    if (g_CurrentPage != kPosePage && g_CurrentPage != kAnimePage) return false;
    HWND page = g_hwnd_Dlg[g_CurrentPage];
    if (!page) return false;
    *from = GetDlgItemInt(page, IDC_PLAY_FROM, 3);
    *to = GetDlgItemInt(page, IDC_PLAY_TO, 3);
    *commonSpeed = g_CurrentPage == kPosePage && !PlaysOnTheBeat(*from, *to);
    return true;
}

void SetPlayOnce(bool once) {
    // Loop 0 plays once; both pages' boxes are checked to match.
    Cha.Loop = once ? 0 : 1;
    for (int page : {kPosePage, kAnimePage}) CheckDlgButton(g_hwnd_Dlg[page], IDC_PLAY_ONCE, once);
}

// When neither page is in front, the pose page's range is used.
void ShownPlayRange(int* from, int* to, bool* commonSpeed) {
    if (FrontPageRange(from, to, commonSpeed)) return;
    HWND pose = g_hwnd_Dlg[kPosePage];
    *from = GetDlgItemInt(pose, IDC_PLAY_FROM, 3);
    *to = GetDlgItemInt(pose, IDC_PLAY_TO, 3);
    *commonSpeed = !PlaysOnTheBeat(*from, *to);
}

QString PartText(const MOTIONOBJ* part) {
    return SjisToQString(std::string_view(part->Name, FieldLength(part->Name, kNameSize)));
}

// False when the text has no Shift-JIS form; otherwise it is cut to the prefix that
// SjisPrefixLength allows within kNameSize - 1 bytes.
bool TypedName(const QString& text, std::string* sjis) {
    if (!QStringToSjis(text, sjis)) return false;
    sjis->resize(SjisPrefixLength(*sjis, kNameSize - 1));
    return true;
}

bool Confirm(const QString& text, const QString& caption) {
    return MessageBoxA(text, caption, MB_YESNO) == IDYES;
}

void Notice(const QString& text, const QString& caption) { MessageBoxA(text, caption, MB_OK); }
