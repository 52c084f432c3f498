#pragma once

#include "controls/DrawPrimitivesMarks.h"

#include <QString>

#include <vector>

class CDataCell;
class CMovableBand;
class I_DB_TreeItem;
class I_Db;

// The spectrum's amplitude provider as the band overlay sees it: it computes the band's value
// and levels from the spectrum and the cell's band limits, and stores what a drag changed.
class IBandOwner {
public:
    virtual ~IBandOwner() = default;
    // The spectrum's value in the band's range; DBL_MAX when it cannot be computed.
    virtual double ComputeBandValue(CMovableBand* band) = 0;
    // Fills the band's thresholds and severity ids from the cell's band limits.
    virtual void ComputeBandLevels(CMovableBand* band) = 0;
    // The texts and colours shown with the band of that name.
    virtual void GetBandItems(const QString& name, std::vector<LegendEntry>& items) = 0;
    // Writes the band's low and high into its definition where it is held, and stores it.
    virtual int ApplyBandRange(CMovableBand* band) = 0;
    // A copy of the inherited band with the band's new range in the provider's cell, stored.
    virtual int CopyBandToCell(CMovableBand* band, const QString& name) = 0;
    // The tree item holding the definition of that name: the provider's cell, or the item the
    // band is inherited from; null when there is none.
    virtual I_DB_TreeItem* FindBandOwner(const QString& name) = 0;
    // 1 when the provider's cell itself holds a band of the band's name.
    virtual int CellOwnsBand(CMovableBand* band) = 0;
    // Stores the band's thresholds and severity ids as the band's limits of the cell.
    virtual int StoreBandLevels(CMovableBand* band) = 0;
    virtual CDataCell* GetCell() const = 0;
    virtual I_Db* GetDb() const = 0;
};
