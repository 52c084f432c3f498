#pragma once

// A copy of the sample database the build made, opened as the program opens it, with its items
// found by their paths of names. A source that includes this needs ORVEX_INSTALL_ROOT.
#include "controls/GraphStyleSet.h"
#include "database/sqlite/DB_SQLite.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "tests/graphs/GraphDataFixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace sampleplant_test {

class SamplePlantDb : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedStyle = g_GraphStyleSet;
        m_Path = m_Dir.file(QStringLiteral("sample.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), m_Path));
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Orvex"), &m_Sink);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    }
    void TearDown() override {
        if (m_Db) {
            m_Db->StopCloudWorker();
            m_Db->CloseDatabase();
        }
        g_GraphStyleSet = m_SavedStyle;
    }
    // An item by its path of names below the root.
    I_DB_TreeItem* Item(std::initializer_list<QString> path) const {
        I_TreeItem* item = m_Db->GetTreeRoot();
        for (const QString& name : path) {
            I_TreeItem* found = nullptr;
            for (uint64_t i = 0; item && i < item->GetChildCount(); ++i)
                if (I_DB_TreeItem* child = item->GetChild(i) ? item->GetChild(i)->AsDbItem() : nullptr)
                    if (child->GetName() == name)
                        found = child;
            item = found;
        }
        return item ? item->AsDbItem() : nullptr;
    }

    testsupport::TempFolder m_Dir;
    QString m_Path;
    graphtest::NullDbSink m_Sink;
    std::unique_ptr<DB_SQLite> m_Db;
    CGraphStyleSet m_SavedStyle;
};

// The same with the program's settings of a first start (which record a window opens on, the
// waterfalls' angle and overlap), put back afterwards.
class SamplePlantDbFirstStart : public SamplePlantDb {
protected:
    void SetUp() override {
        m_Kept = g_UserGlobalSettings;
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        SamplePlantDb::SetUp();
    }
    void TearDown() override {
        SamplePlantDb::TearDown();
        g_UserGlobalSettings = m_Kept;
    }
    cUserGlobalSettings m_Kept;
};

} // namespace sampleplant_test
