// The two property grids in a small dialog: their columns, the rows they paint (probed in
// the viewport's picture), what clicks and keys on their cells do, their look-ups and how
// they own and delete their items.
#include "controls/PropertyGridCtrl.h"

#include "PropertyGridTestSupport.h"
#include "controls/FloatingEditors.h"
#include "controls/PropertyItems.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

using namespace platform::ui;
using namespace gridtest;

namespace {

// The colour of the first row of each striped run; the next row is white.
const QColor kLightYellow(255, 250, 205);
const QColor kPropertyGridCtrlWhite(255, 255, 255);

// A static item that counts its deletion.
class CountedItem : public CStaticProperty {
public:
    // The counter belongs to the test and must outlive the item, since the destructor writes to
    // it.
    CountedItem(IPropertyGridCtrl* grid, const QString& name, int* deleted)
        : CStaticProperty(grid, name, QString(), 0, 1), m_deleted(deleted) {}
    ~CountedItem() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// Records what the grid hands to an item's own editor.
class EditorItem : public IPropertyItem {
public:
    using IPropertyItem::IPropertyItem;
    // Just notes the pointer. The widget is neither read nor destroyed, so a test can pass one
    // that lives on the stack.
    void CommitEditor(QWidget* editor) override { committed = editor; }
    void CloseEditor(QWidget* editor) override { closed = editor; }
    QWidget* committed = nullptr;
    QWidget* closed = nullptr;
};

// Whether a pixel of the cell has exactly the colour: the full pixels of the text strokes do.
bool HasColour(const QImage& image, const RECT& cell, const QColor& colour) {
    // The right and bottom edges of the cell are not part of it. Blended pixels at the edges of
    // letters do not count as a match.
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

struct TwoColumnFixture {
    GridDialog dialog;
    // The grid is a child of the dialog and is deleted with it, so the fixture needs no
    // destructor.
    CPropertyGridCtrl* grid = new CPropertyGridCtrl({10, 10, 410, 290}, &dialog, 1, 0.4, 0.4);
};

} // namespace

TEST(PropertyGridCtrlTest, TheTwoColumnGridsColumns) {
    GridDialog dialog;
    struct Case {
        int withHeader;
        double f0, f1;
    };
    for (const Case c : {Case{1, 0.4, 0.4}, Case{1, 0.5, 0.5}, Case{0, 0.5, 0.5}}) {
        auto* grid = new CPropertyGridCtrl({0, 0, 400, 200}, &dialog, c.withHeader, c.f0, c.f1);
        EXPECT_EQ(grid->RowModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Property");
        EXPECT_EQ(grid->RowModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Value");
        EXPECT_EQ(grid->GetColumnWidth(0), int(400 * c.f0));
        // The scroll bar's width comes off the second column alone. With 400 pixels and 0.5 the
        // first column gets 200 and the second 200 less the bar; with 0.4 the first gets 160.
        EXPECT_EQ(grid->GetColumnWidth(1), int(400 * c.f1) - GetSystemMetrics(SM_CXVSCROLL));
        EXPECT_EQ(grid->header()->isHidden(), c.withHeader == 0);
        EXPECT_FALSE(grid->header()->sectionsClickable());
        EXPECT_EQ(grid->geometry(), QRect(0, 0, 400, 200));
        EXPECT_TRUE(grid->SetColumnText(1, "Wert"));
        // The grid has columns 0 and 1, so both neighbouring indexes are refused.
        EXPECT_FALSE(grid->SetColumnText(2, "none"));
        EXPECT_FALSE(grid->SetColumnText(-1, "none"));
        // Otherwise the grids would pile up in the dialog until it is destroyed.
        delete grid;
    }
}

TEST(PropertyGridCtrlTest, RowsAreStripedFromTheTopAndFromEachSeparator) {
    TwoColumnFixture f;
    // The last argument 0 makes this item not editable, which is what turns its name grey. It
    // becomes row 1.
    auto* grey = new CStaticProperty(f.grid, "Hill", "x", 0, 0);
    f.grid->AddItem(new CStaticProperty(f.grid, "Hill", "a", 0, 1));
    f.grid->AddItem(grey);
    f.grid->AddItem(new CSeparatorProperty(f.grid, "Group"));
    f.grid->AddItem(new CStaticProperty(f.grid, "Hill", "b", 0, 1));
    f.grid->AddItem(new CStaticProperty(f.grid, "Hill", "c", 0, 1));
    f.grid->AddItem(new CStaticProperty(f.grid, "Hill", "d", 0, 1));
    QImage picture = GrabViewport(f.grid);
    controlstest::SaveArtefact(&f.dialog, "PropertyGridStripes");
    // Counted from the top, row 3 would be white. The separator in row 2 restarts the pattern, so
    // rows 3, 4 and 5 are yellow, white and yellow.
    const QColor expected[] = {kLightYellow, kPropertyGridCtrlWhite, ColorFromRef(GetSysColor(COLOR_BTNFACE)),
                               kLightYellow, kPropertyGridCtrlWhite, kLightYellow};
    for (int row = 0; row < 6; ++row) {
        const RECT cell = Cell(f.grid, row, 1);
        // Near the right edge the one-letter values leave the background free.
        EXPECT_EQ(Pixel(picture, cell.right - 5, (cell.top + cell.bottom) / 2), expected[row]) << row;
    }
    // Name texts: black when editable, grey when not; 12 pixels in.
    RECT name0 = Cell(f.grid, 0, 0), name1 = Cell(f.grid, 1, 0);
    // The strip before the indent must hold no text pixel, while the whole cell must hold some.
    EXPECT_FALSE(HasColour(picture, {name0.left, name0.top, name0.left + 12, name0.bottom}, QColor(0, 0, 0)));
    EXPECT_TRUE(HasColour(picture, name0, QColor(0, 0, 0)));
    EXPECT_TRUE(HasColour(picture, name1, QColor(128, 128, 128)));
    EXPECT_FALSE(HasColour(picture, name1, QColor(0, 0, 0)));

    f.grid->selectionModel()->select(f.grid->RowModel()->index(1, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The item learns of its selection from the grid; the test selected the row in the view, not
    // the item.
    EXPECT_TRUE(grey->IsSelected(0));
    picture = GrabViewport(f.grid);
    const RECT selected = Cell(f.grid, 1, 1);
    EXPECT_EQ(Pixel(picture, selected.right - 3, (selected.top + selected.bottom) / 2),
              ColorFromRef(GetSysColor(COLOR_HIGHLIGHT)));
    // Selection lightens the grey of a name that is not editable from 128 to 160.
    EXPECT_TRUE(HasColour(picture, name1, QColor(160, 160, 160)));

    // A header of three columns draws nothing.
    f.grid->RowModel()->InsertColumn(2, "third");
    picture = GrabViewport(f.grid);
    const RECT row0 = Cell(f.grid, 0, 0);
    EXPECT_NE(Pixel(picture, row0.left + 5, (row0.top + row0.bottom) / 2), kLightYellow);
}

TEST(PropertyGridCtrlTest, AClickOnTheNameEditsTheValueAndLeavesTheSelection) {
    TwoColumnFixture f;
    auto* item = new CEditIntProperty(f.grid, "Count", 5, 0, 100, &f.dialog);
    f.grid->AddItem(new CStaticProperty(f.grid, "First", "x", 0, 1));
    f.grid->AddItem(item);
    Settle();
    // Taken before the click, as the editor is expected over the value's cell although the name is
    // clicked.
    const RECT value = Cell(f.grid, 1, 1);
    ClickCell(f.grid, 1, 0);
    auto* editor = OpenEditor<CFloatingEditBox>(f.grid);
    ASSERT_NE(editor, nullptr);
    // The cell moved 2 up, then the editor 1 down and 1 narrower.
    EXPECT_EQ(editor->geometry(), QRect(value.left, value.top - 1, value.Width() - 1, value.Height()));
    EXPECT_EQ(editor->text(), "5");
    EXPECT_EQ(editor->selectedText(), "5");
    // The click is used up by opening the editor, so it selects no row.
    EXPECT_TRUE(f.grid->GetSelectedRowsInView().empty());
    QTest::keyClicks(editor, "42");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(item->m_value, 42);
    // The item was given the dialog to report to, and one finished edit makes one call.
    EXPECT_EQ(f.dialog.CallsOf(item), 1);
    EXPECT_EQ(OpenEditor<CFloatingEditBox>(f.grid), nullptr);
}

TEST(PropertyGridCtrlTest, EscEndsTheDialogWithCancel) {
    TwoColumnFixture f;
    f.grid->AddItem(new CStaticProperty(f.grid, "First", "x", 0, 1));
    // The grid itself has the focus and no editor is open, so Escape is passed on to the dialog.
    f.grid->setFocus();
    QTest::keyClick(f.grid, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(f.dialog.cancelled, 1);
}

TEST(PropertyGridCtrlTest, DescriptionsAreTheRowsTooltips) {
    TwoColumnFixture f;
    const QString description =
        "First line of a long description that is not wrapped by the tip\nsecond line";
    f.grid->AddItemWithId(new CStaticProperty(f.grid, "With", "x", 0, 1), 1, 1, description);
    f.grid->AddItemWithId(new CStaticProperty(f.grid, "Without", "y", 0, 1), 2, 1, QString());
    // The row with a description comes first, so its tip is still showing when the second row has
    // to make it go away.
    for (int row : {0, 1}) {
        const QPoint at = CentreOf(Cell(f.grid, row, 0));
        // Sending the event directly avoids the delay of a real hover. It needs the position both
        // in the viewport and on the screen.
        QHelpEvent help(QEvent::ToolTip, at, f.grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(f.grid->viewport(), &help);
        if (row == 0) {
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), description);
        } else {
            // The tip goes after its short fade.
            for (int waited = 0; QToolTip::isVisible() && waited < 2000; waited += 20)
                QTest::qWait(20);
            // The wait above polls every 20 ms and gives up after about 2 seconds, so a tip that
            // stays fails here and does not hang the test.
            EXPECT_FALSE(QToolTip::isVisible());
        }
    }
}

TEST(PropertyGridCtrlTest, LookUpsAndOwnership) {
    // Declared outside the inner block, because the last item counts itself when the fixture goes
    // at the block's end.
    int deleted = 0;
    {
        TwoColumnFixture f;
        auto* a = new CountedItem(f.grid, "Alpha", &deleted);
        auto* b = new CountedItem(f.grid, "beta", &deleted);
        EXPECT_FALSE(f.grid->AddItem(nullptr));
        EXPECT_FALSE(f.grid->AddItemWithId(nullptr, 1, 1, "d"));
        // The item was made enabled; the 0 given here overrides that, as IsEnabled shows below.
        EXPECT_TRUE(f.grid->AddItemWithId(a, 7, 0, "about alpha"));
        EXPECT_TRUE(f.grid->AddItemWithId(b, 8, 1, ""));
        EXPECT_EQ(a->GetId(), 7);
        EXPECT_EQ(a->IsEnabled(), 0);
        EXPECT_EQ(a->GetDescription(), "about alpha");
        EXPECT_EQ(f.grid->FindItemById(8), b);
        EXPECT_EQ(f.grid->FindItemById(9), nullptr);
        EXPECT_EQ(f.grid->FindItemByName("beta"), b);
        // Names are matched with their case.
        EXPECT_EQ(f.grid->FindItemByName("Beta"), nullptr);
        EXPECT_EQ(f.grid->IndexOfItem(b), 1);
        EXPECT_EQ(f.grid->IndexOfItem(nullptr), -1);
        EXPECT_TRUE(f.grid->SetItemEnabledById(7, 1));
        EXPECT_EQ(a->IsEnabled(), 1);
        // An unknown id changes nothing and is reported as false.
        EXPECT_FALSE(f.grid->SetItemEnabledById(70, 1));
        EXPECT_TRUE(f.grid->SetItemNameById(8, "Gamma"));
        EXPECT_EQ(f.grid->FindItemByName("Gamma"), b);
        f.grid->RemoveAll();
        // The grid owns its items: removing them deletes them, so a and b must not be used from
        // here on.
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(f.grid->GetItemCount(), 0);
        f.grid->AddItem(new CountedItem(f.grid, "Delta", &deleted));
    }
    // The grid's destruction (through its dialog) deleted the last one.
    EXPECT_EQ(deleted, 3);
}

TEST(PropertyGridCtrlTest, EditorMessagesReachTheItemsOwnEditor) {
    TwoColumnFixture f;
    auto* item = new EditorItem(f.grid, "Own");
    f.grid->AddItem(item);
    QWidget editor;
    // The message carries the item as a number, so it is first converted to the base class. The
    // address sent is then that of the IPropertyItem, whatever the layout of the derived class.
    const auto wp = reinterpret_cast<uintptr_t>(static_cast<IPropertyItem*>(item));
    const auto lp = reinterpret_cast<intptr_t>(&editor);
    // Message 151 leads to CommitEditor and 152 to CloseEditor, both with the widget from the last
    // argument.
    SendMsg(f.grid->GetSafeHwnd(), WM_USER + 151, wp, lp);
    EXPECT_EQ(item->committed, &editor);
    SendMsg(f.grid->GetSafeHwnd(), WM_USER + 152, wp, lp);
    EXPECT_EQ(item->closed, &editor);
    // Cleared so that a message which wrongly gets through would show.
    item->committed = item->closed = nullptr;
    // The commit without an editor and the close without an item must both be dropped.
    SendMsg(f.grid->GetSafeHwnd(), WM_USER + 151, wp, 0);
    SendMsg(f.grid->GetSafeHwnd(), WM_USER + 152, 0, lp);
    // An item that is not one of the grid's rows is not followed.
    EditorItem stranger(nullptr, "Stranger");
    SendMsg(f.grid->GetSafeHwnd(), WM_USER + 151,
            reinterpret_cast<uintptr_t>(static_cast<IPropertyItem*>(&stranger)), lp);
    EXPECT_EQ(item->committed, nullptr);
    EXPECT_EQ(item->closed, nullptr);
    EXPECT_EQ(stranger.committed, nullptr);
}

// --- the multi-column grid ---

namespace {

class Listener : public CListCtrlCallBack {
public:
    void OnSelectionChanged() override { ++selectionChanges; }
    void OnDoubleClickRow(int row) override { doubleClicks.push_back(row); }
    void OnKey(uint32_t key, uint32_t, uint32_t) override { keys.push_back(key); }
    // The question is noted before it is answered, so a refused change is recorded as well.
    int32_t CanChangeCell(int row, int column) override {
        asked.emplace_back(row, column);
        return allowChange;
    }
    int selectionChanges = 0;
    std::vector<int> doubleClicks;
    std::vector<uint32_t> keys;
    std::vector<std::pair<int, int>> asked;
    // The answer for the next question; a test sets it to 0 to refuse changes.
    int32_t allowChange = 1;
};

// The first number is the column's share of the width, and the three shares add up to 1.
std::vector<PropertyGridColumn> ThreeColumns() {
    return {{0.4, "Name"}, {0.3, "X"}, {0.3, "Y"}};
}

// Builds a row whose cells are named after its key: "mid" gives label_mid, x_mid and y_mid. The
// index stays -1 until InsertItem sets the real one. The caller hands the row over to a grid.
PropertyGridRow* MakeRow(IPropertyGridCtrl* grid, const QString& key, int enabled = 1) {
    auto* row = new PropertyGridRow(-1, key, 0, enabled);
    row->AddCell(new CStaticProperty(grid, "label_" + key, key, 0, 1));
    row->AddCell(new CEditDblProperty(grid, "x_" + key, 1.5, -10, 10, nullptr));
    row->AddCell(new CCheckBoxProperty(grid, "y_" + key, 0));
    // An empty place at the end, so that every test using these rows also covers a cell without an
    // item.
    row->AddCell(nullptr);
    return row;
}

struct MultiFixture {
    GridDialog dialog;
    // The last argument 0 allows several selected rows; with 1 the grid takes a single selection.
    CPropertyGridMultiColCtrl* grid =
        new CPropertyGridMultiColCtrl({10, 10, 430, 290}, &dialog, ThreeColumns(), 0);
    Listener listener;
    MultiFixture() { grid->SetCallBack(&listener); }
    // The default -1 equals no row number, so all rows are enabled.
    void Fill(int rows, int disabledRow = -1) {
        for (int i = 0; i < rows; ++i)
            grid->InsertItem(MakeRow(grid, QString::number(i), i == disabledRow ? 0 : 1), i);
    }
    // Joins each key with the index stored in its row. A list such as "top@0", "0@1" thus checks
    // the order and the stored indexes at once.
    QStringList Keys() const {
        QStringList keys;
        for (PropertyGridRow* row : grid->Rows())
            keys << row->m_key + "@" + QString::number(row->m_index);
        return keys;
    }
};

} // namespace

TEST(PropertyGridMultiColCtrlTest, AOneColumnSetMakesNoWindow) {
    GridDialog dialog;
    auto* grid = new CPropertyGridMultiColCtrl({0, 0, 300, 200}, &dialog, {{1.0, "Only"}}, 1);
    // The object exists, but it has no window handle.
    EXPECT_FALSE(grid->GetSafeHwnd());
    auto* two = new CPropertyGridMultiColCtrl({0, 0, 300, 200}, &dialog, {{0.5, "A"}, {0.5, "B"}}, 1);
    EXPECT_TRUE(two->GetSafeHwnd());
    EXPECT_EQ(two->GetColumnCount(), 2);
    // Here the scroll bar comes off the whole width before it is shared out, unlike in the
    // two-column grid, where the last column alone pays for it.
    EXPECT_EQ(two->GetColumnWidth(0), int((300 - GetSystemMetrics(SM_CXVSCROLL)) * 0.5));
    EXPECT_EQ(two->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST(PropertyGridMultiColCtrlTest, InsertingRewritesTheIndexesBehind) {
    MultiFixture f;
    f.Fill(2);
    EXPECT_FALSE(f.grid->InsertItem(nullptr, 0));
    // Positions out of range are clamped: -5 puts the row at the front and the largest int at the
    // end. Inserting "mid" at 2 then pushes "1" and "end" one further.
    EXPECT_TRUE(f.grid->InsertItem(MakeRow(f.grid, "top"), -5));
    EXPECT_TRUE(f.grid->InsertItem(MakeRow(f.grid, "end"), 2147483647));
    EXPECT_TRUE(f.grid->InsertItem(MakeRow(f.grid, "mid"), 2));
    EXPECT_EQ(f.Keys(), QStringList({"top@0", "0@1", "mid@2", "1@3", "end@4"}));
    EXPECT_EQ(f.grid->GetItemCount(), 5);
    EXPECT_EQ(f.grid->FindRow(2)->m_key, "mid");
    EXPECT_EQ(f.grid->GetRowItem(5), nullptr);
    EXPECT_EQ(f.grid->GetRowItem(-1), nullptr);
    // The search goes through the cells' names, not the row keys.
    EXPECT_EQ(f.grid->FindItemByName("x_mid"), f.grid->GetRowItem(2)->m_cells[1]);

    // AddRow makes the row itself: the key gets the prefix row_, and a static cell showing the
    // item's name is put before the item.
    f.grid->AddRow("speed", new CEditIntProperty(f.grid, "Speed", 3, 0, 9, nullptr));
    PropertyGridRow* added = f.grid->GetRowItem(5);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_key, "row_speed");
    EXPECT_EQ(added->m_index, 5);
    ASSERT_EQ(added->m_cells.size(), 2u);
    EXPECT_EQ(added->m_cells[0]->GetName(), "static_speed");
    EXPECT_EQ(static_cast<CStaticProperty*>(added->m_cells[0])->m_text, "Speed");
    // Without an item no row is added, so the count stays at six.
    f.grid->AddRow("none", nullptr);
    EXPECT_EQ(f.grid->GetItemCount(), 6);
    controlstest::SaveArtefact(&f.dialog, "PropertyGridMultiCol");
}

TEST(PropertyGridMultiColCtrlTest, DeletingSelectedRowsKeepsTheDisabledOne) {
    MultiFixture f;
    // Six rows with the keys 0 to 5, of which row 3 is disabled.
    f.Fill(6, 3);
    for (int row : {1, 3, 4})
        f.grid->SetRowSelected(row, true);
    EXPECT_TRUE(f.grid->AnySelectedRowEnabled());
    f.grid->DeleteSelectedRows();
    // Rows 1 and 4 go. The disabled row 3 stays although it was selected, and moves up to index 2.
    EXPECT_EQ(f.Keys(), QStringList({"0@0", "2@1", "3@2", "5@3"}));
    // The selection moves to the row now standing where the first deleted one was, here the one
    // with key 2.
    EXPECT_EQ(f.grid->GetSelectedRowsInView(), std::vector<int>{1});
    EXPECT_EQ(f.grid->currentIndex().row(), 1);

    f.grid->ClearSelection();
    // Index 2 is now the disabled row with key 3, so no enabled row is selected.
    f.grid->SetRowSelected(2, true);
    EXPECT_FALSE(f.grid->AnySelectedRowEnabled());
    f.grid->SetRowsSelectedByKey("5", true);
    EXPECT_TRUE(f.grid->IsRowSelected(3));
    EXPECT_FALSE(f.grid->IsRowSelected(9));
    f.grid->SetRowSelected(3, false);
    EXPECT_FALSE(f.grid->IsRowSelected(3));
}

TEST(PropertyGridMultiColCtrlTest, DoubleClicksKeysAndSelectAll) {
    MultiFixture f;
    f.Fill(3, 1);
    Settle();
    QTest::mouseDClick(f.grid->viewport(), Qt::LeftButton, {}, CentreOf(Cell(f.grid, 1, 0)));
    QTest::mouseDClick(f.grid->viewport(), Qt::LeftButton, {}, CentreOf(Cell(f.grid, 2, 0)));
    // Near the bottom of the viewport, below the three rows.
    QTest::mouseDClick(f.grid->viewport(), Qt::LeftButton, {}, QPoint(20, f.grid->viewport()->height() - 5));
    // The disabled row 1 reports nothing, and the empty area reports -1.
    EXPECT_EQ(f.listener.doubleClicks, (std::vector<int>{2, -1}));

    f.grid->setFocus();
    QTest::keyClick(f.grid, Qt::Key_Insert);
    QTest::keyClick(f.grid, Qt::Key_Delete);
    EXPECT_EQ(f.listener.keys, (std::vector<uint32_t>{0x2D, 0x2E}));
    const int before = f.listener.selectionChanges;
    QTest::keyClick(f.grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_GT(f.listener.selectionChanges, before);
    // Select All includes the disabled row 1.
    EXPECT_EQ(f.grid->GetSelectedRowsInView(), (std::vector<int>{0, 1, 2}));

    Listener other;
    f.grid->SetCallBack(nullptr);
    f.grid->ClearSelection();
    // This needs at least two notices since before, from Select All and from the clearing, so a
    // null callback is expected to leave the first listener in place.
    EXPECT_GT(f.listener.selectionChanges, before + 1);
}

TEST(PropertyGridMultiColCtrlTest, RowsDecideWhatTheirCellsMayDo) {
    MultiFixture f;
    f.Fill(2, 1);
    auto* box = static_cast<CCheckBoxProperty*>(f.grid->GetRowItem(0)->m_cells[2]);
    f.listener.allowChange = 0;
    // The grid asks the listener first, and its 0 keeps the box unchecked.
    ClickCell(f.grid, 0, 2);
    EXPECT_EQ(box->m_checked, 0);
    EXPECT_EQ(f.listener.asked.back(), std::make_pair(0, 2));
    f.listener.allowChange = 1;
    ClickCell(f.grid, 0, 2);
    EXPECT_EQ(box->m_checked, 1);
    // A cell that began editing takes the click: the selection stays.
    EXPECT_TRUE(f.grid->GetSelectedRowsInView().empty());

    // This cell belongs to row 1, which was filled as disabled.
    IPropertyItem* disabledCell = f.grid->GetRowItem(1)->m_cells[1];
    EXPECT_EQ(f.grid->CanEditItem(disabledCell), 0);
    EXPECT_EQ(f.grid->CanEditItem(nullptr), 0);
    // An item in none of the rows has no row to restrict it: it may be edited and changed, and it
    // counts as not selected.
    CStaticProperty loose(nullptr, "loose", "", 0, 1);
    EXPECT_EQ(f.grid->CanEditItem(&loose), 1);
    EXPECT_EQ(f.grid->CanChangeItem(&loose), 1);
    EXPECT_EQ(f.grid->IsItemSelected(&loose), 0);

    f.grid->GetRowItem(0)->m_cells[1]->SetEnabled(0);
    f.grid->GetRowItem(0)->m_cells[2]->SetEnabled(0);
    f.grid->GetRowItem(1)->m_cells[2]->SetEnabled(1);
    // Recomputes each row's state from its cells. Row 0 becomes disabled although its label is
    // still enabled, so the label does not count; in row 1 a single enabled cell is enough.
    f.grid->UpdateRowsEnabled();
    EXPECT_EQ(f.grid->GetRowItem(0)->m_enabled, 0);
    EXPECT_EQ(f.grid->GetRowItem(1)->m_enabled, 1);
}

TEST(PropertyGridMultiColCtrlTest, DeletingRowsAndTheGridClosesTheirEditorsUncommitted) {
    auto f = std::make_unique<MultiFixture>();
    f->Fill(3);
    ClickCell(f->grid, 1, 1);
    QPointer<CFloatingEditBox> editor = OpenEditor<CFloatingEditBox>(f->grid);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "7");
    // The row with the open editor is the one deleted, so the editor has to go along with it.
    f->grid->SetRowSelected(1, true);
    f->grid->DeleteSelectedRows();
    Settle();
    EXPECT_FALSE(editor);
    EXPECT_EQ(f->grid->GetItemCount(), 2);

    ClickCell(f->grid, 0, 1);
    editor = OpenEditor<CFloatingEditBox>(f->grid);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "8");
    // Deleting the grid removes it from the dialog's children, so the dialog will not delete it
    // again. The pointer in the fixture must not be used after this.
    delete f->grid;
    Settle();
    EXPECT_FALSE(editor);
}
