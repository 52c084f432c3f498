// Recordings (Tbl_Records: the recorder's four files as blobs) and the binary items of cells
// (Tbl_Cell_Bin) of the SQLite back-end.
#include "analyser/project/RecordHeader.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/texts/StrDb.h"
#include "database/RecordBlobs.h"
#include "database/RecordFiles.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"

#include <array>
#include <memory>
#include <new>

// --- Recordings ---

bool DB_SQLite::ReadRecordList(CDataCell* cell, RecordingRec*& list, int& count) {
    // Two steps fill the list: a count sizes the array, then one query reads at most that many
    // rows into it, oldest first.
    if (!cell)
        return false;
    int32_t total = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE CellId = %d;", Tbl_Records.name, cell->GetId()),
                  {{&total, 4, COLTYPE_INT}}))
        return false;
    // A negative count is clamped to zero. An array of zero records still yields a non-null
    // pointer, so the null test below catches a failed allocation and not an empty cell.
    std::unique_ptr<RecordingRec[]> rows(new (std::nothrow) RecordingRec[size_t(std::max(0, total))]);
    if (!rows)
        return false;
    uint64_t read = uint64_t(std::max(0, total));
    RecordingRec* first = rows.get();
    // The column bindings need the address of a real record. With no rows the array has no first
    // element, so they point at this stand-by record, which stays unused because the row limit is
    // 0.
    RecordingRec dummy;
    if (read == 0)
        first = &dummy;
    // The bindings address the fields of the first record, and sizeof(RecordingRec) is the step
    // from one record to the next. read goes in as the capacity of the array.
    const bool ok = QueryRows(
        FormatString("SELECT ID, Time, Note, Instrument FROM %s WHERE CellId = %d ORDER BY Time ASC;",
                     Tbl_Records.name, cell->GetId()),
        &read, int(sizeof(RecordingRec)), nullptr, QString(), 0, 0, RecordingRowBindings(*first));
    return HandOverRecordList(ok, rows, read, list, count);
}

// Stores the row first and its files second, because each blob is written into an existing row
// found by its ID. An Id below 1 inserts a new row, any other Id updates that row.
bool DB_SQLite::SaveRecord(CDataCell* cell, RecordingRec& rec, const QString& folder, I_InfoWnd* progress,
                           double from, double to) {
    if (!cell)
        return false;
    // The sizes are checked before the row is written: an oversized recording leaves nothing.
    std::array<uint64_t, 4> sizes{};
    uint64_t total = 0;
    if (!CheckRecordFolderToSave(folder, sizes, total,
                                 [this](const QString& error) { ReportError(error, -1); }))
        return false;
    // The order of these bindings matches the question marks of both statements below, so INSERT
    // and UPDATE must keep naming Time, Note and Instrument in this order.
    SqlBindingList params{{&rec.Time, sizeof rec.Time, COLTYPE_DATETIME},
                          {&rec.Note, 0, COLTYPE_TEXT},
                          {&rec.Instrument, 4, COLTYPE_INT}};
    const bool inserted = rec.Id < 1;
    if (inserted) {
        int32_t newId = 0;
        if (ExecuteInsert(FormatString("INSERT INTO %s(CellId, Time, Note, Instrument) VALUES(%d,?,?,?);",
                                       Tbl_Records.name, cell->GetId()),
                          params, newId) != 1)
            return false;
        // The new id has to be in rec before the blobs are written: the condition that finds their
        // row is built from it.
        rec.Id = newId;
    } else {
        // An UPDATE that matches no row is no error in SQL. The change count is what reveals that
        // the record with this ID no longer exists.
        int64_t changed = 0;
        if (ExecuteUpdate(FormatString("UPDATE %s SET Time=?, Note=?, Instrument=? WHERE ID = %d;",
                                       Tbl_Records.name, rec.Id),
                          params, changed) != 1 ||
            changed == 0)
            return false;
    }
    // Without a folder only the time, note and instrument are stored, and the blobs of an existing
    // row stay as they are.
    if (folder.isEmpty())
        return true;
    const QString where = FormatString("ID=%d", rec.Id);
    if (WriteRecordFiles(folder, sizes, total, from, to,
                         [&](const char* column, const QString& path, double start, double end) {
                             return WriteBlobFromFile(Tbl_Records.name, QLatin1String(column), where, path,
                                                      progress, start, end);
                         }))
        return true;
    // A row without its header or data would stand for the recording: the next store would
    // take it for stored and skip it for good.
    if (inserted && Execute(FormatString("DELETE FROM %s WHERE ID=%d;", Tbl_Records.name, rec.Id)) == 1)
        rec.Id = 0;
    // A row that existed before this call is kept when a file fails, with its new time, note and
    // instrument. A new row whose removal failed keeps its id in rec, so the caller can still
    // address it.
    return false;
}

// Deletes one by one by ID and stops at the first failure. Records deleted before it stay deleted
// unless the caller runs this in a transaction and rolls back. An empty list succeeds.
bool DB_SQLite::DeleteRecord(CDataCell* cell, const std::vector<RecordingRec>& recs, I_InfoWnd* progress,
                             double from, double to) {
    (void)cell;
    const size_t count = recs.size();
    for (size_t i = 0; i < count; ++i) {
        // Progress shows the start of each step: with from 0, to 100 and four records it reports
        // 0, 25, 50 and 75. The end value is left to the caller.
        if (progress)
            progress->SetInfoValue(from + double(i) * (to - from) / double(count));
        if (Execute(FormatString("DELETE FROM %s WHERE ID=%d;", Tbl_Records.name, recs[i].Id)) != 1)
            return false;
    }
    return true;
}

// The data and header blobs are required, and failing to write either fails the export. Preview
// and tail are optional, so their results are ignored. The folder must already exist.
bool DB_SQLite::ExportRecordFiles(CDataCell* cell, const RecordingRec& rec, const QString& folder) {
    (void)cell;
    if (!PathExists(folder))
        return false;
    const QString where = FormatString("ID=%d", rec.Id);
    if (!ReadBlobToFile(Tbl_Records.name, QStringLiteral("data"), where, RecordFile(folder, "data")))
        return false;
    ReadBlobToFile(Tbl_Records.name, QStringLiteral("preview"), where, RecordFile(folder, "preview"));
    if (!ReadBlobToFile(Tbl_Records.name, QStringLiteral("header"), where, RecordFile(folder, "header")))
        return false;
    ReadBlobToFile(Tbl_Records.name, QStringLiteral("tail"), where, RecordFile(folder, "tail"));
    return true;
}

// One blob column of a record into an array of T; false for a missing record or an empty blob.
template <typename T>
bool DB_SQLite::ReadRecordBlob(int recordId, const char* column, std::unique_ptr<T[]>& bytes,
                               int32_t& length) {
    // Both outputs are cleared first, but a failure in the last query leaves them set. Callers
    // must go by the return value, not by the pointer or the length.
    bytes.reset();
    length = 0;
    int32_t count = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE ID = %d;", Tbl_Records.name, recordId),
                  {{&count, 4, COLTYPE_INT}}) ||
        count != 1)
        return false;
    if (!QueryRow(
            FormatString("SELECT LENGTH(%s) FROM %s WHERE ID = %d;", column, Tbl_Records.name, recordId),
            {{&length, 4, COLTYPE_INT}}) ||
        length <= 0)
        return false;
    // length counts bytes while the array counts elements of T, so the division rounds up. A blob
    // of 10 bytes read as floats gets (10 + 3) / 4 = 3 elements, which is room for 12 bytes.
    bytes.reset(new (std::nothrow) T[(size_t(length) + sizeof(T) - 1) / sizeof(T)]);
    if (!bytes)
        return false;
    // The binding is limited to the blob's own length, not to the rounded-up array. Any bytes left
    // over in the last element are not initialised.
    return QueryRow(FormatString("SELECT %s FROM %s WHERE ID = %d;", column, Tbl_Records.name, recordId),
                    {{bytes.get(), uint64_t(length), COLTYPE_BLOB}});
}

bool DB_SQLite::ReadRecordHeader(int recordId, k220::RecordHeader& hdr) {
    std::unique_ptr<uint8_t[]> blob;
    int32_t length = 0;
    // SQLite compares column names without regard to case, so "Header" here and "header" in the
    // export name the same column. Only a parse result of 1 counts as a header.
    return ReadRecordBlob(recordId, "Header", blob, length) &&
           ParseRecordHeaderBlob(blob.get(), length, &hdr) == 1;
}

// The header is read first because decoding the preview needs it. A record whose header is missing
// or cannot be parsed therefore has no preview either.
bool DB_SQLite::ReadRecordPreview(int recordId, RecordPreview& preview) {
    k220::RecordHeader header;
    k220::InitRecordHeader(header);
    if (!ReadRecordHeader(recordId, header))
        return false;
    // Read straight into floats: no copy and no alignment question.
    std::unique_ptr<float[]> floats;
    int32_t length = 0;
    if (!ReadRecordBlob(recordId, "Preview", floats, length))
        return false;
    // The length passed on is in bytes, as stored, and not the number of floats.
    DecodeRecordPreview(&header, floats.get(), uint32_t(length), &preview);
    return true;
}

// --- Binary items of cells ---

bool DB_SQLite::CountCellBinaries(int cellId, uint64_t& count) {
    // Zeroed before the id is checked, so the caller finds 0 after any failure.
    count = 0;
    if (cellId < 1)
        return false;
    int32_t n = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE CellId=%d;", Tbl_Cell_Bin.name, cellId),
                  {{&n, 4, COLTYPE_INT}}))
        return false;
    count = uint64_t(std::max(0, n));
    return true;
}

// Inserts or replaces a whole item, and refuses one without data. To change only the time and the
// XML text of a stored item, UpdateCellBinaryHeader leaves the blob alone.
bool DB_SQLite::SaveCellBinary(int cellId, CellBinaryRec& item) {
    if (!item.Data || item.Size <= 0)
        return false;
    int32_t cell = cellId;
    if (item.Id >= 1) {
        // CellId is among the updated columns, so saving an existing item under another cell moves
        // it there. A vanished row shows as zero changes and fails.
        int64_t changed = 0;
        return ExecuteUpdate(
                   FormatString("UPDATE %s SET CellId=?, DateTime=?, Data=?, XmlInfo=? WHERE ID = %d",
                                Tbl_Cell_Bin.name, item.Id),
                   {{&cell, 4, COLTYPE_INT},
                    {&item.DateTime, sizeof item.DateTime, COLTYPE_DATETIME},
                    {item.Data.get(), uint64_t(item.Size), COLTYPE_BLOB},
                    {&item.XmlInfo, 0, COLTYPE_TEXT}},
                   changed) == 1 &&
               changed > 0;
    }
    int32_t newId = 0;
    if (ExecuteInsert(FormatString("INSERT INTO %s( CellId, DateTime, Data, XmlInfo ) VALUES( %d, ?, ?, ? );",
                                   Tbl_Cell_Bin.name, cellId),
                      {{&item.DateTime, sizeof item.DateTime, COLTYPE_DATETIME},
                       {item.Data.get(), uint64_t(item.Size), COLTYPE_BLOB},
                       {&item.XmlInfo, 0, COLTYPE_TEXT}},
                      newId) != 1)
        return false;
    item.Id = newId;
    return true;
}

// The caller must pass a null pointer: a set one is refused, so a buffer it still owns is not
// lost. On success the caller owns the array and frees it with delete[].
bool DB_SQLite::ReadCellBinaryData(int itemId, uint8_t*& data, int& size) {
    if (data)
        return false;
    size = 0;
    int32_t count = 0;
    if (!QueryRow(FormatString("SELECT COUNT(id) FROM %s WHERE id=%d;", Tbl_Cell_Bin.name, itemId),
                  {{&count, 4, COLTYPE_INT}}) ||
        count != 1)
        return false;
    int32_t length = 0;
    if (!QueryRow(FormatString("SELECT length(Data) FROM %s WHERE ID = %d;", Tbl_Cell_Bin.name, itemId),
                  {{&length, 4, COLTYPE_INT}}) ||
        length <= 0)
        return false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(length)]);
    if (!buffer)
        return false;
    if (!QueryRow(FormatString("SELECT Data FROM %s WHERE ID = %d;", Tbl_Cell_Bin.name, itemId),
                  {{buffer.get(), uint64_t(length), COLTYPE_BLOB}}))
        return false;
    // Ownership passes on only after the blob was read. Until then each early return frees the
    // buffer through the smart pointer.
    data = buffer.release();
    size = length;
    return true;
}

bool DB_SQLite::ReadCellBinaryList(int cellId, CellBinaryRec*& items, int& count) {
    if (items)
        return false;
    count = 0;
    int32_t total = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE CellId = %d;", Tbl_Cell_Bin.name, cellId),
                  {{&total, 4, COLTYPE_INT}}))
        return false;
    // A cell without items is a success with items still null and count 0.
    if (total <= 0)
        return true;
    std::unique_ptr<CellBinaryRec[]> rows(new (std::nothrow) CellBinaryRec[size_t(total)]);
    if (!rows)
        return false;
    uint64_t read = uint64_t(total);
    // Data is not selected, so a list of large items stays cheap to load. ReadCellBinaryData
    // fetches the bytes of a single item by its id.
    if (!QueryRows(
            FormatString("SELECT id, DateTime, XmlInfo FROM %s WHERE CellId = %d ORDER BY DateTime ASC;",
                         Tbl_Cell_Bin.name, cellId),
            &read, int(sizeof(CellBinaryRec)), nullptr, QString(), 0, 0,
            {{&rows[0].Id, 4, COLTYPE_INT},
             {&rows[0].DateTime, sizeof rows[0].DateTime, COLTYPE_DATETIME},
             {&rows[0].XmlInfo, 0, COLTYPE_TEXT}}))
        return false;
    items = rows.release();
    count = int(read);
    return true;
}

// A missing item is not an error: the result is true and item stays null, so callers must test
// both. The record is a single object, freed with delete, unlike the array of ReadCellBinaryList.
bool DB_SQLite::ReadCellBinaryHeader(int itemId, CellBinaryRec*& item) {
    if (item)
        return false;
    int32_t count = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s WHERE ID = %d;", Tbl_Cell_Bin.name, itemId),
                  {{&count, 4, COLTYPE_INT}}))
        return false;
    if (count == 0)
        return true;
    if (count != 1)
        return false;
    auto rec = std::make_unique<CellBinaryRec>();
    uint64_t read = 1;
    if (!QueryRows(
            FormatString("SELECT id, DateTime, XmlInfo FROM %s WHERE ID = %d;", Tbl_Cell_Bin.name, itemId),
            &read, int(sizeof(CellBinaryRec)), nullptr, QString(), 0, 0,
            {{&rec->Id, 4, COLTYPE_INT},
             {&rec->DateTime, sizeof rec->DateTime, COLTYPE_DATETIME},
             {&rec->XmlInfo, 0, COLTYPE_TEXT}}))
        return false;
    item = rec.release();
    return true;
}

bool DB_SQLite::UpdateCellBinaryHeader(int cellId, const CellBinaryRec& item) {
    // cellId is only checked for being a valid id; the row is chosen by item.Id alone.
    if (cellId < 1)
        return false;
    // Bindings take pointers to non-const values, hence the local copies of the const item's
    // fields.
    SQL_TIMESTAMP_STRUCT ts = item.DateTime;
    QString xml = item.XmlInfo;
    int64_t changed = 0;
    return ExecuteUpdate(FormatString("UPDATE %s SET DateTime = ?, XmlInfo = ? WHERE ID = %d;",
                                      Tbl_Cell_Bin.name, item.Id),
                         {{&ts, sizeof ts, COLTYPE_DATETIME}, {&xml, 0, COLTYPE_TEXT}}, changed) == 1 &&
           changed > 0;
}

bool DB_SQLite::DeleteCellBinary(int itemId) {
    return Execute(FormatString("DELETE FROM %s WHERE ID = %d;", Tbl_Cell_Bin.name, itemId)) == 1;
}

// Removes all items of the cell in one statement. A cell that has none also succeeds, since a
// DELETE without matches is no error.
bool DB_SQLite::DeleteCellBinaries(int cellId) {
    return Execute(FormatString("DELETE FROM %s WHERE CellId = %d;", Tbl_Cell_Bin.name, cellId)) == 1;
}
