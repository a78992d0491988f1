// The editor with a stage open: every dancer of the stage drawn in the view
// and dancing with the song, one of them the dancer being edited. That one is
// the document the editor edits as always (its .mod in Cha, its panels,
// timeline and poses); the others are drawn as they dance at the document's
// time. The view is the edited dancer's: the others stand where they are
// from it (its place and facing taken off theirs).
//
// The stage's own changes (a dancer moved, turned, mirrored, delayed, added,
// a formation) are undo steps of the editor's history, so that the title's
// mark, the question about unsaved changes and "保存" cover them; "保存" with a
// stage open saves the stage file, the dancer's .mod and its companion as one
// save. The stage belongs to the main window; nothing of it is global.
#pragma once

#include <QString>
#include <memory>

#include "platform/math/d3dx_math.h"
#include "stage/formation.h"
#include "stage/stage_file.h"

class StageEditor {
public:
    StageEditor();
    ~StageEditor();
    StageEditor(const StageEditor&) = delete;
    StageEditor& operator=(const StageEditor&) = delete;

    // Whether a stage is open (it closes when the document is no longer one
    // of its dancers' .mod: another file opened, a new character).
    bool Active();
    QString Path() const;          // the .stage, absolute; empty when none
    const Stage& Current() const;  // every dancer the file names, as edited
    int Edited() const;            // the dancer being edited, an index of Current().dancers
    bool Saved() const;            // the stage as on disk

    // "ファイル" menu.
    void OpenCommand();  // asks for a .stage
    bool Open(const QString& path, int dancer = 0);
    void NewCommand();  // asks where, beside the open .mod
    bool New(const QString& path);
    void AddDancerCommand();  // asks for a .mod
    bool AddDancer(const QString& modPath);
    // "編集" → "ステージ": each one undo step.
    void PlaceCommand();  // "x z facing"
    void MirrorCommand();
    void DelayCommand();    // "beats seconds"
    void ArrangeCommand();  // the formation from a menu, then the spacing
    void Arrange(Formation formation, double spacing);
    void Nudge(double dx, double dz);
    void SetDancer(int index, const StageDancer& dancer, const QString& text);
    // "保存" with the stage open: the stage, the .mod and its companion as one
    // save; a failure is told and leaves every old file.
    bool Save();
    // The stage file alone, as it stands (before its dancer is saved under
    // another name); a failure is told.
    bool SaveStageOnly();

    // The frame: the other dancers at the document's time, drawn in the view.
    void DrawOthers();
    // A press in the view at client (x, y) on another dancer's mesh makes it
    // the one edited (the edited one's meshes nearer win); true when it did.
    bool ClickAt(int x, int y);
    // Makes dancer `index` the one edited: its .mod opens as the document
    // (with the question about unsaved changes when it is another file).
    bool EditDancer(int index);
    // The step of the stage the view shows: the document's time, plus the
    // edited dancer's delay.
    int64_t StepNow();

    // The handles at the edited dancer's feet, on the floor (drawn with the
    // others): arrows along the stage's x and z, and a ring that turns the
    // dancer about the vertical. The view stays the edited dancer's, so while
    // it moves or turns the others go the other way.
    enum Handle { kHandleNone = -1, kHandleX = 0, kHandleZ = 1, kHandleRing = 2 };
    // A point of handle `h` in the view's world: `t` from 0 to 1 along an
    // arrow from the ring outwards, or once around the ring.
    D3DXVECTOR3 HandlePoint(Handle h, float t);
    // The handle within a few pixels of client point (x, y), seen with the
    // last frame's camera (a part's marker there is not one).
    Handle HandleAt(int x, int y);
    // A press at (x, y) on a handle holds it: true when it did (nothing is picked).
    bool HandlePress(int x, int y);
    // The cursor at (x, y) with a handle held: the dancer follows, as on the
    // floor under the cursor.
    void HandleDrag(int x, int y);
    // The release: the whole drag is one step, as the typed place is.
    void HandleRelease();
    // Esc, an undo, another document: the dancer back as at the press, no step.
    void HandleCancel();
    Handle HandleHeld() const;

    struct State;  // the open stage; its undo steps hold it weakly

private:
    void DrawHandles();
    std::shared_ptr<State> s_;
};

// The stage's menu commands (IDM_STAGE_*), each as its entry does.
void StageCommand(StageEditor* stage, int id);
