// The online page of the data cell dialog over 2,000 stored static cells of one database (two
// units, two saving intervals and thresholds): the page built, its rows copied for the save
// and written into every cell. Baseline in the same iterations: the same settings read through
// the cells' getters and written back unchanged, plus one fill of a bare QTreeView with the
// page's row count. Goal: at most 3 x.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "controls/PropertyGridCtrl.h"
#include "database/DbTransaction.h"
#include "dialogs/cell/OnlinePage.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "online/t516/T516Unit.h"
#include "online/units/OnlineUnitTypes.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Measures CellOnline2 over a set of cells with mixed settings and relates it to a plain pass over
// the same cells. The Fixture builds the database once; RunPage and RunPlain then work on its
// cells in turn, and both must leave the settings as they found them, or later iterations would
// start from other data. One untimed RunPage has to come first, because it stores the row count
// that RunPlain uses for its tree and because its outcome is checked. MedianRatio then receives
// both functions and the limit of 3.0.
constexpr int kCells = 2000;

struct Fixture {
    Fixture() {
        RegisterOnlineUnitTypes();
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("online.vxb")));
        if (!db)
            return;
        db->SetOnlineDatabase(1);
        // The GUID doubles as the name. The points below are tied to the units by these same
        // strings, so the two places must agree.
        auto addUnit = [this](const QString& guid, int type) {
            OnlineStruct def;
            def.GUID = guid;
            def.Name = guid;
            def.Type = type;
            def.Enable = 1;
            int id = 0;
            return db->SaveOnlineUnit(id, def.ToText());
        };
        // The second unit is saved only if the first one was. A failure leaves ok false and the
        // cell list empty.
        if (!addUnit(QStringLiteral("U1"), OnlineUnitType::T516) ||
            !addUnit(QStringLiteral("U2"), OnlineUnitType::GenericOpcDa))
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Machine"));
        CBranch* points[2] = {benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1")),
                              benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P2"))};
        points[0]->SetOnlineInstrumentGuid(QStringLiteral("U1"));
        points[1]->SetOnlineInstrumentGuid(QStringLiteral("U2"));
        // The GUIDs were set after AddBranch, so the branches are stored here with them.
        for (CBranch* point : points)
            db->StoreBranch(point);
        {
            // One transaction spans the 2,000 AddCell calls, and the scope ends it before ok is
            // set.
            CDbTransaction transaction(db.get());
            for (int i = 0; i < kCells; ++i) {
                // Neighbouring cells differ in unit, interval and thresholds, so the page meets
                // mixed values in its selection. Cell 6 goes to P1 with 3600 s, 0.5 and 0.0, cell
                // 7 to P2 with 7200 s, 0.7 and 0.1.
                CBranch* point = points[i % 2];
                CDataCell* cell = CreateNewDataCell(1, db.get(), point);
                cell->SetName(QStringLiteral("Overall %1").arg(i));
                cell->SetUnit(k220::UnitMmPerS);
                XmlRegulator& r = *cell->GetParams()->Regulator;
                r.saveIntervalSec = i % 2 ? 7200 : 3600;
                // Emptying the list first leaves exactly one entry, whatever a new cell brings
                // along. RunPlain copies the entry at index 0.
                r.abs.RemoveAll();
                r.abs.Add(new SDS_DOUBLE(i % 2 ? 0.7 : 0.5));
                r.min.RemoveAll();
                r.min.Add(new SDS_DOUBLE(i % 2 ? 0.1 : 0.0));
                point->InsertChildSorted(cell);
                db->AddCell(cell);
                cells.push_back(cell);
            }
        }
        ok = true;
    }

    // Declared before db, so the database object is destroyed before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    // Plain pointers that the fixture does not delete; they are usable as long as db lives.
    std::vector<CDataCell*> cells;
    // Written by RunPage and read by RunPlain; 0 until the page has been built once.
    int rows = 0;
    // Set as the last step of the constructor, so an early return leaves it false.
    bool ok = false;
};

double Seconds(std::chrono::steady_clock::time_point a) {
    return benchtime::Seconds(a, std::chrono::steady_clock::now());
}

// The page as the dialog makes it (without the dialog's other pages): built, copied, applied.
double RunPage(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    // The page gets the address of the fixture's own vector and works on the very cells that
    // RunPlain uses.
    CellOnline2 page(&f.cells, nullptr);
    page.Create(nullptr);
    // The order matters: Create makes the rows, PrepareSave copies them, and ApplyToCells writes
    // that copy into the cells.
    page.PrepareSave();
    page.ApplyToCells();
    // Taken before the rows are counted and before the page is destroyed, so neither is in the
    // result.
    const double seconds = Seconds(start);
    // Without a grid the count is 0, which the check for at least 20 rows in the benchmark
    // rejects.
    f.rows = page.Grid() ? int(page.Grid()->Items().size()) : 0;
    benchmark::DoNotOptimize(f.cells.front()->GetParams()->Regulator->saveIntervalSec);
    return seconds;
}

// The same settings through the getters, written back unchanged, and a bare tree of the rows.
double RunPlain(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    for (CDataCell* cell : f.cells) {
        int32_t control = 0, saveType = 0, alarm = 0, dst = 0, timeout = 0;
        double from = 0, to = 0, k = 0, q = 0, threshold = 0;
        bool filter = false, valid = false;
        QString text;
        cell->GetSavingControl(control, from, to, saveType, alarm);
        cell->GetDstCellId(dst);
        // The scale, the two names, the peak filter and the run threshold are read for their cost
        // alone; nothing below writes them back.
        cell->GetOpcScale(k, q);
        cell->GetSingleOpcLineName(text);
        cell->GetCustomOpcName(text);
        cell->GetOpcPeakFilter(filter, timeout);
        cell->GetMachineRunThreshold(valid, threshold);
        const int32_t cloud = cell->GetCloudExportState();
        const int32_t trig = cell->GetButtonTrig();
        // The clone belongs to this function. It may be null, and then the regulator of the cell
        // is left untouched.
        std::unique_ptr<XmlRegulator> copy(cell->CloneOwnRegulator());
        XmlCellParams& p = *cell->GetParams();
        cell->SetEnableInOnline(cell->GetEnableInOnline());
        p.CtrlCellId = control;
        p.CtrlFrom = from;
        p.CtrlTo = to;
        p.CtrlSaveType = saveType;
        p.CtrlAlarm = alarm;
        p.DstCellId = dst;
        p.ButtonTrig = trig;
        // Only the states 1 and 2 are written back; with another state the stored value stays as
        // it is.
        if (cloud == 1 || cloud == 2)
            p.Cloud = cloud;
        if (copy) {
            XmlRegulator& r = *p.Regulator;
            r.saveIntervalSec = copy->saveIntervalSec;
            r.saveMinIntervalSec = copy->saveMinIntervalSec;
            r.intervalOnly = copy->intervalOnly;
            r.loglvl = copy->loglvl;
            r.logSummaryIntervalSec = copy->logSummaryIntervalSec;
            r.specHipass = copy->specHipass;
            // Inside this loop, from is the copied list and hides the double of the same name.
            // Only the first entry is copied, and the counts are checked because index 0 does not
            // exist in an empty list.
            for (auto [list, from] :
                 {std::pair{&r.abs, &copy->abs}, {&r.rel, &copy->rel}, {&r.min, &copy->min}})
                if (list->GetCount() > 0 && from->GetCount() > 0)
                    list->GetAt(0)->dVal = from->GetAt(0)->dVal;
        }
    }
    QStandardItemModel model(0, 2);
    for (int i = 0; i < f.rows; ++i)
        model.appendRow(
            {new QStandardItem(QStringLiteral("Row %1").arg(i)), new QStandardItem(QStringLiteral("Value"))});
    // Declared after the model, so the view is destroyed first.
    QTreeView view;
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    // show() leaves the painting to the event loop, so without this call the time would miss most
    // of the work of the view.
    QApplication::processEvents();
    return Seconds(start);
}

void BM_OnlinePageAgainstGetters(benchmark::State& state) {
    g_UserGlobalSettings.OrvexLogLevel = 5;
    // Made on the first call, when the QApplication already exists, and kept for later calls.
    static Fixture f;
    if (f.ok)
        RunPage(f);
    // The page must have built its groups and kept the mixed interval of the cells.
    if (f.ok && (f.rows < 20 || f.cells[0]->GetParams()->Regulator->saveIntervalSec != 3600 ||
                 f.cells[1]->GetParams()->Regulator->saveIntervalSec != 7200)) {
        state.SkipWithError("the page did not build or apply its rows");
        return;
    }
    std::printf("OnlinePageBench: %d rows over %d cells\n", f.rows, kCells);
    benchtime::MedianRatio(state, f, RunPage, RunPlain, "OnlinePageBench", 3.0);
}
BENCHMARK(BM_OnlinePageAgainstGetters)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
