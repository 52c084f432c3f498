// The combo items in a two-column grid: how each takes a chosen or typed text, what it refuses
// with which warning, how its floating combo opens and ends, and that an owner may empty the
// grid from the change callback while the combo is still ending.
#include "controls/ComboPropertyItems.h"

#include "PropertyGridTestSupport.h"
#include "controls/ColorCombo.h"
#include "controls/FloatingEditors.h"
#include "controls/PropertyItems.h"
#include "core/PhysicalUnitUtils.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMessageBox>

#include <cfloat>

using namespace platform::ui;
using namespace gridtest;

namespace {

// One dialog with one grid, built anew for each test. The dialog is declared first because the
// grid's initialiser takes its address as the parent.
struct ComboFixture {
    GridDialog dialog;
    CPropertyGridCtrl* grid = new CPropertyGridCtrl({10, 10, 410, 290}, &dialog, 1, 0.4, 0.4);

    // Returns the pointer in its concrete type, so a test can create an item, add it and still
    // reach members such as m_value that IPropertyItem does not offer.
    template <class T> T* Add(T* item) {
        grid->AddItem(item);
        return item;
    }
    // Looks the row up at each call, so the cell stays right after further items have been added.
    // Column 1 holds the value.
    RECT ValueCell(IPropertyItem* item) { return Cell(grid, grid->IndexOfItem(item), 1); }
    void Click(IPropertyItem* item) { ClickCell(grid, grid->IndexOfItem(item), 1); }
    // Draws one item's value alone on a white picture the size of the viewport. Comparing it with
    // an untouched white picture of that size tells whether the item drew anything; result
    // receives what DrawValue returned.
    QImage Render(IPropertyItem* item, int32_t* result = nullptr) {
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(grid->font());
        Dc dc(painter);
        dc.SetBkMode(TRANSPARENT);
        const int32_t drawn = item->DrawValue(&dc, ValueCell(item));
        if (result)
            *result = drawn;
        return image;
    }
};

// The text of the warning the action raises, empty when none comes.
QString WarningOf(const std::function<void()>& action) {
    QString text;
    QPointer<QTimer> poll = modaltest::WhenModal([&text](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
            box->buttons().front()->click();
        }
    });
    action();
    // When no box came, the timer is still alive and would answer a box of a later step. If it has
    // already deleted itself the QPointer is null, and deleting null does nothing.
    delete poll.data();
    return text;
}

std::vector<IntOption> OffOn() {
    return {{"Off", 0}, {"On", 1}};
}

// Clicks the list entry of the combo's open drop-down list.
void ClickEntry(QComboBox* combo, int row) {
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// A text item that counts the texts handed to it.
class CountingTextItem : public CComboTextProperty {
public:
    using CComboTextProperty::CComboTextProperty;
    void SetValueText(const QString& text) override {
        // Noted before the base class sees it, so a text is counted whether or not the item
        // accepts it.
        handed << text;
        CComboTextProperty::SetValueText(text);
    }
    QStringList handed;
};

} // namespace

// The numbers after the options are the value, the editable flag, the minimum and the maximum. The
// last argument picks the warning: 0 names the range, 1 just says "Invalid value".
TEST(ComboPropertyItemsTest, IntegerOptionsRangesAndMessageModes) {
    ComboFixture f;
    auto* item = f.Add(new CComboIntTextProperty(f.grid, "Mode", OffOn(), 5, 1, 1, 10000000, &f.dialog, 0));
    // Option texts are matched before the range is checked: "Off" stands for 0 and is taken
    // although the range starts at 1.
    item->SetValueText("Off");
    EXPECT_EQ(item->GetValue(), 0);
    EXPECT_EQ(item->GetValueText(), "Off");
    item->SetValueText("250");
    EXPECT_EQ(item->GetValue(), 250);
    // One call for "Off" and one for "250".
    EXPECT_EQ(f.dialog.CallsOf(item), 2);
    EXPECT_EQ(WarningOf([&] { item->SetValueText("-4"); }), "Value must be between <1, 10000000>");
    EXPECT_EQ(item->GetValue(), 250);
    auto* plain = f.Add(new CComboIntTextProperty(f.grid, "Plain", OffOn(), 5, 1, 1, 9, &f.dialog, 1));
    EXPECT_EQ(WarningOf([&] { plain->SetValueText("12"); }), "Invalid value");
    EXPECT_TRUE(plain->SelectValue(0));
    // 10 is neither an option nor within 1 to 9, so it is refused and the value stays at the 0
    // selected just before.
    EXPECT_FALSE(plain->SelectValue(10));
    EXPECT_EQ(plain->GetValue(), 0);

    std::vector<UIntOption> uoptions{{"Auto", 0}};
    auto* uitem = f.Add(new CComboUIntTextProperty(f.grid, "Size", uoptions, 5, 1, &f.dialog, 0));
    uitem->SetValueText("Auto");
    EXPECT_EQ(uitem->m_value, 0u);
    // Larger than the greatest signed 32-bit number, 2147483647, so the text has to be read as
    // unsigned.
    uitem->SetValueText("4000000000");
    EXPECT_EQ(uitem->m_value, 4000000000u);
    EXPECT_EQ(uitem->GetValueText(), "4,000,000,000");
    // False here means that no option has the value 7. The value is stored all the same, unlike in
    // the signed item above.
    EXPECT_FALSE(uitem->SelectValue(7));
    EXPECT_EQ(uitem->m_value, 7u);
}

// A bound of -DBL_MAX or DBL_MAX counts as absent and changes the wording: with one real bound the
// warning names that one, with two it names the range.
TEST(ComboPropertyItemsTest, RealOptionsAndTheirWarnings) {
    ComboFixture f;
    std::vector<DblOption> options{{0.0, "None"}};
    auto* low = f.Add(new CComboDblTextProperty(f.grid, "Low", options, 5, 1, -DBL_MAX, 100, &f.dialog, 0));
    EXPECT_EQ(WarningOf([&] { low->SetValueText("150"); }), "Value must be lower than 100");
    auto* high = f.Add(new CComboDblTextProperty(f.grid, "High", options, 5, 1, 2, DBL_MAX, &f.dialog, 0));
    EXPECT_EQ(WarningOf([&] { high->SetValueText("1"); }), "Value must higher than 2");
    auto* both = f.Add(new CComboDblTextProperty(f.grid, "Both", options, 5, 1, 2, 8, &f.dialog, 0));
    // Text that is no number gets the same warning as a number outside the range.
    EXPECT_EQ(WarningOf([&] { both->SetValueText("abc"); }), "Value must be between <2, 8>");
    auto* plain = f.Add(new CComboDblTextProperty(f.grid, "Plain", options, 5, 1, 2, 8, &f.dialog, 1));
    EXPECT_EQ(WarningOf([&] { plain->SetValueText("9"); }), "Invalid value");
    // As with the integers, an option may lie outside the range: "None" is 0.0 while the minimum
    // is 2.
    both->SetValueText("None");
    EXPECT_EQ(both->m_value, 0.0);
    EXPECT_EQ(both->GetValueText(), "None");
    EXPECT_TRUE(both->TrySetValue(7.5));
    EXPECT_FALSE(both->TrySetValue(9));
    // Replaces the name, the options and the value together. The new value 1.0 is shown as "One"
    // because it is looked up in the new list.
    both->Reset("Renamed", {{1.0, "One"}}, 1.0);
    EXPECT_EQ(both->GetName(), "Renamed");
    EXPECT_EQ(both->GetValueText(), "One");
}

TEST(ComboPropertyItemsTest, TextDataNameAndUnitItems) {
    ComboFixture f;
    auto* data = f.Add(new CComboTextDataProperty(f.grid, "Data", {{"A", 5}, {"B", 9}}, 9, &f.dialog));
    EXPECT_EQ(data->GetValueText(), "B");
    EXPECT_EQ(data->SelectValue(5), 0);
    // Here 0 means found and 2 means not in the list, so the result must not be read like the bool
    // that SelectValue returns in the integer items.
    EXPECT_EQ(data->SelectValue(77), 2);
    // An unknown text sets the value to 0 without calling the dialog.
    data->SetValueText("unknown");
    EXPECT_EQ(data->m_value, 0);
    EXPECT_EQ(data->GetValue(), 0);
    EXPECT_EQ(f.dialog.CallsOf(data), 0);

    std::vector<TextNameOption> names{{"First", "first"}, {"Second", "second"}};
    auto* byName = f.Add(new CComboNameTextProperty(f.grid, "ByName", names, QString("third"), &f.dialog));
    // The name "third" is not in the list, so the selection falls back to the first entry.
    EXPECT_EQ(byName->m_selected, 0);
    EXPECT_TRUE(byName->SelectByName("second"));
    // Names are compared with regard to case.
    EXPECT_FALSE(byName->SelectByName("Second"));
    byName->SetValueText("nothing");
    EXPECT_EQ(byName->m_selected, 1);
    auto* byIndex = f.Add(new CComboNameTextProperty(f.grid, "ByIndex", names, 7, &f.dialog));
    // An index past the end is limited to the last entry: 7 becomes 1 in a list of two.
    EXPECT_EQ(byIndex->m_selected, 1);
    auto* none = f.Add(new CComboNameTextProperty(f.grid, "None", {}, QString("x"), &f.dialog));
    EXPECT_EQ(none->m_selected, -1);
    // Starts at -1, so that the 0 checked below must have come from DrawValue.
    int32_t drawn = -1;
    QImage blank(f.grid->viewport()->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(f.Render(none, &drawn), blank);
    EXPECT_EQ(drawn, 0);

    const k220::PhysicalUnit mms = MakeCustomUnit("mm/s"), g = MakeCustomUnit("g"),
                             inch = MakeCustomUnit("in/s");
    // The given unit is missing from the list and is therefore appended: two options become three,
    // and the new one, index 2, is selected.
    auto* unit = f.Add(new CComboUnitProperty(f.grid, "Unit", {mms, g}, inch, 1, &f.dialog));
    ASSERT_EQ(unit->m_options.size(), 3u);
    EXPECT_EQ(unit->m_selected, 2);
    unit->SetValueText("g");
    EXPECT_EQ(unit->m_selected, 1);
    EXPECT_EQ(f.dialog.CallsOf(unit), 1);
    unit->SetValueText("m/s2");
    // A typed unit that is not listed is appended and selected in the same way, but without a call
    // to the dialog: the count stays at the one made for "g".
    EXPECT_EQ(unit->m_selected, 3);
    EXPECT_EQ(UnitToText(unit->m_options[3]), "m/s2");
    EXPECT_EQ(f.dialog.CallsOf(unit), 1);
    // An empty text neither adds an option nor moves the selection.
    unit->SetValueText("");
    EXPECT_EQ(unit->m_selected, 3);
    EXPECT_EQ(unit->m_options.size(), 4u);
    auto* bare = f.Add(new CComboUnitProperty(f.grid, "Bare", {}, mms, 0, &f.dialog));
    // With an empty list and the flag 0 the given unit is not appended, so nothing is selected and
    // nothing is drawn.
    EXPECT_EQ(bare->m_selected, -1);
    EXPECT_EQ(f.Render(bare, &drawn), blank);
    EXPECT_EQ(drawn, 0);
}

TEST(ComboPropertyItemsTest, TheComboOpensDroppedDownExactlyWhenNotEditable) {
    ComboFixture f;
    // Two entries share the value 1. The combo is expected to open on index 1, so the later of the
    // equal entries wins.
    const std::vector<IntOption> options{{"One", 1}, {"Uno", 1}, {"Two", 2}};
    auto* listOnly = f.Add(new CComboIntTextProperty(f.grid, "List", options, 1, 0, 0, 9, &f.dialog, 0));
    auto* editable = f.Add(new CComboIntTextProperty(f.grid, "Edit", options, 7, 1, 0, 9, &f.dialog, 0));
    f.Click(listOnly);
    auto* combo = OpenEditor<CFloatingComboBox>(f.grid);
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentIndex(), 1);
    const RECT cell = f.ValueCell(listOnly);
    // The cell 2 pixels up, then the editor 1 down and 1 in on each side.
    EXPECT_EQ(combo->geometry(), QRect(cell.left + 1, cell.top - 1, cell.Width() - 2, cell.Height()));
    controlstest::SaveArtefact(&f.dialog, "PropertyGridOpenCombo");

    // Sent to the list, not to the combo, so it closes the drop-down first; the edit itself ends
    // afterwards through the focus.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    Settle();
    // The list closed: the window is active again with the focus on the combo, which then
    // hands its focus to the grid and so ends the edit.
    f.dialog.activateWindow();
    Settle();
    EXPECT_EQ(OpenEditor<CFloatingComboBox>(f.grid), nullptr);
    EXPECT_EQ(listOnly->GetValue(), 1);

    f.Click(editable);
    combo = OpenEditor<CFloatingComboBox>(f.grid);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentText(), "7");
    // The whole text is selected on opening, so that typing replaces it. 7 matches no option and
    // is shown as a plain number.
    EXPECT_EQ(combo->lineEdit()->selectedText(), "7");
    QTest::keyClick(combo, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(editable->GetValue(), 7);
    // Esc hands nothing over, but the item is told once the combo has gone.
    EXPECT_EQ(f.dialog.CallsOf(editable), 1);
}

TEST(ComboPropertyItemsTest, AClickedEntryIsHandedOverOnceAndTheCallbackComesOnceMore) {
    ComboFixture f;
    auto* item =
        f.Add(new CountingTextItem(f.grid, "Text", {{"Red"}, {"Green"}, {"Blue"}}, "Green", 0, &f.dialog));
    f.Click(item);
    auto* combo = OpenEditor<CFloatingComboBox>(f.grid);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 1);
    ClickEntry(combo, 2);
    Settle();
    // Comparing the whole list of texts catches a second hand-over as well as a wrong text.
    EXPECT_EQ(item->handed, QStringList{"Blue"});
    EXPECT_EQ(item->GetText(), "Blue");
    // Once for the value, once after the combo had gone.
    EXPECT_EQ(f.dialog.CallsOf(item), 2);
    EXPECT_EQ(OpenEditor<CFloatingComboBox>(f.grid), nullptr);
}

TEST(ComboPropertyItemsTest, EmptyingTheGridFromTheCommitCallback) {
    ComboFixture f;
    auto* item = f.Add(new CComboTextProperty(f.grid, "Text", {{"Red"}, {"Green"}}, "Red", 1, &f.dialog));
    f.Add(new CStaticProperty(f.grid, "Other", "x", 0, 1));
    int calls = 0;
    // Removes the items while the call that reports the new value is still under way, so neither
    // the item nor the grid may count on that item once the callback has returned.
    f.dialog.onCallback = [&](void*) {
        ++calls;
        f.grid->RemoveAll();
    };
    f.Click(item);
    // A QPointer turns null when its widget is destroyed, which is how the end of the editor is
    // checked further down.
    QPointer<CFloatingComboBox> combo = OpenEditor<CFloatingComboBox>(f.grid);
    ASSERT_TRUE(combo);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "Blue");
    QTest::keyClick(combo, Qt::Key_Return);
    Settle();
    // One call, not the two of a clicked entry: the item was removed during the first, so none
    // follows after the combo has gone.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.grid->GetItemCount(), 0);
    EXPECT_TRUE(f.grid->Items().empty());
    EXPECT_FALSE(combo);

    // The same while the list of a choice closes, and for the edit box.
    auto* number = f.Add(new CEditIntProperty(f.grid, "Number", 1, 0, 9, &f.dialog));
    f.Click(number);
    QPointer<CFloatingEditBox> edit = OpenEditor<CFloatingEditBox>(f.grid);
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "5");
    // Taking the focus away ends the edit box and commits its text without Return, and the
    // callback empties the grid a second time.
    f.grid->setFocus();
    Settle();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(edit);
    EXPECT_EQ(f.grid->GetItemCount(), 0);
}

namespace {

// Records the editor messages that reach the grid.
class RecordingGrid : public CPropertyGridCtrl {
public:
    using CPropertyGridCtrl::CPropertyGridCtrl;
    void OnEditorCommit(IPropertyItem* item, QWidget* editor) override {
        messages << "commit";
        CPropertyGridCtrl::OnEditorCommit(item, editor);
    }
    void OnEditorClose(IPropertyItem* item, QWidget* editor) override {
        messages << "close";
        CPropertyGridCtrl::OnEditorClose(item, editor);
    }
    QStringList messages;
};

} // namespace

TEST(ComboPropertyItemsTest, TheSecondIntegerComboEndsThroughTheGrid) {
    ComboFixture f;
    // The fixture's grid is replaced before any item exists. f.grid must then point to the new
    // one, since Add, Click and ValueCell all go through it.
    delete f.grid;
    auto* grid = new RecordingGrid({10, 10, 410, 290}, &f.dialog, 1, 0.4, 0.4);
    f.grid = grid;
    auto* item = f.Add(new CComboIntTextProperty2(f.grid, "Rate", OffOn(), 0, 1, 5, 50, &f.dialog, 0));
    f.Click(item);
    // OpenEditor on the item reports the combo that is open at the moment, or null; it does not
    // open one.
    QPointer<CFloatingComboBox2> combo = item->OpenEditor();
    ASSERT_TRUE(combo);
    // A second BeginEdit while the combo is open is turned down with 0.
    EXPECT_EQ(item->BeginEdit(f.ValueCell(item)), 0);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "25");
    QTest::keyClick(combo, Qt::Key_Return);
    Settle();
    EXPECT_FALSE(combo);
    EXPECT_EQ(item->OpenEditor(), nullptr);
    EXPECT_EQ(item->GetValue(), 25);
    // One call per commit, where a clicked entry in the text combo brings two.
    EXPECT_EQ(f.dialog.CallsOf(item), 1);
    EXPECT_EQ(grid->messages, QStringList{"commit"});

    f.Click(item);
    combo = item->OpenEditor();
    ASSERT_TRUE(combo);
    // Selecting a value in code also updates the combo that is already open. 1 is below the
    // minimum 5 but belongs to the option "On".
    EXPECT_TRUE(item->SelectValue(1));
    EXPECT_EQ(combo->currentText(), "On");
    QTest::keyClick(combo, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(combo);
    // Neither SelectValue nor Esc calls the dialog, so the count is still the one from the commit
    // of 25.
    EXPECT_EQ(f.dialog.CallsOf(item), 1);
    EXPECT_EQ(grid->messages, QStringList({"commit", "close"}));

    f.Click(item);
    combo = item->OpenEditor();
    ASSERT_TRUE(combo);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "99");
    // Settle runs inside the action, so a warning that comes up only when pending events are
    // handled is caught too.
    EXPECT_EQ(WarningOf([&] {
                  QTest::keyClick(combo, Qt::Key_Return);
                  Settle();
              }),
              "Value must be between <5, 50>");
    Settle();
    EXPECT_FALSE(combo);
    // The refused 99 closes the combo but leaves the value selected earlier, 1.
    EXPECT_EQ(item->GetValue(), 1);
}

TEST(ComboPropertyItemsTest, ColourAndTextOptions) {
    ComboFixture f;
    const std::vector<ColorTextOption> options{
        {10, "Red", 0x0000FF}, {20, "Plain", -1}, {30, "Blue", 0xFF0000}};
    auto* item = f.Add(new CComboClrStrProperty(f.grid, "Colour", options, 10, &f.dialog));
    auto* plain = f.Add(new CComboClrStrProperty(f.grid, "Plain", options, 20, &f.dialog));
    auto* missing = f.Add(new CComboClrStrProperty(f.grid, "Missing", options, 99, &f.dialog));
    const QImage picture = f.Render(item);
    const RECT cell = f.ValueCell(item);
    const int t = QFontMetrics(f.grid->font()).height();
    // The margin is what the text height leaves of the cell. With a cell 20 high and text 14 high,
    // m is 6: the swatch starts 4 + 6 = 10 from the left, is int(1.5 * 14) = 21 wide and runs from
    // 6 below the top to 6 above the bottom.
    const int m = cell.Height() - t;
    const RECT swatch{cell.left + 4 + m, cell.top + m, cell.left + 4 + m + int(1.5 * t), cell.bottom - m};
    const int midY = (swatch.top + swatch.bottom) / 2;
    const QColor text = ColorFromRef(GetSysColor(COLOR_WINDOWTEXT));
    // 0x0000FF is red, since a COLORREF keeps red in the low byte.
    EXPECT_EQ(picture.pixelColor((swatch.left + swatch.right) / 2, midY), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(swatch.left, midY), text);
    // The frame's right edge lies one pixel further out.
    EXPECT_EQ(picture.pixelColor(swatch.right, midY), text);
    EXPECT_EQ(picture.pixelColor(swatch.right - 1, midY), QColor(255, 0, 0));
    EXPECT_EQ(item->GetSelectedIndex(), 0);
    int32_t drawn = -1;
    QImage blank(f.grid->viewport()->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    // 99 belongs to no option, so the item draws nothing and returns 0.
    EXPECT_EQ(f.Render(missing, &drawn), blank);
    EXPECT_EQ(drawn, 0);
    EXPECT_NE(f.Render(plain), blank);

    f.Click(item);
    auto* combo = OpenEditor<CFloatingColorComboBox>(f.grid);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->objectName(), "1731");
    EXPECT_EQ(combo->currentIndex(), 0);
    // The row height is cut to a whole number: a font height of 14 gives 16.8 and so 16.
    EXPECT_EQ(combo->MeasureItem(0), int(1.2 * QFontMetrics(f.grid->font()).height()));
    ClickEntry(combo, 2);
    Settle();
    // The value is the option's own number, 30, and not its index 2.
    EXPECT_EQ(item->m_value, 30);
    EXPECT_EQ(f.dialog.CallsOf(item), 1);
    EXPECT_EQ(OpenEditor<CFloatingColorComboBox>(f.grid), nullptr);

    f.Click(item);
    combo = OpenEditor<CFloatingColorComboBox>(f.grid);
    ASSERT_NE(combo, nullptr);
    // Esc in the open list after the selection moved: nothing taken, but the item is told.
    ASSERT_TRUE(combo->view()->isVisible());
    // Moves the selection away from "Blue", so that keeping 30 shows that Esc really discards it.
    combo->setCurrentIndex(0);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(OpenEditor<CFloatingColorComboBox>(f.grid), nullptr);
    EXPECT_EQ(item->m_value, 30);
    EXPECT_EQ(f.dialog.CallsOf(item), 2);

    // The list closing without a choice ends the edit with the entry then selected.
    f.Click(item);
    combo = OpenEditor<CFloatingColorComboBox>(f.grid);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    combo->hidePopup();
    Settle();
    EXPECT_EQ(OpenEditor<CFloatingColorComboBox>(f.grid), nullptr);
    // Unlike Esc, closing the list takes over the entry selected at that time: index 1, whose
    // number is 20.
    EXPECT_EQ(item->m_value, 20);
    EXPECT_EQ(f.dialog.CallsOf(item), 3);
}

// Puts the item classes side by side for one saved picture; apart from the count and a non-empty
// picture nothing is compared. Most items get a null owner, as no value is changed here.
TEST(ComboPropertyItemsTest, AGridWithOneItemOfEachClass) {
    ComboFixture f;
    // Dialog and grid are enlarged so that the many rows have room in the picture.
    f.dialog.resize(460, 520);
    f.grid->setGeometry(10, 10, 420, 490);
    LOGFONTW font;
    // A negative lfHeight asks for a character height, here 12, and not for a cell height.
    font.lfHeight = -12;
    font.lfWeight = 400;
    platform::SetLogFontFaceName(font, "Liberation Sans");
    f.Add(new CSeparatorProperty(f.grid, "Edit items"));
    f.Add(new CStaticProperty(f.grid, "Static", "A fixed text", 0, 1));
    f.Add(new CCheckBoxProperty(f.grid, "Check box", 1));
    f.Add(new CClickFncProperty(f.grid, "Action", "Run", [] {}));
    f.Add(new CEditTextProperty(f.grid, "Text", "Pump 1", 1, nullptr));
    f.Add(new CEditIntProperty(f.grid, "Integer", 1234567, INT32_MIN, INT32_MAX, nullptr));
    f.Add(new CEditUIntProperty(f.grid, "Unsigned", 4000000000u, 0, UINT32_MAX, nullptr));
    f.Add(new CEditDblProperty(f.grid, "Real", 3.14159, -DBL_MAX, DBL_MAX, nullptr));
    f.Add(new CPasswordProperty(f.grid, "Password", 1, 1, 64, nullptr));
    f.Add(new CDirectoryProperty(f.grid, "Folder", "/var/lib/orvex", nullptr));
    f.Add(new CColorProperty(f.grid, "Colour", 0x0000FF));
    f.Add(new CColorArrayProp(f.grid, "Colours", {0x0000FF, 0x00FF00, 0xFF0000}));
    f.Add(new CFontProperty(f.grid, "Font", font, 0x800000));
    f.Add(new CSeparatorProperty(f.grid, "Combo items"));
    f.Add(new CComboTextProperty(f.grid, "Combo text", {{"One"}}, "One", 1, nullptr));
    f.Add(new CComboTextDataProperty(f.grid, "Text and data", {{"Five", 5}}, 5, nullptr));
    f.Add(new CComboNameTextProperty(f.grid, "Text and name", {{"Shown", "key"}}, QString("key"), nullptr));
    f.Add(new CComboIntTextProperty(f.grid, "Integer choice", OffOn(), 1, 0, 0, 1, nullptr, 0));
    f.Add(new CComboIntTextProperty2(f.grid, "Integer choice 2", OffOn(), 42, 1, 0, 100, nullptr, 0));
    f.Add(new CComboUIntTextProperty(f.grid, "Unsigned choice", {{"Auto", 0}}, 0, 0, nullptr, 0));
    f.Add(new CComboDblTextProperty(f.grid, "Real choice", {{0.5, "Half"}}, 0.5, 1, 0, 1, nullptr, 0));
    f.Add(
        new CComboUnitProperty(f.grid, "Unit", {MakeCustomUnit("mm/s")}, MakeCustomUnit("mm/s"), 0, nullptr));
    f.Add(new CComboClrStrProperty(f.grid, "Colour and text", {{1, "Red", 0x0000FF}}, 1, nullptr));
    auto* disabled = f.Add(new CEditTextProperty(f.grid, "Disabled", "grey", 1, nullptr));
    disabled->SetEnabled(0);
    // Row 4 is the item "Text", counting the separator as row 0. Selecting it through the model
    // shows the highlight without opening an editor.
    f.grid->selectionModel()->select(f.grid->RowModel()->index(4, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Settle();
    const QImage picture = controlstest::SaveArtefact(&f.dialog, "PropertyGridAllItems");
    EXPECT_FALSE(picture.isNull());
    // 13 rows from the first separator on, 10 from the second, and the disabled one.
    EXPECT_EQ(f.grid->GetItemCount(), 24);
}
