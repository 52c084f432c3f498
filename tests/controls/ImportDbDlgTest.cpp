// The Access import dialog: only paths chosen with the browse buttons count, a cancelled
// browse clears its path, and OK without a database file ends as cancelled.
#include "controls/ImportDbDlg.h"

#include "ControlsTestSupport.h"
#include "DialogDriving.h"
#include "FileBrowseSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>

using namespace platform::ui;
using namespace modaltest;
using controlstest::BrowseAndAnswer;
using controlstest::ClickButton;
using controlstest::TypeInto;

namespace {

constexpr int IDC_MDB_PATH = 1274;
constexpr int IDC_MDB_BROWSE = 1275;
constexpr int IDC_SRV_PATH = 1276;
constexpr int IDC_SRV_BROWSE = 1277;

class ImportDbDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::WriteBytes(m_Dir.file("plant.mdb"), "x"));
        ASSERT_TRUE(testsupport::WriteBytes(m_Dir.file("service.mdb"), "x"));
    }
    testsupport::TempFolder m_Dir;
};

} // namespace

TEST_F(ImportDbDlgTest, OkWithoutADatabaseFileIsCancelEvenWithAServiceFileOrATypedPath) {
    ImportDbDlg dialog;
    QString serviceShown, title, caption;
    WhenModal([&](QWidget* modal) {
        controlstest::SaveArtefact(modal, "ImportDbDlg");
        caption = modal->windowTitle();
        BrowseAndAnswer(modal, IDC_SRV_BROWSE, m_Dir.path(), "service.mdb", &title);
        serviceShown = Item<QLineEdit>(modal, IDC_SRV_PATH)->text();
        TypeInto(modal, IDC_MDB_PATH, m_Dir.file("plant.mdb"));
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, "Import Orvex2011 MDB");
    EXPECT_EQ(title, "Service Database File (orvex2010_srv_en)");
    EXPECT_EQ(serviceShown, m_Dir.file("service.mdb"));
    EXPECT_EQ(dialog.GetServicePath(), m_Dir.file("service.mdb"));
    EXPECT_EQ(dialog.GetDatabasePath(), "") << "the typed path is ignored";
}

TEST_F(ImportDbDlgTest, OnlyTheBrowsedPathCountsAndACancelledBrowseClearsIt) {
    ImportDbDlg dialog;
    QString title, shownAfterPick, shownAfterCancel;
    WhenModal([&](QWidget* modal) {
        BrowseAndAnswer(modal, IDC_MDB_BROWSE, m_Dir.path(), "plant.mdb", &title);
        shownAfterPick = Item<QLineEdit>(modal, IDC_MDB_PATH)->text();
        BrowseAndAnswer(modal, IDC_MDB_BROWSE, m_Dir.path(), QString());
        shownAfterCancel = Item<QLineEdit>(modal, IDC_MDB_PATH)->text();
        BrowseAndAnswer(modal, IDC_MDB_BROWSE, m_Dir.path(), "plant");
        TypeInto(modal, IDC_MDB_PATH, "/elsewhere/typed.mdb");
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, "Database File");
    EXPECT_EQ(shownAfterPick, m_Dir.file("plant.mdb"));
    EXPECT_EQ(shownAfterCancel, "");
    EXPECT_EQ(dialog.GetDatabasePath(), m_Dir.file("plant.mdb"))
        << "the default extension, not the typed text";
    EXPECT_EQ(dialog.GetServicePath(), "");
}
