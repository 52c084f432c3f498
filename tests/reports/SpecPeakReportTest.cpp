// The spectrum top-peak report on the sample plant with spectra the test stores: the check of
// the three directions, the pairing of their records by time, the largest peak of each record,
// the table read back through the report parser, and the page as printed.
#include "reports/SpecPeakReport.h"
#include "ReportPageSupport.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "model/cells/CellFactory.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/SensorSettings.h"
#include "reports/HTMLReport.h"

#include <cfloat>
#include <initializer_list>
#include <set>

namespace {

using reports_test::ParseReport;

// 2030-03-04 05:06:07.000 and the moments after it.
double Moment(int minutes) {
    // The third field of SYSTEMTIME is the day of the week, left at 0; the 4 after it is the day
    // of the month. Moment(60) is 06:06:07 on the same day.
    return SystemTimeToMs(SYSTEMTIME{2030, 3, 0, 4, 5, 6, 7, 0}) + minutes * 60000.0;
}

class SpecPeakFixture {
protected:
    // The point's sensor direction.
    static void SetDirection(CBranch* point, const QString& direction) {
        // The point's present settings are read into the block first and only the label of entry 0
        // is changed, so writing the whole block back keeps the other settings. Entry 0 carries
        // the direction of a 1-D point; the axes of a 3-D point use entries 3 to 5.
        ChannelSensorRec block[kChannelSensorCount];
        ResetChannelSensors6(block);
        ASSERT_TRUE(point->GetChannelSensors(block, false));
        block[0].Pos = direction;
        ASSERT_TRUE(point->SetChannelSensors(block, false));
    }
    // A record of the lines, df Hz apart from 0 Hz, at the moment.
    static int32_t Store(CDataCell* cell, double ms, std::initializer_list<float> lines, double df = 10.0) {
        // The lines {1, 3, 2} with the default step stand at 0, 10 and 20 Hz. The function returns
        // the record's id, and since a function with a result cannot use ASSERT, failures are
        // recorded with EXPECT.
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
        EXPECT_NE(dynamic, nullptr);
        std::vector<DynSample> samples;
        for (float value : lines)
            samples.push_back({value, 0});
        int32_t id = 0;
        EXPECT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(ms), static_cast<int32_t>(samples.size()),
                                                  df, 25.0, 0, 1, samples.data(), 1.0f, 0, 0));
        return id;
    }
};

class SpecPeakReportTest : public reports_test::PlantTest, public SpecPeakFixture {
protected:
    void SetUp() override {
        // The plant has to exist before Branch can find the points in it.
        PlantTest::SetUp();
        const char* names[] = {"Motor NDE H", "Motor DE H", "Pump DE H"};
        const char* directions[] = {"X", "Y", "Z"};
        // Three different 1-D points of one machine get the labels X, Y and Z, so points[i] and
        // spectra[i] belong to direction i throughout the tests. A failed ASSERT here keeps the
        // test body from running.
        for (int i = 0; i < 3; ++i) {
            points[i] = Branch({"Pump station", "Pump P1", names[i]});
            ASSERT_NE(points[i], nullptr);
            SetDirection(points[i], QString::fromLatin1(directions[i]));
            spectra[i] = SpectrumOf(points[i]);
            ASSERT_NE(spectra[i], nullptr);
        }
    }
    // Gives the first cell of type 7 in the order CollectCells delivers, or null when the point
    // has none.
    static CDataCell* SpectrumOf(CBranch* point) {
        std::vector<CDataCell*> cells;
        point->CollectCells(cells);
        for (CDataCell* cell : cells)
            if (cell->GetDataType() == 7)
                return cell;
        return nullptr;
    }
    CDataCell* NewSpectrum(I_DB_TreeItem* parent) {
        CDataCell* cell = CreateCellOfType(7, m_db.get(), parent);
        EXPECT_NE(cell, nullptr);
        cell->SetName(QStringLiteral("Extra spectrum"));
        EXPECT_TRUE(cell->InsertIntoDb());
        parent->InsertChildSorted(cell);
        return cell;
    }
    // The spectra are always passed in the order X, Y, Z, which fixes the order of the peaks in
    // each row. The frequency range is in Hz.
    bool Match(double start, double end, double from, double to, SpecPeakTable& table, QString& message) {
        CSpecPeakReport report;
        return report.ReadPeaks(spectra, start, end, from, to, table, message, nullptr);
    }

    CBranch* points[3] = {};
    CDataCell* spectra[3] = {};
};

TEST_F(SpecPeakReportTest, SelectionsAndTheirMessages) {
    // This spectrum serves two cases: as the one too many, and, once its point's label is emptied
    // below, as the one without a direction.
    CDataCell* fourth = SpectrumOf(Branch({"Pump station", "Pump P1", "Pump NDE H"}));
    // Placed directly below the machine, with no measuring point above it.
    CDataCell* outside = NewSpectrum(Branch({"Pump station", "Pump P1"}));
    // With these two the first point holds three spectra the test can pick, enough both for two on
    // one point and for all three on one point.
    CDataCell* second = NewSpectrum(points[0]);
    CDataCell* third = NewSpectrum(points[0]);
    CBranch* journal = Branch({"Air handling", "Compressor C1", "Journal DE"});
    ASSERT_EQ(journal->GetType(), BRANCH_POINT_2D);
    CDataCell* planar = NewSpectrum(journal);
    CBranch* unnamed = Branch({"Pump station", "Pump P1", "Pump NDE H"});
    SetDirection(unnamed, QString());
    const QString three = QStringLiteral("Select three spectra measured simultaneously.");
    struct Case {
        const char* name;
        std::vector<I_TreeItem*> selection;
        bool result;
        QString message;
    };
    // The number of spectra decides first. Entries that are no spectra are passed over: with
    // points[1] among three spectra the check succeeds, with points[2] beside two it fails for the
    // count. Three spectra on one point are judged as a 3-D point, two on one point as a repeated
    // 1-D point. A null entry fails without a message, even beside three good spectra.
    const Case cases[] = {
        {"two spectra", {spectra[0], spectra[1]}, false, three},
        {"four spectra", {spectra[0], spectra[1], spectra[2], fourth}, false, three},
        {"a point is no spectrum", {spectra[0], spectra[1], points[2]}, false, three},
        {"outside a point",
         {spectra[0], spectra[1], outside},
         false,
         "All spectra must be defined below the measuring point."},
        {"three on a 1-D point",
         {spectra[0], second, third},
         false,
         "The 3D point must have the direction label set (Point Properties/3D/Direction)."},
        {"two on one point", {spectra[0], second, spectra[2]}, false, "All 1D points must be different."},
        {"a 2-D point", {spectra[0], spectra[1], planar}, false, "All points must be 1D."},
        {"an empty direction",
         {spectra[0], spectra[1], fourth},
         false,
         "All 1D points must have the direction label set (Point Properties/1D/Direction)."},
        {"three directions", {spectra[0], points[1], spectra[1], spectra[2]}, true, ""},
        {"a null entry", {spectra[0], nullptr, spectra[1], spectra[2]}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are new for each case, so an expected empty message cannot be hidden by text from
        // the case before.
        std::vector<CDataCell*> found;
        QString message;
        EXPECT_EQ(CSpecPeakReport::CheckCells(c.selection, found, message), c.result);
        EXPECT_EQ(message, c.message);
    }
    std::vector<CDataCell*> found;
    QString message;
    // The cells come back in the order of the selection, not sorted by direction.
    ASSERT_TRUE(CheckTriaxialSpectra({spectra[2], spectra[0], spectra[1]}, found, message));
    EXPECT_EQ(found, (std::vector<CDataCell*>{spectra[2], spectra[0], spectra[1]}));

    // A 3-D point: each spectrum is named by its own axis, in spectrum order.
    CBranch* triaxial = Branch({"Pump station", "Pump P2", "Motor DE H"});
    // The plant's point is made triaxial by changing its type; its axis labels are then set in
    // entries 3 to 5 of the sensor block.
    triaxial->SetType(BRANCH_POINT_3D);
    ChannelSensorRec block[kChannelSensorCount];
    ResetChannelSensors6(block);
    ASSERT_TRUE(triaxial->GetChannelSensors(block, false));
    const char* axes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
        block[3 + i].Pos = QString::fromLatin1(axes[i]);
    ASSERT_TRUE(triaxial->SetChannelSensors(block, false));
    CDataCell* onAxis[3];
    for (int i = 0; i < 3; ++i) {
        onAxis[i] = NewSpectrum(triaxial);
        // Position p takes its label from entry p - 1: the positions 6, 5 and 4 lead to entries 5,
        // 4 and 3, so the three spectra read Z, Y, X. The reversed order shows that the label
        // follows the channel position and not the order of the spectra.
        onAxis[i]->SetChannelPosition(6 - i, 0);
    }
    std::vector<I_TreeItem*> selection(onAxis, onAxis + 3);
    ASSERT_TRUE(CheckTriaxialSpectra(selection, found, message)) << message.toStdString();
    const double start = Moment(0);
    for (CDataCell* cell : onAxis)
        Store(cell, start, {1, 3, 2});
    SpecPeakTable table;
    CSpecPeakReport report;
    // Start and end are the same moment, and the record at that moment is still found: both ends
    // of the interval belong to it.
    ASSERT_TRUE(MatchTriaxialPeaks(&report, onAxis, start, start, 0, 100, table, message, nullptr));
    EXPECT_EQ(table.directions[0], QStringLiteral("Z"));
    EXPECT_EQ(table.directions[1], QStringLiteral("Y"));
    EXPECT_EQ(table.directions[2], QStringLiteral("X"));
    // Without a label on one axis the point does not qualify.
    block[4].Pos.clear();
    // Emptying entry 4, the Y axis, is enough to refuse the whole point, although X and Z keep
    // their labels.
    ASSERT_TRUE(triaxial->SetChannelSensors(block, false));
    EXPECT_FALSE(CheckTriaxialSpectra(selection, found, message));
    EXPECT_EQ(
        message,
        QStringLiteral("The 3D point must have the direction label set (Point Properties/3D/Direction)."));
}

TEST_F(SpecPeakReportTest, RecordsArePairedByTheirExactMoment) {
    // Five common moments; the second and third spectra got theirs out of time order, as data
    // fetched later from an instrument is stored after newer readings.
    const int firstOrder[] = {0, 1, 2, 3, 4};
    const int laterOrder[] = {3, 4, 0, 2, 1};
    // The third line is m + 3, from 3 to 7, and always above its neighbours 2 and 1, so the first
    // spectrum peaks at 20 Hz at every moment.
    for (int m : firstOrder)
        Store(spectra[0], Moment(m), {1, 2, float(m + 3), 1});
    // Here the second line, m + 4, is the largest, so these two spectra peak at 10 Hz. The
    // different frequency shows which spectrum a peak in the row came from.
    for (int i = 1; i < 3; ++i)
        for (int m : laterOrder)
            Store(spectra[i], Moment(m), {1, float(m + 4), 2});
    // One millisecond off is another moment.
    Store(spectra[0], Moment(10), {1, 1, 1});
    Store(spectra[1], Moment(10), {1, 1, 1});
    Store(spectra[2], Moment(10) + 1, {1, 1, 1});

    SpecPeakTable table;
    QString message;
    ASSERT_TRUE(Match(Moment(0), Moment(20), 0, 100, table, message));
    EXPECT_EQ(message, QString());
    ASSERT_EQ(table.rows.size(), 5u);
    // The rows run forward in time although two of the spectra were stored in another order.
    for (int m = 0; m < 5; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(table.rows[m].time, Moment(m));
        EXPECT_EQ(table.rows[m].peaks[0].frequency, 20.0);
        EXPECT_EQ(table.rows[m].peaks[1].frequency, 10.0);
    }
    // The table takes its name from the point of the first spectrum.
    EXPECT_EQ(table.itemName, points[0]->GetName());
    // The table keeps the interval that was asked for: the end stays at minute 20 although the
    // last row is at minute 4.
    EXPECT_EQ(table.start, Moment(0));
    EXPECT_EQ(table.end, Moment(20));
    EXPECT_EQ(table.directions[0], QStringLiteral("X"));
    EXPECT_EQ(table.directions[2], QStringLiteral("Z"));
    EXPECT_EQ(table.amplitudeUnit, UnitToText(spectra[0]->GetViewUnit(true)));

    // An interval with none of the moments.
    SpecPeakTable empty;
    // Finding nothing is still a success: the call returns true, with a message and no rows.
    ASSERT_TRUE(Match(Moment(100), Moment(200), 0, 100, empty, message));
    EXPECT_EQ(message, QStringLiteral("No matching records were found in the given date/time interval!"));
    EXPECT_TRUE(empty.rows.empty());
    // A start after the end.
    message.clear();
    EXPECT_FALSE(Match(Moment(5), Moment(4), 0, 100, empty, message));
    EXPECT_EQ(message, QString());
    CSpecPeakReport report;
    // A missing spectrum makes the call fail, whatever the interval.
    CDataCell* missing[3] = {spectra[0], nullptr, spectra[2]};
    EXPECT_FALSE(
        MatchTriaxialPeaks(&report, missing, Moment(0), Moment(20), 0, 100, empty, message, nullptr));
}

TEST_F(SpecPeakReportTest, LargestPeakInTheRange) {
    // The lines stand at 0, 10, 20, 30, 40 and 50 Hz. The peaks are 3 at 10 Hz and 7 at 40 Hz; the
    // 3 at 30 Hz is part of the slope up to 7.
    const int32_t id = Store(spectra[0], Moment(0), {0.5f, 3.0f, 1.0f, 3.0f, 7.0f, 2.0f});
    const k220::PhysicalUnit view = spectra[0]->GetViewUnit(true);
    double expected = 3.0;
    // The conversion works in place. The expected amplitude is in the display unit, because that
    // is the unit asked of FindLargestPeak.
    ASSERT_TRUE(ConvertUnitValue(expected, spectra[0]->GetUnit(), view));
    struct Case {
        const char* name;
        double from, to;
        k220::PhysicalUnit frequencyUnit;
        bool found;
        double frequency;
        double amplitude;
    };
    double largest = 7.0;
    ASSERT_TRUE(ConvertUnitValue(largest, spectra[0]->GetUnit(), view));
    // The range is in Hz whatever unit the result has: 5 to 35 finds the line at 10 Hz, given as
    // 10 Hz or as 600 CPM. With both bounds at 40 the single line is still compared with its
    // neighbours at 30 and 50 Hz. From 45 Hz up only the last line is left, and it cannot be a
    // peak.
    const Case cases[] = {
        {"first of equals, in Hz", 5, 35, k220::UnitHz, true, 10, expected},
        {"in CPM", 5, 35, k220::UnitCpm, true, 600, expected},
        {"bounds inside", 40, 40, k220::UnitHz, true, 40, largest},
        {"the last line has no right neighbour", 45, 1000, k220::UnitHz, false, 0, 0},
        {"below the first line", -20, -5, k220::UnitHz, false, 0, 0},
        {"above the last line", 60, 100, k220::UnitHz, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double frequency = 0;
        double amplitude = 0;
        ASSERT_EQ(FindLargestPeak(spectra[0], id, c.from, c.to, view, frequency, c.frequencyUnit, amplitude),
                  c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(frequency, c.frequency);
            EXPECT_DOUBLE_EQ(amplitude, c.amplitude);
        }
    }
    double frequency = 0;
    double amplitude = 0;
    // No record has this id, so there is nothing to search.
    EXPECT_FALSE(FindLargestPeak(spectra[0], id + 1000, 0, 100, view, frequency, k220::UnitHz, amplitude));
    // An amplitude cannot be given in Hz, so the failed conversion makes the whole search fail.
    EXPECT_FALSE(FindLargestPeak(spectra[0], id, 0, 100, k220::UnitHz, frequency, k220::UnitHz, amplitude));

    // The settings' unit goes into the table; a range below every line drops the moment.
    for (int i = 1; i < 3; ++i)
        Store(spectra[i], Moment(0), {1, 2, 3, 1});
    // From here the table is to give its frequencies in CPM: the peaks at 10 and 20 Hz read 600
    // and 1200. The range passed to Match stays in Hz, or 5 to 35 would miss them both.
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    SpecPeakTable table;
    QString message;
    ASSERT_TRUE(Match(Moment(0), Moment(0), 5, 35, table, message));
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].peaks[0].frequency, 600.0);
    EXPECT_EQ(table.rows[0].peaks[2].frequency, 1200.0);
    EXPECT_EQ(table.frequencyUnit, QStringLiteral("CPM"));
    SpecPeakTable below;
    // With no peak in range for the moment, its row is left out, but the call itself still
    // succeeds.
    ASSERT_TRUE(Match(Moment(0), Moment(0), -20, -5, below, message));
    EXPECT_TRUE(below.rows.empty());
}

// A peak is a line, or a run of equal lines, higher than both its neighbours: a slope that the
// range cuts, a shoulder or a spectrum without a peak give none, a run stands at its middle
// line, and a peak at an edge of the range counts by its neighbours outside it.
TEST_F(SpecPeakReportTest, PeakIsALineHigherThanBothNeighbours) {
    // Two equal lines at 10 and 20 Hz count as the lower one, 10; three at 10, 20 and 30 count as
    // 20. That middle line has to lie in the range: with an upper limit of 15 the three give no
    // peak. In the first case the 5 at 40 Hz is in range, but the 9 beyond it makes it a slope, so
    // the 4 at 10 Hz wins. In the case with two peaks the closing 5.5 is the last line and is
    // passed over.
    const struct {
        const char* name;
        std::vector<float> lines; // 10 Hz apart from 0 Hz
        double from, to;
        bool found;
        double frequency, amplitude; // Hz and the stored unit
    } cases[] = {
        {"a slope rising to the range's upper edge", {1, 4, 2, 3, 5, 9, 4}, 0, 40, true, 10, 4},
        {"a slope falling from the lower edge", {9, 8, 6, 3, 1, 2, 1}, 10, 60, true, 50, 2},
        {"only a slope in the range", {1, 2, 3, 5, 9, 4}, 5, 35, false, 0, 0},
        {"a tone between two lines", {1, 4, 4, 1, 2, 1}, 0, 60, true, 10, 4},
        {"a plateau of three", {1, 4, 4, 4, 1}, 0, 60, true, 20, 4},
        {"a plateau below a higher line", {1, 4, 4, 1, 6, 1}, 0, 60, true, 40, 6},
        {"a shoulder", {1, 4, 4, 6, 1}, 0, 60, true, 30, 6},
        {"a shoulder alone", {1, 4, 4, 6}, 0, 60, false, 0, 0},
        {"a plateau up to the last line", {1, 3, 5, 5}, 0, 60, false, 0, 0},
        {"a plateau whose middle lies outside the range", {1, 5, 5, 5, 1}, 0, 15, false, 0, 0},
        {"no peak at all", {5, 4, 3, 2, 1}, 0, 60, false, 0, 0},
        {"a flat spectrum", {2, 2, 2, 2}, 0, 60, false, 0, 0},
        {"the largest of two peaks", {0, 3, 1, 6, 2, 5, 5.5f}, 0, 60, true, 30, 6},
        {"a peak on the lower edge", {0, 1, 7, 2, 8, 9}, 20, 30, true, 20, 7},
        {"the first of equal peaks", {0, 4, 1, 4, 0}, 0, 60, true, 10, 4},
    };
    // Asking for the unit the values are stored in leaves the amplitudes as they are listed.
    const k220::PhysicalUnit unit = spectra[0]->GetUnit();
    // The case number is also the minute of its record, so each case has a moment of its own.
    for (size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(c.name);
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(spectra[0]);
        ASSERT_NE(dynamic, nullptr);
        std::vector<DynSample> samples;
        for (float value : c.lines)
            samples.push_back({value, 0});
        int32_t id = 0;
        ASSERT_TRUE(dynamic->StoreDynRecordValues(id, MsToFileTime(Moment(int(n))), int32_t(samples.size()),
                                                  10.0, 25.0, 0, 1, samples.data(), 1.0f, 0, 0));
        // A value that no case expects, so a result that was never written shows up.
        double frequency = -1;
        double amplitude = -1;
        ASSERT_EQ(FindLargestPeak(spectra[0], id, c.from, c.to, unit, frequency, k220::UnitHz, amplitude),
                  c.found);
        if (c.found) {
            EXPECT_DOUBLE_EQ(frequency, c.frequency);
            EXPECT_DOUBLE_EQ(amplitude, c.amplitude);
        }
    }
}

// These tests need no spectra: they fill a table by hand and look only at the page written from
// it.
class SpecPeakTableTest : public reports_test::ReportClockTest {
protected:
    // The database name and the third direction hold characters with a meaning in HTML. Start and
    // end keep their defaults, for which no interval line is written.
    static SpecPeakTable Table() {
        SpecPeakTable table;
        table.databaseName = QStringLiteral("Plant <A&B>");
        table.directions[0] = QStringLiteral("X");
        table.directions[1] = QStringLiteral("Y");
        table.directions[2] = QStringLiteral("Z<");
        table.amplitudeUnit = QStringLiteral("mm/s");
        table.frequencyUnit = QStringLiteral("Hz");
        return table;
    }
    // The page is read back through the parser, so the tests compare the text as a reader sees it,
    // with the escapes undone.
    static QJsonObject Write(const SpecPeakTable& table) {
        QString html;
        EXPECT_TRUE(CSpecPeakReport::WritePeakTable(table, html));
        return ParseReport(html);
    }
};

TEST_F(SpecPeakTableTest, HeadingIntervalHeaderAndRows) {
    SpecPeakTable table = Table();
    table.directions[2] = QStringLiteral("Z");
    QJsonObject page = Write(table);
    EXPECT_EQ(page["headings"][0]["text"].toString(), QStringLiteral("Spec. Peaks"));
    QJsonArray paragraphs = page["paragraphs"].toArray();
    // Only the database and the date are there, because the interval has not been set yet.
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_EQ(paragraphs[0].toString(), QStringLiteral("Database: Plant <A&B>"));
    EXPECT_EQ(paragraphs[1].toString(),
              QStringLiteral("Report Date: ") + FormatFileTimeDate(GetLocalFileTime()));
    QJsonArray rows = page["tables"][0]["rows"].toArray();
    // A table without rows still gets its header.
    ASSERT_EQ(rows.size(), 1);
    QStringList header;
    for (const QJsonValue& cell : rows[0].toArray())
        header << cell["text"].toString();
    // The time comes first, then frequency and amplitude for each direction in columns 1 to 6, and
    // the largest amplitude of the row in column 7.
    EXPECT_EQ(header, (QStringList{"Date/Time", "X Freq (Hz)", "X Peak (mm/s)", "Y Freq (Hz)",
                                   "Y Peak (mm/s)", "Z Freq (Hz)", "Z Peak (mm/s)", "Max. Peak (mm/s)"}));

    // DBL_MAX as the end and -DBL_MAX as the start mean that this side is open, and the text then
    // leaves it out. The colon stands only in the form with both ends.
    const struct {
        double start, end;
        QString text;
    } intervals[] = {
        {Moment(0), Moment(60),
         "Report Interval: From " + FormatMsDate(Moment(0)) + " To " + FormatMsDate(Moment(60))},
        {Moment(0), DBL_MAX, "Report Interval From " + FormatMsDate(Moment(0))},
        {-DBL_MAX, Moment(60), "Report Interval To " + FormatMsDate(Moment(60))},
    };
    for (const auto& interval : intervals) {
        table.start = interval.start;
        table.end = interval.end;
        paragraphs = Write(table)["paragraphs"].toArray();
        ASSERT_EQ(paragraphs.size(), 3);
        EXPECT_EQ(paragraphs[2].toString(), interval.text);
    }

    // Equal amplitudes give that amplitude; otherwise the largest.
    table.rows.push_back({Moment(1), {{2.5, 10}, {2.5, 20}, {2.5, 30}}});
    // Each pair is amplitude, then frequency, the reverse of the column order. Of 1.25, 4.5 and
    // 2.0 the last column has to show 4.5, which belongs to the second direction at 20 Hz.
    table.rows.push_back({Moment(2), {{1.25, 10}, {4.5, 20}, {2.0, 30}}});
    rows = Write(table)["tables"][0]["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    QStringList first;
    for (const QJsonValue& cell : rows[1].toArray())
        first << cell["text"].toString();
    EXPECT_EQ(first,
              (QStringList{FormatMsTime(Moment(1), false), FormatReportValue(10, 0),
                           FormatReportValue(2.5, 0), FormatReportValue(20, 0), FormatReportValue(2.5, 0),
                           FormatReportValue(30, 0), FormatReportValue(2.5, 0), FormatReportValue(2.5, 0)}));
    EXPECT_EQ(rows[2].toArray()[7].toObject()["text"].toString(), FormatReportValue(4.5, 0));
    EXPECT_EQ(rows[2].toArray()[3].toObject()["text"].toString(), FormatReportValue(20, 0));
}

// The report as its command makes it from the three spectra: with "Fixed Number of Decimal Places
// in Reports" above 0 every number has that many decimals, at most 4, as in every other report,
// and small values follow the report number form; with 0 an amplitude below 1 keeps the report's
// digits as significant digits, so a noise maximum does not read "0.0" beside a real peak.
TEST_F(SpecPeakReportTest, AmplitudesFollowTheReportNumberSettings) {
    // The setting is global and outlives the test, so its value is put back at the end.
    const int32_t savedSmall = g_UserGlobalSettings.SmallValues;
    // Six fixed decimals are cut to four, so 0.000012 reads "0.0000". With 0 fixed decimals
    // 123.456 is rounded to three significant digits, "123", while 0.000437 keeps all of its own.
    // The small-value form appears only with 0 fixed decimals: 0.000012 becomes "12e-06", but
    // stays "0.00" with two.
    const struct {
        int fixedDecimals;
        bool smallValues;
        double amplitude;
        const char* text;
    } cases[] = {
        {2, false, 0.0012, "0.00"},       {2, false, 0.000012, "0.00"},     {2, false, 1.5, "1.50"},
        {2, false, 123.456, "123.46"},    {2, true, 0.000012, "0.00"},      {1, false, 0.000437, "0.0"},
        {6, false, 0.0012, "0.0012"},     {6, false, 0.000012, "0.0000"},   {0, false, 0.0012, "0.0012"},
        {0, false, 0.000012, "0.000012"}, {0, false, 0.000437, "0.000437"}, {0, false, 0.25, "0.25"},
        {0, false, 1.5, "1.5"},           {0, false, 123.456, "123"},       {0, false, 4.33, "4.33"},
        {0, true, 0.000012, "12e-06"},    {0, true, 0.0012, "0.0012"},      {0, true, 1.5, "1.5"},
    };
    const k220::PhysicalUnit view = spectra[0]->GetViewUnit(true);
    std::vector<CDataCell*> three;
    QString message;
    ASSERT_TRUE(CSpecPeakReport::CheckCells({spectra[0], spectra[1], spectra[2]}, three, message));
    CDataCell* const cells[3] = {three[0], three[1], three[2]};
    // Each case stores at its own minute and reads back only that moment, so the records of
    // earlier cases do not get into its table.
    int minute = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fixedDecimals << (c.smallValues ? " small " : " ") << c.amplitude);
        // A record whose peak, at 10 Hz, is the amplitude in the display unit.
        double stored = c.amplitude;
        // The conversion goes from the display unit to the stored one, so that reading the record
        // converts back to the amplitude listed in the case.
        ASSERT_TRUE(ConvertUnitValue(stored, view, spectra[0]->GetUnit()));
        const double at = Moment(++minute);
        for (CDataCell* spectrum : cells)
            Store(spectrum, at, {0, float(stored), 0, 0});
        // Both settings have to be in place before the page is written, since they decide how its
        // numbers look.
        g_UserGlobalSettings.ReportPrec = c.fixedDecimals;
        g_UserGlobalSettings.SmallValues = c.smallValues ? 1 : 0;
        SpecPeakTable table;
        CSpecPeakReport report;
        ASSERT_TRUE(report.ReadPeaks(cells, at, at, 0, 100, table, message, nullptr));
        ASSERT_EQ(table.rows.size(), 1u);
        QString html;
        ASSERT_TRUE(CSpecPeakReport::GenerateHtml(table, html));
        // Row 0 is the header and row 1 the single record.
        const QJsonArray row = ParseReport(html)["tables"][0]["rows"][1].toArray();
        ASSERT_EQ(row.size(), 8);
        QStringList amplitudes, frequencies;
        for (int i : {2, 4, 6, 7})
            amplitudes << row[i].toObject()["text"].toString();
        for (int i : {1, 3, 5})
            frequencies << row[i].toObject()["text"].toString();
        // All three spectra hold the same lines, so the three amplitudes and their maximum in
        // column 7 must show the same text.
        EXPECT_EQ(amplitudes, QStringList(4, QString::fromLatin1(c.text)));
        // The frequencies follow the common report form under the same settings.
        EXPECT_EQ(frequencies, QStringList(3, FormatReportValue(10, 0)));
    }
    g_UserGlobalSettings.SmallValues = savedSmall;
}

TEST_F(SpecPeakTableTest, StoredTextsShowLiterally) {
    SpecPeakTable table = Table();
    // Written unescaped, this unit would open an underline element, which the count of starts
    // below would show.
    table.amplitudeUnit = QStringLiteral("<u>");
    QString html;
    ASSERT_TRUE(CSpecPeakReport::WritePeakTable(table, html));
    const QJsonObject page = ParseReport(html);
    EXPECT_EQ(page["starts"]["u"].toInt(), 0);
    EXPECT_EQ(page["paragraphs"][0].toString(), QStringLiteral("Database: Plant <A&B>"));
    // Columns 5 and 6 are the frequency and amplitude of the third direction, whose label ends in
    // "<".
    EXPECT_EQ(page["tables"][0]["rows"][0][5]["text"].toString(), QStringLiteral("Z< Freq (Hz)"));
    EXPECT_EQ(page["tables"][0]["rows"][0][6]["text"].toString(), QStringLiteral("Z< Peak (<u>)"));
}

class SpecPeakPageTest : public reports_test::ReportPageTest, public SpecPeakFixture {};

// The page is made from stored spectra through the same steps as the report: check the selection,
// read the peaks, write the table.
TEST_F(SpecPeakPageTest, ReportOfThreeDirectionsOnItsPage) {
    const char* names[] = {"Motor NDE H", "Motor DE H", "Pump DE H"};
    const char* directions[] = {"X", "Y", "Z"};
    CDataCell* spectra[3] = {};
    for (int i = 0; i < 3; ++i) {
        CBranch* point = Branch({"Pump station", "Pump P1", names[i]});
        SetDirection(point, QString::fromLatin1(directions[i]));
        std::vector<CDataCell*> cells;
        point->CollectCells(cells);
        for (CDataCell* cell : cells)
            if (!spectra[i] && cell->GetDataType() == 7)
                spectra[i] = cell;
        ASSERT_NE(spectra[i], nullptr);
        // Six readings an hour apart, so the interval up to minute 600 takes them all in. The peak
        // is always the second line, 1 + i + m % 3 at 10 Hz. The last line, 2 or 3, is often as
        // high or higher, but has no right neighbour and does not count.
        for (int m = 0; m < 6; ++m)
            Store(spectra[i], Moment(m * 60), {0.1f, float(1 + i + m % 3), 0.5f, float(2 + m % 2)});
    }
    std::vector<CDataCell*> found;
    QString message;
    ASSERT_TRUE(CheckTriaxialSpectra({spectra[0], spectra[1], spectra[2]}, found, message));
    SpecPeakTable table;
    CSpecPeakReport report;
    ASSERT_TRUE(report.ReadPeaks(spectra, Moment(0), Moment(600), 0, 100, table, message, nullptr));
    ASSERT_EQ(table.rows.size(), 6u);
    // The table's first paragraph prints this name, so it is filled in before the page is written.
    table.databaseName = m_db->GetName();
    QString html;
    ASSERT_TRUE(CSpecPeakReport::WritePeakTable(table, html));
    EXPECT_TRUE(ShowAndPrint(html, QStringLiteral("spec-peaks"), report.GetTabTitle(Tabs())));
}

} // namespace

namespace {

// The plant as built: the gearbox's triaxial point passes the check, and its three spectra give
// a row for each of their common readings.
TEST_F(SpecPeakReportTest, TheTriaxialPointOfThePlantGivesARowPerReading) {
    CBranch* point = Branch({"Pump station", "Gearbox G1", "Input DE triaxial"});
    ASSERT_NE(point, nullptr);
    std::vector<CDataCell*> cells;
    point->CollectCells(cells);
    // The point holds nothing but its three spectra, so the cells can be passed on without looking
    // at their type.
    ASSERT_EQ(cells.size(), 3u);
    std::vector<CDataCell*> found;
    QString message;
    ASSERT_TRUE(CheckTriaxialSpectra({cells[0], cells[1], cells[2]}, found, message))
        << message.toStdString();
    CDataCell* const three[3] = {found[0], found[1], found[2]};
    SpecPeakTable table;
    CSpecPeakReport report;
    // Both ends are open, so all stored readings are taken.
    ASSERT_TRUE(report.ReadPeaks(three, -DBL_MAX, DBL_MAX, 0, 1000, table, message, nullptr));
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(table.rows.size(), 13u);
    // The largest peak of a velocity spectrum integrated from acceleration is never at 0 Hz.
    for (const SpecPeakRow& row : table.rows)
        for (const SpecPeak& peak : row.peaks) {
            EXPECT_GT(peak.amplitude, 0.1);
            EXPECT_GT(peak.frequency, 0.0) << peak.amplitude;
        }
    // Compared as a set, because the order of the axes follows the order of the cells, which this
    // test does not fix.
    std::set<QString> directions(std::begin(table.directions), std::end(table.directions));
    EXPECT_EQ(directions, (std::set<QString>{"H", "V", "A"}));
    // The same read back from the report's text: no frequency column shows 0 Hz.
    QString html;
    ASSERT_TRUE(CSpecPeakReport::WritePeakTable(table, html));
    const QJsonArray rows = ParseReport(html)["tables"][0]["rows"].toArray();
    // The header and the 13 readings.
    ASSERT_EQ(rows.size(), 14);
    for (int r = 1; r < rows.size(); ++r)
        for (int column : {1, 3, 5}) {
            const QString text = rows[r].toArray()[column].toObject()["text"].toString();
            EXPECT_NE(text, FormatReportValue(0, 0)) << r << " " << column;
            // Text columns 1, 3 and 5 belong to the peaks 0, 1 and 2, which column / 2 gives; r -
            // 1 skips the header.
            EXPECT_EQ(text, FormatReportValue(table.rows[size_t(r - 1)].peaks[column / 2].frequency, 0));
        }
    // In the report's own range, 0 to 100 Hz, each axis peaks at the input shaft's 1x: nothing of
    // the lines below the spectra's cut-off and no slope at an edge.
    SpecPeakTable low;
    ASSERT_TRUE(report.ReadPeaks(three, -DBL_MAX, DBL_MAX, 0, 100, low, message, nullptr));
    ASSERT_EQ(low.rows.size(), 13u);
    // 1490 / 60 is about 24.83 Hz. The tolerance of 0.625 Hz accepts peaks from about 24.21 to
    // 25.46 Hz, as a peak can only stand on one of the spectrum's lines and not exactly at the
    // shaft's frequency.
    for (const SpecPeakRow& row : low.rows)
        for (const SpecPeak& peak : row.peaks)
            EXPECT_NEAR(peak.frequency, 1490.0 / 60, 0.625) << peak.amplitude;
}

} // namespace
