// Drag motion gathered between frames (see drag_motion.h).
#include "drag_motion.h"

#include "gizmo_drag.h"
#include "input.h"
#include "reach_drag.h"

int64_t g_DragCounts = 0;

void GatherDragMotion(int32_t counts) { g_DragCounts += counts; }

void DragStep() {
    if (Downflg != 1 || !g_hwnd) return;
    GetCursorPos(&checkpt);
    ScreenToClient(g_hwnd, &checkpt);
    if (checkpt.x != pt.x || checkpt.y != pt.y) pt = checkpt;
    // A ring, an arrow or a reach follows the cursor itself, vertical motion
    // included: the gathered counts are not theirs.
    if (pGet && (GizmoDragStep(checkpt) || ReachDragStep(checkpt))) {
        g_DragCounts = 0;
        return;
    }
    ApplyDragMotion();
}

void ApplyDragMotion() {
    const int64_t counts = g_DragCounts;
    g_DragCounts = 0;
    if (counts == 0) return;
    if (Modeflg == 0)
        DragBy(float(counts) / 5.0f);
    else if (Modeflg == 1)
        DragBy(float(counts) / 100.0f);
}
