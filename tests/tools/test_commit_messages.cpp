// tools/check-commit-messages.sh on repositories of its own: commits after the
// base with an empty subject fail the check, each named by hash and date;
// older ones, and a history or a folder where the base cannot be found, pass.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs a shell command in `dir`, with stdout and stderr together.
Outcome Shell(const std::string& dir, const std::string& command) {
    Outcome r;
    FILE* p = ::popen(("cd '" + dir + "' && " + command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) r.output.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class CommitMessages : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "kav-commits-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
        if (Shell(dir, "git --version").status != 0) GTEST_SKIP() << "no git";
        // Commits of a fixed author and date, whatever the machine's settings.
        ::setenv("GIT_AUTHOR_NAME", "Test", 1);
        ::setenv("GIT_AUTHOR_EMAIL", "test@example.invalid", 1);
        ::setenv("GIT_COMMITTER_NAME", "Test", 1);
        ::setenv("GIT_COMMITTER_EMAIL", "test@example.invalid", 1);
        ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
        // Never the repository of the sources around a temporary folder.
        ::setenv("GIT_CEILING_DIRECTORIES", fs::path(dir).parent_path().c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    // A commit with `message` (possibly empty) on `date`; its full hash.
    std::string Commit(const std::string& message, const std::string& date) {
        const std::string env = "GIT_AUTHOR_DATE='" + date + "' GIT_COMMITTER_DATE='" + date + "' ";
        EXPECT_EQ(
            Shell(dir, env + "git commit -q --allow-empty --allow-empty-message -m '" + message + "'").status,
            0);
        std::string hash = Shell(dir, "git rev-parse HEAD").output;
        return hash.substr(0, hash.find('\n'));
    }
    Outcome Check(const std::string& base) {
        return Shell(dir, "KAV_COMMIT_BASE=" + base + " '" KAV_SOURCE_DIR "/tools/check-commit-messages.sh'");
    }
};

}  // namespace

TEST_F(CommitMessages, EmptySubjectsAfterTheBaseFailNamedByHashAndDate) {
    ASSERT_EQ(Shell(dir, "git init -q").status, 0);
    const std::string before = Commit("", "2026-01-01T10:00:00+00:00");  // older history stays
    const std::string base = Commit("The last commit before the rule", "2026-01-02T10:00:00+00:00");
    const std::string empty = Commit("", "2026-01-03T10:00:00+00:00");
    Commit("A subject", "2026-01-04T10:00:00+00:00");
    const std::string blank = Commit("   ", "2026-01-05T10:00:00+00:00");

    const Outcome r = Check(base);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(empty + " 2026-01-03T10:00:00+00:00"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(blank + " 2026-01-05T10:00:00+00:00"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("  " + before), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("  " + base), std::string::npos) << r.output;

    // Every later commit with a subject: it passes.
    EXPECT_EQ(Check(Commit("Fine", "2026-01-06T10:00:00+00:00")).status, 0);
}

TEST_F(CommitMessages, WithoutTheBaseOrOutsideACheckoutItSaysSoAndPasses) {
    Outcome r = Check("2b6a715");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "commit messages: not a git checkout, not checked\n");

    ASSERT_EQ(Shell(dir, "git init -q").status, 0);
    Commit("", "2026-01-01T10:00:00+00:00");  // a shallow clone's history, without the base
    r = Check("2b6a715");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "commit messages: 2b6a715 is not in this history (a shallow clone?), not checked\n");
}
