// Reading whole files from outside (see file_io.h).
#include "file_io.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

InputFile::~InputFile() {
    // Closes only a descriptor that Open kept.
    if (fd_ >= 0) ::close(fd_);
}

FileReadResult InputFile::Open(const QString& path, uint64_t maxBytes) {
    FileReadResult r;
    // The limit is recorded on every result so FileReadErrorText can name the ceiling.
    r.limit = maxBytes;
    // Reopening drops any earlier file first, so after a failure the object holds none.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        r.status = FileReadResult::OpenFailed;
        r.err = errno;
        return r;
    }
    struct stat st {};
    // fstat runs on the opened descriptor, not the path, so the checks apply to the very file that
    // will be read.
    if (::fstat(fd, &st) != 0) {
        r.status = FileReadResult::OpenFailed;
        r.err = errno;
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = FileReadResult::NotRegular;
        // EISDIR lets the error text call a directory a folder; other non-regular files keep err
        // 0.
        r.err = S_ISDIR(st.st_mode) ? EISDIR : 0;
        ::close(fd);
        return r;
    }
    r.size = uint64_t(st.st_size);
    // The size is the one at open time; ReadAll reads no more than this even if the file grows.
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

bool InputFile::ReadAt(uint64_t offset, void* dst, size_t n, FileReadResult* r) {
    auto* p = static_cast<unsigned char*>(dst);
    size_t got = 0;
    while (got < n) {
        // pread at an explicit offset leaves the descriptor's file position alone; an interrupted
        // read is retried.
        const ssize_t k = ::pread(fd_, p + got, n - got, off_t(offset + got));
        if (k < 0 && errno == EINTR) continue;
        // Reaching end of file before n bytes counts as ReadFailed with err 0, which
        // FileReadErrorText reports as the file having shrunk.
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
    const size_t n = size_t(size_);
    // An empty file still gets a one-byte buffer, so out->data is not null on success while
    // out->size is 0.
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
        if (k == 0) break;  // the file shrank meanwhile
        got += size_t(k);
    }
    out->data = std::move(buf);
    // This is the number of bytes actually read, which may be below r.size when the file shrank.
    out->size = got;
    return r;
}

FileReadResult ReadRegularFile(const QString& path, uint64_t maxBytes, FileBytes* out) {
    InputFile f;
    const FileReadResult r = f.Open(path, maxBytes);
    // A failed Open's result is returned as it is; otherwise ReadAll's result, whose status
    // decides success.
    return r ? f.ReadAll(out) : r;
}

QString ByteSizeText(uint64_t bytes) {
    constexpr uint64_t kMB = 1024 * 1024, kGB = kMB * 1024;
    // Whole multiples print without decimals, others with one: 2 MiB gives "2 MB" and 1.5 MiB
    // gives "1.5 MB". Below 1 MiB the count is shown in bytes.
    if (bytes >= kGB && bytes % kGB == 0) return QStringLiteral("%1 GB").arg(bytes / kGB);
    if (bytes >= kGB) return QStringLiteral("%1 GB").arg(double(bytes) / double(kGB), 0, 'f', 1);
    if (bytes >= kMB && bytes % kMB == 0) return QStringLiteral("%1 MB").arg(bytes / kMB);
    if (bytes >= kMB) return QStringLiteral("%1 MB").arg(double(bytes) / double(kMB), 0, 'f', 1);
    return QStringLiteral("%1 バイト").arg(bytes);
}

QString FileReadErrorText(const FileReadResult& r) {
    // Statuses with their own wording return here; open and read failures fall through to the
    // errno switch.
    switch (r.status) {
        case FileReadResult::Ok:
            return {};
        case FileReadResult::NotRegular:
            return r.err == EISDIR
                       ? QStringLiteral("フォルダです。")
                       : QStringLiteral("普通のファイルではありません（デバイスやパイプは読み込めません）。");
        case FileReadResult::TooLarge:
            return QStringLiteral("ファイルが大きすぎます（%1、上限は %2）。")
                .arg(ByteSizeText(r.size), ByteSizeText(r.limit));
        case FileReadResult::NoMemory:
            return QStringLiteral("メモリが足りないため読み込めません。");
        case FileReadResult::OpenFailed:
        case FileReadResult::ReadFailed:
            break;
    }
    switch (r.err) {
        case ENOENT:
            return QStringLiteral("ファイルが見つかりません。");
        case EACCES:
        case EPERM:
            return QStringLiteral("ファイルを読む権限がありません。");
        case EISDIR:
            return QStringLiteral("フォルダです。");
        // ReadAt sets err 0 when the file ends early, hence the shrunk wording.
        case 0:
            return QStringLiteral("ファイルが読み込み中に短くなりました。");
        default:
            return QStringLiteral("ファイルを読み込めませんでした（%1）。")
                .arg(QString::fromLocal8Bit(std::strerror(r.err)));
    }
}
