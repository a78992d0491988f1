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
    IDM_SELECT = 40003,           // "Select"
    IDM_ADD_PART = 40024,         // "Add Part"
    IDM_CHANGE_XFILE = 40020,     // "Change X File"
    IDM_RENAME = 40025,           // "Rename"
    IDM_DELETE_PART = 40022,      // "Delete Part"
    IDM_VERSION = 40016,          // "&About"
    IDM_FIXED_CAMERA = 40034,     // "Fixed Camera"
    IDM_FOLLOW_CAMERA = 40035,    // "Follow Camera"
    IDM_SMOOTH_CAMERA = 40036,    // "Smooth Follow": the body's centre through a spring
    IDM_LINES = 40040,            // "Show Lines and Spheres"
    IDM_TEXT = 40041,             // "Show Text"
    IDM_TOON = 40049,             // "Enabled"
    IDM_SHADE_LIGHT = 40050,      // "Light"
    IDM_SHADE_NORMAL = 40051,     // "Normal"
    IDM_SHADE_DARK = 40052,       // "Dark"
    IDM_SHADE_BLACK = 40055,      // "Black"
    IDM_OUTLINE_THIN = 40060,     // "Thin"
    IDM_OUTLINE_NORMAL = 40061,   // "Normal"
    IDM_OUTLINE_THICK = 40062,    // "Thick"
    IDM_EXPORT_GLTF = 40070,      // "glTF 2.0 (.glb)…" of "Export"
    IDM_EXPORT_VIDEO = 40071,     // "Video…" of "Export"
    IDM_EXPORT_WEB_PAGE = 40072,  // "Web Page…" of "Export"
    // "ファイル"
    IDM_NEW = 40080,           // "New" (Ctrl+N)
    IDM_OPEN = 40081,          // "Open…" (Ctrl+O)
    IDM_SAVE = 40082,          // "Save" (Ctrl+S)
    IDM_SAVE_AS = 40083,       // "Save As…" (Ctrl+Shift+S)
    IDM_IMPORT_GLTF = 40085,   // "Figure from glTF…"
    IDM_EXIT = 40084,          // "Quit" (Ctrl+Q)
    IDM_RECENT_FIRST = 40090,  // the most recent files, up to kRecentFiles entries from here
    IDM_STAGE_OPEN = 40160,    // "Open Stage…"
    IDM_STAGE_NEW = 40161,     // "New Stage…": the open choreography as its one dancer
    IDM_STAGE_ADD = 40162,     // "Add Dancer to Stage…"
    // "編集" → "ステージ": the dancer being edited, and every dancer
    IDM_STAGE_PLACE = 40170,    // "Dancer's Place and Facing…"
    IDM_STAGE_MIRROR = 40171,   // "Mirror Dancer"
    IDM_STAGE_DELAY = 40172,    // "Dancer's Delay…"
    IDM_STAGE_ARRANGE = 40173,  // "Arrange…": a formation and its spacing
    IDM_STAGE_LEFT = 40174,     // "Move Left" (Alt+Left), then right, back, front (Alt+arrows)
    IDM_STAGE_RIGHT = 40175,
    IDM_STAGE_BACK = 40176,
    IDM_STAGE_FRONT = 40177,
    // "編集"
    IDM_UNDO = 40100,                 // "Undo" (Ctrl+Z), naming the step it takes back
    IDM_REDO = 40101,                 // "Redo" (Ctrl+Y, Ctrl+Shift+Z)
    IDM_COPY_POSE = 40120,            // "Copy Pose" (Ctrl+C): the whole figure, from the view
    IDM_COPY_PART_POSE = 40121,       // "Copy Part's Pose" (Ctrl+Shift+C): the current part and its subtree
    IDM_PASTE_POSE = 40122,           // "Paste Pose" (Ctrl+V): onto the view
    IDM_PASTE_MIRRORED = 40123,       // "Paste Mirrored" (Ctrl+Shift+V): onto the view
    IDM_COPY_SLOT = 40124,            // "Copy Slot's Pose": from the current slot
    IDM_PASTE_SLOT = 40125,           // "Paste into Slot": into the current slot
    IDM_PASTE_SLOT_MIRRORED = 40126,  // "Paste Mirrored into Slot"
    IDM_INSERT_SLOT = 40127,          // "Insert Slot"
    IDM_DELETE_SLOT = 40128,          // "Delete Slot"
    // "表示"
    IDM_TIMELINE = 40042,  // "Show Timeline" (checked at start)
    IDM_ONION = 40043,     // "Onion Skin"
    IDM_GIZMOS = 40044,    // "Show Gizmos" (checked as the settings keep it)
    // "表示" → "言語": kept in the settings, taking effect at the next start
    IDM_LANGUAGE_SYSTEM = 40045,    // "Same as the System" (checked when unset)
    IDM_LANGUAGE_JAPANESE = 40046,  // "日本語"
    IDM_LANGUAGE_ENGLISH = 40047,   // "English"
    // "再生"
    IDM_PLAY_STOP = 40110,  // "Play/Stop" (Space): the range of the page in front
    IDM_NEXT_SLOT = 40111,  // "Next Slot" (Page Up)
    IDM_PREV_SLOT = 40112,  // "Previous Slot" (Page Down)
    // "音楽": all but the first greyed without a song
    IDM_MUSIC_OPEN = 40130,          // "Open Music…"
    IDM_MUSIC_REMOVE = 40131,        // "Remove Music"
    IDM_MUSIC_OFFSET = 40132,        // "Start Offset…": song time at slot 0's pose, seconds
    IDM_MUSIC_VOLUME = 40133,        // "Volume…": 0 to 100 %
    IDM_MUSIC_MUTE = 40134,          // "Mute" (checkable)
    IDM_MUSIC_TEMPO = 40135,         // "Tempo…": bpm
    IDM_MUSIC_FIRST_BEAT = 40136,    // "First Beat…": seconds
    IDM_MUSIC_DOUBLE_TEMPO = 40137,  // "Tempo ×2"
    IDM_MUSIC_HALF_TEMPO = 40138,    // "Tempo ÷2"
    IDM_MUSIC_TAP_TEMPO = 40139,     // "Tap Tempo" (T)
    IDM_MUSIC_FIT_BEATS = 40140,     // "Fit to Beats…"
    IDM_MUSIC_METER = 40141,         // "Beats a Bar…": 3 or 4
    IDM_MUSIC_DRAFT = 40142,         // "Draft a Dance…": slots filled from a library of poses
    // "カメラ": the document's camera track, each an undo step
    IDM_CAMERA_KEY = 40150,      // "Record Camera Key": the view at the current slot's time
    IDM_CAMERA_AUTO = 40151,     // "Add Camera Automatically": from the song's bars and sections
    IDM_CAMERA_ANOTHER = 40152,  // "Another Take": the automatic pass again, another way
    IDM_CAMERA_VIEW = 40153,     // "View Through the Camera": the view plays the track
    IDM_MUSIC_FIRST = IDM_MUSIC_OPEN,
    IDM_MUSIC_LAST = IDM_MUSIC_DRAFT,
};

// The menu bar "MENU" with its initial check marks.
QMenuBar* LoadMainMenu(QWidget* parent);
// The entry of a command id, or null.
class QAction;
QAction* MenuAction(QMenuBar* menu, int id);
