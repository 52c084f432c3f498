// The server back-end's row copy: the rows of a table by key, one row into records and back,
// for copies and restores between a server and a SQLite file.
#include "core/FormatString.h"
#include "database/RowCopy.h"
#include "database/schema/FieldList.h"
#include "database/server/DB_MsSql_2008.h"

#include <cstdlib>
#include <new>

// Copies table rows by integer key: ReadIdentityValues lists the keys, ReadColumnValue loads one
// row into a list of column records, and InsertRow writes such a list into a table. The records
// are the link between the two sides of a copy. Null flags and blobs are read by separate
// statements after the plain columns.
bool DB_MsSql_2008::ReadIdentityValues(const t_TblDef& table, std::vector<int32_t>& ids, void*) {
    ids.clear();
    QString key;
    if (!GetKeyFieldName(table, key)) {
        ReportMessage(QStringLiteral("Table %s does not have Identity column"), table.name);
        return false;
    }
    int32_t count = 0;
    if (!CountOf(table.name, count))
        return false;
    // An empty table is a success with an empty list.
    if (count < 1)
        return true;
    // The count sizes the list; the first callback fills it in key order, the second reports a
    // failed allocation.
    return ReadRowIds(
        ids, count,
        [&](int32_t* first, uint64_t& rows) {
            return QueryRecords(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1;").arg(Col(key), table.name),
                                &rows, 4, nullptr, QString(), 0, 1, {{first, 4, COLTYPE_INT}}) == 1;
        },
        [&] { ReportMessage(QStringLiteral("%s - Cant allocate memory %d"), table.name, count * 4); });
}

bool DB_MsSql_2008::ReadColumnValue(const t_TblDef& table, int* rowId, std::vector<t_ColDef>& row) {
    QString key;
    if (!rowId || !GetKeyFieldName(table, key))
        return false;
    std::vector<int> blobColumns;
    if (!PrepareRowRecords(table, row, blobColumns))
        return false;
    const int columns = std::min(int(table.cols.size()), kRowCopyRecords);
    QStringList select;
    QStringList nullFlags;
    for (int i = 0; i < columns; ++i) {
        const t_ColDef& c = table.cols[size_t(i)];
        // A blob column gives its length here, not its bytes, so that ReadRowBlobs can fetch the
        // data later with a known size.
        select << (c.type == COLTYPE_BLOB ? QStringLiteral("%1(%2)").arg(BlobLengthFunction(), Col(c.name))
                                          : Col(c.name));
        // Column i adds 1 << i when it is NULL, so the sum is a bit mask: NULL in columns 0 and 2
        // gives 1 + 4 = 5.
        nullFlags << QStringLiteral("CASE WHEN %1 IS NULL THEN %2 ELSE 0 END").arg(Col(c.name)).arg(1 << i);
    }
    SqlBindingList bindings;
    for (int i = 0; i < columns; ++i)
        bindings[i] = SqlBinding{row[size_t(i)].value, uint64_t(row[size_t(i)].size), row[size_t(i)].type};
    const QString where = QStringLiteral(" FROM %1 WHERE %2 = %3;").arg(table.name, Col(key)).arg(*rowId);
    int32_t nulls = 0;
    if (!Row(QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + where, bindings) ||
        !Row(QStringLiteral("SELECT ") + nullFlags.join(QStringLiteral(" + ")) + where,
             {{&nulls, 4, COLTYPE_INT}})) {
        // Clears the records, so that a failed read leaves no half-filled row.
        ClearFieldValueList(row);
        return false;
    }
    // The bound values alone do not tell NULL from zero or empty text; the mask does.
    for (int i = 0; i < columns; ++i)
        if (nulls & (1 << i))
            SetRowRecordNull(row[size_t(i)]);
    return ReadRowBlobs(row, blobColumns, [&](t_ColDef& r, int32_t length) {
        return Row(QStringLiteral("SELECT %1").arg(Col(r.name)) + where,
                   {{r.value, uint64_t(length), COLTYPE_BLOB}});
    });
}

bool DB_MsSql_2008::InsertRow(const QString& table, std::vector<t_ColDef>& row, void*) {
    // The list must have the full fixed number of records, even for a table with fewer columns.
    if (int(row.size()) != kRowCopyRecords)
        return false;
    QStringList names;
    SqlBindingList bindings;
    RowInsertBindings(row, names, bindings);
    QStringList marks;
    // Names and marks grow together, so the column list and the VALUES list have the same length.
    for (QString& name : names) {
        name = Col(name);
        marks << QStringLiteral("?");
    }
    // A key goes as the integer it is: the identity insert takes it as given.
    for (int i = 0; i < SqlBindingList::Count(); ++i)
        if (bindings[i].type == COLTYPE_IDENTITY)
            bindings[i].type = COLTYPE_INT;
    return ExecBound(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                         .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     bindings);
}
