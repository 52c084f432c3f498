#include "collector/CollectorMain.h"

#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/CollectorStatus.h"
#include "collector/CrashFilter.h"
#include "collector/DatabaseLock.h"
#include "collector/ServiceSocketLoop.h"
#include "collector/UnitCollection.h"
#include "core/FileUtils.h"
#include "core/InternetUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "database/DbList.h"
#include "database/IDbError.h"
#include "database/I_Db.h"
#include "database/cloud/CloudUpload.h"
#include "database/cloud/TirmonClient.h"
#include "database/sqlite/SqliteDb.h"
#include "online/servicelink/ServiceProtocol.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/units/SaveProgress.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <future>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

std::unique_ptr<CDbList> g_dbList;
std::future<void> g_worker;
// SIGTERM and SIGINT stop the collector as "STOP" does: a thread of ours takes them, so that
// the worker finishes its transfer instead of dying in the middle of a save.
void StartStopSignalThread() {
    std::thread([] {
        sigset_t set;
        ::sigemptyset(&set);
        ::sigaddset(&set, SIGTERM);
        ::sigaddset(&set, SIGINT);
        for (;;) {
            int signal = 0;
            if (::sigwait(&set, &signal) != 0)
                continue;
            // The line takes its place before the stop's lines, but the stop does not wait for it:
            // the log may take no lines.
            g_DbLog.OutputText(
                FormatString(IDbError::LocalTimePrefix() + QStringLiteral("Stop signal %d"), signal),
                LeaveServiceSocketLoop);
        }
    }).detach();
}

// The database log first: its stop lines come before the main log's end.
void EndCollectorLogs() {
    g_DbLog.EndLog();
    g_MainLog.EndLog();
}

} // namespace

IDbError& CollectorMainLog() {
    return g_MainLog;
}

IDbError& CollectorDbLog() {
    return g_DbLog;
}

CDbList* CollectorDbList() {
    return g_dbList.get();
}

// --- partition switch ---
std::unique_ptr<CDbList> ReplaceCollectorDbList(std::unique_ptr<CDbList> list) {
    g_dbList.swap(list);
    return list;
}
// --- end partition switch ---

std::map<QString, QString> ParseCollectorCommandLine(const QStringList& arguments) {
    std::map<QString, QString> table;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const qsizetype colon = argument.indexOf(u':');
        if (colon < 0)
            table[argument] = QString();
        else
            table[argument.left(colon)] = argument.mid(colon + 1);
    }
    return table;
}

void UseCollectorCloudUploadSettings() {
    SetCloudUploadSettings({[] { return int(g_UserGlobalSettings.GetCloudQueueMax()); },
                            [] { return int(g_UserGlobalSettings.GetCloudDeleteDataVer()); }});
}

void PrepareCollectorProcess() {
    SetRunningInCollector(true);
    // A stop's saves must not wait past their cut-off for a database another program holds.
    CSqliteDb::SetBusyWaitCancel(&SaveCutOff);
    RegisterOnlineUnitTypes();
    SetSaveProgressHook(SetUnitSavingProgress);
}

int CollectorStart() {
    IDbError& log = CollectorMainLog();
    log.ReportFormat(QStringLiteral("Starting Sockets"));
    if (!InitSockets())
        log.ReportFormat(QStringLiteral("ERROR !!!"));

    g_CrashDumpPath = GetLogFolder() + u'/' + GetModuleFileTitle() + QStringLiteral(".dmp");
    log.ReportFormat(QStringLiteral("Enable Crash Dump : %s"), g_CrashDumpPath);
    CollectorCrashFilter(GetMainLogPath(), g_CrashDumpPath);

    log.ReportFormat(QStringLiteral("Reading DB drivers & sources"));
    g_dbList = std::make_unique<CDbList>(&CollectorDbLog());
    g_dbList->BuildPrototypeList(true);
    int result = 0;
    g_dbList->Load(result);
    if (result != 1) {
        log.ReportFormat(QStringLiteral("Err opening db list(%d)!!!"), result);
        return 0;
    }
    I_Db* db = g_dbList->FindByName(g_CollectorDbName);
    if (!db) {
        log.ReportFormat(QStringLiteral("DB '%s' not found?"), g_CollectorDbName);
        return 0;
    }
    // Held for the process's life, so that a move to a new partition keeps it.
    if (!LockStartDatabase(db)) {
        log.ReportFormat(
            QStringLiteral("ERROR !!! DB '%s' is collected by another Stornet already - exiting"),
            g_CollectorDbName);
        g_dbList.reset();
        return 1;
    }
    CollectorDb.store(db);

    log.ReportFormat(QStringLiteral("Starting worker"));
    g_worker = std::async(std::launch::async, RunWorker);

    StartStopSignalThread();
    log.ReportFormat(QStringLiteral("Starting server comm"));
    ServiceSocketThread();

    RequestStop();
    EndCollectionAtStop();
    log.ReportFormat(QStringLiteral("WorkerThread - Stop RQ"));
    const int stopToutSec = g_UserGlobalSettings.GetKxStopToutSec();
    log.ReportFormat(QStringLiteral("Kx_StopToutSec - %d"), stopToutSec);
    // A service that follows the stop ends the collector after its own wait: the forced stop
    // comes before, so that what it gives up is counted and told.
    const int timeoutSec = CollectorStopTimeoutSec(stopToutSec, IsServiceLinked());
    if (timeoutSec != stopToutSec)
        log.ReportFormat(QStringLiteral("Stop time-out under the service - %d"), timeoutSec);
    // The saves are cut off in time for the worker to end before the forced stop.
    const uint32_t cutOffMs = std::min<uint32_t>(kStopSaveLimitMs, uint32_t(std::max(0, timeoutSec)) * 500u);
    const uint32_t start = CollectorTickCount();
    for (;;) {
        if (g_worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            log.ReportFormat(QStringLiteral("WorkerThread was stopped"));
            // --- databases freed at the orderly end ---
            // Before the program's end destroys the logs and Qt's state: the databases' cloud
            // threads still write their end to the database log.
            CollectorDb.store(nullptr);
            // A unit's thread or task still running uses its database, the logs and the worker's
            // tables: none is freed, and the process ends once the logs are written out.
            const bool leftRunning = IsWorkLeftRunning();
            if (!leftRunning)
                g_dbList.reset();
            // --- end databases freed at the orderly end ---
            const int code = StopExitCode();
            TellServiceEnd(code, StopValuesLostCount(), StopLossLine());
            if (leftRunning) {
                log.ReportFormat(QStringLiteral("Units' threads still run - the process ends without freeing "
                                                "their database"));
                SetLogEndExitCode(code);
                EndCollectorLogs();
                ::_exit(code);
            }
            return code;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (CollectorTickCount() - start >= cutOffMs)
            SaveCutOff.store(1);
        const uint32_t elapsedSec = (CollectorTickCount() - start) / 1000;
        if (static_cast<int64_t>(elapsedSec) > timeoutSec) {
            log.ReportFormat(QStringLiteral("WorkerThread reached timeout - forced stop"));
            const int code = EndForcedStop(1000);
            TellServiceEnd(code, StopValuesLostCount(), StopLossLine());
            EndCollectorLogs();
            // The worker still runs: no destructor may run under it.
            ::_exit(code);
        }
    }
}

int RunCollectorProgram(int argc, char** argv) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    const int code = CollectorMain(arguments);
    SetLogEndExitCode(code);
    EndCollectorLogs();
    return code;
}

int CollectorMain(const QStringList& arguments) {
    InitSockets();
    // cfg.ini is the main program's to upgrade: until it has, an older file is read as upgraded.
    g_UserGlobalSettings.UpgradeSettingsInMemory();
    g_UserGlobalSettings.Load();
    // --- cloud upload settings ---
    UseCollectorCloudUploadSettings();
    // --- end cloud upload settings ---
    // --- cloud trust store ---
    // The certificate file that SSL_CERT_FILE names is trusted as OpenSSL programs trust it:
    // libcurl's build and Qt otherwise look only at the system store.
    if (const QByteArray caFile = qgetenv("SSL_CERT_FILE"); !caFile.isEmpty()) {
        TirmonTransferSettings transfer = GetTirmonTransferSettings();
        transfer.caFile = caFile.toStdString();
        SetTirmonTransferSettings(transfer);
    }
    // --- end cloud trust store ---
    IDbError& log = CollectorMainLog();
    CreateFolderPath(GetLogFolder());
    log.SetLogFile(GetMainLogPath());
    log.ReportFormat(QStringLiteral("==============="));
    log.ReportFormat(QStringLiteral("Stornet Start"));
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
    const QString program = GetModuleFilePath();
    if (GetFileVersionNumbers(program, major, minor, build, revision))
        log.ReportFormat(QStringLiteral("%s - version %d.%d.%d.%d"), program, int(major), int(minor),
                         int(build), int(revision));

    const std::map<QString, QString> table = ParseCollectorCommandLine(arguments);
    const auto db = table.find(QStringLiteral("-DB"));
    if (db == table.end()) {
        log.ReportFormat(QStringLiteral("Cant find parameter DB: !!!"));
        return 0;
    }
    g_CollectorDbName = db->second;
    g_CollectorMode = QStringLiteral("start");
    if (const auto mode = table.find(QStringLiteral("-MODE")); mode != table.end()) {
        if (mode->second == QLatin1String("start") || mode->second == QLatin1String("continue")) {
            g_CollectorMode = mode->second;
        } else {
            log.ReportFormat(QStringLiteral("Unknown mode :%s - setting to continue"), mode->second);
            g_CollectorMode = QStringLiteral("continue");
        }
    }
    log.ReportFormat(QStringLiteral("Db:%s"), g_CollectorDbName);
    log.ReportFormat(QStringLiteral("Mode:%s"), g_CollectorMode);
    log.ReportFormat(QStringLiteral("Starting Main Loop"));
    PrepareCollectorProcess();
    return CollectorStart();
}
