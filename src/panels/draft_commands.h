// A first draft of the dance (draft/draft.h) in the open document: tried
// live while its dialog is open, kept as one undo step or put back.
#pragma once

#include <string>
#include <vector>

#include "draft/draft.h"
#include "music_doc.h"

// What a draft of slots from..to may change: their poses (every part) and
// stored marks, every speed and curve, and the song settings (offset, fitted
// ranges).
struct DraftCapture {
    int from = 0, to = -1;
    struct Part {
        MOTIONOBJ* part;
        std::vector<D3DXMATRIX> rot;  // slots from..to
        std::vector<D3DXVECTOR3> offset;
    };
    std::vector<Part> parts;
    std::vector<bool> stored;
    float speed[kSlotCount];
    TimingCurve curves[kSlotCount];
    MusicSettings music;
};
DraftCapture CaptureDraft(int from, int to);
// Puts a capture back into the document and shows it.
void PutDraft(const DraftCapture& capture);

// The song as a draft needs it: the settings' tempo, bars (4 beats from
// beat 0 while they are not known) and sections, with the energy of each bar
// measured in `song` (null: all bars alike).
DraftSong DraftSongOfSettings(const MusicSettings& music, const Song* song);

// Drafts into the document as it is, without an undo step: the song as it is
// placed, the drafted range recorded as fitted, the filled slots stored.
// False with *why (and nothing changed) on a refusal.
bool DraftIntoDocument(const DraftSong& song, DraftRequest request, DraftResult* result, QString* why);

// The document holds a draft of request's range made from `before` (a
// capture of at least that range): one undo step "振り付けの下書き C～D".
void RecordDraft(const DraftCapture& before, int from, int to);
