// A row of six number boxes for a part's pose typed in exactly: its rotation
// as X, Y and Z angles in degrees and its offset X, Y and Z. The editor shows
// the current part's values in it with every frame (a box being typed into
// keeps what is typed); a value typed and confirmed (Enter, or leaving the
// box) goes to a hook with all six.
#pragma once

#include <QString>
#include <functional>

#include "platform/win/hwnd.h"

struct PoseValuesHooks {
    std::function<void(const float values[6])> edited;
};

// `angleTip` says in which order the angles build the rotation.
HWND CreatePoseValues(HWND parent, int id, int x, int y, int w, int h, const PoseValuesHooks& hooks,
                      const QString& angleTip);
// Shows the values (costs a compare when they did not change).
void PoseValuesSet(HWND row, const float values[6]);
// The height the row needs.
int PoseValuesHeight(HWND row);
// The box of value i (0..5), for tests.
HWND PoseValueBox(HWND row, int i);
