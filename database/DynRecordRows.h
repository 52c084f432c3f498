#pragma once

// The header columns of a dynamic record as one row of a list read, shared by the back-ends.
#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "database/DynRecordParams.h"
#include "database/sqlite/SqliteDb.h"

#include <QStringList>

#include <sqltypes.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <vector>

// The header columns of a record as one row of a list read.
struct DynRecordHeaderRow {
    int32_t id = 0;
    SQL_TIMESTAMP_STRUCT time{};
    int32_t dataLength = 0;
    double dataStep = 0;
    float min1 = 0, min2 = 0, max1 = 0, max2 = 0, dcA = 0, dcB = 0;
    int32_t avg = 0;
    int32_t fftWindow = 0;
    double speed = 0;
    int32_t type = 0;
    int32_t instrument = 0;
    int32_t maxSeverityId = 0;
    QString xmlParams;
    int32_t size = 0;
    int32_t flags = 0;
};

inline constexpr const char* kDynHeaderColumns =
    "Id, Time, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, "
    "FFTWindow, Speed_Hz, Type, Instrument, MaxSeverityId, XmlParams";

inline SqlBindingList DynHeaderRowBindings(DynRecordHeaderRow& r, bool withSizeAndFlags) {
    SqlBindingList b{{&r.id, 4, COLTYPE_INT},         {&r.time, sizeof r.time, COLTYPE_DATETIME},
                     {&r.dataLength, 4, COLTYPE_INT}, {&r.dataStep, 8, COLTYPE_DOUBLE},
                     {&r.min1, 4, COLTYPE_FLOAT},     {&r.min2, 4, COLTYPE_FLOAT},
                     {&r.max1, 4, COLTYPE_FLOAT},     {&r.max2, 4, COLTYPE_FLOAT},
                     {&r.dcA, 4, COLTYPE_FLOAT},      {&r.dcB, 4, COLTYPE_FLOAT},
                     {&r.avg, 4, COLTYPE_INT},        {&r.fftWindow, 4, COLTYPE_INT},
                     {&r.speed, 8, COLTYPE_DOUBLE},   {&r.type, 4, COLTYPE_INT},
                     {&r.instrument, 4, COLTYPE_INT}, {&r.maxSeverityId, 4, COLTYPE_INT},
                     {&r.xmlParams, 0, COLTYPE_TEXT}};
    if (withSizeAndFlags) {
        b[17] = {&r.size, 4, COLTYPE_INT};
        b[18] = {&r.flags, 4, COLTYPE_INT};
    }
    return b;
}

// "DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, Speed_Hz, Flags,
// MaxSeverityId, Type, Instrument" of a record's row from the index given on; the next index.
inline int DynHeaderValueBindings(DynRecordHeader& h, int32_t& flags, SqlBindingList& list, int first) {
    for (const SqlBinding& b :
         {SqlBinding{&h.ItemCount, 4, COLTYPE_INT}, SqlBinding{&h.DataStep, 8, COLTYPE_DOUBLE},
          SqlBinding{&h.Min1, 4, COLTYPE_FLOAT}, SqlBinding{&h.Min2, 4, COLTYPE_FLOAT},
          SqlBinding{&h.Max1, 4, COLTYPE_FLOAT}, SqlBinding{&h.Max2, 4, COLTYPE_FLOAT},
          SqlBinding{&h.DC_A, 4, COLTYPE_FLOAT}, SqlBinding{&h.DC_B, 4, COLTYPE_FLOAT},
          SqlBinding{&h.Avg, 4, COLTYPE_INT}, SqlBinding{&h.FFTWindow, 4, COLTYPE_INT},
          SqlBinding{&h.Speed, 8, COLTYPE_DOUBLE}, SqlBinding{&flags, 4, COLTYPE_INT},
          SqlBinding{&h.MaxSeverityId, 4, COLTYPE_INT}, SqlBinding{&h.DataKind, 4, COLTYPE_INT},
          SqlBinding{&h.Instrument, 4, COLTYPE_INT}})
        list[first++] = b;
    return first;
}

// The columns "Time, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg,
// FFTWindow, Speed_Hz, Flags, MaxSeverityId, Type, Instrument" of one record's read, then its
// parameters as the back-end reads them.
struct DynRecordReadRow {
    SqlBindingList Bindings(const SqlBinding& params) {
        SqlBindingList list{{&time, sizeof time, COLTYPE_DATETIME}, {&size, 4, COLTYPE_INT}};
        list[DynHeaderValueBindings(h, flags, list, 2)] = params;
        return list;
    }
    static constexpr int kColumns = 18;

    SQL_TIMESTAMP_STRUCT time{};
    int32_t size = 0;
    int32_t flags = 0;
    DynRecordHeader h;
};

// A record's row as an insert or an update writes it, its bindings in the order Time, Data,
// Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, Speed_Hz,
// Flags, MaxSeverityId, Type, Instrument, XmlParams. The bindings point into the object, which
// therefore stays where it is made.
struct DynRecordWriteRow {
    DynRecordWriteRow(const DynRecordHeader& hdr, const uint8_t* bytes, uint64_t length, int packFlags)
        : time(FileTimeToSqlTimestamp(hdr.Time)), xml(DynParamXmlText(hdr)), h(hdr), data(bytes), len(length),
          size(int32_t(length)), flags(packFlags) {}
    DynRecordWriteRow(const DynRecordWriteRow&) = delete;
    DynRecordWriteRow& operator=(const DynRecordWriteRow&) = delete;

    SqlBindingList Bindings() {
        SqlBindingList list{{&time, sizeof time, COLTYPE_DATETIME},
                            {const_cast<uint8_t*>(data), len, COLTYPE_BLOB},
                            {&size, 4, COLTYPE_INT}};
        list[DynHeaderValueBindings(h, flags, list, 3)] = {&xml, 0, COLTYPE_TEXT};
        return list;
    }

    SQL_TIMESTAMP_STRUCT time;
    QString xml;
    DynRecordHeader h;
    const uint8_t* data;
    uint64_t len;
    int32_t size;
    int32_t flags;
};

// Every row's parameters are parsed into a node of its own: a row without them gets the
// defaults, never the previous row's values.
inline DynRecordHeader DynHeaderFromRow(const DynRecordHeaderRow& r) {
    DynRecordHeader h;
    h.Time = SqlTimestampToFileTime(r.time);
    h.DataKind = r.type;
    h.ItemCount = r.dataLength;
    h.Min1 = r.min1;
    h.Min2 = r.min2;
    h.Max1 = r.max1;
    h.Max2 = r.max2;
    h.DataStep = r.dataStep;
    h.Avg = r.avg;
    h.FFTWindow = r.fftWindow;
    h.Speed = r.speed;
    h.DC_A = r.dcA;
    h.DC_B = r.dcB;
    h.Instrument = r.instrument;
    h.MaxSeverityId = r.maxSeverityId;
    DynParamTextToHeader(r.xmlParams, h);
    return h;
}

// The index entries of the first read rows; false when they cannot be had. Nothing read gives
// no entries and true.
inline bool DynEntriesFromRows(const std::vector<DynRecordHeaderRow>& rows, uint64_t read,
                               DynRecordIndexEntry*& entries, uint64_t& count) {
    if (read == 0)
        return true;
    std::unique_ptr<DynRecordIndexEntry[]> out(new (std::nothrow) DynRecordIndexEntry[read]);
    if (!out)
        return false;
    for (uint64_t i = 0; i < read; ++i) {
        out[i].Id = rows[i].id;
        out[i].Header = DynHeaderFromRow(rows[i]);
    }
    entries = out.release();
    count = read;
    return true;
}

// A record of a batch read by ids from its header row and its stored bytes, at most Size of
// them, each record in a buffer of its own; false without memory.
inline bool FillDynRecordInfo(DynRecordInfo& info, const DynRecordHeaderRow& r, const uint8_t* bytes,
                              uint64_t stored) {
    const uint64_t n = std::min(stored, uint64_t(std::max(0, r.size)));
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[n ? n : 1]);
    if (!data)
        return false;
    if (n > 0)
        std::copy(bytes, bytes + n, data.get());
    info.Header = DynHeaderFromRow(r);
    info.PackFlags = r.flags;
    info.DataLength = n;
    info.Data = std::move(data);
    return true;
}

// The end of a batch read by ids: what follows the first record not read stays unread, as
// though the read stopped there. True when every record was read.
inline bool EndDynBatch(std::map<int, DynRecordInfo>& batch, const std::set<int>& filled) {
    bool complete = true;
    for (auto& [id, info] : batch) {
        if (complete && !filled.count(id))
            complete = false;
        if (!complete) {
            info.Data.reset();
            info.DataLength = 0;
        }
    }
    return complete;
}

// The records whose maximum severity ids one statement updates: one CASE on the id.
inline constexpr size_t kDynSeveritiesPerStatement = 1000;

// The updates of records' maximum severity ids, a thousand records a statement: one CASE on
// the id. sharedCellId, when above 0, keeps the statements to that cell's rows.
inline QStringList DynSeverityStatements(const QString& table, const std::vector<DynSeverityPair>& pairs,
                                         int32_t sharedCellId) {
    QStringList statements;
    for (size_t start = 0; start < pairs.size(); start += kDynSeveritiesPerStatement) {
        const size_t end = std::min(pairs.size(), start + kDynSeveritiesPerStatement);
        QString sql = QStringLiteral("UPDATE %1 SET MaxSeverityId = CASE Id ").arg(table);
        QStringList ids;
        for (size_t i = start; i < end; ++i) {
            sql += QStringLiteral("WHEN %1 THEN %2 ").arg(pairs[i].RecordId).arg(pairs[i].SeverityId);
            ids << QString::number(pairs[i].RecordId);
        }
        sql += QStringLiteral("ELSE MaxSeverityId END ");
        const QString list = ids.join(QStringLiteral(", "));
        sql += sharedCellId > 0
                   ? QStringLiteral("WHERE CellId = %1 AND Id IN (%2);").arg(sharedCellId).arg(list)
                   : QStringLiteral("WHERE Id IN (%1);").arg(list);
        statements << sql;
    }
    return statements;
}

// The header columns that a record's update writes, each "<column> = ?", the time under the
// back-end's name for its column, and their bindings in that order (the parameters as the
// back-end binds them).
inline QString DynHeaderUpdateSets(const QString& timeColumn) {
    return QStringLiteral("DataStep = ?, DC_A = ?, DC_B = ?, Avg = ?, FFTWindow = ?, Speed_Hz = ?, "
                          "MaxSeverityId = ?, Instrument = ?, %1 = ?, XmlParams = ?")
        .arg(timeColumn);
}

inline SqlBindingList DynHeaderUpdateBindings(DynRecordHeader& h, SQL_TIMESTAMP_STRUCT& time,
                                              const SqlBinding& params) {
    return {{&h.DataStep, 8, COLTYPE_DOUBLE},
            {&h.DC_A, 4, COLTYPE_FLOAT},
            {&h.DC_B, 4, COLTYPE_FLOAT},
            {&h.Avg, 4, COLTYPE_INT},
            {&h.FFTWindow, 4, COLTYPE_INT},
            {&h.Speed, 8, COLTYPE_DOUBLE},
            {&h.MaxSeverityId, 4, COLTYPE_INT},
            {&h.Instrument, 4, COLTYPE_INT},
            {&time, sizeof time, COLTYPE_DATETIME},
            params};
}
