// The data collection of a T516 unit: one queue block of 20,000 static items over 100 cells and
// 500 spectra of 1600 lines (about 9 MB) fetched from the simulated unit of the online tests and
// saved into a fresh copy of a file, against the data layer's own append and record store called
// with the same decoded values and records on another fresh copy, in the same iterations. Both
// run inside a transaction, as the collector keeps one. Reports the median ratio.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "analyser/MeasSetup.h"
#include "core/ProgramKind.h"
#include "database/OnlineStruct.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "online/SimUnit.h"
#include "online/t516/T516Unit.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;
using benchtime::Median;
using benchtime::Seconds;

// Builds one queue block in memory and a template database, then in each iteration saves the block
// through CT516_Unit into one copy and stores equal data directly into another. Ticks and Line
// supply the times and spectrum samples to both sides, so the two copies receive the same input.
// Item wraps the values into the byte layout the simulated unit queues. MakeTemplate records the
// cell ids, which stay valid in each copy because the copies are made from the one file.
constexpr int kStatics = 100;
constexpr int kValues = 200; // per static cell: 20,000 items
constexpr int kSpectrumCells = 10;
// Should divide kValues evenly: 200 / 50 = 4, so rounds 0, 4 up to 196 carry spectra, 50 in all.
// With 60 the step would be 3 and 67 rounds would carry them, more than the plain side stores.
constexpr int kRecords = 50; // per spectrum cell: 500 spectra
constexpr int kLines = 1600;

// Whole seconds after a fixed start, so a queue item and its directly stored counterpart get
// exactly the same time.
uint64_t Ticks(int seconds) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    return MsToFileTime(SystemTimeToMs(st) + seconds * 1000.0);
}

// One queue item as the unit sends it: length, the 128-byte name and the value block (its
// header with status 0, the local time and the element count, then the data).
QByteArray Item(const QString& name, int seconds, const QByteArray& data, int32_t count) {
    // Zero filling leaves the status and the other unset fields at 0. The time takes bytes 12 to
    // 19 and the element count bytes 53 to 56.
    QByteArray header(131, '\0');
    qToLittleEndian<uint64_t>(Ticks(seconds), header.data() + 12);
    qToLittleEndian<int32_t>(count, header.data() + 53);
    QByteArray result(4, '\0');
    qToLittleEndian<int32_t>(131, result.data());
    result += header;
    char n[4];
    qToLittleEndian<int32_t>(int32_t(data.size()), n);
    result.append(n, 4);
    result += data;
    // The field is padded with zeros to its fixed width. The copy takes the name's full length, so
    // a name must not exceed 128 Latin-1 characters; "S99" uses three.
    QByteArray field(128, '\0');
    const QByteArray latin = name.toLatin1();
    std::memcpy(field.data(), latin.constData(), size_t(latin.size()));
    QByteArray item(4, '\0');
    // The length leaves out its own four bytes. A static value of 8 bytes makes a result of 4 +
    // 131 + 4 + 8 = 147, so the prefix says 275 and the whole item is 279 bytes.
    qToLittleEndian<int32_t>(int32_t(128 + result.size()), item.data());
    return item + field + result;
}

// Depends only on the record and line number, so both sides can compute it separately and agree.
// The ten spectrum cells therefore share the same samples, between 0 and 3.
float Line(int record, int i) {
    return float(std::fabs(std::sin(0.01 * i + record)) * 3.0);
}

std::unique_ptr<DB_SQLite> Open(const QString& path) {
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("bench"), nullptr);
    int code = 1;
    if (!db->SetDatabaseFile(path) || !db->OpenAndCheck(&code, nullptr, nullptr))
        return nullptr;
    return db;
}

bool MakeTemplate(const QString& path, std::vector<int32_t>& statics, std::vector<int32_t>& spectra) {
    std::unique_ptr<DB_SQLite> db = benchdb::CreateAndReopen(path);
    if (!db)
        return false;
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("M"));
    CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P"));
    // Ids are appended in creation order, so statics[c] belongs to the cell named "S" plus c, and
    // spectra[c] to "F" plus c. The assignments and the direct store both rely on that index.
    auto add = [&](int32_t type, const QString& name, std::vector<int32_t>& ids) {
        CDataCell* cell = CreateNewDataCell(type, db.get(), point);
        cell->SetName(name);
        point->InsertChildSorted(cell);
        db->AddCell(cell);
        ids.push_back(cell->GetId());
    };
    for (int i = 0; i < kStatics; ++i)
        add(1, QStringLiteral("S%1").arg(i), statics);
    for (int i = 0; i < kSpectrumCells; ++i)
        add(7, QStringLiteral("F%1").arg(i), spectra);
    // The template is closed before anyone copies the file, and a failed close counts as no
    // template.
    return db->CloseDatabase();
}

void BM_T516SaveDataVsDataLayer(benchmark::State& state) {
    benchdb::EnsureCoreApp();
    SetRunningInCollector(true);
    g_UserGlobalSettings.Load();
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("template.vxb"));
    std::vector<int32_t> statics, spectra;
    if (!MakeTemplate(templ, statics, spectra)) {
        state.SkipWithError("no template");
        return;
    }
    // The block, in the order a unit queues: a round of every cell's next value.
    std::vector<QByteArray> block;
    qsizetype bytes = 0;
    for (int i = 0; i < kValues; ++i) {
        for (int c = 0; c < kStatics; ++c) {
            QByteArray v(8, '\0');
            // Cell 3 in round 5 holds 3.005; the plain side repeats this formula for its own
            // values.
            qToLittleEndian<double>(c + 0.001 * i, v.data());
            block.push_back(Item(QStringLiteral("S%1").arg(c), i, v, 1));
        }
        if (i % (kValues / kRecords) != 0)
            continue;
        // Turns the round into the record number: round 8 gives record 2. The plain side goes the
        // other way, 2 * 4 = 8, to get the same time.
        const int r = i / (kValues / kRecords);
        for (int c = 0; c < kSpectrumCells; ++c) {
            QByteArray lines(kLines * 4, '\0');
            for (int l = 0; l < kLines; ++l)
                qToLittleEndian<float>(Line(r, l), lines.data() + 4 * l);
            block.push_back(Item(QStringLiteral("F%1").arg(c), i, lines, kLines));
        }
    }
    for (const QByteArray& item : block)
        bytes += item.size();
    state.counters["block_mb"] = double(bytes) / 1e6;

    sim::SimUnit unit;
    OnlineStruct d;
    d.Type = 1;
    d.NetId = unit.Address();
    d.Name = QStringLiteral("Unit A");
    d.GUID = QStringLiteral("0A1B2C3D-0000-0000-0000-000000000001");
    d.Enable = 1;
    const QString definition = d.ToText();

    std::vector<double> ratios;
    int run = 0;
    for (auto _ : state) {
        const QString oursPath = dir.filePath(QStringLiteral("ours%1.vxb").arg(run));
        const QString plainPath = dir.filePath(QStringLiteral("plain%1.vxb").arg(run));
        ++run;
        // Both copies are made outside the timed parts and anew for each iteration, so neither
        // side ever appends to cells filled by an earlier run.
        QFile::copy(templ, oursPath);
        QFile::copy(templ, plainPath);
        // The save is expected to empty the queue, so it is filled again here, and the
        // acknowledgements of the last run are dropped.
        unit.With([&](sim::State& s) {
            s.queue.assign(block.begin(), block.end());
            s.acks.clear();
            return 0;
        });
        double ours = 0;
        {
            std::unique_ptr<DB_SQLite> db = Open(oursPath);
            // Declared after db and so destroyed before it, which keeps the database alive for as
            // long as the unit holds its pointer.
            CT516_Unit t516(definition, db.get());
            auto assign = [&](const std::vector<int32_t>& ids, const char* prefix) {
                for (size_t c = 0; c < ids.size(); ++c) {
                    auto entry = std::make_unique<T516Assignment>();
                    k220::InitMeasurementNode(entry->setup);
                    // Gives the same text as the name in the queue items and the name of the cell,
                    // such as "S0".
                    const QByteArray name = QByteArray(prefix) + QByteArray::number(qsizetype(c));
                    std::strncpy(entry->setup.name, name.constData(), sizeof entry->setup.name - 1);
                    entry->meas = std::make_unique<CT500ClientMeas>(entry->setup);
                    entry->valueCell = entry->sourceCell = db->FindCell(ids[c]);
                    t516.Assignments().push_back(std::move(entry));
                }
            };
            assign(statics, "S");
            assign(spectra, "F");
            // The clock starts once the file is open and the assignments are made, so it covers
            // the fetch, the decoding, the store and the commit.
            const auto a = Clock::now();
            db->BeginTransaction();
            const bool saved = t516.SaveData(nullptr, nullptr);
            db->CommitTransaction();
            ours = Seconds(a, Clock::now());
            // An empty queue shows that the whole block was taken; a save that stopped halfway
            // would otherwise pass as a fast one.
            const bool empty = unit.With([](sim::State& s) { return s.queue.empty(); });
            if (!saved || !empty)
                state.SkipWithError("the save failed");
        }
        // The data layer's own operations with the same decoded values and records.
        double plain = 0;
        {
            std::unique_ptr<DB_SQLite> db = Open(plainPath);
            // Values and spectra are prepared before the clock starts, so the plain side is
            // charged for storing alone.
            std::vector<std::vector<MeasValue>> values(statics.size());
            for (size_t c = 0; c < statics.size(); ++c)
                for (int i = 0; i < kValues; ++i) {
                    MeasValue mv{};
                    InitMeasValue(mv);
                    SetMeasValueType(mv, 1);
                    SetMeasValueMain(mv, double(c) + 0.001 * i);
                    mv.time = Ticks(i);
                    values[c].push_back(mv);
                }
            std::vector<std::vector<DynSample>> lines(kRecords, std::vector<DynSample>(kLines));
            for (int r = 0; r < kRecords; ++r)
                for (int l = 0; l < kLines; ++l)
                    lines[size_t(r)][size_t(l)] = {Line(r, l), 0};
            const auto a = Clock::now();
            db->BeginTransaction();
            // Each cell's 200 values go in as one append, while the spectra below are stored one
            // record at a time.
            for (size_t c = 0; c < statics.size(); ++c)
                db->AppendStatValues(db->FindCell(statics[c]), values[c]);
            for (int32_t id : spectra) {
                CDataCell* cell = db->FindCell(id);
                for (int r = 0; r < kRecords; ++r) {
                    DynRecordHeader h{};
                    h.ItemCount = kLines;
                    h.DataStep = 1.0;
                    h.MaxSeverityId = -1;
                    h.Time = Ticks(r * (kValues / kRecords));
                    int32_t recordId = 0;
                    // The spectrum store, which also fills the record's summary fields.
                    db->StoreSpectrumRecord(cell, recordId, h, lines[size_t(r)].data());
                }
            }
            // The commit is timed here as on the other side, so both results include writing out
            // the transaction.
            db->CommitTransaction();
            plain = Seconds(a, Clock::now());
        }
        QFile::remove(oursPath);
        QFile::remove(plainPath);
        // Each ratio pairs two runs of the same iteration, and the median then ignores a single
        // disturbed pair: 1.2, 1.3 and 5.0 would give 1.3.
        ratios.push_back(ours / plain);
        // UseManualTime makes the library report this value, so the printed time is the unit's
        // save without the copying, the set-up or the plain store.
        state.SetIterationTime(ours);
    }
    state.counters["ratio_to_data_layer"] = Median(ratios);
}

BENCHMARK(BM_T516SaveDataVsDataLayer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
