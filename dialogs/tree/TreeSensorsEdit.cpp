// The sensor page's behaviour: the state of every cell for a sensor choice, the reactions to
// edits, the unit labels and the writing of the grid into the channel records.
#include "dialogs/tree/TreeSensorsG3Dlg.h"

#include "controls/PropertyItems.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrTreeSensorsDlg.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"

#include <algorithm>
#include <utility>

namespace {

// What a sensor choice makes of a family of cells.
enum class Cell { Active, ReadOnly, Inactive };

void SetCellState(IPropertyItem* item, Cell state) {
    if (!item)
        return;
    item->SetActive(state == Cell::Inactive ? 0 : 1);
    if (state == Cell::ReadOnly)
        item->SetEnabled(0);
}

// The five columns of the state table.
enum class Choice { Various, Inherited, User, Library, None };

Choice ChoiceOf(int32_t selection) {
    switch (selection) {
    case SENSOR_LIST_VARIOUS:
        return Choice::Various;
    case SENSOR_LIST_INHERITED:
        return Choice::Inherited;
    case SENSOR_LIST_USER:
        return Choice::User;
    case SENSOR_VALUE_NONE:
        return Choice::None;
    default:
        return Choice::Library;
    }
}

// The state of a settings family (read-only while inherited or, where the library fixes
// it, for a library sensor) and of a family the inheritance leaves editable.
Cell SettingState(Choice c, bool libraryFixed) {
    if (c == Choice::None)
        return Cell::Inactive;
    if (c == Choice::Inherited || (c == Choice::Library && libraryFixed))
        return Cell::ReadOnly;
    return Cell::Active;
}
Cell FreeState(Choice c) {
    return c == Choice::None ? Cell::Inactive : Cell::Active;
}

// A common value is taken for Various and Inherited; User and None keep what the cell holds.
bool TakesCommon(Choice c) {
    return c == Choice::Various || c == Choice::Inherited;
}

// The one-value rows: the prefix of their repeats and their value item.
const std::pair<const char*, const char*> kPointRows[] = {
    {"TYPE", "TYPE_COMBO_1"},         {"SICP", "SICP_COMBO_1"},     {"SONLINSTR", "SONLINSTR_COMBO_1"},
    {"SONLENBL", "SONLENBL_COMBO_1"}, {"SINPUT", "SINPUT_COMBO_1"}, {"SETTLNG", "SETTLNG_EDIT_1"},
    {"WLID", "WLID_COMBO_1"}};

} // namespace

// --- Mirrors and labels ---

void TreeSensorsG3Dlg::MirrorPointRow(const char* prefix, const QString& text, bool shown) {
    for (int axis = 2; axis <= 3; ++axis) {
        auto* mirror =
            FindItem<CStaticProperty>(QString::fromLatin1(prefix) + QStringLiteral("_STAT_%1").arg(axis));
        if (!mirror)
            continue;
        mirror->SetText(text);
        mirror->SetActive(shown ? 1 : 0);
        mirror->SetEnabled(0);
        mirror->UpdateInGrid();
    }
}

void TreeSensorsG3Dlg::MirrorFromItem(const char* prefix, const char* itemName) {
    IPropertyItem* item = FindItem<IPropertyItem>(QString::fromLatin1(itemName));
    if (!item)
        return;
    QString text;
    if (auto* data = dynamic_cast<CComboTextDataProperty*>(item))
        text = data->GetValueText();
    else if (auto* number = dynamic_cast<CComboIntTextProperty*>(item))
        text = number->GetValueText();
    else if (auto* unsignedNumber = dynamic_cast<CComboUIntTextProperty*>(item))
        text = unsignedNumber->GetValueText();
    else if (auto* named = dynamic_cast<CComboNameTextProperty*>(item)) {
        TextNameOption option;
        if (named->GetSelectedOption(option))
            text = option.text;
    }
    MirrorPointRow(prefix, text, item->IsShown() != 0);
}

void TreeSensorsG3Dlg::UpdateUnitLabels() {
    auto* sensitivity = FindItem<CStaticProperty>(QStringLiteral("SSENSIT_STAT"));
    if (!sensitivity)
        return;
    k220::PhysicalUnit measured = GetGridCommonUnit();
    k220::PhysicalUnit electrical = k220::UnitMillivolt;
    int32_t type = 0;
    if (GetSensorTypeValue(type) && type == 1)
        electrical = measured = k220::UnitG;
    const QString measuredText =
        k220::IsUnitUndefined(measured) ? QStringLiteral("--") : UnitToText(measured);
    sensitivity->SetText(
        FormatSensorLabel(g_strTreeSensorsDlg.SensitivityFmt, {UnitToText(electrical), measuredText}));
    sensitivity->UpdateInGrid();
    if (auto* offset = FindItem<CStaticProperty>(QStringLiteral("SOFFSET_STAT"))) {
        offset->SetText(FormatSensorLabel(g_strTreeSensorsDlg.OffsetFmt, {UnitToText(electrical)}));
        offset->UpdateInGrid();
    }
}

void TreeSensorsG3Dlg::ShowInheritedSource() {
    auto* cell = FindItem<CStaticProperty>(QStringLiteral("SLIST_INHER_STAT"));
    if (!cell || m_Points.empty())
        return;
    const CBranch* source = m_Points.front().inheritedFrom;
    for (const PointSensorSettings& p : m_Points)
        if (!source || p.inheritedFrom != source)
            return;
    cell->SetText(GetTreeItemPath(source, true));
    cell->SetActive(1);
    cell->SetEnabled(0);
    cell->UpdateInGrid();
}

// --- A sensor choice applied ---

void TreeSensorsG3Dlg::ApplySensorSelection(int32_t selection) {
    ApplySelection(selection, 1, m_Dimension, true);
}

void TreeSensorsG3Dlg::ApplySelection(int32_t selection, int first, int last, bool pointRows) {
    if (!m_pGrid)
        return;
    const Choice c = ChoiceOf(selection);
    const SensorSettings* library = c == Choice::Library ? FindLibrarySensor(selection) : nullptr;
    if (c == Choice::Inherited)
        ShowInheritedSource();

    // Type.
    if (auto* type = pointRows ? FindItem<CComboTextDataProperty>(QStringLiteral("TYPE_COMBO_1")) : nullptr) {
        int32_t value = 0;
        if (c == Choice::Various)
            type->SelectValue(SENSOR_TYPE_VARIOUS);
        else if (c == Choice::Inherited || c == Choice::User) {
            GetCommonSensorType(value);
            type->SelectValue(value);
        } else if (c == Choice::Library)
            type->SelectValue(library ? library->Type : SENSOR_TYPE_VARIOUS);
        SetCellState(type, SettingState(c, true));
    }
    // Wireless serial number.
    if (auto* serial =
            pointRows ? FindItem<CComboUIntTextProperty>(QStringLiteral("WLID_COMBO_1")) : nullptr) {
        int32_t common = 0;
        if (TakesCommon(c)) {
            GetCommonWirelessId(common);
            serial->SelectValue(common);
        } else if (c == Choice::Library) {
            uint32_t id = 0;
            GetLibrarySensorWirelessId(selection, id);
            serial->SelectValue(int32_t(id));
        }
        SetCellState(serial, c == Choice::Library ? Cell::ReadOnly : FreeState(c));
    }
    for (int axis = first; axis <= last; ++axis) {
        // A sensor an axis' own list chose measures that axis alone: its first axis' values.
        const int libraryAxis = m_bAxisSensors ? 1 : axis;
        if (auto* item = FindAxisItem<CComboDblTextProperty>("SSENSIT_EDIT_", axis)) {
            double value = 0;
            if (TakesCommon(c)) {
                GetCommonSensitivity(axis - 1, value);
                item->TrySetValue(value);
            } else if (c == Choice::Library) {
                if (!GetLibrarySensorSensitivity(selection, libraryAxis, value))
                    value = 100.0;
                item->TrySetValue(value);
            }
            SetCellState(item, SettingState(c, true));
        }
        if (auto* item = FindAxisItem<CComboDblTextProperty>("SOFFSET_COMBO_", axis)) {
            double value = 0;
            if (TakesCommon(c)) {
                GetCommonOffset(axis - 1, value);
                item->TrySetValue(value);
            } else if (c == Choice::Library) {
                if (!GetLibrarySensorOffset(selection, libraryAxis, value))
                    value = 100.0;
                item->TrySetValue(value);
            }
            SetCellState(item, SettingState(c, false));
        }
        if (auto* item = FindAxisItem<CComboUnitProperty>("SUNIT_COMBO_", axis)) {
            k220::PhysicalUnit unit;
            if (TakesCommon(c)) {
                GetCommonUnit(axis - 1, unit);
                item->SelectUnit(unit);
            } else if (library)
                item->SelectUnit(library->Unit);
            SetCellState(item, SettingState(c, false));
        }
    }
    if (auto* icp = pointRows ? FindItem<CComboTextDataProperty>(QStringLiteral("SICP_COMBO_1")) : nullptr) {
        int32_t value = 0;
        if (TakesCommon(c)) {
            GetCommonIcp(value);
            icp->SelectValue(value);
        } else if (c == Choice::Library)
            icp->SelectValue(library && library->Powering == 1 ? 1 : 0);
        SetCellState(icp, SettingState(c, false));
    }
    for (int axis = first; axis <= last; ++axis) {
        if (auto* item = FindAxisItem<CComboIntTextProperty>("SANGL_COMBO_", axis)) {
            int32_t value = 0;
            if (TakesCommon(c)) {
                GetCommonAngle(axis - 1, value);
                item->SelectValue(value);
            }
            SetCellState(item, SettingState(c, false));
        }
    }
    for (int axis = first; axis <= last; ++axis) {
        if (auto* item = FindAxisItem<CComboTextProperty>("SDIRECT_COMBO_", axis)) {
            QString text;
            if (TakesCommon(c)) {
                GetCommonDirectionText(axis - 1, text);
                const bool offered = std::any_of(item->m_options.begin(), item->m_options.end(),
                                                 [&](const TextOption& o) { return o.text == text; });
                if (offered)
                    item->SetText(text);
            }
            SetCellState(item, SettingState(c, false));
        }
    }
    for (int axis = first; axis <= last; ++axis) {
        if (auto* item = FindAxisItem<CComboTextDataProperty>("SDIRECT_EX_COMBO_", axis)) {
            int32_t value = 0;
            if (TakesCommon(c)) {
                GetCommonDirectionCode(axis - 1, value);
                item->SelectValue(value);
            }
            SetCellState(item, SettingState(c, false));
        }
    }
    const bool mixed = HasMixedSensorPresence();
    auto commonChannel = [this](int axis, int32_t& out) {
        int32_t first = 0;
        if (m_Points.empty() || !m_Points.front().GetAxisChannel(axis, first))
            return false;
        for (const PointSensorSettings& p : m_Points) {
            int32_t other = 0;
            if (!p.GetAxisChannel(axis, other) || other != first)
                return false;
        }
        out = first;
        return true;
    };
    for (int axis = first; axis <= last; ++axis) {
        if (auto* item = FindAxisItem<CComboTextDataProperty>("SCHAN_COMBO_", axis)) {
            if (TakesCommon(c)) {
                int32_t channel = 0;
                if (m_Points.empty())
                    channel = 1;
                else if (!mixed && commonChannel(axis - 1, channel))
                    channel += 1;
                else
                    channel = SENSOR_VALUE_VARIOUS;
                item->SelectValue(channel);
            }
            SetCellState(item, FreeState(c));
        }
    }
    if (auto* use =
            pointRows ? FindItem<CComboIntTextProperty>(QStringLiteral("SONLENBL_COMBO_1")) : nullptr) {
        if (TakesCommon(c)) {
            int32_t flag = -1;
            if (!m_Points.empty()) {
                flag = m_Points.front().onlineEnabled != 0 ? 1 : 0;
                for (const PointSensorSettings& p : m_Points)
                    if ((p.onlineEnabled != 0 ? 1 : 0) != flag)
                        flag = SENSOR_VALUE_VARIOUS;
                if (mixed)
                    flag = SENSOR_VALUE_VARIOUS;
            }
            use->SelectValue(flag);
        }
        SetCellState(use, FreeState(c));
    }
    if (auto* unit =
            pointRows ? FindItem<CComboNameTextProperty>(QStringLiteral("SONLINSTR_COMBO_1")) : nullptr) {
        if (TakesCommon(c)) {
            QString key;
            GetCommonOnlineUnit(key);
            unit->SelectByName(key.isEmpty() ? QString::fromLatin1(SENSOR_UNIT_KEY_NONE) : key);
        }
        SetCellState(unit, FreeState(c));
    }
    if (auto* input =
            pointRows ? FindItem<CComboTextDataProperty>(QStringLiteral("SINPUT_COMBO_1")) : nullptr) {
        int32_t value = 0;
        if (TakesCommon(c)) {
            GetCommonInput(value);
            input->SelectValue(value);
        } else if (c == Choice::Library)
            input->SelectValue(library ? library->Input : 0);
        SetCellState(input, SettingState(c, false));
    }
    if (auto* settling =
            pointRows ? FindItem<CComboIntTextProperty>(QStringLiteral("SETTLNG_EDIT_1")) : nullptr) {
        int32_t value = 0;
        if (TakesCommon(c)) {
            GetCommonSettling(value);
            settling->SelectValue(value);
        } else if (c == Choice::Library)
            settling->SelectValue(library ? library->Settling : 0);
        SetCellState(settling, SettingState(c, false));
    }

    // The repeats follow their items; the offset row then follows the input.
    for (const auto& [prefix, item] : kPointRows)
        MirrorFromItem(prefix, item);
    UpdateOffsetRowEnabling();

    UpdateUnitLabels();
    m_pGrid->UpdateRowsEnabled();
    UpdateRowEnabling(GetRowSensorSelection(selection));
    m_pGrid->viewport()->update();
}

// --- Edits ---

void TreeSensorsG3Dlg::SwitchToUserSensor(int axis) {
    // Without axis sensors the one list stands for every axis.
    const int first = !m_bAxisSensors ? 1 : axis >= 1 && axis <= m_Dimension ? axis : 1;
    const int last = !m_bAxisSensors ? 1 : axis >= 1 && axis <= m_Dimension ? axis : m_Dimension;
    bool switched = false;
    for (int n = first; n <= last; ++n) {
        auto* list = FindAxisItem<CComboTextDataProperty>("SLIST_COMBO_", n);
        if (!list || list->GetValue() == SENSOR_LIST_USER)
            continue;
        list->SelectValue(SENSOR_LIST_USER);
        list->UpdateInGrid();
        switched = true;
    }
    if (!switched)
        return;
    MirrorPointRow("SLIST", g_strTreeSensorsDlg.SensorUser, true);
    UpdateUnitLabels();
}

void TreeSensorsG3Dlg::OnSensorListChanged(IPropertyItem* item, int axis) {
    auto* list = dynamic_cast<CComboTextDataProperty*>(item);
    if (!list)
        return;
    MirrorPointRow("SLIST", list->GetValueText(), true);
    UpdateUnitLabels();
    if (!m_bInitialised)
        return;
    // An axis' own list sets only that axis' cells; the first one also the one-value rows.
    if (m_bAxisSensors && axis >= 1 && axis <= m_Dimension)
        ApplySelection(list->GetValue(), axis, axis, axis == 1);
    else
        ApplySensorSelection(list->GetValue());
}

void TreeSensorsG3Dlg::OnUnitChanged(int axis) {
    SwitchToUserSensor(axis);
    UpdateUnitLabels();
}

namespace {
bool HoldsOption(const CComboTextDataProperty* item) {
    TextDataOption option;
    return item && item->GetSelectedOption(option);
}
} // namespace

void TreeSensorsG3Dlg::OnIcpChanged(IPropertyItem* item) {
    if (!HoldsOption(dynamic_cast<CComboTextDataProperty*>(item)))
        return;
    MirrorFromItem("SICP", "SICP_COMBO_1");
    SwitchToUserSensor();
}

void TreeSensorsG3Dlg::OnInputChanged(IPropertyItem* item) {
    if (!HoldsOption(dynamic_cast<CComboTextDataProperty*>(item)))
        return;
    UpdateOffsetRowEnabling();
    MirrorFromItem("SINPUT", "SINPUT_COMBO_1");
    SwitchToUserSensor();
}

void TreeSensorsG3Dlg::OnSettlingChanged(IPropertyItem*) {
    MirrorFromItem("SETTLNG", "SETTLNG_EDIT_1");
    SwitchToUserSensor();
}

void TreeSensorsG3Dlg::OnWirelessIdChanged(IPropertyItem*) {
    MirrorFromItem("WLID", "WLID_COMBO_1");
    SwitchToUserSensor();
}

void TreeSensorsG3Dlg::OnOnlineUnitChanged(IPropertyItem*) {
    MirrorFromItem("SONLINSTR", "SONLINSTR_COMBO_1");
}

void TreeSensorsG3Dlg::OnOnlineUseChanged(IPropertyItem*) {
    MirrorFromItem("SONLENBL", "SONLENBL_COMBO_1");
}

void TreeSensorsG3Dlg::OnSensorTypeChanged(IPropertyItem*) {
    MirrorFromItem("TYPE", "TYPE_COMBO_1");
    int32_t type = 0;
    if (!GetSensorTypeValue(type) || (type != 0 && type != 1))
        return;
    for (int axis = 1; axis <= m_Dimension; ++axis) {
        if (auto* sensitivity = FindAxisItem<CComboDblTextProperty>("SSENSIT_EDIT_", axis)) {
            sensitivity->TrySetValue(type == 0 ? 100.0 : 1.0);
            sensitivity->UpdateInGrid();
        }
        if (type == 1)
            if (auto* offset = FindAxisItem<CComboDblTextProperty>("SOFFSET_COMBO_", axis)) {
                offset->TrySetValue(0.0);
                offset->UpdateInGrid();
            }
    }
    // The dispatcher then enables the rows for the new type.
}

// --- Saving ---

bool TreeSensorsG3Dlg::SaveSensors(const std::vector<CBranch*>& items, ChannelSensorRec* r1,
                                   ChannelSensorRec* r2, ChannelSensorRec* r3) {
    const bool matches = (m_Dimension == 1 && r1 && !r2 && !r3) || (m_Dimension == 2 && r1 && r2 && !r3) ||
                         (m_Dimension == 3 && r1 && r2 && r3);
    int32_t selection = 0;
    if (!matches || !GetSensorListValue(selection))
        return false;
    ChannelSensorRec* records[] = {r1, r2, r3};
    // Each record follows its axis' choice: on a page with axis sensors each probe has its own.
    int32_t choices[3] = {selection, selection, selection};
    for (int axis = 1; axis <= 3; ++axis)
        if (records[axis - 1] && !GetAxisSensorListValue(axis, choices[axis - 1]))
            return false;
    auto ownAt = [&](int axis) {
        const int32_t c = choices[axis - 1];
        return records[axis - 1] && c != SENSOR_LIST_INHERITED && c != SENSOR_LIST_VARIOUS;
    };
    const bool own = ownAt(1) || ownAt(2) || ownAt(3);
    auto forEach = [&](const auto& write) {
        for (int axis = 1; axis <= 3; ++axis)
            if (ownAt(axis))
                write(*records[axis - 1]);
    };

    if (own) {
        for (int axis = 1; axis <= 3; ++axis) {
            if (!ownAt(axis))
                continue;
            const int32_t c = choices[axis - 1];
            records[axis - 1]->SensorId = c == SENSOR_VALUE_NONE ? 0 : c == SENSOR_LIST_USER ? -1 : c;
        }
        for (int axis = 1; axis <= 3; ++axis) {
            ChannelSensorRec* r = records[axis - 1];
            if (!ownAt(axis))
                continue;
            double number = 0;
            if (GetSensitivityValue(axis, number))
                r->Sensor.K = number;
            if (GetOffsetValue(axis, number))
                r->Sensor.Q = number;
            k220::PhysicalUnit unit;
            if (GetUnitValue(axis, unit))
                r->Sensor.Unit = unit;
        }
        int32_t type = 0;
        if (GetSensorTypeValue(type) && (type == 0 || type == 1))
            forEach([&](ChannelSensorRec& r) {
                r.Sensor.Type = type;
                if (type == 1)
                    SetSensorSsFlag(r.Sensor);
            });
        for (int axis = 1; axis <= 3; ++axis) {
            int32_t wirelessAxis = 0;
            if (ownAt(axis) && GetWirelessAxisValue(axis, wirelessAxis))
                SetSensorWirelessAxis(records[axis - 1]->Sensor, axis - 1, uint32_t(wirelessAxis));
        }
        if (auto* serial = FindItem<CComboUIntTextProperty>(QStringLiteral("WLID_COMBO_1"));
            serial && serial->m_value != uint32_t(-1))
            forEach([&](ChannelSensorRec& r) { SetSensorWirelessId(r.Sensor, serial->m_value); });
        int32_t icp = 0;
        if (GetIcpValue(icp))
            forEach([&](ChannelSensorRec& r) { r.Sensor.Powering = icp; });
        for (int axis = 1; axis <= 3; ++axis) {
            ChannelSensorRec* r = records[axis - 1];
            if (!ownAt(axis))
                continue;
            double angle = 0;
            if (GetAngleValue(axis, angle))
                r->Angle = angle;
            QString text;
            if (GetDirectionTextValue(axis, text))
                r->Pos = text;
            int32_t code = 0;
            if (GetDirectionCodeValue(axis, code))
                SetSensorDirection(r->Sensor, code);
        }
    }

    for (int axis = 1; axis <= 3; ++axis) {
        int32_t channel = 0;
        if (records[axis - 1] && GetChannelValue(axis, channel))
            records[axis - 1]->Channel = channel;
    }

    if (r1) {
        const int32_t pointKind = BRANCH_POINT_1D + m_Dimension - 1;
        auto counts = [&](const CBranch* b) {
            return b && (b->GetType() == BRANCH_GENERAL || b->GetType() == BRANCH_MACHINE ||
                         b->GetType() == pointKind);
        };
        QString key;
        if (GetOnlineUnitValue(key)) {
            // The "< None >" option clears the unit.
            if (key == QLatin1String(SENSOR_UNIT_KEY_NONE))
                key.clear();
            for (CBranch* b : items)
                if (counts(b))
                    b->SetOnlineInstrumentGuid(key);
        }
        if (auto* use = FindItem<CComboIntTextProperty>(QStringLiteral("SONLENBL_COMBO_1"));
            use && use->GetValue() != SENSOR_VALUE_VARIOUS)
            for (CBranch* b : items)
                if (counts(b))
                    b->SetEnabledInOnline(use->GetValue() != 0 ? 1 : 0);
    }

    if (own) {
        int32_t value = 0;
        if (GetInputValue(value))
            forEach([&](ChannelSensorRec& r) { r.Sensor.Input = value; });
        if (GetSettlingValue(value))
            forEach([&](ChannelSensorRec& r) { r.Sensor.Settling = value; });
    }
    return true;
}
