// The part tree panel ("ツリービュー"): the part tree in a tree view whose
// context menu selects, adds (name dialog, then an X file), changes the X
// file of, renames and deletes parts; a part list, the slot number, slot
// store and restore and the two clears.
//
// The tree view's items and the part list's entries carry their parts
// (part_views.h); the edits of the tree are the model's.
#pragma once

#include "model/motion.h"
#include "platform/win/controls.h"

extern const DlgTemplate DIALOG2;
extern char AddName[kNameSize];  // CP932 name of the part being added
extern MOTIONOBJ* pSave;         // current part before the last GetMySelect
extern MOTIONOBJ* pC;            // attachment point while adding

// The tree view's id; its context menu's entries are the menu bar's "編集"
// commands (IDM_SELECT ... in platform/win/menu_resource.h).
enum : int { IDC_TREE = 100 };

INT_PTR DialogProc2(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The name dialog's OK: true when `text` may name a new part (then AddName
// holds it); otherwise the user has been told why.
bool DialogProc4(const QString& text);

// Makes the part of the tree's selected item current.
void GetMySelect(HWND tree);
// Removes `part` (a child of `top`) and everything below it from the tree and
// the lists, leaving `top` current; the undo history keeps what was removed.
// Called with the root three times, frees everything but the root (and takes
// every entry from the lists).
void TreeDelete(MOTIONOBJ* part, MOTIONOBJ* parent, MOTIONOBJ* top);
