#pragma once

#include "platform/WinTime.h"

#include <QString>

#include <cstdint>

class CDataCell;

// A stored recorder record written out as a record folder (the layout of the analyser's
// recorder projects: "tmp", data, preview, header, tail) and analysed in the virtual unit
// program. Each failure shows one error box through the tools' message hook.

// Writes the record folder into the virtual unit's recorder folder and starts the program
// on it; true when the program was started.
bool AnalyseRecordInVirtualUnit(CDataCell* cell, int32_t recordId);

// Writes the record folder below baseFolder, replacing one of the same name; true with the
// folder's name (without the base folder) in name. A folder left half-written is removed.
bool WriteRecordFolder(CDataCell* cell, int32_t recordId, const QString& baseFolder, QString& name);

// "<point>_<cell>__yyyy_mm_dd__hh_mm_ss_mmm" (without a point "<cell>__..."), every space "_".
// An empty pointName gives the form without a point.
QString RecordFolderName(const QString& pointName, const QString& cellName, const SYSTEMTIME& time);
