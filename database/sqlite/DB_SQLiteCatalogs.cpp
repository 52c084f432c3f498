// Sensors, user failures, subtypes, routes, cell bands, tab templates, online units, tree
// selections and tree filters of the SQLite back-end.
#include "core/FormatString.h"
#include "core/XmlNode.h"
#include "database/CatalogRowBindings.h"
#include "database/DbTransaction.h"
#include "database/DbXmlBlobs.h"
#include "database/Route.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "database/sqlite/DB_SQLiteRecordList.h"

#include <memory>
#include <new>

namespace {

// A zero-length blob needs an address, or it would be stored as NULL.
const uint8_t kNoBytes = 0;

// Parses a stored XML text into the node; a damaged text leaves what was read before the fault.
void ReadNodeText(XML_Node& node, const QString& text) {
    // Only XmlException is swallowed here. That lets ReadTabTemplates keep a template whose text
    // is damaged, with its name and id taken from the row.
    try {
        node.FromText(text);
    } catch (const XmlException&) {
    }
}

} // namespace

// A row that is already gone counts as deleted: with a count of 0 no DELETE is sent and the result
// is true. The table name is pasted into the SQL text as it stands, so it has to be a valid table
// name.
bool DB_SQLite::DeleteCountedRow(const QString& table, const int* id) {
    if (!id)
        return false;
    int32_t count = 0; // a failed count counts as none
    QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE Id = %d;", table, *id), {{&count, 4, COLTYPE_INT}});
    if (count == 0)
        return true;
    return Execute(FormatString("DELETE FROM %s WHERE Id = %d", table, *id)) == 1;
}

// --- Sensors ---

bool DB_SQLite::ReadSensors() {
    // The lock is held over both the clearing and the refilling of m_Sensors, so a thread that
    // takes the same lock cannot see a half-read list. The mutex is recursive, so a caller that
    // already holds it may call this.
    std::lock_guard<std::recursive_mutex> guard(I_Db::m_Lock);
    // The old list is gone from here on. A failed read does not bring it back.
    m_Sensors.clear();
    // The flag given to SensorBindings decides whether Id is bound. This SELECT has 15 columns
    // with Id first, while the statements in SaveSensor take 14 values without it. The column
    // order here and the order of the bindings must change together.
    return ReadRecordList<SensorRec>(
        FormatString("SELECT COUNT(*) FROM %s;", Tbl_Sensors.name),
        FormatString("SELECT Id, Name, Type, Dimension, K, K2, K3, Q, Q2, Q3, Unit, Powering, Input, "
                     "Settling, JParams FROM %s ORDER BY Id ASC;",
                     Tbl_Sensors.name),
        [](SensorRec& s) { return SensorBindings(s, true); }, m_Sensors);
}

// An Id of 0 or less marks a sensor that is not stored yet. After a successful insert s.Id holds
// the new id, so saving the same record again updates its row instead of adding a second one.
bool DB_SQLite::SaveSensor(SensorRec& s) {
    const QString insertSql =
        FormatString("INSERT INTO %s(Name, Type, Dimension, K, K2, K3, Q, Q2, Q3, Unit, Powering, Input, "
                     "Settling, JParams) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                     Tbl_Sensors.name);
    // Both texts are built on each call, but only one is run. They share one binding list, so the
    // columns must stand in the same order in the INSERT and in the UPDATE.
    const QString updateSql =
        FormatString("UPDATE %s SET Name = ?, Type = ?, Dimension = ?, K = ?, K2 = ?, K3 = ?, Q = ?, Q2 = ?, "
                     "Q3 = ?, Unit = ?, Powering = ?, Input = ?, Settling = ?, JParams = ? WHERE Id = %d;",
                     Tbl_Sensors.name, s.Id);
    return InsertOrUpdate(s.Id <= 0, insertSql, updateSql, SensorBindings(s, false), s.Id);
}

// Removes the sensor and sets SensorId to 0 in the channel rows that used it. Each failed step
// rolls back, so the sensor row is not lost while channels still name it.
bool DB_SQLite::DeleteSensor(int id) {
    // Channel sensors left pointing at a deleted id would take the settings of the next new
    // sensor that gets it: the delete stands only together with their release.
    CDbTransaction transaction(this);
    if (Execute(FormatString("DELETE FROM %s WHERE Id = %d", Tbl_Sensors.name, id)) != 1) {
        transaction.Rollback();
        return false;
    }
    // A failed count is an error here, unlike in DeleteCountedRow. Taken as 0 it would commit the
    // delete and leave the channels pointing at the removed id.
    int32_t users = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE SensorId = %d;", Tbl_Tree_Sensors.name, id),
                  {{&users, 4, COLTYPE_INT}})) {
        transaction.Rollback();
        return false;
    }
    // The UPDATE is sent only when some channel uses the sensor. Released channels get 0, a value
    // that SaveSensor treats as the id of an unsaved sensor.
    if (users != 0 && Execute(FormatString("UPDATE %s SET SensorId = 0 WHERE SensorId = %d;",
                                           Tbl_Tree_Sensors.name, id)) != 1) {
        transaction.Rollback();
        return false;
    }
    // The result is that of the commit, so true means that the delete and the release were stored
    // together.
    return transaction.Commit();
}

// --- User failures ---

bool DB_SQLite::ReadUserFailures(std::vector<UserFailureRec>& list) {
    return ReadRecordList<UserFailureRec>(
        FormatString("SELECT COUNT(*) FROM %s;", Tbl_User_Failure.name),
        FormatString("SELECT ID, Name, XmlInfo FROM %s ORDER BY Name ASC;", Tbl_User_Failure.name),
        [](UserFailureRec& f) {
            // The bindings must follow the column order of the SELECT. Integers are bound with
            // their 4 bytes, texts as the address of the QString with a size of 0.
            return SqlBindingList{
                {&f.Id, 4, COLTYPE_INT}, {&f.Name, 0, COLTYPE_TEXT}, {&f.XmlInfo, 0, COLTYPE_TEXT}};
        },
        list);
}

// f.Id is both the test for a new record and the place where the insert puts the new id. An update
// that finds no row gives false.
bool DB_SQLite::SaveUserFailure(UserFailureRec& f) {
    return InsertOrUpdate(
        f.Id <= 0, FormatString("INSERT INTO %s(Name, XmlInfo) VALUES(?, ?);", Tbl_User_Failure.name),
        FormatString("UPDATE %s SET Name = ?, XmlInfo = ? WHERE ID = %d;", Tbl_User_Failure.name, f.Id),
        {{&f.Name, 0, COLTYPE_TEXT}, {&f.XmlInfo, 0, COLTYPE_TEXT}}, f.Id);
}

// Deleting an id that has no row is a success, and no DELETE is sent for it.
bool DB_SQLite::DeleteUserFailure(int id) {
    int32_t count = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE ID = %d;", Tbl_User_Failure.name, id),
                  {{&count, 4, COLTYPE_INT}}) ||
        count == 0)
        return true;
    return Execute(FormatString("DELETE FROM %s WHERE ID = %d", Tbl_User_Failure.name, id)) == 1;
}

// --- Subtypes ---

bool DB_SQLite::ReadSubTypes() {
    // Taken before m_SubTypes is cleared, for the same reason as in ReadSensors: the list must not
    // be seen between clearing and refilling.
    std::lock_guard<std::recursive_mutex> guard(I_Db::m_Lock);
    m_SubTypes.clear();
    // Kept to tell an empty table from a read that lost its rows. 0 counted and 0 read is true, 5
    // counted and 0 read is false, and 5 counted with 4 read is still accepted.
    int32_t counted = 0;
    const bool ok = ReadRecordList<SubTypeRec>(
        FormatString("SELECT COUNT(*) FROM %s", Tbl_SubTypes.name),
        FormatString("SELECT Id, Name, Data FROM %s;", Tbl_SubTypes.name),
        [](SubTypeRec& r) {
            // Data is read as a block of exactly kDataSize bytes, the size that SaveSubType
            // writes. A change of that size affects both directions and the rows already stored.
            return SqlBindingList{{&r.Id, 4, COLTYPE_INT},
                                  {&r.Name, 0, COLTYPE_TEXT},
                                  {r.Data, SubTypeRec::kDataSize, COLTYPE_BLOB}};
        },
        m_SubTypes, &counted);
    // Counted rows that the select did not give: the table changed or the read went wrong.
    return ok && !(counted > 0 && m_SubTypes.empty());
}

bool DB_SQLite::DeleteSubType(int id) {
    return Execute(FormatString("DELETE FROM %s WHERE Id = %d", Tbl_SubTypes.name, id)) == 1;
}

// Only an id of -1 inserts. Any other value, 0 included, is sent as an UPDATE and gives false when
// no row has it. block2052 must point to at least kDataSize bytes, because that many are bound
// whatever the caller has.
bool DB_SQLite::SaveSubType(int& id, const QString& name, const uint8_t* block2052) {
    if (!block2052)
        return false;
    QString text = name;
    // The bindings take non-const pointers because the same type also receives results. Here both
    // values are only inputs of the statement, hence the copy of the name and the cast of the
    // block.
    const SqlBindingList bindings{{&text, 0, COLTYPE_TEXT},
                                  {const_cast<uint8_t*>(block2052), SubTypeRec::kDataSize, COLTYPE_BLOB}};
    if (id == -1) {
        int32_t newId = 0;
        if (ExecuteInsert(FormatString("INSERT INTO %s(Name, Data) VALUES(?,?);", Tbl_SubTypes.name),
                          bindings, newId) != 1) {
            ReportError(QStringLiteral("Err saving subtype"), -1);
            return false;
        }
        // The caller's id changes only after the insert has worked, so a failed save still carries
        // -1 and can be tried again as a new subtype.
        id = newId;
        return true;
    }
    // InsertOrUpdate wants an id that it could set. With insert false it writes nothing to it and
    // does not run the insert text, so a local copy and an empty string are enough.
    int32_t unused = id;
    return InsertOrUpdate(
        false, QString(),
        FormatString("UPDATE %s SET Name = ?, Data = ? WHERE Id = %d;", Tbl_SubTypes.name, id), bindings,
        unused);
}

// An id without a row returns true and leaves the text as it was, so the caller has to preset it
// to notice that nothing was read. False is kept for a null pointer, a failed query and an id
// found more than once.
bool DB_SQLite::ReadSubTypeXmlParams(int id, QString* text) {
    if (!text)
        return false;
    int32_t count = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE ID = %d;", Tbl_SubTypes.name, id),
                  {{&count, 4, COLTYPE_INT}}))
        return false;
    if (count == 0)
        return true;
    if (count != 1)
        return false;
    return QueryRow(FormatString("SELECT XmlParams FROM %s WHERE ID = %d;", Tbl_SubTypes.name, id),
                    {{text, 0, COLTYPE_TEXT}});
}

// The row is counted first, and an id without a row returns true with nothing written. A caller
// that needs the text stored must know that the subtype exists.
bool DB_SQLite::WriteSubTypeXmlParams(int id, const QString* text) {
    if (!text)
        return false;
    int32_t count = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE ID = %d;", Tbl_SubTypes.name, id),
                  {{&count, 4, COLTYPE_INT}}))
        return false;
    if (count == 0)
        return true;
    if (count != 1)
        return false;
    // If the row disappears between the count and the update, no row is changed and InsertOrUpdate
    // gives false.
    int32_t unused = id;
    return InsertOrUpdate(false, QString(),
                          FormatString("UPDATE %s SET XmlParams=? WHERE ID = %d;", Tbl_SubTypes.name, id),
                          {{const_cast<QString*>(text), 0, COLTYPE_TEXT}}, unused);
}

// --- Routes ---

namespace {

// A route row with the byte length of its stored cell list.
struct RouteRow {
    // The default is the value that SaveRoute takes for a route not stored yet.
    int32_t Id = -1;
    QString Name;
    QString Guid;
    // The count as the row states it. It can disagree with the blob, and ReadRoutes settles which
    // of the two is used.
    int32_t CellCount = 0;
    QString Params;
    // Each cell id takes 4 bytes, so a value of 12 means three ids.
    int32_t ListBytes = 0;
};

} // namespace

// Works in two passes: first all rows with the byte length of their cell list, then one query per
// route into a buffer of fitting size. On success with rows the caller owns the array, which comes
// from new[] and needs delete[]. For an empty table only count is set to 0 and routes keeps its
// old value, so count has to be looked at first.
bool DB_SQLite::ReadRoutes(RouteRec*& routes, uint64_t& count) {
    std::vector<RouteRow> rows;
    int32_t counted = 0;
    if (!ReadRecordList<RouteRow>(
            FormatString("SELECT COUNT(*) FROM %s;", Tbl_Routes.name),
            FormatString("SELECT ID, Name, Guid, CellCount, Params, length(CellList) FROM %s;",
                         Tbl_Routes.name),
            [](RouteRow& r) {
                return SqlBindingList{{&r.Id, 4, COLTYPE_INT},      {&r.Name, 0, COLTYPE_TEXT},
                                      {&r.Guid, 0, COLTYPE_TEXT},   {&r.CellCount, 4, COLTYPE_INT},
                                      {&r.Params, 0, COLTYPE_TEXT}, {&r.ListBytes, 4, COLTYPE_INT}};
            },
            rows, &counted)) {
        // The outputs are reset only when rows had been counted. Otherwise they still hold what
        // the caller passed in.
        if (counted > 0) {
            routes = nullptr;
            count = 0;
        }
        return false;
    }
    if (counted < 1) {
        count = 0;
        return true;
    }
    // At least one element is allocated, so routes is not null even when rows were counted but
    // none came back; count is then 0. The nothrow form turns a lack of memory for the array into
    // a null pointer, and the unique_ptr frees the array on each early return.
    std::unique_ptr<RouteRec[]> array(new (std::nothrow) RouteRec[rows.empty() ? 1 : rows.size()]);
    auto fail = [&]() {
        routes = nullptr;
        count = 0;
        return false;
    };
    if (!array)
        return fail();
    for (size_t i = 0; i < rows.size(); ++i) {
        RouteRow& row = rows[i];
        RouteRec& rec = array[i];
        // The texts are moved out of the row, so rows must not be used for them after this loop.
        rec.Id = row.Id;
        rec.Name = std::move(row.Name);
        rec.Guid = std::move(row.Guid);
        rec.Params = std::move(row.Params);
        // The stored count is taken only when the blob holds that many ids.
        const int64_t words = row.ListBytes > 0 ? row.ListBytes / 4 : 0;
        // With 12 bytes in the blob words is 3. A stored count of 2 takes 2 ids, while a stored
        // count of 5 or of -1 takes 3. Spare bytes are dropped: 14 bytes also give 3.
        const int64_t take = (row.CellCount >= 0 && row.CellCount <= words) ? row.CellCount : words;
        // The resize reports a lack of memory by an exception, which is turned into the same
        // failure result as for the array.
        try {
            rec.CellList.resize(size_t(take));
        } catch (const std::bad_alloc&) {
            return fail();
        }
        rec.CellCount = int32_t(take);
        // An empty list needs no query. For the others the size bound is exactly that of the
        // vector.
        if (take > 0 &&
            !QueryRow(FormatString("SELECT CellList FROM %s WHERE ID = %d;", Tbl_Routes.name, rec.Id),
                      {{rec.CellList.data(), uint64_t(take) * 4, COLTYPE_BLOB}}))
            return fail();
    }
    // Ownership passes to the caller only here, after the last list was read. A failure halfway
    // therefore frees all routes and gives none.
    routes = array.release();
    count = rows.size();
    return true;
}

// Removes only the stored row. The route object stays with the caller and keeps its id.
bool DB_SQLite::DeleteRoute(CRoute* route) {
    if (!route)
        return false;
    return Execute(FormatString("DELETE FROM %s WHERE ID = %d;", Tbl_Routes.name, route->GetDbId())) == 1;
}

bool DB_SQLite::SaveRoute(RouteRec& route) {
    // Never more ids than the list holds.
    int32_t cells = route.CellCount < 0 ? 0 : route.CellCount;
    // A CellCount of 10 with 4 ids in the list stores 4. The corrected number goes into the row
    // only; route.CellCount keeps its value.
    if (size_t(cells) > route.CellList.size())
        cells = int32_t(route.CellList.size());
    // An empty vector may give a null data pointer, so kNoBytes lends its address and CellList
    // becomes a blob of length 0.
    void* list = cells > 0 ? static_cast<void*>(route.CellList.data()) : const_cast<uint8_t*>(&kNoBytes);
    const SqlBindingList bindings{{&route.Name, 0, COLTYPE_TEXT},
                                  {&route.Guid, 0, COLTYPE_TEXT},
                                  {&cells, 4, COLTYPE_INT},
                                  {list, uint64_t(cells) * 4, COLTYPE_BLOB},
                                  {&route.Params, 0, COLTYPE_TEXT}};
    // Only -1 means a new route here, while sensors and user failures take each id below 1 as new.
    return InsertOrUpdate(
        route.Id == -1,
        FormatString("INSERT INTO %s(Name, Guid, CellCount, CellList, Params) VALUES(?,?,?,?,?);",
                     Tbl_Routes.name),
        FormatString("UPDATE %s SET Name =?, Guid =?,CellCount=?, CellList=?, Params=? WHERE Id = %d;",
                     Tbl_Routes.name, route.Id),
        bindings, route.Id);
}

// --- Cell bands ---

bool DB_SQLite::ReadCellBands(int id, int isBranch, std::vector<CellBandRec>* bands) {
    // CellId and IsBranch together name the owner of a band: cell 12 and branch 12 have separate
    // bands, so both values are needed in the count and in the select.
    if (!bands)
        return false;
    bands->clear();
    // A failed count is a failed read: the caller must not take the item for having no bands.
    return ReadRecordList<CellBandRec>(
        FormatString("SELECT COUNT(*) FROM %s WHERE CellId = %d AND IsBranch = %d;", Tbl_CellBands.name, id,
                     isBranch),
        FormatString(
            "SELECT ID, CellId, Name, EvalType, FMin, FMax, UnitType, IsBranch FROM %s WHERE CellId = "
            "%d AND IsBranch = %d;",
            Tbl_CellBands.name, id, isBranch),
        &CellBandBindings, *bands);
}

// Looks the bands up by their owner and then deletes them one by one by their own Id. Each item
// kind other than TREE_ITEM_BRANCH is looked up as a cell.
bool DB_SQLite::DeleteCellBands(I_DB_TreeItem* item) {
    if (!item)
        return false;
    std::vector<CellBandRec> bands;
    if (!ReadCellBands(item->GetId(), item->GetItemKind() == TREE_ITEM_BRANCH ? 1 : 0, &bands))
        return false;
    for (const CellBandRec& b : bands)
        Execute(FormatString("DELETE FROM %s WHERE Id = %d AND IsBranch = %d;", Tbl_CellBands.name, b.Id,
                             b.IsBranch));
    return true;
}

// --- Tab templates ---

bool DB_SQLite::ReadTabTemplates() {
    // The old templates are dropped before the query, so a failed read leaves none of them.
    ClearTabTemplates();
    std::vector<IdTextsRow> rows;
    if (!ReadRecordList<IdTextsRow>(FormatString("SELECT COUNT(*) FROM %s;", Tbl_TabTempl.name),
                                    FormatString("SELECT Id, Name, Params FROM %s;", Tbl_TabTempl.name),
                                    IdTextsBindings, rows))
        return false;
    for (const IdTextsRow& row : rows) {
        auto tmpl = std::make_shared<Protocol>();
        ReadNodeText(*tmpl, row.Text);
        // Name and id are set after the parsing, so the row's columns win over anything the XML
        // text put into these fields.
        tmpl->m_Name = row.Name;
        tmpl->m_Id = row.Id;
        m_TabTemplates.push_back(std::move(tmpl));
    }
    return true;
}

bool DB_SQLite::SaveTabTemplate(Protocol* tmpl) {
    if (!tmpl)
        return false;
    // The binding holds the address of this text, so it has to live until InsertOrUpdate has
    // returned.
    QString xml = tmpl->ToText();
    return InsertOrUpdate(
        tmpl->m_Id <= 0, FormatString("INSERT INTO %s(Name, Params) VALUES(?,?);", Tbl_TabTempl.name),
        FormatString("UPDATE %s SET Name = ?, Params = ? WHERE Id = %d;", Tbl_TabTempl.name, tmpl->m_Id),
        {{&tmpl->m_Name, 0, COLTYPE_TEXT}, {&xml, 0, COLTYPE_TEXT}}, tmpl->m_Id);
}

// m_TabTemplates is not changed here. A template in that list stays there until the list is
// cleared or read again.
bool DB_SQLite::DeleteTabTemplate(Protocol* tmpl) {
    if (!tmpl)
        return false;
    return Execute(FormatString("DELETE FROM %s WHERE Id = %d ", Tbl_TabTempl.name, tmpl->m_Id)) == 1;
}

// --- Online units ---

bool DB_SQLite::ReadOnlineUnits(std::vector<OnlineUnitRec>* list) {
    if (!list)
        return false;
    list->clear();
    return ReadRecordList<OnlineUnitRec>(
        FormatString("SELECT COUNT(*) FROM %s;", Tbl_OnlineUnits.name),
        FormatString("SELECT Id, Params FROM %s;", Tbl_OnlineUnits.name),
        [](OnlineUnitRec& u) {
            return SqlBindingList{{&u.Id, 4, COLTYPE_INT}, {&u.Params, 0, COLTYPE_TEXT}};
        },
        *list);
}

// id goes in and out: 0 or less inserts and receives the new id, a positive one is updated and
// stays as it is.
bool DB_SQLite::SaveOnlineUnit(int& id, const QString& params) {
    QString text = params;
    return InsertOrUpdate(id <= 0, FormatString("INSERT INTO %s(Params) VALUES(?);", Tbl_OnlineUnits.name),
                          FormatString("UPDATE %s SET Params=? WHERE ID = %d;", Tbl_OnlineUnits.name, id),
                          {{&text, 0, COLTYPE_TEXT}}, id);
}

// An id below 1 is refused as an error, whereas DeleteTreeFilter takes it as nothing to do and
// returns true.
bool DB_SQLite::DeleteOnlineUnit(int id) {
    if (id < 1)
        return false;
    return Execute(FormatString("DELETE FROM %s WHERE ID = %d;", Tbl_OnlineUnits.name, id)) == 1;
}

// --- Tree selections ---

bool DB_SQLite::ReadTreeSelections(std::vector<TreeSelection*>* list) {
    if (!list)
        return false;
    std::vector<IdTextsRow> rows;
    if (!ReadRecordList<IdTextsRow>(
            FormatString("SELECT COUNT(*) FROM %s;", Tbl_TreeSel.name),
            FormatString("SELECT ID, Name, XmlData FROM %s ORDER BY Name ASC;", Tbl_TreeSel.name),
            IdTextsBindings, rows))
        return false;
    // The callback gives the common code a way to store a selection through this back-end. It is
    // handed over after the rows have been read into memory, so a save does not run inside the
    // SELECT.
    TakeTreeSelections(rows, *list, [this](TreeSelection* sel) { return SaveTreeSelection(sel); });
    return true;
}

// A selection without a name or without items is refused before any XML is formed, so a row that
// is already stored keeps its contents.
bool DB_SQLite::SaveTreeSelection(TreeSelection* sel) {
    if (!sel || sel->Name.isEmpty() || sel->Items.empty())
        return false;
    QString xml = TreeSelectionXml(*sel);
    return InsertOrUpdate(
        sel->Id < 1, FormatString("INSERT INTO %s( Name, XmlData ) VALUES( ?, ? );", Tbl_TreeSel.name),
        FormatString("UPDATE %s SET Name=?, XmlData=? WHERE ID = %d;", Tbl_TreeSel.name, sel->Id),
        {{&sel->Name, 0, COLTYPE_TEXT}, {&xml, 0, COLTYPE_TEXT}}, sel->Id);
}

bool DB_SQLite::DeleteTreeSelection(int id) {
    return Execute(FormatString("DELETE FROM %s WHERE ID = %d;", Tbl_TreeSel.name, id)) == 1;
}

// --- Tree filters ---

bool DB_SQLite::ReadTreeFilters(std::vector<TreeFilterRec>& list) {
    // The caller's list is emptied at once but filled only at the end. A failure in either pass
    // leaves it empty rather than partly read.
    list.clear();
    std::vector<TreeFilterRec> rows;
    if (!ReadRecordList<TreeFilterRec>(
            FormatString("SELECT COUNT(*) FROM %s;", Tbl_TreeFilter.name),
            FormatString("SELECT Id, Name FROM %s;", Tbl_TreeFilter.name),
            [](TreeFilterRec& f) {
                return SqlBindingList{{&f.Id, 4, COLTYPE_INT}, {&f.Name, 0, COLTYPE_TEXT}};
            },
            rows))
        return false;
    for (TreeFilterRec& f : rows) {
        // The XML column is read in a second pass, one query for each filter, straight into the
        // object that f.Params holds.
        if (!QueryRow(FormatString("SELECT Params FROM %s WHERE Id = %d ;", Tbl_TreeFilter.name, f.Id),
                      {{f.Params.get(), 0, COLTYPE_XML}}))
            return false;
    }
    list = std::move(rows);
    return true;
}

bool DB_SQLite::SaveTreeFilter(TreeFilterRec& f) {
    return InsertOrUpdate(
        f.Id <= 0, FormatString("INSERT INTO %s(Name, Params) VALUES(?,?);", Tbl_TreeFilter.name),
        FormatString("UPDATE %s SET Name = ?, Params = ? WHERE Id = %d;", Tbl_TreeFilter.name, f.Id),
        {{&f.Name, 0, COLTYPE_TEXT}, {f.Params.get(), 0, COLTYPE_XML}}, f.Id);
}

// An id below 1 belongs to a filter that SaveTreeFilter would still insert, so there is no row to
// remove and the result is true.
bool DB_SQLite::DeleteTreeFilter(const TreeFilterRec& f) {
    if (f.Id < 1)
        return true;
    return Execute(FormatString("DELETE FROM %s WHERE Id = %d;", Tbl_TreeFilter.name, f.Id)) == 1;
}
