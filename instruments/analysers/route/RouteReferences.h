#pragma once

#include <QString>

#include <cstdint>

class CDataCell;
class CZemo4InstrumentRoute;
class CZemo4RouteItem;
class I_InfoWnd;

namespace k220 {
class ReferenceFile;
struct MeasSetup;
}

// The data cell a route entry stands for: its linked cell, else the cell of the entry's tree
// id in the open database of the entry's name hash; null when there is none.
CDataCell* FindEntryCell(const CZemo4RouteItem* item, const k220::MeasSetup& setup);

// The references sent with the route, per the route's choice (1 none, 2 the last reading,
// 3 the reference value): one container "references" in the folder, or, with the slow form
// or after the container failed, one "ref/Ref_%05d.bin" per measurement. 1 when every
// reference that could be made was written; 0 when a file could not be written, named in
// unwritten.
int32_t WriteRouteReferences(CZemo4InstrumentRoute* route, const QString& folder, I_InfoWnd* progress,
                             double fromPercent, double toPercent, QString* unwritten = nullptr);

// One measurement each; 1 also when there is nothing to send, 0 when it failed. With a
// container the record goes under the item's id, else into the file at path; a file that
// could not be written is named in unwritten.
int32_t WriteStaticReference(CDataCell* cell, int32_t choice, const k220::MeasSetup& setup,
                             const QString& path, k220::ReferenceFile* container,
                             QString* unwritten = nullptr);
int32_t WriteSpectrumReference(CDataCell* cell, int32_t choice, const k220::MeasSetup& setup,
                               const QString& path, k220::ReferenceFile* container,
                               QString* unwritten = nullptr);
