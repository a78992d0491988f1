// Directories and stored paths (see paths.h).
#include "paths.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <unistd.h>

#include "sjis.h"

char CurrentPath[kPathSize];
char FileName[255];
char FullFileName[255];

void RememberStartDirectory() {
    const std::string dir = QStringToLocal(QDir::currentPath());
    std::memset(CurrentPath, 0, sizeof CurrentPath);
    std::strncpy(CurrentPath, dir.c_str(), sizeof CurrentPath - 1);
}

bool SetCurrentDirectoryA(const char* path) { return path && *path && ::chdir(path) == 0; }

void CharLowerA(char* s) {
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z') *s = char(*s - 'A' + 'a');
}

PathParts SplitPath(const QString& path) {
    const QFileInfo info(path);
    return {info.absoluteFilePath(), info.fileName(), info.absolutePath()};
}

QString LocalToQString(const char* name) { return QFile::decodeName(name); }

std::string QStringToLocal(const QString& name) {
    const QByteArray b = QFile::encodeName(name);
    return std::string(b.constData(), size_t(b.size()));
}

namespace {

QString ConvertedStoredPath(const char* storedSjis) {
    QString path = SjisToQString(std::string_view(storedSjis, FieldLength(storedSjis, 255)));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// `parts` below `built` (empty: the current directory), each component taken
// as it is when it exists and otherwise matched without regard to letter case
// against what the folder really holds. Empty when a component is not there.
QString MatchCaseBlind(QString built, const QStringList& parts) {
    for (const QString& part : parts) {
        QString next = built.isEmpty() ? part : QDir(built).filePath(part);
        if (!QFileInfo::exists(next)) {
            if (part == QLatin1String(".") || part == QLatin1String("..")) return {};
            const QDir dir(built.isEmpty() ? QStringLiteral(".") : built);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            next.clear();
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    next = built.isEmpty() ? e : QDir(built).filePath(e);
                    break;
                }
            }
            if (next.isEmpty()) return {};
        }
        built = next;
    }
    return built;
}

// The components of a Windows absolute path after its root (the drive, or
// the server of a share: the share itself is kept, as it is often a folder
// copied whole), with "." dropped and ".." taking the one before it away as
// Windows does, so that no trailing part climbs out of the folder it is
// looked for in.
QStringList WindowsPathBelowRoot(const QString& converted) {
    QStringList parts = converted.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty()) parts.removeFirst();
    QStringList kept;
    for (const QString& p : parts) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..")) {
            if (!kept.isEmpty()) kept.removeLast();
            continue;
        }
        kept << p;
    }
    return kept;
}

}  // namespace

QString ResolveStoredPath(const char* storedSjis, const QString& base) {
    QString path = ConvertedStoredPath(storedSjis);
    if (!path.isEmpty() && !base.isEmpty() && !path.startsWith(QLatin1Char('/')))
        path = QDir(base).filePath(path);
    if (path.isEmpty() || QFileInfo::exists(path)) return path;

    // Files written on Windows name their meshes case-blind: match each
    // component against what the folder really holds.
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QString found = MatchCaseBlind(absolute ? QStringLiteral("/") : QString(),
                                         path.split(QLatin1Char('/'), Qt::SkipEmptyParts));
    return !found.isEmpty() && QFileInfo::exists(found) ? found : path;
}

bool IsWindowsAbsolutePath(const QString& path) {
    const auto slash = [&](int i) {
        return path.size() > i && (path[i] == QLatin1Char('/') || path[i] == QLatin1Char('\\'));
    };
    if (path.size() >= 3 && path[0].unicode() < 128 && path[0].isLetter() && path[1] == QLatin1Char(':') &&
        slash(2))
        return true;
    // A share: two separators, then the server's name.
    return slash(0) && slash(1) && path.size() > 2 && !slash(2);
}

StoredPathLookup LookUpStoredPath(const char* storedSjis, const QString& fileFolder, const QString& base) {
    StoredPathLookup r;
    r.path = ResolveStoredPath(storedSjis, base);
    const QString converted = ConvertedStoredPath(storedSjis);
    if (converted.isEmpty() || QFileInfo::exists(r.path)) return r;
    const QString current = base.isEmpty() ? QDir::currentPath() : QDir(base).absolutePath();
    const QString beside = fileFolder.isEmpty() || QDir(fileFolder).absolutePath() == current
                               ? QString()
                               : QDir(fileFolder).absolutePath();

    if (!IsWindowsAbsolutePath(converted)) {
        // Not under the start directory: a file opened from another folder
        // may keep its meshes beside it.
        if (beside.isEmpty() || converted.startsWith(QLatin1Char('/'))) return r;
        const QString found = MatchCaseBlind(beside, converted.split(QLatin1Char('/'), Qt::SkipEmptyParts));
        if (!found.isEmpty() && QFileInfo(found).isFile()) {
            r.path = QDir::cleanPath(found);
            r.besideFile = true;
        }
        return r;
    }

    // The drive or share is not here; the file may be, carried over with the
    // folders it was in. The longest trailing part that names a file wins,
    // under the current directory first, then beside the choreography file.
    const QStringList below = WindowsPathBelowRoot(converted);
    QStringList bases{current};
    if (!beside.isEmpty()) bases << beside;
    for (const QString& base : bases) {
        for (int i = 0; i < below.size(); ++i) {
            const QString found = MatchCaseBlind(base, below.mid(i));
            if (!found.isEmpty() && QFileInfo(found).isFile()) {
                r.path = QDir::cleanPath(found);
                r.byTrailingPart = true;
                return r;
            }
        }
    }
    return r;
}

QString FoundByTrailingPartLine(const char* storedSjis, const QString& found) {
    return QStringLiteral("%1 → %2").arg(
        SjisToQString(std::string_view(storedSjis, FieldLength(storedSjis, 255))), found);
}

bool StoredRelativePath(const char* fromDir, const char* toFile, std::string* out) {
    out->clear();
    auto canonical = [](const QString& p) {
        const QString c = QFileInfo(p).canonicalFilePath();
        return QDir::cleanPath(c.isEmpty() ? QDir(p).absolutePath() : c);
    };
    // The file's folder, so that a file not yet written still gets a path.
    const QFileInfo file(LocalToQString(toFile));
    const QString to = canonical(file.absolutePath()) + QLatin1Char('/') + file.fileName();
    QString rel = QDir(canonical(LocalToQString(fromDir))).relativeFilePath(to);
    if (!rel.startsWith(QLatin1String("../"))) rel.prepend(QLatin1String("./"));
    rel.replace(QLatin1Char('/'), QLatin1Char('\\'));
    std::string sjis;
    if (!QStringToSjis(rel, &sjis) || sjis.size() > 254) return false;
    *out = sjis;
    return true;
}

bool PathExists(const QString& path) { return QFileInfo::exists(path); }

QString CanonicalPath(const QString& path) { return QFileInfo(path).canonicalFilePath(); }
