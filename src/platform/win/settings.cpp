// The editor's settings (see settings.h).
#include "settings.h"

#include <QSettings>

namespace {

// Each call builds a fresh QSettings on the same organisation and application, so every function
// below reads what the last setValue in this process wrote.
QSettings Store() { return QSettings(QStringLiteral("Kavelin"), QStringLiteral("Kavelin")); }
const QString kRecentKey = QStringLiteral("recentFiles");

// The list comes in by value, so the caller's copy is untouched. It is cut from the end, dropping
// the oldest paths, before it is stored.
void Keep(QStringList list) {
    while (list.size() > kRecentFiles) list.removeLast();
    Store().setValue(kRecentKey, list);
}

}  // namespace

QStringList RecentFiles() {
    QStringList list = Store().value(kRecentKey).toStringList();
    // A missing key reads as an empty list. Empty strings are dropped and the list is cut, so
    // blank or surplus stored entries never reach callers.
    list.removeAll(QString());
    while (list.size() > kRecentFiles) list.removeLast();
    return list;
}

void NoteRecentFile(const QString& path) {
    QStringList list = RecentFiles();
    // Removing before prepending keeps each path once. For example, noting c in [a, b, c] gives
    // [c, a, b], not a list with c twice.
    list.removeAll(path);
    list.prepend(path);
    Keep(list);
}

void ForgetRecentFile(const QString& path) {
    QStringList list = RecentFiles();
    list.removeAll(path);
    Keep(list);
}

bool GizmosShown() { return Store().value(QStringLiteral("view/gizmos"), true).toBool(); }

void SetGizmosShown(bool shown) { Store().setValue(QStringLiteral("view/gizmos"), shown); }

int RecoveryIntervalSeconds() {
    bool ok = false;
    const int seconds = Store().value(QStringLiteral("recovery/intervalSeconds")).toInt(&ok);
    // toInt clears ok for a missing key or non-numeric text, so both give the default. A stored 2
    // comes back as kRecoveryIntervalMin (5).
    if (!ok) return kRecoveryIntervalDefault;
    return seconds < kRecoveryIntervalMin ? kRecoveryIntervalMin : seconds;
}

UiLanguage LanguageSetting() {
    const QString v = Store().value(QStringLiteral("view/language")).toString();
    if (v == QLatin1String("ja")) return UiLanguage::Japanese;
    if (v == QLatin1String("en")) return UiLanguage::English;
    return UiLanguage::System;
}

void SetLanguageSetting(UiLanguage language) {
    // Any value besides Japanese and English is stored as "system". LanguageSetting reads that
    // back as System because it matches neither code.
    const char* v = language == UiLanguage::Japanese  ? "ja"
                    : language == UiLanguage::English ? "en"
                                                      : "system";
    Store().setValue(QStringLiteral("view/language"), QString::fromLatin1(v));
}
