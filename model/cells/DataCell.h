#pragma once

#include "core/k220/PhysicalUnit.h"
#include "model/tree/TreeItem.h"
#include "platform/WinTime.h"

#include <cstdint>
#include <vector>

class XmlRegulator;
struct MeasValue;

// The base of the data cells, the leaves of the machine tree: here only what the database
// object needs of every cell (its id and kind); the cell classes build on it.
class CDataCell : public I_DB_TreeItem {
public:
    explicit CDataCell(I_Db* db) : I_DB_TreeItem(db) {}

    int32_t GetItemKind() const override { return TREE_ITEM_DATA_CELL; }

    // A new copy of the cell's saving regulator, owned by the caller; null when the cell has
    // no parameter set or no regulator.
    virtual XmlRegulator* CloneRegulatorParams() { return nullptr; }

    // --- What the static value storage asks of a cell ---
    // The answers of the base; the cell classes give their own.
    virtual bool IsStatic() const { return false; }
    virtual k220::PhysicalUnit GetUnit() const { return k220::PhysicalUnit{}; }
    // 2: the values also go to the readable-values table.
    virtual int32_t GetStatExport() const { return 0; }
    // Sets the severities of the values from the cell's alarm limits; 1.
    virtual int AssignValueSeverities(std::vector<MeasValue>& values) {
        (void)values;
        return 1;
    }
    // The last-measured time; an unset one (year 0) becomes 2000-01-01 00:00 and is kept.
    SYSTEMTIME GetLastMeasured();
    // Moves the last-measured time forward to t, never back: -1 when it moved (the cell's
    // time was earlier), 1 when the cell's time was later and kept, 0 when equal.
    int SetLastMeasuredIfNewer(const SYSTEMTIME& t);
    // Bit 0 of DbFlags. On a change the cell row is saved (InsertIntoDb) and that answer
    // given; without a change true and nothing is saved.
    bool SetHasData(bool hasData);
    int32_t GetDbFlags() const { return m_DbFlags; }
    void SetDbFlags(int32_t flags) { m_DbFlags = flags; }

protected:
    SYSTEMTIME m_LastMeasured{}; // year 0: not set
    int32_t m_DbFlags = 0;
    // --- end of the static value storage's part ---
};
