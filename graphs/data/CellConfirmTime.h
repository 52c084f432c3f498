#pragma once

#include "model/cells/DataCell.h"

#include <cfloat>

// The confirmation time of a static cell's trend, asked of the cell once: the cell's positive
// value when it has one, else the time the first caller offered.
class CellConfirmTimeCache {
public:
    // 1 when the cell gave the time, else 0; ms is the time either way.
    int Get(CDataCell* cell, double& ms) {
        if (!m_Asked) {
            m_Asked = true;
            m_Time = ms;
            double answer = 0;
            if (cell && cell->GetCellPositiveValue(answer) && answer > 0 && answer < DBL_MAX) {
                m_Time = answer;
                m_Valid = 1;
            }
        }
        ms = m_Time;
        return m_Valid;
    }

private:
    double m_Time = DBL_MAX;
    int m_Valid = 0;
    bool m_Asked = false;
};
