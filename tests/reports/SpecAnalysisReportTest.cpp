// The frequency band report over spectra the test stores and over the sample plant: the value
// of every kind of column computed from the stored lines, the error texts, the machine blocks,
// the run on a worker under the progress window, cancelling, and the page as printed.
#include "ReportPageSupport.h"
#include "core/I_InfoWnd.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "database/Progress.h"
#include "model/cells/CellFactory.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/TreePaths.h"
#include "model/tree/WindowBandwidth.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using reports_test::ParseReport;

constexpr int kSpectrumLines = 1600;
constexpr double kDf = 0.625;
// Rms divides by this figure, so it has to go with the window type 5 that Store writes into the
// record.
constexpr double kHann = 3.7693699432470793; // noise bandwidth of window type 5

// Kind 0 reads value as a single frequency, kind 1 reads from and to as a band. Unit code 0 counts
// in multiples of the running speed, 1 is Hz, 2 RPM and 4 cpm. Detection 0 is RMS, 1 is 0P and 2
// is PP.
SpecAnalysisColumn Column(const char* name, int32_t unitCode, int32_t kind, int32_t detection, double value,
                          double from = 0, double to = 0) {
    SpecAnalysisColumn column;
    column.name = QString::fromUtf8(name);
    column.unitCode = unitCode;
    column.kind = kind;
    column.detection = detection;
    column.value = value;
    column.bandFrom = from;
    column.bandTo = to;
    return column;
}

// Store and Rms both take their data from Lines, so the expected values always match what was
// stored.
class BandFixture {
protected:
    // Small lines everywhere, 1 at 100 Hz and 2 at 200 Hz.
    static std::vector<DynSample> Lines() {
        std::vector<DynSample> lines(kSpectrumLines, DynSample{0, 0});
        // The uneven background makes a band's sum depend on its end lines: 144 holds 0.04 and 176
        // holds 0.01. A line whose number is a multiple of 7, such as 161, adds nothing.
        for (int i = 0; i < kSpectrumLines; ++i)
            lines[size_t(i)].value = 0.01f * float(i % 7);
        lines[160].value = 1.0f;
        lines[320].value = 2.0f;
        return lines;
    }
    // √(Σ a² / window bandwidth) of lines first to last, as the report computes it.
    static double Rms(int first, int last) {
        const std::vector<DynSample> lines = Lines();
        double sum = 0;
        for (int i = first; i <= last; ++i)
            sum += double(lines[size_t(i)].value) * double(lines[size_t(i)].value);
        return std::sqrt(sum / kHann);
    }
    // The speed is in revolutions per second: with 25 a 4x column looks at 100 Hz. A speed of 0
    // stands for a record without a speed. A failed ASSERT leaves this helper only, and the
    // calling test goes on.
    static void Store(CDataCell* cell, double speed, double ms) {
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
        ASSERT_NE(dynamic, nullptr);
        const std::vector<DynSample> lines = Lines();
        int32_t id = 0;
        ASSERT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(ms), kSpectrumLines, kDf, speed, 5, 1,
                                                  lines.data(), 1.0f, 0, 0));
    }
};

class SpecAnalysisReportTest : public reports_test::PlantTest, public BandFixture {
protected:
    // The runners set by the tests capture local variables by reference, so the runner must be
    // gone once the test body has ended.
    void TearDown() override {
        SetProgressRunner(nullptr);
        PlantTest::TearDown();
    }
    CDataCell* NewSpectrum(I_DB_TreeItem* parent, const QString& name) {
        CDataCell* cell = CreateCellOfType(7, m_db.get(), parent);
        EXPECT_NE(cell, nullptr);
        cell->SetName(name);
        cell->SetUnit(k220::UnitMmPerS);
        EXPECT_TRUE(cell->InsertIntoDb());
        parent->InsertChildSorted(cell);
        return cell;
    }
    // The report's band tables of the cells, run in place.
    static QJsonObject Tables(CSpecAnalysisReport& report) {
        // This fills m_Text with the tables alone; the page heading is put in front by Generate.
        report.GenerateBandTables();
        return ParseReport(report.m_Text);
    }
};

// Four spectra below one point become table rows 1 to 4 in the order they are added: with speed,
// without speed, without a record, and with a display unit of another quantity.
TEST_F(SpecAnalysisReportTest, ColumnValuesFromTheStoredLines) {
    CBranch* point = Branch({"Pump station", "Pump P1", "Motor NDE H"});
    CDataCell* measured = NewSpectrum(point, QStringLiteral("Stored"));
    Store(measured, 25.0, SystemTimeToMs(SYSTEMTIME{2030, 1, 0, 2, 3, 4, 5, 0}));
    CDataCell* noSpeed = NewSpectrum(point, QStringLiteral("No speed"));
    // The same lines without a speed: columns given in Hz, RPM or cpm must come out unchanged, and
    // the 4x column has nothing to multiply.
    Store(noSpeed, 0.0, SystemTimeToMs(SYSTEMTIME{2030, 1, 0, 2, 3, 4, 5, 0}));
    CDataCell* empty = NewSpectrum(point, QStringLiteral("Empty"));
    CDataCell* foreign = NewSpectrum(point, QStringLiteral("Foreign"));
    Store(foreign, 25.0, SystemTimeToMs(SYSTEMTIME{2030, 1, 0, 2, 3, 4, 5, 0}));
    // An amplitude in mm/s has no conversion to Hz, which is what brings up the unit error in this
    // cell's row.
    foreign->SetViewUnit(k220::UnitHz);

    // 90 / 0.625 = 144 and 110 / 0.625 = 176, both lines included.
    const double rms = Rms(144, 176); // (90, 110) Hz
    const QString unit = QStringLiteral(" ") + UnitToText(k220::UnitMmPerS);
    auto text = [&](double value) { return FormatReportValue(value, 0) + unit; };
    struct Case {
        SpecAnalysisColumn column;
        QString header;
        QString measured;
        QString noSpeed;
    };
    const Case cases[] = {
        {Column("ISO", 1, 1, 0, 0, 90, 110), "ISO RMS", text(rms), text(rms)},
        {Column("ISO", 1, 1, 1, 0, 90, 110), "ISO 0P", text(rms * std::sqrt(2.0)),
         text(rms * std::sqrt(2.0))},
        {Column("ISO", 1, 1, 2, 0, 90, 110), "ISO PP", text(rms * 2 * std::sqrt(2.0)),
         text(rms * 2 * std::sqrt(2.0))},
        {Column("100", 1, 0, 0, 100), "100 RMS", text(Rms(159, 161)), text(Rms(159, 161))},
        {Column("0", 1, 0, 0, 0), "0 RMS", text(Rms(0, 1)), text(Rms(0, 1))},
        {Column("top", 1, 1, 0, 0, 900, 2000), "top RMS", text(Rms(1440, kSpectrumLines - 1)),
         text(Rms(1440, kSpectrumLines - 1))},
        {Column("4x", 0, 0, 0, 4), "4x RMS", text(Rms(159, 161)), "-no speed-"},
        {Column("rpm", 2, 0, 0, 6000), "rpm RMS", text(Rms(159, 161)), text(Rms(159, 161))},
        {Column("cpm", 4, 1, 0, 0, 5400, 6600), "cpm RMS", text(rms), text(rms)},
        {Column("past", 1, 0, 0, 1000), "past RMS", "-", "-"},
        {Column("mode", 1, 5, 0, 100), "mode RMS", "ValMode ?(5)", "ValMode ?(5)"},
        {Column("det", 1, 1, 7, 0, 90, 110), "det ?", text(rms), text(rms)},
        {Column("A<B", 1, 1, 0, 0, 90, 110), "A<B RMS", text(rms), text(rms)},
    };
    CSpecAnalysisReport report;
    for (const Case& c : cases)
        report.m_Setup.columns.push_back(c.column);
    for (CDataCell* cell : {measured, noSpeed, empty, foreign})
        report.AddCell(cell);
    const QJsonObject page = Tables(report);
    // If the column name "A<B" went into the page unescaped, its "<B" would read as the start of a
    // bold element.
    EXPECT_EQ(page["starts"]["b"].toInt(), 0);
    const QJsonArray headings = page["headings"].toArray();
    // All four cells hang below one point, so there is a single block, headed by the path of the
    // point's parent.
    ASSERT_EQ(headings.size(), 1);
    EXPECT_EQ(headings[0].toObject()["text"].toString(), GetTreeItemPath(point->GetParent(), true));
    const QJsonArray rows = page["tables"][0]["rows"].toArray();
    // One header row and four cells.
    ASSERT_EQ(rows.size(), 5);
    const QJsonArray header = rows[0].toArray();
    ASSERT_EQ(header.size(), qsizetype(std::size(cases)) + 1);
    EXPECT_EQ(header[0].toObject()["text"].toString(), QStringLiteral("Name"));
    auto cellText = [&](int row, int column) {
        return rows[row].toArray()[column].toObject()["text"].toString();
    };
    // Case i fills table column i + 1, because column 0 holds the name.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.header.toStdString());
        const int column = int(i) + 1;
        EXPECT_EQ(header[column].toObject()["text"].toString(), c.header);
        EXPECT_EQ(cellText(1, column), c.measured);
        EXPECT_EQ(cellText(2, column), c.noSpeed);
        // The unknown kind is reported before the unit is looked at, so the row with the foreign
        // unit shows the same text as the others. The column past the last line is not compared
        // for that row.
        if (c.column.kind == 5) {
            EXPECT_EQ(cellText(4, column), c.measured);
        } else if (c.measured != "-") {
            EXPECT_EQ(cellText(4, column), QStringLiteral("err cell unit?"));
        }
    }
    // The point holds several spectra: each row names its cell below the point.
    EXPECT_EQ(cellText(1, 0), QStringLiteral("Motor NDE H\\Stored"));
    // A cell without records has one cell.
    ASSERT_EQ(rows[3].toArray().size(), 2);
    // The error text replaces the whole run of values, so the row is the name and this one cell,
    // not one error per column.
    EXPECT_EQ(cellText(3, 1), QStringLiteral("err reading spec"));
}

// The expected values are worked out here from the stored records, apart from the report's own
// sum, and compared block by block in the order of m_Machines.
TEST_F(SpecAnalysisReportTest, PlantMachinesInFirstMetOrder) {
    CSpecAnalysisReport report;
    report.m_Setup.columns = {Column("ISO", 1, 1, 0, 0, 10, 1000), Column("1x", 0, 0, 0, 1)};
    report.SetItems({Item({"Pump station"})});
    ASSERT_FALSE(report.m_Machines.empty());
    // A point that no machine holds gives its block among the others.
    auto* loose = new CBranch(m_db.get(), Item({"Pump station"}), BRANCH_POINT_1D);
    loose->SetName(QStringLiteral("Loose point"));
    ASSERT_TRUE(loose->InsertIntoDb());
    Item({"Pump station"})->InsertChildSorted(loose);
    CDataCell* outside = NewSpectrum(loose, QStringLiteral("outside"));
    Store(outside, 25.0, SystemTimeToMs(SYSTEMTIME{2030, 1, 0, 2, 3, 4, 5, 0}));
    // Added after the plant's own items, this cell opens a new last block whose machine is null.
    report.AddCell(outside);
    ASSERT_EQ(report.m_Machines.back().machine, nullptr);
    const QJsonObject page = Tables(report);
    const QJsonArray headings = page["headings"].toArray();
    ASSERT_EQ(headings.size(), qsizetype(report.m_Machines.size()));
    const QJsonArray tables = page["tables"].toArray();
    for (size_t m = 0; m < report.m_Machines.size(); ++m) {
        const CSpecAnalysisReport::MachinePoints& machine = report.m_Machines[m];
        SCOPED_TRACE(m);
        EXPECT_EQ(headings[qsizetype(m)].toObject()["text"].toString(),
                  machine.machine ? GetTreeItemPath(machine.machine, true) : QStringLiteral("-no machine-"));
        const QJsonArray rows = tables[qsizetype(m)].toObject()["rows"].toArray();
        // Row 0 is the header. r runs on over all points of the block, and the check after the
        // loops shows that the table has no row beyond the cells.
        int r = 1;
        for (const auto& point : machine.points)
            for (CDataCell* cell : point.cells) {
                ASSERT_LT(r, rows.size());
                const QJsonArray row = rows[r++].toArray();
                // A point with one cell is named by the point alone; with several, the cell name
                // is added to tell the rows apart.
                EXPECT_EQ(row[0].toObject()["text"].toString(),
                          point.cells.size() == 1 ? point.point->GetName()
                                                  : point.point->GetName() + "\\" + cell->GetName());
                // The last record, summed here.
                auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
                std::unique_ptr<DynRecordIndexEntry[]> entries;
                uint64_t count = 0;
                ASSERT_TRUE(dynamic->GetRecordIndex(entries, count, nullptr, 0, 100));
                // count is unsigned, so with 0 the index count - 1 below would wrap around to a
                // huge number.
                ASSERT_GT(count, 0u);
                DynRecordHeader header;
                std::vector<DynSample> lines;
                ASSERT_TRUE(dynamic->LoadDynRecord(entries[count - 1].Id, header, lines));
                // The band of 10 to 1000 Hz is cut to the lines there are. For the spectrum stored
                // above, 1000 / 0.625 = 1600 becomes 1599, and the start is 10 / 0.625 = 16.
                const int last = std::min(int(lines.size()) - 1, int(std::lround(1000 / header.DataStep)));
                double sum = 0;
                for (int i = std::max(0, int(std::lround(10 / header.DataStep))); i <= last; ++i)
                    sum += double(lines[size_t(i)].value) * lines[size_t(i)].value;
                // The plant's records bring their own window type, so the bandwidth is looked up
                // for each record instead of using kHann.
                const double value = std::sqrt(sum / GetWindowNoiseBandwidth(header.FFTWindow));
                double factor = 1;
                k220::PhysicalUnit display = cell->GetViewUnit(true);
                // For a velocity the report keeps the unit the cell is stored in and the factor is
                // 1; other quantities are converted to the display unit.
                if (CanConvertUnits(display, k220::UnitMPerS))
                    display = cell->GetUnit();
                ASSERT_TRUE(GetUnitConversionFactor(cell->GetUnit(), display, factor));
                EXPECT_EQ(row[1].toObject()["text"].toString(),
                          FormatReportValue(value * factor, 0) + " " + UnitToText(display));
            }
        EXPECT_EQ(r, rows.size());
    }
}

// Records the thread of each progress step, and whether another thread could take the tree
// lock while the steps went on.
class RecordingWindow : public I_InfoWnd {
public:
    explicit RecordingWindow(I_Db* db) : m_db(db) {}
    // Destroying a std::thread that is still joinable ends the program, so the probe is joined
    // here too, for a test that stops early or starts a probe after Join.
    ~RecordingWindow() override {
        if (m_probe.joinable())
            m_probe.join();
    }
    // This runs on the report's worker. The first step starts the probe thread, which then waits
    // for the tree lock; later steps find it joinable and start no other. After Join the next step
    // would start a new one.
    int SetInfoValue(double percent) override {
        threads.push_back(std::this_thread::get_id());
        lastPercent = percent;
        ++steps;
        if (!m_probe.joinable())
            m_probe = std::thread([this] {
                // If the worker gave up the lock between steps, the probe could get in early and
                // note a smaller count than the final one.
                auto lock = m_db->LockTree();
                stepsWhenLocked = steps.load();
            });
        return 1;
    }
    void Join() {
        if (m_probe.joinable())
            m_probe.join();
    }
    // This list and lastPercent are plain members: the worker writes them, and the test reads them
    // after joining the worker. The step counter is atomic because the probe reads it from a third
    // thread.
    std::vector<std::thread::id> threads;
    std::atomic<int> steps{0};
    std::atomic<int> stepsWhenLocked{-1};
    double lastPercent = 0;

private:
    I_Db* m_db;
    std::thread m_probe;
};

TEST_F(SpecAnalysisReportTest, RunsOnAWorkerUnderTheTreeLock) {
    const QString heading = HtmlHeading(1, QStringLiteral("Bands Report"));
    {
        CSpecAnalysisReport report;
        QString html;
        // A report without cells still succeeds, with the message as its page.
        ASSERT_TRUE(report.Generate(html));
        EXPECT_EQ(html, heading + HtmlBold(QStringLiteral("No valid data cells were found")));
    }
    CSpecAnalysisReport report;
    report.m_Setup.columns = {Column("ISO", 1, 1, 0, 0, 10, 1000)};
    report.SetItems({Item({"Pump station"})});
    ASSERT_FALSE(report.m_Machines.empty());

    RecordingWindow window(m_db.get());
    QString title;
    bool cancellable = false;
    // This runner takes the place of the progress window. It returns only after joining the
    // worker, so Generate finds the finished text, and it attaches the window before the first
    // step and detaches it after the last.
    SetProgressRunner([&](CProgress& owner, ProgressJob& job) {
        title = job.title;
        cancellable = job.cancelFlag != nullptr;
        owner.SetProgressWindow(&window);
        std::thread worker(job.worker, &job);
        worker.join();
        owner.SetProgressWindow(nullptr);
    });
    QString html;
    ASSERT_TRUE(report.Generate(html));
    // The probe may still be waiting for the lock when Generate returns; without this join its
    // count could still be -1.
    window.Join();
    EXPECT_EQ(title, QStringLiteral("Generating Report"));
    EXPECT_TRUE(cancellable);
    EXPECT_TRUE(html.startsWith(heading + report.m_Text));
    EXPECT_FALSE(report.m_Text.isEmpty());
    ASSERT_FALSE(window.threads.empty());
    for (const std::thread::id& id : window.threads)
        EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_DOUBLE_EQ(window.lastPercent, 100.0);
    // The other thread got the lock only after the last step.
    EXPECT_EQ(window.stepsWhenLocked.load(), window.steps.load());

    // Cancelled at once: the heading and the bold "Canceled" only.
    SetProgressRunner([](CProgress& owner, ProgressJob& job) {
        (void)owner;
        // The flag is set before the worker starts, so the outcome does not depend on how far the
        // worker gets.
        job.cancelFlag->store(1);
        std::thread worker(job.worker, &job);
        worker.join();
    });
    html.clear();
    ASSERT_TRUE(report.Generate(html));
    EXPECT_EQ(html, heading + HtmlBold(QStringLiteral("Canceled")));

    // A second run while the first's window is up does not start.
    QString inner;
    SetProgressRunner([&](CProgress& owner, ProgressJob& job) {
        owner.SetProgressWindow(&window);
        // The inner call comes from inside the outer run, before its worker starts. It must return
        // without calling this runner again, which would recurse, and must leave the outer run
        // able to produce all its tables.
        EXPECT_TRUE(report.Generate(inner));
        std::thread worker(job.worker, &job);
        worker.join();
        owner.SetProgressWindow(nullptr);
    });
    html.clear();
    ASSERT_TRUE(report.Generate(html));
    EXPECT_EQ(inner, heading + HtmlBold(QStringLiteral("Canceled")));
    EXPECT_TRUE(html.startsWith(heading + QStringLiteral("<p>")));
    EXPECT_EQ(ParseReport(html)["tables"].toArray().size(), qsizetype(report.m_Machines.size()));
}

class SpecAnalysisPageTest : public reports_test::ReportPageTest {};

TEST_F(SpecAnalysisPageTest, BandsOfThePlantOnItsPage) {
    CSpecAnalysisReport report;
    // One fixed band and two multiples of the speed, the last one as a peak-to-peak value.
    report.m_Setup.columns = {Column("ISO", 1, 1, 0, 0, 10, 1000), Column("1x", 0, 0, 0, 1),
                              Column("2x", 0, 0, 2, 2)};
    report.SetItems({Item({"Pump station"})});
    QString html;
    ASSERT_TRUE(report.Generate(html));
    EXPECT_TRUE(ShowAndPrint(html, QStringLiteral("bands"), report.GetTabTitle(Tabs())));
}

} // namespace
