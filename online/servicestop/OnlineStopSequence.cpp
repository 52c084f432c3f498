#include "online/servicestop/OnlineStopSequence.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOrvexMdCom.h"
#include "online/servicelink/ServiceLink.h"
#include "online/servicelink/ServiceProtocol.h"
#include "platform/ProcessTable.h"

#include <future>

namespace {

const QString kDashes = QString(49, u'-');

void UnlockUnit(IOnlineStopHost& host, IOnlineStopUnit& unit, const QString& thisComputer,
                const QString& thisDb) {
    if (!unit.IsEnabled())
        return;
    const QString name = unit.Name();
    QString pc, db;
    if (!unit.ReadLockOwners(pc, db)) {
        host.AppendLine(QStringLiteral("Unit ") + name + QStringLiteral(" no response"));
        return;
    }
    if (pc.isEmpty() && db.isEmpty())
        return;
    auto remove = [&] {
        if (!unit.RemoveDatabaseLock())
            host.AppendLine(QStringLiteral("Unlock unit ") + name + QStringLiteral(" failed"));
    };
    if (pc == thisComputer && db == thisDb) {
        remove();
    } else if (pc == thisComputer && db.isEmpty()) {
        // The computer lock stays in place.
    } else if (pc.isEmpty()) {
        if (db == thisDb)
            remove();
        else
            host.AppendLine(QStringLiteral("Can't unlock unit ") + name +
                            QStringLiteral(". It is already locked by DB ") + db);
    } else {
        host.AppendLine(QStringLiteral("Can't unlock unit ") + name +
                        QStringLiteral(". It is already locked by computer ") + pc);
    }
}

// A stop the service did not take still counts when nothing can be collecting: the service left
// no stop unanswered, which it might still carry out; it runs on this machine, where its
// collectors would show; db.ini does not have it start the database's collector again at its
// next start; and no collector runs here.
bool NothingCollects(ServiceCommandEnd end, const QString& db) {
    if (end == ServiceCommandEnd::Unanswered || !IsServiceOnThisMachine())
        return false;
    if (ModeRunsCollector(
            GetIniString(GetDbIniPath(), db, QStringLiteral("Mode"), QStringLiteral("stopped"))))
        return false;
    std::vector<platform::ProcessEntry> collectors;
    return platform::FindProcessesOfProgram(GetStornetExePath(), collectors) && collectors.empty();
}

} // namespace

bool UnlockOnlineUnits(IOnlineStopHost& host) {
    std::vector<std::shared_ptr<IOnlineStopUnit>> units;
    if (!host.HasDatabase() || !host.GetUnlockUnits(units))
        return false;
    const QString computer = GetCachedComputerName();
    const QString db = host.DatabaseDisplayName();
    std::vector<std::future<void>> tasks;
    for (const auto& unit : units)
        tasks.push_back(std::async(std::launch::async,
                                   [&host, unit, computer, db] { UnlockUnit(host, *unit, computer, db); }));
    for (auto& task : tasks)
        task.wait();
    return true;
}

bool RunOnlineStopSequence(IOnlineStopHost& host) {
    if (!host.HasDatabase()) {
        host.AppendLine(QStringLiteral("Orvex: DB error .."));
        host.EnableClose();
        return false;
    }
    host.AppendLine(g_strOrvexMdCom.CheckUsrRights);
    if (!host.CanControlOnline()) {
        host.AppendLine(g_strCommon.msgNoPremision);
        host.EnableClose();
        return false;
    }
    host.AppendLine(g_strOrvexMdCom.CheckKxExeFile);
    const QString collector = GetStornetExePath();
    if (!FileExists(collector)) {
        host.AppendLine(FormatString(g_strCommon.msgFileNotFound, collector));
        host.EnableClose();
        return false;
    }
    host.SetStopping();
    QString error;
    ServiceCommandEnd end = ServiceCommandEnd::NotSent;
    const bool stopped = SendStopDb(host.DatabaseName(), error, &end);
    host.AppendLine(stopped ? QStringLiteral("Stop: OK") : error);
    // The marks stay while the collector may still run: a later stop clears them.
    if (!stopped && !NothingCollects(end, host.DatabaseName())) {
        host.AppendLine(g_strOrvexMdCom.OnlineStopNotDone);
        host.EnableClose();
        return false;
    }
    host.AppendLine(g_strOrvexMdCom.UnlockDB);
    if (!host.ClearOnlineLock()) {
        host.AppendLine(g_strOrvexMdCom.ErrUnlockDB);
        host.EnableClose();
        return false;
    }
    host.AppendLine(g_strOrvexMdCom.UnlockOnlineUnits);
    if (!UnlockOnlineUnits(host)) {
        host.AppendLine(g_strOrvexMdCom.ErrUnlockOnlineUnits);
        host.EnableClose();
        return false;
    }
    host.AppendLine(kDashes);
    host.AppendLine(g_strOrvexMdCom.OnlineStopDone);
    host.EnableClose();
    host.NotifyDone();
    return true;
}
