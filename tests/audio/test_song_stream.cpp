// What the sound output is fed: the song laid along the output's stream, with
// silence around it and jumps of the song at given stream frames; and the
// player without a sound server, which goes on silently on the wall clock.
#include <gtest/gtest.h>

#include <QThread>
#include <QtGlobal>
#include <vector>

#include "audio/song_player.h"
#include "audio/song_stream.h"
#include "qt_app_environment.h"

namespace {

KAV_QT_TEST_APPLICATION(false);

// A mono song of ten frames, frame i holding 100 + i.
std::shared_ptr<const Song> Ten() {
    auto song = std::make_shared<Song>();
    song->sampleRate = 1000;
    song->channels = 1;
    for (int i = 0; i < 10; ++i) song->samples.push_back(int16_t(100 + i));
    return song;
}

TEST(SongStream, FeedsTheSongWithSilenceAroundItAndJumpsWhereAsked) {
    struct Op {
        enum { kJump, kFill, kSkip } kind;
        int64_t a, b;  // jump: stream frame, song frame; fill and skip: frames
    };
    struct Case {
        const char* what;
        int64_t start;
        std::vector<Op> ops;
        std::vector<int16_t> last;  // what the last fill wrote
    };
    const Case cases[] = {
        {"silence before the song", -3, {{Op::kFill, 6, 0}}, {0, 0, 0, 100, 101, 102}},
        {"silence after it", 8, {{Op::kFill, 4, 0}}, {108, 109, 0, 0}},
        {"a jump ahead", 0, {{Op::kJump, 3, 7}, {Op::kFill, 6, 0}}, {100, 101, 102, 107, 108, 109}},
        {"a jump back to before the song", 5, {{Op::kJump, 2, -1}, {Op::kFill, 4, 0}}, {105, 106, 0, 100}},
        {"a jump into frames already written lands that far into the song",
         0,
         {{Op::kFill, 4, 0}, {Op::kJump, 2, 0}, {Op::kFill, 3, 0}},
         {102, 103, 104}},
        {"a later jump replaces the ones planned after it",
         0,
         {{Op::kJump, 2, 5}, {Op::kJump, 4, 0}, {Op::kJump, 3, 9}, {Op::kFill, 6, 0}},
         {100, 101, 105, 109, 0, 0}},
        {"fills in pieces run on across a jump",
         0,
         {{Op::kJump, 3, 7}, {Op::kFill, 2, 0}, {Op::kFill, 2, 0}},
         {102, 107}},
        {"frames skipped are passed over, jumps planned in them kept",
         -2,
         {{Op::kJump, 4, 7}, {Op::kSkip, 3, 0}, {Op::kFill, 3, 0}},
         {101, 107, 108}},
    };
    for (const Case& c : cases) {
        SongStream stream(Ten());
        stream.Start(c.start);
        std::vector<int16_t> out;
        for (const Op& op : c.ops) {
            if (op.kind == Op::kJump) {
                stream.JumpAt(op.a, op.b);
            } else if (op.kind == Op::kSkip) {
                stream.Skip(op.a);
            } else {
                out.assign(size_t(op.a), int16_t(-1));
                stream.Fill(out.data(), op.a);
            }
        }
        EXPECT_EQ(out, c.last) << c.what;
    }
}

TEST(SongStream, TellsTheSongFrameOfAStreamFrameAcrossJumpsAndLongLoops) {
    SongStream stream(Ten());
    stream.Start(-4);
    stream.JumpAt(6, 2);
    EXPECT_EQ(stream.SongFrameAt(0), -4);
    EXPECT_EQ(stream.SongFrameAt(5), 1);
    EXPECT_EQ(stream.SongFrameAt(6), 2);
    EXPECT_EQ(stream.SongFrameAt(9), 5);
    // A long loop of short passes: the newest marks count.
    for (int64_t pass = 1; pass <= 10000; ++pass) stream.JumpAt(6 + pass * 34, 2);
    EXPECT_EQ(stream.SongFrameAt(6 + 10000 * 34 + 5), 7);
    EXPECT_EQ(stream.SongFrameAt(6 + 9999 * 34 + 1), 3);
}

TEST(SongPlayer, WithoutASoundServerPlaysSilentlyOnTheWallClock) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/kavelin-test/native");
    auto song = std::make_shared<Song>(*Ten());
    SongPlayer player(song);
    player.Play(-0.5);
    EXPECT_FALSE(player.HasSound());
    EXPECT_TRUE(player.Playing());
    QThread::msleep(100);
    const double a = player.Elapsed();
    EXPECT_GE(a, 0.09);
    EXPECT_LT(a, 5.0);
    EXPECT_NEAR(player.SongTime(), -0.5 + player.Elapsed(), 0.01);
    // Held while a notice waits: the clock stands still, then runs on.
    player.HoldClock(true);
    const double held = player.Elapsed();
    QThread::msleep(50);
    EXPECT_DOUBLE_EQ(player.Elapsed(), held);
    player.HoldClock(false);
    QThread::msleep(20);
    EXPECT_GT(player.Elapsed(), held);
    EXPECT_LT(player.Elapsed(), held + 0.05 + 5.0);
    // A jump of the song shows in the song time heard.
    player.JumpAt(player.Elapsed(), 3.0);
    QThread::msleep(20);
    EXPECT_GT(player.SongTime(), 3.0);
    EXPECT_LT(player.SongTime(), 4.0);
    player.Stop();
    const double stopped = player.Elapsed();
    QThread::msleep(20);
    EXPECT_DOUBLE_EQ(player.Elapsed(), stopped);
}

}  // namespace
