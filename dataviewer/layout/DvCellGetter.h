#pragma once

#include <cstdint>

class CDataCell;

// The data cells of the tab's database by id; the tab page answers it for its tree.
class DVICellGetter {
public:
    virtual ~DVICellGetter() = default;
    // Null when the tab has no database or no such cell.
    virtual CDataCell* GetCellById(int32_t id) = 0;
    CDataCell* GetCell(int32_t id) { return GetCellById(id); }
};
