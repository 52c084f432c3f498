#include "online/opcua/OpcUaNodeTree.h"

#include "core/FormatString.h"
#include "core/NumericUtils.h"
#include "online/opcua/OpcUaUnit.h"

#include <cmath>
#include <mutex>

namespace {

constexpr int kMaxIdentifierBytes = 511;

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// sscanf's %u: white space, an optional sign, decimal digits (at least one); low 32 bits.
bool ScanUnsigned(const QByteArray& t, int& pos, uint32_t& out) {
    while (pos < t.size() && IsCSpace(t[pos]))
        ++pos;
    bool negative = false;
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-'))
        negative = t[pos++] == '-';
    const int start = pos;
    uint32_t value = 0;
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9')
        value = value * 10u + uint32_t(t[pos++] - '0');
    if (pos == start)
        return false;
    out = negative ? 0u - value : value;
    return true;
}

// sscanf's %511s: white space skipped, then the run up to the next white space. The cut at
// 511 bytes falls after the last whole UTF-8 character that fits.
bool ScanWord(const QByteArray& t, int& pos, QByteArray& out) {
    while (pos < t.size() && IsCSpace(t[pos]))
        ++pos;
    int end = pos;
    while (end < t.size() && !IsCSpace(t[end]))
        ++end;
    if (end == pos)
        return false;
    int cut = std::min(end, pos + kMaxIdentifierBytes);
    if (cut < end) {
        // Back off continuation bytes so that the character cut across is dropped whole.
        while (cut > pos && (uint8_t(t[cut]) & 0xC0) == 0x80)
            --cut;
    }
    out = t.mid(pos, cut - pos);
    pos = end;
    return true;
}

bool ScanLiteral(const QByteArray& t, int& pos, const char* literal) {
    for (const char* p = literal; *p; ++p) {
        if (pos >= t.size() || t[pos] != *p)
            return false;
        ++pos;
    }
    return true;
}

// atoi: white space, an optional sign, the leading digits; 0 without any.
uint32_t AtoI(const QByteArray& t) {
    int pos = 0;
    uint32_t v = 0;
    return ScanUnsigned(t, pos, v) ? v : 0u;
}

// A scalar numeric value, as the decoder keeps it or as it was built by hand.
bool ScalarNumber(const ua::Variant& v, ua::Number& out) {
    if (v.isArray || v.type == ua::Type::Null)
        return false;
    if (v.values.empty()) {
        out = v.number;
        return !std::holds_alternative<std::monostate>(out);
    }
    const ua::Scalar& s = v.values.front();
    if (const bool* b = std::get_if<bool>(&s))
        out = *b;
    else if (const int64_t* i = std::get_if<int64_t>(&s))
        out = *i;
    else if (const uint64_t* u = std::get_if<uint64_t>(&s))
        out = *u;
    else if (const double* d = std::get_if<double>(&s))
        out = *d;
    else
        return false;
    return true;
}

bool IsIntegerType(ua::Type t) {
    return t >= ua::Type::SByte && t <= ua::Type::UInt64;
}

bool IsDoubleSource(ua::Type t) {
    return t >= ua::Type::Boolean && t <= ua::Type::Double;
}

// Truncation toward zero; values from 2^63 on are taken as unsigned, negative ones give the
// two's complement of their truncated value.
uint64_t TruncateToUInt64(double d) {
    if (std::isnan(d))
        return 0;
    const double t = std::trunc(d);
    if (t >= 18446744073709551616.0)
        return UINT64_MAX;
    if (t >= 9223372036854775808.0)
        return uint64_t(t);
    if (t < -9223372036854775808.0)
        return uint64_t(INT64_MIN);
    return uint64_t(int64_t(t));
}

} // namespace

ua::NodeId ParseNodeIdText(const QString& text) {
    // OPC UA strings are UTF-8; an ASCII text stays byte for byte the same.
    const QByteArray t = text.toUtf8();
    int pos = 0;
    uint32_t ns = 0;
    QByteArray identifier;
    if (ScanLiteral(t, pos, "ns=") && ScanUnsigned(t, pos, ns) && ScanLiteral(t, pos, ";") &&
        pos < t.size()) {
        const char letter = t[pos++];
        if (ScanLiteral(t, pos, "=") && ScanWord(t, pos, identifier)) {
            if (letter == 'i')
                return ua::NodeId::Numeric(uint16_t(ns & 0xFFFF), AtoI(identifier));
            if (letter == 's')
                return ua::NodeId::String(uint16_t(ns & 0xFFFF), identifier);
        }
    }
    pos = 0;
    if (ScanUnsigned(t, pos, ns) && ScanLiteral(t, pos, ":") && ScanWord(t, pos, identifier))
        return ua::NodeId::String(uint16_t(ns & 0xFFFF), identifier);
    return ua::NodeId{};
}

QString UaStringToCString(const QByteArray& text) {
    return QString::fromUtf8(text);
}

// --- COPCUA_Node ---

COPCUA_Node::COPCUA_Node(COPCUA_Unit* unit, const ua::ReferenceDescription* reference,
                         COPCUA_Node_Folder* parent)
    : Parent(parent), Unit(unit) {
    if (reference) {
        NodeId = reference->nodeId.nodeId;
        Name = UaStringToCString(reference->displayName.text);
    }
}

COPCUA_Node::COPCUA_Node(COPCUA_Unit* unit, const QString& nodeIdText, COPCUA_Node_Folder* parent)
    : Name(nodeIdText), NodeId(ParseNodeIdText(nodeIdText)), Parent(parent), Unit(unit) {}

COPCUA_Node::~COPCUA_Node() = default;

QString COPCUA_Node::GetPath() const {
    if (!Parent)
        return Name;
    return Parent->GetPath() + QLatin1Char('\\') + Name;
}

// --- COPCUA_Node_Folder ---

COPCUA_Node_Folder::~COPCUA_Node_Folder() {
    for (COPCUA_Node* child : Children)
        delete child;
}

bool COPCUA_Node_Folder::LoadChildren(std::vector<COPCUA_Node*>& children) {
    // Readers bind in parallel: one browse of a folder at a time, and nobody scans a list
    // that is being replaced.
    std::lock_guard tree(Unit->TreeLock);
    if (ChildrenLoaded == 0) {
        std::vector<COPCUA_Node*> browsed;
        ChildrenLoaded = Unit->BrowseChildren(this, browsed) ? 1 : 0;
        for (COPCUA_Node* old : Children)
            delete old;
        Children = std::move(browsed);
    }
    children = Children;
    return ChildrenLoaded != 0;
}

bool COPCUA_Node_Folder::FindFolder(const QString& name, COPCUA_Node_Folder*& folder) {
    std::vector<COPCUA_Node*> children;
    if (!LoadChildren(children))
        return false;
    for (COPCUA_Node* child : children) {
        if (!child->IsVariable() && child->Name == name) {
            folder = static_cast<COPCUA_Node_Folder*>(child);
            return true;
        }
    }
    return false;
}

bool COPCUA_Node_Folder::FindVariable(const QString& name, COPCUA_Node_Variable*& variable) {
    std::vector<COPCUA_Node*> children;
    if (!LoadChildren(children))
        return false;
    for (COPCUA_Node* child : children) {
        if (child->IsVariable() && child->Name == name) {
            variable = static_cast<COPCUA_Node_Variable*>(child);
            return true;
        }
    }
    return false;
}

bool COPCUA_Node_Folder::ReadString(const QString& name, QString& out) {
    out.clear();
    COPCUA_Node_Variable* variable = nullptr;
    if (!FindVariable(name, variable) || !variable->Read())
        return false;
    const ua::Variant& v = variable->Value;
    if (v.type != ua::Type::String || v.isArray || v.values.empty())
        return false;
    const QByteArray* s = std::get_if<QByteArray>(&v.values.front());
    if (!s)
        return false;
    out = UaStringToCString(*s);
    return true;
}

bool COPCUA_Node_Folder::ReadDouble(const QString& name, double& out) {
    COPCUA_Node_Variable* variable = nullptr;
    if (!FindVariable(name, variable) || !variable->Read())
        return false;
    QString ignored;
    return variable->GetDouble(out, ignored);
}

bool COPCUA_Node_Folder::ReadUInt64(const QString& name, uint64_t& out) {
    COPCUA_Node_Variable* variable = nullptr;
    if (!FindVariable(name, variable) || !variable->Read())
        return false;
    return variable->GetUInt64(out);
}

// --- COPCUA_Node_Variable ---

bool COPCUA_Node_Variable::Read() {
    if (!Unit->IsConnected()) {
        Status = ua::status::BadDisconnect;
        return false;
    }
    std::lock_guard client(Unit->ClientLock);
    Value = ua::Variant{};
    ua::UaClient* c = Unit->GetClient();
    Status = c ? c->ReadValue(NodeId, Value) : ua::status::BadDisconnect;
    return Status == ua::status::Good;
}

bool COPCUA_Node_Variable::QualityOk() const {
    return Status == ua::status::Good || Unit->Settings.IgnoreQuality;
}

bool COPCUA_Node_Variable::GetDouble(double& out, QString& error) const {
    if (!QualityOk()) {
        error = FormatString(QStringLiteral("Err OpCode :0x%08X"), Status);
        return false;
    }
    ua::Number n;
    if (IsDoubleSource(Value.type) && ScalarNumber(Value, n)) {
        std::visit(
            [&out](auto v) {
                if constexpr (!std::is_same_v<decltype(v), std::monostate>)
                    out = double(v);
            },
            n);
        return true;
    }
    error = QStringLiteral("Does not contain double value?");
    return false;
}

bool COPCUA_Node_Variable::GetFloat(float& out) const {
    double d = 0;
    QString scratch;
    if (!GetDouble(d, scratch))
        return false;
    out = DoubleToFloatSafe(d);
    return true;
}

bool COPCUA_Node_Variable::GetBool(bool& out) const {
    if (!QualityOk())
        return false;
    ua::Number n;
    if (Value.type != ua::Type::Boolean || !ScalarNumber(Value, n) || !std::holds_alternative<bool>(n))
        return false;
    out = std::get<bool>(n);
    return true;
}

bool COPCUA_Node_Variable::GetUInt64(uint64_t& out) const {
    if (!QualityOk())
        return false;
    ua::Number n;
    if (IsIntegerType(Value.type) && ScalarNumber(Value, n)) {
        if (const int64_t* i = std::get_if<int64_t>(&n)) {
            out = uint64_t(*i);
            return true;
        }
        if (const uint64_t* u = std::get_if<uint64_t>(&n)) {
            out = *u;
            return true;
        }
    }
    double d = 0;
    QString scratch;
    if (!GetDouble(d, scratch))
        return false;
    out = TruncateToUInt64(d);
    return true;
}

bool COPCUA_Node_Variable::GetSourceTime(FILETIME& out) const {
    // The calendar fields of the DateTime (milliseconds kept) back into a FILETIME.
    const int64_t ms = SourceTime / 10000;
    const uint64_t ticks = uint64_t(ms) * 10000u;
    SYSTEMTIME st{};
    if (SourceTime < 0 || !platform::FileTimeToSystemTime(platform::TicksToFileTime(ticks), st))
        return false;
    st.wDayOfWeek = 0;
    return platform::SystemTimeToFileTime(st, out);
}
