#pragma once

#include "core/k220/PhysicalUnit.h"
#include "model/tree/MeasValue.h"

#include <vector>

class CDataCell;
class CScale;

// The shaft position tools of the polar widgets: two proximity-probe readings into shaft x
// and y, the gap references, the probes' mounting angles, the bearing clearance box, unit
// conversion and the ranges and time trimming of value lists. A value's components 0 and 1
// are the two probe readings (later x and y), or amplitude and phase for type 2. Lists are
// held oldest first. Angles in degrees.
class DVToolFuncs {
public:
    // The shaft's x and y from the readings of probes at the two angles; the plain readings
    // when the angles are equal or opposite.
    static void ProbesToXY(double a, double b, double angleA, double angleB, double* x, double* y);
    // The readings less the gap references (a gap-reference record is its own origin), into x
    // and y in components 0 and 1.
    static bool ProbeValueToXY(MeasValue& v, double gapA, double gapB, double angleA, double angleB);
    // As ProbeValueToXY for each record; a marked record becomes the reference of itself and
    // of every later record.
    static bool ProbeValuesToXY(std::vector<MeasValue>& values, double gapA, double gapB, double angleA,
                                double angleB);
    // Components 0 and 1 into the other unit; false (unchanged) when the units do not convert.
    static bool ConvertValueUnit(MeasValue& v, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to);
    static bool ConvertValuesUnit(std::vector<MeasValue>& values, const k220::PhysicalUnit& from,
                                  const k220::PhysicalUnit& to);
    // The cell's gap references in the unit, and their time; false without a cell or
    // references, or for a unit the cell's does not convert into.
    static bool GetGapReference(CDataCell* cell, double* gapA, double* gapB, const k220::PhysicalUnit& unit,
                                double* time);
    static bool GetGapReferenceValues(CDataCell* cell, double* gapA, double* gapB,
                                      const k220::PhysicalUnit& unit);
    // The angles of the sensors of the cell's two channels on its point or above; false (both
    // 0) when one is missing or unset or both are equal.
    static bool GetProbeAngles(CDataCell* cell, double* angleA, double* angleB);
    // The bearing clearance box of the cell's point in the unit.
    static bool GetBearingRect(CDataCell* cell, const k220::PhysicalUnit& unit, int* enabled, double* x,
                               double* y, double* width, double* height);
    // The x and y extremes of the amplitude-phase (type 2) and x-y (type 3) records into the
    // two ranges, each only when some record gives one; false, both (0, 0), for an empty list.
    static bool ScalesFromValues(CScale ranges[2], const std::vector<MeasValue>& values);
    static void DropValuesBefore(std::vector<MeasValue>& values, double time);
    // The records within [from, to] at the list's ends.
    static void TrimValuesToWindow(std::vector<MeasValue>& values, double from, double to);
};
