// The table grid and the bar table on a page over a real database file: the geometry of the
// header, columns, rows and plot strips computed from the page's font, the scale header's
// ticks (a step too small for the header's pixels gives its two ends), and the bar table's
// rows, units, detections, limits and bars at the pixels of their values.
#include "dataviewer/tables/DvBarTable.h"
#include "dataviewer/tables/DvOrderTable.h"

#include "tests/dataviewer/DvTableSupport.h"

#include <QApplication>
#include <QImage>

namespace {

using dvtest::CellPage;
using dvtest::ColourIn;
using dvtest::DarkIn;
using dvtest::kBorder;
using dvtest::kStripBack;
using dvtest::Pixel;

constexpr QRgb kBlack = 0x000000;

class DvBarTable : public dvtest::ValueFixture {
protected:
    DVGraphBarTbl* Open(CellPage& page, int w, int h, const std::string& keys,
                        const std::string& style = "") {
        page.cells = m_Page.cells;
        page.resize(w, h);
        const std::string json = R"js({"class": "graph_bar_tbl", )js" + m_Fractions + ", " + keys + ", " +
                                 dvtest::kTableStyle + style + "}}";
        EXPECT_TRUE(page.Build(json)) << json;
        auto* table = dynamic_cast<DVGraphBarTbl*>(page.root.get());
        EXPECT_NE(table, nullptr);
        page.show();
        if (table)
            table->Refresh();
        return table;
    }
    // A wide-band cell of the unit with one value stored a second ago; its id on the page.
    int AddCell(double value, const k220::PhysicalUnit& unit = k220::UnitMmPerS, int detect = 0) {
        auto cell = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
        cell->SetUnit(unit);
        if (detect)
            cell->SetDetectType(detect);
        EXPECT_TRUE(m_Db.AddCell(cell.get()));
        dvtest::StoreValue(cell.get(), GetLocalTimeMs() - 1000, value);
        const int id = 100 + int(m_Extra.size());
        m_Page.cells[id] = cell.get();
        m_Extra.push_back(std::move(cell));
        return id;
    }
    static std::string Rows(const std::vector<int>& ids) {
        std::string s = R"("row": [)";
        for (size_t i = 0; i < ids.size(); ++i)
            s += (i ? ", " : "") + std::string(R"({"name": "R)") + std::to_string(i) + R"(", "cell_id": )" +
                 std::to_string(ids[i]) + "}";
        return s + "]";
    }
    std::vector<std::unique_ptr<CDataCellStatic>> m_Extra;
    std::string m_Fractions = R"("col_name_width": "30%", "col_value_width": "20%")";
};

TEST_F(DvBarTable, TheGridsHeaderRowsColumnsAndStrips) {
    const int id = AddCell(0.5);
    CellPage page;
    DVGraphBarTbl* table =
        Open(page, 400, 200, Rows({id, id}) + R"(, "scale": {"min": 0, "max": 10, "step": 2.5})");
    const QImage image = page.grab().toImage();
    const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
    // The coefficients' defaults on the font's height.
    EXPECT_EQ(g.header, RoundToInt(3.5 * g.h));
    EXPECT_GT(g.row, 20);
    // Border size 0 still draws one-pixel lines: the header's bottom and the column edges.
    EXPECT_EQ(Pixel(image, g.barLeft + 5, g.header), kBorder);
    EXPECT_NE(Pixel(image, g.barLeft + 5, g.header + 1), kBorder);
    EXPECT_EQ(Pixel(image, 120, g.header + 5), kBorder);
    EXPECT_EQ(Pixel(image, g.barLeft, g.header + 5), kBorder);
    // Five ticks from the start of the bar column plus w("000") to its end less w("000").
    ASSERT_EQ(table->GetTicks().size(), 5u);
    EXPECT_EQ(table->GetTicks().front(), g.Tick0());
    EXPECT_EQ(table->GetTicks().back(), g.TickEnd());
    EXPECT_EQ(table->GetTicks()[2], RoundToInt((g.Tick0() + g.TickEnd()) / 2.0));
    // Each row's strip from its top plus the pad to its bottom less the pad.
    for (int i = 0; i < 2; ++i) {
        const int x = g.Tick0() + 30;
        EXPECT_EQ(Pixel(image, x, g.RowTop(i) + g.pad), kStripBack) << i;
        EXPECT_NE(Pixel(image, x, g.RowTop(i) + g.pad - 1), kStripBack) << i;
        EXPECT_EQ(Pixel(image, x, g.RowTop(i + 1) - g.pad - 1), kStripBack) << i;
        EXPECT_NE(Pixel(image, x, g.RowTop(i + 1) - g.pad), kStripBack) << i;
    }
    dvtest::SaveArtefact(&page, QStringLiteral("bar-table-grid"));
}

// Whether a pixel of the column between the two rows is near the grid's "RGB(0,160,0)": the
// dashed tick line is smoothed, so its pixels are shades of it.
bool GreenIn(const QImage& image, int x, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        const QRgb p = image.pixel(x, y);
        if (qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) - 150 && qRed(p) < 120)
            return true;
    }
    return false;
}

TEST_F(DvBarTable, EveryStripHasTheTickLinesOfTheScaleAtEverySize) {
    const int id = AddCell(0.5);
    const std::string keys = Rows({id, id, id}) + R"(, "scale": {"min": 0, "max": 10, "step": 2.5})";
    CellPage page;
    DVGraphBarTbl* table = Open(page, 400, 200, keys);
    for (const int w : {400, 300}) {
        SCOPED_TRACE(w);
        if (w != 400) {
            page.resize(w, 200);
            table->MoveTo({0, 0, w, 200});
            QApplication::processEvents();
        }
        const QImage image = table->grab().toImage();
        dvtest::SaveArtefact(table, QStringLiteral("bar-table-ticks-%1").arg(w));
        const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
        const std::vector<int> ticks = table->GetTicks();
        ASSERT_EQ(ticks.size(), 5u);
        for (int i = 0; i < 3; ++i) {
            const int top = g.RowTop(i) + g.pad;
            const int bottom = g.RowTop(i + 1) - g.pad;
            // Over the bar (at 0) and the strip's background alike, at each tick only.
            for (int x : ticks)
                EXPECT_TRUE(GreenIn(image, x, top, bottom)) << "row " << i << " tick " << x;
            EXPECT_FALSE(GreenIn(image, (ticks[1] + ticks[2]) / 2, top, bottom)) << "row " << i;
        }
        // As a table made at this size draws them.
        CellPage other;
        EXPECT_EQ(Open(other, w, 200, keys)->grab().toImage(), image);
    }
}

TEST_F(DvBarTable, ColumnFractionsOnlyFromPerCentTexts) {
    struct Case {
        const char* member;
        double fraction;
    } cases[] = {{R"("col_name_width": "30%")", 0.3},   {R"("col_name_width": "30")", 0.05},
                 {R"("col_name_width": "30px")", 0.05}, {R"("col_name_width": "wide")", 0.05},
                 {R"("col_name_width": 30)", 0.05},     {R"("col_value_width": "10%")", 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Json::Value v;
        ASSERT_TRUE(JsonParseUtf8(std::string("{") + c.member + "}", &v));
        EXPECT_DOUBLE_EQ(DVGraphTable::ReadColumnFraction(v, "col_name_width"), c.fraction);
    }
}

TEST_F(DvBarTable, StepsWithoutTicksAndTheStepTooSmallForTheHeader) {
    const int id = AddCell(400);
    struct Case {
        const char* scale;
        size_t ticks;
    } cases[] = {{R"({"min": 0, "max": 10, "step": 0})", 0},
                 {R"({"min": 0, "max": 10, "step": -1})", 0},
                 {R"({"min": 0, "max": 1000, "step": 0.000001})", 2},
                 {R"({"min": 0, "max": 1e300, "step": 1e-300})", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        CellPage page;
        DVGraphBarTbl* table = Open(page, 400, 160, Rows({id}) + R"(, "scale": )" + c.scale);
        const QImage image = page.grab().toImage();
        const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
        ASSERT_EQ(table->GetTicks().size(), c.ticks);
        const QRect header(g.barLeft + 1, 0, g.width - g.barLeft - 1, g.header - 1);
        if (c.ticks == 0) {
            // No scale in the header, no strip and no state text in the rows.
            EXPECT_TRUE(DarkIn(image, header).isEmpty());
            EXPECT_TRUE(ColourIn(image, kStripBack).isEmpty());
            continue;
        }
        dvtest::SaveArtefact(&page, QStringLiteral("bar-table-end-ticks"));
        EXPECT_EQ(table->GetTicks().front(), g.Tick0());
        EXPECT_EQ(table->GetTicks().back(), g.TickEnd());
        // The two labels "0" and "1,000" at the ends, and the bar drawn (black, no limits styled).
        EXPECT_LT(DarkIn(image, QRect(g.barLeft, 0, 2 * g.w3, g.header)).left(), g.Tick0());
        EXPECT_GT(DarkIn(image, QRect(g.TickEnd() - 2 * g.w3, 0, 3 * g.w3, g.header)).right(), g.TickEnd());
        const int mid = g.RowTop(0) + g.row / 2;
        const int x400 = RoundToInt(g.Tick0() + 0.4 * (g.TickEnd() - g.Tick0()));
        EXPECT_EQ(Pixel(image, x400 - 2, mid), kBlack);
        EXPECT_EQ(Pixel(image, x400 + 3, mid), kStripBack);
    }
}

TEST_F(DvBarTable, NameWidthZeroAndRowsCutByTheBottom) {
    const int id = AddCell(1);
    {
        // The bar table draws its rows without names.
        CellPage page;
        Open(page, 400, 200, std::string(R"("col_name_width": "0%", )") + Rows({id}));
        EXPECT_FALSE(ColourIn(page.grab().toImage(), kStripBack).isEmpty());
    }
    // The third row starts below the area, the second is cut in half: its value text stands one
    // row height below the first one's, clipped.
    CellPage page;
    page.resize(400, 100);
    const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
    const int h = g.RowTop(1) + g.row / 2;
    Open(page, 400, h, Rows({id, id, id}));
    const QImage image = page.grab().toImage();
    dvtest::SaveArtefact(&page, QStringLiteral("bar-table-cut"));
    ASSERT_GE(g.RowTop(2), h);
    ASSERT_LT(g.RowTop(1) + g.pad, h);
    const int valueLeft = RoundToInt(400 * 0.3) + 1;
    const int valueRight = g.barLeft - 1;
    const QRect first = DarkIn(image, QRect(valueLeft, g.RowTop(0) + 1, valueRight - valueLeft, g.row - 2));
    const QRect second = DarkIn(image, QRect(valueLeft, g.RowTop(1) + 1, valueRight - valueLeft, g.row - 2));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(second.top(), first.top() + g.row);
}

TEST_F(DvBarTable, BarsFromZeroToTheValue) {
    struct Case {
        const char* scale;
        double value;
        double from, to; // the bar's values; from == to: one pixel
    } cases[] = {{R"({"min": -10, "max": 10, "step": 5})", -4, -4, 0},
                 {R"({"min": -10, "max": 10, "step": 5})", 4, 0, 4},
                 {R"({"min": 0, "max": 100, "step": 25})", 150, 0, 100},
                 {R"({"min": 0, "max": 100, "step": 25})", -5, 0, 0},
                 {R"({"min": 0, "max": 100, "step": 25})", 0, 0, 0},
                 {R"({"min": 20, "max": 100, "step": 20})", 50, 20, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " " + std::to_string(c.value));
        const int id = AddCell(c.value);
        CellPage page;
        DVGraphBarTbl* table = Open(page, 400, 120, Rows({id}) + R"(, "scale": )" + c.scale);
        ASSERT_EQ(table->GetRows()[0].state, DV_STATE_OK);
        const QImage image = page.grab().toImage();
        if (c.value == -4) {
            dvtest::SaveArtefact(&page, QStringLiteral("bar-table"));
        }
        const CLinearTransform& tx = table->GetValueTransform();
        const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
        const int y = g.RowTop(0) + g.pad + 3;
        const int left = std::max(RoundToInt(tx.Transform(c.from)), g.Tick0());
        const int right = std::min(RoundToInt(tx.Transform(c.to)), g.TickEnd());
        // The strip's colour on both sides; the bar's outer pixels in the bar colour (a grid line may
        // lie on them, so the column is searched for the bar's colour).
        const auto barInColumn = [&](int x) {
            for (int yy = g.RowTop(0) + g.pad + 1; yy < g.RowTop(1) - g.pad - 1; ++yy)
                if (Pixel(image, x, yy) == kBlack)
                    return true;
            return false;
        };
        EXPECT_TRUE(barInColumn(left));
        EXPECT_TRUE(barInColumn(right));
        // Beside a tick the smoothed grid line tints the strip.
        const auto onTick = [&](int x) {
            return std::find(table->GetTicks().begin(), table->GetTicks().end(), x) !=
                   table->GetTicks().end();
        };
        if (left > g.Tick0() && !onTick(left)) {
            EXPECT_EQ(Pixel(image, left - 1, y), kStripBack);
        }
        if (right < g.TickEnd() && !onTick(right)) {
            EXPECT_EQ(Pixel(image, right + 1, y), kStripBack);
        }
        if (right - left > 3) {
            EXPECT_EQ(Pixel(image, (left + right) / 2 + 1, y), kBlack);
        }
    }
}

TEST_F(DvBarTable, TheZeroTickLeftOfTheScale) {
    const int id = AddCell(50);
    // Narrow text columns, so that the zero mark falls into the empty name header.
    m_Fractions = R"("col_name_width": "10%", "col_value_width": "5%")";
    for (bool zero : {false, true}) {
        CellPage page;
        DVGraphBarTbl* table =
            Open(page, 400, 120, Rows({id}) + R"(, "scale": {"min": 20, "max": 100, "step": 20})",
                 std::string(R"(, "always_disp_zero_x": )") + (zero ? "true" : "false"));
        const QImage image = page.grab().toImage();
        const dvtest::Grid g = dvtest::GridOf(page, page.GetFont(), {0.1, 0.05});
        const int x0 = RoundToInt(table->GetValueTransform().Transform(0));
        ASSERT_LT(x0, g.Tick0() - 5);
        EXPECT_EQ(table->GetTicks().size(), 5u); // no tick of its own
        const QRect mark = DarkIn(image, QRect(x0 - 3, 0, 7, g.header - 1));
        EXPECT_EQ(mark.isEmpty(), !zero);
        if (zero)
            dvtest::SaveArtefact(&page, QStringLiteral("bar-table-zero"));
    }
}

TEST_F(DvBarTable, TheLimitColumnAndTheZoneColours) {
    // Cell 12's zones: below 2 green, up to 5 red, above purple.
    dvtest::StoreValue(m_Wide.get(), GetLocalTimeMs() - 1000, 4.53);
    const int plain = AddCell(1.0);
    const std::string rows = R"("row": [{"name": "Fan", "cell_id": 12}, {"name": "Plain", "cell_id": )" +
                             std::to_string(plain) + "}]";
    const std::string keys =
        rows +
        R"(, "col_limit_width": "10%", "col_limit": "Limit", "scale": {"min": 0, "max": 10, "step": 2})";
    struct Case {
        bool limit, alarm;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + std::to_string(c.alarm));
        CellPage page;
        DVGraphBarTbl* table = Open(page, 400, 160, keys,
                                    std::string(R"(, "disp_limit_value": )") + (c.limit ? "true" : "false") +
                                        R"(, "disp_alarm_color": )" + (c.alarm ? "true" : "false"));
        const QImage image = page.grab().toImage();
        if (c.limit && c.alarm)
            dvtest::SaveArtefact(&page, QStringLiteral("bar-table-limits"));
        EXPECT_EQ(table->IsLimitColumnShown(), c.limit);
        const dvtest::Grid g = c.limit ? dvtest::GridOf(page, page.GetFont(), {0.3, 0.2, 0.1})
                                       : dvtest::GridOf(page, page.GetFont(), {0.3, 0.2});
        EXPECT_EQ(table->GetTicks().front(), g.Tick0());
        // The row in the red zone: its entry limit 2, its bar red; the row without limits in black.
        EXPECT_EQ(table->GetRows()[0].color, int(dvtest::kRed));
        EXPECT_EQ(table->GetCellText(0, DVGraphTable::kLimitColumn), QStringLiteral("2"));
        EXPECT_EQ(table->GetCellText(1, DVGraphTable::kLimitColumn), QStringLiteral("-"));
        const int x = RoundToInt(table->GetValueTransform().Transform(1.0)) - 2;
        EXPECT_EQ(Pixel(image, x, g.RowTop(0) + g.row / 2), 0xFF0000u);
        EXPECT_EQ(Pixel(image, x, g.RowTop(1) + g.row / 2), kBlack);
        if (c.limit) {
            EXPECT_EQ(table->GetHeaderText(DVGraphTable::kLimitColumn), QStringLiteral("Limit"));
            EXPECT_EQ(Pixel(image, RoundToInt(400 * 0.5) + RoundToInt(400 * 0.1), g.header + 3), kBorder);
        }
    }
}

TEST_F(DvBarTable, UnitsAndDetectionsOfTheRows) {
    const int rms = AddCell(1.0, k220::UnitMmPerS, 1);
    const int peak = AddCell(2.0, k220::UnitMmPerS, 2);
    const int metres = AddCell(0.003, k220::UnitMPerS, 1);
    auto temp = std::make_unique<CDataCellIRTemp>(&m_Db, m_Point);
    temp->SetUnit(k220::UnitCelsius);
    ASSERT_TRUE(m_Db.AddCell(temp.get()));
    dvtest::StoreValue(temp.get(), GetLocalTimeMs() - 1000, 40);
    m_Page.cells[90] = temp.get();
    auto smax = std::make_unique<CDataCellSMAX>(&m_Db, m_Point);
    smax->SetUnit(k220::UnitMmPerS);
    ASSERT_TRUE(m_Db.AddCell(smax.get()));
    dvtest::StoreValue(smax.get(), GetLocalTimeMs() - 1000, 5);
    m_Page.cells[91] = smax.get();

    CellPage page;
    DVGraphBarTbl* table = Open(page, 400, 200, Rows({rms, peak, metres}) + R"(, "col_value": "Value")");
    const std::vector<DVDataState> states = {DV_STATE_OK, DV_STATE_WRONG_DETECT, DV_STATE_OK};
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(table->GetRows()[i].state, states[i]) << i;
    EXPECT_NEAR(table->GetRows()[2].value, 3.0, 1e-9); // m/s into mm/s
    EXPECT_EQ(table->GetCellText(1, DVGraphTable::kValueColumn), QStringLiteral("-"));
    // The first detection found, as every cell has one.
    EXPECT_TRUE(table->AllCellsHaveDetectType());
    EXPECT_EQ(table->GetHeaderText(DVGraphTable::kValueColumn), QStringLiteral("Value\n[mm/s, RMS]"));
    dvtest::SaveArtefact(&page, QStringLiteral("bar-table-units"));
    // Another quantity, and an id without cell.
    CellPage wrong;
    DVGraphBarTbl* other = Open(wrong, 400, 200, Rows({rms, 90, 99}));
    EXPECT_EQ(other->GetRows()[1].state, DV_STATE_WRONG_UNIT);
    EXPECT_EQ(other->GetRows()[2].state, DV_STATE_SOURCE_ERROR);
    EXPECT_EQ(other->GetCellText(2, DVGraphTable::kValueColumn), QStringLiteral("-"));
    // A table that mixes a wide-band cell with a cell without detection: no detection shown.
    CellPage mixed;
    DVGraphBarTbl* both = Open(mixed, 400, 160, Rows({91, rms}) + R"(, "col_value": "Value")");
    EXPECT_FALSE(both->AllCellsHaveDetectType());
    EXPECT_EQ(both->GetHeaderText(DVGraphTable::kValueColumn), QStringLiteral("Value\n[mm/s]"));
    EXPECT_EQ(both->GetRows()[0].state, DV_STATE_OK);
    EXPECT_EQ(both->GetRows()[1].state, DV_STATE_OK);
    // Before the first refresh a row without cell is an empty source.
    CellPage fresh;
    fresh.cells = m_Page.cells;
    ASSERT_TRUE(fresh.Build(R"({"class": "graph_bar_tbl", "row": [{"cell_id": 99}, 7]})"));
    auto* unread = dynamic_cast<DVGraphBarTbl*>(fresh.root.get());
    ASSERT_EQ(unread->GetRows().size(), 1u);
    EXPECT_EQ(unread->GetRows()[0].state, DV_STATE_EMPTY_SOURCE);
    // Without a cell getter no row is read.
    dvtest::TestPage none(300, 100);
    ASSERT_TRUE(none.Build(R"({"class": "graph_bar_tbl", "row": [{"cell_id": 12}]})"));
    EXPECT_TRUE(dynamic_cast<DVGraphBarTbl*>(none.root.get())->GetRows().empty());
}

} // namespace
