#pragma once

#include "graphs/base/Movable.h"
#include "graphs/overlays/LevelList.h"

class CDataCell;

// The limit lines of an ultrasound trend: the active limit packs of its cell, shown only.
class CUSTrendLimit : public IMovable, public ILevelList {
public:
    // The cell fills the limits; null gives none.
    explicit CUSTrendLimit(CDataCell* cell);

    int GetLimitCount() const { return int(m_Limits.thresholds.size()); }
    // As the trend limit's, with the cell's database.
    bool GetLimit(int index, double& value, COLORREF& colour) const override;
    bool GetSeverityZone(int index, SeverityZone& zone) const override;
    int GetCount() const override { return GetLimitCount(); }
    int GetZoneCount() const override { return int(m_Limits.levelIds.size()); }

    int GetType() const override { return kMovableTrendLimit; }

    LevelList m_Limits;
    CDataCell* m_pCell = nullptr;
};
