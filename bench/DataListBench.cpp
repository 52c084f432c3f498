// The record list's fill of a static cell with 100,000 stored values (four columns: number,
// time, value and alarm), against reading the same values with ReadStaticValues into a bare
// QTableView over a minimal model that computes the same four texts on demand; and a grab of
// one screen of each, the list with its delegate against the bare view. Both sides run in each
// iteration, in alternating order. Counters: the medians of the per-iteration ratios (goals:
// fill at most 1.5, grab at most 2).
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "app/dbwindow/LBDataList.h"
#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/ValueText.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kValues = 100000;

// The four columns of the list, each text made when the view asks.
class BareModel : public QAbstractTableModel {
public:
    void SetValues(std::vector<MeasValue> values) {
        // The reset makes an attached view drop the indexes and row count of the old values;
        // swapping the vector without it would leave the view with stale rows.
        beginResetModel();
        m_Values = std::move(values);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // A valid parent has no rows, which keeps the model a flat table.
        return parent.isValid() ? 0 : int(m_Values.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const MeasValue& v = m_Values[size_t(index.row())];
        switch (index.column()) {
        case 0:
            return FormatIntGrouped(index.row() + 1);
        case 1:
            return FormatMsTime(GetRecordTimeMs(v), true);
        case 2:
            return FormatValueText(v.value1, g_UserGlobalSettings.ValPrec);
        default:
            return v.severity > 0 ? QString() : QStringLiteral("-");
        }
    }

private:
    std::vector<MeasValue> m_Values;
};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellStatic* cell = nullptr;

    bool Make() {
        // Used only to call CreateAndOpenDatabase; the database that call returns is a separate
        // object, owned by db.
        DB_SQLite prototype(QString(), nullptr);
        db.reset(prototype.CreateAndOpenDatabase(dir.filePath(QStringLiteral("list.vxb")),
                                                 QStringLiteral("bench")));
        if (!db || !db->GetTreeRoot())
            return false;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        auto* point = new CBranch(db.get(), root, BRANCH_POINT_1D);
        point->SetName(QStringLiteral("P1"));
        db->StoreBranch(point);
        root->InsertChildSorted(point);
        cell =
            dynamic_cast<CDataCellStatic*>(CreateNewDataCell(CDataCellWideband::kDataType, db.get(), point));
        cell->SetName(QStringLiteral("values"));
        point->InsertChildSorted(cell);
        db->AddCell(cell);
        const std::vector<SeverityRec> levels = db->GetSeverityLevels();
        // The values below pick among the first four levels by i % 4, so fewer than four would
        // index past the end.
        if (levels.size() < 4)
            return false;
        SYSTEMTIME st{};
        st.wYear = 2020;
        st.wMonth = 1;
        st.wDay = 1;
        const double start = SystemTimeToMs(st);
        std::vector<MeasValue> values(kValues);
        for (int i = 0; i < kValues; ++i) {
            MeasValue& v = values[size_t(i)];
            InitMeasValue(v);
            SetMeasValueType(v, 1);
            // One value a minute: the last, at index 99,999, falls 69 days, 10 hours and 39
            // minutes after the start, on 10 March 2020.
            SetRecordTimeMs(v, start + i * 60000.0);
            SetMeasValueMain(v, 1.0 + (i % 997) * 0.01);
            // Every seventh value gets a level and the others 0, which the bare model shows as a
            // dash. As 7 and 4 have no common factor, all four levels occur: values 0, 7, 14 and
            // 21 take levels 0, 3, 2 and 1.
            SetMeasValueSeverity(v, i % 7 == 0 ? levels[size_t(i % 4)].Id : 0);
        }
        return cell->StoreStaticValues(values, nullptr, 0, 100);
    }
};

void BM_DataListFill(benchmark::State& state) {
    static Fixture fixture;
    // Make runs once for the process, and a failed attempt is remembered, so later calls skip at
    // once instead of trying again.
    static const bool made = fixture.Make();
    if (!made) {
        state.SkipWithError("no database");
        return;
    }
    g_FixedGdiSet.Init();
    QWidget parent;
    parent.resize(600, 400);
    // Declared after parent, so it is destroyed first; in the other order a parent that holds it
    // as a child would delete an object on the stack.
    CLBDataList list(nullptr);
    list.Create(&parent);
    list.setGeometry(0, 0, 600, 400);
    QTableView bare;
    bare.resize(600, 400);
    BareModel model;
    bare.setModel(&model);
    bare.verticalHeader()->hide();
    bare.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is copied from the list so that both views fit about the same number of rows into
    // 400 pixels; otherwise the grabs would paint unequal amounts.
    bare.verticalHeader()->setDefaultSectionSize(list.verticalHeader()->defaultSectionSize());
    bare.setSelectionBehavior(QAbstractItemView::SelectRows);
    parent.show();
    bare.show();
    // Delivers the pending show and layout events now, so they do not fall into the first timed
    // run.
    QCoreApplication::processEvents();

    std::vector<double> fillRatios, grabRatios;
    bool bareFirst = false;
    for (auto _ : state) {
        double ours = 0, plain = 0, ourGrab = 0, plainGrab = 0;
        for (int side = 0; side < 2; ++side) {
            // With bareFirst false, side 0 gives false and the list runs first, then side 1 gives
            // true for the bare view; with bareFirst true the order is reversed.
            const bool runBare = (side == 0) == bareFirst;
            auto t0 = Clock::now();
            if (runBare) {
                std::vector<MeasValue> values;
                fixture.db->ReadStaticValues(fixture.cell, values);
                model.SetValues(std::move(values));
                bare.selectRow(model.rowCount() - 1);
            } else {
                list.SetCell(fixture.cell, true);
            }
            auto t1 = Clock::now();
            const QPixmap picture = runBare ? bare.grab() : list.grab();
            auto t2 = Clock::now();
            benchmark::DoNotOptimize(picture.cacheKey());
            (runBare ? plain : ours) = benchtime::Seconds(t0, t1);
            (runBare ? plainGrab : ourGrab) = benchtime::Seconds(t1, t2);
        }
        // Checked outside the clocks once both sides have run, so a side that was quick because it
        // loaded nothing cannot pass as a good ratio.
        if (list.model()->rowCount() != kValues || model.rowCount() != kValues ||
            list.GetColumns().size() != 4)
            state.SkipWithError("wrong rows or columns");
        bareFirst = !bareFirst;
        fillRatios.push_back(ours / plain);
        grabRatios.push_back(ourGrab / plainGrab);
        state.SetIterationTime(ours);
    }
    state.counters["fill_ratio_to_bare_view"] = benchtime::Median(fillRatios);
    state.counters["grab_ratio_to_bare_view"] = benchtime::Median(grabRatios);
}
// Eight fixed iterations give each order four turns, which evens out any gain from running second.
BENCHMARK(BM_DataListFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
