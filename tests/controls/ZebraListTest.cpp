// The striped report lists probed on their pictures, Ctrl+C handed to the parent, clicks
// and double clicks of the list with the handler, the creation function and the selection
// functions.
#include "ControlsTestSupport.h"

#include "controls/GraphStyleSet.h"
#include "controls/ListSelection.h"
#include "controls/ZebraList.h"
#include "core/gui/KeyState.h"
#include "platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

using namespace platform::ui;

namespace {

const QColor kZebraListLightYellow(255, 250, 205);

// Records each message that reaches DefWindowProc before passing it on to the base. The copy test
// compares the whole vector, so an extra message fails it just as a lost one does.
class CopyParent : public Wnd<QWidget> {
public:
    std::vector<uint32_t> messages;

protected:
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        messages.push_back(message);
        return WndBase::DefWindowProc(message, wParam, lParam);
    }
};

// Colours its second row red, the rest as the base.
class RedRowList : public MFCListCtrlZebra {
public:
    void OnCustomDraw(int row, int column, QStyleOptionViewItem& option) override {
        // The base runs first and sets the stripe; the red brush must come after it, or the stripe
        // would replace it.
        MFCListCtrlZebra::OnCustomDraw(row, column, option);
        if (row == 1)
            option.backgroundBrush = QBrush(Qt::red);
    }
};

void Fill(QTreeWidget* list, const QStringList& rows) {
    list->setColumnCount(2);
    list->setHeaderLabels({"Name", "Value"});
    for (const QString& text : rows)
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{text, "1"}));
}

void ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // with an inactive window and the failure recorded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The colour at the right end of the row's first cell, in the list's picture.
QColor RowColour(QTreeWidget* list, const QImage& viewport, int row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    // Three pixels in from the right edge lies beyond the short row texts, so the background is
    // read and not a letter.
    return viewport.pixelColor(r.right() - 3, r.center().y());
}

class ZebraListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs ahead of each test body, so both calls are made before a test creates its
        // first list.
        g_FixedGdiSet.Init();
        IsCtrlKeyDown();
    }
};

TEST_F(ZebraListTest, RowsAreStripedAndSelectedRowsHighlighted) {
    QWidget window;
    window.resize(560, 160);
    auto* plain = new ListCtrlZebra(&window);
    plain->setGeometry(0, 0, 270, 160);
    Fill(plain, {"Alpha", "Bravo", "Charlie"});
    auto* custom = new RedRowList;
    // The list is built without a parent; from here on the window owns it and deletes it.
    custom->setParent(&window);
    custom->setGeometry(280, 0, 270, 160);
    Fill(custom, {"Delta", "Echo", "Foxtrot"});
    ShowActive(&window);
    plain->setFocus();
    // The style tints the current row; none is current yet.
    plain->selectionModel()->clearCurrentIndex();

    // The viewport is grabbed, not the whole list, because visualRect gives viewport coordinates;
    // a picture with the header in it would shift every row.
    QImage picture = plain->viewport()->grab().toImage();
    EXPECT_EQ(RowColour(plain, picture, 0), kZebraListLightYellow);
    EXPECT_EQ(RowColour(plain, picture, 1), QColor(Qt::white));
    EXPECT_EQ(RowColour(plain, picture, 2), kZebraListLightYellow);
    const QRect second = plain->visualRect(plain->model()->index(0, 1));
    EXPECT_EQ(picture.pixelColor(second.right() - 3, second.center().y()), kZebraListLightYellow) << "every cell";

    // Row 1 was white, so its new colour can only come from the selection. Row 2 must keep its
    // stripe.
    plain->setCurrentItem(plain->topLevelItem(1));
    picture = plain->viewport()->grab().toImage();
    // The style shades its highlight a little.
    const QColor highlight = plain->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor shown = RowColour(plain, picture, 1);
    // The differences of the three channels are added up: 2 + 2 + 2 = 6 still passes, 7 in one
    // channel alone does not.
    EXPECT_LE(std::abs(shown.red() - highlight.red()) + std::abs(shown.green() - highlight.green()) +
                  std::abs(shown.blue() - highlight.blue()),
              6);
    EXPECT_EQ(RowColour(plain, picture, 2), kZebraListLightYellow);

    const QImage customPicture = custom->viewport()->grab().toImage();
    EXPECT_EQ(RowColour(custom, customPicture, 0), kZebraListLightYellow);
    EXPECT_EQ(RowColour(custom, customPicture, 1), QColor(Qt::red));
    EXPECT_EQ(RowColour(custom, customPicture, 2), kZebraListLightYellow);
    controlstest::SaveArtefact(&window, "striped_list");
}

TEST_F(ZebraListTest, CtrlCGoesToTheParentAsCopyAndCAloneToTheList) {
    CopyParent parent;
    parent.Create(nullptr, RECT{0, 0, 300, 200}, 0, 0);
    auto* list = new ListCtrlZebra(&parent);
    list->setGeometry(0, 0, 300, 200);
    Fill(list, {"Alpha", "Charlie"});
    ShowActive(&parent);
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    // A marker text: had the list copied its own row, the clipboard would no longer hold "before".
    QApplication::clipboard()->setText("before");

    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // Delivers whatever is still queued, so the check holds whether the message was sent at once
    // or posted.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(parent.messages, std::vector<uint32_t>{WM_COPY});
    EXPECT_EQ(QApplication::clipboard()->text(), "before") << "the list's own copy never ran";

    // Without Ctrl the key must stay with the list, whose keyboard search moves the current item
    // from Alpha to Charlie, and the parent's count stays at 1.
    QTest::keyClick(list, Qt::Key_C);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1)) << "typed C finds Charlie";

    // A parent that is no window of ours gets nothing; the key is still taken.
    QWidget foreign;
    // The new parent also becomes the owner: foreign deletes the list when it goes out of scope,
    // and parent no longer does.
    list->setParent(&foreign);
    foreign.show();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_EQ(parent.messages.size(), 1u);
    parent.DestroyWindow();
}

TEST_F(ZebraListTest, EmptySpaceKeepsTheSelectionAndDoubleClicksReachTheHandler) {
    QWidget window;
    window.resize(300, 200);
    // The RECT holds edges, not a size: 290 - 10 = 280 wide and 190 - 20 = 170 high. The flag
    // false gives extended selection, true gives single selection, and the last number becomes the
    // object name.
    MFCListCtrlZebra* list = CreateZebraList(&window, RECT{10, 20, 290, 190}, false, 1234);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(10, 20, 280, 170));
    EXPECT_EQ(list->objectName(), "1234");
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(list->header()->sectionsClickable());
    // The second list covers only the 10 by 10 pixels at the origin, clear of the first one at
    // (10, 20), so it takes none of the clicks below.
    EXPECT_EQ(CreateZebraList(&window, RECT{0, 0, 10, 10}, true, 1235)->selectionMode(),
              QAbstractItemView::SingleSelection);
    Fill(list, {"Alpha", "Bravo", "Charlie"});
    ShowActive(&window);

    QWidget* viewport = list->viewport();
    const auto center = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
    // A point 30 pixels below the last row belongs to no item. Clicking there must not clear the
    // selection, and a double click there gives the handler -1.
    const QPoint empty(40, list->visualRect(list->model()->index(2, 0)).bottom() + 30);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, center(0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
    std::vector<int> rows;
    GetSelectedItems(list, rows);
    EXPECT_EQ(rows, std::vector<int>{0});
    QTest::mouseClick(viewport, Qt::LeftButton, {}, center(2));
    // The vector still holds 0 from the call before; the result {2} shows that GetSelectedItems
    // replaces the contents and does not append.
    GetSelectedItems(list, rows);
    EXPECT_EQ(rows, std::vector<int>{2});

    // Without a handler a double click does no more than the list's own.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, center(1));
    std::vector<int> called;
    list->SetDoubleClickHandler([&](int row) { called.push_back(row); });
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, center(1));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
    EXPECT_EQ(called, (std::vector<int>{1, -1}));
    controlstest::SaveArtefact(&window, "striped_list_grid");
}

// The template styles decide how the replacement behaves: LVS_SINGLESEL gives single selection and
// LVS_NOCOLUMNHEADER hides the header. The second control has neither, so it gets extended
// selection and a visible header.
TEST_F(ZebraListTest, AListTakesATemplateListsPlaceAndStyles) {
    static constexpr DialogItem kItems[] = {
        {1600, ControlKind::ListView, WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_SINGLESEL | LVS_NOCOLUMNHEADER,
         7, 7, 150, 80, ""},
        {1601, ControlKind::ListView, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 7, 90, 150, 80, ""},
    };
    static constexpr DialogTemplate kTemplate{"Lists", 0, 170, 180, "MS Shell Dlg", 8, kItems};
    Dialog dialog(&kTemplate);
    dialog.Create();
    // Read before the replacement, because afterwards the same id finds the new list.
    const QRect place = dialog.GetDlgItem(1600)->geometry();
    auto* single = ReplaceDialogControl(dialog.GetDlgItem(1600), new MFCListCtrlZebra);
    auto* multi = ReplaceDialogControl(dialog.GetDlgItem(1601), new ListCtrlZebra);
    EXPECT_EQ(single->geometry(), place);
    EXPECT_EQ(single->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(single->isHeaderHidden());
    EXPECT_EQ(multi->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(multi->isHeaderHidden());
    EXPECT_EQ(dialog.GetDlgItem(1601), multi);
    dialog.DestroyWindow();
}

TEST_F(ZebraListTest, SelectionFunctions) {
    QTreeWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("row %1").arg(i);
    Fill(&list, names);
    // Forty rows in 80 pixels cannot all be in view, so the scrolling checks below have something
    // to scroll.
    list.resize(200, 80);
    list.show();
    const auto visible = [&](int row) {
        return list.visualRect(list.model()->index(row, 0)).intersects(list.viewport()->rect());
    };
    const auto selected = [&] {
        // The vector starts with 77 in it, so every comparison also proves that GetSelectedRows
        // empties it first.
        std::vector<int> rows{77};
        GetSelectedRows(&list, rows);
        return rows;
    };
    const auto mark = [&] { return list.currentIndex().isValid() ? list.currentIndex().row() : -1; };

    // Selecting through the selection model sets no current row. The empty list that follows must
    // therefore leave both the selection {1} and the mark -1 as they are.
    list.selectionModel()->select(list.model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    SelectListItems(&list, {});
    EXPECT_EQ(selected(), std::vector<int>{1});
    EXPECT_EQ(mark(), -1);

    ASSERT_FALSE(visible(5));
    // Adds to the selection, so row 1 stays. The mark goes to the last row given, 5, which is also
    // scrolled into view.
    SelectListItems(&list, {2, 5});
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(mark(), 5);
    EXPECT_TRUE(visible(5));

    // Partly visible is enough: no scrolling for it.
    list.scrollToTop();
    int partly = 0;
    while (list.visualRect(list.model()->index(partly + 1, 0)).top() < list.viewport()->height())
        ++partly;
    ++partly;
    const QRect partRect = list.visualRect(list.model()->index(partly, 0));
    if (partRect.top() < list.viewport()->height()) {
        SelectListItem(&list, partly);
        EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    }
    SelectListItem(&list, 30);
    EXPECT_TRUE(visible(30));
    EXPECT_EQ(mark(), 30);
    EXPECT_EQ(selected().back(), 30);

    ClearListSelection(&list);
    EXPECT_TRUE(selected() == std::vector<int>{});
    EXPECT_EQ(mark(), -1);
    SelectListItem(&list, 3);
    // Selecting all rows also drops the mark that row 3 had just been given.
    SelectAllListItems(&list);
    EXPECT_EQ(selected().size(), 40u);
    EXPECT_EQ(mark(), -1);

    // One row only, marked and in view; -1 selects every row.
    EXPECT_EQ(GetFirstSelectedRow(&list), 0);
    // Back to the top, so that row 33 can be visible only if SelectListRow scrolls to it.
    list.scrollToTop();
    // Replaces the selection where SelectListItems adds to it: of 40 selected rows only 33 is
    // left.
    SelectListRow(&list, 33);
    EXPECT_EQ(selected(), std::vector<int>{33});
    EXPECT_EQ(GetFirstSelectedRow(&list), 33);
    EXPECT_EQ(mark(), 33);
    EXPECT_TRUE(visible(33));
    // Unlike SelectAllListItems, -1 leaves the mark where it was, on row 33.
    SelectListRow(&list, -1);
    EXPECT_EQ(selected().size(), 40u);
    EXPECT_EQ(mark(), 33);
    ClearListSelection(&list);
    EXPECT_EQ(GetFirstSelectedRow(&list), -1);
    // The rows run from 0 to 39, so 99 finds none. The selection was cleared just before, so it
    // must still be empty.
    SelectListRow(&list, 99);
    EXPECT_TRUE(selected().empty()) << "a row beyond the list selects nothing";
}

} // namespace
