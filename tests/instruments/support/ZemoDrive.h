#pragma once

#include "instruments/analysers/zemo/Zemo4ProInstrument.h"
#include "support/ScopedMountedVolumes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zemotest {

// A file of one byte, with its folders.
inline void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

// A Zemo4 Pro connected to a removable volume that is the test's own temporary folder.
class ZemoDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_volumes.Add(m_temp.path(), QStringLiteral("Zemo4_T"), true);
        ASSERT_TRUE(m_zemo4.Connect());
    }
    QString KindFolder(const QString& kind, const QString& name) const {
        return m_temp.path() + u'/' + kind + u'/' + name;
    }

    testsupport::TempFolder m_temp;
    testsupport::ScopedMountedVolumes m_volumes;
    CZemo4ProInstrument m_zemo4;
};

} // namespace zemotest
