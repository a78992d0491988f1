// The companion file of a choreography: what the editor keeps per dance that
// the *.mod format has no room for (the song it is danced to, with its tempo),
// beside the .mod under the same base name with the extension ".dance".
//
// UTF-8 JSON, an object with a format name and a version, designed to grow:
//
//   {
//     "format": "kavelin-dance",
//     "version": 1,
//     "music": {                      // absent when there is no song
//       "path": "songs/track.mp3",    // relative to the .mod's folder ('/'), or absolute
//       "offset": -0.25,              // song seconds that sound with slot 0's pose
//       "volume": 0.8,                // 0..1
//       "muted": false,
//       "bpm": 128,                   // 20..400; absent while the tempo is not known
//       "firstBeat": 0.12,            // song seconds of beat 0
//       "fitted": [[0, 8], [12, 20]], // slot ranges fitted to the beat; absent when none
//       "beatsPerBar": 4,             // 3 or 4; absent while the bars are not known
//       "barBeat": 1,                 // 0..beatsPerBar-1: beat `barBeat` of the grid starts a bar
//       "confidence": 0.8,            // 0..1: how sure the analysis was of the tempo; absent when none
//       "sections": [                 // the song's parts, in order, apart; absent when none
//         {"start": 0, "end": 15.2, "label": "A"}
//       ],
//       "markers": [                  // named song moments, in time order; absent when none
//         {"time": 31.5, "name": "サビ"}
//       ]
//     },
//     "curves": [                     // timing curves of segments that are not linear;
//       {"slot": 3, "curve": "in-out"},                // absent when every one is
//       {"slot": 9, "curve": "bezier:0.2,1.6,0.4,1"}   // (slot: the segment arriving there)
//     ],
//     "camera": {                     // the camera track; absent when it has no keys
//       "keys": [                     // in time order
//         {"time": 1.5,               // seconds from slot 0's pose
//          "eye": [0, 5, -10], "target": [0, 1, 0],
//          "roll": 0, "fov": 60,      // degrees; fov 1..170
//          "anchor": "world",         // "world", "figure" or "smooth" (eye, target as offsets)
//          "next": "in-out"}          // to the next key: "cut" or a curve's text form
//       ]
//     },
//     "mod": {                        // the .mod saved with this file
//       "bytes": 297871,
//       "fnv1a64": "1f0e3dad99908345" // 64-bit FNV-1a of its bytes, 16 hex digits
//     }
//   }
//
// Keys this version does not know, at the top and inside "music" and "camera", are kept
// and written back as they came, so that what a newer editor stored survives
// a save by an older one. A file of a newer version than this one reads is
// refused, as are files that are not such an object.
//
// A curve is written in its text form (timing_curve.h: "linear", "in", "out",
// "in-out", "hold", "bezier:X1,Y1,X2,Y2"), one entry per slot, in slot order.
// A bad entry (a curve this version does not know, a handle out of range, a
// slot outside 0..199 or given twice, a value of the wrong type) does not
// make the file unreadable: the reader leaves that entry out and says why.
// So does a camera key that is not one (a time, eye or target missing or out
// of range, an unknown anchor or way to the next key).
//
// Bytes to a struct and back: no I/O, no Qt. Reasons for a refusal are in
// the user's language (KavTr), in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camera/camera_track.h"
#include "platform/math/timing_curve.h"

constexpr int kCompanionVersion = 1;
// Larger files are refused before they are parsed.
constexpr size_t kCompanionMaxBytes = 4u << 20;
// Objects and arrays nested deeper than this are refused.
constexpr int kCompanionMaxDepth = 64;
// Song times (offset, first beat) further from 0 than this are refused.
constexpr double kCompanionMaxSeconds = 1e6;
constexpr double kCompanionMinBpm = 20.0, kCompanionMaxBpm = 400.0;
// The slots of a choreography (the motion set's).
constexpr int kCompanionSlots = 200;
constexpr size_t kCompanionMaxSections = 1000;
constexpr size_t kCompanionMaxMarkers = 10000;
// Bytes of a section's label and of a marker's name.
constexpr size_t kCompanionMaxLabel = 64;
constexpr size_t kCompanionMaxName = 1000;
constexpr size_t kCompanionMaxCameraKeys = 10000;
// Camera positions further from the origin than this, in any axis, are left out.
constexpr double kCompanionMaxDistance = 1e5;
extern const char kCompanionFormat[];     // "kavelin-dance"
extern const char kCompanionExtension[];  // ".dance"

struct CompanionMusic {
    std::string path;  // UTF-8; relative to the .mod's folder with '/' separators, or absolute
    double offset = 0.0;
    double volume = 1.0;  // 0..1; a file's value outside is clamped
    bool muted = false;
    std::optional<double> bpm;
    double firstBeat = 0.0;
    // Slot ranges [from, to] whose speeds were fitted to the beat, each with
    // 0 <= from < to < kCompanionSlots.
    std::vector<std::pair<int, int>> fitted;
    // The bars as a place on the beat grid rather than a list of times: the
    // grid's tempo or first beat corrected, or the bar start moved to another
    // beat, the bars stay on the beats without a list to redo.
    std::optional<int> beatsPerBar;    // 3 or 4
    int barBeat = 0;                   // 0 <= barBeat < beatsPerBar
    std::optional<double> confidence;  // 0..1
    struct Section {
        double start = 0, end = 0;  // song seconds, start < end
        std::string label;          // UTF-8, at most kCompanionMaxLabel bytes
        bool operator==(const Section&) const = default;
    };
    std::vector<Section> sections;  // in time order, apart (each starts at or after the last's end)
    struct Marker {
        double time = 0;   // song seconds
        std::string name;  // UTF-8, at most kCompanionMaxName bytes
        bool operator==(const Marker&) const = default;
    };
    std::vector<Marker> markers;  // in time order
    std::string unknown;  // keys of "music" this version does not read: a JSON object's text, or empty
};

// The .mod saved with the companion: its size and the 64-bit FNV-1a hash of
// its bytes. A .mod that differs was not saved with this companion: a save cut
// short between the two files, or the .mod saved alone by another program.
struct CompanionModCheck {
    uint64_t bytes = 0;
    uint64_t fnv1a64 = 0;
    bool operator==(const CompanionModCheck&) const = default;
};
// The hash piece by piece: start from kModCheckStart and add each piece.
constexpr uint64_t kModCheckStart = 14695981039346656037ull;
uint64_t ModCheckAdd(uint64_t hash, const unsigned char* bytes, size_t n);
CompanionModCheck ModCheckOf(std::string_view modBytes);

// The timing curve of the segment arriving at `slot` (0 <= slot < kCompanionSlots).
struct CompanionCurve {
    int slot = 0;
    TimingCurve curve;
    bool operator==(const CompanionCurve&) const = default;
};
// Reasons kept for entries left out of "curves"; past them one line counts the rest.
constexpr size_t kCompanionMaxLeftOut = 20;

struct Companion {
    std::optional<CompanionMusic> music;
    // Curves other than linear, in slot order, each slot once (a linear entry
    // is written as none).
    std::vector<CompanionCurve> curves;
    CameraTrack camera;                    // no keys: no "camera"
    std::string cameraUnknown;             // keys of "camera" this version does not read, as `unknown`
    std::optional<CompanionModCheck> mod;  // "mod": {"bytes": N, "fnv1a64": "16 hex digits"}
    std::string unknown;  // top-level keys this version does not read: a JSON object's text, or empty
    // Filled by the reader: why each entry of "curves" and camera key it left out was left
    // out (the user's language, UTF-8); empty when it took them all. Not written.
    std::vector<std::string> leftOut;
    // The lines of leftOut from this one on are about camera keys, the ones
    // before it about curves.
    size_t cameraLeftOut = 0;
};

// The curves of a choreography's kCompanionSlots segments as the file keeps
// them (the ones that are not linear), and back: every segment not named is
// linear.
std::vector<CompanionCurve> CompanionCurvesOf(const TimingCurve* curves);
void CurvesFromCompanion(const std::vector<CompanionCurve>& stored, TimingCurve* curves);

// The file's bytes: pretty-printed (two spaces), known keys first in the order
// above, then the unknown ones as they came; the same struct always gives the
// same bytes. Throws std::bad_alloc when memory runs out.
std::string WriteCompanion(const Companion& companion);

// Reads a companion file's bytes into *out. False, with *out untouched and
// *error saying what was wrong, for more than kCompanionMaxBytes, text that is
// not JSON (or not UTF-8), nesting deeper than kCompanionMaxDepth, another
// format, a newer version, a value of the wrong type, and numbers that are not
// finite or out of range (a tempo outside 20..400, song times beyond
// kCompanionMaxSeconds, fitted ranges that are not slot pairs from < to, bars
// of other than 3 or 4 beats, sections out of order or over their bounds,
// markers without a time and a name or past kCompanionMaxMarkers). Bad
// entries of "curves" are only left out, each with its reason in
// out->leftOut. Time and memory grow with the bytes, no faster; running out of
// memory is a refusal.
bool ReadCompanion(std::string_view bytes, Companion* out, std::string* error);

// The "music" object alone, for other files that name a song as the companion
// does (a stage): its JSON text read with the same checks and reasons as
// ReadCompanion's, and written as compact JSON text that reads back the same.
bool ReadCompanionMusic(std::string_view objectText, CompanionMusic* out, std::string* error);

// The first pass a JSON file of ours gets before any value is built: its
// syntax, a depth of at most kCompanionMaxDepth and numbers within the
// doubles. False with the reason, in the user's language, at the first fault.
bool CheckJsonText(std::string_view text, std::string* error);
std::string WriteCompanionMusic(const CompanionMusic& music);

// The companion of the choreography at `modPath`: its extension replaced by
// ".dance" ("songs/demo.mod" -> "songs/demo.dance"), or ".dance" appended to
// a name without one.
std::string CompanionPathFor(const std::string& modPath);
