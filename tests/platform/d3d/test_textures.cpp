// Texture files of other tools: TGA in every form games ship (no footer,
// 32-bit with alpha, run-length, colour-mapped) and DDS (DXT1, DXT5,
// uncompressed), all written by ImageMagick, load with the right pixels; and
// broken ones are refused with a reason before anything large is allocated.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_limit.h"
#include "platform/d3d/d3dx_mesh.h"
#include "platform/d3d/texture_decode.h"
#include "platform/os/file_io.h"

namespace {

// 32 x 32 pixels in 4 x 4 blocks, each block one colour that RGB 5:6:5
// holds exactly, changing smoothly from block to block: block compression
// keeps such a picture (almost) exactly, so the decoder's faults show.
QImage Blocks(bool alpha) {
    QImage img(32, 32, QImage::Format_RGBA8888);
    auto e5 = [](int v) { return (v << 3) | (v >> 2); };
    auto e6 = [](int v) { return (v << 2) | (v >> 4); };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int bx = x / 4, by = y / 4;
            img.setPixelColor(x, y,
                              QColor(e5(4 + bx * 2), e6(10 + by * 3), e5(10 + bx + by),
                                     alpha ? 255 - bx * 16 - by * 4 : 255));
        }
    return img;
}

// Runs ImageMagick's convert; the test fails with its output when it does.
bool Convert(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("convert"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "convert " << args.join(QLatin1Char(' ')).toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// The largest difference of any channel of any pixel; INT_MAX when the
// sizes differ.
int MaxDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return INT_MAX;
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888),
                 y = b.convertToFormat(QImage::Format_RGBA8888);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 4; ++i)
            worst = std::max(worst, std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i])));
    return worst;
}

}  // namespace

TEST(Textures, FilesOfImageMagickLoadWithTheirPixels) {
    QTemporaryDir tmp;
    const QString opaquePng = tmp.filePath(QStringLiteral("opaque.png"));
    const QString alphaPng = tmp.filePath(QStringLiteral("alpha.png"));
    ASSERT_TRUE(Blocks(false).save(opaquePng));
    ASSERT_TRUE(Blocks(true).save(alphaPng));
    struct Case {
        const char* file;
        bool alpha;
        QStringList options;
        int tolerance;
    };
    // ImageMagick writes TGA without the footer of version 2. Its TGA rows
    // always run from the top; only with the origin said to be top left does
    // the header agree (ffmpeg reads the others upside down, as we do).
    const QStringList topLeft = {QStringLiteral("-orient"), QStringLiteral("TopLeft")};
    const Case cases[] = {
        {"truecolor24.tga", false,
         topLeft + QStringList{QStringLiteral("-type"), QStringLiteral("TrueColor")}, 0},
        {"alpha32.tga", true, topLeft, 0},
        {"runlength.tga", true, topLeft + QStringList{QStringLiteral("-compress"), QStringLiteral("RLE")}, 0},
        {"UPPER_COLOURMAP.TGA", false, topLeft, 0},
        {"dxt1.dds", false, {QStringLiteral("-define"), QStringLiteral("dds:compression=dxt1")}, 2},
        {"dxt5.dds", true, {QStringLiteral("-define"), QStringLiteral("dds:compression=dxt5")}, 2},
        {"rgb24.dds", false, {QStringLiteral("-define"), QStringLiteral("dds:compression=none")}, 2},
        {"rgba32.dds", true, {QStringLiteral("-define"), QStringLiteral("dds:compression=none")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = tmp.filePath(QString::fromUtf8(c.file));
        ASSERT_TRUE(Convert(QStringList{c.alpha ? alphaPng : opaquePng} + c.options + QStringList{path}));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("TRUEVISION-XFILE"));
        FileReadResult read;
        QString why;
        const QImage image = ReadTextureImage(path, &read, &why);
        ASSERT_TRUE(read);
        ASSERT_FALSE(image.isNull()) << why.toStdString();
        EXPECT_LE(MaxDifference(image, Blocks(c.alpha)), c.tolerance);
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
    }
    // The same 32-bit file with its rows from the bottom, as most TGA files
    // keep them: the origin bit says so.
    {
        QFile f(tmp.filePath(QStringLiteral("alpha32.tga")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray top = f.readAll();
        ASSERT_EQ(top.size(), 18 + 32 * 32 * 4);
        QByteArray bottom = top.left(18);
        bottom[17] = char(bottom[17] & ~0x20);
        for (int row = 31; row >= 0; --row) bottom += top.mid(18 + row * 32 * 4, 32 * 4);
        texture::Rgba out;
        std::string reason;
        ASSERT_TRUE(texture::DecodeTga(reinterpret_cast<const unsigned char*>(bottom.constData()),
                                       size_t(bottom.size()), &out, &reason))
            << reason;
        const QImage image(out.pixels.get(), out.width, out.height, QImage::Format_RGBA8888);
        EXPECT_EQ(MaxDifference(image, Blocks(true)), 0);
    }
    // The bytes decide before the name: a PNG named *.tga is still a PNG.
    const QString named = tmp.filePath(QStringLiteral("png_inside.tga"));
    ASSERT_TRUE(QFile::copy(opaquePng, named));
    FileReadResult read;
    EXPECT_EQ(MaxDifference(ReadTextureImage(named, &read), Blocks(false)), 0);
}

namespace {

void Put32(std::string* s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*s)[at + i] = char(v >> (8 * i));
}

// A DDS header of `width` x `height` with a four-character code, or with
// `bits` per uncompressed RGB(A) pixel when `fourCC` is empty, and `payload`
// bytes after it.
std::string Dds(uint32_t width, uint32_t height, const char* fourCC, uint32_t bits, size_t payload) {
    std::string s(texture::kDdsHeaderBytes + payload, '\0');
    std::memcpy(s.data(), "DDS ", 4);
    Put32(&s, 4, 124);
    Put32(&s, 8, 0x100F);
    Put32(&s, 12, height);
    Put32(&s, 16, width);
    Put32(&s, 76, 32);
    if (*fourCC) {
        Put32(&s, 80, 0x4);
        std::memcpy(&s[84], fourCC, 4);
    } else {
        Put32(&s, 80, 0x41);
        Put32(&s, 88, bits);
        Put32(&s, 92, 0xFF0000), Put32(&s, 96, 0xFF00), Put32(&s, 100, 0xFF), Put32(&s, 104, 0xFF000000);
    }
    return s;
}

// A TGA header: image type, width, height, bits per pixel; `payload` bytes
// after it.
std::string Tga(int type, uint32_t width, uint32_t height, int bits, size_t payload) {
    std::string s(texture::kTgaHeaderBytes + payload, '\0');
    s[2] = char(type);
    s[12] = char(width), s[13] = char(width >> 8);
    s[14] = char(height), s[15] = char(height >> 8);
    s[16] = char(bits);
    return s;
}

bool Decode(bool dds, const std::string& bytes, texture::Rgba* out, std::string* reason) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    return dds ? texture::DecodeDds(p, bytes.size(), out, reason)
               : texture::DecodeTga(p, bytes.size(), out, reason);
}

}  // namespace

TEST(Textures, BrokenFilesAreRefusedWithTheReason) {
    std::string wrongMagic = Dds(4, 4, "DXT1", 0, 8);
    wrongMagic[3] = 'X';
    struct Case {
        const char* name;
        bool dds;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"dds: wrong magic", true, wrongMagic, "印"},
        {"dds: header cut", true, Dds(4, 4, "DXT1", 0, 8).substr(0, 100), "見出しの途中"},
        {"dds: blocks cut", true, Dds(64, 64, "DXT1", 0, 100), "画素の途中"},
        {"dds: rows cut", true, Dds(64, 64, "", 32, 64 * 64 * 4 - 1), "画素の途中"},
        {"dds: side too long", true, Dds(100000, 4, "DXT1", 0, 8), "上限"},
        {"dds: too many pixels", true, Dds(16384, 16384, "DXT5", 0, 16), "上限"},
        {"dds: zero height", true, Dds(4, 0, "DXT1", 0, 8), "0"},
        {"dds: unknown blocks", true, Dds(4, 4, "ATI2", 0, 16), "対応していません"},
        {"dds: 16-bit pixels", true, Dds(4, 4, "", 16, 32), "対応していません"},
        {"tga: header cut", false, Tga(2, 4, 4, 24, 0).substr(0, 10), "見出しの途中"},
        {"tga: unknown type", false, Tga(7, 4, 4, 24, 48), "見出し"},
        {"tga: pixels cut", false, Tga(2, 64, 64, 24, 64 * 64 * 3 - 1), "画素の途中"},
        {"tga: run-length too short for its size", false, Tga(10, 16384, 4096, 32, 100), "画素の途中"},
        {"tga: side too long", false, Tga(2, 20000, 1, 8, 20000), "上限"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texture::Rgba out;
        std::string reason;
        EXPECT_FALSE(Decode(c.dds, c.bytes, &out, &reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(out.pixels, nullptr);
    }
}

TEST(Textures, RunningOutOfMemoryIsARefusal) {
    const std::string files[] = {Dds(512, 512, "DXT1", 0, 128 * 128 * 8),
                                 Tga(2, 512, 512, 24, 512 * 512 * 3)};
    for (const std::string& bytes : files) {
        const bool dds = bytes.compare(0, 4, "DDS ") == 0;
        SCOPED_TRACE(dds);
        texture::Rgba out;
        std::string reason;
        {
            AllocLimit limit(512 * 1024);
            EXPECT_FALSE(Decode(dds, bytes, &out, &reason));
            EXPECT_TRUE(AllocLimit::Refused());
        }
        EXPECT_EQ(reason, texture::kNoMemory);
        EXPECT_TRUE(Decode(dds, bytes, &out, &reason)) << reason;
        EXPECT_EQ(out.width, 512);
    }
}
