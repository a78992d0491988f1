// kavtool music analyze SONG [--json]: what the editor makes of a song (its
// length, rate, channels, tempo and beats, bars and sections), to check a song before dancing to
// it or to feed the beats to a script.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_table.h"
#include "common.h"
#include "json.h"
#include "music/beats.h"
#include "music/decode.h"
#include "platform/os/number_text.h"

namespace {

// `v` with `decimals` decimals, trailing zeros dropped ("0.37", "12"), with a
// '.' in every locale: scripts read it.
std::string Number(double v, int decimals) {
    std::string s = FixedNumberText(v, decimals);
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// The bars and sections as JSON members, each after ", ".
std::string StructureJson(const BeatAnalysis& beats) {
    std::string out = ", \"downbeats\": [";
    for (size_t i = 0; i < beats.downbeats.size(); ++i)
        out += (i ? ", " : "") + Number(beats.downbeats[i], 4);
    out += "], \"beats_per_bar\": " + std::to_string(beats.beatsPerBar) + ", \"sections\": [";
    for (size_t i = 0; i < beats.sections.size(); ++i) {
        const MusicSection& s = beats.sections[i];
        out += std::string(i ? ", " : "") + "{\"start\": " + Number(s.start, 4) +
               ", \"end\": " + Number(s.end, 4) + ", \"label\": \"" + s.label + "\"}";
    }
    out += "], \"confidence\": " + (beats.bpm > 0 ? Number(beats.confidence, 3) : std::string("null"));
    return out;
}

}  // namespace

int KavtoolMusicCommand(int argc, char** argv) {
    bool json = false;
    std::vector<const char*> words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Utf8(KavtoolHelp("music")).c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (argv[i][0] == '-' && argv[i][1] != '\0')
            words.clear(), argc = -1;
        else
            words.push_back(argv[i]);
    }
    if (argc < 0 || words.size() != 2 || std::strcmp(words[0], "analyze") != 0) {
        std::fputs(Utf8(KavtoolUsage("music")).c_str(), stderr);
        return 2;
    }
    const char* path = words[1];
    Song song;
    std::string error;
    if (!DecodeSong(path, &song, &error, {})) {
        std::fprintf(stderr, "kavtool: %s: %s\n", path, error.c_str());
        return 1;
    }
    // A song without a steady beat is still a song: it has no tempo.
    BeatAnalysis beats;
    if (!AnalyzeBeats(song, &beats, &error)) beats = BeatAnalysis{};

    const std::string duration = Number(song.Seconds(), 6);
    std::string out;
    if (json) {
        out = "{\"duration\": " + duration + ", \"sample_rate\": " + std::to_string(song.sampleRate) +
              ", \"channels\": " + std::to_string(song.channels) +
              ", \"bpm\": " + (beats.bpm > 0 ? Number(beats.bpm, 3) : "null") + ", \"beats\": [";
        for (size_t i = 0; i < beats.beats.size(); ++i) out += (i ? ", " : "") + Number(beats.beats[i], 4);
        out += "]" + StructureJson(beats) + "}\n";
    } else {
        out = "duration: " + duration + " s\nsample rate: " + std::to_string(song.sampleRate) +
              " Hz\nchannels: " + std::to_string(song.channels) + "\n";
        out += beats.bpm > 0 ? "tempo: " + Number(beats.bpm, 3) + " bpm\n" : "tempo: -\n";
        out += "beats:\n";
        for (double t : beats.beats) out += "  " + Number(t, 4) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
