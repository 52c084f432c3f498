// The frame's Settings command on a built frame with database windows on real databases, one
// of them view-only: what it asks of each window after OK, the "New" menu, the ribbon's
// tooltips and the favourites message, and nothing after Cancel.
#include "FrameTestSupport.h"
#include "SettingsDlgTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "core/ProgramTime.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/alarms/SubtreeEvaluation.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/App.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"
#include "tests/model/CellTestSupport.h"

#include <QProcess>

#include <memory>

using namespace platform::ui;
using namespace settingstest;

namespace {

class FrameSettingsCommandInProcessApp : public App {};

// A database window that counts the services the command calls.
class FrameSettingsCommandCountingDbChild : public CDBChild {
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

void FrameSettingsCommandEnter(ISettingsDlg* page, const QString& label, const QString& text) {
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
    FrameSettingsCommandCountingDbChild* writable = nullptr;
    FrameSettingsCommandCountingDbChild* viewOnly = nullptr;
    Fixture() {
        EXPECT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1200, 700);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        writable = Add(QStringLiteral("plant"), false);
        viewOnly = Add(QStringLiteral("archive"), true);
    }
    FrameSettingsCommandCountingDbChild* Add(const QString& name, bool readOnly) {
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
        auto* child = new FrameSettingsCommandCountingDbChild(databases.back().get());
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

// Loads the database's tree and adds Fan \ Bearing \ Overall under its root: a cell whose two
// readings, both after its (never given) confirmation, are over its limit and then normal. The
// most severe since the confirmation is the limit's level, the last reading alone is normal.
// Evaluated as the settings stand; gives the cell's id.
int32_t AddOverLimitThenNormalCell(I_Db* db) {
    int code = 0;
    EXPECT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    EXPECT_NE(root, nullptr);
    if (!root)
        return 0;
    CBranch* parent = root;
    for (const auto& [name, type] :
         {std::pair{"Fan", BRANCH_MACHINE}, std::pair{"Bearing", BRANCH_POINT_1D}}) {
        auto* branch = new CBranch(db, parent, type);
        branch->SetName(name);
        parent->InsertChildSorted(branch);
        EXPECT_TRUE(branch->InsertIntoDb());
        parent = branch;
    }
    auto* cell = new CDataCellWideband(db, parent);
    cell->SetName(QStringLiteral("Overall"));
    parent->InsertChildSorted(cell);
    EXPECT_TRUE(cell->InsertIntoDb());
    cell->SetUnit(k220::UnitMmPerS);
    SYSTEMTIME start{};
    start.wYear = 2024;
    start.wMonth = 3;
    start.wDay = 1;
    std::vector<MeasValue> values;
    for (const double main : {3.0, 1.0}) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTimeMs(v, SystemTimeToMs(start) + double(values.size()) * 60000.0);
        SetMeasValueMain(v, main);
        values.push_back(v);
    }
    EXPECT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    EXPECT_TRUE(cell->SetHasData(true));
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    EXPECT_GE(levels.size(), 3u);
    LimPackVect packs;
    packs.limVect.Add(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0}, {levels[0].Id, levels[2].Id}).release());
    cell->SetLimitPacks(packs);
    EXPECT_TRUE(cell->InsertIntoDb());
    EvaluateSubtreeAlarms(root, nullptr, 0, 100, false);
    RecomputeSubtreeSeverity(root);
    return cell->GetId();
}

// The stored severity of the cell, read with the sqlite3 tool.
QString StoredSeverity(const QString& file, int32_t cellId) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"),
               {file, QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(cellId)});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(FrameSettingsCommandTest, WindowServicesAfterOk) {
    FrameSettingsCommandInProcessApp app;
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
            FrameSettingsCommandEnter(page, "Maximum Count of Preview Graphs", QString::number(next));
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
    f.Settings([](ISettingsDlg* page) { FrameSettingsCommandEnter(page, "Maximum Count of Preview Graphs", "77"); }, false);
    EXPECT_EQ(f.writable->graphs, graphs);
    EXPECT_EQ(f.writable->rebuilt, 2);
}

TEST(FrameSettingsCommandTest, NewMenuTooltipsAndFavourites) {
    FrameSettingsCommandInProcessApp app;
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
    f.Settings([](ISettingsDlg* page) { FrameSettingsCommandEnter(page, "Custom Fav Tab Name", "Other"); }, false);
    EXPECT_EQ(f.frame.favourites, 0);
    f.Settings([](ISettingsDlg* page) { FrameSettingsCommandEnter(page, "Custom Fav Tab Name", "Mine"); });
    EXPECT_EQ(g_UserGlobalSettings.ShowFavName, "Mine");
    EXPECT_EQ(f.frame.favourites, 1);
    f.Settings([](ISettingsDlg* page) { Pick(page, "Fav Tab Position", "Last"); });
    EXPECT_EQ(f.frame.favourites, 2);
    f.Settings([](ISettingsDlg* page) { Flip(page, "Show Fav Tab"); });
    EXPECT_EQ(f.frame.favourites, 3);
}

TEST(FrameSettingsCommandTest, AChangedEvaluationTypeStoresTheNewSeverityOfTheWritableTree) {
    FrameSettingsCommandInProcessApp app;
    Fixture f;
    const int32_t savedType = g_UserGlobalSettings.AlarmEvalType;
    g_UserGlobalSettings.AlarmEvalType = 1;
    const int32_t writableCell = AddOverLimitThenNormalCell(f.writable->GetDb());
    const int32_t viewOnlyCell = AddOverLimitThenNormalCell(f.viewOnly->GetDb());
    // The limit's levels: below it the first, above it the third.
    const QString level1 = QString::number(f.writable->GetDb()->GetSeverityLevels()[0].Id);
    const QString level3 = QString::number(f.writable->GetDb()->GetSeverityLevels()[2].Id);
    const QString plant = f.dbFolder.path() + "/plant.vxb";
    const QString archive = f.dbFolder.path() + "/archive.vxb";
    ASSERT_EQ(StoredSeverity(plant, writableCell), level3) << "the most severe since the confirmation";
    ASSERT_EQ(StoredSeverity(archive, viewOnlyCell), level3);

    f.Settings([](ISettingsDlg* page) { Pick(page, "Alarm Evaluation from", "Last Reading Only"); });
    EXPECT_EQ(g_UserGlobalSettings.AlarmEvalType, 2);
    EXPECT_EQ(StoredSeverity(plant, writableCell), level1) << "the normal last reading";
    EXPECT_EQ(f.writable->severityIcons, 1);
    EXPECT_EQ(StoredSeverity(archive, viewOnlyCell), level3) << "the view-only database is left alone";
    EXPECT_EQ(f.viewOnly->severityIcons, 0);

    f.Settings([](ISettingsDlg* page) { Pick(page, "Alarm Evaluation from", "Last Confirmation Time"); });
    EXPECT_EQ(StoredSeverity(plant, writableCell), level3);
    EXPECT_EQ(f.writable->severityIcons, 2);
    g_UserGlobalSettings.AlarmEvalType = savedType;
}
