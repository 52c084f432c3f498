#pragma once

#include <QString>

#include <cfloat>
#include <cstdint>
#include <functional>

class CDataCell;

// Which values or records an export takes.
struct CsvExportRange {
    int32_t kind = 4;       // 1 span back from now, 2 last values, 3 absolute window, 4 everything
    double from = -DBL_MAX; // program time, kind 3
    double to = DBL_MAX;    // program time, kind 3
    uint32_t count = 0;     // span units back from now, kind 1
    int32_t unit = 0;       // kind 1: 1 year of 365 days, 2 month of 30, 3 week of 7, 4 day
    int32_t lastCount = 0;  // kind 2
};

// The file name (without ".csv") of a cell whose values go into one file; "noName" without
// a cell. "%s [%d]" of name and id, or "%s (%d)" with "CsvExpIdBrckt" off, made safe.
QString CellExportName(const CDataCell* cell);
// The sub-folder of a dynamic cell's record files: empty without a cell and for fault-source,
// static and ultrasound cells, which write one file into the given folder.
QString DynamicCellExportName(const CDataCell* cell);
// The file name (without ".csv") of one record: the cell's text and the record time (FILETIME
// ticks, as stored) as "YYYY_MM_DD_hh_mm_ss_mmm".
QString RecordExportName(const CDataCell* cell, uint64_t recordTime);
// from and to become the window of a range of kind 1, 3 or 4 (true); false otherwise, with
// them untouched except that kind 1 with an unknown unit has written to = now and from =
// the lowest double.
bool ResolveExportWindow(const CsvExportRange* range, double& from, double& to);

// The clock of kind 1; an empty function restores the local program time.
void SetCsvExportClock(std::function<double()> clock);

inline QString GetCsvExportFolderName(const CDataCell* cell) {
    return DynamicCellExportName(cell);
}
inline QString GetCsvCellFileName(const CDataCell* cell) {
    return CellExportName(cell);
}
inline QString GetCsvRecordFileName(const CDataCell* cell, uint64_t recordTime) {
    return RecordExportName(cell, recordTime);
}
inline bool GetExportRangeWindow(const CsvExportRange* range, double& from, double& to) {
    return ResolveExportWindow(range, from, to);
}
