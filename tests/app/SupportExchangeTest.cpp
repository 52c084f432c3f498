/*
 * Tests the exchange of support parcels with a running FTP test server, through its functions and
 * its two dialogs. A parcel is a server folder named by date and time that holds export.az: the
 * sending tests build a tree, send a machine and unpack what arrived, the receiving tests put
 * folders straight into the server's root and drive the dialog. The suite shares one server, and
 * SetUp writes the settings before a dialog reads them. A message box blocks the click that raises
 * it, so the recorder that answers it must exist before that click.
 */
#include "app/dbtools/SupportExchange.h"
#include "ModalDriver.h"
#include "TreeCopyTestSupport.h"
#include "TreeTestSupport.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramSecrets.h"
#include "core/ZlibArchive.h"
#include "model/cells/DataCellBranches.h"
#include "platform/SecretStore.h"
#include "settings/UserGlobalSettings.h"
#include "support/FtpTestServer.h"
#include "support/RecordingShellLauncher.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using testsupport::FtpTestServer;
using namespace treetest;
using copytest::At;
using copytest::ChildNames;

namespace {

// An entry counts only when its type is exactly dir in lower case and its name can't lead out of
// the parent folder. A refused name gives no value at all: ../evil is not shortened to evil.
TEST(SupportExchangeListingTest, OnlyPlainFolderEntriesAreNamed) {
    struct Case {
        const char* line;
        const char* name; // null: no entry
    };
    // The facts may stand in either order, and the blanks before the name don't belong to it: the
    // third line has three of them and still gives 20240131-235959. The last line has a good name
    // but no facts, so it is no entry.
    const Case cases[] = {
        {"type=file;size=10;modify=20240131235959; export.az", nullptr},
        {"type=dir;modify=20240131235959; 20240131-235959", "20240131-235959"},
        {"modify=20240131235959;type=dir;   20240131-235959", "20240131-235959"},
        {"Type=dir;modify=20240131235959; 20240131-235959", nullptr},
        {"type=DIR; 20240131-235959", nullptr},
        {"type=cdir; .", nullptr},
        {"type=dir; ../evil", nullptr},
        {"type=dir; a/b", nullptr},
        {"type=dir; a\\b", nullptr},
        {"type=dir; ..", nullptr},
        {"type=dir; ", nullptr},
        {"20240131-235959", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> name = ParseMlsdDirectoryLine(QString::fromUtf8(c.line));
        // ASSERT leaves the test before an empty optional would be dereferenced; the streamed line
        // tells which case failed.
        if (c.name) {
            ASSERT_TRUE(name.has_value()) << c.line;
            EXPECT_EQ(*name, QString::fromUtf8(c.name)) << c.line;
        } else {
            EXPECT_FALSE(name.has_value()) << c.line;
        }
    }
    // A whole reply: CR LF and LF ends, empty lines, UTF-8 names.
    const QByteArray reply = "type=dir; 20240101-000000\r\n\r\ntype=dir; ../evil\ntype=dir; a/b\r\n"
                             "type=dir; m\xc3\xa9\xc5\x99\r\ntype=file; export.az\n";
    // Five entries go in and two come out. The refused ones don't end the parse, so the folder
    // after ../evil and a/b is still found, and its bytes c3 a9 and c5 99 decode to U+00E9 and
    // U+0159.
    const std::vector<QString> folders = ParseMlsdFolders(reply);
    EXPECT_EQ(folders, (std::vector<QString>{QStringLiteral("20240101-000000"), QStringLiteral("mé\u0159")}));
    // Each part is padded to full width: second 5 becomes 05. That keeps the names equally long,
    // so sorting them as text sorts them by time.
    EXPECT_EQ(SupportFolderName(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 5))),
              QStringLiteral("20240131-235905"));
}

// Answers every message box that shows with its first button and keeps its text.
class SupportExchangeBoxRecorder {
public:
    // A timer does the work because a modal box holds up the code that raised it. The timer still
    // fires in the box's own event loop and finds the box as the active modal widget; other modal
    // widgets fail the cast and are left alone.
    SupportExchangeBoxRecorder() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Text and title are read before the click, since the click ends the box. Both lists
            // keep growing during a test, so later checks count the earlier boxes too.
            texts << box->text();
            captions << box->windowTitle();
            box->buttons().front()->click();
        });
        m_poll.start(5);
    }
    QStringList texts;
    QStringList captions;

private:
    QTimer m_poll;
};

// Counts the times a widget was disabled.
class DisableCounter : public QObject {
public:
    // Counting starts here, so the counter has to be made before the action it watches.
    explicit DisableCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    int disabled = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends EnabledChange after the switch and for both directions, so isEnabled() tells
        // them apart: a widget switched off and on again counts 1.
        if (watched == m_widget && event->type() == QEvent::EnabledChange && !m_widget->isEnabled())
            ++disabled;
        // False passes the event on to the widget; the filter only watches.
        return false;
    }

private:
    QWidget* m_widget;
};

class SupportExchangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // An empty reason means that the server can run. It is asked once for the suite, and each
        // SetUp goes by the stored answer.
        s_missing = FtpTestServer::MissingReason();
        if (s_missing.isEmpty())
            s_server = std::make_unique<FtpTestServer>();
    }
    // A static member would otherwise live until the program ends; the reset ends the server with
    // its suite.
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override {
        // Leaves the test marked as skipped, not failed, and GoogleTest doesn't run its body.
        if (!s_missing.isEmpty())
            GTEST_SKIP() << s_missing.toStdString();
        ASSERT_TRUE(s_server->ready());
        // Clients that honour no_proxy then reach the loopback address directly, even where the
        // machine has a proxy set.
        qputenv("no_proxy", "127.0.0.1");
        // Has to be asked before WriteSettings, which creates the file: afterwards TearDown could
        // not tell a file made by the test from one that was there.
        m_hadSettingsFile = QFile::exists(GetCfgIniPath());
        WriteSettings(s_server->host());
        // Each test starts on an empty server.
        QDir root(s_server->root());
        for (const QString& entry : root.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot))
            QDir(root.filePath(entry)).removeRecursively() || QFile::remove(root.filePath(entry));
    }
    void TearDown() override {
        // The settings file goes again when the test made it: later tests expect none.
        if (!m_hadSettingsFile) {
            QFile::remove(GetCfgIniPath());
            return;
        }
        // In a file that was there before, only the three keys that WriteSettings sets are taken
        // out; its other entries stay.
        for (const char* key : {"FtpHost", "FtpUser", "FtpPassword"})
            g_UserGlobalSettings.DeleteKey(QStringLiteral("Support"), QString::fromLatin1(key));
    }
    bool m_hadSettingsFile = false;

    // Overwrites all three keys, so a test can call it again after SetUp, as
    // WithoutHostNothingConnects does with an empty host.
    static void WriteSettings(const QString& host) {
        cUserGlobalSettings& ini = g_UserGlobalSettings;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath()));
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Support"), QStringLiteral("FtpHost"), host));
        ASSERT_TRUE(
            ini.WriteString(QStringLiteral("Support"), QStringLiteral("FtpUser"), FtpTestServer::user()));
        QString stored;
        // The password is stored in the form Protect gives, so whoever reads the settings has to
        // turn it back into plain text.
        ASSERT_TRUE(ProgramSecretStore().Protect(FtpTestServer::password(), stored));
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Support"), QStringLiteral("FtpPassword"), stored));
    }

    // The parcel folders on the server.
    QStringList ServerFolders() const {
        // Read from the server's root on disk, not over FTP, so the check doesn't depend on the
        // client code under test.
        return QDir(s_server->root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The archive of the folder unpacked below the test's folder: the files in it.
    QStringList Unpack(const QString& folder, QString& into) {
        // The caller gets the unpack folder back in into and can open the files there after the
        // call.
        into = local.file(folder);
        CZlibArchive archive;
        // EXPECT, because ASSERT can't be used in a function that returns a value; the listing
        // below runs even after a failure.
        EXPECT_TRUE(
            archive.ExtractTo(s_server->root() + u'/' + folder + QStringLiteral("/export.az"), into + u'/'));
        return QDir(into).entryList(QDir::Files, QDir::Name);
    }
    // A parcel made on the server as a sender would, holding only the database file.
    void PutParcel(const QString& folder, const QByteArray& content) {
        // The database file carries the folder's name, 20240131-235959.vxb in folder
        // 20240131-235959. The receiving dialog opens the file by that rule, so another name here
        // would not be found.
        const QString file = local.file(folder + QStringLiteral(".vxb"));
        ASSERT_TRUE(testsupport::WriteBytes(file, content));
        CZlibArchive archive;
        ASSERT_TRUE(archive.AddFile(file, folder + QStringLiteral(".vxb")));
        ASSERT_TRUE(QDir().mkpath(s_server->root() + u'/' + folder));
        ASSERT_TRUE(archive.Save(s_server->root() + u'/' + folder + QStringLiteral("/export.az")));
    }

    static inline QString s_missing;
    static inline std::unique_ptr<FtpTestServer> s_server;
    // GoogleTest makes a new fixture object for each test, so this folder is new each time, while
    // the static members above last for the suite.
    testsupport::TempFolder local;
};

TEST_F(SupportExchangeTest, SendUploadsTheMachineTheCommentAndTheSettings) {
    TreePlant plant;
    ASSERT_TRUE(plant.root);
    tImage image;
    image.Name = QStringLiteral("pump.png");
    image.Type = 1;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(qRgb(20, 30, 240));
    // The buffer writes into image.Bytes itself, so the size can only be taken after the picture
    // is saved.
    QBuffer buffer(&image.Bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    image.ByteSize = image.Bytes.size();
    ASSERT_TRUE(plant.db->SaveImage(&image));
    // The image is stored first, as its Id is needed here, and the branch is stored afterwards so
    // that the icon is in the database too.
    plant.pump->SetIconId(image.Id);
    ASSERT_TRUE(plant.db->StoreBranch(plant.pump));
    CSendToQuelmDlg dialog(nullptr, plant.pump, 0);
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    auto* ok = modaltest::Item<QPushButton>(&dialog, platform::ui::IDOK);
    auto* cancel = modaltest::Item<QPushButton>(&dialog, platform::ui::IDCANCEL);
    ASSERT_TRUE(ok && cancel && dialog.GetCommentEdit() && dialog.GetProgressBar());
    dialog.GetCommentEdit()->setPlainText(QStringLiteral("Bearing noise at 3x"));
    // Both counters are in place before the click. A look at the buttons after sending would find
    // them enabled and miss that they were off in between.
    DisableCounter okDisabled(ok), cancelDisabled(cancel);
    QTest::mouseClick(ok, Qt::LeftButton);
    // Runs the event loop until sending ends, for 30 seconds at the longest; the short wait after
    // it handles events that are still queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsSending(); }, 30000));
    QTest::qWait(50);
    treetest::SaveArtefact(&dialog, QStringLiteral("SupportSendDialog"));
    EXPECT_EQ(dialog.GetProgressBar()->value(), 100);
    // Exactly one switch-off for each button, and enabled again two lines below: they are locked
    // once during the sending and released at its end.
    EXPECT_EQ(okDisabled.disabled, 1);
    EXPECT_EQ(cancelDisabled.disabled, 1);
    EXPECT_TRUE(ok->isEnabled() && cancel->isEnabled());
    EXPECT_TRUE(dialog.isVisible());

    const QStringList folders = ServerFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString folder = folders.front();
    // The name comes from the clock, so only its shape can be checked: eight digits, a dash, six
    // digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}$")).match(folder).hasMatch())
        << folder.toStdString();
    QString unpacked;
    // The order is that of a sort by name: the digits of the folder name come before cfg.ini and
    // db.rtf.
    EXPECT_EQ(Unpack(folder, unpacked), (QStringList{folder + QStringLiteral(".vxb"),
                                                     QStringLiteral("cfg.ini"), QStringLiteral("db.rtf")}));
    QFile rtf(unpacked + QStringLiteral("/db.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    const QByteArray rtfText = rtf.readAll();
    EXPECT_TRUE(rtfText.startsWith("{\\rtf")) << rtfText.constData();
    EXPECT_TRUE(rtfText.contains("Bearing noise at 3x")) << rtfText.constData();

    // The copy: the machine under the root, of each cell the earliest record or value.
    std::unique_ptr<DB_SQLite> copy = TreePlant::Open(unpacked + u'/' + folder + QStringLiteral(".vxb"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(ChildNames(copy->GetTreeRoot()), QStringList{QStringLiteral("Pump")});
    auto* overall = dynamic_cast<CDataCellStatic*>(At(copy->GetTreeRoot(), {"Pump", "1H", "Overall"}));
    ASSERT_NE(overall, nullptr);
    std::vector<MeasValue> values;
    ASSERT_TRUE(overall->GetReportValues(values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0].value1, 1.0);
    auto* spectrum = dynamic_cast<CDataCell*>(At(copy->GetTreeRoot(), {"Pump", "1H", "Spectrum"}));
    ASSERT_NE(spectrum, nullptr);
    uint64_t records = 0;
    ASSERT_TRUE(spectrum->GetDataCount(records));
    EXPECT_EQ(records, 1u);
    // Fan is not part of the machine that was sent, so the copy must lack it.
    EXPECT_EQ(At(copy->GetTreeRoot(), {"Fan"}), nullptr);
    tImage copied;
    I_DB_TreeItem* pump = At(copy->GetTreeRoot(), {"Pump"});
    // The copy may number its images differently, so the icon is followed through the copy's own
    // id and not compared with image.Id.
    ASSERT_GT(pump->GetIconId(), 0);
    ASSERT_TRUE(copy->ReadImage(pump->GetIconId(), &copied));
    // PNG keeps colours exactly and the picture has a single colour, so one pixel is enough and
    // needs no tolerance.
    EXPECT_EQ(QImage::fromData(copied.Bytes).pixel(1, 1), qRgb(20, 30, 240));
}

TEST_F(SupportExchangeTest, WithoutSettingsFileTheParcelHoldsTwoItems) {
    TreePlant plant;
    ASSERT_TRUE(plant.root);
    const QString cfg = GetCfgIniPath();
    const QString aside = local.file(QStringLiteral("cfg.aside"));
    // Read while the file is still there; the call below then works from this copy, so only the
    // parcel's content notices the missing file.
    const FtpSettings settings = ReadSupportFtpSettings();
    ASSERT_EQ(settings.password, FtpTestServer::password());
    ASSERT_TRUE(QFile::rename(cfg, aside));
    std::vector<int> steps;
    QString failure;
    const bool sent = SendSupportParcel(
        plant.pump, 0, QStringLiteral("{\\rtf1 x}"), settings,
        [&steps](int percent) { steps.push_back(percent); }, failure);
    // Put back before the result is checked: a failing ASSERT would otherwise leave the test with
    // the file still aside.
    ASSERT_TRUE(QFile::rename(aside, cfg));
    ASSERT_TRUE(sent) << failure.toStdString();
    // The function reports 20, 60 and 80 only. The 100 on the bar in the dialog test is not among
    // its reports.
    EXPECT_EQ(steps, (std::vector<int>{20, 60, 80}));
    ASSERT_EQ(ServerFolders().size(), 1);
    QString unpacked;
    // One less than the three files of the full parcel, and without cfg.ini the sending still
    // succeeds.
    EXPECT_EQ(Unpack(ServerFolders().front(), unpacked).size(), 2);
}

TEST_F(SupportExchangeTest, ReceiveListsUnpacksAndOpensTheParcel) {
    PutParcel(QStringLiteral("20240131-235959"), "database bytes");
    // Made after the later-dated folder and without an archive: the list must show it first, so
    // the order is by name and an empty folder is listed as well.
    ASSERT_TRUE(QDir().mkpath(s_server->root() + QStringLiteral("/20240101-000000")));
    testsupport::RecordingShellLauncher launcher;
    SupportExchangeBoxRecorder boxes;
    CReceiveFromQuelmDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    QListWidget* list = dialog.GetList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("20240101-000000"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("20240131-235959"));
    treetest::SaveArtefact(&dialog, QStringLiteral("SupportReceiveDialog"));

    // Nothing chosen.
    QTest::mouseClick(modaltest::Item<QPushButton>(&dialog, platform::ui::IDOK), Qt::LeftButton);
    ASSERT_EQ(boxes.texts, QStringList{QStringLiteral("Please select a database")});
    EXPECT_EQ(boxes.captions, QStringList{QStringLiteral("Error")});

    list->setCurrentRow(1);
    QTest::mouseClick(modaltest::Item<QPushButton>(&dialog, platform::ui::IDOK), Qt::LeftButton);
    // Still the one box from the click without a choice, so loading raised none.
    EXPECT_EQ(boxes.texts.size(), 1);
    const QString expected = GetTempFolder() + QStringLiteral("/20240131-235959/20240131-235959.vxb");
    QFile opened(expected);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("database bytes"));
    ASSERT_EQ(launcher.calls.size(), 1u);
    // The launcher must be asked for the very file whose bytes were just read, and after that the
    // dialog closes.
    EXPECT_TRUE(launcher.calls[0].arguments.contains(expected))
        << launcher.calls[0].arguments.join(u' ').toStdString();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SupportExchangeTest, AnArchiveThatDoesNotUnpackIsRemovedAndTheOpeningStillAsked) {
    const QString folder = QStringLiteral("20240202-101010");
    ASSERT_TRUE(QDir().mkpath(s_server->root() + u'/' + folder));
    ASSERT_TRUE(testsupport::WriteBytes(s_server->root() + u'/' + folder + QStringLiteral("/export.az"),
                                        "not an archive"));
    testsupport::RecordingShellLauncher launcher;
    SupportExchangeBoxRecorder boxes;
    CReceiveFromQuelmDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    dialog.GetList()->setCurrentRow(0);
    QTest::mouseClick(modaltest::Item<QPushButton>(&dialog, platform::ui::IDOK), Qt::LeftButton);
    EXPECT_TRUE(boxes.texts.isEmpty());
    // Neither the downloaded archive nor the folder made for unpacking may stay behind in the temp
    // folder.
    EXPECT_FALSE(QFile::exists(GetTempFolder() + QStringLiteral("/export.az")));
    EXPECT_FALSE(QDir(GetTempFolder() + u'/' + folder).exists());
    // The path is built by the naming rule alone, so it is passed on although nothing was unpacked
    // there.
    const QString expected = GetTempFolder() + u'/' + folder + u'/' + folder + QStringLiteral(".vxb");
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_TRUE(launcher.calls[0].arguments.contains(expected));
}

TEST_F(SupportExchangeTest, AnEmptyParcelFolderFailsToLoadAndIsDeleted) {
    ASSERT_TRUE(QDir().mkpath(s_server->root() + QStringLiteral("/20240101-000000")));
    PutParcel(QStringLiteral("20240131-235959"), "kept");
    testsupport::RecordingShellLauncher launcher;
    SupportExchangeBoxRecorder boxes;
    CReceiveFromQuelmDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    // Row 0 is the folder without export.az, as its name sorts first.
    dialog.GetList()->setCurrentRow(0);
    QTest::mouseClick(modaltest::Item<QPushButton>(&dialog, platform::ui::IDOK), Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Cannot read the file")});
    EXPECT_EQ(boxes.captions, QStringList{QStringLiteral("Error")});
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_TRUE(dialog.isVisible());

    QTest::mouseClick(modaltest::Item<QPushButton>(&dialog, CReceiveFromQuelmDlg::IDC_DELETE),
                      Qt::LeftButton);
    // The first text is from the failed loading. Deleting adds two: there is no file to delete,
    // yet the folder itself can go, so the second step runs after the first one fails.
    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("Cannot read the file"),
                                        QStringLiteral("Cannot delete the folder content"),
                                        QStringLiteral("The folder was deleted")}));
    EXPECT_EQ(ServerFolders(), QStringList{QStringLiteral("20240131-235959")});
    ASSERT_EQ(dialog.GetList()->count(), 1);
    EXPECT_EQ(dialog.GetList()->item(0)->text(), QStringLiteral("20240131-235959"));

    // A full parcel goes with its file.
    dialog.GetList()->setCurrentRow(0);
    QTest::mouseClick(modaltest::Item<QPushButton>(&dialog, CReceiveFromQuelmDlg::IDC_DELETE),
                      Qt::LeftButton);
    EXPECT_EQ(boxes.texts.back(), QStringLiteral("The folder was deleted"));
    // Three boxes from before and one new: with the file present, only the success is told.
    EXPECT_EQ(boxes.texts.size(), 4);
    EXPECT_TRUE(ServerFolders().isEmpty());
    EXPECT_EQ(dialog.GetList()->count(), 0);
}

TEST_F(SupportExchangeTest, WithoutHostNothingConnects) {
    TreePlant plant;
    ASSERT_TRUE(plant.root);
    // Replaces the host that SetUp wrote with an empty one; user and password stay valid, so the
    // host alone causes the failure.
    WriteSettings(QString());
    SupportExchangeBoxRecorder boxes;
    CReceiveFromQuelmDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Error initializing the connection")});
    EXPECT_EQ(dialog.GetList()->count(), 0);

    QString failure;
    EXPECT_FALSE(SendSupportParcel(
        plant.pump, 0, QString(), ReadSupportFtpSettings(), [](int) {}, failure));
    // The function hands its error back as text, where the dialog shows a box.
    EXPECT_EQ(failure, QStringLiteral("Can't estabilish ftp connection"));
    EXPECT_TRUE(ServerFolders().isEmpty());
}

} // namespace

namespace {

// Needs a tree window and a frame but no server, so it also runs where the suite above is skipped.
class SupportCommandsTest : public TreeWindowTest<CDBChild> {};

TEST_F(SupportCommandsTest, TheWindowSendsTheMachineOfTheItemAndTheFrameReceives) {
    ExpandAll();
    tree->SelectItem(plant.overall);
    QString shown;
    I_DB_TreeItem* machine = nullptr;
    // Set before Dispatch, which doesn't return while the dialog is open. Cancel is clicked in
    // whatever dialog comes, so a wrong one fails the test instead of blocking it.
    modaltest::WhenModal([&shown, &machine](QWidget* modal) {
        if (auto* dialog = dynamic_cast<CSendToQuelmDlg*>(modal)) {
            shown = QStringLiteral("send");
            machine = dialog->GetMachine();
        }
        modaltest::Item<QPushButton>(modal, platform::ui::IDCANCEL)->click();
    });
    EXPECT_TRUE(frame.GetRouter().Dispatch(34266));
    EXPECT_EQ(shown, QStringLiteral("send"));
    // The selected item is a cell below the machine, so the command has to climb from it to the
    // pump.
    EXPECT_EQ(machine, plant.pump);

    // No host set: the error, then the empty list.
    shown.clear();
    SupportExchangeBoxRecorder boxes;
    // The error box comes first, from the dialog's start: the dialog is closed once it shows.
    QTimer closer;
    // While the error box is on top the cast gives null and the timer just tries again; once the
    // recorder has answered the box, the dialog is the active modal widget and gets closed.
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        auto* dialog = dynamic_cast<CReceiveFromQuelmDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        shown = QStringLiteral("receive");
        modaltest::Item<QPushButton>(dialog, platform::ui::IDCANCEL)->click();
    });
    closer.start(5);
    EXPECT_TRUE(frame.GetRouter().Dispatch(34275));
    EXPECT_EQ(shown, QStringLiteral("receive"));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Error initializing the connection")});
}

} // namespace
