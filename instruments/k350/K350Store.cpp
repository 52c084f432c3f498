// Storing a measurement's values into a data cell, converted into the cell's unit.
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350MeasTypes.h"

#include "core/NumericUtils.h"
#include "database/DbRecords.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
// undefined. The result is one ordered count of 100 ns steps.
uint64_t Ticks(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// fmod keeps the sign of its input, so a negative remainder is lifted by one turn. A phase of 30
// shifted by -180 gives -150 and comes out as 210.
float Angle(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    return static_cast<float>(a);
}

} // namespace

// Modes 1 and 2 integrate once and twice, 3 and 4 differentiate once and twice, and 0 just scales.
// These numbers differ from the orders in StoreToCell, where differentiation is -1 and -2; the two
// agree for 1 and 2. A mode outside 0 to 4 leaves the lines unscaled as well, and the offset has
// no effect on amplitudes.
void CK350SpecValue::ApplyIntegration(double factor, double offset, int mode) {
    (void)offset;
    if (mode < 0 || mode > 4)
        return;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double f = kTwoPi * (static_cast<double>(static_cast<float>(i) * df) + 0.0);
        double gain = 1.0;
        double shift = 0.0;
        switch (mode) {
        case 1:
            gain = f > 0 ? 1.0 / f : 0.0;
            shift = -90.0;
            break;
        case 2:
            gain = f > 0 ? 1.0 / (f * f) : 0.0;
            shift = -180.0;
            break;
        case 3:
            gain = f;
            shift = 90.0;
            break;
        case 4:
            gain = f * f;
            shift = 180.0;
            break;
        default:
            break;
        }
        lines[i].amplitude = DoubleToFloatSafe(lines[i].amplitude * gain * factor);
        // Mode 0 keeps the phase exactly as it was, without even wrapping it into one turn.
        if (mode != 0)
            lines[i].phase = Angle(lines[i].phase + shift);
    }
}

// Answers whether StoreToCell would accept the cell's type and unit, without storing anything. The
// factors found here are thrown away, so a change to one method's conditions has to be repeated in
// the other.
bool CK350Meas::FitsCell(CDataCell* cell) const {
    if (!cell)
        return false;
    double factor = 1.0, offset = 0.0;
    int32_t order = 0;
    switch (m_type.kind) {
    case K350Kind::Static:
        return cell->IsStatic() && k220::GetUnitConversion(GetUnit(), cell->GetUnit(), factor, offset);
    case K350Kind::Spectrum:
        // The check starts from the source unit, not from GetUnit, because the conversion may
        // integrate or differentiate on the way to the cell's unit.
        return cell->IsSpecType() && cell->AsDynamic() &&
               k220::GetUnitConversionWithIntegration(GetSourceUnit(), cell->GetUnit(), factor, offset, order);
    case K350Kind::Time:
        return cell->IsTimeType() && dynamic_cast<CDataCellTimeType*>(cell) &&
               k220::GetUnitConversion(GetUnit(), cell->GetUnit(), factor, offset);
    case K350Kind::Delvan:
        return cell->IsDelvan() && cell->AsDynamic();
    }
    return false;
}

// Checks the cell first, then converts and stores value by value. Values of another class than the
// measurement's kind are skipped without an error. In the spectrum, time and Delvan branches a
// failed store ends the loop at once, so false can be returned after earlier values have already
// been handed to the cell.
bool CK350Meas::StoreToCell(I_Db* db, CDataCell* cell, bool useTreeSpeed) const {
    (void)db;
    if (!cell)
        return false;
    CK350Instrument* instrument = GetInstrument();
    const int32_t typeCode = instrument ? instrument->GetInstrumentType() : 0;
    // The tree's speed walks the machine's branches: found once for all values of the cell.
    double treeSpeed = 0.0;
    bool haveTreeSpeed = false;
    const auto cellTreeSpeed = [&] {
        if (!haveTreeSpeed) {
            treeSpeed = cell->MachineSpeedToCellSpeed(DBL_MAX);
            haveTreeSpeed = true;
        }
        return treeSpeed;
    };
    const auto speedOf = [&](double speed) {
        // 0 and DBL_MAX count as no measured speed. A speed of 25 is kept unless useTreeSpeed is
        // set, while 0 is replaced by the tree's speed. Types with their own speed keep the
        // value's figure in either case, even when it is 0.
        if (!HasOwnSpeed() && (useTreeSpeed || speed == 0.0 || speed == DBL_MAX))
            return cellTreeSpeed();
        return speed;
    };
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    switch (m_type.kind) {
    case K350Kind::Static: {
        // An empty static measurement counts as a failure here, whereas the other kinds return
        // true when there is nothing to store.
        if (!cell->IsStatic() || values.empty())
            return false;
        double factor = 1.0, offset = 0.0;
        if (!k220::GetUnitConversion(GetUnit(), cellUnit, factor, offset))
            return false;
        std::vector<MeasValue> records;
        for (const auto& v : values) {
            const auto* value = dynamic_cast<const CK350StaticValue*>(v.get());
            if (!value)
                continue;
            MeasValue rec;
            InitMeasValue(rec);
            SetMeasValueType(rec, 1);
            // With a factor of 1.8 and an offset of 32, a reading of 100 is stored as 212.
            SetMeasValueMain(rec, factor * value->value + offset);
            SetMeasValueUnitCode(rec, typeCode);
            SetRecordTime(rec, Ticks(value->time));
            SetMeasValueSpeed(rec, speedOf(value->speed));
            records.push_back(rec);
        }
        // Static readings are gathered first and handed over in a single call, unlike the dynamic
        // kinds, which store one record per call.
        return cell->AppendStaticValues(records);
    }
    case K350Kind::Spectrum: {
        auto* dynamic = cell->IsSpecType() ? cell->AsDynamic() : nullptr;
        if (!dynamic)
            return false;
        double factor = 1.0, offset = 0.0;
        int32_t order = 0;
        if (!k220::GetUnitConversionWithIntegration(GetSourceUnit(), cellUnit, factor, offset, order))
            return false;
        for (const auto& v : values) {
            const auto* value = dynamic_cast<const CK350SpecValue*>(v.get());
            if (!value)
                continue;
            // speedOf compares with DBL_MAX, so the value's speed goes through WidenFloatLimits
            // before it is tested.
            const double speed = speedOf(WidenFloatLimits(value->speed));
            // Converted on a copy, so that the values stay as downloaded; unchanged ones are
            // stored as they are.
            const bool plain = factor == 1.0 && offset == 0.0 && order == 0;
            CK350SpecValue copy;
            if (!plain) {
                copy = *value;
                for (size_t i = 0; i < copy.lines.size(); ++i) {
                    const double f = kTwoPi * static_cast<double>(static_cast<float>(i) * copy.df);
                    LineRecord& line = copy.lines[i];
                    // A positive order integrates and a negative one differentiates. Order 1 falls
                    // through to default here, because ApplyIntegration handles it after the loop;
                    // scaling it in both places would apply the factor twice.
                    switch (order) {
                    case 0:
                        line.amplitude = DoubleToFloatSafe(line.amplitude * factor);
                        break;
                    case 2:
                        line.amplitude = DoubleToFloatSafe(line.amplitude * (f != 0 ? 1.0 / (f * f) : 0.0) * factor);
                        line.phase = Angle(line.phase - 180.0);
                        break;
                    case -1:
                        line.amplitude = DoubleToFloatSafe(line.amplitude * f * factor);
                        line.phase = Angle(line.phase + 90.0);
                        break;
                    case -2:
                        line.amplitude = DoubleToFloatSafe(line.amplitude * f * f * factor);
                        line.phase = Angle(line.phase + 180.0);
                        break;
                    default:
                        break;
                    }
                }
                // Dividing by frequency magnifies the lowest lines most, so the first four are
                // cleared afterwards. At a spacing of 0.5 Hz these are the lines from 0 to 1.5 Hz.
                if (order == 1) {
                    copy.ApplyIntegration(factor, offset, 1);
                    for (size_t i = 0; i < 4 && i < copy.lines.size(); ++i)
                        copy.lines[i].amplitude = 0.0f;
                }
            }
            int32_t id = -1;
            // Record kind 2: amplitude and flag per line, the phase dropped.
            const CK350SpecValue& stored = plain ? *value : copy;
            if (!dynamic->StoreDynRecordFromPhase(id, Ticks(stored.time), static_cast<int32_t>(stored.lines.size()),
                                                  stored.df, speed, 2, stored.lines.data(), 0.0f, typeCode, 0))
                return false;
        }
        return true;
    }
    case K350Kind::Time: {
        auto* timeCell = cell->IsTimeType() ? dynamic_cast<CDataCellTimeType*>(cell) : nullptr;
        if (!timeCell)
            return false;
        double factor = 1.0, offset = 0.0;
        if (!k220::GetUnitConversion(GetUnit(), cellUnit, factor, offset))
            return false;
        for (const auto& v : values) {
            const auto* value = dynamic_cast<const CK350TimeValue*>(v.get());
            if (!value)
                continue;
            const double speed = speedOf(WidenFloatLimits(value->speed));
            // The conversion works on a copy of the samples, so the measurement can be stored
            // again into a cell with another unit.
            std::vector<SampleRecord> samples = value->samples;
            if (factor != 1.0)
                for (SampleRecord& s : samples)
                    s.value = DoubleToFloatSafe(s.value * factor + offset);
            int32_t id = -1;
            if (!timeCell->StoreTimeRecordValues(id, Ticks(value->time), static_cast<int32_t>(samples.size()),
                                                 value->dt, speed, 0, samples.data(), 0.0f, typeCode, 0.0, 0, 0))
                return false;
        }
        return true;
    }
    case K350Kind::Delvan: {
        auto* dynamic = cell->IsDelvan() ? cell->AsDynamic() : nullptr;
        if (!dynamic)
            return false;
        for (const auto& v : values) {
            const auto* value = dynamic_cast<const CK350DelvanValue*>(v.get());
            if (!value)
                continue;
            double speed = value->speed;
            // This kind bypasses speedOf, so useTreeSpeed has no influence. A speed above 0 and up
            // to 500 is kept; 25 stays, while 0, 600 or NaN is replaced by the tree's speed. The
            // negated comparison catches NaN too, as any comparison with it is false.
            if (!(speed > 0.0) || speed > 500.0 || speed == DBL_MAX || std::isnan(speed))
                speed = cellTreeSpeed();
            DynRecordHeader hdr;
            hdr.Time = Ticks(value->time);
            hdr.Speed = speed;
            hdr.Instrument = typeCode;
            hdr.RedVal = -1.0;
            int32_t id = -1;
            // The result is stored as it stands, with no unit conversion, which is why FitsCell
            // does not compare units for this kind.
            if (!dynamic->StoreDelvanRecord(id, hdr, value->result))
                return false;
        }
        return true;
    }
    }
    return false;
}
