// Slot-to-slot playback (see anime.h).
#include "anime.h"

#include "model/segment_curves.h"

// This mode is shared with the panels. AnimeEndInit acts only in modes 2 and 3, Anime takes its
// step size from it, and a finished single pass sets it back to 0.
int32_t Btflg;

void AnimeStartInit(MOTIONOBJ* part, MOTIONOBJ* parent) {
    auto f = [](MOTIONOBJ* p, MOTIONOBJ*) {
        // The current pose becomes the segment's start, so playback eases from wherever the parts
        // are now rather than from a slot's pose.
        p->mAnimStart = p->mRot;
        p->vAnimStart = p->vOffset;
    };
    WalkTree(part, parent, f);
}

void AnimeEndInit(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ* parent) {
    // In any other mode the end pose is left as it was.
    if (Btflg != 2 && Btflg != 3) return;
    const int32_t n = data->StartNo;
    auto f = [n](MOTIONOBJ* p, MOTIONOBJ*) {
        // The first segment ends at slot StartNo's pose, so it carries the figure from its current
        // pose to the start slot.
        p->mAnimEnd = p->mSlotRot[n];
        p->vAnimEnd = p->vSlotOffset[n];
    };
    WalkTree(part, parent, f);
}

float AnimeWeight(const _MOTIONDATA& data) {
    const int32_t n = data.PlayNo;
    // An out-of-range PlayNo has no curve, so the fraction itself is the weight, as for a linear
    // segment.
    if (n < 0 || n >= kSlotCount) return data.AnimeFrame;
    return CurveWeight(SegmentCurves[n], data.AnimeFrame);
}

void AnimePlay(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ* parent) {
    const float t = AnimeWeight(*data);
    auto f = [t](MOTIONOBJ* p, MOTIONOBJ*) {
        // Both end rotations are converted to quaternions on every call, so a change to mAnimStart
        // or mAnimEnd takes effect on the next frame.
        D3DXQuaternionRotationMatrix(&p->qStart, &p->mAnimStart);
        D3DXQuaternionRotationMatrix(&p->qEnd, &p->mAnimEnd);
        D3DXQuaternionSlerp(&p->qNow, &p->qStart, &p->qEnd, t);
        D3DXMatrixRotationQuaternion(&p->mRot, &p->qNow);
        D3DXVec3Lerp(&p->vAnimNow, &p->vAnimStart, &p->vAnimEnd, t);
        p->vOffset = p->vAnimNow;
    };
    WalkTree(part, parent, f);
}

void AnimeLoop(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ* parent) {
    const int32_t n = data->PlayNo;
    auto f = [n](MOTIONOBJ* p, MOTIONOBJ*) {
        // Segment n runs from slot n - 1 to slot n. Anime calls this only after PlayNo has moved
        // past StartNo, so n - 1 is at least StartNo.
        p->mAnimStart = p->mSlotRot[n - 1];
        p->vAnimStart = p->vSlotOffset[n - 1];
        p->mAnimEnd = p->mSlotRot[n];
        p->vAnimEnd = p->vSlotOffset[n];
    };
    WalkTree(part, parent, f);
}

// Slot numbers that may index the slot arrays.
static bool InRange(int32_t n) { return n >= 0 && n < kSlotCount; }

void Anime(_MOTIONDATA* data) {
    MOTIONOBJ* top = data->pTop;
    if (data->StartReq == 1) {
        // A request with a range outside the slots would index past the arrays:
        // drop it instead of starting.
        if (!InRange(data->StartNo) || !InRange(data->EndNo)) {
            data->StartReq = 0;
            return;
        }
        // A start request toggles playback. Sent while playing, it stops playback, after the frame
        // and the segment poses have been reset.
        data->Playing = data->Playing == 0 ? 1 : 0;
        data->AnimeFrame = 0.0f;
        data->PlayNo = data->StartNo;
        AnimeStartInit(top, top);
        AnimeEndInit(data, top, top);
        data->StartReq = 0;
    }
    if (data->Playing != 1) return;

    // Mode 2 adds the common step and mode 3 adds the speed of the arriving slot. In any other
    // mode AnimeFrame stays where it is.
    if (Btflg == 2)
        data->AnimeFrame += AnimeFramePlus;
    else if (Btflg == 3 && InRange(data->PlayNo))
        data->AnimeFrame += data->Speed[data->PlayNo];
    AnimePlay(data, top, top);

    // For example, with a step of 0.3 the frame goes 0.3, 0.6, 0.9, 1.2. The fourth frame is drawn
    // at 1.2 (past the end on a linear curve), and then the next segment starts at 0.
    if (data->AnimeFrame >= 1.0f) {
        data->PlayNo += 1;
        data->AnimeFrame = 0.0f;
        // Inside the range, the next segment runs from slot PlayNo - 1 to PlayNo. When looping,
        // the current pose becomes the start again and the first segment leads back to StartNo.
        if (data->PlayNo <= data->EndNo) {
            AnimeLoop(data, top, top);
        } else if (data->Loop == 1) {
            AnimeStartInit(top, top);
            AnimeEndInit(data, top, top);
            data->PlayNo = data->StartNo;
        } else {
            // Played once: playback ends on the last slot's own pose (the
            // last step may have overshot it), stopped as the panels stop it.
            const int32_t last = data->EndNo;
            // Each part is set straight to its slot pose, bypassing the interpolated value from
            // AnimePlay.
            WalkTree(top, top, [last](MOTIONOBJ* p, MOTIONOBJ*) {
                p->mRot = p->mSlotRot[last];
                p->vOffset = p->vSlotOffset[last];
            });
            data->PlayNo = last;
            data->Playing = 0;
            Btflg = 0;
        }
    }
}
