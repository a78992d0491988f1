// The editor's file commands: save the choreography to FileName and load it
// from there, with their messages, the progress of a slow load and the
// panels' refill.
#pragma once

#include "model/motion.h"

// What the panels show of a loaded choreography. The panel host installs the
// part tree panel's (PanelLoadView, tree_panel.h); the default shows nothing.
class LoadView {
public:
    virtual ~LoadView() = default;
    // The tree of `data` has just been replaced by a file's: show it.
    virtual void Refill(const _MOTIONDATA* /*data*/) {}
};

// The view the commands refill; SetLoadView(nullptr) restores the default.
LoadView* CurrentLoadView();
void SetLoadView(LoadView* view);

// Save to / load from FileName in the current directory, with their messages.
void FileSave(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ* parent);
void FileLoad(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ* parent);
// FileLoad that can leave out the notice of success (a file opened from the
// command line needs no confirmation); refusals and the missing-file list are
// always shown. True when the file replaced the tree.
bool LoadChosenFile(_MOTIONDATA* data, bool announce);
