// The MDI child frame base: the placement it saves and puts back, its kind, and content
// without a frame edge of its own.
#include "controls/ChildFrame.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextEdit>

using namespace platform::ui;

namespace {

// Checks an MDI child's saved placement, its window kind and the frame shape of its content. The
// placement and content tests share ChildFrameFrame, one child in a shown main frame; this class
// exists to override the kind.
class CInstrumentFrame : public CMyChildFrame {
public:
    int GetWindowKind() const override { return kInstrumentWindow; }
};

// The main frame is large enough to hold the rectangles the tests set, such as 300 by 200 at 20,
// 30.
struct ChildFrameFrame {
    MdiFrame frame;
    CMyChildFrame* child = new CMyChildFrame;

    ChildFrameFrame() {
        frame.resize(800, 600);
        frame.AddChild(child);
        child->setWidget(new QWidget);
        frame.show();
        child->show();
    }
};

} // namespace

TEST(ChildFrameTest, RestoringWithoutASavedPlacementDoesNothing) {
    ChildFrameFrame f;
    // Waits for the window to show, so that its first layout does not disturb the geometry set
    // next.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    const QRect normal(20, 30, 300, 200);
    f.child->setGeometry(normal);
    f.child->RestorePlacement();
    EXPECT_EQ(f.child->geometry(), normal);
    EXPECT_FALSE(f.child->isMaximized());

    f.child->showMaximized();
    const QRect maximised = f.child->geometry();
    f.child->RestoreWindowPlacement();
    EXPECT_TRUE(f.child->isMaximized()) << "nothing was saved to go back to";
    EXPECT_EQ(f.child->geometry(), maximised);
}

TEST(ChildFrameTest, SavedPlacementComesBackAfterTheFrameRearranged) {
    ChildFrameFrame f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    const QRect normal(20, 30, 300, 200);
    f.child->setGeometry(normal);
    f.child->SavePlacement();

    // What a tiling or cascading of the main frame does.
    f.child->setGeometry(0, 0, 400, 300);
    f.child->RestorePlacement();
    EXPECT_EQ(f.child->geometry(), normal);

    // A maximised frame comes back maximised, with its normal rectangle kept.
    f.child->showMaximized();
    f.child->SaveWindowPlacement();
    f.child->showNormal();
    // Changed after the save, so that the last check passes only if the saved rectangle came back.
    f.child->setGeometry(50, 60, 100, 100);
    f.child->RestoreWindowPlacement();
    EXPECT_TRUE(f.child->isMaximized());
    f.child->showNormal();
    EXPECT_EQ(f.child->geometry(), normal);
}

TEST(ChildFrameTest, KindIsPlainUnlessADerivedFrameSaysOtherwise) {
    CMyChildFrame plain;
    CInstrumentFrame instrument;
    // Asked through the base, as a caller that knows no derived frame would.
    const CMyChildFrame& asBase = instrument;
    EXPECT_EQ(plain.GetWindowKind(), 0);
    EXPECT_EQ(asBase.GetWindowKind(), 2);
}

TEST(ChildFrameTest, ContentHasNoFrameEdge) {
    ChildFrameFrame f;
    auto* edit = new QTextEdit;
    // Proves that the edit starts with an edge; otherwise the final check could pass with nothing
    // done.
    ASSERT_NE(edit->frameShape(), QFrame::NoFrame);
    f.child->setWidget(edit);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    // Allows time for a change made after setWidget has returned.
    EXPECT_EQ_WITHIN_MS(5000, edit->frameShape(), QFrame::NoFrame);
}
