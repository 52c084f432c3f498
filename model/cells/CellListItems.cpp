// The record list's writes of fault-source records.
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

bool CDataCell::InsertDelvanRecord(int32_t& id, DynRecordHeader& hdr, const DelvanResults& results) {
    CDataCellDynamic* dynamic = AsDynamic();
    return dynamic && IsDelvan() && dynamic->StoreDelvanRecord(id, hdr, results);
}
