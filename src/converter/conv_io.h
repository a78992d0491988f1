// Kavconv's own file access, kept apart from the editor's like the rest of it.
//
// Reading: only regular files are read (a FIFO or a device is refused at once,
// never waited on), and never more than the reader's ceiling.
//
// Writing: the bytes go to a hidden temporary file beside the real target
// (a symbolic link is followed, so the link stays a link), are flushed to the
// disk, and replace the target by a rename; then the folder is flushed. A
// target that exists and is not a regular file is refused before anything is
// written. Temporary files are named `.kavelin-<hash of the target's name>-
// XXXXXX.tmp`, as the editor names its own: the length does not grow with the
// target's name, and one left by a killed save is removed by the next save of
// the same target.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace kavconv {

// Reads the regular file `path` into *out. A file larger than `maxBytes` is
// refused when `whole` is set; otherwise only its first `maxBytes` are read.
// On failure *why says why, without the file's name. Allocation failures are
// left to the caller (std::bad_alloc).
bool ReadRegularFile(const QString& path, size_t maxBytes, bool whole, std::string* out, QString* why);

// Replaces the file at `path` with `size` bytes at `data`, keeping the mode of
// an existing file. On failure the target is as it was, no temporary file is
// left, and *why says why, without the file's name.
bool WriteFileAtomically(const QString& path, const char* data, size_t size, QString* why);

// The write(2) used for the file's bytes; tests put a failing one in its place
// (a full disk, a save killed half-way). Null brings back ::write.
using WriteFunction = ssize_t (*)(int fd, const void* buf, size_t n);
void SetWriteFunction(WriteFunction f);

}  // namespace kavconv
