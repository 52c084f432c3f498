#pragma once

// The sample plant the build installs, copied into a folder of the test and opened in a
// database window of a shown 1024 x 768 main frame, the built-in accounts loaded and off.
#include "TreeTestSupport.h"

#include "core/ProgramFolders.h"
#include "graphs/tabs/GraphWindowFactory.h"

#include <QStringList>

namespace sampleplant {

// The item at the path of names below the item, or null.
inline I_TreeItem* FindByPath(I_TreeItem* item, const QStringList& names) {
    for (const QString& name : names) {
        I_TreeItem* next = nullptr;
        for (uint64_t i = 0; item && i < item->GetChildCount() && !next; ++i)
            if (I_TreeItem* child = item->GetChild(i); child && child->GetName() == name)
                next = child;
        item = next;
    }
    return item;
}

using treetest::FindByName;

class SamplePlantWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool colours = [] {
            g_FixedGdiSet.Init();
            return true;
        }();
        (void)colours;
        RegisterGraphWindowClasses();
        BeforeWindow();
        const QString path = m_folder.file(QStringLiteral("Orvex.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        m_db = treetest::TreePlant::Open(path);
        ASSERT_TRUE(m_db && m_db->GetTreeRoot());
        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(m_folder.path()));
        g_UserAccounts.SetAccountsOn(false);
        ASSERT_TRUE(m_frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame.resize(1024, 768);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        BeforeChild();
        m_child = new CDBChild(m_db.get());
        ASSERT_TRUE(m_frame.AddDatabaseWindow(m_child));
        m_tree = m_child->GetTree();
        ASSERT_NE(m_tree, nullptr);
    }
    void TearDown() override {
        m_frame.SetViewModes(false, false);
        if (m_child)
            treetest::CloseDiscardingPages(m_child);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_UserAccounts = CUserAccounts();
    }
    // Hooks of a test: before the database is opened, and before its window is made.
    virtual void BeforeWindow() {}
    virtual void BeforeChild() {}

    // Put back after the frame's end, which saves the settings as they are then.
    testsupport::ScopedFileRestore m_keptIni{GetCfgIniPath()};
    testsupport::TempFolder m_folder;
    std::unique_ptr<DB_SQLite> m_db;
    CMainFrame m_frame;
    CDBChild* m_child = nullptr;
    CDBTree* m_tree = nullptr;
};

// The sample plant at a first start (no cfg.ini: the default settings, fonts and colours, none
// of which outlive the test) with the ribbon's "Preview" check box ticked.
class SamplePlantPreviewTest : public SamplePlantWindowTest {
protected:
    static constexpr uint32_t kPreviewCheckBox = 33159;

    void BeforeWindow() override {
        QFile::remove(GetCfgIniPath());
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        g_GraphStyleSet.Load();
    }
    void BeforeChild() override { m_frame.SetViewModes(false, false); }
    void SetUp() override {
        m_keptFile = std::make_unique<testsupport::ScopedFileRestore>(GetCfgIniPath());
        m_keptSettings = g_UserGlobalSettings;
        m_keptStyle = g_GraphStyleSet;
        SamplePlantWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The check box's command as it reaches the window.
        ASSERT_TRUE(m_child->RunCmdHandler(kPreviewCheckBox, 0));
        ASSERT_TRUE(m_frame.GetViewModes()[0]);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        SamplePlantWindowTest::TearDown();
        g_UserGlobalSettings = m_keptSettings;
        g_GraphStyleSet = m_keptStyle;
        m_keptFile.reset();
    }

    std::unique_ptr<testsupport::ScopedFileRestore> m_keptFile;
    cUserGlobalSettings m_keptSettings;
    CGraphStyleSet m_keptStyle;
};

} // namespace sampleplant
