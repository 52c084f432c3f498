// The dashboard's hot path: one Data Viewer tab with 100 one-value widgets, 100 bars, 5 bar
// tables and 5 value tables of 20 rows, over 400 static cells of a real database file, on a
// 1600 x 1000 page, offscreen. Before each tick, outside the timed part, every cell gets a new
// stored value. (a) A tick: the tab's RefreshData and one repaint of every widget (the tab
// rendered into an image of its size). (b) The baseline: the newest value of the same 400
// cells read with a plain SQLite query (the newest block of each, uncompressed), and the same
// 400 number texts drawn with a bare QPainter::drawText into an image of the same size.
// Each is the median of 9 ticks in the thread's CPU time, after one warm-up. Counters: tab_ms,
// bare_ms and ratio = tab / bare (goal: at most 3).
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"

#include "controls/MyTree.h"
#include "controls/TreeHost.h"
#include "core/CompressedBlock.h"
#include "core/ProgramTime.h"
#include "dataviewer/layout/DvTab.h"
#include "dataviewer/tables/DvBarTable.h"
#include "dataviewer/widgets/DvValueWidgets.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCells = 400;
constexpr int kRows = 20;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kRuns = 9;
constexpr double kGoal = 3.0;

class BenchTree : public CMyTree {
public:
    I_DB_TreeItem* root = nullptr;
    I_DB_TreeItem* GetRootItem() const override { return root; }
};

class BenchTreeHost : public ITreeHost {
public:
    void UpdateTabSeverityIcons() override {}
    void RepaintPanes() override {}
    IIconTreeWindow* GetIconTreeWindow() override { return nullptr; }
    QWidget* GetHostWidget() override { return nullptr; }
    CMyTree* GetTreeControl() override { return &tree; }
    void SelectItems(const std::vector<I_DB_TreeItem*>&) override {}
    BenchTree tree;
};

// Rows of 20 one-value widgets, rows of 20 bars, then a row of 5 bar tables and a row of 5
// value tables of 20 rows each; the cells in that order.
std::string LayoutText(const std::vector<int32_t>& ids) {
    std::ostringstream out;
    out << R"({"type": "layout", "name": "Bench", "version": "0.2", "graph_prop": {"border_size": 1,)"
        << R"( "disp_alarm_color": true, "number_precision": 3}, "content": [{"class": "layout_vertical", "content": [)";
    size_t next = 0;
    const auto widgets = [&](const char* element, int rows) {
        for (int r = 0; r < rows; ++r) {
            out << (next ? "," : "") << R"({"class": "layout_horizontal", "height": 60, "content": [)";
            for (int c = 0; c < 20; ++c)
                out << (c ? "," : "") << element << ids[next++] << "}";
            out << "]}";
        }
    };
    widgets(R"({"class": "graph_one_value", "cell_id": )", 5);
    widgets(
        R"({"class": "graph_bar", "orientation": "horizontal", "scale": {"min": 0, "max": 10}, "cell_id": )",
        5);
    for (const char* table : {"graph_bar_tbl", "graph_value_tbl"}) {
        out << R"(,{"class": "layout_horizontal", "content": [)";
        for (int t = 0; t < 5; ++t) {
            out << (t ? "," : "") << R"({"class": ")" << table
                << R"(", "header": "T", "col_name_width": "30%", "col_value_width": "20%",)"
                << R"( "scale": {"min": 0, "max": 10, "step": 2}, "graph_prop": {"row_height_coef": 1.3, "hdr_height_coef": 2}, "row": [)";
            for (int r = 0; r < kRows; ++r)
                out << (r ? "," : "") << R"({"name": "R)" << r << R"(", "cell_id": )" << ids[next++] << "}";
            out << "]}";
        }
        out << "]}";
    }
    out << "]}]}";
    return out.str();
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    std::vector<CDataCellWideband*> cells;
    std::vector<QString> tables;
    BenchTreeHost host;
    QWidget window;
    CGraphPane* pane = nullptr;
    std::unique_ptr<CTab> tab;
    DvLayoutTab* layout = nullptr;
    sqlite3* plain = nullptr;
    std::vector<sqlite3_stmt*> statements;
    double tick = 0;
    bool ok = false;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("dash.vxb"));
        db = benchdb::CreateAndReopen(path);
        if (!db)
            return;
        auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Machine"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("Point"));
        std::vector<int32_t> ids;
        for (int i = 0; i < kCells; ++i) {
            auto* cell = new CDataCellWideband(db.get(), point);
            cell->SetName(QStringLiteral("C%1").arg(i));
            point->InsertChildSorted(cell);
            if (!db->AddCell(cell))
                return;
            cells.push_back(cell);
            ids.push_back(cell->GetId());
            tables.push_back(db->GetStatTableName(cell));
        }
        tick = GetLocalTimeMs() - 3600000;
        if (!StoreValues())
            return;
        const std::string text = LayoutText(ids);
        const QString file = dir.filePath(QStringLiteral("dash.json"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return;
        out.close();
        host.tree.root = root;
        window.resize(kWidth, kHeight + 40);
        pane = new CGraphPane(&window, db.get(), nullptr);
        pane->SetTreeHost(&host);
        pane->setGeometry(window.rect());
        window.show();
        QString error;
        tab.reset(CreateDvTab(file, pane, error));
        layout = dynamic_cast<DvLayoutTab*>(tab.get());
        if (!layout)
            return;
        layout->resize(kWidth, kHeight);
        layout->LoadFile(file);
        if (sqlite3_open_v2(path.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return;
        for (size_t i = 0; i < cells.size(); ++i) {
            const QString sql =
                db->UsesSharedTables()
                    ? QStringLiteral(
                          "SELECT Size, Flags, Data FROM %1 WHERE CellId = %2 ORDER BY TimeTo DESC LIMIT 1;")
                          .arg(tables[i])
                          .arg(ids[i])
                    : QStringLiteral("SELECT Size, Flags, Data FROM %1 ORDER BY TimeTo DESC LIMIT 1;")
                          .arg(tables[i]);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(plain, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
                return;
            statements.push_back(statement);
        }
        ok = true;
    }
    ~Fixture() {
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
        if (plain)
            sqlite3_close(plain);
        tab.reset();
    }
    // A new value for every cell, a second after the last ones.
    bool StoreValues() {
        tick += 1000;
        if (!db->BeginTransaction())
            return false;
        for (size_t i = 0; i < cells.size(); ++i) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            SetRecordTimeMs(m, tick);
            SetMeasValueMain(m, double((i * 7 + int64_t(tick / 1000)) % 100) / 10);
            std::vector<MeasValue> values{m};
            if (!cells[i]->StoreStaticValues(values, nullptr, 0, 100))
                return false;
        }
        return db->CommitTransaction();
    }
};

// The widgets show what was stored last: the first one-value widget's and the last bar table's
// last row's values.
bool ShowsNewestValues(Fixture& f) {
    std::vector<DVObject*> nodes;
    f.layout->GetRootElement()->CollectDescendants(nodes);
    const DVGraphOneValue* first = nullptr;
    const DVGraphBarTbl* table = nullptr;
    for (DVObject* node : nodes) {
        if (!first)
            first = dynamic_cast<DVGraphOneValue*>(node);
        if (auto* t = dynamic_cast<DVGraphBarTbl*>(node))
            table = t;
    }
    const auto expected = [&](size_t i) { return double((i * 7 + int64_t(f.tick / 1000)) % 100) / 10; };
    return first && table && first->GetItems().at(0).value == expected(0) &&
           table->GetRows().back().value == expected(299);
}

double Tick(Fixture& f, QImage& image) {
    const double start = benchtime::ThreadCpuSeconds();
    f.layout->RefreshData();
    QPainter painter(&image);
    f.layout->render(&painter);
    painter.end();
    return (benchtime::ThreadCpuSeconds() - start) * 1000;
}

// The newest block of every cell uncompressed, its last value drawn as a number.
double Bare(Fixture& f, QImage& image, double& sum) {
    const double start = benchtime::ThreadCpuSeconds();
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < f.statements.size(); ++i) {
        sqlite3_stmt* s = f.statements[i];
        double value = 0;
        if (sqlite3_step(s) == SQLITE_ROW) {
            const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(s, 2));
            const uint64_t size = uint64_t(sqlite3_column_bytes(s, 2));
            uint32_t length = 0;
            if (blob && GetBlockUncompressedSize(blob, size, length) && length >= sizeof(MeasValue)) {
                bytes.resize(length);
                uint32_t produced = length;
                if (UncompressBlock(blob, size, bytes.data(), produced) && produced >= sizeof(MeasValue)) {
                    MeasValue m{};
                    std::memcpy(&m, bytes.data() + produced - sizeof(MeasValue), sizeof m);
                    GetMeasValueComponent(m, 0, value);
                }
            }
        }
        sqlite3_reset(s);
        sum += value;
        painter.drawText(QPoint(int(i % 20) * 80 + 10, int(i / 20) * 50 + 20),
                         QString::number(value, 'g', 3));
    }
    painter.end();
    return (benchtime::ThreadCpuSeconds() - start) * 1000;
}

void BM_DvDashboardRefreshAgainstPlainReads(benchmark::State& state) {
    Fixture f;
    if (!f.ok) {
        state.SkipWithError("the dashboard could not be set up");
        return;
    }
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    Tick(f, image);
    Bare(f, image, sum);
    for (auto _ : state) {
        std::vector<double> tabMs, bareMs;
        for (int i = 0; i < kRuns; ++i) {
            if (!f.StoreValues()) {
                state.SkipWithError("the values could not be stored");
                return;
            }
            tabMs.push_back(Tick(f, image));
            bareMs.push_back(Bare(f, image, sum));
        }
        if (!ShowsNewestValues(f)) {
            state.SkipWithError("the tab does not show the newest values");
            return;
        }
        const double tab = benchtime::Median(tabMs);
        const double bare = benchtime::Median(bareMs);
        state.SetIterationTime(tab / 1000);
        state.counters["tab_ms"] = tab;
        state.counters["bare_ms"] = bare;
        state.counters["ratio"] = tab / bare;
        state.counters["goal"] = kGoal;
        std::printf("DvDashboardRefresh: ratio %.3f (goal <= %.1f), %.3f ms against %.3f ms (%g)\n",
                    tab / bare, kGoal, tab, bare, sum);
    }
}
BENCHMARK(BM_DvDashboardRefreshAgainstPlainReads)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
