// The folder dialog driven modally: an existing folder closes it, a missing one warns and
// keeps it open or, when the caller accepts it, returns it; the folder browser's choice and
// its cancelling.
#include "controls/SelectFolderDlg.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "core/texts/StrCommon.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

using namespace platform::ui;
using namespace modaltest;
using controlstest::ClickButton;
using controlstest::TypeInto;

namespace {

constexpr int IDC_FOLDER_PATH = 1703;
constexpr int IDC_FOLDER_BROWSE = 1704;

// The field is emptied first because keyClicks inserts at the cursor and would otherwise mix the
// new path with the old one. Sending keys takes the same route as a user's typing.
void TypePath(QWidget* modal, const QString& path) {
    auto* edit = Item<QLineEdit>(modal, IDC_FOLDER_PATH);
    edit->clear();
    QTest::keyClicks(edit, path);
}

void ClickOk(QWidget* modal) {
    QTest::mouseClick(Item<QPushButton>(modal, IDOK), Qt::LeftButton);
}

} // namespace

// What the callback sees is copied into locals and checked after DoModal has returned, when the
// widgets no longer need to be open. The temporary folder exists, so OK closes the dialog without
// a warning.
TEST(SelectFolderDlgTest, OpensWithCaptionAndTheWholePathSelected) {
    testsupport::TempFolder folder;
    SelectFolderDlg dialog("Data folder", folder.path(), 0);
    QString caption, selected;
    bool focused = false;
    // This must come before DoModal, which blocks until the callback has closed the dialog.
    WhenModal([&](QWidget* modal) {
        controlstest::SaveArtefact(modal, "SelectFolderDlg");
        caption = modal->windowTitle();
        auto* edit = Item<QLineEdit>(modal, IDC_FOLDER_PATH);
        selected = edit->selectedText();
        focused = modal->focusWidget() == edit;
        ClickOk(modal);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "Data folder");
    EXPECT_EQ(selected, folder.path());
    EXPECT_TRUE(focused);
    EXPECT_EQ(dialog.m_FolderPath, folder.path());
}

// The warning appears in both cases; the flag decides what follows. With 0 the dialog stays open
// and Escape ends it with IDCANCEL, with 1 it closes with IDOK and hands back the missing path.
TEST(SelectFolderDlgTest, AMissingFolderWarnsAndStaysUnlessAccepted) {
    testsupport::TempFolder folder;
    const QString missing = folder.file("not-there");
    struct Case {
        int32_t acceptMissing;
        int result;
    };
    for (const Case c : {Case{0, IDCANCEL}, Case{1, IDOK}}) {
        SCOPED_TRACE(c.acceptMissing);
        SelectFolderDlg dialog("Folder", folder.path(), c.acceptMissing);
        BoxSeen box;
        bool stayed = false;
        WhenModal([&](QWidget* modal) {
            TypePath(modal, missing);
            // The answer is arranged before the click, because the message box opens inside the
            // click and holds it until somebody answers.
            AnswerNextBox(box, modal);
            ClickOk(modal);
            // Read as soon as the click returns, when the warning has been answered and the dialog
            // has either closed or stayed.
            stayed = modal->isVisible();
            // A dialog that stayed open has to be ended here, or DoModal would not return.
            if (stayed)
                Key(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, "Path does not exist");
        EXPECT_EQ(box.caption, g_strCommon.Warning);
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(stayed, c.acceptMissing == 0);
        if (c.result == IDOK) {
            EXPECT_EQ(dialog.m_FolderPath, missing);
        }
    }
}

TEST(SelectFolderDlgTest, TheFolderBrowserStartsAtTheTypedPathAndItsCancelKeepsIt) {
    testsupport::TempFolder folder;
    // The typed folder "a" and the picked "a/b" both exist and differ, so the start folder, the
    // cancelled choice and the accepted choice can be told apart.
    ASSERT_TRUE(QDir(folder.path()).mkpath("a/b"));
    const QString typed = folder.file("a");
    const QString picked = folder.file("a/b");

    SelectFolderDlg dialog("Folder", folder.path(), 0);
    QString browserStart, afterCancel, afterPick;
    WhenModal([&](QWidget* modal) {
        TypePath(modal, typed);
        // A second callback is armed from inside the first one, before the browse button is
        // clicked: the browser is modal too, and the text after the click is read on the
        // assumption that the browser has closed again.
        WhenModal(
            [&](QWidget* browser) {
                auto* files = qobject_cast<QFileDialog*>(browser);
                // If the window is not a QFileDialog, the start path stays empty and the
                // comparison at the end fails, while the window is still closed below so that the
                // test cannot hang.
                if (files)
                    browserStart = files->directory().canonicalPath();
                browser->close();
            },
            modal);
        QTest::mouseClick(Item<QPushButton>(modal, IDC_FOLDER_BROWSE), Qt::LeftButton);
        afterCancel = Item<QLineEdit>(modal, IDC_FOLDER_PATH)->text();

        WhenModal(
            [&](QWidget* browser) {
                auto* files = qobject_cast<QFileDialog*>(browser);
                files->setDirectory(picked);
                // QFileDialog declares accept as protected, but it is a public virtual of QDialog.
                // Calling it through the base class is therefore allowed and still runs the file
                // dialog's own version.
                static_cast<QDialog*>(files)->accept();
            },
            modal);
        QTest::mouseClick(Item<QPushButton>(modal, IDC_FOLDER_BROWSE), Qt::LeftButton);
        afterPick = Item<QLineEdit>(modal, IDC_FOLDER_PATH)->text();
        ClickOk(modal);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Canonical paths are compared because the same folder may be spelled differently, for
    // instance when the temporary folder is reached through a symbolic link.
    EXPECT_EQ(browserStart, QDir(typed).canonicalPath());
    EXPECT_EQ(afterCancel, typed);
    EXPECT_EQ(QDir(afterPick).canonicalPath(), QDir(picked).canonicalPath());
    EXPECT_EQ(QDir(dialog.m_FolderPath).canonicalPath(), QDir(picked).canonicalPath());
}
