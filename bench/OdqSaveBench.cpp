// The save of a queue unit: 200 static cells with 500 queued values each and 50 spectrum cells
// with 20 queued records of 800 lines each into a fresh copy of a file, against the data
// layer's own append and record store called with the same values and records on another
// fresh copy, in the same iterations. Reports the median ratio.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "core/BlobList.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "online/units/OdqCell.h"
#include "online/units/OdqUnit.h"
#include "platform/WinTime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

// Times ODQ_Unit::SaveData on filled queues and divides it by the time of direct AppendStatValues
// and StoreDynRecord calls. MakeTemplate builds one database with the cells and hands back their
// ids; an iteration copies that file twice, so both sides begin with the same cells and no values,
// and the ids fit both copies. Value, Header and Lines derive their output from their arguments
// and the constants here, which is what makes the input of the two sides equal. Filling the queues
// and building the static values stay outside the timed spans.
constexpr int kStatics = 200;
constexpr int kValues = 500;
constexpr int kSpectra = 50;
constexpr int kRecords = 20;
constexpr int kLines = 800;
// A tick is 100 ns, so the step 10000000 used for the values is one second and 600000000, used for
// the records, is one minute.
constexpr uint64_t kStart = 133000000000000000ull; // UTC ticks

class BenchUnit : public ODQ_Unit {
public:
    explicit BenchUnit(I_Db* db) : ODQ_Unit(QString(), db, 17) {}
    // The threads are stopped in this destructor because the base destructor runs after it, when
    // virtual calls no longer reach this class.
    ~BenchUnit() override { StopThreads(); }
};

// A queued entry carries its UTC tick, while the MeasValue and the record header inside it carry
// local time. Both kinds of stamp start from kStart, and this conversion links them.
uint64_t Local(uint64_t utc) {
    FILETIME local;
    platform::FileTimeToLocalFileTime(platform::TicksToFileTime(utc), local);
    return platform::FileTimeToTicks(local);
}

MeasValue Value(int cell, int i) {
    MeasValue mv{};
    InitMeasValue(mv);
    SetMeasValueType(mv, 1);
    // The value encodes its origin: cell id 12 and i = 250 give 12.25. The 500 values of a cell
    // are one second apart and span 499 seconds.
    SetMeasValueMain(mv, cell + 0.001 * i);
    mv.time = Local(kStart + uint64_t(i) * 10000000ull);
    mv.instrType = 17;
    return mv;
}

std::vector<DynSample> Lines(int seed) {
    std::vector<DynSample> items(kLines);
    for (int i = 0; i < kLines; ++i)
        items[size_t(i)] = {float(std::fabs(std::sin(0.01 * i + seed)) * 3.0), 0};
    return items;
}

DynRecordHeader Header(int r) {
    DynRecordHeader h{};
    // StoreDynRecord gets a bare pointer to the lines and no length, so this count must match the
    // size of the vector made by Lines.
    h.ItemCount = kLines;
    h.DataStep = 1.0;
    h.MaxSeverityId = -1;
    h.Time = Local(kStart + uint64_t(r) * 600000000ull);
    return h;
}

std::unique_ptr<DB_SQLite> Open(const QString& path) {
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("bench"), nullptr);
    int code = 1;
    // The check runs only if the path was accepted; a failure of either step gives null.
    if (!db->SetDatabaseFile(path) || !db->OpenAndCheck(&code, nullptr, nullptr))
        return nullptr;
    return db;
}

bool MakeTemplate(const QString& path, std::vector<int32_t>& statics, std::vector<int32_t>& spectra) {
    std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("bench"), path));
    if (!made)
        return false;
    // The creating object is destroyed before the file is opened again, so the cells are added
    // through the same Open that the measured copies use.
    made.reset();
    std::unique_ptr<DB_SQLite> db = Open(path);
    if (!db || !db->GetTreeRoot())
        return false;
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    CBranch* machine = benchdb::AddBranch(db.get(), root, 2, QStringLiteral("M"));
    CBranch* point = benchdb::AddBranch(db.get(), machine, 3, QStringLiteral("P"));
    // The id is read after AddCell. Ids are kept instead of pointers because the cell objects
    // belong to this database object, while FindCell can look the same id up in any copy of the
    // file.
    auto add = [&](CDataCell* cell, const QString& name, std::vector<int32_t>& ids) {
        cell->SetName(name);
        point->InsertChildSorted(cell);
        db->AddCell(cell);
        ids.push_back(cell->GetId());
    };
    for (int i = 0; i < kStatics; ++i)
        add(new CDataCellWideband(db.get(), point), QStringLiteral("S%1").arg(i), statics);
    for (int i = 0; i < kSpectra; ++i)
        add(new CDataCellSpec(db.get(), point), QStringLiteral("F%1").arg(i), spectra);
    // The template is closed before it is copied, and a failed close counts as a failed template.
    return db->CloseDatabase();
}

void BM_SaveData(benchmark::State& state) {
    benchdb::EnsureCoreApp();
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("template.vxb"));
    std::vector<int32_t> statics;
    std::vector<int32_t> spectra;
    if (!MakeTemplate(templ, statics, spectra)) {
        state.SkipWithError("no template");
        return;
    }
    // The lines are made once and read by both sides, so their cost is in neither time.
    std::vector<std::vector<DynSample>> lines;
    for (int r = 0; r < kRecords; ++r)
        lines.push_back(Lines(r));

    std::vector<double> ratios;
    int run = 0;
    for (auto _ : state) {
        // Ours: the queues filled as a unit fills them, then one SaveData.
        const QString oursPath = dir.filePath(QStringLiteral("ours%1.vxb").arg(run));
        const QString plainPath = dir.filePath(QStringLiteral("plain%1.vxb").arg(run));
        // QFile::copy does not overwrite an existing file, so the run number gives each iteration
        // new target names.
        ++run;
        QFile::copy(templ, oursPath);
        QFile::copy(templ, plainPath);
        double ours = 0;
        {
            std::unique_ptr<DB_SQLite> db = Open(oursPath);
            // Declared after db, so the unit goes first and its threads have stopped before the
            // database object is destroyed.
            BenchUnit unit(db.get());
            std::vector<ODQ_Cell*> cells;
            for (int32_t id : statics) {
                auto* q = new ODQ_Cell_Static(&unit, db->FindCell(id));
                for (int i = 0; i < kValues; ++i) {
                    QueuedValue v;
                    v.time = kStart + uint64_t(i) * 10000000ull;
                    const MeasValue mv = Value(id, i);
                    // The blob of a static value is the plain bytes of the MeasValue, so its size
                    // is exactly sizeof(MeasValue).
                    v.blob.resize(sizeof mv);
                    std::memcpy(v.blob.data(), &mv, sizeof mv);
                    q->PushValue(v, QStringLiteral("A"));
                }
                cells.push_back(q);
            }
            for (int32_t id : spectra) {
                auto* q = new ODQ_Cell_SpecType(&unit, db->FindCell(id));
                for (int r = 0; r < kRecords; ++r) {
                    QueuedValue v;
                    v.time = kStart + uint64_t(r) * 600000000ull;
                    const DynRecordHeader h = Header(r);
                    // A record is queued as a list of two blobs in fixed order: first the header,
                    // then the 800 lines as one block.
                    const std::span<const uint8_t> items[2] = {
                        {reinterpret_cast<const uint8_t*>(&h), sizeof h},
                        {reinterpret_cast<const uint8_t*>(lines[size_t(r)].data()),
                         kLines * sizeof(DynSample)}};
                    WriteBlobList(items, v.blob);
                    q->PushValue(v, QStringLiteral("A"));
                }
                cells.push_back(q);
            }
            // The cells made with new above are handed to the unit here, before the clock starts.
            unit.ReplaceCells(cells);
            const auto a = Clock::now();
            unit.SaveData(nullptr, nullptr);
            // The time is taken before the scope ends, so stopping the threads and closing the
            // database do not count.
            ours = Seconds(a, Clock::now());
        }
        // The data layer's own operations with the same values and records.
        double plain = 0;
        {
            std::unique_ptr<DB_SQLite> db = Open(plainPath);
            // The values are built before the clock starts, because the queues of the other side
            // are also full when its timing begins.
            std::vector<std::vector<MeasValue>> values;
            for (int32_t id : statics) {
                values.emplace_back();
                for (int i = 0; i < kValues; ++i)
                    values.back().push_back(Value(id, i));
            }
            const auto a = Clock::now();
            // One call appends the 500 values of a cell. The FindCell lookups are part of the
            // measured time.
            for (size_t c = 0; c < statics.size(); ++c)
                db->AppendStatValues(db->FindCell(statics[c]), values[c]);
            for (int32_t id : spectra) {
                CDataCellDynamic* cell = db->FindCell(id)->AsDynamic();
                for (int r = 0; r < kRecords; ++r) {
                    DynRecordHeader h = Header(r);
                    // Reset to 0 for each record, so no id from the previous store is passed in.
                    int32_t recordId = 0;
                    cell->StoreDynRecord(recordId, h, lines[size_t(r)].data());
                }
            }
            plain = Seconds(a, Clock::now());
        }
        // Both database objects are gone by now, so the files can be deleted and do not pile up
        // over the iterations.
        QFile::remove(oursPath);
        QFile::remove(plainPath);
        // A ratio of 1.5 means that the queue save took half as long again as the direct calls.
        ratios.push_back(ours / plain);
        state.SetIterationTime(ours);
    }
    state.counters["ratio_to_data_layer"] = Median(ratios);
}

// Manual time makes the library report the SaveData span alone, without the copying and filling
// around it.
BENCHMARK(BM_SaveData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
