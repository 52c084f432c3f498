// A large plant's database at the cost of the work and not of the rest of the file: plants of
// 1,000, 10,000 and 100,000 cells (machines of 10 points of 10 cells, a sensor and a bearing on
// every point, 10 static blocks of 20 values on each static cell, a year of weekly spectra on the one
// spectrum cell of every point), each measured against the same work on the 1,000-cell plant in the same
// iterations: storing a machine's tree (per item), opening the file (Connect and CheckAndLoad, per
// cell), reading one cell's trend, reading one cell's last spectrum, one collector transfer of 200
// cells, and copying one machine into a new database. The goal of each is a ratio of at most 1.5.
// The plants are made once, by copying the rows of one machine made by the program's own
// operations, into files kept beside this program ("plant-<cells>.vxb").
#include "BenchCollectingUnit.h"
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeCopyEngine.h"
#include "collector/Collector.h"
#include "collector/UnitCollection.h"
#include "core/ProgramKind.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Seconds;

constexpr int kPoints = 10;        // a machine's
constexpr int kCellsPerPoint = 10; // the first a spectrum cell
constexpr int kCellsPerMachine = kPoints * kCellsPerPoint;
constexpr int kItemsPerMachine = 1 + kPoints + kCellsPerMachine;
constexpr int kBlocks = 10;
constexpr int kValuesPerBlock = 20;
constexpr int kSpectra = 52;
constexpr int kLines = 200;
constexpr int kTransferCells = 200;
constexpr double kGoal = 1.5;
constexpr int kSizes[] = {1000, 10000, 100000};

double At(double seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 1;
    st.wDay = 1;
    return SystemTimeToMs(st) + seconds * 1000.0;
}

class PlantDb : public DB_SQLite {
public:
    PlantDb() : DB_SQLite(QStringLiteral("bench"), nullptr) {}
    sqlite3* Raw() const { return m_pDb; }
};

std::unique_ptr<PlantDb> Open(const QString& path) {
    auto db = std::make_unique<PlantDb>();
    int code = 1;
    if (!db->SetDatabaseFile(path) || !db->OpenAndCheck(&code, nullptr, nullptr) || !db->GetTreeRoot())
        return nullptr;
    return db;
}

// A machine as the program stores it; with its data when withData.
CBranch* AddMachine(I_Db& db, const QString& name, bool withData) {
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    CBranch* machine = benchdb::AddBranch(&db, root, BRANCH_MACHINE, name);
    std::vector<DynSample> lines(kLines);
    for (int i = 0; i < kLines; ++i)
        lines[size_t(i)] = {float(i % 37) * 0.01f, 0};
    for (int p = 0; p < kPoints; ++p) {
        CBranch* point = benchdb::AddBranch(&db, machine, BRANCH_POINT_1D, QStringLiteral("P%1").arg(p));
        std::array<ChannelSensorRec, kChannelSensorCount> sensors;
        ResetChannelSensors6(sensors.data());
        sensors[0].SensorId = 0;
        sensors[0].Pos = QStringLiteral("H");
        point->SetChannelSensors(sensors.data(), false);
        BearingRec bearing;
        bearing.Name = QStringLiteral("6205");
        bearing.NB = 9;
        bearing.BD = 7.9;
        bearing.PD = 39;
        point->SetBearings({bearing});
        for (int c = 0; c < kCellsPerPoint; ++c) {
            const bool spectrum = c == 0;
            CDataCell* cell = CreateNewDataCell(spectrum ? 7 : 1, &db, point);
            cell->SetName(QStringLiteral("C%1").arg(c));
            point->InsertChildSorted(cell);
            db.AddCell(cell);
            if (!withData)
                continue;
            if (spectrum) {
                auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
                for (int r = 0; r < kSpectra; ++r) {
                    int32_t id = 0;
                    dynamic->StoreDynRecordValues(id, MsToFileTime(At(r * 7 * 86400.0)), kLines, 1.0, DBL_MAX,
                                                  0, 0, lines.data(), 1.f, 0, 0);
                }
                continue;
            }
            std::vector<MeasValue> values;
            for (int v = 0; v < kValuesPerBlock; ++v) {
                MeasValue m{};
                InitMeasValue(m);
                SetMeasValueType(m, 1);
                SetRecordTimeMs(m, At(v * 3600.0));
                SetMeasValueMain(m, 1.0 + v);
                values.push_back(m);
            }
            db.AppendStatValues(cell, values);
        }
    }
    return machine;
}

bool Exec(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QStringList Columns(sqlite3* db, const char* table) {
    QStringList names;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, QByteArray("PRAGMA table_info(") + table + ");", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
    return names;
}

// The template's rows of the table (its copy "tpl_<table>") once more, with the given columns
// moved by the offsets (the row's own ID column left to the database where it is not moved).
bool CopyRows(sqlite3* db, const char* table, const std::map<QString, QString>& moved) {
    QStringList names, sources;
    for (const QString& c : Columns(db, table)) {
        const auto it = moved.find(c);
        if (it == moved.end() && c == QLatin1String("ID"))
            continue;
        names << c;
        sources << (it == moved.end() ? c : it->second);
    }
    return Exec(db, QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM tpl_%1;")
                        .arg(QString::fromUtf8(table), names.join(u','), sources.join(u',')));
}

// The rows of the first machine, kept apart so that each copy reads only them.
bool KeepTemplate(sqlite3* db, const char* table, const char* key, int64_t from, int64_t to) {
    return Exec(db, QStringLiteral("CREATE TEMP TABLE tpl_%1 AS SELECT * FROM %1 WHERE %2 BETWEEN %3 AND %4;")
                        .arg(QString::fromUtf8(table), QString::fromUtf8(key))
                        .arg(from)
                        .arg(to));
}

// A plant of that many cells: the first machine made by the program, the others copies of its
// rows with their ids moved.
bool MakePlant(const QString& path, int cells) {
    QFile::remove(path);
    std::unique_ptr<DB_SQLite>(DB_SQLite::CreateDatabaseAt(QStringLiteral("bench"), path)).reset();
    auto db = Open(path);
    if (!db)
        return false;
    db->BeginTransaction();
    CBranch* machine = AddMachine(*db, QStringLiteral("M0"), true);
    db->CommitTransaction();
    const int32_t root = db->GetTreeRoot()->GetId();
    const int64_t firstItem = machine->GetId();
    std::vector<CDataCell*> made;
    machine->CollectCells(made);
    int64_t firstCell = INT64_MAX, lastCell = 0, lastItem = firstItem;
    for (CDataCell* cell : made) {
        firstCell = std::min<int64_t>(firstCell, cell->GetId());
        lastCell = std::max<int64_t>(lastCell, cell->GetId());
    }
    for (uint64_t i = 0; i < machine->GetChildCount(); ++i)
        lastItem = std::max<int64_t>(lastItem, dynamic_cast<CBranch*>(machine->GetChild(i))->GetId());
    sqlite3* raw = db->Raw();
    const int machines = cells / kCellsPerMachine;
    // A block holds up to 10,000 values, the appends above fill one: the other nine blocks of a
    // cell are copies of it.
    bool ok = Exec(raw, QStringLiteral("BEGIN")) &&
              KeepTemplate(raw, "Tbl_Cell_Stats", "CellId", firstCell, lastCell);
    for (int b = 1; b < kBlocks && ok; ++b)
        ok = CopyRows(raw, "Tbl_Cell_Stats", {});
    ok = ok && Exec(raw, QStringLiteral("DROP TABLE tpl_Tbl_Cell_Stats")) &&
         KeepTemplate(raw, "Tbl_Tree", "ID", firstItem, lastItem) &&
         KeepTemplate(raw, "Tbl_Cell", "ID", firstCell, lastCell) &&
         KeepTemplate(raw, "Tbl_Tree_Sensors", "TreeId", firstItem, lastItem) &&
         KeepTemplate(raw, "Tbl_Tree_Bearings", "TreeId", firstItem, lastItem) &&
         KeepTemplate(raw, "Tbl_Cell_Stats", "CellId", firstCell, lastCell) &&
         KeepTemplate(raw, "Tbl_Cell_Dyns", "CellId", firstCell, lastCell);
    for (int k = 1; k < machines && ok; ++k) {
        // Every copy's ids lie above every row made so far.
        const int64_t items = k * (lastItem - firstItem + 1);
        const int64_t cellIds = k * (lastCell - firstCell + 1);
        const QString item = QStringLiteral("TreeId + %1").arg(items);
        const QString cell = QStringLiteral("CellId + %1").arg(cellIds);
        ok = CopyRows(
                 raw, "Tbl_Tree",
                 {{"ID", QStringLiteral("ID + %1").arg(items)},
                  {"Name", QStringLiteral("CASE WHEN Parent = %1 THEN 'M%2' ELSE Name END").arg(root).arg(k)},
                  {"Parent", QStringLiteral("CASE WHEN Parent = %1 THEN Parent ELSE Parent + %2 END")
                                 .arg(root)
                                 .arg(items)}}) &&
             CopyRows(raw, "Tbl_Cell",
                      {{"ID", QStringLiteral("ID + %1").arg(cellIds)},
                       {"Parent", QStringLiteral("Parent + %1").arg(items)}}) &&
             CopyRows(raw, "Tbl_Tree_Sensors", {{"TreeId", item}}) &&
             CopyRows(raw, "Tbl_Tree_Bearings", {{"TreeId", item}}) &&
             CopyRows(raw, "Tbl_Cell_Stats", {{"CellId", cell}}) &&
             CopyRows(raw, "Tbl_Cell_Dyns", {{"CellId", cell}});
    }
    ok = Exec(raw, QString::fromLatin1(ok ? "COMMIT" : "ROLLBACK")) && ok;
    db->CloseDatabase();
    return ok;
}

// A unit of the collector that stores one value into each of its cells at every transfer.
class TransferUnit : public benchdb::CollectingUnit {
public:
    TransferUnit(int plant, std::vector<CDataCellStatic*> cells)
        : CollectingUnit(QStringLiteral("Transfer %1").arg(plant),
                         QStringLiteral("5d0c0a11-0000-4000-8000-%1").arg(plant, 12, 10, QLatin1Char('0'))),
          m_Cells(std::move(cells)) {}
    bool SaveData(const std::atomic<int>* stop, AlarmNotifier*) override {
        if (stop && stop->load())
            return false;
        m_Next += 60;
        bool ok = true;
        for (CDataCellStatic* cell : m_Cells) {
            std::vector<MeasValue> values(1);
            InitMeasValue(values[0]);
            SetMeasValueType(values[0], 1);
            SetRecordTimeMs(values[0], At(400 * 86400.0 + m_Next));
            SetMeasValueMain(values[0], m_Next);
            ok = cell->GetDb()->AppendStatValues(cell, values) && ok;
        }
        return ok;
    }

private:
    std::vector<CDataCellStatic*> m_Cells;
    double m_Next = 0;
};

// One plant, opened, with its cells at hand.
struct Plant {
    int cells = 0;
    QString path;
    std::unique_ptr<PlantDb> db;
    std::vector<CDataCellStatic*> statics;
    std::vector<CDataCellDynamic*> spectra;
    std::vector<CBranch*> machines;
    std::unique_ptr<TransferUnit> unit;
    size_t nextStatic = 0, nextSpectrum = 0, nextMachine = 0;
    int stored = 0;
};

struct Plants {
    Plants() {
        benchdb::EnsureCoreApp();
        SetRunningInCollector(true);
        g_UserGlobalSettings.Load();
        g_CollectorMode = QStringLiteral("continue");
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/plants");
        QDir().mkpath(folder);
        for (int cells : kSizes) {
            Plant& p = plants[cells];
            p.cells = cells;
            p.path = folder + QStringLiteral("/plant-%1.vxb").arg(cells);
            if (!QFile::exists(p.path)) {
                const auto t0 = Clock::now();
                if (!MakePlant(p.path, cells)) {
                    QFile::remove(p.path);
                    return;
                }
                std::printf("made the plant of %d cells in %.1f s\n", cells, Seconds(t0, Clock::now()));
            }
            p.db = Open(p.path);
            if (!p.db)
                return;
            std::vector<CDataCell*> all;
            p.db->GetTreeRoot()->CollectCells(all);
            for (CDataCell* c : all) {
                if (auto* s = dynamic_cast<CDataCellStatic*>(c))
                    p.statics.push_back(s);
                else if (auto* d = dynamic_cast<CDataCellDynamic*>(c))
                    p.spectra.push_back(d);
            }
            auto* root = p.db->GetTreeRoot();
            for (uint64_t i = 0; i < root->GetChildCount(); ++i)
                if (auto* m = dynamic_cast<CBranch*>(root->GetChild(i)))
                    p.machines.push_back(m);
            if (p.statics.size() < size_t(kTransferCells) || p.spectra.empty() || p.machines.empty())
                return;
            // The transfer's cells spread over the plant.
            std::vector<CDataCellStatic*> transfer;
            for (int i = 0; i < kTransferCells; ++i)
                transfer.push_back(p.statics[p.statics.size() * size_t(i) / kTransferCells]);
            p.unit = std::make_unique<TransferUnit>(cells, std::move(transfer));
            // The first transfer starts the collection thread; the measured ones only save.
            CollectorDb.store(p.db.get());
            SaveUnitsData({p.unit.get()}, nullptr);
        }
        ok = true;
    }
    ~Plants() {
        for (auto& [cells, p] : plants) {
            if (p.unit)
                p.unit->StopCollectionThread();
            p.unit.reset();
            if (p.db)
                p.db->CloseDatabase();
        }
        CollectorDb.store(nullptr);
    }
    std::map<int, Plant> plants;
    bool ok = false;
    QTemporaryDir scratch;
    int copies = 0;
};

Plants& GetPlants() {
    return OffscreenFixture<Plants>();
}

// The cells of a size's plant and of the smallest: measured against baseline.
struct Pair {
    Plant* measured = nullptr;
    Plant* baseline = nullptr;
    bool ok = false;
};

// Seconds per item of a new machine stored without data; it goes again afterwards, so that the
// plant stays as it was made.
double StoreTree(Plant& p) {
    const auto t0 = Clock::now();
    p.db->BeginTransaction();
    CBranch* machine = AddMachine(*p.db, QStringLiteral("N%1").arg(++p.stored), false);
    p.db->CommitTransaction();
    const double s = Seconds(t0, Clock::now());
    p.db->BeginTransaction();
    p.db->RemoveBranch(machine, nullptr, 0, 100);
    p.db->CommitTransaction();
    return s / kItemsPerMachine;
}

// Seconds per cell of a fresh object's Connect and CheckAndLoad.
double OpenFile(Plant& p) {
    const auto t0 = Clock::now();
    auto db = std::make_unique<PlantDb>();
    int code = 1;
    const bool opened =
        db->SetDatabaseFile(p.path) && db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr);
    const double s = Seconds(t0, Clock::now());
    benchmark::DoNotOptimize(opened);
    db->CloseDatabase();
    return s / p.cells;
}

// Every value of the next static cell.
double ReadTrend(Plant& p) {
    CDataCellStatic* cell = p.statics[(p.nextStatic++ * 7919) % p.statics.size()];
    const auto t0 = Clock::now();
    std::vector<MeasValue> values;
    cell->GetReportValues(values);
    benchmark::DoNotOptimize(values.data());
    return Seconds(t0, Clock::now());
}

// The last record of the next spectrum cell.
double ReadLastSpectrum(Plant& p) {
    CDataCellDynamic* cell = p.spectra[(p.nextSpectrum++ * 7919) % p.spectra.size()];
    const auto t0 = Clock::now();
    int id = 0;
    DynRecordHeader hdr{};
    std::vector<DynSample> samples;
    if (cell->GetLastDynRecordId(id))
        cell->LoadDynRecord(id, hdr, samples);
    benchmark::DoNotOptimize(samples.data());
    return Seconds(t0, Clock::now());
}

double Transfer(Plant& p) {
    CollectorDb.store(p.db.get());
    const auto t0 = Clock::now();
    SaveUnitsData({p.unit.get()}, nullptr);
    return Seconds(t0, Clock::now());
}

// The next machine with its data into a new database file.
double CopyMachine(Plant& p) {
    Plants& all = GetPlants();
    CBranch* machine = p.machines[(p.nextMachine++ * 7919) % p.machines.size()];
    const QString path = all.scratch.filePath(QStringLiteral("copy%1.vxb").arg(++all.copies));
    std::unique_ptr<DB_SQLite>(DB_SQLite::CreateDatabaseAt(QStringLiteral("bench"), path)).reset();
    auto target = Open(path);
    if (!target)
        return 0;
    const auto t0 = Clock::now();
    TreeCopyJob job;
    job.pairs = {{machine, target->GetTreeRoot()}};
    job.copyData = true;
    target->BeginTransaction();
    CDBTree::RunCopyToDatabaseTask(nullptr, job);
    target->CommitTransaction();
    const double s = Seconds(t0, Clock::now());
    target->CloseDatabase();
    QFile::remove(path);
    return s;
}

template <double (*Work)(Plant&)> double OnMeasured(Pair& f) {
    return Work(*f.measured);
}
template <double (*Work)(Plant&)> double OnBaseline(Pair& f) {
    return Work(*f.baseline);
}

template <double (*Work)(Plant&)> void Growth(benchmark::State& state, const char* what) {
    Plants& all = GetPlants();
    Pair f;
    f.ok = all.ok;
    if (f.ok) {
        f.measured = &all.plants[int(state.range(0))];
        f.baseline = &all.plants[kSizes[0]];
    }
    const QByteArray name = QByteArray(what) + " at " + QByteArray::number(int(state.range(0))) + " cells";
    if (benchtime::MedianRatio<Pair>(state, f, &OnMeasured<Work>, &OnBaseline<Work>, name.constData(),
                                     kGoal)) {
        const double ratio = state.counters["ratio"];
        std::printf("%s: goal %s\n", name.constData(), ratio <= kGoal ? "met" : "missed");
    }
}

void BM_StoreTreePerItem(benchmark::State& state) {
    Growth<StoreTree>(state, "store tree, per item");
}
void BM_OpenPerCell(benchmark::State& state) {
    Growth<OpenFile>(state, "open, per cell");
}
void BM_ReadTrend(benchmark::State& state) {
    Growth<ReadTrend>(state, "one cell's trend");
}
void BM_ReadLastSpectrum(benchmark::State& state) {
    Growth<ReadLastSpectrum>(state, "one cell's last spectrum");
}
void BM_CollectorTransfer(benchmark::State& state) {
    Growth<Transfer>(state, "collector transfer of 200 cells");
}
void BM_CopyMachine(benchmark::State& state) {
    Growth<CopyMachine>(state, "copy of one machine");
}

#define PLANT_SIZES ->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond)
BENCHMARK(BM_StoreTreePerItem) PLANT_SIZES->Iterations(5);
BENCHMARK(BM_OpenPerCell) PLANT_SIZES->Iterations(3);
BENCHMARK(BM_ReadTrend) PLANT_SIZES->Iterations(31);
BENCHMARK(BM_ReadLastSpectrum) PLANT_SIZES->Iterations(31);
BENCHMARK(BM_CollectorTransfer) PLANT_SIZES->Iterations(11);
BENCHMARK(BM_CopyMachine) PLANT_SIZES->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
