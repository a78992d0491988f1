// The files a stage names, on the file system: where each dancer's .mod is,
// and which of them can be danced. Paths are file-system names (the bytes
// open() takes); reasons are UTF-8 in the user's language.
#pragma once

#include <string>
#include <vector>

#include "stage/stage_file.h"

// The file a dancer's "mod" names: an absolute path as it is, a relative one
// from the folder of the stage file at `stagePath`.
std::string DancerModPath(const std::string& stagePath, const std::string& mod);

// Checks the dancers' files of the stage read from `stagePath`. A stage that
// names itself or a folder is refused: false with *error. A dancer whose
// file is missing or not a regular file is left out of stage->dancers, with
// one notice per such file in *notices (naming how many dancers it took).
bool CheckStageFiles(const std::string& stagePath, Stage* stage, std::vector<std::string>* notices,
                     std::string* error);
