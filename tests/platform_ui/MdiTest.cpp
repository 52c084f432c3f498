// The MDI bases: children in z-order with the active one on top, and the placement of a
// child with the normal rectangle it keeps itself.
#include "platform/ui/Mdi.h"
#include "platform/ui/MdiArrange.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace platform::ui;

namespace {

// Two children are added and shown in a fixed order, giving the placement and z-order tests a
// known start. The tests wait for the frame to be exposed before they touch activation or
// geometry. A child added later is the third, which the default rectangle test counts on when it
// asks for index 2.
struct MdiTestFrame {
    MdiFrame frame;
    MdiChild* first = new MdiChild;
    MdiChild* second = new MdiChild;

    MdiTestFrame() {
        frame.resize(800, 600);
        frame.AddChild(first);
        frame.AddChild(second);
        first->setWidget(new QWidget);
        second->setWidget(new QWidget);
        frame.show();
        first->show();
        second->show();
    }
};

} // namespace

TEST(MdiTest, ChildrenInZOrderFollowActivation) {
    MdiTestFrame f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    // Created after the frame is exposed, the spy leaves out activations delivered during the
    // set-up. The checks read only the last signal and not the count, so signals in between do no
    // harm.
    QSignalSpy activated(&f.frame, &MdiFrame::activeChildChanged);
    f.frame.MdiActivate(f.first);
    EXPECT_EQ(f.frame.MDIGetActive(), f.first);
    EXPECT_EQ(f.frame.GetChildrenInZOrder(), (QList<MdiChild*>{f.first, f.second}));
    ASSERT_FALSE(activated.isEmpty());
    EXPECT_EQ(activated.last().at(0).value<MdiChild*>(), f.first);

    f.frame.MdiActivate(f.second);
    EXPECT_EQ(f.frame.GetChildrenInZOrder(), (QList<MdiChild*>{f.second, f.first}));
    EXPECT_EQ(activated.last().at(0).value<MdiChild*>(), f.second);
}

TEST(MdiTest, PlacementRoundTripsAndKeepsTheNormalRectWhileMaximised) {
    MdiTestFrame f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    MdiChild* child = f.first;
    const QRect normal(20, 30, 300, 200);
    child->setGeometry(normal);

    WINDOWPLACEMENT placement;
    ASSERT_TRUE(child->GetWindowPlacement(placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWNORMAL);
    // RECT holds edges with right and bottom exclusive, while QRect holds a size: (20, 30, 300,
    // 200) corresponds to the edges 20, 30, 320, 230.
    EXPECT_EQ(placement.rcNormalPosition, RECT::FromQRect(normal));

    child->showMaximized();
    ASSERT_TRUE(child->isMaximized());
    // If maximising had left the geometry equal to the normal rectangle, a placement that just
    // reported the current geometry would pass the next check.
    ASSERT_NE(child->geometry(), normal);
    ASSERT_TRUE(child->GetWindowPlacement(placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(placement.rcNormalPosition, RECT::FromQRect(normal)) << "kept while maximised";

    // The child goes from maximised to minimised without being restored, so the normal rectangle
    // has to survive two changes of state.
    child->showMinimized();
    EXPECT_TRUE(child->IsIconic());
    ASSERT_TRUE(child->GetWindowPlacement(placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWMINIMIZED);
    EXPECT_EQ(placement.rcNormalPosition, RECT::FromQRect(normal));

    // Put onto the other child: the same state and normal rectangle.
    WINDOWPLACEMENT maximised;
    maximised.showCmd = SW_SHOWMAXIMIZED;
    // In QRect terms this is 200 by 140 at (40, 50). The child goes straight to maximised and
    // never shows this rectangle first, so it must be remembered for the showNormal() below.
    maximised.rcNormalPosition = {40, 50, 240, 190};
    ASSERT_TRUE(f.second->SetWindowPlacement(maximised));
    EXPECT_TRUE(f.second->isMaximized());
    WINDOWPLACEMENT back;
    ASSERT_TRUE(f.second->GetWindowPlacement(back));
    EXPECT_EQ(back.showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(back.rcNormalPosition, maximised.rcNormalPosition);

    f.second->showNormal();
    EXPECT_EQ(f.second->geometry(), maximised.rcNormalPosition.ToQRect())
        << "restored to its normal rectangle";

    // The child is still minimised here, so setting the placement must both restore it and move
    // it: the edges 10, 10, 110, 90 come out as 100 by 80.
    WINDOWPLACEMENT normalAgain;
    normalAgain.showCmd = SW_SHOWNORMAL;
    normalAgain.rcNormalPosition = {10, 10, 110, 90};
    ASSERT_TRUE(child->SetWindowPlacement(normalAgain));
    EXPECT_FALSE(child->IsIconic());
    EXPECT_EQ(child->geometry(), QRect(10, 10, 100, 80));
}

// A child added without a size, as a window made maximised is, takes a new child's default
// rectangle, which restoring it shows instead of a sliver; one sized before keeps its size.
TEST(MdiTest, AChildAddedWithoutASizeRestoresToTheDefaultRectangle) {
    MdiTestFrame f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    const QSize viewport = f.frame.GetMdiArea()->viewport()->size();

    auto* maximised = new MdiChild;
    maximised->setWidget(new QWidget);
    // Nothing has sized the child before this call. The two from the fixture come before it, hence
    // index 2 in the expected rectangle.
    f.frame.AddChild(maximised);
    maximised->showMaximized();
    ASSERT_TRUE(maximised->isMaximized());
    maximised->showNormal();
    const int step = maximised->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, maximised);
    EXPECT_EQ(maximised->geometry(), MdiDefaultChildRect(viewport, 2, step)) << "two children before it";
    // The steps take at most a third of the viewport's height, so at least two thirds remain. This
    // holds without relying on the exact rectangle above.
    EXPECT_GT(maximised->height(), viewport.height() / 2);

    auto* sized = new MdiChild;
    sized->setWidget(new QWidget);
    // The size must be set before AddChild, as that is what sets this child apart from the one
    // above.
    sized->resize(240, 160);
    f.frame.AddChild(sized);
    sized->show();
    EXPECT_EQ(sized->size(), QSize(240, 160));
}
