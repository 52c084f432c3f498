#include "database/I_Db.h"

#include "database/MinMaxLine.h"
#include "model/cells/PackedSamples.h"

#include <new>
#include <vector>

// A min-max line and a spectrum triple share their 17-byte layout: maximum, minimum and value
// are the three amplitudes, the phase and flag bytes are zero. The triple save completes the
// header (Max1 from the maxima, Min1 and DC 0, the reduction value of the maxima).
bool I_Db::StoreMinMaxRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const MinMaxLine* lines) {
    if (!cell || hdr.ItemCount < 0 || (hdr.ItemCount > 0 && !lines))
        return false;
    std::vector<SpecTripleSample> items;
    try {
        items.resize(size_t(hdr.ItemCount));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t i = 0; i < hdr.ItemCount; ++i)
        items[size_t(i)] = SpecTripleSample{lines[i].maximum, lines[i].minimum, lines[i].value, 0.f, 0};
    hdr.Max2 = 0;
    return SaveSpectrumRecordKind2(cell, recordId, hdr, items.data());
}
