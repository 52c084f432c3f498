// The database window on real database files: its caption and kind, the frame's ribbon as its
// focus changes it, the Online tab on close, and the database closed when the window goes.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "database/DbXmlBlobs.h"
#include "database/sqlite/DB_SQLite.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

std::unique_ptr<DB_SQLite> MakeDatabase(const QTemporaryDir& dir, const QString& name, bool online) {
    std::unique_ptr<DB_SQLite> db(
        DB_SQLite::CreateDatabaseAt(name, dir.filePath(name + QStringLiteral(".vxb"))));
    if (!db)
        return nullptr;
    int code = 0;
    if (!db->Connect(&code, nullptr))
        return nullptr;
    if (online)
        db->SetOnlineDatabase(1);
    return db;
}

} // namespace

TEST(DbChildTest, FocusListsTemplatesAndShowsOnlineAndCloseHidesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int32_t& displayOnline = g_UserGlobalSettings.DisplayOnlineTab;
    const int32_t saved = displayOnline;
    displayOnline = 1;

    std::unique_ptr<DB_SQLite> online = MakeDatabase(dir, QStringLiteral("Plant"), true);
    ASSERT_NE(online, nullptr);
    for (const char* name : {"First", "Second", "Third"}) {
        auto* tmpl = new Protocol;
        tmpl->m_Name = QString::fromLatin1(name);
        ASSERT_TRUE(online->StoreTabTemplate(tmpl));
    }

    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    frame.resize(1000, 800);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    FrameRibbonPointers& p = frame.GetRibbonPointers();
    ASSERT_NE(p.templates, nullptr);
    EXPECT_FALSE(p.online->IsVisible());

    auto* child = new CDBChild(online.get());
    ASSERT_TRUE(frame.AddDatabaseWindow(child));
    EXPECT_EQ(child->windowTitle(), QStringLiteral("Plant"));
    EXPECT_TRUE(child->isMaximized());
    EXPECT_EQ(child->GetWindowKind(), 1);
    EXPECT_EQ(frame.FindDbChild(online.get()), child);
    EXPECT_TRUE(frame.IsActiveDatabaseOnline());

    ASSERT_EQ(p.templates->GetSubItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.templates->GetSubItem(i)->GetID(), uint32_t(33452 + i));
    EXPECT_EQ(p.templates->GetSubItem(2)->GetText(), QStringLiteral("Third"));
    EXPECT_TRUE(p.online->IsVisible());

    // An offline window on top hides the tab; back on the online one it shows again.
    std::unique_ptr<DB_SQLite> offline = MakeDatabase(dir, QStringLiteral("Office"), false);
    ASSERT_NE(offline, nullptr);
    auto* second = new CDBChild(offline.get());
    ASSERT_TRUE(frame.AddDatabaseWindow(second, false));
    EXPECT_FALSE(frame.IsActiveDatabaseOnline());
    EXPECT_FALSE(p.online->IsVisible());
    EXPECT_EQ(p.templates->GetSubItemCount(), 0);
    frame.MDIActivate(child);
    EXPECT_TRUE(p.online->IsVisible());

    // Closing the offline one keeps the tab while the online one stays open.
    second->close();
    EXPECT_TRUE(p.online->IsVisible());
    child->close();
    EXPECT_FALSE(p.online->IsVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.CountMdiChildren(), 0);

    // The database was closed with its window: another process takes the file exclusively.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {dir.filePath(QStringLiteral("Plant.vxb")), QStringLiteral("BEGIN EXCLUSIVE; COMMIT;")});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    displayOnline = saved;
}

TEST(DbChildTest, WindowWithoutDatabaseDoesNothingOnFocus) {
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    FrameRibbonPointers& p = frame.GetRibbonPointers();
    p.templates->AddSubItem(std::make_unique<platform::ui::RibbonElement>(
        platform::ui::RibbonElementKind::Button, 33452, QStringLiteral("kept")));
    CDBChild child;
    child.OnSetFocus();
    EXPECT_EQ(child.IsOnlineDb(), 0);
    EXPECT_EQ(p.templates->GetSubItemCount(), 1);
}
