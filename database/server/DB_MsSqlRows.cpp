// The server back-end's rows: the tree and its cells, the catalogues read on opening, tree
// notes, static value blocks, readable values and online units.
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/XmlNode.h"
#include "database/CatalogRowBindings.h"
#include "database/DbHelpers.h"
#include "database/StatHeaderRows.h"
#include "database/TreeRowBindings.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"
#include "database/server/ServerRowList.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeNote.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Readable values go to the server in batches of this many rows a statement.
constexpr size_t kReadableBatch = 20000;
// The unit text of a readable row, in UTF-16 characters.
constexpr int kUnitChars = 64;

// The column order here is a contract with TreeRowBindings, which pairs each bound field with a
// column by position. A column added, dropped or moved in this text needs the same change there.
// The text ends without ORDER BY or WHERE, so ReadTree and ReadTreeItem can each append their own
// clause.
QString TreeSelect(const DB_MsSql_2008& db) {
    return QStringLiteral(
               "SELECT ID, Name, Parent, SortId, %1, Speed_Hz, Speed_Factor, Tacho_Factor, Stopped, "
               "IcoId, Labels, Bands, IgnrInhBands, %2, XmlParams, Modified FROM %3")
        .arg(db.Col(QStringLiteral("Type")), db.Col(QStringLiteral("Groups")), Tbl_Tree.name);
}

// Shares its column order with CellRowBindings in the same way, for ReadCells and ReadCell. The
// statement is left open at the end for their ORDER BY or WHERE.
QString CellSelect(const DB_MsSql_2008& db) {
    return QStringLiteral(
               "SELECT ID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, "
               "LastMeasured, IntervalType, %1, ToRoute, RouteEntry, MaxSeverityId, GraphView, Labels, "
               "Bands, Limits, IgnrInhBands, XmlParams FROM %2")
        .arg(db.Col(QStringLiteral("Interval")), Tbl_Cell.name);
}

// Swallows an XmlException, so one malformed text does not stop the loading of the rows after it.
// The caller gets no sign of the failure and goes on with the node as the parser left it.
void ReadNodeText(XML_Node& node, const QString& text) {
    try {
        node.FromText(text);
    } catch (const XmlException&) {
    }
}

} // namespace

// --- Tree and cells ---

bool DB_MsSql_2008::ReadTree(TreeItemRec*& rows, uint64_t& count, I_InfoWnd* progress, double from,
                             double to) {
    return ReadAll<TreeItemRec>(Tbl_Tree.name,
                                TreeSelect(*this) + QStringLiteral(" ORDER BY ID, SortId, Parent ASC;"),
                                &TreeRowBindings, rows, count, progress, from, to);
}

// Cells come back grouped by parent and, inside a parent, in SortId order, with ID deciding
// between equal SortIds, so the order is the same on repeated reads.
bool DB_MsSql_2008::ReadCells(CellRec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to) {
    // Has to stay ahead of the select: the rows read below then show the state after this call,
    // not before it.
    FinishListedDrops();
    return ReadAll<CellRec>(Tbl_Cell.name,
                            CellSelect(*this) + QStringLiteral(" ORDER BY Parent, SortId, ID ASC;"),
                            &CellRowBindings, rows, count, progress, from, to);
}

// Refreshes one branch from its stored row, found by the branch's own id. The branch is changed
// only after the row has been read, so on a null branch, a failed query or a missing row it keeps
// its present values.
bool DB_MsSql_2008::ReadTreeItem(CBranch* branch) {
    if (!branch)
        return false;
    TreeItemRec row;
    if (!Row(TreeSelect(*this) + QStringLiteral(" WHERE ID = %1;").arg(branch->GetId()),
             TreeRowBindings(row)))
        return false;
    branch->SetFromTreeRow(row);
    return true;
}

// The counterpart of ReadTreeItem for a cell: values are first read into a local record and handed
// to the cell only on success.
bool DB_MsSql_2008::ReadCell(CDataCell* cell) {
    if (!cell)
        return false;
    CellRec row;
    if (!Row(CellSelect(*this) + QStringLiteral(" WHERE ID = %1;").arg(cell->GetId()), CellRowBindings(row)))
        return false;
    cell->LoadFromDbRow(row);
    return true;
}

// Answers whether the tree holds rows, not how many. A missing table or a count of 0 gives false,
// a count of 1 or more gives true, and so does a failure of either query.
bool DB_MsSql_2008::CountTreeItems() {
    // As a count that fails: a table list not read is taken for a tree, so that no second root
    // is written over one that may be there.
    bool exists = false;
    if (!ReadTableExists(Tbl_Tree.name, exists))
        return true;
    if (!exists)
        return false;
    int32_t count = 0;
    if (!CountOf(Tbl_Tree.name, count))
        return true;
    return count > 0;
}

// Inserts or updates, decided by the item's id: -1 means not stored yet, another value names the
// row to update. Both paths share one column list and one binding list. The item gets its new id
// and Modified time only after the statement has succeeded, so a failed save leaves it as it was.
bool DB_MsSql_2008::InsertTreeItem(CBranch* item) {
    if (!item)
        return false;
    // The values are copied into locals because the bindings below hold addresses, not values.
    // These locals must therefore stay alive and in scope until the statement has run.
    int32_t parentId = ParentIdOf(item);
    double speed = StoredSpeed(item->GetSpeedHz());
    double speedFactor = item->GetPointSpeedFactor();
    double tachoFactor = item->GetTachoFactor();
    SQL_TIMESTAMP_STRUCT modified = GetLocalSqlTimestamp();
    QString name = item->GetName();
    int32_t sortId = item->GetSortId();
    int32_t type = item->GetType();
    int32_t icon = item->GetIconId();
    // The column stores the opposite of the model's flag: a running item is written as 0, one that
    // is not running as 1.
    int32_t stopped = item->IsRunning() ? 0 : 1;
    // Bands and groups are copies held for the length of this call. If the item has none, an empty
    // object takes their place, so the XML bindings below never carry a null pointer.
    std::unique_ptr<BandsXml> bands(item->GetBandsCopy());
    if (!bands)
        bands = std::make_unique<BandsXml>();
    QString ignored = item->GetIgnoredInheritedBands();
    std::unique_ptr<GroupsXml> groups = item->GetGroupsCopy();
    if (!groups)
        groups = std::make_unique<GroupsXml>();
    XmlTreeParams emptyParams;
    // Unlike bands and groups, the parameters are not copied: the pointer leads to the item's own
    // object, or to the local empty one if it has none.
    XmlTreeParams* params = item->GetParams() ? item->GetParams() : &emptyParams;
    // An item without a parent is the root. It is stored with Parent 0 and SortId 0, whatever
    // ParentIdOf and the item itself gave, and this applies to updates as well as inserts.
    const bool isRoot = item->GetParent() == nullptr;
    if (isRoot) {
        parentId = 0;
        sortId = 0;
    }
    // The entries stand in the same order as the names in columns below, and the two lists must be
    // changed together. A size of 0 is given for text and XML; fixed-size types give their byte
    // size.
    const SqlBindingList bindings{
        {&name, 0, COLTYPE_TEXT},          {&parentId, 4, COLTYPE_INT},
        {&sortId, 4, COLTYPE_INT},         {&type, 4, COLTYPE_INT},
        {&speed, 8, COLTYPE_DOUBLE},       {&speedFactor, 8, COLTYPE_DOUBLE},
        {&tachoFactor, 8, COLTYPE_DOUBLE}, {&stopped, 4, COLTYPE_INT},
        {&icon, 4, COLTYPE_INT},           {bands.get(), 0, COLTYPE_XML},
        {&ignored, 0, COLTYPE_TEXT},       {groups.get(), 0, COLTYPE_XML},
        {params, 0, COLTYPE_XML},          {&modified, sizeof modified, COLTYPE_DATETIME}};
    const QStringList columns{
        QStringLiteral("Name"),         QStringLiteral("Parent"),       QStringLiteral("SortId"),
        QStringLiteral("Type"),         QStringLiteral("Speed_Hz"),     QStringLiteral("Speed_Factor"),
        QStringLiteral("Tacho_Factor"), QStringLiteral("Stopped"),      QStringLiteral("IcoId"),
        QStringLiteral("Bands"),        QStringLiteral("IgnrInhBands"), QStringLiteral("Groups"),
        QStringLiteral("XmlParams"),    QStringLiteral("Modified")};
    // The SET list is built from the same column names as the insert, one placeholder per column,
    // so the shared bindings fit both statements.
    if (item->GetId() != -1) {
        int32_t id = item->GetId();
        QStringList sets;
        for (const QString& c : columns)
            sets << Col(c) + QStringLiteral("=?");
        SqlBindingList update = bindings;
        // The id fills the placeholder of the WHERE clause, which comes after those of the SET
        // list. With 14 columns the values take positions 0 to 13 and the id position 14; using
        // the list's size keeps this right when a column is added.
        update[int(columns.size())] = {&id, 4, COLTYPE_INT};
        // A row that is gone is no save.
        if (!ExecChanging(QStringLiteral("UPDATE %1 SET %2 WHERE ID=?;").arg(Tbl_Tree.name, sets.join(u',')),
                          update)) {
            ReportMessage(QStringLiteral("Error while saving tree item!"));
            return false;
        }
        item->SetModified(modified);
        return true;
    }
    // Only an insert is tested against the existing root. Saving the present root again has
    // already returned through the update path above.
    if (isRoot && m_pTreeRoot) {
        ReportMessage(QStringLiteral("Tree already has a root"));
        return false;
    }
    int32_t newId = -1;
    if (!InsertWithId(Tbl_Tree.name, columns, bindings, newId)) {
        ReportMessage(QStringLiteral("Failed to insert tree item!"));
        return false;
    }
    // The id is set before StoreInsertedBranchBearings runs, so that what is stored for the branch
    // can refer to its row.
    item->SetId(newId);
    // From here on the database object owns the root item, and the caller must not delete it. On
    // the failing returns above, ownership has not moved.
    if (isRoot)
        m_pTreeRoot.reset(item);
    // The channel sensors a copy brought are stored by the copy itself once it has its id.
    StoreInsertedBranchBearings(item);
    item->SetModified(modified);
    return true;
}

// Works like InsertTreeItem: id -1 inserts, another id updates. CellWriteRow gathers the cell's
// values and supplies the bindings, so the column list here must keep to the order of
// CellWriteRow::Bindings.
bool DB_MsSql_2008::InsertCell(CDataCell* cell) {
    if (!cell)
        return false;
    CellWriteRow row(cell);
    // A cell can only be written beneath a parent that has an id. No parent, or a parent id of 0,
    // ends the call before a statement is sent, for updates too.
    if (!cell->GetParent() || row.parentId == 0)
        return false;
    const QStringList columns{
        QStringLiteral("Name"),          QStringLiteral("Parent"),       QStringLiteral("DataType"),
        QStringLiteral("SortId"),        QStringLiteral("SubType"),      QStringLiteral("MeasConditions"),
        QStringLiteral("DbFlags"),       QStringLiteral("LastMeasured"), QStringLiteral("IntervalType"),
        QStringLiteral("Interval"),      QStringLiteral("ToRoute"),      QStringLiteral("RouteEntry"),
        QStringLiteral("MaxSeverityId"), QStringLiteral("Labels"),       QStringLiteral("Bands"),
        QStringLiteral("Limits"),        QStringLiteral("IgnrInhBands"), QStringLiteral("XmlParams"),
        QStringLiteral("Modified")};
    if (cell->GetId() != -1) {
        int32_t id = cell->GetId();
        QStringList sets;
        for (const QString& c : columns)
            sets << Col(c) + QStringLiteral("=?");
        SqlBindingList update = row.Bindings();
        // The 19 columns use positions 0 to 18, so the id for the WHERE clause goes to position
        // 19.
        update[int(columns.size())] = {&id, 4, COLTYPE_INT};
        if (!ExecChanging(QStringLiteral("UPDATE %1 SET %2 WHERE ID=?;").arg(Tbl_Cell.name, sets.join(u',')),
                          update)) {
            ReportMessage(QStringLiteral("Error while saving data cell!"));
            return false;
        }
        // The cell takes over the very time that was written to the row, converted to its own time
        // type, so object and row agree.
        cell->SetModified(SqlTimestampToSystemTime(row.modified));
        return true;
    }
    // A new cell starts without flags.
    row.dbFlags = 0;
    int32_t newId = -1;
    // The bindings are fetched anew here, after dbFlags was set to 0 above; fetched earlier, they
    // might still carry the cell's flags.
    if (!InsertWithId(Tbl_Cell.name, columns, row.Bindings(), newId)) {
        ReportMessage(QStringLiteral("Failed to insert cell!"));
        return false;
    }
    // The id comes first, then CreateCellDataTable, which is handed the cell and so finds the
    // stored id in it.
    cell->SetId(newId);
    CreateCellDataTable(*this, cell);
    cell->SetModified(SqlTimestampToSystemTime(row.modified));
    return true;
}

// --- Catalogues ---

bool DB_MsSql_2008::ReadSubTypes() {
    std::lock_guard<std::recursive_mutex> guard(I_Db::m_Lock);
    m_SubTypes.clear();
    return ReadList<SubTypeRec>(
        *this, Tbl_SubTypes.name,
        QStringLiteral("SELECT Id, Name, %1 FROM %2 ORDER BY Id;")
            .arg(Col(QStringLiteral("Data")), Tbl_SubTypes.name),
        [](SubTypeRec& r) {
            // Binding order follows the SELECT above. Data is read straight into the record's
            // fixed block, with kDataSize as the limit.
            return SqlBindingList{{&r.Id, 4, COLTYPE_INT},
                                  {&r.Name, 0, COLTYPE_TEXT},
                                  {r.Data, SubTypeRec::kDataSize, COLTYPE_BLOB}};
        },
        m_SubTypes);
}

// An id of -1 inserts and passes the new id back through the reference; another id updates that
// row. The block must hold at least SubTypeRec::kDataSize bytes, since that many are bound
// whatever the caller has allocated. The list filled by ReadSubTypes is not touched here.
bool DB_MsSql_2008::SaveSubType(int& id, const QString& name, const uint8_t* block2052) {
    if (!block2052)
        return false;
    QString text = name;
    // The cast is needed because a binding holds a non-const pointer; here the block serves only
    // as input to the statement.
    const SqlBindingList bindings{{&text, 0, COLTYPE_TEXT},
                                  {const_cast<uint8_t*>(block2052), SubTypeRec::kDataSize, COLTYPE_BLOB}};
    if (id == -1) {
        int32_t newId = 0;
        if (!InsertWithId(Tbl_SubTypes.name, {QStringLiteral("Name"), QStringLiteral("Data")}, bindings,
                          newId)) {
            ReportMessage(QStringLiteral("Err saving subtype"));
            return false;
        }
        id = newId;
        return true;
    }
    return ExecChanging(QStringLiteral("UPDATE %1 SET Name = ?, %2 = ? WHERE Id = %3;")
                            .arg(Tbl_SubTypes.name, Col("Data"))
                            .arg(id),
                        bindings);
}

// Follows the pattern of ReadSubTypes, with the list sorted by ascending Severity, not by id.
bool DB_MsSql_2008::ReadSeverities() {
    std::lock_guard<std::recursive_mutex> guard(I_Db::m_Lock);
    m_Severities.clear();
    return ReadList<SeverityRec>(
        *this, Tbl_Severity.name,
        QStringLiteral("SELECT ID, Name, Color, Severity FROM %1 ORDER BY Severity ASC;")
            .arg(Tbl_Severity.name),
        [](SeverityRec& r) {
            return SqlBindingList{{&r.Id, 4, COLTYPE_INT},
                                  {&r.Name, 0, COLTYPE_TEXT},
                                  {&r.Color, 4, COLTYPE_INT},
                                  {&r.Severity, 4, COLTYPE_INT}};
        },
        m_Severities);
}

// Goes on after a failed level, so one bad row does not keep the others from being stored; the
// result is true only if every level was. An empty list gives true.
bool DB_MsSql_2008::SaveSeverities(std::vector<SeverityRec>& levels) {
    bool allStored = true;
    for (SeverityRec& level : levels) {
        const SqlBindingList bindings{{&level.Name, 0, COLTYPE_TEXT},
                                      {&level.Color, 4, COLTYPE_INT},
                                      {&level.Severity, 4, COLTYPE_INT}};
        bool ok = false;
        // Ids below 1 count as new. The id is written back into the caller's record, so saving the
        // same vector again updates this row instead of inserting it twice.
        if (level.Id < 1) {
            int32_t newId = 0;
            ok = InsertWithId(Tbl_Severity.name,
                              {QStringLiteral("Name"), QStringLiteral("Color"), QStringLiteral("Severity")},
                              bindings, newId);
            if (ok)
                level.Id = newId;
        } else {
            ok = ExecChanging(QStringLiteral("UPDATE %1 SET Name=?, Color=?, Severity=? WHERE ID = %2;")
                                  .arg(Tbl_Severity.name)
                                  .arg(level.Id),
                              bindings);
        }
        allStored = allStored && ok;
    }
    return allStored;
}

// Reads in two steps: first the plain columns of all routes with the byte length of each cell
// list, then each list by itself into a buffer of the right size. On success the caller owns the
// array and frees it with delete[]. An empty table is a success with a null array and count 0; on
// failure the outputs are null and 0 as well.
bool DB_MsSql_2008::ReadRoutes(RouteRec*& routes, uint64_t& count) {
    struct RouteRow {
        int32_t Id = -1;
        QString Name;
        QString Guid;
        int32_t CellCount = 0;
        QString Params;
        int32_t ListBytes = 0;
    };
    routes = nullptr;
    count = 0;
    std::vector<RouteRow> rows;
    if (!ReadList<RouteRow>(
            *this, Tbl_Routes.name,
            QStringLiteral("SELECT ID, Name, Guid, CellCount, Params, %1(CellList) FROM %2 ORDER BY ID;")
                .arg(BlobLengthFunction(), Tbl_Routes.name),
            [](RouteRow& r) {
                return SqlBindingList{{&r.Id, 4, COLTYPE_INT},      {&r.Name, 0, COLTYPE_TEXT},
                                      {&r.Guid, 0, COLTYPE_TEXT},   {&r.CellCount, 4, COLTYPE_INT},
                                      {&r.Params, 0, COLTYPE_TEXT}, {&r.ListBytes, 4, COLTYPE_INT}};
            },
            rows))
        return false;
    if (rows.empty())
        return true;
    // The unique_ptr frees the records if a later query fails. Ownership passes to the caller only
    // at release, once the last list has been read.
    std::unique_ptr<RouteRec[]> array(new (std::nothrow) RouteRec[rows.size()]);
    if (!array)
        return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        RouteRow& row = rows[i];
        RouteRec& rec = array[i];
        rec.Id = row.Id;
        rec.Name = std::move(row.Name);
        rec.Guid = std::move(row.Guid);
        rec.Params = std::move(row.Params);
        // Entries are 4 bytes wide, and an incomplete one at the end is dropped: 14 bytes give 3
        // words.
        const int64_t words = row.ListBytes > 0 ? row.ListBytes / 4 : 0;
        // CellCount is believed only if the stored bytes can cover it. With 12 bytes there are 3
        // words: a CellCount of 2 takes 2, while 5 or -1 takes 3. The count actually taken is put
        // into the record, so CellCount and the size of CellList agree.
        const int64_t take = (row.CellCount >= 0 && row.CellCount <= words) ? row.CellCount : words;
        rec.CellList.resize(size_t(take));
        rec.CellCount = int32_t(take);
        // An empty list needs no query, and there would be no buffer to bind for it.
        if (take > 0 &&
            !Row(QStringLiteral("SELECT CellList FROM %1 WHERE ID = %2;").arg(Tbl_Routes.name).arg(rec.Id),
                 {{rec.CellList.data(), uint64_t(take) * 4, COLTYPE_BLOB}}))
            return false;
    }
    routes = array.release();
    count = rows.size();
    return true;
}

// SensorBindings supplies the fields, so the columns selected here must stay in its order.
bool DB_MsSql_2008::ReadSensors() {
    std::lock_guard<std::recursive_mutex> guard(I_Db::m_Lock);
    m_Sensors.clear();
    return ReadList<SensorRec>(
        *this, Tbl_Sensors.name,
        QStringLiteral(
            "SELECT Id, Name, %1, Dimension, K, K2, K3, Q, Q2, Q3, Unit, Powering, %2, Settling, JParams "
            "FROM %3 ORDER BY Id ASC;")
            .arg(Col(QStringLiteral("Type")), Col(QStringLiteral("Input")), Tbl_Sensors.name),
        [](SensorRec& s) { return SensorBindings(s, true); },
        m_Sensors);
}

// The old templates are cleared before the query, so a failed read leaves none of them behind. A
// template whose text does not parse is still added, with its id and name from the row.
bool DB_MsSql_2008::ReadTabTemplates() {
    struct Row3 {
        int32_t Id = 0;
        QString Name;
        QString Text;
    };
    ClearTabTemplates();
    std::vector<Row3> rows;
    if (!ReadList<Row3>(
            *this, Tbl_TabTempl.name,
            QStringLiteral("SELECT Id, Name, Params FROM %1 ORDER BY Id;").arg(Tbl_TabTempl.name),
            [](Row3& r) {
                return SqlBindingList{
                    {&r.Id, 4, COLTYPE_INT}, {&r.Name, 0, COLTYPE_TEXT}, {&r.Text, 0, COLTYPE_TEXT}};
            },
            rows))
        return false;
    for (const Row3& row : rows) {
        auto tmpl = std::make_shared<Protocol>();
        ReadNodeText(*tmpl, row.Text);
        // Name and id are set after the parsing, so the row's columns win over whatever the text
        // may have put there.
        tmpl->m_Name = row.Name;
        tmpl->m_Id = row.Id;
        m_TabTemplates.push_back(std::move(tmpl));
    }
    return true;
}

// --- Tree notes ---

bool DB_MsSql_2008::ReadTreeNotes(I_DB_TreeItem* item, std::vector<TreeNoteRec>& notes) {
    notes.clear();
    if (!item)
        return false;
    // The same filter goes into the table expression handed to ReadList and into the SELECT, so
    // both speak of the same rows.
    const QString where = QStringLiteral(" WHERE TreeId = %1").arg(item->GetId());
    std::vector<NoteRowRec> rows;
    if (!ReadList<NoteRowRec>(
            *this, Tbl_TreeNotes.name + where,
            QStringLiteral(
                "SELECT Id, TreeId, %1, %2, %3, Confirm, ConfirmTime, XmlData FROM %4%5 ORDER BY Id;")
                .arg(Col(QStringLiteral("Time")), Col(QStringLiteral("Text")), Col(QStringLiteral("Type")),
                     Tbl_TreeNotes.name, where),
            [](NoteRowRec& r) {
                return SqlBindingList{{&r.Id, 4, COLTYPE_INT},
                                      {&r.OwnerId, 4, COLTYPE_INT},
                                      {&r.Time, 16, COLTYPE_DATETIME},
                                      {&r.Text, 0, COLTYPE_TEXT},
                                      {&r.Type, 4, COLTYPE_INT},
                                      {&r.Confirm, 4, COLTYPE_INT},
                                      {&r.ConfirmTime, 16, COLTYPE_DATETIME},
                                      {&r.XmlData, 0, COLTYPE_TEXT}};
            },
            rows))
        return false;
    for (const NoteRowRec& row : rows) {
        TreeNoteRec note;
        // The record is initialised before the row is applied, so fields that the row does not set
        // have a defined start value.
        InitTreeNoteRecord(note);
        TreeNoteFromDbRow(note, &row);
        notes.push_back(std::move(note));
    }
    return true;
}

// Two modes: with a note id, that one note is deleted and the item is not looked at, so it may be
// null; without one, the notes of the item are deleted together.
bool DB_MsSql_2008::DeleteTreeNote(I_DB_TreeItem* item, const int* noteId) {
    if (noteId)
        return Exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(Tbl_TreeNotes.name).arg(*noteId));
    if (!item)
        return false;
    return Exec(
        QStringLiteral("DELETE FROM %1 WHERE TreeId = %2;").arg(Tbl_TreeNotes.name).arg(item->GetId()));
}

// TreeNoteWriteRow decides between insert and update and delivers bindings that serve both
// statements. The first six values are the same in both; the seventh placeholder is TreeId for the
// insert and the note's ID for the update.
bool DB_MsSql_2008::SaveTreeNote(I_DB_TreeItem* item, TreeNoteRec& note) {
    if (!item)
        return false;
    TreeNoteWriteRow row(item, note);
    int32_t itemId = row.itemId;
    const bool insert = row.insert;
    const SqlBindingList bindings = row.Bindings();
    bool ok = false;
    if (insert) {
        int32_t newId = 0;
        ok = InsertWithId(Tbl_TreeNotes.name,
                          {QStringLiteral("Time"), QStringLiteral("ConfirmTime"), QStringLiteral("Text"),
                           QStringLiteral("Type"), QStringLiteral("Confirm"), QStringLiteral("XmlData"),
                           QStringLiteral("TreeId")},
                          bindings, newId);
        if (ok)
            note.id = newId;
    } else {
        ok = ExecChanging(
            QStringLiteral(
                "UPDATE %1 SET %2=?, ConfirmTime=?, %3=?, %4=?, Confirm=?, XmlData=? WHERE ID = ?;")
                .arg(Tbl_TreeNotes.name, Col(QStringLiteral("Time")), Col(QStringLiteral("Text")),
                     Col(QStringLiteral("Type"))),
            bindings);
    }
    if (!ok)
        return false;
    // Saving a note also moves the Modified time of the tree row it belongs to. By now the note is
    // stored, so a failure here is only reported and the call still returns true.
    SQL_TIMESTAMP_STRUCT now = GetLocalSqlTimestamp();
    if (!ExecBound(QStringLiteral("UPDATE %1 SET Modified = ? WHERE ID = ?;").arg(Tbl_Tree.name),
                   {{&now, 16, COLTYPE_DATETIME}, {&itemId, 4, COLTYPE_INT}}))
        ReportMessage(QStringLiteral("Error while updating tree item!"));
    return true;
}

// --- Static value blocks ---

bool DB_MsSql_2008::ReadStatBlockHeaders(CDataCell* cell, StatBlockHeader*& headers, int& count) {
    headers = nullptr;
    count = 0;
    if (!cell)
        return false;
    const QString table = GetStatTableName(cell);
    const QString where =
        UsesSharedTables() ? QStringLiteral(" WHERE CellId = %1").arg(cell->GetId()) : QString();
    std::vector<StatBlockHeader> rows;
    if (!ReadList<StatBlockHeader>(
            *this, table + where,
            QStringLiteral(
                "SELECT Id, TimeFrom, TimeTo, %1, %2, CRC, Flags FROM %3%4 ORDER BY TimeTo ASC, Id ASC;")
                .arg(Col(QStringLiteral("Size")), Col(QStringLiteral("Count")), table, where),
            [](StatBlockHeader& h) { return StatHeaderColumns(h); }, rows))
        return false;
    return StatHeadersToArray(rows, headers, count);
}

// Only hdr.Id is needed on entry; the other header fields are overwritten from the row. On success
// the caller owns data and frees it with delete[], and hdr.Size is the number of bytes in it. On
// failure data is null and hdr.Size is 0.
bool DB_MsSql_2008::ReadStatBlock(CDataCell* cell, StatBlockHeader& hdr, uint8_t*& data) {
    data = nullptr;
    if (!cell) {
        hdr.Size = 0;
        return false;
    }
    const QString table = GetStatTableName(cell);
    // Asks the server for the real length of the blob beside the Size column, because the two can
    // differ. With Size 4096 and 1000 bytes stored, 1000 are read; with Size 500 and 1000 stored,
    // 500; a negative Size gives 0.
    int32_t stored = 0;
    if (!Row(QStringLiteral("SELECT TimeFrom, TimeTo, %1, %2, CRC, Flags, %3(%4) FROM %5 WHERE Id = %6;")
                 .arg(Col(QStringLiteral("Size")), Col(QStringLiteral("Count")), BlobLengthFunction(),
                      Col(QStringLiteral("Data")), table)
                 .arg(hdr.Id),
             {{&hdr.TimeFrom, sizeof hdr.TimeFrom, COLTYPE_DATETIME},
              {&hdr.TimeTo, sizeof hdr.TimeTo, COLTYPE_DATETIME},
              {&hdr.Size, 4, COLTYPE_INT},
              {&hdr.Count, 4, COLTYPE_INT},
              {&hdr.CRC, 4, COLTYPE_INT},
              {&hdr.Flags, 4, COLTYPE_INT},
              {&stored, 4, COLTYPE_INT}})) {
        hdr.Size = 0;
        return false;
    }
    // Only the stored bytes are handed on, at most Size of them.
    const int32_t n = std::max(0, std::min(hdr.Size, stored));
    // At least one byte is allocated, so an empty block still yields a non-null pointer, and null
    // remains the mark of a failure.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[n ? size_t(n) : 1]);
    if (!buffer) {
        hdr.Size = 0;
        return false;
    }
    if (n > 0 && !Row(QStringLiteral("SELECT %1 FROM %2 WHERE Id = %3;")
                          .arg(Col(QStringLiteral("Data")), table)
                          .arg(hdr.Id),
                      {{buffer.get(), uint64_t(n), COLTYPE_BLOB}})) {
        hdr.Size = 0;
        return false;
    }
    hdr.Size = n;
    data = buffer.release();
    return true;
}

// An hdr.Id below 1 inserts a new block, another id updates the existing one. The header is const,
// so the caller does not learn the new id from it.
bool DB_MsSql_2008::WriteStatBlock(CDataCell* cell, const StatBlockHeader& hdr, const uint8_t* data) {
    if (!cell)
        return false;
    const QString table = GetStatTableName(cell);
    SQL_TIMESTAMP_STRUCT from = hdr.TimeFrom;
    SQL_TIMESTAMP_STRUCT to = hdr.TimeTo;
    int32_t cellId = cell->GetId();
    int32_t size = hdr.Size;
    int32_t count = hdr.Count;
    int32_t crc = hdr.CRC;
    int32_t flags = hdr.Flags;
    int32_t id = hdr.Id;
    // The order is that of the columns list below. The blob length is held at 0 or above, because
    // a negative size turned into an unsigned length would become huge.
    const SqlBinding values[] = {{&from, sizeof from, COLTYPE_DATETIME},
                                 {&to, sizeof to, COLTYPE_DATETIME},
                                 {const_cast<uint8_t*>(data), uint64_t(std::max(size, 0)), COLTYPE_BLOB},
                                 {&size, 4, COLTYPE_INT},
                                 {&count, 4, COLTYPE_INT},
                                 {&crc, 4, COLTYPE_INT},
                                 {&flags, 4, COLTYPE_INT}};
    QStringList columns{QStringLiteral("TimeFrom"), QStringLiteral("TimeTo"), QStringLiteral("Data"),
                        QStringLiteral("Size"),     QStringLiteral("Count"),  QStringLiteral("CRC"),
                        QStringLiteral("Flags")};
    SqlBindingList bindings;
    // k counts the positions used. After the seven shared values it stands at 7, where the insert
    // into a shared table puts CellId and the update puts the id for its WHERE clause.
    int k = 0;
    for (const SqlBinding& b : values)
        bindings[k++] = b;
    bool stored = false;
    if (hdr.Id < 1) {
        if (UsesSharedTables()) {
            columns << QStringLiteral("CellId");
            bindings[k++] = {&cellId, 4, COLTYPE_INT};
        }
        // The block's id is not needed: the next read lists the blocks anew. The insert stays
        // prepared for the blocks that follow it.
        stored = SqlPutDataKept(ServerInsertSql(Dialect(), table, columns), bindings) == 1;
    } else {
        QStringList sets;
        for (const QString& c : columns)
            sets << Col(c) + QStringLiteral(" = ?");
        bindings[k++] = {&id, 4, COLTYPE_INT};
        // A block that another writer removed must not count as stored.
        stored = ExecChanging(
            QStringLiteral("UPDATE %1 SET %2 WHERE Id = ?;").arg(table, sets.join(QStringLiteral(", "))),
            bindings);
    }
    if (!stored)
        ReportMessage(QStringLiteral("Error stat: storing data (%d/%d)"), hdr.Id, hdr.Size);
    return stored;
}

bool DB_MsSql_2008::DeleteStatBlock(CDataCell* cell, const StatBlockHeader& hdr) {
    if (!cell)
        return false;
    if (!Exec(QStringLiteral("DELETE FROM %1 WHERE Id = %2;").arg(GetStatTableName(cell)).arg(hdr.Id))) {
        ReportMessage(QStringLiteral("Error stat: inserting data(delete) (%d)"), hdr.Id);
        return false;
    }
    return true;
}

// --- Readable values ---

bool DB_MsSql_2008::AppendReadableValues(CDataCell* cell, const std::vector<MeasValue>& values,
                                         I_InfoWnd* progress, double, double, int* count) {
    if (!cell)
        return false;
    // The text is cut to 63 characters, so a slot of 64 keeps at least one zero at its end.
    const QString unitText = UnitToText(cell->GetUnit()).left(kUnitChars - 1);
    const QString sql =
        QStringLiteral("INSERT INTO %1 (CellId, %2, Time_UTC, Unit, Value1, Value2, Speed, Severity) "
                       "VALUES (%3, ?, ?, ?, ?, ?, ?, ?);")
            .arg(Tbl_StaticData_Readable.name, Col(QStringLiteral("Time")))
            .arg(cell->GetId());
    const QString path = progress ? GetTreeItemPath(cell, false) : QString();
    std::vector<SQL_TIMESTAMP_STRUCT> times, utcs;
    std::vector<SQLLEN> utcLengths, unitLengths;
    std::vector<char16_t> units;
    std::vector<double> value1, value2, speeds;
    std::vector<int32_t> severities;
    // The list of column buffers is built anew on each flush, since the vectors may have moved
    // their storage while growing. The count is only added to, so the caller sets its start value.
    // Clearing the vectors afterwards keeps them in step for the next batch; with no rows waiting,
    // nothing is sent.
    const auto flush = [&]() {
        const size_t rows = times.size();
        if (rows == 0)
            return true;
        const int ok = SqlPutRows(
            sql,
            {{COLTYPE_DATETIME, times.data(), int32_t(sizeof(SQL_TIMESTAMP_STRUCT)), nullptr},
             {COLTYPE_DATETIME, utcs.data(), int32_t(sizeof(SQL_TIMESTAMP_STRUCT)), utcLengths.data()},
             {COLTYPE_TEXT, units.data(), int32_t(kUnitChars * 2), unitLengths.data()},
             {COLTYPE_DOUBLE, value1.data(), 8, nullptr},
             {COLTYPE_DOUBLE, value2.data(), 8, nullptr},
             {COLTYPE_DOUBLE, speeds.data(), 8, nullptr},
             {COLTYPE_INT, severities.data(), 4, nullptr}},
            rows);
        if (ok != 1)
            return false;
        if (count)
            *count += int(rows);
        times.clear();
        utcs.clear();
        utcLengths.clear();
        unitLengths.clear();
        units.clear();
        value1.clear();
        value2.clear();
        speeds.clear();
        severities.clear();
        return true;
    };
    const int total = int(values.size());
    for (int i = 0; i < total; ++i) {
        const MeasValue& v = values[size_t(i)];
        // Progress follows the position in the input, including values that are skipped below, so
        // it reaches the end even if few are usable.
        if (progress && i % 1000 == 0)
            progress->SetInfoText(FormatString("%s - %d/%d", path, i, total));
        double a = 0, b = 0;
        // A value without usable numbers is skipped before the first push_back, as the vectors
        // must always have equal lengths.
        if (!ReadableValueNumbers(v, a, b))
            continue;
        times.push_back(FileTimeToSqlTimestamp(v.time));
        const bool hasUtc = MeasValueHasUtcTime(v);
        utcs.push_back(FileTimeToSqlTimestamp(GetMeasValueUtcTime(v)));
        // A missing UTC time is marked by its length entry and stored as NULL. The time pushed
        // above is then only a filler that keeps the row positions aligned.
        utcLengths.push_back(hasUtc ? SQLLEN(sizeof(SQL_TIMESTAMP_STRUCT)) : SQLLEN(SQL_NULL_DATA));
        const size_t at = units.size();
        // Each row takes a slot of fixed width, 64 characters or 128 bytes, filled with zeros
        // first. Row 2, counting from 0, starts at character 128. The true length goes into
        // unitLengths in bytes, so the padding is not part of the text.
        units.resize(at + kUnitChars, 0);
        std::memcpy(units.data() + at, unitText.utf16(), size_t(unitText.size()) * 2);
        unitLengths.push_back(SQLLEN(unitText.size()) * 2);
        value1.push_back(a);
        value2.push_back(b);
        // Negative speeds, DBL_MAX, infinity and NaN are stored as 0; NaN fails both comparisons
        // and so ends in the same branch.
        speeds.push_back((v.speed >= 0 && v.speed < DBL_MAX) ? v.speed : 0.0);
        severities.push_back(v.severity);
        if (times.size() >= kReadableBatch && !flush())
            return false;
    }
    // Sends what is left below a full batch. With no usable values this does nothing and returns
    // true.
    return flush();
}

// On failure the caller's count keeps its old value.
bool DB_MsSql_2008::CountReadableValues(int& count) {
    int32_t n = 0;
    if (!CountOf(Tbl_StaticData_Readable.name, n))
        return false;
    count = n;
    return true;
}

// Empties the table for all cells, not just for one.
bool DB_MsSql_2008::ClearReadableValues() {
    return Exec(QStringLiteral("DELETE FROM %1;").arg(Tbl_StaticData_Readable.name));
}

// --- Online units ---

bool DB_MsSql_2008::ReadOnlineUnits(std::vector<OnlineUnitRec>* list) {
    if (!list)
        return false;
    list->clear();
    return ReadList<OnlineUnitRec>(
        *this, Tbl_OnlineUnits.name,
        QStringLiteral("SELECT Id, Params FROM %1 ORDER BY Id;").arg(Tbl_OnlineUnits.name),
        [](OnlineUnitRec& u) {
            return SqlBindingList{{&u.Id, 4, COLTYPE_INT}, {&u.Params, 0, COLTYPE_TEXT}};
        },
        *list);
}

// Ids of 0 or below insert, and the new id is passed back; on a failed insert id stays as it was,
// so the call can be repeated.
bool DB_MsSql_2008::SaveOnlineUnit(int& id, const QString& params) {
    QString text = params;
    if (id <= 0) {
        int32_t newId = 0;
        if (!InsertWithId(Tbl_OnlineUnits.name, {QStringLiteral("Params")}, {{&text, 0, COLTYPE_TEXT}},
                          newId))
            return false;
        id = newId;
        return true;
    }
    return ExecChanging(
        QStringLiteral("UPDATE %1 SET Params=? WHERE ID = %2;").arg(Tbl_OnlineUnits.name).arg(id),
        {{&text, 0, COLTYPE_TEXT}});
}

bool DB_MsSql_2008::DeleteOnlineUnit(int id) {
    // Ids below 1 belong to units not stored yet, in line with SaveOnlineUnit, so no statement is
    // sent for them.
    if (id < 1)
        return false;
    return Exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(Tbl_OnlineUnits.name).arg(id));
}
