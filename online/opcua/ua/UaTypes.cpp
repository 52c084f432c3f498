/*
 * Answers questions about decoded values: whether a node id is null, whether a type is numeric and
 * what number an element holds. It also supplies the clock in the protocol's time format.
 */
#include "online/opcua/ua/UaTypes.h"

#include <chrono>
#include <type_traits>

namespace ua {

bool NodeId::IsNull() const {
    // An empty identifier is null only in namespace 0; numeric 0 in namespace 1 is not.
    if (ns != 0)
        return false;
    switch (kind) {
    case Kind::Numeric:
        return numeric == 0;
    case Kind::String:
    case Kind::ByteString:
        return text.isEmpty();
    case Kind::Guid:
        return guid == Guid{};
    }
    return false;
}

bool IsNumericType(Type type) {
    // Relies on the enum order, in which Boolean to Double are the ids 1 to 11 without a gap.
    return (type >= Type::Boolean && type <= Type::Double) || type == Type::StatusCode ||
           type == Type::DateTime;
}

bool Variant::ToDouble(size_t index, double& out) const {
    // A decoded numeric scalar lives in number with values empty; arrays and hand-built scalars go
    // on to the lookup below.
    if (!isArray && values.empty()) {
        if (index != 0)
            return false;
        return std::visit(
            [&out](auto v) {
                if constexpr (std::is_same_v<decltype(v), std::monostate>)
                    return false;
                else {
                    out = double(v);
                    return true;
                }
            },
            number);
    }
    if (index >= values.size())
        return false;
    const Scalar& s = values[index];
    // std::get throws when the stored alternative does not fit type, so whoever fills values must
    // keep the two in step.
    switch (type) {
    case Type::Boolean:
        out = std::get<bool>(s) ? 1.0 : 0.0;
        return true;
    case Type::SByte:
    case Type::Int16:
    case Type::Int32:
    case Type::Int64:
        out = double(std::get<int64_t>(s));
        return true;
    case Type::Byte:
    case Type::UInt16:
    case Type::UInt32:
    case Type::UInt64:
        out = double(std::get<uint64_t>(s));
        return true;
    case Type::Float:
    case Type::Double:
        out = std::get<double>(s);
        return true;
    default:
        return false;
    }
}

int64_t DateTimeNow() {
    using namespace std::chrono;
    // Nanoseconds become 100 ns ticks before the distance from 1601 to 1970, 11644473600 s in
    // ticks, is added.
    const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return since1970 + 116444736000000000LL;
}

} // namespace ua
