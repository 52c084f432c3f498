// The harmonic families of the amplitude line: found in the record's lines with the machine's
// speeds, bearings and marks, kept in the display units, evaluated, coloured and numbered, shown
// as overlays and left as line marks in the stored record.
#include "graphs/data/SpecAmplitude.h"

#include "core/NumericUtils.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecRecords.h"
#include "model/cells/UnitConversion.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds each line index once.
void AddLineOnce(std::vector<int32_t>& lines, double position, double step) {
    const int32_t line = int32_t(std::lround(position / step));
    if (std::find(lines.begin(), lines.end(), line) == lines.end())
        lines.push_back(line);
}

} // namespace

// Labels the set as Hz (unit code 1) without converting what it holds, so it suits an empty set or
// one already in Hz. RecomputeFamilies clears the set before it gets here.
void CProviderAmplitude::SetFamilyStateHz() {
    Families.SetUnitsNoConvert(1, Record->GetValueUnit(), GetCurrentDetection(),
                               GetSpeedInUnit(k220::UnitHz));
}

bool CProviderAmplitude::ConvertFamiliesTo(int32_t xUnitCode) {
    const k220::PhysicalUnit unit = Record->GetValueUnit();
    const int32_t detection = GetCurrentDetection();
    const double speed = GetSpeedInUnit(k220::UnitHz);
    // An empty set has nothing to convert; it takes the units (also on its first use).
    if (Families.GetCount() == 0) {
        Families.SetUnitsNoConvert(xUnitCode, unit, detection, speed);
        return true;
    }
    return Families.SetUnits(xUnitCode, unit, detection, speed);
}

// The argument is the number of families held before the search, so new ones take up the colour
// list where the old ones ended: with first = 2, two new families get colours 2 and 3. A number
// below 1 marks a family as new, wherever a sort has put it, so the colours must be given before
// Renumber.
void CProviderAmplitude::FinishFamilies(uint64_t first) {
    int index = int(first);
    for (uint64_t i = 0; i < Families.GetCount(); ++i) {
        FamilyRecord& family = Families.At(int32_t(i));
        if (family.number < 1)
            family.colour = int32_t(Families.GetColorList().GetColor(index++));
    }
    Families.Renumber();
    Families.BuildOverlays(&FamilyOverlays);
}

bool CProviderAmplitude::RefreshFamilies() {
    if (!Record || !GetBuffer())
        return false;
    const int32_t code = GetXUnitCode();
    // Compared before ConvertFamiliesTo, which gives the set the current units; afterwards no
    // difference would be found and the overlays would stay at their old places.
    const bool unchanged = Families.GetXUnitCode() == code &&
                           k220::UnitsEqual(Families.GetAmplitudeUnit(), Record->GetValueUnit()) &&
                           Families.GetDetectionType() == GetCurrentDetection();
    if (!ConvertFamiliesTo(code))
        return false;
    // The overlays show the families where the axis now has them.
    if (!unchanged)
        Families.BuildOverlays(&FamilyOverlays);
    return true;
}

// Leaves the families in Hz; EnsureFamilies converts them afterwards. If the lines cannot be read
// it returns before clearing, so the old set and the stale flag stay as they were.
bool CProviderAmplitude::RecomputeFamilies() {
    std::vector<float> values;
    if (!Record || !GetBuffer() || !GetValues(values))
        return false;
    // A full recomputation: a refresh that failed must not leave the old families beside
    // their new copies.
    Families.Clear();
    SetFamilyStateHz();
    DetectFamiliesWithMachine();
    Families.SortBy(5, 0);
    FamiliesStale = 0;
    return true;
}

// A current set needs no more than the conversion to the axis unit. A stale set or a failed
// conversion leads to a full search, and the second refresh then takes its result from Hz to the
// axis unit.
void CProviderAmplitude::EnsureFamilies() {
    const bool refreshed = RefreshFamilies();
    if (FamiliesStale || !refreshed) {
        // The search runs in Hz; the callers get the families in the display units.
        if (RecomputeFamilies())
            RefreshFamilies();
    }
}

std::vector<std::unique_ptr<IMovable>>* CProviderAmplitude::GetFamilyOverlays() {
    EnsureFamilies();
    return &FamilyOverlays;
}

Family::CHarmFamilies* CProviderAmplitude::GetHarmonicFamilies() {
    EnsureFamilies();
    return &Families;
}

// The search itself waits until EnsureFamilies next finds the flag set, so several invalidations
// in a row cost one search.
void CProviderAmplitude::InvalidateFamilies() {
    FamiliesStale = 1;
    Families.Clear();
}

bool CProviderAmplitude::DetectFamiliesWithMachine() {
    std::vector<float> values;
    if (!Record || !GetBuffer() || !GetValues(values) || values.empty())
        return false;
    // Read before the search adds anything, because FinishFamilies derives the first colour for
    // the new families from it.
    const uint64_t first = Families.GetCount();
    SetFamilyStateHz();
    Families.SetSpectrum(values.data(), int32_t(values.size()), GetSpacingHz(), GetZoomHz(),
                         GetWindowNoiseBandwidth());
    Families.AddMachineFamilies(GetStoredSpeedInUnit(k220::UnitHz), GetDataCell());
    EvaluateFamilies();
    FinishFamilies(first);
    return true;
}

// Adds to the families already held. The set goes to Hz for the search, since spacing and start
// are passed in Hz, and back to the axis unit before the amplitudes are evaluated.
bool CProviderAmplitude::DetectFamilies() {
    std::vector<float> values;
    if (!Record || !GetBuffer() || !GetValues(values) || values.empty())
        return false;
    const uint64_t first = Families.GetCount();
    // A failed conversion leaves the families as they are; the search goes on with them.
    ConvertFamiliesTo(1);
    Families.SetSpectrum(values.data(), int32_t(values.size()), GetSpacingHz(), GetZoomHz(),
                         GetWindowNoiseBandwidth());
    Families.SearchFamilies();
    ConvertFamiliesTo(GetXUnitCode());
    EvaluateFamilies();
    // Any other sort key leaves the order as the search made it.
    const int32_t key = Families.GetSortKey();
    if (key >= 1 && key <= 6)
        Families.Resort();
    FinishFamilies(first);
    return true;
}

bool CProviderAmplitude::EvaluateFamilies() {
    std::vector<float> values;
    if (!Record || !GetBuffer() || !GetValues(values) || values.empty())
        return false;
    const double bandwidth = GetWindowNoiseBandwidth();
    double sum = 0;
    for (float v : values)
        sum += double(v) * v;
    // The total level of the line, corrected for the window: lines of 3 and 4 with a bandwidth of
    // 1.5 give sqrt(25 / 1.5), about 4.08. The squares are summed in double, so large float values
    // do not overflow.
    const double level = std::sqrt(sum / bandwidth);
    const double step = GetSpacingHz();
    const double first = GetZoomHz();
    // The set may be in the axis unit while step and start are in Hz; this factor relates the two.
    const double perHz = Families.GetXUnitsPerHz();
    for (uint64_t i = 0; i < Families.GetCount(); ++i)
        ComputeFamilyAmplitude(values.data(), int32_t(values.size()), step, DoubleToFloatSafe(bandwidth),
                               level, first, Families.At(int32_t(i)), perHz);
    return true;
}

// Works on the caller's set: it replaces the provider's, gains a family at the cursor, and is
// copied back on success. After a failure past that assignment the caller's object is unchanged,
// but the provider already holds its copy.
bool CProviderAmplitude::AddHarmonicFamily(const QString& name, int colour, ICCursor* source,
                                           Family::CHarmFamilies* families) {
    double hz = 0;
    if (!families || !source || !Record || !AxisToFrequency(source->GetPosition(), hz))
        return false;
    Families = *families;
    if (!ConvertFamiliesTo(1))
        return false;
    int32_t index = -1;
    if (Families.AddFamilyAt(hz, &index) != Family::FamErr_OK || index < 0 ||
        uint64_t(index) >= Families.GetCount())
        return false;
    ConvertFamiliesTo(GetXUnitCode());
    Families.ClearHighlights();
    // This reference and the index count for the order before Resort, so all fields of the new
    // family are written first.
    FamilyRecord& added = Families.At(index);
    added.name = name;
    added.colour = colour;
    added.visible = 1;
    added.highlighted = 1;
    Families.Resort();
    Families.Renumber();
    Families.BuildOverlays(&FamilyOverlays);
    *families = Families;
    return true;
}

// Tests the set as it stands, without starting a search. A position that cannot be turned into a
// frequency gives FamErr_Undef.
int CProviderAmplitude::TestHarmonicFamilyAt(ICCursor* source) {
    double hz = 0;
    if (!source || !Record || !AxisToFrequency(source->GetPosition(), hz))
        return Family::FamErr_Undef;
    if (Families.GetXUnitCode() == 1)
        return Families.CheckFrequency(hz);
    // The test compares with the families' frequencies: a copy in Hz with the same threshold,
    // the provider's set left as it is.
    Family::CHarmFamilies inHz = Families;
    double threshold = 0;
    if (Families.GetNoiseThreshold(&threshold))
        inHz.SetNoiseThreshold(threshold);
    if (!inHz.SetUnits(1, Record->GetValueUnit(), GetCurrentDetection(), GetSpeedInUnit(k220::UnitHz)))
        return Family::FamErr_Undef;
    return inHz.CheckFrequency(hz);
}

// The set is copied back so that the caller sees the evaluated amplitudes. The result does not
// tell whether the line marks could be stored.
bool CProviderAmplitude::SetHarmonicFamilies(Family::CHarmFamilies* families) {
    if (!families)
        return false;
    Families = *families;
    EvaluateFamilies();
    Families.BuildOverlays(&FamilyOverlays);
    MarkFamilyLines();
    *families = Families;
    return true;
}

bool CProviderAmplitude::GetFamilyThreshold(double& threshold) {
    return Families.GetNoiseThreshold(&threshold);
}

void CProviderAmplitude::SetFamilyThreshold(double threshold) {
    Families.SetNoiseThreshold(threshold);
}

bool CProviderAmplitude::MarkFamilyLines() {
    if (!Record || !GetBuffer())
        return false;
    std::vector<int32_t> shown;
    std::vector<int32_t> hidden;
    double step = 0;
    // If the families are not in the axis unit, their frequencies cannot be divided by this
    // spacing; both lists then stay empty and the rewrite below just clears the marks.
    if (GetXSpacing(step) && step != 0 &&
        k220::UnitsEqual(Families.GetXUnit(), MakeStandardUnit(GetXUnitCode()))) {
        for (const FamilyRecord& family : Families.GetFamilies()) {
            std::vector<int32_t>& lines = family.visible ? shown : hidden;
            AddLineOnce(lines, family.frequency, step);
            for (const FamilyLine& line : family.lines)
                AddLineOnce(lines, line.frequency, step);
        }
    }
    MarkRecordChanged();
    return RewriteStoredLines(Record, [&](std::vector<DynSample>& items) {
        const auto mark = [&items](const std::vector<int32_t>& lines, bool on) {
            for (int32_t line : lines) {
                // Harmonics can lie beyond the stored lines; such indices are skipped.
                if (line < 0 || size_t(line) >= items.size())
                    continue;
                if (on)
                    items[size_t(line)].flag |= 1;
                else
                    items[size_t(line)].flag &= uint8_t(~1);
            }
        };
        for (DynSample& item : items)
            item.flag &= uint8_t(~1);
        mark(hidden, true);
        mark(shown, false);
    });
}
