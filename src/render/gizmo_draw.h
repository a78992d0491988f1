// Drawing the selected part's rings or arrows (gizmo.h) over everything else
// of the frame, from the frame's own camera. Called by DrawFrame after the markers.
#pragma once

void DrawGizmo();
