// The frame's Settings command on a built frame with database windows on real databases, one
// of them view-only: what it asks of each window after OK, the "New" menu, the ribbon's
// tooltips and the favourites message, and nothing after Cancel.
#include "FrameTestSupport.h"
#include "SettingsDlgTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/ui/App.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"

#include <memory>

using namespace platform::ui;
using namespace settingstest;

namespace {

class InProcessApp : public App {};

// A database window that counts the services the command calls.
class CountingDbChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    void UpdateAllGraphs(int reload, int keepCursor) override {
        ++graphs;
        graphFlags = {reload, keepCursor};
    }
    void InvalidateTree(bool force) override { forcedTree += force ? 1 : 0; }
    void RefreshDataList() override { ++dataList; }
    void UpdateTabSeverityIcons() override { ++severityIcons; }
    bool RebuildGraphTabs() override {
        ++rebuilt;
        return rebuildAnswer;
    }
    int graphs = 0;
    std::pair<int, int> graphFlags{-1, -1};
    int forcedTree = 0;
    int dataList = 0;
    int severityIcons = 0;
    int rebuilt = 0;
    bool rebuildAnswer = false;
};

// A database that answers view-only, as one whose collection runs elsewhere.
class ViewOnlySQLite : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    bool IsViewOnly() override { return true; }
};

// The frame with the favourites message counted.
class CountingFrame : public CMainFrame {
public:
    int favourites = 0;

protected:
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == WM_APPLY_FAVOURITES_TAB)
            ++favourites;
        return CMainFrame::DefWindowProc(message, wParam, lParam);
    }
};

void Pick(ISettingsDlg* page, const QString& label, const QString& option) {
    Choose(page->m_pGrid, page->FindRow<IPropertyItem>(label), option);
}

void Enter(ISettingsDlg* page, const QString& label, const QString& text) {
    Type(page->m_pGrid, page->FindRow<IPropertyItem>(label), text);
}

// The other answer of a yes/no row.
void Flip(ISettingsDlg* page, const QString& label) {
    auto* row = page->FindRow<CComboTextDataProperty>(label);
    Choose(page->m_pGrid, row, row->GetValue() == 1 ? "No" : "Yes");
}

struct Fixture {
    SettingsFolder settings;
    testsupport::TempFolder dbFolder;
    std::vector<std::unique_ptr<I_Db>> databases;
    CountingFrame frame;
    CountingDbChild* writable = nullptr;
    CountingDbChild* viewOnly = nullptr;
    Fixture() {
        EXPECT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1200, 700);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        writable = Add(QStringLiteral("plant"), false);
        viewOnly = Add(QStringLiteral("archive"), true);
    }
    CountingDbChild* Add(const QString& name, bool readOnly) {
        databases.push_back(frametest::OpenNewDatabase(dbFolder.path(), name, false));
        if (readOnly) {
            // The same file again, opened by its name.
            databases.back().reset();
            auto db = std::make_unique<ViewOnlySQLite>(name, nullptr);
            db->SetFilePath(dbFolder.path() + QLatin1Char('/') + name + ".vxb");
            int code = 0;
            EXPECT_TRUE(db->Connect(&code, nullptr));
            databases.back() = std::move(db);
        }
        auto* child = new CountingDbChild(databases.back().get());
        EXPECT_TRUE(frame.AddDatabaseWindow(child, false));
        return child;
    }
    // Runs the command; the action edits rows of the General page, then OK or Cancel.
    void Settings(const std::function<void(ISettingsDlg*)>& edit, bool ok = true) {
        modaltest::WhenModal([&](QWidget* modal) {
            auto* dlg = dynamic_cast<GlobalSettingsDlg*>(modal);
            ASSERT_NE(dlg, nullptr);
            edit(ShowPage(*dlg, SettingsPageId::General));
            Button(dlg, ok ? 1459 : 1460)->click();
        });
        frame.GetRouter().Dispatch(CMainFrame::ID_PROGRAM_SETTINGS);
        Settle();
    }
};

} // namespace

TEST(FrameSettingsCommandTest, WindowServicesAfterOk) {
    InProcessApp app;
    Fixture f;
    ASSERT_TRUE(f.viewOnly->GetDb()->IsViewOnly());

    // An unchanged preview count: the graphs are updated, no tabs rebuilt.
    f.Settings([](ISettingsDlg*) {});
    EXPECT_EQ(f.writable->rebuilt, 0);
    EXPECT_EQ(f.writable->graphs, 1);
    EXPECT_EQ(f.writable->graphFlags, std::make_pair(1, 1));
    EXPECT_EQ(f.writable->forcedTree, 1);
    EXPECT_EQ(f.writable->dataList, 1);
    EXPECT_EQ(f.viewOnly->graphs + f.viewOnly->forcedTree + f.viewOnly->dataList + f.viewOnly->rebuilt, 0);
    EXPECT_EQ(f.frame.favourites, 0);

    // A changed preview count: the tabs rebuilt, the graphs updated only when that failed.
    for (const bool answer : {false, true}) {
        f.writable->rebuildAnswer = answer;
        const int graphs = f.writable->graphs;
        const int32_t next = g_UserGlobalSettings.MaxPrevGrphCnt == 30 ? 40 : 30;
        f.Settings([&](ISettingsDlg* page) {
            Enter(page, "Maximum Count of Preview Graphs", QString::number(next));
        });
        EXPECT_EQ(g_UserGlobalSettings.MaxPrevGrphCnt, next);
        EXPECT_EQ(f.writable->graphs, graphs + (answer ? 0 : 1)) << answer;
    }
    EXPECT_EQ(f.writable->rebuilt, 2);
    EXPECT_EQ(f.viewOnly->rebuilt, 0);

    // A changed evaluation type on databases without a loaded tree: nothing to evaluate.
    const int32_t evalType = g_UserGlobalSettings.AlarmEvalType;
    f.Settings([](ISettingsDlg* page) { Pick(page, "Alarm Evaluation from", "Last Reading Only"); });
    EXPECT_NE(g_UserGlobalSettings.AlarmEvalType, evalType);
    EXPECT_EQ(f.writable->severityIcons, 0);
    EXPECT_EQ(f.viewOnly->severityIcons, 0);

    // Cancel: nothing.
    const int graphs = f.writable->graphs;
    f.Settings([](ISettingsDlg* page) { Enter(page, "Maximum Count of Preview Graphs", "77"); }, false);
    EXPECT_EQ(f.writable->graphs, graphs);
    EXPECT_EQ(f.writable->rebuilt, 2);
}

TEST(FrameSettingsCommandTest, NewMenuTooltipsAndFavourites) {
    InProcessApp app;
    Fixture f;
    RibbonElement* newDb = f.frame.GetRibbonBar()->FindByID(CMainFrame::ID_NEW_DB);
    ASSERT_NE(newDb, nullptr);
    auto mark = [&] {
        newDb->AddSubItem(
            std::make_unique<RibbonElement>(RibbonElementKind::Button, 1u, QStringLiteral("mark"), 0));
    };

    mark();
    ASSERT_EQ(g_UserGlobalSettings.MenuToolTip, 0);
    f.Settings([](ISettingsDlg*) {});
    EXPECT_EQ(newDb->GetSubItemCount(), 1) << "an unchanged back-end switch keeps the menu";
    EXPECT_FALSE(f.frame.GetRibbonBar()->AreToolTipsEnabled());
    f.Settings([](ISettingsDlg* page) {
        Flip(page, "Allow MS SQL Server");
        Pick(page, "Disp. Tooltips in the Main Menu", "Yes");
    });
    EXPECT_EQ(newDb->GetSubItemCount(), 0) << "the menu was built again";
    EXPECT_TRUE(f.frame.GetRibbonBar()->AreToolTipsEnabled());

    // Each favourites setting counts; Cancel posts nothing.
    f.Settings([](ISettingsDlg* page) { Enter(page, "Custom Fav Tab Name", "Other"); }, false);
    EXPECT_EQ(f.frame.favourites, 0);
    f.Settings([](ISettingsDlg* page) { Enter(page, "Custom Fav Tab Name", "Mine"); });
    EXPECT_EQ(g_UserGlobalSettings.ShowFavName, "Mine");
    EXPECT_EQ(f.frame.favourites, 1);
    f.Settings([](ISettingsDlg* page) { Pick(page, "Fav Tab Position", "Last"); });
    EXPECT_EQ(f.frame.favourites, 2);
    f.Settings([](ISettingsDlg* page) { Flip(page, "Show Fav Tab"); });
    EXPECT_EQ(f.frame.favourites, 3);
}
