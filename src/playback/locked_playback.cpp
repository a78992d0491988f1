// Playback locked to a song's clock (see locked_playback.h).
#include "locked_playback.h"

#include <algorithm>
#include <cmath>

#include "anime.h"
#include "segment_steps.h"

int64_t SegmentSteps(float speed) { return PlaybackSegmentSteps(speed, kMaxSegmentSteps); }

float ArrivingSpeed(const _MOTIONDATA& data, int mode, float common, int n) {
    return mode == 3 ? data.Speed[n] : common;
}

RangeTiming TimeRange(const _MOTIONDATA& data, int mode, float common, int from, int to) {
    RangeTiming t;
    if (from < 0 || to >= kSlotCount || from > to) return t;
    int64_t before = 0;
    for (int n = 1; n <= from; ++n) before += SegmentSteps(ArrivingSpeed(data, mode, common, n));
    t.slotTime = double(before) * kStepSeconds;
    t.leadIn = SegmentSteps(ArrivingSpeed(data, mode, common, from));
    t.pass = t.leadIn;
    for (int n = from + 1; n <= to && t.pass > 0; ++n) {
        const int64_t s = SegmentSteps(ArrivingSpeed(data, mode, common, n));
        t.pass = s > 0 ? t.pass + s : 0;
    }
    return t;
}

int StepClock::StepsDue(double elapsed) {
    if (!(elapsed > 0.0)) return 0;
    // Beyond any real run (years of steps): nothing more is due than a frame may run.
    const double target = std::floor(std::min(elapsed, 1e9) / kStepSeconds + 0.5);
    const double due = std::min(target - double(done_), double(kMaxStepsPerFrame));
    if (due <= 0.0) return 0;
    done_ += int64_t(due);
    return int(due);
}

void LockedPlayback::Plan(const _MOTIONDATA& data, SongClock* clock, double offset) {
    const RangeTiming t = TimeRange(data, Btflg, AnimeFramePlus, data.StartNo, data.EndNo);
    start_ = t.slotTime + offset - double(t.leadIn) * kStepSeconds;
    if (steps_ == 1)
        clock->Play(start_);
    else
        clock->JumpAt(began_, start_);
    // The next pass is known ahead while the speeds stay as they are, so the
    // song starts again without a gap; a speed changed meanwhile is set right
    // when the loop comes.
    if (data.Loop == 1 && t.pass > 0) clock->JumpAt(began_ + double(t.pass) * kStepSeconds, start_);
}

void LockedPlayback::RunFrame(_MOTIONDATA* data, SongClock* clock, double offset) {
    if (!clock) {
        running_ = false;
        Anime(data);
        return;
    }
    if (running_ && data->Playing != 1) {
        clock->Stop();
        running_ = false;
    }
    if (!running_ || data->StartReq == 1) {
        const bool request = data->StartReq == 1;
        Anime(data);
        if (request && data->Playing == 1) {
            running_ = true;
            steps_ = 1;
            began_ = 0.0;
            clock_.Start();
            Plan(*data, clock, offset);
        } else if (running_) {
            // A request that stopped the run.
            clock->Stop();
            running_ = false;
        }
        return;
    }
    for (int n = clock_.StepsDue(clock->Elapsed()); n > 0; --n) {
        const int32_t before = data->PlayNo;
        Anime(data);
        ++steps_;
        if (data->Playing != 1) {
            // Played once to the last slot.
            clock->Stop();
            running_ = false;
            return;
        }
        if (before == data->EndNo && data->PlayNo == data->StartNo) {
            // Looped: the next pass starts from the moment of this step.
            began_ = double(steps_) * kStepSeconds;
            Plan(*data, clock, offset);
        }
    }
}
