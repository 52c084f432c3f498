// The movable protocol of the base class: the hover answer, finding by type, the cursor kind
// under a real button press, press and cancel, and the cursor shapes of the kinds.
#include "graphs/base/Movable.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// A movable whose hit answer and type the test sets.
class StubMovable : public IMovable {
public:
    int type = 0;
    int hit = 0;
    int GetType() const override { return type; }
    int HitTest(const ITransform*, const ITransform*, const RECT*, POINT) override { return hit; }
};

TEST(Movable, UpdateHitAnswersAChangeAndLeavesTheHitStateToThePainter) {
    StubMovable movable;
    // The -5 is a value the stub never answers, so the 0 read back proves that the out parameter
    // is written even when the answer is "no change".
    int newHit = -5;
    EXPECT_EQ(movable.UpdateHit(nullptr, nullptr, nullptr, {}, &newHit), 0);
    EXPECT_EQ(newHit, 0);
    movable.hit = 1;
    EXPECT_EQ(movable.UpdateHit(nullptr, nullptr, nullptr, {}, &newHit), 1);
    EXPECT_EQ(newHit, 1);
    // The stored state is still 0, so the same hit would count as a change again until the caller
    // hands it to SetHitState.
    EXPECT_EQ(movable.GetHitState(), 0);
    movable.SetHitState(newHit);
    newHit = -5;
    // Stored state and hit are now both 1, so the answer is 0, yet newHit is filled again.
    EXPECT_EQ(movable.UpdateHit(nullptr, nullptr, nullptr, {}, &newHit), 0);
    EXPECT_EQ(newHit, 1);
    EXPECT_EQ(movable.GetHitState(), 1);
}

TEST(Movable, FindByTypeTakesTheFirstMatchWithinTheCodes) {
    StubMovable zero, legend, second, beyond, negative;
    legend.type = second.type = kMovableLegend;
    beyond.type = 16;
    negative.type = -1;
    // The leading null makes the search step over empty entries, and two movables of the legend
    // type show that the earlier one wins.
    const std::vector<IMovable*> list{nullptr, &zero, &legend, &second, &beyond, &negative};
    EXPECT_EQ(FindMovableByType(list, kMovableLegend), &legend);
    // The list holds a movable of exactly each of these types, so a null answer means the code
    // itself is refused, not that no entry matches.
    for (int code : {0, 16, -1})
        EXPECT_EQ(FindMovableByType(list, code), nullptr) << code;
    EXPECT_EQ(FindMovableByType(list, kMovableLabel), nullptr);
    EXPECT_EQ(FindMovableByType({}, kMovableLegend), nullptr);
}

TEST(Movable, BaseCursorIsTheOpenHandAndClosedWhileTheLeftButtonIsDown) {
    IMovable movable;
    // The movable gets only nulls and never sees this widget. It is shown so that a real press
    // changes the application's button state, which the cursor answer follows.
    QWidget widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_EQ(movable.GetMouseCursorKind(nullptr, nullptr, nullptr, {}), kCursorOpenHand);
    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(IsLeftButtonDown());
    EXPECT_EQ(movable.GetMouseCursorKind(nullptr, nullptr, nullptr, {}), kCursorClosedHand);
    // The release also keeps the button from staying down for tests that run later in the same
    // process.
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(movable.GetMouseCursorKind(nullptr, nullptr, nullptr, {}), kCursorOpenHand);
}

// Grabs part 4 on every press, to see the press clear it first and then set it.
class GrabbingMovable : public IMovable {
public:
    void OnPress(const ITransform*, const ITransform*, const RECT*, POINT) override { m_dragState = 4; }
};

TEST(Movable, PressSetsPressedAndTheClassesGrabAndCancelClearsBoth) {
    IMovable base;
    // The base class grabs no part, so the pressed flag is set while the drag state stays 0.
    base.Press(nullptr, nullptr, nullptr, {});
    EXPECT_EQ(base.IsPressed(), 1);
    EXPECT_EQ(base.GetDragState(), 0);
    EXPECT_EQ(base.GetType(), kMovableBase);
    EXPECT_EQ(base.DragTo(nullptr, nullptr, nullptr, {}), 0);

    GrabbingMovable grabbing;
    grabbing.Press(nullptr, nullptr, nullptr, {});
    EXPECT_EQ(grabbing.IsPressed(), 1);
    EXPECT_EQ(grabbing.GetDragState(), 4);
    grabbing.ResetMouseStateAlt(nullptr);
    EXPECT_EQ(grabbing.IsPressed(), 0);
    EXPECT_EQ(grabbing.GetDragState(), 0);

    // Pressing again makes both fields non-zero, so that the second reset has something to clear.
    grabbing.Press(nullptr, nullptr, nullptr, {});
    grabbing.ResetMouseState(nullptr);
    EXPECT_EQ(grabbing.IsPressed(), 0);
    EXPECT_EQ(grabbing.GetDragState(), 0);
}

TEST(Movable, CursorKindsBecomeQtShapes) {
    // Kinds 1 to 7 have a shape of their own; 0, 8 and -3 lie outside that range and become the
    // arrow.
    const std::pair<int, Qt::CursorShape> table[] = {
        {1, Qt::ArrowCursor},   {2, Qt::OpenHandCursor}, {3, Qt::ClosedHandCursor},   {4, Qt::SizeVerCursor},
        {5, Qt::SizeHorCursor}, {6, Qt::CrossCursor},    {7, Qt::PointingHandCursor}, {0, Qt::ArrowCursor},
        {8, Qt::ArrowCursor},   {-3, Qt::ArrowCursor},
    };
    for (const auto& [kind, shape] : table)
        EXPECT_EQ(CursorShapeOfKind(kind), shape) << kind;
}

} // namespace
