// The item protocol and the edit items in a two-column grid: what each draws (probed, or
// compared with the text drawn alone), what its editor or dialog takes, the warnings it
// gives and the callbacks it makes.
#include "controls/PropertyItems.h"

#include "DialogDriving.h"
#include "PropertyGridTestSupport.h"
#include "controls/ColorListDlg.h"
#include "controls/FloatingEditors.h"
#include "controls/GraphStyleSet.h"
#include "core/LocaleTestSupport.h"
#include "platform/ui/ChooseFontDialog.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QSpinBox>

#include <cfloat>

using namespace platform::ui;
using namespace gridtest;
using modaltest::BoxSeen;

namespace {

// One grid with one dialog, made afresh for each test. The dialog is declared first because
// members are built in order of declaration and the grid's initialiser takes its address as
// parent. As a child widget the grid is deleted with the dialog, so the fixture needs no
// destructor.
struct ItemFixture {
    GridDialog dialog;
    CPropertyGridCtrl* grid = new CPropertyGridCtrl({10, 10, 410, 290}, &dialog, 1, 0.4, 0.4);

    // Hands the item to the grid and returns it under its own type, so that a test can go on to
    // read fields such as m_value or m_checked that IPropertyItem need not have.
    template <class T> T* Add(T* item) {
        grid->AddItem(item);
        return item;
    }
    // Column 1 holds the value and column 0 the name. The row is looked up at each call, so the
    // result holds for the layout at that moment.
    RECT ValueCell(IPropertyItem* item) { return Cell(grid, grid->IndexOfItem(item), 1); }
    // The item's cell drawn alone on white, as the grid's painter would.
    QImage Render(IPropertyItem* item, int32_t* result = nullptr) {
        const RECT cell = ValueCell(item);
        // The picture has the size of the whole viewport and the cell keeps its place in it.
        // Viewport coordinates therefore serve as pixel coordinates, and comparing two whole
        // pictures also finds drawing outside the cell.
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // A painter on an image starts with the application's font, not the grid's, so the font is
        // set by hand here and in RenderText. Without it the two could agree with each other and
        // still differ from the grid.
        painter.setFont(grid->font());
        Dc dc(painter);
        dc.SetBkMode(TRANSPARENT);
        const int32_t drawn = item->DrawValue(&dc, cell);
        if (result)
            *result = drawn;
        return image;
    }
    // The text drawn in the colour where a text cell puts it.
    QImage RenderText(IPropertyItem* item, const QString& text, const QColor& colour, int leftInset = 4) {
        RECT cell = ValueCell(item);
        // The inset is counted from the cell's left edge. Plain text uses 4. The colour item's
        // text uses 52: 4 before the swatch, 40 for the swatch and 8 after it.
        cell.left += leftInset;
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(grid->font());
        Dc dc(painter);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(colour);
        dc.DrawText(text, cell, PropertyCellTextFlags());
        return image;
    }
    // Clicks the name, not the value, so every test that opens an editor this way also checks that
    // a click on the name column starts the edit.
    void Click(IPropertyItem* item) { ClickCell(grid, grid->IndexOfItem(item), 0); }
};

const QColor kWindowText = ColorFromRef(GetSysColor(COLOR_WINDOWTEXT));

// A point of the picture near which the colour lies within the tolerance.
bool ColourNear(const QImage& image, QPoint at, const QColor& colour, int tolerance) {
    // Looks at the nine pixels around the point, which must lie at least one pixel inside the
    // picture. Each channel is compared by itself: with a tolerance of 12, a red of 72 matches 60
    // to 84. The slack allows for the blended edge of a smoothed stroke.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

// Runs the click with the message box that it raises answered; what the box showed.
BoxSeen ClickAnsweringBox(const std::function<void()>& click) {
    BoxSeen seen;
    // The poll has to be set before the click, because a modal box keeps the click from returning
    // until something closes it.
    QPointer<QTimer> poll = modaltest::WhenModal([&seen](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The box is read before its button is clicked, since the click ends it and lets the
            // caller's code run on.
            seen.shown = true;
            seen.text = box->text();
            seen.caption = box->windowTitle();
            seen.icon = box->icon();
            box->buttons().front()->click();
        }
    });
    click();
    // If no box came up, the poll would still be waiting and could answer a later dialog of the
    // same test. The QPointer is null if the timer has already gone, and deleting null does
    // nothing.
    delete poll.data();
    return seen;
}

} // namespace

// --- the protocol ---

TEST(PropertyItemTest, AnItemWithoutAGrid) {
    CStaticProperty item(nullptr, "Alone", "x", 0, 1);
    EXPECT_EQ(item.GetId(), -1);
    EXPECT_EQ(item.IsSelected(0), 0);
    EXPECT_EQ(item.CanEdit(), 1);
    // CanEdit needs both flags. Disabling alone turns it off; hiding with SetActive(0) turns off
    // IsShown, IsEnabled and CanEdit together, although SetEnabled(1) came just before, and
    // SetActive(1) brings the enabled state back.
    item.SetEnabled(0);
    EXPECT_EQ(item.CanEdit(), 0);
    item.SetEnabled(1);
    item.SetActive(0);
    EXPECT_EQ(item.IsShown(), 0);
    EXPECT_EQ(item.IsEnabled(), 0);
    EXPECT_EQ(item.CanEdit(), 0);
    item.SetActive(1);
    EXPECT_EQ(item.IsShown(), 1);
    EXPECT_EQ(item.IsEnabled(), 1);
    // With no grid to repaint, this only has to return; FocusWindow reports that there is nothing
    // to focus.
    item.UpdateInGrid();
    EXPECT_FALSE(item.FocusWindow());
    // Without a grid a text cell draws nothing.
    QImage image(50, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    Dc dc(painter);
    EXPECT_EQ(item.DrawValue(&dc, {0, 0, 50, 20}), 0);
}

TEST(PropertyItemTest, ValueTextColourByEditableAndSelected) {
    ItemFixture f;
    auto* item = f.Add(new CStaticProperty(f.grid, "Item", "x", 0, 1));
    struct Case {
        bool editable, selected;
        COLORREF colour;
    };
    // All four combinations of the two flags. A selected item that can't be edited has a grey of
    // its own, neither the highlight text colour nor the ordinary grey text.
    const Case cases[] = {
        {true, false, GetSysColor(COLOR_WINDOWTEXT)},
        {true, true, GetSysColor(COLOR_HIGHLIGHTTEXT)},
        {false, false, GetSysColor(COLOR_GRAYTEXT)},
        {false, true, MakeColorRef(160, 160, 160)},
    };
    for (const Case& c : cases) {
        item->SetEnabled(c.editable);
        // One item serves every round, so the selection of the round before is cleared first. The
        // item is the only one in the grid, hence row 0 below.
        f.grid->selectionModel()->clearSelection();
        if (c.selected)
            f.grid->selectionModel()->select(f.grid->RowModel()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_EQ(item->GetValueTextColour(), c.colour) << c.editable << c.selected;
        // Called with 1, IsSelected counts a selected row only while the item can be edited: the
        // last case is selected but disabled and gives 0.
        EXPECT_EQ(item->IsSelected(1), c.selected && c.editable ? 1 : 0);
    }
}

// --- number items ---

TEST(PropertyItemTest, IntegerRangeSetUpAndTakenValues) {
    ItemFixture f;
    // The arguments are value, lower and upper limit, here in the wrong order: 10 above 5. The
    // value 7 becomes 10, the first limit, and no range is applied later, so -3 is taken without a
    // warning. No answer to a box is prepared here, so a warning would hold up the test.
    auto* swapped = f.Add(new CEditIntProperty(f.grid, "Swapped", 7, 10, 5, &f.dialog));
    EXPECT_EQ(swapped->m_value, 10);
    swapped->SetValueText("-3");
    EXPECT_EQ(swapped->m_value, -3);
    EXPECT_EQ(f.dialog.CallsOf(swapped), 1);
    EXPECT_EQ(f.dialog.lastCode, 0);

    auto* ranged = f.Add(new CEditIntProperty(f.grid, "Ranged", 5, 0, 9, &f.dialog));
    // 12 lies above the limit 9: the warning names both limits, the old value 5 stays and the
    // owner gets no callback.
    const BoxSeen seen = ClickAnsweringBox([&] { ranged->SetValueText("12"); });
    EXPECT_EQ(seen.text, "Value must be between <0, 9>");
    EXPECT_EQ(seen.caption, "Warning");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(ranged->m_value, 5);
    EXPECT_EQ(f.dialog.CallsOf(ranged), 0);

    // The upper limit is beyond INT32_MAX (2147483647), so the check fails if the value or a limit
    // passes through a signed 32-bit integer. The refused 4000000001 is just one above the limit.
    auto* unsignedItem = f.Add(new CEditUIntProperty(f.grid, "Big", 7, 5, 4000000000u, &f.dialog));
    EXPECT_EQ(ClickAnsweringBox([&] { unsignedItem->SetValueText("4000000001"); }).text,
              "Value must be between <5, 4000000000>");
    // Group separators are accepted on input, as the editor itself shows them.
    unsignedItem->SetValueText("3,000,000,000");
    EXPECT_EQ(unsignedItem->m_value, 3000000000u);
}

TEST(PropertyItemTest, RealRangeMessagesAndInvalidText) {
    ItemFixture f;
    // A limit of DBL_MAX or -DBL_MAX stands for an open end and appears in the message by name
    // instead of as a number of some 300 digits.
    auto* item = f.Add(new CEditDblProperty(f.grid, "Level", 50, -DBL_MAX, 100, &f.dialog));
    EXPECT_EQ(ClickAnsweringBox([&] { item->SetValueText("150"); }).text,
              "Value must be between <-DBL_MAX, 100>");
    // Text that is no number gets a message of its own, quoting the text, before any question of
    // range. Both refusals leave 50 in place and make no callback.
    EXPECT_EQ(ClickAnsweringBox([&] { item->SetValueText("abc"); }).text, "Invalid value 'abc'");
    EXPECT_EQ(item->GetValue(), 50);
    EXPECT_EQ(f.dialog.CallsOf(item), 0);
    item->SetValueText("99.5");
    EXPECT_EQ(item->GetValue(), 99.5);
    EXPECT_EQ(f.dialog.CallsOf(item), 1);

    // From here to the end of the test the decimal separator is a comma, both in the messages and
    // in what is typed. In "<0,5, 2,5>" the first and last commas are decimal ones and the middle
    // one parts the limits; "0,1" is read as 0.1 and falls below 0.5.
    const ScopedRegionalSettings german(GermanSettings());
    auto* small = f.Add(new CEditDblProperty(f.grid, "Small", 1, 0.5, 2.5, &f.dialog));
    EXPECT_EQ(ClickAnsweringBox([&] { small->SetValueText("3"); }).text, "Value must be between <0,5, 2,5>");
    auto* open = f.Add(new CEditDblProperty(f.grid, "Open", 1, 0.5, DBL_MAX, &f.dialog));
    EXPECT_EQ(ClickAnsweringBox([&] { open->SetValueText("0,1"); }).text,
              "Value must be between <0,5, DBL_MAX>");
}

TEST(PropertyItemTest, EditorsShowTheValueAsDrawn) {
    const ScopedRegionalSettings english(EnglishSettings());
    ItemFixture f;
    auto* integer = f.Add(new CEditIntProperty(f.grid, "Int", 1234567, INT32_MIN, INT32_MAX, &f.dialog));
    auto* real = f.Add(new CEditDblProperty(f.grid, "Real", 3.14159, -DBL_MAX, DBL_MAX, &f.dialog));
    struct Case {
        IPropertyItem* item;
        int valPrec;
        QString text;
    };
    // The precision is a global that the items read when they draw, so the value found here is put
    // back after the loop.
    const int saved = g_UserGlobalSettings.ValPrec;
    // The precision counts significant digits, not decimals: 3.14159 gives 3.14 with 3 and 3.1416
    // with 5. Integers ignore it, so 1234567 keeps all its digits with a precision of 3.
    for (const Case& c : {Case{integer, 3, "1,234,567"}, Case{real, 3, "3.14"}, Case{real, 5, "3.1416"}}) {
        g_UserGlobalSettings.ValPrec = c.valPrec;
        EXPECT_EQ(f.Render(c.item), f.RenderText(c.item, c.text, kWindowText)) << c.text.toStdString();
        f.Click(c.item);
        auto* editor = OpenEditor<CFloatingEditBox>(f.grid);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), c.text);
        // Esc keeps the value and removes the editor.
        QTest::keyClick(editor, Qt::Key_Escape);
        // The closed editor may still wait for its deferred delete; Settle runs that before the
        // search for an open editor.
        Settle();
        EXPECT_EQ(OpenEditor<CFloatingEditBox>(f.grid), nullptr);
    }
    g_UserGlobalSettings.ValPrec = saved;
    EXPECT_EQ(integer->m_value, 1234567);
    EXPECT_EQ(f.dialog.CallsOf(integer), 0);
    // A focus change commits.
    f.Click(integer);
    auto* editor = OpenEditor<CFloatingEditBox>(f.grid);
    ASSERT_NE(editor, nullptr);
    // Selecting everything makes the typed 77 replace the old text, wherever the cursor stands.
    editor->selectAll();
    QTest::keyClicks(editor, "77");
    // No Enter is pressed: moving the focus to the grid is what ends the edit, and it must store
    // the value and make exactly one callback.
    f.grid->setFocus();
    Settle();
    EXPECT_EQ(integer->m_value, 77);
    EXPECT_EQ(f.dialog.CallsOf(integer), 1);
}

TEST(PropertyItemTest, TextItemsAndHiddenCells) {
    ItemFixture f;
    auto* text = f.Add(new CEditTextProperty(f.grid, "Name", "Pump 1", 1, &f.dialog));
    auto* locked = f.Add(new CEditTextProperty(f.grid, "Locked", "fixed", 0, &f.dialog));
    bool ran = false;
    auto* action = f.Add(new CClickFncProperty(f.grid, "Action", "Run", [&] { ran = true; }));
    // An item with an empty function refuses the edit by returning 0. Calling an empty
    // std::function would throw std::bad_function_call.
    auto* idle = f.Add(new CClickFncProperty(f.grid, "Idle", "Run", {}));
    EXPECT_EQ(f.Render(action), f.RenderText(action, "< Run >", kWindowText));
    EXPECT_EQ(idle->BeginEdit(f.ValueCell(idle)), 0);
    f.Click(action);
    EXPECT_TRUE(ran);
    // The 0 passed at construction makes the item read-only, so BeginEdit opens nothing and
    // returns 0.
    EXPECT_EQ(locked->BeginEdit(f.ValueCell(locked)), 0);
    f.Click(text);
    auto* editor = OpenEditor<CFloatingEditBox>(f.grid);
    ASSERT_NE(editor, nullptr);
    const RECT cell = f.ValueCell(text);
    // The editor fills the width of the value cell although the click fell on the name.
    EXPECT_EQ(editor->width(), cell.Width());
    // Nothing is selected by hand here, yet the result is "Fan" and not "Pump 1Fan": the first key
    // typed into a newly opened editor replaces the old text.
    QTest::keyClicks(editor, "Fan");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(text->GetText(), "Fan");
    EXPECT_EQ(f.dialog.CallsOf(text), 1);

    text->SetActive(0);
    // Starts at a value that is neither 0 nor 1, so the 1 checked below must come from DrawValue.
    // A hidden item returns 1 and leaves its cell untouched, while the font item's DrawValue
    // returns 0 after drawing.
    int32_t drawn = -1;
    QImage blank(f.grid->viewport()->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(f.Render(text, &drawn), blank);
    EXPECT_EQ(drawn, 1);
}

// A paste through the editor's context menu is part of the edit: the menu leaves the editor
// open, and Enter stores the pasted text.
TEST(PropertyItemTest, TheEditorsContextMenuKeepsTheEdit) {
    ItemFixture f;
    auto* text = f.Add(new CEditTextProperty(f.grid, "Name", "Pump 1", 1, &f.dialog));
    const ScopedClipboardText clipboard("Fan 2");
    f.Click(text);
    // The QPointer turns null when the editor is deleted, which is how the test sees below that
    // Enter removed it.
    QPointer<CFloatingEditBox> editor = OpenEditor<CFloatingEditBox>(f.grid);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(PasteThroughContextMenu(editor, "PropertyGridEditorMenu"));
    EXPECT_EQ(editor->text(), "Fan 2");
    // The paste has changed only the editor's text; the item and its owner hear nothing before
    // Enter.
    EXPECT_EQ(f.dialog.CallsOf(text), 0);
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(text->GetText(), "Fan 2");
    EXPECT_EQ(f.dialog.CallsOf(text), 1);
    EXPECT_EQ(f.Render(text), f.RenderText(text, "Fan 2", kWindowText));
    controlstest::SaveArtefact(&f.dialog, "PropertyGridPastedValue");
}

// --- check box ---

TEST(PropertyItemTest, CheckBoxPicturesAndToggling) {
    ItemFixture f;
    auto* box = f.Add(new CCheckBoxProperty(f.grid, "Checked", 1));
    auto* disabled = f.Add(new CCheckBoxProperty(f.grid, "Disabled", 0));
    disabled->SetEnabled(0);
    const QImage picture = f.Render(box);
    const RECT cell = f.ValueCell(box);
    // The box is a square that starts 2 pixels below the cell's top and ends 4 above its bottom.
    const int top = cell.top + 2, bottom = cell.bottom - 4, h = bottom - top;
    const int centre = (cell.left + cell.right) / 2;
    // The term h % 2 keeps the box square when h is odd: for h = 21 it runs from centre - 11 to
    // centre + 10, 21 wide; for h = 20 from centre - 10 to centre + 10.
    const int left = centre - h / 2 - h % 2, right = centre + h / 2;
    // The probes go inwards ring by ring: the frame, then one, two and three pixels inside it. The
    // frame includes the right and bottom coordinates themselves.
    EXPECT_EQ(picture.pixelColor(left, (top + bottom) / 2), QColor(142, 143, 143));
    EXPECT_EQ(picture.pixelColor(right, bottom), QColor(142, 143, 143));
    EXPECT_EQ(picture.pixelColor(left + 1, top + 1), QColor(244, 244, 244));
    EXPECT_EQ(picture.pixelColor(left + 2, bottom - 2), QColor(174, 179, 185));
    EXPECT_EQ(picture.pixelColor(right - 3, bottom - 3), QColor(233, 233, 233));
    // The tick's corner at (left + 0.4 w, bottom - 3), just above it on the stroke.
    EXPECT_TRUE(
        ColourNear(picture, QPoint(left + int(0.4 * (right - left)), bottom - 4), QColor(72, 94, 150), 12));
    EXPECT_EQ(picture.pixelColor(right, cell.top), QColor(255, 255, 255));

    // The enabled flag does not stop the toggle: a click takes the disabled item from 0 to 1, just
    // as it takes the enabled one from 1 to 0.
    f.Click(disabled);
    EXPECT_EQ(disabled->m_checked, 1);
    f.Click(box);
    EXPECT_EQ(box->m_checked, 0);
    // The tolerance is wider here, 40 instead of 12, because the check is for absence: even a
    // faint rest of the tick should be found.
    EXPECT_FALSE(ColourNear(f.Render(box), QPoint(left + int(0.4 * (right - left)), bottom - 4),
                            QColor(72, 94, 150), 40));
}

// --- password ---

namespace {

// Stands in for the owner of a password item, which is told of a new password by a window message
// and not through ICallBack. The message map below leads that message to OnPassword, which only
// counts it. The window is created at once so that it can receive messages.
class NotifyWindow : public Dialog {
    DECLARE_MESSAGE_MAP()
public:
    NotifyWindow() { Create(nullptr); }
    intptr_t OnPassword(uintptr_t, intptr_t) {
        ++received;
        return 0;
    }
    int received = 0;
};

BEGIN_MESSAGE_MAP(NotifyWindow, Dialog)
ON_MESSAGE(WM_USER + 130, OnPassword)
END_MESSAGE_MAP()

// Types both entries of the new password dialog and confirms, saying Yes to the "no
// password" question.
void EnterPassword(QWidget* modal, const QString& password) {
    controlstest::TypeInto(modal, 1578, password);
    controlstest::TypeInto(modal, 2061, password);
    controlstest::ClickAnswering(modal, IDOK, QMessageBox::Yes);
}

} // namespace

TEST(PropertyItemTest, PasswordMaskAndTheNewPasswordDialog) {
    ItemFixture f;
    NotifyWindow notify;
    auto* item = f.Add(new CPasswordProperty(f.grid, "Password", 1, 1, 64, &notify));
    const QImage noPassword = f.RenderText(item, "- No Password -", kWindowText);
    EXPECT_EQ(f.Render(item), noPassword);

    // Set before the click, since the click returns only when the password dialog has closed.
    modaltest::WhenModal([](QWidget* modal) { EnterPassword(modal, "secret1"); });
    f.Click(item);
    Settle();
    EXPECT_TRUE(item->IsChanged());
    EXPECT_EQ(item->GetText(), "secret1");
    EXPECT_EQ(notify.received, 1);
    const QImage mask = f.Render(item);
    controlstest::SaveArtefact(&f.dialog, "PropertyGridPassword");
    const RECT cell = f.ValueCell(item);
    // The mask is a row of marks with half-size b, the first centred at left + b + 3 and the next
    // ones int(1.7 * b) apart. In a cell 21 high, b is 6 and the step 10, so the centres lie at
    // left + 9, 19, 29 and so on to 59.
    const int b = int(cell.Height() / 3.5);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mask.pixelColor(cell.left + b + 3 + i * int(1.7 * b), (cell.top + cell.bottom) / 2),
                  kWindowText)
            << i;
    // The seventh place, left + 69 in the same example, is white although "secret1" has seven
    // characters: the mask does not show the password's length.
    EXPECT_EQ(mask.pixelColor(cell.left + b + 3 + 6 * int(1.7 * b), (cell.top + cell.bottom) / 2), Qt::white);

    // An empty password brings back the text of an item without one, and it counts as a change:
    // the owner gets a second message.
    modaltest::WhenModal([](QWidget* modal) { EnterPassword(modal, ""); });
    f.Click(item);
    Settle();
    EXPECT_EQ(f.Render(item), noPassword);
    EXPECT_EQ(notify.received, 2);

    // Cancelled: nothing changes and no notice.
    modaltest::WhenModal([](QWidget* modal) { controlstest::ClickButton(modal, IDCANCEL); });
    // Called directly instead of through a click, so that the return value can be checked: 0 for a
    // cancelled dialog.
    EXPECT_EQ(item->BeginEdit(cell), 0);
    Settle();
    EXPECT_EQ(notify.received, 2);
}

// --- folder ---

namespace {

// Logs the repaints it is asked for.
class LoggingGrid : public CPropertyGridCtrl {
public:
    LoggingGrid(QWidget* parent, QStringList& log)
        : CPropertyGridCtrl({10, 10, 410, 290}, parent, 1, 0.4, 0.4), m_log(log) {}
    void OnItemChanged(IPropertyItem* item) override {
        // The test's callback writes to the same list, so the list shows which of the two came
        // first.
        m_log << "repaint";
        CPropertyGridCtrl::OnItemChanged(item);
    }

private:
    QStringList& m_log;
};

} // namespace

TEST(PropertyItemTest, FolderThroughTheFolderDialog) {
    ItemFixture f;
    QStringList log;
    // Deleting a child widget takes it off its parent's list, so the dialog won't delete it again.
    // The swap has to come before Add, because the item is given the grid it belongs to.
    delete f.grid;
    f.grid = new LoggingGrid(&f.dialog, log);
    testsupport::TempFolder folder;
    auto* item = f.Add(new CDirectoryProperty(f.grid, "Data folder", "/nowhere", &f.dialog));
    QString caption;
    modaltest::WhenModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        controlstest::TypeInto(modal, 1703, folder.path());
        controlstest::ClickButton(modal, IDOK);
    });
    // Logs the path as the item holds it during the callback. An owner that reads the item there
    // must already find the new folder, and the repaint must have been asked for before.
    f.dialog.onCallback = [&](void*) { log << "callback " + item->m_path; };
    f.Click(item);
    EXPECT_EQ(caption, "Data folder");
    EXPECT_EQ(item->m_path, folder.path());
    EXPECT_EQ(f.dialog.CallsOf(item), 1);
    EXPECT_EQ(log, QStringList({"repaint", "callback " + folder.path()}));
    // Cancelled: nothing.
    modaltest::WhenModal([&](QWidget* modal) { controlstest::ClickButton(modal, IDCANCEL); });
    EXPECT_EQ(item->BeginEdit(f.ValueCell(item)), 0);
    EXPECT_EQ(log.size(), 2);
    RECT textRect = f.ValueCell(item);
    QImage expected(f.grid->viewport()->size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setFont(f.grid->font());
        Dc dc(painter);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kWindowText);
        // RenderText insets the left side only, while this item also keeps 4 pixels free on the
        // right, 3 at the top and 5 at the bottom. A long path is laid out differently in the
        // narrower cell, so the expected picture is drawn here.
        RECT r{textRect.left + 4, textRect.top + 3, textRect.right - 4, textRect.bottom - 5};
        dc.DrawText(folder.path(), r, PropertyCellTextFlags());
    }
    EXPECT_EQ(f.Render(item), expected);
}

// --- colours ---

TEST(PropertyItemTest, ColourSwatchAndText) {
    ItemFixture f;
    auto* item = f.Add(new CColorProperty(f.grid, "Colour", MakeColorRef(255, 0, 0)));
    const QImage picture = f.Render(item);
    const RECT cell = f.ValueCell(item);
    // The swatch is 40 pixels wide, and its black frame includes the right and bottom coordinates.
    const RECT swatch{cell.left + 4, cell.top + 3, cell.left + 44, cell.bottom - 5};
    EXPECT_EQ(picture.pixelColor(swatch.left, swatch.top), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(swatch.right, swatch.bottom), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(swatch.left + 1, swatch.top + 1), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(swatch.right + 1, swatch.bottom), QColor(255, 255, 255));
    // The text from 8 pixels right of the swatch.
    const QImage text = f.RenderText(item, "[255, 0, 0]", kWindowText, 52);
    // Only the part right of the swatch is compared, because the picture with the text alone has
    // no swatch.
    const QRect textArea(swatch.right + 1, cell.top, cell.right - swatch.right - 1, cell.Height());
    EXPECT_EQ(picture.copy(textArea), text.copy(textArea));
}

TEST(PropertyItemTest, ColourStripPartsAndTheEmptyStrip) {
    ItemFixture f;
    auto* item = f.Add(new CColorArrayProp(
        f.grid, "Colours", {MakeColorRef(255, 0, 0), MakeColorRef(0, 255, 0), MakeColorRef(0, 0, 255)}));
    auto* empty = f.Add(new CColorArrayProp(f.grid, "None", {}));
    const QImage picture = f.Render(item);
    const RECT cell = f.ValueCell(item);
    const RECT strip{cell.left + 4, cell.top + 3, cell.right - 4, cell.bottom - 5};
    const double w = strip.Width();
    const int mid = (strip.top + strip.bottom) / 2;
    // The dividers lie at the rounded thirds of the strip. With a left edge of 100 and a width of
    // 100 they fall on 133 and 167. The pixels beside a divider already have the full colours of
    // the parts.
    const int b1 = int(std::lround(strip.left + w / 3)), b2 = int(std::lround(strip.left + 2 * w / 3));
    EXPECT_EQ(picture.pixelColor(b1, mid), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(b2, mid), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(b1 - 1, mid), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(b1 + 1, mid), QColor(0, 255, 0));
    EXPECT_EQ(picture.pixelColor(b2 + 1, mid), QColor(0, 0, 255));
    EXPECT_EQ(picture.pixelColor(strip.right, mid), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(strip.right - 1, mid), QColor(0, 0, 255));

    const QImage none = f.Render(empty);
    const RECT e = f.ValueCell(empty);
    const RECT s{e.left + 4, e.top + 3, e.right - 4, e.bottom - 5};
    // An empty list is drawn as a frame with a thin black line one pixel below the middle. The
    // line begins more than 2 and at most 6 pixels from the left edge, and two pixels above it the
    // strip is white.
    const int line = (s.top + s.bottom) / 2 + 1;
    EXPECT_EQ(none.pixelColor(s.left + 6, line), QColor(0, 0, 0));
    EXPECT_EQ(none.pixelColor(s.left + 2, line), QColor(255, 255, 255));
    EXPECT_EQ(none.pixelColor(s.left + 6, line - 2), QColor(255, 255, 255));
    EXPECT_EQ(none.pixelColor(s.left, line), QColor(0, 0, 0));

    // Through the colour list dialog: a fourth colour added after the selected last one.
    const auto saved = CColorListDlg::s_chooseColour;
    // Adding a colour would open a second modal dialog; the replacement answers at once with a
    // fixed colour. The hook is static and so shared by all colour list dialogs, hence it is
    // restored after the click, when the dialog has closed.
    CColorListDlg::s_chooseColour = [](COLORREF& colour, QWidget*) {
        colour = MakeColorRef(1, 2, 3);
        return true;
    };
    QString caption;
    modaltest::WhenModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        controlstest::ClickButton(modal, CColorListDlg::IDC_ADD);
        Settle();
        controlstest::ClickButton(modal, CColorListDlg::IDC_OK);
    });
    f.Click(item);
    CColorListDlg::s_chooseColour = saved;
    EXPECT_EQ(caption, "Color List");
    EXPECT_EQ(item->GetColours(), (std::vector<COLORREF>{MakeColorRef(255, 0, 0), MakeColorRef(0, 255, 0),
                                                         MakeColorRef(0, 0, 255), MakeColorRef(1, 2, 3)}));
}

// --- font ---

TEST(PropertyItemTest, FontSampleTextAndTheFontDialog) {
    ItemFixture f;
    LOGFONTW font;
    // A negative height is the character height in pixels. At 96 pixels per inch, 12 pixels are 12
    // * 72 / 96 = 9 points, the size in the expected text. The check of LogPixelsY below guards
    // this sum and the one for the chosen size.
    font.lfHeight = -12;
    font.lfWeight = 400;
    platform::SetLogFontFaceName(font, "Liberation Sans");
    auto* item = f.Add(new CFontProperty(f.grid, "Font", font, MakeColorRef(0, 0, 255)));
    ASSERT_EQ(LogPixelsY(), 96);
    int32_t drawn = -1;
    const QImage picture = f.Render(item, &drawn);
    EXPECT_EQ(drawn, 0);
    QImage expected(f.grid->viewport()->size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        QFont sample = QFontFromLogFont(font);
        const QFont gridFont = f.grid->font();
        // The sample shows the item's face and colour but the grid's size, so that a large font
        // still fits the row. A QFont holds its size either in pixels or in points, and
        // pixelSize() is -1 for one set in points.
        if (gridFont.pixelSize() > 0)
            sample.setPixelSize(gridFont.pixelSize());
        else
            sample.setPointSizeF(gridFont.pointSizeF());
        painter.setFont(sample);
        Dc dc(painter);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(QColor(0, 0, 255));
        const RECT cell = f.ValueCell(item);
        RECT r{cell.left + 4, cell.top + 3, cell.right, cell.bottom - 5};
        dc.DrawText("Liberation Sans, 9", r, PropertyCellTextFlags());
    }
    EXPECT_EQ(picture, expected);

    modaltest::WhenModal([](QWidget* modal) {
        modal->findChild<QFontComboBox*>(ChooseFontDialog::kFamily)
            ->setCurrentFont(QFont("Liberation Serif"));
        modal->findChild<QSpinBox*>(ChooseFontDialog::kSize)->setValue(12);
        auto* colour = modal->findChild<QComboBox*>(ChooseFontDialog::kColour);
        colour->setCurrentIndex(colour->findText("Red"));
        modal->findChild<QCheckBox*>(ChooseFontDialog::kUnderline)->setChecked(true);
        controlstest::SaveArtefact(modal, "ChooseFontDialog");
        controlstest::ClickButton(modal, IDOK);
    });
    f.Click(item);
    EXPECT_EQ(platform::GetLogFontFaceName(item->GetLogFont()), "Liberation Serif");
    // The 12 points chosen in the dialog come back as 12 * 96 / 72 = 16 pixels, negative again for
    // character height.
    EXPECT_EQ(item->GetLogFont().lfHeight, -16);
    EXPECT_EQ(item->GetLogFont().lfUnderline, 1);
    EXPECT_EQ(item->GetColour(), MakeColorRef(255, 0, 0));
}
