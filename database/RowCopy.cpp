/*
 * Moves one table row between back-ends as a fixed-length list of typed records. PrepareRowRecords
 * lays out the storage, the reading back-end fills in values and blob lengths, ReadRowBlobs
 * replaces those lengths with the bytes, and RowInsertBindings presents the result for the insert.
 * The records own their storage, so the two functions that allocate it clear the whole list on
 * failure. ReadRowIds stands apart and fetches the ids of a table's rows.
 */
#include "database/RowCopy.h"

#include "database/schema/FieldList.h"

#include <sqltypes.h>

#include <cstdlib>
#include <new>

namespace {

// A zero-length blob needs a non-null address, or it would be bound as NULL.
const uint8_t kEmptyBlob = 0;

} // namespace

bool PrepareRowRecords(const t_TblDef& table, std::vector<t_ColDef>& row, std::vector<int>& blobColumns) {
    // Values of an earlier read are freed, not overwritten.
    ClearFieldValueList(row);
    row.resize(kRowCopyRecords);
    blobColumns.clear();
    const int columns = int(table.cols.size());
    for (int i = 0; i < kRowCopyRecords && i < columns; ++i) {
        const t_ColDef& c = table.cols[size_t(i)];
        t_ColDef& r = row[size_t(i)];
        r = t_ColDef{c.name, c.type, c.indexed, nullptr, 0};
        switch (c.type) {
        case COLTYPE_IDENTITY:
        case COLTYPE_INT:
        case COLTYPE_FLOAT:
            r.size = 4;
            break;
        case COLTYPE_DOUBLE:
            r.size = 8;
            break;
        case COLTYPE_DATETIME:
            r.size = int32_t(sizeof(SQL_TIMESTAMP_STRUCT));
            break;
        case COLTYPE_BLOB:
            // The length first; the bytes follow once it is known.
            r.size = 4;
            r.type = COLTYPE_INT;
            blobColumns.push_back(i);
            break;
        case COLTYPE_TEXT:
        case COLTYPE_XML:
        case COLTYPE_JSON:
            r.type = COLTYPE_TEXT;
            // The value is set here, so the allocation below the switch is skipped and the size
            // stays 0.
            r.value = new QString;
            break;
        default:
            ClearFieldValueList(row);
            return false;
        }
        if (!r.value) {
            r.value = AllocFieldStorage(size_t(r.size));
            if (!r.value) {
                ClearFieldValueList(row);
                return false;
            }
        }
    }
    return true;
}

void SetRowRecordNull(t_ColDef& r) {
    // The temporary copy shares the value pointer, so clearing it frees the storage of r. The
    // pointer in r itself must then be reset, or it would dangle.
    std::vector<t_ColDef> one{r};
    ClearFieldValueList(one);
    r.value = nullptr;
    r.size = kRowNullSize;
}

void RowInsertBindings(const std::vector<t_ColDef>& row, QStringList& names, SqlBindingList& bindings) {
    int n = 0;
    for (const t_ColDef& r : row) {
        // Skipping a record also leaves n alone, so the nth name added here keeps matching the nth
        // binding.
        if (r.type < COLTYPE_IDENTITY || r.type > COLTYPE_JSON)
            continue;
        names << r.name;
        SqlBinding b{r.value, uint64_t(r.size < 0 ? 0 : r.size), r.type};
        // Texts, XML and JSON values of a row copy are held as text.
        if (r.type == COLTYPE_XML || r.type == COLTYPE_JSON)
            b.type = COLTYPE_TEXT;
        // NULL is tested first: a NULL blob has no value either and would otherwise be bound as an
        // empty blob.
        if (r.size == kRowNullSize)
            b.address = nullptr; // bound as NULL
        else if (r.type == COLTYPE_BLOB && (!r.value || r.size <= 0))
            b = SqlBinding{const_cast<uint8_t*>(&kEmptyBlob), 0, COLTYPE_BLOB};
        bindings[n++] = b;
    }
}

bool ReadRowBlobs(std::vector<t_ColDef>& row, const std::vector<int>& blobColumns,
                  const std::function<bool(t_ColDef& record, int32_t length)>& readBlob) {
    for (int i : blobColumns) {
        t_ColDef& r = row[size_t(i)];
        if (r.size == kRowNullSize) {
            r.type = COLTYPE_BLOB;
            continue;
        }
        // The storage still holds the length, so it is read before the free. A length of 300 leads
        // to a 300-byte buffer; 0 leaves a null value with size 0.
        const int32_t length = *static_cast<int32_t*>(r.value);
        std::free(r.value);
        r.value = nullptr;
        r.type = COLTYPE_BLOB;
        r.size = length > 0 ? length : 0;
        if (length <= 0)
            continue;
        r.value = AllocFieldStorage(size_t(length));
        if (!r.value || !readBlob(r, length)) {
            ClearFieldValueList(row);
            return false;
        }
    }
    return true;
}

bool ReadRowIds(std::vector<int32_t>& ids, int count,
                const std::function<bool(int32_t* first, uint64_t& rows)>& query,
                const std::function<void()>& noMemory) {
    try {
        ids.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        noMemory();
        return false;
    }
    uint64_t rows = uint64_t(count);
    if (!query(ids.data(), rows)) {
        ids.clear();
        return false;
    }
    // Fewer rows than counted may arrive: with a count of 10 and 7 read, the list shrinks to 7
    // ids.
    ids.resize(size_t(rows));
    return true;
}
