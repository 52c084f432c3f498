#pragma once

// A run of one test of this program in a child process of its own, for what a program reads
// once a run (a switch, a screen).
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// Runs the one test of the filter in a child of this program with the arguments, with the
// variable set to "1" so that the child knows it is the child; fails when the child's test did
// not pass. The child's exit status goes to status when given.
inline void RunTestInChild(const QString& filter, const char* variable, const QStringList& arguments = {},
                           int timeoutMs = 60000, QProcess::ExitStatus* status = nullptr) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--gtest_filter=") + filter} + arguments);
    ASSERT_TRUE(child.waitForFinished(timeoutMs));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (status)
        *status = child.exitStatus();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace testsupport
