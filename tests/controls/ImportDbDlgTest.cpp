// The Access import dialog: paths chosen with the browse buttons or typed into the boxes count,
// one that names no file is refused, a cancelled browse clears its path, and OK without a
// database file ends as cancelled.
#include "controls/ImportDbDlg.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "FileBrowseSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using namespace platform::ui;
using namespace modaltest;
using controlstest::BrowseAndAnswer;
using controlstest::ClickButton;
using controlstest::TypeInto;

namespace {

constexpr int IDC_MDB_PATH = 1274;
constexpr int IDC_MDB_BROWSE = 1275;
// The SQL dialog's tests use the same two numbers for its service file. They do not clash, since
// controls are looked up below the dialog that is open.
constexpr int IDC_SRV_PATH = 1276;
constexpr int IDC_SRV_BROWSE = 1277;

// Gives each test a fresh folder with two existing files, so a path is refused only when a test
// makes it wrong on purpose. The folder is a member and therefore lasts as long as the test.
class ImportDbDlgTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on both
    // files.
    void SetUp() override {
        ASSERT_TRUE(testsupport::WriteBytes(m_Dir.file("plant.mdb"), "x"));
        ASSERT_TRUE(testsupport::WriteBytes(m_Dir.file("service.mdb"), "x"));
    }
    testsupport::TempFolder m_Dir;
};

} // namespace

TEST_F(ImportDbDlgTest, OkWithoutADatabaseFileIsCancelEvenWithAServiceFile) {
    ImportDbDlg dialog;
    QString serviceShown, title, caption;
    WhenModal([&](QWidget* modal) {
        controlstest::SaveArtefact(modal, "ImportDbDlg");
        caption = modal->windowTitle();
        BrowseAndAnswer(modal, IDC_SRV_BROWSE, m_Dir.path(), "service.mdb", &title);
        serviceShown = Item<QLineEdit>(modal, IDC_SRV_PATH)->text();
        // Blanks alone count as no path: GetDatabasePath gives an empty text and OK ends the
        // dialog with IDCANCEL.
        TypeInto(modal, IDC_MDB_PATH, "   ");
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, "Import Orvex2011 MDB");
    EXPECT_EQ(title, "Service Database File (orvex2010_srv_en)");
    EXPECT_EQ(serviceShown, m_Dir.file("service.mdb"));
    // The service path is still set after this result, so a caller has to go by what DoModal
    // returns and not by the paths.
    EXPECT_EQ(dialog.GetServicePath(), m_Dir.file("service.mdb"));
    EXPECT_EQ(dialog.GetDatabasePath(), "");
}

TEST_F(ImportDbDlgTest, TheBrowsedPathIsShownAndACancelledBrowseClearsIt) {
    ImportDbDlg dialog;
    QString title, shownAfterPick, shownAfterCancel;
    WhenModal([&](QWidget* modal) {
        BrowseAndAnswer(modal, IDC_MDB_BROWSE, m_Dir.path(), "plant.mdb", &title);
        shownAfterPick = Item<QLineEdit>(modal, IDC_MDB_PATH)->text();
        // The null name answers the file dialog with a cancel.
        BrowseAndAnswer(modal, IDC_MDB_BROWSE, m_Dir.path(), QString());
        shownAfterCancel = Item<QLineEdit>(modal, IDC_MDB_PATH)->text();
        // Comes after the cancel has emptied the box, so the path checked at the end can only stem
        // from this pick. The name is given without its extension.
        BrowseAndAnswer(modal, IDC_MDB_BROWSE, m_Dir.path(), "plant");
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, "Database File");
    EXPECT_EQ(shownAfterPick, m_Dir.file("plant.mdb"));
    EXPECT_EQ(shownAfterCancel, "");
    EXPECT_EQ(dialog.GetDatabasePath(), m_Dir.file("plant.mdb")) << "the default extension";
    EXPECT_EQ(dialog.GetServicePath(), "");
}

// What is typed into the boxes counts as chosen; a path that names no file is refused with a
// message and the dialog stays open for it to be mended.
TEST_F(ImportDbDlgTest, ATypedPathCountsAndOneThatNamesNoFileIsRefused) {
    const QString missing = m_Dir.file("missing.mdb");
    // The typed path replaces a browsed one: in the second case plant.mdb is picked, service.mdb
    // is typed over it, and service.mdb must come back. With a missing service file the database
    // is valid, so the message has to name the service path. A folder exists but is no file and is
    // refused in the same way.
    const struct {
        const char* name;
        bool browseFirst;
        QString database, service;
        QString refused; // the path the message names, empty when OK ends the dialog
    } cases[] = {
        {"both typed", false, m_Dir.file("plant.mdb"), m_Dir.file("service.mdb"), QString()},
        {"typed over a browsed one", true, m_Dir.file("service.mdb"), QString(), QString()},
        {"missing database", false, missing, QString(), missing},
        {"missing service", false, m_Dir.file("plant.mdb"), missing, missing},
        {"a folder", false, m_Dir.path(), QString(), m_Dir.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDbDlg dialog;
        BoxSeen refusal;
        bool openAfterRefusal = false;
        WhenModal([&](QWidget* modal) {
            if (c.browseFirst)
                BrowseAndAnswer(modal, IDC_MDB_BROWSE, m_Dir.path(), "plant.mdb");
            TypeInto(modal, IDC_MDB_PATH, c.database);
            TypeInto(modal, IDC_SRV_PATH, c.service);
            if (!c.refused.isEmpty()) {
                // Set up before the click, since the message box waits for an answer once it is
                // open.
                AnswerNextBox(refusal, modal);
                ClickButton(modal, IDOK);
                // Keeps the event loop running until the box has been seen, for at most five
                // seconds, so the steps below do not start while the refusal is still pending.
                EXPECT_TRUE(QTest::qWaitFor([&] { return refusal.shown; }, 5000));
                openAfterRefusal = modal->isVisible();
                // Mended, OK takes it.
                TypeInto(modal, IDC_MDB_PATH, m_Dir.file("plant.mdb"));
                // Emptied as well, because in the missing service case this is the box that holds
                // the refused path. No service file is needed for OK.
                TypeInto(modal, IDC_SRV_PATH, QString());
            }
            // The only OK for a case that is accepted, the second one for a case that was refused.
            ClickButton(modal, IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        if (c.refused.isEmpty()) {
            EXPECT_FALSE(refusal.shown);
            EXPECT_EQ(dialog.GetDatabasePath(), c.database);
            // A case without a service file holds a null QString, which compares equal to an empty
            // one.
            EXPECT_EQ(dialog.GetServicePath(), c.service);
        } else {
            EXPECT_TRUE(openAfterRefusal);
            EXPECT_EQ(refusal.text, QStringLiteral("File %1 not found!").arg(c.refused));
            EXPECT_EQ(refusal.caption, "Warning");
            EXPECT_EQ(refusal.icon, QMessageBox::Warning);
            // The mended path counts, and nothing of the refused one is left over.
            EXPECT_EQ(dialog.GetDatabasePath(), m_Dir.file("plant.mdb"));
            EXPECT_EQ(dialog.GetServicePath(), "");
        }
    }
}
