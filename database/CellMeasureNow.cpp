/*
 * Joins two database reads, the value with its state and the state's time, into one result; the
 * unit that comes with the value is dropped.
 */
#include "database/CellMeasureNow.h"

#include "core/k220/PhysicalUnit.h"
#include "database/I_Db.h"
#include "model/tree/MeasValue.h"

bool RequestCellMeasureNow(I_Db* db, CDataCell* cell, int32_t& state, MeasValue& value, double& stateTimeMs) {
    stateTimeMs = 0;
    k220::PhysicalUnit unit{};
    if (!db || !db->GetMeasureNowValue(cell, state, value, unit))
        return false;
    // A failed time read does not fail the request: the value still stands, with time 0.
    if (!db->GetMeasureNowStateTime(cell, stateTimeMs))
        stateTimeMs = 0;
    return true;
}
