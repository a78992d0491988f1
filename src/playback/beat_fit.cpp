// Fitting slots to beats (see beat_fit.h).
#include "beat_fit.h"

#include <cmath>
#include <cstdio>

#include "platform/os/tr_text.h"
#include "segment_steps.h"

namespace {

// A number as a message shows it: up to 6 significant digits, no trailing zeros.
std::string Num(double v) {
    char text[64];
    // 64 bytes holds any double in %.6g form, for example 1e+06 or -123.457.
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string Int(int64_t v) { return std::to_string(v); }

// The message is stored only when the caller asked for one. The function always returns false, so
// every check can read "return Refuse(...)".
bool Refuse(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

}  // namespace

bool FitSlotsToBeats(float speeds[kSlotCount], const BeatFitRequest& r, BeatFitResult* result,
                     std::string* why) {
    // The check is written as "not in range" so that NaN, which fails every comparison, is refused
    // too. The seconds checks below work the same way.
    if (!(r.bpm >= kBeatFitMinBpm && r.bpm <= kBeatFitMaxBpm))
        return Refuse(why, FillArgs(KavTr("BeatFit", "テンポは %1 から %2 BPM までです（指定: %3）。"),
                                    {Num(kBeatFitMinBpm), Num(kBeatFitMaxBpm), Num(r.bpm)}));
    if (!(std::fabs(r.firstBeat) <= kBeatFitMaxSeconds))
        return Refuse(why, FillArgs(KavTr("BeatFit", "最初の拍の時刻は ±%1 秒までの数です（指定: %2）。"),
                                    {Num(kBeatFitMaxSeconds), Num(r.firstBeat)}));
    if (!(std::fabs(r.offset) <= kBeatFitMaxSeconds))
        return Refuse(why, FillArgs(KavTr("BeatFit", "曲のずれは ±%1 秒までの数です（指定: %2）。"),
                                    {Num(kBeatFitMaxSeconds), Num(r.offset)}));
    // At least one segment is needed. from 3, to 3 is refused; from 3, to 5 fits the segments
    // arriving at slots 4 and 5.
    if (r.from < 0 || r.to >= kSlotCount || r.from >= r.to)
        return Refuse(why, FillArgs(KavTr("BeatFit",
                                          "合わせるスロットの範囲がありません（%1 から %2）。"
                                          "始めは 0 以上、終わりは始めより後で %3 までです。"),
                                    {Int(r.from), Int(r.to), Int(kSlotCount - 1)}));
    const size_t segments = size_t(r.to - r.from);
    // With two segments, beats {2} or {2, 1.5} pass, but {2, 1, 1} is refused.
    if (r.beats.size() != 1 && r.beats.size() != segments)
        return Refuse(why, FillArgs(KavTr("BeatFit",
                                          "拍数は 1 つか、区間ごとに 1 つずつ（%1 個）です（指定: %2 個）。"),
                                    {Int(int64_t(segments)), Int(int64_t(r.beats.size()))}));
    if (r.hasStart && !(std::fabs(r.start) <= kBeatFitMaxSeconds))
        return Refuse(why, FillArgs(KavTr("BeatFit", "始めの時刻は ±%1 秒までの数です（指定: %2）。"),
                                    {Num(kBeatFitMaxSeconds), Num(r.start)}));
    // 0 is accepted and means no bars. barBeat has no bound of its own.
    if (r.beatsPerBar < 0 || r.beatsPerBar > kBeatFitMaxBeatsPerBar)
        return Refuse(why, FillArgs(KavTr("BeatFit", "1 小節の拍数は 1 から %1 までです（指定: %2）。"),
                                    {Int(kBeatFitMaxBeatsPerBar), Int(r.beatsPerBar)}));
    auto beatsOf = [&](size_t i) { return r.beats.size() == 1 ? r.beats[0] : r.beats[i]; };
    // Each segment's count must be positive and finite. 0, -1, NaN or infinity is refused, naming
    // the slot that segment arrives at.
    for (size_t i = 0; i < segments; ++i)
        if (!(beatsOf(i) > 0.0) || !std::isfinite(beatsOf(i)))
            return Refuse(
                why,
                FillArgs(KavTr("BeatFit", "スロット %1 までの区間の拍数は 0 より大きい数です（指定: %2）。"),
                         {Int(r.from + 1 + int64_t(i)), Num(beatsOf(i))}));

    // Where slot `from` is now: the steps of every segment before it.
    int64_t fromStep = 0;
    // Segment j arrives at slot j, so slot from's step is the sum over segments 1..from. For slot
    // 0 the sum is empty.
    for (int j = 1; j <= r.from; ++j) {
        const int64_t n = PlaybackSegmentSteps(speeds[j], kBeatFitMaxLeadSteps);
        // A count of 0 means the segment never ends or runs past kBeatFitMaxLeadSteps, so slot
        // from has no time.
        if (n == 0)
            return Refuse(why, FillArgs(KavTr("BeatFit",
                                              "スロット %1 の速度（%2）では区間が終わらないか長すぎるため、"
                                              "スロット %3 の時刻が決まりません。"),
                                        {Int(j), Num(speeds[j]), Int(r.from)}));
        fromStep += n;
    }

    const double step = kPlaybackStepMs / 1000.0;  // seconds
    const double beatSeconds = 60.0 / r.bpm;
    BeatFitResult out;
    // The axis time plus offset gives the song time. For example, fromStep 100 with 17 ms steps
    // and an offset of 0.5 gives 2.2 s.
    const double startTime = r.hasStart ? r.start : double(fromStep) * step + r.offset;
    // This rounds to the nearest beat. With firstBeat 0 at 120 BPM (0.5 s per beat), 2.2 s is beat
    // 4.4, which is taken as beat 4.
    out.fromBeat = std::floor((startTime - r.firstBeat) / beatSeconds + 0.5);
    double beats = 0.0;
    int64_t prev = fromStep;
    for (size_t i = 0; i < segments; ++i) {
        const int slot = r.from + 1 + int(i);
        beats += beatsOf(i);
        // Bars move only the first aim. The later slots count on from it, so they shift by the
        // same amount.
        if (i == 0 && r.beatsPerBar > 0) {
            // On to the first bar start at or after the aim.
            const double bar = double(r.beatsPerBar), aim = out.fromBeat + beats;
            // For example, with beatsPerBar 4, barBeat 0 and an aim of 6, ceil(6 / 4) = 2 gives
            // the bar start 8, so beats grows by 2. An aim already on a bar start, such as 8,
            // stays where it is.
            beats += double(r.barBeat) + bar * std::ceil((aim - double(r.barBeat)) / bar) - aim;
        }
        const double beat = out.fromBeat + beats;
        // The beat is turned back into axis time and then the nearest step. Beat 8 at 0.5 s per
        // beat is 4.0 s of song; with offset 0.5 that is 3.5 s on the axis, and 3.5 / 0.017 ≈
        // 205.9 rounds to step 206.
        const double at = std::floor((r.firstBeat + beat * beatSeconds - r.offset) / step + 0.5);
        // The aim is absolute and prev is where the previous slot actually lands, so rounding
        // errors do not add up across the run.
        const double gap = at - double(prev);  // whole, or infinite when the beats add up past any float
        // A gap of 0 or less means the previous slot is already at or past this beat. This can
        // happen when a chosen start puts the counting before slot from's own time.
        if (gap < 1.0)
            return Refuse(
                why,
                FillArgs(
                    KavTr("BeatFit",
                          "スロット %1 までの区間は 1 ステップより短くなります（拍 %2 には"
                          "スロット %3 の時点で着いています）。拍数を増やすか、範囲の始めを変えてください。"),
                    {Int(slot), Num(beat), Int(slot - 1)}));
        // The negated comparison also refuses an infinite gap.
        if (!(gap <= double(kMaxFittedSteps)))
            return Refuse(why, FillArgs(KavTr("BeatFit",
                                              "スロット %1 までの区間が長すぎます（%2 ステップ、"
                                              "合わせられるのは %3 ステップ（%4 秒）まで）。"),
                                        {Int(slot), Num(gap), Int(kMaxFittedSteps),
                                         Num(double(kMaxFittedSteps) * step)}));
        // The gap is whole because at is rounded and prev is a sum of whole step counts.
        const int64_t steps = int64_t(gap);
        const float speed = SpeedForSteps(steps);
        if (speed == 0.0f)  // never: every count up to the limit has a speed
            return Refuse(why, FillArgs(KavTr("BeatFit",
                                              "スロット %1 までの区間を %2 ステップにする速度がありません。"),
                                        {Int(slot), Int(steps)}));
        out.beat.push_back(beat);
        out.steps.push_back(steps);
        // prev adds up the chosen steps, so the next gap is measured from where this slot actually
        // lands.
        prev += steps;
        out.reach.push_back(prev);
        out.speed.push_back(speed);
    }
    // Speeds are written only after every segment has passed its checks, so a refusal partway
    // through changes nothing.
    for (size_t i = 0; i < segments; ++i) speeds[r.from + 1 + int(i)] = out.speed[i];
    // The result is filled only when the caller passed one.
    if (result) *result = std::move(out);
    return true;
}
