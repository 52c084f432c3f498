/*
 * Keeps m_units parallel to the combo's entries: AddUnit and ClearUnits change both, so an entry's
 * index also finds its unit.
 */
#include "controls/ComboboxDtUnit.h"

#include "core/PhysicalUnitUtils.h"

#include <QAbstractItemView>

CComboboxDtUnit::CComboboxDtUnit(QWidget* parent) : IComboOwnerData(parent) {
    setEditable(false);
}

void CComboboxDtUnit::AddUnit(const k220::PhysicalUnit& unit) {
    const QString text = UnitToText(unit);
    // Stored before addItem, because the first entry added to an empty combo becomes current and
    // signals it, and a handler may then ask for the selected unit.
    m_units.push_back(unit);
    addItem(text);
    const int width = fontMetrics().horizontalAdvance(text);
    if (width >= GetDroppedWidth())
        view()->setMinimumWidth(width + 4);
}

void CComboboxDtUnit::ClearUnits() {
    clear();
    m_units.clear();
    m_units.shrink_to_fit();
}

k220::PhysicalUnit CComboboxDtUnit::GetUnitAt(int index) const {
    if (index < 0 || size_t(index) >= m_units.size())
        return {};
    return m_units[size_t(index)];
}

void CComboboxDtUnit::SelectUnit(const k220::PhysicalUnit& unit) {
    for (size_t i = 0; i < m_units.size(); ++i)
        if (k220::UnitsEqual(m_units[i], unit)) {
            setCurrentIndex(int(i));
            return;
        }
}

int CComboboxDtUnit::GetDroppedWidth() const {
    return std::max(view()->minimumWidth(), width());
}
