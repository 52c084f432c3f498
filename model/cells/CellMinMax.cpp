/*
 * Hands a min/max record to the cell's database, or returns false without one.
 */
#include "model/cells/DataCell.h"

#include "database/I_Db.h"
#include "database/MinMaxLine.h"

bool CDataCell::StoreMinMaxRecord(int32_t& id, DynRecordHeader& hdr, const MinMaxLine* lines) {
    I_Db* db = GetDb();
    return db && db->StoreMinMaxRecord(this, id, hdr, lines);
}
