#include "graphs/overlays/USTrendLimit.h"

#include "model/cells/DataCell.h"

CUSTrendLimit::CUSTrendLimit(CDataCell* cell) : m_pCell(cell) {
    // The cell answers false for limits that do not fit; what it filled is shown all the same
    // and the level look-ups refuse what does not fit.
    if (m_pCell)
        m_pCell->GetActiveLimitLevels(m_Limits);
}

bool CUSTrendLimit::GetLimit(int index, double& value, COLORREF& colour) const {
    return GetLevelLimit(m_Limits, m_pCell ? m_pCell->GetDb() : nullptr, index, value, colour);
}

bool CUSTrendLimit::GetSeverityZone(int index, SeverityZone& zone) const {
    return GetLevelZone(m_Limits, m_pCell ? m_pCell->GetDb() : nullptr, index, zone);
}
