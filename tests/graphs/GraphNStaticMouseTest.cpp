// The N-trend painter's mouse: sequences of presses, moves, releases and wheel notches on the
// painter over the series of static cells in a real file, each with the update levels it asks
// its window for and what it changed.
#include "GraphNStaticTestSupport.h"

#include "graphs/common/MouseZoom.h"

#include <algorithm>
#include <functional>

using namespace nstatic_test;

namespace {

// Plays scripted mouse sequences on an N-trend painter and compares the update levels its window
// recorded with an expected list. For every case Prepare builds series, painter, cursor and label
// afresh and clears the records, then the case's setup adjusts them, and a Before keeps the spans
// and the label position. The steps are then sent as Qt events, their positions worked out as they
// are played, because they depend on the layout and scales of that moment. After the checks the
// painter is removed from its owner, while the owner and the stored cells are used again by the
// next case.
class NStaticMouseTest : public NStaticTest {
public:
    using NStaticTest::At;
    using NStaticTest::m_Painter;
    using NStaticTest::m_X;
    using NStaticTest::Owner;

    // A velocity series A (active), a temperature series B and a second velocity series C.
    void Prepare() {
        // The owner outlives the painters of the cases, so a multiRecord set by one case has to be
        // taken back here.
        m_Harness.GetOwnerWindow()->multiRecord = false;
        // The values go into the file once; later cases make new series over the same cells.
        if (!m_Cells.empty()) {
            MakeSeries(m_Cells, 0);
        } else {
            // Eleven records a minute apart run from 0 to 600 s, just the time range given to
            // MakePainter. The velocities go from 1 to 6 and the temperatures from 20 to 70,
            // inside the ranges set below.
            std::vector<Value> v, t;
            for (int i = 0; i < 11; ++i) {
                v.push_back({i * 60.0, 1.0 + 0.5 * i});
                t.push_back({i * 60.0, 20.0 + 5 * i});
            }
            m_Cells = {AddValues(QStringLiteral("A"), k220::UnitMmPerS, v),
                       AddValues(QStringLiteral("B"), k220::UnitCelsius, t),
                       AddValues(QStringLiteral("C"), k220::UnitMmPerS, v)};
            MakeSeries(m_Cells, 0);
        }
        // Cases zoom and pan these scales, so they are dropped and set again before the next
        // painter is made.
        m_Units.RemoveAll();
        SetRange(m_Series[0], 0, 8);
        // Two ranges are enough for three series, because scales are kept per unit and C has the
        // unit of A.
        SetRange(m_Series[1], 0, 100);
        MakePainter(0, 600);
        // A new cursor for each case keeps the mode and position of one case out of the next. The
        // fixture owns it; the painter is handed a plain pointer.
        m_Cursor = std::make_unique<CCursorStatPolar>();
        m_Painter->SetCursor(m_Cursor.get());
        m_Label = std::make_unique<CMovableLabel>();
        // The 120 s and 6 given here are repeated in LabelCentre, so the two places must change
        // together.
        m_Label->Setup(QStringLiteral("Mark"), QStringLiteral("Label"), At(120), 6, At(60), 1.5,
                       CMovableLabel::kShowAll, CMovableLabel::kUserLabel, 0);
        Owner()->movables = {m_Label.get()};
        DrawAll();
        // Drawing comes first, since PixelAt needs the transforms that a drawing makes. Clearing
        // afterwards leaves the levels of the sequence alone in the record.
        Owner()->ClearRecords();
    }
    QPoint PlotCentre() const { return m_Painter->GetArea().GetGraphRect().center(); }
    QPoint XBand() const { return m_Painter->GetArea().GetAxisXRect().center(); }
    QPoint YColumn(int i) const { return m_Painter->GetArea().GetAxisRect(i, false).center(); }
    // Takes the pixel of the label's first position as the top left corner of its box and adds
    // half the box size. The 120 s and 6 are fixed, so the answer doesn't follow a label that has
    // been dragged: a release at nearLabel lands where the move before it ended.
    QPoint LabelCentre() {
        const QPoint corner = PixelAt(m_Series[0], 120, 6);
        return corner + QPoint(m_Label->m_BoxWidth / 2, m_Label->m_BoxHeight / 2);
    }
    double XSpan() const { return m_X.to - m_X.from; }
    // Measures the scale of the active series, so spans taken before and after a change of the
    // active unit can't be compared.
    double YSpan() { return m_Painter->GetActiveYScale()->to - m_Painter->GetActiveYScale()->from; }

    std::vector<CDataCell*> m_Cells;
    std::unique_ptr<CCursorStatPolar> m_Cursor;
    std::unique_ptr<CMovableLabel> m_Label;
};

using Where = std::function<QPoint(NStaticMouseTest&)>;

// One mouse action of a sequence. The last field is the holding time in milliseconds for a Release
// and the angle delta for a Wheel; the other kinds don't read it.
struct Step {
    enum Kind { Hover, Press, Move, Release, Wheel } kind;
    Where at;
    Qt::KeyboardModifiers keys = {};
    Qt::MouseButton button = Qt::LeftButton;
    int heldMsOrDelta = 0;
};

Step NStaticMouseHover(Where at) {
    return {Step::Hover, std::move(at)};
}
Step NStaticMousePress(Where at, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
    return {Step::Press, std::move(at), keys, button};
}
Step Move(Where at, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
    return {Step::Move, std::move(at), keys, button};
}
Step NStaticMouseRelease(Where at, int heldMs, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton) {
    return {Step::Release, std::move(at), keys, button, heldMs};
}
// Qt reports 120 units for a usual wheel notch, so a delta of 60 is half a notch.
Step Wheel(Where at, int delta) {
    return {Step::Wheel, std::move(at), {}, Qt::NoButton, delta};
}

// What the fixture saw before the sequence, for the checks after it.
struct Before {
    double xSpan = 0;
    double ySpan = 0;
    double xFrom = 0;
    double labelX = 0;
};

// One row of the table. The setup may be null and runs after Prepare; levels is the full list in
// order, so an additional or missing request fails the case.
struct Case {
    const char* name;
    std::function<void(NStaticMouseTest&)> setup;
    std::vector<Step> steps;
    std::vector<int> levels;
    std::function<void(NStaticMouseTest&, const Before&)> check;
};

} // namespace

TEST_F(NStaticMouseTest, PressMoveReleaseAndWheelSequences) {
    const Where label = [](NStaticMouseTest& t) { return t.LabelCentre(); };
    const Where nearLabel = [](NStaticMouseTest& t) { return t.LabelCentre() + QPoint(60, 40); };
    const Where plot = [](NStaticMouseTest& t) { return t.PlotCentre(); };
    const Where plotRight = [](NStaticMouseTest& t) { return t.PlotCentre() + QPoint(50, 0); };
    // Shifted in both directions, so that a drag from the plot's centre spans a rectangle with a
    // width and a height and can zoom both ranges.
    const Where plotFar = [](NStaticMouseTest& t) { return t.PlotCentre() + QPoint(120, 60); };
    const Where xBand = [](NStaticMouseTest& t) { return t.XBand(); };
    // Column 0 belongs to the active unit, velocity at the start, and column 1 to temperature.
    const Where otherAxis = [](NStaticMouseTest& t) { return t.YColumn(1); };
    const Where activeAxis = [](NStaticMouseTest& t) { return t.YColumn(0); };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Case cases[] = {
        {"ctrl drag over a label starts a drag rectangle, the label stays",
         nullptr,
         {NStaticMouseHover(label), NStaticMousePress(label, ctrl), Move(nearLabel, ctrl)},
         {5, 5},
         [](NStaticMouseTest& t, const Before& b) {
             // The sequence ends with the button still down, so the rectangle has to exist when
             // the check runs.
             EXPECT_TRUE(IsDragRectangleSet(&t.m_Painter->GetDragRect()));
             EXPECT_EQ(t.m_Label->m_TextX, b.labelX);
         }},
        {"a drag of a label moves it, the window reloads",
         nullptr,
         {NStaticMouseHover(label), NStaticMousePress(label), Move(nearLabel), NStaticMouseRelease(nearLabel, 500)},
         {5, 5, 2},
         [](NStaticMouseTest& t, const Before& b) {
             EXPECT_FALSE(IsDragRectangleSet(&t.m_Painter->GetDragRect()));
             // Moving 60 pixels to the right means a later time, hence a greater text position.
             EXPECT_GT(t.m_Label->m_TextX, b.labelX);
         }},
        {"a short click on a label cancels its press",
         nullptr,
         {NStaticMouseHover(label), NStaticMousePress(label), NStaticMouseRelease(label, 50)},
         {5, 5},
         [](NStaticMouseTest& t, const Before& b) { EXPECT_EQ(t.m_Label->m_TextX, b.labelX); }},
        {"a click on the other unit's axis makes its first series active",
         nullptr,
         {NStaticMousePress(otherAxis), NStaticMouseRelease(otherAxis, 50)},
         {2},
         [](NStaticMouseTest& t, const Before&) { EXPECT_EQ(t.m_Painter->GetActiveIndex(), 1); }},
        {"a click on the active axis keeps the series",
         nullptr,
         {NStaticMousePress(activeAxis), NStaticMouseRelease(activeAxis, 50)},
         {5},
         [](NStaticMouseTest& t, const Before&) { EXPECT_EQ(t.m_Painter->GetActiveIndex(), 0); }},
        {"cursor mode 0 and a click in the plot start a drag rectangle",
         [](NStaticMouseTest& t) { t.m_Cursor->SetMode(0); },
         {NStaticMousePress(plot)},
         {},
         [](NStaticMouseTest& t, const Before&) {
             // Again there is no release: the rectangle is there from the press on, and the cursor
             // has not taken the hit.
             EXPECT_TRUE(IsDragRectangleSet(&t.m_Painter->GetDragRect()));
             EXPECT_EQ(t.m_Cursor->GetHitState(), 0);
         }},
        {"a drag in the plot zooms both ranges",
         [](NStaticMouseTest& t) { t.m_Cursor->SetMode(0); },
         {NStaticMousePress(plot), Move(plotFar), NStaticMouseRelease(plotFar, 500)},
         {5, 4},
         [](NStaticMouseTest& t, const Before& b) {
             EXPECT_LT(t.XSpan(), b.xSpan);
             EXPECT_LT(t.YSpan(), b.ySpan);
         }},
        {"cursor mode 1 and a click put the cursor on the nearest record",
         [](NStaticMouseTest& t) { t.m_Cursor->SetMode(1); },
         {NStaticMousePress(plotRight), NStaticMouseRelease(plotRight, 50)},
         {5},
         [](NStaticMouseTest& t, const Before&) {
             // Positions are in milliseconds and the records lie 60 s apart. The plot's centre is
             // at 300 s and the click 50 pixels right of it, so the nearest record must be a
             // multiple of 60 beyond 300, that is 360 s or later.
             const double seconds = (t.m_Cursor->GetPosition() - NStaticMouseTest::At(0)) / 1000.0;
             EXPECT_NEAR(std::fmod(seconds, 60.0), 0.0, 1e-6);
             EXPECT_GT(seconds, 300.0);
             EXPECT_EQ(t.Owner()->cursorReleases.load(), 1);
             EXPECT_FALSE(IsDragRectangleSet(&t.m_Painter->GetDragRect()));
         }},
        {"the middle button pans both ranges",
         nullptr,
         {NStaticMousePress(plot, {}, Qt::MiddleButton), Move(plotRight, {}, Qt::MiddleButton),
          NStaticMouseRelease(plotRight, 500, {}, Qt::MiddleButton)},
         {4},
         [](NStaticMouseTest& t, const Before& b) {
             // Panning shifts both ends, so the span may differ by rounding alone. Dragging to the
             // right brings earlier times into view, which lowers the start.
             EXPECT_NEAR(t.XSpan(), b.xSpan, 1e-6 * b.xSpan);
             EXPECT_LT(t.m_X.from, b.xFrom);
         }},
        {"a wheel notch in the plot zooms both ranges",
         nullptr,
         {Wheel(plot, 120)},
         {4},
         [](NStaticMouseTest& t, const Before& b) {
             EXPECT_NE(t.XSpan(), b.xSpan);
             EXPECT_NE(t.YSpan(), b.ySpan);
         }},
        {"a wheel notch in the x band zooms time only",
         nullptr,
         {Wheel(xBand, 120)},
         {4},
         [](NStaticMouseTest& t, const Before& b) {
             EXPECT_NE(t.XSpan(), b.xSpan);
             // Compared exactly, since a notch over the x band must not touch the y scale at all.
             EXPECT_EQ(t.YSpan(), b.ySpan);
         }},
        {"a wheel notch in the y band zooms the active unit only",
         nullptr,
         {Wheel(activeAxis, -120)},
         {4},
         [](NStaticMouseTest& t, const Before& b) {
             EXPECT_EQ(t.XSpan(), b.xSpan);
             EXPECT_NE(t.YSpan(), b.ySpan);
         }},
        {"half a notch zooms by nothing but still asks for a drawing",
         nullptr,
         {Wheel(plot, 60)},
         {4},
         [](NStaticMouseTest& t, const Before& b) {
             // The spans must stay exactly as they were, yet level 4 is still expected in the
             // record.
             EXPECT_EQ(t.XSpan(), b.xSpan);
             EXPECT_EQ(t.YSpan(), b.ySpan);
         }},
        {"a press in a window of one painter per record selects the painter",
         [](NStaticMouseTest& t) {
             t.Owner()->multiRecord = true;
             t.m_Cursor->SetMode(0);
         },
         {NStaticMousePress(plot), NStaticMouseRelease(plot, 50)},
         {5, 5},
         [](NStaticMouseTest& t, const Before&) {
             EXPECT_EQ(t.Owner()->selected, t.m_Painter);
             EXPECT_EQ(t.Owner()->cursorBarUpdates, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        if (c.setup)
            c.setup(*this);
        // Taken after the setup, so that the checks measure what the sequence did and not what the
        // setup changed.
        Before before{XSpan(), YSpan(), m_X.from, m_Label->m_TextX};
        for (const Step& s : c.steps) {
            const QPoint p = s.at(*this);
            switch (s.kind) {
            case Step::Hover:
                m_Harness.Move(m_Painter, p, Qt::NoButton);
                break;
            case Step::Press:
                QTest::mousePress(m_Painter, s.button, s.keys, p);
                break;
            case Step::Move:
                m_Harness.Move(m_Painter, p, s.button, s.keys);
                break;
            case Step::Release:
                // The time goes by between press and release; by it the painter tells a 50 ms
                // click from a 500 ms drag.
                painter_test::AdvanceTicks(uint64_t(s.heldMsOrDelta));
                QTest::mouseRelease(m_Painter, s.button, s.keys, p);
                break;
            case Step::Wheel: {
                // The empty point is the pixel delta and the next one the angle delta, with the
                // wheel's turn in its y part. sendEvent returns after the painter has handled the
                // event, so the levels can be read straight away.
                QWheelEvent event(QPointF(p), m_Painter->mapToGlobal(QPointF(p)), QPoint(),
                                  QPoint(0, s.heldMsOrDelta), Qt::NoButton, {}, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(m_Painter, &event);
                break;
            }
            }
        }
        EXPECT_EQ(Owner()->Levels(), c.levels);
        if (c.check)
            c.check(*this, before);
        // Let go of a press the sequence left open.
        ClearDragRectangle(&m_Painter->GetDragRect());
        m_Painter->DestroyWindow();
        auto& painters = Owner()->painters;
        // The owner's list holds plain pointers, so the painter has to leave it before it is
        // deleted.
        painters.erase(std::remove(painters.begin(), painters.end(), m_Painter), painters.end());
        delete m_Painter;
        m_Painter = nullptr;
    }
}
