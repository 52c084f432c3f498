#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "platform/ColorRef.h"

#include <QString>

#include <vector>

class CDataCell;
class I_Db;

// One limit as a bar or trend draws it, in the colour of the more severe zone beside it.
struct DVLimitLine {
    double value = 0;
    COLORREF color = 0;
    QString text;
    int severity = 0;
};

// The limits of one data cell and the alarm zones between them: zone 0 below limit 0, zone i
// between limits i-1 and i, the last above the last limit. Valid with one zone more than limits.
class DVLimits {
public:
    DVLimits();
    virtual ~DVLimits();

    // From the cell's single limit pack; true with nothing loaded for a cell without packs.
    bool LoadFromCell(CDataCell* cell);
    // As LoadFromCell, then converted into unit.
    bool LoadForUnit(CDataCell* cell, const k220::PhysicalUnit& unit);
    // The limits converted one by one; on a failure those done stay and the unit is kept.
    bool ConvertToUnit(const k220::PhysicalUnit& unit);
    // The zone of x: its colour and severity, and the limit by which it is entered (DBL_MAX
    // for none). False, with limit DBL_MAX, colour -1 and severity 0, when x lies in no zone.
    bool EvaluateValue(double x, double& limit, COLORREF& color, int& severity) const;
    // The limit at which zone i is entered from its less severe side.
    bool GetZoneLimitIndex(size_t i, size_t& index) const;
    // One line per limit, appended.
    bool BuildLimitLines(std::vector<DVLimitLine>& lines) const;
    // As BuildLimitLines, each with the value's text and, when asked, the unit's.
    bool BuildLimitLinesWithText(std::vector<DVLimitLine>& lines, int digits, bool withUnit) const;

    std::vector<double> limits;
    k220::PhysicalUnit unit;
    std::vector<SeverityRec> zones;
    I_Db* database = nullptr;

private:
    bool IsValid() const { return zones.size() == limits.size() + 1; }
    // The severity level of the id, or the default zone when the database has none such.
    SeverityRec FindZone(int32_t severityId) const;
    void Reset();
    bool AppendLines(std::vector<DVLimitLine>& lines, bool withText, int digits, bool withUnit) const;
};
