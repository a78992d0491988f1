// The main window's menu bar. Entries carry their command ids (the
// "commandId" property of each QAction), which the command handler and
// CheckMenuItem address, and their shortcuts. The part entries of "編集" are
// handled by the part tree panel over its tree; in the bar they are greyed,
// below the bar's own "元に戻す" and "やり直し". The recent-file entries of
// "ファイル" start hidden. The entries of "音楽" but "音楽を開く…" start greyed.
// Texts are translated in the context "Menu" (see translations.h).
#pragma once

#include "settings.h"

class QMenuBar;
class QWidget;

enum : int {
    IDM_SELECT = 40003,          // "選択"
    IDM_ADD_PART = 40024,        // "パーツを追加"
    IDM_CHANGE_XFILE = 40020,    // "Xファイルを変更"
    IDM_RENAME = 40025,          // "名前を変更"
    IDM_DELETE_PART = 40022,     // "パーツを削除"
    IDM_VERSION = 40016,         // "バージョン(&A)"
    IDM_FIXED_CAMERA = 40034,    // "固定カメラ"
    IDM_FOLLOW_CAMERA = 40035,   // "追尾カメラ"
    IDM_LINES = 40040,           // "ライン・スフィアを表示"
    IDM_TEXT = 40041,            // "文字を表示"
    IDM_TOON = 40049,            // "有効"
    IDM_SHADE_LIGHT = 40050,     // "薄い"
    IDM_SHADE_NORMAL = 40051,    // "標準"
    IDM_SHADE_DARK = 40052,      // "濃い"
    IDM_SHADE_BLACK = 40055,     // "真っ黒"
    IDM_OUTLINE_THIN = 40060,    // "細い"
    IDM_OUTLINE_NORMAL = 40061,  // "標準"
    IDM_OUTLINE_THICK = 40062,   // "太い"
    IDM_EXPORT_GLTF = 40070,     // "glTF 2.0 (.glb)…" of "書き出し"
    IDM_EXPORT_VIDEO = 40071,    // "動画…" of "書き出し"
    // "ファイル"
    IDM_NEW = 40080,           // "新規" (Ctrl+N)
    IDM_OPEN = 40081,          // "開く…" (Ctrl+O)
    IDM_SAVE = 40082,          // "上書き保存" (Ctrl+S)
    IDM_SAVE_AS = 40083,       // "名前を付けて保存…" (Ctrl+Shift+S)
    IDM_IMPORT_GLTF = 40085,   // "glTFから人形を作成…"
    IDM_EXIT = 40084,          // "終了" (Ctrl+Q)
    IDM_RECENT_FIRST = 40090,  // the most recent files, up to kRecentFiles entries from here
    // "編集"
    IDM_UNDO = 40100,       // "元に戻す" (Ctrl+Z), naming the step it takes back
    IDM_REDO = 40101,       // "やり直し" (Ctrl+Y, Ctrl+Shift+Z)
    IDM_COPY_POSE = 40120,  // "ポーズをコピー" (Ctrl+C): the whole figure, from the view
    IDM_COPY_PART_POSE = 40121,  // "パーツのポーズをコピー" (Ctrl+Shift+C): the current part and its subtree
    IDM_PASTE_POSE = 40122,           // "ポーズを貼り付け" (Ctrl+V): onto the view
    IDM_PASTE_MIRRORED = 40123,       // "左右反転して貼り付け" (Ctrl+Shift+V): onto the view
    IDM_COPY_SLOT = 40124,            // "保存番号のポーズをコピー": from the current slot
    IDM_PASTE_SLOT = 40125,           // "保存番号に貼り付け": into the current slot
    IDM_PASTE_SLOT_MIRRORED = 40126,  // "保存番号に左右反転して貼り付け"
    IDM_INSERT_SLOT = 40127,          // "保存番号を挿入"
    IDM_DELETE_SLOT = 40128,          // "保存番号を削除"
    // "表示"
    IDM_TIMELINE = 40042,  // "タイムラインを表示" (checked at start)
    IDM_ONION = 40043,     // "オニオンスキン"
    IDM_GIZMOS = 40044,    // "ギズモを表示" (checked as the settings keep it)
    // "表示" → "言語": kept in the settings, taking effect at the next start
    IDM_LANGUAGE_SYSTEM = 40045,    // "システムに合わせる" (checked when unset)
    IDM_LANGUAGE_JAPANESE = 40046,  // "日本語"
    IDM_LANGUAGE_ENGLISH = 40047,   // "English"
    // "再生"
    IDM_PLAY_STOP = 40110,  // "再生／停止" (Space): the range of the page in front
    IDM_NEXT_SLOT = 40111,  // "次の保存番号" (Page Up)
    IDM_PREV_SLOT = 40112,  // "前の保存番号" (Page Down)
    // "音楽": all but the first greyed without a song
    IDM_MUSIC_OPEN = 40130,          // "音楽を開く…"
    IDM_MUSIC_REMOVE = 40131,        // "音楽を外す"
    IDM_MUSIC_OFFSET = 40132,        // "開始位置…": song time at slot 0's pose, seconds
    IDM_MUSIC_VOLUME = 40133,        // "音量…": 0 to 100 %
    IDM_MUSIC_MUTE = 40134,          // "ミュート" (checkable)
    IDM_MUSIC_TEMPO = 40135,         // "テンポ…": bpm
    IDM_MUSIC_FIRST_BEAT = 40136,    // "最初の拍…": seconds
    IDM_MUSIC_DOUBLE_TEMPO = 40137,  // "テンポ×2"
    IDM_MUSIC_HALF_TEMPO = 40138,    // "テンポ÷2"
    IDM_MUSIC_TAP_TEMPO = 40139,     // "タップテンポ" (T)
    IDM_MUSIC_FIT_BEATS = 40140,     // "拍に合わせる…"
    IDM_MUSIC_FIRST = IDM_MUSIC_OPEN,
    IDM_MUSIC_LAST = IDM_MUSIC_FIT_BEATS,
};

// The menu bar "MENU" with its initial check marks.
QMenuBar* LoadMainMenu(QWidget* parent);
// The entry of a command id, or null.
class QAction;
QAction* MenuAction(QMenuBar* menu, int id);
