// kavtool music analyze from the outside: the text and JSON a script reads,
// the same under a locale whose numbers have a comma, and a refused file's
// reason on standard error with exit code 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "comma_locale.h"
#include "drum_track.h"

namespace {

// The status stays −1 when popen fails or kavtool does not exit normally.
struct Result {
    int status = -1;
    std::string out, err;
};

// `locale`: variables set for kavtool alone ("LC_NUMERIC=de_DE.UTF-8").
Result Kavtool(const std::string& args, const std::string& dir, const std::string& locale = "") {
    // popen reads only standard output, so standard error goes to a file in the test directory,
    // which is read after pclose.
    const std::string errFile = dir + "/stderr.txt";
    // With a locale, `env -u LC_ALL` drops LC_ALL so that the given variable takes effect.
    // Arguments are pasted into a shell command as they stand, so callers quote paths themselves.
    const std::string cmd = (locale.empty() ? "" : "env -u LC_ALL " + locale + " ") + KAVTOOL_PATH + " " +
                            args + " 2>'" + errFile + "'";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buffer;
    // Reads until fread returns 0 at the end of kavtool's output.
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0;) r.out.append(buffer.data(), n);
    const int status = ::pclose(p);
    // A kavtool ended by a signal gives −1, not an exit code.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return r;
}

class MusicCommand : public ::testing::Test {
protected:
    // Each test works in its own fresh directory, removed again in TearDown.
    void SetUp() override {
        char tmpl[] = "/tmp/kav-music-command-XXXXXX";
        ASSERT_TRUE(::mkdtemp(tmpl));
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(MusicCommand, AnalyzeJsonHasTheSongAndItsBeats) {
    // At 100 bpm the period is 0.6 s. Beats at 0.37 + 0.6i stay under 12 s up to i = 19 (11.77),
    // hence 20 beats.
    const DrumPattern p{100, 0.37, 12, 22050, 1, 4};
    ASSERT_TRUE(WriteWav(dir_ + "/drums.wav", MakeDrumTrack(p)));
    const Result r = Kavtool("music analyze '" + dir_ + "/drums.wav' --json", dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    // 12 s × 22050 Hz is a whole number of frames, so the duration comes back exact.
    EXPECT_DOUBLE_EQ(j.at("duration").get<double>(), 12.0);
    EXPECT_EQ(j.at("sample_rate").get<int>(), 22050);
    EXPECT_EQ(j.at("channels").get<int>(), 1);
    EXPECT_NEAR(j.at("bpm").get<double>(), 100, 0.5);
    const auto beats = j.at("beats").get<std::vector<double>>();
    ASSERT_EQ(beats.size(), 20u);  // 0.37, 0.97, ... 11.77
    for (size_t i = 0; i < beats.size(); ++i) EXPECT_NEAR(beats[i], 0.37 + 0.6 * double(i), 0.03) << i;
    // Bars of four of those beats, sections covering the song, a confidence.
    EXPECT_EQ(j.at("beats_per_bar").get<int>(), 4);
    const auto downbeats = j.at("downbeats").get<std::vector<double>>();
    ASSERT_GE(downbeats.size(), 4u);
    // Bars of four 0.6 s beats start 2.4 s apart.
    for (size_t i = 1; i < downbeats.size(); ++i)
        EXPECT_NEAR(downbeats[i] - downbeats[i - 1], 2.4, 0.03) << i;
    // The first downbeat must be exactly one of the reported beats, compared by equality.
    EXPECT_NE(std::find(beats.begin(), beats.end(), downbeats[0]), beats.end());
    const auto& sections = j.at("sections");
    ASSERT_GE(sections.size(), 1u);
    // Sections must run from exactly 0 to the song's 12 s end, the first labelled A.
    EXPECT_EQ(sections.front().at("start").get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(sections.back().at("end").get<double>(), 12.0);
    EXPECT_EQ(sections.front().at("label").get<std::string>(), "A");
    const double confidence = j.at("confidence").get<double>();
    EXPECT_GE(confidence, 0.0);
    EXPECT_LE(confidence, 1.0);
}

// A desktop whose numbers have a comma gives scripts the same JSON.
TEST_F(MusicCommand, AnalyzeJsonIsTheSameInACommaLocale) {
    SKIP_WITHOUT_COMMA_LOCALE();
    const DrumPattern p{100, 0.37, 4, 22050, 1, 4};
    ASSERT_TRUE(WriteWav(dir_ + "/drums.wav", MakeDrumTrack(p)));
    const std::string args = "music analyze '" + dir_ + "/drums.wav' --json";
    const Result plain = Kavtool(args, dir_);
    const Result comma = Kavtool(args, dir_, std::string("LC_NUMERIC=") + kCommaLocale);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(comma.status, 0) << comma.err;
    // The two runs must print byte-identical JSON.
    EXPECT_EQ(comma.out, plain.out);
    // With exceptions off, bad JSON parses to a discarded value instead of throwing, so the output
    // can be shown on failure.
    const nlohmann::json j = nlohmann::json::parse(comma.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << comma.out;
    EXPECT_DOUBLE_EQ(j.at("duration").get<double>(), 4.0);
}

TEST_F(MusicCommand, AnalyzeTextAndRefusals) {
    const DrumPattern p{128, 0.0, 8, 44100, 2, 5};
    ASSERT_TRUE(WriteWav(dir_ + "/drums.wav", MakeDrumTrack(p)));
    const Result text = Kavtool("music analyze '" + dir_ + "/drums.wav'", dir_);
    ASSERT_EQ(text.status, 0) << text.err;
    // "tempo: 12" matches 128 whatever decimals follow; the beat list starts at 0 because the
    // pattern's first beat is 0.
    for (const char* line :
         {"duration: 8 s\n", "sample rate: 44100 Hz\n", "channels: 2\n", "tempo: 12", "beats:\n  0\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << " in\n" << text.out;

    std::ofstream(dir_ + "/notes.mp3") << "not a song\n";
    struct Case {
        std::string args;
        int status;
        const char* err;
    };
    // Refused files exit with 1 and usage errors (no path, an unknown subcommand) with 2. In every
    // case standard output must stay empty and the reason must go to standard error.
    const Case cases[] = {
        {"music analyze '" + dir_ + "/missing.wav' --json", 1, "見つかりません"},
        {"music analyze '" + dir_ + "/notes.mp3'", 1, "曲のファイルとして読めません"},
        {"music analyze '" + dir_ + "'", 1, "通常のファイルではない"},
        {"music analyze", 2, "使い方: kavtool music analyze"},
        {"music dance '" + dir_ + "/drums.wav'", 2, "使い方: kavtool music analyze"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Kavtool(c.args, dir_);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

}  // namespace
