/*
 * Brings the worker from a database object to a list of units it can collect from.
 * ReadCollectableUnits calls OpenAndLockDatabase, which reuses a ready database, restores a lost
 * connection or opens everything anew, and then filters the units. A full opening picks the
 * partition, takes this computer's lock, checks the database, takes the online lock stored in it,
 * and only then reads units and reduction settings. dbRef may point to another object afterwards,
 * so callers have to load it again. Each stage reports to the database log, and the main ones to
 * the status document.
 */
#include "collector/DatabaseOpen.h"

#include "collector/Collector.h"
#include "collector/CollectorStatus.h"
#include "collector/DatabaseLock.h"
#include "collector/Reduction.h"
#include "collector/StoredRdpPorts.h"
#include "collector/UnitCollection.h"
#include "collector/Worker.h"
#include "core/DurationText.h"
#include "core/ShellUtils.h"
#include "database/DbInfoXml.h"
#include "database/DbList.h"
#include "database/DbRecords.h"
#include "database/IDbError.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineStruct.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <map>

namespace {

// Without an error sink the message is dropped.
template <typename... Args> void Log(I_Db* db, const QString& format, const Args&... args) {
    if (IDbError* log = db->GetErrorSink())
        log->ReportFormat(format, args...);
}

// Missing parameters or a missing cloud section count as not enabled.
bool IsCloudEnabled(I_Db* db) {
    XmlDbInfoParams* params = db->GetInfoParams();
    return params && params->Cloud && params->Cloud->Enabled == 1;
}

// The newest partition (the first of equal times) becomes the database object: a configured
// one of that name, else a data source the current object makes for it.
void SelectNewestPartition(std::atomic<I_Db*>& dbRef, const std::vector<PartitionEntry>& list) {
    I_Db* db = dbRef.load();
    Log(db, QStringLiteral("Found DB list :"));
    for (const PartitionEntry& entry : list)
        Log(db, QStringLiteral("%s"), entry.name);
    // The list must not be empty; the caller comes here with at least two entries. With the times
    // 5, 7, 7 the second entry wins, as only a later time replaces the choice.
    const PartitionEntry* newest = &list.front();
    for (const PartitionEntry& entry : list) {
        if (entry.time > newest->time)
            newest = &entry;
    }
    Log(db, QStringLiteral("Selectding db : %s"), newest->name);
    if (I_Db* configured = CollectorDbList() ? CollectorDbList()->FindByName(newest->name) : nullptr) {
        dbRef.store(configured);
        return;
    }
    Log(db, QStringLiteral("Creating new data source - %s"), newest->name);
    I_Db* created = nullptr;
    if (db->CloneForDatabase(newest->name, created) && created) {
        Log(db, QStringLiteral("Created..."));
        dbRef.store(created);
    } else {
        // dbRef is left alone here, so the opening goes on with the database it already had.
        Log(db, QStringLiteral("Err creating data source !!!"));
    }
}

// The connection alone was lost while the tree is loaded: it is taken again, so that the units
// and the values they hold stay and are saved once it is back. Closed: still without a
// connection (the units wait for the next pass); Kept: connected again under this computer's
// lock; Reopen: the lock is no longer ours, the database is opened over again.
enum class Reconnect { Closed, Kept, Reopen };

Reconnect ReconnectKeepingUnits(I_Db* db) {
    // Without a loaded tree there are no units to keep, so the full opening does the work.
    if (!db->GetTreeRoot())
        return Reconnect::Reopen;
    Log(db, QStringLiteral("DB connection lost, reconnecting..."));
    // Stays 1 in the log and the status if Connect fails without setting a code.
    int code = 1;
    if (!db->Connect(&code, nullptr) || !db->IsConnected()) {
        SetStatus("state", QStringLiteral("db_error"));
        SetStatus("db_err", FormatString(QStringLiteral("Error:%d"), code));
        Log(db, QStringLiteral("Can't reconnect DB(%d), the units keep their data..."), code);
        return Reconnect::Closed;
    }
    QString lock;
    // A lock that can't be read counts as lost, since another computer may have taken the database
    // while the connection was down.
    if (!db->ReadOnlineLock(lock) || lock != GetCachedComputerName()) {
        Log(db, QStringLiteral("DB reconnected, OnlineLock is not ours: opening again..."));
        return Reconnect::Reopen;
    }
    Log(db, QStringLiteral("DB reconnected, units kept"));
    SetStatus("state", QStringLiteral("db_connected"));
    RemoveStatusKey("db_err");
    return Reconnect::Kept;
}

} // namespace

// units is cleared first and filled only on the ways that return true, so after a failure the list
// is empty and holds no pointer into a closed tree.
bool OpenAndLockDatabase(std::atomic<I_Db*>& dbRef, std::vector<IOnlineUnit*>& units) {
    units.clear();
    I_Db* db = dbRef.load();
    if (db->IsReady()) {
        db->GetOnlineUnits(units);
        return true;
    }
    switch (ReconnectKeepingUnits(db)) {
    case Reconnect::Kept:
        db->GetOnlineUnits(units);
        return true;
    case Reconnect::Closed:
        // The tree and its units stay loaded; the next call tries to connect again.
        return false;
    case Reconnect::Reopen:
        break;
    }
    // The units belong to the tree that CloseDatabase takes down, so they are let go first. Their
    // status objects go as well, because the database opened next may have other units.
    ForgetTransferUnits(true);
    db->CloseDatabase();
    ClearUnitSnapshot();
    SetStatus("state", QStringLiteral("db_opening"));
    SetStatus("last_download", QString());

    int code = 0;
    std::vector<PartitionEntry> partitions;
    if (!db->OpenWithPartitions(&code, nullptr, nullptr, partitions)) {
        SetStatus("state", QStringLiteral("db_error"));
        SetStatus("db_err", FormatString(QStringLiteral("Error:%d"), code));
        Log(db, QStringLiteral("Can't connect select DB..."));
        return false;
    }
    Log(db, QStringLiteral("DbThread : Part IsEnabled - %d"), db->IsPartitioned() ? 1 : 0);
    if (partitions.size() >= 2) {
        SelectNewestPartition(dbRef, partitions);
        // Read again, since the choice may have put another object into dbRef; the lock, the
        // checks and the closing in fail below must work on that one.
        db = dbRef.load();
    } else {
        Log(db, QStringLiteral("Using first DB..."));
    }

    // Past the connection every failure closes the object again, so that the next attempt
    // starts over and checks the lock again.
    const auto fail = [db]() {
        ForgetTransferUnits();
        db->CloseDatabase();
        return false;
    };
    // Another collector of this computer on the same stored database (started by hand under
    // the partition's name) keeps it.
    if (!LockCurrentDatabase(db)) {
        SetStatus("state", QStringLiteral("db_error"));
        Log(db, QStringLiteral("DB ERROR !! '%s' is collected by another Stornet already"), db->GetName());
        return fail();
    }
    code = 1;
    // Comes after this computer's lock, so a database that another local collector holds is given
    // up before it is loaded.
    if (!db->OpenAndCheck(&code, nullptr, nullptr)) {
        SetStatus("state", QStringLiteral("db_error"));
        SetStatus("db_err", FormatString(QStringLiteral("Error:%d"), code));
        Log(db, QStringLiteral("Can't connect select DB(%d) ..."), code);
        return fail();
    }
    Log(db, QStringLiteral("DB Connected..."));
    Log(db, QStringLiteral("Checking OnlineLock..."));
    QString lock;
    if (!db->ReadOnlineLock(lock)) {
        Log(db, QStringLiteral("Can't read OnlineLock..."));
        return fail();
    }
    const QString own = GetCachedComputerName();
    QString message;
    // The online lock holds just a computer's name. Our own name, left for example by a run that
    // ended without giving it up, is taken over: LockCurrentDatabase has already ruled out another
    // collector on this computer. A foreign name ends the attempt, and an empty one lets us write
    // ours.
    if (lock == own) {
        message = QStringLiteral("DB is already locked");
    } else if (!lock.isEmpty()) {
        Log(db, QStringLiteral("DB ERROR !! Database is already locked by '%s"), lock);
        return fail();
    } else {
        Log(db, QStringLiteral("Locking DB:%s"), own);
        // A result other than 1 counts as not locked, and the database is closed again.
        if (db->WriteOnlineLock(own) != 1) {
            Log(db, QStringLiteral("Lock Error"));
            return fail();
        }
        message = QStringLiteral("DB was locked");
    }
    Log(db, QStringLiteral("%s"), message);
    SetStatus("state", QStringLiteral("db_connected"));
    RemoveStatusKey("db_err");

    db->GetOnlineUnits(units);
    // Values kept from the units of a closed tree go to the new units before the caller gets to
    // use them.
    HandOverCarriedValues(db, units);
    Log(db, QStringLiteral("Units : %d"), int(units.size()));
    for (size_t i = 0; i < units.size(); ++i) {
        // A null entry is logged and stays in the list; the loops below have to skip it as well.
        if (IOnlineUnit* unit = units[i]) {
            Log(db, QStringLiteral("Unit : %s(%d, %s)"), unit->GetName(), unit->GetUnitType(),
                unit->GetTypeTag());
            Log(db, QStringLiteral("Unit : %s NetId :%s"), unit->GetName(), unit->GetNetIdText());
        } else {
            Log(db, QStringLiteral("Unit : %d NULL Err"), int(i));
        }
    }
    {
        // The entries are filled with SetJsonMember because SetUnitMember would lock the same
        // mutex a second time. Holding it for the whole rebuild keeps readers from seeing a
        // half-filled table.
        UnitTableLock table;
        // Starts from an empty object, so units that are gone leave the table. Units of the same
        // name share one entry, where the values of the last one stay.
        table.Table() = Json::Value(Json::objectValue);
        for (IOnlineUnit* unit : units) {
            if (!unit)
                continue;
            Json::Value& entry = table.Table()[unit->GetName().toStdString()];
            SetJsonMember(entry, "net_id", unit->GetNetIdText());
            // The tray's remote desktop goes to the port the units dialog would use.
            SetJsonMember(entry, "rdp_port",
                          QString::number(g_UserGlobalSettings.GetRdpPortOf(unit->GetRdpPort())));
            SetJsonMember(entry, "name", unit->GetName());
            SetJsonMember(entry, "state", QStringLiteral("init"));
            SetJsonMember(entry, "last_download", QString());
        }
    }
    if (db->IsPartitioned()) {
        int mb = 0;
        db->GetPartitionSizeMB(mb);
        Log(db, QStringLiteral("DbThread : Part size : %d MB"), mb);
    }

    int enabled = 0, shrink = 0;
    double periodS = 0, longestS = 0;
    ReductionRuleSet rules;
    // Reached only in a full opening; a database that was ready or has been reconnected returns
    // earlier and leaves the worker's values as they are.
    db->GetReductionSettings(enabled, periodS, longestS, shrink, rules);
    // The settings come in seconds and are kept in milliseconds, cut to whole ones: 2.5 gives
    // 2500.
    g_Worker.ReducePeriodMs = int64_t(periodS * 1000);
    g_Worker.ReduceMaxTimeMs = int64_t(longestS * 1000);
    g_Worker.ReduceShrink = shrink ? 1 : 0;
    g_Worker.ReduceRules = rules;
    Log(db, QStringLiteral("DB : Export readableStatic - %d, %d"), 1, db->IsReadableStaticsEnabled());
    Log(db, QStringLiteral("DB : Reduce_Enabled - %d"), AnyReductionRuleEnabled(rules) ? 1 : 0);
    // Logged in seconds, unlike ReduceMaxTime below, which is in milliseconds: 60 seconds show
    // there as 60000.
    Log(db, QStringLiteral("DB : Reduce_Frequency - %d"), int(periodS));
    // The index picks the rule that the log text names: 0 and 1 are Stat, 2 and 3 are Dyn, short
    // before long.
    Log(db, QStringLiteral("DB : ReduceStatShort - %s"), ReductionRuleToText(rules.rules[0]));
    Log(db, QStringLiteral("DB : ReduceStatLong - %s"), ReductionRuleToText(rules.rules[1]));
    Log(db, QStringLiteral("DB : ReduceDynShort - %s"), ReductionRuleToText(rules.rules[2]));
    Log(db, QStringLiteral("DB : ReduceDynLong - %s"), ReductionRuleToText(rules.rules[3]));
    Log(db, QStringLiteral("DB : ReduceMaxTime - %d"), int(g_Worker.ReduceMaxTimeMs));
    Log(db, QStringLiteral("DB : ReduceShrinkAfterReduce - %d"), g_Worker.ReduceShrink);
    // --- cloud hub start ---
    if (IsCloudEnabled(db)) {
        Log(db, QStringLiteral("Cloud : enabled"));
        // Started last, when the database is open and locked and its units are read; no failure
        // exit follows that would have to stop it.
        db->StartCloudHub();
    } else {
        Log(db, QStringLiteral("Cloud : not enabled"));
    }
    // --- end cloud hub start ---
    return true;
}

// Filters the units anew at each call, also when the database was ready, because
// OpenAndLockDatabase refills the list each time. Dropped units stay in the database and show as
// "disabled" in the status.
bool ReadCollectableUnits(std::atomic<I_Db*>& dbRef, std::vector<IOnlineUnit*>& units) {
    if (!OpenAndLockDatabase(dbRef, units))
        return false;
    I_Db* db = dbRef.load();
    // Comes before the filter, so it gets the disabled units too.
    ShowStoredRdpPorts(db, units);
    std::vector<IOnlineUnit*> kept;
    kept.reserve(units.size());
    for (IOnlineUnit* unit : units) {
        // A null entry passes both tests and stays in the list, so the caller has to check for it.
        if (unit && !unit->IsEnabled()) {
            Log(db, QStringLiteral("Unit : %s NetId :%s is not enabled"), unit->GetName(),
                unit->GetNetIdText());
            SetUnitState(unit->GetName(), QStringLiteral("disabled"));
            continue;
        }
        std::vector<CDataCell*> cells;
        // Only a successful read that finds no cells drops the unit; when the read itself fails,
        // the unit is kept.
        if (unit && unit->GetAssignedCells(cells) && cells.empty()) {
            Log(db, QStringLiteral("Unit : %s NetId :%s not assigned data cells"), unit->GetName(),
                unit->GetNetIdText());
            SetUnitState(unit->GetName(), QStringLiteral("disabled"));
            continue;
        }
        kept.push_back(unit);
    }
    units.swap(kept);
    return true;
}
