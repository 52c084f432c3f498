#pragma once

// What the graph pane tests share: a real database file with a machine of spectrum, time,
// static, balancing, file and image cells and two coloured severity levels (made once per test
// program), a host window that records what the pages ask of it, a test window that reports a
// chosen severity, and a pane over the host.
#include "GraphWndTestSupport.h"
#include "app/ModalDriver.h"
#include "database/DbRecords.h"
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QTabBar>
#include <QWidget>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace graphpane_test {

using graphwnd_test::EventLog;
using graphwnd_test::SaveArtefact;
using graphwnd_test::SpinUntil;

// The cell type codes of the machine's cells.
constexpr int32_t kStaticType = 1;
constexpr int32_t kSpectrumType = 7;
constexpr int32_t kTimeType = 9;
constexpr int32_t kImageType = 19;
constexpr int32_t kBalancingType = 21;
constexpr int32_t kFileType = 32;

// COLORREF values (0x00BBGGRR) of the two levels.
constexpr COLORREF kWarningColor = 0x0000FFFF; // yellow
constexpr COLORREF kAlarmColor = 0x000000FF;   // red

class QuietSink : public IDbError {
public:
    void OutputText(const QString& text) override { (void)text; }
};

// The database file and its open connection, shared by every test of the program.
class PaneDatabase {
public:
    static PaneDatabase& Get() {
        static PaneDatabase instance;
        return instance;
    }
    I_Db* Db() const { return db.get(); }
    CDataCell* Cell(int32_t type) const { return cells.at(type); }

    QString path;
    std::unique_ptr<DB_SQLite> db;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    std::map<int32_t, CDataCell*> cells;
    int32_t warningId = 0;
    int32_t alarmId = 0;

private:
    PaneDatabase() {
        SetSchemaPauseFunction([](int) {});
        path = dir.file(QStringLiteral("pane.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("pane"), path));
        made.reset();
        db = std::make_unique<DB_SQLite>(QStringLiteral("Pane"), &sink);
        int code = 1;
        if (!db->SetDatabaseFile(path) || !db->OpenAndCheck(&code, nullptr, nullptr)) {
            ADD_FAILURE() << "the test database does not open";
            return;
        }
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        machine = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Pump"));
        point = AddBranch(machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        const std::pair<int32_t, const char*> made_cells[] = {
            {kSpectrumType, "Spectrum"},   {kTimeType, "Time"}, {kStaticType, "Static"},
            {kBalancingType, "Balancing"}, {kFileType, "File"}, {kImageType, "Image"}};
        for (const auto& [type, name] : made_cells) {
            CDataCell* cell = CreateNewDataCell(type, db.get(), point);
            cell->SetName(QString::fromLatin1(name));
            point->InsertChildSorted(cell);
            EXPECT_TRUE(db->AddCell(cell));
            cells[type] = cell;
        }
        std::vector<SeverityRec> levels(2);
        levels[0].Name = QStringLiteral("Watch");
        levels[0].Color = int32_t(kWarningColor);
        levels[0].Severity = 1;
        levels[1].Name = QStringLiteral("Danger");
        levels[1].Color = int32_t(kAlarmColor);
        levels[1].Severity = 2;
        EXPECT_TRUE(db->StoreSeverities(levels));
        db->ReadSeverities();
        for (const SeverityRec& level : db->GetSeverityLevels()) {
            if (level.Name == QLatin1String("Watch"))
                warningId = level.Id;
            if (level.Name == QLatin1String("Danger"))
                alarmId = level.Id;
        }
    }
    ~PaneDatabase() {
        if (db) {
            db->StopCloudWorker();
            db->CloseDatabase();
        }
        SetSchemaPauseFunction(nullptr);
    }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->SetName(name);
        EXPECT_TRUE(db->StoreBranch(branch));
        parent->InsertChildSorted(branch);
        return branch;
    }

    testsupport::TempFolder dir;
    QuietSink sink;
};

// The database window: a widget that records every service the pages ask for, by name.
class TestHost : public QWidget, public graphwnd_test::RecordingHost {
public:
    explicit TestHost(std::shared_ptr<EventLog> log = std::make_shared<EventLog>())
        : RecordingHost(std::move(log)) {
        resize(900, 600);
    }

    void RefreshCellViews(CDataCell*) override { log->Add("RefreshCellViews"); }
    bool FindSelectedCellForRecord(GraphParams*, int index, CDataCell*& out) override {
        log->Add("FindSelectedCellForRecord " + std::to_string(index));
        auto it = selectedForRecord.find(index);
        out = it == selectedForRecord.end() ? nullptr : it->second;
        return out != nullptr;
    }
    void UpdateGraphsForSelection(int clear) override {
        log->Add("UpdateGraphsForSelection " + std::to_string(clear));
    }
    void UpdateRecordListForActiveGraph() override { log->Add("UpdateRecordListForActiveGraph"); }
    void RemoveShownCellOf(IDbGraphWnd* graph) override {
        shownCellsDroppedOf.push_back(graph);
        log->Add("RemoveShownCellOf");
    }
    void GetViewToggles(bool& fast, bool& summary) override {
        fast = fastView;
        summary = autoSummary;
    }
    // Asked before the bar closes a page: the pages in keptPages stay.
    bool KeepOrDropPage(CTab* page) override {
        log->Add("KeepOrDropPage " + page->GetTitle().toStdString());
        return !keptPages.count(page);
    }

    std::set<CTab*> keptPages;
    bool fastView = false;
    bool autoSummary = false;
    // The tree's selected cell for each record index of a template page's node.
    std::map<int, CDataCell*> selectedForRecord;
    // The windows whose shown cell the tree was asked to drop, in order.
    std::vector<IDbGraphWnd*> shownCellsDroppedOf;
};

// A test window that reports the severity it is given (-1: none).
class SeverityGraphWnd : public graphwnd_test::TestGraphWnd {
public:
    using TestGraphWnd::TestGraphWnd;
    bool GetMaxSeverity(int* out) override {
        if (severity < 0)
            return false;
        *out = severity;
        return true;
    }
    int severity = -1;
};

// A test window created on the page over the rectangle (page client coordinates) and added
// to its list, started.
inline SeverityGraphWnd* AddTestWindow(CTab* page, const QRect& rect, int severity = -1,
                                       std::shared_ptr<EventLog> log = std::make_shared<EventLog>()) {
    auto* w = new SeverityGraphWnd(nullptr, page->GetDatabase(), std::move(log));
    w->severity = severity;
    w->Create(page, platform::ui::RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1},
              platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 0);
    w->SaveRelativeRect();
    page->AppendWindow(w);
    w->StartGraph();
    return w;
}

// The style and font the pictures and probes are made with.
inline void PinLook() {
    static bool pinned = false;
    if (pinned)
        return;
    pinned = true;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

// A host window with a pane over the shared database; settings the pane reads are reset.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        PinLook();
        ASSERT_NE(PaneDatabase::Get().Db(), nullptr);
        g_UserGlobalSettings.NotesTab = 0;
        g_UserGlobalSettings.ReportPageFormat = 2;
        g_UserGlobalSettings.MaxPrevGrphCnt = 25;
        g_UserGlobalSettings.ViewTypeMulti = 6;
    }
    void TearDown() override {
        pane.reset();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The pane made now, over the host (its view toggles as the test set them).
    CGraphTabCtrl* MakePane() {
        pane = std::make_unique<CGraphPane>(host.get(), Db(), host.get());
        pane->setGeometry(host->rect());
        host->show();
        QApplication::processEvents();
        return pane->GetTabCtrl();
    }
    I_Db* Db() const { return PaneDatabase::Get().Db(); }
    CDataCell* Cell(int32_t type) const { return PaneDatabase::Get().Cell(type); }
    CGraphTabCtrl* Ctrl() const { return pane->GetTabCtrl(); }
    // The titles of the tabs in order.
    std::vector<QString> Titles() const {
        std::vector<QString> titles;
        for (int i = 0; i < Ctrl()->GetTabCount(); ++i)
            titles.push_back(Ctrl()->GetPageAt(i)->GetTitle());
        return titles;
    }

    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    std::unique_ptr<TestHost> host = std::make_unique<TestHost>(log);
    std::unique_ptr<CGraphPane> pane;
};

} // namespace graphpane_test
