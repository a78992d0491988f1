// The choreography file codec (see modfile.h).
#include "modfile.h"

#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/os/sjis_bytes.h"
#include "platform/os/tr_text.h"

// Ints and floats are copied straight between memory and the file's bytes with memcpy, so the
// codec is only right on a little-endian host; the build stops here on any other.
static_assert(std::endian::native == std::endian::little, "the file's numbers are little-endian");

const char kModSignature[] = "zamoriko";

// Offsets inside a part record.
constexpr size_t kRecHome = 16000;
// Offsets relative to the start of one record: the name field follows the 12-byte home at 16000,
// and each text field spans 255 bytes (16012 to 16267 to 16522).
constexpr size_t kRecName = 16012;
constexpr size_t kRecXName = 16267;
// Parent, child and next flags are three consecutive int32 values, so ModEncode writes them with
// one memcpy of a three-int array.
constexpr size_t kRecParent = 16522;
constexpr size_t kRecChild = 16526;
constexpr size_t kRecNext = 16530;

namespace {

// memcpy rather than a pointer cast, because record offsets such as 16522 are not 4-aligned.
int32_t ReadInt(const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

struct Flags {
    bool parent, child, next;
};

Flags ReadFlags(const unsigned char* rec) {
    return {ReadInt(rec + kRecParent) != 0, ReadInt(rec + kRecChild) != 0, ReadInt(rec + kRecNext) != 0};
}

// Copies a stored text field whole (bytes after the terminator included, so a
// resave gives them back); a field without a terminator is cut at 254 bytes on
// a character boundary.
void ReadField(char* dst, const unsigned char* src) {
    // The whole field is copied first, so bytes after an early terminator survive a read and
    // resave unchanged.
    std::memcpy(dst, src, kNameSize);
    // A zero last byte ends the text; only a full field needs a look.
    if (dst[kNameSize - 1] != 0 && FieldLength(dst, kNameSize) == kNameSize) {
        // The cut keeps at most kNameSize - 1 bytes without splitting a Shift JIS character, and
        // zero-fills the rest, so the field always ends with a terminator.
        const size_t keep = SjisPrefixLength(std::string_view(dst, kNameSize), kNameSize - 1);
        std::memset(dst + keep, 0, kNameSize - keep);
    }
}

// Pose slots, placement and texts of a record into a part.
void FillPart(MOTIONOBJ* part, const unsigned char* rec) {
    for (int s = 0; s < kSlotCount; ++s) {
        const unsigned char* slot = rec + kModSlotSize * size_t(s);
        // Each slot holds a 64-byte rotation, then a 12-byte offset at 64; the 4 bytes at 76 are
        // the slot's speed, which Record reads only from the last record.
        std::memcpy(&part->mSlotRot[s], slot, 64);
        std::memcpy(&part->vSlotOffset[s], slot + 64, 12);
    }
    std::memcpy(&part->vHome, rec + kRecHome, 12);
    ReadField(part->Name, rec + kRecName);
    ReadField(part->XName, rec + kRecXName);
}

std::string Num(uint64_t v) { return std::to_string(v); }
std::string Num(int64_t v) { return std::to_string(v); }

}  // namespace

ModError ModCheckHeader(const unsigned char* head, size_t headSize, uint64_t fileSize, size_t* needed,
                        std::string* reason) {
    auto damaged = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return ModError::Damaged;
    };
    // The zero search is bounded by the smaller of headSize and the header size, so a head with no
    // zero byte is never read past its end.
    const size_t headerLen =
        strnlen(reinterpret_cast<const char*>(head), headSize < kModHeaderSize ? headSize : kModHeaderSize);
    if (headerLen != std::strlen(kModSignature) || std::memcmp(head, kModSignature, headerLen) != 0) {
        // A signature mismatch means the bytes are not this format at all; it is reported as
        // WrongHeader with an empty reason, not as damage.
        if (reason) reason->clear();
        return ModError::WrongHeader;
    }
    if (headSize < kModRecordsStart || fileSize < kModRecordsStart)
        return damaged(KavTr("ModFile", "ファイルが途中で終わっています。"));
    const int32_t n = ReadInt(head + kModHeaderSize);
    if (n < 1)
        return damaged(FillArgs(KavTr("ModFile", "部品の数（%1）が正しくありません。"), {Num(int64_t(n))}));
    // Bounding N by the size first keeps a forged count from allocating anything.
    const uint64_t want = kModRecordsStart + uint64_t(kModRecordSize) * uint64_t(n);
    // The size check comes before the part limit, so a forged huge count reports a short file.
    // Example: n = 3 needs kModRecordsStart + 3 * kModRecordSize bytes, and all three numbers
    // appear in the reason.
    if (fileSize < want)
        return damaged(FillArgs(KavTr("ModFile",
                                      "ファイルが途中で終わっています（部品%1個には%2バイトが必要ですが、"
                                      "%3バイトしかありません）。"),
                                {Num(int64_t(n)), Num(want), Num(fileSize)}));
    if (n > kModMaxParts)
        return damaged(FillArgs(KavTr("ModFile", "部品が多すぎます（%1個、読み込めるのは%2個まで）。"),
                                {Num(int64_t(n)), Num(int64_t(kModMaxParts))}));
    *needed = size_t(want);
    return ModError::None;
}

ModDecoder::~ModDecoder() {
    if (root_) FreeSubtree(root_, nullptr, nullptr);
}

void ModDecoder::Refuse(ModError error, std::string why) {
    error_ = error;
    reason_ = std::move(why);
}

namespace {

// Hands a reason on; with no memory left even for that, it stays empty.
void GiveReason(std::string* to, const std::string& reason) noexcept {
    if (!to) return;
    try {
        *to = reason;
    } catch (const std::bad_alloc&) {
        to->clear();
    }
}

}  // namespace

ModError ModDecoder::Header(const unsigned char* head, size_t headSize, uint64_t fileSize,
                            std::string* reason) {
    try {
        std::string why;
        const ModError e = ModCheckHeader(head, headSize, fileSize, &needed_, &why);
        if (e != ModError::None) {
            Refuse(e, std::move(why));
        } else {
            started_ = true;
            // The count is read again from the head; ModCheckHeader has already proven it is at
            // least 1 and at most kModMaxParts.
            count_ = ReadInt(head + kModHeaderSize);
            // Room for the depth of most figures at once; a deeper one grows it.
            open_.reserve(size_t(count_ < 64 ? count_ : 64));
        }
    } catch (const std::bad_alloc&) {
        NoMemory();
    }
    // The reason is handed on even on success, where reason_ is still empty.
    GiveReason(reason, reason_);
    return error_;
}

void ModDecoder::NoMemory() noexcept {
    error_ = ModError::NoMemory;
    try {
        reason_ = KavTr("ModFile", "メモリが足りないため読み込めません。");
    } catch (const std::bad_alloc&) {
        reason_.clear();
    }
}

// One whole record: its part, linked as the model's OBJInit links (the
// parent's first child, or the next sibling of its last one), and one step of
// the walk that the link flags describe.
void ModDecoder::Record(const unsigned char* rec) {
    // done_ is the 0-based index of this record in file order.
    const int32_t i = done_;
    const Flags f = ReadFlags(rec);
    // The first record is the root: it must have no parent and no next sibling, matching what
    // ModEncode writes for it. Every later record is a descendant and must have a parent.
    if (i == 0 && (f.parent || f.next))
        return Refuse(ModError::Damaged, KavTr("ModFile", "最初の部品に親か次の兄弟が記録されています。"));
    if (i > 0 && !f.parent)
        return Refuse(ModError::Damaged, FillArgs(KavTr("ModFile", "%1番目の部品に親が記録されていません。"),
                                                  {Num(int64_t(i) + 1)}));
    MOTIONOBJ* part;
    if (i == 0) {
        static_assert(std::is_trivially_copyable_v<MOTIONOBJ>);
        part = root_ = new MOTIONOBJ;
        std::memset(static_cast<void*>(part), 0, sizeof *part);
    } else {
        Open& up = open_.back();
        if (MOTIONOBJ* last = up.lastChild) {
            last->NextIsSibling = 1;
            // NextIsSibling is raised only for this call, so that the new part is linked after the
            // last child, and then lowered again.
            part = OBJInitForLoad(last);
            last->NextIsSibling = 0;
        } else {
            part = OBJInitForLoad(up.part);
        }
        up.lastChild = part;
    }
    FillPart(part, rec);
    // ModEncode writes the same speed into every record, so the speeds of the last record are
    // taken as the choreography's.
    if (++done_ == count_) {
        for (int s = 0; s < kSlotCount; ++s) std::memcpy(&speed_[s], rec + kModSlotSize * size_t(s) + 76, 4);
    }

    bool next = f.next;
    if (f.child) {
        // A part with children is pushed together with its own next flag; the following record
        // becomes its first child.
        open_.push_back({part, nullptr, f.next});
    } else {
        // The part's subtree is complete: go on with the next sibling of it or
        // of the nearest ancestor that has one.
        while (!next) {
            if (open_.empty()) {
                if (done_ != count_)
                    return Refuse(
                        ModError::Damaged,
                        FillArgs(KavTr("ModFile",
                                       "部品のつながりが%1個の部品しか示していませんが、部品の数は%2です。"),
                                 {Num(int64_t(done_)), Num(int64_t(count_))}));
                complete_ = true;
                return;
            }
            next = open_.back().next;
            open_.pop_back();
        }
    }
    // The walk still expects records here, but the count is used up, so the link flags describe
    // more parts than the header declares.
    if (done_ == count_)
        Refuse(ModError::Damaged,
               FillArgs(KavTr("ModFile", "部品のつながりが部品の数（%1）より多くの部品を示しています。"),
                        {Num(int64_t(count_))}));
}

ModError ModDecoder::Feed(const unsigned char* bytes, size_t size, std::string* reason) {
    // Feed before a successful Header refuses with WrongHeader and an empty reason.
    if (!started_ && error_ == ModError::None) Refuse(ModError::WrongHeader, {});  // no header taken
    try {
        // The loop stops at the first error or once the tree is complete, so bytes past the last
        // record are ignored.
        while (size > 0 && error_ == ModError::None && !complete_) {
            // When no partial record is pending, whole records are decoded in place without
            // copying.
            if (partialSize_ == 0 && size >= kModRecordSize) {
                Record(bytes);
                bytes += kModRecordSize;
                size -= kModRecordSize;
                continue;
            }
            // A record cut between pieces is put together first.
            if (!partial_) partial_.reset(new unsigned char[kModRecordSize]);
            const size_t take = size < kModRecordSize - partialSize_ ? size : kModRecordSize - partialSize_;
            std::memcpy(partial_.get() + partialSize_, bytes, take);
            partialSize_ += take;
            bytes += take;
            size -= take;
            if (partialSize_ == kModRecordSize) {
                partialSize_ = 0;
                Record(partial_.get());
            }
        }
    } catch (const std::bad_alloc&) {
        NoMemory();
    }
    GiveReason(reason, reason_);
    return error_;
}

ModError ModDecode(const unsigned char* data, size_t size, ModDecoder* out, std::string* reason) {
    // Header sees at most kModRecordsStart bytes but the full size, so the count can be checked
    // against the whole buffer.
    const ModError head = out->Header(data, size < kModRecordsStart ? size : kModRecordsStart, size, reason);
    if (head != ModError::None) return head;
    // Only the Needed() bytes of counted records are fed; any trailing bytes are never looked at.
    return out->Feed(data + kModRecordsStart, out->Needed() - kModRecordsStart, reason);
}

void ModCommit(ModDecoder* decoded, _MOTIONDATA* data, PartRelease release, void* context) {
    MOTIONOBJ* from = decoded->root_;
    // An incomplete or failed decode leaves the model unchanged.
    if (!decoded->complete_ || !from) return;
    // The existing top object is kept and receives the decoded root's fields, so only its old
    // children are freed and replaced.
    MOTIONOBJ* root = data->pTop;
    FreeChildren(root, release, context);
    root->NextIsSibling = 0;
    std::memcpy(root->mSlotRot, from->mSlotRot, sizeof root->mSlotRot);
    std::memcpy(root->vSlotOffset, from->vSlotOffset, sizeof root->vSlotOffset);
    root->vHome = from->vHome;
    std::memcpy(root->Name, from->Name, kNameSize);
    std::memcpy(root->XName, from->XName, kNameSize);
    root->pChild = from->pChild;
    for (MOTIONOBJ* c = root->pChild; c; c = c->pNext) c->pParent = root;
    std::memcpy(data->Speed, decoded->speed_, sizeof data->Speed);
    // The children are detached first, so deleting the decoded root shell does not free the
    // subtree just adopted. root_ is cleared so the destructor frees nothing.
    from->pChild = nullptr;
    delete from;
    decoded->root_ = nullptr;
    decoded->complete_ = false;
}

std::string ModEncode(const _MOTIONDATA* data, const MOTIONOBJ* root) {
    const int64_t n = CountParts(root);
    std::string out;
    out.resize(kModRecordsStart + kModRecordSize * size_t(n));
    char* w = out.data();
    std::memset(w, 0, kModHeaderSize);
    std::memcpy(w, kModSignature, std::strlen(kModSignature));
    const int32_t count = int32_t(n);
    std::memcpy(w + kModHeaderSize, &count, 4);
    w += kModRecordsStart;
    // The const_cast only serves NextInWalk's signature; the loop only reads through p.
    auto* top = const_cast<MOTIONOBJ*>(root);
    for (MOTIONOBJ* p = top; p; p = NextInWalk(p, root), w += kModRecordSize) {
        for (int s = 0; s < kSlotCount; ++s) {
            char* slot = w + kModSlotSize * size_t(s);
            std::memcpy(slot, &p->mSlotRot[s], 64);
            std::memcpy(slot + 64, &p->vSlotOffset[s], 12);
            std::memcpy(slot + 76, &data->Speed[s], 4);
        }
        std::memcpy(w + kRecHome, &p->vHome, 12);
        std::memcpy(w + kRecName, p->Name, kNameSize);
        std::memcpy(w + kRecXName, p->XName, kNameSize);
        // Present links are written as 1; the root's siblings are never saved.
        const int32_t flags[3] = {p->pParent ? 1 : 0, p->pChild ? 1 : 0, p != root && p->pNext ? 1 : 0};
        std::memcpy(w + kRecParent, flags, sizeof flags);
    }
    return out;
}

std::string ModSaveRefusal(const MOTIONOBJ* root) {
    const int64_t n = CountParts(root);
    // An empty string means the save may proceed. Above kModMaxParts, ModCheckHeader would refuse
    // the saved file on reading.
    if (n <= kModMaxParts) return {};
    return FillArgs(KavTr("ModFile", "部品が多すぎます（%1個、保存して開けるのは%2個まで）。"),
                    {Num(n), Num(int64_t(kModMaxParts))});
}
