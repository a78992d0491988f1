// The choreography file (*.mod): bytes to a part tree and a part tree to
// bytes. No I/O, no Qt, no globals: reading and durable writing of whole
// files are the platform's (platform/os/file_io.h), loading a file with its
// meshes is render/mod_load.h, the editor's commands panels/file_commands.h.
//
// Layout: a 255-byte header ("zamoriko" and zeros), a 32-bit count N, then N
// part records of 16534 bytes in walk order. A record holds the 200 slots
// (rotation, offset and the motion set's speed), the home offset, the name,
// the X-file path and three link flags (parent, child, next sibling).
//
// Decoding builds a tree of its own, detached from any document, record by
// record as the bytes come, and checks the links as it goes; the open
// document changes only in ModCommit, which cannot fail. So a file that is
// refused, or that needs more memory than there is, leaves the open
// choreography exactly as it was. The header alone says how many bytes the
// records take, so a count the file cannot hold, or one above kModMaxParts,
// is refused before the body is read. Depth is not limited: every walk here
// is a loop, so a chain as deep as there are parts loads and saves.
//
// Reasons for a refusal are in the user's language (KavTr), in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/motion.h"

constexpr size_t kModHeaderSize = 255;
constexpr size_t kModSlotSize = 80;
constexpr size_t kModRecordSize = 16534;
constexpr size_t kModRecordsStart = kModHeaderSize + 4;
// The reader's ceiling, from memory: while a load decodes, the open tree and
// the parts decoded from the file (about 16.9 KB each) are held at once, so
// 32768 parts, a 542 MB file, over an open tree as large take about 1.1 GB,
// as much as one document may ask of a desktop machine. The editor refuses to
// save more, so that every file it writes opens again.
constexpr int32_t kModMaxParts = 32768;
extern const char kModSignature[];  // "zamoriko"

// Why a file was refused.
enum class ModError { None, WrongHeader, Damaged, NoMemory };

// Checks the header (the first min(fileSize, kModRecordsStart) bytes) of a
// file of `fileSize` bytes: signature, count within 1..kModMaxParts, and a
// size that holds the records. On success *needed is the number of bytes from
// the start that the records end at (bytes after them are never used).
ModError ModCheckHeader(const unsigned char* head, size_t headSize, uint64_t fileSize, size_t* needed,
                        std::string* reason);

// A choreography file being decoded into a tree of its own. Give it the
// header, then the records' bytes in pieces of any size; once Complete(),
// ModCommit makes it the open document. What it holds is freed with it.
class ModDecoder {
public:
    ModDecoder() = default;
    ModDecoder(const ModDecoder&) = delete;
    ModDecoder& operator=(const ModDecoder&) = delete;
    ~ModDecoder();

    // ModCheckHeader; on success Needed() tells how far the file is read.
    // Neither this nor Feed throws: running out of memory is a refusal.
    ModError Header(const unsigned char* head, size_t headSize, uint64_t fileSize, std::string* reason);
    size_t Needed() const { return needed_; }
    // The bytes from kModRecordsStart on, in order; bytes after the last
    // record are ignored. A refusal is final: later calls repeat it.
    ModError Feed(const unsigned char* bytes, size_t size, std::string* reason);
    // Every record is in and the links hold.
    bool Complete() const { return complete_; }
    // Parts the file holds (the header's count).
    int32_t Count() const { return count_; }

private:
    friend void ModCommit(ModDecoder* decoded, _MOTIONDATA* data, PartRelease release, void* context);

    // A part whose children are still being read, with its last child so far.
    struct Open {
        MOTIONOBJ* part;
        MOTIONOBJ* lastChild;
        bool next;  // its record has a next sibling
    };
    void Record(const unsigned char* rec);
    void Refuse(ModError error, std::string why);
    void NoMemory() noexcept;

    int32_t count_ = 0;
    size_t needed_ = 0;
    int32_t done_ = 0;  // records decoded
    bool started_ = false, complete_ = false;
    ModError error_ = ModError::None;
    std::string reason_;
    MOTIONOBJ* root_ = nullptr;                 // the first record's part, top of the decoded tree
    std::vector<Open> open_;                    // the walk's open parts, root first
    std::unique_ptr<unsigned char[]> partial_;  // a record that came in pieces
    size_t partialSize_ = 0;
    float speed_[kSlotCount] = {};  // the last record's
};

// Decodes a whole file image of `size` bytes.
ModError ModDecode(const unsigned char* data, size_t size, ModDecoder* out, std::string* reason);

// Makes the decoded file (Complete()) the tree of `data`, and cannot fail:
// the root part stays and keeps its current pose, taking the first record's
// slots, home, name and X file; the parts below it go (`release`, which may be
// null, is called on each first, to free its meshes) and the decoded ones take
// their place; the motion set's speeds are the last record's, as every record
// repeats them. The decoder is empty afterwards.
void ModCommit(ModDecoder* decoded, _MOTIONDATA* data, PartRelease release, void* context);

// The file image of the tree rooted at `root`. Throws std::bad_alloc when
// the image cannot be had.
std::string ModEncode(const _MOTIONDATA* data, const MOTIONOBJ* root);
// Why a tree cannot be saved (too many parts for the reader), or empty.
std::string ModSaveRefusal(const MOTIONOBJ* root);
