// Recovery copies of unsaved work (see recovery.h).
#include "recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <new>
#include <vector>

#include "files/companion.h"
#include "files/modfile.h"
#include "model/motion.h"
#include "panels/file_commands.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/win/settings.h"
#include "ui/history.h"

namespace {

const QString kInfoName = QStringLiteral("info.json");
const QString kLockName = QStringLiteral("lock");

qint64 gIntervalMs = qint64(kRecoveryIntervalDefault) * 1000;
QString gOwnFolder;
std::unique_ptr<QLockFile> gOwnLock;
// The copy's .mod name in the own folder, empty while there is no copy.
QString gCopyName;
// The history's change count at the last copy (or when it was last clean),
// and since when changes after it wait for the next copy.
long long gChangesAtCopy = 0;
QElapsedTimer gPending;
// The write under way: why it failed, or empty when the copy was written.
std::future<std::string> gWriting;
// Copies that cannot be written are told once, between frames, and not again
// until one has been written: the failure not told yet, and whether this run
// of failures has been told.
QString gUntold;
bool gFailureTold = false;
// Why the latest copy failed.
QString gLastFailure;
// The copy restored at start while this editor's own copy of it is not
// written yet: held, and removed once it is.
QString gRestoredFolder;
std::unique_ptr<QLockFile> gRestoredLock;

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
QString NewDocumentName() { return QCoreApplication::translate("Recovery", "新しいキャラクター"); }

// Removes a copy folder whose lock `lock` holds: the copy first, the lock
// last, so that no other editor takes a folder half gone for a copy.
void RemoveFolder(const QString& folder, QLockFile* lock);

// The restored copy, kept until now, has a successor: it goes.
void DropRestoredCopy() {
    if (!gRestoredLock) return;
    RemoveFolder(gRestoredFolder, gRestoredLock.get());
    gRestoredLock.reset();
    gRestoredFolder.clear();
}

void CopyWritten() {
    gUntold.clear();
    gFailureTold = false;
    DropRestoredCopy();
}

void CopyFailed(const QString& why) {
    std::fprintf(
        stderr, "%s\n",
        qPrintable(
            QCoreApplication::translate("Recovery", "復元用のコピーを保存できませんでした: %1").arg(why)));
    gLastFailure = why;
    if (!gFailureTold) gUntold = why;
}

void TellFailure() {
    if (gUntold.isEmpty()) return;
    const QString why = gUntold;
    gUntold.clear();
    gFailureTold = true;
    MessageBoxA(QCoreApplication::translate("Recovery",
                                            "復元用のコピーを保存できませんでした。\n%1\n%2\n"
                                            "異常終了したときに、保存していない変更を取り戻せません。"
                                            "この知らせは、コピーを保存できるようになるまで再び出しません。")
                    .arg(RecoveryRoot(), why),
                QCoreApplication::translate("Recovery", "自動保存"), MB_OK);
}

// The write under way, if any, has finished; whether it wrote the copy.
bool FinishWriting() {
    if (!gWriting.valid()) return true;
    const std::string why = gWriting.get();
    if (!why.empty()) {
        CopyFailed(Utf8(why));
        return false;
    }
    CopyWritten();
    return true;
}

bool Busy() {
    return gWriting.valid() && gWriting.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// Removes everything in `folder` but its lock.
void EmptyFolder(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name != kLockName) dir.remove(name);
}

void RemoveFolder(const QString& folder, QLockFile* lock) {
    EmptyFolder(folder);
    lock->unlock();
    QDir().rmdir(folder);
}

bool EnsureOwnFolder() {
    if (gOwnLock) return true;
    const QString folder = RecoveryRoot() + QStringLiteral("/%1-%2")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(QDateTime::currentMSecsSinceEpoch());
    if (!QDir().mkpath(folder)) {
        CopyFailed(QCoreApplication::translate("Recovery", "フォルダを作れません。"));
        return false;
    }
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + kLockName);
    // Held for as long as this editor runs, however long that is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        CopyFailed(QCoreApplication::translate("Recovery", "フォルダにロックを置けません。"));
        return false;
    }
    gOwnFolder = folder;
    gOwnLock = std::move(lock);
    return true;
}

void RemoveOwnCopy() {
    FinishWriting();
    if (!gOwnFolder.isEmpty()) EmptyFolder(gOwnFolder);
    gCopyName.clear();
}

// Encodes the document and hands its bytes to a thread that writes them.
// False when nothing could be started (a tree no save takes, no folder, no
// memory).
bool StartCopy() {
    if (!Cha.pTop || !ModSaveRefusal(Cha.pTop).empty()) return false;
    FinishWriting();
    if (!EnsureOwnFolder()) return false;
    const QString original = DocumentPath();
    RecoveryInfo info;
    info.original = original;
    info.name = original.isEmpty() ? NewDocumentName() : DocumentName();
    info.file = original.isEmpty() ? NewDocumentName() + QStringLiteral(".mod") : SplitPath(original).name;
    info.time = QDateTime::currentDateTimeUtc();
    ChoreographyBytes bytes;
    QByteArray json;
    try {
        // Song paths are kept as a save of the original keeps them.
        bytes = EncodeChoreography(&Cha, Cha.pTop,
                                   original.isEmpty() ? gOwnFolder + QLatin1Char('/') + info.file : original);
        json = RecoveryInfoJson(info);
    } catch (const std::bad_alloc&) {
        return false;
    }
    gChangesAtCopy = HistoryChanges();
    gPending.invalidate();
    const QString folder = gOwnFolder, old = gCopyName;
    gCopyName = info.file;
    gWriting =
        std::async(std::launch::async, [folder, old, name = info.file, bytes = std::move(bytes), json] {
            std::string reason;
            if (WriteRecoveryFiles(folder, name, bytes.mod, bytes.dance, json, &reason, old))
                return std::string();
            return reason.empty()
                       ? QCoreApplication::translate("Recovery", "書き込みに失敗しました。").toStdString()
                       : reason;
        });
    return true;
}

}  // namespace

QString RecoveryRoot() {
    // The editor's application name is its window class, so the folder is
    // named after the program.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kavelin/recovery");
}

QString OwnRecoveryFolder() { return gOwnFolder; }

void StartRecovery() {
    gIntervalMs = qint64(RecoveryIntervalSeconds()) * 1000;
    gChangesAtCopy = HistoryChanges();
    gPending.invalidate();
}

void AutosaveTick() {
    // A failed write is tried again after the interval.
    if (gWriting.valid() && !Busy() && !FinishWriting()) {
        gChangesAtCopy = HistoryChanges() - 1;
        gPending.start();
    }
    TellFailure();
    const long long changes = HistoryChanges();
    if (HistoryIsClean()) {
        gChangesAtCopy = changes;
        gPending.invalidate();
        if (!gCopyName.isEmpty()) RemoveOwnCopy();
        return;
    }
    if (changes == gChangesAtCopy) return;
    if (!gPending.isValid()) gPending.start();
    if (changes - gChangesAtCopy < kRecoveryChanges && gPending.elapsed() < gIntervalMs) return;
    if (Busy()) return;
    if (!StartCopy()) {
        gChangesAtCopy = changes - 1;
        gPending.start();
        TellFailure();
    }
}

bool AutosaveNow() {
    if (HistoryIsClean()) return false;
    return StartCopy() && FinishWriting();
}

void EndRecovery() {
    RemoveOwnCopy();
    // The work restored from it was saved or given up by the close.
    DropRestoredCopy();
    if (gOwnLock) {
        gOwnLock->unlock();
        QDir().rmdir(gOwnFolder);
    }
    gOwnLock.reset();
    gOwnFolder.clear();
}

QByteArray RecoveryInfoJson(const RecoveryInfo& info) {
    QJsonObject o;
    o.insert(QStringLiteral("original"), info.original);
    o.insert(QStringLiteral("name"), info.name);
    o.insert(QStringLiteral("file"), info.file);
    o.insert(QStringLiteral("time"), info.time.toUTC().toString(Qt::ISODateWithMs));
    return QJsonDocument(o).toJson();
}

std::optional<RecoveryInfo> ReadRecoveryInfo(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.isSymLink() || fi.size() > kRecoveryInfoMaxBytes) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.read(kRecoveryInfoMaxBytes + 1);
    if (bytes.size() > kRecoveryInfoMaxBytes) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    RecoveryInfo info;
    info.original = o.value(QStringLiteral("original")).toString();
    info.name = o.value(QStringLiteral("name")).toString();
    info.file = o.value(QStringLiteral("file")).toString();
    info.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    // The copy lies in the folder itself; an original is absolute.
    if (info.file.isEmpty() || info.file.contains(QLatin1Char('/')) ||
        info.file.startsWith(QLatin1Char('.')) || !info.time.isValid())
        return std::nullopt;
    if (!info.original.isEmpty() && !QDir::isAbsolutePath(info.original)) return std::nullopt;
    return info;
}

bool WriteRecoveryFiles(const QString& folder, const QString& modName, const std::string& mod,
                        const std::optional<std::string>& dance, const QByteArray& info, std::string* reason,
                        const QString& replaced) {
    const std::string modLocal = QStringToLocal(folder + QLatin1Char('/') + modName);
    const std::string danceLocal = CompanionPathFor(modLocal);
    const std::string infoLocal = QStringToLocal(folder + QLatin1Char('/') + kInfoName);
    // As a save: both files are flushed before either replaces its old copy,
    // the companion first, so that a copy cut short between the two is a new
    // companion beside an old .mod, which its check names.
    PreparedFile danceFile, modFile, infoFile;
    if (dance && !danceFile.Prepare(danceLocal, *dance, reason)) return false;
    if (!modFile.Prepare(modLocal, mod, reason)) return false;
    if (dance && !danceFile.Commit(reason)) return false;
    if (!modFile.Commit(reason)) return false;
    // An old companion the copy no longer has goes after the new .mod is in
    // place: until then it still names the old one.
    if (!dance) QFile::remove(LocalToQString(danceLocal.c_str()));
    if (!infoFile.Prepare(infoLocal, info.toStdString(), reason) || !infoFile.Commit(reason)) return false;
    // The copy under an earlier name goes once the info file names the new
    // one: the folder always holds the copy its info file names.
    if (!replaced.isEmpty() && replaced != modName) {
        const QString earlier = folder + QLatin1Char('/') + replaced;
        QFile::remove(earlier);
        QFile::remove(LocalToQString(CompanionPathFor(QStringToLocal(earlier)).c_str()));
    }
    return true;
}

bool OfferRecovery() {
    struct Left {
        QString folder;
        RecoveryInfo info;
        std::unique_ptr<QLockFile> lock;
    };
    std::vector<Left> left;
    QDir root(RecoveryRoot());
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = root.filePath(entry);
        if (folder == gOwnFolder) continue;
        auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + kLockName);
        // Only an editor that is gone lets go of its lock, however old it is.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) continue;
        const std::optional<RecoveryInfo> info = ReadRecoveryInfo(folder + QLatin1Char('/') + kInfoName);
        const QFileInfo copy(folder + QLatin1Char('/') + (info ? info->file : QString()));
        // No copy was ever finished there, or the original was saved since.
        if (!info || !copy.isFile() ||
            (!info->original.isEmpty() && QFileInfo::exists(info->original) &&
             QFileInfo(info->original).lastModified() >= info->time)) {
            RemoveFolder(folder, lock.get());
            continue;
        }
        left.push_back({folder, *info, std::move(lock)});
    }
    std::sort(left.begin(), left.end(),
              [](const Left& a, const Left& b) { return a.info.time > b.info.time; });
    for (Left& l : left) {
        QString text =
            QCoreApplication::translate("Recovery",
                                        "前回保存されていない変更があります。復元しますか？\n%1（%2）")
                .arg(l.info.name, l.info.time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
        if (!l.info.original.isEmpty()) text += QLatin1Char('\n') + l.info.original;
        const int answer = MessageBoxA(text, QCoreApplication::translate("Recovery", "復元"), MB_RECOVER);
        if (answer == IDNO) {
            RemoveFolder(l.folder, l.lock.get());
            continue;
        }
        if (answer != IDYES) return false;
        if (!OpenRecoveredCopy(&Cha, l.folder + QLatin1Char('/') + l.info.file, l.info.original))
            return false;
        // The work is this editor's now: the old copy goes once its own copy
        // is written. Until then (a full disk is often why the editor
        // stopped) the old one stays, held while this editor runs.
        gLastFailure.clear();
        if (AutosaveNow()) {
            RemoveFolder(l.folder, l.lock.get());
            return true;
        }
        gRestoredFolder = l.folder;
        gRestoredLock = std::move(l.lock);
        // Told here, once; the copy is tried again after the interval.
        gUntold.clear();
        gFailureTold = true;
        gChangesAtCopy = HistoryChanges() - 1;
        gPending.start();
        const QString why = gLastFailure.isEmpty()
                                ? QCoreApplication::translate("Recovery", "書き込みに失敗しました。")
                                : gLastFailure;
        MessageBoxA(QCoreApplication::translate("Recovery",
                                                "復元した内容のコピーを保存できませんでした。\n%1\n"
                                                "前回のコピーは消さずに残してあります: %2")
                        .arg(why, l.folder),
                    QCoreApplication::translate("Recovery", "復元"), MB_OK);
        return true;
    }
    return false;
}
