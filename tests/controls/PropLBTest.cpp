// The property list box over a placeholder: its rectangle, the cells it paints (probed), what
// clicks on its cells do to the dialog's variables and callbacks, and its floating editors.
#include "controls/PropLB.h"

#include "PropertyGridTestSupport.h"
#include "controls/FloatingEditors.h"
#include "core/LocaleTestSupport.h"
#include "core/ValueText.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>

using namespace platform::ui;
using namespace gridtest;

namespace {

// Rows 0, 2 and so on are expected in this colour, and rows 1, 3 and so on in the system's window
// colour.
const QColor kStripe(255, 250, 205);

// The callbacks given to the list hold a pointer to this fixture, so they are valid only while it
// lives.
struct ListFixture {
    GridDialog dialog;
    QWidget* placeholder = new QWidget(&dialog);
    CPropLB* list = nullptr;
    int selectionChanges = 0;
    std::vector<int> doubleClicks;
    std::vector<void*> changes;

    explicit ListFixture(bool clientMapping = true) {
        // This must come before the list is built, because the list takes its rectangle from the
        // placeholder.
        placeholder->setGeometry(10, 12, 420, 240);
        list = new CPropLB(
            &dialog, placeholder, [this](QWidget*) { ++selectionChanges; },
            [this](QWidget*, int row) { doubleClicks.push_back(row); }, 0, clientMapping);
        list->SetExtendedStyle(0);
    }
    // Returns a callback that checks which dialog it is called with and appends its data pointer
    // to changes. Tests give a cell the address of a tag as data, so the list of addresses shows
    // which cells reported, how often and in what order.
    CProp::ChangeCallback Recorder() {
        return [this](QWidget* dialogWindow, void* data) {
            EXPECT_EQ(dialogWindow, &dialog);
            changes.push_back(data);
        };
    }
    // The first column is always the 120 pixel "Name"; the rest are 80 wide, so Columns(3) makes
    // Name, C1 and C2.
    void Columns(int count) {
        list->InsertColumn(0, "Name", 120);
        for (int c = 1; c < count; ++c)
            list->InsertColumn(c, QString("C%1").arg(c), 80);
    }
};

// One row "Count" whose number cell edits the value, grouped when stored.
struct CountEditFixture : ListFixture {
    QString value = "5";
    // The number in it is never read. Its address identifies the cell in changes.
    int tag = 0;
    CountEditFixture() {
        Columns(2);
        list->AddRow("Count", 1, 1);
        // The cell works on the fixture's own string, so an edit shows directly in value. Flag 2
        // is what groups the digits: 1234567 is stored as 1,234,567 under English settings.
        list->AddEdit(&value, 2, Recorder(), &tag);
        Settle();
    }
};

} // namespace

TEST(PropLBTest, ThePlaceholdersRectangle) {
    {
        ListFixture f(true);
        EXPECT_EQ(f.list->geometry(), QRect(10, 12, 420, 240));
        EXPECT_TRUE(f.placeholder->isHidden());
        EXPECT_EQ(f.list->objectName(), "1");
    }
    {
        // Without the mapping the rectangle is taken relative to the dialog's frame, then moved
        // in by 1 pixel at the left and the top.
        ListFixture f(false);
        // The distance from the outer corner of the window to its client area. It is zero when the
        // window system draws no caption or border.
        const QPoint frame = f.dialog.geometry().topLeft() - f.dialog.frameGeometry().topLeft();
        // A QRect made from two points includes both corners. The placeholder's last pixel is 10 +
        // 420 - 1 = 429 across and 12 + 240 - 1 = 251 down, so the lower right corner stays while
        // the upper left one moves from 10, 12 to 11, 13.
        EXPECT_EQ(f.list->geometry(), QRect(QPoint(11, 13) + frame, QPoint(429, 251) + frame));
    }
    {
        // A page without caption or border.
        GridDialog dialog;
        QWidget page(&dialog);
        page.setGeometry(0, 0, 300, 200);
        auto* placeholder = new QWidget(&page);
        placeholder->setGeometry(5, 6, 100, 50);
        auto* list = new CPropLB(&page, placeholder, {}, {}, 0, false);
        // A child widget has no frame, so just the 1 pixel step is left: 5, 6 becomes 6, 7 and the
        // size 100 x 50 shrinks to 99 x 49.
        EXPECT_EQ(list->geometry(), QRect(6, 7, 99, 49));
    }
}

TEST(PropLBTest, RowsCellsAndLookUps) {
    ListFixture f;
    int32_t value = 0;
    QString text = "abc";
    // With no row yet the count is -1, which sets it apart from a row that has no cells.
    EXPECT_EQ(f.list->GetLastRowCellCount(), -1);
    EXPECT_FALSE(f.list->AddCheckBox(&value, 0, {}, nullptr));
    EXPECT_FALSE(f.list->AddEdit(&text, 1, {}, nullptr));
    // Unlike the check box and the edit, an empty cell reports success even without a row to hold
    // it.
    EXPECT_TRUE(f.list->AddEmptyCell());
    f.Columns(3);
    EXPECT_TRUE(f.list->AddRow("First", 1, 1));
    EXPECT_TRUE(f.list->AddCheckBox(&value, 0, {}, nullptr));
    EXPECT_TRUE(f.list->AddEmptyCell());
    // The row's label is not counted: the two are the check box and the empty cell.
    EXPECT_EQ(f.list->GetLastRowCellCount(), 2);
    int data = 0;
    EXPECT_TRUE(f.list->AddRowWithData("A much longer label of the second row", &data));
    EXPECT_EQ(f.list->Rows()[1]->userData, &data);
    // Cells go to the row added last, so this edit lands in column 1 of the second row, below the
    // check box of the first.
    EXPECT_TRUE(f.list->AddEdit(&text, 1, {}, nullptr));
    EXPECT_EQ(f.list->GetRowCount(), 2);
    EXPECT_EQ(f.list->FindRow("First"), 0);
    // The look-up is case-sensitive.
    EXPECT_EQ(f.list->FindRow("first"), -1);
    EXPECT_TRUE(f.list->RenameRow("First", "Renamed"));
    // The first renaming took the old label away, so there is no row left to find under it.
    EXPECT_FALSE(f.list->RenameRow("First", "Again"));
    EXPECT_EQ(f.list->FindRow("Renamed"), 0);

    int width = 0;
    ASSERT_TRUE(f.list->GetColumnFitWidth(0, width));
    // The expected widths rest on the list drawing its texts in the font registered for message
    // boxes; another font in the list would break both checks.
    const QFontMetrics measure(QApplication::font("QMessageBox"));
    // The wider of the header's own need and the longest label plus 5 pixels wins.
    EXPECT_EQ(width, std::max(f.list->header()->sectionSizeHint(0),
                              measure.horizontalAdvance("A much longer label of the second row") + 5));
    ASSERT_TRUE(f.list->GetColumnFitWidth(1, width));
    // Column 1 holds a check box and the text "abc". Its contents count as at least 25 pixels,
    // even where the text plus 5 is narrower.
    EXPECT_EQ(width, std::max(f.list->header()->sectionSizeHint(1),
                              std::max(25, measure.horizontalAdvance("abc") + 5)));
    f.list->RemoveAll();
    // The second call meets an empty list and has to leave it empty.
    f.list->RemoveAll();
    EXPECT_EQ(f.list->GetRowCount(), 0);
    EXPECT_EQ(f.list->GetHeaderItemCount(), 0);
    f.Columns(2);
    f.list->AddRow("x", 1, 1);
    // In contrast to RemoveAll, this keeps the header, so the two columns are still there
    // afterwards.
    f.list->DeleteAllRows();
    EXPECT_EQ(f.list->GetRowCount(), 0);
    EXPECT_EQ(f.list->GetHeaderItemCount(), 2);
}

TEST(PropLBTest, StripesHighlightAndTheCheckBox) {
    ListFixture f;
    f.Columns(3);
    int32_t checked[3] = {1, 0, 1};
    for (int r = 0; r < 3; ++r) {
        f.list->AddRow(QString("Row %1").arg(r), 1, 1);
        f.list->AddCheckBox(&checked[r], r == 2 ? kPropReadOnly : 0, {}, nullptr);
    }
    // Row 2 is selected on purpose: by its even number it would be striped, so the probe shows
    // that the highlight wins over the stripe.
    f.list->selectionModel()->select(f.list->RowModel()->index(2, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QImage picture = GrabViewport(f.list);
    controlstest::SaveArtefact(&f.dialog, "PropLB");
    const QColor highlight = ColorFromRef(GetSysColor(COLOR_HIGHLIGHT));
    const QColor window = ColorFromRef(GetSysColor(COLOR_WINDOW));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The probe sits near the lower right corner of the cell, clear of the label and the
            // check box, which are drawn from the left.
            const RECT cell = Cell(f.list, r, c);
            const QColor expected = r == 2 ? highlight : (r % 2 == 0 ? kStripe : window);
            EXPECT_EQ(Pixel(picture, cell.right - 4, cell.bottom - 3), expected) << r << "," << c;
        }
    // The box (L + 4, m - 6) to (L + 16, m + 6) and the cross through it.
    const RECT cell = Cell(f.list, 0, 1);
    const int L = cell.left, m = (cell.top + cell.bottom) / 2;
    EXPECT_EQ(Pixel(picture, L + 4, m), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(picture, L + 16, m), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(picture, L + 10, m - 6), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(picture, L + 10, m + 6), QColor(0, 0, 0));
    // One pixel outside either edge the stripe shows again, which fixes the box at exactly L + 4
    // to L + 16.
    EXPECT_EQ(Pixel(picture, L + 3, m), kStripe);
    EXPECT_EQ(Pixel(picture, L + 17, m), kStripe);
    // Left of the centre the two strokes of the cross lie 3 pixels above and below the middle,
    // they meet at L + 10, and the gap between them at L + 6 stays white.
    EXPECT_EQ(Pixel(picture, L + 6, m - 3), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(picture, L + 6, m + 3), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(picture, L + 10, m), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(picture, L + 6, m), QColor(255, 255, 255));
    // Unchecked: no cross. Read-only: grey.
    const RECT unchecked = Cell(f.list, 1, 1);
    const int m1 = (unchecked.top + unchecked.bottom) / 2;
    // The centre is where the strokes of a cross would meet, so white here proves that none was
    // drawn.
    EXPECT_EQ(Pixel(picture, unchecked.left + 10, m1), QColor(255, 255, 255));
    const RECT grey = Cell(f.list, 2, 1);
    EXPECT_EQ(Pixel(picture, grey.left + 4, (grey.top + grey.bottom) / 2), QColor(128, 128, 128));
}

TEST(PropLBTest, ClicksOnCheckBoxesRadiosAndThreeStateBoxes) {
    ListFixture f;
    f.Columns(3);
    int32_t box = 0, locked = 0;
    // Used for their addresses alone. Both three-state boxes share tags[5], so their reports
    // cannot be told apart in changes.
    int tags[6];
    CPropRadioBtn* radios[3];
    CPropTriStateCheckBox *plainMixed = nullptr, *optionMixed = nullptr;
    f.list->AddRow("Boxes", 1, 1);
    f.list->AddCheckBox(&box, 0, f.Recorder(), &tags[0]);
    f.list->AddCheckBox(&locked, kPropReadOnly, f.Recorder(), &tags[1]);
    for (int r = 0; r < 2; ++r) {
        f.list->AddRow(QString("Radio %1").arg(r), 1, 1);
        // The new button comes back through the last argument. Just the first one starts checked.
        f.list->AddRadioButton(r == 0 ? 1 : 0, 0, 0, f.Recorder(), &tags[2 + r], radios[r]);
    }
    // The third radio shares the row of the second but stands in another column, so clearing it
    // shows that the group is bound neither to a row nor to a column.
    f.list->AddRadioButton(0, 0, 0, f.Recorder(), &tags[4], radios[2]);
    f.list->AddRow("Mixed", 1, 1);
    // Both boxes start in the mixed state 2 and differ only in the second argument. That decides
    // where a click leads from there: to 0 without the option, to 1 with it.
    f.list->AddTriStateCheckBox(2, 0, 0, f.Recorder(), &tags[5], plainMixed);
    f.list->AddTriStateCheckBox(2, 4, 0, f.Recorder(), &tags[5], optionMixed);
    Settle();

    ClickCell(f.list, 0, 1);
    EXPECT_EQ(box, 1);
    // A read-only box keeps its value and reports nothing, so changes still holds the one entry of
    // the first box.
    ClickCell(f.list, 0, 2);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(f.changes, std::vector<void*>{&tags[0]});

    // A checked radio stays checked, the others of the whole list are cleared.
    radios[2]->SetCheck(1);
    // This radio is already checked, yet the click still clears the others and calls its callback.
    ClickCell(f.list, 1, 1);
    EXPECT_EQ(radios[0]->m_state, 1);
    EXPECT_EQ(radios[1]->m_state, 0);
    EXPECT_EQ(radios[2]->m_state, 0);
    EXPECT_EQ(f.changes.back(), &tags[2]);

    ClickCell(f.list, 3, 1);
    ClickCell(f.list, 3, 2);
    EXPECT_EQ(plainMixed->m_state, 0);
    EXPECT_EQ(optionMixed->m_state, 1);
    // From here the plain box alternates between 0 and 1; clicks do not bring it back to the mixed
    // state.
    ClickCell(f.list, 3, 1);
    EXPECT_EQ(plainMixed->m_state, 1);
    ClickCell(f.list, 3, 1);
    EXPECT_EQ(plainMixed->m_state, 0);
    // Set by code so that the saved picture shows one mixed and one checked box.
    plainMixed->SetCheck(2);
    optionMixed->SetCheck(1);
    const QImage picture = GrabViewport(f.list);
    controlstest::SaveArtefact(&f.dialog, "PropLBIndicators");
    // One report from the check box, one from the radio and four from the three-state boxes. The
    // SetCheck calls add none.
    EXPECT_EQ(f.changes.size(), 6u);
    EXPECT_EQ(f.list->RadioButtons().size(), 3u);
}

TEST(PropLBTest, DisabledRowsCtrlAndTheSelection) {
    ListFixture f;
    f.Columns(3);
    int32_t a = 0, b = 0;
    QString text = "12";
    f.list->AddRow("Enabled", 1, 1);
    f.list->AddCheckBox(&a, 0, f.Recorder(), nullptr);
    f.list->AddRow("Disabled", 0, 1);
    f.list->AddCheckBox(&b, 0, f.Recorder(), nullptr);
    f.list->AddEdit(&text, 2, f.Recorder(), nullptr);
    // The box was added with flags 0; the disabled row makes it read-only.
    EXPECT_EQ(f.list->Rows()[1]->editors[0]->GetFlags(), kPropReadOnly);
    Settle();
    // No editor opens in a disabled row, but the list still takes the focus.
    ClickCell(f.list, 1, 2);
    EXPECT_EQ(OpenEditor<CFloatingEdit>(f.list), nullptr);
    EXPECT_TRUE(f.list->hasFocus());
    ClickCell(f.list, 1, 1);
    EXPECT_EQ(b, 0);

    // A click on the label selects; a click on a cell with Ctrl deselects and opens nothing.
    ClickCell(f.list, 0, 0);
    EXPECT_EQ(f.list->GetSelectedRowsInView(), std::vector<int>{0});
    EXPECT_GT(f.selectionChanges, 0);
    ClickCell(f.list, 0, 1, Qt::ControlModifier);
    EXPECT_EQ(a, 0);
    EXPECT_TRUE(f.list->GetSelectedRowsInView().empty());
    // A double click on a label is reported for a disabled row too.
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, CentreOf(Cell(f.list, 1, 0)));
    ASSERT_FALSE(f.doubleClicks.empty());
    EXPECT_EQ(f.doubleClicks.back(), 1);
    EXPECT_TRUE(f.changes.empty());

    // Enabling sets every editor's flags to 1, whatever they were.
    f.list->SetRowEnabled(1, 1);
    EXPECT_EQ(f.list->Rows()[1]->editors[1]->GetFlags(), 1);
    f.list->SetRowsEnabled({"Enabled"}, 0);
    EXPECT_EQ(f.list->Rows()[0]->enabled, 0);
    EXPECT_EQ(f.list->Rows()[0]->editors[0]->GetFlags(), kPropReadOnly);
    // There is no row 9. The test passes here if the call simply returns.
    f.list->SetRowEnabled(9, 1);
}

TEST(PropLBTest, FloatingEditsOfTheCells) {
    // The grouped text depends on the regional settings, so they are fixed for the whole test.
    const ScopedRegionalSettings english(EnglishSettings());
    CountEditFixture f;
    QString& value = f.value;
    int& tag = f.tag;
    ClickCell(f.list, 0, 1);
    // A QPointer turns null when its widget is destroyed, which is how the test sees that an edit
    // has closed.
    QPointer<CFloatingEdit> editor = OpenEditor<CFloatingEdit>(f.list);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->geometry(), Cell(f.list, 0, 1).ToQRect());
    // The old text opens selected, so typing replaces it: 77 does not become 577.
    EXPECT_EQ(editor->selectedText(), "5");
    QTest::keyClicks(editor, "77");
    QTest::keyClick(editor, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(value, "5");
    EXPECT_TRUE(f.changes.empty());
    // The cast holds because AddEdit made the row's single cell. The cell must also forget its
    // editor, or it would keep a pointer to a destroyed widget.
    auto* row = static_cast<CPropEdit*>(f.list->Rows()[0]->editors[0]);
    EXPECT_EQ(row->Editor(), nullptr);

    ClickCell(f.list, 0, 1);
    editor = OpenEditor<CFloatingEdit>(f.list);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "1234567");
    // Clicking elsewhere in the list ends the edit and, unlike Escape, stores the text.
    ClickCell(f.list, 0, 0);
    Settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(value, "1,234,567");
    EXPECT_EQ(f.changes, std::vector<void*>{&tag});

    // Enter ends the edit and stays with it: the dialog is not confirmed.
    ClickCell(f.list, 0, 1);
    editor = OpenEditor<CFloatingEdit>(f.list);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "42");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(value, "42");
    EXPECT_EQ(f.changes.size(), 2u);
    EXPECT_EQ(f.dialog.oked, 0);
    EXPECT_EQ(f.dialog.cancelled, 0);

    // An open edit goes with its row, storing and telling nothing.
    ClickCell(f.list, 0, 1);
    editor = OpenEditor<CFloatingEdit>(f.list);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "9");
    f.list->DeleteAllRows();
    Settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(value, "42");
    EXPECT_EQ(f.changes.size(), 2u);
}

// A paste through the edit's context menu is part of the edit: the menu leaves the edit open,
// and Enter stores the pasted number.
TEST(PropLBTest, TheEditsContextMenuKeepsTheEdit) {
    const ScopedRegionalSettings english(EnglishSettings());
    CountEditFixture f;
    QString& value = f.value;
    int& tag = f.tag;
    // The clipboard has to hold the text before the menu is opened.
    const ScopedClipboardText clipboard("1234");
    ClickCell(f.list, 0, 1);
    QPointer<CFloatingEdit> editor = OpenEditor<CFloatingEdit>(f.list);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(PasteThroughContextMenu(editor, "PropLBEditMenu"));
    EXPECT_EQ(editor->text(), "1234");
    // The pasted text replaced the selected 5 in the editor, but the variable changes only when
    // the edit ends.
    EXPECT_EQ(value, "5");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(value, "1,234");
    EXPECT_EQ(f.changes, std::vector<void*>{&tag});
    controlstest::SaveArtefact(&f.dialog, "PropLBPastedValue");
}

namespace {

// Counts the notices of the editors it answers for.
class Response : public CEditResponse {
public:
    // Whoever is told also disposes of the editor. The deletion is deferred, because the notice
    // comes from the editor itself, which is still running its own code.
    void NotifyChanged(QWidget* editor) override {
        ++told;
        last = editor;
        if (editor)
            editor->deleteLater();
    }
    // Counts the notices over the object's whole life, so it adds up when several editors share
    // one Response.
    int told = 0;
    QWidget* last = nullptr;
};

} // namespace

TEST(FloatingEditTest, StoringByTheFlags) {
    const ScopedRegionalSettings english(EnglishSettings());
    GridDialog dialog;
    struct Case {
        int flags;
        const char* typed;
        QString stored;
    };
    // Flag 1 stores the text as typed, 2 groups the digits, 4 reformats the number through
    // FormatValueText, and 0 leaves the variable alone.
    const Case cases[] = {
        {1, "12 apples", "12 apples"},
        {2, "1234567", "1,234,567"},
        {4, "3.14159265358979", FormatValueText(3.14159265358979, 10)},
        {0, "99", "before"},
    };
    for (const Case& c : cases) {
        QString value = "before";
        Response response;
        QPointer<CFloatingEdit> edit =
            new CFloatingEdit(&dialog, c.flags, {5, 5, 200, 25}, &response, &value, true);
        // Makes the typed text replace whatever the edit opened with.
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        // Moving the focus away is what ends the edit here; no key is pressed for it.
        dialog.setFocus();
        Settle();
        EXPECT_EQ(value, c.stored) << c.flags;
        // The notice comes even for flag 0, where nothing is stored; without it the editor would
        // never be deleted.
        EXPECT_EQ(response.told, 1);
        EXPECT_FALSE(edit);
    }
}

TEST(FloatingComboTest, SelectionAtTheStartAndChoosingWithTheKeys) {
    GridDialog dialog;
    QString value = "B";
    Response response;
    QPointer<CFloatingCombo> combo = new CFloatingCombo(&dialog, CBS_DROPDOWN, 1, {5, 5, 200, 25}, &response,
                                                        {"A", "B", "C", "B"}, &value);
    // "B" stands at 1 and at 3, and the last match is taken.
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_FALSE(combo->view()->isVisible());
    combo->setFocus();
    // One step up leads from index 3 to index 2. That alone stores "C" and closes the combo, with
    // no Enter needed.
    QTest::keyClick(combo, Qt::Key_Up);
    Settle();
    EXPECT_FALSE(combo);
    EXPECT_EQ(value, "C");
    EXPECT_EQ(response.told, 1);

    QString other = "none of them";
    QPointer<CFloatingCombo> list =
        new CFloatingCombo(&dialog, CBS_DROPDOWNLIST, 1, {5, 5, 200, 25}, &response, {"A", "B"}, &other);
    // The drop-down list style opens its list at once, whereas the combo above started closed.
    EXPECT_TRUE(list->view()->isVisible());
    // The text matches no entry, so nothing is selected at the start.
    EXPECT_EQ(list->currentIndex(), -1);
    QTest::keyClick(list->view(), Qt::Key_Escape);
    Settle();
    // Escape was sent to the open list. Activating the dialog then takes the focus from the combo
    // and ends it.
    dialog.activateWindow();
    Settle();
    EXPECT_EQ(other, "none of them");
    // Both combos report to the same Response: one notice from the first and one from this.
    EXPECT_EQ(response.told, 2);
    EXPECT_FALSE(list);
}
