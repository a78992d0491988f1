// The choreography file: validation, rebuild of the tree, writer (see modfile.h).
#include "modfile.h"

#include <QFileInfo>
#include <bit>
#include <cstring>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/sjis.h"

static_assert(std::endian::native == std::endian::little, "the file's numbers are little-endian");

const char kModSignature[] = "zamoriko";

// Offsets inside a part record.
constexpr size_t kRecHome = 16000;
constexpr size_t kRecName = 16012;
constexpr size_t kRecXName = 16267;
constexpr size_t kRecParent = 16522;
constexpr size_t kRecChild = 16526;
constexpr size_t kRecNext = 16530;

namespace {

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
    std::memcpy(dst, src, kNameSize);
    if (FieldLength(dst, kNameSize) == kNameSize) {
        const size_t keep = SjisPrefixLength(std::string_view(dst, kNameSize), kNameSize - 1);
        std::memset(dst + keep, 0, kNameSize - keep);
    }
}

void Damaged(QString* reason, const QString& why) {
    if (reason) *reason = why;
}

ModLoadView gDefaultView;
ModLoadView* gLoadView = &gDefaultView;

}  // namespace

ModLoadView::MeshResult ModLoadView::LoadMeshes(MOTIONOBJ* part, QString*) {
    return QFileInfo::exists(ResolveStoredPath(part->XName)) ? MeshLoaded : MeshMissing;
}

ModLoadView* CurrentLoadView() { return gLoadView; }
void SetLoadView(ModLoadView* view) { gLoadView = view ? view : &gDefaultView; }

ModError ModCheckHeader(const unsigned char* head, size_t headSize, uint64_t fileSize, size_t* needed,
                        QString* reason) {
    const size_t headerLen =
        strnlen(reinterpret_cast<const char*>(head), headSize < kModHeaderSize ? headSize : kModHeaderSize);
    if (headerLen != std::strlen(kModSignature) || std::memcmp(head, kModSignature, headerLen) != 0)
        return ModError::WrongHeader;
    if (headSize < kModRecordsStart || fileSize < kModRecordsStart) {
        Damaged(reason, QStringLiteral("ファイルが途中で終わっています。"));
        return ModError::Damaged;
    }
    const int32_t n = ReadInt(head + kModHeaderSize);
    if (n < 1) {
        Damaged(reason, QStringLiteral("部品の数（%1）が正しくありません。").arg(n));
        return ModError::Damaged;
    }
    // Bounding N by the size first keeps a forged count from allocating anything.
    const uint64_t want = kModRecordsStart + uint64_t(kModRecordSize) * uint64_t(n);
    if (fileSize < want) {
        Damaged(reason, QStringLiteral("ファイルが途中で終わっています（部品%1個には%2バイトが必要ですが、"
                                       "%3バイトしかありません）。")
                            .arg(n)
                            .arg(qulonglong(want))
                            .arg(qulonglong(fileSize)));
        return ModError::Damaged;
    }
    if (n > kModMaxParts) {
        Damaged(
            reason,
            QStringLiteral("部品が多すぎます（%1個、読み込めるのは%2個まで）。").arg(n).arg(kModMaxParts));
        return ModError::Damaged;
    }
    *needed = size_t(want);
    return ModError::None;
}

namespace {

ModError ValidateLinks(const unsigned char* data, int32_t n, std::vector<int32_t>* parents, QString* reason) {
    auto record = [&](int32_t i) { return data + kModRecordsStart + kModRecordSize * size_t(i); };
    parents->assign(size_t(n), -1);
    std::vector<int32_t> open;  // parts whose children are being read, root first
    int32_t cur = 0;
    for (;;) {
        if (cur >= n) {
            Damaged(reason,
                    QStringLiteral("部品のつながりが部品の数（%1）より多くの部品を示しています。").arg(n));
            return ModError::Damaged;
        }
        const Flags f = ReadFlags(record(cur));
        if (cur == 0 && (f.parent || f.next)) {
            Damaged(reason, QStringLiteral("最初の部品に親か次の兄弟が記録されています。"));
            return ModError::Damaged;
        }
        if (cur > 0 && !f.parent) {
            Damaged(reason, QStringLiteral("%1番目の部品に親が記録されていません。").arg(cur + 1));
            return ModError::Damaged;
        }
        (*parents)[size_t(cur)] = open.empty() ? -1 : open.back();
        if (f.child) {
            open.push_back(cur++);
            continue;
        }
        // The part's subtree is complete: go on with the next sibling of it or
        // of the nearest ancestor that has one.
        int32_t p = cur++;
        for (;;) {
            if (p != 0 && ReadFlags(record(p)).next) break;
            if (open.empty()) {
                if (cur != n) {
                    Damaged(reason, QStringLiteral(
                                        "部品のつながりが%1個の部品しか示していませんが、部品の数は%2です。")
                                        .arg(cur)
                                        .arg(n));
                    return ModError::Damaged;
                }
                return ModError::None;
            }
            p = open.back();
            open.pop_back();
        }
    }
}

}  // namespace

ModError ModValidate(const unsigned char* data, size_t size, std::vector<int32_t>* parents, QString* reason) {
    size_t needed = 0;
    const ModError head = ModCheckHeader(data, size, size, &needed, reason);
    if (head != ModError::None) return head;
    try {
        return ValidateLinks(data, ReadInt(data + kModHeaderSize), parents, reason);
    } catch (const std::bad_alloc&) {
        Damaged(reason, QStringLiteral("メモリが足りないため読み込めません。"));
        return ModError::NoMemory;
    }
}

namespace {

QString NoMemoryText() { return QStringLiteral("メモリが足りないため読み込めません。"); }

ModLoadResult NoMemory() {
    ModLoadResult r;
    r.error = ModError::NoMemory;
    r.reason = NoMemoryText();
    return r;
}

// Pose slots, placement and texts of a record into a part.
void FillPart(MOTIONOBJ* part, const unsigned char* rec) {
    for (int s = 0; s < kSlotCount; ++s) {
        const unsigned char* slot = rec + kModSlotSize * size_t(s);
        std::memcpy(&part->mSlotRot[s], slot, 64);
        std::memcpy(&part->vSlotOffset[s], slot + 64, 12);
    }
    std::memcpy(&part->vHome, rec + kRecHome, 12);
    ReadField(part->Name, rec + kRecName);
    ReadField(part->XName, rec + kRecXName);
}

// The parts a load puts below the root. A load reuses the parts of the
// tree it replaces and allocates only those it lacks, so that everything
// that can fail happens before the open tree changes, and the load touches
// no more memory than one tree.
class PartPool {
public:
    PartPool() = default;
    PartPool(const PartPool&) = delete;
    PartPool& operator=(const PartPool&) = delete;
    ~PartPool() {
        for (MOTIONOBJ* p : fresh_) delete p;
        delete model_;
        delete stage_;
    }

    // Gathers the parts below `root` and allocates the rest of `want`.
    // False (and nothing changed) when memory runs out.
    bool Prepare(MOTIONOBJ* root, size_t want) {
        try {
            old_.reserve(size_t(CountParts(root) - 1));
            for (MOTIONOBJ* p = NextInWalk(root, root); p; p = NextInWalk(p, root)) old_.push_back(p);
            // A part as the model makes one for the reader: reused parts take
            // its state (all but the slots, which the records fill).
            stage_ = new MOTIONOBJ;
            stage_->pParent = stage_->pChild = stage_->pNext = nullptr;
            stage_->NextIsSibling = 0;
            model_ = OBJInitForLoad(stage_);
            const size_t lacking = want > old_.size() ? want - old_.size() : 0;
            fresh_.reserve(lacking);
            for (size_t i = 0; i < lacking; ++i) {
                fresh_.push_back(nullptr);
                fresh_.back() = OBJInitForLoad(stage_);
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        stage_->pChild = nullptr;
        return true;
    }

    // Only once the load cannot fail: frees the meshes of every old part,
    // hands out `want` parts as new ones and frees the old parts left over.
    void Commit(MOTIONOBJ* root, ModLoadView* view, size_t want, std::vector<MOTIONOBJ*>* out) {
        for (MOTIONOBJ* p : old_) view->ReleaseMeshes(p);
        root->pChild = nullptr;
        static_assert(std::is_standard_layout_v<MOTIONOBJ> && std::is_trivially_copyable_v<MOTIONOBJ>);
        constexpr size_t kSlotsBegin = offsetof(MOTIONOBJ, mSlotRot),
                         kSlotsEnd = offsetof(MOTIONOBJ, vWorldPos);
        const auto* from = reinterpret_cast<const unsigned char*>(model_);
        size_t i = 0;
        for (; i < want && i < old_.size(); ++i) {
            auto* to = reinterpret_cast<unsigned char*>(old_[i]);
            std::memcpy(to, from, kSlotsBegin);
            std::memcpy(to + kSlotsEnd, from + kSlotsEnd, sizeof(MOTIONOBJ) - kSlotsEnd);
            out->push_back(old_[i]);
        }
        for (; i < old_.size(); ++i) delete old_[i];
        for (MOTIONOBJ* p : fresh_) out->push_back(p);
        fresh_.clear();
        old_.clear();
    }

private:
    std::vector<MOTIONOBJ*> old_, fresh_;
    MOTIONOBJ* stage_ = nullptr;
    MOTIONOBJ* model_ = nullptr;
};

}  // namespace

ModLoadResult ModApply(const unsigned char* image, size_t size, _MOTIONDATA* data, ModLoadView* view) {
    ModLoadResult result;
    std::vector<int32_t> parents;
    result.error = ModValidate(image, size, &parents, &result.reason);
    if (result.error != ModError::None) return result;
    const size_t n = parents.size();
    MOTIONOBJ* root = data->pTop;
    std::vector<MOTIONOBJ*> parts, lastChild;
    std::vector<HTREEITEM> items;
    PartPool pool;
    try {
        parts.reserve(n);
        lastChild.assign(n, nullptr);
        items.assign(n, nullptr);
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
    if (!pool.Prepare(root, n - 1)) return NoMemory();

    // Nothing can fail from here on: the open tree becomes the file's.
    root->NextIsSibling = 0;
    view->ClearParts();
    parts.push_back(root);
    pool.Commit(root, view, n - 1, &parts);
    for (size_t i = 0; i < n; ++i) {
        MOTIONOBJ* part = parts[i];
        if (i > 0) {
            // Linked as the model's OBJInit links: the parent's first child,
            // or the next sibling of its last one.
            const size_t up = size_t(parents[i]);
            part->pParent = parts[up];
            part->pChild = part->pNext = nullptr;
            if (MOTIONOBJ* prev = lastChild[up])
                prev->pNext = part;
            else
                parts[up]->pChild = part;
            lastChild[up] = part;
        }
        FillPart(part, image + kModRecordsStart + kModRecordSize * i);
    }
    // Every record repeats the motion set's speeds; the last one counts.
    const unsigned char* last = image + kModRecordsStart + kModRecordSize * (n - 1);
    for (int s = 0; s < kSlotCount; ++s)
        std::memcpy(&data->Speed[s], last + kModSlotSize * size_t(s) + 76, 4);

    // The document is the file's now; what follows only shows it.
    for (size_t i = 0; i < n; ++i) {
        MOTIONOBJ* part = parts[i];
        const unsigned char* rec = image + kModRecordsStart + kModRecordSize * i;
        view->Progress(int(i), int(n), part);
        view->ReleaseMeshes(part);
        if (part->XName[0]) {
            QString why;
            ModLoadView::MeshResult mesh;
            try {
                mesh = view->LoadMeshes(part, &why);
            } catch (const std::bad_alloc&) {
                view->ReleaseMeshes(part);
                mesh = ModLoadView::MeshUnreadable;
                why = NoMemoryText();
            }
            switch (mesh) {
                case ModLoadView::MeshLoaded:
                    break;
                case ModLoadView::MeshMissing:
                    result.missing << SjisToQString(part->XName);
                    break;
                case ModLoadView::MeshUnreadable:
                    result.unreadable << QStringLiteral("%1（%2）").arg(SjisToQString(part->XName), why);
                    break;
            }
        }

        const HTREEITEM parentItem = i > 0 ? items[size_t(parents[i])] : nullptr;
        part->hItem = ReadFlags(rec).next ? parentItem : nullptr;
        items[i] = view->InsertItem(parentItem, part);
        view->AddPartEntry(part);
    }
    view->Progress(int(n), int(n), nullptr);
    return result;
}

namespace {

// Reads the part of `path` that its header counts: the header alone first,
// so a file whose size cannot hold its count, or one over the ceiling, is
// refused before the body is read or a buffer allocated. Trailing bytes
// after the last record are never read.
ModLoadResult ReadImage(const QString& path, FileBytes* out) {
    ModLoadResult result;
    InputFile file;
    FileReadResult r = file.Open(path, UINT64_MAX);
    unsigned char head[kModRecordsStart];
    const size_t headSize = file.Size() < kModRecordsStart ? size_t(file.Size()) : kModRecordsStart;
    size_t needed = 0;
    if (r && file.ReadAt(0, head, headSize, &r)) {
        result.error = ModCheckHeader(head, headSize, file.Size(), &needed, &result.reason);
        if (result.error != ModError::None) return result;
        out->data.reset(new (std::nothrow) unsigned char[needed]);
        if (!out->data) return NoMemory();
        out->size = needed;
        std::memcpy(out->data.get(), head, kModRecordsStart);
        if (file.ReadAt(kModRecordsStart, out->data.get() + kModRecordsStart, needed - kModRecordsStart, &r))
            return result;
    }
    result.error = r.status == FileReadResult::NoMemory ? ModError::NoMemory : ModError::CannotOpen;
    result.reason = FileReadErrorText(r);
    return result;
}

}  // namespace

ModLoadResult ModReadFile(const QString& path, _MOTIONDATA* data, ModLoadView* view) {
    try {
        FileBytes bytes;
        const ModLoadResult read = ReadImage(path, &bytes);
        if (read.error != ModError::None) return read;
        return ModApply(bytes.data.get(), bytes.size, data, view);
    } catch (const std::bad_alloc&) {
        return NoMemory();
    }
}

std::string ModBuild(const _MOTIONDATA* data, const MOTIONOBJ* root) {
    const int64_t n = CountParts(root);
    std::string out;
    out.resize(kModRecordsStart + kModRecordSize * size_t(n));
    char* w = out.data();
    std::memset(w, 0, kModHeaderSize);
    std::memcpy(w, kModSignature, std::strlen(kModSignature));
    const int32_t count = int32_t(n);
    std::memcpy(w + kModHeaderSize, &count, 4);
    w += kModRecordsStart;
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

QString ModSaveRefusal(const MOTIONOBJ* root) {
    const int64_t n = CountParts(root);
    if (n <= kModMaxParts) return {};
    return QStringLiteral("部品が多すぎます（%1個、保存して開けるのは%2個まで）。").arg(n).arg(kModMaxParts);
}

void FileSave(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ*) {
    const QString name = LocalToQString(FileName);
    QString why = ModSaveRefusal(part);
    bool saved = false;
    if (why.isEmpty()) {
        try {
            saved = WriteFileAtomically(name, ModBuild(data, part), &why);
        } catch (const std::bad_alloc&) {
            why = QStringLiteral("メモリが足りないため保存できません。");
        }
    }
    if (saved)
        MessageBoxA(QStringLiteral("%1を保存しました").arg(name), QStringLiteral("確認"), MB_OK);
    else
        MessageBoxA(QStringLiteral("%1を保存できませんでした。\n%2").arg(name, why), QStringLiteral("エラー"),
                    MB_OK);
}

bool LoadChosenFile(_MOTIONDATA* data, bool announce) {
    const QString name = LocalToQString(FileName);
    data->pTop->NextIsSibling = 0;
    // Read first, then go to the start directory: X-file paths in the
    // records are relative to it.
    ModLoadResult r;
    try {
        FileBytes bytes;
        r = ReadImage(name, &bytes);
        SetCurrentDirectoryA(CurrentPath);
        if (r.error == ModError::None) r = ModApply(bytes.data.get(), bytes.size, data, gLoadView);
    } catch (const std::bad_alloc&) {
        r = NoMemory();
    }
    switch (r.error) {
        case ModError::None:
            break;
        case ModError::WrongHeader:
            MessageBoxA(QStringLiteral("ファイルが違います。"), QStringLiteral("エラー"), MB_OK);
            return false;
        case ModError::CannotOpen:
        case ModError::NoMemory:
            MessageBoxA(QStringLiteral("%1を開けませんでした。\n%2").arg(name, r.reason),
                        QStringLiteral("エラー"), MB_OK);
            return false;
        case ModError::Damaged:
            MessageBoxA(QStringLiteral("%1は壊れているため読み込めません。\n%2").arg(name, r.reason),
                        QStringLiteral("エラー"), MB_OK);
            return false;
    }
    // The old parts are gone; the root is the selection now.
    pGet = data->pTop;

    if (announce) MessageBoxA(QStringLiteral("%1をよみこみました").arg(name), QStringLiteral("確認"), MB_OK);
    if (!r.missing.isEmpty() || !r.unreadable.isEmpty()) {
        QString text;
        if (!r.missing.isEmpty()) {
            for (const QString& m : r.missing) text += m + QLatin1Char('\n');
            text += QStringLiteral("上記のファイルが見つかりません");
        }
        if (!r.unreadable.isEmpty()) {
            if (!text.isEmpty()) text += QLatin1Char('\n');
            for (const QString& u : r.unreadable) text += u + QLatin1Char('\n');
            text += QStringLiteral("上記のファイルは読み込めません");
        }
        MessageBoxA(text, QStringLiteral("読込失敗"), MB_OK);
    }
    return true;
}

void FileLoad(_MOTIONDATA* data, MOTIONOBJ*, MOTIONOBJ*) { LoadChosenFile(data, true); }
