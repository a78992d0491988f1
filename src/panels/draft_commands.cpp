// A draft of the dance in the open document (see draft_commands.h).
#include "draft_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "edits.h"
#include "model/segment_curves.h"
#include "music/decode.h"
#include "platform/win/translations.h"
#include "ui/history.h"

namespace {

// The part of `c` that covers slots from..to (within c's own range).
DraftCapture Slice(const DraftCapture& c, int from, int to) {
    // a and b are offsets into c's per-slot vectors, b exclusive. If c covers 10..30, slice 12..20
    // gives a=2 and b=11, which is nine slots. The range must lie inside c's.
    DraftCapture s;
    s.from = from;
    s.to = to;
    const size_t a = size_t(from - c.from), b = size_t(to - c.from + 1);
    for (const DraftCapture::Part& p : c.parts)
        s.parts.push_back({p.part,
                           {p.rot.begin() + ptrdiff_t(a), p.rot.begin() + ptrdiff_t(b)},
                           {p.offset.begin() + ptrdiff_t(a), p.offset.begin() + ptrdiff_t(b)}});
    s.stored.assign(c.stored.begin() + ptrdiff_t(a), c.stored.begin() + ptrdiff_t(b));
    // Speeds, curves and music cover the whole document, so they are copied whole rather than
    // sliced.
    std::memcpy(s.speed, c.speed, sizeof s.speed);
    std::copy(c.curves, c.curves + kSlotCount, s.curves);
    s.music = c.music;
    return s;
}

class DraftStep final : public UndoStep {
public:
    DraftStep(DraftCapture before, DraftCapture after)
        : before_(std::move(before)), after_(std::move(after)) {}
    void Undo() override { PutDraft(before_); }
    void Redo() override { PutDraft(after_); }
    size_t Bytes() const override { return sizeof *this + Held(before_) + Held(after_); }

private:
    static size_t Held(const DraftCapture& c) {
        // stored is a vector<bool>, counted at a bit per slot.
        size_t n = c.parts.capacity() * sizeof(DraftCapture::Part) + c.stored.capacity() / 8;
        for (const DraftCapture::Part& p : c.parts)
            n += p.rot.capacity() * sizeof(D3DXMATRIX) + p.offset.capacity() * sizeof(D3DXVECTOR3);
        return n;
    }
    DraftCapture before_, after_;
};

}  // namespace

DraftCapture CaptureDraft(int from, int to) {
    DraftCapture c;
    // to is clamped to at least from, so a reversed request captures a single slot.
    c.from = std::clamp(from, 0, kSlotCount - 1);
    c.to = std::clamp(to, c.from, kSlotCount - 1);
    // One entry per part, in walk order, each holding that part's slot rotations and offsets for
    // from..to.
    for (MOTIONOBJ* part = Cha.pTop; part; part = NextInWalk(part, Cha.pTop))
        c.parts.push_back({part,
                           {part->mSlotRot + c.from, part->mSlotRot + c.to + 1},
                           {part->vSlotOffset + c.from, part->vSlotOffset + c.to + 1}});
    c.stored.assign(SlotStored + c.from, SlotStored + c.to + 1);
    std::memcpy(c.speed, Cha.Speed, sizeof c.speed);
    std::copy(SegmentCurves, SegmentCurves + kSlotCount, c.curves);
    c.music = DocumentMusic();
    return c;
}

void PutDraft(const DraftCapture& c) {
    for (const DraftCapture::Part& p : c.parts) {
        // Each part is written back through its own pointer, so the walk order does not matter
        // here.
        std::copy(p.rot.begin(), p.rot.end(), p.part->mSlotRot + c.from);
        std::copy(p.offset.begin(), p.offset.end(), p.part->vSlotOffset + c.from);
    }
    std::copy(c.stored.begin(), c.stored.end(), SlotStored + c.from);
    std::memcpy(Cha.Speed, c.speed, sizeof c.speed);
    std::copy(c.curves, c.curves + kSlotCount, SegmentCurves);
    // The music is set only when it differs.
    if (!(c.music == DocumentMusic())) SetDocumentMusic(c.music);
    ShowDocumentState();
}

DraftSong DraftSongOfSettings(const MusicSettings& m, const Song* song) {
    DraftSong d;
    // Without a positive tempo the result is a default DraftSong with no bars.
    if (!m.hasGrid || !(m.grid.bpm > 0)) return d;
    d.bpm = m.grid.bpm;
    d.firstBeat = m.grid.firstBeat;
    // Only 3 or 4 beats per bar are trusted. Anything else falls back to 4, and barBeat is then
    // ignored as well.
    const bool known = m.beatsPerBar == 3 || m.beatsPerBar == 4;
    d.beatsPerBar = known ? m.beatsPerBar : 4;
    const double period = 60.0 / d.bpm, bar = period * d.beatsPerBar;
    const double end = song ? song->Seconds() : kMaxSongSeconds;
    // The first downbeat is wrapped into [0, bar). At 120 bpm a beat is 0.5 s and a bar 2 s; with
    // firstBeat 3.3 and barBeat 1, t is 3.8 and becomes 1.8.
    double t = d.firstBeat + (known ? m.barBeat : 0) * period;
    t -= std::floor(t / bar) * bar;
    // Downbeats run to the song's end, or to kMaxSongSeconds without a song.
    for (; t < end; t += bar) d.downbeats.push_back(t);
    if (song)
        d.barEnergy = BarEnergies(*song, d.downbeats);
    else
        d.barEnergy.assign(d.downbeats.size(), 1.0);
    d.sections = m.sections;
    return d;
}

bool DraftIntoDocument(const DraftSong& song, DraftRequest request, DraftResult* result, QString* why) {
    const MusicSettings before = DocumentMusic();
    // The draft is placed at the document's own offset, which is then taken from the result.
    request.placed = true;
    request.offset = before.offset;
    std::string reason;
    if (!DraftDance(&Cha, song, request, SegmentCurves, result, &reason)) {
        *why = QString::fromUtf8(reason.c_str());
        return false;
    }
    // Slots are marked stored only after DraftDance succeeds, so a refusal changes nothing here.
    std::fill(SlotStored + request.from, SlotStored + request.to + 1, true);
    MusicSettings m = before;
    m.offset = result->offset;
    // The fitted range starts where the result says and ends at the request's last slot.
    m.fitted = WithFittedRange(m.fitted, result->fittedFrom, request.to);
    if (!(m == before)) SetDocumentMusic(m);
    ShowDocumentState();
    return true;
}

void RecordDraft(const DraftCapture& before, int from, int to) {
    // after is taken over the clamped range, and before is sliced to the same slots, so undo and
    // redo write identical spans.
    DraftCapture after = CaptureDraft(from, to);
    RecordStep(TrText("DraftCommands", "振り付けの下書き %1～%2").arg(from).arg(to),
               std::make_unique<DraftStep>(Slice(before, after.from, after.to), std::move(after)));
}
