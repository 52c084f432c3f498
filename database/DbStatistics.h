#pragma once

#include <cstdint>

class CDataCell;

// The tallies of the database statistics command, all 0 at the start. The command adds 1 to
// the cell tally itself; AddCellValues adds the cell's stored items.
struct DbStatistics {
    int32_t branches = 0;
    int32_t machines = 0;
    int32_t points = 0;
    int32_t dataCells = 0;
    int32_t staticCells = 0;
    int32_t staticValues = 0;
    int32_t dynamicCells = 0;
    int32_t dynamicRecords = 0;
    int32_t binaryCells = 0;
    int32_t binaryItems = 0;
    int32_t otherCells = 0;
    int32_t otherItems = 0;

    // 1 when the cell's item count could be read and was added, else 0 (nothing counted).
    int AddCellValues(CDataCell* cell);
};
