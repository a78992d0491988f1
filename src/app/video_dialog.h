// "書き出し" → "動画…" of the editor: a dialog with the format, the range
// (from the page in front), size, loops and the display switches (from the
// "表示" and "トゥーン" menus), then the export with a progress dialog that
// shows the frame count and can be cancelled. The open document, playback and
// the view are left as they were. With a song, "音楽を入れる" (checked at
// first) puts it under an MP4 or WebM at the editor's offset.
#pragma once

#include <QString>

#include "platform/win/hwnd.h"
#include "video/soundtrack.h"

class QWidget;

// `view` is the 3-D view: it does not paint while the export draws. `song` is
// the open choreography's song and its offset (an empty path: none).
// With `stage` (a stage open in the editor, its file at `stagePath`), every
// dancer is rendered as the stage's video, framing them all, from the .mod
// files on disk: unsaved changes are offered a save first.
struct Stage;
void ExportVideoCommand(HWND window, QWidget* view, const VideoSong& song = {}, const Stage* stage = nullptr,
                        const QString& stagePath = {});
