// The dashboard's hot path: one Data Viewer tab with 100 one-value widgets, 100 bars, 5 bar
// tables and 5 value tables of 20 rows, over 400 static cells of a real database file, on a
// 1600 x 1000 page, offscreen. Before each tick, outside the timed part, every cell gets a new
// stored value. (a) A tick: the tab's RefreshData and one repaint of every widget (the tab
// rendered into an image of its size). (b) The baseline: the newest value of the same 400
// cells read with a plain SQLite query (the newest block of each, uncompressed), and the same
// 400 number texts drawn with a bare QPainter::drawText into an image of the same size.
// Each is the median of 9 ticks in the thread's CPU time, after one warm-up. Counters: tab_ms,
// bare_ms and ratio = tab / bare (goal: at most 2).
// The real-time case: the same tab in "real_time" mode over cells of a T516 unit registered in
// the file, served by the simulated unit on loopback every 200 ms; before each tick the unit's
// newest results change and the tick waits (outside the timed part) until the cells hold them.
// A tick then reads the cells' current values; the baseline is the same.
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "OffscreenBenchMain.h"
#include "online/SimUnit.h"

#include "analyser/MeasSetup.h"
#include "controls/MyTree.h"
#include "controls/TreeHost.h"
#include "core/CompressedBlock.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "core/k220/Stream.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineStruct.h"
#include "dataviewer/layout/DvTab.h"
#include "dataviewer/tables/DvBarTable.h"
#include "dataviewer/widgets/DvValueWidgets.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"
#include "online/units/OnlineUnitTypes.h"
#include "platform/PrivateProfile.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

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
constexpr double kGoal = 2.0;
const QString kGuid = QStringLiteral("0A1B2C3D-0000-0000-0000-0000000000B1");

// A setup record of the measurement as the unit lists it.
QByteArray SetupRecord(const QByteArray& name) {
    k220::MeasSetup setup;
    k220::InitMeasurementNode(setup);
    std::strncpy(setup.name, name.constData(), sizeof setup.name - 1);
    QByteArray bytes(qsizetype(k220::MeasSetupSize(setup)), '\0');
    k220::StreamMem stream;
    stream.Attach(bytes.data(), uint32_t(bytes.size()));
    k220::WriteMeasSetup(setup, stream);
    bytes.truncate(qsizetype(stream.Tell()));
    return bytes;
}

// The unit's newest result of a scalar measurement taken at the time.
QByteArray ScalarResult(double value, double ms) {
    QByteArray header(131, '\0');
    qToLittleEndian<uint64_t>(MsToFileTime(ms), header.data() + 12);
    qToLittleEndian<int32_t>(13, header.data() + 49);
    qToLittleEndian<int32_t>(1, header.data() + 53);
    QByteArray block;
    char n[4];
    qToLittleEndian<int32_t>(131, n);
    block.append(n, 4);
    block += header;
    qToLittleEndian<int32_t>(8, n);
    block.append(n, 4);
    char v[8];
    qToLittleEndian<double>(value, v);
    return block + QByteArray(v, 8);
}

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
std::string LayoutText(const std::vector<int32_t>& ids, bool live) {
    std::ostringstream out;
    out << R"({"type": "layout", "name": "Bench", "version": "0.2", "graph_prop": {"border_size": 1,)"
        << (live ? R"( "data_source": "real_time",)" : "")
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
    CBranch* root = nullptr;
    std::unique_ptr<CTab> tab;
    DvLayoutTab* layout = nullptr;
    sqlite3* plain = nullptr;
    std::vector<sqlite3_stmt*> statements;
    double tick = 0;
    bool live = false;
    std::unique_ptr<sim::SimUnit> unit;
    bool ok = false;

    explicit Fixture(bool realTime) : live(realTime) {
        const QString path = dir.filePath(QStringLiteral("dash.vxb"));
        db = benchdb::CreateAndReopen(path);
        if (!db)
            return;
        auto* top = dynamic_cast<CBranch*>(db->GetTreeRoot());
        CBranch* machine = benchdb::AddBranch(db.get(), top, BRANCH_MACHINE, QStringLiteral("Machine"));
        CBranch* point = benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("Point"));
        std::vector<int32_t> ids;
        if (live) {
            point->SetOnlineInstrumentGuid(kGuid);
            if (!db->StoreBranch(point))
                return;
        }
        for (int i = 0; i < kCells; ++i) {
            auto* cell = new CDataCellWideband(db.get(), point);
            cell->SetName(QStringLiteral("C%1").arg(i));
            cell->SetEnableInOnline(live ? 1 : 0);
            point->InsertChildSorted(cell);
            if (!db->AddCell(cell))
                return;
            ids.push_back(cell->GetId());
        }
        if (live && !RegisterUnit(path))
            return;
        for (int32_t id : ids) {
            auto* cell = dynamic_cast<CDataCellWideband*>(db->FindCell(id));
            if (!cell)
                return;
            cells.push_back(cell);
            tables.push_back(db->GetStatTableName(cell));
        }
        root = dynamic_cast<CBranch*>(db->GetTreeRoot());
        tick = GetLocalTimeMs() - 3600000;
        if (!StoreValues())
            return;
        const std::string text = LayoutText(ids, live);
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
        if (live) {
            db->ResetLiveBuffersOnce();
            if (!db->AreUnitsStarted() || !ServeNewResults())
                return;
        }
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
    // The simulated unit in the file's unit list, with a refresh period of 200 ms; the file is
    // opened again so that the unit object is made.
    bool RegisterUnit(const QString& path) {
        unit = std::make_unique<sim::SimUnit>();
        if (!unit->IsListening())
            return false;
        QDir().mkpath(GetDataFolder());
        platform::WritePrivateProfileString(QStringLiteral("Online"), QStringLiteral("OnlineRefreshMsec"),
                                            QStringLiteral("200"), GetCfgIniPath());
        RegisterOnlineUnitTypes();
        OnlineStruct definition;
        definition.Type = OnlineUnitType::T516;
        definition.NetId = unit->Address();
        definition.Name = QStringLiteral("Sim");
        definition.GUID = kGuid;
        definition.Enable = 1;
        QString text = definition.ToText();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        db->CloseDatabase();
        db.reset();
        sqlite3* raw = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &raw) != SQLITE_OK)
            return false;
        const QString sql = QStringLiteral("INSERT INTO Tbl_OnlineUnits(Params) VALUES('%1');").arg(text);
        const bool inserted =
            sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(raw);
        db = std::make_unique<DB_SQLite>(QStringLiteral("bench"), nullptr);
        int code = 1;
        return inserted && db->SetDatabaseFile(path) && db->OpenAndCheck(&code, nullptr, nullptr) &&
               db->GetTreeRoot() && db->FindOnlineUnit(kGuid);
    }
    // New results for every cell from the unit; true once every cell holds its new value.
    bool ServeNewResults() {
        tick += 1000;
        const double now = GetLocalTimeMs();
        unit->With([&](sim::State& st) {
            st.values.clear();
            st.measList.clear();
            for (size_t i = 0; i < cells.size(); ++i) {
                const QByteArray name = cells[i]->GetName().toLatin1();
                st.values[name] = ScalarResult(Expected(i), now);
                st.measList.push_back(SetupRecord(name));
            }
            return 0;
        });
        const auto holds = [&] {
            for (size_t i = 0; i < cells.size(); ++i) {
                int32_t state = 0;
                MeasValue m{};
                k220::PhysicalUnit u{};
                double v = DBL_MAX;
                if (!db->GetMeasureNowValue(cells[i], state, m, u, nullptr) ||
                    !GetMeasValueComponent(m, 0, v) || v != Expected(i))
                    return false;
            }
            return true;
        };
        const double until = now + 20000;
        while (!holds()) {
            if (GetLocalTimeMs() > until)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    double Expected(size_t i) const { return double((i * 7 + int64_t(tick / 1000)) % 100) / 10; }
    ~Fixture() {
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
        if (plain)
            sqlite3_close(plain);
        tab.reset();
        if (db)
            if (IOnlineUnit* u = db->FindOnlineUnit(kGuid))
                u->StopCurrentValuesThread();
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
            SetMeasValueMain(m, Expected(i));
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

void RunCase(benchmark::State& state, bool live) {
    Fixture f(live);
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
            if (!(live ? f.ServeNewResults() : f.StoreValues())) {
                state.SkipWithError("the new values did not arrive");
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
        std::printf("DvDashboardRefresh%s: ratio %.3f (goal <= %.1f), %.3f ms against %.3f ms (%g)\n",
                    live ? " real-time" : "", tab / bare, kGoal, tab, bare, sum);
    }
}

void BM_DvDashboardRefreshAgainstPlainReads(benchmark::State& state) {
    RunCase(state, false);
}
void BM_DvDashboardRealTimeAgainstPlainReads(benchmark::State& state) {
    RunCase(state, true);
}
BENCHMARK(BM_DvDashboardRefreshAgainstPlainReads)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DvDashboardRealTimeAgainstPlainReads)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The unit's refresh period goes to cfg.ini: a home and data folders of the run's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    return RunOffscreenBenchmarks(argc, argv);
}
