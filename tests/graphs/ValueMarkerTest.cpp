// The value marker and the state box on a real file's alarm states: the marker's hover and
// selection frames (probed), a disabled marker, the widening about its centre when its value
// is edited; the state box's closed look with and without a selection and its list's items.
#include "LimitEditorSupport.h"

#include <QAbstractItemView>

#include <cmath>

using namespace limittest;

namespace {

// Sends synthetic mouse events to a limit marker, or sets the state box directly, then reads
// pixels of a grabbed picture to learn what was drawn. The marker fixture builds an editor over a
// pack with the single value 5 and works on its first marker. The box fixture fills a combo box on
// the same kind of host window from the severity levels. Picture probes use coordinates of the
// grabbed widget, while mouse positions are relative to the widget that receives the event.
class ValueMarker : public LimitEditorTest {
protected:
    void SetUp() override {
        LimitEditorTest::SetUp();
        m_Pack = Pack({5}, {ok, warning});
        m_Editor = std::make_unique<CLimitsTool2>(RECT{10, 10, 470, 110}, m_Pack.get(), m_Db.get(), &host);
        marker = m_Editor->GetMarkers()[0];
    }
    // The middle of the frame's top edge, in the editor's picture.
    QColor FrameTop() {
        const QImage picture = Grab(m_Editor.get());
        return picture.pixelColor(marker->x() + marker->width() / 2, marker->y());
    }
    // Relative to the marker itself, four pixels below its top edge.
    QPoint OnText() const { return {marker->width() / 2, 4}; }
    // Host coordinates: y 150 is 40 pixels below the editor, whose rectangle ends at 110, so the
    // pointer leaves the marker and the editor alike.
    void MoveAway() { QTest::mouseMove(&host, QPoint(470, 150)); }

    // Declared before the editor, which holds a plain pointer to the pack: members are destroyed
    // in reverse order, so the editor goes first.
    std::unique_ptr<LimitsPack> m_Pack;
    std::unique_ptr<CLimitsTool2> m_Editor;
    CPositionEdit* marker = nullptr;
};

TEST_F(ValueMarker, HoverShowsTheHoverFrameAndClicksToggleTheAccentFrame) {
    const GuiDrawSet& set = GetGuiDrawSet();
    const QColor background = m_Editor->GetBackground();
    ASSERT_TRUE(SameRgb(FrameTop(), background));

    QTest::mouseMove(marker, OnText());
    EXPECT_TRUE(marker->IsHovered());
    EXPECT_TRUE(SameRgb(FrameTop(), set.penHover.color()));

    QTest::mouseClick(marker, Qt::LeftButton, {}, OnText());
    EXPECT_TRUE(marker->IsSelected());
    EXPECT_TRUE(SameRgb(FrameTop(), set.penAccent.color()));
    SaveEditorPicture(m_Editor.get(), QStringLiteral("PositionEdit"));

    // The pointer is still on the marker, so dropping the selection brings back the hover frame
    // and not the background.
    QTest::mouseClick(marker, Qt::LeftButton, {}, OnText());
    EXPECT_FALSE(marker->IsSelected());
    EXPECT_TRUE(SameRgb(FrameTop(), set.penHover.color()));

    MoveAway();
    EXPECT_FALSE(marker->IsHovered());
    EXPECT_TRUE(SameRgb(FrameTop(), background));
}

TEST_F(ValueMarker, ADisabledMarkerNeitherReactsNorShowsAMenu) {
    m_Editor->setEnabled(false);
    bool menuShown = false;
    QPointer<QTimer> poll = controlstest::WhenPopupMenu([&menuShown](QMenu* menu) {
        menuShown = true;
        menu->close();
    });
    QTest::mouseMove(marker, OnText());
    QTest::mouseClick(marker, Qt::LeftButton, {}, OnText());
    QTest::mouseClick(marker, Qt::RightButton, {}, OnText());
    // Runs the event loop so the poll can see a menu that opens late; without it a false flag
    // would prove little.
    QTest::qWait(30);
    // The timer's callback refers to a local flag, so it must be gone before the test returns. If
    // it has already deleted itself, the QPointer is null and the delete does nothing.
    delete poll.data();
    EXPECT_FALSE(menuShown);
    EXPECT_FALSE(marker->IsSelected());
    EXPECT_FALSE(marker->IsHovered());
    EXPECT_TRUE(SameRgb(FrameTop(), m_Editor->GetBackground()));
    // The triangle in the disabled text colour.
    const QImage picture = Grab(m_Editor.get());
    const platform::ui::POINT tip = marker->GetAnchor();
    EXPECT_TRUE(SameRgb(picture.pixelColor(tip.x - 1, tip.y - 3), GetGuiDrawSet().clrTextDisabled));
}

TEST_F(ValueMarker, EditingToALongerValueWidensItAboutItsCentre) {
    const QRect before = marker->geometry();
    // The answer is set up before the double click, which is what brings up the value dialog.
    AnswerValueDialog(QStringLiteral("12.5"));
    QTest::mouseDClick(marker, Qt::LeftButton, {}, OnText());
    EXPECT_EQ(marker->GetText(), QStringLiteral("12.5"));
    EXPECT_FALSE(marker->IsSelected());
    const QRect after = marker->geometry();
    EXPECT_GT(after.width(), before.width());
    EXPECT_EQ(after.height(), before.height());
    // Growing from 20 to 27 pixels at x 100 moves the left edge by lround(3.5) = 4, to 96. The
    // doubled centres are then 219 and 220, hence the tolerance of one below.
    EXPECT_EQ(after.x(), before.x() - int(std::lround((after.width() - before.width()) / 2.0)));
    EXPECT_LE(std::abs(2 * after.x() + after.width() - (2 * before.x() + before.width())), 1);
    EXPECT_EQ(host.notices, (std::vector<uint32_t>{WM_LIMTOOL_CHANGED}));
    // The anchor is where it was: the next layout keeps the marker there.
    m_Editor->LayOut();
    EXPECT_EQ(marker->geometry().bottom() + 1, before.bottom() + 1);
    EXPECT_LE(std::abs(marker->geometry().center().x() - after.center().x()), 1);
}

class StateBox : public LimitEditorTest {
protected:
    void SetUp() override {
        LimitEditorTest::SetUp();
        box = new CColorCombo_v2(QColor(0xEF, 0xEF, 0xEF));
        box->CreateBox(&host, RECT{10, 10, 160, 34});
        // Entries keep the order of the levels, so row i shows levels[i]; the list test relies on
        // this for row 1.
        for (const SeverityRec& level : levels)
            box->AddEntry(level.Name, COLORREF(level.Color), level.Id);
    }
    void TearDown() override {
        // Deleted before the base fixture cleans up; a QWidget takes itself off its parent when
        // destroyed, so the host does not delete it again.
        delete box;
        LimitEditorTest::TearDown();
    }
    CColorCombo_v2* box = nullptr;
};

TEST_F(StateBox, WithoutASelectionOnlyTheBackgroundShows) {
    // QComboBox selects the first item added to an empty box, so the state without a selection has
    // to be set explicitly.
    box->setCurrentIndex(-1);
    int id = 0;
    EXPECT_FALSE(box->GetSelectedId(id));
    const QImage picture = Grab(box);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_TRUE(SameRgb(picture.pixelColor(x, y), box->GetBackground())) << x << "," << y;
}

TEST_F(StateBox, TheChosenStateShowsInItsColourWithinTheFrames) {
    const GuiDrawSet& set = GetGuiDrawSet();
    ASSERT_TRUE(box->SelectId(levels[2].Id));
    int id = 0;
    ASSERT_TRUE(box->GetSelectedId(id));
    EXPECT_EQ(id, levels[2].Id);
    const QImage picture = SaveEditorPicture(box, QStringLiteral("ColorCombo_v2"));
    const QColor fill = platform::ui::ColorFromRef(COLORREF(levels[2].Color));
    EXPECT_TRUE(SameRgb(picture.pixelColor(4, 12), fill));
    EXPECT_TRUE(SameRgb(picture.pixelColor(75, 0), set.penAccent.color()));
    EXPECT_TRUE(SameRgb(picture.pixelColor(75, 1), set.penInnerFrame.color()));
    EXPECT_TRUE(SameRgb(picture.pixelColor(0, 0), box->GetBackground()));
    // The state's name centred in the item area, in the text colour.
    EXPECT_TRUE(AnyPixelNear(picture, QRect(40, 6, 60, 12), set.clrText));
    // An unknown id selects the first entry.
    ASSERT_TRUE(box->SelectId(9999));
    // SelectId returns true for the unknown id as well, so the index is what reveals the fallback.
    EXPECT_EQ(box->currentIndex(), 0);

    box->setEnabled(false);
    const QImage disabled = SaveEditorPicture(box, QStringLiteral("ColorCombo_v2Disabled"));
    // The first entry is still selected here, yet its colour gives way to the background.
    EXPECT_TRUE(SameRgb(disabled.pixelColor(4, 12), box->GetBackground()));
    EXPECT_TRUE(SameRgb(disabled.pixelColor(75, 0), set.penDisabledFrame.color()));
}

TEST_F(StateBox, ListItemsAreTheBoxHeightLessSix) {
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    // The box is created 24 pixels high (34 - 10), which gives rows of 18.
    EXPECT_EQ(list->visualRect(list->model()->index(1, 0)).height(), box->height() - 6);
    const QImage popup = SaveEditorPicture(list, QStringLiteral("ColorCombo_v2List"));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    EXPECT_TRUE(SameRgb(popup.pixelColor(second.left() + 4, second.center().y()),
                        platform::ui::ColorFromRef(COLORREF(levels[1].Color))));
    box->hidePopup();
}

} // namespace
