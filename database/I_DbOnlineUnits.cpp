// The online units of a database: the unit list, and starting and stopping the units for live
// views.
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/cells/DataCell.h"

#include <exception>
#include <system_error>
#include <thread>

COnlineUnitList* I_Db::GetOnlineUnitManager() {
    std::lock_guard lock(m_OnlineUnitLock);
    if (!m_pOnlineUnits) {
        // A list read before the connection would stay empty until the database is closed.
        if (!IsConnected())
            return nullptr;
        m_pOnlineUnits = MakeOwned<COnlineUnitList>(this);
        m_pOnlineUnits->LoadUnits();
    }
    return m_pOnlineUnits.get();
}

void I_Db::GetOnlineUnits(std::vector<IOnlineUnit*>& units) {
    units.clear();
    if (COnlineUnitList* list = GetOnlineUnitManager())
        units = list->GetAllUnits();
}

bool I_Db::GetOnlineUnitName(const QString& guid, QString& name) {
    COnlineUnitList* list = GetOnlineUnitManager();
    return list && list->GetUnitName(guid, name);
}

IOnlineUnit* I_Db::FindOnlineUnit(const QString& guid) {
    COnlineUnitList* list = GetOnlineUnitManager();
    return list ? list->FindUnit(guid) : nullptr;
}

void I_Db::ReleaseOnlineUnitList(const std::shared_ptr<const void>& held) {
    OwnedPtr<COnlineUnitList> gone = NoOwned<COnlineUnitList>();
    {
        // The cloud client looks units up under the tree lock.
        auto treeLock = LockTree();
        std::lock_guard lock(m_OnlineUnitLock);
        gone.swap(m_pOnlineUnits);
    }
    // Each unit gets a share: those that only the list holds drop it with the list.
    if (gone && held)
        for (const std::shared_ptr<IOnlineUnit>& unit : gone->ShareAllUnits())
            unit->KeepWhileAlive(held);
}

void I_Db::ResetLiveBuffersOnce() {
    if (m_bUnitsStarted || m_bLiveSuspended)
        return;
    m_bUnitsStarted = true;
    std::vector<CDataCell*> cells;
    {
        auto treeLock = LockTree();
        CollectLoadedCells(cells);
        for (CDataCell* cell : cells)
            cell->ClearMeasureNowResult();
    }
    COnlineUnitList* list = GetOnlineUnitManager();
    if (!list)
        return;
    for (IOnlineUnit* unit : list->GetAllUnits()) {
        if (!unit->IsEnabled() || !unit->GetCurrentValuesAvailable())
            continue;
        try {
            unit->RestartCurrentValuesThread();
        } catch (const std::exception& e) {
            // A unit whose worker cannot start stays without one; the others still start.
            if (m_pErr)
                m_pErr->ReportFormat(QStringLiteral("%s: %s"), unit->GetName(),
                                     QString::fromLocal8Bit(e.what()));
        }
    }
}

void I_Db::StopOnlineUnitThreads() {
    if (!m_bUnitsStarted)
        return;
    std::vector<std::shared_ptr<IOnlineUnit>> units;
    {
        // Only a started database has a list; none is made here for the stop.
        std::lock_guard lock(m_OnlineUnitLock);
        if (m_pOnlineUnits)
            units = m_pOnlineUnits->ShareAllUnits();
    }
    // One thread a unit, so that slow units do not add up.
    std::vector<std::thread> stoppers;
    for (const std::shared_ptr<IOnlineUnit>& unit : units) {
        try {
            stoppers.emplace_back([unit] { unit->StopCurrentValuesThread(); });
        } catch (const std::system_error&) {
            unit->StopCurrentValuesThread();
        }
    }
    for (std::thread& t : stoppers)
        t.join();
    m_bUnitsStarted = false;
}
