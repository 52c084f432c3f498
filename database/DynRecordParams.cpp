#include "database/DynRecordParams.h"

#include "core/NumericUtils.h"
#include "core/ProgramTime.h"

void HeaderToDynParamXml(const DynRecordHeader& hdr, DynParamXml& xml) {
    xml.zoom = double(hdr.Zoom);
    xml.redval = hdr.RedVal;
    int32_t flags = 0;
    for (int k = 0; k < 6; ++k) {
        if (hdr.Flags[k])
            flags |= 1 << k;
    }
    xml.flags = flags;
}

void DynParamXmlToHeader(const DynParamXml& xml, DynRecordHeader& hdr) {
    hdr.Zoom = DoubleToFloatSafe(xml.zoom);
    hdr.RedVal = double(DoubleToFloatSafe(xml.redval));
    for (int k = 0; k < 6; ++k)
        hdr.Flags[k] = uint8_t((xml.flags >> k) & 1);
}

DynRecordHeader StoredDynHeader(const DynRecordHeader& hdr) {
    DynRecordHeader out = hdr;
    out.Time = hdr.Time - hdr.Time % kFileTimeTicksPerMs;
    out.Unstored[0] = out.Unstored[1] = 0;
    DynParamXml xml;
    HeaderToDynParamXml(hdr, xml);
    DynParamXmlToHeader(xml, out);
    return out;
}
