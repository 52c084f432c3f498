#include "online/t516/T500Meas.h"

#include "core/NumericUtils.h"
#include "platform/CodePage.h"

#include <QtEndian>

#include <cfloat>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t kStatusOffset = 61;

template <typename T> T ReadAt(const uint8_t* p, size_t offset) {
    return qFromLittleEndian<T>(p + offset);
}

template <typename T> std::vector<T> ReadArray(const uint8_t* p, size_t offset, size_t count) {
    std::vector<T> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = qFromLittleEndian<T>(p + offset + i * sizeof(T));
    return values;
}

// Four consecutive arrays of count f32, in the order first, fourth, second, third; with two
// words only the first and the fourth.
void ReadFloatQuad(const uint8_t* p, size_t count, int words, std::vector<float>& first,
                   std::vector<float>& second, std::vector<float>& third, std::vector<float>& fourth) {
    first = ReadArray<float>(p, 0, count);
    fourth = ReadArray<float>(p, 4 * count, count);
    if (words == 4) {
        second = ReadArray<float>(p, 8 * count, count);
        third = ReadArray<float>(p, 12 * count, count);
    }
}

} // namespace

T500ValueHeader DefaultT500ValueHeader() {
    T500ValueHeader header{};
    qToLittleEndian<int32_t>(1, header.data() + 127);
    qToLittleEndian<uint32_t>(0x2000, header.data() + kStatusOffset);
    return header;
}

IT500Meas::IT500Meas(const k220::MeasSetup& setup) : m_header(DefaultT500ValueHeader()) {
    k220::CopyMeasSetup(m_setup, setup);
}

IT500Meas::~IT500Meas() {
    std::lock_guard lock(m_lock);
    k220::FreeMeasSetup(m_setup);
}

bool IT500Meas::GetSetupBlob(QByteArray& blob) {
    std::lock_guard lock(m_lock);
    blob.clear();
    const uint64_t size = k220::MeasSetupSize(m_setup);
    if (size == 0 || size > UINT32_MAX)
        return false;
    QByteArray buffer(qsizetype(size), '\0');
    k220::StreamMem stream;
    if (!stream.Attach(buffer.data(), uint32_t(size)) || !k220::WriteMeasSetup(m_setup, stream))
        return false;
    buffer.truncate(qsizetype(stream.Tell()));
    blob = std::move(buffer);
    return true;
}

bool IT500Meas::GetValueBlob(QByteArray& blob) {
    std::lock_guard lock(m_lock);
    blob.clear();
    if (m_hasValue == 0)
        return false;
    QByteArray out(qsizetype(4 + kT500ValueHeaderSize + 4) + m_dataSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    qToLittleEndian<int32_t>(int32_t(kT500ValueHeaderSize), p);
    std::memcpy(p + 4, m_header.data(), kT500ValueHeaderSize);
    qToLittleEndian<int32_t>(m_dataSize, p + 4 + kT500ValueHeaderSize);
    if (m_dataSize > 0)
        std::memcpy(p + 8 + kT500ValueHeaderSize, m_data.data(), size_t(m_dataSize));
    blob = std::move(out);
    return true;
}

bool IT500Meas::GetNamedValueBlob(QByteArray& blob) {
    std::lock_guard lock(m_lock);
    blob.clear();
    const QByteArray name = GetName();
    QByteArray value;
    if (name.size() >= qsizetype(kT500NameFieldSize) || !GetValueBlob(value))
        return false;
    QByteArray out(kT500NameFieldSize, '\0');
    std::memcpy(out.data(), name.constData(), size_t(name.size()));
    out += value;
    blob = std::move(out);
    return true;
}

bool IT500Meas::SetValueBlob(QByteArrayView block) {
    std::lock_guard lock(m_lock);
    m_hasValue = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(block.data());
    const int64_t length = block.size();
    if (length < 4)
        return false;
    const int32_t headerLength = ReadAt<int32_t>(p, 0);
    int64_t offset = 4;
    if (headerLength > 0) {
        if (headerLength > int32_t(kT500ValueHeaderSize) || offset + headerLength > length)
            return false;
        offset += headerLength;
    }
    if (offset + 4 > length)
        return false;
    const int32_t dataSize = ReadAt<int32_t>(p, size_t(offset));
    const int64_t dataOffset = offset + 4;
    if (dataSize < 0 || dataOffset + dataSize > length)
        return false;
    if (headerLength > 0)
        std::memcpy(m_header.data(), p + 4, size_t(headerLength));
    m_data.assign(p + dataOffset, p + dataOffset + dataSize);
    m_dataSize = dataSize;
    m_hasValue = 1;
    return true;
}

QByteArray IT500Meas::GetName() {
    std::lock_guard lock(m_lock);
    return QByteArray(m_setup.name, qsizetype(strnlen(m_setup.name, sizeof m_setup.name)));
}

bool IT500Meas::HasValue() {
    std::lock_guard lock(m_lock);
    return m_hasValue != 0;
}

int32_t IT500Meas::GetDataSize() {
    std::lock_guard lock(m_lock);
    return m_dataSize;
}

QByteArray IT500Meas::GetData() {
    std::lock_guard lock(m_lock);
    return QByteArray(reinterpret_cast<const char*>(m_data.data()), m_dataSize);
}

T500ValueHeader IT500Meas::GetHeader() {
    std::lock_guard lock(m_lock);
    return m_header;
}

k220::MeasSetup IT500Meas::GetSetup() {
    std::lock_guard lock(m_lock);
    k220::MeasSetup copy;
    k220::CopyMeasSetup(copy, m_setup);
    return copy;
}

FILETIME IT500Meas::GetMeasTime() const {
    FILETIME ft;
    ft.dwLowDateTime = ReadAt<uint32_t>(m_header.data(), 12);
    ft.dwHighDateTime = ReadAt<uint32_t>(m_header.data(), 16);
    return ft;
}

FILETIME IT500Meas::GetUtcMeasTime() const {
    const int64_t bias = ReadAt<int32_t>(m_header.data(), 95);
    return platform::TicksToFileTime(platform::FileTimeToTicks(GetMeasTime()) + uint64_t(bias * 600000000LL));
}

bool IT500Meas::IsTimeInvalid() const {
    SYSTEMTIME st;
    if (!platform::FileTimeToSystemTime(GetMeasTime(), st))
        return true;
    return st.wYear < 2000 || st.wYear > 2100;
}

double IT500Meas::GetSpeedHz() const {
    const double speed = ReadAt<double>(m_header.data(), 41);
    const int32_t unit = ReadAt<int32_t>(m_header.data(), 49);
    double hz = DBL_MAX;
    if (unit == 13)
        hz = speed;
    else if (unit == 14)
        hz = speed / 60.0;
    return hz == 0.0 ? DBL_MAX : hz;
}

uint32_t IT500Meas::GetCountMax() const {
    const uint32_t a = m_header[24];
    const uint32_t b = ReadAt<uint32_t>(m_header.data(), 87);
    return a > b ? a : b;
}

float IT500Meas::GetAux1() const {
    return ReadAt<float>(m_header.data(), 65);
}

float IT500Meas::GetAux2() const {
    return ReadAt<float>(m_header.data(), 69);
}

uint32_t IT500Meas::GetStatus() const {
    return ReadAt<uint32_t>(m_header.data(), kStatusOffset);
}

int32_t IT500Meas::GetElementCount() const {
    return ReadAt<int32_t>(m_header.data(), 53);
}

bool IT500Meas::GetSetupUnit(k220::PhysicalUnit& unit) const {
    return k220::GetSetupUnit(m_setup.body.measurement.params, unit);
}

QString CT500ClientMeas::GetNameW() {
    QString text;
    platform::DecodeCodePage(CP_ACP, GetName(), text);
    return text;
}

// The decoders: each takes the lock, reads N and the size, and copies out.
#define T500_DECODE_BEGIN                                                                                    \
    std::lock_guard lock(m_lock);                                                                            \
    const uint8_t* p = m_data.data();                                                                        \
    const int64_t size = m_dataSize;                                                                         \
    const int64_t count = GetElementCount();                                                                 \
    (void)p;                                                                                                 \
    (void)count;

bool CT500ClientMeas::GetScalar(double& value) {
    T500_DECODE_BEGIN
    if (size == 8)
        value = ReadAt<double>(p, 0);
    else if (size == 4)
        value = WidenFloatLimits(ReadAt<float>(p, 0));
    else if (size == 1)
        value = p[0];
    else
        return false;
    return true;
}

bool CT500ClientMeas::GetValuePair(bool f32Form, double& first, double& second) {
    T500_DECODE_BEGIN
    if (f32Form) {
        if (size == 8) {
            first = WidenFloatLimits(ReadAt<float>(p, 0));
            second = WidenFloatLimits(ReadAt<float>(p, 4));
            return true;
        }
        if (size == 4) {
            first = WidenFloatLimits(ReadAt<float>(p, 0));
            second = DBL_MAX;
            return true;
        }
        return false;
    }
    if (size == 16) {
        first = ReadAt<double>(p, 0);
        second = ReadAt<double>(p, 8);
        return true;
    }
    if (size == 8) {
        first = ReadAt<double>(p, 0);
        second = DBL_MAX;
    }
    return false;
}

bool CT500ClientMeas::GetThreeFloats(float& a, float& b, float& c) {
    T500_DECODE_BEGIN
    if (size != 12)
        return false;
    a = ReadAt<float>(p, 0);
    b = ReadAt<float>(p, 4);
    c = ReadAt<float>(p, 8);
    return true;
}

bool CT500ClientMeas::GetThreeFloatArrays(std::vector<float>& a, std::vector<float>& b, std::vector<float>& c,
                                          int32_t& n) {
    T500_DECODE_BEGIN
    if (count <= 2 || size != 12 * count)
        return false;
    a = ReadArray<float>(p, 0, size_t(count));
    b = ReadArray<float>(p, size_t(4 * count), size_t(count));
    c = ReadArray<float>(p, size_t(8 * count), size_t(count));
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetWidenedPair(double& first, double& second) {
    T500_DECODE_BEGIN
    if (size == 8) {
        first = WidenFloatLimits(ReadAt<float>(p, 0));
        second = WidenFloatLimits(ReadAt<float>(p, 4));
    } else if (size == 16) {
        first = ReadAt<double>(p, 0);
        second = ReadAt<double>(p, 8);
    } else {
        return false;
    }
    return true;
}

bool CT500ClientMeas::GetFloatsAndBytes(std::vector<float>& values, std::vector<uint8_t>& bytes, int32_t& n) {
    T500_DECODE_BEGIN
    if (count <= 1 || size != 5 * count)
        return false;
    values = ReadArray<float>(p, 0, size_t(count));
    bytes.assign(p + 4 * count, p + 5 * count);
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetByteDoublePairs(std::vector<double>& values, std::vector<uint8_t>& bytes,
                                         int32_t& n) {
    T500_DECODE_BEGIN
    if (count <= 1 || size != 9 * count)
        return false;
    values.resize(size_t(count));
    bytes.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        bytes[size_t(i)] = p[9 * i];
        values[size_t(i)] = ReadAt<double>(p, size_t(9 * i + 1));
    }
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetFloatChannels(std::vector<float>& first, std::vector<float>& second,
                                       std::vector<float>& third, std::vector<float>& fourth, int32_t& n,
                                       uint64_t& aux) {
    T500_DECODE_BEGIN
    if (size == 0)
        return false;
    n = int32_t(count);
    aux = ReadAt<uint64_t>(m_header.data(), 73);
    if (count <= 0)
        return true;
    const size_t c = size_t(count);
    if (size == 4 * count)
        first = ReadArray<float>(p, 0, c);
    else if (size == 8 * count || size == 12 * count)
        ReadFloatQuad(p, c, 2, first, second, third, fourth);
    else if (size == 16 * count)
        ReadFloatQuad(p, c, 4, first, second, third, fourth);
    return true;
}

bool CT500ClientMeas::GetTwoFloatsAndArray(float& a, float& b, std::vector<float>& values, int32_t& n) {
    T500_DECODE_BEGIN
    if (count < 0 || size != 4 * (count + 3))
        return false;
    a = ReadAt<float>(p, 0);
    b = ReadAt<float>(p, 4);
    values = ReadArray<float>(p, 12, size_t(count));
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetDoubleArray(std::vector<double>& values, int32_t& n, int32_t& complexFlag) {
    T500_DECODE_BEGIN
    if (count <= 0)
        return false;
    if (size >= 16 * count) {
        values = ReadArray<double>(p, 0, size_t(2 * count));
        complexFlag = 1;
    } else if (size == 8 * count) {
        values = ReadArray<double>(p, 0, size_t(count));
        complexFlag = 0;
    } else {
        return false;
    }
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetTwoFloatArraysAndBytes(std::vector<float>& a, std::vector<float>& b,
                                                std::vector<uint8_t>& bytes, int32_t& n) {
    T500_DECODE_BEGIN
    if (count <= 0 || size != 9 * count)
        return false;
    const size_t c = size_t(count);
    a = ReadArray<float>(p, 0, c);
    b = ReadArray<float>(p, 4 * c, c);
    bytes.assign(p + 8 * c, p + 9 * c);
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetTwoByteDoubleSeries(std::vector<double>& first, std::vector<double>& second,
                                             std::vector<uint8_t>& bytes, int32_t& n) {
    T500_DECODE_BEGIN
    if (count <= 0 || size != 18 * count)
        return false;
    const size_t c = size_t(count);
    first.resize(c);
    second.resize(c);
    bytes.resize(c);
    for (size_t i = 0; i < c; ++i) {
        bytes[i] = p[9 * i];
        first[i] = ReadAt<double>(p, 9 * i + 1);
        second[i] = ReadAt<double>(p, 9 * (c + i) + 1);
    }
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetFloatQuad(std::vector<float>& first, std::vector<float>& second,
                                   std::vector<float>& third, std::vector<float>& fourth, int32_t& n) {
    T500_DECODE_BEGIN
    if (count <= 0 || (size != 8 * count && size != 16 * count))
        return false;
    ReadFloatQuad(p, size_t(count), size == 16 * count ? 4 : 2, first, second, third, fourth);
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetDoublePairs(std::vector<double>& values, int32_t& n) {
    T500_DECODE_BEGIN
    if (count <= 0 || size < 16 * count)
        return false;
    values = ReadArray<double>(p, 0, size_t(2 * count));
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetRaw16(std::vector<uint8_t>& bytes, int32_t& n) {
    T500_DECODE_BEGIN
    if (count <= 0 || size != 16 * count)
        return false;
    bytes.assign(p, p + size);
    n = int32_t(count);
    return true;
}

bool CT500ClientMeas::GetRecord79(std::vector<uint8_t>& record, T500ValueHeader& header) {
    T500_DECODE_BEGIN
    if (size != 79)
        return false;
    record.assign(p, p + 79);
    header = m_header;
    return true;
}

bool CT500ClientMeas::ReadDataRecord(const std::function<bool(k220::Stream&)>& reader,
                                     T500ValueHeader& header) {
    std::lock_guard lock(m_lock);
    header = m_header;
    // The stream reads a block of its own, so that the reader never sees the object change.
    std::vector<uint8_t> data = m_data;
    k220::StreamMem stream;
    if (data.empty() || !stream.Attach(data.data(), uint32_t(data.size())))
        return false;
    return reader(stream);
}
