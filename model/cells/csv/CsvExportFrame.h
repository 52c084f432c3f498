#pragma once

#include "core/ActionProgress.h"
#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/csv/CsvExportNames.h"
#include "model/cells/csv/CsvText.h"
#include "model/cells/csv/CsvWriter.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CDataCell;
class CDataCellDynamic;

// What the CSV exports of the cells share: the selection of records, the files and their two
// leading lines, progress and cancellation. Results are 1 or 0 as the cells' exports answer.

// folder + "/" + name.
QString CsvJoinPath(const QString& folder, const QString& name);
// The record's file in the folder: RecordExportName and ".csv".
QString CsvRecordFilePath(const CDataCell* cell, const QString& folder, uint64_t recordTime);
// The cell's one file in the folder: CellExportName and ".csv".
QString CsvCellFilePath(const CDataCell* cell, const QString& folder);

// The export of a dynamic cell up to the point where files are written: count set, the data
// flag, from > to, the folder, the index, the selection by the range (cancellation asked
// before every entry), the output folder made. True when the caller goes on with `selected`
// (never empty) in `outFolder` and `count` set; false with the export's `result` otherwise.
bool SelectCsvExportRecords(CDataCellDynamic* cell, const QString& folder, const CsvExportRange& range,
                            IActionProgressObj* progress, float progressFrom, float progressTo,
                            uint32_t& count, std::vector<DynRecordIndexEntry>& selected, QString& outFolder,
                            int& result);
// The whole dynamic export: the selection, then ExportCsvFile once per record, the progress
// spread over the records.
int ExportCsvRecords(CDataCellDynamic* cell, const QString& folder, const CsvExportRange& range,
                     IActionProgressObj* progress, float progressFrom, float progressTo, uint32_t& count);

// Removes an existing file, makes sure it can be made and opens it; on the first two
// failures the progress goes to `progressTo`. False when the file cannot be written.
bool OpenCsvExportFile(CsvWriter& file, const QString& path, IActionProgressObj* progress, float progressTo);

// One file of the per-record frame, from its path on: line 1 of "// ", the user field, the
// date field, the sample field of `sampleCount` and the extra fields; line 2 of the columns;
// then `rows` rows through `writeRow` (which writes each value and its "; " but not the line
// end), cancellation asked before each row, the progress stepped after it. 1 when written or
// cancelled, 0 when the file could not be opened or a write failed.
using CsvRowWriter = std::function<bool(CsvWriter& file, uint32_t row)>;
int WriteCsvRecordFile(const QString& path, uint64_t recordTime, uint32_t sampleCount,
                       const QStringList& extraFields, const QStringList& columns, uint32_t rows,
                       IActionProgressObj* progress, float progressFrom, float progressTo,
                       const CsvRowWriter& writeRow);
// The comment line "// " and the fields, each followed by "; ", and the line end.
bool WriteCsvCommentLine(CsvWriter& file, const QStringList& fields);
// The empty header prefix and the column names, each followed by "; ", and the line end.
bool WriteCsvColumnLine(CsvWriter& file, const QStringList& columns);
// The number text and "; ".
bool WriteCsvNumberField(CsvWriter& file, double x);

// The units of a cell's amplitudes as the exports show them: the display unit of the cell's
// unit and the detection type the program settings give its quantity.
struct CsvAmplitudeUnit {
    k220::PhysicalUnit cellUnit;
    k220::PhysicalUnit displayUnit;
    int32_t detection = 0;
    explicit CsvAmplitudeUnit(const CDataCell* cell);
    // From the cell's unit to the display unit, and from r.m.s. to the display detection; a
    // detection outside 1 to 3 keeps the unit conversion alone.
    double Convert(double value) const;
    // The unit conversion alone.
    double ConvertUnit(double value) const;
};
// The "Speed" and "Frequency" units of the unit settings, and the plain Hz and degree units.
k220::PhysicalUnit CsvSpeedUnit();
k220::PhysicalUnit CsvFrequencyUnit();
k220::PhysicalUnit CsvHzUnit();
k220::PhysicalUnit CsvDegreeUnit();
// Hz into the unit.
double CsvFromHz(double hz, const k220::PhysicalUnit& unit);
