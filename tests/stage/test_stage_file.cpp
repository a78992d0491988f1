// The stage file: a round trip, keys of newer versions kept, the music read
// as the companion reads it, and every bad value refused or the dancer left
// out with a reason, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "stage/stage_file.h"

namespace {

// Wraps a comma-joined list of dancer objects in the smallest header ReadStage accepts (format
// "kavelin-stage", version 1), so each case changes only the dancers array.
std::string Dancers(const std::string& list) {
    return "{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": [" + list + "]}";
}

}  // namespace

// Unknown keys sit at three levels, the top ("lights"), inside music ("reverb") and inside a
// dancer ("costume"), and each must come back out of WriteStage; the second write must equal the
// first byte for byte.
TEST(StageFile, ReadsWhatItWritesAndKeepsUnknownKeys) {
    const std::string text =
        "{\"format\": \"kavelin-stage\", \"version\": 1, \"lights\": {\"spot\": 2},\n"
        " \"music\": {\"path\": \"song.mp3\", \"offset\": -0.5, \"bpm\": 120, \"firstBeat\": 0.25,"
        " \"reverb\": true},\n"
        " \"dancers\": [{\"mod\": \"a.mod\", \"x\": 1.5, \"z\": -2, \"facing\": 90, \"mirror\": true,"
        " \"delayBeats\": 2, \"delaySeconds\": 0.5, \"costume\": \"red\"},\n"
        "              {\"mod\": \"sub/b.mod\"}]}";
    Stage s;
    std::string error;
    ASSERT_TRUE(ReadStage(text, &s, &error)) << error;
    EXPECT_TRUE(s.leftOut.empty());
    ASSERT_TRUE(s.music);
    EXPECT_EQ(s.music->path, "song.mp3");
    EXPECT_EQ(s.music->bpm, 120);
    ASSERT_EQ(s.dancers.size(), 2u);
    const StageDancer& a = s.dancers[0];
    EXPECT_EQ(a.mod, "a.mod");
    EXPECT_EQ(a.x, 1.5);
    EXPECT_EQ(a.z, -2);
    EXPECT_EQ(a.facing, 90);
    EXPECT_TRUE(a.mirror);
    EXPECT_EQ(a.delayBeats, 2);
    EXPECT_EQ(a.delaySeconds, 0.5);
    // Keys left out take their defaults.
    StageDancer plain;
    plain.mod = "sub/b.mod";
    EXPECT_EQ(s.dancers[1], plain);

    // Writing what was read must keep every unknown key, and writing it again after another read
    // must give the same text.
    const std::string written = WriteStage(s);
    for (const char* kept : {"\"lights\"", "\"reverb\"", "\"costume\": \"red\""})
        EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
    Stage back;
    ASSERT_TRUE(ReadStage(written, &back, &error)) << error;
    EXPECT_EQ(back.dancers, s.dancers);
    EXPECT_EQ(WriteStage(back), written);
    // At 120 bpm a beat is 0.5 s, so 2 beats plus delaySeconds 0.5 gives 1.5 s; with no tempo the
    // beats add nothing and only the 0.5 s remains.
    EXPECT_EQ(DancerDelaySeconds(a, s.music->bpm), 2 * 0.5 + 0.5);
    EXPECT_EQ(DancerDelaySeconds(a, std::nullopt), 0.5);
}

TEST(StageFile, RefusesWhatIsNoStage) {
    std::string many;
    // Ten thousand copies of a valid dancer, so this case is refused for the count alone and not
    // for any dancer's content.
    for (int i = 0; i < 10000; ++i) many += std::string(i ? "," : "") + "{\"mod\": \"a.mod\"}";
    // Each case names what it tries, the text, and a piece that must appear in the error; the
    // 1e999 case overflows a double, and the size case is one space past kStageMaxBytes.
    const struct {
        const char* what;
        std::string text;
        const char* reason;  // a piece of the reason
    } cases[] = {
        {"not JSON", "{\"format\": ", "JSON"},
        {"a companion", "{\"format\": \"kavelin-dance\", \"version\": 1}", "format"},
        {"an array", "[]", "format"},
        {"newer", "{\"format\": \"kavelin-stage\", \"version\": 2, \"dancers\": []}", "版 2"},
        {"version a string", "{\"format\": \"kavelin-stage\", \"version\": \"1\", \"dancers\": []}",
         "version"},
        {"no dancers", "{\"format\": \"kavelin-stage\", \"version\": 1}", "dancers"},
        {"dancers an object", "{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": {}}", "dancers"},
        {"bad music",
         "{\"format\": \"kavelin-stage\", \"version\": 1, \"music\": {\"bpm\": 120}, \"dancers\": []}",
         "path"},
        {"music tempo",
         "{\"format\": \"kavelin-stage\", \"version\": 1, \"music\": {\"path\": \"s\", \"bpm\": 9},"
         " \"dancers\": []}",
         "bpm"},
        {"too many dancers", Dancers(many), "64"},
        {"too deep", Dancers(std::string(100, '[') + std::string(100, ']')), "入れ子"},
        {"a number beyond doubles", Dancers("{\"mod\": \"a\", \"x\": 1e999}"), "1e999"},
        {"too big", std::string(kStageMaxBytes + 1, ' '), "大きすぎ"},
    };
    for (const auto& c : cases) {
        Stage s;
        // A marker set before the read and checked after it: a refused read must leave the output
        // Stage as it was, not half filled.
        s.unknown = "untouched";
        std::string error;
        EXPECT_FALSE(ReadStage(c.text, &s, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(s.unknown, "untouched") << c.what;
    }
}

// A bad dancer does not fail the read: the good one is kept and the bad one goes into leftOut with
// its place in the list and the key at fault. Values out of range (z 1001, delayBeats -1,
// delaySeconds 1e9) are left out on reading, not clamped.
TEST(StageFile, LeavesOutBadDancersWithTheirReason) {
    const struct {
        const char* dancer;
        const char* reason;
    } cases[] = {
        {"3", "オブジェクト"},
        {"{\"x\": 1}", "mod"},
        {"{\"mod\": 5}", "mod"},
        {"{\"mod\": \"\"}", "mod"},
        {"{\"mod\": \"dir/\"}", "mod"},
        {"{\"mod\": \"a.mod\", \"x\": \"1\"}", "\"x\""},
        {"{\"mod\": \"a.mod\", \"z\": 1001}", "\"z\""},
        {"{\"mod\": \"a.mod\", \"facing\": null}", "\"facing\""},
        {"{\"mod\": \"a.mod\", \"mirror\": 1}", "\"mirror\""},
        {"{\"mod\": \"a.mod\", \"delayBeats\": -1}", "\"delayBeats\""},
        {"{\"mod\": \"a.mod\", \"delaySeconds\": 1e9}", "\"delaySeconds\""},
    };
    for (const auto& c : cases) {
        Stage s;
        std::string error;
        // The good dancer comes first, so each bad one is the second in the list, which is the
        // place its reason must name.
        ASSERT_TRUE(ReadStage(Dancers(std::string("{\"mod\": \"good.mod\"}, ") + c.dancer), &s, &error))
            << c.dancer << ": " << error;
        ASSERT_EQ(s.dancers.size(), 1u) << c.dancer;
        EXPECT_EQ(s.dancers[0].mod, "good.mod");
        ASSERT_EQ(s.leftOut.size(), 1u) << c.dancer;
        EXPECT_NE(s.leftOut[0].find("2 番目"), std::string::npos) << s.leftOut[0];
        EXPECT_NE(s.leftOut[0].find(c.reason), std::string::npos) << c.dancer << ": " << s.leftOut[0];
    }
    // Many bad ones: the first reasons, then a count.
    std::string bad;
    // Sixty-four bad dancers: the read still succeeds, with no dancer kept and every one left out.
    for (int i = 0; i < 64; ++i) bad += std::string(i ? "," : "") + "7";
    Stage s;
    std::string error;
    ASSERT_TRUE(ReadStage(Dancers(bad), &s, &error)) << error;
    // leftOut holds kStageMaxLeftOut reasons and then one last line, which must carry 64 -
    // kStageMaxLeftOut, the number of dancers whose reasons were not listed.
    ASSERT_EQ(s.leftOut.size(), kStageMaxLeftOut + 1);
    EXPECT_NE(s.leftOut.back().find(std::to_string(64 - kStageMaxLeftOut)), std::string::npos);
}

// WriteStage clamps what ReadStage would refuse: 70 dancers come back as kStageMaxDancers, x 1e9
// as kStageMaxPlace, facing -1e9 as -kStageMaxFacing and delayBeats -3 as 0, so nothing written is
// left out on reading.
TEST(StageFile, WritesOnlyWhatReadsBack) {
    Stage s;
    StageDancer wild;
    wild.mod = "a.mod";
    wild.x = 1e9, wild.facing = -1e9, wild.delayBeats = -3;
    s.dancers.assign(70, wild);
    Stage back;
    std::string error;
    ASSERT_TRUE(ReadStage(WriteStage(s), &back, &error)) << error;
    EXPECT_TRUE(back.leftOut.empty());
    ASSERT_EQ(back.dancers.size(), kStageMaxDancers);
    EXPECT_EQ(back.dancers[0].x, kStageMaxPlace);
    EXPECT_EQ(back.dancers[0].facing, -kStageMaxFacing);
    EXPECT_EQ(back.dancers[0].delayBeats, 0);
}
