#include "analyser/MeasurementNames.h"

#include "analyser/MeasSetup.h"
#include "core/k220/TextHelpers.h"

#include <cstring>
#include <string>

namespace k220 {

namespace {

// The parameter roles of one type, read through its field layout; a role the type has no field
// for reads as 0 (or no unit).
class Roles {
public:
    Roles(const MeasDefinition& d, int32_t type) : m_d(d), m_l(LayoutOf(type)) {}

    int32_t channel() const { return Int(m_l.channel) + 1; }
    int32_t channel2() const { return Int(m_l.channel2) + 1; }
    double bandLow() const { return GetDefFieldValue(m_d, m_l.bandLow); }
    double bandHigh() const { return GetDefFieldValue(m_d, m_l.bandHigh); }
    double band() const { return GetDefFieldValue(m_d, m_l.band); }
    int32_t count() const { return Int(m_l.count); }
    bool byRevolutions() const { return Int(m_l.byRevolutions) != 0; }
    int32_t lines() const { return Int(m_l.lines); }
    double samplingRate() const { return GetDefFieldValue(m_d, m_l.samplingRate); }
    double minFrequency() const { return GetDefFieldValue(m_d, m_l.minFrequency); }
    double frequency() const { return GetDefFieldValue(m_d, m_l.fixedFrequency); }
    int32_t octaveCode() const { return Int(m_l.octaveCode); }
    std::string unit() const {
        return m_l.unit.present() ? GetUnitDisplayTextA(m_d.Get<PhysicalUnit>(m_l.unit.offset))
                                  : std::string();
    }

private:
    static const MeasDefinitionLayout& LayoutOf(int32_t type) {
        static const MeasDefinitionLayout none{};
        const MeasDefinitionLayout* l = GetMeasDefinitionLayout(type);
        return l != nullptr ? *l : none;
    }
    // The integer roles are bytes, words or ints in every layout; a float is never cut to one.
    int32_t Int(const DefField& f) const {
        const bool integer =
            f.kind == DefFieldKind::Byte || f.kind == DefFieldKind::Word || f.kind == DefFieldKind::Int;
        return integer ? static_cast<int32_t>(GetDefFieldValue(m_d, f)) : 0;
    }

    const MeasDefinition& m_d;
    const MeasDefinitionLayout& m_l;
};

// The part of the type; nothing for a type without one.
void WriteTypePart(const MeasDefinition& d, int32_t type, char* out, uint32_t capacity) {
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

void MakeMeasurementName(uint32_t kind, uint32_t number, const MeasDefinition& definition, char* buffer,
                         uint32_t capacity, bool withNumber) {
    switch (kind) {
    case Root:
        FormatText8(buffer, capacity, "%03u_root", number);
        return;
    case Machine:
        FormatText8(buffer, capacity, "%03u_machine", number);
        return;
    case MeasPoint:
        FormatText8(buffer, capacity, "%03u_measplace", number);
        return;
    case Measurement:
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
    } else if (type == DataTypeDensity || type == DataTypeMinMax) {
        // The inner type of a density or min/max measurement is never one of them again.
        return;
    }

    if (type == DataTypeDensity || type == DataTypeMinMax) {
        if (type == DataTypeDensity)
            FormatText8(out, room, "density_d:%usec_i:%u_bpi:%u_", definition.AccumulationDuration(),
                        definition.DensityInterval(), definition.DensityBands());
        else
            FormatText8(out, room, "minmax_d:%usec_", definition.AccumulationDuration());
        const uint32_t n = Written(out, room);
        MakeMeasurementName(kind, number, definition, out + n, room - n, false);
    } else {
        WriteTypePart(definition, type, out, room);
    }
    ReplaceSymbols(out, room);
}

void MakeMeasurementName(const MeasSetup& setup, char* buffer, uint32_t capacity, bool withNumber) {
    MakeMeasurementName(setup.body.kind, setup.number, setup.body.measurement.params, buffer, capacity,
                        withNumber);
}

} // namespace k220
