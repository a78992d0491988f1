// Opening songs through the ffmpeg program: the formats come out at the right
// rate, channel count and length in bounded memory, and every kind of bad
// input is refused with a reason, leaving the song it was to fill untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "alloc_limit.h"
#include "comma_locale.h"
#include "drum_track.h"
#include "music/decode.h"

namespace fs = std::filesystem;

namespace {

class Decode : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/kav-decode-XXXXXX";
        ASSERT_TRUE(::mkdtemp(tmpl));
        dir_ = tmpl;
        DrumPattern p;
        p.seconds = 6;
        song_ = MakeDrumTrack(p);
        ASSERT_TRUE(WriteWav(dir_ + "/drums.wav", song_));
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static std::string Path(const std::string& name) { return dir_ + "/" + name; }
    static void WriteBytes(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    static std::string dir_;
    static Song song_;
};

std::string Decode::dir_;
Song Decode::song_;

// A song that must stay as it was after a refusal.
Song Sentinel() {
    Song s;
    s.sampleRate = 1234;
    s.channels = 1;
    s.samples = {7, 8, 9};
    return s;
}

void ExpectUntouched(const Song& s) {
    EXPECT_EQ(s.sampleRate, 1234);
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.samples, (std::vector<int16_t>{7, 8, 9}));
}

// No child of this process is left to reap: ffmpeg was waited for.
void ExpectNoZombie() {
    int status;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(Decode, FormatsComeOutAtTheirRateChannelsAndLength) {
    struct Case {
        const char* name;
        const char* args;  // ffmpeg's output options from the drum WAV
        int rate, channels;
    };
    const Case cases[] = {
        {"same.wav", "-c:a pcm_s16le", 44100, 2},
        {"mono.flac", "-ac 1 -ar 22050", 22050, 1},
        {"surround.ogg", "-ac 6 -c:a libvorbis", 44100, 2},
        {"song.opus", "-c:a libopus", 48000, 2},
        {"song.mp3", "-b:a 128k", 44100, 2},
        {"song.m4a", "-c:a aac", 44100, 2},
        {"fast.wav", "-ar 96000", 48000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Transcode(Path("drums.wav"), Path(c.name), c.args));
        Song out;
        std::string error;
        std::vector<double> told;
        ASSERT_TRUE(DecodeSong(Path(c.name), &out, &error, [&](double f) {
            told.push_back(f);
            return true;
        })) << error;
        EXPECT_EQ(out.sampleRate, c.rate);
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_NEAR(out.Seconds(), 6.0, 0.08);
        // 12 MB a minute at most, whatever the rate: 48 kHz stereo needs 11.0 MiB.
        EXPECT_LE(double(out.samples.capacity() * 2), 12e6 / 60 * out.Seconds() + 4096);
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_GE(told.back(), 0.9);
        EXPECT_LE(told.back(), 1.0);
        ExpectNoZombie();
    }
}

// ffprobe writes "6.000000" whatever the locale; a program whose numbers
// have a comma still reads six seconds, and tells the share decoded from it.
TEST_F(Decode, ProbedLengthIsReadInACommaLocale) {
    SKIP_WITHOUT_COMMA_LOCALE();
    CommaLocaleScope comma;
    Song out;
    std::string error;
    double told = 0;
    ASSERT_TRUE(DecodeSong(Path("drums.wav"), &out, &error, [&](double f) {
        told = f;
        return true;
    })) << error;
    EXPECT_NEAR(out.Seconds(), 6.0, 0.01);
    EXPECT_GE(told, 0.9);
}

TEST_F(Decode, LosslessSamplesArriveUnchanged) {
    Song out;
    std::string error;
    ASSERT_TRUE(DecodeSong(Path("drums.wav"), &out, &error, {})) << error;
    EXPECT_EQ(out.samples, song_.samples);
}

TEST_F(Decode, BadInputIsRefusedWithItsReason) {
    // A cut MP3 (its header still promises the whole length) and files
    // that only pretend to be songs.
    ASSERT_TRUE(Transcode(Path("drums.wav"), Path("whole.mp3"), "-b:a 128k"));
    fs::copy_file(Path("whole.mp3"), Path("cut.mp3"));
    fs::resize_file(Path("cut.mp3"), fs::file_size(Path("whole.mp3")) / 2);
    std::string garbage;
    std::mt19937 rng(5);
    for (int i = 0; i < 200000; ++i) garbage += char(rng());
    WriteBytes("garbage.mp3", garbage);
    WriteBytes("garbage.wav", garbage);
    WriteBytes("text.ogg", "not a song at all\n");
    WriteBytes("empty.flac", "");
    ASSERT_TRUE(Transcode("color=c=red:s=16x16:d=1", Path("picture.mkv"), "", "-f lavfi"));
    ASSERT_EQ(::mkfifo(Path("pipe.mp3").c_str(), 0600), 0);
    fs::create_directory(Path("folder.wav"));
    // A FLAC whose stream header promises more than an hour (3,700 s at
    // 8 kHz: the low 36 bits of the header's bytes 18 to 25).
    {
        ASSERT_TRUE(Transcode("sine=f=440:d=1:sample_rate=8000", Path("hours.flac"), "-ac 1", "-f lavfi"));
        std::fstream f(Path("hours.flac"), std::ios::in | std::ios::out | std::ios::binary);
        char b[26];
        ASSERT_TRUE(f.read(b, sizeof b));
        ASSERT_EQ(std::string(b, 4), "fLaC");
        const uint32_t samples = 3700u * 8000u;
        b[21] = char(b[21] & 0xF0);
        for (int i = 0; i < 4; ++i) b[22 + i] = char(samples >> (24 - 8 * i));
        f.seekp(0);
        f.write(b, sizeof b);
    }

    struct Case {
        std::string path;
        const char* reason;  // a part of the message
    };
    const Case cases[] = {
        {Path("missing.mp3"), "見つかりません"},
        {Path("folder.wav"), "通常のファイルではない"},
        {Path("pipe.mp3"), "通常のファイルではない"},
        {"/dev/zero", "通常のファイルではない"},
        {Path("text.ogg"), "曲のファイルとして読めません"},
        {Path("empty.flac"), "曲のファイルとして読めません"},
        {Path("garbage.mp3"), "曲のファイルとして読めません"},
        {Path("garbage.wav"), "曲のファイルとして読めません"},
        {Path("picture.mkv"), "音声が入っていない"},
        {Path("cut.mp3"), "壊れているか切れている"},
        {Path("hours.flac"), "1 時間を超える"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Song out = Sentinel();
        std::string error;
        EXPECT_FALSE(DecodeSong(c.path, &out, &error, {}));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ExpectUntouched(out);
        ExpectNoZombie();
    }
}

// An MP3 without a length header and raw ADTS AAC state no length: ffprobe
// guesses it from the bit rate of the first frames, which a quiet second
// before loud noise makes low, and guesses two to four times too long. What
// decodes cleanly is the song; only a stated length shows a cut.
TEST_F(Decode, ALengthGuessedFromTheBitRateIsNoReasonToRefuse) {
    const char* quietThenLoud =
        "anullsrc=r=44100:cl=stereo:d=1[a];anoisesrc=d=5:r=44100:a=0.5,aformat=channel_layouts=stereo[b];"
        "[a][b]concat=n=2:v=0:a=1[out0]";
    const struct {
        const char* name;
        const char* args;
    } cases[] = {
        {"vbr.mp3", "-c:a libmp3lame -q:a 0 -write_xing 0"},
        {"adts.aac", "-c:a aac -f adts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Transcode(quietThenLoud, Path(c.name), c.args, "-f lavfi"));
        Song out;
        std::string error;
        ASSERT_TRUE(DecodeSong(Path(c.name), &out, &error, {})) << error;
        EXPECT_NEAR(out.Seconds(), 6.0, 0.1);
        ExpectNoZombie();
    }
}

// The probe underestimates (a few loud frames first make ffmpeg guess the
// length from their bit rate): the stream itself is stopped past an hour.
TEST_F(Decode, StreamPastAnHourIsStoppedWhateverTheProbeSaid) {
    const char* plain = "-ac 1 -write_xing 0 -id3v2_version 0";
    ASSERT_TRUE(Transcode("sine=f=440:d=2:sample_rate=8000", Path("loud.mp3"),
                          plain + std::string(" -b:a 64k"), "-f lavfi"));
    ASSERT_TRUE(Transcode("anullsrc=r=8000:cl=mono:d=62", Path("minute.mp3"), plain + std::string(" -b:a 8k"),
                          "-f lavfi"));
    {
        std::ofstream out(Path("long.mp3"), std::ios::binary);
        std::ifstream loud(Path("loud.mp3"), std::ios::binary);
        out << loud.rdbuf();
        std::ifstream minute(Path("minute.mp3"), std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(minute)), std::istreambuf_iterator<char>());
        for (int i = 0; i < 60; ++i) out << body;
    }
    Song out = Sentinel();
    std::string error;
    EXPECT_FALSE(DecodeSong(Path("long.mp3"), &out, &error, {}));
    EXPECT_NE(error.find("1 時間を超える"), std::string::npos) << error;
    ExpectUntouched(out);
    ExpectNoZombie();
}

TEST_F(Decode, CancelStopsFfmpegAndKeepsTheSong) {
    for (double at : {0.0, 0.3}) {
        SCOPED_TRACE(at);
        Song out = Sentinel();
        std::string error;
        EXPECT_FALSE(DecodeSong(Path("drums.wav"), &out, &error, [&](double f) { return f <= at; }));
        EXPECT_NE(error.find("取り消しました"), std::string::npos) << error;
        ExpectUntouched(out);
        ExpectNoZombie();
    }
}

TEST_F(Decode, NoMemoryIsARefusal) {
    Song out = Sentinel();
    std::string error;
    {
        AllocLimit limit(256 * 1024);
        EXPECT_FALSE(DecodeSong(Path("drums.wav"), &out, &error, {}));
        EXPECT_TRUE(AllocLimit::Refused());
    }
    EXPECT_NE(error.find("メモリが足りない"), std::string::npos) << error;
    ExpectUntouched(out);
    ExpectNoZombie();
}

TEST_F(Decode, MissingFfmpegIsNamed) {
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", dir_.c_str(), 1);
    Song out = Sentinel();
    std::string error;
    const bool ok = DecodeSong(Path("drums.wav"), &out, &error, {});
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("ffmpeg"), std::string::npos) << error;
    ExpectUntouched(out);
}

}  // namespace
