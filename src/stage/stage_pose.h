// Posing one dancer of a stage: its figure at a moment of the dance, mirrored
// when it dances the other side, and carried to its place on the floor.
//
// A stage's moments are playback steps (kStepSeconds each, as the editor and
// the video play). A figure's dance starts at step 0 on slot `from`'s pose and
// plays every segment up to slot `to` at the playback's speeds with its timing
// curves; a dancer with a delay starts that many steps later, holding the
// first pose until then, and every dancer holds its last pose once done.
#pragma once

#include <cstdint>
#include <vector>

#include "camera/auto_camera.h"
#include "model/motion.h"
#include "platform/math/d3dx_math.h"
#include "platform/math/timing_curve.h"
#include "stage/stage_file.h"

// How a figure's dance plays: the slot range and the speeds.
struct DanceTiming {
    int from = 0, to = 0;  // 0 <= from <= to < kSlotCount
    bool perSlot = true;   // each segment at its arriving slot's speed; else `common`
    float common = 0.05f;
};

// Steps from slot `from`'s pose to slot `to`'s; 0 when a segment never ends
// (or the range is empty).
int64_t DanceSteps(const _MOTIONDATA& data, const DanceTiming& timing);

// The last slot holding a pose (SlotHoldsPose), 0 when none does.
int LastDancedSlot(const MOTIONOBJ* root);

// Sets every part's current pose (mRot, vOffset) to what the video of the
// range shows `step` steps in: the same slerp, lerp and curve weights as
// playback (Anime), so that step k equals the k-th frame bit for bit.
// `curves` are the figure's kSlotCount segment curves. A step before 0 gives
// slot `from`'s pose, one at or past DanceSteps slot `to`'s, as does a range
// with a segment that never ends.
void PoseAtStep(_MOTIONDATA* data, const TimingCurve* curves, const DanceTiming& timing, int64_t step);

// The figure's box (its parts' bounds in the world) at every step 0..steps
// of the dance, as the automatic camera frames it. Leaves the figure posed
// at the last step. Throws std::bad_alloc.
std::vector<FigureBox> FigureBoxesAtSteps(_MOTIONDATA* data, const TimingCurve* curves,
                                          const DanceTiming& timing, int64_t steps);

// Replaces the figure's current pose by its mirror paste (PastePose of the
// whole figure, mirrored): a part takes its partner's pose mirrored, so the
// left arm rises where the original's right arm does. Throws std::bad_alloc.
void MirrorPose(MOTIONOBJ* root);

// A delay in whole playback steps, the nearest to `seconds`.
int64_t DelaySteps(double seconds);

// The dancer's place: turned `facing` degrees about the vertical, then moved
// to (x, 0, z). Row vectors, as every world matrix here: a part's world
// matrix times it puts the part on the stage.
D3DXMATRIX DancerPlacement(const StageDancer& dancer);
// Carries a composed figure (after Trans and Gousei) to `place`: every part's
// world matrix and world position.
void PlaceFigure(MOTIONOBJ* root, const D3DXMATRIX& place);
