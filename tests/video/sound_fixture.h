// A song for the video tests, made on the spot, and what ffprobe and ffmpeg
// say of a video's streams.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <cmath>
#include <cstdint>
#include <vector>

namespace soundtest {

constexpr int kRate = 48000;
using Samples = std::vector<int16_t>;

inline QByteArray Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

// Mono 16-bit noise without its high frequencies (which the codecs rebuild
// rather than keep), `seconds` long, as a WAV file.
inline Samples WriteSong(const QString& path, double seconds) {
    Samples s(size_t(seconds * kRate));
    uint32_t x = 12345;
    double smooth = 0;
    for (int16_t& v : s) {
        x = x * 1664525u + 1013904223u;
        smooth += (double(int32_t(x >> 8) - (1 << 23)) / (1 << 23) - smooth) * 0.3;
        v = int16_t(std::lround(smooth * 20000));
    }
    auto le = [](QByteArray* b, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b->append(char((v >> (8 * i)) & 0xff));
    };
    QByteArray wav("RIFF");
    const uint32_t data = uint32_t(s.size() * 2);
    le(&wav, 36 + data, 4);
    wav += "WAVEfmt ";
    le(&wav, 16, 4), le(&wav, 1, 2), le(&wav, 1, 2), le(&wav, kRate, 4), le(&wav, kRate * 2, 4);
    le(&wav, 2, 2), le(&wav, 16, 2);
    wav += "data";
    le(&wav, data, 4);
    wav.append(reinterpret_cast<const char*>(s.data()), qsizetype(data));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wav);
    return s;
}

// "video,audio" for a file with one video and one audio stream.
inline QString Streams(const QString& file) {
    return QString::fromUtf8(Run(QStringLiteral("ffprobe"),
                                 {QStringLiteral("-v"), QStringLiteral("error"),
                                  QStringLiteral("-show_entries"), QStringLiteral("stream=codec_type"),
                                  QStringLiteral("-of"), QStringLiteral("csv=p=0"), file}))
        .trimmed()
        .replace(QLatin1Char('\n'), QLatin1Char(','));
}

}  // namespace soundtest
