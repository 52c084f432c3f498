// The online unit list of a database: loading through the registered factory, look-ups and
// deletion marks.
#include "database/OnlineUnitList.h"

#include "database/IOnlineUnit.h"
#include "database/I_Db.h"

namespace {

std::mutex g_FactoryLock;
OnlineUnitFactory g_Factory;

} // namespace

COnlineUnitList::~COnlineUnitList() {
    DeleteAllUnits();
}

void COnlineUnitList::SetUnitFactory(OnlineUnitFactory factory) {
    std::lock_guard lock(g_FactoryLock);
    g_Factory = std::move(factory);
}

IOnlineUnit* COnlineUnitList::CreateUnit(const QString& definitionXml, I_Db* db) {
    if (definitionXml.isEmpty() || !db)
        return nullptr;
    OnlineUnitFactory factory;
    {
        std::lock_guard lock(g_FactoryLock);
        factory = g_Factory;
    }
    return factory ? factory(definitionXml, db) : nullptr;
}

void COnlineUnitList::DeleteAllUnits() {
    std::vector<UnitListEntry> gone;
    {
        std::lock_guard lock(m_Lock);
        gone.swap(m_Entries);
    }
    // Destroyed outside the lock: a unit's destructor may wait for its own threads.
}

bool COnlineUnitList::LoadUnits() {
    DeleteAllUnits();
    if (!m_pDb)
        return false;
    std::vector<OnlineUnitRec> records;
    if (!m_pDb->ReadOnlineUnits(&records))
        return false;
    bool result = true;
    std::vector<UnitListEntry> loaded;
    for (const OnlineUnitRec& rec : records) {
        IOnlineUnit* unit = CreateUnit(rec.Params, m_pDb);
        if (!unit) {
            result = false;
            continue;
        }
        loaded.push_back({rec.Id, std::shared_ptr<IOnlineUnit>(unit), 0});
    }
    std::lock_guard lock(m_Lock);
    m_Entries = std::move(loaded);
    return result;
}

bool COnlineUnitList::MarkDeleted(const QString& guid) {
    std::lock_guard lock(m_Lock);
    bool found = false;
    for (UnitListEntry& e : m_Entries)
        if (e.unit && e.unit->GetGuid() == guid) {
            e.deleted = 1;
            found = true;
        }
    return found;
}

IOnlineUnit* COnlineUnitList::FindUnit(const QString& guid) const {
    std::lock_guard lock(m_Lock);
    for (const UnitListEntry& e : m_Entries)
        if (e.unit && e.unit->GetGuid() == guid)
            return e.unit.get();
    return nullptr;
}

IOnlineUnit* COnlineUnitList::FindUnitByName(const QString& name) const {
    std::lock_guard lock(m_Lock);
    for (const UnitListEntry& e : m_Entries)
        if (e.unit && e.unit->GetName() == name)
            return e.unit.get();
    return nullptr;
}

bool COnlineUnitList::GetUnitName(const QString& guid, QString& name) const {
    const IOnlineUnit* unit = FindUnit(guid);
    if (!unit)
        return false;
    name = unit->GetName();
    return true;
}

void COnlineUnitList::CollectLive(std::vector<IOnlineUnit*>& units, int type) const {
    std::lock_guard lock(m_Lock);
    for (const UnitListEntry& e : m_Entries)
        if (e.unit && !e.deleted && (type == 0 || e.unit->GetUnitType() == type))
            units.push_back(e.unit.get());
}

int COnlineUnitList::CountUnits(int type) const {
    std::vector<IOnlineUnit*> units;
    CollectLive(units, type);
    return int(units.size());
}

bool COnlineUnitList::GetUnits(std::vector<IOnlineUnit*>* units, int type) const {
    if (!units)
        return false;
    units->clear();
    CollectLive(*units, type);
    return true;
}

std::vector<IOnlineUnit*> COnlineUnitList::GetUnitsOfType(int type) const {
    std::vector<IOnlineUnit*> units;
    if (type >= 1 && type <= 9)
        CollectLive(units, type);
    return units;
}

std::vector<IOnlineUnit*> COnlineUnitList::GetAllUnits() const {
    std::vector<IOnlineUnit*> units;
    CollectLive(units, 0);
    return units;
}

bool COnlineUnitList::CollectAllUnits(std::vector<IOnlineUnit*>* units) const {
    return GetUnits(units, 0);
}

std::vector<std::shared_ptr<IOnlineUnit>> COnlineUnitList::ShareAllUnits() const {
    std::lock_guard lock(m_Lock);
    std::vector<std::shared_ptr<IOnlineUnit>> units;
    for (const UnitListEntry& e : m_Entries)
        if (e.unit)
            units.push_back(e.unit);
    return units;
}

std::shared_ptr<IOnlineUnit> COnlineUnitList::ShareUnit(const IOnlineUnit* unit) const {
    std::lock_guard lock(m_Lock);
    for (const UnitListEntry& e : m_Entries)
        if (unit && e.unit.get() == unit)
            return e.unit;
    return nullptr;
}

std::vector<COnlineUnitList::UnitListEntry> COnlineUnitList::GetEntries() const {
    std::lock_guard lock(m_Lock);
    return m_Entries;
}
