/*
 * Lets the user pick a unit system and a default unit per quantity, driven by one table that ties
 * each row to a field of g_UserGlobalSettings. BuildProperties fills the unit lists according to
 * the stored system, and ApplySettings reads the selected units back. A change of the system row
 * takes effect at once: OnCallback leads to OnUnitSystemChanged, which asks for confirmation if
 * shown units fall outside the new system, stores the system and queues a rebuild followed by an
 * apply.
 */
#include "app/settings/SettingsUnitDlg.h"

#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrUnits.h"
#include "model/cells/UnitConversion.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QMetaObject>
#include <QPointer>

using k220::PhysicalUnit;

namespace {

// One quantity of the page. The label is a function so that the text is read at each use, not when
// the table is initialised. The reference unit selects the compatible units on offer, and the
// member pointer names the field to show and store.
struct UnitRow {
    QString (*label)();
    PhysicalUnit reference;
    PhysicalUnit cUserGlobalSettings::*setting;
    int32_t id; // -1: found by its label
};

// Speed and frequency share hertz as their reference, so they get the same filtered list but store
// to separate fields. Linear speed has no reference unit because its list comes from
// AddVelocityUnits.
const UnitRow kUnitRows[] = {
    {[] { return g_strUnits.Speed; }, k220::UnitHz, &cUserGlobalSettings::Speed, CSettingsUnitDlg::kSpeedId},
    {[] { return g_strUnits.Frequency; }, k220::UnitHz, &cUserGlobalSettings::Frequency,
     CSettingsUnitDlg::kFrequencyId},
    {[] { return g_strUnits.Acceleration; }, k220::UnitG, &cUserGlobalSettings::Acceleration, -1},
    {[] { return g_strUnits.Velocity; }, k220::UnitMmPerS, &cUserGlobalSettings::Velocity,
     CSettingsUnitDlg::kVelocityId},
    {[] { return g_strUnits.Displacem; }, k220::UnitMicrometre, &cUserGlobalSettings::Displacement, -1},
    {[] { return g_strUnits.Current; }, k220::UnitMilliampere, &cUserGlobalSettings::Current, -1},
    {[] { return g_strUnits.Voltage; }, k220::UnitMillivolt, &cUserGlobalSettings::Voltage, -1},
    {[] { return g_strUnits.Power; }, k220::UnitWatt, &cUserGlobalSettings::Power, -1},
    {[] { return g_strUnits.Press; }, k220::UnitPascal, &cUserGlobalSettings::Press, -1},
    {[] { return g_strUnits.Temp; }, k220::UnitCelsius, &cUserGlobalSettings::Temperature, -1},
    {[] { return g_strUnits.LinearSpeed; }, k220::UnitNone, &cUserGlobalSettings::LinSpeed, -1},
};

bool IsLinearSpeedRow(const UnitRow& row) {
    return row.setting == &cUserGlobalSettings::LinSpeed;
}

} // namespace

bool CSettingsUnitDlg::BuildProperties() {
    auto* grid = dynamic_cast<CPropertyGridCtrl*>(m_pGrid);
    if (!grid)
        return false;
    // A change of unit system calls this method again on a filled grid, so the old rows must go
    // first or the new ones would be added beside them.
    grid->RemoveAll();
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    // Passing this page as the callback is what brings a change of the system row to OnCallback.
    AddChoiceRow(g_strGlobalSettings.UnitsSys,
                 {{g_strCommon.Both, 2}, {g_strCommon.Metric, 0}, {g_strCommon.Imperial, 1}}, s.UnitsSystem,
                 this);
    for (const UnitRow& row : kUnitRows) {
        std::vector<PhysicalUnit> options;
        if (IsLinearSpeedRow(row))
            AddVelocityUnits(s.UnitsSystem, options);
        else
            FilterCompatibleUnits(&row.reference, s.UnitsSystem, options, false, false);
        auto* item = AddRow(
            new CComboUnitProperty(m_pGrid, row.label(), std::move(options), s.*row.setting, 0, nullptr));
        if (item && row.id >= 0)
            item->SetId(row.id);
    }
    m_pGrid->setFocus();
    return true;
}

bool CSettingsUnitDlg::ApplySettings() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    ReadChoice(g_strGlobalSettings.UnitsSys, s.UnitsSystem);
    for (const UnitRow& row : kUnitRows) {
        const CComboUnitProperty* item = nullptr;
        // A row is looked up the way it was marked when built: by id where the table has one,
        // otherwise by label.
        if (row.id >= 0)
            item = m_pGrid ? dynamic_cast<CComboUnitProperty*>(m_pGrid->FindItemById(row.id)) : nullptr;
        else
            item = FindRow<CComboUnitProperty>(row.label());
        PhysicalUnit unit;
        // A missing row, or one without a selected unit, leaves the stored unit alone.
        if (item && item->GetSelectedUnit(unit))
            s.*row.setting = unit;
    }
    return true;
}

void CSettingsUnitDlg::OnCallback(void* sender, int32_t code) {
    (void)code;
    // A void pointer carries no type to check, so the cast relies on the sender having been passed
    // as an IPropertyItem pointer.
    auto* item = static_cast<IPropertyItem*>(sender);
    if (item && item->GetName() == g_strGlobalSettings.UnitsSys)
        OnUnitSystemChanged();
}

void CSettingsUnitDlg::OnUnitSystemChanged() {
    auto* system = FindRow<CComboTextDataProperty>(g_strGlobalSettings.UnitsSys);
    if (!system)
        return;
    // The codes are those of the choice row: 0 metric, 1 imperial, 2 both.
    const int32_t chosen = system->GetValue();
    QString list;
    for (IPropertyItem* item : m_pGrid->Items()) {
        const auto* unitRow = dynamic_cast<const CComboUnitProperty*>(item);
        if (!unitRow)
            continue;
        PhysicalUnit unit;
        // A row with no selected unit counts as outside the new system too and is named in the
        // warning.
        if (!unitRow->GetSelectedUnit(unit) || !k220::UnitMatchesCategory(unit, chosen))
            list += unitRow->GetName() + QStringLiteral(", ");
    }
    // Each name was added with a comma and a space, so two names A and B give "A, B, " and are cut
    // back to "A, B".
    while (list.endsWith(QLatin1Char(',')) || list.endsWith(QLatin1Char(' ')))
        list.chop(1);

    cUserGlobalSettings& s = g_UserGlobalSettings;
    if (!list.isEmpty()) {
        const QString text = g_strGlobalSettings.Msg_PreChangeUnitSys + QStringLiteral("\n\n") + list +
                             QStringLiteral("\n") + g_strGlobalSettings.Msg_ConfirmChange;
        if (platform::ui::ShowMessageBox(this, text, g_strCommon.Confirm,
                                         platform::ui::MB_YESNO | platform::ui::MB_ICONQUESTION) !=
            platform::ui::IDYES) {
            // The setting has not been touched yet, so it still holds the system to return to.
            system->SelectValue(s.UnitsSystem);
            m_pGrid->viewport()->update();
            return;
        }
        // Reached after a confirmed warning; with no unit to warn about, the vibration units are
        // not switched here. For code 2 neither branch runs and the stored units stay as they are.
        if (chosen == 0)
            s.SetMetricVibrationUnits();
        else if (chosen == 1)
            s.SetImperialVibrationUnits();
    }
    // Must be stored before the queued rebuild runs, because BuildProperties filters the unit
    // lists by this value.
    s.UnitsSystem = chosen;
    // The row whose report is running is deleted by the rebuild: after the report returns.
    QPointer<CSettingsUnitDlg> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // The page may have been closed between the queuing and the running of this call.
            if (!self)
                return;
            // The order matters: the rows are rebuilt from the settings first, and ApplySettings
            // then stores the units that the new lists really have selected.
            self->BuildProperties();
            self->m_pGrid->viewport()->update();
            self->ApplySettings();
        },
        Qt::QueuedConnection);
}

ISettingsDlg* NewSettingsUnitsPage() {
    return new CSettingsUnitDlg;
}
