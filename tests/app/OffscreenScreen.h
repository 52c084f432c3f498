#pragma once

// A child run of a test program on an offscreen screen of a given size.
#include "support/ChildTestRun.h"
#include "support/TestSupport.h"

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

// Runs the one test of the filter in a child of this program (see testsupport::RunTestInChild)
// on an offscreen screen of the size.
inline void RunTestOnScreen(const QString& filter, QSize size, const char* variable) {
    testsupport::TempFolder folder;
    const QString platform = OffscreenScreenPlatform(folder.path(), QStringLiteral("screen"), size);
    ASSERT_FALSE(platform.isEmpty());
    // The argument wins over the offscreen platform the test main sets.
    testsupport::RunTestInChild(filter, variable, {QStringLiteral("-platform"), platform});
}

} // namespace apptest
