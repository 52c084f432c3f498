// The cloud settings dialog on a real database file, against the fake workspace service: what
// OK stores (read back with sqlite3 after reopening), the rows it greys, the log level it maps,
// the messages of its commands and the requests the service received.
#include "app/dbtools/CloudDlg.h"
#include "ModalDriver.h"
#include "cloud/FakeWorkspace.h"
#include "controls/ControlsTestSupport.h"
#include "controls/DialogDriving.h"
#include "controls/FloatingEditors.h"
#include "controls/PropLB.h"
#include "controls/PropertyGridTestSupport.h"
#include "core/I_InfoWnd.h"
#include "core/ProgramFolders.h"
#include "core/texts/StrCloud.h"
#include "core/texts/StrCommon.h"
#include "database/DbInfoXml.h"
#include "database/cloud/TirmonSync.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <thread>

using namespace platform::ui;
using namespace controlstest;
using cloudtest::FakeWorkspace;

namespace {

// Runs the cloud settings dialog on a new database file for each test. RunDriven opens the dialog
// and hands its window to a lambda that clicks and types; what the lambda gathers in locals is
// checked after the dialog has closed. MakeFile comes first, as it creates the file and leaves it
// open in m_Db, and the stored XML is read through the sqlite3 tool, independently of the database
// classes. Rows of the settings list are addressed by index: 0 use, 1 server, 2 user, 3 password,
// 4 log level.
constexpr int IDC_SYNCHRONIZE = 2317;
constexpr int IDC_DELETE_DATABASE = 1012;
constexpr int IDC_ERASE_ALL = 1532;
constexpr int IDC_ERASE_SELECTED = 1533;

// Returns the trimmed standard output alone; an SQL error shows as missing output. Callers that
// change data therefore append SELECT 'ok' and compare the answer.
QString CloudDlgSqlite(const QString& path, const QString& sql) {
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {path, sql});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// A progress window that shows nothing; the worker's own boxes are answered at once.
class QuietWindow : public I_InfoWnd {
public:
    int SetInfoText(const QString&) override { return 0; }
    int SetInfoValue(double) override { return 0; }
    int ShowMessageBox(const QString&, const QString&, uint32_t) override { return 1; }
};

// The dark pixels of a list cell: its text drawn in black, none when drawn greyed.
int DarkPixels(CPropLB* list, int row) {
    // Counts pixels darker than grey level 60 in the value column. Greyed text stays above that
    // level, so 0 means greyed or empty and a positive count means text in black.
    const QImage picture = gridtest::GrabViewport(list);
    const QRect cell = gridtest::Cell(list, row, 1).ToQRect();
    int n = 0;
    // The bottom and right of a QRect are the last pixels inside it, hence the <= in both loops.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            n += qGray(picture.pixel(x, y)) < 60 ? 1 : 0;
    return n;
}

// OK clicked, the message box that comes answered and saved as the artefact.
void ClickOkKeepingTheBox(QWidget* modal, BoxSeen& told, const QString& artefact) {
    // Prepared before the click, because a message box keeps ClickButton from returning until it
    // is answered. If no box comes, told stays as the caller passed it.
    QPointer<QTimer> poll = modaltest::WhenModal(
        [&](QWidget* box) {
            // The picture is taken before the answer, which closes the box.
            if (qobject_cast<QMessageBox*>(box))
                SaveArtefact(box, artefact);
            AnswerBox(told)(box);
        },
        modal);
    ClickButton(modal, IDOK);
    // A poll that met no box, as when OK is accepted, would outlive this call with references to
    // its arguments. If the timer is already gone, the QPointer is null and nothing happens.
    delete poll.data();
    gridtest::Settle();
}

// The folder and file are new for each test, while the fake service is shared and therefore reset
// in SetUp.
class CloudDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        fake = cloudtest::SharedFake(error);
        if (!fake)
            GTEST_SKIP() << error.toStdString();
        fake->Reset();
        TirmonTransferSettings transfer;
        // Makes transfers accept the certificate of the fake service; it has to be set before the
        // first request.
        transfer.caFile = fake->CaFile();
        SetTirmonTransferSettings(transfer);
        // Replaces the progress dialog: the worker runs on a thread of its own as usual, but the
        // join means that the job is finished when the runner returns.
        SetProgressRunner([this](CProgress& owner, ProgressJob& job) {
            owner.SetProgressWindow(&window);
            // Raised before the worker starts, so a cancelled run does not depend on timing.
            if (cancelAtStart && job.cancelFlag)
                job.cancelFlag->store(1);
            std::thread worker(job.worker, &job);
            worker.join();
            owner.SetProgressWindow(nullptr);
        });
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
    }
    void TearDown() override {
        // The runner captures this fixture and is installed outside it, so it must be removed
        // before the fixture is destroyed. The transfer settings are put back for the same reason:
        // they would carry over into later tests.
        SetProgressRunner(nullptr);
        SetTirmonTransferSettings({});
        m_Db.reset();
    }

    // A machine holding a point with a cloud cell and a local one; the cloud settings stored
    // as given, the file closed and opened afresh.
    void MakeFile(bool withSettings, int32_t logLevel = 2) {
        {
            // The enclosing block ends this first connection before Open makes a new one, so the
            // tests start from what the file holds and not from objects left in memory.
            DB_SQLite prototype(QString(), nullptr);
            std::unique_ptr<DB_SQLite> db(prototype.CreateAndOpenDatabase(m_Path, QStringLiteral("Plant")));
            ASSERT_NE(db, nullptr);
            auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
            ASSERT_NE(root, nullptr);
            auto* machine = new CBranch(db.get(), root, BRANCH_MACHINE);
            machine->SetName(QStringLiteral("Fan"));
            ASSERT_TRUE(db->StoreBranch(machine));
            root->InsertChildSorted(machine);
            auto* point = new CBranch(db.get(), machine, BRANCH_POINT_1D);
            point->SetName(QStringLiteral("P1"));
            ASSERT_TRUE(db->StoreBranch(point));
            machine->InsertChildSorted(point);
            // Export value 2 marks the cloud cell and 1 the local one. Of the two, Overall alone
            // goes to the service, which the node count of the synchronising test relies on.
            for (auto [name, cloud] : {std::pair{"Overall", 2}, std::pair{"Local", 1}}) {
                CDataCell* cell = CreateNewDataCell(1, db.get(), point);
                cell->SetName(QString::fromLatin1(name));
                cell->SetCloudExport(cloud);
                point->InsertChildSorted(cell);
                ASSERT_TRUE(db->AddCell(cell));
            }
            XmlDbInfoParams* params = db->GetInfoParams();
            ASSERT_TRUE(db->IsInfoParamsRead());
            if (withSettings) {
                params->Cloud->Enabled = 1;
                params->Cloud->Srvr = QString::fromStdString(fake->Api());
                params->Cloud->Usr = QStringLiteral("inspector");
                params->Cloud->Pwd = QStringLiteral("s3cret-Pw");
            }
            // Written with or without the other settings; the default of 2 is the level that the
            // dialog shows as Normal.
            params->Cloud->LogLvl = logLevel;
            ASSERT_EQ(db->SaveInfoParams(params), 1);
        }
        m_Db = Open();
    }
    std::unique_ptr<I_Db> Open() {
        // The prototype serves to create the object for the path. The && chain stops at the first
        // step that fails, which is recorded as a test failure without ending the test.
        DB_SQLite prototype(QString(), nullptr);
        std::unique_ptr<I_Db> db(prototype.CreateFromFile(nullptr, QStringLiteral("Plant"), m_Path));
        int code = 1;
        EXPECT_TRUE(db && db->Connect(&code, nullptr) && db->CheckAndLoad(&code, nullptr));
        return db;
    }
    QString StoredXml() { return CloudDlgSqlite(m_Path, QStringLiteral("SELECT XmlInfo FROM Tbl_Info;")); }
    // The cells of the stored tree with these names.
    std::vector<CDataCell*> Cells(const QStringList& names) {
        std::vector<CDataCell*> cells;
        // The lambda calls itself, so it needs a named std::function type that it can capture by
        // reference; auto would not do. The collected pointers belong to the tree of m_Db and are
        // invalid once m_Db is reset.
        std::function<void(I_TreeItem*)> walk = [&](I_TreeItem* item) {
            if (auto* cell = dynamic_cast<CDataCell*>(item); cell && names.contains(cell->GetName()))
                cells.push_back(cell);
            for (uint64_t i = 0; i < item->GetChildCount(); ++i)
                walk(item->GetChild(i));
        };
        walk(m_Db->GetTreeRoot());
        return cells;
    }
    // The text of a box with its line breaks as "|".
    static QString Flat(const QString& text) { return QString(text).remove('\r').replace('\n', '|'); }

    FakeWorkspace* fake = nullptr;
    QuietWindow window;
    // Read by the runner at the start of each job, so a test can switch it between two commands of
    // the same dialog.
    bool cancelAtStart = false;
    testsupport::TempFolder m_Dir;
    QString m_Path;
    std::unique_ptr<I_Db> m_Db;
};

TEST_F(CloudDlgTest, EmptySettingsTakeTheDefaultAddressAndTheUseBoxGreysTheLoginRows) {
    MakeFile(false);
    const QString address = QString::fromStdString(fake->Api());
    // The default address goes into the program's own ini file. Whether that file was there
    // decides how it is put back: an existing one gets the key emptied, one made by the test is
    // removed.
    const bool hadIni = QFile::exists(GetCfgIniPath());
    QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
    ASSERT_TRUE(
        g_UserGlobalSettings.WriteString(QStringLiteral("Cloud"), QStringLiteral("DefPath"), address));
    // Done in a destructor, so that the ini file is restored even when a later ASSERT leaves the
    // test early.
    struct Restore {
        bool hadIni;
        ~Restore() {
            if (hadIni)
                g_UserGlobalSettings.WriteString(QStringLiteral("Cloud"), QStringLiteral("DefPath"),
                                                 QString());
            else
                QFile::remove(GetCfgIniPath());
        }
    } restore{hadIni};
    // The empty second argument stands for the function that supplies the selected cells, which
    // this test does not need.
    CCloudDlg dialog(m_Db.get(), {});
    // Indexed by row number; just the entries for rows 1 and 4 are filled.
    int greyed[5] = {}, shown[5] = {};
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        CPropLB* list = dialog.SettingsList();
        ASSERT_EQ(list->GetRowCount(), 5);
        // Pending events are handled first, so that the pixels counted belong to the finished
        // drawing.
        gridtest::Settle();
        // Use is off as stored: server (the address), user and password rows are greyed.
        for (int row : {1, 4})
            greyed[row] = DarkPixels(list, row);
        // Row 0 is clicked three times in all: on here, off again below, and on once more before
        // OK. That is why Enabled is 0 in the middle of the test and 1 in the stored XML.
        gridtest::ClickCell(list, 0, 1);
        gridtest::Settle();
        for (int row : {1, 4})
            shown[row] = DarkPixels(list, row);
        SaveArtefact(modal, QStringLiteral("cloud-dialog"));
        // A click on the greyed password row opens no editor.
        gridtest::ClickCell(list, 0, 1);
        gridtest::ClickCell(list, 3, 1);
        gridtest::Settle();
        EXPECT_EQ(gridtest::OpenEditor<CFloatingEdit>(list), nullptr);
        EXPECT_EQ(dialog.Settings()->Enabled, 0);
        // Server, user and password follow the Use box; the log level, checked after the loop,
        // does not.
        for (int row = 1; row <= 3; ++row)
            EXPECT_TRUE(list->Rows()[row]->editors[0]->IsReadOnly()) << row;
        EXPECT_FALSE(list->Rows()[4]->editors[0]->IsReadOnly());
        gridtest::ClickCell(list, 0, 1);
        ClickButton(modal, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(greyed[1], 0);
    EXPECT_GT(shown[1], 0);
    // The log level row is never greyed ("Normal" for the stored 2).
    EXPECT_GT(greyed[4], 0);
    EXPECT_GT(shown[4], 0);

    // Closed first, so that the XML and the reopened database both show what OK wrote to the file.
    m_Db.reset();
    const QString xml = StoredXml();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Srvr>%1</Srvr>").arg(address))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Enabled>1</Enabled>"))) << xml.toStdString();
    m_Db = Open();
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Srvr, address);
    // Opening the dialog, editing and pressing OK must not send a request; the service is for the
    // commands.
    EXPECT_TRUE(fake->Log().empty());
}

TEST_F(CloudDlgTest, AnUnknownLogLevelShowsNoChoiceAndStaysUntilAChoiceIsMade) {
    // 5 lies outside the levels the choices map to, which are 2, 1 and 0.
    MakeFile(true, 5);
    // Runs one dialog and returns the log level text it showed before any change. A choice of -1
    // touches nothing and just presses OK, which must leave the unknown level as stored.
    auto choose = [&](int choice) {
        CCloudDlg dialog(m_Db.get(), {});
        QString shown = QStringLiteral("unset");
        RunDriven(dialog, [&](QWidget* modal) {
            CPropLB* list = dialog.SettingsList();
            shown = static_cast<CPropCombo*>(list->Rows()[4]->editors[0])->m_pValue->isNull()
                        ? QString()
                        : *static_cast<CPropCombo*>(list->Rows()[4]->editors[0])->m_pValue;
            if (choice >= 0) {
                gridtest::ClickCell(list, 4, 1);
                CFloatingCombo* combo = gridtest::OpenEditor<CFloatingCombo>(list);
                ASSERT_NE(combo, nullptr);
                combo->setCurrentIndex(choice);
                // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so
                // the signal is raised by hand.
                combo->activated(choice);
                gridtest::Settle();
            }
            ClickButton(modal, IDOK);
        });
        return shown;
    };
    EXPECT_EQ(choose(-1), QString());
    EXPECT_TRUE(StoredXml().contains(QStringLiteral("<LogLvl>5</LogLvl>")));
    // The order matters, since each case shows what the one before it stored. The entries are
    // Normal, Advanced and Debug, stored as 2, 1 and 0. The first case still meets the unknown 5
    // and shows nothing; the second shows Normal from the first; the last shows Debug because 0
    // was stored just before it.
    const struct {
        int choice;
        const char* shownBefore;
        int stored;
    } cases[] = {{0, "", 2}, {1, "Normal", 1}, {2, "Advanced", 0}, {0, "Debug", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(choose(c.choice), QString::fromLatin1(c.shownBefore)) << c.choice;
        EXPECT_TRUE(StoredXml().contains(QStringLiteral("<LogLvl>%1</LogLvl>").arg(c.stored)))
            << c.choice << StoredXml().toStdString();
    }
}

TEST_F(CloudDlgTest, CommandsShowTheirOutcomeAndCancelStoresNothing) {
    MakeFile(true);
    const QString before = StoredXml();
    // The function gives the local cell alone, so a selection exists but holds nothing that
    // belongs to the cloud.
    CCloudDlg dialog(m_Db.get(), [this] { return Cells({QStringLiteral("Local")}); });
    BoxSeen synced, cancelled, erasedNone, asked;
    // -1 is no possible count, so a lambda that stopped early cannot pass for one that sent no
    // requests.
    int requestsAfterDeleteNo = -1, requestsAfterEraseNone = -1;
    size_t nodes = 0;
    std::string nodesSeen;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        gridtest::Settle();
        SaveArtefact(modal, QStringLiteral("cloud-dialog-stored"));
        // The password is drawn as bullets: one blob a character, none of its letters.
        CPropLB* list = dialog.SettingsList();
        gridtest::ClickCell(list, 3, 1);
        CFloatingEdit* secret = gridtest::OpenEditor<CFloatingEdit>(list);
        ASSERT_NE(secret, nullptr);
        EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
        // Escape leaves the editor without a change, so the stored password still serves the
        // commands that follow.
        QTest::keyClick(secret, Qt::Key_Escape);
        gridtest::Settle();
        // Edited, then run with the edited values.
        dialog.Settings()->LogLvl = 1;
        // The command runs with the edited log level although OK was not pressed; the comparison
        // at the end of the test shows that running it stored nothing.
        synced = ClickAnswering(modal, IDC_SYNCHRONIZE);
        const Json::Value state = fake->State();
        nodesSeen = state.toStyledString();
        // The nodes are grouped by project, so the sizes of the groups are added up.
        for (const Json::Value& project : state["nodes"])
            nodes += project.size();
        cancelAtStart = true;
        cancelled = ClickAnswering(modal, IDC_SYNCHRONIZE);
        cancelAtStart = false;
        // Cleared after the synchronising runs, so that the two counts below cover just the
        // declined deletion and the erasing with nothing to erase.
        fake->ClearLog();
        asked = ClickAnswering(modal, IDC_DELETE_DATABASE, QMessageBox::No);
        requestsAfterDeleteNo = int(fake->Log().size());
        erasedNone = ClickAnswering(modal, IDC_ERASE_SELECTED);
        requestsAfterEraseNone = int(fake->Log().size());
        // Further edits that Cancel has to discard.
        dialog.Settings()->Srvr = QStringLiteral("https://127.0.0.1:1/api");
        dialog.Settings()->LogLvl = 0;
        ClickButton(modal, IDCANCEL);
    });
    EXPECT_NE(result, IDOK);
    // The added count is the nodes the service made: the folder above, the machine, the point
    // and the cloud cell.
    EXPECT_EQ(Flat(synced.text), QStringLiteral("Completed|Added: 4|Removed: 0"));
    EXPECT_EQ(nodes, 4u) << nodesSeen;
    EXPECT_EQ(synced.caption, g_strCommon.Info);
    // The counts of a cancelled run are left open; the start and the end of the text are what is
    // fixed.
    EXPECT_TRUE(Flat(cancelled.text).startsWith(QStringLiteral("Not Completed|Added: ")));
    EXPECT_TRUE(cancelled.text.endsWith(QStringLiteral(": Canceled"))) << cancelled.text.toStdString();
    EXPECT_EQ(cancelled.caption, g_strCommon.Error);
    EXPECT_EQ(cancelled.icon, QMessageBox::Critical);
    EXPECT_EQ(asked.text, g_strCommon.Confirm);
    EXPECT_EQ(asked.caption, g_strCommon.Title);
    EXPECT_EQ(requestsAfterDeleteNo, 0);
    EXPECT_EQ(erasedNone.text, g_strCloud.NoCellsFromCloudDatabaseWereSelected);
    EXPECT_EQ(erasedNone.icon, QMessageBox::Information);
    EXPECT_EQ(requestsAfterEraseNone, 0);
    m_Db.reset();
    // Compares the whole XML, so a change to a setting the test does not name would show as well.
    EXPECT_EQ(StoredXml(), before);
}

// The database's key file is not here (another workstation saved the password): the password
// row says so, OK keeps the stored password, and a typed one replaces it.
TEST_F(CloudDlgTest, APasswordOfAnotherWorkstationIsNamedAndKeptUntilANewOneIsTyped) {
    MakeFile(true);
    // The key file carries the name of the database, Plant, and lies beside the program's database
    // ini file.
    const QString keyFile = QFileInfo(GetDbIniPath()).absolutePath() + QStringLiteral("/Plant.dbkey");
    testsupport::TempFolder away;
    // Moved after MakeFile has saved the password, so the stored value exists but can no longer be
    // read here.
    ASSERT_TRUE(QFile::rename(keyFile, away.file(QStringLiteral("Plant.dbkey"))));
    m_Db = Open();
    const QString stored = StoredXml();
    const QString placeholder = QStringLiteral("stored on another workstation; import its key");
    // Both rounds use the same file, in this order: the first presses OK with the password
    // untouched and must leave it as it was for the second, which types a new one.
    for (const bool typeNew : {false, true}) {
        CCloudDlg dialog(m_Db.get(), {});
        int grey = 0, dark = -1;
        QString shown;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            CPropLB* list = dialog.SettingsList();
            gridtest::Settle();
            SaveArtefact(modal, QStringLiteral("cloud-dialog-other-key"));
            shown = static_cast<CPropEdit*>(list->Rows()[3]->editors[0])->GetPlaceholder();
            // Greyed text where the box would be empty.
            const QImage picture = gridtest::GrabViewport(list);
            const QRect cell = gridtest::Cell(list, 3, 1).ToQRect();
            // Counts middle greys between 90 and 170. More than 20 such pixels are asked for, so
            // that a few stray edge pixels do not pass as the placeholder text, while the dark
            // count must stay 0.
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    grey += qGray(picture.pixel(x, y)) > 90 && qGray(picture.pixel(x, y)) < 170 ? 1 : 0;
            dark = DarkPixels(list, 3);
            if (typeNew) {
                gridtest::ClickCell(list, 3, 1);
                CFloatingEdit* secret = gridtest::OpenEditor<CFloatingEdit>(list);
                ASSERT_NE(secret, nullptr);
                EXPECT_EQ(secret->placeholderText(), placeholder);
                QTest::keyClicks(secret, QStringLiteral("n3w-pw"));
                QTest::keyClick(secret, Qt::Key_Return);
                gridtest::Settle();
            }
            ClickButton(modal, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(shown, placeholder);
        EXPECT_GT(grey, 20);
        EXPECT_EQ(dark, 0);
        m_Db.reset();
        const QString xml = StoredXml();
        if (!typeNew) {
            // Cuts out the text between the Pwd tags on both sides: the stored form must come
            // through unchanged although this workstation cannot read it.
            EXPECT_EQ(xml.section(QStringLiteral("<Pwd>"), 1).section(QStringLiteral("</Pwd>"), 0, 0),
                      stored.section(QStringLiteral("<Pwd>"), 1).section(QStringLiteral("</Pwd>"), 0, 0));
        }
        // The typed password must not appear in the file as clear text.
        EXPECT_FALSE(xml.contains(QStringLiteral("n3w-pw")));
        m_Db = Open();
        // Without the key the password reads as empty; once typed anew, it reads back in full.
        EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, typeNew ? QStringLiteral("n3w-pw") : QString());
    }
    // The new password went under a new key of this workstation.
    EXPECT_TRUE(QFile::exists(keyFile));
}

TEST_F(CloudDlgTest, DeletingAndErasingReportTheirOutcome) {
    MakeFile(true);
    // One cloud cell and one local cell, so the selection has something to erase this time.
    CCloudDlg dialog(m_Db.get(), [this] {
        return Cells({QStringLiteral("Overall"), QStringLiteral("Local")});
    });
    BoxSeen refused, erasedSelected, erasedAll, deleted;
    RunDriven(dialog, [&](QWidget* modal) {
        // A refused login is the failure text after the command's own words; the dialog stays.
        dialog.Settings()->Pwd = QStringLiteral("wrong");
        // The command takes the password from the dialog's settings, so the wrong one is used
        // without pressing OK.
        refused = ClickAnswering(modal, IDC_ERASE_ALL);
        dialog.Settings()->Pwd = QStringLiteral("s3cret-Pw");
        // Fills the service once the right password is back, so that erasing and deleting have
        // something to work on.
        ClickAnswering(modal, IDC_SYNCHRONIZE);
        erasedSelected = ClickAnswering(modal, IDC_ERASE_SELECTED);
        erasedAll = ClickAnswering(modal, IDC_ERASE_ALL);
        // Yes to the question, then the box of the outcome.
        modaltest::WhenModal(AnswerBox(deleted, QMessageBox::Yes), modal);
        // The returned box is assigned last, so deleted ends up holding the outcome and not the
        // question answered before it.
        deleted = ClickAnswering(modal, IDC_DELETE_DATABASE);
    });
    EXPECT_TRUE(Flat(refused.text).startsWith(QStringLiteral("Err erasing all data!!|Result:")))
        << refused.text.toStdString();
    // Longer than the fixed words alone, which means that a reason follows "Result:".
    EXPECT_GT(refused.text.size(), QStringLiteral("Err erasing all data!!\r\nResult:").size());
    EXPECT_EQ(refused.caption, g_strCommon.Error);
    EXPECT_EQ(refused.icon, QMessageBox::Critical);
    // The number in the brackets is left open; the wording and the bracket are checked.
    EXPECT_TRUE(erasedSelected.text.startsWith(g_strCloud.SelectedReadingsWereErased + '('))
        << erasedSelected.text.toStdString();
    EXPECT_EQ(erasedAll.text, g_strCloud.AllReadingsWereErased);
    EXPECT_EQ(deleted.text, g_strCloud.DatabaseWasDeleted);
    const Json::Value state = fake->State();
    EXPECT_TRUE(state["projects"]["ws-1"].empty()) << state.toStyledString();
}

TEST_F(CloudDlgTest, WithoutInformationParametersTheListIsEmptyAndTheCommandsAreOff) {
    MakeFile(true);
    // The connection is closed before the tool drops the table from the file.
    m_Db.reset();
    ASSERT_EQ(CloudDlgSqlite(m_Path, QStringLiteral("DROP TABLE Tbl_Info; SELECT 'ok';")), QStringLiteral("ok"));
    DB_SQLite prototype(QString(), nullptr);
    m_Db.reset(prototype.CreateFromFile(nullptr, QStringLiteral("Plant"), m_Path));
    int code = 1;
    // Connected by hand, because Open also expects CheckAndLoad to succeed.
    ASSERT_TRUE(m_Db->Connect(&code, nullptr));
    CCloudDlg dialog(m_Db.get(), {});
    RunDriven(dialog, [&](QWidget* modal) {
        EXPECT_EQ(dialog.SettingsList()->GetRowCount(), 0);
        EXPECT_EQ(dialog.Settings(), nullptr);
        // The buttons carry their id as object name, which is how they are found here.
        for (int id : {IDC_SYNCHRONIZE, IDC_DELETE_DATABASE, IDC_ERASE_ALL, IDC_ERASE_SELECTED})
            EXPECT_FALSE(modal->findChild<QWidget*>(QString::number(id))->isEnabled()) << id;
        // With no settings object, OK must still close the dialog, or RunDriven would not return.
        ClickButton(modal, IDOK);
    });
    EXPECT_TRUE(fake->Log().empty());
}

// Another connection holds the file's write lock while OK is pressed: the dialog says the
// settings were not saved and stays open with what was typed; nothing is stored.
TEST_F(CloudDlgTest, AFailedSaveIsToldAndTheDialogStaysOpenWithWhatWasTyped) {
    MakeFile(true);
    const QString before = StoredXml();
    DB_SQLite prototype(QString(), nullptr);
    std::unique_ptr<I_Db> holder(prototype.CreateFromFile(nullptr, QStringLiteral("Plant"), m_Path));
    int code = 1;
    ASSERT_TRUE(holder && holder->Connect(&code, nullptr));
    // Kept open until the dialog has closed, so that each attempt to save meets the lock.
    ASSERT_TRUE(holder->BeginWriteTransaction());
    CCloudDlg dialog(m_Db.get(), {});
    BoxSeen told;
    bool open = false;
    int userDark = 0, passwordDark = 0;
    QString typedUser, typedPassword;
    const int result = RunDriven(dialog, [&](QWidget* modal) {
        CPropLB* list = dialog.SettingsList();
        gridtest::Settle();
        // Row 2 is the user and row 3 the password. Return passes each text on to the dialog's
        // settings before the next row is opened.
        for (const auto& [row, text] :
             {std::pair{2, QStringLiteral("inspector-2")}, std::pair{3, QStringLiteral("n3w-pw")}}) {
            gridtest::ClickCell(list, row, 1);
            CFloatingEdit* edit = gridtest::OpenEditor<CFloatingEdit>(list);
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
            gridtest::Settle();
        }
        ClickOkKeepingTheBox(modal, told, QStringLiteral("cloud-dlg-save-failed-message"));
        // Looked at after the box has been answered, when an accepted OK would have closed the
        // dialog.
        open = modal->isVisible();
        typedUser = dialog.Settings()->Usr;
        typedPassword = dialog.Settings()->Pwd;
        SaveArtefact(modal, QStringLiteral("cloud-dlg-save-failed"));
        // Both rows must still be drawn with their text, so what was typed is kept on screen as
        // well as in the settings.
        userDark = DarkPixels(list, 2);
        passwordDark = DarkPixels(list, 3);
        ClickButton(modal, IDCANCEL);
    });
    EXPECT_NE(result, IDOK);
    EXPECT_TRUE(told.shown);
    EXPECT_EQ(told.text,
              QStringLiteral(
                  "The settings were not saved: another workstation is saving this database. Try again."));
    EXPECT_EQ(told.icon, QMessageBox::Warning);
    EXPECT_TRUE(open);
    EXPECT_EQ(typedUser, QStringLiteral("inspector-2"));
    EXPECT_EQ(typedPassword, QStringLiteral("n3w-pw"));
    EXPECT_GT(userDark, 0);
    EXPECT_GT(passwordDark, 0);
    // The dialog edits settings of its own; after a failed save the database object must still
    // hold the old user.
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Usr, QStringLiteral("inspector"));
    // The holder wrote nothing itself. Its lock is released and both connections are closed before
    // the file is compared.
    EXPECT_TRUE(holder->RollbackTransaction());
    holder.reset();
    m_Db.reset();
    EXPECT_EQ(StoredXml(), before);
}

// OK with "Use" ticked and no server (or blanks only) names the missing server, keeps the dialog
// open and stores nothing; with "Use" off an empty server is stored as it is.
TEST_F(CloudDlgTest, UseWithoutAServerIsRefusedAndStoresNothing) {
    // server is the text typed, use tells whether Use stays ticked, and refused is the outcome
    // expected. Three blanks must count the same as no server.
    const struct Case {
        const char* name;
        QString server;
        bool use;
        bool refused;
    } cases[] = {{"empty", QString(), true, true},
                 {"blanks", QStringLiteral("   "), true, true},
                 {"not-in-use", QString(), false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with a new file: the old one is closed, removed and built again with
        // Use on and a server stored.
        m_Db.reset();
        QFile::remove(m_Path);
        MakeFile(true);
        const QString before = StoredXml();
        CCloudDlg dialog(m_Db.get(), {});
        BoxSeen told;
        bool open = false;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            CPropLB* list = dialog.SettingsList();
            gridtest::Settle();
            gridtest::ClickCell(list, 1, 1);
            CFloatingEdit* edit = gridtest::OpenEditor<CFloatingEdit>(list);
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, c.server);
            QTest::keyClick(edit, Qt::Key_Return);
            gridtest::Settle();
            // Use is stored as on, so one click turns it off. The server is emptied before that,
            // because its row takes no edits while Use is off.
            if (!c.use) {
                gridtest::ClickCell(list, 0, 1);
                gridtest::Settle();
            }
            ClickOkKeepingTheBox(modal, told,
                                 QStringLiteral("cloud-dlg-no-server-%1").arg(QLatin1String(c.name)));
            open = modal->isVisible();
            // A refused OK leaves the dialog open, and Cancel is then needed for RunDriven to
            // return.
            if (open)
                ClickButton(modal, IDCANCEL);
        });
        EXPECT_EQ(told.shown, c.refused) << told.text.toStdString();
        EXPECT_EQ(open, c.refused);
        m_Db.reset();
        const QString stored = StoredXml();
        if (c.refused) {
            EXPECT_NE(result, IDOK);
            EXPECT_EQ(told.text, QStringLiteral("Please enter server name."));
            EXPECT_EQ(told.caption, g_strCommon.Warning);
            EXPECT_EQ(told.icon, QMessageBox::Warning);
            EXPECT_EQ(stored, before);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(stored.contains(QStringLiteral("<Enabled>0</Enabled>"))) << stored.toStdString();
            // The former address must be gone, which shows that the empty server was stored and
            // not skipped.
            EXPECT_FALSE(stored.contains(QString::fromStdString(fake->Api()))) << stored.toStdString();
        }
        m_Db = Open();
    }
}

// An older file's clear password, no key of the database held here: the emptied password box
// stores no password, as the reopened dialog shows.
TEST_F(CloudDlgTest, AnEmptiedPasswordBoxClearsAnOlderClearPassword) {
    MakeFile(true);
    m_Db.reset();
    const QDir iniFolder(QFileInfo(GetDbIniPath()).absolutePath());
    testsupport::TempFolder away;
    ASSERT_TRUE(QFile::rename(iniFolder.filePath(QStringLiteral("Plant.dbkey")),
                              away.file(QStringLiteral("Plant.dbkey"))));
    const QString xml =
        QStringLiteral(
            "<XmlDbInfoParams><Cloud><XmlCloud><Enabled>1</Enabled>\n<Srvr>%1</Srvr>\n"
            "<Usr>inspector</Usr>\n<Pwd>old-clear</Pwd>\n</XmlCloud>\n</Cloud>\n</XmlDbInfoParams>\n")
            .arg(QString::fromStdString(fake->Api()));
    // Written with the sqlite3 tool, past the database classes, so that the password stays in the
    // file as clear text.
    ASSERT_EQ(
        CloudDlgSqlite(m_Path, QStringLiteral("UPDATE Tbl_Info SET XmlInfo='%1'; SELECT 'ok';").arg(xml)),
        QStringLiteral("ok"));
    // Noted so that the test can show that clearing a password makes no new key file.
    const QStringList keysBefore = iniFolder.entryList({QStringLiteral("*.dbkey")});
    m_Db = Open();
    // Makes sure that the clear password is read without a key; otherwise the box would be empty
    // before the test emptied it.
    ASSERT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QStringLiteral("old-clear"));
    // One dialog in one of two modes: with empty set, the password is deleted and OK pressed;
    // without it, the dark pixels of the password row are counted and the dialog is cancelled.
    const auto run = [&](bool empty) {
        CCloudDlg dialog(m_Db.get(), {});
        int dark = -1;
        BoxSeen told;
        RunDriven(dialog, [&](QWidget* modal) {
            CPropLB* list = dialog.SettingsList();
            gridtest::Settle();
            if (empty) {
                gridtest::ClickCell(list, 3, 1);
                CFloatingEdit* edit = gridtest::OpenEditor<CFloatingEdit>(list);
                ASSERT_NE(edit, nullptr);
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClick(edit, Qt::Key_Return);
                gridtest::Settle();
                told = ClickAnswering(modal, IDOK);
                // OK has been pressed, so the lambda ends here; dark keeps its -1, which the
                // caller does not use in this mode.
                return;
            }
            SaveArtefact(modal, QStringLiteral("cloud-dlg-cleared-password"));
            dark = DarkPixels(list, 3);
            ClickButton(modal, IDCANCEL);
        });
        EXPECT_FALSE(told.shown) << told.text.toStdString();
        return dark;
    };
    run(true);
    m_Db.reset();
    const QString stored = StoredXml();
    EXPECT_FALSE(stored.contains(QStringLiteral("old-clear"))) << stored.toStdString();
    // The user is still there, so the password was cleared without losing its neighbours.
    EXPECT_TRUE(stored.contains(QStringLiteral("<Usr>inspector</Usr>"))) << stored.toStdString();
    EXPECT_EQ(iniFolder.entryList({QStringLiteral("*.dbkey")}), keysBefore);
    m_Db = Open();
    EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Pwd, QString());
    // No dark pixels in the password row means that no bullets are drawn after reopening.
    EXPECT_EQ(run(false), 0);
}

} // namespace

namespace {

// A double-click on a row's cell, delivered to the dialog's window as a user's clicks arrive:
// each press goes to the widget under the pointer at the time.
void DoubleClickCell(QWidget* modal, CPropLB* list, int row, int column) {
    // The events go to the window and not to the list, so the centre of the cell is converted from
    // viewport to window coordinates.
    const QPoint at =
        list->viewport()->mapTo(modal->window(), gridtest::CentreOf(gridtest::Cell(list, row, column)));
    QWindow* window = modal->window()->windowHandle();
    // A user's double-click begins with a plain click. If that click opens an editor over the
    // cell, the second press lands on the editor, which sending both to the list would hide.
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
}

} // namespace

// A double-click on a row, on its name or its value, starts editing the value, and Return there
// ends the editing and keeps what was typed, the dialog staying open until OK stores it.
TEST_F(CloudDlgTest, ADoubleClickEditsAValueAndReturnKeepsItInTheOpenDialog) {
    MakeFile(true);
    for (const int column : {0, 1}) {
        SCOPED_TRACE(column);
        // A different user for each column, auditor0 and auditor1, so the second round cannot pass
        // on what the first one stored.
        const QString typed = QStringLiteral("auditor%1").arg(column);
        CCloudDlg dialog(m_Db.get(), {});
        bool editing = false, openAfterReturn = false;
        QString kept;
        const int result = RunDriven(dialog, [&](QWidget* modal) {
            CPropLB* list = dialog.SettingsList();
            gridtest::Settle();
            DoubleClickCell(modal, list, 2, column);
            gridtest::Settle();
            CFloatingEdit* user = gridtest::OpenEditor<CFloatingEdit>(list);
            editing = user != nullptr && user->hasFocus();
            // Without an editor the dialog is cancelled at once, so the test reports the failure
            // instead of typing into nothing.
            if (!editing) {
                ClickButton(modal, IDCANCEL);
                return;
            }
            SaveArtefact(modal, QStringLiteral("cloud-dialog-double-click-%1").arg(column));
            user->selectAll();
            QTest::keyClicks(user, typed);
            // Return as the user types it: to the window's focus widget.
            QTest::keyClick(modal->window()->windowHandle(), Qt::Key_Return);
            gridtest::Settle();
            // Return can also press a dialog's default button; a dialog still showing proves that
            // the key ended just the editing.
            openAfterReturn = modal->isVisible();
            kept = dialog.Settings()->Usr;
            if (openAfterReturn)
                ClickButton(modal, IDOK);
        });
        EXPECT_TRUE(editing) << "no editor after a double-click";
        EXPECT_TRUE(openAfterReturn) << "Return closed the dialog";
        EXPECT_EQ(kept, typed);
        EXPECT_EQ(result, IDOK);
        // Reset first, because the assignment alone would open the new connection while the old
        // one was still alive.
        m_Db.reset();
        m_Db = Open();
        EXPECT_EQ(m_Db->GetInfoParams()->Cloud->Usr, typed);
    }
}
