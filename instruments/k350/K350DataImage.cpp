// The measured-data image: the route image's pages with overall value records, dynamic
// measurements (a first and a second header, then sample records) and speed records.
#include "instruments/k350/K350DataImage.h"

#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/SignalFunctions.h"
#include "instruments/k350/K350Route.h"
#include "instruments/k350/K350Tree.h"
#include "instruments/k350/K350Values.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A page is 16 records of 32 bytes. Record 0 is the page's header, with the record count at byte
// 6, one type code for each following record from byte 7 on, and the signature at byte 24.
constexpr size_t kPage = 512;
constexpr size_t kRecord = 32;
constexpr int kRecordsPerPage = 16;
constexpr char kSignature[] = "QUELMMEM";

// A speed waiting for AttachSpeeds, since the values it belongs to may stand before or after it in
// the image. The point is borrowed, not owned.
struct SpeedRecord {
    CK350MeasPoint* point;
    float speed;
    uint64_t time;
};

// A record counts only with the marker 0xA5 at byte 19 and a matching checksum: the low byte of
// the sum of bytes 0 to 30 must equal byte 31. A sum of 0x1234 needs 0x34 there.
bool RecordIsSound(const uint8_t* rec) {
    if (rec[19] != 0xA5)
        return false;
    unsigned sum = 0;
    for (int i = 0; i < 31; ++i)
        sum += rec[i];
    return static_cast<uint8_t>(sum) == rec[31];
}

// The fields are plain binary with byte 15 left out, and the year counts from 2000, so 24 in byte
// 18 is 2024. The resolution is one second, which AttachSpeeds relies on when it compares times
// for equality.
uint64_t RecordTime(const uint8_t* rec) {
    SYSTEMTIME st;
    st.wSecond = rec[12];
    st.wMinute = rec[13];
    st.wHour = rec[14];
    st.wDay = rec[16];
    st.wMonth = rec[17];
    st.wYear = static_cast<uint16_t>(2000 + rec[18]);
    return SystemTimeToFileTimeValue(st);
}

FILETIME ToFileTime(uint64_t ticks) {
    FILETIME t;
    t.dwLowDateTime = static_cast<uint32_t>(ticks);
    t.dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
    return t;
}

// The database id of bytes 20 to 27, from those 8 bytes only.
int32_t RoutePointId(const uint8_t* rec) {
    // Hex digits of either case are taken until the first other byte: "1F" followed by a zero byte
    // gives 31, and no digit at all gives 0. Eight digits fill all 32 bits, so ids from 80000000
    // up come out negative.
    uint32_t id = 0;
    for (int i = 20; i < 28; ++i) {
        const uint8_t c = rec[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        id = id * 16 + static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(id);
}

// Turns single records into values of the matching measurements. ReadDataImage feeds it in image
// order and calls AttachSpeeds once at the end, because the speeds are only collected until then.
class Reader {
public:
    Reader(CK350Route* route, CK350Analyser& analyser) : m_route(route), m_analyser(analyser) {}

    void Static(const uint8_t* rec) {
        if (!RecordIsSound(rec))
            return;
        const uint64_t time = RecordTime(rec);
        CK350MeasPoint* point = nullptr;
        // 255 in byte 0 marks a route point, whose id stands in the record's text field. Other
        // values are themselves the number of an off-route point.
        if (rec[0] == 255) {
            const int32_t id = RoutePointId(rec);
            point = m_route ? m_route->FindPointByDbId(id) : nullptr;
            if (!point) {
                point = m_analyser.FindOrCreatePoint(id, false);
                // Named on the first record only; later records of the same id find the prefix and
                // leave the name alone.
                if (!point->GetName().contains(QStringLiteral("route_point_")))
                    point->SetName(QStringLiteral("route_point_%1").arg(id));
            }
            // Code 6 on a route point is a speed, not a measured value. It is kept only between 0
            // and 500, both excluded, and never becomes a value of its own.
            if (rec[2] == 6) {
                const float v = k350::K350DecodeValue(k350::ReadU16(rec + 4));
                if (v > 0.0f && v < 500.0f)
                    m_speeds.push_back({point, v, time});
                return;
            }
        } else {
            point = m_analyser.FindOrCreatePoint(rec[0], false);
        }
        CK350Meas* meas = point->FindMeasByCodes(true, 0, rec[2], rec[3], rec[11], false, nullptr);
        if (!meas)
            return;
        auto* value = new CK350StaticValue;
        value->time = ToFileTime(time);
        value->unit = meas->GetUnit();
        value->value = k350::K350DecodeValue(k350::ReadU16(rec + 4));
        // DBL_MAX stays as the mark for no speed unless AttachSpeeds finds one.
        value->speed = DBL_MAX;
        meas->values.emplace_back(value);
    }

    // Stores one assembled measurement. The first header names the point, time and measurement
    // codes; the second gives the kind (byte 1), scale (4), sample count (8), spacing (12) and
    // speed (18). The samples must hold at least that count, since the loops below index up to it
    // without a check.
    void Dynamic(const uint8_t* first, const uint8_t* second, const std::vector<int16_t>& samples) {
        if (!RecordIsSound(first))
            return;
        CK350MeasPoint* point = nullptr;
        if (first[0] == 255) {
            point = m_route ? m_route->FindPointByDbId(RoutePointId(first)) : nullptr;
            // Unlike in Static, route records without a matching point share the off-route point
            // 255 instead of getting one per id.
            if (!point)
                point = m_analyser.FindOrCreatePoint(255, false);
        } else {
            point = m_analyser.FindOrCreatePoint(first[0], false);
        }
        const FILETIME time = ToFileTime(RecordTime(first));
        const uint8_t kind = second[1];
        const float scale = k350::ReadF32(second + 4);
        const uint16_t n = k350::ReadU16(second + 8);
        const float spacing = k350::ReadF32(second + 12);
        const float decodedSpeed = k350::K350DecodeValue(k350::ReadU16(second + 18));
        // FLT_MAX marks a measurement that has no speed of its own.
        auto speedFor = [&](const CK350Meas* meas) { return meas->HasOwnSpeed() ? decodedSpeed : FLT_MAX; };
        const uint8_t signal = first[2], unit = first[3], code = first[11];
        // A time signal can serve two measurements of the point: the signal itself and a spectrum
        // computed from it. Each is filled only if the point has it.
        if (kind == 8) {
            std::vector<float> scaled(n);
            for (uint16_t i = 0; i < n; ++i)
                scaled[i] = static_cast<float>(samples[i]) * scale;
            if (CK350Meas* timeMeas = point->FindMeasByCodes(false, 8, signal, unit, code, false, nullptr)) {
                auto* value = new CK350TimeValue;
                value->samples.resize(n);
                for (uint16_t i = 0; i < n; ++i)
                    value->samples[i] = SampleRecord{scaled[i], 0};
                value->dt = spacing;
                value->speed = speedFor(timeMeas);
                value->time = time;
                timeMeas->AddValue(value);
            }
            CK350Meas* specMeas = point->FindMeasByCodes(false, 9, signal, unit, code, false, nullptr);
            // No spectrum of a signal without spacing or samples: the rate would be infinite.
            if (specMeas && n > 0 && spacing > 0.0f && std::isfinite(1000.0 / spacing)) {
                // The sample rate is rounded down to a whole number: a spacing of 0.3 gives 3333.
                // A spacing above 1000 gives 0, which the next test rejects.
                const double fs = std::floor(1000.0 / spacing);
                float* lines = nullptr;
                int lineCount = 0;
                double lineSpacing = 0.0;
                if (fs > 0 && ComputeAmplitudeSpectrum(scaled.data(), n, fs, true, 1, lines, lineCount, lineSpacing)
                    && lineCount > 0) {
                    auto* value = new CK350SpecValue;
                    value->lines.resize(static_cast<size_t>(lineCount));
                    for (int i = 0; i < lineCount; ++i)
                        value->lines[static_cast<size_t>(i)] = LineRecord{lines[i], 0.0f, 0};
                    value->df = DoubleToFloatSafe(lineSpacing);
                    value->speed = speedFor(specMeas);
                    value->time = time;
                    specMeas->AddValue(value);
                }
                // The spectrum function hands over a malloc-style buffer, so it is freed here on
                // success and failure alike; a null pointer is harmless to free.
                std::free(lines);
            }
        } else if (kind == 9) {
            if (CK350Meas* meas = point->FindMeasByCodes(false, 9, signal, unit, code, false, nullptr)) {
                auto* value = new CK350SpecValue;
                value->lines.resize(n);
                // The lines arrive as integers and are scaled and divided by the square root of 2:
                // a sample of 1000 with scale 0.01 becomes about 7.07.
                for (uint16_t i = 0; i < n; ++i)
                    value->lines[i] =
                        LineRecord{DoubleToFloatSafe(samples[i] * static_cast<double>(scale) / std::sqrt(2.0)), 0.0f, 0};
                value->df = spacing;
                value->speed = speedFor(meas);
                value->time = time;
                meas->AddValue(value);
            }
        } else if (kind == 11) {
            if (CK350Meas* meas = point->FindMeasByCodes(false, 11, signal, unit, code, false, nullptr)) {
                // This kind carries floats, not samples, so the words are taken apart into bytes
                // again, high byte first: 0x1234 becomes 0x12, 0x34. At most 24 words are used,
                // and floats missing from a shorter record are read from zeros.
                uint8_t w[48] = {};
                const size_t bytes = std::min<size_t>(2u * n, 48u);
                for (size_t i = 0; i < bytes; ++i) {
                    const int16_t word = samples[i / 2];
                    w[i] = static_cast<uint8_t>(i % 2 == 0 ? (word >> 8) : word);
                }
                auto* value = new CK350DelvanValue;
                SetDelvanValues(value->result, k350::ReadF32(w + 32), k350::ReadF32(w + 36), k350::ReadF32(w + 40),
                                k350::ReadF32(w + 44), k350::ReadF32(w + 12), k350::ReadF32(w + 20),
                                k350::ReadF32(w + 16), k350::ReadF32(w + 24));
                const float aux = k350::ReadF32(w + 8);
                // Anything below -290 stands for no auxiliary value and is stored as DBL_MAX.
                value->auxiliary = aux < -290.0f ? DBL_MAX : aux;
                value->speed = decodedSpeed;
                // Byte 16 selects the factor: 1 gives the square root of 2, 2 gives 2, and
                // everything else gives 1.
                value->limitLevel = second[16] == 1 ? std::sqrt(2.0) : second[16] == 2 ? 2.0 : 1.0;
                value->time = time;
                meas->AddValue(value);
            }
        }
    }

    // Gives each static value the speed taken at the same point and the same second. If several
    // speed records match a value, the last one in the image wins.
    void AttachSpeeds() {
        for (const SpeedRecord& s : m_speeds)
            for (const auto& meas : s.point->active) {
                if (!meas->IsStaticType())
                    continue;
                for (const auto& v : meas->values) {
                    auto* value = dynamic_cast<CK350StaticValue*>(v.get());
                    if (!value)
                        continue;
                    const uint64_t t = (uint64_t(value->time.dwHighDateTime) << 32) | value->time.dwLowDateTime;
                    if (CompareFileTimes(t, s.time) == 0)
                        value->speed = s.speed;
                }
            }
    }

private:
    CK350Route* m_route;
    CK350Analyser& m_analyser;
    std::vector<SpeedRecord> m_speeds;
};

} // namespace

// Walks the pages with a small state machine: 0 is idle, 1 has the first header, 2 has both
// headers and collects samples. The state lives outside the page loop, so a measurement may run on
// into the next page. One still incomplete at the end of the image is dropped.
bool ReadDataImage(CK350Route* route, CK350Analyser& analyser, const uint8_t* image, size_t size) {
    if (!image)
        return false;
    Reader reader(route, analyser);
    int state = 0;
    uint8_t first[kRecord] = {};
    uint8_t second[kRecord] = {};
    std::vector<int16_t> samples;
    // Only whole pages are read: an image of 1300 bytes gives two, and the last 276 bytes are
    // ignored.
    for (size_t offset = 0; offset + kPage <= size; offset += kPage) {
        const uint8_t* page = image + offset;
        // A page without the signature is skipped without touching the state.
        if (std::memcmp(page + 24, kSignature, 8) != 0)
            continue;
        // A count above the page's 16 records would read past it.
        const int n = std::min<int>(page[6], kRecordsPerPage);
        // The count includes the header record, so reading starts at 1 and a count of 0 or 1
        // leaves nothing to read.
        for (int i = 1; i < n; ++i) {
            const uint8_t* rec = page + i * kRecord;
            switch (page[7 + i - 1]) {
            case 0x78:
                // The name fills bytes 2 to 31 and may lack a terminator, so the length search
                // stops at 30 characters to stay within the record.
                if (rec[0] < 2 && route)
                    route->SetRouteName(QString::fromLatin1(reinterpret_cast<const char*>(rec + 2),
                                                            static_cast<qsizetype>(strnlen(
                                                                reinterpret_cast<const char*>(rec + 2), 30))));
                reader.Static(rec);
                state = 0;
                break;
            case 0x80:
                reader.Static(rec);
                state = 0;
                break;
            case 0x81:
                if (state == 0)
                    std::memcpy(first, rec, kRecord);
                state = 1;
                break;
            case 0xC1:
                // The same type code serves two purposes: the first such record after a first
                // header is the second header, and those after it are samples. Without a first
                // header it is ignored.
                if (state == 1) {
                    std::memcpy(second, rec, kRecord);
                    samples.clear();
                    state = 2;
                    // With a count of 0 no sample record follows, so the measurement is delivered
                    // now; otherwise the next record of this type would be taken for its samples.
                    if (k350::ReadU16(second + 8) == 0) {
                        reader.Dynamic(first, second, samples);
                        state = 0;
                    }
                } else if (state == 2) {
                    for (int s = 0; s < 16; ++s)
                        samples.push_back(static_cast<int16_t>(k350::ReadU16(rec + 2 * s)));
                    // Samples come 16 to a record, so the last one may overshoot: a count of 100
                    // is complete after 7 records with 112 samples, of which Dynamic uses the
                    // first 100.
                    if (samples.size() >= k350::ReadU16(second + 8)) {
                        reader.Dynamic(first, second, samples);
                        state = 0;
                    }
                }
                break;
            // These types leave the state alone, so they may stand between the records of one
            // measurement.
            case 0x00:
            case 0x82:
                break;
            default:
                // An unknown type abandons a measurement in progress, and its remaining sample
                // records are then ignored.
                state = 0;
                break;
            }
        }
    }
    // Has to wait until all pages are read, when every value and every speed is known.
    reader.AttachSpeeds();
    return true;
}
