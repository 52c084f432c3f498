/*
 * Builds item values that look as if a variable of the given type had held them, and supplies the
 * clock for time stamps. The factory functions set the type first and pass numbers through one of
 * two narrowing helpers: whole numbers stay in int64_t, while reals and array elements go through
 * double.
 */
#include "online/opcda/OpcDaServer.h"

#include <chrono>
#include <cmath>

namespace {

// A value as a variable of the type holds it: wrapped to the integer width, rounded to float.
double NarrowTo(VARTYPE type, double value) {
    switch (type) {
    case VT_I1:
        // The fraction is cut off before the wrap: 200.7 becomes 200 and then -56.
        return double(int8_t(int64_t(value)));
    case VT_UI1:
        return double(uint8_t(int64_t(value)));
    case VT_I2:
        return double(int16_t(int64_t(value)));
    case VT_UI2:
        return double(uint16_t(int64_t(value)));
    case VT_I4:
    case VT_INT:
        return double(int32_t(int64_t(value)));
    case VT_UI4:
    case VT_UINT:
        return double(uint32_t(int64_t(value)));
    case VT_BOOL:
        return value != 0 ? -1.0 : 0.0;
    case VT_R4:
        return double(float(value));
    default:
        return value;
    }
}

// Works without a detour through double, which would round VT_I8 values beyond 2^53. 40000 as
// VT_I2 gives -25536; types not listed pass unchanged.
int64_t NarrowInt(VARTYPE type, int64_t value) {
    switch (type) {
    case VT_I1:
        return int8_t(value);
    case VT_UI1:
        return uint8_t(value);
    case VT_I2:
        return int16_t(value);
    case VT_UI2:
        return uint16_t(value);
    case VT_I4:
    case VT_INT:
        return int32_t(value);
    case VT_UI4:
    case VT_UINT:
        return uint32_t(value);
    case VT_BOOL:
        return value != 0 ? -1 : 0;
    default:
        return value;
    }
}

} // namespace

uint64_t GetUtcFileTimeTicks() {
    // FILETIME ticks of 1970-01-01 00:00:00 UTC.
    constexpr int64_t kUnixEpochTicks = 116444736000000000LL;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // One microsecond is ten ticks of 100 ns, so the result moves in steps of ten.
    return uint64_t(kUnixEpochTicks +
                    std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() * 10);
}

OpcVariant OpcVariant::Int(VARTYPE type, int64_t value) {
    OpcVariant v;
    v.vt = type;
    v.intVal = NarrowInt(type, value);
    return v;
}

OpcVariant OpcVariant::Real(VARTYPE type, double value) {
    OpcVariant v;
    v.vt = type;
    v.realVal = NarrowTo(type, value);
    return v;
}

OpcVariant OpcVariant::Bool(bool value) {
    return Int(VT_BOOL, value ? -1 : 0);
}

OpcVariant OpcVariant::Text(const QString& value) {
    OpcVariant v;
    v.vt = VT_BSTR;
    v.text = value;
    return v;
}

OpcVariant OpcVariant::Array(VARTYPE elementType, std::vector<double> elements) {
    OpcVariant v;
    v.vt = VARTYPE(elementType | VT_ARRAY);
    // Elements are narrowed one by one with the plain element type, since NarrowTo has no case for
    // a type combined with VT_ARRAY.
    for (double& e : elements)
        e = NarrowTo(elementType, e);
    v.array = std::move(elements);
    return v;
}

OpcVariant OpcVariant::NullArray(VARTYPE elementType) {
    OpcVariant v;
    v.vt = VARTYPE(elementType | VT_ARRAY);
    // The flag tells a null array from one with zero elements; the two also compare as unequal.
    v.nullArray = true;
    return v;
}
