// Two measurements of the import and export tools, each the median of its runs against a
// baseline in the same iterations, printed as a ratio with its goal (at most 2):
// - the data export dialog on a static cell of 100,000 values, from construction to the first
//   grab of the shown dialog, against a bare QTableView over a plain model of the same texts
//   made beforehand, shown and grabbed alike;
// - the DIF reader of format 1 on a 200,000-line file, against a plain loop that reads the same
//   lines, splits them at ";" and fills the same map.
#include "BenchDatabase.h"
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "core/ProgramTime.h"
#include "database/SchemaUpgrade.h"
#include "importexport/DifImport.h"
#include "importexport/gui/ExportDataDlg.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cfloat>
#include <chrono>
#include <map>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// At one value a minute, as the fixture spaces them, this spans about 69 days.
constexpr int kValues = 100000;
constexpr int kLines = 200000;

// ---- the export dialog ----

struct ExportFixture {
    // Declared first so that it is destroyed last, after the database whose file lies in it.
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CDataCell* cell = nullptr;
    std::vector<QStringList> texts;
    QStringList titles;
    bool ok = false;

    ExportFixture() {
        SetSchemaPauseFunction([](int) {});
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        db = benchdb::CreateAndReopen(dir.filePath("bench.vxb"));
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, 2, QStringLiteral("Fan"));
        cell = new CDataCellAPS(db.get(), machine);
        cell->SetName(QStringLiteral("Aps"));
        cell->SetUnit(k220::UnitMmPerS);
        machine->InsertChildSorted(cell);
        if (!db->AddCell(cell))
            return;
        std::vector<MeasValue> values(kValues);
        // Chosen so that the series ends one minute before now: the last value, i = 99,999, is
        // 60,000 ms short of the present.
        const double start = GetLocalTimeMs() - 1000.0 * 60 * kValues;
        for (int i = 0; i < kValues; ++i) {
            MeasValue& v = values[size_t(i)];
            // Has to come before the fields below are set, as they replace its starting values.
            InitMeasValue(v);
            SetMeasValueType(v, 2);
            v.time = MsToFileTime(start + 60000.0 * i);
            v.value1 = 1 + (i % 1000) * 0.001;
            v.value2 = i % 360;
            // Every third value, beginning with the first, gets DBL_MAX instead of a speed, so the
            // texts cover both cases.
            v.speed = i % 3 ? 24.5 : DBL_MAX;
            v.instrType = uint8_t(i % 4);
        }
        if (!cell->AppendStaticValues(values))
            return;
        // The texts the bare view shows: the dialog's own, made once.
        ExportDataDlg dialog(nullptr, cell, k220::UnitMmPerS);
        if (!dialog.Create())
            return;
        const int columns = int(dialog.GetColumns().size());
        for (int c = 0; c < columns; ++c)
            titles.append(dialog.GetColumns()[size_t(c)].title);
        // The texts are copied into the fixture row by row, so they outlive the dialog, which is
        // never shown here.
        texts.resize(dialog.GetRows().size());
        for (int r = 0; r < int(texts.size()); ++r)
            for (int c = 0; c < columns; ++c)
                texts[size_t(r)].append(dialog.CellText(r, c));
        // A dialog that lists fewer rows than there are values leaves the fixture unusable.
        ok = texts.size() == size_t(kValues);
    }
};

// Measures from before the construction until the modal loop has ended. The end time is taken
// before the dialog is destroyed, so tearing it down is not counted.
double ShowDialog(ExportFixture& f) {
    const auto start = Clock::now();
    ExportDataDlg dialog(nullptr, f.cell, k220::UnitMmPerS);
    qint64 key = 0;
    // Queued before DoModal, the call runs once the modal loop handles events. The grab forces the
    // dialog to be drawn, and EndDialog then lets DoModal return. The references stay valid
    // because DoModal blocks until then.
    QTimer::singleShot(0, [&] {
        key = dialog.grab().cacheKey();
        dialog.EndDialog(platform::ui::IDOK);
    });
    dialog.DoModal();
    benchmark::DoNotOptimize(key);
    return benchtime::Seconds(start, Clock::now());
}

double ShowBareView(ExportFixture& f) {
    const auto start = Clock::now();
    // Filling the model belongs to the timed span; only the texts were made beforehand. The model
    // takes ownership of the items, and as it is declared before the view, it outlives it.
    QStandardItemModel model(int(f.texts.size()), int(f.titles.size()));
    model.setHorizontalHeaderLabels(f.titles);
    for (int r = 0; r < int(f.texts.size()); ++r)
        for (int c = 0; c < int(f.titles.size()); ++c)
            model.setItem(r, c, new QStandardItem(f.texts[size_t(r)][c]));
    QTableView view;
    view.verticalHeader()->hide();
    // With fixed row heights the header does not size rows by their contents.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setModel(&model);
    view.resize(700, 420);
    view.show();
    qint64 key = 0;
    QEventLoop loop;
    // Same pattern as in ShowDialog: the zero timer fires inside the loop, draws the view by the
    // grab and ends the loop.
    QTimer::singleShot(0, [&] {
        key = view.grab().cacheKey();
        loop.quit();
    });
    loop.exec();
    benchmark::DoNotOptimize(key);
    return benchtime::Seconds(start, Clock::now());
}

void BM_ExportDataDlg(benchmark::State& state) {
    // Built at the first run of the benchmark and not at program load, because the fixture itself
    // creates a dialog and so needs the application object.
    static ExportFixture f;
    benchtime::MedianRatio(state, f, ShowDialog, ShowBareView, "ExportDataDlg, 100,000 values", 2.0);
}
BENCHMARK(BM_ExportDataDlg)->Iterations(7)->Unit(benchmark::kMillisecond);

// ---- the DIF reader ----

struct DifFixture {
    QTemporaryDir dir;
    QString path;
    bool ok = false;

    DifFixture() {
        path = dir.filePath("wave.csv");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray text;
        text.reserve(kLines * 32);
        for (int i = 0; i < kLines; ++i) {
            const int s = i / 1000;
            text += QByteArray("2021-03-15;10:") + QByteArray::number(s / 60).rightJustified(2, '0') + ':' +
                    QByteArray::number(s % 60).rightJustified(2, '0') + ';' +
                    QByteArray::number((i % 1000) * 1000) + ';' +
                    QByteArray::number(0.001 * (i % 977), 'g', 6) + '\n';
        }
        // A partly written file would shorten the work of both readers, so the fixture counts only
        // with all bytes written.
        ok = file.write(text) == text.size();
    }
};

double ReadWithReader(DifFixture& f) {
    const auto start = Clock::now();
    // The map starts empty in each pass, as in the plain loop, so both pay for all insertions.
    // Opening and reading the file is timed on both sides as well.
    DifValueMap values;
    ReadDifCsvFormat1(f.path, values);
    benchmark::DoNotOptimize(values.size());
    return benchtime::Seconds(start, Clock::now());
}

// The same lines split at ";" into the same map, with no checks beyond the field count.
double ReadWithPlainLoop(DifFixture& f) {
    const auto start = Clock::now();
    DifValueMap values;
    QFile file(f.path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // The line break at the end of the file leaves an empty last piece, which fails the field
        // count and is skipped.
        for (const QByteArray& raw : bytes.split('\n')) {
            const QStringList fields = QString::fromLatin1(raw).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (fields.size() != 4)
                continue;
            const QStringList date = fields[0].split(QLatin1Char('-'));
            const QStringList clock = fields[1].split(QLatin1Char(':'));
            if (date.size() != 3 || clock.size() != 3)
                continue;
            // Zeroed so that the fields not set below, such as the milliseconds, do not reach
            // SystemTimeToMs with random contents.
            SYSTEMTIME st{};
            st.wYear = uint16_t(date[0].toInt());
            st.wMonth = uint16_t(date[1].toInt());
            st.wDay = uint16_t(date[2].toInt());
            st.wHour = uint16_t(clock[0].toInt());
            st.wMinute = uint16_t(clock[1].toInt());
            st.wSecond = uint16_t(clock[2].toInt());
            // The key is in milliseconds: a third field of 456000 adds 456 to the time of its
            // second. The fixture's lines thus get 200,000 different keys; an equal key would
            // replace the earlier value.
            values[SystemTimeToMs(st) + fields[2].toInt() / 1000.0] = fields[3].toDouble();
        }
    }
    benchmark::DoNotOptimize(values.size());
    return benchtime::Seconds(start, Clock::now());
}

void BM_ReadDifCsvFormat1(benchmark::State& state) {
    // The file is written once, when the benchmark first runs, and then read by both functions in
    // all iterations.
    static DifFixture f;
    benchtime::MedianRatio(state, f, ReadWithReader, ReadWithPlainLoop, "ReadDifCsvFormat1, 200,000 lines",
                           2.0);
}
BENCHMARK(BM_ReadDifCsvFormat1)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The benchmarks here share one entry point because the export dialog and the table view need
    // a GUI application to be running.
    return RunOffscreenBenchmarks(argc, argv);
}
