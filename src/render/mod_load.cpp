// Loading a choreography file (see mod_load.h).
#include "mod_load.h"

#include <new>
#include <unordered_set>

#include "meshes.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "platform/win/sjis.h"
#include "platform/win/translations.h"

namespace {

// Eight records (132 KB) at a time: the piece stays in the cache between the
// read and the decoding, and the file is never held whole.
constexpr size_t kPiece = 8 * kModRecordSize;

QString NoMemoryText() { return TrText("ModLoad", "メモリが足りないため読み込めません。"); }

// Values not listed fall out of the switch and, like NoMemory, become ModLoadError::NoMemory.
ModLoadError LoadError(ModError e) {
    switch (e) {
        case ModError::None:
            return ModLoadError::None;
        case ModError::WrongHeader:
            return ModLoadError::WrongHeader;
        case ModError::Damaged:
            return ModLoadError::Damaged;
        case ModError::NoMemory:
            break;
    }
    return ModLoadError::NoMemory;
}

// Callback shape ModCommit expects. The context pointer is unused, and each old part's three mesh
// records are freed.
void ReleasePart(MOTIONOBJ* part, void*) { ReleasePartMeshes(part); }

// Lines are joined with newlines and no trailing one. An empty list gives an empty string.
QString JoinedLines(const std::vector<QString>& lines) {
    QString text;
    for (const QString& l : lines) {
        if (!text.isEmpty()) text += QLatin1Char('\n');
        text += l;
    }
    return text;
}

}  // namespace

ModLoadResult ReadModFile(const QString& path, _MOTIONDATA* data) {
    ModLoadResult result;
    try {
        ModDecoder decoder;
        ModError error = ModError::None;
        std::string why;
        const FileReadResult r = ReadHeaderFirst(
            QStringToLocal(path), kModRecordsStart,
            [&](const unsigned char* head, size_t size, uint64_t fileSize, uint64_t* needed) {
                // The header callback tells the reader how many bytes the body needs. Returning
                // false stops the read before the body.
                error = decoder.Header(head, size, fileSize, &why);
                *needed = decoder.Needed();
                return error == ModError::None;
            },
            kPiece,
            [&](const unsigned char* bytes, size_t size) {
                error = decoder.Feed(bytes, size, &why);
                return error == ModError::None;
            });
        // Checked before r: when the decoder refuses, its own reason is reported rather than the
        // read's.
        if (error != ModError::None) {
            result.error = LoadError(error);
            result.reason = QString::fromUtf8(why.data(), qsizetype(why.size()));
            return result;
        }
        if (!r) {
            result.error =
                r.status == FileReadResult::NoMemory ? ModLoadError::NoMemory : ModLoadError::CannotOpen;
            result.reason = QString::fromUtf8(FileReadErrorText(r));
            return result;
        }
        // The document changes only here, after the whole body has been decoded. Any earlier
        // refusal leaves data as it was.
        ModCommit(&decoder, data, &ReleasePart, nullptr);
    } catch (const std::bad_alloc&) {
        result.error = ModLoadError::NoMemory;
        result.reason = NoMemoryText();
    }
    return result;
}

QString FoundByTrailingPartNotice(const std::vector<QString>& found) {
    if (found.empty()) return {};
    return TrText("ModLoad", "次のファイルは Windows の絶対パスから、末尾が一致する場所で見つけました:\n") +
           JoinedLines(found);
}

QString FoundBesideFileNotice(const std::vector<QString>& found) {
    if (found.empty()) return {};
    return TrText("ModLoad",
                  "次のファイルは起動したフォルダになく、.mod ファイルと同じフォルダで見つけました:\n") +
           JoinedLines(found);
}

ModLoadResult LoadModWithMeshes(const QString& path, _MOTIONDATA* data, const ModLoadProgress& progress,
                                const QString& modFolder, const QString& base) {
    // Taken before anything moves the current directory.
    const QString folder = modFolder.isEmpty() ? SplitPath(path).folder : modFolder;
    ModLoadResult result = ReadModFile(path, data);
    if (result.error != ModLoadError::None) return result;
    // The document is the file's now; what follows only gives its parts meshes.
    try {
        PartMeshCache cache;
        std::unordered_set<QString> told;  // each stored path is named once, however many parts share it
        const int total = int(CountParts(data->pTop));
        int done = 0;
        // done counts every part walked, including those without an XName, so progress reaches
        // total.
        for (MOTIONOBJ* part = data->pTop; part; part = NextInWalk(part, data->pTop), ++done) {
            if (progress) progress(done, total, part);
            // Meshes left over from the decoded tree are freed before each part loads its own.
            ReleasePartMeshes(part);
            if (!part->XName[0]) continue;
            QString why;
            StoredPathLookup found;
            MeshResult mesh;
            try {
                mesh = LoadPartMeshes(part, &why, &cache, folder, &found, base);
            } catch (const std::bad_alloc&) {
                ReleasePartMeshes(part);
                mesh = MeshUnreadable;
                why = NoMemoryText();
            }
            // A missing file yields no found-elsewhere line, because the lookup led nowhere.
            if (mesh != MeshMissing && (found.byTrailingPart || found.besideFile)) {
                const QString line = FoundByTrailingPartLine(part->XName, found.path);
                // told is shared by both lists, so a stored path that several parts name is listed
                // once.
                if (told.insert(line).second)
                    (found.besideFile ? result.foundBesideFile : result.foundByTrailingPart).push_back(line);
            }
            if (mesh == MeshMissing) result.missing.push_back(SjisToQString(part->XName));
            if (mesh == MeshUnreadable)
                result.unreadable.push_back(
                    TrText("ModLoad", "%1（%2）").arg(SjisToQString(part->XName), why));
        }
    } catch (const std::bad_alloc&) {
        // Too little memory even to list what is missing: the parts left
        // simply have no meshes.
    }
    return result;
}
