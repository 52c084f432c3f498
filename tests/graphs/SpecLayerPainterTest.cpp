// The layered spectra painter: every record's line in its own series colour with the active
// one wider, "No Data" without an active line, and a legend in button mode that posts its
// entry to the window.
#include "PainterHarness.h"
#include "PainterTestSupport.h"
#include "SpecRecordTestSupport.h"

#include "graphs/base/DistinctColorList.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphSpecLayer.h"
#include "model/cells/CellXml.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The spectrum window with a legend among the active line's movables.
class LayerOwner : public painter_test::PainterTestOwner {
public:
    LayerOwner() { kind = kGraphWndSpectrum; }
    // Appends without clearing the list and leaves out the provider, so a test's movables are
    // given for whichever line the painter asks about.
    int GetMovablesForPainter(IDataProvider*, std::vector<IMovable*>& list) override {
        for (IMovable* m : movables)
            list.push_back(m);
        return 1;
    }
    // Borrowed pointers; the legend test puts the address of a local object here. Empty in the
    // other tests.
    std::vector<IMovable*> movables;
};

// Three spectra a minute apart at the levels 2, 5 and 8 with peaks of their own, in a real file.
class SpecLayerTest : public spectest::SpecRecordTest {
protected:
    void SetUp() override {
        SpecRecordTest::SetUp();
        // A fatal assertion in the base only leaves the base's own SetUp, so the failure has to be
        // checked before the database is used here.
        if (HasFatalFailure())
            return;
        auto* cell = AddSpec(QStringLiteral("Layers"));
        ASSERT_NE(cell, nullptr);
        for (int i = 0; i < 3; ++i) {
            spectest::SpecLines l = PeakLines(200, {{40 + 20 * i, 3.f}, {150 + 5 * i, 2.f}});
            for (float& v : l.a)
                v += 1.f + 3.f * float(i);
            StoreSpectrum(cell, 0, At(60.0 * i), l);
        }
        PlainView();
        m_Buffer = MakeSpecBuffer({cell});
        ASSERT_NE(m_Buffer->GetActiveVector(), nullptr);
        // The index in m_Lines is the record's index, and the tests use the same number to look up
        // its colour. The lines belong to the buffer's records, so the buffer has to stay while
        // the painter draws them.
        for (int i = 0; i < 3; ++i) {
            CProviderSpecAmplitude* line = Amplitude(*m_Buffer, i);
            ASSERT_NE(line, nullptr);
            m_Lines.push_back(line);
        }
        m_Harness.Start();
        m_Painter = m_Harness.Make<CGraphSpecLayer>();
        m_Painter->SetLineProviders(m_Lines);
        SetPainterScales(m_Painter, &m_X, &m_Y);
        m_View.Grid = 1;
        m_View.SpecAxeTypeX = 1;
        m_View.SpecAxeTypeY = 1;
        m_Painter->SetGraphView(&m_View);
        m_Painter->SetCursor(&m_Cursor);
    }
    void TearDown() override {
        // The harness stops first, while the records, scales, view and cursor handed to the
        // painter still exist.
        m_Harness.Stop();
        SpecRecordTest::TearDown();
    }
    // The index of the buffer's active record among the lines.
    int ActiveIndex() const {
        // The first line that reports itself active wins; -1 means none, which a caller must rule
        // out before using it as an index.
        for (size_t i = 0; i < m_Lines.size(); ++i)
            if (m_Lines[i]->IsActiveRecord())
                return int(i);
        return -1;
    }

    std::unique_ptr<CBuffer_Spec> m_Buffer;
    std::vector<IProviderSpecLine*> m_Lines;
    painter_test::PainterHarness<LayerOwner> m_Harness;
    CGraphSpecLayer* m_Painter = nullptr;
    // Fixed ranges, so that the levels up to 8 fit below the top and the pixel positions don't
    // depend on automatic scaling.
    CScale m_X{0, 200};
    CScale m_Y{0, 10};
    GraphView m_View;
    CCursorDynamic m_Cursor;
};

TEST_F(SpecLayerTest, EachRecordInItsColourTheActiveOneWider) {
    const int active = ActiveIndex();
    ASSERT_GE(active, 0);
    ASSERT_EQ(m_Painter->GetActiveProvider(), m_Lines[size_t(active)]);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    ASSERT_EQ(m_Painter->RedrawOverlays(), 1);
    const QImage image = painter_test::DisplayImage(*m_Painter);
    painter_test::SavePicture(image, "spectrum-layered");

    DistinctColorList* colours = m_Harness.GetOwnerWindow()->GetColorList();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ASSERT_EQ(m_Painter->GetTransforms(&tx, &ty), 1);
    // Line 120, away from every peak.
    double step = 1;
    ASSERT_TRUE(m_Lines[0]->GetXSpacing(step));
    const int x = painter_test::PixelOf(tx, 120 * step);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<float> values;
        ASSERT_TRUE(m_Lines[size_t(i)]->GetValues(values));
        const int y = painter_test::PixelOf(ty, values[120]);
        const QColor colour = painter_test::ToQColor(colours->GetColor(i));
        // The spectrum is flat here, so the coloured pixels in one column give the stroke's
        // thickness; on a slope they would count more. The few rows around y leave room for
        // rounding and the wider stroke, while the next record is 3 units away.
        const int thickness = painter_test::CountInColumn(image, x, y - 4, y + 4, colour, 10);
        EXPECT_GE(thickness, 1);
        if (i == active) {
            EXPECT_GE(thickness, 2);
        } else {
            EXPECT_EQ(thickness, 1);
        }
    }
}

TEST_F(SpecLayerTest, NoActiveLineShowsNoData) {
    std::vector<IProviderSpecLine*> inactive;
    for (int i = 0; i < 3; ++i)
        if (!m_Lines[size_t(i)]->IsActiveRecord())
            inactive.push_back(m_Lines[size_t(i)]);
    // Two left over also proves that exactly one of the three records was active.
    ASSERT_EQ(inactive.size(), 2u);
    m_Painter->SetLineProviders(inactive);
    ASSERT_EQ(m_Painter->GetActiveProvider(), nullptr);
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    const QImage display = painter_test::DisplayImage(*m_Painter);
    // The box around everything drawn must be narrow and centred: a short text passes, while a
    // plot frame or a spectrum across the width would not.
    const QRect ink = painter_test::InkBox(display, display.rect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(std::abs(ink.center().x() - painter_test::kPainterWidth / 2), 3);
    EXPECT_LT(ink.width(), 100);
    // No line of the records' colours anywhere.
    DistinctColorList* colours = m_Harness.GetOwnerWindow()->GetColorList();
    // The active record's colour is checked too, although its line was not handed over.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(
            painter_test::ColorBox(display, display.rect(), painter_test::ToQColor(colours->GetColor(i)), 10)
                .isEmpty());
}

TEST_F(SpecLayerTest, LegendInButtonModePostsItsEntry) {
    LayerOwner* owner = m_Harness.GetOwnerWindow();
    CMovableLegend legend(&m_View);
    LegendData data;
    data.title = QStringLiteral("Records");
    // For "second" both the place in the list and the last number are 1, the value expected in the
    // post below.
    data.entries = {{QStringLiteral("first"), 0x0000FF, 0}, {QStringLiteral("second"), 0x00FF00, 1}};
    legend.SetItems(data, owner);
    m_View.LegendPos = 3; // the top right
    // Set before drawing, since the redraw of the overlays gives the legend the rectangle that is
    // searched below.
    owner->movables = {&legend};
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    ASSERT_EQ(m_Painter->RedrawOverlays(), 1);
    ASSERT_GT(legend.m_Rect.Width(), 0);
    painter_test::SavePicture(painter_test::DisplayImage(*m_Painter), "spectrum-layered-legend");

    // The second entry's row: the lowest point of the box that the legend takes as an entry.
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    m_Painter->GetTransforms(&tx, &ty);
    const RECT plot = RECT::FromQRect(m_Painter->GetArea().GetGraphRect());
    POINT entry{-1, -1};
    // Goes up from the last row inside the box along its middle column and stops at the first hit,
    // so it finds "second", which is below "first". An x of -1 means not found yet.
    for (int y = legend.m_Rect.bottom - 1; y > legend.m_Rect.top && entry.x < 0; --y) {
        const POINT p{(legend.m_Rect.left + legend.m_Rect.right) / 2, y};
        int hit = 0;
        legend.UpdateHit(tx, ty, &plot, p, &hit);
        if (legend.GetMouseCursorKind(tx, ty, &plot, p) == kCursorPointingHand)
            entry = p;
    }
    ASSERT_GE(entry.x, 0);
    // The search left a hit state behind. Clearing it makes sure that the 1 below comes from the
    // mouse move through the widget.
    legend.SetHitState(0);
    QWidget* widget = m_Painter;
    m_Harness.Move(widget, QPoint(entry.x, entry.y), Qt::NoButton);
    ASSERT_EQ(legend.GetHitState(), 1);
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(entry.x, entry.y));
    // The press alone has to post the entry, as no release is sent. The post may arrive after the
    // press returns, hence the wait.
    ASSERT_TRUE(painter_test::WaitFor([&] { return !owner->LegendPosts().empty(); }, 5000));
    EXPECT_EQ(owner->LegendPosts(), std::vector<int>{1});
    EXPECT_EQ(legend.IsPressed(), 0);
}

TEST_F(SpecLayerTest, NoDefaultCursorAndNoSpacingDrag) {
    LayerOwner* owner = m_Harness.GetOwnerWindow();
    const int32_t savedDefault = g_UserGlobalSettings.DefSpecCursor;
    // With a default cursor set, the mode still being 0 after the click shows that this painter
    // does not take it up.
    g_UserGlobalSettings.DefSpecCursor = 2;
    ASSERT_EQ(m_Painter->DrawContent(), 1);
    QWidget* widget = m_Painter;
    // The middle of the 0 to 200 axis is about 100, far enough from the cursor's 20 to tell a
    // moved cursor from one left alone.
    const QPoint inPlot = m_Painter->GetArea().GetGraphRect().center();
    // A click places no cursor (it stays where it was): only the overlays are redrawn.
    m_Cursor.SetPosition(20, false);
    // Drops what the first drawing recorded, so that the last level below comes from the click.
    owner->ClearRecords();
    QTest::mousePress(widget, Qt::LeftButton, {}, inPlot);
    painter_test::AdvanceTicks(300);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, inPlot + QPoint(3, 2));
    EXPECT_EQ(m_Cursor.GetMode(), 0);
    EXPECT_EQ(m_Cursor.GetPosition(), 20);
    EXPECT_EQ(owner->LastLevel(), 5);
    // Shift and a press take the cursor as any press does, without a spacing drag.
    m_Cursor.SetMode(1);
    QTest::mousePress(widget, Qt::LeftButton, Qt::ShiftModifier, inPlot);
    EXPECT_EQ(m_Cursor.GetMode(), 1);
    EXPECT_EQ(m_Cursor.GetHitState(), 1);
    EXPECT_NE(m_Cursor.GetPosition(), 20);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::ShiftModifier, inPlot);
    // Two releases were sent but one is counted: the first click had taken no cursor to let go.
    EXPECT_EQ(owner->cursorReleases.load(), 1);
    g_UserGlobalSettings.DefSpecCursor = savedDefault;
}

} // namespace
