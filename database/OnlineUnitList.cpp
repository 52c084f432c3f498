// The online unit list of a database: loading through the registered factory, look-ups and
// deletion marks.
#include "database/OnlineUnitList.h"

#include "core/FormatString.h"
#include "core/NumericUtils.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IDbError.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineStruct.h"
#include "database/SecretKeyTexts.h"
#include "database/schema/SchemaTables.h"

#include <algorithm>

namespace {

std::mutex g_FactoryLock;
OnlineUnitFactory g_Factory;

// A unit's threads use all of it, so they end before any part of it is destroyed. A unit that
// a worker still shares is destroyed by that worker, with its threads already stopped.
void StopAndRelease(std::vector<std::shared_ptr<IOnlineUnit>>& units) {
    for (std::shared_ptr<IOnlineUnit>& unit : units)
        if (unit)
            unit->StopThreads();
    units.clear();
}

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
    std::vector<std::shared_ptr<IOnlineUnit>> gone;
    {
        std::lock_guard lock(m_Lock);
        for (UnitListEntry& e : m_Entries)
            gone.push_back(std::move(e.unit));
        m_Entries.clear();
    }
    // Stopped and destroyed outside the lock: a unit waits for its own threads.
    StopAndRelease(gone);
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

bool COnlineUnitList::AddOrUpdateUnit(const QString& guid, const QString& name, int type,
                                      const QString& netId, int enable, int currentValuesAvailable,
                                      const QString& comment, int rdpPort, const QString& typeParams) {
    if (!m_pDb)
        return false;
    if (IOnlineUnit* unit = FindUnit(guid)) {
        unit->SetName(name);
        unit->SetEnabled(enable);
        unit->SetCurrentValuesAvailable(currentValuesAvailable);
        unit->SetComment(comment);
        unit->SetRdpPort(rdpPort);
        unit->SetTypeParams(typeParams);
        // A unit whose address changed connects anew; its type stays. The stored text is
        // compared: an empty NetId reads back as the name.
        const OnlineStruct* definition = unit->GetDefinition();
        if (!definition || definition->NetId != netId) {
            unit->SetNetId(netId);
            unit->Disconnect();
        }
        return true;
    }
    OnlineStruct definition;
    definition.GUID = guid.isEmpty() ? CreateGuidString() : guid;
    definition.Name = name;
    definition.Type = type;
    definition.NetId = netId;
    definition.Enable = enable;
    definition.Comment = comment;
    definition.RdpPort = rdpPort;
    definition.TypeParams = typeParams;
    definition.CurrentValuesAvailable = currentValuesAvailable;
    IOnlineUnit* unit = CreateUnit(definition.ToText(), m_pDb);
    if (!unit)
        return false;
    std::lock_guard lock(m_Lock);
    m_Entries.push_back({-1, std::shared_ptr<IOnlineUnit>(unit), 0});
    return true;
}

bool COnlineUnitList::SaveAll() {
    m_LastSaveFailure = SaveFailure::Failed;
    if (!m_pDb)
        return false;
    // Every wait of the save for another connection's lock is bounded and its reports go to the
    // log: the caller tells the user once. All of it is one transaction, begun here unless the
    // caller has one open: a save that fails part way leaves the stored units as they were.
    const InfoSaveBound bound(*m_pDb);
    const bool own = !m_pDb->IsInTransaction();
    bool result = !own || m_pDb->BeginWriteTransaction();
    // The database is called outside the lock; only this thread changes the entries.
    const std::vector<UnitListEntry> entries = GetEntries();
    std::vector<const IOnlineUnit*> removed;
    std::vector<std::pair<const IOnlineUnit*, int>> storedIds;
    for (size_t i = entries.size(); result && i-- > 0;) {
        const UnitListEntry& e = entries[i];
        if (!e.deleted)
            continue;
        if (e.storedId > 0 && !m_pDb->DeleteOnlineUnit(e.storedId))
            result = false;
        else
            removed.push_back(e.unit.get());
    }
    if (result) {
        // Each unit's password key is chosen on the texts as stored before this save wrote any of
        // them: the keys do not depend on the order of the units.
        const SecretKeyTexts atStart(*m_pDb);
        int32_t count = -1;
        // Without them nothing is written: a key would be chosen on texts not read. Only a table
        // without a row has no information text.
        result = atStart.unitsRead && (atStart.infoRead || (!m_pDb->LockWaitRanOut() &&
                                                            m_pDb->CountRows(Tbl_Info, count) && count == 0));
        for (const UnitListEntry& e : entries) {
            if (!result)
                break;
            if (e.deleted)
                continue;
            int id = e.storedId;
            if (!e.unit || !m_pDb->SaveOnlineUnit(id, e.unit->GetDefinitionXml()))
                result = false;
            else
                storedIds.emplace_back(e.unit.get(), id);
        }
    }
    if (own && result && !m_pDb->CommitTransaction())
        result = false;
    if (!result) {
        m_bNotSavedToTell = true;
        if (m_pDb->ConnectionWasLost()) {
            // The loss is told once: by this save's caller unless the user read of it already.
            m_LastSaveFailure = SaveFailure::Lost;
            m_bNotSavedToTell = m_pDb->ClaimLostNotice();
            m_LostClosedText = m_pDb->LostClosedText();
        } else if (m_pDb->LockWaitRanOut()) {
            m_LastSaveFailure = SaveFailure::Busy;
        }
        if (own && m_pDb->IsInTransaction())
            m_pDb->RollbackTransaction();
        // Nothing of the save is taken into the entries: a new unit stays unstored, a deletion
        // marked, and the next save tries them all again.
        if (IDbError* sink = m_pDb->GetErrorSink())
            sink->LogText(FormatString(u"%s: %s", m_pDb->GetName(), UnitsNotSavedText()));
        return false;
    }
    std::vector<std::shared_ptr<IOnlineUnit>> gone;
    {
        std::lock_guard lock(m_Lock);
        for (const auto& [unit, id] : storedIds)
            for (UnitListEntry& entry : m_Entries)
                if (entry.unit.get() == unit)
                    entry.storedId = id;
        for (const IOnlineUnit* unit : removed) {
            const auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                                         [unit](const UnitListEntry& e) { return e.unit.get() == unit; });
            if (it == m_Entries.end())
                continue;
            gone.push_back(std::move(it->unit));
            m_Entries.erase(it);
        }
    }
    StopAndRelease(gone);
    m_LastSaveFailure = SaveFailure::None;
    return true;
}

QString COnlineUnitList::UnitsNotSavedText() const {
    switch (m_LastSaveFailure) {
    case SaveFailure::Busy:
        return g_strT516InstrDlg.Msg_UnitsNotSavedBusy;
    case SaveFailure::Lost: {
        QString text = g_strT516InstrDlg.Msg_UnitsNotSavedLost;
        if (!m_LostClosedText.isEmpty())
            text += QStringLiteral("\n\n") + m_LostClosedText;
        return text;
    }
    default:
        return g_strT516InstrDlg.Msg_UnitsNotSaved;
    }
}

std::vector<std::unique_ptr<IOnlineUnit>> COnlineUnitList::CreateStoredUnitsOfType(int type) const {
    std::vector<std::unique_ptr<IOnlineUnit>> units;
    std::vector<OnlineUnitRec> records;
    if (!m_pDb || !m_pDb->ReadOnlineUnits(&records))
        return units;
    for (const OnlineUnitRec& rec : records) {
        std::unique_ptr<IOnlineUnit> unit(CreateUnit(rec.Params, m_pDb));
        if (!unit)
            break;
        if (unit->GetUnitType() == type)
            units.push_back(std::move(unit));
    }
    return units;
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
