// Notes, marks, graph marks, bearings and the channel sensors of tree items in the SQLite
// back-end.
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/SensorRows.h"
#include "database/TreeRowBindings.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "database/sqlite/DB_SQLiteRecordList.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeNote.h"

#include <array>
#include <climits>
#include <cstring>

namespace {

// The columns "Id, CellId, Time, Text" of a cell note query, read into r.
SqlBindingList CellNoteColumns(NoteRowRec& r) {
    // The list holds addresses of r's members, so r must stay alive and in place for as long as
    // the list is used. The order of the entries is the column order of both cell note queries in
    // this file.
    return {{&r.Id, 4, COLTYPE_INT},
            {&r.OwnerId, 4, COLTYPE_INT},
            {&r.Time, 16, COLTYPE_DATETIME},
            {&r.Text, 0, COLTYPE_TEXT}};
}

// Beyond this many notes they are looked up cell by cell.
constexpr size_t kKeptNoteLimit = 200000;

} // namespace

// False is no error here: ReadCellNotes answers it with a query for the one cell. It comes back
// when the file has no readable stamp or when the table has too many notes to keep.
bool DB_SQLite::FindKeptCellNotes(int32_t cellId, std::vector<NoteRowRec>& rows) {
    int32_t version = 0;
    int64_t changes = 0;
    // The version and change count tell which state of the file the kept rows belong to. Without
    // them there is no way to know whether kept notes still match the table, so the lookup is
    // given up.
    if (!ReadCommittedStamp(version, changes))
        return false;
    // The lambda loads the notes of the whole table, not just those of cellId, and files them
    // under their CellId. This one pass replaces a table scan per cell.
    return FindKeptRows(m_pKeptCellNotes, m_KeptRowsLock, version, changes, cellId, rows,
                        [this](auto& byCell) {
                            // Counts the rows of the whole table, so the limit applies to the sum
                            // over the cells and not to a single cell.
                            size_t total = 0;
                            NoteRowRec r;
                            // Bound once, before the pass. Rows land in the single record r, which
                            // the callback then copies into the map.
                            const SqlBindingList columns = CellNoteColumns(r);
                            // In row order, as the lookup of one cell reads them.
                            const bool ok = QueryEachRowWithParams(
                                FormatString("SELECT Id, CellId, Time, Text FROM %s;", Tbl_CellNotes.name),
                                {}, [&](const SqlRow& row) {
                                    // Exactly 200000 notes are still kept. Row 200001 raises total
                                    // to 200001 and ends the pass, and the check after the query
                                    // then refuses the result.
                                    if (++total > kKeptNoteLimit)
                                        return false;
                                    // Assigning a fresh record clears the values of the row
                                    // before, while r's members keep their addresses, so columns
                                    // stays valid.
                                    r = NoteRowRec();
                                    row.ReadColumns(columns);
                                    byCell[r.OwnerId].push_back(r);
                                    return true;
                                });
                            // The total is tested again because ok alone need not tell a pass that
                            // ended at the last row from one the callback stopped. A partly filled
                            // map must not count as the whole table.
                            return ok && total <= kKeptNoteLimit;
                        });
}

// Works on the sensor rows of the whole tree that hold kPlaceholderSensor, not on one item. The
// rows stay, and their SensorId becomes -1.
bool DB_SQLite::DetachSensorFromTree() {
    return Execute(FormatString("UPDATE %s SET SensorId = -1 WHERE SensorId = %d;", Tbl_Tree_Sensors.name,
                                kPlaceholderSensor)) == 1;
}

// --- Tree notes ---

bool DB_SQLite::ReadTreeNotes(I_DB_TreeItem* item, std::vector<TreeNoteRec>& notes) {
    // Cleared before the item is checked, so a call that fails leaves an empty list and not the
    // notes of an earlier item.
    notes.clear();
    if (!item)
        return false;
    // A local copy, because the binding takes an address. It has to live until both the count and
    // the select have run.
    int32_t id = item->GetId();
    std::vector<NoteRowRec> rows;
    // Read for every item copied: the id is bound, the statements are kept.
    if (!ReadRecordListWithParams<NoteRowRec>(
            *this, FormatString("SELECT COUNT(*) FROM %s WHERE TreeId = ?;", Tbl_TreeNotes.name),
            FormatString("SELECT Id, TreeId, Time, Text, Type, Confirm, ConfirmTime, XmlData FROM %s WHERE "
                         "TreeId = ?;",
                         Tbl_TreeNotes.name),
            {{&id, 4, COLTYPE_INT}},
            [](NoteRowRec& r) {
                // Eight entries in the order of the select's columns. A column added to the
                // statement needs its entry at the same position here.
                return SqlBindingList{{&r.Id, 4, COLTYPE_INT},
                                      {&r.OwnerId, 4, COLTYPE_INT},
                                      {&r.Time, 16, COLTYPE_DATETIME},
                                      {&r.Text, 0, COLTYPE_TEXT},
                                      {&r.Type, 4, COLTYPE_INT},
                                      {&r.Confirm, 4, COLTYPE_INT},
                                      {&r.ConfirmTime, 16, COLTYPE_DATETIME},
                                      {&r.XmlData, 0, COLTYPE_TEXT}};
            },
            rows, nullptr,
            [this](int32_t count) {
                ReportMessage(QStringLiteral("Error tree note: allocating memory(%d"), count);
            }))
        return false;
    for (const NoteRowRec& row : rows) {
        TreeNoteRec note;
        InitTreeNoteRecord(note);
        TreeNoteFromDbRow(note, &row);
        notes.push_back(std::move(note));
    }
    return true;
}

// Writes the note first and stamps the item's Modified time afterwards, so an item whose note
// could not be saved keeps its old time. After an insert note.id holds the id of the new row.
bool DB_SQLite::SaveTreeNote(I_DB_TreeItem* item, TreeNoteRec& note) {
    if (!item)
        return false;
    // The ids are bound, last: the statements are kept.
    TreeNoteWriteRow row(item, note);
    int32_t itemId = row.itemId;
    const bool insert = row.insert;
    // One list serves both statements, since their first six placeholders are in the same order.
    // The seventh is the TreeId for an insert and the note's ID for an update.
    const SqlBindingList bindings = row.Bindings();
    if (!InsertOrUpdate(
            insert,
            FormatString("INSERT INTO %s(Time, ConfirmTime, Text, Type, Confirm, XmlData, TreeId) VALUES(?, "
                         "?, ?, ?, ?, ?, ?);",
                         Tbl_TreeNotes.name),
            FormatString(
                "UPDATE %s SET Time=?, ConfirmTime=?, Text=?, Type=?, Confirm=?, XmlData=? WHERE ID = ?;",
                Tbl_TreeNotes.name),
            bindings, note.id))
        return false;
    SQL_TIMESTAMP_STRUCT now = GetLocalSqlTimestamp();
    // The note is already stored at this point, so a failed time stamp is reported but does not
    // turn the save into a failure.
    if (ExecuteBound(FormatString("UPDATE %s SET Modified = ? WHERE ID = ?;", Tbl_Tree.name),
                     {{&now, 16, COLTYPE_DATETIME}, {&itemId, 4, COLTYPE_INT}}) != 1)
        ReportError(QStringLiteral("Error while updating tree item!"), -1);
    return true;
}

// With a noteId the item is not looked at and may be null. A null noteId widens the deletion to
// the whole item, so a caller that means one note must pass its id.
bool DB_SQLite::DeleteTreeNote(I_DB_TreeItem* item, const int* noteId) {
    if (noteId)
        return Execute(FormatString("DELETE FROM %s WHERE Id = %d;", Tbl_TreeNotes.name, *noteId)) == 1;
    // Without an id: every note of the item.
    if (!item)
        return false;
    return Execute(FormatString("DELETE FROM %s WHERE TreeId = %d;", Tbl_TreeNotes.name, item->GetId())) == 1;
}

// --- Cell notes ---

bool DB_SQLite::ReadCellNotes(CDataCell* cell, std::vector<TreeNoteRec>& notes) {
    notes.clear();
    if (!cell)
        return false;
    int32_t id = cell->GetId();
    std::vector<NoteRowRec> rows;
    // Read for every cell copied or loaded: the id is bound, the statements are kept. The table
    // has no index on CellId: on an unchanged file the notes come from one pass over it.
    if (!FindKeptCellNotes(id, rows) &&
        !ReadRecordListWithParams<NoteRowRec>(
            *this, FormatString("SELECT COUNT(*) FROM %s WHERE CellId = ?;", Tbl_CellNotes.name),
            FormatString("SELECT Id, CellId, Time, Text FROM %s WHERE CellId = ?;", Tbl_CellNotes.name),
            {{&id, 4, COLTYPE_INT}}, [](NoteRowRec& r) { return CellNoteColumns(r); }, rows, nullptr,
            [this](int32_t count) {
                const int size = int(sizeof(NoteRowRec));
                ReportMessage(QStringLiteral("Error tree note : allocating memory(%d - %d - %d)"), size,
                              count, size * count);
            }))
        return false;
    for (const NoteRowRec& row : rows)
        notes.push_back(CellNoteFromRow(row));
    return true;
}

// Same rule as DeleteTreeNote: a given noteId decides alone, and a null one removes the notes of
// the whole cell.
bool DB_SQLite::DeleteCellNote(CDataCell* cell, const int* noteId) {
    if (noteId)
        return Execute(FormatString("DELETE FROM %s WHERE Id = %d;", Tbl_CellNotes.name, *noteId)) == 1;
    if (!cell)
        return false;
    return Execute(FormatString("DELETE FROM %s WHERE CellId = %d;", Tbl_CellNotes.name, cell->GetId())) == 1;
}

// A positive noteId rewrites that note, and zero or less adds a new note to the cell. The cell
// must be given in both cases, though an update does not use its id.
bool DB_SQLite::SaveCellNote(CDataCell* cell, int noteId, const SQL_TIMESTAMP_STRUCT& time,
                             const QString& text) {
    if (!cell)
        return false;
    // The bindings need addresses of writable variables, and the parameters are const, hence the
    // copies.
    SQL_TIMESTAMP_STRUCT t = time;
    QString s = text;
    // The ids are bound, last: the statements are kept across the notes of a copy.
    int32_t id = noteId > 0 ? noteId : cell->GetId();
    // The third entry has two meanings. With noteId 7 it is 7 and matches the ID in the UPDATE;
    // with noteId 0 and a cell of id 42 it is 42 and becomes the CellId of the INSERT.
    const SqlBindingList bindings{{&t, 16, COLTYPE_DATETIME}, {&s, 0, COLTYPE_TEXT}, {&id, 4, COLTYPE_INT}};
    if (noteId > 0) {
        int64_t changed = 0;
        // An UPDATE that matches no row still runs without an error. The changed count makes
        // saving to a note that no longer exists return false.
        return ExecuteUpdate(FormatString("UPDATE %s SET Time=?, Text=? WHERE ID = ?;", Tbl_CellNotes.name),
                             bindings, changed) == 1 &&
               changed > 0;
    }
    // The caller keeps the id it gave; the new one is not asked for.
    return ExecuteBound(
               FormatString("INSERT INTO %s(Time, Text, CellId) VALUES(?, ?, ?);", Tbl_CellNotes.name),
               bindings) == 1;
}

// --- Marks ---

namespace {

// Shared by reading and saving, so the select, the insert and the update must name these six
// columns in this order. Unit is a blob of fixed size, 36 bytes.
SqlBindingList MarkValueBindings(TreeMarkRec& m) {
    return {{&m.Name, 0, COLTYPE_TEXT},   {&m.Value, 8, COLTYPE_DOUBLE}, {&m.Unit, 36, COLTYPE_BLOB},
            {&m.IdGroup, 4, COLTYPE_INT}, {&m.Source, 4, COLTYPE_INT},   {&m.SourceInfo, 4, COLTYPE_INT}};
}

} // namespace

bool DB_SQLite::ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks) {
    marks.clear();
    if (!item)
        return false;
    int32_t id = item->GetId();
    // An id below 1 is answered as an item without marks: success and an empty list, with no query
    // run.
    if (id < 1)
        return true;
    return ReadRecordListWithParams<TreeMarkRec>(
        *this, FormatString("SELECT COUNT(*) FROM %s WHERE TreeId = ?;", Tbl_TreeMarks.name),
        FormatString("SELECT Id, Name, Value, Unit, IdGroup, Source, SourceInfo FROM %s WHERE TreeId = ?;",
                     Tbl_TreeMarks.name),
        {{&id, 4, COLTYPE_INT}},
        [](TreeMarkRec& m) {
            // The select puts Id first, so the six shared entries move up by one, from 0..5 to
            // 1..6. Copying them is enough, because they point into m and not into the list.
            SqlBindingList list{{&m.Id, 4, COLTYPE_INT}};
            const SqlBindingList values = MarkValueBindings(m);
            // The 6 is the number of entries MarkValueBindings fills. A value added there has to
            // be counted here too, or its column is not read.
            for (int i = 0; i < 6; ++i)
                list[i + 1] = values[i];
            return list;
        },
        marks, nullptr,
        [this](int32_t count) {
            const int size = int(sizeof(TreeMarkRec));
            ReportMessage(QStringLiteral("Error tree Mark: allocating memory(%d - %d - %d)"), size, count,
                          size * count);
        });
}

// An Id of zero or less means a new mark. The ids are written into the statement text, which
// leaves exactly the six shared values as placeholders in both statements.
bool DB_SQLite::SaveTreeMark(I_DB_TreeItem* item, TreeMarkRec& mark) {
    if (!item)
        return false;
    return InsertOrUpdate(
        mark.Id <= 0,
        FormatString(
            "INSERT INTO %s(TreeId, Name, Value, Unit, IdGroup, Source, SourceInfo) VALUES(%d,?,?, ?, "
            "?, ?, ?);",
            Tbl_TreeMarks.name, item->GetId()),
        FormatString(
            "UPDATE %s SET Name=?, Value=?, Unit=? , IdGroup=?, Source = ?, SourceInfo = ? WHERE ID = "
            "%d;",
            Tbl_TreeMarks.name, mark.Id),
        MarkValueBindings(mark), mark.Id);
}

bool DB_SQLite::DeleteTreeMarkById(int markId) {
    return Execute(FormatString("DELETE FROM %s WHERE Id = %d;", Tbl_TreeMarks.name, markId)) == 1;
}

// The mark's own Id identifies the row, so the item is not used.
bool DB_SQLite::DeleteTreeMark(I_DB_TreeItem*, const TreeMarkRec& mark) {
    return DeleteTreeMarkById(mark.Id);
}

bool DB_SQLite::ReadGraphMarks(CDataCell* cell, int recordId, std::vector<GraphMarkRec>& marks) {
    marks.clear();
    if (!cell)
        return false;
    const int cellId = cell->GetId();
    std::vector<GraphMarkRowRec> rows;
    if (!ReadRecordList<GraphMarkRowRec>(
            FormatString("SELECT COUNT(*) FROM %s WHERE IDData =%d AND IDDataCell = %d;", Tbl_GraphMarks.name,
                         recordId, cellId),
            FormatString("SELECT ID, IDGraph, IDUnitType, TextPosX, TextPosY, Text, ValueX, ValueY, OldType, "
                         "ShowLine FROM %s WHERE IDData = %d AND IDDataCell = %d;",
                         Tbl_GraphMarks.name, recordId, cellId),
            &GraphMarkRowBindings, rows))
        return false;
    // The query filters by recordId but does not select it, so it is handed on to complete the
    // mark.
    for (const GraphMarkRowRec& r : rows)
        marks.push_back(GraphMarkFromRow(r, recordId));
    return true;
}

// --- Bearings ---

bool DB_SQLite::ReadBearings() {
    // Read into a local list first: if the read fails, m_Bearings and its read flag stay as they
    // were.
    std::vector<BearingRec> rows;
    if (!ReadRecordList<BearingRec>(
            FormatString("SELECT COUNT(*) FROM %s;", Tbl_Bearings.name),
            FormatString(
                "SELECT ID, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver FROM %s ORDER BY Id ASC;",
                Tbl_Bearings.name),
            [](BearingRec& b) {
                // Id takes slot 0 and the ten values from Name to Ver follow from slot 1, as in
                // the select.
                return BearingValueBindings(b, 1, {{&b.Id, 4, COLTYPE_INT}});
            },
            rows))
        return false;
    // An empty table is an empty library: its last bearing was deleted.
    m_Bearings = std::move(rows);
    m_bBearingsRead = true;
    return true;
}

// The ten values start at slot 0 here, since the row's Id is part of the UPDATE text. An Id of
// zero or less inserts the bearing.
bool DB_SQLite::SaveBearing(BearingRec& b) {
    return InsertOrUpdate(
        b.Id <= 0,
        FormatString(
            "INSERT INTO %s(Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver) \t\t\t\t\t  VALUES(?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?);",
            Tbl_Bearings.name),
        FormatString(
            "UPDATE %s SET Name = ?, NB = ?, BD = ?, PD = ?, CA = ?, FTF = ?, BSF = ?, BPFO = ?, BPFI = "
            "?, Ver = ? WHERE Id = %d;",
            Tbl_Bearings.name, b.Id),
        BearingValueBindings(b, 0), b.Id);
}

bool DB_SQLite::DeleteBearing(const int* id) {
    return DeleteCountedRow(Tbl_Bearings.name, id);
}

// False also means that the item has no bearings of its own. In each false case the caller's list
// keeps its former content, unlike the note readers, which clear it first.
bool DB_SQLite::ReadTreeBearings(I_DB_TreeItem* item, std::vector<BearingRec>& list) {
    if (!item)
        return false;
    int32_t id = item->GetId();
    std::vector<BearingRec> rows;
    int32_t counted = 0;
    if (!ReadRecordListWithParams<BearingRec>(
            *this, FormatString("SELECT COUNT(*) FROM %s WHERE TreeId = ?;", Tbl_Tree_Bearings.name),
            FormatString(
                "SELECT ID, TreeId, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver, Fixed FROM %s WHERE "
                "TreeId = ? ORDER BY Name ASC;",
                Tbl_Tree_Bearings.name),
            {{&id, 4, COLTYPE_INT}},
            [](BearingRec& b) {
                // Id and TreeId fill slots 0 and 1, the ten shared values slots 2 to 11, and
                // Fixed, which is a column of the tree's table and not of the library's, goes to
                // slot 12.
                SqlBindingList list =
                    BearingValueBindings(b, 2, {{&b.Id, 4, COLTYPE_INT}, {&b.TreeId, 4, COLTYPE_INT}});
                list[12] = {&b.Fixed, 4, COLTYPE_INT};
                return list;
            },
            rows, &counted) ||
        counted < 1)
        return false;
    list = std::move(rows);
    return true;
}

bool DB_SQLite::SaveTreeBearing(I_DB_TreeItem* item, std::vector<BearingRec>& list) {
    if (!item)
        return false;
    int32_t treeId = item->GetId();
    for (BearingRec& entry : list) {
        // Saving works on a copy, so the caller's entry changes only once its row has been
        // written.
        BearingRec b = entry;
        SqlBindingList bindings = BearingValueBindings(b, 1, {{&treeId, 4, COLTYPE_INT}});
        // TreeId is in slot 0 and the ten values in slots 1 to 10, which makes 11 the next one.
        bindings[11] = {&b.Fixed, 4, COLTYPE_INT};
        // The first failure ends the loop. Entries inserted before it already carry their new ids,
        // so saving the same list again updates them instead of adding them twice.
        if (!InsertOrUpdate(
                b.Id <= 0,
                FormatString("INSERT INTO %s(TreeId, Name, NB, BD, PD, CA, FTF, BSF, BPFO, BPFI, Ver, "
                             "Fixed) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                             Tbl_Tree_Bearings.name),
                FormatString("UPDATE %s SET TreeId = ?, Name = ?, NB = ?, BD = ?, PD = ?, CA = ?, FTF = "
                             "?, BSF = ?, BPFO = ?, BPFI = ?, Ver = ?, Fixed = ? WHERE Id = %d;",
                             Tbl_Tree_Bearings.name, b.Id),
                bindings, b.Id))
            return false;
        // b.Id was filled in by the insert. Handing it back makes the next save of this entry an
        // update.
        if (entry.Id <= 0) {
            entry.Id = b.Id;
            entry.TreeId = treeId;
        }
    }
    return true;
}

bool DB_SQLite::DeleteTreeBearing(I_DB_TreeItem*, const int* id) {
    return DeleteCountedRow(Tbl_Tree_Bearings.name, id);
}

// --- Channel sensors of tree items ---

bool DB_SQLite::ReadTreeSensors(I_DB_TreeItem* item, ChannelSensorRec* block) {
    if (!block)
        return false;
    // Reset before the item is checked, so that whenever false is returned for a given block, the
    // block holds the reset state and not old sensors.
    ResetChannelSensors6(block);
    if (!item)
        return false;
    int32_t id = item->GetId();
    std::vector<ChannelSensorRec> rows;
    int32_t counted = 0;
    if (!ReadRecordListWithParams<ChannelSensorRec>(
            *this, FormatString("SELECT COUNT(*) FROM %s WHERE TreeId = ?;", Tbl_Tree_Sensors.name),
            FormatString(
                "SELECT ID, TreePos, Channel, SensorId, Type, K, Q, Unit, Powering, Pos, Angle, Input, "
                "Settling, JParams FROM %s WHERE TreeId = ?",
                Tbl_Tree_Sensors.name),
            {{&id, 4, COLTYPE_INT}}, &ChannelSensorRowBindings, rows, &counted) ||
        counted < 1)
        return false;
    // The select has no ORDER BY, so the order of the rows says nothing about their place in the
    // block; TreePos is read along with each row.
    PlaceChannelSensorRows(rows, block);
    return true;
}

// Reads the item's stored rows, lets SaveChannelSensorRows go through the block against them, and
// writes a row whenever it calls the lambda. The branch in memory is changed last, after the rows
// are saved.
bool DB_SQLite::SaveTreeSensor(I_DB_TreeItem* item, ChannelSensorRec* block) {
    if (!item || !block)
        return false;
    int32_t treeId = item->GetId();
    std::array<ChannelSensorRec, kChannelSensorCount> stored;
    // ReadTreeSensors returns false for an item without rows, and nullptr is then passed in place
    // of the stored block.
    const bool hasRows = ReadTreeSensors(item, stored.data());
    const bool saved = SaveChannelSensorRows(
        block, hasRows ? stored.data() : nullptr,
        [&](ChannelSensorRec& rec, int32_t& position, int32_t& rowId, bool update) {
            SqlBindingList bindings;
            QString sql;
            if (update) {
                bindings[0] = {&treeId, 4, COLTYPE_INT};
                ChannelSensorValueBindings(rec, bindings, 1);
                // The row's id after the values: one kept statement for every branch.
                int k = 1;
                // Finds the first free slot after the values. TreeId is in slot 0 and the twelve
                // values from Channel to JParams in 1 to 12, so the row's id lands in 13, the
                // fourteenth placeholder.
                while (k < SqlBindingList::Count() && bindings[k].type != COLTYPE_NONE)
                    ++k;
                // A full list has no room for the id the WHERE clause needs, so the row is refused
                // before anything is written.
                if (k == SqlBindingList::Count())
                    return false;
                bindings[k] = {&rowId, 4, COLTYPE_INT};
                // TreePos is not among the updated columns: a stored row keeps its position.
                sql = FormatString(
                    "UPDATE %s SET  TreeId = ?, Channel = ?, SensorId=?, Type=?, K=?, Q=?, Unit=?, "
                    "Powering=?, Pos=?, Angle=?, Input = ?, Settling = ?, JParams = ? WHERE ID = ?;",
                    Tbl_Tree_Sensors.name);
            } else {
                // TreePos, TreeId, SensorId, Channel, then the rest in the update's order.
                bindings[0] = {&position, 4, COLTYPE_INT};
                bindings[1] = {&treeId, 4, COLTYPE_INT};
                ChannelSensorValueBindings(rec, bindings, 2);
                // The shared values start with Channel and then SensorId, but the INSERT names
                // SensorId first. Without the swap the two numbers would be stored in each other's
                // column.
                std::swap(bindings[2], bindings[3]);
                sql = FormatString(
                    "INSERT INTO %s(TreePos,  TreeId, SensorId, Channel, Type, K, Q, Unit, Powering, "
                    "Pos, Angle, Input, Settling, JParams) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                    Tbl_Tree_Sensors.name);
            }
            // The same text is passed for both statements, since sql was already chosen by update
            // and just one of them is run.
            return InsertOrUpdate(!update, sql, sql, bindings, rowId);
        });
    if (!saved)
        return false;
    // An item that is not a CBranch gives a null pointer here and is skipped; its rows are saved
    // all the same.
    if (auto* branch = dynamic_cast<CBranch*>(item))
        branch->SetChannelSensors(block, true);
    return true;
}
