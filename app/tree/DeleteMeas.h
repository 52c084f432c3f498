#pragma once

#include "core/ActionProgress.h"

#include <cfloat>
#include <cstdint>
#include <vector>

class CDataCell;
class CDBChild;

// The deletions of stored readings that the tree runs under the action progress dialog: on its
// worker, in one transaction of the owner's database, cancellable between cells. A cell of an
// excluded kind is skipped; binary-item cells go with the dynamic ones.
class CDeleteMeasBase : public IActionFunction {
public:
    void Run(IActionProgressObj* progress) override;

    std::vector<CDataCell*> m_Cells; // not owned
    bool m_bStatic = true;
    bool m_bDynamic = true;
    CDBChild* m_pOwner = nullptr; // not owned; its database is the one written

protected:
    // One cell's removal; non-zero on success.
    virtual int DeleteFromCell(CDataCell* cell) = 0;
};

// The readings whose time lies in [from, to]; -DBL_MAX and DBL_MAX leave an end open.
class CDeleteMeas : public CDeleteMeasBase {
public:
    double m_From = -DBL_MAX;
    double m_To = DBL_MAX;

protected:
    int DeleteFromCell(CDataCell* cell) override;
};

// The readings at the positions 0, n, 2n ... of each cell's stored order.
class CDeleteMeasLin : public CDeleteMeasBase {
public:
    int32_t m_N = 2;

protected:
    int DeleteFromCell(CDataCell* cell) override;
};
