// The server back-end's cell notes, tree marks and graph marks.
#include "core/ProgramTime.h"
#include "database/TreeRowBindings.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"
#include "database/server/ServerRowList.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeNote.h"

bool DB_MsSql_2008::InsertOrUpdateRow(const QString& table, const QStringList& columns,
                                      SqlBindingList bindings, int32_t& id) {
    if (id <= 0) {
        int32_t newId = 0;
        if (!InsertWithId(table, columns, bindings, newId))
            return false;
        id = newId;
        return true;
    }
    QStringList sets;
    for (const QString& c : columns)
        sets << Col(c) + QStringLiteral(" = ?");
    int32_t rowId = id;
    bindings[int(columns.size())] = {&rowId, 4, COLTYPE_INT};
    // An update that finds no row stored nothing.
    return ExecChanging(
        QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?;").arg(table, sets.join(QStringLiteral(", "))),
        bindings);
}

// --- Cell notes ---

bool DB_MsSql_2008::ReadCellNotes(CDataCell* cell, std::vector<TreeNoteRec>& notes) {
    notes.clear();
    if (!cell)
        return false;
    const QString where = QStringLiteral(" WHERE CellId = %1").arg(cell->GetId());
    std::vector<NoteRowRec> rows;
    if (!ReadList<NoteRowRec>(
            *this, Tbl_CellNotes.name + where,
            QStringLiteral("SELECT Id, CellId, %1, %2 FROM %3%4 ORDER BY Id;")
                .arg(Col(QStringLiteral("Time")), Col(QStringLiteral("Text")), Tbl_CellNotes.name, where),
            [](NoteRowRec& r) {
                return SqlBindingList{{&r.Id, 4, COLTYPE_INT},
                                      {&r.OwnerId, 4, COLTYPE_INT},
                                      {&r.Time, 16, COLTYPE_DATETIME},
                                      {&r.Text, 0, COLTYPE_TEXT}};
            },
            rows))
        return false;
    for (const NoteRowRec& row : rows)
        notes.push_back(CellNoteFromRow(row));
    return true;
}

bool DB_MsSql_2008::DeleteCellNote(CDataCell* cell, const int* noteId) {
    if (noteId)
        return Exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(Tbl_CellNotes.name).arg(*noteId));
    if (!cell)
        return false;
    return Exec(
        QStringLiteral("DELETE FROM %1 WHERE CellId = %2;").arg(Tbl_CellNotes.name).arg(cell->GetId()));
}

bool DB_MsSql_2008::SaveCellNote(CDataCell* cell, int noteId, const SQL_TIMESTAMP_STRUCT& time,
                                 const QString& text) {
    if (!cell)
        return false;
    SQL_TIMESTAMP_STRUCT t = time;
    QString s = text;
    int32_t id = noteId > 0 ? noteId : cell->GetId();
    const SqlBindingList bindings{{&t, 16, COLTYPE_DATETIME}, {&s, 0, COLTYPE_TEXT}, {&id, 4, COLTYPE_INT}};
    if (noteId > 0)
        return ExecChanging(
            QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE ID = ?;")
                .arg(Tbl_CellNotes.name, Col(QStringLiteral("Time")), Col(QStringLiteral("Text"))),
            bindings);
    // The caller keeps the id it gave; the new one is not asked for.
    return ExecBound(
        ServerInsertSql(Dialect(), Tbl_CellNotes.name,
                        {QStringLiteral("Time"), QStringLiteral("Text"), QStringLiteral("CellId")}),
        bindings);
}

// --- Tree marks ---

namespace {

const QStringList& MarkColumns() {
    static const QStringList columns{QStringLiteral("Name"),   QStringLiteral("Value"),
                                     QStringLiteral("Unit"),   QStringLiteral("IdGroup"),
                                     QStringLiteral("Source"), QStringLiteral("SourceInfo")};
    return columns;
}

SqlBindingList MarkValueBindings(TreeMarkRec& m, int first, SqlBindingList list = {}) {
    const SqlBinding values[] = {{&m.Name, 0, COLTYPE_TEXT},  {&m.Value, 8, COLTYPE_DOUBLE},
                                 {&m.Unit, 36, COLTYPE_BLOB}, {&m.IdGroup, 4, COLTYPE_INT},
                                 {&m.Source, 4, COLTYPE_INT}, {&m.SourceInfo, 4, COLTYPE_INT}};
    for (const SqlBinding& v : values)
        list[first++] = v;
    return list;
}

} // namespace

bool DB_MsSql_2008::ReadTreeMarks(I_DB_TreeItem* item, std::vector<TreeMarkRec>& marks) {
    marks.clear();
    if (!item)
        return false;
    if (item->GetId() < 1)
        return true;
    QStringList columns;
    for (const QString& c : MarkColumns())
        columns << Col(c);
    const QString where = QStringLiteral(" WHERE TreeId = %1").arg(item->GetId());
    return ReadList<TreeMarkRec>(
        *this, Tbl_TreeMarks.name + where,
        QStringLiteral("SELECT Id, %1 FROM %2%3 ORDER BY Id;")
            .arg(columns.join(QStringLiteral(", ")), Tbl_TreeMarks.name, where),
        [](TreeMarkRec& m) {
            return MarkValueBindings(m, 1, {{&m.Id, 4, COLTYPE_INT}});
        },
        marks);
}

bool DB_MsSql_2008::SaveTreeMark(I_DB_TreeItem* item, TreeMarkRec& mark) {
    if (!item)
        return false;
    int32_t treeId = item->GetId();
    QStringList columns = MarkColumns();
    SqlBindingList bindings = MarkValueBindings(mark, 0);
    if (mark.Id <= 0) {
        columns << QStringLiteral("TreeId");
        bindings[int(columns.size()) - 1] = {&treeId, 4, COLTYPE_INT};
    }
    return InsertOrUpdateRow(Tbl_TreeMarks.name, columns, bindings, mark.Id);
}

bool DB_MsSql_2008::DeleteTreeMarkById(int markId) {
    return Exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(Tbl_TreeMarks.name).arg(markId));
}

bool DB_MsSql_2008::DeleteTreeMark(I_DB_TreeItem*, const TreeMarkRec& mark) {
    return DeleteTreeMarkById(mark.Id);
}

// --- Graph marks ---

bool DB_MsSql_2008::ReadGraphMarks(CDataCell* cell, int recordId, std::vector<GraphMarkRec>& marks) {
    marks.clear();
    if (!cell)
        return false;
    const QString where =
        QStringLiteral(" WHERE IDData = %1 AND IDDataCell = %2").arg(recordId).arg(cell->GetId());
    std::vector<GraphMarkRowRec> rows;
    if (!ReadList<GraphMarkRowRec>(
            *this, Tbl_GraphMarks.name + where,
            QStringLiteral("SELECT ID, IDGraph, IDUnitType, TextPosX, TextPosY, %1, ValueX, ValueY, OldType, "
                           "ShowLine FROM %2%3 ORDER BY ID;")
                .arg(Col(QStringLiteral("Text")), Tbl_GraphMarks.name, where),
            &GraphMarkRowBindings, rows))
        return false;
    for (const GraphMarkRowRec& r : rows)
        marks.push_back(GraphMarkFromRow(r, recordId));
    return true;
}
