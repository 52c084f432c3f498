#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cfloat>
#include <vector>

class CDataCell;
class QWidget;

// The limits that one cell received from the statistics of its own stored values, with those
// statistics, as the detail report lists them. A plain value record; the cell is not owned
// and must outlive it.
struct StatLimitDetail {
    CDataCell* cell = nullptr;
    double warning = DBL_MAX;
    double danger = DBL_MAX;
    CScale range; // from the smallest to the largest kept value
    double median = 0;
    double variance = 0; // about the median, in squared units
    k220::PhysicalUnit unit;

    // Brings the numbers into the cell's display unit. The variance goes by the square of
    // the factor and without the offset, being in squared units. False, nothing changed,
    // without a cell or for an undefined display unit; true when already in it.
    bool ConvertToCellDisplayUnit();
};

// Where the report goes: the data folder's "lim_by_stat_detail.html".
QString GetStatLimitDetailReportPath();

// Writes the table of the records (an existing report is overwritten) and opens it with the
// desktop. False without a window; an empty list writes and opens nothing. A file that could
// not be written is not opened, and the answer is still true.
bool WriteStatLimitDetailReport(const QWidget* window, const std::vector<StatLimitDetail>& details);
