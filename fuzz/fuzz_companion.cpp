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
        if (error.empty() || c.music || c.unknown != "{\"before\":true}") __builtin_trap();
        return 0;
    }
    if (c.music && (c.music->path.empty() || !(c.music->volume >= 0.0 && c.music->volume <= 1.0)))
        __builtin_trap();
    const std::string saved = WriteCompanion(c);
    Companion again;
    if (!ReadCompanion(saved, &again, &error)) __builtin_trap();
    if (WriteCompanion(again) != saved) __builtin_trap();
    return 0;
}
