#pragma once

#include "database/DbRecords.h"
#include "database/DbXmlBlobs.h"

// The three header fields that every back-end keeps in a record's parameter XML: the zoom,
// the reduction value and the six flag bytes (flag k as bit k of "flags").
void HeaderToDynParamXml(const DynRecordHeader& hdr, DynParamXml& xml);
// Zoom and reduction value come back through single precision.
void DynParamXmlToHeader(const DynParamXml& xml, DynRecordHeader& hdr);
// The header as the storage gives it back: the time cut to whole milliseconds, zoom and
// reduction value through the XML's conversion, the memory-only values zero.
DynRecordHeader StoredDynHeader(const DynRecordHeader& hdr);
