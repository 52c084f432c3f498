/*
 * Turns pairs of probe readings into shaft positions and prepares them for drawing. References and
 * angles come from the cell, readings are shifted by the references and resolved into x and y, and
 * the ranges are then taken from the resulting records. The functions keep no state of their own:
 * they change the records passed in or write through the pointers given. Several rely on the list
 * being oldest first.
 */
#include "dataviewer/polar/DvToolFuncs.h"

#include "controls/Scale.h"
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "database/DbRecords.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <algorithm>
#include <cfloat>

void DVToolFuncs::ProbesToXY(double a, double b, double angleA, double angleB, double* x, double* y) {
    ResolveTwoDirections(a, angleA, b, angleB, *x, *y);
}

namespace {

// The readings as x and y of a two-value record: a reading stored in the amplitude-phase form
// is a position once converted, and is ranged as one.
void SetShaftPosition(MeasValue& v, double a, double b, double angleA, double angleB) {
    double x = 0, y = 0;
    DVToolFuncs::ProbesToXY(a, b, angleA, angleB, &x, &y);
    SetMeasValueType(v, 3);
    SetMeasValueComponent(v, 0, x);
    SetMeasValueComponent(v, 1, y);
}

} // namespace

bool DVToolFuncs::ProbeValueToXY(MeasValue& v, double gapA, double gapB, double angleA, double angleB) {
    double a = 0, b = 0;
    GetMeasValueComponent(v, 0, a);
    GetMeasValueComponent(v, 1, b);
    // A flagged record lands on the origin whatever references were passed in, because its own
    // readings are the reference.
    if (GetMeasValueFlag5(v)) {
        a = 0;
        b = 0;
    } else {
        a -= gapA;
        b -= gapB;
    }
    SetShaftPosition(v, a, b, angleA, angleB);
    return true;
}

bool DVToolFuncs::ProbeValuesToXY(std::vector<MeasValue>& values, double gapA, double gapB, double angleA,
                                  double angleB) {
    for (MeasValue& v : values) {
        double a = 0, b = 0;
        GetMeasValueComponent(v, 0, a);
        GetMeasValueComponent(v, 1, b);
        // The references are by-value parameters, so a flagged record moves the origin for the
        // rest of this call only. With gapA 4 and first readings 5, 7, 9, the second flagged, the
        // shifted values are 1, 0 and 2. The list must be in time order for this to hold.
        if (GetMeasValueFlag5(v)) {
            gapA = a;
            gapB = b;
        }
        SetShaftPosition(v, a - gapA, b - gapB, angleA, angleB);
    }
    return true;
}

bool DVToolFuncs::ConvertValueUnit(MeasValue& v, const k220::PhysicalUnit& from,
                                   const k220::PhysicalUnit& to) {
    // Converted as a list of one, so both functions follow the same rules; v is overwritten only
    // after success.
    std::vector<MeasValue> one{v};
    if (!ConvertValuesUnit(one, from, to))
        return false;
    v = one[0];
    return true;
}

bool DVToolFuncs::ConvertValuesUnit(std::vector<MeasValue>& values, const k220::PhysicalUnit& from,
                                    const k220::PhysicalUnit& to) {
    if (k220::UnitsEqual(from, to))
        return true;
    double k = 1, o = 0;
    if (!k220::GetUnitConversion(from, to, k, o))
        return false;
    // The factor and offset are found once, before any record is touched, so a failure leaves the
    // whole list as it was. With k = 1000 and o = 0, a component of 0.25 becomes 250; a component
    // that cannot be read is left alone.
    for (MeasValue& v : values)
        for (int c = 0; c < 2; ++c) {
            double x = 0;
            if (GetMeasValueComponent(v, c, x))
                SetMeasValueComponent(v, c, k * x + o);
        }
    return true;
}

bool DVToolFuncs::GetGapReference(CDataCell* cell, double* gapA, double* gapB, const k220::PhysicalUnit& unit,
                                  double* time) {
    if (!cell)
        return false;
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    const XmlCellParams* params = cell->GetParams();
    if (!UnitsCompatible(cellUnit, unit, false) || !params)
        return false;
    // Local copies are converted, so the caller's two values change only when both conversions
    // have succeeded.
    double a = params->GapA, b = params->GapB;
    // DBL_MAX stays the mark of no reference.
    for (double* gap : {&a, &b})
        if (*gap < DBL_MAX && !ConvertUnitValue(*gap, cellUnit, unit))
            return false;
    *gapA = a;
    *gapB = b;
    // The time is optional; GetGapReferenceValues passes null for it.
    if (time)
        *time = params->GapDt;
    return true;
}

bool DVToolFuncs::GetGapReferenceValues(CDataCell* cell, double* gapA, double* gapB,
                                        const k220::PhysicalUnit& unit) {
    return GetGapReference(cell, gapA, gapB, unit, nullptr);
}

// Both outputs are zeroed before the first exit. A caller that goes on after false therefore
// passes equal angles to ProbesToXY, which gives back the plain readings.
bool DVToolFuncs::GetProbeAngles(CDataCell* cell, double* angleA, double* angleB) {
    *angleA = 0;
    *angleB = 0;
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    if (!point)
        return false;
    ChannelSensorRec first, second;
    if (!FindInheritedChannelSensor(point, uint32_t(cell->GetSensorPosition(0)), first) ||
        !FindInheritedChannelSensor(point, uint32_t(cell->GetSensorPosition(1)), second))
        return false;
    const double a = first.Angle, b = second.Angle;
    // Equal angles give only one direction, from which no x and y can be resolved, and DBL_MAX
    // marks an angle that is not set. Angles such as 0 and 90 pass.
    if (a == b || a >= DBL_MAX || b >= DBL_MAX)
        return false;
    *angleA = DoubleToFloatSafe(a);
    *angleB = DoubleToFloatSafe(b);
    return true;
}

bool DVToolFuncs::GetBearingRect(CDataCell* cell, const k220::PhysicalUnit& unit, int* enabled, double* x,
                                 double* y, double* width, double* height) {
    if (!cell || k220::IsUnitUndefined(unit))
        return false;
    CBranch* point = cell->GetMeasPoint();
    if (!point)
        return false;
    // Starts at 0 and is handed out even when the call fails, so past the checks above the
    // caller's flag is always written.
    int32_t enable = 0;
    const bool ok = point->GetBrgRect(unit, enable, *x, *y, *width, *height);
    *enabled = enable;
    return ok;
}

bool DVToolFuncs::ScalesFromValues(CScale ranges[2], const std::vector<MeasValue>& values) {
    if (values.empty()) {
        ranges[0].SetRange(0, 0);
        ranges[1].SetRange(0, 0);
        return false;
    }
    // The extremes start inverted, so the first usable record sets both ends. For x values 3, -2
    // and 5 the range becomes -2 to 5.
    double minX = DBL_MAX, maxX = -DBL_MAX, minY = DBL_MAX, maxY = -DBL_MAX;
    for (const MeasValue& v : values) {
        double x = 0, y = 0;
        if (GetMeasValueType(v) == 2) {
            double amplitude = 0, phase = 0;
            GetMeasValueComponent(v, 0, amplitude);
            GetMeasValueComponent(v, 1, phase);
            PolarToCartesian(amplitude, phase, x, y);
            // A position that did not convert would stretch the range to DBL_MAX, so the record is
            // left out.
            if (x >= DBL_MAX || y >= DBL_MAX)
                continue;
        } else if (IsMeasValueType3(v)) {
            GetMeasValueComponent(v, 0, x);
            GetMeasValueComponent(v, 1, y);
        } else {
            continue;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Still inverted when no record was usable; the range then keeps what the caller had in it,
    // although the result is true.
    if (minX <= maxX)
        ranges[0].SetRange(minX, maxX);
    if (minY <= maxY)
        ranges[1].SetRange(minY, maxY);
    return true;
}

// Tests every record, so it works in any order, and a record exactly at the time stays.
void DVToolFuncs::DropValuesBefore(std::vector<MeasValue>& values, double time) {
    std::erase_if(values, [time](const MeasValue& v) { return GetRecordTimeMs(v) < time; });
}

// Only the two ends are trimmed, and each scan stops at the first record inside its bound, so the
// list must be oldest first. Times 10, 20, 30, 40 with a window of 15 to 30 leave 20 and 30; both
// bounds are inclusive.
void DVToolFuncs::TrimValuesToWindow(std::vector<MeasValue>& values, double from, double to) {
    auto first = values.begin();
    while (first != values.end() && GetRecordTimeMs(*first) < from)
        ++first;
    values.erase(values.begin(), first);
    while (!values.empty() && GetRecordTimeMs(values.back()) > to)
        values.pop_back();
}
