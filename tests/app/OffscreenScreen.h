#pragma once

// A child run of a test program on an offscreen screen of a given size.
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

namespace apptest {

// The platform (for "-platform" or QT_QPA_PLATFORM) of the screen, whose description is
// written into the folder as "<name>.json"; empty when it cannot be written.
inline QString OffscreenScreenPlatform(const QString& folder, const QString& name, QSize size) {
    const QString config = folder + QLatin1Char('/') + name + QStringLiteral(".json");
    const bool written = testsupport::WriteBytes(
        config, QStringLiteral("{\"screens\": [{\"name\": \"%1\", \"x\": 0, \"y\": 0, \"width\": %2, "
                               "\"height\": %3, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                    .arg(name)
                    .arg(size.width())
                    .arg(size.height())
                    .toUtf8());
    return written ? QStringLiteral("offscreen:configfile=") + config : QString();
}

// Runs the one test of the filter in a child of this program on an offscreen screen of the
// size, with the variable set to "1" so that the child knows it is the child; fails when the
// child's test did not pass.
inline void RunTestOnScreen(const QString& filter, QSize size, const char* variable) {
    testsupport::TempFolder folder;
    const QString platform = OffscreenScreenPlatform(folder.path(), QStringLiteral("screen"), size);
    ASSERT_FALSE(platform.isEmpty());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument wins over the offscreen platform the test main sets.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("-platform"), platform});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace apptest
