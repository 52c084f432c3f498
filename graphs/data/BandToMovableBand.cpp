/*
 * Fills a movable overlay band from a stored band: texts, key and raw edges are copied first.
 */
#include "graphs/data/BandToMovableBand.h"

#include "graphs/overlays/MovableBand.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/TreeXml.h"

namespace {

constexpr int32_t kOrders = 5;

} // namespace

bool BandToMovableBand(const BandXml* band, CMovableBand* overlay, int32_t displayCode, double speedHz) {
    if (!band || !overlay)
        return false;
    overlay->m_Title = band->name;
    overlay->m_Name = band->guid;
    overlay->m_Low = band->min;
    overlay->m_High = band->max;
    overlay->m_Movable = band->unit != kOrders ? 1 : 0;
    // The conversion works in place, so both edges must already hold the band's raw values in its
    // own unit.
    ConvertValueBetweenUnits(&overlay->m_Low, band->unit, displayCode, speedHz);
    ConvertValueBetweenUnits(&overlay->m_High, band->unit, displayCode, speedHz);
    return true;
}
