/*
 * Stores one measurement result in the form its cell's data type calls for: a static value
 * appended to a batch, or a dynamic record written through the database or the cell.
 * SaveT516Record chooses the saver by type and hands it a Context with what the savers share. A
 * saver first reads the result and gives up with NoData if that fails, so nothing partial is
 * written. Where a record has a header, its severity is settled before storing, because the header
 * carries the id; severities also go to the tracker.
 */
#include "online/t516/T516Records.h"

#include "analyser/DefinitionValues.h"
#include "analyser/MeasDefinition.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/k220/DensityHistogram.h"
#include "core/k220/Stream.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "instruments/analysers/octave/OctaveCentres.h"
#include "model/alarms/EvalAlarms.h"
#include "model/cells/CellEvaluation.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeXml.h"
#include "online/t516/T500Meas.h"
#include "online/t516/T516StaticSave.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Lives for one SaveT516Record call and mostly refers to the caller's objects, so it must not be
// kept. SaveT516Record has already ruled out a null cell or database, which is why the savers do
// not check again.
struct Context {
    const IOnlineUnit& unit;
    CT500ClientMeas& meas;
    CDataCell* cell;
    T516Scaling scaling;
    SeverityTracker& tracker;
    I_Db* db;
    int32_t type;
    StaticValueBatch& batch;
};

// The step of the sample axis of the measurement's definition, as the analyser computes it:
// Hz per line for spectra, seconds per sample for waveforms.
double SetupDataStep(CT500ClientMeas& meas) {
    // The setup is kept in a local while the step is computed from a part of it.
    const k220::MeasSetup setup = meas.GetSetup();
    return k220::GetAbscissaStepOf(setup.body.measurement.params).first;
}

// The definition's window is of the first kind.
bool IsSetupKind1(CT500ClientMeas& meas) {
    const k220::MeasSetup setup = meas.GetSetup();
    k220::WindowDefinition window;
    // Also false when the definition has no window.
    return k220::GetSetupWindow(setup.body.measurement.params, window) && window.code == 1;
}

// Applies the factor and then the offset: with factor 2 and offset 1, 3 becomes 7.
float Scaled(const Context& c, double v) {
    // Values at the float limits mark missing data. Scaled by 0.001, FLT_MAX would turn into a
    // huge but ordinary number that later checks no longer recognise.
    if (v >= FLT_MAX || v <= -FLT_MAX)
        return DoubleToFloatSafe(v);
    return DoubleToFloatSafe(v * c.scaling.factor + c.scaling.offset);
}

double ResultMs(const Context& c) {
    return FileTimeToMs(platform::FileTimeToTicks(c.meas.GetMeasTime()));
}

// DBL_MAX means the result came without a speed. The batch's tree speed then stands in and is
// taken as it is, without the conversion from machine speed.
double CellSpeed(const Context& c) {
    const double machineHz = c.meas.GetSpeedHz();
    if (machineHz == DBL_MAX)
        return c.batch.TreeSpeedHz(c.cell);
    return c.cell->MachineSpeedToCellSpeed(machineHz);
}

// Starts with severity -1, which stays if the saver evaluates no limits. The count must be final
// here, so savers that drop lines call this after their loop.
DynRecordHeader MakeHeader(const Context& c, int32_t count) {
    DynRecordHeader h{};
    h.Time = platform::FileTimeToTicks(c.meas.GetMeasTime());
    h.DataKind = 0;
    h.ItemCount = count;
    h.RedVal = -1.0;
    h.Instrument = c.unit.InstrumentCode();
    h.Flags[0] = c.meas.HasIcpError() ? 1 : 0;
    h.MaxSeverityId = -1;
    return h;
}

// A refusal means there was a record but the store call did not take it, unlike NoData and
// DynFailed, which are returned before any store call.
T516RecordResult Stored(bool ok) {
    return ok ? T516RecordResult::DynSaved : T516RecordResult::DynRefused;
}

// Carries both the measurement time and its UTC time, with the flag saying that the latter is
// filled in. The type is the number the value layout uses, not the cell's type.
MeasValue NewValue(const Context& c, int type) {
    MeasValue v;
    InitMeasValue(v);
    SetMeasValueType(v, type);
    v.time = platform::FileTimeToTicks(c.meas.GetMeasTime());
    SetMeasValueUtcTime(v, platform::FileTimeToTicks(c.meas.GetUtcMeasTime()));
    v.flags |= MEAS_FLAG_UTC;
    SetMeasValueInstrType(v, c.unit.InstrumentCode());
    if (c.meas.HasIcpError())
        v.flags |= MEAS_FLAG_SENSOR_ERROR;
    return v;
}

// Types 14 and 34 hold a pair, 17 two components, 18 three numbers, and whatever else is sent here
// a single scalar. The batch gets a value only after the read has succeeded.
T516RecordResult SaveStatic(const Context& c, StaticValueBatch& batch) {
    const int32_t t = c.type;
    if (t == 14 || t == 34) {
        double amplitude = 0, phase = 0;
        if (!c.meas.GetValuePair(true, amplitude, phase))
            return T516RecordResult::NoData;
        MeasValue v = NewValue(c, 2);
        SetMeasValueMain(v, Scaled(c, amplitude));
        // The amplitude is still worth storing without a phase, so the phase becomes 0 and the
        // flag tells it from a real angle of 0.
        if (phase >= DBL_MAX) {
            SetMeasValueSecond(v, 0);
            v.flags |= MEAS_FLAG_INVALID;
        } else {
            SetMeasValueSecond(v, phase);
        }
        // Type 14 stores the machine speed, type 34 the speed converted for the cell.
        SetMeasValueSpeed(v, t == 14 ? c.meas.GetSpeedHz() : CellSpeed(c));
        batch.Append(c.cell, v);
        return T516RecordResult::Static;
    }
    if (t == 17) {
        double a = 0, b = 0;
        if (!c.meas.GetWidenedPair(a, b))
            return T516RecordResult::NoData;
        MeasValue v = NewValue(c, 3);
        SetMeasValueComponent(v, 0, Scaled(c, a));
        SetMeasValueComponent(v, 1, Scaled(c, b));
        SetMeasValueSpeed(v, CellSpeed(c));
        batch.Append(c.cell, v);
        return T516RecordResult::Static;
    }
    if (t == 18) {
        float a = 0, b = 0, d = 0;
        if (!c.meas.GetThreeFloats(a, b, d))
            return T516RecordResult::NoData;
        MeasValue v = NewValue(c, 4);
        // The scaling applies to the first number only; the other two are stored as read.
        SetMeasValueMain(v, Scaled(c, a));
        SetMeasValueSecond(v, b);
        SetMeasValueThird(v, d);
        SetMeasValueSpeed(v, c.meas.GetSpeedHz());
        batch.Append(c.cell, v);
        return T516RecordResult::Static;
    }
    double scalar = 0;
    if (!c.meas.GetScalar(scalar))
        return T516RecordResult::NoData;
    MeasValue v = NewValue(c, 1);
    double main = Scaled(c, scalar);
    // This type measures a speed, so the machine's value is brought to the cell's shaft: 50 with a
    // ratio of 0.5 is stored as 25. A missing value is left out, as a ratio below 1 would pull it
    // under the limit tested further down.
    if (t == 6 && main < FLT_MAX && main > -FLT_MAX)
        main *= c.cell->GetSpeedRatioToMachine();
    // With a sensor error a missing value ends up as 0 and the flag from NewValue marks it.
    // Without one it ends up as DBL_MAX.
    if (c.meas.HasIcpError() && main >= DBL_MAX)
        main = 0;
    // A float sentinel of the narrowing is the largest double again.
    if (main >= FLT_MAX && !c.meas.HasIcpError())
        main = DBL_MAX;
    else if (main >= FLT_MAX)
        main = 0;
    SetMeasValueMain(v, main);
    SetMeasValueSpeed(v, CellSpeed(c));
    batch.Append(c.cell, v);
    return T516RecordResult::Static;
}

// The cell's spectrum limits: a level when the record had limits, else none.
template <typename Sample>
void EvaluateSpectrumLimits(const Context& c, DynRecordHeader& h, const std::vector<Sample>& samples) {
    auto* dyn = dynamic_cast<CDataCellDynamic*>(c.cell);
    std::vector<std::unique_ptr<BandXml>> bands;
    std::vector<std::vector<LimitsPackPtr>> packs;
    // The header tells three cases apart: -1 when there were no limits to check, 0 when they were
    // checked without a hit, and otherwise the id of the level.
    if (!dyn || !c.cell->GetBandsWithLimits(bands, packs) || bands.empty()) {
        h.MaxSeverityId = -1;
        return;
    }
    SeverityRec level;
    // The samples passed in are already scaled, so the limits are compared in the cell's own
    // terms.
    EvaluateSpectrumBands(dyn, bands, 0, h, samples.data(), int32_t(samples.size()), level);
    if (level.Id > 0) {
        // DBL_MAX stands for no single causing value, since the level comes from the bands as a
        // whole.
        c.tracker.Record(c.cell, ResultMs(c), level, DBL_MAX);
        h.MaxSeverityId = level.Id;
    } else {
        h.MaxSeverityId = 0;
    }
}

// Writes one of three sample layouts, depending on the arrays that came: three amplitudes,
// amplitude with phase, or amplitude alone.
T516RecordResult SaveSpectrum(const Context& c) {
    std::vector<float> amplitude, second, third, phase;
    int32_t n = 0;
    uint64_t aux = 0;
    if (!c.meas.GetFloatChannels(amplitude, second, third, phase, n, aux))
        return T516RecordResult::NoData;
    n = std::min<int32_t>(n, int32_t(amplitude.size()));
    DynRecordHeader h = MakeHeader(c, n);
    double auxValue = 0;
    // The 64 bits are the pattern of a double, not an integer to convert: 0x3FF0000000000000 is
    // read as 1.0.
    std::memcpy(&auxValue, &aux, sizeof auxValue);
    h.Zoom = DoubleToFloatSafe(auxValue);
    const bool orderBased = c.type == 29 || c.type == 38;
    h.DataStep = SetupDataStep(c.meas);
    // For these types the step of the definition is relative to the speed. A step of 0.1 at 25 Hz
    // becomes 2.5, and the machine speed is stored so that the step can be traced back.
    if (orderBased) {
        h.DataStep *= c.meas.GetSpeedHz();
        h.Speed = c.meas.GetSpeedHz();
    } else {
        h.Speed = CellSpeed(c);
    }
    h.Avg = int32_t(c.meas.GetCountMax());
    // A setup without a window is stored as 2 as well.
    h.FFTWindow = IsSetupKind1(c.meas) ? 1 : 2;
    int id = 0;
    if (!second.empty() && int32_t(second.size()) >= n) {
        std::vector<SpecTripleSample> s(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const size_t k = size_t(i);
            // The arrays go in reverse: the third becomes the first amplitude and the first array
            // the third. A missing third array or phase gives 0 instead of dropping the line.
            s[k].amplitude = k < third.size() ? Scaled(c, third[k]) : 0.f;
            s[k].amplitude2 = Scaled(c, second[k]);
            s[k].amplitude3 = Scaled(c, amplitude[k]);
            s[k].phase = k < phase.size() ? phase[k] : 0.f;
            s[k].flag = 0;
        }
        EvaluateSpectrumLimits(c, h, s);
        return Stored(c.db->StoreSpecTripleRecord(c.cell, id, h, s.data()));
    }
    // The test for an empty array matters when n is 0, where the size test alone would hold. Type
    // 50 keeps its phase whatever the user setting says.
    const bool keepPhase = int32_t(phase.size()) >= n && !phase.empty() &&
                           (g_UserGlobalSettings.SaveSpecPhase != 0 || c.type == 50);
    if (keepPhase) {
        std::vector<PhaseSample> s(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            s[size_t(i)] = {Scaled(c, amplitude[size_t(i)]), phase[size_t(i)], 0};
        EvaluateSpectrumLimits(c, h, s);
        return Stored(c.db->StorePhaseSpectrumRecord(c.cell, id, h, s.data()));
    }
    // Any phase that came is dropped here, because the setting does not ask for it or it does not
    // cover all lines.
    std::vector<DynSample> s(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        s[size_t(i)] = {Scaled(c, amplitude[size_t(i)]), 0};
    EvaluateSpectrumLimits(c, h, s);
    return Stored(c.db->StoreSpectrumRecord(c.cell, id, h, s.data()));
}

T516RecordResult SaveTimeWaveform(const Context& c) {
    std::vector<float> values;
    std::vector<uint8_t> flags;
    int32_t n = 0;
    if (!c.meas.GetFloatsAndBytes(values, flags, n))
        return T516RecordResult::NoData;
    n = std::min<int32_t>(n, int32_t(values.size()));
    DynRecordHeader h = MakeHeader(c, n);
    // Seconds become milliseconds: a step of 0.0005 is stored as 0.5.
    h.DataStep = SetupDataStep(c.meas) * 1000;
    h.Speed = CellSpeed(c);
    h.DC_A = Scaled(c, c.meas.GetAux1());
    std::vector<DynSample> s(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        // Samples beyond the end of the flag array count as unflagged.
        s[k] = {Scaled(c, values[k]), uint8_t(k < flags.size() && flags[k] == 1 ? 1 : 0)};
    }
    int id = 0;
    return Stored(c.db->StoreTimeRecord(c.cell, id, h, s.data()));
}

T516RecordResult SaveOrbit(const Context& c) {
    std::vector<float> x, y;
    std::vector<uint8_t> flags;
    int32_t n = 0;
    if (!c.meas.GetTwoFloatArraysAndBytes(x, y, flags, n))
        return T516RecordResult::NoData;
    // A point needs both coordinates: with 1024 x values and 1000 y values, 1000 points are
    // stored. The flags do not limit the count.
    n = std::min<int32_t>({n, int32_t(x.size()), int32_t(y.size())});
    DynRecordHeader h = MakeHeader(c, n);
    h.DataStep = SetupDataStep(c.meas) * 1000;
    h.Speed = CellSpeed(c);
    h.DC_A = c.meas.GetAux1();
    h.DC_B = c.meas.GetAux2();
    h.MaxSeverityId = 0;
    std::vector<OrbitSample> s(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        s[k] = {Scaled(c, x[k]), Scaled(c, y[k]), uint8_t(k < flags.size() && flags[k] == 1 ? 1 : 0)};
    }
    int id = 0;
    return Stored(c.db->StoreOrbitRecord(c.cell, id, h, s.data()));
}

T516RecordResult SaveOrder(const Context& c) {
    std::vector<float> amplitude, second, third, phase;
    int32_t n = 0;
    if (!c.meas.GetFloatQuad(amplitude, second, third, phase, n))
        return T516RecordResult::NoData;
    n = std::min<int32_t>(n, int32_t(amplitude.size()));
    std::vector<OrderLineSample> s;
    for (int32_t i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        // Lines without an amplitude are skipped, which is why each stored line carries its order
        // and the header's count is taken from the list.
        if (amplitude[k] == FLT_MAX)
            continue;
        OrderLineSample line{};
        line.amplitude = Scaled(c, amplitude[k]);
        const float ph = k < phase.size() ? phase[k] : FLT_MAX;
        if (ph == FLT_MAX) {
            line.phase = 0;
            // Bit 1 marks a missing phase and bit 2, set below, that the two extra fields are
            // valid. A line without phase but with both fields ends up with 3.
            line.flag |= 1;
        } else {
            line.phase = ph;
        }
        // The extra fields count only as a pair; if one is missing, both stay zero.
        if (k < second.size() && k < third.size() && second[k] != FLT_MAX && third[k] != FLT_MAX) {
            line.field2 = Scaled(c, second[k]);
            line.field3 = Scaled(c, third[k]);
            line.flag |= 2;
        }
        // Index 0 is order 0.5, the others are their own number, so a skipped line leaves a gap
        // instead of shifting its successors.
        line.order = i == 0 ? 0.5f : float(i);
        s.push_back(line);
    }
    // The read worked but no line had an amplitude, which is reported apart from NoData.
    if (s.empty())
        return T516RecordResult::DynFailed;
    DynRecordHeader h = MakeHeader(c, int32_t(s.size()));
    h.DataStep = SetupDataStep(c.meas);
    h.Speed = c.meas.GetSpeedHz();
    std::vector<PackEvaluator> limits;
    c.cell->BuildPackEvaluators(limits);
    int32_t severityId = -1;
    EvaluateOrderRecord(c.cell, limits, int32_t(s.size()), s.data(), severityId);
    SeverityRec level;
    // An id without a known level, such as the initial -1, gives an empty level.
    if (!c.db->FindSeverityLevel(severityId, level))
        level = SeverityRec{};
    // Recorded even when the level is empty, unlike the spectrum, which reports hits only.
    c.tracker.Record(c.cell, ResultMs(c), level, DBL_MAX);
    h.MaxSeverityId = severityId;
    int id = 0;
    return Stored(c.db->StoreOrderRecord(c.cell, id, h, s.data()));
}

T516RecordResult SaveFilteredOrbit(const Context& c) {
    std::vector<uint8_t> raw;
    int32_t n = 0;
    if (!c.meas.GetRaw16(raw, n))
        return T516RecordResult::NoData;
    if (!dynamic_cast<CDataCellFO*>(c.cell))
        return T516RecordResult::DynFailed;
    // The buffer holds four float arrays of equal length one after the other: amplitude and phase
    // of the first channel, then of the second. With 4000 bytes each has 250 values, and the
    // second array starts at byte 1000.
    const size_t floats = raw.size() / 4;
    const size_t quarter = floats / 4;
    auto at = [&](size_t q, size_t i) {
        float f = 0;
        std::memcpy(&f, raw.data() + (q * quarter + i) * 4, 4);
        return f;
    };
    // An item has four floats at 0, zeros from 16, the order at 32 and the flag byte at 36.
    constexpr size_t kItem = 37;
    std::vector<uint8_t> items;
    int32_t count = 0;
    for (size_t i = 0; i < quarter; ++i) {
        const float a1 = at(0, i), p1 = at(1, i), a2 = at(2, i), p2 = at(3, i);
        // Both channels need an amplitude; one alone does not make an orbit.
        if (a1 == FLT_MAX || a2 == FLT_MAX)
            continue;
        uint8_t item[kItem] = {};
        // The stored order differs from the order read: both amplitudes first, then both phases. A
        // missing phase is written as 0 and marked in the flag byte, 1 for the first channel, 2
        // for the second, 3 for both.
        const float f[4] = {Scaled(c, a1), Scaled(c, a2), p1 == FLT_MAX ? 0.f : p1, p2 == FLT_MAX ? 0.f : p2};
        std::memcpy(item, f, 16);
        const float order = i == 0 ? 0.5f : float(i);
        std::memcpy(item + 32, &order, 4);
        item[36] = uint8_t((p1 == FLT_MAX ? 1 : 0) | (p2 == FLT_MAX ? 2 : 0));
        items.insert(items.end(), item, item + kItem);
        ++count;
    }
    if (count == 0)
        return T516RecordResult::DynFailed;
    DynRecordHeader h = MakeHeader(c, count);
    h.DataStep = SetupDataStep(c.meas);
    h.Speed = c.meas.GetSpeedHz();
    h.MaxSeverityId = 0;
    int id = 0;
    return Stored(c.db->StoreFilteredOrbitRecord(c.cell, id, h, items.data()));
}

// Copies instead of casting, because offsets such as 22 and 70 are not aligned for a double. The
// caller must make sure that the value lies within the buffer.
template <typename T> T ReadAt(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

T516RecordResult SaveFaultSource(const Context& c, const std::vector<SeverityRec>& levels) {
    std::vector<uint8_t> b;
    T500ValueHeader hv{};
    // The last read below covers bytes 70 to 77, so this size check protects all the fixed
    // offsets.
    if (!c.meas.GetRecord79(b, hv) || b.size() < 79)
        return T516RecordResult::NoData;
    DelvanResults r;
    ResetDelvanValues(r);
    r.results[4] = ReadAt<double>(b.data(), 70);
    const uint8_t mode = hv[40];
    // The low three bits hold a number and bit 0x40 chooses between kinds 1 and 2: 0x45 gives 5
    // and kind 2, 0x05 gives 5 and kind 1. If the low bits are zero, the kind is 0 whatever bit
    // 0x40 says.
    const int32_t low = mode & 7;
    const int32_t kind = low == 0 ? 0 : ((mode & 0x40) ? 2 : 1);
    // These three fields are written by byte offset, so the layout of DelvanResults must keep them
    // at 40, 44 and 48.
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 40, &low, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 44, &kind, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 48, hv.data() + 32, 4);
    r.counter = 0;
    r.machine = ReadAt<double>(b.data(), 8);
    r.bearing = ReadAt<double>(b.data(), 0);
    // The references have a floor: 0.02 is stored as 0.15, while 0.4 stays.
    r.secondRef = std::max(0.15, ReadAt<double>(b.data(), 22));
    r.bearingRef = std::max(0.15, ReadAt<double>(b.data(), 30));
    r.unbalance = ReadAt<double>(b.data(), 38);
    r.misalignment = ReadAt<double>(b.data(), 46);
    r.looseness = ReadAt<double>(b.data(), 54);
    r.other = ReadAt<double>(b.data(), 62);

    DynRecordHeader h = MakeHeader(c, 0);
    const double speed = c.meas.GetSpeedHz();
    // A speed of 0 is treated like a missing one, both for the evaluation and in the record.
    h.Speed = (speed == 0 || speed == DBL_MAX) ? DBL_MAX : speed;
    SeverityRec level;
    if (!GetDelvanValueState(&levels, &r, h.Speed, c.cell->GetLimitLevel(), c.cell->GetLimitLevelAcc(),
                             level))
        level = SeverityRec{};
    c.tracker.Record(c.cell, ResultMs(c), level, DBL_MAX);
    h.MaxSeverityId = level.Id;
    int id = 0;
    return Stored(c.db->StoreDelvanRecord(c.cell, id, h, r));
}

// The unit of the point's sensor at the cell's channel; false without one.
bool ChannelSensorUnit(CDataCell* cell, CBranch* point, int channel, k220::PhysicalUnit& unit) {
    ChannelSensorRec rec;
    // The unit is left untouched on failure, so callers set their own default. A sensor id of 0 or
    // less counts as no sensor.
    if (!point || !point->GetChannelSensor(cell->GetSensorPosition(channel), rec) || rec.Sensor.Id <= 0)
        return false;
    unit = rec.Sensor.Unit;
    return true;
}

T516RecordResult SaveFreqResponse(const Context& c) {
    std::vector<float> amplitude, phase, third;
    int32_t n = 0;
    if (!c.meas.GetThreeFloatArrays(amplitude, phase, third, n))
        return T516RecordResult::NoData;
    // A line needs all three numbers, so the shortest array sets the count.
    n = std::min<int32_t>({n, int32_t(amplitude.size()), int32_t(phase.size()), int32_t(third.size())});
    DynRecordHeader h = MakeHeader(c, n);
    h.DataStep = SetupDataStep(c.meas) * 1000;
    h.Speed = CellSpeed(c);
    std::vector<FRespSample> s(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        // Stored as read, without the cell's scaling.
        s[k] = {amplitude[k], phase[k], third[k], 0};
    }
    // The record's parameter block begins with the units of the two channels.
    k220::PhysicalUnit first = kUndefinedUnit, second = kUndefinedUnit;
    CBranch* point = c.cell->GetMeasPoint();
    // Either both units are known or neither is used. The first may already be filled in when the
    // second lookup fails, hence the reset of both.
    if (!ChannelSensorUnit(c.cell, point, 0, first) || !ChannelSensorUnit(c.cell, point, 1, second)) {
        first = kUndefinedUnit;
        second = kUndefinedUnit;
    }
    // The rest of the block after the two units stays zero.
    std::array<uint8_t, 328> params{};
    std::memcpy(params.data(), &first, sizeof first);
    std::memcpy(params.data() + sizeof first, &second, sizeof second);
    int id = 0;
    return Stored(c.db->StoreFreqResponseRecord(c.cell, id, h, params.data(), s.data()));
}

// Value and centre as doubles at 0 and 8, then one byte that starts at zero; three bands take 51
// bytes.
constexpr size_t kOctaveItem = 17;

T516RecordResult SaveOctave(const Context& c) {
    auto* cell = dynamic_cast<CDataCellDynamic*>(c.cell);
    float a = 0, b = 0;
    std::vector<float> values;
    int32_t n = 0;
    if (!c.meas.GetTwoFloatsAndArray(a, b, values, n))
        return T516RecordResult::NoData;
    if (!cell)
        return T516RecordResult::DynFailed;
    n = std::min<int32_t>(n, int32_t(values.size()));
    const k220::MeasSetup setup = c.meas.GetSetup();
    std::vector<double> centres;
    // The loop below reads one centre for each of the n bands, so the list must be asked for with
    // the count already cut.
    GetOctaveBandList(setup, n, centres);
    std::vector<uint8_t> items(size_t(n) * kOctaveItem, 0);
    for (int32_t i = 0; i < n; ++i) {
        const double value = values[size_t(i)];
        std::memcpy(items.data() + size_t(i) * kOctaveItem, &value, 8);
        std::memcpy(items.data() + size_t(i) * kOctaveItem + 8, &centres[size_t(i)], 8);
    }
    DynRecordHeader h = MakeHeader(c, n);
    h.DataStep = SetupDataStep(c.meas);
    h.Avg = int32_t(c.meas.GetCountMax());
    h.Speed = c.meas.GetSpeedHz();
    std::vector<LimitZone> zones;
    // Without zones the header keeps its -1; with zones it gets 0 or the id of the level found.
    if (c.cell->GetLimitZones(zones)) {
        LimitZone result;
        int32_t loudest = -1;
        EvaluateOctaveRecord(zones, h, items, result, loudest);
        // The value that put the record into its zone: the last band inside it.
        double cause = DBL_MAX;
        for (int32_t i = 0; i < n; ++i) {
            const double v = values[size_t(i)];
            // For a zone from 5 to 10 and the bands 6, 3 and 8 the cause is 8. If no band lies
            // inside, it stays DBL_MAX.
            if (result.low <= v && v <= result.high)
                cause = v;
        }
        h.MaxSeverityId = 0;
        if (result.level.Id != 0) {
            c.tracker.Record(c.cell, ResultMs(c), result.level, cause);
            h.MaxSeverityId = result.level.Id;
        }
    }
    const k220::MeasDefinition& def = setup.body.measurement.params;
    const k220::MeasDefinitionLayout* layout = k220::GetEffectiveLayout(def);
    const int32_t weighting = layout ? int32_t(k220::GetDefFieldValue(def, layout->weighting)) : 0;
    // Codes outside 1 to 4, and definitions without a layout, are stored as 0.
    const int32_t kind = weighting >= 1 && weighting <= 4 ? weighting : 0;
    int32_t id = 0;
    return Stored(cell->StoreOctaveRecord(id, h, items.data(), a, b, kind));
}

// Here the cell writes the record itself, so no header is built and no limits are evaluated.
T516RecordResult SaveDensity(const Context& c) {
    auto* cell = dynamic_cast<CDataCellDensity*>(c.cell);
    if (!cell)
        return T516RecordResult::NoData;
    k220::DensityHistogram density;
    T500ValueHeader header{};
    // The histogram reads itself from the result's stream; if that fails, nothing is written.
    if (!c.meas.ReadDataRecord([&](k220::Stream& s) { return density.ReadChunk(s); }, header))
        return T516RecordResult::NoData;
    int32_t id = 0;
    return Stored(cell->WriteDensityRecord(id, platform::FileTimeToTicks(c.meas.GetMeasTime()),
                                           c.unit.InstrumentCode(), density, c.meas.HasIcpError() ? 1 : 0));
}

} // namespace

// The way in for one result. The return value tells the caller whether it went to the batch or to
// a record, or why it was not stored.
T516RecordResult SaveT516Record(const IOnlineUnit& unit, CT500ClientMeas& meas, CDataCell* cell,
                                const T516Scaling& scaling, StaticValueBatch& batch, SeverityTracker& tracker,
                                const std::vector<SeverityRec>& levels) {
    // The database comes from the cell, so a missing cell and a cell without a database both end
    // as NoData.
    I_Db* db = cell ? cell->GetDb() : nullptr;
    if (!db)
        return T516RecordResult::NoData;
    const Context c{unit, meas, cell, scaling, tracker, db, cell->GetDataType(), batch};
    switch (c.type) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 20:
    case 33:
    case 48:
    case 14:
    case 34:
    case 17:
    case 18:
        return SaveStatic(c, batch);
    case 7:
    case 8:
    case 29:
    case 36:
    case 37:
    case 38:
    case 50:
        return SaveSpectrum(c);
    case 9:
    case 10:
    case 15:
        return SaveTimeWaveform(c);
    case 12:
        return SaveOrbit(c);
    case 13:
    case 39:
        return SaveOrder(c);
    case 22:
        return SaveFreqResponse(c);
    case 23:
        return SaveFaultSource(c, levels);
    case 27:
        return SaveFilteredOrbit(c);
    case 30:
        return SaveOctave(c);
    case 35:
    case 40:
    case 41:
    case 42:
    case 43:
        return SaveDensity(c);
    default:
        // A type without a saver is reported with its number each time it comes and returned as
        // NotSupported, so it is not mistaken for missing data.
        ReportToDbSink(db, QStringLiteral("Saving %s not implemented(%d)"), cell->GetName(), c.type);
        return T516RecordResult::NotSupported;
    }
}

// Makes the step available outside this unit's anonymous namespace; the current-value publisher
// takes its step from here, without the factor of 1000 that some savers apply.
double T516SetupDataStep(CT500ClientMeas& meas) {
    return SetupDataStep(meas);
}
