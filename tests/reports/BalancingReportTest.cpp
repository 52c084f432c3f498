// The balancing report of a balancing cell added to the sample plant, with project files made
// from the stored images of the balancing records: the reading and correction cells, the
// summary, the error lines, the one- and two-plane tables, and the page as printed.
#include "reports/BalancingReport.h"
#include "ReportPageSupport.h"
#include "analyser/project/ProjectBalancer.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/k220/Stream.h"
#include "model/cells/CellFactory.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreePaths.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"
#include "tests/analyser/AnalyserTestSupport.h"
#include "tests/analyser/BalancingImages.h"

#include <cfloat>
#include <functional>

namespace {

using reports_test::ParseReport;

// Parsed cell text holds the entity of the markup as this one character, so expected texts join
// with it where expected raw markup spells out "&nbsp".
const QString kNbsp = QStringLiteral("\u00A0");
// The leading space belongs to the constant: an angle is written as number, plain space and degree
// sign.
const QString kDeg = QStringLiteral(" \u00B0");

// A run measured at 25 Hz, with the mass placed before it.
k220::BalancingRun Measured(double amplitude, double phase, double mass = 0, double angle = 0) {
    k220::BalancingRun run;
    run.values[0] = amplitude;
    run.values[1] = phase;
    // 25 Hz times 60 gives 1500 RPM, the same speed that the job helpers below set as 25.0 in
    // bal5.
    run.values[2] = 1500.0;
    run.values[3] = mass;
    run.values[4] = angle;
    return run;
}

// Builds the bytes that ProjectBalancer::Load reads, in a fixed order: the data block, one short
// entry for each plane, then the runs. Runs go in as the vector lists them, so a two-plane caller
// must order them group by group with plane 0 before plane 1.
QByteArray ProjectImage(const k220::BalancingData& d, const std::vector<k220::BalancingRun>& runs) {
    analysertest::Bytes b;
    b.u32(5).raw(analysertest::BalancingDataBlock(d));
    // The plane count is asked of ProjectBalancer itself, so the number of entries follows
    // planeConfig; a count that differed from the loader's would shift the runs that come after.
    for (int i = 0; i < k220::ProjectBalancer::PlaneCount(d); ++i)
        b.u32(5).u8(0);
    for (const k220::BalancingRun& r : runs)
        b.raw(analysertest::BalancingRunBlock(r));
    return b.b;
}

k220::BalancingData OnePlane() {
    k220::BalancingData d;
    // The report prints this value as "Planes : 1"; TwoPlanes uses 2 for a job with two planes.
    d.planeConfig = 0;
    d.bal5 = 25.0;
    return d;
}

k220::BalancingData TwoPlanes() {
    k220::BalancingData d;
    d.planeConfig = 2;
    d.bal5 = 25.0;
    return d;
}

// The image is taken by value because data() needs a writable array; the copy lives until Load has
// returned. A failed Attach skips Load, and Load reports success as 0.
bool LoadJob(k220::ProjectBalancer& job, QByteArray image) {
    k220::StreamMem stream;
    return stream.Attach(image.data(), uint32_t(image.size())) && job.Load(stream) == 0;
}

// Reduces a parsed row to its visible texts, so that a test can compare a whole row in one
// expectation. A cell without a "text" entry gives an empty string, not a shorter list.
QStringList Texts(const QJsonArray& row) {
    QStringList texts;
    for (const QJsonValue& cell : row)
        texts << cell.toObject()["text"].toString();
    return texts;
}

// Gives each test a fresh balancing cell under Pump P1. Data takes the path of the program:
// ProjectImage makes the block, Save stores it and returns the listed record, and Report turns
// that record into HTML, which the tests check as raw markup or through ParseReport.
class BalancingReportTest : public reports_test::PlantTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, since m_db and the tree that Item searches are used
        // right after it.
        PlantTest::SetUp();
        I_DB_TreeItem* machine = Item({"Pump station", "Pump P1"});
        m_cell = new CDataCellBalancing(m_db.get(), machine);
        ASSERT_NE(m_cell, nullptr);
        // The angle brackets are deliberate test data: the name enters the report through the
        // cell's path and has to arrive there escaped.
        m_cell->SetName(QStringLiteral("Rotor <balance>"));
        ASSERT_TRUE(m_cell->InsertIntoDb());
        machine->InsertChildSorted(m_cell);
    }
    // Stores the block and gives its record as the cell lists it.
    BalancingFileInfo Save(const QByteArray& block, int32_t format = 1) {
        // The fields run year, month, day of week, day, so this is Monday 30 November 2026,
        // 09:15:30.
        const SYSTEMTIME time{2026, 11, 1, 30, 9, 15, 30, 0};
        // The helper returns a value, so it uses EXPECT here and below; gtest's ASSERT macros work
        // only in functions returning void.
        EXPECT_TRUE(m_cell->SaveBalancingFile(time, QStringLiteral("Run <1> & trim"), 0, format,
                                              reinterpret_cast<const uint8_t*>(block.constData()),
                                              int32_t(block.size())));
        std::vector<BalancingFileInfo> files;
        EXPECT_TRUE(m_cell->ListBalancingFiles(files));
        EXPECT_FALSE(files.empty());
        // All saves of a test carry the same time, so taking the last entry relies on the list
        // ending with the record stored last. An empty list yields a default record, as back() on
        // it would be undefined.
        return files.empty() ? BalancingFileInfo{} : files.back();
    }
    // Generates the page for a record. Generate is expected to succeed even where the page is just
    // an error line, so a test has to look at the text to tell the two apart.
    QString Report(const BalancingFileInfo& record) {
        CBalancingReport report(m_cell, record);
        // Starting from "old" shows that Generate replaces the string: text appended to it would
        // break the comparisons with the start of the page or the whole of it.
        QString html = QStringLiteral("old");
        EXPECT_TRUE(report.Generate(html));
        return html;
    }

    CDataCell* m_cell = nullptr;
};

TEST_F(BalancingReportTest, ReadingAndCorrectionCells) {
    k220::ProjectBalancer job;
    ASSERT_TRUE(LoadJob(job, ProjectImage(OnePlane(), {Measured(2.0, 0.0, 10.0, 0.0), Measured(1.0, 0.0)})));
    // The indices are group and plane: group 0 is the initial run, with amplitude 2.0 at phase 0.
    const QString reading = WriteReadingCells(job, 0, 0, QStringLiteral("mm/s"));
    const QJsonArray cells =
        ParseReport("<table><tr>" + reading + "</tr></table>")["tables"][0]["rows"][0].toArray();
    EXPECT_EQ(Texts(cells),
              (QStringList{FormatReportValue(2.0, 3) + " mm/s", FormatReportValue(0.0, 2) + kDeg}));
    // No reading: one centred cell over both columns, and nothing outside the cells.
    const QString missing = WriteReadingCells(job, 7, 0, QStringLiteral("mm/s"));
    EXPECT_EQ(missing, QStringLiteral("<td colspan=\"2\" style=\"text-align:center\">---</td>"));
    const QJsonObject table =
        ParseReport("<table><tr><td>Run</td>" + missing + "</tr></table>")["tables"][0].toObject();
    // The parser collects text that stands in the table but outside its cells under "stray"; blank
    // space is allowed there.
    EXPECT_EQ(table["stray"].toString().trimmed(), QString());
    // Cell 1 is the placeholder after the label "Run"; its span of 2 stands in for the amplitude
    // and the angle cell, so the row keeps its width.
    EXPECT_EQ(table["rows"][0][1]["colspan"].toInt(), 2);

    // Form 0: 20 g at 0°.
    QString out;
    // The 10 g trial mass at 0° brought the reading from 2.0 down to 1.0, so 10 g take away 1.0
    // and 20 g at the same angle take away the whole 2.0.
    ASSERT_TRUE(WriteCorrectionCells(job, 1, 0, QStringLiteral("g"), out));
    EXPECT_EQ(out, QStringLiteral("<td style=\"text-align:center\">") + FormatReportValue(20.0, 3) +
                       QStringLiteral("&nbspg</td><td style=\"text-align:center\">") +
                       FormatReportValue(0.0, 2) + kDeg + QStringLiteral("</td>"));
    // Group 9 does not exist in this job of two runs. The call returns false but still fills the
    // string with the two-column placeholder, in place of the 20 g from the call before.
    EXPECT_FALSE(WriteCorrectionCells(job, 9, 0, QStringLiteral("g"), out));
    EXPECT_EQ(out, missing);

    // The split forms: two angles of the run, the blades of the plane, the job's fixed weights.
    struct Case {
        const char* name;
        // The form that ComputeWeightDistribution must choose; it also selects the expected texts
        // at the end of the loop.
        int kind;
        // Changes the job data or the trial run before the image is built, so the loaded job meets
        // the case as a stored project would.
        std::function<void(k220::BalancingData&, k220::BalancingRun&)> set;
    };
    const Case cases[] = {
        {"two angles", 1,
         [](k220::BalancingData&, k220::BalancingRun& r) {
             // The fractions test the rounding: 30.4 is shown as 30 and 300.6 as 301, where
             // cutting off the decimals would give 300.
             r.w1 = 30.4;
             r.w2 = 300.6;
         }},
        {"blades", 2, [](k220::BalancingData& d, k220::BalancingRun&) { d.bal6 = 8; }},
        {"fixed weights", 3,
         [](k220::BalancingData& d, k220::BalancingRun&) {
             d.bal11 = 2;
             d.bal17 = 4;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Data and trial run start anew for each case, so the blades of one case do not leak into
        // the next.
        k220::BalancingData d = OnePlane();
        k220::BalancingRun trial = Measured(1.0, 0.0);
        c.set(d, trial);
        k220::ProjectBalancer split;
        ASSERT_TRUE(LoadJob(split, ProjectImage(d, {Measured(2.0, 0.0, 10.0, 0.0), trial})));
        // Loading recomputes the corrections: split angles are the user's later choice.
        split.GetRun(1, 0)->w1 = trial.w1;
        split.GetRun(1, 0)->w2 = trial.w2;
        k220::WeightDistribution w;
        // The distribution serves as the reference for the masses and positions below, so this
        // loop checks how they are written, not the arithmetic behind them.
        ASSERT_TRUE(split.ComputeWeightDistribution(1, 0, w));
        ASSERT_EQ(w.kind, c.kind);
        QString cellsOut;
        // True is expected for the fixed weights as well, although their cells equal the
        // placeholder for a missing correction; the result therefore does not tell whether a mass
        // is shown.
        ASSERT_TRUE(WriteCorrectionCells(split, 1, 0, QStringLiteral("g"), cellsOut));
        const QStringList shown =
            Texts(ParseReport("<table><tr>" + cellsOut + "</tr></table>")["tables"][0]["rows"][0].toArray());
        const QString gap = " " + kNbsp + " ";
        if (c.kind == 1)
            EXPECT_EQ(shown, (QStringList{"Angle:30" + gap + FormatReportValue(w.mass1, 3) + " g",
                                          "Angle:301" + gap + FormatReportValue(w.mass2, 3) + " g"}));
        else if (c.kind == 2)
            EXPECT_EQ(shown, (QStringList{"Blade:" + QString::number(w.position1) + gap +
                                              FormatReportValue(w.mass1, 3) + " g",
                                          "Blade:" + QString::number(w.position2) + gap +
                                              FormatReportValue(w.mass2, 3) + " g"}));
        else
            EXPECT_EQ(cellsOut, missing);
    }
}

// Five runs of one plane form groups 0 to 4, enough to fill the table down to the trim run.
TEST_F(BalancingReportTest, SummaryAndOnePlaneTable) {
    k220::BalancingData d = OnePlane();
    d.bal6 = 4;
    const BalancingFileInfo record =
        Save(ProjectImage(d, {Measured(2.0, 0.0, 10.0, 0.0), Measured(1.0, 0.0), Measured(0.5, 10.0),
                              Measured(0.3, 20.0), Measured(0.2, 30.0)}));
    const QString html = Report(record);
    EXPECT_TRUE(
        html.startsWith(HtmlHeading(1, QStringLiteral("Balancing Report")) + QStringLiteral("<br />")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>DataCell : </b>") +
                              EscapeHtmlText(GetTreeItemPath(m_cell, true)) + QStringLiteral("<br />")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Name : </b>Run &lt;1&gt; &amp; trim<br />")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Date : </b>") +
                              FormatFileTime(SqlTimestampToFileTime(record.Time)) +
                              QStringLiteral("<br />")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Planes : </b>1<br />")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Trial removed : </b>Yes<br />")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Speed : </b>") + FormatReportValue(1500.0, 0) +
                              QStringLiteral(" RPM<br />")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Blades : </b>4<br /><br />")));
    // The raw name of the cell would be read as a tag by the viewer, so it may not appear
    // unescaped anywhere on the page.
    EXPECT_FALSE(html.contains(QStringLiteral("<balance>")));
    const QJsonObject page = ParseReport(html);
    const QJsonArray rows = page["tables"][0]["rows"].toArray();
    EXPECT_EQ(page["tables"][0]["stray"].toString().trimmed(), QString());
    QStringList labels;
    for (const QJsonValue& row : rows)
        labels << row.toArray()[0].toObject()["text"].toString();
    // n 5: trial reading (run 1), correction, test run (run 2), trim step 2 and run 3; no run 4.
    EXPECT_EQ(labels, (QStringList{"", "Initial reading", "Trial mass", "Trial reading", "Correction Mass",
                                   "Test run", "Trim mass", "Trim run"}));
    // Row 2 is the trial mass, taken from the 10 g stored with the initial run; a mass without an
    // angle beside it spans both value columns.
    EXPECT_EQ(rows[2].toArray()[1].toObject()["text"].toString(), FormatReportValue(10.0, 2) + kNbsp + "g");
    EXPECT_EQ(rows[2].toArray()[1].toObject()["colspan"].toInt(), 2);
    // Row 7 is the trim run and shows the fourth run, 0.3; the 0.2 of the fifth run gets no row.
    EXPECT_EQ(rows[7].toArray()[1].toObject()["text"].toString(), FormatReportValue(0.3, 3) + " mm/s");
    // A row is three columns wide: the label, the amplitude and the angle. With just two cells,
    // the second has to cover the last two columns.
    for (const QJsonValue& row : rows)
        if (row.toArray().size() == 2) {
            EXPECT_EQ(row.toArray()[1].toObject()["colspan"].toInt(), 2);
        }
}

TEST_F(BalancingReportTest, TwoPlaneSummaryAndTable) {
    k220::BalancingData d = TwoPlanes();
    d.bal9 = 1; // kept at plane 1 only
    // The one value is printed for both planes, "1 :4, 2:4", until bal13 is set further down.
    d.bal6 = 4;
    std::vector<k220::BalancingRun> runs;
    // Twelve values for six groups of two planes, indexed g * 2 + p: group 3 at plane 1 takes
    // entry 7, which is 0.5, with phase 15 * (3 + 1) = 60.
    const double amplitudes[] = {2.0, 1.5, 1.0, 1.2, 0.8, 0.9, 0.6, 0.5, 0.4, 0.35, 0.3, 0.25};
    for (int g = 0; g < 6; ++g)
        for (int p = 0; p < 2; ++p) {
            k220::BalancingRun run = Measured(amplitudes[g * 2 + p], 15.0 * (g + p));
            // The initial group alone carries the trial masses: 10 for plane 0 and 11 for plane 1.
            if (g == 0)
                run.values[3] = 10.0 + p;
            // The run names its plane itself, in step with its place in the vector.
            run.run5 = uint8_t(p);
            runs.push_back(run);
        }
    QString html = Report(Save(ProjectImage(d, runs)));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Trial removed : </b>1: No, 2:Yes<br />")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Blades : </b>1 :4, 2:4<br />")));
    EXPECT_TRUE(html.contains(QStringLiteral("WIDTH=\"100%\"  cellSpacing=0 border=0 cellPadding=0")));
    const QJsonArray rows = ParseReport(html)["tables"][0]["rows"].toArray();
    QStringList labels;
    for (const QJsonValue& row : rows)
        labels << row.toArray()[0].toObject()["text"].toString();
    // A second job loaded from the same image tells which trial rows to expect, so the labels are
    // checked against the balancer's own answer.
    k220::ProjectBalancer job;
    ASSERT_TRUE(LoadJob(job, ProjectImage(d, runs)));
    ASSERT_EQ(job.GroupCount(), 6);
    QStringList expected{"", "Initial reading"};
    double mass = 0, angle = 0;
    // DBL_MAX stands for no mass, so a successful call alone does not earn the plane its two rows.
    if (job.GetTrialWeight(0, mass, angle) && mass != DBL_MAX)
        expected << "Trial mass"
                 << "Trial reading";
    if (job.GetTrialWeight(1, mass, angle) && mass != DBL_MAX)
        expected << "Trial mass"
                 << "Trial reading";
    expected << "Correction Mass"
             << "Test run"
             << "Trim mass"
             << "Trim run";
    EXPECT_EQ(labels, expected);
    // Each row fills both planes' columns.
    for (const QJsonValue& row : rows) {
        // The label takes one column and each plane two, so 1 + 2 + 2 = 5. A cell without a
        // colspan attribute has to count as 1 for the sum to hold.
        int columns = 0;
        for (const QJsonValue& cell : row.toArray())
            columns += cell.toObject()["colspan"].toInt();
        EXPECT_EQ(columns, 5) << row.toArray()[0].toObject()["text"].toString().toStdString();
    }

    // Plane 2 without blades of its own.
    d.bal13 = 1;
    html = Report(Save(ProjectImage(d, runs)));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Blades : </b>4<br />")));
    // No speed, no speed line.
    d.bal5 = 0;
    html = Report(Save(ProjectImage(d, runs)));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>Speed : </b>")));
}

// The cases follow the order of the checks in Generate: the data format, reading the stored block,
// then loading it as a project. The error text follows the heading directly, without the line
// break of a normal page.
TEST_F(BalancingReportTest, ErrorLines) {
    const QString heading = HtmlHeading(1, QStringLiteral("Balancing Report"));
    // A default record has format 0 and is refused for that before its data is looked at; the same
    // record with format 1 gets as far as the read error.
    EXPECT_EQ(Report(BalancingFileInfo{}), heading + QStringLiteral("unknown data format 0"));
    BalancingFileInfo none;
    none.DataFormat = 1;
    EXPECT_EQ(Report(none), heading + QStringLiteral("Error reading bal data"));
    const QByteArray image = ProjectImage(OnePlane(), {Measured(2.0, 0.0, 10.0, 0.0), Measured(1.0, 0.0)});
    // Half an image can be stored and read back like any block; it fails when the project is
    // loaded from it.
    EXPECT_EQ(Report(Save(image.left(image.size() / 2))),
              heading + QStringLiteral("Error deserialize bal data"));
    // The image is complete here, so the format number alone causes the refusal.
    EXPECT_EQ(Report(Save(image, 2)), heading + QStringLiteral("unknown data format 2"));
    // A job of more equal fixed weights than a rotor carries is refused, and says why.
    k220::BalancingData fixed = OnePlane();
    fixed.bal11 = 2;
    fixed.bal17 = 1946157059u;
    // The loader's reason is appended after a colon, while the halved image above gives the plain
    // message without one.
    EXPECT_EQ(Report(Save(ProjectImage(fixed, {Measured(2.0, 0.0, 10.0, 0.0), Measured(1.0, 0.0)}))),
              heading + QStringLiteral("Error deserialize bal data: more than 360 fixed weights"));
}

// Adds nothing to the page fixture but a suite name of its own. It does not share the set-up of
// BalancingReportTest, so its test has to create the cell and the record itself.
class BalancingPageTest : public reports_test::ReportPageTest {};

TEST_F(BalancingPageTest, OnePlaneRunOnItsPage) {
    I_DB_TreeItem* machine = Item({"Pump station", "Pump P1"});
    CDataCell* cell = new CDataCellBalancing(m_db.get(), machine);
    ASSERT_NE(cell, nullptr);
    cell->SetName(QStringLiteral("Rotor"));
    ASSERT_TRUE(cell->InsertIntoDb());
    machine->InsertChildSorted(cell);
    // The same five runs as in the summary test, so the printed page carries the full one-plane
    // table.
    const QByteArray image =
        ProjectImage(OnePlane(), {Measured(2.0, 0.0, 10.0, 0.0), Measured(1.0, 0.0), Measured(0.5, 10.0),
                                  Measured(0.3, 20.0), Measured(0.2, 30.0)});
    const SYSTEMTIME time{2026, 11, 1, 30, 9, 15, 30, 0};
    ASSERT_TRUE(cell->SaveBalancingFile(time, QStringLiteral("Rotor run"), 0, 1,
                                        reinterpret_cast<const uint8_t*>(image.constData()),
                                        int32_t(image.size())));
    std::vector<BalancingFileInfo> files;
    ASSERT_TRUE(cell->ListBalancingFiles(files));
    ASSERT_FALSE(files.empty());
    CBalancingReport report(cell, files.back());
    QString html;
    ASSERT_TRUE(report.Generate(html));
    EXPECT_TRUE(ShowAndPrint(html, QStringLiteral("balancing"), report.GetTabTitle(Tabs())));
}

} // namespace

namespace {

using reports_test::PlantTest;

// The plant as built: Fan F1's balancing cell holds one record, whose report shows the initial
// and the trial reading and the correction the program works out of them.
TEST_F(PlantTest, TheFanOfThePlantHasABalancingReport) {
    // The cast gives null both for an item that is not found and for one of another type, so the
    // next line covers both.
    auto* cell = dynamic_cast<CDataCell*>(Item({"Air handling", "Fan F1", "Fan rotor balancing"}));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->IsBalancing());
    std::vector<BalancingFileInfo> records;
    ASSERT_TRUE(cell->ListBalancingFiles(records));
    ASSERT_EQ(records.size(), 1u);
    CBalancingReport report(cell, records.front());
    QString html;
    ASSERT_TRUE(report.Generate(html));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Planes : </b>1<br />"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Speed : </b>") + FormatReportValue(980.0, 0) +
                              QStringLiteral(" RPM<br />")))
        << html.toStdString();
    const QJsonArray rows = ParseReport(html)["tables"][0]["rows"].toArray();
    QStringList labels;
    for (const QJsonValue& row : rows)
        labels << row.toArray()[0].toObject()["text"].toString();
    // The table ends at the correction mass: the rows from "Test run" on appear with further runs,
    // as the five-run test shows.
    EXPECT_EQ(labels, (QStringList{"", "Initial reading", "Trial mass", "Trial reading", "Correction Mass"}));
    EXPECT_EQ(rows[1].toArray()[1].toObject()["text"].toString(), FormatReportValue(4.8, 3) + " mm/s");
    // A correction mass was worked out.
    EXPECT_FALSE(rows[4].toArray()[1].toObject()["text"].toString().contains(QStringLiteral("---")));
}

} // namespace
