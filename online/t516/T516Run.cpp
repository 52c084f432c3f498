// The collection run of a T516 unit: the unit locked for this computer and database, its clock
// set, its queue cleared or kept and its configuration sent; and the configuration check.
#include "core/ShellUtils.h"
#include "database/I_Db.h"
#include "online/t516/T516Script.h"
#include "online/t516/T516StaticSave.h"
#include "online/t516/T516Unit.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

namespace {

// The pause between two looks at the connection: a loss can go unnoticed for about 10 seconds.
constexpr uint32_t kReconnectWaitMs = 10000;

} // namespace

// Returns early when a lock is refused or the setup can't be sent; otherwise it stays here until
// m_StopFlag is set, reconnecting as needed. A clock that can't be set is only logged.
void CT516_Unit::RunCollection() {
    // Every exchange of the collection, and its wait for the client, ends at the unit's stop.
    const T500ThreadCancel cancel({.stop = &m_StopFlag});
    I_Db* db = GetDatabase();
    const QString unitName = GetName();
    auto log = [db](const QString& format, const auto&... args) { ReportToDbSink(db, format, args...); };

    // Both foreign locks are tested before either lock is taken, so a unit held by another
    // database does not end up locked by this computer. Locks that already name this computer and
    // database pass without a new request.
    if (g_UserGlobalSettings.LockOnlineUnits != 0) {
        ReadLocks();
        const QString computer = GetCachedComputerName();
        const QString dbName = db ? db->GetDisplayName() : QString();
        const QString computerLock = GetComputerLock();
        const QString databaseLock = GetDatabaseLock();
        if (!computerLock.isEmpty() && computerLock != computer) {
            log(QStringLiteral("Can't send configuration to unit %s, was locked by computer %s."), unitName,
                computerLock);
            return;
        }
        if (!databaseLock.isEmpty() && databaseLock != dbName) {
            log(QStringLiteral("Can't send configuration to unit %s, was locked by DB %s."), unitName,
                databaseLock);
            return;
        }
        if (computerLock.isEmpty()) {
            if (!LockByComputer(computer)) {
                log(QStringLiteral("Can't lock unit %s by comp."), unitName);
                return;
            }
            log(QStringLiteral("Lock unit %s by comp %s."), unitName, computer);
        }
        if (databaseLock.isEmpty()) {
            if (!LockByDatabase(dbName)) {
                log(QStringLiteral("Can't lock unit %s by DB."), unitName);
                return;
            }
            log(QStringLiteral("Lock unit %s by DB %s."), unitName, dbName);
        }
    }

    {
        // This build only refreshes m_ReportList; the script and the two lists end with the block,
        // and so does the hold on m_UnitLock.
        QByteArray script;
        std::vector<T516LimitRecord> limits;
        std::vector<T516OpcNameRecord> names;
        std::lock_guard lock(m_UnitLock);
        BuildMeasurementScript(script, m_ReportList, limits, names);
    }

    SYSTEMTIME now{};
    platform::GetLocalTime(now);
    if (SetUnitTime(now))
        log(QStringLiteral("Unit '%s' - time set to %04d/%02d/%02d - %02d:%02d:%02d"), unitName,
            int(now.wYear), int(now.wMonth), int(now.wDay), int(now.wHour), int(now.wMinute),
            int(now.wSecond));
    else
        log(QStringLiteral("Setting time - failed"));

    // The exchange reads and resets the request in one step: it is served once, and a request set
    // afterwards is kept for the next run.
    if (SkipOldDataFlag.exchange(0) != 0) {
        log(QStringLiteral("Clear queue"));
        bool cleared = false;
        {
            // EnsureClient must succeed before m_pClient is used. The lock ends with this block,
            // ahead of the engine restart below.
            std::lock_guard lock(m_UnitLock);
            cleared = EnsureClient() && m_pClient->ClearQueue();
        }
        if (!cleared) {
            // The fallback when the queue could not be cleared, or no client was there to ask.
            StopMeasEngine();
            StartMeasEngine();
        }
    } else {
        log(QStringLiteral("Data kept"));
    }

    // Must come before SetPrepared: a unit whose setup failed is not marked as prepared.
    if (!SendConfiguration()) {
        log(QStringLiteral("Send setup '%s' - failed"), unitName);
        return;
    }
    log(QStringLiteral("Send setup '%s' - OK"), unitName);
    SetPrepared();
    while (m_StopFlag.load() == 0) {
        if (!IsConnected())
            Connect();
        WaitForStop(kReconnectWaitMs);
    }
}

// A dry run that fills the caller's report and sends nothing. BuildMeasurementScript takes the
// unit lock itself, and it also refills m_Assignments.
void CT516_Unit::CheckConfiguration(std::vector<UnitReportMessage>& report) {
    QByteArray script;
    std::vector<T516LimitRecord> limits;
    std::vector<T516OpcNameRecord> names;
    BuildMeasurementScript(script, report, limits, names);
}
