// The record list on real database files: its columns per cell kind, its texts, the years it
// leaves out, the time look-up, sorting by a header click, the picture its delegate paints, and
// its column widths.
#include "DataListTestSupport.h"

#include "app/dbwindow/DataListDelegate.h"
#include "controls/ControlsTestSupport.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/RegionalSettings.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QLocale>

#include <array>
#include <cfloat>

using namespace datalisttest;

namespace {

class DataListTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedUnits = {g_UserGlobalSettings.Velocity, g_UserGlobalSettings.Speed};
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        ShowList(m_List, m_Parent, 500, 300);
    }
    void TearDown() override {
        // A test may have set an English or German provider. It is taken back here and not in the
        // test body, so it also goes when a failed ASSERT ends the test early.
        SetRegionalSettingsProvider({});
        g_UserGlobalSettings.Velocity = m_SavedUnits[0];
        g_UserGlobalSettings.Speed = m_SavedUnits[1];
    }

    // The colours of the severity levels as the picture shows them.
    QColor SeverityColour(int index) const {
        for (const SeverityRec& level : m_Plant.db->GetSeverityLevels())
            if (level.Id == m_Plant.severityIds[size_t(index)])
                return platform::ui::ColorFromRef(uint32_t(level.Color));
        return {};
    }
    // Which columns exist depends on the cell kind and its values, so the index has to be looked
    // up after each fill. It is -1 when the cell has no such column.
    int ColumnOf(DataListColumnKind kind) const {
        for (size_t i = 0; i < m_List.GetColumns().size(); ++i)
            if (m_List.GetColumns()[i].kind == kind)
                return int(i);
        return -1;
    }

    std::array<k220::PhysicalUnit, 2> m_SavedUnits;
    PlantDb m_Plant;
    QWidget m_Parent;
    // Built without a database window, so these tests show the list working on its own. As the
    // last member it is destroyed before the parent widget and the cells.
    CLBDataList m_List{nullptr};
};

std::vector<DataListColumnKind> DataListKinds(const CLBDataList& list) {
    std::vector<DataListColumnKind> out;
    for (const DataListColumn& c : list.GetColumns())
        out.push_back(c.kind);
    return out;
}

} // namespace

TEST_F(DataListTest, ColumnsFollowTheCellKindAndWhatItsItemsCarry) {
    using K = std::vector<DataListColumnKind>;
    const int32_t alarm = m_Plant.severityIds.at(3);

    auto* full = m_Plant.AddCell<CDataCellWideband>("full");
    // Speed and severity are set on the first value only and the instrument type on the second
    // only. All three columns are expected, so one value that carries something is enough for its
    // column.
    MeasValue a = Value(At(1), 1.5), b = Value(At(2), 2.5);
    SetMeasValueSpeed(a, 25.0);
    SetMeasValueSeverity(a, alarm);
    SetMeasValueInstrType(b, 3);
    m_Plant.Store(full, {a, b});

    auto* speedCell = m_Plant.AddCell<CDataCellSpeed>("speed");
    MeasValue s = Value(At(1), 25.0);
    // The value carries a speed just like the first one above, but a speed cell shows it as its
    // value and gets no Speed column.
    SetMeasValueSpeed(s, 25.0);
    m_Plant.Store(speedCell, {s});

    auto* plain = m_Plant.AddCell<CDataCellWideband>("plain");
    MeasValue p = Value(At(1), 1.0);
    // A severity of -1 counts as none, so no Alarm column appears.
    SetMeasValueSeverity(p, -1);
    m_Plant.Store(plain, {p});

    auto* spectrum = m_Plant.AddCell<CDataCellSpec>("spectrum");
    m_Plant.StoreSpectrum(spectrum, 1, 30.0, 0, 0);
    // DBL_MAX stands for a record without a speed. The column is still there because the record
    // before it has one; the next cell has only a DBL_MAX record and gets no Speed column.
    m_Plant.StoreSpectrum(spectrum, 2, DBL_MAX, 0, 0);
    auto* alarmed = m_Plant.AddCell<CDataCellSpec>("alarmed");
    m_Plant.StoreSpectrum(alarmed, 1, DBL_MAX, 4, alarm);

    auto* record = m_Plant.AddCell<CDataCellRecord>("record");
    m_Plant.StoreRecording(record, 1, 5);
    auto* image = m_Plant.AddCell<CDataCellImg>("image");
    m_Plant.StoreImage(image, 1, QStringLiteral("front"));
    auto* thermal = m_Plant.AddCell<CDataCellIRImg>("thermal");
    m_Plant.StoreThermal(thermal, 1, QStringLiteral("hot bearing"));
    auto* file = m_Plant.AddCell<CDataCellFile>("file");
    m_Plant.StoreFile(file, 1, QStringLiteral("report.pdf"));
    // Nothing is stored for this cell. The list then has no columns either, not just no rows, and
    // its sort column is -1.
    auto* text = m_Plant.AddCell<CDataCellTxt>("text");

    struct Case {
        CDataCell* cell;
        K kinds;
        int rows;
        QString lastText; // of the last column of the first row; "?" not checked
    };
    // The last text of the first case is that of instrument type 0: the column exists because of
    // the second value, while the first row has no type set. The spectrum's 30 Hz are shown as 30
    // * 60 = 1800 in the RPM chosen in SetUp.
    const Case cases[] = {
        {full, K{DLC_Number, DLC_DateTime, DLC_Value, DLC_Speed, DLC_Alarm, DLC_Instrument}, 2,
         GetInstrumentTypeText(0)},
        {speedCell, K{DLC_Number, DLC_DateTime, DLC_Value}, 1, "?"},
        {plain, K{DLC_Number, DLC_DateTime, DLC_Value}, 1, "?"},
        {spectrum, K{DLC_Number, DLC_DateTime, DLC_Speed}, 2,
         FormatValueText(1800.0, g_UserGlobalSettings.ValPrec)},
        {alarmed, K{DLC_Number, DLC_DateTime, DLC_Alarm, DLC_Instrument}, 1, GetInstrumentTypeText(4)},
        {record, K{DLC_Number, DLC_DateTime, DLC_Instrument}, 1, GetInstrumentTypeText(5)},
        {image, K{DLC_Number, DLC_DateTime, DLC_Name}, 1, "front"},
        {thermal, K{DLC_Number, DLC_DateTime, DLC_Name}, 1, "hot bearing"},
        {file, K{DLC_Number, DLC_DateTime, DLC_Name}, 1, "report.pdf"},
        {text, K{}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell->GetName().toStdString());
        m_List.SetCell(c.cell, false);
        EXPECT_EQ(DataListKinds(m_List), c.kinds);
        ASSERT_EQ(m_List.model()->rowCount(), c.rows);
        EXPECT_EQ(m_List.GetSortColumn(), c.kinds.empty() ? -1 : 1);
        if (c.rows > 0) {
            if (c.lastText != "?") {
                EXPECT_EQ(Text(m_List, 0, int(c.kinds.size()) - 1), c.lastText);
            }
            EXPECT_EQ(Text(m_List, 0, 1), FormatMsTime(At(1), true));
            // The last row is selected and marked.
            EXPECT_EQ(m_List.selectionModel()->selectedRows().size(), 1);
            EXPECT_EQ(m_List.currentIndex().row(), c.rows - 1);
        }
    }

    // The speed row and the row without one; the alarm row has no text in the Alarm column.
    m_List.SetCell(full, false);
    EXPECT_EQ(Text(m_List, 0, 3), FormatValueText(1500.0, g_UserGlobalSettings.ValPrec)) << "25 Hz in RPM";
    EXPECT_EQ(Headers(m_List).value(3), "Speed[" + UnitToText(k220::UnitRpm) + "]");
    EXPECT_EQ(Text(m_List, 1, 3), "-");
    EXPECT_EQ(Text(m_List, 0, 4), "");
    // A dash marks a row without a severity. The empty text in the row above means that there is
    // one, which the delegate draws as a circle.
    EXPECT_EQ(Text(m_List, 1, 4), "-");
    EXPECT_EQ(Text(m_List, 5, 0), "") << "a row beyond the rows has no text";

    // The same cell again is not read again unless forced.
    m_Plant.Store(full, {a});
    m_List.SetCell(full, false);
    EXPECT_EQ(m_List.model()->rowCount(), 2);
    m_List.SetCell(full, true);
    EXPECT_EQ(m_List.model()->rowCount(), 1);
    m_List.SetCell(nullptr, false);
    EXPECT_TRUE(m_List.GetColumns().empty());
    EXPECT_EQ(m_List.model()->rowCount(), 0);
}

TEST_F(DataListTest, HeadersCarryTheUnits) {
    auto* velocity = m_Plant.AddCell<CDataCellWideband>("velocity");
    velocity->SetUnit(k220::UnitMmPerS);
    MeasValue v = Value(At(1), 2.0);
    // The speed is set only to bring up the fourth column, so that its header can be checked. No
    // Alarm or Instrument column is expected.
    SetMeasValueSpeed(v, 10.0);
    m_Plant.Store(velocity, {v});
    m_List.SetCell(velocity, false);
    const QStringList headers = Headers(m_List);
    ASSERT_EQ(headers.size(), 4);
    EXPECT_EQ(headers[0], "#");
    EXPECT_EQ(headers[1], "Date/Time");
    EXPECT_EQ(headers[2], "Value [mm/s (RMS)]");
    // The texts are compared to the letter: the value header has a blank before the bracket, the
    // speed header has none.
    EXPECT_EQ(headers[3], "Speed[" + UnitToText(g_UserGlobalSettings.Speed) + "]");
    EXPECT_EQ(Text(m_List, 0, 2), FormatValueText(2.0, g_UserGlobalSettings.ValPrec));

    // A free-text unit is shown, and its values as stored.
    auto* custom = m_Plant.AddCell<CDataCellManual>("custom");
    custom->SetUnit(MakeCustomUnit(QStringLiteral("drops")));
    m_Plant.Store(custom, {Value(At(1), 7.25)});
    m_List.SetCell(custom, false);
    // No "(RMS)" follows a free-text unit, unlike the velocity headers above and below.
    EXPECT_EQ(Headers(m_List).value(2), "Value [drops]");
    EXPECT_EQ(Text(m_List, 0, 2), FormatValueText(7.25, g_UserGlobalSettings.ValPrec));

    // A value in m/s shown in the display unit of its quantity.
    auto* metres = m_Plant.AddCell<CDataCellWideband>("metres");
    metres->SetUnit(k220::UnitMPerS);
    m_Plant.Store(metres, {Value(At(1), 0.002)});
    m_List.SetCell(metres, false);
    const k220::PhysicalUnit shown = ResolveDisplayUnit(&k220::UnitMPerS, metres);
    EXPECT_EQ(Headers(m_List).value(2), "Value [" + UnitToText(shown) + " (RMS)]");
    // The comparison is exact, so the list has to apply the same factor in the same way. If the
    // resolved unit is the mm/s from SetUp, the stored 0.002 becomes 2.
    EXPECT_EQ(m_List.GetRows()[0].value1, 0.002 * GetUnitScaleFactor(k220::UnitMPerS, shown));
}

TEST_F(DataListTest, ValuesOutsideTheYearsAreNotListedAndIdsStillAddressThem) {
    auto* cell = m_Plant.AddCell<CDataCellWideband>("years");
    // Both limits belong to the range: the starts of 1990 and of 2100 are listed, 1985 and 2101
    // are not, which leaves three of five. The values are also stored out of time order, so a
    // row's position says little about where its value stands in the file.
    m_Plant.Store(cell, {Value(YearStart(1985), 1), Value(At(1), 2), Value(YearStart(1990), 3),
                         Value(YearStart(2100), 4), Value(YearStart(2101), 5)});
    std::vector<MeasValue> stored;
    ASSERT_TRUE(m_Plant.db->ReadStaticValues(cell, stored));
    m_List.SetCell(cell, false);
    ASSERT_EQ(m_List.GetRows().size(), 3u);
    for (const DataListRow& row : m_List.GetRows()) {
        // The id is used as an index in the next line, so the test has to stop here if it is too
        // large. A negative id becomes a huge number in the cast and stops it as well.
        ASSERT_LT(size_t(row.id), stored.size());
        EXPECT_EQ(stored[size_t(row.id)].value1, row.value1) << "the id is the value's position as read";
        EXPECT_GE(row.time, YearStart(1990));
        EXPECT_LE(row.time, YearStart(2100));
    }
}

TEST_F(DataListTest, TextsOfRangesPairsGapReferencesAndGroupedNumbers) {
    auto* cell = m_Plant.AddCell<CDataCellWideband>("texts");
    MeasValue range = Value(At(10), 0);
    // The second time makes this value a range. It is kept in file time while At gives
    // milliseconds, hence the conversion; the text then shows both ends, and the minimum comes
    // before the maximum.
    range.secondTime = MsToFileTime(At(20));
    range.value1 = 9.5;  // the maximum
    range.value3 = 1.25; // the minimum
    ASSERT_TRUE(HasMeasValueRange(range));
    MeasValue gap = Value(At(30), 3.0);
    // The flag is added with |= so that the other flags set by Value stay. It shows up as "(GR)"
    // behind the row's number and leaves the value text alone.
    gap.flags |= MEAS_FLAG_GAP_REFERENCE;
    m_Plant.Store(cell, {range, gap});
    m_List.SetCell(cell, false);
    EXPECT_EQ(Text(m_List, 0, 1), FormatMsTime(At(10), true) + " - " + FormatMsTime(At(20), true));
    // One number of decimals in the column: the most that one of its values shows.
    EXPECT_EQ(Text(m_List, 0, 2), FormatFixedLocale(1.25, 2) + " - " + FormatFixedLocale(9.5, 2));
    // The 1.25 in the other row sets the decimals for the whole column, so this 3.0 is shown with
    // two as well.
    EXPECT_EQ(Text(m_List, 1, 2), FormatFixedLocale(3.0, 2));
    EXPECT_EQ(Text(m_List, 0, 0), "1");
    EXPECT_EQ(Text(m_List, 1, 0), "2 (GR)");

    auto* centre = m_Plant.AddCell<CDataCellCL>("centre");
    MeasValue cl = Value(At(1), 0);
    SetMeasValueType(cl, 3);
    SetMeasValueComponent(cl, 0, 4.5);
    SetMeasValueComponent(cl, 1, -2.0);
    m_Plant.Store(centre, {cl});
    m_List.SetCell(centre, false);
    // Both components are in one text, separated by a slash, and share one number of decimals: 4.5
    // needs one, so -2.0 gets one too.
    EXPECT_EQ(Text(m_List, 0, 2), FormatFixedLocale(4.5, 1) + "/" + FormatFixedLocale(-2.0, 1));

    // 1,000 rows: the numbers carry the provider's separator.
    auto* many = m_Plant.AddCell<CDataCellWideband>("many");
    std::vector<MeasValue> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(Value(At(i), i));
    m_Plant.Store(many, values);
    SetRegionalSettingsProvider([] { return LocaleRegionalSettings(QLocale(QLocale::English)); });
    m_List.SetCell(many, false);
    EXPECT_EQ(Text(m_List, 999, 0), "1,000");
    EXPECT_EQ(Text(m_List, 998, 0), "999");
    // The list is not filled again after the provider changes, yet the separator does: the row
    // number is put into text when it is asked for and not kept from the fill.
    SetRegionalSettingsProvider([] { return LocaleRegionalSettings(QLocale(QLocale::German)); });
    EXPECT_EQ(Text(m_List, 999, 0), "1.000");
}

// The numbers of a column line up: "0.970" beside "0.899", whatever the precision; a value in
// the exponent form keeps it.
TEST_F(DataListTest, ANumberColumnShowsOneNumberOfDecimals) {
    const int saved = g_UserGlobalSettings.ValPrec;
    auto* cell = m_Plant.AddCell<CDataCellWideband>("decimals");
    m_Plant.Store(cell, {Value(At(1), 0.97), Value(At(2), 0.899), Value(At(3), 2.0), Value(At(4), 12.5)});
    const double values[] = {0.97, 0.899, 2.0, 12.5};
    // With precision 3 the 0.899 needs three decimals, so 0.97 becomes 0.970 and 2.0 becomes
    // 2.000. With precision 2 it is rounded to 0.90, and the column has two.
    const struct {
        int precision;
        int decimals;
    } cases[] = {{3, 3}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.precision);
        g_UserGlobalSettings.ValPrec = c.precision;
        // The cell is the same in both rounds and only the setting differs, so the fill has to be
        // forced.
        m_List.SetCell(cell, true);
        ASSERT_EQ(m_List.model()->rowCount(), 4);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(Text(m_List, row, 2), FormatFixedLocale(values[row], c.decimals)) << row;
        controlstest::SaveArtefact(&m_List, QStringLiteral("record-list-decimals-%1").arg(c.precision));
    }
    g_UserGlobalSettings.ValPrec = 3;
    // A small value after many that already show two decimals still widens the column.
    auto* late = m_Plant.AddCell<CDataCellWideband>("late");
    // The 0.125 comes third, after two values that need fewer decimals. The list must look at all
    // values before it settles the width, or the first row would show 1.25 and not 1.250.
    m_Plant.Store(late, {Value(At(1), 1.25), Value(At(2), 7.5), Value(At(3), 0.125), Value(At(4), 0)});
    m_List.SetCell(late, false);
    EXPECT_EQ(Text(m_List, 0, 2), FormatFixedLocale(1.25, 3));
    EXPECT_EQ(Text(m_List, 2, 2), FormatFixedLocale(0.125, 3));
    EXPECT_EQ(Text(m_List, 3, 2), FormatFixedLocale(0, 3));
    auto* large = m_Plant.AddCell<CDataCellWideband>("large");
    // The value in the exponent form does not count for the decimals: beside 2.5e7 the 1.5 keeps
    // its single one.
    m_Plant.Store(large, {Value(At(1), 2.5e7), Value(At(2), 1.5)});
    m_List.SetCell(large, false);
    EXPECT_EQ(Text(m_List, 0, 2), FormatValueText(2.5e7, 3));
    EXPECT_EQ(Text(m_List, 1, 2), FormatFixedLocale(1.5, 1));
    g_UserGlobalSettings.ValPrec = saved;
}

TEST_F(DataListTest, TimeLookUpHalvesInLoadingOrderAndScansAfterAClick) {
    auto* cell = m_Plant.AddCell<CDataCellWideband>("times");
    MeasValue range = Value(At(40), 4);
    // This value covers 40 to 50 s in a single row, so a look-up at 45 or 50 s must also find it.
    range.secondTime = MsToFileTime(At(50));
    m_Plant.Store(cell, {Value(At(10), 1), Value(At(20), 2), Value(At(30), 3), range, Value(At(60), 6)});
    m_List.SetCell(cell, false);
    struct Case {
        double t;
        int loading; // the row taken in loading order
        int scanned; // after a click on the DateTime header (descending)
    };
    // After the click the rows run 60, the range from 40, 30, 20, 10 s, so row 0 becomes 4 and row
    // 3 becomes 1. A time of 25 s lies in a gap: halving stops at row 1, while the scan accepts
    // only a row that contains the time. Times before the first or after the last row find nothing
    // either way.
    const Case cases[] = {
        {At(10), 0, 4},  {At(30), 2, 2},   {At(45), 3, 1},
        {At(50), 3, 1},  {At(60), 4, 0},   {At(25), 1, -1}, // between rows: where the halving ends
        {At(5), -1, -1}, {At(70), -1, -1},
    };
    for (const Case& c : cases) {
        // The round before ended in descending order. The forced fill brings back loading order,
        // without which the look-up would scan and not halve.
        m_List.SetCell(cell, true);
        ASSERT_EQ(m_List.GetSortOrder(), 0);
        // The fill has just selected the last row. Left in place, it would look like a hit for the
        // times that match nothing.
        m_List.clearSelection();
        m_List.SelectTime(c.t);
        EXPECT_EQ(FindDataListRow(m_List.GetRows(), c.t, true), c.loading) << c.t;
        const QModelIndexList selected = m_List.selectionModel()->selectedRows();
        if (c.loading >= 0) {
            ASSERT_EQ(selected.size(), 1) << c.t;
            EXPECT_EQ(selected[0].row(), c.loading);
            EXPECT_EQ(m_List.currentIndex().row(), c.loading);
        } else {
            EXPECT_TRUE(selected.isEmpty());
        }
        m_List.OnColumnClick(1);
        // Cleared again, so that a row still selected from the look-up before the click is not
        // taken for the result of the scan.
        m_List.clearSelection();
        m_List.SelectTime(c.t);
        const QModelIndexList after = m_List.selectionModel()->selectedRows();
        EXPECT_EQ(after.isEmpty() ? -1 : after[0].row(), c.scanned) << c.t;
    }
}

TEST_F(DataListTest, HeaderClicksSortEveryColumnKind) {
    const std::vector<int32_t>& ids = m_Plant.severityIds;
    auto* cell = m_Plant.AddCell<CDataCellWideband>("sorted");
    struct Item {
        double s, value, speed;
        int severity, instrument;
    };
    // Ties of value (rows 1 and 3) and of speed among none, -1 and 0 (rows 0, 2, 4).
    const Item items[] = {{10, 5.0, DBL_MAX, 0, 2},
                          {20, 7.0, 30.0, ids[3], 1},
                          {30, 1.0, 0.0, ids[1], 3},
                          {40, 7.0, 12.0, ids[2], 1},
                          {50, 3.0, -1.0, ids[0], 0}};
    std::vector<MeasValue> values;
    for (const Item& it : items) {
        MeasValue v = Value(At(it.s), it.value);
        // The speed is written straight into the field, so that DBL_MAX, 0.0 and -1.0 are stored
        // as they are. All three count as no speed when sorting.
        v.speed = it.speed;
        SetMeasValueSeverity(v, it.severity);
        SetMeasValueInstrType(v, it.instrument);
        values.push_back(v);
    }
    m_Plant.Store(cell, values);
    m_List.SetCell(cell, false);
    ASSERT_EQ(DataListKinds(m_List), (std::vector<DataListColumnKind>{DLC_Number, DLC_DateTime, DLC_Value,
                                                                      DLC_Speed, DLC_Alarm, DLC_Instrument}));
    EXPECT_FALSE(m_List.horizontalHeader()->isSortIndicatorShown()) << "no arrow after a fill";

    // The rows by their time in seconds after each click.
    const auto order = [this] {
        // Each row is named by its time in whole seconds, which differs for all five items, so the
        // vector shows the order without a look at the sorted column itself.
        std::vector<int> out;
        for (const DataListRow& row : m_List.GetRows())
            out.push_back(int((row.SortTime() - At(0)) / 1000));
        return out;
    };
    using V = std::vector<int>;
    struct Case {
        int column;
        V first, second;
    };
    // Ties keep ascending time in both directions, so the second order is not simply the first one
    // reversed. The two values of 7.0 appear as 20, 40 both at the top when descending and at the
    // bottom when ascending; the three rows without a speed stay 10, 30, 50 either way.
    const Case cases[] = {
        {0, V{50, 40, 30, 20, 10}, V{10, 20, 30, 40, 50}}, {1, V{50, 40, 30, 20, 10}, V{10, 20, 30, 40, 50}},
        {2, V{20, 40, 10, 50, 30}, V{30, 50, 10, 20, 40}}, {3, V{20, 40, 10, 30, 50}, V{10, 30, 50, 40, 20}},
        {4, V{20, 40, 30, 50, 10}, V{10, 50, 30, 40, 20}}, {5, V{30, 10, 20, 40, 50}, V{50, 20, 40, 10, 30}},
    };
    QHeaderView* header = m_List.horizontalHeader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The column before was left in order 1. A first click on another column has to start at 1
        // again and not step on to 2; in these checks 1 is descending, 2 ascending and 0 loading
        // order.
        m_List.OnColumnClick(c.column);
        EXPECT_EQ(m_List.GetSortOrder(), 1);
        EXPECT_EQ(m_List.GetSortColumn(), c.column);
        EXPECT_EQ(order(), c.first);
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), c.column);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        m_List.OnColumnClick(c.column);
        EXPECT_EQ(m_List.GetSortOrder(), 2);
        EXPECT_EQ(order(), c.second);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
        m_List.OnColumnClick(c.column);
        EXPECT_EQ(m_List.GetSortOrder(), 1) << "the third click is descending again";
        EXPECT_EQ(order(), c.first);
    }
    // The "#" column counts from the top in the current order.
    EXPECT_EQ(Text(m_List, 0, 0), "1");
    // The columns run from 0 to 5. The call must leave the sorting by column 5 alone and not use 9
    // as an index.
    m_List.OnColumnClick(9);
    EXPECT_EQ(m_List.GetSortColumn(), 5) << "a click beyond the columns is ignored";

    // A real click on a header section runs the same.
    const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(m_List.GetSortColumn(), 2);
    EXPECT_EQ(order(), cases[2].first);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The arrow is checked after each real click too, because a QHeaderView can turn its own arrow
    // when clicked. The direct calls above do not exercise that, and the arrow must still agree
    // with the order of the rows.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(order(), cases[2].second) << "the second real click sorts ascending";
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(order(), cases[2].first);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // A fill goes back to loading order without an arrow.
    m_List.SetCell(cell, true);
    EXPECT_EQ(m_List.GetSortOrder(), 0);
    EXPECT_FALSE(header->isSortIndicatorShown());
    // Loading order is ascending time here, the same as the second click on the Date/Time column
    // gives.
    EXPECT_EQ(order(), cases[1].second);

    // Names by UTF-16 code units ("Z" before "a"), equal names by ascending time.
    auto* files = m_Plant.AddCell<CDataCellFile>("files");
    m_Plant.StoreFile(files, 10, QStringLiteral("b.txt"));
    m_Plant.StoreFile(files, 20, QStringLiteral("a.txt"));
    m_Plant.StoreFile(files, 30, QStringLiteral("Z.txt"));
    m_Plant.StoreFile(files, 40, QStringLiteral("a.txt"));
    m_List.SetCell(files, false);
    ASSERT_EQ(ColumnOf(DLC_Name), 2);
    m_List.OnColumnClick(2);
    // "Z" is 0x5A and "a" is 0x61, so "Z.txt" comes last when descending, where a comparison that
    // ignores case would put it first. The two "a.txt" stay 20, 40 in both directions.
    EXPECT_EQ(order(), (V{10, 20, 40, 30}));
    EXPECT_EQ(Text(m_List, 0, 2), "b.txt");
    m_List.OnColumnClick(2);
    EXPECT_EQ(order(), (V{30, 20, 40, 10}));
}

TEST_F(DataListTest, PictureShowsStripesSelectionGreyRowsAndAlarmCircles) {
    const std::vector<int32_t>& ids = m_Plant.severityIds;
    auto* cell = m_Plant.AddCell<CDataCellWideband>("alarms");
    std::vector<MeasValue> values;
    for (int i = 0; i < 6; ++i) {
        MeasValue v = Value(At(i * 60), 1.0 + i);
        SetMeasValueSeverity(v, ids[size_t(i % 4)]);
        values.push_back(v);
    }
    m_Plant.Store(cell, values);
    m_List.SetCell(cell, false);
    const int alarm = ColumnOf(DLC_Alarm);
    ASSERT_EQ(alarm, 3);
    // Row 4 as a graph would leave it out.
    m_List.GetModel()->Rows()[4].inGraph = 0;
    SelectListRow(&m_List, 2);
    m_List.setFocus();
    // The colour of the selected row depends on the focus, which may arrive with a delay. A
    // picture taken too early would show the grey of an unfocused list.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_List.hasFocus(); }));

    const QImage picture = controlstest::SaveArtefact(&m_List, "record-list");
    // The picture covers the whole list with its header and frame, while visualRect counts from
    // the viewport. Without this shift the samples would be taken too high, by the height of the
    // header.
    const QPoint origin = m_List.viewport()->mapTo(&m_List, QPoint(0, 0));
    const auto cellRect = [&](int row, int column) {
        return m_List.visualRect(m_List.model()->index(row, column)).translated(origin);
    };
    const auto at = [&](QPoint p) { return picture.pixelColor(p); };
    // Background next to the text's left edge, where no letter is.
    const auto background = [&](int row) { return at(cellRect(row, 2).topLeft() + QPoint(2, 2)); };
    EXPECT_EQ(background(0), g_FixedGdiSet.clrLightYellow);
    EXPECT_EQ(background(1), g_FixedGdiSet.clrWhite);
    EXPECT_EQ(background(2), g_FixedGdiSet.clrHighlight) << "selected, with the focus";

    // The alarm circle: its centre has the severity colour; a row out of the graph is crossed,
    // so the square's corner, outside the circle, shows the line's grey.
    const auto square = [&](int row) {
        const QRect r = cellRect(row, alarm);
        // The square comes from the delegate's own function, so the sampled points follow its
        // layout if that changes.
        return CDataListDelegate::AlarmSquare(r, r.width());
    };
    // Row 2 is left out because it is selected, and row 4 because its circle is crossed out.
    for (int row : {0, 1, 3}) {
        const QRect sq = square(row);
        ASSERT_FALSE(sq.isEmpty());
        EXPECT_EQ(at(sq.center()), SeverityColour(row % 4)) << row;
    }
    // Rows 4 and 0 are both even and have the same light yellow behind them, so a darker corner in
    // row 4 can only come from the crossing line.
    const QColor crossed = at(square(4).topLeft());
    const QColor clear = at(square(0).topLeft());
    EXPECT_EQ(clear, g_FixedGdiSet.clrLightYellow) << "outside the circle";
    EXPECT_LT(crossed.lightness(), clear.lightness() - 30) << "the crossing line's grey at the corner";
    EXPECT_LT(std::abs(crossed.red() - crossed.green()), 20) << "grey, not the severity colour";

    // Text of the row out of the graph is grey: its darkest pixel in the value cell.
    const auto darkest = [&](int row) {
        // Starts at the brightest value and goes down to the darkest pixel found. The rectangle is
        // taken in by one pixel on each side, so the cell's border does not count as text.
        int best = 255;
        const QRect r = cellRect(row, 2).adjusted(1, 1, -1, -1);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                best = std::min(best, at(QPoint(x, y)).value());
        return best;
    };
    // The limits are wide apart, 40 and 100, which leaves room for smoothed letter edges while
    // still telling black text from grey.
    EXPECT_LE(darkest(3), 40) << "black text";
    EXPECT_GE(darkest(4), 100) << "grey text";

    // Without the focus the selection is grey 160.
    m_List.clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_List.hasFocus(); }));
    // A new picture is needed, as the first one holds the state with the focus.
    const QImage unfocused = m_List.grab().toImage();
    EXPECT_EQ(unfocused.pixelColor(cellRect(2, 2).topLeft() + QPoint(2, 2)), g_FixedGdiSet.clrGray160);
}

TEST_F(DataListTest, ColumnsShareTheWidthAndAnEnlargedListShowsItsFirstRow) {
    auto* cell = m_Plant.AddCell<CDataCellWideband>("widths");
    std::vector<MeasValue> values;
    for (int i = 0; i < 60; ++i)
        values.push_back(Value(At(i), i * 1.5));
    m_Plant.Store(cell, values);
    m_List.SetCell(cell, false);
    const auto sum = [this] {
        int total = 0;
        for (int i = 0; i < m_List.model()->columnCount(); ++i)
            total += m_List.columnWidth(i);
        return total;
    };
    // The room inside the frame, less a vertical scroll bar.
    const int extent =
        m_List.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_List) + 2 * m_List.frameWidth();
    // The columns fill the room exactly, so no strip stays empty and nothing has to be scrolled
    // sideways.
    EXPECT_EQ(sum(), m_List.width() - extent);
    EXPECT_GT(m_List.columnWidth(1), m_List.columnWidth(0)) << "by their contents";

    // Scrolled to the end, then made tall enough for all rows.
    m_List.scrollToBottom();
    // Makes sure that there is something to scroll back from. If all 60 rows had fitted at the
    // start, the check of the first row's position below would prove nothing.
    ASSERT_GT(m_List.verticalScrollBar()->value(), 0);
    m_List.resize(640, 2000);
    m_Parent.resize(640, 2000);
    QCoreApplication::processEvents();
    // The width of the scroll bar is still left free, although the list is now meant to be tall
    // enough for all its rows.
    EXPECT_EQ(sum(), 640 - extent) << "a new width fits the columns again";
    // The list was scrolled to its end before it grew. If the old offset stayed, the first rows
    // would be hidden above the viewport with empty space below the last.
    EXPECT_EQ(m_List.rowViewportPosition(0), 0) << "the first row right under the header";
    EXPECT_EQ(m_List.indexAt(QPoint(5, 2)).row(), 0);
}

// A list as narrow as the database window's, of more rows than it shows: it opens on its last
// row, whose number is the widest of all, and that number is shown whole, not elided.
TEST_F(DataListTest, ANarrowListShowsTheNumbersOfTheLastRowsWhole) {
    auto* cell = m_Plant.AddCell<CDataCellWideband>("long");
    std::vector<MeasValue> values;
    for (int i = 0; i < 1200; ++i)
        values.push_back(Value(At(i), 0.25 * (i % 7)));
    m_Plant.Store(cell, values);
    m_List.resize(215, 170);
    m_Parent.resize(215, 170);
    // The new size has to be in effect before the fill, so that the columns are measured for the
    // narrow list.
    QCoreApplication::processEvents();
    m_List.SetCell(cell, false);
    ASSERT_EQ(m_List.model()->rowCount(), 1200);
    const QModelIndex last = m_List.model()->index(1199, 0);
    ASSERT_TRUE(m_List.visualRect(last).intersects(m_List.viewport()->rect())) << "opens on the last row";
    ASSERT_EQ(Text(m_List, 1199, 0), QStringLiteral("1,200"));

    QStyleOptionViewItem option;
    // The option takes its font and state from the list, so the size hint is what the delegate
    // itself asks for, margins included, and not just the width of the text.
    option.initFrom(&m_List);
    option.font = m_List.font();
    const int needed = m_List.itemDelegate()->sizeHint(option, last).width();
    EXPECT_GE(m_List.columnWidth(0), needed) << "the number column holds \"1,200\"";

    // The picture: the ink in the row's number cell spans the whole number, not an ellipsis.
    const QImage picture = controlstest::SaveArtefact(&m_List, "record-list-narrow");
    const QPoint origin = m_List.viewport()->mapTo(&m_List, QPoint(0, 0));
    const QRect number = m_List.visualRect(last).translated(origin);
    // A pixel just inside the corner serves as the background. Whatever differs from it counts as
    // ink, which works for the selected last row whatever its colour.
    const QColor back = picture.pixelColor(number.left() + 1, number.top() + 1);
    // The two limits start swapped, at the opposite edges, so the first inked pixel sets both. If
    // no ink is found, the width comes out far too small and the last check fails.
    int left = number.right();
    int right = number.left();
    for (int y = number.top() + 1; y < number.bottom(); ++y)
        for (int x = number.left() + 1; x < number.right(); ++x)
            if (picture.pixelColor(x, y) != back) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The advance includes the small blank margins of the first and last character, so the ink may
    // be a little narrower; three pixels are allowed for that. A shortened number would fall short
    // by more.
    const int advance = QFontMetrics(m_List.font()).horizontalAdvance(QStringLiteral("1,200"));
    EXPECT_GE(right - left + 1, advance - 3) << "the ink of \"1,200\", not of \"...\"";
}
