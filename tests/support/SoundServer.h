#pragma once

// A PulseAudio daemon with a null sink in a temporary folder, and a child process of the
// running test executable pointed at it: Qt Multimedia connects to the sound server once per
// process, so the playing cases run in the child and the parent checks its result.
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace testsupport {

struct SoundServerChild {
    bool serverMissing = false;
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs the executable's tests of the filter with childVariable set, against a fresh server.
inline SoundServerChild RunAgainstSoundServer(const char* childVariable, const QString& filter) {
    SoundServerChild result;
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (daemon.isEmpty()) {
        result.serverMissing = true;
        return result;
    }
    TempFolder folder;
    const QString socket = folder.file("native");
    QFile config(folder.file("server.pa"));
    if (!config.open(QIODevice::WriteOnly))
        return result;
    config.write("load-module module-null-sink sink_name=silence\n"
                 "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                 socket.toUtf8() + "\nset-default-sink silence\n");
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    QProcess server;
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(daemon, {"-n", "-F", config.fileName(), "--daemonize=no", "--exit-idle-time=-1",
                          "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr"});
    if (!server.waitForStarted(5000))
        return result;
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(socket) && !deadline.hasExpired() && server.state() == QProcess::Running)
        QThread::msleep(20);
    if (!QFile::exists(socket)) {
        result.output = server.readAll();
        server.kill();
        server.waitForFinished(5000);
        return result;
    }

    QProcess child;
    QProcessEnvironment childEnv = QProcessEnvironment::systemEnvironment();
    childEnv.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    childEnv.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    child.setProcessEnvironment(childEnv);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (child.waitForStarted(5000)) {
        result.finished = child.waitForFinished(120000);
        result.output = child.readAll();
        if (!result.finished) {
            child.kill();
            child.waitForFinished(5000);
        }
        result.exitCode = child.exitCode();
    }
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    return result;
}

} // namespace testsupport
