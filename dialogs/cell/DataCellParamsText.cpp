// The parameters page's texts turned back into values, and units into row texts.
#include "dialogs/cell/DataCellParams.h"

#include "core/CodeTexts.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "model/cells/DataCell.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

using namespace platform::ui;
using k220::PhysicalUnit;

namespace {

// Ties a quantity code to its row label and to the unit that quantity is currently shown in. The
// text and display unit are pointers, so a group never holds its own copy and must not outlive
// what it points to.
struct QuantityGroup {
    int32_t quantity;
    const QString* text;
    const PhysicalUnit* displayUnit;
};

// The quantity groups of the unit rows in the order a row text is looked up.
std::vector<QuantityGroup> RowGroups() {
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    // The percent group has no entry in the settings, and the returned vector keeps this address
    // after the call, so the unit has to be static.
    static const PhysicalUnit percent = k220::UnitPercent;
    return {{4, &g_strCommon.Acc, &s.Acceleration},  {3, &g_strCommon.Vel, &s.Velocity},
            {2, &g_strCommon.Disp, &s.Displacement}, {13, &g_strCommon.Curr, &s.Current},
            {6, &g_strCommon.Volt, &s.Voltage},      {12, &g_strCommon.Pow, &s.Power},
            {10, &g_strCommon.Press, &s.Press},      {5, &g_strCommon.Temp, &s.Temperature},
            {7, &g_strUnits.Speed, &s.Speed},        {15, &g_strUnits.Percent, &percent}};
}

// Both directions of the conversion go through this format: UnitToRowText produces it and
// UnitFromRowText compares against it. A change here therefore reaches both at once.
QString GroupRowText(const QuantityGroup& group) {
    return QStringLiteral("%1 [%2]").arg(*group.text, UnitToText(*group.displayUnit));
}

// Lists the units UnitFromSymbol can recognise by symbol. The search runs table by table and the
// first match wins; units such as UnitVolt stand in two tables, but both entries are the same
// constant.
const std::vector<std::vector<PhysicalUnit>>& SymbolTables() {
    using namespace k220;
    static const std::vector<std::vector<PhysicalUnit>> tables = {
        {UnitG, UnitMPerS2, UnitMicrometre, UnitMillimetre, UnitInch, UnitMil, UnitMmPerS, UnitIps, UnitVolt,
         UnitMillivolt, UnitAmpere, UnitMilliampere},
        {UnitHz, UnitRpm, UnitCps, UnitCpm},
        {UnitVolt, UnitMillivolt, UnitMilliampere, UnitAmpere, UnitMicrometre, UnitMil, UnitCelsius,
         UnitFahrenheit, UnitKelvin, UnitKilopascal, UnitKilowatt, UnitMegawatt, UnitHz, UnitRpm,
         UnitPercent}};
    return tables;
}

// Recognises the text that stands for keeping the previous values. Readers give it a code of its
// own instead of parsing it: -1 for a sampling frequency or a duration, 0 for the trigger control.
bool IsMarker(const QString& text) {
    return text == g_strCommon.PrevValues;
}

void ShowNotAValidDuration(const QString& text) {
    ShowMessageBox(nullptr, FormatString(g_strCommon.Err_NotAValidInputFmt, text), g_strCommon.Error, MB_OK);
}

} // namespace

// A unit whose code is 1 shows its own text. Others show the row of their quantity, with the
// display unit from the settings rather than the unit passed in.
QString CDataCellParams::UnitToRowText(const PhysicalUnit& unit) {
    if (unit.unit == 1)
        return UnitToText(unit);
    // No group has quantity 0, so an undefined unit falls through the loop and gives an empty
    // text.
    const int32_t quantity = k220::IsUnitUndefined(unit) ? 0 : k220::GetUnitQuantity(unit);
    for (const QuantityGroup& group : RowGroups())
        if (group.quantity == quantity)
            return GroupRowText(group);
    return QString();
}

// Rebuilds each row text from the present settings and looks for an exact match. A row text made
// before a display unit changed no longer matches and becomes a custom unit.
PhysicalUnit CDataCellParams::UnitFromRowText(const QString& text) {
    for (const QuantityGroup& group : RowGroups())
        if (GroupRowText(group) == text)
            return *group.displayUnit;
    return MakeCustomUnit(text);
}

PhysicalUnit CDataCellParams::UnitFromSymbol(const QString& text) {
    for (const auto& table : SymbolTables())
        for (const PhysicalUnit& unit : table)
            if (UnitToText(unit) == text)
                return unit;
    return MakeCustomUnit(text);
}

// The first row present decides, in the order RowQuantity, RowQuantityB, RowSpeedQuantity. Without
// any of them the text is empty, which GetCurrentUnit turns into the undefined unit.
QString CDataCellParams::GetCurrentUnitText() const {
    if (HasRow(RowQuantity))
        return unitValueA;
    if (HasRow(RowQuantityB))
        return unitValueB;
    if (HasRow(RowSpeedQuantity))
        return speedUnitValue;
    return QString();
}

// An empty text names no unit: the other pages get the undefined unit, as without this page,
// rather than a free-text unit without a name.
PhysicalUnit CDataCellParams::GetCurrentUnit() const {
    const QString text = GetCurrentUnitText();
    if (text.isEmpty())
        return k220::UnitNone;
    return UnitFromRowText(text);
}

// Replaces the unit by the first standard choice of the same quantity, both in the cells and in
// the caller's variable. On false neither has been changed. Undefined and free-text units are
// turned away before their table row is looked up.
bool CDataCellParams::AdoptStandardUnit(PhysicalUnit& unit) {
    if (g_UserGlobalSettings.UnitsSystem != 1 || k220::IsUnitUndefined(unit) || k220::IsFreeTextUnit(unit))
        return false;
    const int32_t category = k220::GetUnitTableRow(unit).category;
    if (category != 0 && category != 1)
        return false;
    const int32_t quantity = k220::GetUnitQuantity(unit);
    for (const QString& symbol : standardUnitChoices) {
        // UnitFromSymbol answers an unknown symbol with a free-text unit, so that result means the
        // choice cannot be used and the next one is tried.
        const PhysicalUnit standard = UnitFromSymbol(symbol);
        if (k220::IsFreeTextUnit(standard) || k220::GetUnitQuantity(standard) != quantity)
            continue;
        for (CDataCell* cell : Cells())
            if (cell)
                cell->SetUnit(standard);
        unit = standard;
        return true;
    }
    return false;
}

// Returns false in every case, so a reader can write "parse || NotANumber(text)" and both report
// and fail in one expression.
bool CDataCellParams::NotANumber(const QString& text) {
    ShowMessageBox(this, FormatString(g_strCommon.NotNumberFmt, text), g_strCommon.Error, MB_OK);
    return false;
}

namespace {

// The number of a frequency text in Hz; false when the text is not a number.
bool ReadHz(const QString& text, float factor, float& hz) {
    float value = 0;
    if (!ParseFloatText(text, value))
        return false;
    // The factor is the number of displayed units per Hz: with a factor of 60, the text 1500 gives
    // 25 Hz. When parsing fails, hz keeps its old value.
    hz = value / factor;
    return true;
}

} // namespace

// The text for "none" is accepted as a lower limit of 0 Hz; GetFmax has no such case.
bool CDataCellParams::GetFmin(float& hz) {
    if (fminValue == g_strCommon.None) {
        hz = 0;
        return true;
    }
    return ReadHz(fminValue, GetFrequencyFactor(), hz) || NotANumber(fminValue);
}

bool CDataCellParams::GetFmax(float& hz) {
    return ReadHz(fmaxValue, GetFrequencyFactor(), hz) || NotANumber(fmaxValue);
}

bool CDataCellParams::GetFrequencyRange(float& fmin, float& fmax) {
    // Fmax is read first and a failure stops there, so the user sees one message even if both
    // texts are wrong. If only Fmin fails, fmax has already been written.
    return GetFmax(fmax) && GetFmin(fmin);
}

bool CDataCellParams::GetDemodFmin(float& hz) {
    if (!ReadHz(demodFminValue, GetFrequencyFactor(), hz))
        return NotANumber(demodFminValue);
    // The limit applies after the conversion and is therefore in Hz: with a factor of 60, an entry
    // of 120 is 2 Hz and is raised to 5. The text itself stays as typed.
    if (hz < 5)
        hz = 5;
    return true;
}

bool CDataCellParams::GetDemodFmax(float& hz) {
    if (!ReadHz(demodFmaxValue, GetFrequencyFactor(), hz))
        return NotANumber(demodFmaxValue);
    if (hz > 90000)
        hz = 90000;
    return true;
}

bool CDataCellParams::GetVfdFmin(float& hz) {
    if (!ReadHz(vfdFminValue, GetFrequencyFactor(), hz))
        return NotANumber(vfdFminValue);
    if (hz < 0)
        hz = 0;
    return true;
}

bool CDataCellParams::GetVfdFmax(float& hz) {
    if (!ReadHz(vfdFmaxValue, GetFrequencyFactor(), hz))
        return NotANumber(vfdFmaxValue);
    if (hz > 65536)
        hz = 65536;
    return true;
}

// Gives -1 for the previous-values marker and 0 for the choice that follows the band's Fmax.
// Negative numbers are refused, which keeps -1 free for the marker.
bool CDataCellParams::SamplingFrequencyOf(const QString& text, float& value) {
    if (IsMarker(text)) {
        value = -1;
        return true;
    }
    value = 0;
    if (text == g_strCommon.FSByBandFmax)
        return true;
    float read = 0;
    if (ParseFloatText(text, read) && read >= 0) {
        value = read;
        return true;
    }
    return false;
}

bool CDataCellParams::GetSamplingFrequency(float& value) {
    if (!HasRow(RowFs))
        return false;
    // An unreadable text has left value at 0, the code of the by-band choice, so the field is set
    // to that text and the two agree. No message appears, and the result is still true.
    if (!SamplingFrequencyOf(fsValue, value))
        fsValue = g_strCommon.FSByBandFmax;
    return true;
}

bool CDataCellParams::GetLength(float& value) {
    return ParseFloatText(lengthValue, value) || NotANumber(lengthValue);
}

bool CDataCellParams::GetDetectionType(int32_t& code) const {
    if (!HasRow(RowDetectFull))
        return false;
    code = ParseDetectionTextEx(detectValueFull);
    return true;
}

// Code 0 comes with two results: true means the marker was chosen, false means the text is
// unknown. Callers need the return value to tell them apart.
bool CDataCellParams::GetTriggerControl(int32_t& code) const {
    code = 0;
    if (triggerControlValue == g_strCommon.TriggerControl_Off)
        code = 1;
    else if (triggerControlValue == g_strCommon.TriggerControl_On)
        code = 2;
    else
        return IsMarker(triggerControlValue);
    return true;
}

int32_t CDataCellParams::ChannelFromText(const QString& text) const {
    return ParseChannelText(text);
}

// Averaging switched off counts as one average, and a negative count is also read as 1.
int32_t CDataCellParams::AveragesFromText(const QString& text) {
    if (text == g_strCommon.Avg_Off)
        return 1;
    const int32_t count = TextToInt(text);
    return count >= 0 ? count : 1;
}

int32_t CDataCellParams::OnOffFromText(const QString& text) {
    if (text == g_strCommon.On)
        return 1;
    if (text == g_strCommon.Off)
        return 2;
    return 0;
}

// Reads at most three characters before the percent sign, or from the whole text if there is none.
// "75%" gives 75, while any character that is not a digit, even a space as in "75 %", makes the
// result 0.
int32_t CDataCellParams::PercentFromText(const QString& text) {
    const qsizetype end = text.indexOf(u'%');
    const QString digits = text.left(end < 0 ? text.size() : end).left(3);
    int32_t value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value & 0xff;
}

// Accepts hours, hours:minutes or hours:minutes:seconds. "2" gives 7200, "1:30" gives 5400 and
// "0:00:45" gives 45. An empty text or the marker gives -1 with success; a refused text shows a
// message and leaves seconds unchanged.
bool CDataCellParams::DurationFromText(const QString& text, int32_t& seconds) {
    if (text.isEmpty() || IsMarker(text)) {
        seconds = -1;
        return true;
    }
    const QStringList parts = text.split(u':');
    int32_t hours = 0, minutes = 0, rest = 0;
    bool ok = false;
    if (parts.size() == 1) {
        if (parts[0].contains(u',') || parts[0].contains(u'.')) {
            double h = 0;
            ok = ParseDoubleText(parts[0], h) && h >= 0;
            // Fractional hours go straight into seconds, with hours left at 0 so they are not
            // counted twice: 1.5 hours is 5400. Any part of a second is cut off.
            rest = int32_t(h * 3600);
        } else {
            ok = ParseIntText(parts[0], hours) && hours >= 0;
        }
    } else if (parts.size() == 2) {
        ok = ParseIntText(parts[0], hours) && hours >= 0 && ParseIntText(parts[1], minutes) && minutes >= 0 &&
             minutes < 60;
    } else if (parts.size() == 3) {
        ok = ParseIntText(parts[0], hours) && hours >= 0 && ParseIntText(parts[1], minutes) && minutes >= 0 &&
             minutes <= 59 && ParseIntText(parts[2], rest) && rest >= 0 && rest < 60;
    }
    // The sum is formed in 64 bits so that a large hour count cannot overflow before the range
    // check. A total of zero is refused as well.
    const int64_t total = int64_t(hours) * 3600 + int64_t(minutes) * 60 + rest;
    if (!ok || total < 1 || total > INT32_MAX) {
        ShowNotAValidDuration(text);
        return false;
    }
    seconds = int32_t(total);
    return true;
}

int32_t CDataCellParams::AveragingCodeFromText(const QString& text) {
    return ParseAveragingText(text);
}

QString CDataCellParams::AveragingTextFromCode(int32_t code) {
    return GetAveragingText(code);
}

int32_t CDataCellParams::WeightingFromText(const QString& text) {
    // The position in this array is the returned code, 0 for no weighting up to 4 for D, so the
    // order must stay. Since 0 is a real choice, an unknown text gives -1.
    const QString* texts[] = {&g_strCommon.OctWeighting_None, &g_strCommon.OctWeighting_A,
                              &g_strCommon.OctWeighting_B, &g_strCommon.OctWeighting_C,
                              &g_strCommon.OctWeighting_D};
    for (int32_t i = 0; i < 5; ++i)
        if (text == *texts[i])
            return i;
    return -1;
}

int32_t CDataCellParams::OctResolutionFromText(const QString& text) {
    // Codes are positions counted from 1, not the resolution itself: the text for 12 gives 3. This
    // leaves 0 for an unknown text.
    const QString* texts[] = {&g_strCommon.OctResolution_1, &g_strCommon.OctResolution_3,
                              &g_strCommon.OctResolution_12, &g_strCommon.OctResolution_24};
    for (int32_t i = 0; i < 4; ++i)
        if (text == *texts[i])
            return i + 1;
    return 0;
}

int32_t CDataCellParams::LevelAveragingFromText(const QString& text) {
    if (text == g_strCommon.AverLin)
        return 1;
    if (text == g_strCommon.AverPH)
        return 2;
    return 0;
}
