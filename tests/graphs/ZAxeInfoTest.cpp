// The Z-axis notes of waterfall layers: pointing at them, their box, both drawing styles probed
// in pictures, and a click that selects the layer's record and tells the owner window.
#include "GraphWndTestSupport.h"
#include "OverlayTestSupport.h"

#include "controls/DrawPrimitives.h"
#include "graphs/base/ZAxeInfo.h"
#include "graphs/common/WaterfallLayerRecord.h"
#include "model/cells/DataCellTypes.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <memory>

using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Exercises a layer's note on its own first, with a stub record and no window: points are fed to
// its hit test, its box is measured and its drawing is probed on off-screen canvases. The fixture
// swaps the global note colours for easily told ones, so a probed pixel shows which part was
// painted, and puts the old ones back afterwards. The last test adds a real window on a page and
// reads the shared event log, where direct calls appear at once but the refresh comes through the
// event loop.
constexpr COLORREF kNote = MakeColorRef(200, 0, 0);
constexpr COLORREF kNoteHighlight = MakeColorRef(0, 170, 0);
constexpr COLORREF kNoteText = MakeColorRef(0, 0, 0);
constexpr COLORREF kMarker = MakeColorRef(0, 0, 255);

// Stands in for a real layer: the texts are plain members a test can change, and Activate records
// its arguments and reports success, so a false result from the note cannot come from the record.
class TestLayer : public WaterfallLayerRecord {
public:
    QString GetShortNoteText() const override { return shortText; }
    QString GetLongNoteText() const override { return longText; }
    bool Activate(uint32_t flags, POINT point) override {
        activations.push_back({flags, point});
        return true;
    }
    // The box is measured from the short text, while Draw paints the long one. Their different
    // lengths keep the two from being mixed up unnoticed.
    QString shortText = QStringLiteral("12:30");
    QString longText = QStringLiteral("2024-03-01 12:30");
    std::vector<std::pair<uint32_t, POINT>> activations;
};

class ZAxeInfoTest : public overlay_test::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        // The position in this list is the link between a saved colour and its setting; TearDown
        // reads the same four indices, so both must change together.
        m_SavedColours = {g_GraphStyleSet.clrZAxeNote, g_GraphStyleSet.clrZAxeNoteHighlight,
                          g_GraphStyleSet.clrZAxeNoteText, g_GraphStyleSet.clrZAxeNoteMarker};
        g_GraphStyleSet.clrZAxeNote = kNote;
        g_GraphStyleSet.clrZAxeNoteHighlight = kNoteHighlight;
        g_GraphStyleSet.clrZAxeNoteText = kNoteText;
        g_GraphStyleSet.clrZAxeNoteMarker = kMarker;
    }
    void TearDown() override {
        // The style set is global, so colours left behind would carry over into later tests of the
        // same process.
        g_GraphStyleSet.clrZAxeNote = m_SavedColours[0];
        g_GraphStyleSet.clrZAxeNoteHighlight = m_SavedColours[1];
        g_GraphStyleSet.clrZAxeNoteText = m_SavedColours[2];
        g_GraphStyleSet.clrZAxeNoteMarker = m_SavedColours[3];
        OverlayFixture::TearDown();
    }
    // The long text's extent in the graph font.
    static QSize LongExtent(const TestLayer& layer) {
        // Four pixels each way are enough, since the canvas serves to measure text and nothing is
        // drawn on it.
        overlay_test::Canvas canvas(4, 4);
        const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
        QSize size;
        MeasureTextExtent(canvas.dc.get(), &font, layer.longText, size);
        return size;
    }

    TestLayer layer;
    std::vector<COLORREF> m_SavedColours;
};

QColor Colour(COLORREF c) {
    return QColorFromColorRef(c);
}

TEST_F(ZAxeInfoTest, APointCountsWithinTwentyPixelsOfSummedDistanceAndOnlyChangesAreReported) {
    CZAxeInfo note(&layer, POINT{100, 50}, nullptr);
    EXPECT_EQ(note.m_InUse, 1);
    // The horizontal and vertical distances are added: (112, 58) gives 12 + 8 = 20 and hits, (112,
    // 59) gives 21 and misses, although its straight distance is just 15.
    const struct {
        POINT point;
        bool hit;
    } cases[] = {{{112, 58}, true}, {{112, 59}, false}, {{88, 42}, true}, {{88, 41}, false},
                 {{100, 70}, true}, {{121, 50}, false}, {{100, 50}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(note.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;

    // One sequence on one note, so the order of the rows matters. (110, 50) is a hit like the
    // point before it and reports no change; (130, 50) is 30 away, so the state falls back to 0
    // and is reported.
    const struct {
        POINT point;
        bool changed;
        int state;
    } moves[] = {{{300, 300}, false, 0},
                 {{105, 55}, true, 1},
                 {{110, 50}, false, 1},
                 {{130, 50}, true, 0},
                 {{131, 50}, false, 0}};
    for (const auto& m : moves) {
        EXPECT_EQ(note.UpdateHitState(m.point), m.changed) << m.point.x;
        EXPECT_EQ(note.GetHitState(), m.state) << m.point.x;
    }
    EXPECT_EQ(note.GetAnchor(), (POINT{100, 50}));
}

TEST_F(ZAxeInfoTest, TheBoxIsTheShortTextWidenedByTwoHeightsAndEmptyForNoText) {
    CZAxeInfo note(&layer, POINT{10, 10}, nullptr);
    overlay_test::Canvas canvas(4, 4);
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    QSize text;
    ASSERT_EQ(MeasureTextExtent(canvas.dc.get(), &font, layer.shortText, text), 1);
    // Starts at an impossible size so that a written result can be told from an untouched one.
    QSize box(-1, -1);
    ASSERT_TRUE(note.GetBoxSize(canvas.dc.get(), &box));
    // A text of 30 by 16 gives a box of 62 by 22: two heights are added to the width, and 22.4 is
    // cut to a whole pixel.
    EXPECT_EQ(box, QSize(text.width() + 2 * text.height(), int(text.height() * 1.4)));

    layer.shortText.clear();
    // An empty text is a success with a zero size, unlike the failures below, which leave the
    // caller's size as it was.
    ASSERT_TRUE(note.GetBoxSize(canvas.dc.get(), &box));
    EXPECT_EQ(box, QSize(0, 0));

    box = QSize(-1, -1);
    EXPECT_FALSE(note.GetBoxSize(nullptr, &box));
    CZAxeInfo orphan(nullptr, POINT{10, 10}, nullptr);
    EXPECT_FALSE(orphan.GetBoxSize(canvas.dc.get(), &box));
    EXPECT_EQ(box, QSize(-1, -1));
}

TEST_F(ZAxeInfoTest, BothStylesDrawTheMarkerOrTickAndTheTextOnTheNoteColour) {
    const QSize extent = LongExtent(layer);
    const int h = extent.height();
    const int w = extent.width();
    // Leaves room on both sides: the marker style puts the text left of and above the anchor, the
    // line style puts it to the right.
    const POINT anchor{w + 20, h + 20};
    CZAxeInfo note(&layer, anchor, nullptr);
    const int cellWidth = anchor.x + w + 30;
    const int cellHeight = anchor.y + h + 20;
    // Marker normal, marker highlighted, line normal, line highlighted, side by side.
    QImage sheet(cellWidth * 4, cellHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    const bool styles[4][2] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (int i = 0; i < 4; ++i) {
        const bool marker = styles[i][0];
        const bool highlighted = styles[i][1];
        const QColor noteColour = Colour(highlighted ? kNoteHighlight : kNote);
        overlay_test::Canvas canvas(cellWidth, cellHeight);
        ASSERT_TRUE(note.Draw(canvas.dc.get(), true, highlighted, marker));
        const QImage& image = canvas.Done();
        // The temporary painter ends with this statement, which frees the sheet for the next one.
        // The sheet is just for the saved picture; the probes read each canvas's own image.
        QPainter(&sheet).drawImage(i * cellWidth, 0, image);
        if (marker) {
            // The circle: filled in the marker colour, outlined in the note colour.
            EXPECT_TRUE(
                overlay_test::AnyOfColor(image, anchor.x, anchor.y, anchor.x, anchor.y, Colour(kMarker), 40));
            EXPECT_TRUE(overlay_test::AnyOfColor(image, anchor.x + 2, anchor.y - 1, anchor.x + 3,
                                                 anchor.y + 1, noteColour, 90));
            // The text ends left of and above the anchor, on the note colour.
            EXPECT_TRUE(overlay_test::AnyOfColor(image, anchor.x - 2 - w, anchor.y - 2 - h, anchor.x - 3,
                                                 anchor.y - 3, noteColour, 10));
            EXPECT_TRUE(overlay_test::AnyOfColor(image, anchor.x - 2 - w, anchor.y - 2 - h, anchor.x - 3,
                                                 anchor.y - 3, Colour(kNoteText), 60));
            // Beyond four pixels right of or below the anchor nothing may be drawn, which bounds
            // the circle and keeps the text on its side.
            EXPECT_FALSE(overlay_test::AnyInk(image, anchor.x + 5, 0, cellWidth - 1, cellHeight - 1));
            EXPECT_FALSE(overlay_test::AnyInk(image, 0, anchor.y + 5, cellWidth - 1, cellHeight - 1));
        } else {
            // The tick in the axis pen, then the text from a third of a height on, its bottom half a
            // height below the anchor.
            const int tickEnd = anchor.x + int(h * 0.5);
            EXPECT_TRUE(
                overlay_test::AnyOfColor(image, anchor.x, anchor.y, anchor.x, anchor.y, Qt::black, 10));
            EXPECT_TRUE(overlay_test::AnyOfColor(image, tickEnd, anchor.y, tickEnd, anchor.y, Qt::black, 10));
            // With a text height of 16 the tick is 8 long, the text starts 16 / 3 = 5 further on,
            // and its bottom is 8 below the anchor, which centres it on the tick.
            const int textLeft = tickEnd + h / 3;
            const int textBottom = anchor.y + h / 2;
            EXPECT_TRUE(overlay_test::AnyOfColor(image, textLeft + 1, textBottom - h + 1, textLeft + w - 1,
                                                 textBottom - 1, noteColour, 10));
            // The gap between tick and text stays blank, so the note colour must not start before
            // the text does. The anchor's own row is left out because the tick runs there.
            EXPECT_FALSE(
                overlay_test::AnyInk(image, tickEnd + 1, textBottom - h - 3, textLeft - 1, anchor.y - 1));
            EXPECT_FALSE(overlay_test::AnyInk(image, 0, 0, anchor.x - 1, cellHeight - 1));
            EXPECT_FALSE(overlay_test::AnyInk(image, 0, textBottom + 1, cellWidth - 1, cellHeight - 1));
        }
    }
    overlay_test::SaveArtefact(sheet, "graphs-zaxis-notes.png");

    // Three refusals, each with one thing changed: the second argument false, no device context,
    // and a note without a record.
    overlay_test::Canvas canvas(20, 20);
    EXPECT_FALSE(note.Draw(canvas.dc.get(), false, false, true));
    EXPECT_FALSE(note.Draw(nullptr, true, false, true));
    CZAxeInfo orphan(nullptr, anchor, nullptr);
    EXPECT_FALSE(orphan.Draw(canvas.dc.get(), true, false, true));
}

// The test window that notes its cursor alignment.
class AligningWindow : public graphwnd_test::TestGraphWnd {
public:
    using TestGraphWnd::TestGraphWnd;
    int AlignTime() override {
        log->Add("AlignTime");
        return 1;
    }
};

TEST_F(ZAxeInfoTest, ActivationSelectsTheRecordAndTellsTheWindowAligningOnlyWithAlignTime) {
    graphwnd_test::PageFixture fixture;
    auto* window = new AligningWindow(nullptr, nullptr, fixture.log);
    window->Create(fixture.page.get(), RECT{10, 10, 310, 210},
                   platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1000);
    fixture.page->windows.push_back(window);
    window->StartGraph();
    window->WaitUntilIdle();
    std::unique_ptr<CDataCell> cell(CreateNewDataCell(CDataCellSpec::kDataType, nullptr, nullptr));
    window->activeCell = cell.get();
    g_UserGlobalSettings.DisplayDataList = 1;

    // The same activation runs with alignment off and then on; the loop value doubles as the
    // expected number of AlignTime calls.
    for (const int align : {0, 1}) {
        g_UserGlobalSettings.AlignTime = align;
        // The condition is never true, so this spins for its full time and lets late messages
        // reach the log before it is cleared. Otherwise the first run's refresh could be counted
        // in the second.
        graphwnd_test::SpinUntil([] { return false; }, 30);
        fixture.log->Clear();
        layer.activations.clear();
        CZAxeInfo note(&layer, POINT{40, 40}, window);
        ASSERT_TRUE(note.Activate(5, POINT{41, 42}));
        ASSERT_EQ(layer.activations.size(), 1u);
        EXPECT_EQ(layer.activations[0].first, 5u);
        EXPECT_EQ(layer.activations[0].second, (POINT{41, 42}));
        EXPECT_EQ(fixture.log->Count("AttachRecordList"), 1u) << align;
        EXPECT_EQ(fixture.log->Count("AlignTime"), size_t(align));
        // The refresh is posted and arrives on the GUI thread.
        EXPECT_TRUE(graphwnd_test::SpinUntil([&] { return fixture.log->Count("1226 on GUI") == 1; }));
    }

    // Without a record nothing runs; without a window the record's activation alone.
    fixture.log->Clear();
    CZAxeInfo orphan(nullptr, POINT{40, 40}, window);
    EXPECT_FALSE(orphan.Activate(0, POINT{}));
    CZAxeInfo alone(&layer, POINT{40, 40}, nullptr);
    EXPECT_TRUE(alone.Activate(0, POINT{}));
    // The refresh would arrive late, so the loop has to run before an empty log means that nothing
    // was posted.
    graphwnd_test::SpinUntil([] { return false; }, 30);
    EXPECT_TRUE(fixture.log->Events().empty());
    // The window holds a plain pointer to the cell, and the cell, declared after the fixture, is
    // destroyed before it.
    window->activeCell = nullptr;
}

} // namespace
