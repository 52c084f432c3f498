/*
 * Drives the template row of the data cell dialog: listing, choosing, deleting and saving reading
 * templates, with the message boxes each step raises. The helpers act as the user on the combo box
 * and buttons, while answers to modal boxes are queued beforehand, since the triggering call
 * doesn't return until the box is closed. Results are checked in three places: the dialog's
 * controls, the database object and the file itself. Recording pages stand in for the real ones
 * and log which of them were asked to read or write a template; the last test uses the real
 * parameters and route pages.
 */
#include "CellDlgTestSupport.h"

#include "dialogs/cell/DataCellParams.h"
#include "dialogs/cell/DataCellRoute.h"
#include "model/tree/TreePaths.h"
#include "support/ScopedFileSizeLimit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using namespace celldlg_test;
using K = CellPageKind;

namespace {

// Box is overloaded: with a dialog it gives the template combo box, with a BoxSeen it makes a step
// that answers a message box. Entries carry the template id as item data, and id 0 is the "no
// template" entry.
class CellTemplateTest : public CellDlgFixture {
protected:
    QComboBox* Box(CDataCellDlg& dlg) { return Item<QComboBox>(dlg, CDataCellDlg::IDC_TEMPLATE); }
    QPushButton* SaveButton(CDataCellDlg& dlg) {
        return Item<QPushButton>(dlg, CDataCellDlg::IDC_SAVE_TEMPLATE);
    }
    QPushButton* DeleteButton(CDataCellDlg& dlg) {
        return Item<QPushButton>(dlg, CDataCellDlg::IDC_DELETE_TEMPLATE);
    }
    // The user picks the entry of the id in the box, answering the question with Yes.
    void ChooseYes(CDataCellDlg& dlg, int id) {
        modaltest::BoxSeen seen;
        // Has to be armed before Choose: the question opens inside the activated signal and blocks
        // there until it is answered.
        modaltest::AnswerNextBox(seen, nullptr, QMessageBox::Yes);
        Choose(dlg, id);
        EXPECT_TRUE(seen.shown);
    }
    // The user picks the entry of the id in the box.
    void Choose(CDataCellDlg& dlg, int id) {
        QComboBox* box = Box(dlg);
        const int index = box->findData(id);
        // A failed assertion leaves only this helper, and the calling test goes on. ChooseYes then
        // also fails, as no question was shown.
        ASSERT_GE(index, 0) << id;
        box->setCurrentIndex(index);
        // setCurrentIndex doesn't emit activated, which Qt keeps for the user's own choice, so the
        // signal is sent by hand.
        emit box->activated(index);
        QApplication::processEvents();
    }
    std::vector<int> Ids(CDataCellDlg& dlg) {
        std::vector<int> ids;
        for (int i = 0; i < Box(dlg)->count(); ++i)
            ids.push_back(Box(dlg)->itemData(i).toInt());
        return ids;
    }
    std::vector<QString> Texts(CDataCellDlg& dlg) {
        std::vector<QString> texts;
        for (int i = 0; i < Box(dlg)->count(); ++i)
            texts.push_back(Box(dlg)->itemText(i));
        return texts;
    }
    // The data type a stored template's block is for.
    int32_t TypeOfTemplate(int id) {
        SubTypeRec rec;
        EXPECT_TRUE(Db()->FindSubTypeCopy(id, rec)) << id;
        int32_t type = 0;
        // The block begins with the data type as a 32-bit integer; memcpy reads it without relying
        // on the alignment of the bytes.
        memcpy(&type, rec.Data, sizeof type);
        return type;
    }
    int TemplateRows(int id) {
        // Asks the file directly and not the database object, so a template dropped only from
        // memory would still be counted.
        return speedtest::SqliteTool(
                   m_Path, QStringLiteral("SELECT count(*) FROM Tbl_SubTypes WHERE ID = %1;").arg(id))
            .toInt();
    }
    // A prompt step: checks the text standing in the field, types the answer and presses OK.
    static std::function<void(QWidget*)> Type(const QString& answer, QString* shown = nullptr) {
        // The answer is copied into the step, but shown is a bare pointer: the string it points to
        // must live until the step has run.
        return [answer, shown](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            if (shown)
                *shown = edit->text();
            edit->setText(answer);
            modaltest::PressOk(modal);
        };
    }
    // A message box step: records it and presses its first button.
    static std::function<void(QWidget*)> Box(modaltest::BoxSeen* seen) {
        return [seen](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seen->shown = true;
            seen->text = box->text();
            seen->caption = box->windowTitle();
            seen->icon = box->icon();
            // Suits boxes where the choice of button doesn't matter; a question that needs Yes or
            // No is answered by AnswerNextBox or a step of its own.
            box->buttons().front()->click();
        };
    }
};

TEST_F(CellTemplateTest, TheBoxListsTheTemplatesOfTheTypeWithTheFirstCellsSelected) {
    RecordingPages pages(log);
    CDataCell* cell = Stored(1);
    const std::vector<SubTypeRec> ofType = TemplatesOfType(1);
    ASSERT_FALSE(ofType.empty());
    // The last template is taken so that the expected selection can't be mistaken for the first
    // entry.
    cell->SetSubType(ofType.back().Id);
    auto dlg = Show({cell});
    // Entry 0 comes first, then the templates in the order TemplatesOfType gives them.
    std::vector<int> expected{0};
    for (const SubTypeRec& rec : ofType)
        expected.push_back(rec.Id);
    EXPECT_EQ(Ids(*dlg), expected);
    EXPECT_EQ(Box(*dlg)->itemText(0), QStringLiteral("< No template >"));
    EXPECT_EQ(Box(*dlg)->currentData().toInt(), ofType.back().Id);
    EXPECT_TRUE(Box(*dlg)->isEnabled());
}

// Built-in templates stay; a template other cells use stays, listing at most 21 of them.
TEST_F(CellTemplateTest, DeleteRulesAndTheListOfUsers) {
    // The box lists only templates of the cell's type, so the cells are created with the type read
    // from the template they are to use.
    const int32_t type14 = TypeOfTemplate(14);
    const int32_t type15 = TypeOfTemplate(15);
    RecordingPages pages(log);
    auto dlg = Show({AddCell(P1(), type14, QStringLiteral("Own14"))});
    ChooseYes(*dlg, 14);
    EXPECT_EQ(Box(*dlg)->currentData().toInt(), 14);
    EXPECT_FALSE(DeleteButton(*dlg)->isEnabled());
    dlg.reset();

    CDataCell* selected = AddCell(P1(), type15, QStringLiteral("Selected"));
    selected->SetSubType(15);
    // 30 users are well above the limit of 21, so the list has to be cut. The number is padded to
    // two digits, giving User00 to User29.
    for (int i = 0; i < 30; ++i)
        AddCell(P2(), type15, QStringLiteral("User%1").arg(i, 2, 10, QLatin1Char('0')))->SetSubType(15);
    dlg = Show({selected});
    EXPECT_EQ(Box(*dlg)->currentData().toInt(), 15);
    // The button is enabled although the template is in use: that rule is checked on the click,
    // while a built-in template disables the button up front.
    ASSERT_TRUE(DeleteButton(*dlg)->isEnabled());
    modaltest::BoxSeen seen;
    modaltest::AnswerNextBox(seen, nullptr);
    QTest::mouseClick(DeleteButton(*dlg), Qt::LeftButton);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Warning"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    const QString head = QStringLiteral(
        "You can delete only unused template. \nTemplate is used in following data cells:\n\n");
    ASSERT_TRUE(seen.text.startsWith(head)) << seen.text.toStdString();
    // The paths are joined by a comma, a space and a line break. 21 paths need 20 separators, and
    // one left at the end would give an empty 22nd part.
    const QStringList paths = seen.text.mid(head.size()).split(QStringLiteral(", \n"));
    EXPECT_EQ(paths.size(), 21);
    // The cell open in the dialog uses the template too but is not listed as a user.
    EXPECT_FALSE(paths.contains(GetTreeItemPath(selected, true)));
    EXPECT_FALSE(seen.text.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(paths.front().endsWith(QStringLiteral("User00"))) << paths.front().toStdString();
    EXPECT_EQ(TemplateRows(15), 1);
    EXPECT_EQ(Box(*dlg)->currentData().toInt(), 15);
}

TEST_F(CellTemplateTest, AnUnusedTemplateIsDeletedAfterYes) {
    const int id = AddTemplate(1, QStringLiteral("Mine"));
    RecordingPages pages(log);
    CDataCell* cell = AddCell(P1(), 1, QStringLiteral("Own"));
    // The only cell with this template is the one in the dialog, which doesn't count as a use, so
    // the deletion gets as far as the question.
    cell->SetSubType(id);
    auto dlg = Show({cell});
    ASSERT_EQ(Box(*dlg)->currentData().toInt(), id);

    // No comes first, while the template still exists; the same button is then pressed again for
    // Yes.
    modaltest::BoxSeen no;
    modaltest::AnswerNextBox(no, nullptr, QMessageBox::No);
    QTest::mouseClick(DeleteButton(*dlg), Qt::LeftButton);
    EXPECT_EQ(no.text, QStringLiteral("Do you really want to delete \"Mine\" reading template?"));
    EXPECT_EQ(no.caption, QStringLiteral("Info"));
    EXPECT_EQ(no.icon, QMessageBox::Question);
    EXPECT_EQ(TemplateRows(id), 1);

    modaltest::BoxSeen yes;
    modaltest::AnswerNextBox(yes, nullptr, QMessageBox::Yes);
    QTest::mouseClick(DeleteButton(*dlg), Qt::LeftButton);
    EXPECT_TRUE(yes.shown);
    EXPECT_EQ(Box(*dlg)->findData(id), -1);
    // With its entry gone the box falls back to "no template", which can't be deleted but whose
    // settings can be saved as a new one.
    EXPECT_EQ(Box(*dlg)->currentIndex(), 0);
    EXPECT_FALSE(DeleteButton(*dlg)->isEnabled());
    EXPECT_TRUE(SaveButton(*dlg)->isEnabled());
    dlg.reset();
    Reopen();
    EXPECT_EQ(Db()->FindSubType(id), nullptr);
    EXPECT_EQ(TemplateRows(id), 0);
}

// A row the database refuses to delete: the delete's own message, and the box keeps the entry.
TEST_F(CellTemplateTest, FailingDeleteSaysSoAndKeepsTheEntry) {
    const int id = AddTemplate(1, QStringLiteral("Gone"));
    RecordingPages pages(log);
    CDataCell* cell = AddCell(P1(), 1, QStringLiteral("Own"));
    cell->SetSubType(id);
    auto dlg = Show({cell});
    // The trigger aborts any delete on the table, so the statement fails while the file stays
    // readable and writable. It is set once the dialog is up, just before the click.
    speedtest::SqliteTool(m_Path, QStringLiteral("CREATE TRIGGER Keep BEFORE DELETE ON Tbl_SubTypes "
                                                 "BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
    modaltest::BoxSeen question;
    modaltest::BoxSeen failed;
    // Two boxes follow one another within a single click, so their answers are queued in order:
    // Yes to the question, then the error is recorded and closed.
    modaltest::ModalSteps steps({
        [&question](QWidget* modal) {
            question.shown = true;
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
        },
        Box(&failed),
    });
    QTest::mouseClick(DeleteButton(*dlg), Qt::LeftButton);
    EXPECT_TRUE(question.shown);
    EXPECT_EQ(failed.text, QStringLiteral("Failed to delete template"));
    EXPECT_EQ(failed.caption, QStringLiteral("Error"));
    EXPECT_EQ(Box(*dlg)->currentData().toInt(), id);
    // Both the object in memory and the row in the file must survive, otherwise the box would
    // offer a template that no longer exists.
    EXPECT_NE(Db()->FindSubType(id), nullptr);
    EXPECT_EQ(TemplateRows(id), 1);
}

TEST_F(CellTemplateTest, DeletingNoTemplateOrABuiltInOneIsRefused) {
    RecordingPages pages(log);
    auto dlg = Show({AddCell(P1(), TypeOfTemplate(3), QStringLiteral("Own"))});
    // 3 goes first so that going back to 0 is a real change of the selection; ChooseYes expects
    // the question both times.
    for (int id : {3, 0}) {
        ChooseYes(*dlg, id);
        modaltest::BoxSeen seen;
        modaltest::AnswerNextBox(seen, nullptr);
        // Called directly, which shows that the refusal is in the handler as well and doesn't rest
        // on the button being disabled.
        dlg->OnDeleteTemplate(); // the button is disabled for these
        EXPECT_EQ(seen.text, QStringLiteral("You can not delete the default template"));
        EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    }
    EXPECT_EQ(TemplateRows(3), 1);
}

// Stored cells whose values come from no template are asked first; all-new cells only after
// an edit. The template's XML part goes to the pages that keep one.
TEST_F(CellTemplateTest, SelectingATemplateAsksForStoredCellsAndFeedsThePages) {
    OpenCopy(true);
    const int id = AddTemplate(1, QStringLiteral("Routes"));
    XmlSubtypePar set;
    // 0 and 14 are marks to look for: the online and route pages must report exactly these once
    // the template has been read.
    set.UseInOnline = 0;
    set.Route->IntSize = 14;
    const QString text = set.ToText();
    ASSERT_TRUE(Db()->WriteSubTypeXmlParams(id, &text));

    RecordingPages pages(log);
    auto dlg = Show({Stored(1)});
    modaltest::BoxSeen no;
    modaltest::AnswerNextBox(no, nullptr, QMessageBox::No);
    // After No the box has to go back to its first entry, and no page may have been given the
    // template.
    Choose(*dlg, id);
    EXPECT_EQ(no.text, QStringLiteral("Rewrite current settings?"));
    EXPECT_EQ(no.caption, QStringLiteral("Warning"));
    EXPECT_EQ(no.icon, QMessageBox::Warning);
    EXPECT_EQ(Box(*dlg)->currentIndex(), 0);
    EXPECT_EQ(log->Count("Route ReadTemplate (gui)"), 0u);

    modaltest::BoxSeen yes;
    modaltest::AnswerNextBox(yes, nullptr, QMessageBox::Yes);
    Choose(*dlg, id);
    EXPECT_TRUE(yes.shown);
    EXPECT_EQ(Box(*dlg)->currentData().toInt(), id);
    EXPECT_EQ(pages.Page(K::Route)->readRouteInterval, 14);
    EXPECT_EQ(pages.Page(K::Online)->readUseInOnline, 0);
    // This page keeps no part of the XML, so it isn't called even when the template is accepted.
    EXPECT_EQ(log->Count("StatLimits ReadTemplate (gui)"), 0u);
    dlg.reset();

    // All new: no question, until a value is edited.
    RecordingPages fresh(log);
    // The last argument makes the cell a new one that is not in the database yet.
    dlg = Show({AddCell(P1(), 1, QStringLiteral("New"), false)});
    modaltest::BoxSeen none;
    // A watcher is used because here the box must not appear at first. It stays armed through the
    // first choice and catches the question raised by the second.
    auto poll = modaltest::WhenModal([&none](QWidget* modal) {
        none.shown = true;
        qobject_cast<QMessageBox*>(modal)->buttons().front()->click();
    });
    Choose(*dlg, id);
    EXPECT_FALSE(none.shown);
    EXPECT_EQ(Box(*dlg)->currentData().toInt(), id);
    // An edited value no longer matches the template, so the selection drops to "no template", and
    // choosing again would now overwrite the user's input.
    dlg->OnPageChanged();
    EXPECT_EQ(Box(*dlg)->currentIndex(), 0);
    Choose(*dlg, id);
    EXPECT_TRUE(none.shown);
    // The watcher holds a reference to none, so it is removed before that goes out of scope. If it
    // is already gone the pointer is null and delete does nothing.
    delete poll.data();
}

// Save as Template: a used name asks again with that name in the field; the template is
// stored with its XML part, selected, and Save waits for an edit.
TEST_F(CellTemplateTest, SaveAsTemplateStoresTheTemplateAndSelectsIt) {
    const int before = AddTemplate(1, QStringLiteral("Beta"));
    AddTemplate(1, QStringLiteral("delta"));
    RecordingPages pages(log);
    auto dlg = Show({Stored(1)});
    ASSERT_TRUE(SaveButton(*dlg)->isEnabled());
    pages.Page(K::Route)->writeRouteInterval = 9;
    // Taken before saving, as the base for working out where the new name must appear.
    std::vector<QString> texts = Texts(*dlg);
    QString title;
    QString shownAgain;
    modaltest::BoxSeen exists;
    modaltest::BoxSeen saved;
    // Four modal windows come from one click: the name prompt, the "exists already" box, the
    // prompt again and the confirmation.
    modaltest::ModalSteps steps({
        [&title](QWidget* modal) {
            // The title is noted first, because the step it then hands over to closes the prompt.
            title = modal->windowTitle();
            Type(QStringLiteral("Beta"))(modal);
        },
        Box(&exists),
        Type(QStringLiteral("Charlie"), &shownAgain),
        Box(&saved),
    });
    QTest::mouseClick(SaveButton(*dlg), Qt::LeftButton);
    // All four steps must have run; fewer would mean that a window never opened.
    EXPECT_EQ(steps.done, 4u);
    EXPECT_EQ(title, QStringLiteral("Enter template name"));
    EXPECT_EQ(exists.text, QStringLiteral("Template with this name exists already! Enter different name."));
    EXPECT_EQ(exists.caption, QStringLiteral("Error"));
    EXPECT_EQ(shownAgain, QStringLiteral("Beta"));
    EXPECT_EQ(saved.text, QStringLiteral("Data Cell template was saved"));
    EXPECT_EQ(saved.caption, QStringLiteral("Info"));
    EXPECT_EQ(saved.icon, QMessageBox::Information);

    // Before the first entry from 1 that is greater without regard to case; the others keep
    // the database's order.
    auto place = std::find_if(texts.begin() + 1, texts.end(), [](const QString& t) {
        return QString::compare(t, QStringLiteral("Charlie"), Qt::CaseInsensitive) > 0;
    });
    // Worked out before the insert, which invalidates the iterator. With "< No template >", "Beta"
    // and "delta" in the box, the search stops at "delta" and the index is 2.
    const int index = int(place - texts.begin());
    texts.insert(place, QStringLiteral("Charlie"));
    EXPECT_EQ(Texts(*dlg), texts);
    EXPECT_EQ(Box(*dlg)->currentIndex(), index);
    EXPECT_LT(index, Box(*dlg)->findText(QStringLiteral("delta")));
    const int id = Box(*dlg)->currentData().toInt();
    EXPECT_GT(id, before);
    // The settings now equal the stored template, so there is nothing to save until an edit is
    // reported below.
    EXPECT_FALSE(SaveButton(*dlg)->isEnabled());
    EXPECT_TRUE(DeleteButton(*dlg)->isEnabled());
    dlg->OnParametersEdited();
    EXPECT_TRUE(SaveButton(*dlg)->isEnabled());
    EXPECT_EQ(log->Count("Route WriteTemplate (gui)"), 1u);
    // The parameters page isn't asked for an XML part; only pages that keep one take part in
    // writing.
    EXPECT_EQ(log->Count("Params WriteTemplate (gui)"), 0u);
    dlg.reset();

    Reopen();
    const SubTypeRec* rec = Db()->FindSubTypeByName(QStringLiteral("Charlie"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Id, id);
    QString xml;
    ASSERT_TRUE(Db()->ReadSubTypeXmlParams(id, &xml));
    XmlSubtypePar read;
    read.FromText(xml);
    // The 9 set on the route page before the click has gone through the XML text into the file and
    // back.
    EXPECT_EQ(read.Route->IntSize, 9);
    EXPECT_EQ(read.UseInOnline, 1);
}

TEST_F(CellTemplateTest, SaveAsTemplateEndsOnCancelOrAnEmptyName) {
    RecordingPages pages(log);
    auto dlg = Show({Stored(1)});
    // The list and the number of stored templates are noted so that both ways out can be shown to
    // change nothing.
    const std::vector<int> ids = Ids(*dlg);
    const size_t stored = Db()->GetSubTypesCopy().size();
    {
        modaltest::ModalSteps steps({[](QWidget* modal) { modaltest::Key(modal, Qt::Key_Escape); }});
        QTest::mouseClick(SaveButton(*dlg), Qt::LeftButton);
        EXPECT_EQ(steps.done, 1u);
    }
    {
        // The braces end the first set of steps before this one is made, so the two don't compete
        // for the same prompt. An empty name ends the save like Cancel, without a message or a
        // second prompt.
        modaltest::ModalSteps steps({Type(QString())});
        QTest::mouseClick(SaveButton(*dlg), Qt::LeftButton);
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(Ids(*dlg), ids);
    EXPECT_EQ(Db()->GetSubTypesCopy().size(), stored);
}

// A file that cannot grow: "Failed to save template", and the box stays as it was.
TEST_F(CellTemplateTest, FailingStoreShowsTheMessageAndKeepsTheBox) {
    RecordingPages pages(log);
    auto dlg = Show({Stored(1)});
    const std::vector<QString> texts = Texts(*dlg);
    modaltest::BoxSeen failed;
    modaltest::ModalSteps steps({Type(QStringLiteral("Full")), Box(&failed)});
    {
        // A rollback journal, so the store has to grow a file: a write-ahead log reuses the room
        // it holds.
        auto* file = dynamic_cast<CSqliteDb*>(Db());
        ASSERT_NE(file, nullptr);
        file->Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // SQLite can keep the old journal mode without raising an error, so the mode in effect is
        // read back before the test relies on it.
        ASSERT_EQ(file->GetJournalMode(), QStringLiteral("delete"));
        // The limit is the file's present size, so a write that would extend it fails. It lasts
        // only for this block and is gone before the file is reopened.
        testsupport::ScopedFileSizeLimit limit(rlim_t(QFileInfo(m_Path).size()));
        QTest::mouseClick(SaveButton(*dlg), Qt::LeftButton);
    }
    EXPECT_EQ(failed.text, QStringLiteral("Failed to save template"));
    EXPECT_EQ(failed.caption, QStringLiteral("Error"));
    EXPECT_EQ(Texts(*dlg), texts);
    EXPECT_EQ(Box(*dlg)->currentIndex(), 0);
    // The failed template must not linger in memory, and the same check after the reopen shows
    // that nothing of it reached the file.
    EXPECT_EQ(Db()->FindSubTypeByName(QStringLiteral("Full")), nullptr);
    dlg.reset();
    Reopen();
    EXPECT_EQ(Db()->FindSubTypeByName(QStringLiteral("Full")), nullptr);
}

// With the real parameters and route pages: the block is the page's, the route part the
// route page's, both read back from the file.
TEST_F(CellTemplateTest, SaveAsTemplateWithThePagesStoresTheirBlockAndRoutePart) {
    // Registers the real pages; the two kinds named in the next line stay real and the others are
    // recorded.
    RegisterCellDlgPages();
    RecordingPages pages(log, {K::Params, K::Route});
    CDataCell* cell = Stored(1);
    auto dlg = Show({cell});
    auto* route = dynamic_cast<CDataCellRoute*>(dlg->GetPage(K::Route));
    ASSERT_NE(route, nullptr);
    ASSERT_NE(dynamic_cast<CDataCellParams*>(dlg->GetPage(K::Params)), nullptr);
    route->intervalCountValue = QStringLiteral("7");
    modaltest::BoxSeen saved;
    modaltest::ModalSteps steps({Type(QStringLiteral("With pages")), Box(&saved)});
    QTest::mouseClick(SaveButton(*dlg), Qt::LeftButton);
    ASSERT_TRUE(saved.shown);
    const int id = Box(*dlg)->currentData().toInt();
    // The parameters page has to learn the new id too, or it would go on referring to the previous
    // template.
    EXPECT_EQ(dynamic_cast<CDataCellParams*>(dlg->GetPage(K::Params))->templateId, id);
    MeasParamBlock own;
    // Copied while the cell is still valid, since the reopen below replaces the database it
    // belongs to.
    ASSERT_TRUE(cell->GetMeasParamBlock(own));
    dlg.reset();

    Reopen();
    SubTypeRec rec;
    ASSERT_TRUE(Db()->FindSubTypeCopy(id, rec));
    EXPECT_EQ(rec.Name, QStringLiteral("With pages"));
    int32_t type = 0;
    memcpy(&type, rec.Data, sizeof type);
    EXPECT_EQ(type, 1);
    // The unedited page gives the cell's own parameters.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rec.Data), 64),
              QByteArray(reinterpret_cast<const char*>(own.data()), 64));
    QString xml;
    ASSERT_TRUE(Db()->ReadSubTypeXmlParams(id, &xml));
    XmlSubtypePar read;
    read.FromText(xml);
    EXPECT_EQ(read.Route->IntSize, 7);
}

} // namespace
