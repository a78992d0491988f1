// The "音楽" menu of the editor and the song behind it: the document's song
// settings (panels/music_doc.h) name a file, and the editor decodes it on a
// thread of its own while the frames go on, with a progress dialog that can
// cancel; then it plays (music_playback.h), its waveform is there for the
// timeline and, when the settings have no tempo yet, the detected one becomes
// theirs. Every entry changes the settings as one undo step.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/win/hwnd.h"

class SongPeaks;

// Listens to the document's song settings from now on (start-up).
void StartMusic();
// Cancels and joins every decode still running, drops the song (shutdown).
void StopMusic();

// A command of "音楽" (IDM_MUSIC_FIRST..IDM_MUSIC_LAST).
void MusicCommand(HWND window, int id);

// The waveform of the document's song, null while there is none (not yet
// decoded, or failed); the serial changes whenever what it returns changes.
const SongPeaks* EditorSongPeaks();
int EditorSongSerial();
// What the timeline says of the song's tempo: that the analysis was unsure of
// it, from the moment it is detected until the grid changes; empty otherwise.
QString EditorTempoNotice();

// Whether a song is being decoded now.
bool MusicLoading();

// Tap tempo's clocks: the song time heard now (false while the song does not
// play), and a steady clock in seconds for the pauses between taps. By
// default the player's and a monotonic one; tests put in their own (empty
// functions restore the defaults).
struct TapClocks {
    std::function<bool(double* songTime)> heard;
    std::function<double()> now;
};
void SetTapClocks(TapClocks clocks);
// A run of taps ends, and is recorded, when the next tap comes more than this
// long after the last one, or when the editor finds such a pause on its own.
constexpr double kTapPauseSeconds = 2.0;

// "拍に合わせる…": beats per segment as typed, for `segments` segments: one
// number for all or a list (commas or spaces), one per segment, each above 0
// and at most kMaxBeatsPerSegment. False with a Japanese reason otherwise.
constexpr double kMaxBeatsPerSegment = 64.0;
bool ParseBeatsPerSegment(const QString& text, int segments, std::vector<double>* beats, QString* why);
// What the dialog calls with its entries (FitBeatsCommand unless replaced;
// tests see the call through it; empty restores). The dialog takes the length
// of a segment in beats, bars or counts, and counts from the range's first
// slot or from a section's start or a marker of the song.
struct MusicFit;
void SetFitBeats(std::function<bool(const MusicFit& fit)> fit);
