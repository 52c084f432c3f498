#pragma once

#include "database/DbRecords.h"
#include "database/DbXmlBlobs.h"

// The three header fields that every back-end keeps in a record's parameter XML: the zoom,
// the reduction value and the six flag bytes (flag k as bit k of "flags").
void HeaderToDynParamXml(const DynRecordHeader& hdr, DynParamXml& xml);
// Zoom and reduction value come back through single precision.
void DynParamXmlToHeader(const DynParamXml& xml, DynRecordHeader& hdr);
// The parameter XML of the header as text, and the three fields of a header from such a text
// (the defaults for an empty one). The records of a cell mostly share their parameters, so
// each thread keeps its last text and fields: the XML is written and parsed once per distinct
// parameters, not once per record.
QString DynParamXmlText(const DynRecordHeader& hdr);
void DynParamTextToHeader(const QString& text, DynRecordHeader& hdr);
// The header as the storage gives it back: the time cut to whole milliseconds, zoom and
// reduction value through the XML's conversion, the memory-only values zero.
DynRecordHeader StoredDynHeader(const DynRecordHeader& hdr);
