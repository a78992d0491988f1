// Whole files in and out.
//
// Reading keeps the rules every reader keeps: only regular files are read (a
// FIFO or a device is refused at once, never waited on), the size is known
// and checked against the reader's ceiling before anything is allocated, and
// running out of memory is a refusal. Files that say in a header how long they
// are (choreographies) are read header first (ReadHeaderFirst).
//
// Writing replaces a file durably and respects what the target is (see
// WriteFileAtomically below).
//
// Paths are file-system names in the local encoding, the bytes open() takes
// (QStringToLocal gives one from a QString); texts for the user are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <sys/types.h>

struct FileReadResult {
    enum Status {
        Ok,
        OpenFailed,  // `err` holds the errno (missing, no permission, ...)
        NotRegular,  // a folder, device, FIFO or socket
        TooLarge,    // over the ceiling; `size` is the file's, `limit` the ceiling
        NoMemory,    // the buffer could not be had
        ReadFailed,  // `err` holds the errno of the failing read
        Refused,     // the caller refused the bytes (ReadHeaderFirst); it knows why
    };
    Status status = Ok;
    int err = 0;
    uint64_t size = 0;   // the file's size when it was opened
    uint64_t limit = 0;  // the ceiling it was opened with
    explicit operator bool() const { return status == Ok; }
};

// The bytes of a file, in an uninitialised buffer (no zero-fill pass).
struct FileBytes {
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0;
};

// A regular file open for reading. Closed when destroyed.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Opens `path` (a file-system name) without blocking and checks that it is
    // a regular file of at most `maxBytes`.
    FileReadResult Open(const std::string& path, uint64_t maxBytes);
    uint64_t Size() const { return size_; }
    // Reads exactly `n` bytes at `offset`; false (and *r filled) on a read
    // error or when the file ends before.
    bool ReadAt(uint64_t offset, void* dst, size_t n, FileReadResult* r);
    // Reads the whole file. A file that shrank meanwhile gives what it holds;
    // one that grew is read up to the size it had when opened.
    FileReadResult ReadAll(FileBytes* out);

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t limit_ = 0;
};

// Open and ReadAll in one step.
FileReadResult ReadRegularFile(const std::string& path, uint64_t maxBytes, FileBytes* out);

// What a header-first read asks of its caller: `head` holds the first
// `headSize` bytes of a file of `fileSize` bytes (all of it when it is shorter
// than the head). False refuses the file; true sets *needed, the number of
// bytes from the start that are read.
typedef std::function<bool(const unsigned char* head, size_t headSize, uint64_t fileSize, uint64_t* needed)>
    HeadCheck;
// Takes the next `size` bytes of a header-first read; false refuses them and
// stops the read.
typedef std::function<bool(const unsigned char* bytes, size_t size)> PieceSink;

// Reads the regular file `path` header first: its first `headSize` bytes go
// to `check`, and only when it takes the file are the bytes after the head
// read, up to the number it asked for and never further, and handed to
// `sink` in order, in pieces of at most `piece` bytes through one buffer of
// that size. So a file whose header counts more than it holds, or more than
// the caller takes, is refused before its body is read or a buffer for it
// allocated, and what a read holds at once does not grow with the file.
// Status Refused when `check` or `sink` refused.
FileReadResult ReadHeaderFirst(const std::string& path, size_t headSize, const HeadCheck& check, size_t piece,
                               const PieceSink& sink);

// Why a read failed, in Japanese (UTF-8), for a message box or a command's
// error line (empty for Refused: the caller says why).
std::string FileReadErrorText(const FileReadResult& r);

// A size as a person reads it: "256 MB", "1.5 GB", "4096 バイト".
std::string ByteSizeText(uint64_t bytes);

// ---- Writing -------------------------------------------------------------

// Writes `bytes` to `path` so that the file holds either its old content or
// all of the new one, whatever happens:
// - a symbolic link is saved through to the file it points to (links are
//   followed to the end, a dangling one included); the link stays a link;
// - an existing target that is not a regular file (folder, FIFO, device,
//   socket) is refused before anything is written;
// - the bytes go to a hidden temporary file in the real target's folder,
//   named ".kavelin-<hash of the target's name>-XXXXXX.tmp" (short whatever
//   the target's name), are flushed to disk and renamed over the target; the
//   folder is flushed after the rename;
// - temporaries of the same target left by a save that was killed are
//   removed first (one still being written by a live save is locked and kept);
// - an existing file keeps its permission bits; a new one gets 0666 less the
//   umask.
// On failure the old file is untouched, no temporary is left and *reason says
// why in Japanese (UTF-8).
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* reason);

// The process's umask, read without changing it: setting it to learn it
// (umask(0) and back) would let a file made by another thread meanwhile (the
// recovery copies are written on one of their own) come out with no mask.
mode_t ProcessUmask();

// WriteFileAtomically in two halves, for saves of several files that must
// all be replaced or none: Prepare every file first (each one's bytes written
// and flushed to its temporary), and only when all of them are ready Commit
// them one by one. A file prepared and never committed leaves nothing behind:
// its temporary goes when the object does (or on Discard).
class PreparedFile {
public:
    PreparedFile() = default;
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;
    ~PreparedFile();

    // Everything WriteFileAtomically does before the rename; the target is
    // not touched. False with *reason as there.
    bool Prepare(const std::string& path, const std::string& bytes, std::string* reason);
    // Renames the temporary over the target and flushes the folder. False
    // (the temporary removed, the old file untouched) with *reason.
    bool Commit(std::string* reason);
    // Removes the temporary of a file prepared and not committed.
    void Discard();
    // Before Commit: keeps the old target under a hidden name of its own (a
    // second link to it), so that PutBackOld can undo the commit. True, and
    // nothing kept, when there is no old file. False with *reason.
    bool KeepOld(std::string* reason);
    // After Commit: the old file back at the target (or the target removed
    // when there was none). Then, as DropOld, the kept name goes.
    void PutBackOld();
    void DropOld();

private:
    int fd_ = -1, dirFd_ = -1, keptDirFd_ = -1;
    std::string tmp_, name_, kept_;
    bool keptNone_ = false;
};

// Saves several files as one: every file prepared first, then each committed
// with its old file kept, and when a commit fails the ones before it put
// back. Either every target holds its new bytes, or every one its old bytes
// (a target that did not exist does not again) and no temporary is left;
// *reason then names the file and why (UTF-8). Targets are (path, bytes).
bool SaveFilesTogether(const std::vector<std::pair<std::string, std::string>>& files, std::string* reason);

// The steps of a save that change what is on disk, in the order a save takes
// them: the temporary made, its bytes written, flushed; then renamed over the
// target and the folder flushed.
enum class SaveStep { CreateTemp, WriteTemp, FlushTemp, Rename, FlushFolder };
// Called before every step of every save with the target's file name. The
// editor never sets one: tests stop a save at a chosen step (a kill at that
// moment) to see what it leaves behind. Null (the default) costs one test of
// a pointer per step.
typedef void (*SaveStepHook)(SaveStep step, const std::string& target);
void SetSaveStepHook(SaveStepHook hook);

// The hidden temporaries' names start with ".kavelin-" and end with ".tmp".
constexpr char kTempPrefix[] = ".kavelin-";
constexpr char kTempSuffix[] = ".tmp";
