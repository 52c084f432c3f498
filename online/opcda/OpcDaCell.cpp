/*
 * Turns the items an OPC DA server delivers into readings of data cells, with one class for each
 * kind of value. PrepareLines maps the line types of a data cell to item IDs and has BindLeafs
 * look up their leaves; Decode then reads those leaves, checks and converts them, and fills
 * m_Current with a time, one point and a blob. Single-value kinds store a raw MeasValue as the
 * blob, the others a record header followed by samples or order entries. PrepareLines has to run
 * before Decode, since the leaf pointers are null until then. Each cell guards its current value
 * with its own m_CellLock, which Decode and GetStaticValue both take.
 */
#include "online/opcda/OpcDaCell.h"

#include "core/BlobList.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "online/opcda/OpcDaUnit.h"
#include "platform/WinTime.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

namespace {

// The OPC DA quality code for plain good. The waveform and orbit kinds compare with it exactly, so
// a good quality that carries a substatus, such as 216, is refused too.
constexpr int kGoodQuality = 192;
constexpr int kNoUnitInstrumentCode = 13;
// Divisor from the peak of a sine to its r.m.s. value, used for the amplitudes of the
// amplitude-phase and order kinds.
const double kSqrt2 = std::numbers::sqrt2;

// A leaf that is not bound gives 0, so callers need no null check of their own before asking for
// the time.
uint64_t LeafTime(const DALeaf* leaf) {
    return leaf ? platform::FileTimeToTicks(leaf->timestamp) : 0;
}

// Local ticks of a UTC time by the zone rules in force at that time.
uint64_t LocalTicksOf(uint64_t utc) {
    FILETIME local;
    // When the conversion fails the UTC ticks are returned unchanged, so a reading still carries a
    // usable time.
    if (!platform::FileTimeToLocalFileTime(platform::TicksToFileTime(utc), local))
        return utc;
    return platform::FileTimeToTicks(local);
}

SYSTEMTIME LocalClockOf(uint64_t utc) {
    SYSTEMTIME st{};
    platform::FileTimeToSystemTime(platform::TicksToFileTime(LocalTicksOf(utc)), st);
    return st;
}

// A measured value as the single-value kinds start it: all zero, then type, unit code, speed
// and the UTC time with its local time.
MeasValue StartMeasValue(int type, int instrumentCode, double speed, uint64_t utc) {
    MeasValue mv;
    // The struct is later copied byte by byte into a blob, so padding and unset fields must be
    // zero as well. This has to come before the setters, which it would otherwise wipe out.
    std::memset(&mv, 0, sizeof mv);
    SetMeasValueType(mv, type);
    mv.instrType = uint8_t(instrumentCode);
    mv.speed = speed;
    mv.time = LocalTicksOf(utc);
    SetMeasValueHasUtcTime(mv, true);
    SetMeasValueUtcTime(mv, utc);
    return mv;
}

// The reading of a single-value kind: its time, one point and the value's 64 bytes.
void PutMeasValue(QueuedValue& current, const MeasValue& mv, uint64_t utc, double x, double y) {
    current.time = utc;
    current.points.assign(1, QueuedPoint{x, y});
    const auto* bytes = reinterpret_cast<const uint8_t*>(&mv);
    // The blob is exactly sizeof(MeasValue) long, and that length is what CopyDecodedValue and
    // SetCurrentTime test to recognise a decoded value.
    current.blob.assign(bytes, bytes + sizeof mv);
}

void DebugValueLine(const ODQ_Cell* cell, uint64_t utc, double a, double b, double speed) {
    // Checked first so that the clock conversion is done only while the cell's debug log is on.
    if (!cell->GetDebugLog())
        return;
    const SYSTEMTIME st = LocalClockOf(utc);
    CellDebugLog(cell, QStringLiteral("%02d:%02d:%02d.%03d - Decoded Value - %g/%g\u00b0 - %g Hz"),
                 int(st.wHour), int(st.wMinute), int(st.wSecond), int(st.wMilliseconds), a, b, speed);
}

// The orders of the five entries by the data cell's order set.
void OrdersOf(const CDataCell* cell, float orders[5]) {
    // Without a data cell the set is 0, which selects the whole orders 1 to 5.
    const int32_t set = cell ? cell->GetOrderSet() : 0;
    static const float halfFirst[5] = {0.5f, 1, 2, 3, 4};
    static const float wholeFirst[5] = {1, 2, 3, 4, 5};
    // Sets 1 and 3 give 0.5, 1, 2, 3, 4 and other sets give 1 to 5. The size comes from halfFirst
    // because the parameter orders is really a pointer, whose sizeof would not be that of five
    // floats.
    std::memcpy(orders, set == 1 || set == 3 ? halfFirst : wholeFirst, sizeof halfFirst);
}

// The record header the record kinds fill: zero but for the fixed fields.
DynRecordHeader StartHeader(int32_t count, double speed, int instrumentCode) {
    DynRecordHeader h{};
    h.ItemCount = count;
    h.RedVal = -1.0;
    h.Speed = speed;
    h.Instrument = instrumentCode;
    return h;
}

// Stores a record reading: the blob is a list of two items, the header first and the raw data
// second. The result of WriteBlobList becomes the result of the caller's Decode.
bool PutRecord(QueuedValue& current, uint64_t utc, const DynRecordHeader& header, const void* data,
               size_t bytes, double x, double y) {
    current.time = utc;
    current.points.assign(1, QueuedPoint{x, y});
    const std::span<const uint8_t> items[2] = {
        {reinterpret_cast<const uint8_t*>(&header), sizeof header},
        {static_cast<const uint8_t*>(data), bytes},
    };
    return WriteBlobList(items, current.blob);
}

// Float samples with their minimum, maximum and r.m.s. of the doubles.
struct Channel {
    float min = FLT_MAX;
    float max = -FLT_MAX;
    double rms = 0;
};
// Hands each sample to put as a float together with its index, so the caller decides where it is
// stored. Minimum and maximum are taken from the floats, the r.m.s. from the doubles with the mean
// left in. Samples 3 and -4 give min -4, max 3 and sqrt(25 / 2), about 3.54.
template <class Put> Channel ConvertSamples(const std::vector<double>& samples, Put put) {
    Channel c;
    double sum = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double v = samples[i];
        const float f = DoubleToFloatSafe(v);
        put(i, f);
        c.min = std::min(c.min, f);
        c.max = std::max(c.max, f);
        sum += v * v;
    }
    // No samples would mean a division by zero, so the r.m.s. is then 0 while min and max keep
    // their start values FLT_MAX and -FLT_MAX.
    c.rms = samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
    return c;
}

// The speed that the order kinds require: false with the reason when missing or not positive.
bool RequiredSpeed(const DALeaf* hz, const DALeaf* rpm, double& speed, QString& reason) {
    // DBL_MAX stands for an unknown speed throughout these cells; the check below refuses it even
    // when the lookup reports success.
    speed = DBL_MAX;
    if (!GetLeafSpeedHz(hz, rpm, speed)) {
        reason = QStringLiteral("cant get speed");
        return false;
    }
    if (speed <= 0 || speed == DBL_MAX) {
        reason = QStringLiteral("speed = 0");
        return false;
    }
    return true;
}

} // namespace

// --- The common base ---

COpcDaCell::~COpcDaCell() = default;

bool COpcDaCell::CopyFloatArray(const float* elements, int32_t count, std::vector<double>& out) {
    // A negative count is refused before the cast to size_t, which would turn it into a huge size.
    // A count of 0 with an array given succeeds and empties the vector.
    if (!elements || count < 0)
        return false;
    out.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        out[size_t(i)] = double(elements[i]);
    return true;
}

bool COpcDaCell::PrepareLines() {
    return PrepareDataCellLines(AsQueueCell()->GetDataCell());
}

// Walks the OPC lines by index, and for each checks that the unit offers the item, adds it to the
// group if needed, maps it and rebinds the leaves. It stops at the first failure and leaves the
// lines handled so far mapped. A cell without parameters has nothing to prepare and counts as
// success.
bool COpcDaCell::PrepareDataCellLines(CDataCell* cell) {
    XmlCellParams* params = cell ? cell->GetParams() : nullptr;
    if (!params)
        return true;
    for (int i = 0;; ++i) {
        int type = 0;
        QString item;
        {
            // The lock covers only the copying of one line and is released before the calls into
            // the unit. The count is read again on each pass, so the index is checked against the
            // list as it is at that moment.
            QMutexLocker lock(&params->OpcLines.GetLock());
            if (i >= params->OpcLines.GetCount())
                break;
            const XmlOpcLine* line = params->OpcLines.GetAt(i);
            if (!line)
                continue;
            type = line->Type;
            item = line->Line;
        }
        if (!m_pDaUnit || !m_pDaUnit->IsLeafAvailable(item))
            return false;
        // A line type may be mapped only once. The map is not cleared here, so a second run over
        // lines that are already mapped fails as well.
        if (m_Lines.count(type) != 0)
            return false;
        // The item may already be in the group, for example through another line that names it;
        // only a new one is added.
        if (!m_pDaUnit->IsLeafInGroup(item)) {
            QString text;
            if (!m_pDaUnit->AddLeafs(std::set<QString>{item}, text))
                return false;
        }
        m_Lines[type] = item;
        // Runs after each new line, so leaves of lines not yet mapped are still null here and get
        // bound on a later pass.
        BindLeafs();
    }
    return true;
}

// Null covers three cases alike: the line type is not mapped, there is no unit, or the unit does
// not find the item. A line the data cell does not configure therefore shows up in Decode as a
// null leaf.
DALeaf* COpcDaCell::FindLeaf(int lineType) const {
    const auto it = m_Lines.find(lineType);
    if (it == m_Lines.end() || !m_pDaUnit)
        return nullptr;
    DALeaf* leaf = nullptr;
    if (!m_pDaUnit->GetLeaf(it->second, leaf))
        return nullptr;
    return leaf;
}

std::vector<QString> COpcDaCell::GetLeafNames() const {
    // The set both sorts the names and merges line types that share one item, so a name appears
    // once.
    std::set<QString> names;
    for (const auto& line : m_Lines)
        names.insert(line.second);
    return {names.begin(), names.end()};
}

// Takes the lock that Decode holds while it rebuilds the value, so a half-written value is never
// copied. The calling thread must not hold it already, because std::mutex is not recursive.
int COpcDaCell::CopyDecodedValue(std::mutex& lock, ODQ_Cell& cell, MeasValue& value, QString& reason) {
    std::lock_guard guard(lock);
    const QueuedValue& current = cell.GetCurrentValue();
    if (current.BlobSize() != int32_t(sizeof(MeasValue))) {
        reason = QStringLiteral("Value vas not decoded");
        return 2;
    }
    std::memcpy(&value, current.blob.data(), sizeof value);
    return 0;
}

int COpcDaCell::InstrumentCode() const {
    return m_pDaUnit ? m_pDaUnit->InstrumentCode() : kNoUnitInstrumentCode;
}

// For kinds that do not override it: the value is still initialised and stamped with the local
// time, but the result 2 says that it holds no reading.
int COpcDaCell::GetStaticValue(MeasValue& value, QString& reason) {
    InitMeasValue(value);
    SetRecordTimeMs(value, GetLocalTimeMs());
    reason = QStringLiteral("No overrider");
    return 2;
}

int COpcDaCell::GetTimeRecord(DynRecordHeader& header, const uint8_t*& data, QString& reason) {
    (void)header;
    data = nullptr;
    reason = QStringLiteral("No overrider");
    return 2;
}

// Goes through the virtual GetTimeRecord, so overriding that one method changes the orbit and
// order variants too.
int COpcDaCell::GetOrbitRecord(DynRecordHeader& header, const uint8_t*& data, QString& reason) {
    return GetTimeRecord(header, data, reason);
}

int COpcDaCell::GetOrderRecord(DynRecordHeader& header, const uint8_t*& data, QString& reason) {
    return GetTimeRecord(header, data, reason);
}

// --- Single value ---

COpcDa_StaticCell::COpcDa_StaticCell(COpcDA_Unit* unit, CDataCell* cell)
    : COpcDaCell(unit), ODQ_Cell_Static(unit, cell), m_LastValue(DBL_MAX) {
    // The data cell may be null, and then no limit packs are set.
    if (cell)
        SetLimitPacks(cell->CloneLimitPacks());
}

COpcDa_StaticCell::~COpcDa_StaticCell() = default;

void COpcDa_StaticCell::BindLeafs() {
    m_pValue = FindLeaf(1);
}

int COpcDa_StaticCell::GetStaticValue(MeasValue& value, QString& reason) {
    return CopyDecodedValue(m_CellLock, *this, value, reason);
}

bool COpcDa_StaticCell::Decode(QString& reason) {
    std::lock_guard lock(m_CellLock);
    // Cleared before the first check, so a failed read does not leave the previous reading in
    // place as if it were current.
    m_Current.Clear();
    double v = 0;
    if (!GetLeafDouble(m_pValue, v, reason))
        return false;
    double factor = 1;
    double offset = 0;
    // With factor 2 and offset 10 a server value of 5 becomes 2 * 5 + 10 = 20; without a scale it
    // stays 5.
    const double x = m_pDataCell && m_pDataCell->GetOpcScale(factor, offset) ? factor * v + offset : v;
    const uint64_t utc = LeafTime(m_pValue);
    MeasValue mv = StartMeasValue(1, InstrumentCode(), DBL_MAX, utc);
    SetMeasValueMain(mv, x);
    PutMeasValue(m_Current, mv, utc, x, 0);
    // Written only after a successful read, so IsControlConditionMet goes on using the last good
    // value when later reads fail. Being atomic, it can be read there without the cell lock.
    m_LastValue.store(x);
    if (GetDebugLog()) {
        const SYSTEMTIME st = LocalClockOf(utc);
        CellDebugLog(this, QStringLiteral("%02d:%02d:%02d.%03d - Decoded Value - %g"), int(st.wHour),
                     int(st.wMinute), int(st.wSecond), int(st.wMilliseconds), x);
    }
    return true;
}

// Moves the reading to another time. The time is held both beside the blob and inside it, as local
// and UTC time, and all of them must change together.
void COpcDa_StaticCell::SetCurrentTime(uint64_t utcTicks) {
    std::lock_guard lock(m_CellLock);
    m_Current.time = utcTicks;
    if (m_Current.BlobSize() != int32_t(sizeof(MeasValue)))
        return;
    MeasValue mv;
    // The blob is a plain byte buffer, so the value is copied out, changed and copied back instead
    // of being accessed through a cast pointer.
    std::memcpy(&mv, m_Current.blob.data(), sizeof mv);
    mv.time = LocalTicksOf(utcTicks);
    SetMeasValueHasUtcTime(mv, true);
    SetMeasValueUtcTime(mv, utcTicks);
    std::memcpy(m_Current.blob.data(), &mv, sizeof mv);
}

bool COpcDa_StaticCell::IsControlConditionMet(CDataCell* controlled) {
    if (!controlled || !controlled->GetParams())
        return false;
    const double last = m_LastValue.load();
    const XmlCellParams* params = controlled->GetParams();
    // Both limits belong to the range: with 10 to 20, the values 10 and 20 pass and 20.5 does not.
    // DBL_MAX means that nothing has been decoded yet, and the condition is then not met.
    return last != DBL_MAX && last >= params->CtrlFrom && last <= params->CtrlTo;
}

// --- Amplitude and phase ---

COpcDa_APSCell::COpcDa_APSCell(COpcDA_Unit* unit, CDataCell* cell)
    : COpcDaCell(unit), ODQ_Cell_Static(unit, cell) {}

void COpcDa_APSCell::BindLeafs() {
    m_pAmplitude = FindLeaf(3);
    m_pPhase = FindLeaf(4);
    m_pSpeedHz = FindLeaf(31);
    m_pSpeedRpm = FindLeaf(32);
}

int COpcDa_APSCell::GetStaticValue(MeasValue& value, QString& reason) {
    return CopyDecodedValue(m_CellLock, *this, value, reason);
}

// Needs amplitude, phase and speed; if one is missing there is no reading. The amplitude's leaf
// supplies the time.
bool COpcDa_APSCell::Decode(QString& reason) {
    std::lock_guard lock(m_CellLock);
    m_Current.Clear();
    double a = 0;
    double phase = 0;
    if (!GetLeafDouble(m_pAmplitude, a, reason) || !GetLeafDouble(m_pPhase, phase, reason))
        return false;
    double speed = DBL_MAX;
    if (!GetLeafSpeedHz(m_pSpeedHz, m_pSpeedRpm, speed))
        return false;
    // The server's peak value becomes r.m.s., so a peak of 141.42 is stored as about 100.
    const double amplitude = a / kSqrt2;
    const uint64_t utc = LeafTime(m_pAmplitude);
    MeasValue mv = StartMeasValue(2, InstrumentCode(), speed, utc);
    SetMeasValueMain(mv, amplitude);
    SetMeasValueSecond(mv, phase);
    // The phase is in degrees, and the point is the vector in the plane: amplitude 100 at 90
    // degrees gives about (0, 100).
    const double r = phase * std::numbers::pi / 180.0;
    PutMeasValue(m_Current, mv, utc, amplitude * std::cos(r), amplitude * std::sin(r));
    DebugValueLine(this, utc, amplitude, phase, speed);
    return true;
}

// --- Centre line ---

COpcDa_CLCell::COpcDa_CLCell(COpcDA_Unit* unit, CDataCell* cell)
    : COpcDaCell(unit), ODQ_Cell_Static(unit, cell) {}

void COpcDa_CLCell::BindLeafs() {
    m_pX = FindLeaf(15);
    m_pY = FindLeaf(16);
    m_pSpeedHz = FindLeaf(31);
    m_pSpeedRpm = FindLeaf(32);
}

int COpcDa_CLCell::GetStaticValue(MeasValue& value, QString& reason) {
    return CopyDecodedValue(m_CellLock, *this, value, reason);
}

// Derives gain, offset and unit conversion of both axes from the sensors at the measuring point.
// Fails if the point or a sensor is missing, if a sensor's unit or input does not fit, or if its
// unit cannot be converted to the data cell's unit.
bool COpcDa_CLCell::SetUpConversion() {
    CBranch* point = m_pDataCell ? m_pDataCell->GetMeasPoint() : nullptr;
    if (!point)
        return false;
    ChannelSensorRec sensors[2];
    for (int axis = 0; axis < 2; ++axis)
        if (!point->GetChannelSensor(m_pDataCell->GetSensorPosition(axis), sensors[axis]))
            return false;
    for (const ChannelSensorRec& s : sensors)
        if (k220::GetUnitQuantity(s.Sensor.Unit) != 2 || (s.Sensor.Input != 0 && s.Sensor.Input != 2))
            return false;
    // Filled locally and copied to m_Axes only when both axes succeed, so a failure never leaves
    // one axis set and the other not.
    Axis axes[2];
    for (int i = 0; i < 2; ++i) {
        const SensorRec& s = sensors[i].Sensor;
        axes[i].gain = s.Type == 1 && !GetSensorSsFlag(s) ? 1.0 : s.K;
        // A Q of DBL_MAX counts as not set and gives no offset.
        axes[i].offset = s.Q == DBL_MAX ? 0.0 : s.Q;
        if (!k220::GetUnitConversion(s.Unit, m_pDataCell->GetUnit(), axes[i].unitFactor, axes[i].unitOffset))
            return false;
    }
    m_Axes[0] = axes[0];
    m_Axes[1] = axes[1];
    return true;
}

bool COpcDa_CLCell::Decode(QString& reason) {
    std::lock_guard lock(m_CellLock);
    m_Current.Clear();
    double x = 0;
    double y = 0;
    if (!GetLeafDouble(m_pX, x, reason) || !GetLeafDouble(m_pY, y, reason))
        return false;
    double speed = DBL_MAX;
    // Speed is optional here, unlike for amplitude and phase. A failed lookup puts DBL_MAX back,
    // whatever the call may have left in the variable.
    if (!GetLeafSpeedHz(m_pSpeedHz, m_pSpeedRpm, speed))
        speed = DBL_MAX;
    // Reached only after both values were read, so a leaf without a value does not use up the
    // single attempt. Sensor settings changed after it do not reach this cell.
    if (!m_ConversionTried) {
        // Once in the cell's life: a point without its sensors stays without readings.
        m_ConversionTried = 1;
        m_ConversionReady = SetUpConversion() ? 1 : 0;
    }
    if (!m_ConversionReady)
        return false;
    const Axis& ax = m_Axes[0];
    const Axis& ay = m_Axes[1];
    // Offset first, then gain, then units: with offset 2, gain 8, unit factor 1000 and unit offset
    // 0, a value of -10 gives (-10 + 2) / 8 * 1000 = -1000.
    const double cx = (x + ax.offset) / ax.gain * ax.unitFactor + ax.unitOffset;
    const double cy = (y + ay.offset) / ay.gain * ay.unitFactor + ay.unitOffset;
    const uint64_t utc = LeafTime(m_pX);
    MeasValue mv = StartMeasValue(3, InstrumentCode(), speed, utc);
    SetMeasValueComponent(mv, 0, cx);
    SetMeasValueComponent(mv, 1, cy);
    PutMeasValue(m_Current, mv, utc, cx, cy);
    DebugValueLine(this, utc, cx, cy, speed);
    return true;
}

// --- Eccentricity ---

COpcDa_EXCCell::COpcDa_EXCCell(COpcDA_Unit* unit, CDataCell* cell)
    : COpcDaCell(unit), ODQ_Cell_Static(unit, cell) {}

void COpcDa_EXCCell::BindLeafs() {
    m_pX = FindLeaf(15);
    m_pY = FindLeaf(16);
}

int COpcDa_EXCCell::GetStaticValue(MeasValue& value, QString& reason) {
    return CopyDecodedValue(m_CellLock, *this, value, reason);
}

// Stores the two values unscaled in the same two-component form as the centre line. This kind
// binds no speed lines, so the speed stays DBL_MAX.
bool COpcDa_EXCCell::Decode(QString& reason) {
    std::lock_guard lock(m_CellLock);
    m_Current.Clear();
    double a = 0;
    double b = 0;
    if (!GetLeafDouble(m_pX, a, reason) || !GetLeafDouble(m_pY, b, reason))
        return false;
    const uint64_t utc = LeafTime(m_pX);
    MeasValue mv = StartMeasValue(3, InstrumentCode(), DBL_MAX, utc);
    SetMeasValueComponent(mv, 0, a);
    SetMeasValueComponent(mv, 1, b);
    PutMeasValue(m_Current, mv, utc, a, b);
    DebugValueLine(this, utc, a, b, DBL_MAX);
    return true;
}

// --- Time waveform ---

COpcDa_TimeCell::COpcDa_TimeCell(COpcDA_Unit* unit, CDataCell* cell)
    : COpcDaCell(unit), ODQ_Cell_TimeType(unit, cell) {}

void COpcDa_TimeCell::BindLeafs() {
    m_pSamples = FindLeaf(1);
    m_pParams = FindLeaf(29);
    m_pSpeedHz = FindLeaf(31);
    m_pSpeedRpm = FindLeaf(32);
}

bool COpcDa_TimeCell::Decode(QString& reason) {
    (void)reason;
    std::lock_guard lock(m_CellLock);
    m_Current.Clear();
    // The parameter leaf is as necessary as the samples, since the sample step comes from it; only
    // the samples have their quality checked here.
    if (!m_pSamples || !m_pParams || m_pSamples->quality != kGoodQuality)
        return false;
    double step = 0;
    if (!GetLeafArray(m_pSamples, m_Samples) || !GetLeafSampleStep(m_pParams, step) || m_Samples.empty())
        return false;
    double speed = DBL_MAX;
    // The result is not checked, because a waveform is kept even without a speed.
    GetLeafSpeedHz(m_pSpeedHz, m_pSpeedRpm, speed);
    std::vector<DynSample> samples(m_Samples.size());
    const Channel c = ConvertSamples(m_Samples, [&](size_t i, float f) { samples[i] = DynSample{f, 0}; });
    DynRecordHeader h = StartHeader(int32_t(samples.size()), speed, InstrumentCode());
    h.Min1 = c.min;
    h.Max1 = c.max;
    h.DataStep = step;
    // The point shows the r.m.s. of the waveform as its single value.
    return PutRecord(m_Current, LeafTime(m_pSamples), h, samples.data(), samples.size() * sizeof(DynSample),
                     c.rms, 0);
}

// --- Orbit ---

COpcDa_OrbitCell::COpcDa_OrbitCell(COpcDA_Unit* unit, CDataCell* cell)
    : COpcDaCell(unit), ODQ_Cell_Orbit(unit, cell) {}

void COpcDa_OrbitCell::BindLeafs() {
    m_pX = FindLeaf(15);
    m_pY = FindLeaf(16);
    m_pParamsX = FindLeaf(29);
    m_pParamsY = FindLeaf(30);
    m_pSpeedHz = FindLeaf(31);
    m_pSpeedRpm = FindLeaf(32);
}

// Builds one record from two waveforms, so both must be good, not empty, of equal length and of
// exactly equal step. The X leaf gives the time of the reading.
bool COpcDa_OrbitCell::Decode(QString& reason) {
    (void)reason;
    std::lock_guard lock(m_CellLock);
    m_Current.Clear();
    if (!m_pX || !m_pY || !m_pParamsX || !m_pParamsY || m_pX->quality != kGoodQuality ||
        m_pY->quality != kGoodQuality)
        return false;
    double stepX = 0;
    double stepY = 0;
    if (!GetLeafArray(m_pX, m_SamplesX) || !GetLeafSampleStep(m_pParamsX, stepX) || m_SamplesX.empty())
        return false;
    if (!GetLeafArray(m_pY, m_SamplesY) || !GetLeafSampleStep(m_pParamsY, stepY) ||
        m_SamplesY.size() != m_SamplesX.size() || stepX != stepY)
        return false;
    // Samples are paired by index, so the two channels must belong together in time: 100 ms apart
    // is still accepted, 101 ms is not.
    if (std::fabs(FileTimeToMs(LeafTime(m_pX)) - FileTimeToMs(LeafTime(m_pY))) > 100)
        return false;
    double speed = DBL_MAX;
    GetLeafSpeedHz(m_pSpeedHz, m_pSpeedRpm, speed);
    std::vector<OrbitSample> samples(m_SamplesX.size());
    // The X pass assigns whole samples and the Y pass then sets only y. In the reverse order the X
    // pass would overwrite the Y values.
    const Channel cx = ConvertSamples(m_SamplesX, [&](size_t i, float f) {
        samples[i] = OrbitSample{f, 0, 0};
    });
    const Channel cy = ConvertSamples(m_SamplesY, [&](size_t i, float f) { samples[i].y = f; });
    DynRecordHeader h = StartHeader(int32_t(samples.size()), speed, InstrumentCode());
    h.Min1 = cx.min;
    h.Min2 = cy.min;
    h.Max1 = cx.max;
    h.Max2 = cy.max;
    h.DataStep = stepX;
    return PutRecord(m_Current, LeafTime(m_pX), h, samples.data(), samples.size() * sizeof(OrbitSample),
                     cx.rms, cy.rms);
}

// --- Order analysis ---

COpcDa_ORDACell::COpcDa_ORDACell(COpcDA_Unit* unit, CDataCell* cell)
    : COpcDaCell(unit), ODQ_Cell_Order(unit, cell) {}

void COpcDa_ORDACell::BindLeafs() {
    for (int i = 0; i < 10; ++i)
        m_pLines[i] = FindLeaf(3 + i);
    m_pSpeedHz = FindLeaf(31);
    m_pSpeedRpm = FindLeaf(32);
}

bool COpcDa_ORDACell::Decode(QString& reason) {
    std::lock_guard lock(m_CellLock);
    m_Current.Clear();
    if (!m_pDataCell || !m_pDataCell->IsOrderType()) {
        reason = QStringLiteral("not an order");
        return false;
    }
    double speed = DBL_MAX;
    if (!RequiredSpeed(m_pSpeedHz, m_pSpeedRpm, speed, reason))
        return false;
    float orders[5];
    OrdersOf(m_pDataCell, orders);
    float values[10];
    for (int i = 0; i < 10; ++i) {
        // All ten values are required. The reason given by the leaf is replaced by a general one.
        if (!GetLeafFloat(m_pLines[i], values[i], reason)) {
            reason = QStringLiteral("cant get one of values");
            return false;
        }
    }
    OrderLineSample entries[5];
    std::memset(entries, 0, sizeof entries);
    bool allZero = true;
    float largest = -FLT_MAX;
    double sum = 0;
    for (int k = 0; k < 5; ++k) {
        // Phases count too, so a single phase other than zero is enough to keep the reading.
        allZero = allZero && values[2 * k] == 0 && values[2 * k + 1] == 0;
        const float amplitude = float(values[2 * k] / kSqrt2); // the entries are packed
        entries[k].amplitude = amplitude;
        entries[k].phase = values[2 * k + 1];
        entries[k].order = orders[k];
        largest = std::max(largest, amplitude);
        // The point becomes the root of the summed squares, the total r.m.s. of the five orders:
        // amplitudes 3 and 4 with the rest zero give 5.
        sum += double(amplitude) * amplitude;
    }
    if (allZero) {
        reason = QStringLiteral("all values are zeroes");
        return false;
    }
    DynRecordHeader h = StartHeader(5, speed, InstrumentCode());
    h.Max1 = largest;
    return PutRecord(m_Current, LeafTime(m_pLines[0]), h, entries, sizeof entries, std::sqrt(sum), 0);
}

// --- Filtered orbit ---

COpcDa_FORBITCell::COpcDa_FORBITCell(COpcDA_Unit* unit, CDataCell* cell)
    : COpcDaCell(unit), ODQ_Cell_FO(unit, cell) {}

void COpcDa_FORBITCell::BindLeafs() {
    for (int i = 0; i < 10; ++i) {
        m_pLinesX[i] = FindLeaf(3 + i);
        m_pLinesY[i] = FindLeaf(19 + i);
    }
    m_pSpeedHz = FindLeaf(31);
    m_pSpeedRpm = FindLeaf(32);
}

bool COpcDa_FORBITCell::Decode(QString& reason) {
    std::lock_guard lock(m_CellLock);
    m_Current.Clear();
    if (!m_pDataCell || !m_pDataCell->IsFilteredOrbit()) {
        reason = QStringLiteral("not an FO");
        return false;
    }
    double speed = DBL_MAX;
    if (!RequiredSpeed(m_pSpeedHz, m_pSpeedRpm, speed, reason))
        return false;
    float orders[5];
    OrdersOf(m_pDataCell, orders);
    float x[10];
    float y[10];
    for (int i = 0; i < 20; ++i) {
        float& v = i < 10 ? x[i] : y[i - 10];
        if (!GetLeafFloat(i < 10 ? m_pLinesX[i] : m_pLinesY[i - 10], v, reason)) {
            reason = QStringLiteral("cant get one of values");
            return false;
        }
    }
    // Amplitude X, amplitude Y, phase X, phase Y, 16 zero bytes, order, flag.
    constexpr size_t kEntry = 37;
    uint8_t entries[5 * kEntry];
    std::memset(entries, 0, sizeof entries);
    bool allZero = true;
    float largestX = -FLT_MAX;
    float largestY = -FLT_MAX;
    double sumY = 0;
    for (int k = 0; k < 5; ++k) {
        allZero = allZero && x[2 * k] == 0 && x[2 * k + 1] == 0 && y[2 * k] == 0 && y[2 * k + 1] == 0;
        // The input has amplitude and phase side by side for each channel, while the entry wants
        // both amplitudes first and then both phases. Only the amplitudes are divided, as phases
        // are angles.
        const float fields[4] = {float(x[2 * k] / kSqrt2), float(y[2 * k] / kSqrt2), x[2 * k + 1],
                                 y[2 * k + 1]};
        uint8_t* entry = entries + size_t(k) * kEntry;
        // Entries are 37 bytes long, so most do not start on a float boundary and the fields are
        // written with memcpy. Entry 2 starts at byte 74 and its order lies at byte 106; the bytes
        // not written stay zero from the memset.
        std::memcpy(entry, fields, sizeof fields);
        std::memcpy(entry + 32, &orders[k], sizeof(float));
        largestX = std::max(largestX, fields[0]);
        largestY = std::max(largestY, fields[1]);
        sumY += double(fields[1]) * fields[1];
    }
    if (allZero) {
        reason = QStringLiteral("all values are zeroes");
        return false;
    }
    DynRecordHeader h = StartHeader(5, speed, InstrumentCode());
    h.Max1 = largestX;
    h.Max2 = largestY;
    return PutRecord(m_Current, LeafTime(m_pLinesX[0]), h, entries, sizeof entries, std::sqrt(sumY), 0);
}

// --- Creation ---

COpcDaCell* CreateOpcDaCell(COpcDA_Unit* unit, CDataCell* cell) {
    // The result comes from new and belongs to the caller, who can delete it through the base
    // pointer because the destructor is virtual. The leaves are not bound yet; PrepareLines does
    // that.
    if (!cell)
        return nullptr;
    switch (cell->GetDataType()) {
    case 3:
        return new COpcDa_StaticCell(unit, cell);
    case 9:
        return new COpcDa_TimeCell(unit, cell);
    case 12:
        return new COpcDa_OrbitCell(unit, cell);
    case 13:
        return new COpcDa_ORDACell(unit, cell);
    case 14:
        return new COpcDa_APSCell(unit, cell);
    case 17:
        return new COpcDa_CLCell(unit, cell);
    case 27:
        return new COpcDa_FORBITCell(unit, cell);
    case 28:
        return new COpcDa_EXCCell(unit, cell);
    default:
        return nullptr;
    }
}
