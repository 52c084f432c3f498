// Severity levels, limit groups and limit levels of the SQLite back-end, with the list read and
// the insert-or-update that every catalogue table shares.
#include "core/FormatString.h"
#include "database/CatalogRowBindings.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "database/sqlite/DB_SQLiteRecordList.h"

#include <cstring>
#include <new>

// Stores and reads severities, limit groups and limit levels as plain rows. A save builds an
// INSERT, an UPDATE and one binding list, and InsertOrUpdate runs one of the two texts. The shared
// list requires the same column order in both, and the caller's id changes only after an insert
// that worked. A read hands a COUNT, a SELECT and a function that binds one record to
// ReadRecordList. Levels belong to a group through LimitGroupId and to a severity through
// AlertType, so the severity table also decides which levels are read and in what order.
bool DB_SQLite::InsertOrUpdate(bool insert, const QString& insertSql, const QString& updateSql,
                               const SqlBindingList& bindings, int32_t& id) {
    if (insert) {
        // The id is the one this insert made, even when another writer inserts meanwhile.
        int32_t newId = 0;
        if (ExecuteInsert(insertSql, bindings, newId) != 1)
            return false;
        id = newId;
        return true;
    }
    // An update that finds no row stored nothing.
    int64_t changed = 0;
    return ExecuteUpdate(updateSql, bindings, changed) == 1 && changed > 0;
}

// The vector gets its full size first because the rows are written straight into its memory, 4
// bytes apart, and is then cut to the number read. With a capacity of 100 and 37 rows it ends with
// 37 ids. A failure leaves it empty.
bool DB_SQLite::ReadIds(const QString& sql, uint64_t capacity, std::vector<int32_t>& ids,
                        const SqlBindingList* pParams) {
    ids.clear();
    try {
        ids.resize(size_t(capacity));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Goes in as the room available and comes back as the number of rows read.
    uint64_t read = capacity;
    // The address is taken after the resize, which may have moved the memory. The vector must not
    // grow until the query is done.
    const SqlBindingList bindings{{ids.data(), 4, COLTYPE_INT}};
    // With a null pParams the text is run as it stands; otherwise pParams supplies the values for
    // its placeholders.
    const bool ok = pParams ? QueryRowsWithParams(sql, *pParams, &read, 4, bindings)
                            : QueryRows(sql, &read, 4, nullptr, QString(), 0, 0, bindings);
    ids.resize(ok ? size_t(read) : 0);
    return ok;
}

// --- Severity levels ---

bool DB_SQLite::ReadSeverities() {
    // Held while m_Severities is cleared and refilled, so a thread under the same lock does not
    // meet a half-read list.
    std::lock_guard<std::recursive_mutex> guard(I_Db::m_Lock);
    m_Severities.clear();
    // The lowest severity comes first, the same order in which ReadLimitLevels returns the levels
    // of a group.
    return ReadRecordList<SeverityRec>(
        FormatString("SELECT COUNT(*) FROM %s;", Tbl_Severity.name),
        FormatString("SELECT ID, Name, Color, Severity FROM %s ORDER BY Severity ASC;", Tbl_Severity.name),
        [](SeverityRec& r) {
            return SqlBindingList{{&r.Id, 4, COLTYPE_INT},
                                  {&r.Name, 0, COLTYPE_TEXT},
                                  {&r.Color, 4, COLTYPE_INT},
                                  {&r.Severity, 4, COLTYPE_INT}};
        },
        m_Severities);
}

// Each entry is stored by its own statement, without a transaction opened here. False means that
// at least one was not stored, while the others may be in the table. New entries receive their ids
// in the caller's list.
bool DB_SQLite::SaveSeverities(std::vector<SeverityRec>& levels) {
    const QString insertSql =
        FormatString("INSERT INTO %s(Name, Color, Severity) VALUES(?,?,?);", Tbl_Severity.name);
    bool allStored = true;
    for (SeverityRec& level : levels) {
        const SqlBindingList bindings{{&level.Name, 0, COLTYPE_TEXT},
                                      {&level.Color, 4, COLTYPE_INT},
                                      {&level.Severity, 4, COLTYPE_INT}};
        // The id stands in the text, so the UPDATE has to be formed for each level, while one
        // INSERT text serves them all.
        const QString updateSql = FormatString("UPDATE %s SET Name=?, Color=?, Severity=? WHERE ID = %d;",
                                               Tbl_Severity.name, level.Id);
        // A failed entry is reported by the connection; the others are still stored.
        if (!InsertOrUpdate(level.Id < 1, insertSql, updateSql, bindings, level.Id))
            allStored = false;
    }
    return allStored;
}

bool DB_SQLite::DeleteSeverity(int id) {
    return ExecuteBound(FormatString("DELETE FROM %s WHERE Id = ?", Tbl_Severity.name),
                        {{&id, 4, COLTYPE_INT}}) == 1;
}

// --- Limit groups ---

bool DB_SQLite::ReadCellLimitGroups(int cellId, int groupType, std::vector<LimitGroupRec>& groups) {
    groups.clear();
    QString countSql;
    QString selectSql;
    // A groupType of 4 or more means no filter by type. With 2, for example, both texts get the
    // condition LimitGType = 2. Count and select must keep the same condition, or the counted
    // number would not match the rows.
    if (groupType >= 4) {
        countSql =
            FormatString("SELECT COUNT(*) FROM %s WHERE DataCellId = %d;", Tbl_LimitGroups.name, cellId);
        selectSql = FormatString("SELECT %hs FROM %s WHERE DataCellId = %d ORDER BY Id ASC;",
                                 kLimitGroupColumns, Tbl_LimitGroups.name, cellId);
    } else {
        countSql = FormatString("SELECT COUNT(*) FROM %s WHERE DataCellId = %d AND LimitGType = %d;",
                                Tbl_LimitGroups.name, cellId, groupType);
        selectSql =
            FormatString("SELECT %hs FROM %s WHERE DataCellId = %d AND LimitGType = %d ORDER BY Id ASC;",
                         kLimitGroupColumns, Tbl_LimitGroups.name, cellId, groupType);
    }
    const bool ok = ReadRecordList<LimitGroupRec>(
        countSql, selectSql, [](LimitGroupRec& g) { return LimitGroupBindings(g, true); }, groups);
    // Runs on whatever was read, also after a failed read. The result was kept before, so the
    // caller still learns of the failure.
    NormalizeLimitsValid(groups, 0);
    return ok;
}

bool DB_SQLite::ReadAllLimitGroups(std::vector<LimitGroupRec>& groups) {
    groups.clear();
    const bool ok = ReadRecordList<LimitGroupRec>(
        FormatString("SELECT COUNT(*) FROM %s;", Tbl_LimitGroups.name),
        FormatString("SELECT %hs FROM %s ORDER BY Id ASC;", kLimitGroupColumns, Tbl_LimitGroups.name),
        [](LimitGroupRec& g) { return LimitGroupBindings(g, true); }, groups);
    NormalizeLimitsValid(groups, 0);
    return ok;
}

// Binds 18 values without Id. The order of the columns in both texts must stay that of
// LimitGroupBindings, since the values are matched to the placeholders by position.
bool DB_SQLite::SaveLimitGroup(LimitGroupRec& g) {
    const QString insertSql = FormatString(
        "INSERT INTO %s(Name, BandId, StateId, UnitId, OneLastValId, LastValCnt, L3Val, L2Val, L1Val, H1Val, "
        "H2Val, H3Val, LimitsValid, ChangeType, DataCellId, LimitGType, DetectType, LimitDetectTp) VALUES(?, "
        "?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        Tbl_LimitGroups.name);
    const QString updateSql =
        FormatString("UPDATE %s SET Name = ?, BandId = ?, StateId = ?, UnitId = ?, OneLastValId = ?, "
                     "LastValCnt = ?, L3Val = "
                     "?, L2Val = ?, L1Val = ?, H1Val = ?, H2Val = ?, H3Val = ?, LimitsValid = ?, ChangeType "
                     "= ?, DataCellId = "
                     "?, LimitGType = ?, DetectType = ?, LimitDetectTp = ? WHERE ID = %d;",
                     Tbl_LimitGroups.name, g.Id);
    return InsertOrUpdate(g.Id <= 0, insertSql, updateSql, LimitGroupBindings(g, false), g.Id);
}

// The statement names only the group table. The level rows have their own DeleteAllLimitLevels.
bool DB_SQLite::DeleteAllLimitGroups() {
    return Execute(FormatString("DELETE FROM %s", Tbl_LimitGroups.name)) == 1;
}

bool DB_SQLite::DeleteLimitGroup(int id) {
    return Execute(FormatString("DELETE FROM %s WHERE Id = %d", Tbl_LimitGroups.name, id)) == 1;
}

// --- Limit levels ---

bool DB_SQLite::SaveLimitLevel(LimitLevelRec& level, int groupId) {
    // A group has to be stored before its levels. The check also applies to an update, although
    // that does not use groupId.
    if (groupId < 1)
        return false;
    // Only a negative Id is new here. An Id of 0 is sent as an update, unlike in SaveLimitGroup,
    // where it inserts.
    const bool insert = level.Id < 0;
    // A new level belongs to the group given; an update keeps the record's own group id.
    int32_t group = insert ? groupId : level.LimitGroupId;
    // With groupId 5 a new level is written with group 5, while a level with Id 9 and LimitGroupId
    // 3 stays in group 3. The list holds the address of the local group, which therefore has to
    // outlive the call below.
    const SqlBindingList bindings = LimitLevelBindings(level, &group, false);
    const QString insertSql =
        FormatString("INSERT INTO %s(LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, "
                     "L1ToH1, H1ToH2, H2ToH3, H3Up) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?);",
                     Tbl_LimitLevels.name);
    const QString updateSql = FormatString(
        "UPDATE %s SET LimitGroupId = ?, AlertType = ?, L3DownEnable = ?, L3ToL2 = ?, L2ToL1 = ?, "
        "L1ToH1 = ?, H1ToH2 = ?, H2ToH3 = ?, H3Up = ? WHERE Id = %d;",
        Tbl_LimitLevels.name, level.Id);
    return InsertOrUpdate(insert, insertSql, updateSql, bindings, level.Id);
}

// A group id below 1 belongs to a group not stored yet, so it has no levels: the list is empty and
// the result is true.
bool DB_SQLite::ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels) {
    levels.clear();
    if (groupId < 1)
        return true;
    // The join supplies the order by severity. It also leaves out a level whose AlertType has no
    // row in the severity table, though the COUNT includes that level.
    return ReadRecordList<LimitLevelRec>(
        FormatString("SELECT COUNT(*) FROM %s WHERE LimitGroupId = %d;", Tbl_LimitLevels.name, groupId),
        FormatString(
            "SELECT l.ID, l.LimitGroupId, l.AlertType, l.L3DownEnable, l.L3ToL2, l.L2ToL1, l.L1ToH1, "
            "l.H1ToH2, l.H2ToH3, l.H3Up FROM %s l INNER JOIN %s s ON l.AlertType = s.Id WHERE "
            "l.LimitGroupId = %d ORDER BY s.Severity ASC;",
            Tbl_LimitLevels.name, Tbl_Severity.name, groupId),
        [](LimitLevelRec& l) { return LimitLevelBindings(l, &l.LimitGroupId, true); }, levels);
}

bool DB_SQLite::DeleteAllLimitLevels() {
    return Execute(FormatString("DELETE FROM %s", Tbl_LimitLevels.name)) == 1;
}

bool DB_SQLite::DeleteLimitLevel(int id) {
    return Execute(FormatString("DELETE FROM %s WHERE Id = %d", Tbl_LimitLevels.name, id)) == 1;
}
