// A PulseAudio server of a test's own, with a null sink whose monitor a test
// records (parec -d kavtest.monitor): sound without a sound card.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <string>
#include <sys/prctl.h>

// PulseAudio of the test's own, in a folder of its own, with a null sink
// "kavtest" and a socket without authentication. It ends with the test, and
// with the test program should that die first.
class SoundServer {
public:
    // Starts it and waits (at most 10 s) until it answers; false with the
    // reason when it cannot.
    bool Start(std::string* why) {
        if (!dir_.isValid()) return *why = "no temporary folder", false;
        address_ = QStringLiteral("unix:") + dir_.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
            env.insert(QString::fromLatin1(name), dir_.path());
        env.remove(QStringLiteral("PULSE_SERVER"));
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        server_.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("--system=false"), QStringLiteral("--use-pid-file=no"),
             QStringLiteral("--log-level=error"), QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=kavtest"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") +
                 dir_.filePath(QStringLiteral("native"))});
        if (!server_.waitForStarted(5000))
            return *why =
                       "PulseAudio could not be started (" + server_.errorString().toStdString() +
                       "); make test installs it (pulseaudio, pulseaudio-utils in deps/debian-packages.txt)",
                   false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (server_.state() != QProcess::Running)
                return *why = "PulseAudio ended at once, exit code " + std::to_string(server_.exitCode()),
                       false;
            QProcess info;
            info.start(QStringLiteral("pactl"),
                       {QStringLiteral("--server=") + address_, QStringLiteral("info")});
            if (!info.waitForStarted(5000))
                return *why = "pactl could not be started: install pulseaudio-utils", false;
            if (info.waitForFinished(5000) && info.exitCode() == 0) {
                // A null sink that nothing plays to sleeps for up to a second
                // between its turns and would take that long to start on a new
                // stream; a quiet stream asking for low latency keeps it
                // turning as a sound card does.
                keeper_.setProcessEnvironment(env);
                keeper_.setStandardInputFile(QStringLiteral("/dev/zero"));
                keeper_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
                keeper_.start(QStringLiteral("pacat"),
                              {QStringLiteral("--server=") + address_, QStringLiteral("--latency-msec=10"),
                               QStringLiteral("--raw")});
                if (!keeper_.waitForStarted(5000)) return *why = "pacat could not be started", false;
                return true;
            }
            QThread::msleep(100);
        }
        return *why = "PulseAudio did not answer within 10 s at " + address_.toStdString(), false;
    }
    ~SoundServer() {
        for (QProcess* p : {&keeper_, &server_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
        }
    }
    const QString& address() const { return address_; }
    // Stops the server where it stands, or lets it go on: a server that does
    // not answer for a while, as one waking a suspended device.
    void Pause(bool paused) { ::kill(pid_t(server_.processId()), paused ? SIGSTOP : SIGCONT); }

private:
    QTemporaryDir dir_;
    QString address_;
    QProcess server_;
    QProcess keeper_;
};
