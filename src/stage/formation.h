// Formations: places on the floor for a number of dancers, kept in their
// order (dancer i takes place i), `spacing` apart, centred on the origin.
// The front is +z: the side the figures face with no turn. Rows run along x,
// from -x to +x.
#pragma once

#include <cstddef>
#include <vector>

#include "stage/stage_file.h"

enum class Formation {
    Line,      // one row across the front
    TwoLines,  // a front row of the first half, a row behind it of the rest, staggered
    V,         // the first at the point in front, the others alternately to -x and +x, each a step back
    Circle,    // round the origin, neighbours `spacing` apart, the first in front
    Grid,      // rows of ceil(sqrt(n)), the front row first
};

struct FloorPlace {
    double x = 0, z = 0;
    bool operator==(const FloorPlace&) const = default;
};

// The places of `count` dancers in `formation`; spacing below 0.01 counts as 0.01.
std::vector<FloorPlace> FormationPlaces(Formation formation, size_t count, double spacing);
// Moves every dancer of the stage to its place in the formation; facing,
// mirror and delay stay.
void ArrangeStage(Stage* stage, Formation formation, double spacing);
