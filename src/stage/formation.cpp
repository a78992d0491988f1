// Formations (see formation.h).
#include "formation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Moves the places so that their bounding box is centred on the origin.
void Centre(std::vector<FloorPlace>* places) {
    if (places->empty()) return;
    double x0 = places->front().x, x1 = x0, z0 = places->front().z, z1 = z0;
    for (const FloorPlace& p : *places) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    }
    const double cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
    for (FloorPlace& p : *places) p.x -= cx, p.z -= cz;
}

// A row of `n` dancers from -x, at depth z, moved by `shift` along x.
void Row(std::vector<FloorPlace>* places, size_t n, double z, double spacing, double shift) {
    for (size_t i = 0; i < n; ++i) places->push_back({double(i) * spacing + shift, z});
}

}  // namespace

std::vector<FloorPlace> FormationPlaces(Formation f, size_t count, double spacing) {
    spacing = std::isfinite(spacing) ? std::max(spacing, 0.01) : 0.01;
    std::vector<FloorPlace> places;
    places.reserve(count);
    switch (f) {
        case Formation::Line:
            Row(&places, count, 0, spacing, 0);
            break;
        case Formation::TwoLines: {
            const size_t front = (count + 1) / 2;
            Row(&places, front, 0, spacing, 0);
            Row(&places, count - front, spacing, spacing, spacing / 2);
            break;
        }
        case Formation::V:
            for (size_t i = 0; i < count; ++i) {
                const double rank = double((i + 1) / 2);  // 0, 1, 1, 2, 2, ...
                const double side = i % 2 ? -1.0 : 1.0;   // odd ones to -x
                places.push_back({side * rank * spacing * std::sqrt(0.5), rank * spacing * std::sqrt(0.5)});
            }
            break;
        case Formation::Circle: {
            // Neighbours `spacing` apart along the chord; one dancer stands at the centre.
            const double radius = count > 1 ? spacing / (2 * std::sin(kPi / double(count))) : 0.0;
            for (size_t i = 0; i < count; ++i) {
                const double a = 2 * kPi * double(i) / double(count);
                places.push_back({radius * std::sin(a), radius * std::cos(a)});
            }
            return places;  // centred on the origin already, the first in front
        }
        case Formation::Grid: {
            const size_t columns = std::max<size_t>(1, size_t(std::ceil(std::sqrt(double(count)))));
            for (size_t i = 0; i < count; ++i)
                places.push_back({double(i % columns) * spacing, double(i / columns) * spacing});
            break;
        }
    }
    Centre(&places);
    // Laid out from the front row back towards +z above: the front is +z.
    for (FloorPlace& p : places) p.z = -p.z;
    return places;
}

void ArrangeStage(Stage* stage, Formation f, double spacing) {
    const std::vector<FloorPlace> places = FormationPlaces(f, stage->dancers.size(), spacing);
    for (size_t i = 0; i < places.size(); ++i) {
        stage->dancers[i].x = places[i].x;
        stage->dancers[i].z = places[i].z;
    }
}
