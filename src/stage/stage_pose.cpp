// Posing one dancer of a stage (see stage_pose.h).
#include "stage_pose.h"

#include <algorithm>
#include <cmath>

#include "camera/body_centre.h"
#include "model/pose_tools.h"
#include "playback/locked_playback.h"
#include "playback/segment_steps.h"

namespace {

// The speed of the segment arriving at slot n: that slot's own speed, or the common one.
float Speed(const _MOTIONDATA& data, const DanceTiming& t, int n) {
    return t.perSlot ? data.Speed[n] : t.common;
}

// A range of one slot (from == to) is valid and has no segments.
bool RangeOk(const DanceTiming& t) { return t.from >= 0 && t.to < kSlotCount && t.from <= t.to; }

void PoseOfSlot(_MOTIONDATA* data, int n) {
    for (MOTIONOBJ* p = data->pTop; p; p = NextInWalk(p, data->pTop)) {
        p->mRot = p->mSlotRot[n];
        p->vOffset = p->vSlotOffset[n];
    }
}

}  // namespace

// Any segment whose SegmentSteps is 0 makes the whole dance 0 steps long, not just that segment.
// An empty range (from == to) also gives 0.
int64_t DanceSteps(const _MOTIONDATA& data, const DanceTiming& t) {
    if (!RangeOk(t)) return 0;
    int64_t steps = 0;
    for (int n = t.from + 1; n <= t.to; ++n) {
        const int64_t s = SegmentSteps(Speed(data, t, n));
        if (s == 0) return 0;
        steps += s;
    }
    return steps;
}

// Slot 0 is never tested; it is the answer when no later slot holds a pose.
int LastDancedSlot(const MOTIONOBJ* root) {
    bool stored[kSlotCount] = {};
    FindStoredSlots(root, stored);
    for (int n = kSlotCount - 1; n > 0; --n)
        if (stored[n]) return n;
    return 0;
}

void PoseAtStep(_MOTIONDATA* data, const TimingCurve* curves, const DanceTiming& t, int64_t step) {
    if (!RangeOk(t)) return;
    // Steps are spent segment by segment below; `left` is the step within the current segment.
    if (step <= 0 || t.from == t.to) return PoseOfSlot(data, t.from);
    int64_t left = step;
    for (int n = t.from + 1; n <= t.to; ++n) {
        const float speed = Speed(*data, t, n);
        const int64_t s = SegmentSteps(speed);
        // A segment that never ends stops the walk, and the figure takes slot to's pose after the
        // loop.
        if (s == 0) break;
        if (left >= s && n == t.to) break;  // the end: the last slot's own pose
        // When left equals s on an inner segment, the pose is still interpolated at full weight
        // here, not skipped to the next segment.
        if (left > s) {
            left -= s;
            continue;
        }
        // Step `left` of the segment arriving at n: playback's float sums.
        float frame = 0.0f;
        // The frame is a repeated float sum, not left * speed, so its rounding matches playback
        // step for step.
        for (int64_t k = 0; k < left; ++k) frame += speed;
        const float w = CurveWeight(curves[n], frame);
        for (MOTIONOBJ* p = data->pTop; p; p = NextInWalk(p, data->pTop)) {
            D3DXQuaternionRotationMatrix(&p->qStart, &p->mSlotRot[n - 1]);
            D3DXQuaternionRotationMatrix(&p->qEnd, &p->mSlotRot[n]);
            D3DXQuaternionSlerp(&p->qNow, &p->qStart, &p->qEnd, w);
            D3DXMatrixRotationQuaternion(&p->mRot, &p->qNow);
            // The offset is interpolated with the same curve weight as the rotation.
            D3DXVec3Lerp(&p->vAnimNow, &p->vSlotOffset[n - 1], &p->vSlotOffset[n], w);
            p->vOffset = p->vAnimNow;
        }
        return;
    }
    PoseOfSlot(data, t.to);
}

std::vector<FigureBox> FigureBoxesAtSteps(_MOTIONDATA* data, const TimingCurve* curves,
                                          const DanceTiming& timing, int64_t steps) {
    std::vector<FigureBox> boxes;
    boxes.reserve(size_t(steps + 1));
    for (int64_t k = 0; k <= steps; ++k) {
        PoseAtStep(data, curves, timing, k);
        // Trans and then Gousei compose the world positions that ForEachBodyCorner reads.
        Trans(data->pTop, data->pTop);
        Gousei(data->pTop, data->pTop);
        // The box starts inverted, so the first corner sets both of its bounds.
        FigureBox box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        ForEachBodyCorner(data->pTop, [&box](const D3DXVECTOR3& p) {
            box.lo = {std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z)};
            box.hi = {std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z)};
        });
        boxes.push_back(box);
    }
    return boxes;
}

void MirrorPose(MOTIONOBJ* root) {
    // The current pose is copied out first, because the paste writes into the same parts.
    const PoseClip clip = CopyPose(root, PoseAt::View());
    PastePose(clip, root, PoseAt::View(), true);
}

int64_t DelaySteps(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    // Non-finite delays give 0; otherwise the delay is rounded to the nearest step, with halves
    // away from zero.
    return std::llround(seconds / kStepSeconds);
}

D3DXMATRIX DancerPlacement(const StageDancer& d) {
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    D3DXMATRIX turn, move, place;
    D3DXMatrixRotationY(&turn, float(d.facing * kRad));
    D3DXMatrixTranslation(&move, float(d.x), 0.0f, float(d.z));
    // With row vectors, turn × move applies the turn first and then the move, so the dancer turns
    // about its own origin.
    D3DXMatrixMultiply(&place, &turn, &move);
    return place;
}

void PlaceFigure(MOTIONOBJ* root, const D3DXMATRIX& place) {
    for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root)) {
        // The placement goes on the right, so it acts after the part's composed world transform.
        D3DXMatrixMultiply(&p->mWorld, &p->mWorld, &place);
        D3DXVec3TransformCoord(&p->vWorldPos, &p->vWorldPos, &place);
    }
}
