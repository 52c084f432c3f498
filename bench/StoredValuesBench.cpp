// The data cell dialog's "Data" page on one overall-value cell holding 200,000 stored values:
// (a) the page's set-up (load under the progress runner, sort, item count, column sizing)
// against a plain read of the values, std::sort by time and a bare QTreeView over a trivial
// model of the same rows with its columns sized to their contents (goal: at most 2);
// (b) writing the page's changes with one edited value against a plain StoreStaticValues of the
// same list (goal: at most 1.2). Each pair runs in the same iterations, in wall time.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "database/DbTransaction.h"
#include "dialogs/cell/CellEditData.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "settings/UserGlobalSettings.h"

#include <QAbstractTableModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr int kValues = 200000;

struct Fixture {
    Fixture() {
        g_UserGlobalSettings.OrvexLogLevel = 5;
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("values.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Machine"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("Point"));
        CDataCell* made = CreateNewDataCell(1, db.get(), point);
        made->SetName(QStringLiteral("Overall"));
        point->InsertChildSorted(made);
        if (!db->AddCell(made))
            return;
        cell = dynamic_cast<CDataCellStatic*>(made);
        std::vector<MeasValue> values(kValues);
        const double start = 700000000000.0; // 2022
        for (int i = 0; i < kValues; ++i) {
            InitMeasValue(values[size_t(i)]);
            SetMeasValueType(values[size_t(i)], 1);
            values[size_t(i)].time = MsToFileTime(start + i * 60000.0);
            SetMeasValueMain(values[size_t(i)], 1 + (i % 97) * 0.01);
        }
        if (!cell || !cell->StoreStaticValues(values, nullptr, 0, 100))
            return;
        saver = std::make_unique<CellEditData>(std::vector<CDataCell*>{cell}, nullptr);
        if (!saver->Create(nullptr))
            return;
        saver->RunInitDialog();
        ok = saver->rows.size() == size_t(kValues);
    }
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellStatic* cell = nullptr;
    std::unique_ptr<CellEditData> saver; // the page whose changes are written
    double edit = 5;
    bool ok = false;
};

// The bare list's model: the stored values' time and main value as plain numbers.
class TrivialModel : public QAbstractTableModel {
public:
    explicit TrivialModel(const std::vector<MeasValue>& v) : values(v) {}
    int rowCount(const QModelIndex& = {}) const override { return int(values.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 5; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        const MeasValue& v = values[size_t(index.row())];
        return index.column() % 2 ? QString::number(v.value1) : QString::number(qulonglong(v.time));
    }
    const std::vector<MeasValue>& values;
};

double PageSetUp(Fixture& f) {
    CellEditData page({f.cell}, nullptr);
    page.Create(nullptr);
    const auto start = std::chrono::steady_clock::now();
    page.RunInitDialog(); // loads, sorts, tells the list and sizes the columns
    const double s = benchtime::Seconds(start, std::chrono::steady_clock::now());
    return page.GetModel()->rowCount() == kValues ? s : 1e9;
}

double PlainSetUp(Fixture& f) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<MeasValue> values;
    f.cell->GetStaticValues(values, 0);
    std::sort(values.begin(), values.end(),
              [](const MeasValue& a, const MeasValue& b) { return a.time > b.time; });
    TrivialModel model(values);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setModel(&model);
    for (int c = 0; c < model.columnCount(); ++c)
        view.resizeColumnToContents(c);
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

double PageSave(Fixture& f) {
    // A page loaded afresh, as the dialog's save follows its loading.
    f.saver = std::make_unique<CellEditData>(std::vector<CDataCell*>{f.cell}, nullptr);
    f.saver->Create(nullptr);
    f.saver->RunInitDialog();
    StoredValueRow& row = f.saver->rows[size_t(kValues / 2)];
    row.value.value1 = f.edit += 1;
    row.modified = 1;
    int changed = 0;
    const auto start = std::chrono::steady_clock::now();
    f.saver->SaveChanges(changed, nullptr, 0, 40);
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

double PlainStore(Fixture& f) {
    std::vector<MeasValue> values;
    f.cell->GetStaticValues(values, 0);
    values[size_t(kValues / 2)].value1 = f.edit += 1;
    const auto start = std::chrono::steady_clock::now();
    {
        CDbTransaction transaction(f.db.get());
        f.cell->StoreStaticValues(values, nullptr, 0, 100);
    }
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_PageSetUpAgainstPlainList(benchmark::State& state) {
    benchtime::MedianRatio(state, Shared(), &PageSetUp, &PlainSetUp, "page set-up", 2.0);
}
BENCHMARK(BM_PageSetUpAgainstPlainList)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_SaveAgainstPlainStore(benchmark::State& state) {
    benchtime::MedianRatioWithinGoal(state, Shared(), &PageSave, &PlainStore, "save changes", 1.2);
}
BENCHMARK(BM_SaveAgainstPlainStore)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
