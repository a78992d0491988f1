// A program run by a test in a locale of its choosing: every locale variable
// of the test's own environment removed, then those given ("LANG=en_US.UTF-8")
// set; no display, and a settings folder of its own, so that neither the
// desktop nor a language chosen in the editor decides. It starts in `folder`
// when one is given.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

struct LocaleRun {
    int code = -1;  // -1: it did not finish or did not exit normally
    QString out, err;
};

inline LocaleRun RunInLocale(const QString& program, const QStringList& args, const QStringList& locale,
                             const QString& folder = QString()) {
    static QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& kv : locale)
        env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.start(program, args);
    LocaleRun r;
    if (!p.waitForFinished(60000)) return r;
    if (p.exitStatus() == QProcess::NormalExit) r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
