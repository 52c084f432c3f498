// The band report's setup dialog driven through its controls: the stored list, the columns
// edit with its checks, Add, Remove, the in-place rename and what OK and Cancel store.
#include "app/dbwindow/ReportSpecAnalysisSetup.h"

#include "BoxAnswerer.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrHTML_Protocol.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedProgramFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Dlg = CReportSpecAnalysisSetup;
using modaltest::BoxAnswerer;
using modaltest::Item;

// Starts each test without a settings file. m_program is a member, so it is in place before SetUp
// asks for the data folder and outlasts TearDown.
class ReportSpecAnalysisSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        // With no file there is no stored list, which the dialog treats differently from a stored
        // empty one: it offers the example setup.
        QFile::remove(GetCfgIniPath());
    }
    // The list stored as the dialog stores it.
    void Store(const QString& json) {
        // Section and key must be the ones the dialog reads, or it would find nothing and show the
        // example. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(g_UserGlobalSettings.WriteBase64Text(QStringLiteral("Other_v2"),
                                                         QStringLiteral("SpecAnalysisJ"), json));
    }
    QString Stored() {
        QString json;
        // A missing entry reads as an empty string, which differs from the "[]" of an emptied
        // list.
        g_UserGlobalSettings.ReadBase64Text(QStringLiteral("Other_v2"), QStringLiteral("SpecAnalysisJ"), json,
                                            QString());
        return json;
    }
    static QListWidget* List(QWidget* d) { return Item<QListWidget>(d, Dlg::IDC_LIST); }
    static QPlainTextEdit* Edit(QWidget* d) { return Item<QPlainTextEdit>(d, Dlg::IDC_COLUMNS); }
    static QLineEdit* Rename(QWidget* d) { return Item<QLineEdit>(d, Dlg::IDC_RENAME); }
    static QStringList Names(QWidget* d) {
        QStringList names;
        for (int i = 0; i < List(d)->count(); ++i)
            names << List(d)->item(i)->text();
        return names;
    }
    static void ClickRow(QWidget* d, int row) {
        QListWidget* list = List(d);
        // The click goes to the viewport, because that is the widget receiving the list's mouse
        // events and visualItemRect is given in its coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    static void Show(QWidget* d) {
        d->show();
        d->activateWindow();
        // Focus changes reach the widgets only in an active window, and both the focus check and
        // the end of a rename by focus loss rest on them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    }

    testsupport::ScopedProgramFolder m_program;
};

TEST_F(ReportSpecAnalysisSetupTest, TheFirstUseShowsTheExampleAndSwitchingAppliesTheEdit) {
    Dlg dialog;
    Show(&dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Frequency Bands"));
    EXPECT_EQ(Names(&dialog), QStringList{"Example"});
    // The first setup is shown at once, its columns' form told below them, and OK can be pressed.
    EXPECT_EQ(List(&dialog)->currentRow(), 0);
    EXPECT_TRUE(Edit(&dialog)->isEnabled());
    // One column per line as name;source;detection, where the source is a band such as (10,
    // 1000)Hz or a multiple such as 1X. Each line ends with a line break, the last one too.
    EXPECT_EQ(Edit(&dialog)->toPlainText(), QStringLiteral("ISO;(10, 1000)Hz;RMS\n1x;1X;RMS\n"));
    EXPECT_TRUE(Item<QPushButton>(&dialog, platform::ui::IDOK)->isEnabled());
    EXPECT_EQ(Item<QLabel>(&dialog, Dlg::IDC_HINT)->text(), g_strHTML_Protocol.SB_ColumnsHint);
    EXPECT_TRUE(Item<QLabel>(&dialog, Dlg::IDC_HINT)->isVisible());
    dialog.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/spec-analysis-setup-first.png"));
    ClickRow(&dialog, 0);
    EXPECT_TRUE(Edit(&dialog)->isEnabled());
    EXPECT_EQ(Edit(&dialog)->toPlainText(), QStringLiteral("ISO;(10, 1000)Hz;RMS\n1x;1X;RMS\n"));

    // A second setup; leaving the first applies its edited text.
    {
        // The prompt is modal and runs inside the mouse click, so its answerer must exist before
        // the click. The block ends it, so that the next box meets only the answerer made for it.
        BoxAnswerer boxes;
        boxes.onOther = [](QWidget* prompt) {
            prompt->findChild<QLineEdit*>()->setText(QStringLiteral("Second"));
            modaltest::PressOk(prompt);
        };
        QTest::mouseClick(Item<QPushButton>(&dialog, Dlg::IDC_ADD), Qt::LeftButton);
    }
    EXPECT_EQ(Names(&dialog), (QStringList{"Example", "Second"}));
    EXPECT_EQ(List(&dialog)->currentRow(), 1);
    // A valid line in loose spelling, an empty line, and one whose unit begins with a blank. The
    // message below calls the last one Line:2, so empty lines are not counted.
    Edit(&dialog)->setPlainText(QStringLiteral("z;(1,5)hz;pp\n\nbad;(1, 2) Hz;RMS"));
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    dialog.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/spec-analysis-setup.png"));
    {
        BoxAnswerer boxes(QMessageBox::No);
        ClickRow(&dialog, 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Line:2 - Unit is invalid- ' Hz'\nContinue anyway?"));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(List(&dialog)->currentRow(), 1) << "No stays on the edit";
        EXPECT_EQ(dialog.focusWidget(), Edit(&dialog));
    }
    {
        BoxAnswerer boxes(QMessageBox::Yes);
        ClickRow(&dialog, 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
    }
    // Leaving the example raises no box, as its text is valid. The second setup comes back in
    // normal form: "z;(1,5)hz;pp" has become "z;(1, 5)Hz;PP" and the bad line is gone.
    ClickRow(&dialog, 1);
    EXPECT_EQ(Edit(&dialog)->toPlainText(), QStringLiteral("z;(1, 5)Hz;PP\n"))
        << "Yes keeps the valid column";
    // All lines invalid: the error box, and the selection stays.
    Edit(&dialog)->setPlainText(QStringLiteral("x;1X\ny;(1 2)Hz;RMS"));
    BoxAnswerer boxes;
    ClickRow(&dialog, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("Line:1 - Detect type is invalid- ''\nLine:2 - Closing parenthese "
                             "was not found\nNo valid columns were defined"));
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(List(&dialog)->currentRow(), 1);
}

// A stored list that was emptied: the line below the columns tells how to begin.
TEST_F(ReportSpecAnalysisSetupTest, AnEmptyListTellsWhatToAdd) {
    // A stored empty array gives an empty list; only a missing entry brings up the example.
    Store(QStringLiteral("[]"));
    Dlg dialog;
    Show(&dialog);
    EXPECT_TRUE(Names(&dialog).isEmpty());
    EXPECT_FALSE(Edit(&dialog)->isEnabled());
    QLabel* hint = Item<QLabel>(&dialog, Dlg::IDC_HINT);
    EXPECT_EQ(hint->text(), g_strHTML_Protocol.SB_AddSetupHint);
    EXPECT_TRUE(hint->isVisible());
    // Whole on the dialog at its size.
    EXPECT_TRUE(dialog.rect().contains(QRect(hint->mapTo(&dialog, QPoint()), hint->size())));
    // heightForWidth is the height the wrapped text needs at this width; a lower label would cut
    // off lines.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    dialog.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/spec-analysis-setup-empty.png"));
    {
        BoxAnswerer boxes;
        boxes.onOther = [](QWidget* prompt) {
            prompt->findChild<QLineEdit*>()->setText(QStringLiteral("Mine"));
            modaltest::PressOk(prompt);
        };
        QTest::mouseClick(Item<QPushButton>(&dialog, Dlg::IDC_ADD), Qt::LeftButton);
    }
    // The same label changes its text once there is a setup whose columns can be edited.
    EXPECT_EQ(hint->text(), g_strHTML_Protocol.SB_ColumnsHint);
}

TEST_F(ReportSpecAnalysisSetupTest, AddAsksAgainForADuplicateAndSelectsByPrefixRemoveTakesEveryNamesake) {
    // Two setups share the name A. Loading keeps both, although Add and the rename refuse a name
    // already taken.
    Store(QStringLiteral(R"([{"cols":["a;1X;RMS"],"name":"A"},{"cols":["b;2X;RMS"],"name":"Bravo"},)"
                         R"({"cols":["c;3X;RMS"],"name":"A"}])"));
    Dlg dialog;
    Show(&dialog);
    EXPECT_EQ(Names(&dialog), (QStringList{"A", "Bravo", "A"}));
    QStringList asked;
    {
        BoxAnswerer boxes(QMessageBox::NoButton, true);
        boxes.onOther = [&](QWidget* prompt) {
            auto* edit = prompt->findChild<QLineEdit*>();
            asked << edit->text();
            // The text was recorded just above, so the size is 1 in the first prompt: it enters
            // the taken name Bravo, and the second prompt enters the free name Br.
            edit->setText(asked.size() == 1 ? QStringLiteral("Bravo") : QStringLiteral("Br"));
            modaltest::PressOk(prompt);
        };
        QTest::mouseClick(Item<QPushButton>(&dialog, Dlg::IDC_ADD), Qt::LeftButton);
    }
    EXPECT_EQ(asked, (QStringList{"", "Bravo"})) << "asked again with the entered text";
    EXPECT_EQ(Names(&dialog), (QStringList{"A", "Bravo", "A", "Br"}));
    // The new setup is in row 3, but the row to select is searched by the start of the name, and
    // "Br" already fits Bravo in row 1. The editor therefore shows Bravo's column.
    EXPECT_EQ(List(&dialog)->currentRow(), 1) << "the prefix search finds Bravo first";
    EXPECT_EQ(Edit(&dialog)->toPlainText(), QStringLiteral("b;2X;RMS\n"));

    ClickRow(&dialog, 0);
    {
        BoxAnswerer no(QMessageBox::No);
        QTest::mouseClick(Item<QPushButton>(&dialog, Dlg::IDC_REMOVE), Qt::LeftButton);
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(no.boxes[0].text, QStringLiteral("Do you really want to remove following report?\nA"));
        EXPECT_EQ(no.boxes[0].caption, QStringLiteral("Confirm"));
    }
    EXPECT_EQ(Names(&dialog).size(), 4);
    BoxAnswerer yes(QMessageBox::Yes);
    QTest::mouseClick(Item<QPushButton>(&dialog, Dlg::IDC_REMOVE), Qt::LeftButton);
    // Removal goes by name, so confirming it for row 0 also takes the other A in row 2. No setup
    // is selected afterwards, which disables the editor.
    EXPECT_EQ(Names(&dialog), (QStringList{"Bravo", "Br"}));
    EXPECT_FALSE(Edit(&dialog)->isEnabled());
}

TEST_F(ReportSpecAnalysisSetupTest, TheInPlaceRenameRefusesADuplicateAndEndsOnEscapeOrFocusLoss) {
    Store(QStringLiteral(R"([{"cols":["a;1X;RMS"],"name":"One"},{"cols":["b;2X;RMS"],"name":"Two"}])"));
    Dlg dialog;
    Show(&dialog);
    QListWidget* list = List(&dialog);
    QLineEdit* rename = Rename(&dialog);
    auto startRename = [&](int row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        // The double click opens the edit over the row, with the old name selected so that typing
        // replaces it.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(rename->isVisible());
        EXPECT_EQ(rename->text(), list->item(row)->text());
        EXPECT_EQ(rename->selectedText(), list->item(row)->text());
        EXPECT_EQ(rename->geometry().top(), list->visualItemRect(list->item(row)).top());
        EXPECT_EQ(rename->height(), list->fontMetrics().lineSpacing() + 6);
    };
    startRename(0);
    rename->setText(QStringLiteral("Two"));
    QTest::keyClick(rename, Qt::Key_Return);
    EXPECT_TRUE(rename->isVisible()) << "a duplicate keeps the edit open";
    EXPECT_TRUE(dialog.isVisible());
    // Escape drops the entered "Two", so both names stay as they were.
    QTest::keyClick(rename, Qt::Key_Escape);
    EXPECT_FALSE(rename->isVisible());
    EXPECT_TRUE(dialog.isVisible()) << "Escape ends the rename, not the dialog";
    EXPECT_EQ(Names(&dialog), (QStringList{"One", "Two"}));

    startRename(0);
    rename->setText(QStringLiteral("Uno"));
    // Losing the focus takes the new name over, unlike Escape. The edit may close a little after
    // the focus has moved, hence the wait.
    Edit(&dialog)->setFocus();
    EXPECT_WITHIN_MS(2000, !rename->isVisible());
    EXPECT_EQ(Names(&dialog), (QStringList{"Uno", "Two"}));
    EXPECT_EQ(list->currentRow(), 0);
    // Enter outside a rename does not close the dialog.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ReportSpecAnalysisSetupTest, OkStoresTheWholeListAndCancelNothing) {
    // A list longer than 511 characters of Base64 reads back whole.
    std::vector<SpecAnalysisSetup> many;
    for (int i = 0; i < 12; ++i) {
        SpecAnalysisSetup setup = MakeExampleSpecAnalysisSetup();
        setup.name = QStringLiteral("Setup number %1").arg(i);
        many.push_back(setup);
    }
    const QString json = WriteSpecAnalysisSetups(many);
    // Guards the point of the test: should the setups get shorter, the list would no longer be
    // long enough to show a cut.
    ASSERT_GT(json.toUtf8().toBase64().size(), 511);
    Store(json);
    {
        Dlg dialog;
        Show(&dialog);
        EXPECT_EQ(Names(&dialog).size(), 12);
        ClickRow(&dialog, 11);
        // The edit is still pending when Cancel is pressed; it must neither be checked nor stored.
        Edit(&dialog)->setPlainText(QStringLiteral("only;2X;PP"));
        QTest::mouseClick(Item<QPushButton>(&dialog, platform::ui::IDCANCEL), Qt::LeftButton);
        EXPECT_EQ(Stored(), json) << "Cancel writes nothing";
    }
    Dlg dialog;
    Show(&dialog);
    ClickRow(&dialog, 11);
    // An empty text has no faulty line to report, so OK gives the plain message as a warning and
    // keeps the dialog open.
    Edit(&dialog)->clear();
    {
        BoxAnswerer boxes;
        QTest::mouseClick(Item<QPushButton>(&dialog, platform::ui::IDOK), Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("No valid columns were defined"));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
        EXPECT_TRUE(dialog.isVisible());
    }
    // OK applies the text still in the editor; no change of row is needed first.
    Edit(&dialog)->setPlainText(QStringLiteral("only;2X;PP"));
    QTest::mouseClick(Item<QPushButton>(&dialog, platform::ui::IDOK), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_NE(dialog.GetShownSetup(), nullptr);
    EXPECT_EQ(dialog.GetShownSetup()->name, QStringLiteral("Setup number 11"));
    // Builds the expected list from the one stored before: the last setup keeps its first column,
    // rewritten to mean "only;2X;PP", and the other eleven must come through unchanged.
    many[11].columns.resize(1);
    many[11].columns[0].name = QStringLiteral("only");
    many[11].columns[0].kind = 0;
    many[11].columns[0].unitCode = 0;
    many[11].columns[0].value = 2;
    many[11].columns[0].detection = 2;
    EXPECT_EQ(Stored(), WriteSpecAnalysisSetups(many));
    // Not shown: the constructor alone loads the list.
    Dlg again;
    EXPECT_EQ(Names(&again).size(), 12);
}

} // namespace
