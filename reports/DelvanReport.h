#pragma once

#include "database/DbRecords.h"
#include "reports/DelvanReportFilter.h"
#include "reports/MachPointMeas.h"

#include <QString>

#include <cstdint>
#include <vector>

// The body of the Delvan report: per machine a separator row and its bold label, then one row
// per reading of each of its cells, or the cell's "No Data" row. Column ids as in
// DelvanReportFilter; another id gives an empty cell. Levels are the three default levels,
// lowest first; with fewer no row is written.
void WriteDelvanTableBody(QString& html, const MachPointMeas& meas, const DelvanReportFilter& settings,
                          const std::vector<SeverityRec>& levels);
// The cells of one reading, each followed by a line feed, in one row.
void WriteDelvanMeasurementRow(QString& html, const MachPointMeas::Cell& cell, const DelvanReading& reading,
                               const DelvanReportFilter& settings, const std::vector<SeverityRec>& levels);
// The cells of a row without its row element: the text under id 0 (bold when asked), else
// empty cells.
QString BuildDelvanMachineRow(const QString& text, bool bold, const std::vector<int32_t>& columns);
// The first text under id 0, the second under id 1, else empty cells.
QString BuildDelvanTextRow(const QString& first, const QString& second, const std::vector<int32_t>& columns);
