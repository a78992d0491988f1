// Any bytes through the DDS and TGA decoders: each must refuse with a reason
// or give a picture within the ceilings whose every pixel is there, never
// crash, read out of bounds or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/d3d/texture_decode.h"

namespace {

void Check(bool ok, const texture::Rgba& out, const std::string& reason) {
    if (!ok) {
        if (reason.empty() || out.pixels) std::abort();
        return;
    }
    if (!out.pixels || out.width <= 0 || out.height <= 0 || uint32_t(out.width) > texture::kMaxSide ||
        uint32_t(out.height) > texture::kMaxSide)
        std::abort();
    // Every byte of the picture is read, so that a short buffer shows.
    const size_t n = size_t(out.width) * size_t(out.height) * 4;
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) sum += out.pixels[i];
    volatile unsigned sink = sum;
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    texture::Rgba out;
    std::string reason;
    Check(texture::DecodeDds(data, size, &out, &reason), out, reason);
    reason.clear();
    Check(texture::DecodeTga(data, size, &out, &reason), out, reason);
    return 0;
}
