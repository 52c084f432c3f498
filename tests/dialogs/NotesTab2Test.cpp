// The notes page of the graph tab control on the plant's real file, made through the page
// factory and reaching its tree through the pane: its rows, sorting, copying, New, Edit and
// Delete, read back from the notes table after reopening.
#include "dialogs/tree/NotesTab2.h"

#include "NotesTestSupport.h"
#include "controls/GraphStyleSet.h"
#include "controls/ListSelection.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeNotesDlg.h"
#include "dialogs/tree/DlgNotes.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>

using namespace modaltest;
using namespace notestest;

namespace {

class NotesTab2Test : public NotesFixture {
protected:
    void SetUp() override {
        NotesFixture::SetUp();
        g_FixedGdiSet.Init();
        g_UserGlobalSettings.LoadNotes = 1;
        SetNotesPageFactory([](CGraphPane* pane) -> CTab* { return new NotesTab2(pane); });
    }
    void TearDown() override {
        m_Window.reset();
        SetNotesPageFactory({});
        NotesFixture::TearDown();
    }

    // The page as the tab control makes it, in a shown window of 1400 x 300.
    UserNotesListCtrl* Open(std::vector<CBranch*> branches) {
        m_Tree.branches = std::move(branches);
        m_Window = std::make_unique<QWidget>();
        m_Window->resize(1400, 300);
        m_Pane = new CGraphPane(m_Window.get(), m_Db.get(), nullptr);
        m_Pane->SetTreeHost(&m_Tree);
        m_Pane->setGeometry(m_Window->rect());
        m_Window->show();
        QApplication::processEvents();
        m_Pane->GetTabCtrl()->ShowNotesPage();
        QApplication::processEvents();
        auto* page = dynamic_cast<NotesTab2*>(m_Pane->GetNotesPage());
        EXPECT_NE(page, nullptr);
        return page ? page->GetList() : nullptr;
    }

    static QStringList Column(const UserNotesListCtrl* list, int column) {
        QStringList texts;
        for (int row = 0; row < int(list->GetRows().size()); ++row)
            texts << list->GetCellText(row, column);
        return texts;
    }
    static std::vector<int> Selected(const UserNotesListCtrl* list) {
        std::vector<int> rows;
        GetSelectedItems(list, rows);
        return rows;
    }
    static void ClickHeader(UserNotesListCtrl* list, int column) {
        QHeaderView* header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    }
    // The editor that comes up gets the text and OK; a question before it is answered Yes.
    static void AnswerEditor(const QString& text, BoxSeen* question = nullptr) {
        auto steps = std::make_shared<int>(0);
        WhenModal([text, question](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (question) {
                    question->shown = true;
                    question->text = box->text();
                    question->caption = box->windowTitle();
                }
                box->button(QMessageBox::Yes)->click();
                WhenModal([text](QWidget* editor) {
                    Item<QPlainTextEdit>(editor, CDlgNotes::IDC_TEXT)->setPlainText(text);
                    PressOk(editor);
                });
                return;
            }
            Item<QPlainTextEdit>(modal, CDlgNotes::IDC_TEXT)->setPlainText(text);
            PressOk(modal);
        });
    }

    std::unique_ptr<QWidget> m_Window;
    CGraphPane* m_Pane = nullptr;
};

TEST_F(NotesTab2Test, RowsFollowTheSelectedBranchesAndTheSetting) {
    AddNote(B("Fan"), QStringLiteral("fan 1"), Ticks(3), 30, 3);
    AddNote(B("Fan"), QStringLiteral("fan 2"), Ticks(1));
    AddNote(B("Pump"), QStringLiteral("pump 1"), Ticks(2), 0, 1, 1);
    AddNote(B("P2"), QStringLiteral("p2"), Ticks(4));
    AddNote(B("Deep"), QStringLiteral("deep"), Ticks(5));
    AddNote(B("P1"), QStringLiteral("p1"), Ticks(6));
    UserNotesListCtrl* list = Open({B("Fan"), B("Pump")});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_Pane->GetTabCtrl()->GetNotesTab()->GetTitle(), QStringLiteral("User Notes"));
    treetest::SavePicture(m_Window.get(), QStringLiteral("notes-tab"), true);
    EXPECT_EQ(Column(list, 2), (QStringList{"fan 1", "fan 2", "pump 1"}));
    EXPECT_EQ(Column(list, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(list, 3), (QStringList{"Unbalance", "None", "None"}));
    EXPECT_EQ(Column(list, 4), (QStringList{"30%", "None", "None"}));
    EXPECT_EQ(Column(list, 5), (QStringList{"No", "No", "Yes"}));
    EXPECT_EQ(list->GetCellText(2, 6), QStringLiteral("Plant\\Site\\Pump"));
    EXPECT_EQ(list->GetCellText(0, 1), QStringLiteral("3/3/2024"));
    EXPECT_TRUE(list->GetCellText(3, 0).isEmpty());
    QStringList headers;
    for (int c = 0; c < UserNotesListCtrl::ColCount; ++c)
        headers << list->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, (QStringList{"#", "Date", "Note", "Failure", "Severity", "Confirm", "Tree Item"}));
    // The columns fill the usable width; the last takes what remains.
    int total = 0;
    for (int c = 0; c < UserNotesListCtrl::ColCount; ++c)
        total += list->columnWidth(c);
    const int usable =
        list->width() - 2 * list->frameWidth() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
    EXPECT_EQ(total, usable);
    // The first row is striped: its background is not the second's.
    const QImage picture = list->viewport()->grab().toImage();
    const int x = list->columnViewportPosition(2) + list->columnWidth(2) - 3;
    const QRect first = list->visualRect(list->model()->index(0, 2));
    const QRect second = list->visualRect(list->model()->index(1, 2));
    EXPECT_NE(picture.pixelColor(x, first.center().y()), picture.pixelColor(x, second.center().y()));

    // Setting 2 on the machine: its notes, then its points' depth first.
    g_UserGlobalSettings.LoadNotes = 2;
    m_Tree.branches = {B("Fan")};
    m_Pane->GetNotesPage()->ReloadNotes();
    EXPECT_EQ(Column(list, 2), (QStringList{"fan 1", "fan 2", "p1", "p2", "deep"}));
    EXPECT_EQ(list->GetCellText(4, 6), QStringLiteral("Plant\\Site\\Fan\\Side\\Deep"));

    // Without a tree the list is empty.
    m_Pane->SetTreeHost(nullptr);
    m_Pane->GetNotesPage()->ReloadNotes();
    EXPECT_TRUE(list->GetRows().empty());
}

TEST_F(NotesTab2Test, HeaderClicksSortWithTiesByTime) {
    AddNote(B("Fan"), QStringLiteral("b"), Ticks(4), 20, 3);
    AddNote(B("Fan"), QStringLiteral("a"), Ticks(2), 50, 4);
    AddNote(B("Fan"), QStringLiteral("b"), Ticks(1), 20, 5);
    AddNote(B("Fan"), QStringLiteral("c"), Ticks(3), 0);
    UserNotesListCtrl* list = Open({B("Fan")});
    ASSERT_NE(list, nullptr);
    const QStringList before = Column(list, 1);
    ClickHeader(list, 0);
    EXPECT_EQ(Column(list, 1), before);
    EXPECT_EQ(list->GetSortDirection(), 0);

    ClickHeader(list, 4);
    EXPECT_EQ(Column(list, 4), (QStringList{"50%", "20%", "20%", "None"}));
    EXPECT_EQ(Column(list, 1), (QStringList{"3/2/2024", "3/1/2024", "3/4/2024", "3/3/2024"}));
    EXPECT_EQ(list->header()->sortIndicatorSection(), 4);
    ClickHeader(list, 4);
    EXPECT_EQ(Column(list, 1), (QStringList{"3/3/2024", "3/1/2024", "3/4/2024", "3/2/2024"}));
    EXPECT_EQ(list->GetSortDirection(), 2);

    ClickHeader(list, 2);
    EXPECT_EQ(list->GetSortDirection(), 1);
    EXPECT_EQ(Column(list, 2), (QStringList{"c", "b", "b", "a"}));
    EXPECT_EQ(Column(list, 1), (QStringList{"3/3/2024", "3/1/2024", "3/4/2024", "3/2/2024"}));
    ClickHeader(list, 1);
    EXPECT_EQ(Column(list, 1), (QStringList{"3/4/2024", "3/3/2024", "3/2/2024", "3/1/2024"}));
    // A reload keeps the header's arrow and does not sort again.
    m_Pane->GetNotesPage()->ReloadNotes();
    EXPECT_EQ(list->GetSortColumn(), 1);
    EXPECT_EQ(Column(list, 2), (QStringList{"b", "a", "b", "c"}));
}

TEST_F(NotesTab2Test, CtrlCCopiesAnEscapedHtmlTable) {
    UserNotesListCtrl* list = Open({B("Pump")});
    ASSERT_NE(list, nullptr);
    // An empty list leaves the clipboard alone.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));

    AddNote(B("Pump"), QStringLiteral("a < b & c"), Ticks(2));
    AddNote(B("Pump"), QStringLiteral("second"), Ticks(3), 40, 5, 1);
    m_Pane->GetNotesPage()->ReloadNotes();
    EXPECT_EQ(list->GetCellText(0, 4), QStringLiteral("None"));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QString html = data->html();
    EXPECT_TRUE(html.contains(QStringLiteral("a &lt; b &amp; c"))) << qPrintable(html);
    EXPECT_FALSE(html.contains(QStringLiteral("&$&")));
    EXPECT_TRUE(html.contains(QStringLiteral(">0%</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">40%</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">Plant\\Site\\Pump</td>")));
    QTextDocument pasted;
    pasted.setHtml(html);
    EXPECT_TRUE(pasted.toPlainText().contains(QStringLiteral("a < b & c")));
    EXPECT_TRUE(pasted.toPlainText().contains(QStringLiteral("3/2/2024 12:00:00"))) << pasted.toPlainText().toStdString();

    // With a selection only its rows.
    SelectListItem(list, 1);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QString selectedHtml = QApplication::clipboard()->mimeData()->html();
    EXPECT_FALSE(selectedHtml.contains(QStringLiteral("a &lt; b")));
    EXPECT_TRUE(selectedHtml.contains(QStringLiteral(">second</td>")));
    // Ctrl+A selects every row.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(list), (std::vector<int>{0, 1}));
}

TEST_F(NotesTab2Test, NewMakesOneNotePerBranchAndNeedsTheRight) {
    AddNote(B("P1"), QStringLiteral("older"), Ticks(1));
    UserNotesListCtrl* list = Open({B("P1"), B("P2"), B("P3")});
    ASSERT_NE(list, nullptr);

    m_Tree.canEdit = false;
    BoxSeen denied;
    AnswerNextBox(denied, nullptr);
    list->NewNote();
    EXPECT_EQ(denied.text, g_strCommon.msgNoPremision);
    EXPECT_EQ(denied.caption, QStringLiteral("Warning"));
    EXPECT_EQ(list->GetRows().size(), 1u);

    m_Tree.canEdit = true;
    BoxSeen question;
    AnswerEditor(QStringLiteral("checked"), &question);
    list->NewNote();
    EXPECT_EQ(question.text, g_strTreeNotesDlg.Msg_MultiInsert);
    EXPECT_EQ(question.caption, QStringLiteral("Question"));
    EXPECT_EQ(Column(list, 2), (QStringList{"older", "checked", "checked", "checked"}));
    EXPECT_EQ(Selected(list), (std::vector<int>{1}));

    // The page goes before the tree it shows.
    m_Window.reset();
    Reopen();
    EXPECT_EQ(StoredTexts(B("P1")), (QStringList{"older", "checked"}));
    EXPECT_EQ(StoredTexts(B("P2")), (QStringList{"checked"}));
    EXPECT_EQ(StoredTexts(B("P3")), (QStringList{"checked"}));
}

TEST_F(NotesTab2Test, EditAndDeleteReloadAndKeepTheSelectionInRange) {
    for (int day = 1; day <= 4; ++day)
        AddNote(B("Q1"), QStringLiteral("note %1").arg(day), Ticks(day));
    UserNotesListCtrl* list = Open({B("Q1")});
    ASSERT_NE(list, nullptr);

    // A double click on a row edits it.
    AnswerEditor(QStringLiteral("edited"));
    const QRect row1 = list->visualRect(list->model()->index(1, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    EXPECT_EQ(Column(list, 2), (QStringList{"note 1", "edited", "note 3", "note 4"}));
    EXPECT_EQ(Selected(list), (std::vector<int>{1}));

    // A click below the rows clears the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 5));
    EXPECT_TRUE(Selected(list).empty());

    // Delete of the last two rows, answered No, then Yes.
    SelectListItems(list, {2, 3});
    BoxSeen no;
    AnswerNextBox(no, nullptr, QMessageBox::No);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(no.text, g_strTreeNotesDlg.ConfirmDelete);
    EXPECT_EQ(list->GetRows().size(), 4u);
    BoxSeen yes;
    AnswerNextBox(yes, nullptr, QMessageBox::Yes);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Column(list, 2), (QStringList{"note 1", "edited"}));
    EXPECT_EQ(Selected(list), (std::vector<int>{1}));

    m_Window.reset();
    Reopen();
    EXPECT_EQ(StoredTexts(B("Q1")), (QStringList{"note 1", "edited"}));
}

// The right button's menu offers what the selection allows; its choice runs the command.
TEST_F(NotesTab2Test, RightButtonMenuFollowsTheSelection) {
    AddNote(B("Q1"), QStringLiteral("one"), Ticks(1));
    AddNote(B("Q1"), QStringLiteral("two"), Ticks(2));
    UserNotesListCtrl* list = Open({B("Q1")});
    ASSERT_NE(list, nullptr);
    // The menu's entries, then the entry of the text chosen (none: closed).
    const auto menuOnRightClick = [list](int row, const QString& choose) {
        QStringList texts;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                texts << action->text();
                if (action->text() == choose)
                    chosen = action;
            }
            if (chosen)
                menu->setActiveAction(chosen), QTest::keyClick(menu, Qt::Key_Return);
            else
                menu->close();
        });
        poll.start(10);
        const QRect rect = list->visualRect(list->model()->index(row, 2));
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rect.center());
        return texts;
    };
    EXPECT_EQ(menuOnRightClick(0, {}), (QStringList{"New", "Edit", "Delete"}));
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(menuOnRightClick(1, {}), (QStringList{"New", "Delete"}));
    // Delete chosen asks first; the posted command runs once the menu is gone.
    BoxSeen question;
    AnswerNextBox(question, nullptr, QMessageBox::Yes);
    menuOnRightClick(1, QStringLiteral("Delete"));
    EXPECT_WITHIN_MS(5000, question.shown);
    EXPECT_EQ(question.text, g_strTreeNotesDlg.ConfirmDelete);
    EXPECT_TRUE(list->GetRows().empty());
}

} // namespace
