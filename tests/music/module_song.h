// Real songs whose beats are known exactly: a tracker module rendered through
// libopenmpt, noting the moment each row starts. A beat is every 4 rows and a
// bar every 4 beats unless the file says otherwise (Impulse Tracker and
// OpenMPT files keep rows a beat and rows a bar), and the pattern playing
// says which bars are the same music. Songs of 200 and more beats a minute at
// the assumed 4 rows are counted at half that (8 rows a beat), and so on. For
// the music tests and the evaluation only.
#pragma once

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "music/song.h"

struct ModuleSong {
    Song song;
    double bpm = 0;                // counted tempo: the median beat gap's
    std::vector<double> beats;     // counted beats, seconds
    std::vector<double> bars;      // first beats of bars, seconds
    std::vector<int> barPatterns;  // the pattern each bar starts in
    int beatsPerBar = 4;
};

// Renders at most `maxSeconds` of the module at `path` into *out; false when
// libopenmpt refuses the file.
inline bool RenderModule(const std::string& path, ModuleSong* out, double maxSeconds = 360,
                         int rate = 44100) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return false;
    try {
        std::ostringstream log;
        openmpt::module mod(bytes.data(), bytes.size(), log);
        mod.set_repeat_count(0);
        // No dither: the same file renders to the same samples every time.
        mod.ctl_set_integer("dither", 0);
        struct Row {
            double t;
            int row, pattern;
        };
        std::vector<Row> rows;
        ModuleSong r;
        r.song.sampleRate = rate;
        r.song.channels = 2;
        // Small chunks: a row's start is known to within one (0.7 ms).
        constexpr size_t kChunk = 32;
        int16_t buffer[kChunk * 2];
        size_t frames = 0;
        int lastRow = -1, lastOrder = -1;
        while (frames < size_t(maxSeconds * rate)) {
            const int row = mod.get_current_row(), order = mod.get_current_order();
            if (row != lastRow || order != lastOrder) {
                rows.push_back({double(frames) / rate, row, mod.get_current_pattern()});
                lastRow = row, lastOrder = order;
            }
            const size_t n = mod.read_interleaved_stereo(rate, kChunk, buffer);
            if (n == 0) break;
            r.song.samples.insert(r.song.samples.end(), buffer, buffer + 2 * n);
            frames += n;
        }
        // The rows a beat and a bar the file states: Impulse Tracker's
        // header (OpenMPT's files share it) keeps them at 0x1E and 0x1F.
        int rowsPerBeat = 4, beatsPerBar = 4;
        bool stated = false;
        if (bytes.size() > 0x20 && bytes.compare(0, 4, "IMPM") == 0) {
            const int beat = static_cast<unsigned char>(bytes[0x1E]);
            const int bar = static_cast<unsigned char>(bytes[0x1F]);
            if (beat > 0 && bar >= beat && bar % beat == 0) {
                rowsPerBeat = beat, beatsPerBar = bar / beat;
                stated = true;
            }
        }
        // The tempo from the typical gap of beat rows; while that is 200 or
        // more at the assumed 4 rows, twice as many rows a beat (some files
        // swing their rows unevenly, which evens out over 8 or 16 rows).
        double bpm = 0;
        for (;;) {
            std::vector<double> gaps;
            for (size_t i = 0, last = SIZE_MAX; i < rows.size(); ++i) {
                if (rows[i].row % rowsPerBeat) continue;
                if (last != SIZE_MAX && rows[i].row == rows[last].row + rowsPerBeat)
                    gaps.push_back(rows[i].t - rows[last].t);
                last = i;
            }
            if (gaps.empty()) return false;
            std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
            bpm = 60.0 / gaps[gaps.size() / 2];
            if (stated || bpm < 200 || rowsPerBeat >= 64) break;
            rowsPerBeat *= 2;
        }
        r.bpm = bpm;
        r.beatsPerBar = beatsPerBar;
        for (const Row& row : rows) {
            if (row.row % rowsPerBeat) continue;
            r.beats.push_back(row.t);
            if (row.row % (beatsPerBar * rowsPerBeat) == 0) {
                r.bars.push_back(row.t);
                r.barPatterns.push_back(row.pattern);
            }
        }
        *out = std::move(r);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
