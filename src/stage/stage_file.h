// A stage: several dancers on one floor, dancing to one song. The file names
// choreographies (*.mod) and never changes them; several dancers may share
// one. UTF-8 JSON beside the .mod files, extension ".stage":
//
//   {
//     "format": "kavelin-stage",
//     "version": 1,
//     "music": {…},              // the song as a companion file keeps it (companion.h);
//                                // absent when there is none
//     "dancers": [               // in order; at most kStageMaxDancers
//       {"mod": "a.mod",         // relative to the stage's folder ('/'), or absolute
//        "x": 0, "z": 0,         // the place on the floor, world units
//        "facing": 0,            // degrees about the vertical, as the pose values turn a part about Y
//        "mirror": false,        // left and right swapped by the mirror paste's pairing
//        "delayBeats": 0,        // a later start on the song's beat grid (canon)
//        "delaySeconds": 0}      // and in seconds; the two add up
//     ]
//   }
//
// Keys this version does not know, at the top and in each dancer, are kept
// and written back as they came. Bytes to a struct and back: no I/O, no Qt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/companion.h"

constexpr int kStageVersion = 1;
// Larger files are refused before they are parsed.
constexpr size_t kStageMaxBytes = 1u << 20;
// A stage naming more dancers than this is refused.
constexpr size_t kStageMaxDancers = 64;
// Bounds of a dancer's values; a dancer outside them is left out.
constexpr double kStageMaxPlace = 1000.0;   // |x|, |z|
constexpr double kStageMaxFacing = 3600.0;  // |facing|, degrees
constexpr double kStageMaxDelayBeats = 10000.0;
constexpr double kStageMaxDelaySeconds = 3600.0;
constexpr size_t kStageMaxPath = 4096;  // bytes of "mod"
// Reasons kept for dancers left out; past them one line counts the rest.
constexpr size_t kStageMaxLeftOut = 20;
extern const char kStageFormat[];     // "kavelin-stage"
extern const char kStageExtension[];  // ".stage"

struct StageDancer {
    std::string mod;  // UTF-8; relative to the stage's folder with '/' separators, or absolute
    double x = 0, z = 0;
    double facing = 0;
    bool mirror = false;
    double delayBeats = 0, delaySeconds = 0;  // each 0 or more
    std::string unknown;  // keys this version does not read: a JSON object's text, or empty
    bool operator==(const StageDancer&) const = default;
};

struct Stage {
    std::optional<CompanionMusic> music;
    std::vector<StageDancer> dancers;
    std::string unknown;  // top-level keys this version does not read: a JSON object's text, or empty
    // Filled by the reader: why each dancer it left out was left out (the
    // user's language, UTF-8); empty when it took them all. Not written.
    std::vector<std::string> leftOut;
};

// The file's bytes: pretty-printed (two spaces), known keys first, then the
// unknown ones as they came. Values the reader would refuse are written
// within its bounds, and at most kStageMaxDancers dancers, so that a save
// always opens again. Throws std::bad_alloc when memory runs out.
std::string WriteStage(const Stage& stage);

// Reads a stage file's bytes into *out. False, with *out untouched and *error
// saying why (the user's language, UTF-8), for more than kStageMaxBytes, text
// that is not JSON, nesting deeper than the companion's, another format, a
// newer version, a "music" the companion would refuse, "dancers" that is not
// an array, or more than kStageMaxDancers dancers. A dancer that is not an
// object, has no "mod" or one that cannot name a file, or a value of the
// wrong type or out of its bounds is left out, with its reason in
// out->leftOut; a key left out takes its default (0, false). Running out of
// memory is a refusal.
bool ReadStage(std::string_view bytes, Stage* out, std::string* error);

// The delay of a dancer in seconds: its beats on a grid of `bpm` beats a
// minute plus its seconds. Beats without a tempo (bpm empty) count nothing.
double DancerDelaySeconds(const StageDancer& dancer, std::optional<double> bpm);
