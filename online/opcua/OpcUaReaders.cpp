/*
 * Turns the values held by OPC UA variables into measured values for data cells.
 * MakeStaticOpcUaReader picks a reader by the cell's type code; its Bind resolves the cell's OPC
 * lines to variables, and CollectVariables lists what has to be read. Decoding then takes one of
 * two paths: DecodeLatest stores a new reading in the queue cell, while GetCurrentValue binds if
 * needed and fills a caller's MeasValue. Both end in the reader's own Decode, where 0 means
 * success. Binding has to come before the list is collected, because the list is made of the bound
 * pointers.
 */
#include "online/opcua/OpcUaReaders.h"

#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/StringUtils.h"
#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreePaths.h"
#include "online/opcua/OpcUaNodeTree.h"
#include "online/opcua/ua/UaTypes.h"
#include "platform/WinTime.h"

#include <cmath>
#include <mutex>

namespace {

// The line types of the OPC lines.
enum LineType : int {
    kValue = 1,
    kSpeed = 2,
    kPeak = 3,
    kPhase = 4,
    kChannelOk = 13,
    kChannelOk2 = 14,
    kGap1 = 15,
    kGap2 = 16,
    kOrderValid = 17,
    // Alternative to kValue for the generic reader: the text goes to CreateVariableNode instead of
    // being looked up as a path.
    kNodeIdText = 34,
};

// The float nearest to the square root of 2, as the amplitudes are divided by it.
const double kSqrt2 = double(DoubleToFloatSafe(std::sqrt(2.0)));

// The three helpers treat a null variable as one without a value, so optional or unbound fields
// can be passed without a check.
bool HasValue(const COPCUA_Node_Variable* v) {
    return v != nullptr && v->HasValue();
}

bool ReadFlag(const COPCUA_Node_Variable* v, bool& flag) {
    return v != nullptr && v->GetBool(flag);
}

bool ReadDouble(const COPCUA_Node_Variable* v, double& out, QString& error) {
    return v != nullptr && v->GetDouble(out, error);
}

bool ReadDouble(const COPCUA_Node_Variable* v, double& out) {
    QString ignored;
    return ReadDouble(v, out, ignored);
}

} // namespace

// --- finding a variable by its path ---
bool COPCUA_Unit::FindVariableByPath(const QString& path, COPCUA_Node_Variable*& variable) {
    variable = nullptr;
    std::vector<QString> parts;
    TokenizeToVector(path, QStringLiteral("\\"), parts);
    // At least a root part and a variable name are needed. With exactly two parts the folder loop
    // does not run and the variable is looked up directly in the root folder.
    if (parts.size() < 2)
        return false;
    // Held for the whole walk, since each step uses a folder pointer obtained in the step before.
    std::lock_guard tree(TreeLock);
    COPCUA_Node_Folder* folder = GetRootFolder();
    if (!folder)
        return false;
    // The first part stands for the root and is not compared.
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        COPCUA_Node_Folder* next = nullptr;
        if (!folder->FindFolder(parts[i], next) || !next)
            return false;
        folder = next;
    }
    // For "Root\A\B\Speed" the loop has descended through A and B, and the last part, Speed, is
    // looked up as a variable in B.
    return folder->FindVariable(parts.back(), variable);
}

// --- the reader base ---
QString COPCUA_DC::GetReportLine() {
    return GetOpcCellReportText(dynamic_cast<ODQ_Cell*>(this));
}

bool COPCUA_DC::HasAllValues() {
    // The list is filled only while it is empty. Collecting before Bind would store null entries,
    // which the loop below skips and which later calls would keep, so bind first.
    if (m_ReadList.empty())
        CollectVariables(m_ReadList);
    for (const COPCUA_Node_Variable* v : m_ReadList)
        if (v && !v->HasValue())
            return false;
    // Set only on full success; the early return leaves the flag as it was, and ClearValuesReady
    // resets it.
    m_ValuesReady = true;
    return true;
}

// Walks the cell's lines in order and offers each one to the fields still empty. The first line
// that resolves wins and later duplicates are ignored. Since bound fields are skipped, calling it
// again on a bound reader looks nothing up and keeps the pointers.
bool COPCUA_DC::BindLines(CDataCell* cell, std::initializer_list<BindField> fields, QString& error,
                          bool* madeFromText) {
    XmlCellParams* params = cell ? cell->GetParams() : nullptr;
    if (!params)
        return false;
    XML_ItemVect<XmlOpcLine>& lines = params->OpcLines;
    int count;
    {
        std::lock_guard lock(lines.GetLock());
        count = lines.GetCount();
    }
    if (count == 0)
        return false;
    for (int i = 0;; ++i) {
        int type;
        QString text;
        {
            // The lock covers only the copy of one line. It is released before the lookup, which
            // takes the tree lock, so the two are not held together here. As the list may shrink
            // between rounds, the index is checked again under the lock.
            std::lock_guard lock(lines.GetLock());
            if (i >= lines.GetCount())
                break;
            const XmlOpcLine* line = lines.GetAt(i);
            type = line->Type;
            text = line->Line;
        }
        for (const BindField& f : fields) {
            if (*f.variable != nullptr || (type != f.type && (f.nodeIdType == 0 || type != f.nodeIdType)))
                continue;
            bool found;
            // A field with a second line type accepts either kind of line, and the type of the
            // line at hand decides how its text is resolved.
            if (f.nodeIdType != 0 && type == f.nodeIdType) {
                found = m_pOpcUnit->CreateVariableNode(text, *f.variable);
                if (madeFromText)
                    *madeFromText = found;
            } else {
                found = m_pOpcUnit->FindVariableByPath(text, *f.variable);
            }
            if (!found) {
                *f.variable = nullptr;
                // The field stays empty, so a later line of the same type can still fill it.
                // Without this flag even an optional field fails the whole bind when its line
                // exists but cannot be resolved.
                if (f.ignoreFailure)
                    continue;
                error = text;
                return false;
            }
        }
    }
    // Catches required fields for which no line was present. Here, as with a cell without lines,
    // error is left as the caller passed it.
    for (const BindField& f : fields)
        if (f.required && *f.variable == nullptr)
            return false;
    return true;
}

// --- the static readers ---
COPCUA_DC_Static::COPCUA_DC_Static(COPCUA_Unit* unit, CDataCell* cell)
    : COPCUA_DC(unit), ODQ_Cell_Static(unit, cell) {}

// The record time is local and the separate UTC time is kept beside it, both from a single clock
// reading so that they describe the same instant. If the conversion to local time fails, the
// record time falls back to UTC.
void COPCUA_DC_Static::StampValue(MeasValue& mv) const {
    const uint64_t utc = uint64_t(ua::DateTimeNow());
    FILETIME local{};
    if (!platform::FileTimeToLocalFileTime(platform::TicksToFileTime(utc), local))
        local = platform::TicksToFileTime(utc);
    SetRecordTime(mv, platform::FileTimeToTicks(local));
    SetMeasValueHasUtcTime(mv, true);
    SetMeasValueUtcTime(mv, utc);
    SetMeasValueUnitCode(mv, m_pOpcUnit ? static_cast<const ODQ_Unit*>(m_pOpcUnit)->InstrumentCode() : 0);
    SetMeasValueSeverity(mv, 0);
}

bool COPCUA_DC_Static::DecodeLatest() {
    // Held across clearing, decoding and filling, so code taking the same lock does not meet a
    // half-built reading.
    std::lock_guard lock(m_ValueLock);
    // The new reading emptied, its blob freed.
    m_Current.Clear();
    std::vector<uint8_t>().swap(m_Current.blob);
    MeasValue mv;
    InitMeasValue(mv);
    QString error;
    const int code = DecodeValue(mv, error);
    // Stored for failures too, so GetLastResult tells why no reading was made; m_Current then
    // stays empty.
    m_LastResult = code;
    if (code != 0)
        return false;
    // The blob is the raw memory image of the MeasValue, so its size and layout must match what
    // reads it back.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&mv);
    m_Current.blob.assign(bytes, bytes + sizeof(MeasValue));
    // The reading carries the UTC time, whereas the log line below prints the local record time.
    m_Current.time = GetMeasValueUtcTime(mv);
    if (IsPairReading()) {
        double c0 = 0, c1 = 0;
        GetMeasValueComponent(mv, 0, c0);
        GetMeasValueComponent(mv, 1, c1);
        // A pair reading queues both components as one point; a single value is queued as (value,
        // 0).
        m_Current.points.assign(1, QueuedPoint{c0, c1});
    } else {
        m_Current.points.assign(1, QueuedPoint{mv.value1, 0.0});
    }
    if (KeepsLastValue()) {
        SYSTEMTIME local{};
        platform::FileTimeToSystemTime(platform::TicksToFileTime(GetRecordTime(mv)), local);
        CellDebugLog(this, QStringLiteral("%02d:%02d:%02d.%03d - Decoded Value - %g"), int(local.wHour),
                     int(local.wMinute), int(local.wSecond), int(local.wMilliseconds), mv.value1);
        m_LastValue.store(mv.value1);
    }
    return true;
}

// Result 1 means the reader could not be bound and 3 that a needed variable holds no value; other
// results come from the reader's decoding. Nothing is stored in m_Current or m_LastValue, so a
// one-off query does not disturb the queue.
int COPCUA_DC_Static::GetCurrentValue(MeasValue& out, QString* message) {
    (void)message;
    InitMeasValue(out);
    QString scratch;
    if (!Bind(scratch))
        return 1;
    for (const COPCUA_Node_Variable* v : NeededVariables())
        if (!HasValue(v))
            return 3;
    return DecodeValue(out, scratch);
}

bool COPCUA_DC_Static::LastValueInRange(CDataCell* controlled) const {
    // Loaded once so that the check for "none" and the range test use the same number even if a
    // decode stores a new one meanwhile. Both limits count as inside: with 10 to 20, a last value
    // of 20 meets the condition.
    const double last = m_LastValue.load();
    if (!controlled || last == DBL_MAX)
        return false;
    const XmlCellParams* p = controlled->GetParams();
    return p && p->CtrlFrom <= last && last <= p->CtrlTo;
}

// --- generic value ---
COPCUA_DC_GenericStatic::~COPCUA_DC_GenericStatic() {
    // A variable found by path belongs to the node tree and must not be deleted here; only one
    // created from a node-id text is owned.
    if (m_OwnsValue)
        delete m_pValue;
}

bool COPCUA_DC_GenericStatic::Bind(QString& error) {
    bool madeFromText = false;
    const bool ok =
        BindLines(m_pDataCell, {{&m_pValue, kValue, true, false, kNodeIdText}}, error, &madeFromText);
    // Only ever set, not cleared: a repeated Bind skips the bound field and leaves madeFromText
    // false, and copying that over would lose the ownership and leak the variable.
    if (madeFromText)
        m_OwnsValue = true;
    return ok;
}

void COPCUA_DC_GenericStatic::CollectVariables(std::vector<COPCUA_Node_Variable*>& list) {
    list.push_back(m_pValue);
}

int COPCUA_DC_GenericStatic::Decode(MeasValue& out, QString& error) {
    if (!m_pValue) {
        error = QStringLiteral("Value Node = NULL");
        return 3;
    }
    double value = 0;
    if (!m_pValue->GetDouble(value, error))
        return 3;
    double k = 1, q = 0;
    // Linear scaling of the raw value: with k = 2 and q = 5, a raw 10 becomes 25. Without a scale
    // the value passes unchanged.
    if (m_pDataCell && m_pDataCell->GetOpcScale(k, q))
        value = k * value + q;
    SetMeasValueType(out, 1);
    SetMeasValueMain(out, value);
    StampValue(out);
    // DBL_MAX marks a value that has no speed.
    SetMeasValueSpeed(out, DBL_MAX);
    return 0;
}

// Replaces the base version in order to give the caller a message for each failure; the codes 1
// and 3 keep their meaning.
int COPCUA_DC_GenericStatic::GetCurrentValue(MeasValue& out, QString* message) {
    InitMeasValue(out);
    QString scratch;
    if (!Bind(scratch)) {
        if (message)
            *message = QStringLiteral("value not available");
        return 1;
    }
    // Bind has succeeded and the field is required, so m_pValue is not null and its Status can be
    // read for the message.
    if (!HasValue(m_pValue)) {
        if (message)
            *message = QString::asprintf("UA err:0x%08X", unsigned(m_pValue->Status));
        return 3;
    }
    QString error;
    const int code = Decode(out, error);
    if (code != 0 && message)
        *message = QStringLiteral("Err decoding value : ") + error;
    return code;
}

// --- Ostrel value, speed and eccentricity ---
bool COPCUA_DC_OstrelStatic::Bind(QString& error) {
    // Speed is optional in both senses: its line may be absent, and one that cannot be resolved is
    // ignored.
    return BindLines(m_pDataCell,
                     {{&m_pValid, kChannelOk}, {&m_pValue, kValue}, {&m_pSpeed, kSpeed, false, true}}, error);
}

void COPCUA_DC_OstrelStatic::CollectVariables(std::vector<COPCUA_Node_Variable*>& list) {
    list.push_back(m_pValid);
    list.push_back(m_pValue);
    if (m_pSpeed)
        list.push_back(m_pSpeed);
}

std::vector<COPCUA_Node_Variable*> COPCUA_DC_OstrelStatic::NeededVariables() const {
    std::vector<COPCUA_Node_Variable*> needed{m_pValid, m_pValue};
    // A bound speed must hold a value for the one-off query, although Decode itself would tolerate
    // an unreadable one.
    if (m_pSpeed)
        needed.push_back(m_pSpeed);
    return needed;
}

// Result 5 means the flag could not be read, 2 that it reads false, and 6 that the value could not
// be read. The flag is tested first, so the value of a channel that is not OK is not used.
int COPCUA_DC_OstrelStatic::Decode(MeasValue& out, QString& error) {
    bool valid = false;
    if (!ReadFlag(m_pValid, valid))
        return 5;
    if (!valid)
        return 2;
    double value = 0;
    if (!ReadDouble(m_pValue, value, error))
        return 6;
    double speed = DBL_MAX;
    // An unreadable speed does not reject the value; it is recorded as no speed.
    if (m_pSpeed && !ReadDouble(m_pSpeed, speed))
        speed = DBL_MAX;
    double k = 1, q = 0;
    if (m_pDataCell && m_pDataCell->GetOpcScale(k, q))
        value = k * value + q;
    SetMeasValueType(out, 1);
    StampValue(out);
    SetMeasValueMain(out, value);
    SetMeasValueSpeed(out, speed);
    return 0;
}

// The base decoding runs first, so the cell's scale is already applied when the unit is converted.
int COPCUA_DC_OstrelSpeed::Decode(MeasValue& out, QString& error) {
    const int code = COPCUA_DC_OstrelStatic::Decode(out, error);
    if (code != 0)
        return code;
    // The variable's name is the only hint of its unit. A name other than these two leaves the
    // value as decoded, still with result 0.
    const QString& name = m_pValue->Name;
    k220::PhysicalUnit from;
    if (name == QLatin1String("RotationFrequency"))
        from = k220::UnitHz;
    else if (name == QLatin1String("RotationSpeed"))
        from = k220::UnitRpm;
    else
        return 0;
    double value = out.value1;
    // If the cell's unit is RPM, 50 from a RotationFrequency variable becomes 3000. When the
    // conversion fails, the unconverted value stays in place.
    if (m_pDataCell && ConvertUnitValue(value, from, m_pDataCell->GetUnit()))
        SetMeasValueMain(out, value);
    return 0;
}

// --- amplitude and phase ---
bool COPCUA_DC_APS::Bind(QString& error) {
    return BindLines(m_pDataCell,
                     {{&m_pChannelOk, kChannelOk},
                      {&m_pOrderValid, kOrderValid},
                      {&m_pPeak, kPeak},
                      {&m_pPhase, kPhase},
                      {&m_pSpeed, kSpeed, false}},
                     error);
}

void COPCUA_DC_APS::CollectVariables(std::vector<COPCUA_Node_Variable*>& list) {
    list.push_back(m_pChannelOk);
    list.push_back(m_pSpeed); // an empty entry when there is none
    list.push_back(m_pPeak);
    list.push_back(m_pPhase);
}

std::vector<COPCUA_Node_Variable*> COPCUA_DC_APS::NeededVariables() const {
    std::vector<COPCUA_Node_Variable*> needed{m_pPeak, m_pPhase, m_pChannelOk};
    // Speed joins the list only when bound, since a null entry would count as a missing value and
    // make the one-off query return 3.
    if (m_pSpeed)
        needed.push_back(m_pSpeed);
    return needed;
}

int COPCUA_DC_APS::Decode(MeasValue& out) {
    bool ok = false;
    if (!ReadFlag(m_pChannelOk, ok))
        return 3;
    if (!ok)
        return 2;
    double peak = 0, phase = 0;
    if (!ReadDouble(m_pPeak, peak) || !ReadDouble(m_pPhase, phase))
        return 3;
    double speed = DBL_MAX;
    // Stricter than the Ostrel reader: a speed that is bound but unreadable rejects the whole
    // reading.
    if (m_pSpeed && !ReadDouble(m_pSpeed, speed))
        return 3;
    SetMeasValueType(out, 2);
    // Converts a peak amplitude to RMS, so a peak of 10 is stored as about 7.07. The phase is
    // passed on unchanged.
    SetMeasValueMain(out, peak / kSqrt2);
    SetMeasValueSecond(out, phase);
    StampValue(out);
    SetMeasValueSpeed(out, speed);
    return 0;
}

// --- shaft centre line ---
bool COPCUA_DC_CL::Bind(QString& error) {
    return BindLines(m_pDataCell,
                     {{&m_pChannelOk1, kChannelOk},
                      {&m_pChannelOk2, kChannelOk2},
                      {&m_pGap1, kGap1},
                      {&m_pGap2, kGap2},
                      {&m_pSpeed, kSpeed, false}},
                     error);
}

void COPCUA_DC_CL::CollectVariables(std::vector<COPCUA_Node_Variable*>& list) {
    list.push_back(m_pChannelOk1);
    list.push_back(m_pChannelOk2);
    list.push_back(m_pGap1);
    list.push_back(m_pGap2);
    if (m_pSpeed)
        list.push_back(m_pSpeed);
}

std::vector<COPCUA_Node_Variable*> COPCUA_DC_CL::NeededVariables() const {
    std::vector<COPCUA_Node_Variable*> needed{m_pGap1, m_pGap2, m_pChannelOk1, m_pChannelOk2};
    if (m_pSpeed)
        needed.push_back(m_pSpeed);
    return needed;
}

// Gathers the factors for both channels. Results go into a local array and are copied only when
// both channels succeed, so a failure leaves m_Calibration untouched.
bool COPCUA_DC_CL::Calibrate() {
    CBranch* point = m_pDataCell ? m_pDataCell->GetMeasPoint() : nullptr;
    if (!point)
        return false;
    ChannelSensorRec sensors[2];
    for (int ch = 0; ch < 2; ++ch)
        if (!point->GetChannelSensor(m_pDataCell->GetSensorPosition(ch), sensors[ch]))
            return false;
    const k220::PhysicalUnit target = m_pDataCell->GetUnit();
    double numbers[8];
    for (int ch = 0; ch < 2; ++ch) {
        const SensorRec& s = sensors[ch].Sensor;
        // Both sensors must have a unit of quantity 2, and Input may have no bit set other than
        // the one worth 2, so only 0 and 2 pass.
        if (k220::GetUnitQuantity(s.Unit) != 2 || (s.Input & ~2) != 0)
            return false;
        // Channel ch puts sensitivity and offset at 2*ch and 2*ch+1, and unit factor and offset at
        // 4+2*ch and 5+2*ch. The second channel thus uses 2, 3, 6 and 7, the indexes Decode relies
        // on.
        numbers[2 * ch] = s.Type == 1 && !GetSensorSsFlag(s) ? 1.0 : s.K;
        // DBL_MAX stands for an offset that is not set and counts as 0.
        numbers[2 * ch + 1] = s.Q == DBL_MAX ? 0.0 : s.Q;
        if (!k220::GetUnitConversion(s.Unit, target, numbers[4 + 2 * ch], numbers[5 + 2 * ch]))
            return false;
    }
    std::copy(std::begin(numbers), std::end(numbers), m_Calibration);
    return true;
}

int COPCUA_DC_CL::Decode(MeasValue& out) {
    // Both channels must be OK, because a position needs both components. An unreadable flag gives
    // 3, a false one 2.
    for (const COPCUA_Node_Variable* v : {m_pChannelOk1, m_pChannelOk2}) {
        bool ok = false;
        if (!ReadFlag(v, ok))
            return 3;
        if (!ok)
            return 2;
    }
    double u1 = 0, u2 = 0;
    if (!ReadDouble(m_pGap1, u1) || !ReadDouble(m_pGap2, u2))
        return 3;
    double speed = DBL_MAX;
    if (m_pSpeed && !ReadDouble(m_pSpeed, speed))
        return 3;
    // Calibration is tried once, on the first decode that gets this far, and its outcome is kept.
    // While the attempted flag stays set, a failed attempt makes later decodes return 4 without
    // trying again.
    if (!m_CalibrationAttempted) {
        m_CalibrationAttempted = true;
        m_CalibrationValid = false;
        m_CalibrationValid = Calibrate();
    }
    if (!m_CalibrationValid)
        return 4;
    const double* c = m_Calibration;
    // Adds the offset, divides by the sensitivity, then converts the unit. With offset 2,
    // sensitivity 8, factor 1000 and unit offset 0, a gap of -10 gives (-10 + 2) / 8 * 1000 =
    // -1000.
    const double x = (u1 + c[1]) / c[0] * c[4] + c[5];
    const double y = (u2 + c[3]) / c[2] * c[6] + c[7];
    SetMeasValueType(out, 3);
    SetMeasValueComponent(out, 0, x);
    SetMeasValueComponent(out, 1, y);
    StampValue(out);
    SetMeasValueSpeed(out, speed);
    return 0;
}

// --- the readers' table and the report line ---
COPCUA_DC_Static* MakeStaticOpcUaReader(COPCUA_Unit* unit, CDataCell* cell) {
    if (!cell)
        return nullptr;
    switch (cell->GetDataType()) {
    case 1:
    case 2:
    case 4:
    case 5:
        return new COPCUA_DC_OstrelStatic(unit, cell);
    case 3:
        return new COPCUA_DC_GenericStatic(unit, cell);
    case 6:
        return new COPCUA_DC_OstrelSpeed(unit, cell);
    case 14:
        return new COPCUA_DC_APS(unit, cell);
    case 17:
        return new COPCUA_DC_CL(unit, cell);
    case 46:
        return new COPCUA_DC_Eccentricity(unit, cell);
    default:
        return nullptr;
    }
}

QString GetOpcCellReportText(ODQ_Cell* cell) {
    // A cast across to the other base of the reader object. It gives null both for a null cell and
    // for a queue cell that is not an OPC UA reader.
    COPCUA_DC* reader = dynamic_cast<COPCUA_DC*>(cell);
    if (!reader)
        return QStringLiteral("Err ODQ pCell");
    CDataCell* data = cell->GetDataCell();
    if (!data)
        return QStringLiteral("Err pCell");
    QString text = QStringLiteral("%1(%2) -- OPC : {").arg(GetTreeItemPath(data, true)).arg(data->GetId());
    // A local list, so making a report does not fill the reader's own read list.
    std::vector<COPCUA_Node_Variable*> list;
    reader->CollectVariables(list);
    // Each entry ends with the separator, the last one included, and an unbound entry keeps its
    // place as NA: "{path1|||NA|||path3|||}".
    for (const COPCUA_Node_Variable* v : list)
        text += v ? v->GetPath() + QStringLiteral("|||") : QStringLiteral("NA|||");
    return text + u'}';
}
