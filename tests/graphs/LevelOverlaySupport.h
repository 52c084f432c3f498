#pragma once

// What the band and limit overlay tests share: a real SQLite file with the machine "Pump",
// its point "P1", a spectrum cell and static cells whose limit packs and stored values the
// test chooses; the graph style and settings pinned; one pair of axes over one plot; and a
// progress runner that records each run and runs its worker on a thread of its own.
#include "GraphDataFixture.h"
#include "GraphWndTestSupport.h"
#include "OverlayTestSupport.h"
#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "core/I_InfoWnd.h"
#include "database/Progress.h"
#include "model/CellTestSupport.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"

#include <QStringList>

#include <thread>

namespace leveltest {

// The default severities of a new database: id = level, with their colours.
constexpr int32_t kOk = 1;
constexpr int32_t kWarning = 2;
constexpr int32_t kAlert = 3;
constexpr int32_t kDanger = 4;
constexpr COLORREF kOkColour = 0x009900;
constexpr COLORREF kWarningColour = 0x00F0FF;
constexpr COLORREF kDangerColour = 0x0000FF;

inline QColor ToQColor(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// x: 0 .. 800 Hz on 50 .. 850 (one pixel a hertz); y: 0 .. 10 on 420 .. 20 (40 pixels a unit).
struct Axes {
    CLinearTransform x{0, 800, 50, 850};
    CLinearTransform y{0, 10, 420, 20};
    platform::ui::RECT plot{50, 20, 850, 420};
    // The pixel row of a value.
    static int Row(double value) { return int(420 - 40 * value); }
};

// One progress run as the runner saw it.
struct ProgressRun {
    QString title;
    void* userData = nullptr;
    bool inTransaction = false;
    std::vector<CDataCell*> cells; // a re-evaluation's list
};

class SilentWnd : public I_InfoWnd {
public:
    int SetInfoValue(double) override { return 0; }
    int SetInfoTextAndValue(const QString&, double) override { return 0; }
};

// A graph window on a tab page of a recording database window; it notes the band refreshes
// asked of it in the same log.
class BandRefreshWnd : public graphwnd_test::TestGraphWnd {
public:
    using TestGraphWnd::TestGraphWnd;
    void RefreshBandInOtherWindows(const QString& name) override {
        log->Add("RefreshBandInOtherWindows " + name.toStdString());
    }
};

struct WindowOnPage {
    WindowOnPage() {
        window = new BandRefreshWnd(nullptr, nullptr, fixture.log);
        window->Create(fixture.page.get(), platform::ui::RECT{0, 0, 300, 200},
                       platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
        fixture.page->windows.push_back(window);
        fixture.log->Clear();
    }
    std::vector<std::string> Events() const { return fixture.log->Events(); }

    graphwnd_test::PageFixture fixture;
    BandRefreshWnd* window = nullptr;
};

// What RefreshDatabaseViews asks of the database window.
inline const std::vector<std::string> kViewRefresh{"RefreshDataList", "RefreshTreeStates", "InvalidateTree"};

class LevelOverlayTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        m_SavedSettings = g_UserGlobalSettings;
        graphtest::GraphDbTest::SetUp();
        g_GraphStyleSet.SetBackground(overlay_test::kWhite);
        g_GraphStyleSet.SetAxis(overlay_test::kBlack, overlay_test::PinnedFont());
        g_GraphStyleSet.SetBand(MakeColorRef(102, 204, 0));
        g_GraphStyleSet.SetReference(MakeColorRef(255, 0, 0));
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.ValPrec = 3;
        s.BandViewType = 2;
        s.BandHarchType = 4;
        s.MoveBand = 0;
        s.AlarmEvalType = 2;
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            ProgressRun run;
            run.title = job.title;
            run.userData = job.userData;
            run.inTransaction = m_Db->IsInTransaction();
            if (auto* evaluator = dynamic_cast<CProgressEvaluator*>(&owner))
                run.cells = evaluator->GetCells();
            runs.push_back(run);
            owner.SetProgressWindow(&m_Window);
            std::thread worker(job.worker, &job);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
        m_Spectrum = AddSpectrumCell();
    }
    void TearDown() override {
        SetProgressRunner(nullptr);
        graphtest::GraphDbTest::TearDown();
        g_UserGlobalSettings = m_SavedSettings;
    }

    static MeasValue Value(int hour, double main) {
        MeasValue v{};
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        v.time = MsToFileTime(1.7e12 + hour * 3600000.0);
        SetMeasValueMain(v, main);
        SetMeasValueSeverity(v, 0);
        return v;
    }
    // A static cell under the point with one threshold pack (bound to the band when given) and
    // the values, stored with no severity.
    CDataCell* AddStaticCell(const QString& name, const std::vector<double>& limits,
                             const std::vector<int32_t>& ids, const std::vector<double>& values,
                             const QString& band = QString()) {
        auto* cell = new CDataCellWideband(m_Db.get(), m_Point);
        cell->SetName(name);
        m_Point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(
            celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, limits, ids, cell->GetUnit(), 1, band));
        cell->AdoptLimitPacks(packs);
        EXPECT_TRUE(cell->InsertIntoDb());
        std::vector<MeasValue> stored;
        for (size_t i = 0; i < values.size(); ++i)
            stored.push_back(Value(int(i) + 1, values[i]));
        EXPECT_TRUE(cell->AppendStaticValues(stored));
        return cell;
    }
    // The cells' stored states as a second connection to the file reads them.
    QString CellStates(const std::vector<int32_t>& ids) const {
        QStringList list;
        for (int32_t id : ids)
            list << graphtest::SqliteTool(
                m_Path, QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(id));
        return list.join(QLatin1Char(','));
    }
    // The file closed and opened again.
    void Reopen() {
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        Open();
    }
    // The severities of the cell's stored values after reopening the file.
    std::vector<int32_t> StoredValueStates(int32_t cellId) {
        std::vector<MeasValue> values;
        EXPECT_TRUE(m_Db->ReadAllStatValues(m_Db->FindCell(cellId), values));
        std::vector<int32_t> states;
        for (const MeasValue& v : values)
            states.push_back(v.severity);
        return states;
    }

    Axes axes;
    std::vector<ProgressRun> runs;
    CDataCellSpecType* m_Spectrum = nullptr;
    SilentWnd m_Window;
    cUserGlobalSettings m_SavedSettings;
};

} // namespace leveltest
