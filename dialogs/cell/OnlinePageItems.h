#pragma once

// The property items of the online page: per-unit value lists (absolute and relative), the
// interval combo and the number combo that carries its unit.
#include "app/controls/ComboPropertyItems.h"
#include "app/controls/PropertyItems.h"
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
// A typed list "unit:value;unit:value" or a bare value, merged into the list: entries of the
// typed units are replaced, others stay. False (after the message) for a part that is no
// number or names no unit of the list; the list is then unchanged.
bool ParseUnitValues(const QString& text, UnitValueList& list);
bool ParseRelUnitValues(const QString& text, UnitValueList& list);
// One value text in the user's number format; "< Various >" gives the marker.
bool ParseUnitValue(const QString& text, double& value);
// A percent text, as a fraction.
bool ParseRelUnitValue(const QString& text, double& value);
// The unit of a unit text among the list's units and the known symbols; false (after the
// message "'x' is not a valid input") when it names none.
bool FindValueUnit(const QString& unitText, const UnitValueList& list, k220::PhysicalUnit& unit);
// Replaces the value of the unit's entry, or appends one.
void SetUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value);
void SetRelUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value);
// The value for a cell measuring in unit: the entry of the same unit, else the first entry
// whose unit converts to it (converted). False when none serves or the entry is mixed (value
// then holds the marker).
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
