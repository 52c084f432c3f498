// The per-unit value rows, the interval combo and the number combo with a unit.
#include "dialogs/cell/OnlinePageItems.h"

QString FormatUnitValues(const UnitValueList& list) {
    (void)list;
    return QString();
}

QString FormatRelUnitValues(const UnitValueList& list) {
    (void)list;
    return QString();
}

bool ParseUnitValues(const QString& text, UnitValueList& list) {
    (void)text, (void)list;
    return false;
}

bool ParseRelUnitValues(const QString& text, UnitValueList& list) {
    (void)text, (void)list;
    return false;
}

bool ParseUnitValue(const QString& text, double& value) {
    (void)text;
    value = 0;
    return false;
}

bool ParseRelUnitValue(const QString& text, double& value) {
    (void)text;
    value = 0;
    return false;
}

bool FindValueUnit(const QString& unitText, const UnitValueList& list, k220::PhysicalUnit& unit) {
    (void)unitText, (void)list, (void)unit;
    return false;
}

void SetUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value) {
    list.push_back({unit, value});
}

void SetRelUnitValue(UnitValueList& list, const k220::PhysicalUnit& unit, double value) {
    list.push_back({unit, value});
}

bool PickValueForUnit(const UnitValueList& list, const k220::PhysicalUnit& unit, double& value) {
    (void)list, (void)unit;
    value = 0;
    return false;
}

CUnitValuesProperty::CUnitValuesProperty(IPropertyGridCtrl* grid, const QString& baseName,
                                         const UnitValueList& values, double minimum, double maximum)
    : CEditTextProperty(grid, baseName, QString(), 1, nullptr), m_values(values), m_baseName(baseName),
      m_min(minimum), m_max(maximum) {}

void CUnitValuesProperty::SetValueText(const QString& text) {
    (void)text;
}

QString CUnitValuesProperty::ComposeName(const QString& baseName, const UnitValueList& list) const {
    (void)list;
    return baseName;
}

void CUnitValuesProperty::SetValues(const UnitValueList& values) {
    m_values = values;
}

CRelUnitValuesProperty::CRelUnitValuesProperty(IPropertyGridCtrl* grid, const QString& baseName,
                                               const UnitValueList& values, double minimum, double maximum)
    : CEditTextProperty(grid, baseName, QString(), 1, nullptr), m_values(values), m_min(minimum),
      m_max(maximum) {}

void CRelUnitValuesProperty::SetValueText(const QString& text) {
    (void)text;
}

QString CRelUnitValuesProperty::ComposeName(const QString& baseName) const {
    return baseName + QStringLiteral(" [%]");
}

void CRelUnitValuesProperty::SetValues(const UnitValueList& values) {
    m_values = values;
}

CComboHHMMSSProperty::CComboHHMMSSProperty(IPropertyGridCtrl* grid, const QString& name,
                                           const QStringList& options, const QString& text, int32_t editable,
                                           ICallBack* callback)
    : CComboTextProperty(grid, name, {}, text, editable, callback) {
    SetOptionTexts(options);
}

QStringList CComboHHMMSSProperty::OptionTexts() const {
    QStringList texts;
    for (const TextOption& option : m_options)
        texts << option.text;
    return texts;
}

void CComboHHMMSSProperty::SetOptionTexts(const QStringList& options) {
    m_options.clear();
    for (const QString& text : options)
        m_options.push_back({text});
}
