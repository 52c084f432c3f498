// The server back-end's catalogues: sensors, user failures, subtypes, routes, cell bands, tab
// templates, tree selections and filters, severities, limit groups and levels.
#include "core/XmlNode.h"
#include "database/CatalogRowBindings.h"
#include "database/DbTransaction.h"
#include "database/Route.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"
#include "database/server/ServerRowList.h"

#include <memory>

namespace {

// Builds the column list for InsertOrUpdateRow. Names and bindings are paired by position, so the
// n-th name here must belong to the n-th binding in the same call.
QStringList Columns(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

} // namespace

// Shared by the single-row deletes below. With Tbl_Sensors and id 5 it runs "DELETE FROM
// Tbl_Sensors WHERE ID = 5;". Rows in other tables that refer to the id are not touched; that is
// left to the caller, as in DeleteSensor.
bool DB_MsSql_2008::DeleteRowById(const QString& table, int id) {
    return Exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(table).arg(id));
}

// --- Sensors ---

bool DB_MsSql_2008::SaveSensor(SensorRec& s) {
    // ID is missing from the column list because the database assigns it, and the false passed to
    // SensorBindings goes with that. The id is given separately and decides between a new row and
    // an update.
    return InsertOrUpdateRow(Tbl_Sensors.name,
                             Columns({"Name", "Type", "Dimension", "K", "K2", "K3", "Q", "Q2", "Q3", "Unit",
                                      "Powering", "Input", "Settling", "JParams"}),
                             SensorBindings(s, false), s.Id);
}

bool DB_MsSql_2008::DeleteSensor(int id) {
    // Channel sensors left pointing at a deleted id would take the settings of the next new
    // sensor that gets it: the delete stands only together with their release.
    CDbTransaction transaction(this);
    // If the delete fails, the short-circuit skips the update, and both failures end in the same
    // rollback.
    if (!DeleteRowById(Tbl_Sensors.name, id) ||
        !Exec(QStringLiteral("UPDATE %1 SET SensorId = 0 WHERE SensorId = %2;")
                  .arg(Tbl_Tree_Sensors.name)
                  .arg(id))) {
        transaction.Rollback();
        return false;
    }
    // The result is that of the commit: two statements that ran but could not be committed count
    // as a failed delete.
    return transaction.Commit();
}

// --- User failures ---

bool DB_MsSql_2008::ReadUserFailures(std::vector<UserFailureRec>& list) {
    list.clear();
    // ReadList gets a source to count and a statement to run. Both have to describe the same rows.
    // ID as the second sort key keeps failures of equal name in a fixed order.
    return ReadList<UserFailureRec>(
        *this, Tbl_User_Failure.name,
        QStringLiteral("SELECT ID, Name, XmlInfo FROM %1 ORDER BY Name ASC, ID ASC;")
            .arg(Tbl_User_Failure.name),
        [](UserFailureRec& f) {
            // The bindings point into the record itself and follow the order of the SELECT. A
            // column added to one has to be added at the same place in the other.
            return SqlBindingList{
                {&f.Id, 4, COLTYPE_INT}, {&f.Name, 0, COLTYPE_TEXT}, {&f.XmlInfo, 0, COLTYPE_TEXT}};
        },
        list);
}

bool DB_MsSql_2008::SaveUserFailure(UserFailureRec& f) {
    return InsertOrUpdateRow(Tbl_User_Failure.name, Columns({"Name", "XmlInfo"}),
                             {{&f.Name, 0, COLTYPE_TEXT}, {&f.XmlInfo, 0, COLTYPE_TEXT}}, f.Id);
}

bool DB_MsSql_2008::DeleteUserFailure(int id) {
    // A failure that is not there is deleted.
    return DeleteRowById(Tbl_User_Failure.name, id);
}

// --- Subtypes ---

bool DB_MsSql_2008::DeleteSubType(int id) {
    return DeleteRowById(Tbl_SubTypes.name, id);
}

// The rows of that subtype id: 0 or 1 when the count took, else -1.
static int SubTypeRows(DB_MsSql_2008& db, int id) {
    int32_t count = 0;
    // CountOf takes the text that follows FROM, so the condition travels with the table name. A
    // failed count must stay apart from 0, since the callers treat 0 as success.
    if (!db.CountOf(QStringLiteral("%1 WHERE ID = %2").arg(Tbl_SubTypes.name).arg(id), count) || count > 1)
        return -1;
    return count;
}

// Succeeds without touching the text if no such subtype exists, so the caller should set a default
// beforehand. A failed count gives -1, which matches neither case and returns false.
bool DB_MsSql_2008::ReadSubTypeXmlParams(int id, QString* text) {
    if (!text)
        return false;
    const int rows = SubTypeRows(*this, id);
    return rows == 0 ||
           (rows == 1 &&
            Row(QStringLiteral("SELECT XmlParams FROM %1 WHERE ID = %2;").arg(Tbl_SubTypes.name).arg(id),
                {{text, 0, COLTYPE_TEXT}}));
}

bool DB_MsSql_2008::WriteSubTypeXmlParams(int id, const QString* text) {
    if (!text)
        return false;
    const int rows = SubTypeRows(*this, id);
    // A local copy, because InsertOrUpdateRow takes the id as a variable it can write to.
    int32_t rowId = id;
    // Only an existing row is updated. For an unknown id nothing is inserted and the result is
    // still true, as in the read. The const_cast is there because a binding holds a non-const
    // pointer.
    return rows == 0 ||
           (rows == 1 && InsertOrUpdateRow(Tbl_SubTypes.name, Columns({"XmlParams"}),
                                           {{const_cast<QString*>(text), 0, COLTYPE_TEXT}}, rowId));
}

// --- Routes ---

bool DB_MsSql_2008::SaveRoute(RouteRec& route) {
    // A zero-length list needs an address, or it would be stored as NULL.
    static const uint8_t noBytes = 0;
    // Limits the count to what the list really holds, so that the blob below does not reach past
    // its end. With CellCount 10 and 6 entries, 6 cells and 24 bytes are stored; a negative count
    // stores 0. The route's own CellCount is left as it was.
    int32_t cells = route.CellCount < 0 ? 0 : route.CellCount;
    if (size_t(cells) > route.CellList.size())
        cells = int32_t(route.CellList.size());
    void* list = cells > 0 ? static_cast<void*>(route.CellList.data()) : const_cast<uint8_t*>(&noBytes);
    if (route.Id == 0)
        return false; // no row has it, and only -1 asks for a new one
    return InsertOrUpdateRow(Tbl_Routes.name, Columns({"Name", "Guid", "CellCount", "CellList", "Params"}),
                             {{&route.Name, 0, COLTYPE_TEXT},
                              {&route.Guid, 0, COLTYPE_TEXT},
                              {&cells, 4, COLTYPE_INT},
                              {list, uint64_t(cells) * 4, COLTYPE_BLOB},
                              {&route.Params, 0, COLTYPE_TEXT}},
                             route.Id);
}

// Removes the row and leaves the route object alone. Null is reported as a failure.
bool DB_MsSql_2008::DeleteRoute(CRoute* route) {
    return route && DeleteRowById(Tbl_Routes.name, route->GetDbId());
}

// --- Cell bands ---

bool DB_MsSql_2008::ReadCellBands(int id, int isBranch, std::vector<CellBandRec>* bands) {
    if (!bands)
        return false;
    bands->clear();
    // One condition serves both the count and the SELECT. IsBranch has to be part of it, because a
    // branch and a cell can have the same id.
    const QString where = QStringLiteral(" WHERE CellId = %1 AND IsBranch = %2").arg(id).arg(isBranch);
    // A failed count is a failed read: the caller must not take the item for having no bands.
    return ReadList<CellBandRec>(
        *this, Tbl_CellBands.name + where,
        QStringLiteral("SELECT ID, CellId, Name, EvalType, FMin, FMax, UnitType, IsBranch "
                       "FROM %1%2 ORDER BY ID;")
            .arg(Tbl_CellBands.name, where),
        &CellBandBindings, *bands);
}

bool DB_MsSql_2008::DeleteCellBands(I_DB_TreeItem* item) {
    if (!item)
        return false;
    // The item's kind decides the flag: for a branch with id 12 the condition is "CellId = 12 AND
    // IsBranch = 1", so the bands of a cell 12 stay.
    return Exec(QStringLiteral("DELETE FROM %1 WHERE CellId = %2 AND IsBranch = %3;")
                    .arg(Tbl_CellBands.name)
                    .arg(item->GetId())
                    .arg(item->GetItemKind() == TREE_ITEM_BRANCH ? 1 : 0));
}

// --- Tab templates ---

bool DB_MsSql_2008::SaveTabTemplate(Protocol* tmpl) {
    if (!tmpl)
        return false;
    // Kept in a named variable because the binding below stores its address, which has to remain
    // valid until the statement has run.
    QString xml = tmpl->ToText();
    return InsertOrUpdateRow(Tbl_TabTempl.name, Columns({"Name", "Params"}),
                             {{&tmpl->m_Name, 0, COLTYPE_TEXT}, {&xml, 0, COLTYPE_TEXT}}, tmpl->m_Id);
}

bool DB_MsSql_2008::DeleteTabTemplate(Protocol* tmpl) {
    return tmpl && DeleteRowById(Tbl_TabTempl.name, tmpl->m_Id);
}

// --- Tree selections and filters ---

bool DB_MsSql_2008::ReadTreeSelections(std::vector<TreeSelection*>* list) {
    if (!list)
        return false;
    // Rows go to a local list first, so a failed read returns before the caller's list is touched.
    std::vector<IdTextsRow> rows;
    if (!ReadList<IdTextsRow>(*this, Tbl_TreeSel.name,
                              QStringLiteral("SELECT ID, Name, XmlData FROM %1 ORDER BY Name ASC, ID ASC;")
                                  .arg(Tbl_TreeSel.name),
                              &IdTextsBindings, rows))
        return false;
    // The conversion is given a way to save a selection, so this read can also write to the table.
    TakeTreeSelections(rows, *list, [this](TreeSelection* sel) { return SaveTreeSelection(sel); });
    return true;
}

bool DB_MsSql_2008::SaveTreeSelection(TreeSelection* sel) {
    // A selection without a name or without items is refused before anything is changed.
    if (!sel || sel->Name.isEmpty() || sel->Items.empty())
        return false;
    QString xml = TreeSelectionXml(*sel);
    // Brings the ids that stand for "not stored yet" to one value: -1 becomes 0, which asks for a
    // new row.
    if (sel->Id < 1)
        sel->Id = 0;
    return InsertOrUpdateRow(Tbl_TreeSel.name, Columns({"Name", "XmlData"}),
                             {{&sel->Name, 0, COLTYPE_TEXT}, {&xml, 0, COLTYPE_TEXT}}, sel->Id);
}

bool DB_MsSql_2008::DeleteTreeSelection(int id) {
    return DeleteRowById(Tbl_TreeSel.name, id);
}

// Reads in two steps: first the ids and names, then Params in a statement of its own for each
// filter, so 5 filters take 5 further statements. The caller's list is emptied at the start and
// filled only if all of them succeed; after a failure it is empty, not partly filled.
bool DB_MsSql_2008::ReadTreeFilters(std::vector<TreeFilterRec>& list) {
    list.clear();
    std::vector<TreeFilterRec> rows;
    if (!ReadList<TreeFilterRec>(
            *this, Tbl_TreeFilter.name,
            QStringLiteral("SELECT Id, Name FROM %1 ORDER BY Id;").arg(Tbl_TreeFilter.name),
            [](TreeFilterRec& f) {
                return SqlBindingList{{&f.Id, 4, COLTYPE_INT}, {&f.Name, 0, COLTYPE_TEXT}};
            },
            rows))
        return false;
    for (TreeFilterRec& f : rows) {
        // Binds the record's XML object as the target, so the stored text arrives parsed instead
        // of as a string.
        if (!Row(QStringLiteral("SELECT Params FROM %1 WHERE Id = %2;").arg(Tbl_TreeFilter.name).arg(f.Id),
                 {{f.Params.get(), 0, COLTYPE_XML}}))
            return false;
    }
    list = std::move(rows);
    return true;
}

bool DB_MsSql_2008::SaveTreeFilter(TreeFilterRec& f) {
    return InsertOrUpdateRow(Tbl_TreeFilter.name, Columns({"Name", "Params"}),
                             {{&f.Name, 0, COLTYPE_TEXT}, {f.Params.get(), 0, COLTYPE_XML}}, f.Id);
}

bool DB_MsSql_2008::DeleteTreeFilter(const TreeFilterRec& f) {
    // An id below 1 belongs to a filter that was never stored, so there is nothing to delete and
    // the call succeeds without a statement.
    return f.Id < 1 || DeleteRowById(Tbl_TreeFilter.name, f.Id);
}

// --- Severities, limit groups and levels ---

bool DB_MsSql_2008::DeleteSeverity(int id) {
    return DeleteRowById(Tbl_Severity.name, id);
}

bool DB_MsSql_2008::ReadCellLimitGroups(int cellId, int groupType, std::vector<LimitGroupRec>& groups) {
    groups.clear();
    // A group type of 4 or more means all types of the cell. With type 2 the condition also
    // contains "LimitGType = 2".
    const QString where =
        groupType >= 4
            ? QStringLiteral(" WHERE DataCellId = %1").arg(cellId)
            : QStringLiteral(" WHERE DataCellId = %1 AND LimitGType = %2").arg(cellId).arg(groupType);
    // The result is kept until after NormalizeLimitsValid, which therefore also runs over the
    // groups of a read that failed part way.
    const bool ok = ReadList<LimitGroupRec>(
        *this, Tbl_LimitGroups.name + where,
        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY Id ASC;")
            .arg(QString::fromLatin1(kLimitGroupColumns), Tbl_LimitGroups.name, where),
        [](LimitGroupRec& g) { return LimitGroupBindings(g, true); }, groups);
    NormalizeLimitsValid(groups, 0);
    return ok;
}

bool DB_MsSql_2008::ReadAllLimitGroups(std::vector<LimitGroupRec>& groups) {
    groups.clear();
    const bool ok = ReadList<LimitGroupRec>(
        *this, Tbl_LimitGroups.name,
        QStringLiteral("SELECT %1 FROM %2 ORDER BY Id ASC;")
            .arg(QString::fromLatin1(kLimitGroupColumns), Tbl_LimitGroups.name),
        [](LimitGroupRec& g) { return LimitGroupBindings(g, true); }, groups);
    NormalizeLimitsValid(groups, 0);
    return ok;
}

// The names follow the order of LimitGroupBindings, not that of the table definition; they must be
// changed together.
bool DB_MsSql_2008::SaveLimitGroup(LimitGroupRec& g) {
    return InsertOrUpdateRow(
        Tbl_LimitGroups.name,
        Columns({"Name", "BandId", "StateId", "UnitId", "OneLastValId", "LastValCnt", "L3Val", "L2Val",
                 "L1Val", "H1Val", "H2Val", "H3Val", "LimitsValid", "ChangeType", "DataCellId", "LimitGType",
                 "DetectType", "LimitDetectTp"}),
        LimitGroupBindings(g, false), g.Id);
}

// Empties the group table alone. The levels of those groups are in another table and have their
// own call, DeleteAllLimitLevels.
bool DB_MsSql_2008::DeleteAllLimitGroups() {
    return Exec(QStringLiteral("DELETE FROM %1;").arg(Tbl_LimitGroups.name));
}

bool DB_MsSql_2008::DeleteLimitGroup(int id) {
    return DeleteRowById(Tbl_LimitGroups.name, id);
}

// Refuses a groupId below 1 even for an update, although an update then stores the record's own
// group. A negative level id asks for a new row.
bool DB_MsSql_2008::SaveLimitLevel(LimitLevelRec& level, int groupId) {
    if (groupId < 1)
        return false;
    const bool insert = level.Id < 0;
    // A new level belongs to the group given; an update keeps the record's own group id.
    int32_t group = insert ? groupId : level.LimitGroupId;
    // Works on a copy of the id, so that a failed save leaves the record unchanged and a new level
    // can be saved again as new.
    int32_t id = insert ? 0 : level.Id;
    if (!insert && id == 0)
        return false; // no row has it
    if (!InsertOrUpdateRow(Tbl_LimitLevels.name,
                           Columns({"LimitGroupId", "AlertType", "L3DownEnable", "L3ToL2", "L2ToL1", "L1ToH1",
                                    "H1ToH2", "H2ToH3", "H3Up"}),
                           LimitLevelBindings(level, &group, false), id))
        return false;
    level.Id = id;
    return true;
}

// A group that is not stored yet has no levels: for an id below 1 the list is empty and the call
// succeeds.
bool DB_MsSql_2008::ReadLimitLevels(int groupId, std::vector<LimitLevelRec>& levels) {
    levels.clear();
    if (groupId < 1)
        return true;
    // The join is there for the sort: levels come by the rank of their severity, and by ID where
    // ranks are equal. Being an inner join, it leaves out a level whose AlertType matches no
    // severity row.
    return ReadList<LimitLevelRec>(
        *this, QStringLiteral("%1 WHERE LimitGroupId = %2").arg(Tbl_LimitLevels.name).arg(groupId),
        QStringLiteral(
            "SELECT l.ID, l.LimitGroupId, l.AlertType, l.L3DownEnable, l.L3ToL2, l.L2ToL1, l.L1ToH1, "
            "l.H1ToH2, l.H2ToH3, l.H3Up FROM %1 l INNER JOIN %2 s ON l.AlertType = s.Id WHERE "
            "l.LimitGroupId = %3 ORDER BY s.Severity ASC, l.ID ASC;")
            .arg(Tbl_LimitLevels.name, Tbl_Severity.name)
            .arg(groupId),
        [](LimitLevelRec& l) { return LimitLevelBindings(l, &l.LimitGroupId, true); }, levels);
}

bool DB_MsSql_2008::DeleteAllLimitLevels() {
    return Exec(QStringLiteral("DELETE FROM %1;").arg(Tbl_LimitLevels.name));
}

bool DB_MsSql_2008::DeleteLimitLevel(int id) {
    return DeleteRowById(Tbl_LimitLevels.name, id);
}
