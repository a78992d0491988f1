// The files a stage names: paths from the stage's folder, a stage naming
// itself or a folder refused, missing and odd files left out with one notice
// each.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "stage/stage_files.h"

namespace {

// A fresh directory made by mkdtemp under /tmp and removed with all its contents on destruction;
// Touch writes one byte to a file there and returns its full path.
struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/kav-stage-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string Touch(const std::string& name) const {
        std::ofstream(path + "/" + name) << "x";
        return path + "/" + name;
    }
};

// A Stage whose dancers have default fields and only the given mod names.
Stage Named(std::initializer_list<const char*> mods) {
    Stage s;
    for (const char* m : mods) {
        StageDancer d;
        d.mod = m;
        s.dancers.push_back(d);
    }
    return s;
}

}  // namespace

// A mod path is taken from the stage file's directory; an absolute mod stays as it is, and a stage
// named without a directory leaves the mod unchanged.
TEST(StageFiles, PathsAreFromTheStagesFolder) {
    EXPECT_EQ(DancerModPath("/a/b/show.stage", "x.mod"), "/a/b/x.mod");
    EXPECT_EQ(DancerModPath("/a/b/show.stage", "sub/x.mod"), "/a/b/sub/x.mod");
    EXPECT_EQ(DancerModPath("/a/b/show.stage", "/c/x.mod"), "/c/x.mod");
    EXPECT_EQ(DancerModPath("show.stage", "x.mod"), "x.mod");
}

// These fail the whole stage rather than leaving out a dancer: a mod that is the stage file
// itself, by name or through a symlink, or a directory named relatively or absolutely.
TEST(StageFiles, RefusesAStageNamingItselfOrAFolder) {
    Folder f;
    const std::string stage = f.Touch("show.stage");
    f.Touch("a.mod");
    std::filesystem::create_directory(f.path + "/dir.mod");
    // link.mod points at the stage file and must be refused like the stage's own name, so it is
    // not enough to compare names.
    std::filesystem::create_symlink(stage, f.path + "/link.mod");
    const struct {
        Stage stage;
        const char* reason;
    } cases[] = {
        {Named({"a.mod", "show.stage"}), "自分自身"},
        {Named({"a.mod", "link.mod"}), "自分自身"},
        {Named({"dir.mod"}), "フォルダ"},
        {Named({"a.mod", f.path.c_str()}), "フォルダ"},
    };
    for (const auto& c : cases) {
        Stage s = c.stage;
        std::vector<std::string> notices;
        std::string error;
        EXPECT_FALSE(CheckStageFiles(stage, &s, &notices, &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// gone.mod is missing and pipe.mod is a FIFO; every dancer naming either is dropped, yet each file
// gets one notice, the missing one counting its two dancers. The dancers that remain keep their
// order and fields, so the second a.mod still has x = 2.
TEST(StageFiles, LeavesOutMissingAndOddFilesWithOneNoticeEach) {
    Folder f;
    const std::string stage = f.Touch("show.stage");
    f.Touch("a.mod");
    ASSERT_EQ(mkfifo((f.path + "/pipe.mod").c_str(), 0600), 0);
    Stage s = Named({"a.mod", "gone.mod", "pipe.mod", "a.mod", "gone.mod"});
    s.dancers[3].x = 2;
    std::vector<std::string> notices;
    std::string error;
    ASSERT_TRUE(CheckStageFiles(stage, &s, &notices, &error)) << error;
    ASSERT_EQ(s.dancers.size(), 2u);
    EXPECT_EQ(s.dancers[1].x, 2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0].find("gone.mod"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("2 人"), std::string::npos) << notices[0];
    EXPECT_NE(notices[1].find("pipe.mod"), std::string::npos) << notices[1];
}
