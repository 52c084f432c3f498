#pragma once

#include <cstdint>

class BandXml;
class CMovableBand;

// Shows the band as the overlay: its guid as the overlay's key, its name as the title, both
// edges converted from the band's unit code into the display code (orders through the
// running speed in Hz). A band in orders is not dragged. False without band or overlay.
bool BandToMovableBand(const BandXml* band, CMovableBand* overlay, int32_t displayCode, double speedHz);
inline bool SetOverlayFromBand(const BandXml* band, CMovableBand* overlay, int32_t displayCode,
                               double speedHz) {
    return BandToMovableBand(band, overlay, displayCode, speedHz);
}
