/*
 * Tells whether any column is flagged for an index; for the per-cell templates none is.
 */
#include "database/schema/TblDef.h"

bool t_TblDef::HasIndexedColumns() const {
    for (const t_ColDef& c : cols) {
        if (c.indexed != 0)
            return true;
    }
    return false;
}
