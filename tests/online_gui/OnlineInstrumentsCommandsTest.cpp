// The T516 units dialog's file transfers, unit commands and firmware update against simulated
// units, on a real database file.
#include "tests/online_gui/InstrumentsCommandsSupport.h"

#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "online/gui/OnlineInstrumentsFirmware.h"
#include "platform/CloseHold.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include <atomic>
#include <thread>

using namespace cmdtest;
using namespace onlinegui;

namespace {

// A file that cannot be opened and an empty file both come back as empty bytes. Compare the result
// with real content to prove a file was written, and use QFileInfo::exists to prove that it was
// not.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True needs every byte accepted by the write. The file closes when the function returns, which
// flushes it, so a dialog that opens the path afterwards reads the full content.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The firmware tests and the version test use these paths as keys of a simulated unit's version
// table. They are lower case, while the dialog's own message spells the engine path in mixed case.
const QString kEnginePath = QStringLiteral("c:\\t516\\bin\\t516_measengine.exe");
const QString kServerPath = QStringLiteral("c:\\t516\\t516_server.exe");

} // namespace

// --- configuration files ---

TEST_F(InstrumentsCommandsTest, TheCellConfigFileNameTakesTheDatabaseTitleBeforeItsFirstDot) {
    // The setting is global to the process and other tests rely on its usual value, so it is put
    // back at the end. The checks after the first change are EXPECTs, which do not return early
    // and skip that step.
    const QString kept = g_UserGlobalSettings.QTXCellCfg;
    const QString title = Db()->GetTitle();
    ASSERT_FALSE(title.isEmpty());
    // With a title of "db", "a.b.cfg" becomes "adb.b.cfg": the title goes in before the first dot,
    // not before the extension. A setting without a dot has no place for it and gives an empty
    // name.
    struct Case {
        QString setting, name;
    } cases[] = {
        {"regulators_.cfg", "regulators_" + title + ".cfg"},
        {"a.b.cfg", "a" + title + ".b.cfg"},
        {"regulators", ""},
    };
    for (const Case& c : cases) {
        g_UserGlobalSettings.QTXCellCfg = c.setting;
        EXPECT_EQ(GetCellConfigFileName(Db()), c.name) << c.setting.toStdString();
    }
    // Without a database there is no title, and the result is empty just as it is for a setting
    // without a dot.
    EXPECT_EQ(GetCellConfigFileName(nullptr), QString());
    g_UserGlobalSettings.QTXCellCfg = kept;
}

TEST_F(InstrumentsCommandsTest, DownloadCellConfigFetchesTheDatabasesFileAndOpensIt) {
    AddFourUnits();
    // The prefix comes from the cell configuration setting, which this test leaves as it finds it.
    // It therefore needs "regulators_.cfg" there, which is why tests that change the setting
    // restore it.
    const QString unitPath = "C:\\T516\\data\\regulators_" + Db()->GetTitle() + ".cfg";
    sims[1].PutFile(unitPath, "cells=3\n");
    CommandsDlg& d = Open();
    SelectRows({1});
    ModalAnswers answers;
    const QString local = TempPath("cells.cfg");
    // The file dialog is answered with the paths queued here, so the download goes to this local
    // path.
    answers.files.push_back(local);
    d.OnCommand(int(ID_DOWNLOAD_CELL_CFG), 0);

    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(ReadAll(local), QByteArray("cells=3\n"));
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, "xdg-open");
    // The local path is handed over as one list element, so a space in the temporary folder's name
    // does not split it.
    EXPECT_EQ(launcher.calls[0].arguments, QStringList{local});
}

TEST_F(InstrumentsCommandsTest, ACellConfigSettingWithoutADotMakesBothCellCommandsDoNothing) {
    AddFourUnits();
    const QString kept = g_UserGlobalSettings.QTXCellCfg;
    g_UserGlobalSettings.QTXCellCfg = "regulators";
    CommandsDlg& d = Open();
    SelectRows({0});
    // The empty file name has to make the whole unit path empty. Returning the bare data folder
    // instead would give both commands something to transfer.
    EXPECT_EQ(d.GetCellConfigUnitPath(), QString());
    ModalAnswers answers;
    // This path is queued so that a wrongly opened file dialog would get an answer. The empty list
    // of dialog folders below then proves that neither command got as far as asking.
    answers.files.push_back(TempPath("never.cfg"));
    d.OnCommand(int(ID_DOWNLOAD_CELL_CFG), 0);
    d.OnCommand(int(ID_UPLOAD_CELL_CFG), 0);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_TRUE(answers.fileDialogFolders.empty());
    // An upload stops the measuring engine on the unit, so a count of zero shows that none was
    // begun.
    EXPECT_EQ(sims[0].With([](sim::State& s) { return s.engineStops; }), 0);
    g_UserGlobalSettings.QTXCellCfg = kept;
}

TEST_F(InstrumentsCommandsTest, DownloadNeedsOneConnectedUnitAndReportsAFailedTransfer) {
    AddFourUnits();
    CommandsDlg& d = Open();
    const QString path = d.GetOnlineConfigUnitPath();
    EXPECT_EQ(path, "C:\\T516\\data\\online.cfg");

    // No selection: both selection messages; two rows: only the second.
    d.GetList()->selectionModel()->clearSelection();
    {
        // Each block has its own ModalAnswers, so the box counts start from zero again.
        ModalAnswers answers;
        d.DownloadConfigFile(path);
        ASSERT_EQ(answers.boxes.size(), 2u);
        EXPECT_EQ(answers.boxes[0].text, QString(g_strT516InstrDlg.Msg_NoSelOnlnInstr));
        EXPECT_EQ(answers.boxes[1].text, QString(g_strT516InstrDlg.Msg_SelOnlyOneInstr));
        EXPECT_EQ(answers.boxes[1].caption, "Info");
    }
    {
        SelectRows({0, 1});
        ModalAnswers answers;
        d.DownloadConfigFile(path);
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, QString(g_strT516InstrDlg.Msg_SelOnlyOneInstr));
    }
    {
        // Row 3 is Unit D, the unit that cannot be reached. The connection is checked before the
        // local path is asked for, hence no file dialog folder is recorded.
        SelectRows({3});
        ModalAnswers answers;
        d.DownloadConfigFile(path);
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, "Connection with Unit D unit failed!");
        EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(answers.fileDialogFolders.empty());
    }
    {
        // The unit has no such file.
        SelectRows({0});
        ModalAnswers answers;
        // Unit A is connected, so here the path is asked for first and the transfer fails
        // afterwards. Nothing may be opened then, since there is no downloaded file to show.
        answers.files.push_back(TempPath("online.cfg"));
        d.DownloadConfigFile(path);
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text,
                  "File C:\\T516\\data\\online.cfg failed to download from instrument Unit "
                  "A. Please check if instrument is connected and file really exists.");
        EXPECT_EQ(answers.boxes[0].caption, "Error");
        EXPECT_TRUE(launcher.calls.empty());
    }
}

TEST_F(InstrumentsCommandsTest, AnEmptyDownloadWritesNoFileAndOpensNothing) {
    AddFourUnits();
    // The file exists on the unit but holds no bytes. Unlike a missing file this raises no
    // message: the user is asked for a path, and then nothing is written to it.
    sims[0].PutFile("C:\\T516\\data\\online.cfg", QByteArray());
    CommandsDlg& d = Open();
    SelectRows({0});
    ModalAnswers answers;
    const QString local = TempPath("empty.cfg");
    answers.files.push_back(local);
    d.OnCommand(int(ID_DOWNLOAD_GLOB_CFG), 0);
    EXPECT_EQ(answers.fileDialogFolders.size(), 1u);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(local));
    EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(InstrumentsCommandsTest, UploadGoesToEveryConnectedSelectedUnitAndListsTheOthers) {
    AddFourUnits();
    const QString local = TempPath("online.cfg");
    ASSERT_TRUE(WriteAll(local, "global=1\n"));
    CommandsDlg& d = Open();
    // Row 1 is left out on purpose. Unit B is connected, so its engine stop count of zero at the
    // end shows that the upload keeps to the selection.
    SelectRows({0, 2, 3});
    ModalAnswers answers;
    answers.files.push_back(local);
    d.OnCommand(int(ID_UPLOAD_GLOB_CFG), 0);

    ASSERT_EQ(answers.boxes.size(), 1u);
    // The units that were served are not named, and the success message does not appear once one
    // unit has failed.
    EXPECT_EQ(answers.boxes[0].text, "Unit D: Connection failed");
    EXPECT_EQ(answers.boxes[0].caption, "Error");
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sims[size_t(i)].GetFile("C:\\T516\\data\\online.cfg"), QByteArray("global=1\n"));
        EXPECT_EQ(sims[size_t(i)].With([](sim::State& s) { return s.engineStops; }), 1);
        // The start count is only bounded from below because no count was taken before the upload.
        // The failed upload test takes one and expects exactly one more.
        EXPECT_GE(sims[size_t(i)].With([](sim::State& s) { return s.engineStarts; }), 1);
    }
    EXPECT_EQ(sims[1].With([](sim::State& s) { return s.engineStops; }), 0);
}

TEST_F(InstrumentsCommandsTest, AFailedUploadStillStartsTheEngineAgain) {
    AddFourUnits();
    const QString local = TempPath("online.cfg");
    ASSERT_TRUE(WriteAll(local, "global=1\n"));
    CommandsDlg& d = Open();
    SelectRows({0, 1});
    // Taken after the dialog has opened, so that the comparison below counts just the start that
    // belongs to the upload.
    const int startsBefore = sims[0].With([](sim::State& s) { return s.engineStarts; });
    // A status entry makes the simulated unit answer the command of that number with an error.
    // Number 3 hits the upload here, as 1 hits the restart and 9 the engine start in later tests.
    sims[0].With([](sim::State& s) { return s.status[3] = 1; });
    ModalAnswers answers;
    answers.files.push_back(local);
    d.UploadConfigFile(d.GetOnlineConfigUnitPath());

    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, "Unit A: File upload failed");
    // The engine was stopped for the transfer, so it has to be started on the failure path too.
    // Otherwise a refused file would leave the unit without measurement.
    EXPECT_EQ(sims[0].With([](sim::State& s) { return s.engineStarts; }), startsBefore + 1);
    // Unit B comes after the failed Unit A in the selection and still gets the file: one failure
    // does not end the loop over the units.
    EXPECT_EQ(sims[1].GetFile("C:\\T516\\data\\online.cfg"), QByteArray("global=1\n"));

    // Both units fine: the success message.
    sims[0].With([](sim::State& s) { return s.status.erase(3); });
    // The first upload used up the queued path, so the second needs its own. The recorded boxes
    // are kept, which puts the success message at index 1.
    answers.files.push_back(local);
    d.UploadConfigFile(d.GetOnlineConfigUnitPath());
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1].text, QString(g_strT516InstrDlg.Msg_UploadOk));
    EXPECT_EQ(answers.boxes[1].caption, "Info");
}

TEST_F(InstrumentsCommandsTest, TheScriptExportWritesTheScriptOfTheOneSelectedUnit) {
    AddFourUnits();
    CommandsDlg& d = Open();
    SelectRows({0});
    ModalAnswers answers;
    const QString path = TempPath("unit.t500");
    answers.files.push_back(path);
    d.ExportUnitScript();
    EXPECT_TRUE(QFileInfo::exists(path));
    // The check reads a file and shows nothing.
    answers.files.push_back(path);
    d.CheckScriptFile();
    EXPECT_TRUE(answers.boxes.empty());
    // One file dialog belongs to the export and one to the check.
    EXPECT_EQ(answers.fileDialogFolders.size(), 2u);
}

// --- unit commands ---

TEST_F(InstrumentsCommandsTest, PcLockOnAUnitOfThisComputerTakesItAgainAndRemovesTheDatabaseLock) {
    AddFourUnits();
    // A lock is a file on the unit that holds its owner's name as UTF-16LE. Here the owner is this
    // computer, so the lock may be taken again without a question.
    sims[0].PutFile(kCompLock, platform::ToUtf16Le(GetCachedComputerName()));
    // The database lock names a database other than the open one, and taking the computer lock
    // removes it all the same.
    sims[0].PutFile(kDbLock, platform::ToUtf16Le(u"otherdb"));
    CommandsDlg& d = Open();
    SelectRows({0});
    ModalAnswers answers;
    d.OnCommand(int(ID_PC_LOCK), 0);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(sims[0].GetFile(kCompLock), platform::ToUtf16Le(GetCachedComputerName()));
    EXPECT_FALSE(sims[0].GetFile(kDbLock).has_value());

    // Another computer's lock is refused.
    sims[1].PutFile(kCompLock, platform::ToUtf16Le(u"OTHER-PC"));
    // The lock was put on the unit after the dialog had opened, and the refresh lets the dialog
    // read it before the command is tried.
    d.OnRefresh();
    SelectRows({1});
    d.LockUnit();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, QString(g_strT516InstrDlg.Msg_LockedAlreadyByOtherUser));
    // A refusal must leave the other computer's lock as it was, not just show the message.
    EXPECT_EQ(sims[1].GetFile(kCompLock), platform::ToUtf16Le(u"OTHER-PC"));
}

TEST_F(InstrumentsCommandsTest, UnlockOfAnotherComputersLockAsksAndCancelLeavesBothLocks) {
    AddFourUnits();
    sims[0].PutFile(kCompLock, platform::ToUtf16Le(u"OTHER-PC"));
    sims[0].PutFile(kDbLock, platform::ToUtf16Le(u"otherdb"));
    CommandsDlg& d = Open();
    SelectRows({0});
    {
        ModalAnswers answers;
        // The database lock is checked along with the computer lock below, because a confirmed
        // unlock removes both and a cancelled one may not remove either.
        answers.buttons = {QMessageBox::Cancel};
        d.UnlockUnit();
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, QString(g_strT516InstrDlg.Msg_ConfirmUnlockOtherUserDB));
        EXPECT_EQ(answers.boxes[0].caption, "Confirm");
        EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(sims[0].GetFile(kCompLock).has_value());
        EXPECT_TRUE(sims[0].GetFile(kDbLock).has_value());
    }
    {
        ModalAnswers answers;
        answers.buttons = {QMessageBox::Ok};
        d.UnlockUnit();
        // The one box is the question itself: an unlock that succeeds adds no message.
        EXPECT_EQ(answers.boxes.size(), 1u);
        EXPECT_FALSE(sims[0].GetFile(kCompLock).has_value());
        EXPECT_FALSE(sims[0].GetFile(kDbLock).has_value());
    }
}

TEST_F(InstrumentsCommandsTest, TheHiddenLockCommandsWriteAndRemoveEachLock) {
    AddFourUnits();
    CommandsDlg& d = Open();
    SelectRows({2});
    ModalAnswers answers;
    d.LockByComputer();
    d.LockByDatabase();
    EXPECT_EQ(sims[2].GetFile(kCompLock), platform::ToUtf16Le(GetCachedComputerName()));
    // The database lock holds the database's name, not the title that goes into the cell
    // configuration file name.
    EXPECT_EQ(sims[2].GetFile(kDbLock), platform::ToUtf16Le(Db()->GetName()));
    d.UnlockByComputer();
    EXPECT_FALSE(sims[2].GetFile(kCompLock).has_value());
    // Removing a missing lock would raise a message, as the last step of this test shows. The
    // empty box list after this call therefore also proves that removing the computer lock had
    // left the database lock in place.
    d.UnlockByDatabase();
    EXPECT_FALSE(sims[2].GetFile(kDbLock).has_value());
    EXPECT_TRUE(answers.boxes.empty());
    // Nothing left to remove: the unit refuses, and the message names it.
    d.UnlockByDatabase();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, "Unlock Failed! (Unit C)");
    EXPECT_EQ(answers.boxes[0].caption, "Error");
}

TEST_F(InstrumentsCommandsTest, RestartListsTheUnitsThatFailedEachOnItsOwnLine) {
    AddFourUnits();
    // Units A and C refuse the restart while Unit B between them accepts it. This shows that the
    // command carries on after a failure and that only the failed units are listed.
    sims[0].With([](sim::State& s) { return s.status[1] = 1; });
    sims[2].With([](sim::State& s) { return s.status[1] = 1; });
    CommandsDlg& d = Open();
    SelectRows({0, 1, 2});
    {
        // No: nothing is sent.
        ModalAnswers answers;
        answers.buttons = {QMessageBox::No};
        d.RestartUnits();
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].caption, "Question");
        // Unit B is the one to look at, since it would have accepted the restart if one had been
        // sent.
        EXPECT_EQ(sims[1].With([](sim::State& s) { return s.restarts; }), 0);
    }
    ModalAnswers answers;
    answers.buttons = {QMessageBox::Yes};
    d.RestartUnits();
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0].text, QString(g_strT516InstrDlg.Msg_RestartQst));
    // The names follow the heading in row order, each after a line break, so Unit B, which
    // restarted, does not appear.
    EXPECT_EQ(answers.boxes[1].text,
              QString(g_strT516InstrDlg.Msg_RestartFailedOnUnits) + "\nUnit A\nUnit C");
    EXPECT_EQ(answers.boxes[1].caption, "Warning");
    EXPECT_EQ(answers.boxes[1].icon, QMessageBox::Warning);
    EXPECT_EQ(sims[1].With([](sim::State& s) { return s.restarts; }), 1);

    // Shutdown of one unit that answers: no message after the question.
    SelectRows({1});
    // The earlier Yes was used up by the restart question, so the shutdown question needs its own
    // answer.
    answers.buttons = {QMessageBox::Yes};
    d.ShutdownUnits();
    EXPECT_EQ(answers.boxes.size(), 3u);
    EXPECT_EQ(answers.boxes[2].text, QString(g_strT516InstrDlg.Msg_ShutdownQst));
    EXPECT_EQ(sims[1].With([](sim::State& s) { return s.shutdowns; }), 1);
}

TEST_F(InstrumentsCommandsTest, VersionInfoShowsBothProgramsAndNothingForADisconnectedUnit) {
    AddFourUnits();
    // The four numbers are shown joined by dots after a "v": {2, 80, 11, 0} becomes v2.80.11.0.
    sims[0].With([](sim::State& s) {
        s.versions[kEnginePath] = {2, 80, 11, 0};
        s.versions[kServerPath] = {5, 2, 1, 3};
        return 0;
    });
    CommandsDlg& d = Open();
    SelectRows({0});
    ModalAnswers answers;
    d.OnCommand(int(ID_VERSION_INFO), 0);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].caption, "About Unit A");
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(answers.boxes[0].text, "Name: \t\tUnit A\nNet. ID: \t\t" + sims[0].Address() +
                                         "\n\nMeas. Engine: \tv2.80.11.0\nUnit Server: \tv5.2.1.3");

    SelectRows({3});
    d.ShowVersionInfo();
    // Unit D adds no box at all, not even a connection message, so the count stays at the one from
    // Unit A.
    EXPECT_EQ(answers.boxes.size(), 1u);

    // A unit without the server's version names the path.
    SelectRows({1});
    d.ShowVersionInfo();
    ASSERT_EQ(answers.boxes.size(), 2u);
    // Unit B was given no versions in this test. The failure is reported for the engine's file and
    // takes the place of the whole information text.
    EXPECT_EQ(answers.boxes[1].text, "File version (C:\\T516\\bin\\T516_MeasEngine.exe) reading failed..");
}

TEST_F(InstrumentsCommandsTest, RemoteDesktopPassesTheNetIdInsideOneArgument) {
    AddStoredUnit("Plain", "127.254.254.7");
    // A stored port of 0 falls back to 3389, as does the unit above that is stored without one;
    // the 4000 below is kept. The space and the semicolon in this net ID must stay inside the one
    // argument, where no shell gets to split or run them.
    AddStoredUnit("Odd", "host name;touch x", 1, 0);
    AddStoredUnit("Port", "127.254.254.9", 1, 4000);
    CommandsDlg& d = Open();
    ModalAnswers answers;
    const QStringList expected[] = {
        {"/v:127.254.254.7:3389"}, {"/v:host name;touch x:3389"}, {"/v:127.254.254.9:4000"}};
    for (int row = 0; row < 3; ++row) {
        SelectRows({row});
        d.OnCommand(int(ID_OPEN_RDP), 0);
        ASSERT_EQ(launcher.calls.size(), size_t(row + 1));
        EXPECT_EQ(launcher.calls.back().program, "xfreerdp");
        EXPECT_EQ(launcher.calls.back().arguments, expected[row]);
        EXPECT_TRUE(launcher.calls.back().detached);
    }
    EXPECT_TRUE(answers.boxes.empty());
}

TEST_F(InstrumentsCommandsTest, EngineCommandsNeedOneUnitAndReportTheirResult) {
    AddFourUnits();
    CommandsDlg& d = Open();
    SelectRows({0, 1});
    // Opening the dialog already sends requests to the units. The logs are cleared so that the
    // loop below sees just what the command sends.
    sims[0].ClearLog();
    sims[1].ClearLog();
    ModalAnswers answers;
    d.OnCommand(int(ID_START_MEAS_ENGINE), 0);
    // Only the first box is pinned down, and further boxes may follow it. The proof that nothing
    // was started is the absence of command 9, the engine start, in both logs.
    ASSERT_GE(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, "Please, select only one instrument.");
    EXPECT_EQ(answers.boxes[0].caption, "Info");
    for (sim::SimUnit* unit : {&sims[0], &sims[1]})
        for (const sim::FrameRequest& request : unit->Requests())
            EXPECT_NE(request.command, 9);

    answers.boxes.clear();
    SelectRows({1});
    d.StopMeasEngine();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, QString(g_strT516InstrDlg.Msg_MeasEngStop));
    EXPECT_EQ(sims[1].With([](sim::State& s) { return s.engineStops; }), 1);
    d.StartMeasEngine();
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1].text, QString(g_strT516InstrDlg.Msg_MeasEngStart));

    // The unit stays connected but refuses the engine start, so the message speaks of the start.
    // Unit D below fails earlier and gets the connection message instead.
    sims[1].With([](sim::State& s) { return s.status[9] = 1; });
    d.StartMeasEngine();
    ASSERT_EQ(answers.boxes.size(), 3u);
    EXPECT_EQ(answers.boxes[2].text, "Failed to start Meas. Engine (Unit B)");

    SelectRows({3});
    d.StartMeasEngine();
    ASSERT_EQ(answers.boxes.size(), 4u);
    EXPECT_EQ(answers.boxes[3].text, "Connection with Unit D unit failed!");
}

// --- firmware update ---

TEST(OnlineFirmwareRulesTest, InstallerPathsAndServerVersions) {
    // The whole path is searched, with case respected, for both the "T516_ver" and the ".exe"
    // text. Their order does not matter, as the last row shows, where ".exe" is part of a folder
    // name. A ".exe" at the very start of the path does not count.
    const std::pair<QString, bool> paths[] = {
        {"C:\\files\\T516_ver_2.80.exe", true}, {"C:\\files\\setup.exe", false},
        {".exe\\T516_ver_2.80", false},         {"/tmp/T516_ver_2.80.EXE", false},
        {"/tmp/t516_ver_2.80.exe", false},      {"/tmp/x.exe/T516_ver", true},
    };
    for (const auto& [path, installer] : paths)
        EXPECT_EQ(IsT516InstallerPath(path), installer) << path.toStdString();
    EXPECT_FALSE(SupportsRemoteUpdate({5, 2, 1, 0}));
    EXPECT_TRUE(SupportsRemoteUpdate({5, 2, 1, 1}));
    EXPECT_TRUE(SupportsRemoteUpdate({6, 0, 0, 0}));
    // Each part after the first takes two decimal digits: 2 * 1000000 + 79 * 10000 + 11 * 100 + 3
    // = 2791103.
    EXPECT_EQ(PackUnitVersion({2, 79, 11, 3}), 2791103);
    // The local folder is dropped and the file name alone is put at the root of the unit's drive.
    EXPECT_EQ(FirmwareUnitPath("/home/u/T516_ver_2.80.exe"), "C:\\T516_ver_2.80.exe");
}

// Opens the dialog with Unit A selected and ready for an update, so a test only has to queue its
// answers and start the command. A test that needs another server version or other waiting times
// changes them before that start.
class FirmwareUpdateTest : public InstrumentsCommandsTest {
protected:
    void SetUp() override {
        InstrumentsCommandsTest::SetUp();
        AddFourUnits();
        sims[0].With([](sim::State& s) {
            s.versions[kEnginePath] = {2, 80, 11, 0};
            // The lowest server version that allows a remote update, so the tests run right at the
            // limit.
            s.versions[kServerPath] = {5, 2, 1, 1};
            return 0;
        });
        Open();
        // The step is the length of one wait for the unit, kept short so that the tests are quick.
        // The question time is far longer than any of these updates, so the time-out question
        // stays away unless a test lowers it.
        dlg->m_nFirmwareStepMs = 50;
        dlg->m_nFirmwareQuestionMs = 60000;
        SelectRows({0});
    }
    // The name contains "T516_ver" and ".exe", which sends the update down the installer path. The
    // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    QString Installer() {
        const QString path = TempPath("T516_ver_2.81.exe");
        EXPECT_TRUE(WriteAll(path, "MZ installer"));
        return path;
    }
    std::vector<std::pair<QString, QByteArray>> Runs() {
        // Returns a copy of the program paths and their arguments, taken inside With. One test
        // calls this from a second thread while the dialog is still talking to the unit.
        return sims[0].With([](sim::State& s) { return s.programRuns; });
    }
};

TEST_F(FirmwareUpdateTest, APlainFileIsUploadedToTheDriveRootAndRunWithoutArguments) {
    // The name lacks "T516_ver", so the file counts as a plain program: no question about versions
    // is asked, and it runs with empty arguments.
    const QString path = TempPath("setup.exe");
    ASSERT_TRUE(WriteAll(path, "MZ plain"));
    ModalAnswers answers;
    answers.files.push_back(path);
    dlg->OnCommand(int(ID_UPDATE_FIRMWARE), 0);
    EXPECT_EQ(sims[0].GetFile("C:\\setup.exe"), QByteArray("MZ plain"));
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    // Compared in lower case, so the test does not depend on how the unit records the case of the
    // path.
    EXPECT_EQ(runs[0].first.toLower(), "c:\\setup.exe");
    EXPECT_EQ(runs[0].second, QByteArray());
    ASSERT_GE(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, "The file was successfully uploaded and run.");
}

TEST_F(FirmwareUpdateTest, AnOldServerIsRefusedBeforeAnythingIsSent) {
    // One below the lowest accepted version, 5.2.1.1.
    sims[0].With([](sim::State& s) { return s.versions[kServerPath] = {5, 2, 1, 0}; });
    ModalAnswers answers;
    answers.files.push_back(Installer());
    dlg->UpdateFirmware();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_TRUE(
        answers.boxes[0].text.startsWith("The online unit's firmware does not support remote update."));
    // The refusal has to come before the upload, since a file left at the drive root would already
    // be a change to the unit.
    EXPECT_FALSE(sims[0].GetFile("C:\\T516_ver_2.81.exe").has_value());
    EXPECT_TRUE(Runs().empty());
}

TEST_F(FirmwareUpdateTest, TheInstallerRunsSilentlyAndAUnitWithTheSameVersionSaysSo) {
    ModalAnswers answers;
    answers.files.push_back(Installer());
    answers.buttons = {QMessageBox::Yes};
    dlg->UpdateFirmware();
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0].text,
              "The online unit has software version v2.80.11.0. \nDo you want to update "
              "it with T516_ver_2.81.exe file?");
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(sims[0].GetFile("C:\\T516_ver_2.81.exe"), QByteArray("MZ installer"));
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    // The installer runs on the unit with nobody there to answer it, so the arguments suppress its
    // windows and message boxes and keep it from restarting the machine.
    EXPECT_EQ(runs[0].second, QByteArray("/VERYSILENT /SUPPRESSMSGBOXES /RESTARTAPPLICATIONS /NORESTART"));
    EXPECT_EQ(answers.boxes[1].text,
              "The online unit has the same software version v2.80.11.0 as before the update");
}

TEST_F(FirmwareUpdateTest, AnUpdatedUnitReportsBothVersions) {
    // The thread below looks for the run every 5 ms. A step of 300 ms leaves it time to change the
    // version before the dialog reads it again; with too short a step the dialog could still find
    // the old version and report it as unchanged.
    dlg->m_nFirmwareStepMs = 300;
    // The unit takes its new version once the installer was started.
    std::atomic<bool> stop{false};
    std::thread installer([&] {
        while (!stop && Runs().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sims[0].With([](sim::State& s) { return s.versions[kEnginePath] = {2, 81, 0, 4}; });
    });
    ModalAnswers answers;
    answers.files.push_back(Installer());
    answers.buttons = {QMessageBox::Yes};
    dlg->UpdateFirmware();
    // Has to come before the join, because the thread's loop ends on this flag or on a recorded
    // run.
    stop = true;
    installer.join();
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1].text, "Online unit has been updated from v2.80.11.0 to v2.81.0.4.");
    EXPECT_EQ(answers.boxes[1].icon, QMessageBox::Information);
}

TEST_F(FirmwareUpdateTest, TheTimeOutQuestionAnsweredNoEndsTheCommand) {
    // With no time allowed, the time-out question comes up while the unit still reports its old
    // version.
    dlg->m_nFirmwareQuestionMs = 0;
    ModalAnswers answers;
    answers.files.push_back(Installer());
    // The Yes starts the update and the No declines to wait any longer. No third box follows, so
    // the command ends without a result message.
    answers.buttons = {QMessageBox::Yes, QMessageBox::No};
    dlg->UpdateFirmware();
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1].text, "Timed out. Would you like to wait for the update to complete?");
    EXPECT_EQ(answers.boxes[1].icon, QMessageBox::Question);
}

TEST_F(FirmwareUpdateTest, TwoUnitsOrADisconnectedOneSendNothing) {
    ModalAnswers answers;
    SelectRows({0, 1});
    dlg->UpdateFirmware();
    SelectRows({3});
    dlg->UpdateFirmware();
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0].text, "Please, select only one instrument.");
    EXPECT_EQ(answers.boxes[1].text, "Failed to connect to unit.");
    EXPECT_EQ(answers.boxes[1].icon, QMessageBox::Warning);
    // Both refusals come before the file dialog, so the user does not pick a file in vain.
    EXPECT_TRUE(answers.fileDialogFolders.empty());
}

TEST_F(FirmwareUpdateTest, ACancelDuringTheWaitChild) {
    // This body needs a real X display and a parent that clicks, so it does its work just in the
    // child process, where the parent sets this variable.
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by ACancelDuringTheWaitIsDroppedOnARealXServer";
    // One wait of the update lasts three seconds: room for the click amid it.
    dlg->m_nFirmwareStepMs = 3000;
    dlg->move(0, 0);
    // The button's place on the screen is read below, which needs the window to be shown at its
    // final position first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    QTest::qWait(200);
    QWidget* cancel = dlg->GetDlgItem(IDC_CANCEL);
    const QPoint at = cancel->mapToGlobal(cancel->rect().center());
    ModalAnswers answers;
    answers.files.push_back(Installer());
    answers.buttons = {QMessageBox::Yes};
    // The point once the question is answered: the wait begins then, however loaded the machine.
    answers.afterBox = [&] {
        // The result message is a box as well and would print the position a second time.
        if (answers.boxes.size() != 1)
            return;
        printf("button %d %d\n", at.x(), at.y());
        // Standard output is a pipe to the parent here and would be buffered. Without the flush
        // the parent could get the position too late to click.
        fflush(stdout);
    };
    // The update waits for the unit: it paints with the closes held, the question answered and
    // gone.
    const testsupport::SayWaiting waiting(
        [&] {
            // All three conditions are needed. The box count alone is already reached while the
            // question is closing, and a click at that moment would not fall into the held wait.
            return answers.boxes.size() == 1 && platform::CloseHold::Active() &&
                   QApplication::activeModalWidget() == nullptr;
        },
        dlg.get());
    dlg->UpdateFirmware();
    // Long enough for input held past the wait to arrive.
    QTest::qWait(1000);
    // Grabs the whole screen rather than the widget, so the picture shows what the X server really
    // displays.
    const QImage shown = dlg->screen()->grabWindow(0).toImage();
    shown.save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
    // Below the Cancel button's text, its face as the X server shows it: the dialog is still there.
    const QColor face = cancel->palette().color(QPalette::Button);
    // The point lies 3 pixels above the button's lower edge, clear of the text: with a height of
    // 24 it is 9 pixels below the centre. A lightness within 40 of the palette's button colour
    // counts as the button's face, which leaves room for the style's shading.
    const QColor seen = shown.pixelColor(at + QPoint(0, cancel->height() / 2 - 3));
    printf("visible %d shown %d boxes %d runs %d\n", int(dlg->isVisible()),
           int(qAbs(seen.lightness() - face.lightness()) < 40), int(answers.boxes.size()),
           int(Runs().size()));
    fflush(stdout);
}

// Cancel clicked while the update waits for the unit is dropped, on a real X server with its
// real input: the dialog stays open after the update instead of closing then.
TEST_F(FirmwareUpdateTest, ACancelDuringTheWaitIsDroppedOnARealXServer) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::XvfbServer::Installed() || xdotool.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    testsupport::XvfbServer xvfb;
    ASSERT_FALSE(xvfb.Start(QStringLiteral("1280x800x24")).isEmpty()) << "Xvfb gave no display";
    // The child takes its display from this environment, and the variable added below makes it run
    // the body instead of skipping it.
    QProcessEnvironment env = xvfb.ChildEnvironment();
    env.insert(QStringLiteral("ORVEX_TEST_ON_X"), QStringLiteral("1"));
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    env.insert(QStringLiteral("ORVEX_TEST_PICTURE"),
               QStringLiteral(ORVEX_ARTEFACT_DIR "/firmware_update_cancel_during_wait.png"));
    QProcess child;
    QPoint button;
    QByteArray out;
    ASSERT_TRUE(testsupport::StartChildForClick(
        child, env, QStringLiteral("FirmwareUpdateTest.ACancelDuringTheWaitChild"), button, out))
        << out.constData();
    // The question was answered and the installer sent: amid the wait of three seconds.
    while (!out.contains("waiting ") && child.state() == QProcess::Running && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("waiting ")) << out.constData();
    ASSERT_TRUE(xvfb.Click(xdotool, button));
    ASSERT_TRUE(child.waitForFinished(30000));
    out += child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    // Two boxes are the question and the result, and one run is the installer. Together they show
    // that the click neither closed the dialog nor broke off the update.
    EXPECT_TRUE(out.contains("visible 1 shown 1 boxes 2 runs 1")) << out.constData();
}

TEST_F(FirmwareUpdateTest, ClosingTheDialogDuringTheWaitChild) {
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        GTEST_SKIP() << "run by ClosingTheDialogDuringTheWaitClosesItAfterTheUpdate";
    // One wait of the update lasts three seconds: room for the close amid it.
    dlg->m_nFirmwareStepMs = 3000;
    // Leaves room above and to the left for the frame that the window manager adds, so the close
    // box lies on the screen.
    dlg->move(100, 100);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    ASSERT_TRUE(testsupport::WaitUntilFramedAndActive(dlg.get()));
    ModalAnswers answers;
    answers.files.push_back(Installer());
    answers.buttons = {QMessageBox::Yes};
    // The point once the question is answered: the wait begins then, however loaded the machine.
    answers.afterBox = [&] {
        if (answers.boxes.size() != 1)
            return;
        // The close box belongs to the window manager's frame and not to the dialog, so its place
        // can be found only once the dialog is framed.
        const QPoint box = testsupport::CloseBoxOf(dlg.get());
        printf("button %d %d\n", box.x(), box.y());
        fflush(stdout);
    };
    // The update waits for the unit: it paints with the closes held, the question answered and
    // gone, the dialog active for Alt+F4.
    const testsupport::SayWaiting waiting(
        [&] {
            // Alt+F4 goes to the active window. Without the last condition the keys could be sent
            // before the dialog is active again after the question.
            return answers.boxes.size() == 1 && platform::CloseHold::Active() &&
                   QApplication::activeModalWidget() == nullptr && QApplication::activeWindow() == dlg.get();
        },
        dlg.get());
    // Stays at -1 if the command never returns, which the parent can tell from a dialog that
    // closed too early, shown as 0.
    int keptAtEnd = -1;
    // The command runs from inside the event loop, so that a close held during the update can
    // still be delivered after the command has returned. The wait ends when the dialog is hidden
    // or after 30 seconds.
    testsupport::RunFromLoopUntil(
        [&] {
            dlg->OnCommand(int(ID_UPDATE_FIRMWARE), 0);
            // Read directly after the command returns and before the loop goes on: 1 means that
            // the close did not take effect during the update.
            keptAtEnd = int(dlg->isVisible());
            dlg->screen()->grabWindow(0).toImage().save(qEnvironmentVariable("ORVEX_TEST_PICTURE"));
        },
        [&] { return !dlg->isVisible(); }, 30000);
    printf("kept %d closed %d boxes %d runs %d\n", keptAtEnd, int(!dlg->isVisible()),
           int(answers.boxes.size()), int(Runs().size()));
    fflush(stdout);
}

// The dialog's close box or Alt+F4 while the update waits for the unit, on a real X server with
// a window manager: the update runs to its end in the dialog, which closes after it.
TEST_F(FirmwareUpdateTest, ClosingTheDialogDuringTheWaitClosesItAfterTheUpdate) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!testsupport::ManagedChild::Possible(xdotool))
        GTEST_SKIP() << "needs Xvfb, a window manager and xdotool";
    // Each way of closing gets a fresh child, since the dialog is gone after the first.
    for (const bool closeBox : {true, false}) {
        const QString name = closeBox ? QStringLiteral("close_box") : QStringLiteral("alt_f4");
        SCOPED_TRACE(name.toStdString());
        testsupport::ManagedChild child;
        // An empty text means that the child has started; otherwise the text says why it did not.
        const QString started =
            child.Start(xdotool, QStringLiteral("1280x800x24"),
                        QStringLiteral("FirmwareUpdateTest.ClosingTheDialogDuringTheWaitChild"),
                        ArtefactPath(QStringLiteral("firmware_update_closed_during_wait_%1.png").arg(name)));
        ASSERT_TRUE(started.isEmpty()) << started.toStdString();
        // The question was answered and the installer sent: amid the wait of three seconds.
        const quint64 dialog = child.WaitUntilWaiting();
        ASSERT_NE(dialog, 0u) << "the update did not wait\n" << child.out.constData();
        ASSERT_TRUE(child.Close(xdotool, closeBox, dialog)) << child.out.constData();
        EXPECT_TRUE(child.EndedWell()) << child.out.constData();
        const QByteArray& out = child.out;
        // "kept 1" says the dialog was still open when the update ended, and "closed 1" that it
        // closed afterwards. Both are needed: a close that was dropped would give "closed 0", and
        // one that took effect at once "kept 0".
        EXPECT_TRUE(out.contains("kept 1 closed 1 boxes 2 runs 1")) << out.constData();
    }
}
