// The real Orvex program, copied into a temporary installation root with its English
// language file and run offscreen in processes of its own, each case with its own home,
// XDG and runtime folders.
#include "core/ProgramVersion.h"
#include "core/ShellUtils.h"
#include "core/StrSection.h"
#include "core/WindowsVersion.h"
#include "platform/NamedLock.h"
#include "platform/PrivateProfile.h"
#include "platform/ui/App.h"
#include "service/ServiceHarness.h"
#include "support/FormRecorder.h"
#include "support/FullPipe.h"
#include "support/QStringPrinter.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"
#include "tools/makelng/EnglishTexts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <signal.h>
#include <unistd.h>

namespace {

using platform::ui::App;

const QString kLockName = QStringLiteral("Orvex_2014_749154F3-E30A-46DE-B2A7-544EC88DEFD1");
const QString kServerName = QStringLiteral("Orvex_2014");
const QString kInstallRoot = QStringLiteral(ORVEX_INSTALL_ROOT);
const QByteArray kNoDisplayLine = "Orvex needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set). "
                                  "Start it on a graphical desktop, "
                                  "or with QT_QPA_PLATFORM=offscreen to run it without windows.";

QByteArray Utf16Le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class OrvexProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The output is kept by process address, which the next test's processes reuse.
        s_output.clear();
        const QString base = m_folder.path();
        m_root = base + "/root";
        m_runtime = base + "/runtime";
        m_env = testsupport::ProgramEnvironment(base);
        ASSERT_TRUE(QDir().mkpath(m_root + "/lng"));
        m_program = m_root + "/Orvex";
        // A hard link where the file system allows it: a copy of the program per case fills a small disk.
        ASSERT_TRUE(::link(QFile::encodeName(kInstallRoot + "/Orvex").constData(),
                           QFile::encodeName(m_program).constData()) == 0 ||
                    QFile::copy(kInstallRoot + "/Orvex", m_program));
        ASSERT_TRUE(QFile::copy(kInstallRoot + "/lng/eng.lng", m_root + "/lng/eng.lng"));
        // The data folder inside the root, so the log is found.
        ASSERT_TRUE(testsupport::WriteBytes(m_root + "/paths.ini", "[Paths]\r\nData=./userdata\r\n"));
        // Not a first run, and no information window: both would wait for the user.
        ASSERT_TRUE(QDir().mkpath(m_root + "/userdata"));
        ASSERT_TRUE(
            testsupport::WriteBytes(m_root + "/userdata/cfg.ini", "[Other_v2]\r\nInfoDlgOnStartup=0\r\n"));

        // The hand-over socket and the lock of this process are the children's.
        m_runtimeScope = std::make_unique<testsupport::ScopedEnv>("XDG_RUNTIME_DIR", m_runtime.toUtf8());
    }

    void TearDown() override {
        for (QProcess* p : {&m_first, &m_second, &m_probe})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    void Start(QProcess& process, const QString& program, const QStringList& arguments) {
        process.setProcessEnvironment(m_env);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(5000));
    }

    // Runs to its end (at most 30 s); the exit code, or -1 when it did not end normally.
    int RunToEnd(const QStringList& arguments, QByteArray* standardError = nullptr) {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(m_program, arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        if (standardError)
            *standardError = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The main frame is shown and the loop runs once the holder answers a hand-over.
    static bool WaitForShownFrame(QProcess& process) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && process.state() == QProcess::Running) {
            if (App::BringRunningInstanceToFront(kServerName, 2000) == App::HandOver::Answered)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    static bool WaitForLine(QProcess& process, const QByteArray& line, int timeoutMs = 15000) {
        QElapsedTimer clock;
        clock.start();
        QByteArray& out = s_output[&process];
        while (clock.elapsed() < timeoutMs) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            if (out.split('\n').contains(line))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    // The frame reports its first paint (ORVEX_REPORT_FIRST_PAINT): it is shown.
    static bool WaitForFirstPaint(QProcess& process, int timeoutMs = 30000) {
        QElapsedTimer clock;
        clock.start();
        QByteArray& out = s_output[&process];
        while (clock.elapsed() < timeoutMs) {
            if (out.startsWith("first paint ") || out.contains("\nfirst paint "))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        return false;
    }

    // SIGTERM, then the exit code, or -1 when it did not end normally.
    static int Terminate(QProcess& process) {
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString Log() const { return testsupport::ReadUtf16LeText(m_root + "/userdata/Log/Orvex.log"); }

    // The backups a fresh installation restores its sample database and db.ini from.
    void PutBackups(qsizetype databaseBytes) {
        ASSERT_TRUE(QDir().mkpath(m_root + "/data"));
        m_database = QByteArray(databaseBytes, 'S');
        ASSERT_TRUE(testsupport::WriteBytes(m_root + "/data/demoDbBckp.dat", m_database));
        ASSERT_TRUE(testsupport::WriteBytes(m_root + "/data/dbIniBckp.ini", "[General]\r\nVersion=2\r\n"));
    }

    // Starts the program, waits for its frame and ends it with SIGTERM; its exit code.
    int RunUntilShownThenTerminate() {
        QProcess process;
        Start(process, m_program, {});
        const bool shown = WaitForShownFrame(process);
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(20000))
            process.kill();
        return shown && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    bool LockIsFree() const {
        const auto lock = platform::NamedLock::Create(kLockName);
        return lock && lock->tryLock(0).isLocked();
    }

    testsupport::TempFolder m_folder;
    QString m_root;
    QString m_runtime;
    QString m_program;
    QProcessEnvironment m_env;
    QByteArray m_database;
    std::unique_ptr<testsupport::ScopedEnv> m_runtimeScope;
    QProcess m_first;
    QProcess m_second;
    QProcess m_probe;
    static inline std::map<QProcess*, QByteArray> s_output;
};

TEST_F(OrvexProgramTest, StartsToItsFrameAndEndsCleanlyOnSigterm) {
    ASSERT_NO_FATAL_FAILURE(PutBackups(1000));
    ASSERT_NO_FATAL_FAILURE(Start(m_first, m_program, {}));
    ASSERT_TRUE(WaitForShownFrame(m_first)) << m_first.readAllStandardError().constData();
    EXPECT_FALSE(LockIsFree());

    // A second program hands its argument over and ends without a window of its own.
    EXPECT_EQ(RunToEnd({m_root + "/plant.vxb"}), 0);
    EXPECT_EQ(m_first.state(), QProcess::Running);

    ASSERT_EQ(::kill(pid_t(m_first.processId()), SIGTERM), 0);
    ASSERT_TRUE(m_first.waitForFinished(20000));
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_first.exitCode(), 0);
    EXPECT_TRUE(LockIsFree());
    EXPECT_FALSE(QFile::exists(App::HandOverPath(kServerName)));

    const QString log = Log();
    const qsizetype start = log.indexOf("Orvex Start (version: 3.1.0.0; user: ");
    EXPECT_GE(start, 0) << log.toStdString();
    EXPECT_LT(log.indexOf("---------"), start);
    // The second program's start and stop, then the first one's stop.
    EXPECT_GT(log.indexOf("Orvex is already running"), start);
    EXPECT_EQ(log.count("Orvex Stop..."), 2);
    EXPECT_EQ(log.count("Online stop"), 2);
    EXPECT_TRUE(log.trimmed().endsWith("Online stop")) << log.toStdString();
    // A fresh installation: the sample database and db.ini come from the backups.
    EXPECT_EQ(testsupport::ReadBytes(m_root + "/userdata/DB/Orvex.vxb"), m_database);
    EXPECT_EQ(testsupport::ReadBytes(m_root + "/userdata/db.ini"), "[General]\r\nVersion=2\r\n");
}

// The libraries a program or module is linked with, as ldd lists them.
QByteArray LinkedLibrariesOf(const QString& file) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {file});
    return ldd.waitForFinished(30000) ? ldd.readAllStandardOutput() : QByteArray();
}

// The program starts without OpenCV: the video vibration module beside it brings OpenCV at the
// window's first opening, and every symbol the module takes from the program is there: with
// the module bound at the start, all its references resolved at once, the program runs to its
// frame.
TEST_F(OrvexProgramTest, OpenCvComesOnlyWithTheVideoVibrationModule) {
    const QByteArray program = LinkedLibrariesOf(m_program);
    ASSERT_TRUE(program.contains("libQt6Widgets")) << program.constData();
    EXPECT_FALSE(program.contains("libopencv")) << program.constData();
    const QString module = kInstallRoot + "/orvex_tremory.so";
    const QByteArray linked = LinkedLibrariesOf(module);
    EXPECT_TRUE(linked.contains("libopencv_core") && linked.contains("libopencv_imgproc"))
        << linked.constData();

    ASSERT_NO_FATAL_FAILURE(PutBackups(1000));
    QProcessEnvironment env = m_env;
    env.insert("LD_PRELOAD", module);
    env.insert("LD_BIND_NOW", "1");
    env.insert("ORVEX_REPORT_FIRST_PAINT", "1");
    m_first.setProcessEnvironment(env);
    m_first.start(m_program, {});
    ASSERT_TRUE(m_first.waitForStarted(5000));
    EXPECT_TRUE(WaitForFirstPaint(m_first)) << m_first.readAllStandardError().constData();
    EXPECT_EQ(Terminate(m_first), 0) << m_first.readAllStandardError().constData();
}

// End to end: the first program opens the sample database; a second one started with another
// database file hands it over, and the first program opens it beside the sample database.
TEST_F(OrvexProgramTest, SecondProgramsDatabaseOpensInTheRunningOne) {
    ASSERT_TRUE(QDir().mkpath(m_root + "/data"));
    for (const char* name : {"demoDbBckp.dat", "dbIniBckp.ini"})
        ASSERT_TRUE(QFile::copy(kInstallRoot + "/data/" + name, m_root + "/data/" + name));
    const QString other = m_folder.path() + "/plant.vxb";
    ASSERT_TRUE(QFile::copy(kInstallRoot + "/data/demoDbBckp.dat", other));
    ASSERT_NO_FATAL_FAILURE(Start(m_first, m_program, {}));
    ASSERT_TRUE(WaitForShownFrame(m_first));
    // The default database is stored again once its opening is done.
    const QString dbIni = m_root + "/userdata/db.ini";
    const auto value = [&dbIni](const char* section, const char* key) {
        return platform::GetPrivateProfileString(section, key, {}, dbIni);
    };
    QElapsedTimer opening;
    opening.start();
    while (opening.elapsed() < 20000 && value("General", "DefaultDB") != QStringLiteral("Orvex"))
        QThread::msleep(100);
    ASSERT_EQ(value("General", "DefaultDB"), QStringLiteral("Orvex"));

    EXPECT_EQ(RunToEnd({other}), 0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && value("plant", "DbFile").isEmpty())
        QThread::msleep(100);
    EXPECT_EQ(value("plant", "DbFile"), other);
    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_GT(Log().indexOf("Orvex is already running"), 0);
    EXPECT_EQ(Terminate(m_first), 0);
}

// The program's log a pipe that takes no line from before the start (as a mount that stops
// answering): the start, the opening of the sample database and the close go on without it,
// SIGTERM ends the program, and the lines the log could not take are counted on standard error.
TEST_F(OrvexProgramTest, ALogThatTakesNoLineHoldsNeitherTheStartTheOpeningNorTheEnd) {
    ASSERT_TRUE(QDir().mkpath(m_root + "/data"));
    for (const char* name : {"demoDbBckp.dat", "dbIniBckp.ini"})
        ASSERT_TRUE(QFile::copy(kInstallRoot + "/data/" + name, m_root + "/data/" + name));
    testsupport::FullPipe pipe(m_root + "/userdata/Log/Orvex.log");
    ASSERT_TRUE(pipe.full());
    ASSERT_NO_FATAL_FAILURE(Start(m_first, m_program, {}));
    ASSERT_TRUE(WaitForShownFrame(m_first)) << "the start is held";
    // The sample database is open while its write-ahead log is there, and closed once it is gone;
    // its opening is done once it is the default again (it is not while it opens).
    const QString wal = m_root + "/userdata/DB/Orvex.vxb-wal";
    const auto opened = [&] {
        return QFileInfo::exists(wal) &&
               platform::GetPrivateProfileString("General", "DefaultDB", {}, m_root + "/userdata/db.ini") ==
                   QStringLiteral("Orvex");
    };
    QElapsedTimer opening;
    opening.start();
    while (opening.elapsed() < 20000 && !opened())
        QThread::msleep(50);
    EXPECT_TRUE(opened()) << "the opening is held";
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Terminate(m_first), 0);
    EXPECT_FALSE(QFileInfo::exists(wal)) << "the close is held";
    RecordProperty("signal_to_end_ms", int(timer.elapsed()));
    EXPECT_LT(timer.elapsed(), 10000);
    const QString errors = QString::fromUtf8(m_first.readAllStandardError());
    EXPECT_GE(testsupport::LinesToldNotWritten(errors, QStringLiteral("Orvex.log")), 1)
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Orvex Stop..."))) << errors.toStdString();
}

// A copy that stops part way (a full disk) leaves no sample database that looks whole; the
// next start copies it again.
TEST_F(OrvexProgramTest, SampleDatabaseCutShortIsNotKept) {
    ASSERT_NO_FATAL_FAILURE(PutBackups(3 * 1024 * 1024));
    {
        testsupport::ScopedFileSizeLimit limit(1024 * 1024);
        EXPECT_EQ(RunUntilShownThenTerminate(), 0);
    }
    const QString database = m_root + "/userdata/DB/Orvex.vxb";
    EXPECT_FALSE(QFile::exists(database));
    EXPECT_EQ(QDir(m_root + "/userdata/DB").entryList(QDir::Files), QStringList());

    EXPECT_EQ(RunUntilShownThenTerminate(), 0);
    EXPECT_EQ(testsupport::ReadBytes(database), m_database);
}

// A first start on the settings of an older version, killed once its frame is shown, before any
// save of the settings: the next start still has the virtual unit's folders.
TEST_F(OrvexProgramTest, VirtualUnitFoldersTakenOverOutliveAKilledFirstStart) {
    ASSERT_NO_FATAL_FAILURE(PutBackups(1000));
    const QString unit = m_root + "/vu";
    ASSERT_TRUE(QDir().mkpath(unit + "/Zemo4_DISC"));
    const QString cfg = m_root + "/userdata/cfg.ini";
    ASSERT_TRUE(testsupport::WriteBytes(cfg, "[Other_v2]\r\nInfoDlgOnStartup=0\r\nVirtualUnitFolder=" +
                                                 unit.toUtf8() + "\r\nVirtualUnitDataFolder=1\r\n"));
    const auto fromFile = [&](const char* key) {
        return platform::GetPrivateProfileString(QStringLiteral("Other_v2"), QLatin1String(key),
                                                 QStringLiteral("<missing>"), cfg);
    };

    ASSERT_NO_FATAL_FAILURE(Start(m_first, m_program, {}));
    ASSERT_TRUE(WaitForShownFrame(m_first)) << m_first.readAllStandardError().constData();
    m_first.kill();
    ASSERT_TRUE(m_first.waitForFinished(20000));
    EXPECT_EQ(fromFile("VirtualUnitFolder"), QStringLiteral("<missing>"));
    EXPECT_EQ(fromFile("VirtUnitZemo4Dir"), unit);

    // The next start reads them and saves them as they are at its end.
    EXPECT_EQ(RunUntilShownThenTerminate(), 0);
    EXPECT_EQ(fromFile("VirtUnitZemo4Dir"), unit);
    EXPECT_EQ(fromFile("VirtUnitZemo4DataDir"), unit + "/Zemo4_DISC");
}

TEST_F(OrvexProgramTest, SecondProgramHandsItsFileArgumentToTheRunningOne) {
    ASSERT_NO_FATAL_FAILURE(
        Start(m_probe, QStringLiteral(ORVEX_UI_APP_PROBE), {"hold", kLockName, kServerName}));
    ASSERT_TRUE(WaitForLine(m_probe, "ready"));

    const QString dir = m_folder.path();
    EXPECT_EQ(RunToEnd({"\"" + dir + "/pl'ant.vxb\""}), 0);
    EXPECT_TRUE(WaitForLine(m_probe, "copydata 4565132 " + Utf16Le(dir + "/plant.vxb").toHex()));

    // Without an argument the running program comes to the front.
    EXPECT_EQ(RunToEnd({}), 0);
    EXPECT_TRUE(WaitForLine(m_probe, "minimised"));
    EXPECT_TRUE(WaitForLine(m_probe, "restored"));

    const QString log = Log();
    EXPECT_EQ(log.count("Orvex is already running"), 2);
    EXPECT_EQ(log.count("Orvex Stop..."), 2);
}

// Without the rule any number of programs run, beside the lock holder, and none hands over.
TEST_F(OrvexProgramTest, WithOneInstanceOffBothRunAndNothingIsHandedOver) {
    ASSERT_TRUE(testsupport::WriteBytes(m_root + "/userdata/cfg.ini",
                                        "[Other_v2]\r\nInfoDlgOnStartup=0\r\nOneInstance=0\r\n"));
    m_env.insert("ORVEX_REPORT_FIRST_PAINT", "1");
    ASSERT_NO_FATAL_FAILURE(
        Start(m_probe, QStringLiteral(ORVEX_UI_APP_PROBE), {"hold", kLockName, kServerName}));
    ASSERT_TRUE(WaitForLine(m_probe, "ready"));

    ASSERT_NO_FATAL_FAILURE(Start(m_first, m_program, {m_root + "/plant.vxb"}));
    ASSERT_NO_FATAL_FAILURE(Start(m_second, m_program, {}));
    EXPECT_TRUE(WaitForFirstPaint(m_first)) << m_first.readAllStandardError().constData();
    EXPECT_TRUE(WaitForFirstPaint(m_second)) << m_second.readAllStandardError().constData();
    EXPECT_EQ(m_probe.state(), QProcess::Running);

    EXPECT_EQ(Terminate(m_first), 0);
    EXPECT_EQ(Terminate(m_second), 0);
    // The probe saw no hand-over and was not brought to the front.
    m_probe.waitForReadyRead(200);
    const QByteArray probeOutput = s_output[&m_probe] + m_probe.readAllStandardOutput();
    for (const char* line : {"copydata", "minimised", "restored"})
        EXPECT_FALSE(probeOutput.contains(line)) << probeOutput.constData();
    const QString log = Log();
    EXPECT_FALSE(log.contains("Orvex is already running"));
    EXPECT_EQ(log.count("Orvex Stop..."), 2);
}

// The lock is taken with one try, so of two programs started at once one runs and the
// other ends without a window of its own.
TEST_F(OrvexProgramTest, OfTwoStartedTogetherExactlyOneKeepsRunning) {
    m_env.insert("ORVEX_REPORT_FIRST_PAINT", "1");
    ASSERT_NO_FATAL_FAILURE(Start(m_first, m_program, {}));
    ASSERT_NO_FATAL_FAILURE(Start(m_second, m_program, {}));
    QElapsedTimer clock;
    clock.start();
    // A QProcess learns of its end only in its waits.
    while (clock.elapsed() < 30000 && m_first.state() == QProcess::Running &&
           m_second.state() == QProcess::Running) {
        m_first.waitForFinished(20);
        m_second.waitForFinished(20);
    }
    const bool firstEnded = m_first.state() != QProcess::Running;
    ASSERT_NE(firstEnded, m_second.state() != QProcess::Running) << "one of the two must have ended";
    QProcess& ended = firstEnded ? m_first : m_second;
    QProcess& running = firstEnded ? m_second : m_first;
    ended.waitForFinished(5000);
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_FALSE(ended.readAllStandardOutput().contains("first paint"));

    EXPECT_TRUE(WaitForFirstPaint(running));
    EXPECT_TRUE(WaitForShownFrame(running));
    EXPECT_FALSE(LockIsFree());
    EXPECT_EQ(Terminate(running), 0);
    EXPECT_TRUE(LockIsFree());
    const QString log = Log();
    EXPECT_EQ(log.count("Orvex is already running"), 1);
    EXPECT_EQ(log.count("Orvex Stop..."), 2);
}

TEST_F(OrvexProgramTest, WithoutDisplayEndsWithItsLineAndCode1) {
    m_env.remove("QT_QPA_PLATFORM");
    QElapsedTimer clock;
    clock.start();
    QByteArray standardError;
    EXPECT_EQ(RunToEnd({}, &standardError), 1);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(standardError.trimmed(), kNoDisplayLine);
    EXPECT_TRUE(Log().contains(QString::fromUtf8(kNoDisplayLine)));

    // make run makes the same check first.
    QProcess check;
    check.setProcessEnvironment(m_env);
    check.start("bash", {QStringLiteral(ORVEX_SOURCE_DIR) + "/scripts/check-display.sh"});
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.exitCode(), 1);
    EXPECT_EQ(check.readAllStandardError().trimmed(), kNoDisplayLine);
}

// The elevated instance that stores the AI values ends without a window; the tests run as
// root, so the process is elevated.
TEST_F(OrvexProgramTest, AiOptionStoresItsValuesAndEnds) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs an elevated process";
    EXPECT_EQ(RunToEnd({"-ai(1,", "0,3)"}), 0);
    const QString aiIni = m_root + "/ai.ini";
    EXPECT_EQ(platform::GetPrivateProfileInt("ai", "enabled", -1, aiIni), 1);
    EXPECT_EQ(platform::GetPrivateProfileInt("ai", "userchangecontext", -1, aiIni), 0);
    EXPECT_EQ(platform::GetPrivateProfileInt("ai", "context", -1, aiIni), 3);
    EXPECT_FALSE(QFile::exists(App::HandOverPath(kServerName)));

    EXPECT_EQ(RunToEnd({"-ai(1,", "0)"}), 1);
    EXPECT_TRUE(Log().contains("AICFG Parsed :2 ?"));
    EXPECT_FALSE(Log().contains("Orvex Stop..."));
}

// The built language file gives back every built-in text, and names its language; the menu texts
// that are their own keys get English labels.
TEST(EnglishLanguageFile, RoundTripsThroughTheCatalogue) {
    const QString path = kInstallRoot + "/lng/eng.lng";
    const QString text = testsupport::ReadUtf16LeText(path);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains("=??"));
    EXPECT_TRUE(text.contains("<LF>"));
    EXPECT_TRUE(text.contains("**NoText"));

    g_strManager.Reset();
    g_strManager.RegisterAllSections();
    std::vector<CStrSection*> sections;
    g_strManager.GetSections(sections);
    ASSERT_FALSE(sections.empty());
    g_strManager.LoadLanguageFile(path);
    EXPECT_EQ(g_strManager.GetLanguageFile(), path);
    int checked = 0, renamed = 0;
    for (const CStrSection* section : sections) {
        // Keys match without case, the first wins: a later "copy" reads the text of "Copy".
        std::map<QString, QString> firstOfName;
        for (const TextEntry& entry : section->GetEntries()) {
            // Built-in texts are kept in the file's own form, line breaks as <CR> and <LF>; the
            // misspelled ones come corrected.
            QString builtInText = englishfile::EnglishTextOf(section->GetName(), entry);
            builtInText.replace("<CR>", "\r").replace("<LF>", "\n");
            const QString expected =
                firstOfName.try_emplace(entry.key.toCaseFolded(), builtInText).first->second;
            // Menu texts that are their own raw keys ("Page_Open") get English labels instead.
            if (section->GetName() == "Menu" && entry.defaultText == entry.key && entry.key.contains('_')) {
                EXPECT_FALSE(entry.target->isEmpty()) << entry.key.toStdString();
                EXPECT_FALSE(entry.target->contains('_')) << entry.key.toStdString();
                ++renamed;
                continue;
            }
            EXPECT_EQ(entry.target->toStdString(), expected.toStdString())
                << section->GetName().toStdString() << "/" << entry.key.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(renamed, 6);
}

// Every word of the English file is English, or a term of the trade, a unit or a name of ours:
// a misspelled or cut text shows up here with its key.
TEST(EnglishLanguageFile, EveryWordIsEnglishOrAKnownTerm) {
    QSet<QString> known;
    for (const char* list : {"/usr/share/dict/american-english", "/usr/share/dict/british-english"}) {
        QFile file(QString::fromLatin1(list));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << list << " (Debian's wamerican and wbritish)";
        for (const QByteArray& line : file.readAll().split('\n'))
            known.insert(QString::fromUtf8(line).trimmed().toLower());
    }
    // Names of the programs, analysers and units, abbreviations the ribbon and grids use, and
    // words of vibration analysis that general word lists lack.
    for (const char* word : {"abs",
                             "acc",
                             "ampl",
                             "autocorrelation",
                             "bal",
                             "balancer",
                             "calc",
                             "cavitation",
                             "centerline",
                             "ceps",
                             "cepstrum",
                             "cert",
                             "cfg",
                             "charset",
                             "coh",
                             "conf",
                             "config",
                             "csvformat",
                             "corrin",
                             "cplx",
                             "cplxsmax",
                             "ctrl",
                             "datacell",
                             "datacells",
                             "deactivation",
                             "deenergized",
                             "defragment",
                             "defragmentation",
                             "defragmented",
                             "delvan",
                             "demod",
                             "demodulated",
                             "dev",
                             "disp",
                             "dlg",
                             "dmd",
                             "ecc",
                             "emissivity",
                             "exe",
                             "fastview",
                             "fav",
                             "fmax",
                             "fmin",
                             "freq",
                             "fresp",
                             "frf",
                             "globals",
                             "grayscale",
                             "hanning",
                             "https",
                             "imag",
                             "img",
                             "impeller",
                             "inf",
                             "ini",
                             "kurtosis",
                             "lim",
                             "lossy",
                             "meas",
                             "mms",
                             "mem",
                             "msi",
                             "multigraph",
                             "multigraphs",
                             "multivane",
                             "nbsp",
                             "nimbet",
                             "nyquist",
                             "odbc",
                             "onl",
                             "ord",
                             "orig",
                             "orvex",
                             "ostrel",
                             "ovr",
                             "parametric",
                             "pellan",
                             "png",
                             "pointlist",
                             "pos",
                             "postprocessing",
                             "pre",
                             "prev",
                             "proc",
                             "prox",
                             "quelm",
                             "rec",
                             "regex",
                             "rel",
                             "resize",
                             "retrig",
                             "rms",
                             "runup",
                             "severities",
                             "sideband",
                             "sidebands",
                             "slvl",
                             "smax",
                             "smtp",
                             "smtps",
                             "spd",
                             "spectrograph",
                             "src",
                             "srv",
                             "stornet",
                             "subcursors",
                             "synchro",
                             "tacho",
                             "tessaly",
                             "thermo",
                             "timeout",
                             "tooltips",
                             "tremory",
                             "txt",
                             "txxx",
                             "unbalance",
                             "uncheck",
                             "undef",
                             "undercolour",
                             "utf",
                             "vel",
                             "vfd",
                             "vigilo",
                             "visualizations",
                             "vornic",
                             "wakeup",
                             "wideband",
                             "workspace",
                             "zemo",
                             "zirer"})
        known.insert(QString::fromLatin1(word));

    const QString text = testsupport::ReadUtf16LeText(kInstallRoot + "/lng/eng.lng");
    ASSERT_FALSE(text.isEmpty());
    // Line breaks and the fields of printf patterns are no words; "% compared" is text.
    static const QRegularExpression noWords(
        QStringLiteral("<CR>|<LF>|%[-+ #0]*\\d*(\\.\\d+)?(I64d|lld|hs|ls|[sdufgexXc])(?![a-z])"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    QStringList unknown;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('[')) || equals < 0)
            continue;
        QString value = line.mid(equals + 1);
        value.replace(noWords, QStringLiteral(" "));
        for (auto it = word.globalMatch(value); it.hasNext();) {
            const QString w = it.next().captured();
            // Short words and acronyms or names written in capitals inside are left alone.
            const bool innerCapital =
                std::any_of(w.begin() + 1, w.end(), [](QChar c) { return c.isUpper(); });
            if (w.size() < 3 || innerCapital || known.contains(w.toLower()))
                continue;
            unknown << line.left(equals) + QStringLiteral(": ") + w;
        }
    }
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QStringLiteral("\n")).toStdString();
}

} // namespace

// --- service link ---
TEST_F(OrvexProgramTest, StartUpOpensTheServiceLinkAndExitClosesIt) {
    servicetest::ServiceRoot service;
    service.WriteIni();
    ASSERT_TRUE(service.StartAndListen());
    ASSERT_TRUE(testsupport::WriteBytes(
        m_root + "/service.ini",
        "[Setup]\nServiceComputerIP=127.0.0.1\nServiceSocket=" + QByteArray::number(service.port()) + "\n"));
    ASSERT_NO_FATAL_FAILURE(Start(m_first, m_program, {}));
    ASSERT_TRUE(WaitForShownFrame(m_first));
    EXPECT_TRUE(service.WaitForLog(QStringLiteral(" - console"), 5000));
    EXPECT_EQ(service.CountLog(QStringLiteral(" - msg err(")), 0);
    ASSERT_EQ(::kill(pid_t(m_first.processId()), SIGTERM), 0);
    ASSERT_TRUE(m_first.waitForFinished(20000));
    EXPECT_EQ(m_first.exitCode(), 0);
    // The link's socket is closed at exit: the hub's next read fails at once... or after its
    // wait for a closed peer.
    EXPECT_TRUE(service.WaitForLog(QStringLiteral(" - msg err("), 7000));
}
// --- service link: end ---

// --- the crash report ---

class OrvexCrashTest : public OrvexProgramTest {
protected:
    QString Data(const QString& name) const { return m_root + "/userdata/" + name; }
    QString Cfg(const char* section, const char* key) const {
        return platform::GetPrivateProfileString(section, key, QStringLiteral("<none>"), Data("cfg.ini"));
    }
    void WriteCfg(const QByteArray& extra) {
        ASSERT_TRUE(
            testsupport::WriteBytes(Data("cfg.ini"), "[Other_v2]\r\nInfoDlgOnStartup=0\r\nQuelmServer=" +
                                                         m_recorder.Host().toLatin1() + "\r\n" + extra));
    }
    // Starts the program to its frame and ends it with SIGSEGV; the cfg.ini just before.
    QByteArray RunAndCrash() {
        QProcess process;
        Start(process, m_program, {});
        EXPECT_TRUE(WaitForShownFrame(process));
        const QByteArray before = testsupport::ReadBytes(Data("cfg.ini"));
        ::kill(pid_t(process.processId()), SIGSEGV);
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(process.exitCode(), SIGSEGV);
        return before;
    }
    // The owner's, group's and others' bits.
    static QFile::Permissions Mode(const QString& path) { return QFile::permissions(path) & 0x7077; }
    static QFile::Permissions OwnerOnly() { return QFile::ReadOwner | QFile::WriteOwner; }

    testsupport::FormRecorder m_recorder;
};

TEST_F(OrvexCrashTest, CrashLeavesItsReportAndTheNextStartSendsIt) {
    ASSERT_FALSE(m_recorder.Host().isEmpty());
    ASSERT_NO_FATAL_FAILURE(WriteCfg({}));
    const QByteArray cfgBefore = RunAndCrash();
    EXPECT_EQ(testsupport::ReadBytes(Data("cfg.ini")), cfgBefore);

    const QString dump = Data("Log/Orvex.dmp");
    const QString info = Data("Log/Orvex_dumpinfo.txt");
    const QByteArray report = testsupport::ReadBytes(dump);
    EXPECT_TRUE(report.startsWith("signal 11 (SEGV)\n")) << report.constData();
    EXPECT_TRUE(report.contains("\nbacktrace:\n"));
    EXPECT_GT(report.count('\n'), 5);
    EXPECT_EQ(Mode(dump), OwnerOnly());
    EXPECT_EQ(Mode(info), OwnerOnly());

    const QByteArray infoBytes = testsupport::ReadBytes(info);
    ASSERT_TRUE(infoBytes.startsWith("\xFF\xFE"));
    const QString infoText = testsupport::ReadUtf16LeText(info);
    const QString expected =
        QStringLiteral("User: %1\r\nComputer: %2\r\nOrvex: %3\r\nWin: %4\r\nDumpSize: %5\r\n")
            .arg(GetWindowsUserName(), GetComputerNameText(), GetProgramVersionText(),
                 GetWindowsVersionText())
            .arg(report.size());
    EXPECT_EQ(infoText, expected);

    const QString log = Log();
    for (const QString& line :
         {QStringLiteral(" - Orvex crashed :b\r\n"), " - Creating minidump file :" + dump + "...\r\n",
          " - Writing minidump file :" + dump + " OK\r\n", " - Creating dump info file :" + info + " OK\r\n"})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << log.toStdString();
    EXPECT_EQ(testsupport::ReadBytes(Data("Orvex.crash")), "11");
    EXPECT_TRUE(m_recorder.Posts().empty());

    // The next start reports it once and marks it reported.
    ASSERT_EQ(RunUntilShownThenTerminate(), 0);
    const auto posts = m_recorder.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["path"].toString(), QStringLiteral("/orvex_scripts/write_crash.php"));
    EXPECT_EQ(posts[0]["type"].toString(), QStringLiteral("application/x-www-form-urlencoded"));
    const QStringList names = {"user_name",       "comp_name", "orvex_ver", "crash_count",
                               "crash_ver_count", "sys_ver",   "error_code"};
    const QStringList values = {GetWindowsUserName(),
                                GetComputerNameText(),
                                GetProgramVersionText(),
                                "1",
                                "1",
                                GetWindowsVersionText(),
                                "0000000B"};
    const QJsonArray fields = posts[0]["fields"].toArray();
    ASSERT_EQ(fields.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(fields[i].toArray()[0].toString(), names[i]);
        EXPECT_EQ(fields[i].toArray()[1].toString(), values[i]) << names[i].toStdString();
    }
    EXPECT_EQ(Cfg("Other_v2", "CloseOk"), "1");
    EXPECT_EQ(Cfg("Other_v2", "CrashReason").toUInt(nullptr, 16), 0u);
    EXPECT_EQ(Cfg("Other_v2", "CrashCnt"), "1");
    EXPECT_FALSE(QFile::exists(Data("Orvex.crash")));
}

TEST_F(OrvexCrashTest, DumpLevelZeroAndMarineEditionLeaveNothing) {
    for (const QByteArray& extra :
         {QByteArray("MinidumpLevel=0\r\n"), QByteArray("[Param]\r\nCfgVer=3\r\nMarineVer=1\r\n")}) {
        SCOPED_TRACE(extra.constData());
        QDir(Data("Log")).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(WriteCfg(extra));
        RunAndCrash();
        for (const char* name : {"Log/Orvex.dmp", "Log/Orvex_dumpinfo.txt", "Orvex.crash"})
            EXPECT_FALSE(QFile::exists(Data(name))) << name;
        EXPECT_FALSE(Log().contains("crashed"));
        ASSERT_EQ(RunUntilShownThenTerminate(), 0);
        EXPECT_TRUE(m_recorder.Posts().empty());
        EXPECT_EQ(Cfg("Other_v2", "CloseOk"), "1");
    }
}

TEST_F(OrvexCrashTest, OldDumpThatCannotBeDeletedStopsTheReport) {
    ASSERT_NO_FATAL_FAILURE(WriteCfg({}));
    const QString dump = Data("Log/Orvex.dmp");
    ASSERT_TRUE(QDir().mkpath(dump));
    RunAndCrash();
    const QString log = Log();
    EXPECT_TRUE(log.contains(" - Err appeared while deleting file... " + dump + " - ")) << log.toStdString();
    EXPECT_FALSE(log.contains("Writing minidump file"));
    EXPECT_FALSE(QFile::exists(Data("Log/Orvex_dumpinfo.txt")));
    EXPECT_TRUE(QFileInfo(dump).isDir());
}
