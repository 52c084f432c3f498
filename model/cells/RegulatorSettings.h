#pragma once

// The regulator of a cell's online saving as an online unit's measurement carries it.
#include "analyser/MeasSetupSection2.h"

#include <QString>

#include <cstdint>
#include <functional>

class CDataCell;

// Receives a report line: level (0 note, 1 warning, 2 error), text, the cell it is about.
using RegulatorReport = std::function<void(int32_t level, const QString& text, CDataCell* cell)>;

// Whether the cell's online readings may be kept for their changes: not for frequency-response,
// fault-source and accumulating (density, min/max) cells, which are saved by interval only.
bool SupportsChangeSaving(const CDataCell& cell);

// Off when the database uses the unit's own configuration; else the regulator block from its
// defaults and the cell's regulator settings.
void FillRegulatorSettings(CDataCell* cell, k220::MeasSetupSection2& settings, const RegulatorReport& report,
                           const QString& unitName);

// The name the route builder knows it by.
inline void FillOnlineSetup(CDataCell* cell, k220::MeasSetupSection2& settings, const RegulatorReport& report,
                            const QString& unitName) {
    FillRegulatorSettings(cell, settings, report, unitName);
}
