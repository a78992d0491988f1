// Reach: placing a part's origin by turning its parent and grandparent, the
// two "bones" from the grandparent's origin to the parent's and from there to
// the part's. Analytic: the law of cosines gives the angle at the
// grandparent, the chain's bend plane gives the side.
//
// Only the two rotations change. The offsets keep their lengths, the part and
// everything below it keep their local rotations, and nothing above the
// grandparent moves.
#pragma once

#include "motion.h"
#include "platform/math/d3dx_math.h"

// The part's world matrix as composition (Gousei) makes it, from its own
// fields and those of its ancestors, without relying on mWorld being current.
D3DXMATRIX ComposedWorld(const MOTIONOBJ* part);

// Whether `part` can be placed this way: it has a parent and a grandparent,
// and the grandparent is not the root (the root stays where it is).
bool CanReach(const MOTIONOBJ* part);

// Turns the grandparent and the parent of `part` so that its origin comes to
// `target` (world). The bend keeps the chain's present plane and side; the
// plane turns about the line to the target only as far as the target leaves
// it. A target out of reach straightens the chain towards it; one too near
// folds it as far as the lengths allow. A straight (or fully folded) chain
// has no plane of its own: it bends in the plane that holds the chain and is
// square to `eye` (the direction the camera looks in), so the bend shows on
// the screen and a steady eye gives a steady plane.
// Returns false, changing nothing, when the part cannot be placed this way
// or the chain has no length.
bool ReachWithTwoBones(MOTIONOBJ* part, const D3DXVECTOR3& target, const D3DXVECTOR3& eye);
