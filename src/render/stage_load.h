// A stage loaded to dance: its file read and checked (stage/stage_file.h,
// stage/stage_files.h), every .mod it names read once with its timing curves
// and, for drawing, its meshes, however many dancers share it. Dancers of one
// .mod share one figure: each is posed into it just before it is drawn or
// written (PoseStageDancer), so eight dancers of one figure cost one load.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame.h"
#include "model/motion.h"
#include "platform/math/timing_curve.h"
#include "platform/win/paths.h"
#include "stage/stage_file.h"
#include "stage/stage_pose.h"

struct StageFigure {
    QString path;  // the .mod, absolute
    _MOTIONDATA data{};
    TimingCurve curves[kSlotCount];
    DanceTiming timing;  // slot 0 to its last stored slot at its own speeds, unless set otherwise
    bool meshes = false;
    StageFigure() = default;
    StageFigure(const StageFigure&) = delete;
    StageFigure& operator=(const StageFigure&) = delete;
    ~StageFigure();
};

struct LoadedStage {
    QString path;  // the .stage, absolute
    Stage stage;   // the dancers that dance: those whose figure loaded
    std::vector<std::unique_ptr<StageFigure>> figures;
    std::vector<size_t> figureOf;  // per dancer: its figure
    // What was left out, one line each, in the user's language: dancers the
    // file left out, files missing, .mod files that could not be read.
    std::vector<QString> notices;
};

// Loads the stage file at `path`: false with *why (in the user's language)
// when the file cannot be read or is refused. Dancers whose .mod cannot be
// had are left out, each file with a notice. `meshes`: load every part's
// meshes too (the device must be open).
bool LoadStage(const QString& path, bool meshes, LoadedStage* out, QString* why);

// Loading a stage and freeing its figures leave the open document's globals
// (pGet, SlotStored) as they were.
//
// LoadStage of a stage already read (`path` is where its file is or goes:
// the dancers' files are found from its folder); `notices` come first.
bool LoadStageDancers(const QString& path, Stage stage, bool meshes, LoadedStage* out, QString* why,
                      std::vector<QString> notices = {});

// Every figure's timing: per-slot speeds or the common one, from slot 0 to
// its last stored slot.
void SetStageTiming(LoadedStage* stage, bool perSlot, float common);
// Each dancer's delay in whole steps (its beats on the stage's tempo and its seconds).
int64_t StageDelaySteps(const LoadedStage& stage, size_t dancer);
// Steps until the last dancer has danced its last slot: the length of the
// stage's video less its first frame. 0 when a figure's dance never ends.
int64_t StageSteps(const LoadedStage& stage);

// Poses dancer `i`'s figure as the dancer stands at stage step `step`: its
// dance at step - delay (PoseAtStep), mirrored when it is, composed (Trans
// and Gousei) and carried to its place. The figure shows this dancer until
// another one of it is posed.
void PoseStageDancer(LoadedStage* stage, size_t i, int64_t step);

// A camera that frames every dancer over the whole dance: aimed at the middle
// of where their parts go, from far enough for all of it with room around
// (the view's turn as it is). The same for every frame, so the picture holds still.
StageView FrameStage(LoadedStage* stage);
