// The automatic camera pass: a camera track made from the song's bars and
// sections and the figure's extent through the dance.
//
// A shot lasts two or four bars and every cut falls on a downbeat; no two
// cuts come closer than two beats. Calm sections get wider, longer, still
// shots; lively ones closer, shorter shots that orbit gently, some of them
// close shots of the upper body. The first and the last shot are wide. Each
// shot is aimed at the middle of the space the figure (or its upper body)
// fills during it, from far enough that all of that space stays inside the
// frame's safe area (90 % of its width and height).
#pragma once

#include <cstdint>
#include <vector>

#include "camera_track.h"

// The music, on the dance's time axis (seconds from slot 0's pose).
struct AutoCameraMusic {
    double beat = 0.5;              // seconds a beat
    std::vector<double> downbeats;  // every bar's first beat, in time order
    struct Section {
        double start = 0, end = 0;
    };
    std::vector<Section> sections;  // in time order; none: the dance is one section
};

// The bars of a song's beat grid on the dance's time axis up to `end`: beat
// i sounds at firstBeat + i * 60 / bpm of song, which is `offset` seconds
// ahead of the dance's; beat `barBeat` and every `beatsPerBar`-th from it
// start a bar. Sections are given in song seconds.
AutoCameraMusic BarsOnTheDance(double bpm, double firstBeat, int beatsPerBar, int barBeat, double offset,
                               const std::vector<AutoCameraMusic::Section>& songSections, double end);

// The figure's extent (world-space box of its parts) at one step of the dance.
struct FigureBox {
    D3DXVECTOR3 lo, hi;
};
// The upper body at one step: the figure's box from half its height up (a
// standing figure's waist).
FigureBox UpperBody(const FigureBox& box);

// One shot of a pass: from `start` to `end` seconds, framing the upper body
// (UpperBody of each step) when `close`, else the whole figure.
struct AutoShot {
    double start = 0, end = 0;
    bool close = false;
};

struct AutoCameraOptions {
    float aspect = 4.0f / 3.0f;  // the picture's projection aspect (width / height)
    float fov = 45.0f;           // degrees, vertical
    float safe = 0.9f;           // the part of the frame's width and height the figure stays in
    unsigned variant = 0;        // another number, another take: angles and shot lengths differ
};

// The pass over a dance whose figure has `boxes[k]` at step k (time k *
// stepSeconds). Empty when there are no boxes or no downbeats. The shots
// made go to *shots when given.
CameraTrack AutoCamera(const AutoCameraMusic& music, const std::vector<FigureBox>& boxes, double stepSeconds,
                       const AutoCameraOptions& options, std::vector<AutoShot>* shots = nullptr);
