// The value widgets' data on a page window that finds the cells of a real database file by
// id: which cells become items, the reloads from the stored values and their data states.
#include "dataviewer/layout/DvCellGetter.h"
#include "dataviewer/widgets/DvValueTable.h"
#include "dataviewer/widgets/DvValueWidgets.h"

#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "tests/dataviewer/DvValueFixture.h"
#include "tests/model/CellTestSupport.h"

#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

namespace {

using dvtest::CellPage;
using dvtest::ColourIn;
using dvtest::DarkIn;
using dvtest::kGreen;
using dvtest::kPurple;
using dvtest::kRed;

// Each test puts values into the fixture's database, builds a widget from JSON text whose
// "cell_id" is looked up in the page's cell map, reloads it with UpdateData or Refresh, and then
// checks items, states, texts or the pixels of a grabbed image. Id 12 finds m_Wide, the cell that
// Store fills when no cell is passed; id 15 finds a cell that has no stored value.
class DvValueData : public dvtest::ValueFixture {};

// An id that gives no static cell is left out without an error, so [12, 99, 14] still yields the
// one item for 12. An id written as a string counts differently: a single one empties the whole
// list, so [12, "14"] loses the valid 12 as well.
TEST_F(DvValueData, TheListFormTakesTheStaticCellsOfItsIds) {
    struct Case {
        const char* ids;
        size_t items;
    };
    for (const Case& c : {Case{"[12, 99, 14]", 1}, Case{"12", 1}, Case{"\"12\"", 0}, Case{"[12, \"14\"]", 0},
                          Case{"[]", 0}}) {
        SCOPED_TRACE(c.ids);
        DVGraphValue* widget = Build<DVGraphValue>(
            std::string(R"({"class": "graph_value", "text": "Fan", "cell_id": )") + c.ids + "}");
        ASSERT_EQ(widget->GetItems().size(), c.items);
        EXPECT_EQ(widget->GetText(), QStringLiteral("Fan"));
        EXPECT_EQ(widget->GetKindCode(), 4);
        // Three of the five cases have no item, and indexing an empty list would be undefined.
        if (c.items) {
            const DVValueItem& item = widget->GetItems()[0];
            // No reload has run yet, so this is the item as Build leaves it: the unit and
            // detection already come from the cell, while DBL_MAX stands for no value and -1 for
            // no zone colour.
            EXPECT_EQ(item.cell, m_Wide.get());
            EXPECT_EQ(item.value, DBL_MAX);
            EXPECT_EQ(item.color, -1);
            EXPECT_FALSE(k220::UnitsDiffer(item.unit, DVIGraph::GetCellUnit(m_Wide.get(), 1)));
            EXPECT_EQ(item.detection, DVIGraph::GetStaticCellDetect(m_Wide.get(), 1));
        }
    }
}

// Unlike the list form, this widget keeps exactly one item even when its id finds nothing. The
// item's cell is then null, so code that walks the items has to expect that.
TEST_F(DvValueData, AOneValueWidgetWithoutACellIsASourceErrorThenEmpty) {
    for (const char* id : {"99", "14", "\"12\""}) {
        SCOPED_TRACE(id);
        DVGraphOneValue* widget =
            Build<DVGraphOneValue>(std::string(R"({"class": "graph_one_value", "cell_id": )") + id + "}");
        ASSERT_EQ(widget->GetItems().size(), 1u);
        EXPECT_EQ(widget->GetItems()[0].cell, nullptr);
        EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_SOURCE_ERROR);
        EXPECT_EQ(widget->GetDataState(), DV_STATE_SOURCE_ERROR);
        // The first reload turns the source error into an empty source. The build state can
        // therefore only be checked before this call.
        widget->UpdateData(true);
        EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_EMPTY_SOURCE);
        EXPECT_EQ(widget->GetDataState(), DV_STATE_EMPTY_SOURCE);
    }
    // The default alarm mode depends on the class: 2 evaluates the zone without any alarm style, 0
    // leaves it to the styles.
    EXPECT_EQ(Build<DVGraphAlarm>(R"({"class": "graph_alarm", "cell_id": 12})")->GetAlarmMode(), 2);
    EXPECT_EQ(Build<DVGraphAlarmText>(R"({"class": "graph_alarm_text", "cell_id": 12})")->GetAlarmMode(), 0);
}

TEST_F(DvValueData, TheNewestStoredValueWithinTheInterval) {
    // Read once, so that all ages below count from the same instant.
    const double now = GetLocalTimeMs();
    const double day = 86400000.0;
    // Nothing stored yet.
    DVGraphOneValue* widget = Build<DVGraphOneValue>(R"({"class": "graph_one_value", "cell_id": 12})");
    widget->UpdateData(true);
    EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_NO_DATA);
    EXPECT_EQ(widget->GetDataState(), DV_STATE_NO_DATA);

    // The cell's change stamp has whole milliseconds: the stores come after the stamp just read,
    // as they would in use, not within its millisecond.
    const double read = widget->GetDataTime();
    // The loop ends only when the clock is strictly past the stamp; an equal time would still fall
    // in the same millisecond.
    while (GetLocalTimeMs() <= read)
        QThread::usleep(200);
    Store(now - 3 * day, 1.0);
    Store(now - 2 * day, 4.25);
    // Unlike the forced reloads with true, this call reads again only because the cell changed
    // after the last read, so it checks the change detection together with the value.
    widget->UpdateData(false); // the cell's data changed
    ASSERT_EQ(widget->GetItems()[0].state, DV_STATE_OK);
    EXPECT_EQ(widget->GetDataState(), DV_STATE_OK);
    // Of the two stored values the newer one wins: 4.25 at two days, not 1.0 at three.
    EXPECT_DOUBLE_EQ(widget->GetItems()[0].value, 4.25);
    EXPECT_NEAR(widget->GetItems()[0].time, now - 2 * day, 1);
    EXPECT_GT(widget->GetDataTime(), -DBL_MAX);
    // With alarm mode 0 and neither alarm style, the zone is not evaluated.
    EXPECT_EQ(widget->GetItems()[0].color, -1);
    EXPECT_EQ(widget->GetItems()[0].severity, 0);

    // A relative one-day interval leaves the value two days old out.
    widget = Build<DVGraphOneValue>(R"({"class": "graph_one_value", "cell_id": 12, "time_interval": "1da"})");
    widget->UpdateData(true);
    EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_NO_DATA);
    EXPECT_EQ(widget->GetItems()[0].value, DBL_MAX);
    // A three-day one takes it.
    widget = Build<DVGraphOneValue>(R"({"class": "graph_one_value", "cell_id": 12, "time_interval": "3da"})");
    // The value 1.0 lies right at the edge of this interval, but whether it is taken or not makes
    // no difference, because 4.25 is newer.
    widget->UpdateData(true);
    EXPECT_EQ(widget->GetItems()[0].state, DV_STATE_OK);
    EXPECT_DOUBLE_EQ(widget->GetItems()[0].value, 4.25);

    // The list's state is that of its last failed item.
    auto* list = Build<DVGraphValue>(R"({"class": "graph_value", "cell_id": [12, 12]})");
    // The same id twice is accepted, and as neither item fails the list's state is OK.
    list->UpdateData(true);
    EXPECT_EQ(list->GetDataState(), DV_STATE_OK);
    auto* none = Build<DVGraphValue>(R"({"class": "graph_value", "cell_id": []})");
    // With no items nothing can fail, so an empty list also reports OK. That state alone does not
    // prove that a value is present.
    none->UpdateData(true);
    EXPECT_EQ(none->GetDataState(), DV_STATE_OK);
}

TEST_F(DvValueData, TheValueListDrawsAHeadingAndALinePerCell) {
    Store(GetLocalTimeMs() - 1000, 4.53);
    // The text stops right after "disp_dbg_inf": so that each pass can append true or false and
    // the two closing braces.
    const std::string element = R"js({"class": "graph_value", "cell_id": [12, 15], "text": "Fan F1",
        "graph_prop": {"number_precision": 3, "border_size": 0, "color": "RGB(0,0,0)", "disp_dbg_inf": )js";
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        CellPage page;
        // The cells have to be in place before Build, because the widgets look up their ids while
        // they are being built.
        page.cells = m_Page.cells;
        ASSERT_TRUE(page.Build(element + (debug ? "true" : "false") + "}}"));
        auto* widget = dynamic_cast<DVGraphValue*>(page.root.get());
        ASSERT_NE(widget, nullptr);
        page.show();
        widget->Refresh();
        const QStringList lines = widget->GetShownText().split(u'\n');
        // One heading and one line for each of the two cells. This must hold before the lines are
        // indexed below.
        ASSERT_EQ(lines.size(), 3) << widget->GetShownText().toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Fan F1"));
        EXPECT_EQ(lines[1], QStringLiteral("4.53 [mm/s, RMS]"));
        // Id 15 has no value, so its line has neither number nor unit; the debug option replaces
        // the "-" by the name of the state.
        EXPECT_EQ(lines[2], debug ? QStringLiteral("STAT:NO DATA") : QStringLiteral("-"));

        const QImage image = page.grab().toImage();
        dvtest::SaveArtefact(&page,
                             debug ? QStringLiteral("value-list-debug") : QStringLiteral("value-list"));
        // The three lines centred both ways; "DBG" in the top-left corner only when asked for.
        const QRect text = DarkIn(image, QRect(40, 0, image.width() - 40, image.height()));
        EXPECT_NEAR(text.center().x(), image.width() / 2, 6);
        EXPECT_NEAR(text.center().y(), image.height() / 2, 4);
        EXPECT_GT(text.height(), 30);
        const QRect corner = DarkIn(image, QRect(0, 0, 40, 16));
        EXPECT_EQ(corner.isEmpty(), !debug);
        // Without the mark the rectangle is empty and its left edge means nothing.
        if (debug) {
            EXPECT_GE(corner.left(), 3);
        }
    }
    // No items and no text: the common "No Data".
    DVGraphValue* none = Build<DVGraphValue>(R"({"class": "graph_value"})");
    none->UpdateData(true);
    EXPECT_EQ(none->GetShownText(), QStringLiteral("No Data"));
}

TEST_F(DvValueData, TheOneValueWidgetShowsItsLampOnlyWithAZoneColour) {
    Store(GetLocalTimeMs() - 1000, 4.53);
    // Builds one element on the caller's page, refreshes it and returns the picture. The page
    // comes from the caller because the blocks below still inspect page.root afterwards. The
    // checks inside are EXPECT, not ASSERT, since a fatal assertion can only stand in a function
    // returning void; hence the separate null test before Refresh.
    const auto open = [&](CellPage& page, const std::string& cls, int id, bool alarmStyle) {
        page.cells = m_Page.cells;
        EXPECT_TRUE(page.Build(R"js({"class": ")js" + cls + R"js(", "cell_id": )js" + std::to_string(id) +
                               R"js(, "text": "Pump", "graph_prop": {"border_size": 0, "color": "RGB(0,0,0)",
                               "number_precision": 3, "align": "left", "valign": "top", "disp_alarm_color": )js" +
                               (alarmStyle ? "true" : "false") + "}}"));
        page.show();
        auto* widget = dynamic_cast<DVGraphOneValue*>(page.root.get());
        EXPECT_NE(widget, nullptr);
        if (widget)
            widget->Refresh();
        return page.grab().toImage();
    };
    {
        // Without the alarm styles the value alone, at the top left of the inner area.
        CellPage page;
        const QImage image = open(page, "graph_one_value", 12, false);
        dvtest::SaveArtefact(&page, QStringLiteral("one-value"));
        EXPECT_EQ(dynamic_cast<DVGraphOneValue*>(page.root.get())->GetZoneColor(), -1);
        const QRect text = DarkIn(image, image.rect());
        EXPECT_LE(text.left(), 4);
        EXPECT_LE(text.top(), 6);
        int red = 0;
        ColourIn(image, qRgb(255, 0, 0), &red);
        // The value 4.53 does lie in the red zone, as the next block shows, so the absence of red
        // comes from the missing style and not from the value.
        EXPECT_EQ(red, 0);
    }
    {
        // With "disp_alarm_color" a red lamp one line high, then the value to its right.
        CellPage page;
        const QImage image = open(page, "graph_one_value", 12, true);
        dvtest::SaveArtefact(&page, QStringLiteral("one-value-lamp"));
        auto* widget = dynamic_cast<DVGraphOneValue*>(page.root.get());
        EXPECT_EQ(widget->GetZoneColor(), int(kRed));
        EXPECT_EQ(widget->GetItems()[0].severity, 2);
        const QRect lamp = ColourIn(image, qRgb(255, 0, 0));
        ASSERT_FALSE(lamp.isEmpty());
        // Equal width and height within two pixels tell a round lamp from a bar or a clipped
        // circle.
        EXPECT_NEAR(lamp.width(), lamp.height(), 2);
        EXPECT_GE(lamp.height(), 8);
        EXPECT_LE(lamp.left(), 4);
        // The mask drops the alpha byte, so only red, green and blue are compared. A red centre
        // also shows that the lamp is filled and not just a ring.
        EXPECT_EQ(image.pixel(lamp.center()) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
        // The search starts two pixels right of the red area, so that the lamp's edge is not taken
        // for text, and runs to the image's right edge. With lamp.right() at 14 in an image 200
        // wide it covers x 16 to 199, a width of 184.
        const QRect text =
            DarkIn(image, QRect(lamp.right() + 2, 0, image.width() - lamp.right() - 2, image.height()));
        EXPECT_GT(text.left(), lamp.right());
        EXPECT_NEAR(text.center().y(), lamp.center().y(), 3);
    }
    {
        // No data: a crossed lamp in the background colour, then "-".
        CellPage page;
        const QImage image = open(page, "graph_one_value", 15, true);
        dvtest::SaveArtefact(&page, QStringLiteral("one-value-no-data"));
        auto* widget = dynamic_cast<DVGraphOneValue*>(page.root.get());
        EXPECT_EQ(widget->GetDataState(), DV_STATE_NO_DATA);
        // The lamp, left of the "-": its outline and cross lines, which meet at its centre.
        const QRect marks = DarkIn(image, QRect(0, 0, 18, 30));
        ASSERT_FALSE(marks.isEmpty());
        EXPECT_NEAR(marks.width(), marks.height(), 2);
        // The rounded centre of the marks can miss the crossing by a pixel, so the darkest of the
        // nine pixels around it counts.
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                darkest = std::min(darkest, qGray(image.pixel(marks.center() + QPoint(dx, dy))));
        EXPECT_LT(darkest, 128);
        EXPECT_EQ(ColourIn(image, qRgb(255, 0, 0)).isEmpty(), true);
    }
    {
        // The alarm text: the lamp, then the element's text.
        CellPage page;
        const QImage image = open(page, "graph_alarm_text", 12, true);
        dvtest::SaveArtefact(&page, QStringLiteral("alarm-text"));
        const QRect lamp = ColourIn(image, qRgb(255, 0, 0));
        ASSERT_FALSE(lamp.isEmpty());
        const QRect text =
            DarkIn(image, QRect(lamp.right() + 2, 0, image.width() - lamp.right() - 2, image.height()));
        EXPECT_GT(text.width(), 20); // "Pump"
        // Without the styles its zone is not evaluated: the crossed lamp.
        CellPage plain;
        EXPECT_TRUE(ColourIn(open(plain, "graph_alarm_text", 12, false), qRgb(255, 0, 0)).isEmpty());
    }
}

TEST_F(DvValueData, TheAlarmLampFillsTheLargestCentredSquare) {
    Store(GetLocalTimeMs() - 1000, 4.53);
    CellPage page;
    // A wide, low page makes the height the limit: 80 less 2 at the top and 2 at the bottom leaves
    // 76, while the width would allow 196.
    page.resize(200, 80);
    page.cells = m_Page.cells;
    ASSERT_TRUE(page.Build(R"js({"class": "graph_alarm", "cell_id": 12, "graph_prop": {"border_size": 0,
        "plot_line_size": 2, "align": "center", "color": "RGB(0,0,0)"}})js"));
    page.show();
    page.root->Refresh();
    const QImage image = page.grab().toImage();
    dvtest::SaveArtefact(&page, QStringLiteral("alarm"));
    // The inner area (2, 2, 198, 78): a circle of diameter 76 centred on x 100.
    const QRect red = ColourIn(image, qRgb(255, 0, 0));
    ASSERT_FALSE(red.isEmpty()) << "alarm mode 2 evaluates the zone without the styles";
    // The outline is black and encloses the red fill, so the dark pixels give the circle's full
    // size, which the red ones would understate.
    const QRect outline = DarkIn(image, image.rect());
    EXPECT_NEAR(outline.width(), 76, 2);
    EXPECT_NEAR(outline.height(), 76, 2);
    EXPECT_NEAR(outline.center().x(), 100, 1);
    EXPECT_EQ(image.pixel(100, 40) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
}

TEST_F(DvValueData, TheValueTableShowsEveryRowInTheFirstRowsUnit) {
    const double now = GetLocalTimeMs();
    // The test owns the added cells and the maps hold plain pointers to them. The pages are
    // declared after the cells and so are destroyed before them.
    auto metres = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
    metres->SetUnit(k220::UnitMPerS);
    auto peak = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
    ASSERT_TRUE(m_Db.AddCell(metres.get()));
    ASSERT_TRUE(m_Db.AddCell(peak.get()));
    // Picks 2 when m_Wide has type 1 and otherwise 1, so the two cells differ whatever the fixture
    // uses.
    peak->SetDetectType(m_Wide->GetOverallDetectType() == 1 ? 2 : 1);
    ASSERT_NE(peak->GetOverallDetectType(), m_Wide->GetOverallDetectType());
    Store(now - 1000, 4.53);
    // 0.006 m/s is 6 mm/s, the value expected in the third row once it is converted to the first
    // row's unit.
    Store(metres.get(), now - 1000, 0.006);
    Store(peak.get(), now - 1000, 9.0);
    m_Page.cells[20] = metres.get();
    m_Page.cells[21] = peak.get();

    CellPage page;
    page.resize(240, 160);
    page.cells = m_Page.cells;
    // Six entries give five rows: the bare number 5 is dropped, while the entry with the unknown
    // id 99 stays as a row without a cell.
    ASSERT_TRUE(page.Build(R"js({"class": "graph_value_tbl", "header": "Overall", "row": [
        {"name": "Fan", "cell_id": 12}, {"name": "Motor", "cell_id": 12}, {"name": "Pump", "cell_id": 20},
        {"name": "Peak", "cell_id": 21}, 5, {"name": "None", "cell_id": 99}],
        "graph_prop": {"number_precision": 3, "color": "RGB(0,0,0)", "border_size": 1}})js"));
    auto* table = dynamic_cast<DVGraphValueTable*>(page.root.get());
    ASSERT_NE(table, nullptr);
    page.show();
    table->Refresh();
    ASSERT_EQ(table->GetRows().size(), 5u);
    EXPECT_EQ(table->GetUnitText(), QStringLiteral("[mm/s, RMS]"));
    // "Peak" has a stored 9.0 but shows "-": a unit can be converted, a different detection type
    // cannot, so the row reports the wrong detection instead of a number.
    const std::vector<QString> texts = {QStringLiteral("4.53"), QStringLiteral("4.53"), QStringLiteral("6"),
                                        QStringLiteral("-"), QStringLiteral("-")};
    const std::vector<DVDataState> states = {DV_STATE_OK, DV_STATE_OK, DV_STATE_OK, DV_STATE_WRONG_DETECT,
                                             DV_STATE_EMPTY_SOURCE};
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table->GetValueText(table->GetRows()[i]), texts[i]);
        EXPECT_EQ(table->GetRows()[i].state, states[i]);
    }
    // The tolerance covers the rounding of the unit conversion.
    EXPECT_NEAR(table->GetRows()[2].value, 6.0, 1e-9);
    // Values in the red zone are written in red.
    EXPECT_EQ(table->GetRows()[0].color, int(kRed));
    const QImage image = page.grab().toImage();
    dvtest::SaveArtefact(&page, QStringLiteral("value-table"));
    EXPECT_FALSE(ColourIn(image, qRgb(255, 0, 0)).isEmpty());

    // A first row without cell leaves the unit undefined; a "row" that is no array, the header alone.
    CellPage other;
    other.cells = m_Page.cells;
    // The second row has a cell with a unit, but only the first row decides, so the unit text
    // stays empty.
    ASSERT_TRUE(other.Build(R"({"class": "graph_value_tbl", "row": [{"name": "None"}, {"cell_id": 12}]})"));
    EXPECT_EQ(dynamic_cast<DVGraphValueTable*>(other.root.get())->GetUnitText(), QString());
    // The page is built a second time, so the table is fetched anew from root.
    ASSERT_TRUE(other.Build(R"({"class": "graph_value_tbl", "header": "H", "row": {"cell_id": 12}})"));
    EXPECT_TRUE(dynamic_cast<DVGraphValueTable*>(other.root.get())->GetRows().empty());
    // Rows need a root that finds cells.
    dvtest::TestPage plain(240, 80);
    EXPECT_FALSE(plain.Build(R"({"class": "graph_value_tbl", "row": [{"cell_id": 12}]})"));
    EXPECT_TRUE(plain.Build(R"({"class": "graph_value_tbl", "header": "H"})"));
}

TEST_F(DvValueData, AValueInNoZoneIsShownWithoutLamp) {
    // A cell without limits: its value lies in no zone, so the colour stays -1.
    auto bare = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
    ASSERT_TRUE(m_Db.AddCell(bare.get()));
    Store(bare.get(), GetLocalTimeMs() - 1000, 4.53);
    CellPage page;
    // Replaces the whole map, so this page knows id 30 and no other cell.
    page.cells = {{30, bare.get()}};
    ASSERT_TRUE(page.Build(R"js({"class": "graph_one_value", "cell_id": 30, "graph_prop": {"border_size": 0,
        "color": "RGB(0,0,0)", "number_precision": 3, "align": "left", "valign": "top", "disp_alarm_color": true}})js"));
    page.show();
    auto* widget = dynamic_cast<DVGraphOneValue*>(page.root.get());
    ASSERT_NE(widget, nullptr);
    widget->Refresh();
    // OK together with colour -1 is the case under test. A cell without data also has no zone
    // colour, but there the style draws a crossed lamp.
    EXPECT_EQ(widget->GetDataState(), DV_STATE_OK);
    EXPECT_EQ(widget->GetZoneColor(), -1);
    // The value text alone at the area's left edge, as without the style.
    const QImage image = page.grab().toImage();
    const QRect text = DarkIn(image, image.rect());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE(text.left(), 4);
    CellPage plain;
    plain.cells = page.cells;
    ASSERT_TRUE(plain.Build(R"js({"class": "graph_one_value", "cell_id": 30, "graph_prop": {"border_size": 0,
        "color": "RGB(0,0,0)", "number_precision": 3, "align": "left", "valign": "top"}})js"));
    plain.show();
    plain.root->Refresh();
    // Both images are searched over the same area and the rectangles must be equal, so the style
    // may neither draw a lamp nor reserve room for one.
    EXPECT_EQ(DarkIn(plain.grab().toImage(), image.rect()), text);
}

} // namespace

// A table without rows has no unit: its header holds no unit text, on screen neither.
TEST_F(DvValueData, ATableWithoutRowsShowsNoUnit) {
    // Four ways to end up without a unit: no "row" at all, a "row" that is no array, an empty
    // array, and a row without a cell. Each text is inserted after the header, hence the leading
    // comma.
    const std::vector<std::string> cases = {"", R"(, "row": {"cell_id": 12})", R"(, "row": [])",
                                            R"(, "row": [{"name": "None"}])"};
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& rows = cases[i];
        SCOPED_TRACE(rows);
        CellPage page;
        page.resize(240, 120);
        page.cells = m_Page.cells;
        ASSERT_TRUE(page.Build(R"({"class": "graph_value_tbl", "header": "Overall")" + rows +
                               R"js(, "graph_prop": {"color": "RGB(0,0,0)", "border_size": 0}})js"));
        auto* table = dynamic_cast<DVGraphValueTable*>(page.root.get());
        ASSERT_NE(table, nullptr);
        page.show();
        table->Refresh();
        EXPECT_TRUE(k220::IsUnitUndefined(table->GetTableUnit()));
        EXPECT_EQ(table->GetUnitText(), QString());
        const QImage image = page.grab().toImage();
        dvtest::SaveArtefact(&page, QStringLiteral("value-table-without-rows-%1").arg(i));
        // The header's right part, where the unit stands, holds no ink.
        int ink = 0;
        // Covers the top quarter and the right half, taken from the image's own size: for 240 by
        // 120 pixels these are rows 0 to 29 and columns 120 to 239. The heading "Overall" has to
        // stay in the left half for the count to be zero.
        for (int y = 0; y < image.height() / 4; ++y)
            for (int x = image.width() / 2; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        EXPECT_EQ(ink, 0) << "dark pixels in the header's unit column";
    }
}
