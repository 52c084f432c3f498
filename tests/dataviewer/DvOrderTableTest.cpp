// The order table on a page over a real database file with order-analysis cells: its orders
// and codes, the values of a record's items, the bars of one order and of all of them in the
// palette's colours with their legend, units, ages, and a stored record cut short.
#include "dataviewer/tables/DvOrderTable.h"

#include "core/DateTimeText.h"
#include "model/cells/PackedSamples.h"
#include "tests/dataviewer/DvTableSupport.h"

#include <QImage>

namespace {

using dvtest::CellPage;
using dvtest::ColourIn;
using dvtest::DarkIn;
using dvtest::kStripBack;
using dvtest::Pixel;

// These constants carry no alpha byte, as the comparisons with Pixel need: the test of black
// pixels uses plain 0x000000 the same way. A value from qRgb would have 0xFF on top and match
// nothing.
constexpr QRgb kRedRgb = 0xFF0000;   // the palette's first colour
constexpr QRgb kGreenRgb = 0x00FF00; // its second
constexpr QRgb kBlueRgb = 0x0000FF;  // its third

// One line of a stored record, order first: {1, 4} is order 1 with amplitude 4. OrderLineSample
// takes the amplitude first, so StoreRecord swaps the two.
struct Item {
    float order;
    float amplitude;
};

// A test adds its cells and records first and calls Open afterwards, because Open copies the map
// of cells as it stands at that moment.
class DvOrderTable : public dvtest::ValueFixture {
protected:
    // An order cell of the unit on the page under the id.
    CDataCellOrderType* AddOrderCell(int id, const k220::PhysicalUnit& unit = k220::UnitMmPerS) {
        auto* cell =
            dynamic_cast<CDataCellOrderType*>(CreateNewDataCell(CDataCellOrder::kDataType, &m_Db, m_Point));
        EXPECT_NE(cell, nullptr);
        cell->SetUnit(unit);
        EXPECT_TRUE(m_Db.AddCell(cell));
        // The fixture owns the cell from here on; the page's map and the returned pointer only
        // borrow it.
        m_Orders.emplace_back(cell);
        m_Page.cells[id] = cell;
        return cell;
    }
    // Stores one record at the local time ms and returns its id, which a test can use to reach the
    // row in the database again.
    static int32_t StoreRecord(CDataCellOrderType* cell, double ms, const std::vector<Item>& items) {
        std::vector<OrderLineSample> lines;
        for (const Item& i : items)
            lines.push_back({i.amplitude, 0, 0, 0, i.order, 0});
        int32_t id = 0;
        // The 25.0 is the running speed in Hz. TimesAgesAndUnits derives its expected velocity
        // from it, so the two have to change together.
        EXPECT_TRUE(cell->StoreOrderRecordValues(id, MsToFileTime(ms), int32_t(lines.size()), 25.0, 1,
                                                 lines.data(), 3, 0, 0, 0));
        return id;
    }
    // The keys go in at the top level of the JSON, without a trailing comma. The style text
    // continues the style object that kTableStyle leaves open, so it has to begin with a comma.
    // The selected number is an index into the "order" list, counted from 0, not an order or a
    // code.
    DVGraphOrdTbl* Open(CellPage& page, int w, int h, const std::string& keys, int selected = 0,
                        const std::string& style = "") {
        page.cells = m_Page.cells;
        page.resize(w, h);
        const std::string json =
            R"js({"class": "graph_ord_tbl", "col_name_width": "30%", "col_value_width": "20%", )js" + keys +
            ", " + dvtest::kTableStyle + style + "}}";
        EXPECT_TRUE(page.Build(json)) << json;
        auto* table = dynamic_cast<DVGraphOrdTbl*>(page.root.get());
        EXPECT_NE(table, nullptr);
        // An ASSERT macro can't be used in a function that returns a value, so the failed cast is
        // reported above and the return is written out.
        if (!table)
            return nullptr;
        // The choice is made before the refresh, so that the rows and texts a test reads right
        // after Open belong to the chosen order.
        table->SetSelectedIndex(selected);
        page.show();
        table->Refresh();
        return table;
    }
    // Members of this class are destroyed before those of its base, so the cells go while the
    // fixture's database and page still exist.
    std::vector<std::unique_ptr<CDataCell>> m_Orders;
};

const std::string kTwoRows = R"("row": [{"name": "Fan", "cell_id": 40}, {"name": "Pump", "cell_id": 41}])";

// Whole orders from 1 to 10 have the code order + 2: "1" gives 3 and "10" gives 12. "0.5" is 2,
// "sum" 1, ".." 13 and "all" 14. "11" lies past the range and gives 0, as does the bare number 2.
TEST_F(DvOrderTable, OrdersNamesAndValueCodes) {
    struct Case {
        const char* keys;
        std::vector<int> codes;
        std::vector<QString> names;
        // The codes that have a value of their own: "all" (14) drops out, while an unknown entry
        // (0) keeps its place.
        std::vector<int> valueCodes;
    } cases[] = {
        {R"("order": ["1", "2", "all"], "order_name": ["1x", "2x", "All"])",
         {3, 4, 14},
         {"1x", "2x", "All"},
         {3, 4}},
        // A short name list leaves the missing names empty; an entry that is no text is code 0.
        {R"("order": ["sum", 2, ".."], "order_name": ["Sum"])", {1, 0, 13}, {"Sum", "", ""}, {1, 0, 13}},
        {R"("order": ["0.5", "10", "11"], "order_name": ["h", 5, "x"])",
         {2, 12, 0},
         {"h", "", "x"},
         {2, 12, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CellPage page;
        DVGraphOrdTbl* table = Open(page, 300, 120, std::string(c.keys) + ", " + kTwoRows);
        // The loop below indexes both lists by the expected size, so a shorter list has to stop
        // the test here.
        ASSERT_EQ(table->GetOrders().size(), c.codes.size());
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(table->GetOrders()[i].code, c.codes[i]);
            EXPECT_EQ(table->GetOrders()[i].name, c.names[i]);
        }
        EXPECT_EQ(table->GetValueCodes(), c.valueCodes);
        // No cell under the ids: source errors, "-".
        ASSERT_EQ(table->GetRows().size(), 2u);
        EXPECT_EQ(table->GetRows()[0].state, DV_STATE_SOURCE_ERROR);
        EXPECT_EQ(table->GetCellText(0, DVGraphTable::kValueColumn), QStringLiteral("-"));
    }
}

TEST_F(DvOrderTable, TheValuesOfARecordsItems) {
    CellPage page;
    DVGraphOrdTbl* table = Open(page, 300, 120, R"("order": ["1", "2", "sum", ".."])");
    // Two items lie near order 1, at 0.98 and 1.03. Code 3 gives 1.0, the amplitude of the nearer
    // one, not the sum of both.
    const OrderLineSample items[] = {{1.0f, 0, 0, 0, 0.98f, 0},
                                     {2.0f, 0, 0, 0, 1.03f, 0},
                                     {3.0f, 0, 0, 0, 2.0f, 0},
                                     {4.0f, 0, 0, 0, 3.0f, 0},
                                     {5.0f, 0, 0, 0, 0.3f, 0}};
    // The sum (1) is 1 + 2 + 3 + 4 + 5 = 15. The rest (13) is 9 = 4 + 5: both items near order 1
    // and the one at order 2 are left out, as those orders are in the table's list. Code 5 finds
    // order 3 though the list lacks it; code 6 finds no item, and 14 and 0 name no single value,
    // so they give DBL_MAX.
    struct Case {
        int code;
        double value;
    } cases[] = {{3, 1.0}, {4, 3.0},     {1, 15.0},     {13, 9.0},
                 {5, 4.0}, {6, DBL_MAX}, {14, DBL_MAX}, {0, DBL_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(table->GetOrderValue(items, 5, c.code), c.value) << c.code;
    // A record without items sums to 0, which is a value; a null pointer gives DBL_MAX, which
    // means no value, whatever the count says.
    EXPECT_EQ(table->GetOrderValue(items, 0, 1), 0.0);
    EXPECT_EQ(table->GetOrderValue(nullptr, 5, 1), DBL_MAX);
}

TEST_F(DvOrderTable, OneOrderOrAllOfThemWithTheirLegend) {
    const double now = GetLocalTimeMs();
    StoreRecord(AddOrderCell(40), now - 1000, {{1, 4}, {2, 2}, {3, 1}});
    StoreRecord(AddOrderCell(41), now - 1000, {{1, 6}, {2, 8}, {3, 3}});
    // Ticks at 0, 5 and 10: the values' pixels lie beside no grid line.
    const std::string keys = std::string(R"("order": ["1", "2", "all"], "order_name": ["One", "Two", "All"],
        "scale": {"min": 0, "max": 10, "step": 5}, )") +
                             kTwoRows;
    {
        CellPage page;
        DVGraphOrdTbl* table = Open(page, 400, 180, keys, 0);
        ASSERT_EQ(table->GetRows()[1].state, DV_STATE_OK);
        EXPECT_EQ(table->GetCellText(1, DVGraphTable::kValueColumn), QStringLiteral("6"));
        const QImage image = page.grab().toImage();
        dvtest::SaveArtefact(&page, QStringLiteral("order-table-1"));
        // The fractions repeat the 30% and 20% column widths that Open writes into the JSON; if
        // one changes, so must the other.
        const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
        // Order 1 of the second row: a red bar from the strip's start to the pixel of 6.
        const int x6 = RoundToInt(table->GetValueTransform().Transform(6));
        const int y = g.RowTop(1) + g.row / 2;
        // The pixels on either side of the bar's end are probed, not the end itself, where
        // rounding could decide the colour.
        EXPECT_EQ(Pixel(image, x6 - 1, y), kRedRgb);
        EXPECT_EQ(Pixel(image, x6 + 1, y), kStripBack);
        // The header's title in the order's palette colour.
        EXPECT_FALSE(
            dvtest::TintIn(image, QRect(g.barLeft, 0, 400 - g.barLeft, g.header), kRedRgb).isEmpty());
    }
    CellPage page;
    DVGraphOrdTbl* table = Open(page, 400, 180, keys, 2);
    // The list has no "sum", so under "all" there is no single value to show and the column holds
    // "-".
    EXPECT_EQ(table->GetSelectedValuePos(), -1);
    EXPECT_EQ(table->GetCellText(0, DVGraphTable::kValueColumn), QStringLiteral("-"));
    const QImage image = page.grab().toImage();
    dvtest::SaveArtefact(&page, QStringLiteral("order-table-all"));
    const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
    // Two thin bars a row: red for order 1 above green for order 2, each to its value.
    const CLinearTransform& tx = table->GetValueTransform();
    const int s0 = g.RowTop(1) + g.pad;
    const int s1 = g.RowTop(2) - g.pad;
    // A quarter of the strip in from either edge is the middle of one of the two bars: in a strip
    // of 20 pixels, 5 from the top and 5 from the bottom.
    const int quarter = (s1 - s0) / 4;
    EXPECT_EQ(Pixel(image, RoundToInt(tx.Transform(6)) - 1, s0 + quarter), kRedRgb);
    EXPECT_EQ(Pixel(image, RoundToInt(tx.Transform(6)) + 1, s0 + quarter), kStripBack);
    EXPECT_EQ(Pixel(image, RoundToInt(tx.Transform(8)) - 1, s1 - quarter), kGreenRgb);
    EXPECT_EQ(Pixel(image, RoundToInt(tx.Transform(8)) + 1, s1 - quarter), kStripBack);
    // The legend: "One" near the header's left end, "Two" near its right end.
    const QRect header(g.barLeft + 1, 0, 400 - g.barLeft - 1, g.header);
    const QRect one = dvtest::TintIn(image, header, kRedRgb);
    const QRect two = dvtest::TintIn(image, header, kGreenRgb);
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    EXPECT_LE(one.left(), g.Tick0());
    EXPECT_GE(two.right(), g.TickEnd());
    EXPECT_LT(one.bottom(), g.header / 2);
}

TEST_F(DvOrderTable, TheSumUnderAllAndPaletteColoursRunningOut) {
    const double now = GetLocalTimeMs();
    StoreRecord(AddOrderCell(40), now - 1000, {{1, 5}, {2, 6}, {3, 7}, {4, 8}, {5, 9}});
    {
        CellPage page;
        DVGraphOrdTbl* table = Open(
            page, 400, 120,
            R"("order": ["sum", "1", "2", "all"], "order_name": ["Sum", "One", "Two", "All"], "row": [{"cell_id": 40}])",
            3);
        // With "sum" in the list, "all" shows the sum in the value column. Its position among the
        // value codes is 0, and 35 = 5 + 6 + 7 + 8 + 9 takes in orders 3 to 5, which the list
        // leaves out.
        EXPECT_EQ(table->GetSelectedValuePos(), 0);
        EXPECT_EQ(table->GetCellText(0, DVGraphTable::kValueColumn), QStringLiteral("35"));
        EXPECT_EQ(table->GetValueHeaderText(), QStringLiteral("Sum\n[mm/s, RMS]"));
    }
    // Five orders and a palette of three: the fourth and fifth bars in the text colour, no names.
    CellPage page;
    DVGraphOrdTbl* table = Open(page, 400, 200, R"("order": ["1", "2", "3", "4", "5", "all"],
        "order_name": ["A", "B", "C", "D", "E", "All"], "row": [{"cell_id": 40}], "scale": {"min": 0, "max": 10, "step": 5})",
                                5);
    ASSERT_EQ(table->GetRows()[0].values.size(), 5u);
    const QImage image = page.grab().toImage();
    dvtest::SaveArtefact(&page, QStringLiteral("order-table-palette"));
    const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
    std::vector<QRgb> sequence;
    // Just right of the scale's zero, where all five bars, with values from 5 to 9, cross the
    // column.
    const int x = g.Tick0() + 2;
    for (int y = g.RowTop(0) + g.pad; y < g.RowTop(1) - g.pad; ++y) {
        const QRgb p = Pixel(image, x, y);
        // Background is skipped and neighbours of one colour are merged, so the fourth and fifth
        // bars, both black, leave a single entry: five bars give four colours.
        if (p != kStripBack && (sequence.empty() || sequence.back() != p))
            sequence.push_back(p);
    }
    EXPECT_EQ(sequence, (std::vector<QRgb>{kRedRgb, kGreenRgb, kBlueRgb, 0x000000}));
    // The legend's band holds the three coloured names and no dark one.
    const QRect band(g.barLeft + 1, 1, 400 - g.barLeft - 2, g.h0 + g.h);
    int black = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int xx = band.left(); xx <= band.right(); ++xx)
            black += Pixel(image, xx, y) == 0x000000;
    EXPECT_EQ(black, 0);
    // Without this check a legend that was not drawn at all would also pass the count of dark
    // pixels.
    EXPECT_FALSE(dvtest::TintIn(image, band, kBlueRgb).isEmpty());
}

TEST_F(DvOrderTable, TimesAgesAndUnits) {
    const double now = GetLocalTimeMs();
    const double day = 86400000.0;
    StoreRecord(AddOrderCell(40), now - 2 * day, {{1, 4}});
    StoreRecord(AddOrderCell(41, k220::UnitMPerS2), now - 1000, {{1, 9.81f}});
    StoreRecord(AddOrderCell(42, k220::UnitCelsius), now - 1000, {{1, 50}});
    AddOrderCell(43);
    const std::string rows = R"("row": [{"cell_id": 40}, {"cell_id": 41}, {"cell_id": 42}, {"cell_id": 43}])";
    CellPage page;
    DVGraphOrdTbl* table = Open(page, 400, 260, R"("order": ["1"], "disp_time": true, )" + rows);
    // The acceleration can be converted into the table's velocity, the temperature can't, and the
    // last cell has no record.
    const std::vector<DVDataState> states = {DV_STATE_OK, DV_STATE_OK, DV_STATE_WRONG_UNIT, DV_STATE_NO_DATA};
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(table->GetRows()[i].state, states[i]) << i;
    // The expected time comes from the row itself, so this checks the second line's format and not
    // the moment stored.
    EXPECT_EQ(table->GetCellText(0, DVGraphTable::kValueColumn),
              QStringLiteral("4\n") + FormatMsTime(table->GetRows()[0].recordTime, false));
    EXPECT_EQ(table->GetCellText(3, DVGraphTable::kValueColumn), QStringLiteral("-"));
    // Acceleration integrated into the table's velocity: 9.81 m/s2 at 25 Hz is 62.4 mm/s.
    EXPECT_NEAR(table->GetRows()[1].values.at(0), 9810.0 / (2 * M_PI * 25), 0.1);
    dvtest::SaveArtefact(&page, QStringLiteral("order-table-time"));
    // A relative day leaves the record two days old out.
    CellPage aged;
    table = Open(aged, 400, 200, R"("order": ["1"], )" + rows, 0, R"(, "time_interval": "1da")");
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_NO_DATA);
    EXPECT_EQ(table->GetRows()[1].state, DV_STATE_OK);
}

TEST_F(DvOrderTable, AOneNameLegendStartsAtTheLeftEdge) {
    StoreRecord(AddOrderCell(40), GetLocalTimeMs() - 1000, {{1, 4}});
    CellPage page;
    // Index 1 is "all", with order 1 as the only other entry, so the legend has one name to place.
    Open(page, 400, 120,
         R"("order": ["1", "all"], "order_name": ["Single", "All"], "row": [{"cell_id": 40}])", 1);
    const QImage image = page.grab().toImage();
    dvtest::SaveArtefact(&page, QStringLiteral("order-table-one-name"));
    const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
    const QRect name = dvtest::TintIn(image, QRect(g.barLeft + 1, 0, 400 - g.barLeft - 1, g.header), kRedRgb);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_NEAR(name.left(), g.barLeft + 5, 2);
}

TEST_F(DvOrderTable, AStoredRecordCutShortIsNoData) {
    CDataCellOrderType* cell = AddOrderCell(40);
    const int32_t id = StoreRecord(cell, GetLocalTimeMs() - 1000, {{1, 4}, {2, 5}, {3, 6}});
    CellPage page;
    // The blob loses its last item and a half; the header still counts three.
    ASSERT_EQ(m_Db.Execute(QStringLiteral("UPDATE %1 SET Data = substr(Data, 1, 30) WHERE ID = %2;")
                               .arg(m_Db.GetDynTableName(cell))
                               .arg(id)),
              1);
    // The UPDATE goes past the cell, so a copy of the record kept in memory would still be whole
    // and hide the cut.
    m_Db.ClearDynRecordCache();
    DVGraphOrdTbl* table = Open(page, 300, 120, R"("order": ["1"], "row": [{"cell_id": 40}])");
    // Order 1 belongs to the first item, which the cut leaves whole, yet the record is refused as
    // a whole and no partial value is shown.
    EXPECT_EQ(table->GetRows()[0].state, DV_STATE_NO_DATA);
    EXPECT_TRUE(table->GetRows()[0].values.empty());
    EXPECT_EQ(table->GetCellText(0, DVGraphTable::kValueColumn), QStringLiteral("-"));
}

} // namespace
