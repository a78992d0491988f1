// The commands that stand on more than one page under the same id: store and
// restore the slot, clear the current part or all parts, save and load the
// choreography file; and the panel's file dialog they use.
#pragma once

#include <functional>

#include "model/motion.h"
#include "platform/win/controls.h"

// Runs the shared command `id` pressed on `page`; false for any other id.
bool SharedCommand(HWND page, int id);

// The panel's file dialog ("ファイル選択", starting in CurrentPath with the
// last chosen path filled in; for a choreography at the open file, or in
// CurrentPath). On a choice: FullFileName and FileName set, the file's folder
// made current, *filterIndex the filter left selected (0 = first). False when
// cancelled or when the path does not fit.
bool AskPanelFile(bool save, const QStringList& filters, int* filterIndex, bool choreography = false);

// The "ファイル" menu, which the panels' file buttons share. With unsaved
// changes, a new character, another file or closing first asks whether to
// save them: true to go on (saved, or not to be saved), false when cancelled
// or the save failed.
bool MaybeSaveChanges();
void NewCommand();
// The open dialog (no question before it), then the file.
void OpenCommand();
// A file by its path (a recent file, a file dropped on the window).
void OpenPathCommand(const QString& path);
// To the open file without any dialog, or as SaveAsCommand when there is none.
// While a save of its own is set (a stage open in the window: the stage with
// its dancer), "保存" and the question about unsaved changes save through it.
bool SaveCommand();
void SetSaveInstead(std::function<bool()> save);
// The save dialog, then the file. A question set before it (a stage open,
// which the document saved under another name leaves) may call it off: false.
bool SaveAsCommand();
void SetBeforeSaveAs(std::function<bool()> ask);
// Slot No's pose becomes the current pose ("読込" without its question), as
// one undo step.
void RestoreSlot();

// Playback from the keyboard: stops a playback that runs, else plays the range
// of the page in front (the pose page's when the part tree page is in front)
// as its "再生" does, without asking; a range that is not one is refused with
// the page's notice.
void TogglePlayback();
void StopPlayback();
// Steps the slot number by `delta` within 0..199, every page following.
void StepSlot(int delta);

// Whether `name` ends in `ext` (ASCII, case-blind).
bool HasExtension(const char* name, const char* ext);
// "ファイルが開けません" for a chosen file of the wrong kind.
void CannotOpenNotice();
