/*
 * Turns values read from OPC UA variables into record readings for four kinds of cell: time
 * waveforms, orbits, order analyses and filtered orbits. Each reader binds its variables by line
 * type, and its DecodeInto checks them and writes a header and packed items. DecodeLatest runs
 * DecodeInto under the value lock and stores the result as the reader's current reading, while
 * GetCurrentRecord runs it into the caller's buffers and leaves that reading alone. The time and
 * orbit decodings need their variables bound beforehand; the order and filtered orbit decodings
 * bind them themselves. Code 0 means decoded, 1 not bound, 2 a channel flag or speed problem, 3
 * unusable values and 4 the wrong kind of cell.
 */
#include "online/opcua/OpcUaWaveReaders.h"

#include "core/BlobList.h"
#include "core/NumericUtils.h"
#include "model/cells/DataCell.h"
#include "model/cells/PackedSamples.h"
#include "online/opcua/OpcUaNodeTree.h"
#include "online/opcua/ua/UaTypes.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The line types of the record readers' OPC lines.
enum LineType : int {
    kBlock = 1,
    kSpeed = 2,
    kPeak1 = 3, // 3 to 12: amplitude and phase of orders 1 to 5, in pairs
    kChannelOk = 13,
    kChannelOk2 = 14,
    kBlock1 = 15,
    kBlock2 = 16,
    kOrderValid = 17,
    kOrderValid2 = 18,
    kPeak2 = 19, // 19 to 28: the second channel's orders
};

// Bytes before the first sample: the code reads a float rate at 0, a 16-bit count at 8 and a float
// scale at 12.
constexpr size_t kBlockHead = 20;

// The amplitudes are peak values; the records hold RMS values.
const float kSqrt2f = DoubleToFloatSafe(std::sqrt(2.0));

bool ReadFlag(const COPCUA_Node_Variable* v, bool& flag) {
    return v != nullptr && v->GetBool(flag);
}
bool FlagIsTrue(const COPCUA_Node_Variable* v) {
    bool flag = false;
    return ReadFlag(v, flag) && flag;
}
bool ReadDouble(const COPCUA_Node_Variable* v, double& out) {
    QString ignored;
    return v != nullptr && v->GetDouble(out, ignored);
}
bool HasValue(const COPCUA_Node_Variable* v) {
    return v != nullptr && v->HasValue();
}
bool AllHaveValues(const std::vector<COPCUA_Node_Variable*>& list) {
    // A null entry counts as a variable without a value, so a list tested here may hold only
    // required variables. An empty list passes.
    for (const COPCUA_Node_Variable* v : list)
        if (!HasValue(v))
            return false;
    return true;
}
// A block whose last read was not Good is used only when the unit ignores the quality.
bool QualityAccepted(const COPCUA_Unit* unit, const COPCUA_Node_Variable* v) {
    return v->Status == ua::status::Good || (unit && unit->Settings.IgnoreQuality != 0);
}
// The speed as read, or DBL_MAX when there is none or it does not read.
double SpeedOf(const COPCUA_Node_Variable* v) {
    double speed = DBL_MAX;
    // The reset covers a failed read that has already written to speed, so callers see either a
    // real speed or DBL_MAX.
    if (v && !ReadDouble(v, speed))
        speed = DBL_MAX;
    return speed;
}

int16_t SampleAt(const uint8_t* p, int i) {
    // Joins two little-endian bytes and reads them as signed: 0x18, 0xFC gives 0xFC18, which is
    // -1000.
    return int16_t(uint16_t(p[2 * i]) | uint16_t(p[2 * i + 1]) << 8);
}
float FloatAt(const uint8_t* p) {
    const uint32_t bits = ReadLe32(p);
    float f;
    // Copying the bits avoids a cast of the byte pointer, which would break the aliasing rules and
    // could read from an unaligned address.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// One channel of a sample block as values with their extremes and RMS.
struct Channel {
    std::vector<float> values;
    // The extremes start inverted so that the first sample replaces both. A channel without
    // samples keeps them as they are.
    float min = FLT_MAX;
    float max = -FLT_MAX;
    float rms = 0;
};
void ConvertBlock(const UaSampleBlock& block, Channel& out) {
    // The cast relies on ParseUaSampleBlock, which never gives a negative count.
    out.values.resize(size_t(block.count));
    float* values = out.values.data();
    for (int i = 0; i < block.count; ++i) {
        // The scale is a divisor: a raw 500 with a scale of 100 becomes 5.0.
        const float v = float(SampleAt(block.samples, i)) / block.scale;
        values[i] = v;
        out.min = std::min(out.min, v);
        out.max = std::max(out.max, v);
    }
    float rms = 0;
    // The range includes its last index, hence count - 1. When no RMS can be formed, out.rms keeps
    // its 0.
    if (RmsOfRange(values, block.count, 0, block.count - 1, rms))
        out.rms = rms;
}

// The binds of the decodings and of the current records fill only missing fields, but they walk
// the node tree, which a reconnect replaces only under the tree lock.
template <class Reader> bool BindUnderTreeLock(Reader& reader) {
    COPCUA_Unit* unit = reader.GetOpcUnit();
    if (!unit)
        return false;
    std::lock_guard tree(unit->TreeLock);
    // The error text of the binding is dropped; callers only learn that it failed and report code
    // 1.
    QString scratch;
    return reader.Bind(scratch);
}

FILETIME NowUtc() {
    // A reading carries the time of its decoding; no time stamp of a variable is used.
    return platform::TicksToFileTime(uint64_t(ua::DateTimeNow()));
}
// A header of the readers' own: all zero, the double after FFTWindow as given.
DynRecordHeader FreshHeader(double redVal) {
    DynRecordHeader h;
    h.RedVal = redVal;
    return h;
}
int32_t InstrumentOf(const COPCUA_Unit* unit) {
    return unit ? static_cast<const ODQ_Unit*>(unit)->InstrumentCode() : 0;
}

// The five order numbers of the cell's order range: 1 and 3 start at the half order.
void OrderNumbers(const CDataCell* cell, float numbers[5]) {
    // Range 1 gives 0.5, 1, 2, 3, 4 and range 0 gives 1, 2, 3, 4, 5. A missing cell counts as
    // range 0. The size is taken from half because numbers is only a pointer here.
    const int32_t range = cell ? cell->GetOrderSet() : 0;
    static const float half[5] = {0.5f, 1, 2, 3, 4};
    static const float whole[5] = {1, 2, 3, 4, 5};
    std::memcpy(numbers, range == 1 || range == 3 ? half : whole, sizeof half);
}

bool LocalSystemTime(const FILETIME& utc, SYSTEMTIME& local) {
    FILETIME lt{};
    return platform::FileTimeToLocalFileTime(utc, lt) && platform::FileTimeToSystemTime(lt, local);
}

// The head of a blob list of two parts, the 106-byte header and the items (core/BlobList.h):
// the items of a new reading are decoded behind it, so they are written once.
constexpr size_t kItemsAt = 4 + 4 + sizeof(DynRecordHeader) + 4;

// The new reading of a record reader: under the value lock, emptied, decoded, then the time,
// the value pair and the record blob of header and items.
template <typename DecodeFn>
bool FillReading(std::mutex& lock, QueuedValue& current, int32_t& lastResult, DecodeFn decode) {
    // The lock is held through the whole decoding, so whoever takes it sees either an empty
    // reading or a complete one. A failed decoding leaves the reading empty, not the previous one
    // in place.
    std::lock_guard guard(lock);
    current.Clear();
    // Swapping with a temporary frees the memory, which clearing a vector would not. It happens
    // before the new blob is built, so the old and the new block are not held together.
    std::vector<uint8_t>().swap(current.blob);
    // Only a starting value: a decoding that succeeds replaces the whole header.
    DynRecordHeader header = FreshHeader(-1.0);
    std::vector<uint8_t> blob;
    FILETIME time{};
    QueuedPoint pair;
    int code = 0;
    try {
        // Room for the head comes first. The item area starts behind it, so the decoders count
        // their offsets from 0 and work the same with a plain buffer.
        blob.resize(kItemsAt);
        code = decode(header, UaItemArea{blob, kItemsAt}, time, pair);
    } catch (const std::bad_alloc&) {
        // Without memory for the block the decoding cannot be kept.
        lastResult = 0;
        return false;
    }
    // The code is kept on failure too. Since 0 is also left behind when memory runs out or the
    // items are too large, the return value tells whether there is a reading.
    lastResult = code;
    if (code != 0)
        return false;
    // The size of the items is written as a 32-bit number, so larger items are refused before
    // anything is stored.
    const size_t itemBytes = blob.size() - kItemsAt;
    if (itemBytes > size_t(INT32_MAX))
        return false;
    // With the 106-byte header the layout is: part count 2 at 0, header size at 4, header at 8,
    // item size at 114, items at 118. The head is written last because the header and the item
    // size are known only after decoding.
    uint8_t* p = blob.data();
    WriteLe32(p, 2);
    WriteLe32(p + 4, uint32_t(sizeof header));
    std::memcpy(p + 8, &header, sizeof header);
    WriteLe32(p + 8 + sizeof header, uint32_t(itemBytes));
    current.time = platform::FileTimeToTicks(time);
    current.points.assign(1, pair);
    // The swap hands the block over without copying the samples.
    current.blob.swap(blob);
    return true;
}

// The current record's last step: the decoding into the caller's buffers and its local time.
template <typename DecodeFn>
int CurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items, SYSTEMTIME& localTime,
                  DecodeFn decode) {
    FILETIME time{};
    // The local time is written only for a decoding that succeeded; on any other code the caller's
    // value stays.
    const int code = decode(header, items, time);
    if (code == 0)
        LocalSystemTime(time, localTime);
    return code;
}

// The five components of one channel into the items: amplitude (÷ √2) and phase at the given
// float offsets of each item; false when one does not read as a number.
bool ReadComponents(COPCUA_Node_Variable* const peaks[5], COPCUA_Node_Variable* const phases[5],
                    uint8_t* items, size_t itemSize, size_t ampAt, size_t phaseAt, float amplitudes[5],
                    bool& allZero) {
    // Starts as true and is cleared by the first component that is not zero. On a false return the
    // items are partly filled and the remaining amplitudes unset, so the caller must drop both.
    allZero = true;
    for (int k = 0; k < 5; ++k) {
        float amplitude = 0, phase = 0;
        if (!peaks[k] || !phases[k] || !peaks[k]->GetFloat(amplitude) || !phases[k]->GetFloat(phase))
            return false;
        // Tested on the values as read, before scaling; a phase other than zero is enough to count
        // as data.
        if (amplitude != 0 || phase != 0)
            allZero = false;
        // A peak value of 14.14 is stored as about 10. The phase is stored as read.
        amplitude /= kSqrt2f;
        amplitudes[k] = amplitude;
        // The channels of a filtered orbit share items and differ only in their offsets: with
        // 37-byte items and the phase at 8, the phase for k = 2 goes to byte 82.
        uint8_t* item = items + size_t(k) * itemSize;
        std::memcpy(item + ampAt, &amplitude, sizeof amplitude);
        std::memcpy(item + phaseAt, &phase, sizeof phase);
    }
    return true;
}
double Overall(const float amplitudes[5]) {
    // The root of the sum of squares: amplitudes 3, 4, 0, 0, 0 give 5. These are RMS values
    // already, so there is no division by the count.
    double sum = 0;
    for (int k = 0; k < 5; ++k)
        sum += double(amplitudes[k]) * double(amplitudes[k]);
    return std::sqrt(sum);
}
float Largest(const float amplitudes[5]) {
    // Starting at the lowest float lets negative amplitudes count as well.
    float max = -FLT_MAX;
    for (int k = 0; k < 5; ++k)
        max = std::max(max, amplitudes[k]);
    return max;
}

} // namespace

bool ParseUaSampleBlock(const COPCUA_Node_Variable* variable, UaSampleBlock& block) {
    // Emptied first, so a refused variable leaves no old samples pointer behind.
    block = UaSampleBlock{};
    if (!variable)
        return false;
    const ua::Variant& value = variable->Value;
    // Only a single byte string is taken; arrays and other types are refused.
    if (value.type != ua::Type::ByteString || value.isArray || value.values.size() != 1)
        return false;
    const QByteArray* bytes = std::get_if<QByteArray>(&value.values.front());
    if (!bytes || bytes->isNull() || size_t(bytes->size()) < kBlockHead)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes->constData());
    block.frequencyHz = FloatAt(p);
    const int16_t count = SampleAt(p + 8, 0);
    block.scale = FloatAt(p + 12);
    // The rate in Hz becomes milliseconds per sample: 2560 Hz gives 0.390625 ms.
    block.stepMs = 1000.0f / block.frequencyHz;
    // Counts the samples that really follow the head; an odd last byte is ignored. With 2068 bytes
    // there are 1024, so a stated count of 2048 is cut to 1024 and the loops stay inside the data.
    // A negative count becomes 0.
    const int whole = int((size_t(bytes->size()) - kBlockHead) / 2);
    block.count = count < 0 ? 0 : std::min<int>(count, whole);
    // Points into the variable's own bytes, without a copy: the block may be used only while the
    // variable keeps this value.
    block.samples = p + kBlockHead;
    return true;
}

// Picks the reader by the cell's data type. The caller receives an object made with new, or null
// without a cell or for a type that has no reader here, so the result must be tested.
COPCUA_DC_Record* MakeWaveOpcUaReader(COPCUA_Unit* unit, CDataCell* cell) {
    if (!cell)
        return nullptr;
    switch (cell->GetDataType()) {
    case 9:
        return new COPCUA_DC_Time(unit, cell);
    case 12:
        return new COPCUA_DC_Orbit(unit, cell);
    case 13:
        return new COPCUA_DC_Order(unit, cell);
    case 27:
        return new COPCUA_DC_FO(unit, cell);
    default:
        return nullptr;
    }
}

// --- time waveform ---
COPCUA_DC_Time::COPCUA_DC_Time(COPCUA_Unit* unit, CDataCell* cell)
    : COPCUA_DC_Record(unit), ODQ_Cell_TimeType(unit, cell) {}

// The entry marked false is the speed, which the decoding accepts as null and then reports as
// DBL_MAX.
bool COPCUA_DC_Time::Bind(QString& error) {
    return BindLines(m_pDataCell,
                     {{&m_pChannelOk, kChannelOk}, {&m_pBlock, kBlock}, {&m_pSpeed, kSpeed, false}}, error);
}

void COPCUA_DC_Time::CollectVariables(std::vector<COPCUA_Node_Variable*>& list) {
    list.push_back(m_pChannelOk);
    list.push_back(m_pBlock);
    list.push_back(m_pSpeed); // an empty entry when there is none
}

// Clears the caller's buffer first, so a decoding that fails early leaves no items of an earlier
// call.
int COPCUA_DC_Time::Decode(DynRecordHeader& header, std::vector<uint8_t>& items, FILETIME& time,
                           double& rms) {
    items.clear();
    return DecodeInto(header, UaItemArea{items}, time, rms);
}

int COPCUA_DC_Time::DecodeInto(DynRecordHeader& header, UaItemArea items, FILETIME& time, double& rms) {
    // The pointer test must come first, because QualityAccepted reads the variable's status
    // without checking it.
    if (!m_pBlock || !QualityAccepted(m_pOpcUnit, m_pBlock))
        return 3;
    UaSampleBlock block;
    if (!ParseUaSampleBlock(m_pBlock, block))
        return 3;
    const double speed = SpeedOf(m_pSpeed);
    time = NowUtc();
    // One pass from the raw numbers into the items, with the extremes and the sum of squares
    // taken as RmsOfRange takes it (in single precision, in sample order).
    items.resize(size_t(block.count) * sizeof(DynSample));
    // Taken after the resize, which may move the buffer.
    uint8_t* out = items.data();
    float min = FLT_MAX, max = -FLT_MAX, sum = 0;
    for (int i = 0; i < block.count; ++i) {
        const float v = float(SampleAt(block.samples, i)) / block.scale;
        // Copied bytewise because the items may start at an unaligned address: behind the head of
        // a blob the first one is at byte 118.
        std::memcpy(out, &v, sizeof v);
        out[4] = 0;
        out += sizeof(DynSample);
        min = std::min(min, v);
        max = std::max(max, v);
        sum += v * v;
    }
    // Samples 3 and 4 give the root of 25 / 2, about 3.54. The test avoids 0 / 0 for an empty
    // block, which still decodes with code 0, no items and the extremes at their starting values.
    rms = block.count > 0 ? double(std::sqrt(sum / float(block.count))) : 0.0;
    header = FreshHeader(0.0);
    header.ItemCount = block.count;
    header.Min1 = min;
    header.Max1 = max;
    header.DataStep = block.stepMs;
    header.Speed = speed;
    header.Instrument = InstrumentOf(m_pOpcUnit);
    return 0;
}

bool COPCUA_DC_Time::DecodeLatest() {
    return FillReading(m_ValueLock, m_Current, m_LastResult,
                       [this](auto& h, UaItemArea items, auto& t, QueuedPoint& p) {
                           double rms = 0;
                           const int code = DecodeInto(h, items, t, rms);
                           // Set whatever the code is; FillReading uses the pair only when the
                           // code is 0.
                           p = {rms, 0.0};
                           return code;
                       });
}

int COPCUA_DC_Time::GetCurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items,
                                     SYSTEMTIME& localTime) {
    if (!BindUnderTreeLock(*this))
        return 1;
    // The checks run in the order of the codes: binding, channel flag, block.
    bool flag = false;
    if (!HasValue(m_pChannelOk) || !ReadFlag(m_pChannelOk, flag))
        return 2;
    if (!HasValue(m_pBlock))
        return 3;
    return CurrentRecord(header, items, localTime, [this](auto& h, auto& i, auto& t) {
        double rms = 0;
        return Decode(h, i, t, rms);
    });
}

// --- orbit ---
COPCUA_DC_Orbit::COPCUA_DC_Orbit(COPCUA_Unit* unit, CDataCell* cell)
    : COPCUA_DC_Record(unit), ODQ_Cell_Orbit(unit, cell) {}

// The second channel flag and the speed may be missing; both blocks and the first flag are
// required.
bool COPCUA_DC_Orbit::Bind(QString& error) {
    return BindLines(m_pDataCell,
                     {{&m_pChannelOk1, kChannelOk},
                      {&m_pChannelOk2, kChannelOk2, false},
                      {&m_pBlock1, kBlock1},
                      {&m_pBlock2, kBlock2},
                      {&m_pSpeed, kSpeed, false}},
                     error);
}

void COPCUA_DC_Orbit::CollectVariables(std::vector<COPCUA_Node_Variable*>& list) {
    list.push_back(m_pChannelOk1);
    // A missing second flag is left out of the list, whereas a missing speed is passed on as null,
    // so users of the list must expect null entries.
    if (m_pChannelOk2)
        list.push_back(m_pChannelOk2);
    list.push_back(m_pBlock1);
    list.push_back(m_pBlock2);
    list.push_back(m_pSpeed); // an empty entry when there is none
}

int COPCUA_DC_Orbit::Decode(DynRecordHeader& header, std::vector<uint8_t>& items, FILETIME& time,
                            double& rms1, double& rms2) {
    items.clear();
    return DecodeInto(header, UaItemArea{items}, time, rms1, rms2);
}

int COPCUA_DC_Orbit::DecodeInto(DynRecordHeader& header, UaItemArea items, FILETIME& time, double& rms1,
                                double& rms2) {
    // Block presence and quality are tested before the flags, so a bad block gives 3 even when a
    // channel flag is false too.
    if (!m_pBlock1 || !m_pBlock2)
        return 3;
    if (!QualityAccepted(m_pOpcUnit, m_pBlock1) || !QualityAccepted(m_pOpcUnit, m_pBlock2))
        return 3;
    // A second flag that is not bound is no obstacle, but one that is bound must be true.
    if (!FlagIsTrue(m_pChannelOk1) || (m_pChannelOk2 && !FlagIsTrue(m_pChannelOk2)))
        return 2;
    time = NowUtc();
    UaSampleBlock b1, b2;
    // Sample i of one block is paired with sample i of the other, so both need the same count and
    // step: 1024 against 1000 samples gives 3. The exact comparison of floats works because equal
    // rates pass through the same division.
    if (!ParseUaSampleBlock(m_pBlock1, b1) || !ParseUaSampleBlock(m_pBlock2, b2) || b1.count != b2.count ||
        b1.stepMs != b2.stepMs)
        return 3;
    const double speed = SpeedOf(m_pSpeed);
    Channel x, y;
    ConvertBlock(b1, x);
    ConvertBlock(b2, y);
    rms1 = x.rms;
    rms2 = y.rms;
    items.resize(size_t(b1.count) * sizeof(OrbitSample));
    for (int i = 0; i < b1.count; ++i) {
        // One item holds the values of both channels at the same instant; its third field is 0.
        const OrbitSample s{x.values[size_t(i)], y.values[size_t(i)], 0};
        std::memcpy(items.data() + size_t(i) * sizeof s, &s, sizeof s);
    }
    header = FreshHeader(-1.0);
    header.ItemCount = b1.count;
    header.Min1 = x.min;
    header.Min2 = y.min;
    header.Max1 = x.max;
    header.Max2 = y.max;
    header.DataStep = b1.stepMs;
    header.Speed = speed;
    header.Instrument = InstrumentOf(m_pOpcUnit);
    return 0;
}

bool COPCUA_DC_Orbit::DecodeLatest() {
    return FillReading(m_ValueLock, m_Current, m_LastResult,
                       [this](auto& h, UaItemArea items, auto& t, QueuedPoint& p) {
                           // The pair of the reading is the RMS of the first and of the second
                           // channel.
                           return DecodeInto(h, items, t, p.x, p.y);
                       });
}

int COPCUA_DC_Orbit::GetCurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items,
                                      SYSTEMTIME& localTime) {
    if (!BindUnderTreeLock(*this))
        return 1;
    bool flag = false;
    // Here the flags only have to be readable. Whether they are true is tested later by
    // DecodeInto, which also answers 2.
    if (!HasValue(m_pChannelOk1) || !ReadFlag(m_pChannelOk1, flag))
        return 2;
    if (m_pChannelOk2 && (!HasValue(m_pChannelOk2) || !ReadFlag(m_pChannelOk2, flag)))
        return 2;
    if (!HasValue(m_pBlock1) || !HasValue(m_pBlock2))
        return 3;
    return CurrentRecord(header, items, localTime, [this](auto& h, auto& i, auto& t) {
        double r1 = 0, r2 = 0;
        return Decode(h, i, t, r1, r2);
    });
}

// --- order analysis ---
COPCUA_DC_Order::COPCUA_DC_Order(COPCUA_Unit* unit, CDataCell* cell)
    : COPCUA_DC_Record(unit), ODQ_Cell_Order(unit, cell) {}

// Amplitude k, counted from 0, is line kPeak1 + 2k and its phase the line after it: k = 2 uses 7
// and 8. Unlike in the time and orbit readers, the speed is required.
bool COPCUA_DC_Order::Bind(QString& error) {
    return BindLines(m_pDataCell,
                     {{&m_pChannelOk, kChannelOk},
                      {&m_pSpeed, kSpeed},
                      {&m_pPeak[0], kPeak1},
                      {&m_pPhase[0], kPeak1 + 1},
                      {&m_pPeak[1], kPeak1 + 2},
                      {&m_pPhase[1], kPeak1 + 3},
                      {&m_pPeak[2], kPeak1 + 4},
                      {&m_pPhase[2], kPeak1 + 5},
                      {&m_pPeak[3], kPeak1 + 6},
                      {&m_pPhase[3], kPeak1 + 7},
                      {&m_pPeak[4], kPeak1 + 8},
                      {&m_pPhase[4], kPeak1 + 9},
                      {&m_pOrderValid, kOrderValid}},
                     error);
}

// Every variable here is required: DecodeInto and GetCurrentRecord test this list with
// AllHaveValues, so an optional one must not be added to it.
void COPCUA_DC_Order::CollectVariables(std::vector<COPCUA_Node_Variable*>& list) {
    list.push_back(m_pChannelOk);
    list.push_back(m_pSpeed);
    for (int k = 0; k < 5; ++k) {
        list.push_back(m_pPeak[k]);
        list.push_back(m_pPhase[k]);
    }
    list.push_back(m_pOrderValid);
}

int COPCUA_DC_Order::Decode(DynRecordHeader& header, std::vector<uint8_t>& items, FILETIME& time,
                            double& overall) {
    items.clear();
    return DecodeInto(header, UaItemArea{items}, time, overall);
}

int COPCUA_DC_Order::DecodeInto(DynRecordHeader& header, UaItemArea items, FILETIME& time, double& overall) {
    // The cell is tested before the binding, so a wrong kind of cell gives 4 whatever the state of
    // the tree.
    if (!m_pDataCell || !m_pDataCell->IsOrderType())
        return 4;
    // DecodeLatest arrives here with the value lock held, so the order is value lock, then tree
    // lock. Code that takes both the other way round could deadlock.
    if (!BindUnderTreeLock(*this))
        return 1;
    std::vector<COPCUA_Node_Variable*> list;
    CollectVariables(list);
    if (!AllHaveValues(list))
        return 3;
    double speed = 0;
    if (!FlagIsTrue(m_pChannelOk) || !ReadDouble(m_pSpeed, speed))
        return 2;
    float numbers[5];
    OrderNumbers(m_pDataCell, numbers);
    // Filled with zeros, so fields that are not set below stay 0.
    items.assign(5 * sizeof(OrderLineSample), 0);
    for (int k = 0; k < 5; ++k)
        std::memcpy(items.data() + k * sizeof(OrderLineSample) + offsetof(OrderLineSample, order),
                    &numbers[k], sizeof(float));
    float amplitudes[5];
    bool allZero = true;
    if (!ReadComponents(m_pPeak, m_pPhase, items.data(), sizeof(OrderLineSample),
                        offsetof(OrderLineSample, amplitude), offsetof(OrderLineSample, phase), amplitudes,
                        allZero)) {
        // Components read before the failure are already in the items, so they are dropped.
        items.clear();
        return 3;
    }
    time = NowUtc();
    overall = Overall(amplitudes);
    // Ten exact zeros count as no measurement and give 3, although every variable was read.
    if (allZero) {
        items.clear();
        return 3;
    }
    header = FreshHeader(-1.0);
    header.ItemCount = 5;
    // Only the maximum is set; the minimum and the data step keep the zeros of the fresh header.
    header.Max1 = Largest(amplitudes);
    header.Speed = speed;
    header.Instrument = InstrumentOf(m_pOpcUnit);
    return 0;
}

bool COPCUA_DC_Order::DecodeLatest() {
    return FillReading(m_ValueLock, m_Current, m_LastResult,
                       [this](auto& h, UaItemArea items, auto& t, QueuedPoint& p) {
                           double overall = 0;
                           const int code = DecodeInto(h, items, t, overall);
                           p = {overall, 0.0};
                           return code;
                       });
}

int COPCUA_DC_Order::GetCurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items,
                                      SYSTEMTIME& localTime) {
    if (!BindUnderTreeLock(*this))
        return 1;
    bool flag = false;
    // Tested before the whole list, so a flag without a value gives 2 here, while DecodeInto alone
    // would answer 3.
    if (!HasValue(m_pChannelOk) || !ReadFlag(m_pChannelOk, flag))
        return 2;
    std::vector<COPCUA_Node_Variable*> list;
    CollectVariables(list);
    if (!AllHaveValues(list))
        return 3;
    return CurrentRecord(header, items, localTime, [this](auto& h, auto& i, auto& t) {
        double overall = 0;
        return Decode(h, i, t, overall);
    });
}

// --- filtered orbit ---
namespace {
// Offsets in a 37-byte item of a filtered orbit.
constexpr size_t kFoItem = 37;
// Bytes 16 to 31 and byte 36 have no offset here and stay zero.
constexpr size_t kFoAmp1 = 0, kFoAmp2 = 4, kFoPhase1 = 8, kFoPhase2 = 12, kFoOrder = 32;
} // namespace

COPCUA_DC_FO::COPCUA_DC_FO(COPCUA_Unit* unit, CDataCell* cell)
    : COPCUA_DC_Record(unit), ODQ_Cell_FO(unit, cell) {}

// All 25 lines are required. The second channel repeats the scheme of the first from kPeak2 on, so
// its last pair is 27 and 28.
bool COPCUA_DC_FO::Bind(QString& error) {
    return BindLines(m_pDataCell,
                     {{&m_pSpeed, kSpeed},
                      {&m_pChannelOk1, kChannelOk},
                      {&m_pPeak1[0], kPeak1},
                      {&m_pPhase1[0], kPeak1 + 1},
                      {&m_pPeak1[1], kPeak1 + 2},
                      {&m_pPhase1[1], kPeak1 + 3},
                      {&m_pPeak1[2], kPeak1 + 4},
                      {&m_pPhase1[2], kPeak1 + 5},
                      {&m_pPeak1[3], kPeak1 + 6},
                      {&m_pPhase1[3], kPeak1 + 7},
                      {&m_pPeak1[4], kPeak1 + 8},
                      {&m_pPhase1[4], kPeak1 + 9},
                      {&m_pOrderValid1, kOrderValid},
                      {&m_pChannelOk2, kChannelOk2},
                      {&m_pPeak2[0], kPeak2},
                      {&m_pPhase2[0], kPeak2 + 1},
                      {&m_pPeak2[1], kPeak2 + 2},
                      {&m_pPhase2[1], kPeak2 + 3},
                      {&m_pPeak2[2], kPeak2 + 4},
                      {&m_pPhase2[2], kPeak2 + 5},
                      {&m_pPeak2[3], kPeak2 + 6},
                      {&m_pPhase2[3], kPeak2 + 7},
                      {&m_pPeak2[4], kPeak2 + 8},
                      {&m_pPhase2[4], kPeak2 + 9},
                      {&m_pOrderValid2, kOrderValid2}},
                     error);
}

// Holds the same 25 variables that Bind fills; a null or valueless entry makes the decoding answer
// 3.
void COPCUA_DC_FO::CollectVariables(std::vector<COPCUA_Node_Variable*>& list) {
    list.push_back(m_pSpeed);
    list.push_back(m_pChannelOk1);
    for (int k = 0; k < 5; ++k) {
        list.push_back(m_pPeak1[k]);
        list.push_back(m_pPhase1[k]);
    }
    list.push_back(m_pOrderValid1);
    list.push_back(m_pChannelOk2);
    for (int k = 0; k < 5; ++k) {
        list.push_back(m_pPeak2[k]);
        list.push_back(m_pPhase2[k]);
    }
    list.push_back(m_pOrderValid2);
}

int COPCUA_DC_FO::Decode(DynRecordHeader& header, std::vector<uint8_t>& items, FILETIME& time,
                         double& overall1, double& overall2) {
    items.clear();
    return DecodeInto(header, UaItemArea{items}, time, overall1, overall2);
}

int COPCUA_DC_FO::DecodeInto(DynRecordHeader& header, UaItemArea items, FILETIME& time, double& overall1,
                             double& overall2) {
    if (!m_pDataCell || !m_pDataCell->IsFilteredOrbit())
        return 4;
    if (!BindUnderTreeLock(*this))
        return 1;
    std::vector<COPCUA_Node_Variable*> list;
    CollectVariables(list);
    if (!AllHaveValues(list))
        return 3;
    // From here both channels must agree: one channel that is not OK gives 2, and one order flag
    // that is not true gives 3.
    if (!FlagIsTrue(m_pChannelOk1) || !FlagIsTrue(m_pChannelOk2))
        return 2;
    if (!FlagIsTrue(m_pOrderValid1) || !FlagIsTrue(m_pOrderValid2))
        return 3;
    double speed = 0;
    if (!ReadDouble(m_pSpeed, speed))
        return 3;
    time = NowUtc();
    float numbers[5];
    OrderNumbers(m_pDataCell, numbers);
    // Five items of 37 bytes, 185 in all; both channels then write into the same items.
    items.assign(5 * kFoItem, 0);
    for (int k = 0; k < 5; ++k)
        std::memcpy(items.data() + k * kFoItem + kFoOrder, &numbers[k], sizeof(float));
    float amp1[5], amp2[5];
    bool zero1 = true, zero2 = true;
    // The second channel is read only when the first one succeeded, and each needs at least one
    // component other than zero. Past this test both amplitude arrays are completely filled.
    if (!ReadComponents(m_pPeak1, m_pPhase1, items.data(), kFoItem, kFoAmp1, kFoPhase1, amp1, zero1) ||
        !ReadComponents(m_pPeak2, m_pPhase2, items.data(), kFoItem, kFoAmp2, kFoPhase2, amp2, zero2) ||
        zero1 || zero2) {
        items.clear();
        return 3;
    }
    // The pair the saving rules compare is the second channel's overall value.
    overall1 = Overall(amp2);
    // The second value of the pair is unused and stays 0; the first channel enters the header only
    // through its maximum.
    overall2 = 0;
    header = FreshHeader(-1.0);
    header.ItemCount = 5;
    header.Max1 = Largest(amp1);
    header.Max2 = Largest(amp2);
    header.Speed = speed;
    header.Instrument = InstrumentOf(m_pOpcUnit);
    return 0;
}

bool COPCUA_DC_FO::DecodeLatest() {
    return FillReading(m_ValueLock, m_Current, m_LastResult,
                       [this](auto& h, UaItemArea items, auto& t, QueuedPoint& p) {
                           return DecodeInto(h, items, t, p.x, p.y);
                       });
}

int COPCUA_DC_FO::GetCurrentRecord(DynRecordHeader& header, std::vector<uint8_t>& items,
                                   SYSTEMTIME& localTime) {
    if (!BindUnderTreeLock(*this))
        return 1;
    std::vector<COPCUA_Node_Variable*> list;
    CollectVariables(list);
    // The list comes first here, so a flag without a value gives 3; only a flag that has a value
    // but does not read as one gives 2.
    if (!AllHaveValues(list))
        return 3;
    bool flag = false;
    if (!HasValue(m_pChannelOk1) || !ReadFlag(m_pChannelOk1, flag) || !HasValue(m_pChannelOk2) ||
        !ReadFlag(m_pChannelOk2, flag))
        return 2;
    return CurrentRecord(header, items, localTime, [this](auto& h, auto& i, auto& t) {
        double o1 = 0, o2 = 0;
        return Decode(h, i, t, o1, o2);
    });
}
