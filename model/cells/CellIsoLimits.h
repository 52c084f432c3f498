#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class LimitsPack;

// A new pack with its defaults and a new guid, named and bound as given, holding one threshold
// per level value and one alarm id per zone. 0 and nothing made when the out pointer already
// holds a pack or the ids are not one more than the levels; else 1 and the caller owns it.
int BuildLimitsPack(std::unique_ptr<LimitsPack>& out, QString name, QString bandGuid, QString stateGuid,
                    const k220::PhysicalUnit& unit, int32_t detectTp, std::vector<double> levels,
                    std::vector<int32_t> alarmIds, int32_t ignore);

// The value in another unit (factor and offset; unchanged when the units do not convert),
// then in another detection type (1 r.m.s., 2 peak, 3 peak-to-peak). False, with the unit
// already converted, when the detection types differ and one lies outside 1 to 3.
bool ConvertValueUnitAndDetection(double& value, const k220::PhysicalUnit& fromUnit,
                                  const k220::PhysicalUnit& toUnit, int32_t fromDetection,
                                  int32_t toDetection);
inline bool ConvertValueWithDetection(double& value, const k220::PhysicalUnit& fromUnit,
                                      const k220::PhysicalUnit& toUnit, int32_t fromDetection,
                                      int32_t toDetection) {
    return ConvertValueUnitAndDetection(value, fromUnit, toUnit, fromDetection, toDetection);
}
