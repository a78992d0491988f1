// The play ranges of an opened choreography.
#pragma once

#include "model/motion.h"

// Sets the ranges played from the pose page ("状況") and the animation page
// ("アニメ") to the first and last slot that holds a pose (SlotStored), so
// that the dance of a file just opened plays at once. With no slot stored the
// ranges stay as they are.
void PlayStoredSlots();
