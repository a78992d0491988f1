// The texture files games ship that Qt's image reader does not take: DDS
// (DXT1, DXT3, DXT5 blocks and uncompressed 24/32-bit, the top mip level
// only) and TGA (every version, with or without run-length packets).
//
// Bytes in, RGBA bytes out; no Qt and no I/O here, so the fuzzer reaches it
// alone. Every size a header promises is checked against the bytes that are
// there before anything is allocated, and an allocation that fails is a
// refusal with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace texture {

// Ceilings of a decoded texture.
constexpr uint32_t kMaxSide = 16384;                // width and height each
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;  // width x height
// The header of a DDS file: the magic "DDS " and 124 bytes that describe it.
constexpr size_t kDdsHeaderBytes = 128;
// The header of a TGA file.
constexpr size_t kTgaHeaderBytes = 18;

// A decoded picture: width x height pixels, rows from the top, 4 bytes each
// (red, green, blue, alpha).
struct Rgba {
    int width = 0, height = 0;
    bool hasAlpha = false;  // some pixel is not opaque
    std::unique_ptr<unsigned char[]> pixels;
};

enum class Kind {
    Other,  // left to Qt's reader (BMP, PNG, JPEG, ...)
    Dds,    // starts with "DDS "
    Tga,    // no signature of another format, and named *.tga
};
// Which decoder takes a file of these bytes and this name. A TGA has no
// signature: the name decides, unless the bytes say they are something else.
Kind KindOf(const unsigned char* data, size_t size, std::string_view fileName);

// Decode one file's bytes. False when refused; *reason then says why
// (UTF-8 text for the user, in the user's language), kNoMemory translated
// when memory ran out (IsNoMemory).
extern const char kNoMemory[];
bool IsNoMemory(const std::string& reason);
bool DecodeDds(const unsigned char* data, size_t size, Rgba* out, std::string* reason);
bool DecodeTga(const unsigned char* data, size_t size, Rgba* out, std::string* reason);

}  // namespace texture
