// Whole files in and out (see file_io.h).
#include "file_io.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tr_text.h"

// Closes only a descriptor that is open; a failed Open leaves fd_ at -1, so nothing is closed
// twice.
InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Any descriptor from an earlier Open is closed first, so one InputFile can be reopened. On every
// failure fd_ stays -1 and only the returned result is filled. Only full success sets fd_, size_
// and limit_, which ReadAt and ReadAll then rely on.
FileReadResult InputFile::Open(const std::string& path, uint64_t maxBytes) {
    FileReadResult r;
    r.limit = maxBytes;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        r.status = FileReadResult::OpenFailed;
        r.err = errno;
        return r;
    }
    // fstat on the opened descriptor rather than on the path, so the type and size checked belong
    // to the file that will actually be read.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.status = FileReadResult::OpenFailed;
        r.err = errno;
        ::close(fd);
        return r;
    }
    // A folder carries err EISDIR so FileReadErrorText can say "folder". Any other non-regular
    // kind carries 0 and gets the device/pipe text.
    if (!S_ISREG(st.st_mode)) {
        r.status = FileReadResult::NotRegular;
        r.err = S_ISDIR(st.st_mode) ? EISDIR : 0;
        ::close(fd);
        return r;
    }
    r.size = uint64_t(st.st_size);
    // Checked before anything is allocated. With maxBytes 100 MB, a 150 MB file gives TooLarge,
    // with size and limit filled for the message. A file of exactly maxBytes passes.
    if (r.size > maxBytes) {
        r.status = FileReadResult::TooLarge;
        ::close(fd);
        return r;
    }
    // Regular files never block; reads should wait as usual all the same.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    size_ = r.size;
    limit_ = maxBytes;
    return r;
}

// pread may return fewer bytes than asked, so the loop continues at absolute offsets until n are
// in, independent of any file position. EINTR retries. A zero return, meaning the file ended
// early, is ReadFailed with err 0, which FileReadErrorText reports as the file having become
// shorter.
bool InputFile::ReadAt(uint64_t offset, void* dst, size_t n, FileReadResult* r) {
    auto* p = static_cast<unsigned char*>(dst);
    size_t got = 0;
    while (got < n) {
        const ssize_t k = ::pread(fd_, p + got, n - got, off_t(offset + got));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            r->status = FileReadResult::ReadFailed;
            r->err = k < 0 ? errno : 0;
            return false;
        }
        got += size_t(k);
    }
    return true;
}

FileReadResult InputFile::ReadAll(FileBytes* out) {
    FileReadResult r;
    r.size = size_;
    r.limit = limit_;
    // size_ was bounded by the ceiling at Open, so this is the buffer length.
    const size_t n = size_t(size_);
    // At least one byte is allocated, so an empty file still gets a buffer. nothrow turns a failed
    // allocation into NoMemory instead of an exception.
    std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[n ? n : 1]);
    if (!buf) {
        r.status = FileReadResult::NoMemory;
        return r;
    }
    size_t got = 0;
    while (got < n) {
        const ssize_t k = ::pread(fd_, buf.get() + got, n - got, off_t(got));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) {
            r.status = FileReadResult::ReadFailed;
            r.err = errno;
            return r;
        }
        // out->size then ends up below r.size.
        if (k == 0) break;  // the file shrank meanwhile
        got += size_t(k);
    }
    // out is filled only on success; on a failure it keeps what it held.
    out->data = std::move(buf);
    out->size = got;
    return r;
}

FileReadResult ReadRegularFile(const std::string& path, uint64_t maxBytes, FileBytes* out) {
    InputFile f;
    const FileReadResult r = f.Open(path, maxBytes);
    // A failed Open result is returned as it is; otherwise ReadAll's result, which carries size
    // and limit again.
    return r ? f.ReadAll(out) : r;
}

FileReadResult ReadHeaderFirst(const std::string& path, size_t headSize, const HeadCheck& check, size_t piece,
                               const PieceSink& sink) {
    InputFile file;
    // Opened with no ceiling: the check, not a fixed limit, decides how much is read.
    FileReadResult r = file.Open(path, UINT64_MAX);
    if (!r) return r;
    // The head is clipped to the file. With headSize 64 and a 10-byte file, 10 bytes are read and
    // 10 goes to check as headSize.
    const size_t headRead = file.Size() < headSize ? size_t(file.Size()) : headSize;
    std::unique_ptr<unsigned char[]> head(new (std::nothrow) unsigned char[headRead ? headRead : 1]);
    if (!head) {
        r.status = FileReadResult::NoMemory;
        return r;
    }
    uint64_t needed = 0;
    // Fails with err 0 if the file became shorter than headRead since it was opened.
    if (!file.ReadAt(0, head.get(), headRead, &r)) return r;
    if (!check(head.get(), headRead, file.Size(), &needed)) {
        r.status = FileReadResult::Refused;
        return r;
    }
    // The head buffer is freed before the body buffer is allocated, so the two are never held at
    // once.
    head.reset();
    // When needed is at most headRead, the sink is never called; bytes inside the head are never
    // passed to it.
    if (needed <= headRead) return r;
    const uint64_t body = needed - headRead;
    // The buffer is the smaller of body and piece, and a piece of 0 counts as 1. With a body of
    // 10000 and piece 4096, a 4096-byte buffer gives pieces of 4096, 4096 and 1808.
    const size_t bufferSize = body < piece ? size_t(body) : piece > 0 ? piece : 1;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[bufferSize]);
    if (!buffer) {
        r.status = FileReadResult::NoMemory;
        return r;
    }
    // If needed exceeds the file's size, ReadAt reaches the end and the result is ReadFailed with
    // err 0.
    for (uint64_t at = headRead; at < needed;) {
        const size_t n = needed - at < bufferSize ? size_t(needed - at) : bufferSize;
        if (!file.ReadAt(at, buffer.get(), n, &r)) return r;
        if (!sink(buffer.get(), n)) {
            r.status = FileReadResult::Refused;
            return r;
        }
        at += n;
    }
    return r;
}

namespace {

// `bytes` in units of `unit` with one decimal, rounded to nearest and a half
// away from zero: 1.25 GB reads "1.3".
std::string OneDecimal(uint64_t bytes, uint64_t unit) {
    // Sizes beyond 2^53 are taken as a double holds them, as they always were.
    const auto exact = static_cast<unsigned __int128>(static_cast<double>(bytes));
    // Adding half a unit before dividing rounds the tenths half up. 1.25 GB is 1342177280 bytes:
    // times 10 plus 536870912 gives 13958643712, divided by 1073741824 gives 13, printed "1.3".
    // The 128-bit type keeps the product from overflowing.
    const unsigned __int128 tenths = (exact * 10 + unit / 2) / unit;
    return std::to_string(uint64_t(tenths / 10)) + '.' + char('0' + int(tenths % 10));
}

}  // namespace

// Exact multiples get no decimal: 3 GB reads "3 GB", 1.5 MB reads "1.5 MB". Below 1 MB the count
// of bytes goes into the translated text.
std::string ByteSizeText(uint64_t bytes) {
    constexpr uint64_t kMB = 1024 * 1024, kGB = kMB * 1024;
    if (bytes >= kGB && bytes % kGB == 0) return std::to_string(bytes / kGB) + " GB";
    if (bytes >= kGB) return OneDecimal(bytes, kGB) + " GB";
    if (bytes >= kMB && bytes % kMB == 0) return std::to_string(bytes / kMB) + " MB";
    if (bytes >= kMB) return OneDecimal(bytes, kMB) + " MB";
    return FillArgs(KavTr("Files", "%1 バイト"), {std::to_string(bytes)});
}

// The first switch settles the statuses that need no errno. OpenFailed and ReadFailed fall through
// to the errno-based texts.
std::string FileReadErrorText(const FileReadResult& r) {
    switch (r.status) {
        case FileReadResult::Ok:
        case FileReadResult::Refused:
            return {};
        case FileReadResult::NotRegular:
            return r.err == EISDIR
                       ? KavTr("Files", "フォルダです。")
                       : KavTr("Files", "普通のファイルではありません（デバイスやパイプは読み込めません）。");
        case FileReadResult::TooLarge:
            return FillArgs(KavTr("Files", "ファイルが大きすぎます（%1、上限は %2）。"),
                            {ByteSizeText(r.size), ByteSizeText(r.limit)});
        case FileReadResult::NoMemory:
            return KavTr("Files", "メモリが足りないため読み込めません。");
        case FileReadResult::OpenFailed:
        case FileReadResult::ReadFailed:
            break;
    }
    switch (r.err) {
        case ENOENT:
            return KavTr("Files", "ファイルが見つかりません。");
        case EACCES:
        case EPERM:
            return KavTr("Files", "ファイルを読む権限がありません。");
        case EISDIR:
            return KavTr("Files", "フォルダです。");
        // Reached only by ReadFailed from a read that ended before its bytes.
        case 0:
            return KavTr("Files", "ファイルが読み込み中に短くなりました。");
        default:
            return FillArgs(KavTr("Files", "ファイルを読み込めませんでした（%1）。"), {std::strerror(r.err)});
    }
}

// ---- Writing -------------------------------------------------------------

namespace {

// Process-wide, null by default; only SetSaveStepHook changes it.
SaveStepHook gSaveStepHook = nullptr;

void Step(SaveStep step, const std::string& target) {
    if (gSaveStepHook) gSaveStepHook(step, target);
}

// Maps a save's errno to a user message; any errno not listed gets the strerror text inside a
// generic one.
std::string WriteErrorText(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return KavTr("Files", "ディスクの空き容量が足りません。");
        case EACCES:
        case EPERM:
            return KavTr("Files", "この場所に書き込む権限がありません。");
        case EROFS:
            return KavTr("Files", "この場所は読み取り専用です。");
        case ENOENT:
        case ENOTDIR:
            return KavTr("Files", "保存先のフォルダが見つかりません。");
        case EISDIR:
            return KavTr("Files", "同じ名前のフォルダがあります。");
        case ENAMETOOLONG:
            return KavTr("Files", "ファイル名が長すぎます。");
        case ELOOP:
            return KavTr("Files", "シンボリックリンクが循環しています。");
        case EIO:
            return KavTr("Files", "書き込み中に入出力エラーが起きました。");
        case ENOMEM:
            return KavTr("Files", "メモリが足りないため保存できません。");
        default:
            return FillArgs(KavTr("Files", "書き込みに失敗しました（%1）。"), {std::strerror(err)});
    }
}

// A file descriptor closed when it goes out of scope.
struct Fd {
    // Copying is deleted so the descriptor is closed exactly once. Setting fd to -1 hands it on
    // without closing it.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Follows symbolic links from `path` to the name that is really written:
// the last link's target, whether it exists or not. 0 or an errno.
int FollowLinks(std::string path, std::string* folder, std::string* name) {
    // Each name is lstat-ed. A missing name or one that is not a link ends the walk there. A
    // relative target is resolved against the link's own folder.
    for (int hops = 0;; ++hops) {
        struct stat st {};
        const bool exists = ::lstat(path.c_str(), &st) == 0;
        // lstat errors other than a missing name (for example EACCES on a folder) are returned
        // unchanged.
        if (!exists && errno != ENOENT) return errno;
        const size_t slash = path.find_last_of('/');
        // No slash gives "."; a slash at position 0 gives "/" (so "/a" is folder "/", name "a");
        // otherwise the folder is everything before the last slash.
        std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
        if (!exists || !S_ISLNK(st.st_mode)) {
            *folder = std::move(dir);
            *name = slash == std::string::npos ? path : path.substr(slash + 1);
            // A path ending in "/" leaves an empty name, reported as EISDIR.
            return name->empty() ? EISDIR : 0;
        }
        // 40 links are followed; meeting a 41st gives ELOOP.
        if (hops == 40) return ELOOP;
        // One byte more than st_size, so a result that fills the buffer is known to be cut off. A
        // reported size of 0 gets room for 255.
        std::string target(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        if (size_t(n) >= target.size()) return ENAMETOOLONG;  // the link changed meanwhile
        target.resize(size_t(n));
        // With "/home/u/a.txt" pointing to "b/c.txt", the next path is "/home/u/b/c.txt".
        path = target[0] == '/' ? target : dir + '/' + target;
    }
}

// FNV-1a of the target's name: the temporaries of one target share a prefix
// that does not grow with the name.
std::string TempStem(const std::string& name) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    // Sixteen hex digits, the most significant first: i = 0 takes bits 60 to 63.
    for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[(h >> (60 - 4 * i)) & 15];
    hex[16] = '\0';
    return std::string(kTempPrefix) + hex + '-';
}

// Random characters in each temporary's name, between the stem and the suffix.
constexpr size_t kTempRandom = 6;

// The length must match exactly, so a kept old link (tmp_ plus ".old0") never counts as a
// temporary and is never removed here.
bool IsTempOf(const char* entry, const std::string& stem) {
    const size_t len = std::strlen(entry), suffix = std::strlen(kTempSuffix);
    return len == stem.size() + kTempRandom + suffix && std::memcmp(entry, stem.data(), stem.size()) == 0 &&
           std::memcmp(entry + len - suffix, kTempSuffix, suffix) == 0;
}

// Removes temporaries of the target that no live save holds: a save keeps
// its temporary locked until it is renamed, so one that can be locked was
// left by a save that died.
void RemoveStaleTemps(int dirFd, const std::string& stem) {
    // fdopendir takes its descriptor and closedir closes it, so a duplicate is listed and dirFd
    // stays open for the caller.
    const int listFd = ::dup(dirFd);
    if (listFd < 0) return;
    DIR* d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return;
    }
    ::rewinddir(d);
    while (const dirent* e = ::readdir(d)) {
        if (!IsTempOf(e->d_name, stem)) continue;
        // O_NOFOLLOW skips a link bearing a temporary's name. O_NONBLOCK keeps a FIFO from
        // blocking the open.
        Fd f(::openat(dirFd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat st {};
        if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The lock is taken only when no live save holds it. Fd's destructor then closes the file
        // and releases the lock.
        if (::flock(f.fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(d);
}

// Creates and locks a new temporary in the folder; its name goes to *name.
int CreateTemp(int dirFd, const std::string& stem, std::string* name, int* err) {
    // 62 characters; sizeof minus 1 leaves out the terminating null.
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Up to 100 names are tried. A name already taken, or a file whose lock another save holds,
    // moves on to the next; any other open error stops.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char r[kTempRandom];
        // A failed or short getrandom falls back to rand.
        if (::getrandom(r, sizeof r, 0) != ssize_t(sizeof r)) {
            for (size_t i = 0; i < kTempRandom; ++i) r[i] = static_cast<unsigned char>(::rand());
        }
        *name = stem;
        for (unsigned char c : r) *name += kChars[c % (sizeof kChars - 1)];
        *name += kTempSuffix;
        const int fd =
            ::openat(dirFd, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // O_EXCL guarantees the file is new. It starts at 0600; Prepare sets the final mode later.
        if (fd >= 0) {
            // Another save may just have taken it for stale: then try again.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
            ::close(fd);
            continue;
        }
        if (errno != EEXIST) break;
    }
    *err = errno;
    return -1;
}

// write may take fewer bytes than given, so the loop advances by what was written. EINTR retries;
// any other error returns false with errno set.
bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

// A umask of 022 gives 0644.
mode_t NewFileMode() { return 0666 & ~ProcessUmask(); }

// Setting the umask is the only other way to learn it: done once here, while
// the program starts and before it has threads of its own.
mode_t UmaskSetAndBack() {
    // umask(0) returns the old mask, which the next line restores at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
// Set during static initialisation; ProcessUmask falls back to it whenever /proc cannot give the
// mask.
const mode_t kStartUmask = UmaskSetAndBack();

}  // namespace

void SetSaveStepHook(SaveStepHook hook) { gSaveStepHook = hook; }

// Reads at most 4096 bytes of /proc/self/status. A failed open, a missing line or a bad number all
// give kStartUmask.
mode_t ProcessUmask() {
    // The "Umask:" line comes near the top of the kernel's status file.
    char text[4096];
    size_t n = 0;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // Stops at end of file, at a full buffer or at an error other than EINTR; whatever was
        // read is searched.
        for (ssize_t k; n < sizeof text && (k = ::read(fd, text + n, sizeof text - n)) != 0;) {
            if (k < 0) {
                if (errno == EINTR) continue;
                break;
            }
            n += size_t(k);
        }
        ::close(fd);
    }
    const std::string_view status(text, n);
    // The leading newline means only a line that begins with "Umask:" matches; 7 is that pattern's
    // length.
    const size_t at = status.find("\nUmask:");
    if (at == std::string_view::npos) return kStartUmask;
    const char* p = text + at + 7;
    const char* end = text + n;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    unsigned mask = 0;
    // Base 8: "0022" parses as 022.
    const auto r = std::from_chars(p, end, mask, 8);
    if (r.ec != std::errc() || r.ptr == p || mask > 0777) return kStartUmask;
    return mode_t(mask);
}

PreparedFile::~PreparedFile() {
    // An uncommitted temporary is removed first; then any kept old name, and its folder
    // descriptor, goes.
    Discard();
    DropOld();
}

void PreparedFile::Discard() {
    // Does nothing before Prepare or after Commit, when fd_ is -1.
    if (fd_ < 0) return;
    ::unlinkat(dirFd_, tmp_.c_str(), 0);
    // An old file kept for a commit that never came: the target still is it.
    if (!kept_.empty()) ::unlinkat(dirFd_, kept_.c_str(), 0);
    kept_.clear();
    keptNone_ = false;
    ::close(fd_);
    ::close(dirFd_);
    fd_ = dirFd_ = -1;
}

// Any earlier preparation is discarded first. Links are resolved, and the real folder is opened
// and kept. The target is checked, stale temporaries are removed, and a new one is made, written,
// given its owner and mode, and flushed.
bool PreparedFile::Prepare(const std::string& path, const std::string& bytes, std::string* reason) {
    Discard();
    std::string folder, name;
    if (const int err = FollowLinks(path, &folder, &name)) {
        *reason = WriteErrorText(err);
        return false;
    }
    // Every later name is taken relative to this one folder descriptor, so the temporary and the
    // target share a folder, as renameat needs.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
        *reason = WriteErrorText(errno);
        return false;
    }
    struct stat st {};
    const bool existed = ::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        *reason = WriteErrorText(EISDIR);
        return false;
    }
    if (existed && !S_ISREG(st.st_mode)) {
        *reason =
            KavTr("Files", "保存先が普通のファイルではありません（デバイスやパイプには保存できません）。");
        return false;
    }

    const std::string stem = TempStem(name);
    // Runs before this save's own temporary exists.
    RemoveStaleTemps(dir.fd, stem);
    std::string tmp;
    int err = 0;
    Step(SaveStep::CreateTemp, name);
    const int fd = CreateTemp(dir.fd, stem, &tmp, &err);
    if (fd < 0) {
        *reason = WriteErrorText(err);
        return false;
    }
    Step(SaveStep::WriteTemp, name);
    bool ok = WriteAll(fd, bytes.data(), bytes.size());
    // Keep the owner and group where we may (the owner only changes for root).
    if (ok && existed && ::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, uid_t(-1), st.st_gid) != 0) {
    }
    // fchmod comes after fchown, which can clear set-user-ID bits. 07777 keeps the special bits
    // along with the permissions.
    ok = ok && ::fchmod(fd, existed ? st.st_mode & 07777 : NewFileMode()) == 0;
    if (ok) Step(SaveStep::FlushTemp, name);
    // The bytes are on disk before the rename makes them the target's.
    ok = ok && ::fsync(fd) == 0;
    // errno is captured before the cleanup calls can change it.
    err = errno;
    // On any failure the temporary is removed and closed; the target is never touched.
    if (!ok) {
        ::unlinkat(dir.fd, tmp.c_str(), 0);
        ::close(fd);
        *reason = WriteErrorText(err);
        return false;
    }
    // The temporary stays open and locked until it is renamed, so that no
    // other save takes it for stale.
    fd_ = fd;
    dirFd_ = dir.fd;
    // The folder descriptor now belongs to the object, so Fd's destructor must not close it.
    dir.fd = -1;
    tmp_ = std::move(tmp);
    name_ = std::move(name);
    return true;
}

// Needs a successful Prepare first; otherwise the reason is EINVAL's text.
bool PreparedFile::Commit(std::string* reason) {
    if (fd_ < 0) {
        *reason = WriteErrorText(EINVAL);
        return false;
    }
    Step(SaveStep::Rename, name_);
    if (::renameat(dirFd_, tmp_.c_str(), dirFd_, name_.c_str()) != 0) {
        const int err = errno;
        // Discard removes the temporary and any kept link; the target keeps its old content.
        Discard();
        *reason = WriteErrorText(err);
        return false;
    }
    ::close(fd_);  // after fsync, nothing is left to fail
    // The rename is on disk once its folder is. Some file systems cannot
    // flush a folder (EINVAL); the file itself already is.
    Step(SaveStep::FlushFolder, name_);
    ::fsync(dirFd_);
    // A kept old file needs the folder for PutBackOld or DropOld.
    if (!kept_.empty() || keptNone_)
        keptDirFd_ = dirFd_;
    else
        ::close(dirFd_);
    fd_ = dirFd_ = -1;
    return true;
}

// Valid between Prepare and Commit. A missing target sets keptNone_, so that PutBackOld removes
// the new file. Otherwise a hard link named after tmp_ plus ".old0", ".old1" and so on keeps the
// old content alive through the rename.
bool PreparedFile::KeepOld(std::string* reason) {
    if (fd_ < 0) {
        *reason = WriteErrorText(EINVAL);
        return false;
    }
    struct stat st {};
    if (::fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        keptNone_ = true;
        return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string kept = tmp_ + ".old" + std::to_string(attempt);
        // With no flags, linkat does not follow a link at name_.
        if (::linkat(dirFd_, name_.c_str(), dirFd_, kept.c_str(), 0) == 0) {
            kept_ = std::move(kept);
            return true;
        }
        if (errno != EEXIST) break;
    }
    *reason = WriteErrorText(errno);
    return false;
}

void PreparedFile::PutBackOld() {
    // keptDirFd_ is set only by a Commit that kept something.
    if (keptDirFd_ < 0) return;
    if (!kept_.empty())
        ::renameat(keptDirFd_, kept_.c_str(), keptDirFd_, name_.c_str());
    else if (keptNone_)
        ::unlinkat(keptDirFd_, name_.c_str(), 0);
    // Cleared so that DropOld does not unlink the name just renamed back.
    kept_.clear();
    keptNone_ = false;
    ::fsync(keptDirFd_);
    DropOld();
}

void PreparedFile::DropOld() {
    // Removes the kept link (the old content's last name) and closes the folder.
    if (keptDirFd_ < 0) return;
    if (!kept_.empty()) ::unlinkat(keptDirFd_, kept_.c_str(), 0);
    ::close(keptDirFd_);
    keptDirFd_ = -1;
    kept_.clear();
    keptNone_ = false;
}

// When a Prepare or KeepOld fails, returning destroys `prepared`, which removes every temporary
// and kept link. When commit i fails, files i-1 down to 0 are put back; its own temporary is
// already gone, and later ones go with `prepared`.
bool SaveFilesTogether(const std::vector<std::pair<std::string, std::string>>& files, std::string* reason) {
    std::vector<std::unique_ptr<PreparedFile>> prepared;
    auto fail = [&](const std::string& path, const std::string& why) {
        const size_t slash = path.rfind('/');
        *reason = (slash == std::string::npos ? path : path.substr(slash + 1)) + ": " + why;
        return false;
    };
    for (const auto& [path, bytes] : files) {
        prepared.push_back(std::make_unique<PreparedFile>());
        std::string why;
        if (!prepared.back()->Prepare(path, bytes, &why) || !prepared.back()->KeepOld(&why))
            return fail(path, why);  // the temporaries go with `prepared`
    }
    for (size_t i = 0; i < prepared.size(); ++i) {
        std::string why;
        if (prepared[i]->Commit(&why)) continue;
        // j runs from i-1 down to 0.
        for (size_t j = i; j-- > 0;) prepared[j]->PutBackOld();
        return fail(files[i].first, why);
    }
    for (auto& p : prepared) p->DropOld();
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* reason) {
    PreparedFile file;
    // No KeepOld here, so Commit closes the folder itself.
    return file.Prepare(path, bytes, reason) && file.Commit(reason);
}
