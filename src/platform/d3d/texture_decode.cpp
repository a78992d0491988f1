// DDS parsed here, its colour blocks through squish; TGA through stb_image,
// after the header has been checked against the file's size.
#include "texture_decode.h"

#include <squish.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>

#include "platform/os/tr_text.h"

namespace texture {
namespace {

// Every buffer stb_image asks for goes through these: a request beyond what
// the largest texture needs is refused, and so is one the machine cannot
// give (both end in stb's "outofmem").
constexpr size_t kStbMaxAlloc = size_t(kMaxPixels) * 4 + 65536;

// A zero-byte request gets one byte, so a success is never null. Anything over kStbMaxAlloc (2^26
// pixels * 4 bytes plus 64 KiB) returns null, like a failed allocation.
void* StbAlloc(size_t n) {
    if (n > kStbMaxAlloc) return nullptr;
    return new (std::nothrow) unsigned char[n ? n : 1];
}
// delete[] matches StbAlloc's new[], which also lets Rgba::pixels own stb's result at the end of
// DecodeTga.
void StbFree(void* p) { delete[] static_cast<unsigned char*>(p); }
// TGA never grows a buffer; stb wants the hook all the same.
[[maybe_unused]] void* StbRealloc(void* p, size_t oldSize, size_t newSize) {
    void* q = StbAlloc(newSize);
    // Copies the smaller of the two sizes and frees the old buffer only once the new one exists,
    // so a refused request leaves p intact.
    if (q && p) std::memcpy(q, p, std::min(oldSize, newSize));
    if (q) StbFree(p);
    return q;
}

}  // namespace
}  // namespace texture

#define STBI_MALLOC(n) texture::StbAlloc(n)
#define STBI_FREE(p) texture::StbFree(p)
#define STBI_REALLOC_SIZED(p, oldSize, newSize) texture::StbRealloc(p, oldSize, newSize)
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// stb refuses any side past this, the same ceiling as kMaxSide (the static_assert below holds them
// equal).
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

static_assert(STBI_MAX_DIMENSIONS == texture::kMaxSide);

namespace texture {

const char kNoMemory[] = KAV_TR_NOOP("TextureDecode", "メモリが足りないため読み込めません");

// Refuse translates kNoMemory when it sets the reason, so comparing with its translation spots
// that refusal whatever the language.
bool IsNoMemory(const std::string& reason) { return reason == KavTr("TextureDecode", kNoMemory); }

namespace {

// This overload takes text already made, such as TooLarge's or a filled-in stb reason; the one
// below translates a catalogue key.
bool Refuse(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

// A refusal in the user's language, made only when a file is refused.
bool Refuse(std::string* reason, const char* text) {
    if (reason) *reason = KavTr("TextureDecode", text);
    return false;
}

uint32_t Le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }

bool SizeWithin(uint64_t width, uint64_t height) {
    // Sizes are 64-bit, so the product cannot overflow. 8192 x 8192 is exactly kMaxPixels, while
    // 16384 x 16384 passes each side but fails the product.
    return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

std::string TooLarge(const char* format, uint32_t width, uint32_t height) {
    return FillArgs(KavTr("TextureDecode", "%1 の大きさ %2 × %3 は上限（一辺 %4、%5 画素）を超えています"),
                    {format, std::to_string(width), std::to_string(height), std::to_string(kMaxSide),
                     std::to_string(kMaxPixels)});
}

bool AnyTranslucent(const Rgba& image) {
    const size_t n = size_t(image.width) * size_t(image.height);
    for (size_t i = 0; i < n; ++i)
        if (image.pixels[i * 4 + 3] != 0xFF) return true;
    return false;
}

// One channel of an uncompressed DDS pixel: the bits under `mask`, scaled
// to 0..255. `missing` when the mask is empty.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t top = 0;  // the largest value under the mask
    unsigned char missing = 0;

    // shift is the mask's lowest set bit, and top is the all-ones value of its width: mask 0xF800
    // gives shift 11 and top 31.
    Channel(uint32_t m, unsigned char absent) : mask(m), missing(absent) {
        if (!mask) return;
        shift = std::countr_zero(mask);
        top = (uint64_t(1) << std::popcount(mask >> shift)) - 1;
    }
    unsigned char Of(uint32_t pixel) const {
        if (!mask) return missing;
        // Scaling rounds to the nearest value: 16 under a 5-bit mask becomes (16*255+15)/31 = 132,
        // and 31 becomes 255. The min keeps a mask with gaps from going past top.
        const uint64_t v = std::min<uint64_t>((pixel & mask) >> shift, top);
        return static_cast<unsigned char>((v * 255 + top / 2) / top);
    }
};

// DDS pixel format flags.
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kFourCC = 0x4;
constexpr uint32_t kRgb = 0x40;

}  // namespace

Kind KindOf(const unsigned char* data, size_t size, std::string_view fileName) {
    auto starts = [&](std::string_view magic) {
        return size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
    };
    // DDS is checked first. A PNG, JPEG, BMP or GIF signature wins over the name, so such bytes
    // named .tga still go to Qt's reader.
    if (starts("DDS ")) return Kind::Dds;
    for (std::string_view magic : {std::string_view("\x89PNG", 4), std::string_view("\xFF\xD8\xFF", 3),
                                   std::string_view("BM"), std::string_view("GIF8")})
        if (starts(magic)) return Kind::Other;
    if (fileName.size() >= 4) {
        std::string ext(fileName.substr(fileName.size() - 4));
        for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (ext == ".tga") return Kind::Tga;
    }
    return Kind::Other;
}

bool DecodeDds(const unsigned char* data, size_t size, Rgba* out, std::string* reason) {
    *out = Rgba();
    // *out was cleared first, so every refusal leaves an empty picture. A file shorter than 4
    // bytes skips this check and is refused as cut off below.
    if (size >= 4 && std::memcmp(data, "DDS ", 4) != 0)
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "DDS ファイルの先頭に印「DDS 」がありません"));
    if (size < kDdsHeaderBytes)
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "DDS ファイルが見出しの途中で切れています"));
    // The header's own size field must read 124 (the bytes after the magic), and the pixel-format
    // block's size field must read 32.
    if (Le32(data + 4) != 124 || Le32(data + 76) != 32)
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "DDS ファイルの見出しが壊れています"));
    const uint32_t height = Le32(data + 12), width = Le32(data + 16);
    if (width == 0 || height == 0)
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "DDS ファイルの幅か高さが 0 です"));
    if (!SizeWithin(width, height)) return Refuse(reason, TooLarge("DDS", width, height));
    const uint32_t formatFlags = Le32(data + 80);
    const unsigned char* fourCC = data + 84;
    const uint32_t bits = Le32(data + 88);

    int blockFlags = 0;
    uint64_t need = 0;
    // Block formats cover 4x4 pixels, rounded up each way: 10 x 6 pixels make 3 x 2 = 6 blocks,
    // which is 48 bytes in DXT1 and 96 in DXT3 or DXT5.
    const uint64_t blocks = uint64_t((width + 3) / 4) * ((height + 3) / 4);
    if (formatFlags & kFourCC) {
        if (std::memcmp(fourCC, "DXT1", 4) == 0)
            blockFlags = squish::kDxt1, need = blocks * 8;
        else if (std::memcmp(fourCC, "DXT3", 4) == 0)
            blockFlags = squish::kDxt3, need = blocks * 16;
        else if (std::memcmp(fourCC, "DXT5", 4) == 0)
            blockFlags = squish::kDxt5, need = blocks * 16;
    } else if ((formatFlags & kRgb) && (bits == 24 || bits == 32)) {
        need = uint64_t(width) * height * (bits / 8);
    }
    // need stays 0 for an unknown FourCC or for an uncompressed depth other than 24 or 32 bits.
    if (!need)
        return Refuse(reason,
                      KAV_TR_NOOP("TextureDecode",
                                  "この DDS ファイルの画素の形式には対応していません（DXT1、DXT3、DXT5 "
                                  "と非圧縮の 24/32 ビットのみ）"));
    // This cannot wrap, because size is at least the header here. Only the top level is read; any
    // bytes past it are ignored.
    if (size - kDdsHeaderBytes < need)
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "DDS ファイルが画素の途中で切れています"));

    const size_t bytes = size_t(width) * height * 4;
    std::unique_ptr<unsigned char[]> rgba(new (std::nothrow) unsigned char[bytes]);
    if (!rgba) return Refuse(reason, kNoMemory);
    const unsigned char* src = data + kDdsHeaderBytes;
    if (blockFlags) {
        squish::DecompressImage(rgba.get(), int(width), int(height), src, blockFlags);
    } else {
        const Channel r(Le32(data + 92), 0), g(Le32(data + 96), 0), b(Le32(data + 100), 0);
        // A colour with no mask reads 0. Alpha without the alpha flag, or with an empty mask,
        // reads 0xFF, which is opaque.
        const Channel a((formatFlags & kAlphaPixels) ? Le32(data + 104) : 0, 0xFF);
        const size_t step = bits / 8, n = size_t(width) * height;
        for (size_t i = 0; i < n; ++i, src += step) {
            const uint32_t px = step == 4 ? Le32(src) : Le16(src) | uint32_t(src[2]) << 16;
            unsigned char* d = rgba.get() + i * 4;
            d[0] = r.Of(px), d[1] = g.Of(px), d[2] = b.Of(px), d[3] = a.Of(px);
        }
    }
    out->width = int(width), out->height = int(height);
    out->pixels = std::move(rgba);
    out->hasAlpha = AnyTranslucent(*out);
    return true;
}

bool DecodeTga(const unsigned char* data, size_t size, Rgba* out, std::string* reason) {
    *out = Rgba();
    if (size < kTgaHeaderBytes)
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "TGA ファイルが見出しの途中で切れています"));
    const uint32_t idBytes = data[0], mapType = data[1], type = data[2];
    // These offsets are the standard TGA header's: ID length, colour-map type, image type,
    // colour-map length and entry bits, width, height and bits per pixel.
    const uint32_t mapLength = Le16(data + 5), mapBits = data[7];
    const uint32_t width = Le16(data + 12), height = Le16(data + 14), bits = data[16];
    // Types 1, 2 and 3 are raw colour-mapped, true-colour and grey; 9, 10 and 11 are their
    // run-length versions, which the type < 8 test below tells apart.
    const bool knownType = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    if (mapType > 1 || !knownType || bits == 0 || bits > 32)
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "TGA ファイルの見出しが壊れています"));
    if (width == 0 || height == 0)
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "TGA ファイルの幅か高さが 0 です"));
    if (!SizeWithin(width, height)) return Refuse(reason, TooLarge("TGA", width, height));
    // Where the pixels start, and what they need: raw pixels take their
    // full size; a run-length packet is a byte and at least one pixel for
    // at most 128 pixels.
    const uint64_t start =
        kTgaHeaderBytes + idBytes + (mapType ? uint64_t(mapLength) * ((mapBits + 7) / 8) : 0);
    // The pixels start after the header, the ID and the colour map: with no ID and 256 24-bit
    // entries, at 18 + 256 * 3 = 786. A start past the end means a cut-off header.
    if (start > size)
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "TGA ファイルが見出しの途中で切れています"));
    const uint64_t pixels = uint64_t(width) * height, pixelBytes = (bits + 7) / 8, rest = size - start;
    // Raw data needs every pixel's bytes. For run-length data, each 1 + pixelBytes bytes can be a
    // packet of up to 128 pixels, plus 128 of slack: 40 bytes at 24 bits allow 10 * 128 + 128 =
    // 1408 pixels.
    const bool fits = type < 8 ? pixels * pixelBytes <= rest : pixels <= rest / (1 + pixelBytes) * 128 + 128;
    if (!fits) return Refuse(reason, KAV_TR_NOOP("TextureDecode", "TGA ファイルが画素の途中で切れています"));
    if (size > size_t(INT_MAX))
        return Refuse(reason, KAV_TR_NOOP("TextureDecode", "TGA ファイルが大きすぎます"));

    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb return RGBA whatever the file holds; channels receives the
    // file's own count and is not used.
    unsigned char* rgba = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!rgba) {
        const char* why = stbi_failure_reason();
        // stb reports outofmem both when StbAlloc refuses a size and when memory runs out, so both
        // become kNoMemory.
        if (why && std::strcmp(why, "outofmem") == 0) return Refuse(reason, kNoMemory);
        return Refuse(reason, FillArgs(KavTr("TextureDecode", "TGA ファイルを解読できません（%1）"),
                                       {why ? why : "?"}));
    }
    out->pixels.reset(rgba);  // StbAlloc's buffer: an array of unsigned char
    out->width = w, out->height = h;
    out->hasAlpha = AnyTranslucent(*out);
    return true;
}

}  // namespace texture
