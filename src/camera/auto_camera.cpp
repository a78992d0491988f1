// The automatic camera pass (see auto_camera.h).
#include "auto_camera.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

// How much the figure moves over steps [from, to]: the mean travel of its
// box's corners a step.
double Motion(const std::vector<FigureBox>& boxes, size_t from, size_t to) {
    double sum = 0;
    size_t n = 0;
    for (size_t k = from + 1; k <= to && k < boxes.size(); ++k, ++n) {
        const D3DXVECTOR3 a = boxes[k].lo - boxes[k - 1].lo, b = boxes[k].hi - boxes[k - 1].hi;
        sum += D3DXVec3Length(&a) + D3DXVec3Length(&b);
    }
    return n ? sum / double(n) : 0;
}

size_t StepAt(double time, double stepSeconds, size_t count) {
    const double k = std::floor(time / stepSeconds);
    return k <= 0 ? 0 : std::min(size_t(k), count - 1);
}

// A small mixing of the variant into a choice, so that each take differs.
unsigned Mix(unsigned variant, unsigned shot) {
    unsigned x = variant * 0x9E3779B9u + shot * 0x85EBCA6Bu + 0x165667B1u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    return x ^ (x >> 12);
}

}  // namespace

FigureBox UpperBody(const FigureBox& box) {
    return {{box.lo.x, (box.lo.y + box.hi.y) * 0.5f, box.lo.z}, box.hi};
}

AutoCameraMusic BarsOnTheDance(double bpm, double firstBeat, int per, int barBeat, double offset,
                               const std::vector<AutoCameraMusic::Section>& songSections, double end) {
    AutoCameraMusic music;
    if (!(bpm > 0) || per < 1 || !std::isfinite(end)) return music;
    music.beat = 60.0 / bpm;
    const int64_t first = int64_t(std::ceil((offset - firstBeat) / music.beat - 1e-9));
    for (int64_t i = first;; ++i) {
        const double t = firstBeat + double(i) * music.beat - offset;
        if (t > end) break;
        if (((i - barBeat) % per + per) % per == 0) music.downbeats.push_back(t);
    }
    for (const auto& s : songSections)
        if (s.end - offset > 0 && s.start - offset < end)
            music.sections.push_back({std::max(0.0, s.start - offset), s.end - offset});
    return music;
}

CameraTrack AutoCamera(const AutoCameraMusic& music, const std::vector<FigureBox>& boxes, double stepSeconds,
                       const AutoCameraOptions& o, std::vector<AutoShot>* made) {
    CameraTrack track;
    if (made) made->clear();
    if (boxes.empty() || music.downbeats.empty() || !(stepSeconds > 0) || !(music.beat > 0)) return track;
    const double end = double(boxes.size() - 1) * stepSeconds;
    const double minGap = 2 * music.beat - 1e-9;

    // Sections, each told calm or lively against the dance's middle motion.
    std::vector<AutoCameraMusic::Section> sections = music.sections;
    if (sections.empty()) sections.push_back({0, end});
    std::vector<double> motion;
    for (const auto& s : sections)
        motion.push_back(Motion(boxes, StepAt(s.start, stepSeconds, boxes.size()),
                                StepAt(s.end, stepSeconds, boxes.size())));
    std::vector<double> sorted = motion;
    std::sort(sorted.begin(), sorted.end());
    const double middle = sorted[sorted.size() / 2];

    // The cuts: at each section's first downbeat, then every two (lively) or
    // four (calm) bars, none within two beats of the last cut or of the end.
    struct Shot {
        double start;
        bool lively;
    };
    std::vector<Shot> shots = {{0, sections.size() > 1 && motion[0] > middle}};
    for (size_t i = 0; i < sections.size(); ++i) {
        const bool lively = sections.size() > 1 ? motion[i] > middle : (o.variant & 1) != 0;
        const int bars = lively ? 2 : (Mix(o.variant, unsigned(i)) % 3 == 0 ? 2 : 4);
        auto first =
            std::lower_bound(music.downbeats.begin(), music.downbeats.end(), sections[i].start - 1e-6);
        for (auto d = first; d < music.downbeats.end() && *d < sections[i].end - 1e-6;) {
            const double t = *d;
            if (t > 0 && t - shots.back().start >= minGap && end - t >= minGap) shots.push_back({t, lively});
            if (music.downbeats.end() - d <= bars) break;
            d += bars;
        }
    }

    const double tanHalf = std::tan(o.fov * kRad / 2) * std::min(1.0f, o.aspect) * o.safe;
    const double sinSafe = std::sin(std::atan(tanHalf));
    for (size_t i = 0; i < shots.size(); ++i) {
        const double from = shots[i].start, to = i + 1 < shots.size() ? shots[i + 1].start : end;
        const bool wide = i == 0 || i + 1 == shots.size() || !shots[i].lively;
        const bool orbit = !wide;
        const unsigned pick = Mix(o.variant, unsigned(i) + 1000);
        // Two lively shots in three come close, on the upper body.
        const bool close = !wide && (pick >> 9) % 3 != 0;
        // The space the figure (or its upper body) fills over the shot, a step either side.
        const size_t a = StepAt(from, stepSeconds, boxes.size());
        const size_t b = std::min(StepAt(to, stepSeconds, boxes.size()) + 1, boxes.size() - 1);
        auto framed = [&](size_t k) { return close ? UpperBody(boxes[k]) : boxes[k]; };
        D3DXVECTOR3 lo = framed(a).lo, hi = framed(a).hi;
        for (size_t k = a; k <= b; ++k) {
            const FigureBox f = framed(k);
            lo = {std::min(lo.x, f.lo.x), std::min(lo.y, f.lo.y), std::min(lo.z, f.lo.z)};
            hi = {std::max(hi.x, f.hi.x), std::max(hi.y, f.hi.y), std::max(hi.z, f.hi.z)};
        }
        if (made) made->push_back({from, to, close});
        const D3DXVECTOR3 centre = (lo + hi) * 0.5f;
        const D3DXVECTOR3 half = (hi - lo) * 0.5f;
        const double radius = std::max(0.1, double(D3DXVec3Length(&half)));

        const double yaw = (double(int(pick % 7) - 3) * 15.0) * kRad;  // -45..45 about the front (+z)
        const double rise = (8.0 + double((pick >> 4) % 3) * 6.0) * kRad;
        const double sweep = orbit ? ((pick >> 8) & 1 ? 20.0 : -20.0) * kRad : 0.0;
        // A straight move between two points of an arc passes nearer the
        // middle than the arc: its nearest, cos(sweep / 2), is made up for.
        // Never so near that the near plane (1) cuts the figure.
        double distance = std::max(radius / sinSafe / std::cos(sweep / 2), radius + 1.5);
        if (i == 0 || i + 1 == shots.size())
            distance *= 1.6;
        else if (wide)
            distance *= 1.25;
        auto eyeAt = [&](double turn) {
            return centre + D3DXVECTOR3(float(distance * std::cos(rise) * std::sin(turn)),
                                        float(distance * std::sin(rise)),
                                        float(distance * std::cos(rise) * std::cos(turn)));
        };
        CameraKey k;
        k.time = from;
        k.eye = eyeAt(yaw - sweep / 2);
        k.target = centre;
        k.fov = o.fov;
        k.cut = !orbit;
        if (orbit) {
            k.curve = PresetCurve(CurveKind::EaseInOut);
            track.keys.push_back(k);
            // The orbit's end, held until the next cut.
            k.time = std::max(from, to - stepSeconds / 2);
            k.eye = eyeAt(yaw + sweep / 2);
            k.cut = true;
            k.curve = {};
        }
        track.keys.push_back(k);
    }
    return track;
}
