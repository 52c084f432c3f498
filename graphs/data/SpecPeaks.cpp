// The peaks of the amplitude line, the labels of the label display modes built from the
// speed, the top peaks, the induction motor and the machine rows, and the stored-peak
// rewrites.
#include "graphs/data/SpecAmplitude.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrUnits.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/DataCell.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/Branch.h"
#include "model/tree/MachineLabelRows.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// The ratios of peak and of peak-to-peak to RMS for a sine.
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kTwoSqrt2 = 2.8284271247461903;

// Rejects zero, negative values, DBL_MAX, infinity and, since comparisons with it fail, a value
// that is not a number. Callers may therefore divide by a speed that passed.
bool IsUsableSpeed(double hz) {
    return hz > 0 && hz < DBL_MAX;
}

// An amplitude of the shown unit and detection in the cell's stored unit as RMS.
double AmplitudeToStored(double value, const k220::PhysicalUnit& shown, int detection,
                         const k220::PhysicalUnit& stored) {
    // The unit is converted first and the detection removed afterwards, so an offset is applied to
    // the value as shown. In equal units an amplitude of 10 becomes 7.07 for detection 2 and 3.54
    // for detection 3; other detection codes leave it as it is.
    double factor = 1;
    double offset = 0;
    if (!k220::UnitsEqual(shown, stored) && k220::GetUnitConversion(shown, stored, factor, offset))
        value = value * factor + offset;
    if (detection == 2)
        value /= kSqrt2;
    else if (detection == 3)
        value /= kTwoSqrt2;
    return value;
}

} // namespace

bool CProviderAmplitude::IsPeakAt(double x) {
    std::vector<float> v;
    double first = 0;
    double step = 0;
    if (!GetCurrentLines(v, first, step))
        return false;
    return IsStrictPeakAt(v.data(), int32_t(v.size()), x, first, step);
}

// The output is cleared before the lines are fetched, so a failure there leaves it empty and not
// with old peaks. A count of 0 or less returns earlier and leaves the vector untouched.
bool CProviderAmplitude::FindPeaks(std::vector<PeakPoint>* peaks, int n, bool byAmplitude) {
    if (!peaks || n <= 0)
        return false;
    peaks->clear();
    std::vector<float> v;
    double first = 0;
    double step = 0;
    if (!GetCurrentLines(v, first, step))
        return false;
    return FindLinePeaks(v.data(), int32_t(v.size()), first, step, n, byAmplitude, *peaks);
}

// Takes LabelWorkLock before LabelLock and holds it through the save, while the inner lock covers
// just the removal. Keep that order, as LabelLock is the last lock of the graph data.
bool CProviderAmplitude::DeleteUserLabels() {
    std::lock_guard<std::recursive_mutex> work(LabelWorkLock);
    {
        std::lock_guard<std::recursive_mutex> lock(LabelLock);
        // The predicate also frees what it removes, since the list holds owning raw pointers. Null
        // entries pass the test too and are dropped; deleting null does nothing.
        std::erase_if(Labels, [](CMovableLabel* label) {
            if (label && label->m_LabelType != CMovableLabel::kUserLabel)
                return false;
            delete label;
            return true;
        });
    }
    return SaveLabels() != 0;
}

bool CProviderAmplitude::HasUserLabels() {
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    return std::any_of(Labels.begin(), Labels.end(), [](const CMovableLabel* label) {
        return label && label->m_LabelType == CMovableLabel::kUserLabel;
    });
}

// The amplitude is read before the label lock is taken, in line with the lock order. The label is
// appended unsorted, so a caller that needs order by position sorts afterwards.
bool CProviderAmplitude::AddModeLabel(const QString& key, const QString& text, double x, int kind) {
    auto* label = new CMovableLabelDyn(this);
    label->Setup(key, text, 0.0, 0.0, x, GetValueAt(x), CMovableLabel::kShowAll, kind, 0);
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    Labels.push_back(label);
    return true;
}

// Takes the cursor from the buffer and passes null without one; the other overload then refuses
// the missing buffer itself.
bool CProviderAmplitude::BuildModeLabels(int mode, int arg) {
    (void)arg;
    CBuffer_Spec* buffer = GetBuffer();
    return BuildModeLabels(mode, buffer ? buffer->GetCursor() : nullptr);
}

// Modes 6, 8 and 9 derive their labels from the running speed, mode 7 can show the top peaks, and
// the remaining cases take the machine rows. Existing labels are not removed here.
bool CProviderAmplitude::BuildModeLabels(int mode, ICCursor* cursor) {
    CBuffer_Spec* buffer = GetBuffer();
    CDataCell* cell = GetDataCell();
    if (!buffer || !cell || !cell->GetParent() || !Record || !cell->GetDb())
        return false;
    if (mode == 6 || mode == 8 || mode == 9) {
        const double speed = Record->GetSpeed();
        // Without a usable speed these modes have nothing to show, which counts as success. The
        // check also protects the divisions by speedHz in the motor labels.
        if (!IsUsableSpeed(speed))
            return true;
        if (mode == 6)
            BuildSpeedLabel(speed);
        else if (mode == 9) {
            if (GetXUnitCode() != 6)
                BuildMachineLabels(speed);
        } else
            BuildInductionMotorLabels(speed, cursor);
        return true;
    }
    // If the setting is off or no peaks can be found, mode 7 does not end here but goes on to the
    // machine rows below.
    if (mode == 7 && g_UserGlobalSettings.TopPeakLbl) {
        std::vector<PeakPoint> peaks;
        // With byAmplitude false the highest peaks are still the ones chosen, but they come in
        // frequency order, so the labels are added from left to right.
        if (FindPeaks(&peaks, g_UserGlobalSettings.TopPeakCnt, false)) {
            const QString unit = GetXUnitText();
            for (const PeakPoint& peak : peaks) {
                auto* label = new CMovableLabelDyn(this);
                label->Setup(QStringLiteral("peaklabel"),
                             FormatSpecValue(peak.first) + unit + QStringLiteral("\r\n") +
                                 FormatSpecValue(peak.second),
                             0.0, 0.0, peak.first, peak.second, CMovableLabel::kShowAll, 7, 0);
                std::lock_guard<std::recursive_mutex> lock(LabelLock);
                Labels.push_back(label);
            }
            return true;
        }
    }
    BuildMachineRowLabels(mode, Record->GetSpeed());
    return true;
}

// Places one label at the running speed. On an axis without a unit factor it stays at 1, the first
// order; otherwise 25 Hz with a factor of 60 puts it at 1500. The bracket repeats the speed in the
// configured unit.
void CProviderAmplitude::BuildSpeedLabel(double speedHz) {
    const int code = GetXUnitCode();
    // No speed unit set reads as Hz, as the caption does: a bracket without a unit tells nothing.
    k220::PhysicalUnit speedUnit = g_UserGlobalSettings.Speed;
    if (k220::IsUnitUndefined(speedUnit))
        speedUnit = k220::UnitHz;
    const QString inSpeedUnit = QStringLiteral(" (") + FormatSpecValue(GetSpeedInUnit(speedUnit)) +
                                UnitToText(speedUnit) + QLatin1Char(')');
    QString text;
    double x = 1.0;
    double factor = 1;
    if (code == 5 || code == 6 || !SpecXUnitFactor(code, speedHz, factor)) {
        text = g_strUnits.Speed + QStringLiteral(" 1") + g_strUnits.xOrd + inSpeedUnit;
    } else {
        x = speedHz * factor;
        text = g_strUnits.Speed + QLatin1Char(' ') + FormatSpecValue(x) + GetXUnitText() + inSpeedUnit;
    }
    AddModeLabel(QStringLiteral("spdguid"), text, x, 6);
}

// Settles the line frequency first, then derives slip and pole-pass frequency from it and labels
// the line with its two sidebands. The caller must have checked speedHz, as it is a divisor here.
void CProviderAmplitude::BuildInductionMotorLabels(double speedHz, ICCursor* cursor) {
    CDataCell* cell = GetDataCell();
    const CBranch* machine = cell ? cell->GetMachine() : nullptr;
    const int code = GetXUnitCode();
    // The starting value, kept when there is no machine or when none of the cases below finds a
    // better one.
    double line = g_UserGlobalSettings.PowerLineFreqHz;
    // The highest peaks in frequency order, in Hz.
    auto peaksHz = [this](int n) {
        std::vector<PeakPoint> peaks;
        std::vector<double> hz;
        if (FindPeaks(&peaks, n, false)) {
            for (const PeakPoint& p : peaks) {
                double f = 0;
                // Peaks that cannot be expressed as a frequency are left out, so the result can be
                // shorter than n or empty.
                if (AxisToFrequency(p.first, f))
                    hz.push_back(f);
            }
        }
        return hz;
    };
    // Looks at the single highest peak and accepts it within 1 Hz of the expected line: for 50 Hz
    // a peak at 49.8 is taken, one at 48.5 is not. The capture is by reference, so line must hold
    // the expected value before the call.
    auto snapToPeak = [&]() {
        const std::vector<double> top = peaksHz(1);
        if (!top.empty() && std::fabs(top.front() - line) <= 1.0)
            line = top.front();
    };
    if (machine) {
        const double setting = machine->GetElMFlHz();
        if (setting == 0) {
            snapToPeak();
        } else if (setting == -1) {
            // For the setting -1 a cursor that is switched on and not at 0 decides. Otherwise the
            // three highest peaks are searched in frequency order, so the lowest of at least 1 Hz
            // wins.
            double f = 0;
            if (cursor && cursor->GetMode() != 0 && cursor->GetPosition() != 0 &&
                AxisToFrequency(cursor->GetPosition(), f)) {
                line = f;
            } else {
                for (double hz : peaksHz(3)) {
                    if (hz >= 1) {
                        line = hz;
                        break;
                    }
                }
            }
        } else if (setting > 0) {
            line = setting;
            snapToPeak();
        }
    }
    // With a 50 Hz line, a speed of 24.5 Hz and no pole setting this gives 2 x floor(2.04) = 4
    // poles, a slip of 100 / 4 - 24.5 = 0.5 and a pole-pass frequency of 2, hence labels at 48, 50
    // and 52 Hz.
    const InductionMotorLines motor =
        ComputeInductionMotorLines(line, speedHz, machine ? machine->GetElMPoles() : 0);
    double factor = 1;
    const bool noStandardUnit = code == 5 || code == 6 || !SpecXUnitFactor(code, speedHz, factor);
    // Without a unit factor the axis position is the multiple of the speed, so 50 Hz at 25 Hz lies
    // at 2.
    auto toAxis = [&](double hz) { return noStandardUnit ? hz / speedHz : hz * factor; };
    const QString fl = g_strLabel.Label_LineFreq;
    const QString fp = g_strLabel.Label_PolePassFreq;
    const QString key = QStringLiteral("elm_guid");
    // With a slip of 0 the pole-pass frequency is 0 as well and both sidebands would fall on the
    // line label, so they are left out.
    if (motor.slip > 0)
        AddModeLabel(key, fl + QLatin1Char('-') + fp, toAxis(line - motor.polePass), 8);
    AddModeLabel(key, fl, toAxis(line), 8);
    if (motor.slip > 0)
        AddModeLabel(key, fl + QLatin1Char('+') + fp, toAxis(line + motor.polePass), 8);
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    SortLabelsByX(Labels);
}

// Adds the rows whose type belongs to the mode and brings each frequency to the axis in one of
// three ways: as a multiple of an item's speed, as a ratio to the speed, or by plain unit
// conversion. A row that cannot be converted is skipped without affecting the others.
void CProviderAmplitude::BuildMachineRowLabels(int mode, double speedHz) {
    CDataCell* cell = GetDataCell();
    I_TreeItem* parent = cell ? cell->GetParent() : nullptr;
    std::vector<MachineLabelRow> rows;
    if (!parent || !CollectMachineLabelRows(parent, rows))
        return;
    const int code = GetXUnitCode();
    const bool noStandardUnit = code == 5 || code == 6;
    const k220::PhysicalUnit axisUnit = SpecXUnitOfCode(code);
    std::vector<CMovableLabel*> made;
    for (const MachineLabelRow& row : rows) {
        // Row types are shifted by 3 against the display modes, so mode 5 shows the rows of type
        // 2.
        const int kind = row.type + 3;
        if (kind != mode)
            continue;
        double x = row.frequency;
        if (k220::IsUnitUndefined(row.unit)) {
            // A multiple of the speed of the item the row belongs to.
            if (!IsUsableSpeed(speedHz))
                continue;
            // Brings the speed from the cell's parent to the row's item: 50 Hz with a factor of 2
            // gives 25 Hz, and a row of 3 then stands for 75 Hz. Without an item or a usable
            // factor the speed is taken unchanged.
            double speed = speedHz;
            double factor = 1;
            if (row.item && GetSpeedFactorToAncestor(parent, row.item, factor) && factor != 0)
                speed /= factor;
            if (!ConvertValueBetweenUnits(&x, 5, code, speed))
                continue;
        } else if (noStandardUnit) {
            if (!IsUsableSpeed(speedHz))
                continue;
            double factor = 1;
            double offset = 0;
            if (!k220::GetUnitConversion(k220::UnitHz, row.unit, factor, offset))
                continue;
            // The speed is brought into the row's unit so that the quotient has none. At 25 Hz and
            // a factor of 60 the speed is 1500, and a row of 3000 lies at 2.
            const double speed = speedHz * factor + offset;
            if (speed == 0)
                continue;
            x = row.frequency / speed;
        } else {
            double factor = 1;
            double offset = 0;
            if (!k220::GetUnitConversion(row.unit, axisUnit, factor, offset))
                continue;
            // This way needs no speed, so such rows are labelled even when the record has none.
            x = row.frequency * factor + offset;
        }
        auto* label = new CMovableLabelDyn(this);
        label->Setup(QString::number(kind), row.text, 0.0, 0.0, x, GetValueAt(x), CMovableLabel::kShowAll,
                     mode, 0);
        made.push_back(label);
    }
    // Sorts the new labels alone and outside the lock; they are appended in that order, and labels
    // already in the list keep their places.
    SortLabelsByX(made);
    std::lock_guard<std::recursive_mutex> lock(LabelLock);
    Labels.insert(Labels.end(), made.begin(), made.end());
}

bool CProviderAmplitude::AddSyntheticPeaks(const std::vector<int32_t>& lines, const PeakEditParams& shape) {
    MarkRecordChanged();
    CBuffer_Spec* buffer = GetBuffer();
    if (!Record || !Record->GetSpecCell())
        return false;
    // The unit of the last load, or the buffer's when nothing was loaded yet.
    k220::PhysicalUnit shown = Record->GetValueUnit();
    if (k220::IsUnitUndefined(shown) && buffer)
        shown = buffer->GetRecordValueUnit();
    // The amplitude is converted in a copy because the request is constant and in the shown unit,
    // whereas WriteSyntheticPeaks expects the stored unit as RMS. Without a buffer detection 1 is
    // assumed, which divides by nothing.
    PeakEditParams stored = shape;
    stored.amplitude = AmplitudeToStored(shape.amplitude, shown, buffer ? buffer->GetDetectionType() : 1,
                                         Record->GetSpecCell()->GetUnit());
    return RewriteStoredLines(
        Record, [&](std::vector<DynSample>& items) { WriteSyntheticPeaks(items, lines, stored); });
}

// The factors are paired with the lines by index. Being plain ratios they need no unit conversion,
// unlike the amplitude in AddSyntheticPeaks.
bool CProviderAmplitude::ScalePeaks(const std::vector<int32_t>& lines, const std::vector<double>& factors) {
    MarkRecordChanged();
    return RewriteStoredLines(Record,
                              [&](std::vector<DynSample>& items) { ScaleLinePeaks(items, lines, factors); });
}
