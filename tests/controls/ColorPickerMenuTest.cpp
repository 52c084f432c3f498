// The colour picker filled once with the standard colours, its entries probed where the
// swatch and the name fall, and the popup menus built item by item and driven by keys.
#include "controls/ColorPickerCB.h"
#include "controls/SimpleMenu.h"

#include "ControlsTestSupport.h"
#include "platform/ui/CmdRouter.h"
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

using namespace platform::ui;

namespace {

// Converts a system colour to a QColor, so that it compares directly with what QImage::pixelColor
// returns.
QColor Sys(int index) {
    return ColorFromRef(GetSysColor(index));
}

// One entry drawn into a picture of its own, with aliased text so glyph pixels are exact.
QImage DrawnEntry(const QString& text, COLORREF colour, bool selected, bool disabled) {
    QImage image(200, 20, QImage::Format_RGB32);
    // The grey ground makes untouched pixels visible: a spot later expected in the window colour
    // can match only if DrawEntry painted its background there.
    image.fill(Qt::gray);
    QPainter painter(&image);
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    Dc dc(painter);
    CColorPickerCB::DrawEntry(dc, RECT{0, 0, 200, 20}, text, colour, selected, false, disabled);
    return image;
}

// The leftmost column holding the colour in the rows of the entry, or -1.
int FirstColumnOf(const QImage& image, const QColor& colour, int fromX) {
    for (int x = fromX; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == colour)
                return x;
    return -1;
}

// A picker built with 1 starts empty and numbers its added colours from 0, while one built with 0
// ends up with the 26 standard entries. The same picker goes through ReplaceDialogControl twice,
// and a count still at 26 shows that the second pass added nothing.
TEST(ColorPickerTest, StandardColoursAreAddedOnceAndAFlaggedPickerStaysEmpty) {
    CColorPickerCB own(1);
    EXPECT_EQ(own.count(), 0);
    EXPECT_EQ(own.AddColour("Rust", 0x203040), 0);
    // A COLORREF holds red in its low byte, so 0x80C0E0 is red E0, green C0, blue 80.
    EXPECT_EQ(own.AddColour("Sand", 0x80C0E0), 1);
    EXPECT_EQ(own.GetItemColour(1), 0x80C0E0u);
    EXPECT_EQ(own.itemText(0), "Rust");

    QWidget dialog;
    auto* first = new QComboBox(&dialog);
    auto* second = new QComboBox(&dialog);
    first->setObjectName("1201");
    auto* picker = ReplaceDialogControl(first, new CColorPickerCB(0, &dialog));
    ASSERT_NE(picker, nullptr);
    // Moves the selection off the first entry, so that index 0 after the second replacement shows
    // a reset and not a leftover.
    picker->setCurrentIndex(5);
    ReplaceDialogControl(second, picker);
    EXPECT_EQ(picker->count(), 26);
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(picker->itemText(12), "Fushcia");
    EXPECT_EQ(picker->GetItemColour(1), 15u | (27u << 8) | (75u << 16));
    EXPECT_EQ(picker->itemText(25), "Lime");
}

// Draws the same entry plain, selected and disabled, and probes fixed pixels. With an entry of 200
// by 20 the swatch covers x 2 to 49 and y 2 to 17, and the name begins at 200 / 4 + 2 = 52.
TEST(ColorPickerTest, EntrySwatchAndNameFallWhereTheyAreComputed) {
    const COLORREF teal = 0x808000;
    const QImage plain = DrawnEntry("Teal", teal, false, false);
    // The swatch: 2 pixels in, up to a quarter of the width, framed in black.
    EXPECT_EQ(plain.pixelColor(2, 2), QColor(Qt::black));
    // The last frame pixel: the right edge 200 / 4 = 50 and the bottom edge 20 - 2 = 18 are
    // themselves outside the swatch.
    EXPECT_EQ(plain.pixelColor(49, 17), QColor(Qt::black));
    EXPECT_EQ(plain.pixelColor(20, 10), ColorFromRef(teal));
    EXPECT_EQ(plain.pixelColor(50, 10), Sys(COLOR_WINDOW));
    EXPECT_EQ(plain.pixelColor(1, 1), Sys(COLOR_WINDOW));
    // The name starts right of width / 4 + 2.
    const int textX = FirstColumnOf(plain, Sys(COLOR_WINDOWTEXT), 50);
    // The search began at 50, past the frame. The first glyph may have a little empty space on its
    // left, hence a range of 52 to 56 instead of one exact column.
    EXPECT_GE(textX, 52);
    EXPECT_LE(textX, 56);

    const QImage selected = DrawnEntry("Teal", teal, true, false);
    EXPECT_EQ(selected.pixelColor(60, 1), Sys(COLOR_HIGHLIGHT));
    // Inverting also sets the unused top byte, which the mask clears again: black text 0x000000
    // becomes 0xFFFFFF.
    const QColor inverted = ColorFromRef(~GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF);
    // A colour that is not found gives -1, so this also checks that the selected name is drawn in
    // the inverted text colour at all.
    EXPECT_GE(FirstColumnOf(selected, inverted, 52), 52);
    EXPECT_EQ(selected.pixelColor(20, 10), ColorFromRef(teal));

    const QImage disabled = DrawnEntry("Teal", teal, false, true);
    // A disabled entry loses its own colour: the swatch and the name both take the inactive
    // caption text colour, and no pixel of the normal text colour remains right of the swatch.
    EXPECT_EQ(disabled.pixelColor(20, 10), Sys(COLOR_INACTIVECAPTIONTEXT));
    EXPECT_GE(FirstColumnOf(disabled, Sys(COLOR_INACTIVECAPTIONTEXT), 50), 52);
    EXPECT_EQ(FirstColumnOf(disabled, Sys(COLOR_WINDOWTEXT), 50), -1);
}

TEST(ColorPickerTest, OpenListShowsEachColourInItsSwatch) {
    QWidget dialog;
    dialog.resize(220, 60);
    auto* picker = new CColorPickerCB(0, &dialog);
    picker->setGeometry(10, 10, 200, 24);
    auto* model = qobject_cast<QStandardItemModel*>(picker->model());
    ASSERT_NE(model, nullptr);
    // Disabled before the list opens, so that row 3 is already painted in its disabled look when
    // the picture is taken.
    model->item(3)->setEnabled(false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    picker->showPopup();
    QAbstractItemView* list = picker->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    // Makes row 1 the highlighted row, which the last colour check relies on.
    list->setCurrentIndex(model->index(1, 0));
    controlstest::SaveArtefact(list->window(), "colour_picker_open");
    const QImage grab = list->viewport()->grab().toImage();
    const qreal ratio = grab.devicePixelRatio();
    auto swatchPixel = [&](int row) {
        // visualRect is in logical pixels and the grabbed picture in device pixels, hence the
        // factor: at ratio 2, point (25, 10) is read at (50, 20). An eighth of the width is the
        // middle of a swatch that fills the first quarter.
        const QRect r = list->visualRect(model->index(row, 0));
        return grab.pixelColor(QPoint(r.left() + r.width() / 8, r.center().y()) * ratio);
    };
    EXPECT_EQ(swatchPixel(0), QColor(0, 0, 0));
    EXPECT_EQ(swatchPixel(1), QColor(15, 27, 75));
    EXPECT_EQ(swatchPixel(3), Sys(COLOR_INACTIVECAPTIONTEXT));
    EXPECT_EQ(swatchPixel(8), QColor(0, 0, 255));
    const QRect selectedRow = list->visualRect(model->index(1, 0));
    // Near the right end and just under the top edge, the row shows neither swatch nor name, so
    // the bare highlight is read.
    EXPECT_EQ(grab.pixelColor(QPoint(selectedRow.right() - 3, selectedRow.top() + 1) * ratio),
              Sys(COLOR_HIGHLIGHT));
    picker->hidePopup();
}

// The three ints are passed to AppendItem as they stand; the two bools are what the resulting
// action must report.
struct ItemCase {
    int enabled, withState, checked;
    bool isEnabled, isChecked;
};

// With withState 0 the other two flags are ignored and the item comes out enabled and unchecked,
// as {0, 0, 1} shows. With withState 1 both are taken literally, so {0, 1, 1} is disabled yet
// checked.
TEST(SimpleMenuTest, AppendedItemsFollowTheWithStateRule) {
    const ItemCase cases[] = {
        {0, 0, 0, true, false},  {0, 0, 1, true, false}, {1, 0, 1, true, false},
        {0, 1, 0, false, false}, {1, 1, 1, true, true},  {0, 1, 1, false, true},
    };
    QWidget owner;
    CPopupMenu menu(&owner);
    uint32_t id = 100;
    for (const ItemCase& c : cases)
        EXPECT_TRUE(menu.AppendItem("item", id++, c.enabled, c.withState, c.checked));
    EXPECT_TRUE(menu.AppendSeparator());
    CSubMenu sub(&owner);
    sub.AppendItem("inner", 300);
    EXPECT_TRUE(menu.AppendItem("more", 200, 1, 0, 0, &sub));
    // Six cases, the separator and the sub-menu entry make 8; the item inside the sub-menu is not
    // counted.
    EXPECT_EQ(menu.GetItemCount(), 8);

    const QList<QAction*> actions = menu.GetMenu()->actions();
    ASSERT_EQ(actions.size(), 8);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[int(i)]->isEnabled(), cases[i].isEnabled);
        EXPECT_EQ(actions[int(i)]->isChecked(), cases[i].isChecked);
        EXPECT_EQ(CmdRouter::GetActionCommand(actions[int(i)]), 100 + i);
    }
    EXPECT_TRUE(actions[6]->isSeparator());
    // The entry that opens the sub-menu still carries a command id of its own besides the menu.
    EXPECT_EQ(actions[7]->menu(), sub.GetMenu());
    EXPECT_EQ(CmdRouter::GetActionCommand(actions[7]), 200u);
}

// A window that records the commands it receives.
class CommandOwner : public Wnd<QWidget> {
public:
    std::vector<std::pair<int, int>> commands;

protected:
    bool OnCommand(int id, int code) override {
        commands.emplace_back(id, code);
        return true;
    }
};

// A sub-menu opened by key starts on its first item.
// Presses the keys in the menu that comes up, while TrackAtCursor runs; what it answered.
bool TrackWithKeys(CSimpleMenu& menu, const std::vector<Qt::Key>& keys) {
    controlstest::WhenPopupMenu([keys](QMenu*) {
        for (Qt::Key key : keys) {
            // The active popup is looked up again for each key: once a sub-menu has opened, it is
            // the one that must get the next key.
            QTest::keyClick(QApplication::activePopupWidget(), key);
            QTest::qWait(1);
        }
    });
    return menu.TrackAtCursor();
}

// Waits until the marker command posted after the menu arrives: everything posted before it
// has arrived by then.
void DrainPosted(CommandOwner& owner) {
    PostMsg(owner.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(9999, 0), 0);
    // A failed ASSERT leaves this helper but not the calling test, which then goes on with
    // whatever commands were recorded.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !owner.commands.empty() && owner.commands.back().first == 9999; }));
    // Takes the marker out again, so that the tests compare nothing but the menu's own commands.
    owner.commands.pop_back();
}

TEST(SimpleMenuTest, TrackAtCursorPostsTheChosenCommandToTheOwner) {
    CommandOwner owner;
    ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 100, 100}, 0, 0));
    CPopupMenu menu(&owner);
    CSubMenu sub(&owner);
    sub.AppendItem("Inner one", 310);
    sub.AppendItem("Inner two", 311);
    menu.AppendItem("First", 101);
    menu.AppendItem("Second", 102);
    menu.AppendItem("More", 103, 1, 0, 0, &sub);

    // Nothing is selected when the menu opens: the first Down reaches "First", the second
    // "Second", and Return posts 102.
    EXPECT_TRUE(TrackWithKeys(menu, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}));
    DrainPosted(owner);
    EXPECT_EQ(owner.commands, (std::vector<std::pair<int, int>>{{102, 0}}));

    owner.commands.clear();
    // Up from no selection wraps to the last entry, "More". Right opens its sub-menu on "Inner
    // one", Down moves to "Inner two", and Return posts 311.
    EXPECT_TRUE(TrackWithKeys(menu, {Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}));
    DrainPosted(owner);
    EXPECT_EQ(owner.commands, (std::vector<std::pair<int, int>>{{311, 0}}));

    owner.commands.clear();
    // Escape posts no command, yet the answer is still true: the return value does not tell
    // whether something was chosen.
    EXPECT_TRUE(TrackWithKeys(menu, {Qt::Key_Down, Qt::Key_Escape}));
    DrainPosted(owner);
    EXPECT_TRUE(owner.commands.empty());

    CPopupMenu orphan(nullptr);
    orphan.AppendItem("Alone", 1);
    // Called directly and not through TrackWithKeys: without an owner no menu comes up, and a
    // started poll would be left waiting for the next popup.
    EXPECT_FALSE(orphan.TrackAtCursor());
}

} // namespace
