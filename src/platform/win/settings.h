// What the editor keeps between runs, in its QSettings (organisation and
// application "Kavelin"): the most recently opened or saved choreography
// files, newest first.
#pragma once

#include <QStringList>

constexpr int kRecentFiles = 5;

QStringList RecentFiles();
// `path` (absolute) to the top of the list, which keeps kRecentFiles.
void NoteRecentFile(const QString& path);
void ForgetRecentFile(const QString& path);
