// The orbit window over orbit records of a real file: its views and their painters, the layout
// of "Orbit A B", record selection and stepping, and the pictures of its views.
#include "core/texts/StrCommon.h"
#include "core/texts/StrPageItems.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/OrbitProviders.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/graphs/AxisCaptionInk.h"
#include "tests/graphs/OrbitWindowTestSupport.h"

using namespace orbitwnd_test;

namespace {

using platform::ui::RECT;
using namespace platform::ui;

class GraphWndOrbitTest : public OrbitWndTest {
protected:
    // One orbit cell with records at the seconds, each a circle of radius 10 + its index.
    int32_t AddOrbitRecords(const std::vector<double>& seconds, const QString& name = QStringLiteral("Orbit"),
                            orbittest::OrbitShape shape = {0.5, 3.f, -2.f, 25.0}) {
        CDataCellOrbit* cell = AddOrbit(name);
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        for (size_t i = 0; i < seconds.size(); ++i)
            StoreCircle(cell, seconds[i], float(10 + i), shape);
        return cell->GetId();
    }
    OrbitWnd* Window() { return static_cast<OrbitWnd*>(m_Window); }
    double RecordTime() {
        double t = 0;
        EXPECT_TRUE(Window()->GetCursorValue(&t));
        return t;
    }
};

TEST_F(GraphWndOrbitTest, StoredViewTypePicksThePainters) {
    const int32_t cell = AddOrbitRecords({0});
    g_UserGlobalSettings.OrbitViewType = 1;
    struct Case {
        int stored;
        int view;
        bool orbit, timeA, timeB;
    } cases[] = {{0, 1, false, true, false}, {6, 1, false, true, false}, {2, 2, false, false, true},
                 {4, 4, true, false, false}, {5, 5, true, true, true},   {3, 3, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, c.stored);
        EXPECT_EQ(w->GetView(), c.view);
        EXPECT_EQ(w->orbitPainter != nullptr, c.orbit);
        EXPECT_EQ(w->timePainterA != nullptr, c.timeA);
        EXPECT_EQ(w->timePainterB != nullptr, c.timeB);
    }
    // A stored 3 marks no graph type of the menu.
    const std::vector<MenuEntry> menu = ContextMenu(nullptr);
    const MenuEntry* types = Find(menu, g_strCommon.GraphType);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(Texts(types->sub), QStringList({QStringLiteral("Time A"), QStringLiteral("Time B"),
                                              QStringLiteral("Orbit"), QStringLiteral("Orbit A B")}));
    for (const MenuEntry& e : types->sub)
        EXPECT_FALSE(e.checked) << e.text.toStdString();
}

TEST_F(GraphWndOrbitTest, OrbitABSplitsTheAreaInWholePixels) {
    RECT a, b, o;
    GraphWnd_Orbit::SplitOrbitAB(RECT{0, 0, 301, 201}, a, b, o);
    EXPECT_EQ(QRect(a.left, a.top, a.Width(), a.Height()), QRect(0, 0, 150, 100));
    EXPECT_EQ(QRect(b.left, b.top, b.Width(), b.Height()), QRect(0, 100, 150, 101));
    EXPECT_EQ(QRect(o.left, o.top, o.Width(), o.Height()), QRect(150, 0, 151, 201));
    // The window places its painters there, below the cursor bar once it is shown.
    const int32_t cell = AddOrbitRecords({0});
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 5);
    const auto inClient = [w](QWidget* painter) {
        return QRect(painter->geometry().topLeft() - w->GetClientOrigin(), painter->size());
    };
    RECT area = w->GetClientRect();
    GraphWnd_Orbit::SplitOrbitAB(area, a, b, o);
    EXPECT_EQ(inClient(w->timePainterA), QRect(a.left, a.top, a.Width(), a.Height()));
    EXPECT_EQ(inClient(w->orbitPainter), QRect(o.left, o.top, o.Width(), o.Height()));
    Command(GraphWnd_Orbit::ID_CURSOR_SINGLE);
    ASSERT_TRUE(w->cursorBar && w->cursorBar->Exists());
    area.top += w->cursorBar->GetHeight();
    GraphWnd_Orbit::SplitOrbitAB(area, a, b, o);
    EXPECT_EQ(inClient(w->timePainterB), QRect(b.left, b.top, b.Width(), b.Height()));
    // Switched off again, the painters fill the whole area.
    Command(GraphWnd_Orbit::ID_CURSOR_NONE);
    EXPECT_FALSE(w->cursorBar && w->cursorBar->Exists());
    EXPECT_EQ(inClient(w->timePainterA).top(), 0);
}

TEST_F(GraphWndOrbitTest, RecordSelectionByTimeAndStepping) {
    const int32_t cell = AddOrbitRecords({0, 20, 40});
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    // Equally near 0 s and 20 s: the earlier, the first in the ascending vector.
    w->SetCursorValue(At(10));
    Idle();
    EXPECT_EQ(RecordTime(), At(0));
    w->SetCursorValue(At(33));
    Idle();
    EXPECT_EQ(RecordTime(), At(40));
    // Down walks on, Up back; both stop at the ends.
    Key(VK_DOWN, w->orbitPainter);
    EXPECT_EQ(RecordTime(), At(40));
    Key(VK_UP, w->orbitPainter);
    EXPECT_EQ(RecordTime(), At(20));
    Key(VK_UP, w->orbitPainter);
    Key(VK_UP, w->orbitPainter);
    EXPECT_EQ(RecordTime(), At(0));
    EXPECT_EQ(w->TakeLevels().back(), 2);
}

TEST_F(GraphWndOrbitTest, OtherCellsFollowBySortKeyAndEmptyFirstCellStillHasRecords) {
    const int32_t first = AddOrbitRecords({0, 60}, QStringLiteral("first"));
    const int32_t second = AddOrbitRecords({5, 50, 100}, QStringLiteral("second"));
    OrbitWnd* w = MakeWindow<OrbitWnd>({first, second}, 4);
    CBuffer_Orbit* buffer = w->GetBuffer();
    ASSERT_EQ(buffer->GetVectorCount(), 2u);
    w->SetCursorValue(At(60));
    Idle();
    CRecOrbit* other = buffer->GetVectors()[1]->GetCurrentRecord();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetTime(), At(50));
    w->SetCursorValue(At(0));
    Idle();
    EXPECT_EQ(buffer->GetVectors()[1]->GetCurrentRecord()->GetTime(), At(5));

    const int32_t empty = AddOrbit(QStringLiteral("empty"))->GetId();
    OrbitWnd* again = MakeWindow<OrbitWnd>({empty, second}, 4);
    EXPECT_TRUE(again->HasData());
    OrbitWnd* none = MakeWindow<OrbitWnd>({empty}, 4);
    EXPECT_FALSE(none->HasData());
    // Without records the menu holds "Close" and "Position".
    EXPECT_EQ(Texts(ContextMenu(none->orbitPainter)),
              QStringList({g_strCommon.Close, g_strPageItems.Position}));
}

TEST_F(GraphWndOrbitTest, TheCurrentViewAgainChangesNothing) {
    const int32_t cell = AddOrbitRecords({0});
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    CGraphPolar* painter = w->orbitPainter;
    Command(GraphWnd_Orbit::ID_VIEW_ORBIT);
    EXPECT_EQ(w->orbitPainter, painter);
    EXPECT_TRUE(w->TakeLevels().empty());
    Command(GraphWnd_Orbit::ID_VIEW_TIME_B);
    EXPECT_EQ(w->GetView(), 2);
    EXPECT_EQ(View()->ViewType, 2);
    EXPECT_EQ(w->orbitPainter, nullptr);
    EXPECT_NE(w->timePainterB, nullptr);
}

// The pictures of the four views: the time line's sample at a computed time, and in the orbit
// the cursor's sample point, each probed where the bound scales put them.
TEST_F(GraphWndOrbitTest, ViewPicturesShowTheRecordWhereTheScalesPutIt) {
    const int32_t cell = AddOrbitRecords({0});
    for (int view : {1, 2, 4, 5}) {
        SCOPED_TRACE(view);
        OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, view);
        Command(GraphWnd_Orbit::ID_CURSOR_SINGLE);
        w->cursor.SetPosition(12.5, true);
        w->TryRequestUpdate(5);
        Idle();
        WindowPicture(QStringLiteral("graphs-orbit-view%1.png").arg(view));
        if (w->timePainterA) {
            // Sample 20 of line A at 10 ms: DC 3 plus 10 cos(2 pi 2 20 / 200).
            const QImage image = PainterPicture(w->timePainterA);
            const double value = 3 + 10 * std::cos(2 * kPi * 2 * 20 / 200.0);
            EXPECT_TRUE(ColourNear(image, PixelOf(*w->timePainterA, 10.0, value), kSignal, 2));
            // The time axis is symmetric about the DC offset.
            EXPECT_DOUBLE_EQ(w->amplitudeScaleA.GetFrom() + w->amplitudeScaleA.GetMax(), 6.0);
        }
        if (w->orbitPainter) {
            std::pair<double, double> point;
            ASSERT_TRUE(w->orbitProvider->GetPointAtTime(12.5, point));
            const QImage image = PainterPicture(w->orbitPainter);
            EXPECT_TRUE(ColourNear(image, PixelOf(*w->orbitPainter, point.first, point.second),
                                   g_GraphStyleSet.clrCursor, 3));
        }
    }
}

// Both axes of the orbit carry the record's unit: it is named at the top of the y axis.
TEST_F(GraphWndOrbitTest, TheOrbitNamesItsUnitAtTheAxis) {
    const int32_t cell = AddOrbitRecords({0});
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    ASSERT_TRUE(w->orbitPainter && w->orbitProvider);
    const QString unit = w->orbitProvider->GetUnitText();
    ASSERT_FALSE(unit.isEmpty());
    const QImage image = PainterPicture(w->orbitPainter, QStringLiteral("graphs-orbit-axis-unit.png"));
    const QRect ink = painter_test::YCaptionInk(image, w->orbitPainter->GetArea().GetGraphRect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.width(), painter_test::AxisTextWidth(unit), 4);
}

} // namespace
