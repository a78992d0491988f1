// The editor's file commands: save the choreography to FileName and load it
// from there, with their messages, the progress of a slow load and the
// panels' refill.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "camera/camera_track.h"
#include "files/companion.h"
#include "model/motion.h"
#include "platform/win/paths.h"

// What the panels show of a loaded choreography. The panel host installs the
// part tree panel's (PanelLoadView, tree_panel.h); the default shows nothing.
class LoadView {
public:
    virtual ~LoadView() = default;
    // The tree of `data` has just been replaced by a file's: show it.
    virtual void Refill(const _MOTIONDATA* /*data*/) {}
    // The file just opened holds poses from slot `first` to slot `last`: the
    // range to play. Not called for a file without poses or a new character.
    virtual void PlayRange(int /*first*/, int /*last*/) {}
};

// The window's end of the gestures under way (a drag in the view, a range
// dragged on the timeline); null: none to end.
extern void (*g_EndGestures)();
// Ends what is under way before the document is asked about or replaced: the
// window's gestures and a run of taps. A drag's or a run's edit so far becomes
// one undo step of the document it was made on, and nothing goes on holding
// the parts about to go.
void EndGestures();

// The view the commands refill; SetLoadView(nullptr) restores the default.
LoadView* CurrentLoadView();
void SetLoadView(LoadView* view);

// The open choreography file (absolute; empty for a new character) and its
// name as the title shows it. Loading and saving set it.
QString DocumentPath();
QString DocumentName();
// The open document's camera track as its companion holds it (empty without one).
CameraTrack DocumentCameraTrack();
// Replaces it (the companion made when the document has none); undo steps
// record it (edits.h).
void SetDocumentCameraTrack(CameraTrack track);

// Saves the tree to `path` (relative to the current directory, or
// absolute): on success the document is that file, saved, and one of the
// recent files; "%sを保存しました" only when `announce`. A failure is always
// told. True when the file was written.
bool SaveChoreography(_MOTIONDATA* data, MOTIONOBJ* part, const QString& path, bool announce);
// The bytes a save of the tree to `path` (absolute) would write: the .mod and
// its companion (none when the document needs none). The document is left
// as it is. Throws std::bad_alloc when memory runs out; the caller checks
// ModSaveRefusal first.
struct ChoreographyBytes {
    std::string mod;
    std::optional<std::string> dance;
};
ChoreographyBytes EncodeChoreography(_MOTIONDATA* data, MOTIONOBJ* part, const QString& path);

// Saves the tree to `path` (absolute) as SaveChoreography does, together with
// `others` (file-system path, bytes): every file lands or none does, the old
// ones kept (SaveFilesTogether). Nothing is told: false with *why.
bool SaveChoreographyWith(_MOTIONDATA* data, MOTIONOBJ* part, const QString& path,
                          const std::vector<std::pair<std::string, std::string>>& others, QString* why);

// The document's song settings as a file beside `folder` stores them, and back
// (a relative song path is from `folder`). `kept`: the stored settings being
// replaced, whose keys this version does not read stay.
struct MusicSettings;
MusicSettings MusicOfStored(const CompanionMusic& stored, const QString& folder);
CompanionMusic StoredMusicOf(const MusicSettings& music, const QString& folder, const CompanionMusic* kept);

// Opens the recovery copy `copyMod` (absolute; its companion beside it) as the
// document `original` (absolute, or empty for a file never saved): the title
// names the original, the work counts as unsaved, and a save writes the
// original. Meshes and songs are found as for the original. Refusals are
// told; true when the copy replaced the tree.
bool OpenRecoveredCopy(_MOTIONDATA* data, const QString& copyMod, const QString& original);

// A new character: the root alone, as at start, no file, a fresh history.
void NewDocument(_MOTIONDATA* data);

// Save to / load from FileName in the current directory, with their messages.
// A loaded file stands at its initial placement and starts a fresh history.
void FileSave(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ* parent);
void FileLoad(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ* parent);
// FileLoad that can leave out the notice of success (a file opened from the
// command line needs no confirmation); refusals and the missing-file list are
// always shown. True when the file replaced the tree.
bool LoadChosenFile(_MOTIONDATA* data, bool announce);
