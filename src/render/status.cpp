// The four blocks of status text (see frame.h).
#include <cstdio>
#include <string>

#include "frame.h"
#include "playback/anime.h"
#include "platform/d3d/d3dx_font.h"
#include "platform/os/tr_text.h"
#include "platform/win/sjis.h"

namespace {

constexpr size_t kLine = 200;

// The texts in CP932, as the font takes them.
std::string Sjis(const std::string& utf8) {
    std::string out;
    Utf8ToCp932(utf8.c_str(), &out);
    return out;
}

// One number as printf writes it with `format`.
std::string Number(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}
std::string Number(const char* format, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

void Block(const char* text, int left, int top) {
    const RECT r = {left, top, 64, 64};
    lpFont->DrawTextA(nullptr, text, -1, &r, DT_NOCLIP, 0xFFFFFFFF);
}

}  // namespace

std::string StatusNote(const _MOTIONDATA* data) {
    if (!SongHasBeat || Btflg != 2 || data->Playing != 1) return {};
    return KavTr("Status", "共通の速度で再生中: 拍に合っていません");
}

void Debug(_MOTIONDATA* set) {
    if (!lpFont || !pGet) return;
    // Translated on every frame: the numbers move where the language puts them.
    const std::string slot = FillArgs(KavTr("Status", "保存番号[%1],AnimeFrame[%2]"),
                                      {Number("%3d", No), Number("%0.3f", double(set->AnimeFrame))});
    Block(Sjis(slot).c_str(), 0, 24);

    // A long name is cut at a character boundary so that the line keeps its
    // "]". The name is CP932 already, so it goes into the converted pattern.
    const std::string partLine = Sjis(KavTr("Status", "現在の動作箇所[%1]"));
    const std::string_view name(pGet->Name, FieldLength(pGet->Name, sizeof pGet->Name));
    const size_t pattern = partLine.size() - 2;
    const size_t room = kLine - 1 > pattern ? kLine - 1 - pattern : 0;
    const std::string line = FillArgs(partLine, {name.substr(0, SjisPrefixLength(name, room))});
    Block(line.c_str(), 0, 48);

    const std::string playing =
        FillArgs(KavTr("Status", "現在再生中の番号[%1]"), {Number("%2d", set->PlayNo)});
    Block(Sjis(playing).c_str(), 0, 72);

    const std::string coords =
        FillArgs(KavTr("Status", "選択中のパーツ座標\nX[%1]\nY[%2]\nZ[%3]\n"),
                 {Number("%6.10f", double(pGet->vWorldPos.x)), Number("%6.10f", double(pGet->vWorldPos.y)),
                  Number("%6.10f", double(pGet->vWorldPos.z))});
    // The coordinates stay 180 pixels from the view's right edge.
    Block(Sjis(coords).c_str(), ViewWidth - 180, 0);

    const std::string note = StatusNote(set);
    if (!note.empty()) Block(Sjis(note).c_str(), 0, 96);
}
