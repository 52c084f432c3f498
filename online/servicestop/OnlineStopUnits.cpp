#include "online/servicestop/OnlineStopUnits.h"

#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "online/t516/T516Unit.h"

T516StopUnit::T516StopUnit(std::shared_ptr<IOnlineUnit> unit) : m_unit(std::move(unit)) {}

QString T516StopUnit::Name() const {
    return m_unit->GetName();
}

bool T516StopUnit::IsEnabled() const {
    return m_unit->IsEnabled() != 0;
}

bool T516StopUnit::ReadLockOwners(QString& computer, QString& database) {
    auto* unit = dynamic_cast<CT516_Unit*>(m_unit.get());
    if (!unit || m_unit->UpdateAndGetConnectionState() != OnlineConnectionState::Connected ||
        !unit->ReadLocks())
        return false;
    computer = unit->GetComputerLock();
    database = unit->GetDatabaseLock();
    return true;
}

bool T516StopUnit::RemoveDatabaseLock() {
    auto* unit = dynamic_cast<CT516_Unit*>(m_unit.get());
    return unit && unit->UnlockDatabase();
}

bool GetOnlineStopUnits(I_Db* db, std::vector<std::shared_ptr<IOnlineStopUnit>>& units) {
    units.clear();
    COnlineUnitList* list = db ? db->GetOnlineUnitManager() : nullptr;
    if (!list)
        return false;
    for (int type : {OnlineUnitType::T516, OnlineUnitType::T600}) {
        std::vector<IOnlineUnit*> found;
        list->GetUnits(&found, type);
        for (IOnlineUnit* unit : found)
            if (auto shared = list->ShareUnit(unit))
                units.push_back(std::make_shared<T516StopUnit>(std::move(shared)));
    }
    return true;
}
