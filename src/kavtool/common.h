// What kavtool's commands share: error lines and the reading of a
// choreography with the reasons `kavtool mod check` gives.
#pragma once

#include <QString>
#include <string>

#include "model/motion.h"
#include "render/mod_load.h"

std::string Utf8(const QString& s);

// Prints "kavtool: MESSAGE" on standard error; returns 1, the exit code of a
// refused file.
int Fail(const QString& message);

// Why `name` was refused (r.error is not None), as one line.
QString RefusalText(const QString& name, const ModLoadResult& r);

// Reads `path` into `doc` (after GameInit), without meshes. On failure prints
// the reason, sets *status and returns false.
bool LoadChoreography(const QString& path, _MOTIONDATA* doc, int* status);
