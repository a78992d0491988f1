// Picking a part by its surface: the ray under the cursor against the parts'
// meshes.
//
// A left press in the view first looks for markers: when a part's origin
// projects within 10 pixels of the cursor, the markers pick as they always
// did (SelectParts). Only when none is that near does the press pick the part
// whose mesh is hit first by the ray under the cursor, each mesh taken in its
// part's world matrix; a press on empty space picks nothing. The root is never
// picked in the view, by marker or by mesh.
#pragma once

#include <cstdint>

#include "model/motion.h"
#include "platform/math/d3dx_math.h"

// The ray under a client point, in world space: from the near plane
// (depth 0) to the far plane (depth 1) of the latest frame's camera. A point
// of the ray is from + t (to - from); t runs from 0 to 1 between the planes.
struct PickRay {
    D3DXVECTOR3 from, to;
};

// Distance in pixels between client point (x, y) and where `worldPos`
// projects with the latest frame's camera and viewport.
float MarkerDistance(const D3DXVECTOR3& worldPos, int32_t x, int32_t y);
// Whether the marker of some part below `root` lies within 10 pixels of (x, y).
bool MarkerNear(MOTIONOBJ* root, int32_t x, int32_t y);

// The ray under client point (x, y); false (and no ray) when the camera
// cannot be inverted.
bool RayUnder(int32_t x, int32_t y, PickRay* ray);
// Where the ray first meets the part's mesh (taken in its world matrix), as t
// along the ray, when that is at least 0 and less than `before`: the
// bounding sphere and box first, then every triangle, both sides.
bool RayHitsMesh(const MOTIONOBJ* part, const PickRay& ray, float before, float* t);
// The part below `root` whose mesh the ray meets first, or null.
MOTIONOBJ* MeshUnder(MOTIONOBJ* root, const PickRay& ray);

// A left press at client point (x, y): markers first, as SelectParts picks;
// when no marker is near, the part whose surface is under the cursor becomes
// pGet and is chosen in the part lists. Nothing else changes.
void PickAt(MOTIONOBJ* root, int32_t x, int32_t y);
