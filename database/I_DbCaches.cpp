// The severity levels, catalogues and tree notes an open database keeps in memory. Online
// units and workers look values up on their own threads while the user interface stores and
// re-reads the same lists, so every operation here holds the catalogue lock.
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/tree/SensorSettings.h"

#include "core/StringUtils.h"
#include "platform/WinTime.h"

#include <algorithm>

namespace {

// Serves lookups from lists held in memory and passes stores and deletions on to calls such as
// SaveSensor and DeleteSeverity. Severity levels are loaded on demand by some of the lookups,
// while sensors and subtypes are searched as they stand. Tree notes are kept per item id after the
// first successful read, and later saves and deletions patch that entry. Methods here call each
// other with the catalogue lock already held, so the lock has to be re-entrant on one thread.
template <typename T, typename Pred> T* FindFirst(std::vector<T>& list, Pred pred) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

} // namespace

// --- Severity levels ---

std::vector<SeverityRec> I_Db::GetSeverityLevels() {
    auto lock = LockCatalogues();
    // An empty list means not loaded yet, so a catalogue without rows is read again on each call.
    if (m_Severities.empty())
        ReadSeverities();
    // The copy is made under the lock, so the caller can walk it without holding anything.
    return m_Severities;
}

const std::vector<SeverityRec>& I_Db::GetSeverityLevelList() {
    auto lock = LockCatalogues();
    if (m_Severities.empty())
        ReadSeverities();
    return m_Severities;
}

bool I_Db::FindSeverityLevel(int32_t id, SeverityRec& level) {
    auto lock = LockCatalogues();
    // Unlike GetSeverityLevels, a failed load ends the call here, and level keeps what the caller
    // had in it.
    if (m_Severities.empty() && !ReadSeverities())
        return false;
    const SeverityRec* found = FindFirst(m_Severities, [id](const SeverityRec& s) { return s.Id == id; });
    if (!found)
        return false;
    level = *found;
    return true;
}

bool I_Db::GetSeverityColor(int32_t id, int32_t& color) {
    auto lock = LockCatalogues();
    // Searches only what is already loaded: while the list is empty the answer is false and color
    // stays unchanged.
    const SeverityRec* found = FindFirst(m_Severities, [id](const SeverityRec& s) { return s.Id == id; });
    if (!found)
        return false;
    color = found->Color;
    return true;
}

bool I_Db::GetSeverityName(int32_t id, QString& name) {
    auto lock = LockCatalogues();
    const SeverityRec* found = FindFirst(m_Severities, [id](const SeverityRec& s) { return s.Id == id; });
    if (!found)
        return false;
    name = found->Name;
    return true;
}

void I_Db::GetSeverityColors(std::vector<int32_t>& colors) {
    // The loop runs over a copy, so the lock is not held while colors grows. New values are
    // appended and earlier contents of colors stay.
    for (const SeverityRec& s : GetSeverityLevels())
        colors.push_back(s.Color);
}

bool I_Db::GetLowestSeverityLevel(SeverityRec& level) {
    auto lock = LockCatalogues();
    if (m_Severities.empty())
        ReadSeverities();
    // The load may have failed or found no rows, and front() on an empty vector is undefined.
    if (m_Severities.empty())
        return false;
    const SeverityRec* lowest = &m_Severities.front();
    // The strict comparison keeps the first of equal records: with severities 3, 1, 1 the second
    // record is returned.
    for (const SeverityRec& s : m_Severities)
        if (s.Severity < lowest->Severity)
            lowest = &s;
    level = *lowest;
    return true;
}

bool I_Db::RemoveSeverity(int32_t id) {
    if (id < 0)
        return false;
    auto lock = LockCatalogues();
    if (!DeleteSeverity(id))
        return false;
    // Reached only after the deletion succeeded, so a failure leaves the list as it was. An id
    // missing from the list is still a success, as the list may not have been loaded.
    auto it = std::find_if(m_Severities.begin(), m_Severities.end(),
                           [id](const SeverityRec& s) { return s.Id == id; });
    if (it != m_Severities.end())
        m_Severities.erase(it);
    return true;
}

bool I_Db::StoreSeverities(std::vector<SeverityRec>& levels) {
    auto lock = LockCatalogues();
    if (!SaveSeverities(levels))
        return false;
    // The list is read back instead of being copied from levels. The result of this read does not
    // alter the answer, because the save has already succeeded.
    ReadSeverities();
    return true;
}

// --- Sensors ---

SensorRec* I_Db::FindSensor(int32_t id) {
    auto lock = LockCatalogues();
    // The pointer refers to an element of m_Sensors and holds only until the vector grows or loses
    // an element. FindSensorCopy gives a record that can be kept.
    return FindFirst(m_Sensors, [id](const SensorRec& s) { return s.Id == id; });
}

SensorRec* I_Db::FindSensorByName(const QString& name) {
    auto lock = LockCatalogues();
    return FindFirst(m_Sensors, [&name](const SensorRec& s) { return s.Name == name; });
}

SensorRec* I_Db::FindWirelessSensor(int32_t wirelessId) {
    auto lock = LockCatalogues();
    return FindFirst(m_Sensors, [wirelessId](const SensorRec& s) {
        // The type test comes first, so GetSensorWirelessId is asked only about records of type 1.
        // The cast makes both sides unsigned: a wirelessId of -1 is compared as 4294967295.
        return s.Type == 1 && GetSensorWirelessId(s) == uint32_t(wirelessId);
    });
}

bool I_Db::FindSensorCopy(int32_t id, SensorRec& out) {
    auto lock = LockCatalogues();
    // FindSensor takes the lock a second time. The outer hold keeps the element in place until it
    // has been copied.
    const SensorRec* found = FindSensor(id);
    if (!found)
        return false;
    out = *found;
    return true;
}

std::vector<SensorRec> I_Db::GetSensorsCopy() {
    auto lock = LockCatalogues();
    return m_Sensors;
}

bool I_Db::StoreSensor(SensorRec& sensor) {
    auto lock = LockCatalogues();
    // An id below 1 marks a sensor not stored yet. It joins the list only after SaveSensor
    // succeeds, and with whatever that call wrote into the record.
    if (sensor.Id < 1) {
        if (!SaveSensor(sensor))
            return false;
        m_Sensors.push_back(sensor);
        return true;
    }
    // The cached entry takes the new values even when the save fails.
    if (SensorRec* cached = FindSensor(sensor.Id))
        *cached = sensor;
    return SaveSensor(sensor);
}

bool I_Db::RemoveSensor(const SensorRec& sensor) {
    if (sensor.Id <= 0)
        return true;
    auto lock = LockCatalogues();
    const int32_t id = sensor.Id;
    if (!DeleteSensor(id))
        return false;
    auto it =
        std::find_if(m_Sensors.begin(), m_Sensors.end(), [id](const SensorRec& s) { return s.Id == id; });
    if (it != m_Sensors.end())
        m_Sensors.erase(it);
    return true;
}

// --- Subtypes ---

SubTypeRec* I_Db::FindSubType(int32_t id) {
    auto lock = LockCatalogues();
    return FindFirst(m_SubTypes, [id](const SubTypeRec& s) { return s.Id == id; });
}

SubTypeRec* I_Db::FindSubTypeByName(const QString& name) {
    auto lock = LockCatalogues();
    return FindFirst(m_SubTypes, [&name](const SubTypeRec& s) { return s.Name == name; });
}

bool I_Db::FindSubTypeCopy(int32_t id, SubTypeRec& out) {
    auto lock = LockCatalogues();
    const SubTypeRec* found = FindSubType(id);
    if (!found)
        return false;
    out = *found;
    return true;
}

std::vector<SubTypeRec> I_Db::GetSubTypesCopy() {
    auto lock = LockCatalogues();
    return m_SubTypes;
}

bool I_Db::RemoveSubType(int32_t id) {
    auto lock = LockCatalogues();
    auto it =
        std::find_if(m_SubTypes.begin(), m_SubTypes.end(), [id](const SubTypeRec& s) { return s.Id == id; });
    // A subtype missing from the list is refused without asking the database, whereas RemoveSensor
    // asks it first.
    if (it == m_SubTypes.end())
        return false;
    // An index outlives a reallocation of m_SubTypes during DeleteSubType, which an iterator would
    // not. The third element gives 2, and it must still be at that position afterwards.
    const size_t index = size_t(it - m_SubTypes.begin());
    if (!DeleteSubType(id))
        return false;
    m_SubTypes.erase(m_SubTypes.begin() + ptrdiff_t(index));
    return true;
}

// --- Tab templates ---

bool I_Db::StoreTabTemplate(Protocol* tmpl) {
    if (!tmpl)
        return false;
    // Taken before the save, which receives the object itself and may change m_Id.
    const bool isNew = tmpl->m_Id < 1;
    if (!SaveTabTemplate(tmpl))
        return false;
    // The list takes ownership of a new template; after a failed save it stays with the caller. A
    // known one must not be added again, since a second shared_ptr made from the same raw pointer
    // would destroy it twice.
    if (isNew)
        m_TabTemplates.emplace_back(tmpl);
    return true;
}

bool I_Db::RemoveTabTemplate(Protocol* tmpl) {
    if (!tmpl || !DeleteTabTemplate(tmpl))
        return false;
    // Matched by address, not by id. After true the caller must treat tmpl as gone; after false it
    // is untouched here.
    auto it = std::find_if(m_TabTemplates.begin(), m_TabTemplates.end(),
                           [tmpl](const std::shared_ptr<Protocol>& p) { return p.get() == tmpl; });
    if (it != m_TabTemplates.end())
        m_TabTemplates.erase(it); // the list's reference destroys it
    else
        delete tmpl;
    return true;
}

// --- User failures ---

bool I_Db::ReadUserFailuresSorted(std::vector<UserFailureRec>& out) {
    auto lock = LockCatalogues();
    m_UserFailures.clear();
    if (!ReadUserFailures(m_UserFailures))
        return false;
    m_bUserFailuresRead = true;
    // Names that compare equal may end up in any order, as std::sort is not stable. Sorting
    // precedes the copy, so the member and out agree.
    std::sort(m_UserFailures.begin(), m_UserFailures.end(),
              [](const UserFailureRec& a, const UserFailureRec& b) {
                  return CompareTextsForSort(a.Name, b.Name) < 0;
              });
    out = m_UserFailures;
    return true;
}

bool I_Db::StoreUserFailures(const std::vector<UserFailureRec>& records) {
    // A scope of its own, so that a caller's open transaction stays open.
    CDbTransaction transaction(this);
    bool allStored = true;
    for (const UserFailureRec& record : records) {
        // SaveUserFailure wants a record it can modify; what it writes there is dropped with the
        // copy.
        UserFailureRec copy = record;
        // One failure does not stop the rest: if the second of three fails, the other two are
        // still committed and the answer is false.
        if (!SaveUserFailure(copy))
            allStored = false;
    }
    // What the commit did not take is not stored.
    return transaction.Commit() && allStored;
}

bool I_Db::RemoveUserFailures(const std::vector<UserFailureRec>& records) {
    CDbTransaction transaction(this);
    bool allDeleted = true;
    for (const UserFailureRec& record : records)
        if (!DeleteUserFailure(record.Id))
            allDeleted = false;
    // Commit stands first in the condition so that it runs even when a deletion failed.
    return transaction.Commit() && allDeleted;
}

// --- Tree notes ---

bool I_Db::ReadTreeNotesCached(I_DB_TreeItem* item, std::vector<TreeNoteRec>& out) {
    out.clear();
    if (!item)
        return false;
    // Items never stored share the id -1: their notes are not kept under it.
    if (item->GetId() <= 0)
        return ReadTreeNotes(item, out);
    SYSTEMTIME now;
    // The time is taken before the read, so the entry is never stamped later than its rows were
    // fetched.
    platform::GetLocalTime(now);
    FILETIME nowFt{};
    platform::SystemTimeToFileTime(now, nowFt);
    auto lock = LockCatalogues();
    auto it = m_TreeNotes.find(item->GetId());
    if (it != m_TreeNotes.end()) {
        out = it->second.notes;
        return true;
    }
    // A failed read leaves no entry and the next call tries again. A successful read without notes
    // is kept, as the key alone counts as a hit.
    if (!ReadTreeNotes(item, out))
        return false;
    m_TreeNotes[item->GetId()] = TreeNotesEntry{double(platform::FileTimeToTicks(nowFt)), out};
    return true;
}

bool I_Db::SaveTreeNoteCached(I_DB_TreeItem* item, TreeNoteRec& note) {
    if (!item)
        return false;
    auto lock = LockCatalogues();
    if (!SaveTreeNote(item, note))
        return false;
    auto it = m_TreeNotes.find(item->GetId());
    // No entry is created here: one holding just this note would pass for the full list in
    // ReadTreeNotesCached.
    if (it == m_TreeNotes.end())
        return true;
    std::vector<TreeNoteRec>& notes = it->second.notes;
    // Compared after the save, so a changed id is already in note. A known id is replaced in
    // place, another is appended.
    if (TreeNoteRec* cached = FindFirst(notes, [&note](const TreeNoteRec& n) { return n.id == note.id; }))
        *cached = note;
    else
        notes.push_back(note);
    return true;
}

bool I_Db::DeleteTreeNoteCached(I_DB_TreeItem* item, const TreeNoteRec& note) {
    if (!item)
        return false;
    auto lock = LockCatalogues();
    const int noteId = note.id;
    if (!DeleteTreeNote(item, &noteId))
        return false;
    auto it = m_TreeNotes.find(item->GetId());
    // With nothing cached there is nothing to patch; the next read fetches the remaining notes.
    if (it == m_TreeNotes.end())
        return true;
    std::vector<TreeNoteRec>& notes = it->second.notes;
    auto found =
        std::find_if(notes.begin(), notes.end(), [noteId](const TreeNoteRec& n) { return n.id == noteId; });
    if (found != notes.end())
        notes.erase(found);
    return true;
}
