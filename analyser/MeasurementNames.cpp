#include "analyser/MeasurementNames.h"

#include "analyser/MeasTypeFields.h"
#include "core/k220/TextHelpers.h"

#include <cstring>
#include <string>

namespace k220 {

namespace {

constexpr int32_t KindRoot = 0;
constexpr int32_t KindMachine = 1;
constexpr int32_t KindMeasPoint = 2;
constexpr int32_t KindMeasurement = 3;

constexpr int32_t TypeDensity = 34;
constexpr int32_t TypeMinMax = 35;

// The parameter roles of one type, read through its field layout.
class Roles {
public:
    Roles(const MeasDefinitionView& d, int32_t type) : m_d(d), m_f(GetMeasTypeFields(type)) {}

    int32_t channel() const { return U8(m_f.channel) + 1; }
    int32_t channel2() const { return U8(m_f.channel2) + 1; }
    double bandLow() const { return F32(m_f.bandLow); }
    double bandHigh() const { return F32(m_f.bandHigh); }
    double band() const { return F32(m_f.band); }
    int32_t count() const { return I32(m_f.count); }
    bool byRevolutions() const { return U8(m_f.byRevolutions) != 0; }
    int32_t lines() const { return I32(m_f.lines); }
    double samplingRate() const { return F32(m_f.samplingRate); }
    double minFrequency() const { return F32(m_f.minFrequency); }
    double frequency() const {
        if (m_f.frequencyF64 >= 0)
            return m_d.GetF64(static_cast<uint32_t>(m_f.frequencyF64));
        return F32(m_f.frequencyF32);
    }
    int32_t octaveCode() const { return I32(m_f.octaveCode); }
    std::string unit() const {
        return m_f.unit >= 0 ? GetUnitDisplayTextA(m_d.GetUnit(static_cast<uint32_t>(m_f.unit)))
                             : std::string();
    }

private:
    int32_t U8(int16_t off) const { return off >= 0 ? m_d.GetU8(static_cast<uint32_t>(off)) : 0; }
    int32_t I32(int16_t off) const { return off >= 0 ? m_d.GetI32(static_cast<uint32_t>(off)) : 0; }
    double F32(int16_t off) const { return off >= 0 ? m_d.GetF32(static_cast<uint32_t>(off)) : 0.0; }

    const MeasDefinitionView& m_d;
    const MeasTypeFields& m_f;
};

// The part of the type; nothing for a type without one.
void WriteTypePart(const MeasDefinitionView& d, int32_t type, char* out, uint32_t capacity) {
    const Roles r(d, type);
    switch (type) {
    case 1:
        FormatText8(out, capacity,
                    r.byRevolutions() ? "stat_ch:%d_B:%g-%g_R:%d_%s" : "stat_ch:%d_B:%g-%g_NS:%d_%s",
                    r.channel(), r.bandLow(), r.bandHigh(), r.count(), r.unit());
        break;
    case 2:
        FormatText8(out, capacity,
                    r.byRevolutions() ? "time_ch:%d_B:%g-%g_R:%d_%s" : "time_ch:%d_B:%g-%g_NS:%d_%s",
                    r.channel(), r.bandLow(), r.bandHigh(), r.count(), r.unit());
        break;
    case 3:
        FormatText8(out, capacity,
                    r.byRevolutions() ? "orbit_ch:%d;%d_B:%g_R:%d_%s" : "orbit_ch:%d;%d_B:%g_NS:%d_%s",
                    r.channel(), r.channel2(), r.band(), r.count(), r.unit());
        break;
    case 4:
        FormatText8(out, capacity, "spec_ch:%d_B:%g-%g_L:%d_%s", r.channel(), r.bandLow(), r.bandHigh(),
                    r.lines(), r.unit());
        break;
    case 5:
        FormatText8(out, capacity, "spec2_ch:%d;%d_B:%g-%g_L:%d_%s", r.channel(), r.channel2(), r.bandLow(),
                    r.bandHigh(), r.lines(), r.unit());
        break;
    case 6:
        FormatText8(out, capacity, "speed_ch:%d_%s", r.channel(), r.unit());
        break;
    case 7:
        FormatText8(out, capacity, "vornic_ch:%d_FS:%g_NS:%d_%s", r.channel(), r.samplingRate(), r.count(),
                    r.unit());
        break;
    case 8:
        FormatText8(out, capacity, "vornic2_ch:%d;%d_FS:%g_NS:%d_%s", r.channel(), r.channel2(),
                    r.samplingRate(), r.count(), r.unit());
        break;
    case 9:
        FormatText8(out, capacity, "orda_ch:%d_%s", r.channel(), r.unit());
        break;
    case 10:
        if (r.frequency() > 0)
            FormatText8(out, capacity, "aps_ch:%d_f:%g", r.channel(), r.frequency());
        else
            FormatText8(out, capacity, "aps_ch:%d_%s", r.channel(), r.unit());
        break;
    case 11:
        FormatText8(out, capacity, "fresp_ch:%d;%d_B:%g_L:%d", r.channel(), r.channel2(), r.band(),
                    r.lines());
        break;
    case 12:
        FormatText8(out, capacity, "estat_ch:%d_B:%g-%g_NS:%d_%s", r.channel(), r.bandLow(), r.bandHigh(),
                    r.count(), r.unit());
        break;
    case 13:
        FormatText8(out, capacity, "espec_ch:%d_B:%g-%g_L:%d_%s", r.channel(), r.bandLow(), r.bandHigh(),
                    r.lines(), r.unit());
        break;
    case 14:
        FormatText8(out, capacity, "etime_ch:%d_B:%g-%g_NS:%d_%s", r.channel(), r.bandLow(), r.bandHigh(),
                    r.count(), r.unit());
        break;
    case 15:
        FormatText8(out, capacity, "dc_ch:%d_%s", r.channel(), r.unit());
        break;
    case 16:
        FormatText8(out, capacity, "centerline_ch:%d;%d_%s", r.channel(), r.channel2(), r.unit());
        break;
    case 17:
        FormatText8(out, capacity,
                    r.byRevolutions() ? "smax_ch:%d;%d_B:%g_R:%d_%s" : "smax_ch:%d;%d_B:%g_NS:%d_%s",
                    r.channel(), r.channel2(), r.band(), r.count(), r.unit());
        break;
    case 18:
        FormatText8(out, capacity, "binary_ch:%d", r.channel());
        break;
    case 19:
        FormatText8(out, capacity, "octave_1/%d_ch:%d_%s", OctaveFraction(r.octaveCode()), r.channel(),
                    r.unit());
        break;
    case 20:
    case 21:
        FormatText8(out, capacity, "L_1/%d_ch:%d_%s", OctaveFraction(r.octaveCode()), r.channel(), r.unit());
        break;
    case 22:
        FormatText8(out, capacity, "ceps_ch:%d_B:%g-%g_L:%d_%s", r.channel(), r.bandLow(), r.bandHigh(),
                    r.lines(), r.unit());
        break;
    case 23:
        FormatText8(out, capacity, "delvan_ch:%d", r.channel());
        break;
    case 24:
        if (r.frequency() > 0)
            FormatText8(out, capacity, "phaseshift_ch:%d;%d_f:%g", r.channel(), r.channel2(), r.frequency());
        else
            FormatText8(out, capacity, "phaseshift_ch:%d;%d_f:speed", r.channel(), r.channel2());
        break;
    case 25:
        FormatText8(out, capacity, "record");
        break;
    case 27:
        FormatText8(out, capacity, "ultrasound");
        break;
    case 28:
        FormatText8(out, capacity, "forbit_ch:%d,%d_%s", r.channel(), r.channel2(), r.unit());
        break;
    case 29:
        FormatText8(out, capacity, "ordspec_ch:%d_%s", r.channel(), r.unit());
        break;
    case 33:
        FormatText8(out, capacity,
                    r.byRevolutions() ? "complex_smax_ch:%d;%d_B:%g_R:%d_%s"
                                      : "complex_smax_ch:%d;%d_B:%g_NS:%d_%s",
                    r.channel(), r.channel2(), r.band(), r.count(), r.unit());
        break;
    case 47:
        FormatText8(out, capacity, "vornic_etime_ch:%d_Bmin:%g_FS:%g_NS:%d_%s", r.channel(), r.minFrequency(),
                    r.samplingRate(), r.count(), r.unit());
        break;
    case 48:
        FormatText8(out, capacity, "vornic_spec_ch:%d_Bmin:%g_FS:%g_L:%d_%s", r.channel(), r.minFrequency(),
                    r.samplingRate(), r.lines(), r.unit());
        break;
    case 49:
        FormatText8(out, capacity, "vornic_espec_ch:%d_Bmin:%g_FS:%g_L:%d_%s", r.channel(), r.minFrequency(),
                    r.samplingRate(), r.lines(), r.unit());
        break;
    case 50:
        FormatText8(out, capacity, "vornic_stat_ch:%d_Bmin:%g_FS:%g_NS:%d_%s", r.channel(), r.minFrequency(),
                    r.samplingRate(), r.count(), r.unit());
        break;
    case 51:
        FormatText8(out, capacity, "vornic_estat_ch:%d_Bmin:%g_FS:%g_NS:%d_%s", r.channel(), r.minFrequency(),
                    r.samplingRate(), r.count(), r.unit());
        break;
    case 52:
        FormatText8(out, capacity, "ryvelpoint_ch:%d", r.channel());
        break;
    case 53:
        FormatText8(out, capacity, "vfd_bearing_ch:%d_B:%g-%g_%s", r.channel(), r.bandLow(), r.bandHigh(),
                    r.unit());
        break;
    case 54:
        FormatText8(out, capacity, "vfd_bearing_spec_ch:%d_B:%g-%g_L:%d_%s", r.channel(), r.bandLow(),
                    r.bandHigh(), r.lines(), r.unit());
        break;
    default:
        break; // 26, 30, 31, 32, 36 to 46 and codes outside 1 to 54 have no part
    }
}

uint32_t Written(const char* text, uint32_t capacity) {
    return capacity == 0 ? 0 : static_cast<uint32_t>(strnlen(text, capacity));
}

// µ and ° of the unit texts (Windows-1252 bytes) become u and o.
void ReplaceSymbols(char* text, uint32_t capacity) {
    for (uint32_t i = 0; i < capacity && text[i] != 0; ++i) {
        if (static_cast<uint8_t>(text[i]) == 0xB5)
            text[i] = 'u';
        else if (static_cast<uint8_t>(text[i]) == 0xB0)
            text[i] = 'o';
    }
}

} // namespace

int32_t OctaveFraction(int32_t octaveCode) {
    switch (octaveCode) {
    case 1:
        return 3;
    case 2:
        return 12;
    case 3:
        return 24;
    default:
        return 1;
    }
}

void MakeMeasurementName(int32_t kind, uint32_t number, const MeasDefinitionView& definition, char* buffer,
                         uint32_t capacity, bool withNumber) {
    switch (kind) {
    case KindRoot:
        FormatText8(buffer, capacity, "%03u_root", number);
        return;
    case KindMachine:
        FormatText8(buffer, capacity, "%03u_machine", number);
        return;
    case KindMeasPoint:
        FormatText8(buffer, capacity, "%03u_measplace", number);
        return;
    case KindMeasurement:
        break;
    default:
        return;
    }

    char* out = buffer;
    uint32_t room = capacity;
    int32_t type = definition.InnerType();
    if (withNumber) {
        FormatText8(out, room, "%03u_", number);
        const uint32_t n = Written(out, room);
        out += n;
        room -= n;
        type = definition.DataType();
    } else if (type == TypeDensity || type == TypeMinMax) {
        // The inner type of a density or min/max measurement is never one of them again.
        return;
    }

    if (type == TypeDensity || type == TypeMinMax) {
        if (type == TypeDensity)
            FormatText8(out, room, "density_d:%usec_i:%u_bpi:%u_", definition.AccumulationDuration(),
                        definition.DensityInterval(), definition.DensityBandsPerInterval());
        else
            FormatText8(out, room, "minmax_d:%usec_", definition.AccumulationDuration());
        const uint32_t n = Written(out, room);
        MakeMeasurementName(kind, number, definition, out + n, room - n, false);
    } else {
        WriteTypePart(definition, type, out, room);
    }
    ReplaceSymbols(out, room);
}

} // namespace k220
