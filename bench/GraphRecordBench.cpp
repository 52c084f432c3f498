// The record buffer of a graph on a real database file with one spectrum cell of 20,000
// records (the index is current, as in a window that reloads):
// (a) Load of the whole index (display window off), its sort and the creation of 512 records,
//     then their release, against a copy of the index, std::sort of the same headers by time,
//     a reverse and 512 plain allocations of a record's size, then their deletion. Goal <= 1.5.
// (b) DecimateByMaximum of a stored 409,600-line record to 3,200 lines, against reading the
//     record with LoadDynRecord and taking the same window maxima in a plain loop. Goal <= 1.3.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "BenchTiming.h"
#include "database/SchemaUpgrade.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/SparseRecVector.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/SeriesHelpers.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRecords = 20000;
constexpr int kCreated = 512;
// Reduced to 3,200 lines, each output line stands for about 128 stored ones.
constexpr int kLines = 409600;
constexpr int kDecimated = 3200;

class BenchVector;
class BenchBuffer;

// The pointers to buffer and vector are plain back references that the record does not release.
// Added fields also enlarge PlainRecord, which takes its size from this class, so the baseline
// stays comparable.
class BenchRec : public CDynRec, public IReleaseObj {
public:
    BenchRec(const DynRecordIndexEntry& header, CDataCellDynamic* cell, BenchBuffer* buffer,
             BenchVector* vector, int64_t position)
        : CDynRec(header, cell), m_pBuffer(buffer), m_pVector(vector), m_Position(position) {}
    BenchBuffer* m_pBuffer;
    BenchVector* m_pVector;
    int64_t m_Position;
};

class BenchVector : public CSparseRecVector<BenchRec, BenchBuffer, BenchVector> {
public:
    using CSparseRecVector::CSparseRecVector;
};

// Passes itself and its vector and record classes to the base template, which is why those are
// declared ahead of it.
class BenchBuffer : public CBuffer_Dyn<BenchRec, BenchVector, CDataCellSpecType, BenchBuffer> {
public:
    BenchBuffer(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* owner)
        : CBuffer_Dyn(db, params, stop, owner) {
        // Has to run before GetActiveVector is used; TimeLoad asks for the vector right after
        // construction.
        BuildRecordVectors();
    }
};

// What a plain allocation makes in the baseline: the record's size.
struct PlainRecord {
    // Plain bytes without a constructor, so the baseline pays for the allocation alone and not for
    // filling a record.
    unsigned char bytes[sizeof(BenchRec)];
};

// The directory is declared first and so destroyed last, after the database in it has gone. The
// flag ok is set by the last statement of the constructor; an early return leaves it false.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCellSpecType* cell = nullptr;
    int32_t bigId = 0;
    GraphParams params;
    bool ok = false;

    Fixture() {
        benchdb::EnsureCoreApp();
        SetSchemaPauseFunction([](int) {});
        db = benchdb::CreateAndReopen(dir.filePath(QStringLiteral("graphs.vxb")));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        cell = dynamic_cast<CDataCellSpecType*>(CreateNewDataCell(CDataCellSpec::kDataType, db.get(), point));
        cell->SetName(QStringLiteral("Spec"));
        point->InsertChildSorted(cell);
        if (!db->AddCell(cell))
            return;
        // Two lines are enough for the small records, since the load measurement works on the
        // index and not on the line data.
        DynSample two[2] = {{1.f, 0}, {2.f, 0}};
        db->BeginTransaction();
        // 7919 and 20,000 share no factor, so the remainders run through 0 to 19,999 once each, in
        // mixed order: 0, 7919, 15838, 3757 and so on. No two small records get the same time.
        for (int i = 0; i < kRecords; ++i) {
            int32_t id = 0;
            // Ids and times disagree, so that the sort has work.
            const uint64_t time = 130000000000000000ull + uint64_t((i * 7919) % kRecords) * 10000000ull;
            if (!cell->StoreDynRecordValues(id, time, 2, 1.0, 25.0, 0, 0, two, 0.f, 3, 0))
                return;
        }
        db->CommitTransaction();
        std::vector<DynSample> lines(kLines);
        for (int i = 0; i < kLines; ++i)
            lines[size_t(i)] = {float(std::fabs(std::sin(i * 0.001)) * 10.f + float(i % 7)), 0};
        // Its time is later than that of all the small records, so it is the newest one. The id is
        // kept in bigId for the two decimation measurements.
        if (!cell->StoreDynRecordValues(bigId, 140000000000000000ull, kLines, 0.5, 25.0, 0, 0, lines.data(),
                                        0.f, 3, 0))
            return;
        params.ViewParams = new GraphView;
        params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        g_UserGlobalSettings.DispTimeIntSize = -1;
        // The index current before anything is timed.
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t n = 0;
        // Expects 20,001 entries: the small records and the big one.
        ok = cell->GetRecordIndex(index, n, nullptr, 0, 0) && n == uint64_t(kRecords) + 1;
    }
};

Fixture& TheFixture() {
    static Fixture f;
    return f;
}

double TimeLoad(Fixture& f) {
    // Buffer and vector are built before the clock starts; the timed span covers loading, creating
    // and releasing.
    BenchBuffer buffer(f.db.get(), &f.params, nullptr, nullptr);
    BenchVector* v = buffer.GetActiveVector();
    const double start = benchtime::ThreadCpuSeconds();
    v->Load();
    BenchRec* rec = nullptr;
    // The records are created here on request, not by Load, which is why the baseline makes its
    // 512 allocations apart from the sort.
    for (int i = 0; i < kCreated; ++i)
        v->GetRecord(i, rec);
    // Inside the timed span because the baseline also deletes what it made.
    v->Clear();
    const double end = benchtime::ThreadCpuSeconds();
    // Uses the value of the pointer only; after Clear the record must not be accessed through it.
    benchmark::DoNotOptimize(rec);
    return end - start;
}

double TimeLoadBaseline(Fixture& f) {
    const double start = benchtime::ThreadCpuSeconds();
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t n = 0;
    f.cell->GetRecordIndex(index, n, nullptr, 0, 0);
    std::vector<DynRecordIndexEntry> headers(index.get(), index.get() + n);
    // Compares whole milliseconds, 10,000 units of file time each. The times of the fixture are at
    // least a second apart, so none of them become equal by the division.
    std::sort(headers.begin(), headers.end(), [](const DynRecordIndexEntry& a, const DynRecordIndexEntry& b) {
        return a.Header.Time / 10000 < b.Header.Time / 10000;
    });
    // Puts the newest record first.
    std::reverse(headers.begin(), headers.end());
    std::vector<PlainRecord*> made;
    made.reserve(kCreated);
    for (int i = 0; i < kCreated; ++i) {
        made.push_back(new PlainRecord);
        // Keeps the compiler from dropping the pairs of new and delete, whose memory is never
        // read.
        benchmark::DoNotOptimize(made.back());
    }
    for (PlainRecord* p : made)
        delete p;
    const double end = benchtime::ThreadCpuSeconds();
    benchmark::DoNotOptimize(headers.data());
    return end - start;
}

double TimeDecimate(Fixture& f) {
    std::vector<DynSample> out;
    DynRecordHeader info{};
    const double start = benchtime::ThreadCpuSeconds();
    DecimateByMaximum(f.cell, f.bigId, kDecimated, out, info);
    const double end = benchtime::ThreadCpuSeconds();
    benchmark::DoNotOptimize(out.data());
    return end - start;
}

double TimeDecimateBaseline(Fixture& f) {
    const double start = benchtime::ThreadCpuSeconds();
    DynRecordHeader hdr{};
    std::vector<DynSample> lines;
    f.cell->LoadDynRecord(f.bigId, hdr, lines);
    const int n = int(lines.size());
    // Width of an output line in axis units. With a step of 0.5 it is 409,599 * 0.5 / 3,200, just
    // under 64, or just under 128 stored lines. Cut to 127 and halved as an integer, this gives a
    // half width of 63.
    const double w = (n - 1) * hdr.DataStep / kDecimated;
    const int half = int(w / hdr.DataStep) / 2;
    std::vector<float> out(kDecimated, 0.f);
    for (int i = 1; i < kDecimated; ++i) {
        const int g = int(std::floor(i * w / hdr.DataStep));
        // Starts from a value of the window and not from 0, so the maximum is right for negative
        // values too. The limits keep the window inside the record at both ends.
        float v = lines[size_t(std::max(0, g - half))].value;
        for (int j = std::max(0, g - half); j <= std::min(n - 1, g + half - 1); ++j)
            v = std::max(v, lines[size_t(j)].value);
        out[size_t(i)] = v;
    }
    const double end = benchtime::ThreadCpuSeconds();
    benchmark::DoNotOptimize(out.data());
    return end - start;
}

// Joins the shared fixture with a pair of functions of the same form: each returns the seconds of
// one pass, so that the two can be set against each other.
void Ratio(benchmark::State& state, double (*measured)(Fixture&), double (*baseline)(Fixture&),
           const char* name, double goal) {
    benchtime::MedianRatio(state, TheFixture(), measured, baseline, name, goal);
}

void BM_LoadSortCreate(benchmark::State& state) {
    Ratio(state, TimeLoad, TimeLoadBaseline, "Load, sort and 512 records", 1.5);
}
void BM_DecimateByMaximum(benchmark::State& state) {
    Ratio(state, TimeDecimate, TimeDecimateBaseline, "DecimateByMaximum", 1.3);
}

// The iteration count is fixed, so the number of measured passes does not depend on the speed of
// the machine.
BENCHMARK(BM_LoadSortCreate)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecimateByMaximum)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace
