// The CSV export of one spectrum cell on a real database file: 200 records of 3200 lines, one
// file each. Against a plain loop that writes the same number of lines of two numbers with
// snprintf("%.5g; %.5g; \r\n") and fwrite. The ratio is a counter of the run.
#include "BenchTiming.h"
#include "core/ActionProgress.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/csv/CsvExportFrame.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RecordCount = 200;
constexpr int LineCount = 3200;
constexpr int32_t CellId = 8;

using benchtime::Seconds;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    QString out;
    // The database is declared before the tree and after the directory, so destruction runs from
    // the tree to the database and then to the folder that holds its file.
    DB_SQLite db{QStringLiteral("Bench"), nullptr};
    std::unique_ptr<CBranch> root;
    CDataCellSpec* cell = nullptr;
    bool ok = false;

    Fixture() {
        SetSchemaPauseFunction([](int) {});
        // The velocity unit is the one given to the cell below, so values are stored and shown in
        // the same unit.
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        g_UserGlobalSettings.DetectType_Vel = 1;
        path = dir.filePath(QStringLiteral("plant.vxb"));
        out = dir.filePath(QStringLiteral("out"));
        if (!QDir().mkpath(out) || !db.Create(path) || !db.CreateOrUpgradeSchema(nullptr, 0, 100))
            return;
        db.SetRouteFormat(1);
        // The row is inserted first because ReadCell further down loads the cell by this id.
        if (db.Execute(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, DataType) VALUES(8, 'Spec', 7);")) != 1)
            return;
        root = std::make_unique<CBranch>(&db, nullptr, BRANCH_MACHINE);
        root->SetName(QStringLiteral("Fan"));
        cell = new CDataCellSpec(&db, root.get());
        cell->SetId(CellId);
        root->InsertChildSorted(cell);
        if (!db.ReadCell(cell))
            return;
        // Set after ReadCell, so that what was loaded from the row cannot replace it.
        cell->SetUnit(k220::UnitMmPerS);
        std::vector<DynSample> lines(LineCount);
        uint32_t seed = 12345;
        db.BeginTransaction();
        for (int i = 0; i < RecordCount; ++i) {
            for (int k = 0; k < LineCount; ++k) {
                // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same
                // on every platform and in every run.
                seed = seed * 1664525u + 1013904223u;
                // The shift leaves 24 bits, which a float holds exactly, so the quotient lies from
                // 0 to just below 1 and the sample below 10. A shifted value of 8,388,608 gives
                // 0.5 and a sample of 5.
                lines[size_t(k)] = {float(seed >> 8) / float(1u << 24) * 10.f, 0};
            }
            int32_t id = 0;
            const uint64_t time = 130000000000000000ull + uint64_t(i) * 10000000ull;
            // The line step of 0.25 is repeated in PlainWrite, so the first column of both outputs
            // covers the same range.
            if (!cell->StoreDynRecordValues(id, time, LineCount, 0.25, 25.0, 0, 1, lines.data(), 0.f, 0, 0))
                return;
        }
        db.CommitTransaction();
        ok = true;
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// The same number of lines of two numbers, one file per record.
bool PlainWrite(const QString& folder, const std::vector<float>& values) {
    char line[64];
    for (int r = 0; r < RecordCount; ++r) {
        const QByteArray name = QFile::encodeName(folder + QStringLiteral("/plain_%1.csv").arg(r));
        // The names repeat in every iteration, and this mode empties an existing file, so the
        // folder never holds more than 200 plain files.
        FILE* f = std::fopen(name.constData(), "wb");
        if (!f)
            return false;
        for (int k = 0; k < LineCount; ++k) {
            const int n = std::snprintf(line, sizeof line, "%.5g; %.5g; \r\n", double(k) * 0.25,
                                        double(values[size_t(k)]));
            std::fwrite(line, 1, size_t(n), f);
        }
        // Closing flushes the buffered rest, so a full disk may show only here. The flush also
        // belongs to the timed work.
        if (std::fclose(f) != 0)
            return false;
    }
    return true;
}

void BM_CsvExportSpectrum(benchmark::State& state) {
    Fixture& f = Data();
    if (!f.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::vector<float> values(LineCount);
    // One set of values serves all 200 plain files; it repeats every 97 lines and ranges from 0 to
    // 11.808.
    for (int k = 0; k < LineCount; ++k)
        values[size_t(k)] = float(k % 97) * 0.123f;
    const QString plainFolder = f.dir.filePath(QStringLiteral("plain"));
    QDir().mkpath(plainFolder);
    IActionProgressObj progress;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        // The counter starts at 0 for each export, so the check below sees the files of this
        // iteration only.
        uint32_t count = 0;
        auto t0 = Clock::now();
        const int result = f.cell->ExportCsv(f.out, CsvExportRange{}, &progress, 0, 100, count);
        auto t1 = Clock::now();
        const bool written = PlainWrite(plainFolder, values);
        auto t2 = Clock::now();
        if (result != 1 || count != RecordCount || !written)
            state.SkipWithError("export failed");
        ours += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_snprintf_fwrite"] = ours / plain;
}
BENCHMARK(BM_CsvExportSpectrum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
