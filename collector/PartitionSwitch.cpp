#include "collector/PartitionSwitch.h"
#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/ServiceSocketLoop.h"
#include "collector/UnitCollection.h"
#include "database/DbList.h"
#include "database/IDbError.h"
#include "database/I_Db.h"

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
    next->SaveConfig();
    DisconnectUnits(units, log);
    // The closed object stays in the list; its hub link would go on acting on a freed tree.
    db->StopCloudHub();
    ForgetTransferUnits();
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
