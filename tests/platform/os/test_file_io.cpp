// Reading header first: the caller decides from the head how much is read,
// and gets that in pieces, never more, from regular files only. Durable saves
// that respect the target: links are saved through, what is not a regular
// file is refused untouched, a killed save leaves nothing behind for long, and
// any name the file system takes can be saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/file_io.h"

// Every call of umask in this program comes here (the program's own
// definition comes before the C library's), counted.
std::atomic<int> gUmaskCalls{0};
extern "C" mode_t umask(mode_t mask) noexcept {
    ++gUmaskCalls;
    return mode_t(::syscall(SYS_umask, mask));
}

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Every entry of a folder, hidden ones, FIFOs and sockets included.
Names Entries(const std::string& dir) {
    Names e;
    for (const auto& entry : fs::directory_iterator(dir)) e.push_back(entry.path().filename().string());
    std::sort(e.begin(), e.end());
    return e;
}

Names Temporaries(const std::string& dir) {
    Names t;
    for (const std::string& e : Entries(dir))
        if (e.starts_with(kTempPrefix) && e.ends_with(kTempSuffix)) t.push_back(e);
    return t;
}

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return f ? std::string(std::istreambuf_iterator<char>(f), {}) : "<unreadable>";
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    ASSERT_TRUE(f) << path;
    f << bytes;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// A fresh folder of its own, removed with everything in it.
class Save : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "kav-file-io-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    std::string At(const char* name) const { return dir + '/' + name; }
    void Link(const char* target, const char* link) {
        ASSERT_EQ(::symlink(target, At(link).c_str()), 0) << link;
    }
};

// What a header-first read handed over.
struct HeadRead {
    std::string head;
    uint64_t fileSize = 0;
    int checks = 0;
    std::vector<std::string> pieces;
    FileReadResult r;
};

// Reads `path` with a head of `headSize` bytes, asking for `needed` bytes in
// pieces of `piece`; the sink refuses the piece numbered `refusePiece`.
HeadRead ReadHead(const std::string& path, size_t headSize, uint64_t needed, size_t piece,
                  int refusePiece = -1, const std::function<void()>& afterHead = {}) {
    HeadRead h;
    h.r = ReadHeaderFirst(
        path, headSize,
        [&](const unsigned char* head, size_t size, uint64_t fileSize, uint64_t* want) {
            ++h.checks;
            h.head.assign(reinterpret_cast<const char*>(head), size);
            h.fileSize = fileSize;
            if (afterHead) afterHead();
            *want = needed;
            return needed > 0;
        },
        piece,
        [&](const unsigned char* bytes, size_t size) {
            h.pieces.emplace_back(reinterpret_cast<const char*>(bytes), size);
            return int(h.pieces.size()) - 1 != refusePiece;
        });
    return h;
}

std::string Counting(int n) {
    std::string b;
    for (int i = 0; i < n; ++i) b += char(i);
    return b;
}

using HeaderFirst = Save;  // a folder of its own for each test

}  // namespace

TEST_F(HeaderFirst, TheHeadDecidesHowMuchIsReadInPiecesAndNeverMore) {
    Put(At("f"), Counting(100));
    HeadRead h = ReadHead(At("f"), 10, 57, 16);
    ASSERT_TRUE(h.r) << h.r.status;
    EXPECT_EQ(h.head, Counting(10));
    EXPECT_EQ(h.fileSize, 100u);
    ASSERT_EQ(h.pieces.size(), 3u);
    EXPECT_EQ(h.pieces[0].size(), 16u);
    EXPECT_EQ(h.pieces[2].size(), 15u);
    EXPECT_EQ(h.pieces[0] + h.pieces[1] + h.pieces[2], Counting(57).substr(10));

    // All that is needed is in the head.
    h = ReadHead(At("f"), 10, 8, 16);
    EXPECT_TRUE(h.r);
    EXPECT_TRUE(h.pieces.empty());
    // A file shorter than the head is shown whole.
    Put(At("short"), Counting(5));
    h = ReadHead(At("short"), 10, 5, 16);
    EXPECT_TRUE(h.r);
    EXPECT_EQ(h.head, Counting(5));
    EXPECT_EQ(h.fileSize, 5u);
}

TEST_F(HeaderFirst, ARefusalOfTheHeadOrOfAPieceStopsTheRead) {
    Put(At("f"), Counting(100));
    HeadRead h = ReadHead(At("f"), 10, 0, 16);
    EXPECT_EQ(h.r.status, FileReadResult::Refused);
    EXPECT_TRUE(h.pieces.empty());
    EXPECT_TRUE(FileReadErrorText(h.r).empty()) << "the caller says why";
    h = ReadHead(At("f"), 10, 100, 16, 1);
    EXPECT_EQ(h.r.status, FileReadResult::Refused);
    EXPECT_EQ(h.pieces.size(), 2u);
}

TEST_F(HeaderFirst, OnlyRegularFilesAreReadAndAFileThatShrankIsNoticed) {
    ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
    const struct {
        std::string path;
        FileReadResult::Status status;
    } cases[] = {
        {"/dev/zero", FileReadResult::NotRegular},
        {At("pipe"), FileReadResult::NotRegular},
        {dir, FileReadResult::NotRegular},
        {At("none"), FileReadResult::OpenFailed},
    };
    for (const auto& c : cases) {
        const HeadRead h = ReadHead(c.path, 10, 20, 16);
        EXPECT_EQ(h.r.status, c.status) << c.path;
        EXPECT_EQ(h.checks, 0) << c.path;
    }
    Put(At("f"), Counting(100));
    const HeadRead h =
        ReadHead(At("f"), 10, 57, 16, -1, [&] { ASSERT_EQ(::truncate(At("f").c_str(), 30), 0); });
    EXPECT_EQ(h.r.status, FileReadResult::ReadFailed);
    EXPECT_EQ(FileReadErrorText(h.r), "ファイルが読み込み中に短くなりました。");
}

TEST_F(Save, SymbolicLinksAreSavedThroughAndStayLinks) {
    ASSERT_TRUE(fs::create_directory(At("real")));
    ASSERT_TRUE(fs::create_directory(At("links")));
    const struct {
        const char* link;
        std::string points;  // what the link holds
        const char* target;  // the file that must receive the bytes
    } cases[] = {
        {"links/absolute.mod", At("real/a.mod"), "real/a.mod"},
        {"links/relative.mod", "../real/b.mod", "real/b.mod"},
        {"links/second.mod", "relative.mod", "real/b.mod"},  // a link to a link
        {"links/dangling.mod", "../real/new.mod", "real/new.mod"},
    };
    Put(At("real/a.mod"), "old a");
    Put(At("real/b.mod"), "old b");
    ASSERT_EQ(::chmod(At("real/b.mod").c_str(), 0640), 0);
    for (const auto& c : cases) Link(c.points.c_str(), c.link);

    for (const auto& c : cases) {
        const std::string bytes = std::string("new through ") + c.link;
        std::string why;
        ASSERT_TRUE(WriteFileAtomically(At(c.link), bytes, &why)) << c.link << ": " << why;
        EXPECT_TRUE(S_ISLNK(ModeOf(At(c.link)))) << c.link;
        char held[4096] = {};
        ASSERT_GT(::readlink(At(c.link).c_str(), held, sizeof held - 1), 0);
        EXPECT_EQ(std::string(held), c.points) << c.link;
        EXPECT_EQ(Read(At(c.target)), bytes) << c.link;
        EXPECT_TRUE(S_ISREG(ModeOf(At(c.target)))) << c.link;
    }
    EXPECT_EQ(ModeOf(At("real/b.mod")) & 07777, 0640u);  // saved twice, mode kept
    EXPECT_EQ(Entries(At("real")), (Names{"a.mod", "b.mod", "new.mod"}));
    EXPECT_TRUE(Temporaries(At("links")).empty());
}

TEST_F(Save, TargetsThatAreNotRegularFilesAreRefusedUntouched) {
    ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0644), 0);
    ASSERT_TRUE(fs::create_directory(At("folder")));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = At("sock");
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sockPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // A device node of our own (the null device's numbers), so that a fault
    // here replaces nothing of the system's; only root may make one.
    const bool device = ::mknod(At("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    Link("fifo", "link-to-fifo");
    const Names before = Entries(dir);

    const std::string notRegular =
        "保存先が普通のファイルではありません（デバイスやパイプには保存できません）。";
    const struct {
        const char* name;
        mode_t type;
        std::string reason;
    } cases[] = {
        {"fifo", S_IFIFO, notRegular},
        {"link-to-fifo", S_IFLNK, notRegular},
        {"sock", S_IFSOCK, notRegular},
        {"null", S_IFCHR, notRegular},
        {"folder", S_IFDIR, "同じ名前のフォルダがあります。"},
    };
    alarm(60);  // a save that opened the FIFO would wait here for ever
    for (const auto& c : cases) {
        if (c.type == S_IFCHR && !device) continue;
        std::string why;
        EXPECT_FALSE(WriteFileAtomically(At(c.name), "never written", &why)) << c.name;
        EXPECT_EQ(why, c.reason) << c.name;
        EXPECT_EQ(ModeOf(At(c.name)) & S_IFMT, c.type) << c.name;
    }
    alarm(0);
    EXPECT_EQ(Entries(dir), before);
    EXPECT_TRUE(Entries(At("folder")).empty());
    ::close(sock);
}

TEST_F(Save, TemporariesOfAKilledSaveGoOnTheNextSaveOfTheSameTarget) {
    // A save killed in the middle of writing: the file-size limit kills the
    // child as kill -9 would, with the temporary half written.
    auto killedSave = [&](const char* name) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rlimit small{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &small);
            std::signal(SIGXFSZ, SIG_DFL);
            std::string why;
            WriteFileAtomically(At(name), std::string(1 << 20, 'x'), &why);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << name;
    };
    Put(At("dance.mod"), "old");
    killedSave("dance.mod");
    const Names leftOver = Temporaries(dir);
    ASSERT_EQ(leftOver.size(), 1u);
    killedSave("other.mod");
    Names both = Temporaries(dir);
    ASSERT_EQ(both.size(), 2u);
    both.erase(std::find(both.begin(), both.end(), leftOver[0]));
    const std::string otherTemp = both[0];
    EXPECT_EQ(Read(At("dance.mod")), "old");
    EXPECT_FALSE(fs::exists(At("other.mod")));

    // A temporary that a live save holds is not stale.
    const int live = ::open((dir + '/' + leftOver[0]).c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(At("dance.mod"), "first", &why)) << why;
    const Names held = Temporaries(dir);
    EXPECT_NE(std::find(held.begin(), held.end(), leftOver[0]), held.end());
    ::close(live);

    ASSERT_TRUE(WriteFileAtomically(At("dance.mod"), "second", &why)) << why;
    EXPECT_EQ(Read(At("dance.mod")), "second");
    // Only the other target's temporary is left, for its own next save.
    EXPECT_EQ(Temporaries(dir), Names{otherTemp});
    ASSERT_TRUE(WriteFileAtomically(At("other.mod"), "other", &why)) << why;
    EXPECT_TRUE(Temporaries(dir).empty());
}

TEST_F(Save, NamesUpToTheFileSystemsLimitSave) {
    for (const int length : {251, 254, 255}) {
        const std::string name = std::string(size_t(length - 4), 'n') + ".mod";
        const std::string path = dir + '/' + name;
        std::string why;
        const std::string bytes = "name of " + std::to_string(length) + " bytes";
        ASSERT_TRUE(WriteFileAtomically(path, bytes, &why)) << length << ": " << why;
        ASSERT_TRUE(WriteFileAtomically(path, bytes, &why)) << length << " again: " << why;
        EXPECT_EQ(Read(path), bytes);
        EXPECT_EQ(Entries(dir), Names{name});
        fs::remove(path);
    }
}

// Two files saved as one: prepared files replace nothing until they are
// committed, and one dropped uncommitted leaves its old file and no temporary.
TEST_F(Save, PreparedFilesReplaceNothingUntilCommitted) {
    Put(At("a.mod"), "old a");
    Put(At("a.dance"), "old dance");
    std::string why;
    {
        PreparedFile dance, mod;
        ASSERT_TRUE(dance.Prepare(At("a.dance"), "new dance", &why)) << why;
        ASSERT_TRUE(mod.Prepare(At("a.mod"), "new a", &why)) << why;
        EXPECT_EQ(Read(At("a.dance")), "old dance");
        EXPECT_EQ(Read(At("a.mod")), "old a");
        EXPECT_EQ(Temporaries(dir).size(), 2u);
    }
    EXPECT_EQ(Read(At("a.dance")), "old dance");
    EXPECT_EQ(Read(At("a.mod")), "old a");
    EXPECT_TRUE(Temporaries(dir).empty());

    PreparedFile dance, mod;
    ASSERT_TRUE(dance.Prepare(At("a.dance"), "new dance", &why)) << why;
    ASSERT_TRUE(mod.Prepare(At("a.mod"), "new a", &why)) << why;
    ASSERT_TRUE(dance.Commit(&why)) << why;
    ASSERT_TRUE(mod.Commit(&why)) << why;
    EXPECT_EQ(Read(At("a.dance")), "new dance");
    EXPECT_EQ(Read(At("a.mod")), "new a");
    EXPECT_TRUE(Temporaries(dir).empty());
    EXPECT_FALSE(mod.Commit(&why)) << "a file is committed once";
}

// Makes the rename of gBlockedTarget fail: a folder, not empty, is put there first.
std::string gBlockedTarget;
void BlockRename(SaveStep step, const std::string& target) {
    if (step != SaveStep::Rename || target != fs::path(gBlockedTarget).filename().string()) return;
    fs::create_directory(gBlockedTarget);
    std::ofstream(gBlockedTarget + "/inside") << "x";
}

TEST_F(Save, FilesSavedTogetherAllLandOrEveryOldFileStays) {
    const struct {
        const char* name;
        const char* folder;    // a target that is a folder: refused before anything changes
        const char* atRename;  // a new target whose rename fails, after the files before it landed
    } cases[] = {
        {"all land", nullptr, nullptr},
        {"the first unwritable", "new.first", nullptr},
        {"the last unwritable", "a.mod", nullptr},
        {"one fails in the middle", nullptr, "new.dance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directory(dir);
        Put(At("a.stage"), "old stage");
        Put(At("a.mod"), "old mod");
        if (c.folder) {
            fs::remove(At(c.folder));
            fs::create_directory(At(c.folder));
        }
        gBlockedTarget = c.atRename ? At(c.atRename) : "";
        SetSaveStepHook(c.atRename ? &BlockRename : nullptr);
        std::string why;
        const bool saved = SaveFilesTogether({{At("new.first"), "first"},
                                              {At("a.stage"), "new stage"},
                                              {At("new.dance"), "new dance"},
                                              {At("a.mod"), "new mod"}},
                                             &why);
        SetSaveStepHook(nullptr);
        if (!c.folder && !c.atRename) {
            ASSERT_TRUE(saved) << why;
            EXPECT_EQ(Read(At("new.first")), "first");
            EXPECT_EQ(Read(At("a.stage")), "new stage");
            EXPECT_EQ(Read(At("new.dance")), "new dance");
            EXPECT_EQ(Read(At("a.mod")), "new mod");
            EXPECT_EQ(Entries(dir), (Names{"a.mod", "a.stage", "new.dance", "new.first"}));
            continue;
        }
        EXPECT_FALSE(saved);
        const std::string failed = c.folder ? c.folder : c.atRename;
        EXPECT_NE(why.find(failed), std::string::npos) << why;
        // Every old file byte for byte; no new file, temporary or kept copy.
        EXPECT_EQ(Read(At("a.stage")), "old stage");
        if (failed != "a.mod") {
            EXPECT_EQ(Read(At("a.mod")), "old mod");
        }
        Names expected = {"a.mod", "a.stage"};
        if (c.folder && failed == "new.first") expected.push_back("new.first");
        if (c.atRename) expected.push_back("new.dance");  // the folder in its way
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(dir), expected);
        EXPECT_FALSE(fs::is_regular_file(At("new.first")));
    }
}

TEST_F(Save, NewFilesTakeTheUmaskAndOldOnesKeepTheirMode) {
    const mode_t old = ::umask(027);
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(At("new.mod"), "new", &why));
    ::umask(old);
    EXPECT_EQ(ModeOf(At("new.mod")) & 07777, 0640u);
    ASSERT_EQ(::chmod(At("new.mod").c_str(), 0604), 0);
    ASSERT_TRUE(WriteFileAtomically(At("new.mod"), "again", &why));
    EXPECT_EQ(ModeOf(At("new.mod")) & 07777, 0604u);
    EXPECT_EQ(Read(At("new.mod")), "again");
}

// The window's saves and the recovery copies' run on two threads: the mode of
// their new files follows the umask, which neither sets to learn it.
TEST_F(Save, NewFilesOnTwoThreadsFollowTheUmaskWhichNoSaveChanges) {
    const mode_t old = ::umask(027);
    gUmaskCalls = 0;
    std::atomic<int> failed{0};
    const auto saves = [&](char thread) {
        std::string why;
        for (int i = 0; i < 20; ++i)
            if (!WriteFileAtomically(At((thread + std::to_string(i)).c_str()), "new", &why)) ++failed;
    };
    std::thread other(saves, 'b');
    saves('a');
    other.join();
    const int calls = gUmaskCalls;
    ::umask(old);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(failed, 0);
    for (char thread : {'a', 'b'})
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(ModeOf(At((thread + std::to_string(i)).c_str())) & 07777, 0640u) << thread << i;
}

// Sizes in messages: whole units plain, others to one decimal with a half
// rounded up, as the messages always showed them.
TEST(ByteSizeText, WholeUnitsPlainOthersToOneDecimal) {
    constexpr uint64_t kMB = 1 << 20, kGB = kMB << 10;
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 バイト"},
        {kMB - 1, "1048575 バイト"},
        {kMB, "1 MB"},
        {256 * kMB, "256 MB"},
        {kMB + kMB / 2, "1.5 MB"},
        {kMB + kMB / 4, "1.3 MB"},   // a half goes up
        {kMB + kMB / 20, "1.0 MB"},  // just under 1.05
        {kGB - 1, "1024.0 MB"},
        {4 * kGB, "4 GB"},
        {kGB + kGB / 4 * 3, "1.8 GB"},
        {UINT64_MAX, "17179869184.0 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(ByteSizeText(c.bytes), c.text) << c.bytes;

    FileReadResult tooLarge;
    tooLarge.status = FileReadResult::TooLarge;
    tooLarge.size = 3 * kGB;
    tooLarge.limit = 256 * kMB;
    EXPECT_EQ(FileReadErrorText(tooLarge), "ファイルが大きすぎます（3 GB、上限は 256 MB）。");
}
