// What kavtool's commands share (see common.h).
#include "common.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "model/segment_curves.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"

std::string Utf8(const QString& s) {
    // The explicit size keeps any embedded NUL characters in the string.
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

int Fail(const QString& message) {
    std::fprintf(stderr, "kavtool: %s\n", Utf8(message).c_str());
    return 1;
}

void TellFoundElsewhere(const std::vector<QString>& byTrailingPart, const std::vector<QString>& besideFile) {
    // The trailing-part notice comes first, then the beside-file notice. A notice of several lines
    // is split so that each line gets its own "kavtool: " prefix.
    for (const QString& notice :
         {FoundByTrailingPartNotice(byTrailingPart), FoundBesideFileNotice(besideFile)}) {
        if (notice.isEmpty()) continue;
        for (const QString& line : notice.split(QLatin1Char('\n')))
            std::fprintf(stderr, "kavtool: %s\n", Utf8(line).c_str());
    }
}

QString RefusalText(const QString& name, const ModLoadResult& r) {
    // Only the wrong header and damage get their own wording; any other error shows its reason
    // text after the name.
    switch (r.error) {
        case ModLoadError::WrongHeader:
            return QCoreApplication::translate("kavtool", "%1: ファイルが違います。").arg(name);
        case ModLoadError::Damaged:
            return QCoreApplication::translate("kavtool", "%1: 壊れています。%2").arg(name, r.reason);
        default:
            return name + QStringLiteral(": ") + r.reason;  // cannot open, no memory: the reason says which
    }
}

bool LoadChoreography(const QString& path, _MOTIONDATA* doc, int* status) {
    GameInit(doc);
    const ModLoadResult r = ReadModFile(path, doc);
    if (r.error == ModLoadError::None) return true;
    *status = Fail(RefusalText(path, r));
    return false;
}

bool ReadCompanionBeside(const QString& modPath, std::optional<Companion>* out, int* status) {
    // out is reset first, so it is empty on every failure path.
    out->reset();
    const std::string local = CompanionPathFor(QStringToLocal(modPath));
    const QString name = LocalToQString(local.c_str());
    FileBytes bytes;
    const FileReadResult r = ReadRegularFile(local, kCompanionMaxBytes, &bytes);
    // Only a failure to open with ENOENT counts as "no companion"; any other read failure,
    // including an oversized file, is refused.
    if (!r && r.status == FileReadResult::OpenFailed && r.err == ENOENT) return true;
    if (!r) {
        *status = Fail(name + QStringLiteral(": ") + QString::fromUtf8(FileReadErrorText(r)));
        return false;
    }
    Companion c;
    std::string why;
    if (!ReadCompanion(std::string_view(reinterpret_cast<const char*>(bytes.data.get()), bytes.size), &c,
                       &why)) {
        *status = Fail(name + QStringLiteral(": ") + QString::fromUtf8(why));
        return false;
    }
    if (!c.leftOut.empty()) {
        // Each kind under its own heading: curves first, as the file has them.
        const size_t camera = std::min(c.cameraLeftOut, c.leftOut.size());
        for (size_t i = 0; i < c.leftOut.size(); ++i) {
            if (i == 0 && camera > 0)
                *status = Fail(
                    QCoreApplication::translate("kavtool", "%1: タイミングカーブを読めません。").arg(name));
            if (i == camera)
                *status =
                    Fail(QCoreApplication::translate("kavtool", "%1: カメラキーを読めません。").arg(name));
            Fail(name + QStringLiteral(": ") + QString::fromUtf8(c.leftOut[i]));
        }
        return false;
    }
    *out = std::move(c);
    return true;
}

bool LoadSegmentCurves(const QString& modPath, int* status, CameraTrack* track) {
    // The curves are reset and the track cleared first, so a refusal or a missing companion leaves
    // every segment linear and the track empty.
    ResetSegmentCurves();
    if (track) *track = {};
    std::optional<Companion> c;
    if (!ReadCompanionBeside(modPath, &c, status)) return false;
    if (c) CurvesFromCompanion(c->curves, SegmentCurves);
    if (c && track) *track = std::move(c->camera);
    return true;
}

std::string MovedSongPath(const std::string& stored, const QString& fromFolder, const QString& toFolder) {
    const QString path = QString::fromUtf8(stored.data(), qsizetype(stored.size()));
    // An absolute stored path stays as it is, and a relative one is resolved against fromFolder.
    // The size test keeps a song path that equals the folder itself from becoming an empty
    // relative path.
    const QString song = QDir::cleanPath(QDir(fromFolder).absoluteFilePath(path));
    const QString folder = QDir::cleanPath(toFolder) + QLatin1Char('/');
    if (song.startsWith(folder) && song.size() > folder.size()) return Utf8(song.mid(folder.size()));
    return Utf8(song);
}

bool WriteModWithCompanion(const QString& out, const std::string& image, Companion c) {
    // c is a copy, so setting its check of the image leaves the caller's companion untouched.
    c.mod = ModCheckOf(image);
    const std::string modLocal = QStringToLocal(out), danceLocal = CompanionPathFor(modLocal);
    std::string why;
    PreparedFile danceFile, modFile;
    // Both files are prepared in full before either is committed, and the first failure stops the
    // chain; the companion is committed before the choreography.
    if (!danceFile.Prepare(danceLocal, WriteCompanion(c), &why) || !modFile.Prepare(modLocal, image, &why) ||
        !danceFile.Commit(&why) || !modFile.Commit(&why)) {
        Fail(QCoreApplication::translate("kavtool", "%1: 保存できませんでした。%2")
                 .arg(out, QString::fromUtf8(why)));
        return false;
    }
    return true;
}
