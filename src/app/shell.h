// The editor's shell: start-up, the frame loop (frame_loop.h) and shutdown.
//
// Start-up creates the main window (which builds the panel), the device with
// its fixed states and light, the font and the motion set, and opens the
// mouse.
#pragma once

#include "frame_loop.h"
#include "model/motion.h"

// The editor: start-up, the loop until the main window is closed, shutdown.
// `file` (may be null) is a choreography file to open once start-up is done,
// unless unsaved work of an editor that ended is restored instead.
// Returns 0 when start-up fails, else the exit code of the close.
int WinMain(const char* file);

// Start-up steps up to the loop. False when the program must end (the user
// has been told why).
bool StartUp();
// Opens a choreography file as the file dialog would leave it chosen: its
// folder current, its name in FileName.
void OpenAtStart(const char* file);
// Frees the undo history and the part tree (meshes first, children before
// parents), the mouse and the font.
void GameEnd(_MOTIONDATA* data);
// Releases the device and the Direct3D object; deletes the main window.
void ShutDown();
