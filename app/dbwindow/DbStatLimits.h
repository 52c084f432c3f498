#pragma once

// Alarm limits of static cells set from the statistics of their stored values.
#include "dialogs/StatLimitDetail.h"

#include <memory>
#include <vector>

class LimitsPack;
struct SeverityRec;

// One row of the "Cells Individually" detail report.
using LimitsDetailRecord = StatLimitDetail;

inline bool ShowLimitsDetailReport(const QWidget* window, const std::vector<LimitsDetailRecord>& details) {
    return WriteStatLimitDetailReport(window, details);
}

// The pack of the two limits in the unit, bound to the severity levels at positions 0, 1 and 3
// of levels (which must hold four), with a GUID of its own.
std::unique_ptr<LimitsPack> MakeStatisticsLimitsPack(double warning, double danger,
                                                     const k220::PhysicalUnit& unit,
                                                     const std::vector<SeverityRec>& levels);
