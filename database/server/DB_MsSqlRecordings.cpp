// The server back-end's recordings (Tbl_Records: the recorder's four files as blobs) and the
// binary items of cells (Tbl_Cell_Bin).
#include "analyser/project/RecordHeader.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/texts/StrDb.h"
#include "database/RecordBlobs.h"
#include "database/RecordFiles.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"
#include "model/cells/DataCell.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

// --- Recordings ---

bool DB_MsSql_2008::ReadRecordList(CDataCell* cell, RecordingRec*& list, int& count) {
    if (!cell)
        return false;
    const QString where = QStringLiteral(" WHERE CellId = %1").arg(cell->GetId());
    int32_t total = 0;
    if (!CountOf(Tbl_Records.name + where, total))
        return false;
    std::unique_ptr<RecordingRec[]> rows(new (std::nothrow) RecordingRec[size_t(std::max(0, total))]);
    if (!rows)
        return false;
    uint64_t read = uint64_t(std::max(0, total));
    const bool ok =
        read == 0 ||
        QueryRecords(QStringLiteral("SELECT ID, %1, Note, Instrument FROM %2%3 ORDER BY %1 ASC, ID ASC;")
                         .arg(Col(QStringLiteral("Time")), Tbl_Records.name, where),
                     &read, int(sizeof(RecordingRec)), nullptr, QString(), 0, 0,
                     RecordingRowBindings(rows[0])) == 1;
    return HandOverRecordList(ok, rows, read, list, count);
}

bool DB_MsSql_2008::SaveRecord(CDataCell* cell, RecordingRec& rec, const QString& folder, I_InfoWnd* progress,
                               double from, double to) {
    if (!cell)
        return false;
    // The sizes are checked before the row is written: an oversized recording leaves nothing.
    std::array<uint64_t, 4> sizes{};
    uint64_t total = 0;
    if (!CheckRecordFolderToSave(folder, sizes, total, [this](const QString& error) { ReportError(error); }))
        return false;
    int32_t cellId = cell->GetId();
    QStringList columns{QStringLiteral("Time"), QStringLiteral("Note"), QStringLiteral("Instrument")};
    SqlBindingList bindings{{&rec.Time, sizeof rec.Time, COLTYPE_DATETIME},
                            {&rec.Note, 0, COLTYPE_TEXT},
                            {&rec.Instrument, 4, COLTYPE_INT}};
    const bool inserted = rec.Id < 1;
    int32_t id = inserted ? 0 : rec.Id;
    if (id == 0) {
        columns << QStringLiteral("CellId");
        bindings[3] = {&cellId, 4, COLTYPE_INT};
    }
    if (!InsertOrUpdateRow(Tbl_Records.name, columns, bindings, id))
        return false;
    rec.Id = id;
    if (folder.isEmpty())
        return true;
    const QString where = QStringLiteral("ID=%1").arg(rec.Id);
    if (WriteRecordFiles(folder, sizes, total, from, to,
                         [&](const char* column, const QString& path, double start, double end) {
                             if (progress)
                                 progress->SetInfoValue(start);
                             return WriteBlobFromFile(Tbl_Records.name, Col(QLatin1String(column)), where,
                                                      path, progress, start, end);
                         }))
        return true;
    // A row without its header or data would stand for the recording: the next store would
    // take it for stored and skip it for good.
    if (inserted && DeleteRowById(Tbl_Records.name, rec.Id))
        rec.Id = 0;
    return false;
}

bool DB_MsSql_2008::DeleteRecord(CDataCell*, const std::vector<RecordingRec>& recs, I_InfoWnd* progress,
                                 double from, double to) {
    const size_t count = recs.size();
    for (size_t i = 0; i < count; ++i) {
        if (progress)
            progress->SetInfoValue(from + double(i) * (to - from) / double(count));
        if (!DeleteRowById(Tbl_Records.name, recs[i].Id))
            return false;
    }
    return true;
}

bool DB_MsSql_2008::ExportRecordFiles(CDataCell*, const RecordingRec& rec, const QString& folder) {
    if (!PathExists(folder))
        return false;
    const QString where = QStringLiteral("ID=%1").arg(rec.Id);
    const auto file = [&](const char* column) {
        return ReadBlobToFile(Tbl_Records.name, Col(QLatin1String(column)), where,
                              RecordFile(folder, column));
    };
    // The preview and the tail may be missing.
    if (!file("data"))
        return false;
    file("preview");
    if (!file("header"))
        return false;
    file("tail");
    return true;
}

bool DB_MsSql_2008::ReadRecordBytes(int recordId, const QString& column, std::unique_ptr<uint8_t[]>& bytes,
                                    int32_t& length) {
    bytes.reset();
    length = 0;
    if (!Row(QStringLiteral("SELECT %1(%2) FROM %3 WHERE ID = %4;")
                 .arg(BlobLengthFunction(), column, Tbl_Records.name)
                 .arg(recordId),
             {{&length, 4, COLTYPE_INT}}) ||
        length <= 0)
        return false;
    // Room for whole floats: the preview is read as floats.
    bytes.reset(new (std::nothrow) uint8_t[(size_t(length) + 3) / 4 * 4]);
    if (!bytes)
        return false;
    return Row(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;").arg(column, Tbl_Records.name).arg(recordId),
               {{bytes.get(), uint64_t(length), COLTYPE_BLOB}});
}

bool DB_MsSql_2008::ReadRecordHeader(int recordId, k220::RecordHeader& hdr) {
    std::unique_ptr<uint8_t[]> blob;
    int32_t length = 0;
    return ReadRecordBytes(recordId, QStringLiteral("Header"), blob, length) &&
           ParseRecordHeaderBlob(blob.get(), length, &hdr) == 1;
}

bool DB_MsSql_2008::ReadRecordPreview(int recordId, RecordPreview& preview) {
    k220::RecordHeader header;
    k220::InitRecordHeader(header);
    if (!ReadRecordHeader(recordId, header))
        return false;
    std::unique_ptr<uint8_t[]> blob;
    int32_t length = 0;
    if (!ReadRecordBytes(recordId, QStringLiteral("Preview"), blob, length))
        return false;
    std::unique_ptr<float[]> floats(new (std::nothrow) float[(size_t(length) + 3) / 4]);
    if (!floats)
        return false;
    std::memcpy(floats.get(), blob.get(), size_t(length));
    DecodeRecordPreview(&header, floats.get(), uint32_t(length), &preview);
    return true;
}

// --- Binary items of cells ---

bool DB_MsSql_2008::CountCellBinaries(int cellId, uint64_t& count) {
    count = 0;
    if (cellId < 1)
        return false;
    int32_t n = 0;
    if (!CountOf(QStringLiteral("%1 WHERE CellId = %2").arg(Tbl_Cell_Bin.name).arg(cellId), n))
        return false;
    count = uint64_t(std::max(0, n));
    return true;
}

bool DB_MsSql_2008::SaveCellBinary(int cellId, CellBinaryRec& item) {
    if (!item.Data || item.Size <= 0)
        return false;
    int32_t cell = cellId;
    int32_t id = item.Id >= 1 ? item.Id : 0;
    if (!InsertOrUpdateRow(Tbl_Cell_Bin.name,
                           {QStringLiteral("CellId"), QStringLiteral("DateTime"), QStringLiteral("Data"),
                            QStringLiteral("XmlInfo")},
                           {{&cell, 4, COLTYPE_INT},
                            {&item.DateTime, sizeof item.DateTime, COLTYPE_DATETIME},
                            {item.Data.get(), uint64_t(item.Size), COLTYPE_BLOB},
                            {&item.XmlInfo, 0, COLTYPE_TEXT}},
                           id))
        return false;
    item.Id = id;
    return true;
}

bool DB_MsSql_2008::ReadCellBinaryData(int itemId, uint8_t*& data, int& size) {
    if (data)
        return false;
    size = 0;
    const QString dataColumn = Col(QStringLiteral("Data"));
    int32_t length = 0;
    if (!Row(QStringLiteral("SELECT %1(%2) FROM %3 WHERE ID = %4;")
                 .arg(BlobLengthFunction(), dataColumn, Tbl_Cell_Bin.name)
                 .arg(itemId),
             {{&length, 4, COLTYPE_INT}}) ||
        length <= 0)
        return false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(length)]);
    if (!buffer)
        return false;
    if (!Row(
            QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;").arg(dataColumn, Tbl_Cell_Bin.name).arg(itemId),
            {{buffer.get(), uint64_t(length), COLTYPE_BLOB}}))
        return false;
    data = buffer.release();
    size = length;
    return true;
}

bool DB_MsSql_2008::ReadCellBinaryRows(const QString& where, CellBinaryRec*& items, int& count) {
    count = 0;
    int32_t total = 0;
    if (!CountOf(Tbl_Cell_Bin.name + where, total))
        return false;
    if (total <= 0)
        return true;
    std::unique_ptr<CellBinaryRec[]> rows(new (std::nothrow) CellBinaryRec[size_t(total)]);
    if (!rows)
        return false;
    uint64_t read = uint64_t(total);
    if (QueryRecords(QStringLiteral("SELECT ID, DateTime, XmlInfo FROM %1%2 ORDER BY DateTime ASC, ID ASC;")
                         .arg(Tbl_Cell_Bin.name, where),
                     &read, int(sizeof(CellBinaryRec)), nullptr, QString(), 0, 0,
                     {{&rows[0].Id, 4, COLTYPE_INT},
                      {&rows[0].DateTime, sizeof rows[0].DateTime, COLTYPE_DATETIME},
                      {&rows[0].XmlInfo, 0, COLTYPE_TEXT}}) != 1)
        return false;
    items = rows.release();
    count = int(read);
    return true;
}

bool DB_MsSql_2008::ReadCellBinaryList(int cellId, CellBinaryRec*& items, int& count) {
    if (items)
        return false;
    return ReadCellBinaryRows(QStringLiteral(" WHERE CellId = %1").arg(cellId), items, count);
}

bool DB_MsSql_2008::ReadCellBinaryHeader(int itemId, CellBinaryRec*& item) {
    if (item)
        return false;
    int count = 0;
    CellBinaryRec* rows = nullptr;
    if (!ReadCellBinaryRows(QStringLiteral(" WHERE ID = %1").arg(itemId), rows, count))
        return false;
    // No item of that id reads as true without one.
    item = rows;
    return count <= 1;
}

bool DB_MsSql_2008::UpdateCellBinaryHeader(int cellId, const CellBinaryRec& item) {
    if (cellId < 1 || item.Id < 1)
        return false;
    SQL_TIMESTAMP_STRUCT ts = item.DateTime;
    QString xml = item.XmlInfo;
    int32_t id = item.Id;
    return InsertOrUpdateRow(Tbl_Cell_Bin.name, {QStringLiteral("DateTime"), QStringLiteral("XmlInfo")},
                             {{&ts, sizeof ts, COLTYPE_DATETIME}, {&xml, 0, COLTYPE_TEXT}}, id);
}

bool DB_MsSql_2008::DeleteCellBinary(int itemId) {
    return DeleteRowById(Tbl_Cell_Bin.name, itemId);
}

bool DB_MsSql_2008::DeleteCellBinaries(int cellId) {
    return Exec(QStringLiteral("DELETE FROM %1 WHERE CellId = %2;").arg(Tbl_Cell_Bin.name).arg(cellId));
}
