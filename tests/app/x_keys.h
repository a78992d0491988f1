// Keys for another program's window: a synthetic key press and release sent
// to whichever window has the input focus on the display.
#pragma once

// Return, once; false when there is no display or no window has the focus.
bool SendReturnToFocus();
