/*
 * Holds a list of families together with the units their numbers are in, and copies, converts,
 * numbers and sorts that list as a whole. A unit change works on a copy of the records, so that
 * the records and the units beside them change together or not at all. Sorting remembers its key
 * and direction, which lets Resort repeat the order after records have changed. Numbers follow the
 * list order only at the moment Renumber runs. The last function turns a result code into its
 * display text.
 */
#include "graphs/data/HarmFamilies.h"

#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrFreqFamily.h"
#include "model/cells/UnitConversion.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Between 1 RMS, 2 peak (0-P) and 3 peak-to-peak of a sine.
bool ConvertDetectionType(double& value, int32_t from, int32_t to) {
    // Equal codes succeed before they are looked up, so a pair of unset codes (0 and 0) passes
    // with the value untouched.
    if (from == to)
        return true;
    // The size of each code relative to RMS; 0 marks an unknown code, which makes the conversion
    // fail below. From 1 to 3 a value of 10 becomes 28.28, from 3 to 2 it becomes 5.
    const auto level = [](int32_t code) {
        switch (code) {
        case 1:
            return 1.0;
        case 2:
            return std::sqrt(2.0);
        case 3:
            return 2.0 * std::sqrt(2.0);
        default:
            return 0.0;
        }
    };
    const double a = level(from), b = level(to);
    if (a == 0.0 || b == 0.0)
        return false;
    value *= b / a;
    return true;
}

// Name order: UTF-16 code units as unsigned, a prefix first.
bool NameLess(const QString& a, const QString& b) {
    // Comparing raw code units makes the order independent of the locale: every capital A to Z
    // sorts before every small letter, so "B" comes before "a".
    const ushort* pa = a.utf16();
    const ushort* pb = b.utf16();
    return std::lexicographical_compare(pa, pa + a.size(), pb, pb + b.size());
}

} // namespace

void FamilyRecord::CollectFrequencies(std::vector<double>& out) const {
    out.push_back(frequency);
    for (const FamilyLine& line : lines)
        out.push_back(line.frequency);
}

namespace Family {

CHarmFamilies::CHarmFamilies() = default;

CHarmFamilies::CHarmFamilies(const CHarmFamilies& other) {
    CopyFrom(other);
}

CHarmFamilies& CHarmFamilies::operator=(const CHarmFamilies& other) {
    CopyFrom(other);
    return *this;
}

CHarmFamilies::~CHarmFamilies() = default;

void CHarmFamilies::CopyFrom(const CHarmFamilies& other) {
    // Without this test a copy into itself would clear m_Spectrum below before reading it.
    if (&other == this)
        return;
    m_Families = other.m_Families;
    m_FrequencyUnit = other.m_FrequencyUnit;
    m_AmplitudeUnit = other.m_AmplitudeUnit;
    m_Detection = other.m_Detection;
    m_Speed = other.m_Speed;
    m_ColorList = other.m_ColorList;
    m_SortKey = other.m_SortKey;
    m_SortAscending = other.m_SortAscending;
    m_LineSpacing = other.m_LineSpacing;
    m_WindowFactor = other.m_WindowFactor;
    m_StartFrequency = other.m_StartFrequency;
    m_Peaks = other.m_Peaks;
    m_TotalRms = other.m_TotalRms;
    m_StatisticNoiseLevel = other.m_StatisticNoiseLevel;
    // The spectrum is emptied first and the line count set only after its copy succeeded, so a
    // failed allocation leaves an empty spectrum with a count of 0, never a count without data.
    m_Spectrum.clear();
    m_LineCount = 0;
    try {
        m_Spectrum = other.m_Spectrum;
        m_LineCount = other.m_LineCount;
    } catch (const std::bad_alloc&) {
        // The copy goes on without a spectrum.
        m_Spectrum.clear();
    }
}

bool CHarmFamilies::SetUnits(int32_t frequencyUnit, const k220::PhysicalUnit& unit, int32_t detection,
                             double speed) {
    if (frequencyUnit == m_FrequencyUnit && k220::UnitsEqual(unit, m_AmplitudeUnit) &&
        detection == m_Detection)
        return true;
    if (!k220::AreUnitsCompatible(&m_AmplitudeUnit, &unit, false, false))
        return false;
    const bool frequencyChanges = frequencyUnit != m_FrequencyUnit;
    const bool unitChanges = !k220::UnitsEqual(unit, m_AmplitudeUnit);
    const bool detectionChanges = detection != m_Detection;
    // Converted into a copy, taken only when every value converted: a half-converted list would
    // mix the old and the new units under the old ones.
    std::vector<FamilyRecord> converted = m_Families;
    bool ok = true;
    for (FamilyRecord& record : converted) {
        if (frequencyChanges) {
            if (!ConvertValueBetweenUnits(&record.frequency, m_FrequencyUnit, frequencyUnit, speed)) {
                ok = false;
                continue;
            }
            for (FamilyLine& line : record.lines) {
                if (!ConvertValueBetweenUnits(&line.frequency, m_FrequencyUnit, frequencyUnit, speed))
                    ok = false;
            }
        }
        // The share is a percentage and stays as it is; only the amplitude depends on the unit and
        // the detection. Both steps can apply to one amplitude, the unit first and then the
        // detection factor.
        if (unitChanges && !ConvertUnitValue(record.amplitude, m_AmplitudeUnit, unit))
            ok = false;
        if (detectionChanges && !ConvertDetectionType(record.amplitude, m_Detection, detection))
            ok = false;
    }
    if (!ok)
        return false;
    m_Families = std::move(converted);
    SetUnitsNoConvert(frequencyUnit, unit, detection, speed);
    return true;
}

void CHarmFamilies::SetUnitsNoConvert(int32_t frequencyUnit, const k220::PhysicalUnit& unit,
                                      int32_t detection, double speed) {
    m_FrequencyUnit = frequencyUnit;
    m_AmplitudeUnit = unit;
    m_Detection = detection;
    m_Speed = speed;
}

double CHarmFamilies::GetXUnitsPerHz() const {
    const k220::PhysicalUnit unit = MakeStandardUnit(m_FrequencyUnit);
    if (!k220::IsUnitUndefined(unit)) {
        // Converting exactly 1 Hz yields the factor itself, for example 60 for RPM.
        double value = 1.0;
        ConvertUnitValue(value, k220::UnitHz, unit);
        return value;
    }
    // A code without a physical unit is counted in multiples of the speed: with m_Speed at 25 the
    // factor is 0.04, so 50 Hz becomes 2.
    return 1.0 / m_Speed;
}

k220::PhysicalUnit CHarmFamilies::GetXUnit() const {
    return MakeStandardUnit(m_FrequencyUnit);
}

FamilyRecord& CHarmFamilies::At(int32_t index) {
    // The cast turns a negative index into a huge one, so at() throws for it as well.
    return m_Families.at(size_t(index));
}

const FamilyRecord& CHarmFamilies::At(int32_t index) const {
    return m_Families.at(size_t(index));
}

void CHarmFamilies::RemoveAt(int32_t index) {
    m_Families.erase(m_Families.begin() + index);
}

void CHarmFamilies::Clear() {
    m_Families.clear();
}

void CHarmFamilies::Renumber() {
    // Removing the second of the families 1, 2, 3 leaves the numbers 1 and 3 until this runs; it
    // also overwrites the numbers after a sort with the new order.
    for (size_t i = 0; i < m_Families.size(); ++i)
        m_Families[i].number = int32_t(i + 1);
}

void CHarmFamilies::ClearHighlights() {
    for (FamilyRecord& record : m_Families)
        record.highlighted = 0;
}

void CHarmFamilies::SortBy(int32_t key, int32_t ascending) {
    // Descending swaps the arguments instead of negating the result, which would break the strict
    // ordering that the sort requires. Equal records therefore keep their present order in both
    // directions.
    const auto sortOn = [&](auto less) {
        if (ascending)
            std::stable_sort(m_Families.begin(), m_Families.end(), less);
        else
            std::stable_sort(m_Families.begin(), m_Families.end(),
                             [&](const FamilyRecord& a, const FamilyRecord& b) { return less(b, a); });
    };
    switch (key) {
    case 1:
        sortOn([](const FamilyRecord& a, const FamilyRecord& b) { return NameLess(a.name, b.name); });
        break;
    case 2:
        sortOn([](const FamilyRecord& a, const FamilyRecord& b) { return a.frequency < b.frequency; });
        break;
    case 4:
        sortOn([](const FamilyRecord& a, const FamilyRecord& b) { return a.kind < b.kind; });
        break;
    case 5:
        sortOn([](const FamilyRecord& a, const FamilyRecord& b) { return a.amplitude < b.amplitude; });
        break;
    case 6:
        sortOn([](const FamilyRecord& a, const FamilyRecord& b) { return a.share < b.share; });
        break;
    default:
        // Returns before the key and direction are stored, so Resort on a set that was never
        // sorted (key 0) also does nothing.
        return;
    }
    m_SortKey = key;
    m_SortAscending = ascending ? 1 : 0;
}

void CHarmFamilies::Resort() {
    SortBy(m_SortKey, m_SortAscending);
}

} // namespace Family

QString GetFamilyErrorText(int32_t value) {
    switch (value) {
    case Family::FamErr_Undef:
        return g_strFreqFamily.Msg_FamErr_Undef;
    case Family::FamErr_OK:
        return g_strFreqFamily.Msg_FamErr_OK;
    case Family::FamErr_NoPeak:
        return g_strFreqFamily.Msg_FamErr_NoPeak;
    case Family::FamErr_UNoisTh:
        return g_strFreqFamily.Msg_FamErr_UNoisTh;
    case Family::FamErr_AlrdExs:
        return g_strFreqFamily.Msg_FamErr_AlrdExs;
    default:
        return QStringLiteral("Value out of enum Family::eFamilyErrorVal");
    }
}
