// Kavconv's reading of regular files and durable writing (see conv_io.h).
#include "conv_io.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavconv {

namespace {

WriteFunction writeFunction = nullptr;

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

QString SizeText(uint64_t bytes) {
    constexpr uint64_t kMB = 1024 * 1024;
    if (bytes >= kMB && bytes % kMB == 0) return QStringLiteral("%1 MB").arg(bytes / kMB);
    if (bytes >= kMB) return QStringLiteral("%1 MB").arg(double(bytes) / double(kMB), 0, 'f', 1);
    return QCoreApplication::translate("kavconv", "%1 バイト").arg(bytes);
}

QString ReadErrnoText(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return QCoreApplication::translate("kavconv", "ファイルが見つかりません。");
        case EACCES:
        case EPERM:
            return QCoreApplication::translate("kavconv", "ファイルを読む権限がありません。");
        case EISDIR:
            return QCoreApplication::translate("kavconv", "フォルダです。");
        default:
            return QCoreApplication::translate("kavconv", "ファイルを読み込めませんでした（%1）。")
                .arg(QString::fromLocal8Bit(std::strerror(err)));
    }
}

QString WriteErrnoText(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return QCoreApplication::translate("kavconv", "ディスクの空き容量が足りません。");
        case EACCES:
        case EPERM:
            return QCoreApplication::translate("kavconv", "この場所に書き込む権限がありません。");
        case EROFS:
            return QCoreApplication::translate("kavconv", "この場所は読み取り専用です。");
        case ENOENT:
        case ENOTDIR:
            return QCoreApplication::translate("kavconv", "保存先のフォルダが見つかりません。");
        case EISDIR:
            return QCoreApplication::translate("kavconv", "同じ名前のフォルダがあります。");
        case ENAMETOOLONG:
            return QCoreApplication::translate("kavconv", "ファイル名が長すぎます。");
        case ELOOP:
            return QCoreApplication::translate("kavconv", "シンボリックリンクが循環しています。");
        case EIO:
            return QCoreApplication::translate("kavconv", "書き込み中に入出力エラーが起きました。");
        default:
            return QCoreApplication::translate("kavconv", "書き込みに失敗しました（%1）。")
                .arg(QString::fromLocal8Bit(std::strerror(err)));
    }
}

bool WriteAll(int fd, const char* p, size_t n) {
    WriteFunction w = writeFunction ? writeFunction : ::write;
    while (n > 0) {
        const ssize_t k = w(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (k == 0) {
            errno = EIO;
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file that is really written. A link to a file
// not there yet gives that file's path, so the save creates it.
bool FollowLinks(std::string* path, int* err) {
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path->c_str(), &st) != 0) {
            if (errno == ENOENT) return true;
            *err = errno;
            return false;
        }
        if (!S_ISLNK(st.st_mode)) return true;
        if (hops == 40) {
            *err = ELOOP;
            return false;
        }
        char buf[4096];
        const ssize_t n = ::readlink(path->c_str(), buf, sizeof buf);
        if (n < 0 || size_t(n) == sizeof buf) {
            *err = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        std::string target(buf, size_t(n));
        if (target.empty() || target[0] != '/') target = FolderOf(*path) + "/" + target;
        *path = target;
    }
}

// "<hash>" of the temporary names: FNV-1a over the target's name, so that every
// save of one target looks for the same leftovers.
std::string TempStem(const std::string& name) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(".kavelin-") + hex + "-";
}

// Removes temporary files of this target that a killed save left behind. A
// save holds a lock on its temporary until the rename (the editor's saves do
// too), so one that can be locked belongs to no live save.
void RemoveStaleTemps(const std::string& folder, const std::string& stem) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    const size_t want = stem.size() + 6 + 4;
    while (dirent* e = ::readdir(d)) {
        const size_t n = std::strlen(e->d_name);
        if (n != want || std::strncmp(e->d_name, stem.c_str(), stem.size()) != 0 ||
            std::strcmp(e->d_name + n - 4, ".tmp") != 0)
            continue;
        Fd f;
        f.fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st {};
        if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::flock(f.fd, LOCK_EX | LOCK_NB) == 0) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace

void SetWriteFunction(WriteFunction f) { writeFunction = f; }

bool ReadRegularFile(const QString& path, size_t maxBytes, bool whole, std::string* out, QString* why) {
    out->clear();
    const QByteArray name = QFile::encodeName(path);
    Fd f;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    f.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (f.fd < 0) {
        *why = ReadErrnoText(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        *why = ReadErrnoText(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *why = ReadErrnoText(EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = QCoreApplication::translate(
            "kavconv", "普通のファイルではありません（デバイスやパイプは読み込めません）。");
        return false;
    }
    const uint64_t size = uint64_t(st.st_size);
    if (whole && size > maxBytes) {
        *why = QCoreApplication::translate("kavconv", "ファイルが大きすぎます（%1、上限は %2）。")
                   .arg(SizeText(size), SizeText(maxBytes));
        return false;
    }
    const size_t want = size < maxBytes ? size_t(size) : maxBytes;
    out->resize(want);
    size_t got = 0;
    while (got < want) {
        const ssize_t k = ::read(f.fd, out->data() + got, want - got);
        if (k < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            *why = ReadErrnoText(errno);
            out->clear();
            return false;
        }
        if (k == 0) break;  // shorter than when opened: the reader judges what is there
        got += size_t(k);
    }
    out->resize(got);
    return true;
}

bool WriteFileAtomically(const QString& path, const char* data, size_t size, QString* why) {
    const QByteArray encoded = QFile::encodeName(path);
    std::string target(encoded.constData(), size_t(encoded.size()));
    int err = 0;
    if (!FollowLinks(&target, &err)) {
        *why = WriteErrnoText(err);
        return false;
    }
    struct stat st {};
    const bool existed = ::stat(target.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        *why = WriteErrnoText(EISDIR);
        return false;
    }
    if (existed && !S_ISREG(st.st_mode)) {
        *why = QCoreApplication::translate(
            "kavconv", "普通のファイルではありません（デバイスやパイプには保存できません）。");
        return false;
    }
    const std::string folder = FolderOf(target);
    const std::string stem = TempStem(NameOf(target));
    RemoveStaleTemps(folder, stem);

    std::string tmp = folder + "/" + stem + "XXXXXX.tmp";
    Fd f;
    f.fd = ::mkostemps(tmp.data(), 4, O_CLOEXEC);
    if (f.fd < 0) {
        *why = WriteErrnoText(errno);
        return false;
    }
    // Held until the file is closed: marks the temporary as a live save's.
    ::flock(f.fd, LOCK_EX | LOCK_NB);
    mode_t mode;
    if (existed) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = WriteAll(f.fd, data, size) && ::fchmod(f.fd, mode) == 0 && ::fsync(f.fd) == 0;
    err = errno;
    // Renamed while still open and locked, so that no other save takes it for
    // a leftover; the bytes are on the disk already.
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        *why = WriteErrnoText(err);
        return false;
    }
    // The rename is only durable once the folder is; the new file is in place
    // either way, so a failure here is not reported as a failed save.
    Fd dir;
    dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd >= 0) ::fsync(dir.fd);
    return true;
}

}  // namespace kavconv
