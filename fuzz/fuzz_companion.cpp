// Any bytes through the companion file's reader: it must refuse with a reason
// or take the file, never crash, read out of bounds or leak; what it takes
// saves to text that reads back to the same save, and a refusal leaves the
// struct as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/companion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Companion c;
    c.unknown = "{\"before\":true}";
    std::string error;
    if (!ReadCompanion(bytes, &c, &error)) {
        if (error.empty() || c.music || !c.curves.empty() || c.unknown != "{\"before\":true}")
            __builtin_trap();
        return 0;
    }
    if (c.music && (c.music->path.empty() || !(c.music->volume >= 0.0 && c.music->volume <= 1.0)))
        __builtin_trap();
    // Curves: slots in order, each once, none linear; the reasons bounded.
    for (size_t i = 0; i < c.curves.size(); ++i)
        if (c.curves[i].slot < 0 || c.curves[i].slot >= kCompanionSlots || c.curves[i].curve.IsLinear() ||
            (i > 0 && c.curves[i].slot <= c.curves[i - 1].slot))
            __builtin_trap();
    if (c.leftOut.size() > kCompanionMaxLeftOut + 1) __builtin_trap();
    const std::string saved = WriteCompanion(c);
    Companion again;
    if (!ReadCompanion(saved, &again, &error)) __builtin_trap();
    if (WriteCompanion(again) != saved || again.curves != c.curves || !again.leftOut.empty())
        __builtin_trap();
    return 0;
}
