// What the editor keeps between runs, in its QSettings (organisation and
// application "Kavelin"): the most recently opened or saved choreography
// files, newest first, and how often a recovery copy of unsaved work is kept.
#pragma once

#include <QStringList>

constexpr int kRecentFiles = 5;

QStringList RecentFiles();
// `path` (absolute) to the top of the list, which keeps kRecentFiles.
void NoteRecentFile(const QString& path);
void ForgetRecentFile(const QString& path);

// Seconds between recovery copies while there are unsaved changes
// (`recovery/intervalSeconds`): kRecoveryIntervalDefault when unset or not a
// number, never less than kRecoveryIntervalMin.
constexpr int kRecoveryIntervalDefault = 120;
constexpr int kRecoveryIntervalMin = 5;
int RecoveryIntervalSeconds();

// Whether the view shows the selected part's rings and arrows
// (`view/gizmos`; shown when unset).
bool GizmosShown();
void SetGizmosShown(bool shown);

// The language of the editor's texts (`view/language`: "ja", "en", or
// "system" when unset or unknown), chosen in "表示" → "言語" and taking effect
// at the next start.
enum class UiLanguage { System, Japanese, English };
UiLanguage LanguageSetting();
void SetLanguageSetting(UiLanguage language);
