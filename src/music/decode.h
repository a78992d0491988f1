// Opening a song: any audio file that Debian's ffmpeg program decodes (WAV,
// FLAC, Ogg Vorbis, Opus, MP3, M4A/AAC, ...), read through a pipe into 16-bit
// samples. Safe to call from any thread; nothing is shared between calls.
#pragma once

#include <functional>
#include <string>

#include "song.h"

// The longest song the editor opens.
constexpr double kMaxSongSeconds = 3600.0;
// The highest rate a song is kept at; faster songs are resampled to it.
constexpr int kMaxSongRate = 48000;

// Decodes the file `path` (local file-name bytes) into *out: the song's own
// rate up to kMaxSongRate, mono kept as mono and everything else mixed down
// to stereo. `progress` (may be empty) hears the decoded share from 0 to 1,
// several times a second even while ffmpeg is slow; returning false cancels.
// On failure returns false with *error set to one sentence (UTF-8)
// and leaves *out untouched.
bool DecodeSong(const std::string& path, Song* out, std::string* error,
                const std::function<bool(double fraction)>& progress);
