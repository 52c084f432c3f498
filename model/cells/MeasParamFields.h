#pragma once

// Typed fields of a measurement parameter block at the offsets of the stored records, and the
// tables that find a parameter's field by type code.
#include "model/cells/MeasParamBlock.h"
#include "model/cells/MeasParamRecords.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace measparam {

// A field of type T at a block offset; none when at is negative.
template <class T> struct Field {
    int32_t at = -1;
    bool Exists() const { return at >= 0; }
};

template <class T, class Member> constexpr Field<T> Checked(int32_t at) {
    static_assert(std::is_same_v<T, Member>, "the field has another type");
    return Field<T>{at};
}

// The types that keep the parameter in one field.
template <class T> struct FieldOf {
    std::initializer_list<int32_t> types;
    Field<T> field;
};

template <class T> Field<T> Find(int32_t type, std::initializer_list<FieldOf<T>> fields) {
    for (const FieldOf<T>& f : fields)
        for (int32_t t : f.types)
            if (t == type)
                return f.field;
    return {};
}

template <class T> T Read(const MeasParamBlock& block, Field<T> field, std::type_identity_t<T> absent) {
    if (!field.Exists())
        return absent;
    T value;
    std::memcpy(&value, block.data() + field.at, sizeof value);
    return value;
}

template <class T> void Write(MeasParamBlock& block, Field<T> field, std::type_identity_t<T> value) {
    if (field.Exists())
        std::memcpy(block.data() + field.at, &value, sizeof value);
}

// The type code at offset 0.
inline int32_t BlockType(const MeasParamBlock& block) {
    int32_t type;
    std::memcpy(&type, block.data(), sizeof type);
    return type;
}

} // namespace measparam

// The field of a record member, checked against the parameter's type.
#define MEAS_PARAM_FIELD(T, Rec, field) measparam::Checked<T, decltype(Rec::field)>(MEAS_PARAM_AT(Rec, field))
