#include "model/cells/UnitConversion.h"

#include <cfloat>

namespace {

constexpr int32_t kOrders = 5;

// f x value + o between two codes other than orders; codes without a table unit (6) and pairs
// the table cannot convert leave the value as it is.
void ConvertPlain(double& value, int32_t fromCode, int32_t toCode) {
    double factor = 1;
    double offset = 0;
    if (!k220::GetUnitConversion(MakeStandardUnit(fromCode), MakeStandardUnit(toCode), factor, offset)) {
        factor = 1;
        offset = 0;
    }
    value = factor * value + offset;
}

} // namespace

k220::PhysicalUnit MakeStandardUnit(int32_t code) {
    switch (code) {
    case 1:
        return k220::UnitHz;
    case 2:
        return k220::UnitRpm;
    case 3:
        return k220::UnitCps;
    case 4:
        return k220::UnitCpm;
    default:
        return k220::UnitNone;
    }
}

bool ConvertValueBetweenUnits(double* value, int32_t fromCode, int32_t toCode, double rotationHz) {
    if (!value || fromCode < 1 || fromCode > 6 || toCode < 1 || toCode > 6)
        return false;
    if (fromCode == toCode)
        return true;
    if (fromCode != kOrders && toCode != kOrders) {
        ConvertPlain(*value, fromCode, toCode);
        return true;
    }
    // A speed of 0 would give infinite orders; it is as unknown as no speed at all.
    if (rotationHz >= DBL_MAX || (toCode == kOrders && rotationHz == 0)) {
        *value = DBL_MAX;
        return false;
    }
    if (toCode == kOrders) {
        ConvertPlain(*value, fromCode, 1);
        *value /= rotationHz;
        return true;
    }
    double hz = rotationHz * *value;
    ConvertPlain(hz, 1, toCode);
    *value = hz;
    return true;
}
