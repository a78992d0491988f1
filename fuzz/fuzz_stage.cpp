// Any bytes through the stage file's reader: it must refuse with a reason or
// take the file, never crash, read out of bounds or leak; what it takes is
// within the bounds, saves to text that reads back to the same save, and a
// refusal leaves the struct as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "stage/stage_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Stage s;
    s.unknown = "{\"before\":true}";
    std::string error;
    if (!ReadStage(bytes, &s, &error)) {
        if (error.empty() || s.music || !s.dancers.empty() || s.unknown != "{\"before\":true}")
            __builtin_trap();
        return 0;
    }
    if (s.dancers.size() > kStageMaxDancers || s.leftOut.size() > kStageMaxLeftOut + 1) __builtin_trap();
    for (const StageDancer& d : s.dancers)
        if (d.mod.empty() || !(std::fabs(d.x) <= kStageMaxPlace) || !(std::fabs(d.z) <= kStageMaxPlace) ||
            !(std::fabs(d.facing) <= kStageMaxFacing) || !(d.delayBeats >= 0) || !(d.delaySeconds >= 0))
            __builtin_trap();
    const std::string saved = WriteStage(s);
    Stage again;
    if (!ReadStage(saved, &again, &error)) __builtin_trap();
    if (WriteStage(again) != saved || again.dancers != s.dancers || !again.leftOut.empty()) __builtin_trap();
    return 0;
}
