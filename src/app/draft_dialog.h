// "振り付けの下書き…" of the "音楽" menu: a dialog that drafts a dance into
// the document while it is open, so that the draft shows at once; OK keeps
// it as one undo step, Cancel puts everything back.
#pragma once

#include <memory>

#include "platform/win/hwnd.h"

struct Song;

// Opens the dialog and waits for it; `song` is the document's decoded song
// (null while there is none: every bar counts as loud as the next).
void DraftDialogCommand(HWND window, std::shared_ptr<const Song> song);
// Before the document is replaced or closed: an open dialog puts the
// document back and closes.
void CancelDraftDialog();
// Another document came: an open dialog closes without touching it.
void DropDraftDialog();
