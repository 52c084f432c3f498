/*
 * Copies the remote desktop ports stored in the database into the status table, matching records
 * to units by GUID. FollowStoredRdpPorts decides by elapsed time and change count whether a read
 * is due, and ShowStoredRdpPorts then does it.
 */
#include "collector/StoredRdpPorts.h"

#include "collector/Collector.h"
#include "collector/CollectorStatus.h"
#include "database/DbRecords.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineStruct.h"
#include "database/sqlite/DB_SQLite.h"
#include "settings/UserGlobalSettings.h"

#include <cstdint>
#include <map>

void ShowStoredRdpPorts(I_Db* db, const std::vector<IOnlineUnit*>& units) {
    std::vector<OnlineUnitRec> records;
    if (!db || !db->ReadOnlineUnits(&records))
        return;
    std::map<QString, int32_t> ports;
    for (const OnlineUnitRec& record : records) {
        OnlineStruct definition;
        definition.FromText(record.Params);
        ports[definition.GUID] = definition.RdpPort;
    }
    // Locked only after the database read, so that a slow read does not hold the table.
    UnitTableLock table;
    for (const IOnlineUnit* unit : units) {
        const auto port = unit ? ports.find(unit->GetGuid()) : ports.end();
        const std::string name = unit ? unit->GetName().toStdString() : std::string();
        // A unit without an entry is passed over, as indexing the table by its name would create
        // one.
        if (port == ports.end() || !table.Table().isMember(name))
            continue;
        SetJsonMember(table.Table()[name], "rdp_port",
                      QString::number(g_UserGlobalSettings.GetRdpPortOf(port->second)));
    }
}

void FollowStoredRdpPorts(I_Db* db) {
    // The worker's alone.
    static uint32_t lastCheck = 0;
    static const I_Db* lastDb = nullptr;
    static uint64_t lastVersion = 0;
    const uint32_t now = CollectorTickCount();
    // Another database is checked without the wait. One not yet ready leaves lastCheck alone, so
    // the next call tries again.
    if (!db || (db == lastDb && now - lastCheck < uint32_t(kRdpPortsCheckMs)) || !db->IsReady())
        return;
    lastCheck = now;
    if (auto* sqlite = dynamic_cast<DB_SQLite*>(db)) {
        uint64_t version = 0;
        if (sqlite->ReadDataVersion(version) && db == lastDb && version == lastVersion)
            return;
        // Read before the ports are, so a write in between shows as a new version at the next
        // check.
        lastVersion = version;
    }
    lastDb = db;
    std::vector<IOnlineUnit*> units;
    db->GetOnlineUnits(units);
    ShowStoredRdpPorts(db, units);
}
