#include "collector/PartitionSwitch.h"
#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/ServiceSocketLoop.h"
#include "collector/UnitCollection.h"
#include "core/ProgramFolders.h"
#include "database/DbList.h"
#include "database/IDbError.h"
#include "database/I_Db.h"

#include <cerrno>
#include <stdexcept>

void SwitchToNewDatabaseWhenFull(const std::vector<IOnlineUnit*>& units, IDbError* log) {
    I_Db* db = CollectorDb.load();
    if (!db || !db->IsPartitioned())
        return;
    Log(log, QStringLiteral("DbThread : Checking DB  Size"));
    int size = 0, limit = 0;
    if (!db->GetServerDatabaseSizeMB(size) || !db->GetPartitionSizeMB(limit)) {
        Log(log, QStringLiteral("DbThread : Err Checking DB  Size ??"));
        return;
    }
    Log(log, QStringLiteral("DbThread : DB Size : %dMB Lim : %dMB"), size, limit);
    if (size <= limit)
        return;
    Log(log, QStringLiteral("DbThread : Size was exceeded -> creating new DB!"));
    db->WriteOnlineLock(QString());
    I_Db* next = nullptr;
    if (!db->CreateServerDatabase(next) || !next) {
        Log(log, QStringLiteral("Err creatign new DB"));
        return;
    }
    // Collected on in the new partition all the same: the full one has given its lock up, and
    // its section in db.ini is missing until someone writes it.
    if (!next->SaveConfig()) {
        const int error = errno;
        Log(log, QStringLiteral("Err saving new DB %s in %s - %s"), next->GetName(), GetDbIniPath(),
            error == EWOULDBLOCK ? QStringLiteral("locked by another process")
                                 : QStringLiteral("error %1").arg(error));
    }
    DisconnectUnits(units, log);
    // The closed object stays in the list; its hub link would go on acting on a freed tree.
    db->StopCloudHub();
    // Kept for the new partition's units, which take what they have the cells for: the rest is
    // counted as given up when it opens.
    ForgetTransferUnits(true, next->GetName());
    db->CloseDatabase();
    if (CDbList* list = CollectorDbList())
        list->Add(next);
    Log(log, QStringLiteral("DbThread : New db created -- RECONNECTING"));
    CollectorDb.store(next);
    // The service link registers again, now under the new database's name; the loop's own
    // thread closes the socket.
    DropServiceConnection();
    throw std::runtime_error("New DB");
}
