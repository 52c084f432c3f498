// The dialogs that name a new SQLite database or an existing file to add, driven as a user
// would, and the program's dialogs behind the SQLite back-end's create and attach flows on
// real files and the program's db.ini.
#include "ModalDriver.h"
#include "app/dbtools/AddDbSQLiteDlg.h"
#include "app/dbtools/AppDbDialogs.h"
#include "app/dbtools/NewDbSQLiteDlg.h"
#include "app/dbtools/ProgressDlg.h"
#include "controls/DialogDriving.h"
#include "controls/FileBrowseSupport.h"
#include "core/FormatString.h"
#include "core/ProgramFolders.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "database/DbList.h"
#include "database/IDbError.h"
#include "database/sqlite/DB_SQLite.h"
#include "platform/PrivateProfile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

using namespace platform::ui;
using namespace controlstest;
using modaltest::WhenModal;

namespace {

// The numbers have to match the control ids inside the two dialogs, because Item, TypeInto and
// ClickButton look controls up by them. The first group belongs to the dialog that names a new
// file, the second to the one that adds an existing file.
constexpr int IDC_NEW_NAME = 1043;
constexpr int IDC_NEW_DEFAULT = 1023;
constexpr int IDC_NEW_OTHER = 1024;
constexpr int IDC_NEW_FILE = 1042;
constexpr int IDC_NEW_BROWSE = 1031;
constexpr int IDC_ADD_NAME = 1343;
constexpr int IDC_ADD_FILE = 1345;

// Collects each reported text in order of arrival, repeats included, so a test can compare the
// whole list and notice a message too many as well as one missing.
class Sink : public IDbError {
public:
    void OutputText(const QString& text) override { texts << text; }
    QStringList texts;
};

// Reads a database from outside the program with the sqlite3 command line tool, which must be on
// the PATH. Only standard output is returned, without surrounding blanks. A tool that does not
// start gives an empty text, so the failure shows up in the caller's comparison.
QString SqliteDbDlgsSqlite(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {file, sql});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Answers the open-file dialog that comes up above `after` with the file, or cancels for an
// empty path; the folder it started in is recorded.
void AnswerFileDialog(const QString& path, QString* startFolder = nullptr, QWidget* after = nullptr) {
    // The handler runs later, inside the modal loop, when this function has already returned. That
    // is why it captures by value; the string behind startFolder has to live until then.
    WhenModal(
        [=](QWidget* shown) {
            auto* files = qobject_cast<QFileDialog*>(shown);
            if (!files)
                return;
            // Has to be read before the folder is changed below, or it would record the folder of
            // the answer instead of the one the program proposed.
            if (startFolder)
                *startFolder = files->directory().absolutePath();
            if (path.isEmpty()) {
                files->reject();
                return;
            }
            // The folder is set first and the bare file name second, so that the name is resolved
            // in that folder.
            files->setDirectory(QFileInfo(path).absolutePath());
            // This is the object name of the name box in Qt's own file dialog; a native dialog of
            // the desktop has no such child.
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(path).fileName());
            // QFileDialog makes accept protected while QDialog has it public. The call is virtual,
            // so it still runs the file dialog's own acceptance.
            static_cast<QDialog*>(files)->accept();
        },
        after);
}

// The data folder's db.ini with two SQLite databases, the first the default, and a name
// whose key collides with "D12345678C".
class SqliteDbDlgsTest : public ::testing::Test {
protected:
    // A fatal assertion in here makes GoogleTest skip the test body, so the tests can rely on both
    // databases being in the list.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(GetDatabaseFolder()));
        QFile::remove(GetDbIniPath());
        // The remembered folder is static and outlives a dialog, so a folder chosen in one test
        // would otherwise change the path proposed in the next.
        CNewDbSQLiteDlg::RememberedOtherFolder().clear();
        for (const char* name : {"Plant", "C12345678D"}) {
            std::unique_ptr<DB_SQLite> db(
                DB_SQLite::CreateDatabaseAt(name, m_Folder.file(QString::fromLatin1(name) + ".vxb")));
            ASSERT_TRUE(db);
        }
        // Plant's file is in m_Folder, so that is the folder where the add dialog's file chooser
        // is later expected to start.
        platform::WritePrivateProfileString("General", "DefaultDB", "Plant", GetDbIniPath());
        int result = 0;
        m_List.BuildPrototypeList(false);
        m_List.Load(result);
        ASSERT_EQ(m_List.GetAll().size(), 2u);
    }
    // Runs after a failed assertion too. The creation test registers a CAppDbDialogs that is a
    // local of its body, so the pointer must not stay registered for a later test.
    void TearDown() override {
        SetDbDialogs(nullptr);
        QFile::remove(GetDbIniPath());
    }

    // The order of these members matters: the list is given the sink's address, and members are
    // destroyed in reverse, so the sink outlives the list and the folder outlives both.
    testsupport::TempFolder m_Folder;
    Sink m_Sink;
    CDbList m_List{&m_Sink};
};

TEST_F(SqliteDbDlgsTest, FreshDialogProposesTheDefaultFileAndFollowsTheName) {
    CNewDbSQLiteDlg dialog(1, &m_List);
    QString caption, name, file, afterTyping, afterOther;
    bool defaultChecked = false, fileEnabled = true, fileEnabledOther = false;
    // The controls are read while the dialog is up and compared after RunDriven has returned, when
    // the dialog's result is known as well.
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        caption = modal->windowTitle();
        name = Item<QLineEdit>(modal, IDC_NEW_NAME)->text();
        file = Item<QLineEdit>(modal, IDC_NEW_FILE)->text();
        defaultChecked = Item<QRadioButton>(modal, IDC_NEW_DEFAULT)->isChecked();
        fileEnabled = Item<QLineEdit>(modal, IDC_NEW_FILE)->isEnabled();
        // Only the base name follows the typing: New_Tree.vxb becomes Mill 2.vxb in the same
        // folder.
        TypeInto(modal, IDC_NEW_NAME, "Mill 2");
        afterTyping = Item<QLineEdit>(modal, IDC_NEW_FILE)->text();
        modaltest::ClickIndicator(Item<QRadioButton>(modal, IDC_NEW_OTHER));
        afterOther = Item<QLineEdit>(modal, IDC_NEW_FILE)->text();
        fileEnabledOther = Item<QLineEdit>(modal, IDC_NEW_FILE)->isEnabled();
        SaveArtefact(modal, "new-sqlite-database");
        ClickButton(modal, IDOK);
    });
    const QString folder = GetDatabaseFolder();
    EXPECT_EQ(caption, "New Route Tree");
    EXPECT_EQ(name, "New_Tree");
    EXPECT_EQ(file, folder + "/New_Tree.vxb");
    EXPECT_TRUE(defaultChecked);
    EXPECT_FALSE(fileEnabled);
    EXPECT_EQ(afterTyping, folder + "/Mill 2.vxb") << "the folder and extension stay";
    EXPECT_EQ(afterOther, folder + "/Mill 2.vxb") << "no other folder used yet: the database folder";
    EXPECT_TRUE(fileEnabledOther);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetName(), "Mill 2");
    EXPECT_EQ(dialog.GetFile(), folder + "/Mill 2.vxb");
    // OK with the other-folder choice stores the file's folder, even when it is the database
    // folder itself.
    EXPECT_EQ(CNewDbSQLiteDlg::RememberedOtherFolder(), folder);
}

TEST_F(SqliteDbDlgsTest, NamesThatAreRefusedKeepTheDialogOpen) {
    struct Case {
        const char* typed;
        QString text;
        QString caption;
    };
    const QString unsafe = FormatString(g_strCommon.msgRemUnsfChar, GetUnsafeCharsText());
    // PLANT differs from the listed Plant only in case, so it shows that names are compared
    // without regard to case.
    const Case cases[] = {
        {"", "Enter database name!!", "Error"},
        {"PLANT", "Database with this name already exists!", "Error"},
        {"a:b", unsafe, "Warning"},
    };
    for (const Case& c : cases) {
        CNewDbSQLiteDlg dialog(1, &m_List);
        BoxSeen box;
        bool stillOpen = false;
        RunDriven(dialog, [&](QWidget* modal) {
            TypeInto(modal, IDC_NEW_NAME, c.typed);
            box = ClickAnswering(modal, IDOK);
            // Read inside the driver, after the box has been answered, because the dialog is no
            // longer up once RunDriven returns.
            stillOpen = modal->isVisible();
        });
        EXPECT_EQ(box.text, c.text) << c.typed;
        EXPECT_EQ(box.caption, c.caption) << c.typed;
        EXPECT_TRUE(stillOpen) << c.typed;
    }
    // The unsafe characters are listed once each.
    EXPECT_TRUE(unsafe.contains(": /\\:*?!<>\"'|%[]. "));

    // A key that collides is freed with one blank, shown in the box.
    CNewDbSQLiteDlg dialog(1, &m_List);
    QString shown;
    ASSERT_EQ(RunDriven(dialog,
                        [&](QWidget* modal) {
                            TypeInto(modal, IDC_NEW_NAME, "D12345678C");
                            ClickButton(modal, IDOK);
                            shown = Item<QLineEdit>(modal, IDC_NEW_NAME)->text();
                        }),
              IDOK);
    // The listed C12345678D has the same characters with the first and last swapped, and the two
    // names share a key. The trailing blank makes the name eleven characters long and its key a
    // different one.
    EXPECT_EQ(dialog.GetName(), "D12345678C ");
    EXPECT_EQ(shown, "D12345678C ");
    // The file name followed the typing, before OK added the blank, so it has none.
    EXPECT_EQ(dialog.GetFile(), GetDatabaseFolder() + "/D12345678C.vxb");
}

TEST_F(SqliteDbDlgsTest, AFileUnderProgramFilesAsksAndNoKeepsTheDialog) {
    CNewDbSQLiteDlg dialog(1, &m_List, "Tree", "/opt/orvex/Tree.vxb");
    BoxSeen no, yes;
    bool otherChecked = false;
    QString caption;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        caption = modal->windowTitle();
        otherChecked = Item<QRadioButton>(modal, IDC_NEW_OTHER)->isChecked();
        no = ClickAnswering(modal, IDOK, QMessageBox::No);
        // Had No closed the dialog, there would be nothing left to click; yes.shown then stays
        // false and the check below reports it.
        if (modal->isVisible())
            yes = ClickAnswering(modal, IDOK, QMessageBox::Yes);
    });
    EXPECT_EQ(caption, "Backup Tree");
    EXPECT_TRUE(otherChecked);
    EXPECT_EQ(no.text, g_strDb.ProgramFilesWarning);
    EXPECT_TRUE(yes.shown) << "No kept the dialog open";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetFile(), "/opt/orvex/Tree.vxb");
}

TEST_F(SqliteDbDlgsTest, TheBrowseButtonMovesTheFileAndItsCancelKeepsTheStartFolder) {
    const QString other = m_Folder.file("other");
    ASSERT_TRUE(QDir().mkpath(other));
    CNewDbSQLiteDlg dialog(1, &m_List);
    QString afterCancel, afterPick;
    RunDriven(dialog, [&](QWidget* modal) {
        modaltest::ClickIndicator(Item<QRadioButton>(modal, IDC_NEW_OTHER));
        // The handler is set before the click, since the click returns only when the browser has
        // closed. Passing modal makes it wait for a window above the dialog instead of taking the
        // dialog itself.
        WhenModal([](QWidget* browser) { browser->close(); }, modal);
        ClickButton(modal, IDC_NEW_BROWSE);
        afterCancel = Item<QLineEdit>(modal, IDC_NEW_FILE)->text();
        WhenModal(
            [&](QWidget* browser) {
                auto* files = qobject_cast<QFileDialog*>(browser);
                // Only the folder is changed; the proposed file name is left alone, which is why
                // New_Tree.vxb is expected in the new folder.
                files->setDirectory(other);
                static_cast<QDialog*>(files)->accept();
            },
            modal);
        ClickButton(modal, IDC_NEW_BROWSE);
        afterPick = Item<QLineEdit>(modal, IDC_NEW_FILE)->text();
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(afterCancel, GetDatabaseFolder() + "/New_Tree.vxb");
    // Canonical paths are compared, so a temporary folder reached through a symbolic link still
    // counts as the same folder.
    EXPECT_EQ(QFileInfo(afterPick).dir().canonicalPath(), QDir(other).canonicalPath());
    EXPECT_EQ(QFileInfo(afterPick).fileName(), "New_Tree.vxb");
    EXPECT_EQ(QDir(CNewDbSQLiteDlg::RememberedOtherFolder()).canonicalPath(), QDir(other).canonicalPath());
}

TEST_F(SqliteDbDlgsTest, CreationShowsTheDialogAgainAfterAnExistingFileAndThenRegisters) {
    RegisterProgressDialogRunner();
    CAppDbDialogs dialogs([this] { return &m_List; });
    SetDbDialogs(&dialogs);
    const QString taken = m_Folder.file("Mill.vxb");
    {
        // The block closes the file, so its four bytes are on disk before the dialogs run; they
        // are compared at the end to show that the refused file was not overwritten.
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    const QString fresh = m_Folder.file("Mill-new.vxb");
    QString againCaption, againName, againFile;
    bool againOther = false;
    ModalSequence steps({
        [&](QWidget* modal) {
            TypeInto(modal, IDC_NEW_NAME, "Mill");
            modaltest::ClickIndicator(Item<QRadioButton>(modal, IDC_NEW_OTHER));
            // Typed after the name, because typing a name rewrites the file name in this box.
            TypeInto(modal, IDC_NEW_FILE, taken);
            ClickButton(modal, IDOK);
        },
        [&](QWidget* modal) {
            againCaption = modal->windowTitle();
            againName = Item<QLineEdit>(modal, IDC_NEW_NAME)->text();
            againFile = Item<QLineEdit>(modal, IDC_NEW_FILE)->text();
            againOther = Item<QRadioButton>(modal, IDC_NEW_OTHER)->isChecked();
            TypeInto(modal, IDC_NEW_FILE, fresh);
            ClickButton(modal, IDOK);
        },
    });
    I_Db* prototype = m_List.FindPrototypeById(DB_SQLite::kTypeId);
    ASSERT_TRUE(prototype);
    // Returns only after both dialogs have been answered: the first names the taken file, the
    // second a fresh one.
    I_Db* created = prototype->CreateAndRegister(nullptr);
    ASSERT_TRUE(created);
    EXPECT_EQ(steps.Done(), 2u);
    EXPECT_EQ(m_Sink.texts, QStringList{g_strDb.FileAlreadyExists});
    EXPECT_EQ(againCaption, "Backup Tree");
    EXPECT_EQ(againName, "Mill");
    EXPECT_EQ(againFile, taken);
    EXPECT_TRUE(againOther);
    // The list holds the very object that was returned, so the test does not delete it.
    EXPECT_EQ(m_List.FindByName("Mill"), created);
    EXPECT_EQ(platform::GetPrivateProfileString("Mill", "DbFile", "", GetDbIniPath()), fresh);
    // The fifteen rows show that the new file was filled with its initial data and not merely
    // created.
    EXPECT_EQ(SqliteDbDlgsSqlite(fresh, "SELECT count(*) FROM Tbl_SubTypes;"), "15");
    EXPECT_EQ(testsupport::ReadBytes(taken), QByteArray("mine"));
    SetProgressRunner(nullptr);
}

TEST_F(SqliteDbDlgsTest, AddDialogChoosesItsFileFirst) {
    const QString file = m_Folder.file("Archive.vxb");
    std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt("scratch", file));
    ASSERT_TRUE(made);

    // Cancelling the file choice ends the dialog with 0 at once.
    {
        AddDbSQLiteDlg dialog(nullptr, &m_List);
        AnswerFileDialog(QString());
        EXPECT_EQ(dialog.DoModal(), 0);
    }
    // A chosen file names an empty name; OK is off while the name is empty. The chooser starts
    // in the default database's folder.
    {
        AddDbSQLiteDlg dialog(nullptr, &m_List);
        QString start, name, shownFile;
        bool okWhenEmpty = true;
        // Set before RunDriven because the chooser opens ahead of the dialog, so there is no
        // window to pass as the one below it.
        AnswerFileDialog(file, &start);
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            name = Item<QLineEdit>(modal, IDC_ADD_NAME)->text();
            shownFile = Item<QLineEdit>(modal, IDC_ADD_FILE)->text();
            TypeInto(modal, IDC_ADD_NAME, "");
            okWhenEmpty = Item<QPushButton>(modal, IDOK)->isEnabled();
            TypeInto(modal, IDC_ADD_NAME, "archive");
            ClickButton(modal, IDOK);
        });
        EXPECT_EQ(QDir(start).canonicalPath(), QDir(m_Folder.path()).canonicalPath());
        EXPECT_EQ(name, "Archive");
        EXPECT_EQ(shownFile, file);
        EXPECT_FALSE(okWhenEmpty);
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(dialog.GetName(), "archive");
        EXPECT_EQ(dialog.GetFile(), file);
    }
    // A name typed first is kept when the file is chosen.
    {
        AddDbSQLiteDlg dialog(nullptr, &m_List);
        AnswerFileDialog(file);
        QString nameAfterPick;
        RunDriven(dialog, [&](QWidget* modal) {
            TypeInto(modal, IDC_ADD_NAME, "Kept");
            // The first choice had proposed Archive and the user replaced it with Kept; choosing
            // the same file again must not bring Archive back. 1346 is the id of the browse
            // button.
            BrowseAndAnswer(modal, 1346, m_Folder.path(), "Archive.vxb");
            nameAfterPick = Item<QLineEdit>(modal, IDC_ADD_NAME)->text();
        });
        EXPECT_EQ(nameAfterPick, "Kept");
    }
}

TEST_F(SqliteDbDlgsTest, AddRefusesListedNamesAndFreesCollidingKeys) {
    // SetUp created this file and it is listed as Plant, yet the third case is accepted with it:
    // here the name decides, not the file.
    const QString file = m_Folder.file("Plant.vxb");
    struct Case {
        const char* typed;
        QString message; // empty: accepted
        QString name;
    };
    const Case cases[] = {
        {"pLANT", g_strDb.AlreadyExists, ""},
        {"x|y", FormatString(g_strCommon.msgRemUnsfChar, GetUnsafeCharsText()), ""},
        {"D12345678C", "", "D12345678C "},
    };
    for (const Case& c : cases) {
        AddDbSQLiteDlg dialog(nullptr, &m_List);
        AnswerFileDialog(file);
        BoxSeen box;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            TypeInto(modal, IDC_ADD_NAME, c.typed);
            box = ClickAnswering(modal, IDOK);
        });
        // An accepted name brings up no box, so its text stays empty and equals the empty message
        // of that case.
        EXPECT_EQ(box.text, c.message) << c.typed;
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dialog.GetName(), c.name);
        } else {
            // A name already listed is a warning here, while the dialog for a new database reports
            // it as an error.
            EXPECT_EQ(box.caption, "Warning");
        }
    }
}

} // namespace
