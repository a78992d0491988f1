// Recovery copies of unsaved work. While the document has unsaved changes the
// editor keeps a copy of it (the .mod and its companion as a save would write
// them, under the document's name) in a folder of its own below
// RecoveryRoot(), every RecoveryIntervalSeconds() and after every
// kRecoveryChanges changes. The folder holds a lock for as long as the editor
// runs, and an info file (info.json) naming the original file, the time of
// the copy and the document's name. A clean end, and the document saved or
// back to its saved state, remove the copy. At the next start a copy whose
// editor is gone and that is newer than its original is offered back.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>

// Changes after which a copy is written without waiting for the interval.
constexpr long long kRecoveryChanges = 50;
// The info file is small; a bigger one is not ours.
constexpr qint64 kRecoveryInfoMaxBytes = 64 * 1024;

// `<data folder>/recovery`: every editor's copy folder is in it.
QString RecoveryRoot();
// This editor's copy folder (made with the first copy); empty before.
QString OwnRecoveryFolder();

// Reads the interval from the settings; call once at start.
void StartRecovery();
// Between frames: writes a copy when one is due, removes it when the
// document is as saved. The file writing runs on a thread of its own.
void AutosaveTick();
// Writes a copy of the document now (if it has unsaved changes) and waits
// for it. False when none could be written.
bool AutosaveNow();
// The editor ends cleanly: its copy folder and lock go.
void EndRecovery();

// At start, after the window shows: asks about each copy left by an editor
// that is gone, newest first, until one is restored or put off ("あとで").
// True when a copy became the document.
bool OfferRecovery();

// One copy folder's info file.
struct RecoveryInfo {
    QString original;  // absolute; empty for a file never saved
    QString name;      // the document's name as the title shows it
    QString file;      // the copy's .mod in the folder
    QDateTime time;    // when the copy was written (UTC)
};
QByteArray RecoveryInfoJson(const RecoveryInfo& info);
// Reads the info file at `path` (a regular file of at most
// kRecoveryInfoMaxBytes); none when it is missing, too big or not ours.
std::optional<RecoveryInfo> ReadRecoveryInfo(const QString& path);

// Writes one copy into `folder`: `<mod name>`, its companion beside it (or
// none: an old one goes) and the info file last; then the files of the copy
// it replaces under another .mod name `replaced` (empty: none) go. False with
// *reason. Killed at any moment, it leaves an info file naming a copy that is
// there, whose companion is its own or one its check tells apart.
bool WriteRecoveryFiles(const QString& folder, const QString& modName, const std::string& mod,
                        const std::optional<std::string>& dance, const QByteArray& info, std::string* reason,
                        const QString& replaced = QString());
