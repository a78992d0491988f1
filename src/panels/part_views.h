// The views of the part tree on the panel: the part lists (id 1005) of the
// pose page and the part tree page, and the part tree page's tree view. Every
// list entry and tree item carries its part, so the views never look a part
// up by its label. The two lists hold the same parts in the same order, so an
// index on one names the same part on the other. The root's entries and item
// carry no part: they are made with the pages, before the motion set and its
// root exist, and stand for whatever root the motion set has.
#pragma once

#include <string>
#include <unordered_set>

#include "file_commands.h"
#include "pages.h"
#include "model/motion.h"
#include "platform/win/controls.h"

extern HWND hTree;  // the tree view of the part tree page, id 100

// The part an entry or an item stands for (null for none).
MOTIONOBJ* EntryPart(HWND page, int index);
MOTIONOBJ* ItemPart(HTREEITEM item);

// A new item for the part, last under `parent` (null = top level).
HTREEITEM InsertPartItem(HTREEITEM parent, const MOTIONOBJ* part);
// The index of the part's entry (the same on both lists), or -1.
int EntryOf(const MOTIONOBJ* part);
// Appends the part to both lists.
void AddPartEntry(const MOTIONOBJ* part);
// Selects the part's entry in both lists and its item in the tree view.
void SETCURSEL(MOTIONOBJ* part);
// The same for the current part: every view shows pGet.
void ShowSelection();
// Fills the tree view and both lists anew from the part tree (after an undo
// or redo changed its shape) and shows the current part.
void RebuildPartViews();
// The entry chosen in `page`'s list becomes the current part; `other`'s
// list selects the same index and the tree view its item.
void SelectPartFromList(HWND page, HWND other);
// Takes the entries of these parts out of both lists, in one pass.
void RemovePartEntries(const std::unordered_set<const MOTIONOBJ*>& parts);
// Shows the part's new name in both lists (selecting it there) and on its item.
void ShowRenamed(MOTIONOBJ* part, HTREEITEM item);

// What a load shows: the tree view and both part lists filled anew, and the
// ranges to play of a file that holds poses, through g_PlayRanges.
LoadView* PanelLoadView();
// Sets the pages' ranges to play; null until the panel host sets it.
extern void (*g_PlayRanges)(int first, int last);
// FileLoad through the panel's view; true when the file was taken (the tree
// and lists were refilled), false when it was refused and nothing changed.
bool LoadChoreography();
