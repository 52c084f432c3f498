// The two cell workers run through CProgress::Run: the calls and shares they give the cells
// (recording cells under a recording progress window installed by the test's runner), and
// the speed landing on the chosen stored values of two real cells of a database file.
#include "controls/CellProgressWorkers.h"

#include "core/I_InfoWnd.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cfloat>
#include <memory>
#include <thread>

namespace {

// What the progress window of a run was told, in order.
class RecordingWindow : public I_InfoWnd {
public:
    // Text and bar calls go into one list, so a test can check how they interleave and not just
    // how many of each came.
    int SetInfoText(const QString& text) override {
        calls << "text " + text;
        return 0;
    }
    int SetInfoValue(double percent) override {
        // QString::arg writes a double in its shortest form with up to six significant digits, so
        // a bar at 25.0 is recorded as "bar 25" and the expected strings carry no decimals.
        calls << QString("bar %1").arg(percent);
        return 0;
    }
    QStringList calls;
};

// What the workers asked of a cell.
struct CellCall {
    QString what;
    I_InfoWnd* sink;
    double from, to;
    double speed;
};

// Built without a database or a parent, so the overrides below only note their arguments. Nothing
// is stored and the calls can be compared afterwards.
class RecordingCell : public CDataCell {
public:
    explicit RecordingCell(const QString& name, std::vector<CellCall>* calls)
        : CDataCell(nullptr, nullptr), m_Calls(calls) {
        SetName(name);
    }
    bool ResetStoredSeverities(I_InfoWnd* sink, double from, double to) override {
        m_Calls->push_back({"reset " + GetName(), sink, from, to, 0});
        return false; // a failed clearing is still followed by the evaluation
    }
    bool EvaluateAlarms(I_InfoWnd* sink, double from, double to) override {
        m_Calls->push_back({"evaluate " + GetName(), sink, from, to, 0});
        return true;
    }
    // The false answer also shows that a failed cell does not stop the others: the tests expect a
    // call for each cell and a true result from Run.
    bool SetStoredSpeeds(const SpeedRequest& request, I_InfoWnd* sink, double from, double to) override {
        m_Calls->push_back({"speed " + GetName(), sink, from, to, request.speed});
        return false;
    }

private:
    // Not owned. The cells of one test write to the fixture's list, which has to outlive them and
    // keeps the order of calls across cells.
    std::vector<CellCall>* m_Calls;
};

// Stands in for the speed dialog. The worker reaches the assignment through ISetSpeedSource, and
// GetProgressBase leads from there back to the CProgress part of the same object.
class SpeedSource : public CProgress, public ISetSpeedSource {
public:
    CProgress& GetProgressBase() override { return *this; }
    SpeedAssignment GetSpeedAssignment() const override { return assignment; }
    SpeedAssignment assignment{25, 0, 1, 0, 0, 0};
};

class CellWorkersTest : public ::testing::Test {
protected:
    // The runner shows the job in the recording window, or in none.
    void UseWindow(I_InfoWnd* window) {
        // The window is set before the worker thread starts and removed only after the join, so it
        // stays in place for the whole job. The join also makes the worker's entries in m_Calls
        // and m_Window visible to the test thread without a lock.
        SetProgressRunner([window](CProgress& owner, ProgressJob& job) {
            owner.SetProgressWindow(window);
            std::thread worker(job.worker, &job);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
    }
    // The runner holds a plain pointer to a window of this fixture, so it is taken out before the
    // fixture is destroyed.
    void TearDown() override { SetProgressRunner(nullptr); }

    RecordingWindow m_Window;
    std::vector<CellCall> m_Calls;
};

} // namespace

TEST_F(CellWorkersTest, RecalculationClearsThenEvaluatesInTheirShares) {
    // The second pass has no window: the cell must then be handed a null sink, while the shares
    // stay the same.
    for (I_InfoWnd* window : {static_cast<I_InfoWnd*>(&m_Window), static_cast<I_InfoWnd*>(nullptr)}) {
        SCOPED_TRACE(window ? "with a window" : "without a window");
        m_Calls.clear();
        UseWindow(window);
        CProgress overlay;
        RecordingCell cell("Overall", &m_Calls);
        EXPECT_TRUE(overlay.Run(RecalculateCellWorker, static_cast<CProgress*>(&overlay), "Evaluating", &cell,
                                false));
        ASSERT_EQ(m_Calls.size(), 2u);
        EXPECT_EQ(m_Calls[0].what, "reset Overall");
        EXPECT_EQ(m_Calls[0].sink, window);
        EXPECT_EQ(m_Calls[0].from, 0);
        EXPECT_EQ(m_Calls[0].to, 10);
        EXPECT_EQ(m_Calls[1].what, "evaluate Overall");
        EXPECT_EQ(m_Calls[1].sink, window);
        // The evaluation begins where the clearing ended, so the bar neither jumps nor runs back:
        // 0 to 10, then 10 to 100.
        EXPECT_EQ(m_Calls[1].from, 10);
        EXPECT_EQ(m_Calls[1].to, 100);
    }

    m_Calls.clear();
    UseWindow(&m_Window);
    CProgress overlay;
    // A null cell is no failure: the run still reports true and no cell is called.
    EXPECT_TRUE(
        overlay.Run(RecalculateCellWorker, static_cast<CProgress*>(&overlay), "Evaluating", nullptr, false));
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(CellWorkersTest, SpeedGoesToEachCellInAnEqualShare) {
    struct Case {
        int cells;
        QStringList bar;
    };
    // The bar is set at the start of each share, 100 * i / cells. Four cells give 0, 25, 50 and
    // 75, and 100 does not appear. With no cells the window is told nothing.
    const Case cases[] = {
        {1, {"0"}},
        {4, {"0", "25", "50", "75"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        m_Calls.clear();
        m_Window.calls.clear();
        UseWindow(&m_Window);
        // Keeps the cells alive until the run is over, as the list given to the worker holds only
        // raw pointers.
        std::vector<std::unique_ptr<RecordingCell>> owned;
        std::vector<CDataCell*> cells;
        QStringList expected;
        for (int i = 0; i < c.cells; ++i) {
            owned.push_back(std::make_unique<RecordingCell>(QString("Cell %1").arg(i + 1), &m_Calls));
            cells.push_back(owned.back().get());
            expected << QString("text Cell %1").arg(i + 1) << "bar " + c.bar[i];
        }
        SpeedSource dialog;
        // SpeedSource has two bases whose addresses can differ, so the cast picks the
        // ISetSpeedSource part explicitly.
        EXPECT_TRUE(dialog.Run(SetSpeedWorker, static_cast<ISetSpeedSource*>(&dialog), "", &cells, false));
        EXPECT_EQ(m_Window.calls, expected);
        ASSERT_EQ(m_Calls.size(), size_t(c.cells));
        for (int i = 0; i < c.cells; ++i) {
            EXPECT_EQ(m_Calls[i].what, QString("speed Cell %1").arg(i + 1));
            EXPECT_EQ(m_Calls[i].sink, &m_Window);
            // For the third of four cells this is 50 to 75.
            EXPECT_DOUBLE_EQ(m_Calls[i].from, 100.0 * i / c.cells);
            EXPECT_DOUBLE_EQ(m_Calls[i].to, 100.0 * (i + 1) / c.cells);
            EXPECT_EQ(m_Calls[i].speed, 25);
        }
    }
}

TEST_F(CellWorkersTest, ThreeSharesEndAt100AndNoSpeedPassesUnchanged) {
    UseWindow(nullptr);
    RecordingCell a("A", &m_Calls), b("B", &m_Calls), c("C", &m_Calls);
    std::vector<CDataCell*> cells{&a, &b, &c};
    SpeedSource dialog;
    // DBL_MAX stands for "no speed". It has to reach the cells as it is, since any arithmetic on
    // it would lose the mark.
    dialog.assignment.speed = DBL_MAX;
    EXPECT_TRUE(dialog.Run(SetSpeedWorker, static_cast<ISetSpeedSource*>(&dialog), "", &cells, false));
    ASSERT_EQ(m_Calls.size(), 3u);
    // A third of 100 has no exact binary form, so the last end is compared with a tolerance.
    // Neighbouring shares must still meet exactly, which the next check asks for.
    EXPECT_NEAR(m_Calls[2].to, 100.0, 1e-9);
    EXPECT_EQ(m_Calls[1].from, m_Calls[0].to);
    for (const CellCall& call : m_Calls) {
        EXPECT_EQ(call.speed, DBL_MAX);
        EXPECT_EQ(call.sink, nullptr);
    }
}

namespace {

// Sets type, time and main value after the initialisation and leaves the speed alone, so a speed
// found later in the file comes from the worker.
MeasValue StoredValue(double ms, double main) {
    MeasValue v{};
    InitMeasValue(v);
    SetMeasValueType(v, 1);
    v.time = MsToFileTime(ms);
    SetMeasValueMain(v, main);
    return v;
}

// Gives null when the path is refused or the check on opening fails. The second step is not tried
// after a failed first one.
std::unique_ptr<DB_SQLite> OpenFile(const QString& path) {
    auto db = std::make_unique<DB_SQLite>("Plant", nullptr);
    int code = 1;
    if (!db->SetDatabaseFile(path) || !db->OpenAndCheck(&code, nullptr, nullptr))
        return nullptr;
    return db;
}

} // namespace

TEST_F(CellWorkersTest, SpeedLandsOnTheSelectedStoredValuesOfRealCells) {
    // Replaces the pause of the schema code by one that returns at once. The last line of the test
    // removes it again.
    SetSchemaPauseFunction([](int) {});
    QDir().mkpath(QFileInfo(GetDbIniPath()).path());
    QDir().mkpath(GetDataFolder());
    QTemporaryDir dir;
    const QString path = dir.filePath("plant.vxb");
    delete DB_SQLite::CreateDatabaseAt("Plant", path);
    std::vector<int32_t> ids;
    {
        std::unique_ptr<DB_SQLite> db = OpenFile(path);
        ASSERT_TRUE(db);
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        ASSERT_TRUE(root);
        auto* machine = new CBranch(db.get(), root, 2);
        machine->SetName("Fan");
        ASSERT_TRUE(db->StoreBranch(machine));
        root->InsertChildSorted(machine);
        std::vector<CDataCell*> cells;
        for (const char* name : {"Overall", "Bearing"}) {
            auto* cell = new CDataCellWideband(db.get(), machine);
            cell->SetName(name);
            machine->InsertChildSorted(cell);
            ASSERT_TRUE(db->AddCell(cell));
            const double hour = 3600.0 * 1000;
            // Three, two and one hours ago, so the values are in ascending time and position 1 is
            // the middle one, with main value 2.
            std::vector<MeasValue> values{StoredValue(GetLocalTimeMs() - 3 * hour, 1),
                                          StoredValue(GetLocalTimeMs() - 2 * hour, 2),
                                          StoredValue(GetLocalTimeMs() - hour, 3)};
            ASSERT_TRUE(cell->AppendStaticValues(values));
            cells.push_back(cell);
            // Only the ids leave this block. The cells belong to the database object that is
            // closed at its end, and are looked up again in the reopened one.
            ids.push_back(cell->GetId());
        }
        UseWindow(&m_Window);
        SpeedSource dialog; // the value at position 1 of each cell gets 25 Hz
        EXPECT_TRUE(dialog.Run(SetSpeedWorker, static_cast<ISetSpeedSource*>(&dialog), "", &cells, false));
    }
    // Opened afresh, so the speeds checked below were read from the file and not from objects
    // still in memory.
    std::unique_ptr<DB_SQLite> db = OpenFile(path);
    ASSERT_TRUE(db);
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        std::vector<MeasValue> stored;
        ASSERT_TRUE(db->ReadAllStatValues(db->FindCell(id), stored));
        ASSERT_EQ(stored.size(), 3u);
        // The neighbours of the selected value keep DBL_MAX, which shows that the speed was not
        // spread over the whole cell.
        EXPECT_EQ(stored[0].speed, DBL_MAX);
        EXPECT_EQ(stored[1].speed, 25);
        EXPECT_EQ(stored[2].speed, DBL_MAX);
    }
    SetSchemaPauseFunction(nullptr);
}
