#pragma once

// The property items of the online page: per-unit value lists (absolute and relative), the
// interval combo and the number combo that carries its unit.
#include "controls/ComboPropertyItems.h"
#include "controls/PropertyItems.h"
#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cfloat>
#include <vector>

// One entry of a per-unit value list. DBL_MIN as the value marks the entry as mixed: the
// cells of that unit hold different values. In a relative list the value is a fraction.
struct UnitValue {
    k220::PhysicalUnit unit;
    double value = 0.0;
};
using UnitValueList = std::vector<UnitValue>;

constexpr double kMixedUnitValue = DBL_MIN;

// "0.5" for one entry, "mm/s:0.5;g:0.02" for several, "< Various >" for a mixed value.
QString FormatUnitValues(const UnitValueList& list);
// As FormatUnitValues with the values in percent (0.05 shows 5).
QString FormatRelUnitValues(const UnitValueList& list);
// A typed list "unit:value;unit:value" (or a bare value) read against the item's list: a
// bare value goes to the item's only unit (the undefined unit when it has several), a field
// with more than one ":" is skipped. False (after the message) at the first bad value or unit.
bool ParseUnitValues(const QString& text, const UnitValueList& itemList, double minimum, double maximum,
                     UnitValueList& out);
// The same with percent values, kept as fractions; the range applies to the percent number.
bool ParseRelUnitValues(const QString& text, const UnitValueList& itemList, double minimum, double maximum,
                        UnitValueList& out);
// One value in the user's number format within the range; "< Various >" gives the marker.
// False after the "Invalid value" warning.
bool ParseUnitValue(const QString& text, double minimum, double maximum, double& value);
bool ParseRelUnitValue(const QString& text, double minimum, double maximum, double& value);
// The unit of a unit text: the item's only unit whatever the text, else the list's unit of
// that text, else the standard unit of that text; false after "'x' is not a valid input".
bool FindValueUnit(const QString& unitText, const UnitValueList& list, k220::PhysicalUnit& unit);
// Replaces the value of the unit's entry, or appends one.
void SetUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value);
// The percent number as a fraction; the marker stays the marker.
void SetRelUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value);
// The value for a cell measuring in unit: the first entry whose unit converts to it decides,
// converted. False when none converts (value unchanged) or that entry is mixed (value the
// marker).
bool PickValueForUnit(const UnitValueList& list, const k220::PhysicalUnit& unit, double& value);

// An editable text row holding a list of values per unit; the name carries the unit when the
// list holds exactly one entry.
class CUnitValuesProperty : public CEditTextProperty {
public:
    CUnitValuesProperty(IPropertyGridCtrl* grid, const QString& baseName, const UnitValueList& values,
                        double minimum, double maximum);
    void SetValueText(const QString& text) override;
    virtual QString ComposeName(const QString& baseName, const UnitValueList& list) const;
    void SetValues(const UnitValueList& values);
    const UnitValueList& GetValues() const { return m_values; }
    const QString& GetBaseName() const { return m_baseName; }

    UnitValueList m_values;
    QString m_baseName;
    double m_min, m_max;
};

// As CUnitValuesProperty for relative values, shown and typed in percent; the name is always
// "base [%]".
class CRelUnitValuesProperty : public CEditTextProperty {
public:
    CRelUnitValuesProperty(IPropertyGridCtrl* grid, const QString& baseName, const UnitValueList& values,
                           double minimum, double maximum);
    void SetValueText(const QString& text) override;
    virtual QString ComposeName(const QString& baseName) const;
    void SetValues(const UnitValueList& values);
    const UnitValueList& GetValues() const { return m_values; }

    UnitValueList m_values;
    double m_min, m_max;
};

// An interval text combo ("06:00", "00:10:00"); the page checks what is typed.
class CComboHHMMSSProperty : public CComboTextProperty {
public:
    CComboHHMMSSProperty(IPropertyGridCtrl* grid, const QString& name, const QStringList& options,
                         const QString& text, int32_t editable, ICallBack* callback);
    QStringList OptionTexts() const;
    void SetOptionTexts(const QStringList& options);
};

// A number combo that also knows the unit of its value.
class CComboDblTextPropertyWithUnit : public CComboDblTextProperty {
public:
    CComboDblTextPropertyWithUnit(IPropertyGridCtrl* grid, const QString& name,
                                  std::vector<DblOption> options, double value, int32_t editable,
                                  double minimum, double maximum, ICallBack* callback, int32_t messageMode,
                                  const k220::PhysicalUnit& unit)
        : CComboDblTextProperty(grid, name, std::move(options), value, editable, minimum, maximum, callback,
                                messageMode),
          m_unit(unit) {}

    k220::PhysicalUnit m_unit;
};
