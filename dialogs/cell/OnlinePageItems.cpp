// The per-unit value rows, the interval combo and the number combo with a unit.
#include "dialogs/cell/OnlinePageItems.h"

#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/StringUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "model/cells/UnitConversion.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

namespace {

// Turns lists of values per unit into row text and back, and holds the row classes that show them.
// Text typed into a row is split into fields, each field is checked against the range and matched
// to a unit, and the resulting list replaces the row's old one. Absolute and relative rows share
// one formatter and one parser and differ in the factor and in the setter that stores a value. The
// mixed marker passes through both directions unscaled, as "< Various >".
QString VariousText() {
    return QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >");
}

// Joins the entries with ";" after multiplying each by the factor, so a stored 0.05 with factor
// 100 gives "5". A list of one entry gets no unit prefix, because the unit stands in the row name
// or is not needed. An empty list gives an empty text.
QString FormatList(const UnitValueList& list, double factor) {
    QStringList parts;
    const bool withUnits = list.size() > 1;
    for (const UnitValue& entry : list) {
        QString part;
        if (withUnits && !k220::IsUnitUndefined(entry.unit))
            part = UnitToText(entry.unit) + QStringLiteral(":");
        // The marker is tested before scaling: DBL_MIN times 100 would no longer equal it and
        // would print as a number.
        part += entry.value == kMixedUnitValue ? VariousText() : FormatValueText(entry.value * factor, 10);
        parts << part;
    }
    return parts.join(QLatin1Char(';'));
}

using ValueParser = bool (*)(const QString&, double, double, double&);
using ValueSetter = void (*)(UnitValueList&, const k220::PhysicalUnit&, double);

// Shared by the absolute and relative parsers, which pass in their own value parser and setter.
// The result is cleared first and filled field by field, so after a false return it can hold the
// fields before the bad one; use it only after true.
bool ParseList(const QString& text, const UnitValueList& itemList, double minimum, double maximum,
               UnitValueList& out, ValueParser parse, ValueSetter set) {
    out.clear();
    std::vector<QString> fields;
    // When the split yields nothing, the parse succeeds with an empty list.
    if (!SplitFields(text, fields, QStringLiteral(";")))
        return true;
    for (const QString& field : fields) {
        const QStringList pieces = field.split(QLatin1Char(':'));
        k220::PhysicalUnit unit;
        double value = 0;
        if (pieces.size() == 1) {
            if (!parse(pieces[0], minimum, maximum, value))
                return false;
            if (itemList.size() == 1)
                unit = itemList.front().unit;
        } else if (pieces.size() == 2) {
            // The unit is looked up first and the "||" stops at the first failure, so a field with
            // both a bad unit and a bad value raises one message, not two.
            if (!FindValueUnit(pieces[0].trimmed(), itemList, unit) ||
                !parse(pieces[1], minimum, maximum, value))
                return false;
        } else {
            continue;
        }
        set(out, unit, value);
    }
    return true;
}

} // namespace

QString FormatUnitValues(const UnitValueList& list) {
    return FormatList(list, 1.0);
}

QString FormatRelUnitValues(const UnitValueList& list) {
    return FormatList(list, 100.0);
}

bool ParseUnitValues(const QString& text, const UnitValueList& itemList, double minimum, double maximum,
                     UnitValueList& out) {
    return ParseList(text, itemList, minimum, maximum, out, &ParseUnitValue, &SetUnitValue);
}

bool ParseRelUnitValues(const QString& text, const UnitValueList& itemList, double minimum, double maximum,
                        UnitValueList& out) {
    return ParseList(text, itemList, minimum, maximum, out, &ParseRelUnitValue, &SetRelUnitValue);
}

bool ParseUnitValue(const QString& text, double minimum, double maximum, double& value) {
    // The marker text is recognised before the range check, so a mixed entry left as it was
    // survives editing even when DBL_MIN lies below the minimum.
    if (text.trimmed() == VariousText()) {
        value = kMixedUnitValue;
        return true;
    }
    double number = 0;
    if (!ParseDoubleText(text, number) || number < minimum || number > maximum) {
        ShowMessageBox(g_strCommon.InvalidValue, g_strCommon.Warning, MB_OK, MB_ICONWARNING);
        return false;
    }
    value = number;
    return true;
}

// The number stays in percent here so that the range applies to what was typed; SetRelUnitValue
// does the division later.
bool ParseRelUnitValue(const QString& text, double minimum, double maximum, double& value) {
    return ParseUnitValue(text, minimum, maximum, value);
}

bool FindValueUnit(const QString& unitText, const UnitValueList& list, k220::PhysicalUnit& unit) {
    if (list.size() == 1) {
        unit = list.front().unit;
        return true;
    }
    for (const UnitValue& entry : list) {
        if (UnitToText(entry.unit) == unitText) {
            unit = entry.unit;
            return true;
        }
    }
    // Units outside the row's own list are accepted if they are standard ones, which lets the user
    // add an entry for a new unit.
    std::vector<k220::PhysicalUnit> standard;
    FillStandardUnitList(standard);
    for (const k220::PhysicalUnit& candidate : standard) {
        if (UnitToText(candidate) == unitText) {
            unit = candidate;
            return true;
        }
    }
    ShowMessageBox(FormatString(g_strCommon.Err_NotAValidInputFmt, unitText), g_strCommon.Warning, MB_OK,
                   MB_ICONWARNING);
    return false;
}

void SetUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value) {
    for (UnitValue& entry : list) {
        if (k220::UnitsEqual(entry.unit, unit)) {
            entry.value = value;
            return;
        }
    }
    list.push_back({unit, value});
}

void SetRelUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value) {
    // Dividing the marker by 100 would turn it into an ordinary tiny number, so it is stored
    // untouched. A typed 5 becomes 0.05, the inverse of the factor 100 in FormatRelUnitValues.
    SetUnitValue(list, unit, value == kMixedUnitValue ? value : value / 100.0);
}

// False has two meanings, and the caller tells them apart by the value: the marker for a mixed
// entry, the caller's own number when nothing converted.
bool PickValueForUnit(const UnitValueList& list, const k220::PhysicalUnit& unit, double& value) {
    for (const UnitValue& entry : list) {
        if (!CanConvertUnits(entry.unit, unit))
            continue;
        if (entry.value == kMixedUnitValue) {
            value = kMixedUnitValue;
            return false;
        }
        // Converts a copy, so a failed conversion leaves the caller's value alone and the search
        // goes on.
        double converted = entry.value;
        if (!ConvertUnitValue(converted, entry.unit, unit))
            continue;
        value = converted;
        return true;
    }
    return false;
}

// --- The absolute list ---

CUnitValuesProperty::CUnitValuesProperty(IPropertyGridCtrl* grid, const QString& baseName,
                                         const UnitValueList& values, double minimum, double maximum)
    : CEditTextProperty(grid, baseName, QString(), 1, nullptr), m_baseName(baseName), m_min(minimum),
      m_max(maximum) {
    // Name and text depend on the list, so they are set here after the base class was built with
    // an empty text. ComposeName is virtual, but during construction this class's version runs,
    // not an override in a derived class.
    m_values = values;
    m_name = ComposeName(m_baseName, m_values);
    m_text = FormatUnitValues(m_values);
}

// The typed list replaces the old one as a whole. If a row with "mm/s:0.5;g:0.02" gets "g:0.03",
// the mm/s entry is gone and the name gains " [g]". A rejected text changes nothing.
void CUnitValuesProperty::SetValueText(const QString& text) {
    UnitValueList parsed;
    if (ParseUnitValues(text, m_values, m_min, m_max, parsed))
        SetValues(parsed);
}

QString CUnitValuesProperty::ComposeName(const QString& baseName, const UnitValueList& list) const {
    if (list.size() == 1)
        return baseName + QStringLiteral(" [") + UnitToText(list.front().unit) + QStringLiteral("]");
    return baseName;
}

// The name is rebuilt along with the text, because the number of entries decides whether it
// carries a unit.
void CUnitValuesProperty::SetValues(const UnitValueList& values) {
    m_values = values;
    SetName(ComposeName(m_baseName, m_values));
    SetText(FormatUnitValues(m_values));
}

// --- The relative list ---

CRelUnitValuesProperty::CRelUnitValuesProperty(IPropertyGridCtrl* grid, const QString& baseName,
                                               const UnitValueList& values, double minimum, double maximum)
    : CEditTextProperty(grid, baseName, QString(), 1, nullptr), m_min(minimum), m_max(maximum) {
    m_values = values;
    m_name = ComposeName(baseName);
    m_text = FormatRelUnitValues(m_values);
}

void CRelUnitValuesProperty::SetValueText(const QString& text) {
    UnitValueList parsed;
    if (ParseRelUnitValues(text, m_values, m_min, m_max, parsed))
        SetValues(parsed);
}

QString CRelUnitValuesProperty::ComposeName(const QString& baseName) const {
    return baseName + QStringLiteral(" [%]");
}

// The name is left alone: its "[%]" suffix does not depend on the values.
void CRelUnitValuesProperty::SetValues(const UnitValueList& values) {
    m_values = values;
    SetText(FormatRelUnitValues(m_values));
}

// --- The interval combo ---

CComboHHMMSSProperty::CComboHHMMSSProperty(IPropertyGridCtrl* grid, const QString& name,
                                           const QStringList& options, const QString& text, int32_t editable,
                                           ICallBack* callback)
    : CComboTextProperty(grid, name, {}, text, editable, callback) {
    // The base class starts with no options; the plain texts are wrapped into its option type
    // here.
    SetOptionTexts(options);
}

QStringList CComboHHMMSSProperty::OptionTexts() const {
    QStringList texts;
    for (const TextOption& option : m_options)
        texts << option.text;
    return texts;
}

// Replaces the choices only; the row's current text is not touched, even if it is no longer among
// them.
void CComboHHMMSSProperty::SetOptionTexts(const QStringList& options) {
    m_options.clear();
    for (const QString& text : options)
        m_options.push_back({text});
}
