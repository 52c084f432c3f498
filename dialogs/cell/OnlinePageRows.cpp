// The rows of the online page: merging the cells' settings and building the groups.
#include "dialogs/cell/OnlinePage.h"

#include "controls/ComboPropertyItems.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "dialogs/cell/DataCellDlg.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"

#include <cmath>

namespace {

// Merges the settings of the selected cells into one set of values and builds the page's rows from
// it. A setting on which the cells differ becomes a marker, and the row then gets an extra "<
// Various >" choice; other reserved values make BuildGrid leave a row out. The control cell
// decides the units of the limits and the alarm levels on offer. BuildGrid drives it all: it
// merges first, adds the groups from top to bottom, then adjusts rows that depend on others, which
// works only once those rows exist.
QString Bracketed(const QString& text) {
    return QStringLiteral("< ") + text + QStringLiteral(" >");
}

QString VariousText() {
    return Bracketed(g_strCommon.Various);
}

// Undefined ends, the mixed marker and minus infinity are no limits and are never converted.
bool IsRealLimit(double value) {
    return value != kOnlineUndefLow && value != kOnlineUndefHigh && value != kOnlineMixedDbl &&
           !(std::isinf(value) && value < 0);
}

// Keeps the reserved values intact: scaled by a unit factor they would no longer equal their
// constants, and the row would show a number instead of "Undefined" or "< Various >".
void ConvertLimit(double& value, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    if (IsRealLimit(value))
        ConvertUnitValue(value, from, to);
}

// The Id alone is not enough: a level counts as common to two control cells only if name, colour
// and severity agree as well.
bool SameLevel(const SeverityRec& a, const SeverityRec& b) {
    return a.Id == b.Id && a.Name == b.Name && a.Color == b.Color && a.Severity == b.Severity;
}

// A cell's control cell when it is a single-value cell, with its measured and display units.
CDataCell* UsableControlCell(const CDataCell* cell, int32_t id, k220::PhysicalUnit& unit,
                             k220::PhysicalUnit& displayUnit) {
    // The units are set before any check, so the caller can read both even when null is returned.
    unit = k220::PhysicalUnit{36, 0, 4, {}, 0};
    displayUnit = unit;
    I_Db* db = cell ? cell->GetDb() : nullptr;
    // Ids below 1 stand for "no control cell" and are not looked up.
    CDataCell* control = db && id >= 1 ? db->FindCell(id) : nullptr;
    if (!control || !control->IsSingleValue())
        return nullptr;
    unit = control->GetUnit();
    displayUnit = control->GetViewUnit(true);
    return control;
}

} // namespace

// A single cell uses the unit in the dialog's parameters, or the common display unit if its
// recursive flag is set. Several cells use their common display unit and, if there is none, the
// unit of the first cell. False means that no unit could be chosen.
bool CellOnline2::GetPageUnit(k220::PhysicalUnit& unit) const {
    const auto& cells = Cells();
    if (!m_dialog || !m_cells || cells.empty())
        return false;
    if (cells.size() == 1) {
        CDataCell* cell = cells.front();
        if (!cell)
            return false;
        if (cell->TestFlagRecursive())
            return m_dialog->GetCellsDisplayUnit(unit);
        unit = m_dialog->GetParamsUnit();
        return true;
    }
    if (m_dialog->GetCellsDisplayUnit(unit))
        return true;
    if (!cells.front())
        return false;
    unit = cells.front()->GetUnit();
    return true;
}

// Runs once over the cells, noting merged values and which settings some cell lacks, then lets the
// missing ones override the merge. Null cells are skipped. Without a usable cell it returns false
// and m_merged keeps its content.
bool CellOnline2::GatherCellSettings() {
    Merged m;
    bool first = true;
    bool lacksScale = false, lacksTag = false, lacksCustom = false, lacksFilter = false;
    bool anyCloud5 = false;
    // Reset before the loop; the first cell replaces it with the display unit of its control cell.
    m_ctrlLabelUnit = k220::PhysicalUnit{36, 0, 4, {}, 0};
    for (CDataCell* cell : Cells()) {
        if (!cell)
            continue;
        // A cell without a positive id counts as new. One such cell is enough for BuildGrid to
        // preselect "Yes" for the cloud export.
        if (cell->GetId() <= 0)
            m.anyNewCell = true;
        const bool hasParams = cell->GetParams() != nullptr;
        const int32_t cloud = hasParams ? cell->GetCloudExportState() : 0;
        anyCloud5 = anyCloud5 || cloud == 5;
        const int32_t buttonTrig = hasParams ? cell->GetButtonTrig() : 1;

        int32_t ctrlId = -1, saveType = 0, alarm = -1;
        double from = kOnlineUndefLow, to = kOnlineUndefHigh;
        if (hasParams && cell->GetControlSettings(ctrlId, from, to, saveType, alarm)) {
            // Brings the different ways of storing "nothing" to one form, so that a control id of
            // 0 in one cell and -1 in another do not count as a difference. The limits are clamped
            // to the undefined ends for the same reason.
            ctrlId = ctrlId >= 1 ? ctrlId : -1;
            saveType = saveType >= 1 ? saveType : 0;
            alarm = alarm >= 1 ? alarm : -1;
            from = std::max(from, kOnlineUndefLow);
            to = std::min(to, kOnlineUndefHigh);
        } else {
            // All five values are set again, since the failed call may have written to some of
            // them.
            ctrlId = -1, saveType = 0, alarm = -1;
            from = kOnlineUndefLow, to = kOnlineUndefHigh;
        }
        int32_t dst = -1;
        if (!hasParams || !cell->GetDestinationCellId(dst) || dst < 1)
            dst = -1;
        double k = kOnlineUndefHigh, q = kOnlineUndefHigh;
        const bool hasScale = hasParams && cell->GetOpcScale(k, q);
        QString tag;
        const bool hasTag = hasParams && cell->GetOpcTag(tag);
        QString custom;
        const bool hasCustom = hasParams && cell->GetCustomOpcName(custom);
        int32_t filter = 0, timeout = -1;
        const bool hasFilter = hasParams && cell->GetOpcDaFilter(filter, timeout);

        // The limits of the interval in the display unit of the first cell's control cell.
        k220::PhysicalUnit ctrlUnit, ctrlDisplay;
        UsableControlCell(cell, ctrlId, ctrlUnit, ctrlDisplay);
        // The first usable cell fixes the unit in which all limits are compared and shown.
        if (first) {
            m_firstCtrlUnit = ctrlUnit;
            m_firstCtrlDisplayUnit = ctrlDisplay;
            m_ctrlLabelUnit = ctrlDisplay;
            ConvertLimit(from, ctrlUnit, ctrlDisplay);
            ConvertLimit(to, ctrlUnit, ctrlDisplay);
        } else if (k220::AreUnitsCompatible(&ctrlUnit, &m_firstCtrlUnit, false, false)) {
            // Limits of compatible control cells go to the first cell's display unit before the
            // merge. If that is mm/s, a limit of 2 m/s is compared as 2000 and matches a first
            // limit of 2000 mm/s.
            ConvertLimit(from, ctrlUnit, m_firstCtrlDisplayUnit);
            ConvertLimit(to, ctrlUnit, m_firstCtrlDisplayUnit);
        } else {
            // A control cell with an incompatible unit takes the label back to the initial unit,
            // and its limits are merged unconverted. Later compatible cells do not restore the
            // label, so one such cell decides.
            m_ctrlLabelUnit = k220::PhysicalUnit{36, 0, 4, {}, 0};
        }

        if (first) {
            // The first cell is copied as it is; it has nothing to be compared with yet.
            m.cloud = cloud;
            m.ctrlCellId = ctrlId;
            m.ctrlFrom = from;
            m.ctrlTo = to;
            m.ctrlSaveType = saveType;
            m.ctrlAlarm = alarm;
            m.dstCellId = dst;
            m.buttonTrig = buttonTrig;
            m.opcK = k;
            m.opcQ = q;
            m.opcTag = tag;
            m.customOpcName = custom;
            m.opcFilter = filter;
            m.opcFilterTimeout = timeout;
            first = false;
        } else {
            // Once set, the marker stays: later values either differ from it, which sets it again,
            // or equal it. The values 7, 9, 7 give 7, then mixed, then mixed. No separate flag is
            // needed.
            auto mergeInt = [](int32_t& merged, int32_t value, int32_t marker) {
                if (merged != value)
                    merged = marker;
            };
            auto mergeDbl = [](double& merged, double value) {
                if (merged != value)
                    merged = kOnlineMixedDbl;
            };
            // The marker depends on the setting: 4 for the cloud export, 0 for the manual trigger,
            // 3 for the filter and kOnlineMixedInt for the rest. BuildGrid tests for the same
            // numbers when it adds the "< Various >" choice, so change both together.
            mergeInt(m.cloud, cloud, 4);
            mergeInt(m.ctrlCellId, ctrlId, kOnlineMixedInt);
            mergeDbl(m.ctrlFrom, from);
            mergeDbl(m.ctrlTo, to);
            mergeInt(m.ctrlSaveType, saveType, kOnlineMixedInt);
            mergeInt(m.ctrlAlarm, alarm, kOnlineMixedInt);
            mergeInt(m.dstCellId, dst, kOnlineMixedInt);
            mergeInt(m.buttonTrig, buttonTrig, 0);
            mergeDbl(m.opcK, k);
            mergeDbl(m.opcQ, q);
            if (m.opcTag != tag)
                m.opcTag = VariousText();
            if (m.customOpcName != custom)
                m.customOpcName = VariousText();
            mergeInt(m.opcFilter, filter, 3);
            mergeInt(m.opcFilterTimeout, timeout, kOnlineMixedInt);
        }
        lacksScale = lacksScale || !hasScale;
        lacksTag = lacksTag || !hasTag;
        lacksCustom = lacksCustom || !hasCustom;
        lacksFilter = lacksFilter || !hasFilter;
    }
    if (first)
        return false;
    // One cell without a setting decides for the whole selection.
    if (anyCloud5)
        m.cloud = 5;
    // The values assigned here and below are the ones BuildGrid checks to leave a row out. They
    // must overwrite the markers, or a setting that only some cells have would appear as mixed.
    if (lacksScale)
        m.opcK = m.opcQ = kOnlineUndefHigh;
    if (lacksTag)
        m.opcTag = g_strCommon.NoneM;
    if (lacksCustom)
        m.customOpcName = g_strCommon.NoneM;
    if (lacksFilter) {
        m.opcFilter = 0;
        m.opcFilterTimeout = -1;
    }
    // The new set replaces the old one as a whole, so the "use" value that BuildGrid has stored in
    // m_merged is carried over first.
    m.enableInOnline = m_merged.enableInOnline;
    m_merged = m;
    return true;
}

// Looks in the database of the first selected cell and accepts only a single-value cell. Null
// covers an empty selection, a missing database, an unknown id and a cell of another kind.
CDataCell* CellOnline2::FindControlCell(int32_t id) const {
    const auto& cells = Cells();
    CDataCell* first = cells.empty() ? nullptr : cells.front();
    I_Db* db = first ? first->GetDb() : nullptr;
    CDataCell* found = db ? db->FindCell(id) : nullptr;
    return found && found->IsSingleValue() ? found : nullptr;
}

// Gives one control cell when the id is common to the selection, otherwise one entry per selected
// cell. Entries can be null, and callers must check them.
void CellOnline2::CollectControlCells(std::vector<CDataCell*>& cells) const {
    cells.clear();
    int32_t id = m_merged.ctrlCellId;
    // The id in the row takes precedence over the merged one, so a number the user has just
    // entered counts at once. The merged id serves while the row does not exist.
    if (auto* row = dynamic_cast<CComboIntTextProperty*>(Row(OnlineRowCtrlCell)))
        id = row->GetValue();
    const auto& selected = Cells();
    if (id != kOnlineMixedInt) {
        CDataCell* first = selected.empty() ? nullptr : selected.front();
        I_Db* db = first ? first->GetDb() : nullptr;
        cells.push_back(db ? db->FindCell(id) : nullptr);
        return;
    }
    for (CDataCell* cell : selected) {
        int32_t own = -1, type = 0, alarm = -1;
        double from = 0, to = 0;
        CDataCell* control = nullptr;
        if (cell && cell->GetControlSettings(own, from, to, type, alarm) && cell->GetDb()) {
            control = cell->GetDb()->FindCell(own);
            if (control && !control->IsStatic())
                control = nullptr;
        }
        // Null is added on purpose: a cell without a static control cell has no levels, and
        // CollectCommonAlarmStates then reports that there are none in common.
        cells.push_back(control);
    }
}

// True with an empty list means that the cell was readable but offers no levels: it has no limit
// pack, or its pack is not of type 4. False means that it cannot be used: it is not static, has no
// database or has more than one pack.
bool CellOnline2::CollectCellAlarmStates(CDataCell* cell, std::vector<SeverityRec>& levels) {
    levels.clear();
    if (!cell || !cell->IsStatic() || !cell->GetDb())
        return false;
    // The packs are a copy owned by this function, and the pack pointer below points into it, so
    // it has to live until the loop ends.
    const std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
    const int count = packs ? packs->limVect.GetCount() : 0;
    if (count == 0)
        return true;
    if (count > 1)
        return false;
    const LimitsPack* pack = packs->limVect[0];
    if (!pack || pack->type != 4)
        return true;
    for (int i = 0; i < pack->alarmId.GetCount(); ++i) {
        SeverityRec level;
        // Alarm ids unknown to the database are skipped without failing the call.
        if (pack->alarmId[i] && cell->GetDb()->FindSeverityLevel(pack->alarmId[i]->iVal, level))
            levels.push_back(level);
    }
    return true;
}

// Starts with the levels of the first control cell and removes whatever another one lacks: levels
// 2, 5, 7 against 5, 7, 9 leave 5 and 7. The order of the first cell is kept. On false the list is
// empty.
bool CellOnline2::CollectCommonAlarmStates(const std::vector<CDataCell*>& controlCells,
                                           std::vector<SeverityRec>& levels) {
    levels.clear();
    if (controlCells.empty())
        return false;
    // One missing control cell ends the search before any limits are read.
    for (CDataCell* cell : controlCells)
        if (!cell)
            return false;
    if (!CollectCellAlarmStates(controlCells.front(), levels)) {
        levels.clear();
        return false;
    }
    for (size_t i = 1; i < controlCells.size(); ++i) {
        std::vector<SeverityRec> own;
        if (!controlCells[i]->IsStatic() || !CollectCellAlarmStates(controlCells[i], own)) {
            levels.clear();
            return false;
        }
        std::erase_if(levels, [&own](const SeverityRec& level) {
            return std::none_of(own.begin(), own.end(),
                                [&level](const SeverityRec& o) { return SameLevel(o, level); });
        });
        // Nothing in common is a failure, and further cells could not add a level anyway.
        if (levels.empty())
            return false;
    }
    // Levels with an id up to 1 are removed last, so they still count as common in the check
    // above. If only such a level is shared, the result is true with an empty list.
    std::erase_if(levels, [](const SeverityRec& level) { return level.Id <= 1; });
    return true;
}

// Value 2 goes with the two limit rows and 3 with the alarm row; any other value, including the
// mixed marker, disables all three. It does nothing until all four rows exist.
void CellOnline2::ApplyMeasureIfEnabling() {
    auto* measIf = dynamic_cast<CComboIntTextProperty*>(Row(OnlineRowMeasIf));
    if (!measIf || !Row(OnlineRowAlarm) || !Row(OnlineRowCtrlMin) || !Row(OnlineRowCtrlMax))
        return;
    const int32_t value = measIf->GetValue();
    m_grid->SetItemEnabledById(OnlineRowAlarm, value == 3 ? 1 : 0);
    m_grid->SetItemEnabledById(OnlineRowCtrlMin, value == 2 ? 1 : 0);
    m_grid->SetItemEnabledById(OnlineRowCtrlMax, value == 2 ? 1 : 0);
}

void CellOnline2::UpdateControlCellRows() {
    auto* row = dynamic_cast<CComboIntTextProperty*>(Row(OnlineRowCtrlCell));
    CDataCell* control = row ? FindControlCell(row->GetValue()) : nullptr;
    if (control) {
        const k220::PhysicalUnit unit = control->GetViewUnit(true);
        // The limit rows are renamed only for a defined unit; otherwise they keep the name they
        // have.
        if (!k220::IsUnitUndefined(unit)) {
            const QString text = UnitToText(unit);
            m_grid->SetItemNameById(OnlineRowCtrlMin,
                                    FormatString(g_strCommon.Min + QStringLiteral(" [%s]"), text));
            m_grid->SetItemNameById(OnlineRowCtrlMax,
                                    FormatString(g_strCommon.Max + QStringLiteral(" [%s]"), text));
        }
    }
    for (int32_t id : {OnlineRowMeasIf, OnlineRowAlarm, OnlineRowCtrlMin, OnlineRowCtrlMax})
        if (m_grid)
            m_grid->SetItemEnabledById(id, control ? 1 : 0);
}

void CellOnline2::ApplySavingModeEnabling() {
    auto* mode = dynamic_cast<CComboTextDataProperty*>(Row(OnlineRowSavingMode));
    if (!mode)
        return;
    // Only mode 0 uses the thresholds and the interval below; every other mode greys them out.
    const int enabled = mode->GetValue() == 0 ? 1 : 0;
    for (int32_t id : {OnlineRowAbsChange, OnlineRowRelChange, OnlineRowInterestThld, OnlineRowMinInterval,
                       OnlineRowSpecHighPass})
        m_grid->SetItemEnabledById(id, enabled);
}

// The Alarm options: "< None >", the marker when mixed, then the common levels of the
// control cells.
std::vector<ColorTextOption> CellOnline2::AlarmOptions(bool mixed) const {
    std::vector<ColorTextOption> options{{-1, g_strCommon.None, -1}};
    if (mixed)
        options.push_back({kOnlineMixedInt, VariousText(), -1});
    std::vector<CDataCell*> controls;
    CollectControlCells(controls);
    std::vector<SeverityRec> levels;
    // If there are no common levels, the list keeps just "< None >" and, for a mixed alarm, the
    // marker.
    if (CollectCommonAlarmStates(controls, levels))
        for (const SeverityRec& level : levels)
            options.push_back({level.Id, level.Name, level.Color});
    return options;
}

// Returns false only without a grid or a cell list. A selection with no usable cell still gets its
// rows, filled from what m_merged holds.
bool CellOnline2::BuildGrid() {
    if (!m_grid || !m_cells)
        return false;
    // Use: merged over the cells that exist.
    bool firstUse = true;
    int32_t use = 1;
    for (CDataCell* cell : Cells()) {
        if (!cell)
            continue;
        const int32_t value = cell->GetEnableInOnline();
        if (firstUse) {
            use = value;
            firstUse = false;
        } else if (use != kOnlineMixedInt && use != value) {
            use = kOnlineMixedInt;
        }
    }
    // The options have only the keys 1 and 0, so any other non-zero value is shown as "Yes".
    if (use != kOnlineMixedInt)
        use = use != 0 ? 1 : 0;
    // Must come before GatherCellSettings, which copies this value into the new merged set.
    m_merged.enableInOnline = use;
    GatherCellSettings();
    const Merged& m = m_merged;
    const QString various = VariousText();
    auto add = [this](IPropertyItem* item, int32_t id) { m_grid->AddItemWithId(item, id, 1, QString()); };
    auto separator = [this](const QString& name) { m_grid->AddItem(new CSeparatorProperty(m_grid, name)); };

    separator(g_strCommon.General);
    std::vector<TextDataOption> useOptions{{g_strCommon.Yes, 1}, {g_strCommon.No, 0}};
    if (use == kOnlineMixedInt)
        useOptions.push_back({various, kOnlineMixedInt});
    add(new CComboTextDataProperty(m_grid, g_strCommon.Use, useOptions, use, nullptr), OnlineRowUse);

    if (m.cloud != 5) {
        // A new cell in the selection preselects "Yes" (2), even when the merged state says "No"
        // or is mixed.
        const int32_t cloud = m.anyNewCell ? 2 : m.cloud;
        std::vector<TextDataOption> options{{g_strCommon.Yes, 2}, {g_strCommon.No, 1}};
        if (cloud == 4)
            options.push_back({various, 4});
        add(new CComboTextDataProperty(m_grid, g_strCellDlg.Online_CloudExport, options, cloud, nullptr),
            OnlineRowCloud);
    }

    const CDataCell* first = nullptr;
    for (CDataCell* cell : Cells())
        if (cell && !first)
            first = cell;
    I_Db* db = Cells().empty() || !Cells().front() ? nullptr : Cells().front()->GetDb();
    // The saving group is built only for databases without the T516 configuration. Its enabling
    // comes second, because it reads the mode row just built.
    if (db && !db->UsesT516Config()) {
        separator(g_strCellDlg.Online_Saving);
        BuildSavingRows(nullptr);
        ApplySavingModeEnabling();
    }

    k220::PhysicalUnit pageUnit;
    // A local unit is filled first, so a failed lookup leaves m_pageUnit as it was. This has to
    // precede the loop and relay rows, which convert to the page unit.
    if (GetPageUnit(pageUnit))
        m_pageUnit = pageUnit;
    // Loop and relay settings are not merged, so these groups appear only for one selected cell
    // that has a measuring point.
    if (Cells().size() == 1 && Cells().front()) {
        CDataCell* cell = Cells().front();
        if ((cell->IsSingleValue() || cell->IsOctaveSpec()) && cell->GetMeasPoint()) {
            BuildLoopRows(cell);
            BuildRelayRows(cell);
        }
    }

    separator(g_strCellDlg.Online_CtrlCell);
    // Shared by the control and destination cell rows: "None" is -1, outside the typed range of 1
    // to 10000000, so no entered id can be mistaken for it.
    auto idOptions = [&various](int32_t value) {
        std::vector<IntOption> options{{g_strCommon.None, -1}};
        if (value == kOnlineMixedInt)
            options.push_back({various, kOnlineMixedInt});
        return options;
    };
    add(new CComboIntTextProperty(m_grid, g_strCellDlg.Online_CtrlCellId, idOptions(m.ctrlCellId),
                                  m.ctrlCellId, 1, 1, 10000000, this, 1),
        OnlineRowCtrlCell);
    std::vector<IntOption> measIf{{g_strCellDlg.Online_ValInInt, 2}, {g_strCellDlg.Online_ValInAlrm, 3}};
    if (m.ctrlSaveType == kOnlineMixedInt)
        measIf.push_back({various, kOnlineMixedInt});
    add(new CComboIntTextProperty2(m_grid, g_strCellDlg.Online_MeasIf, measIf, m.ctrlSaveType, 0, INT32_MIN,
                                   INT32_MAX, this, 1),
        OnlineRowMeasIf);
    // Needs the control cell row added above, since the levels on offer depend on its id.
    const std::vector<ColorTextOption> alarms = AlarmOptions(m.ctrlAlarm == kOnlineMixedInt);
    const bool alarmOffered = std::any_of(alarms.begin(), alarms.end(),
                                          [&m](const ColorTextOption& o) { return o.key == m.ctrlAlarm; });
    // A stored alarm that the control cells do not share is shown as "< None >": with alarm 5 and
    // common levels 2 and 3, the row selects -1.
    add(new CComboClrStrProperty(m_grid, g_strCellDlg.Online_Alarm, alarms, alarmOffered ? m.ctrlAlarm : -1,
                                 nullptr),
        OnlineRowAlarm);
    const QString unitSuffix = k220::IsUnitUndefined(m_ctrlLabelUnit)
                                   ? QString()
                                   : QStringLiteral(" [") + UnitToText(m_ctrlLabelUnit) + QStringLiteral("]");
    // The undefined end differs per row, the low one for the minimum and the high one for the
    // maximum. It is offered as a choice because it may lie outside the typed range.
    auto limitOptions = [&various](double undefined, double value) {
        std::vector<DblOption> options{{undefined, g_strCommon.Undefined}};
        if (value == kOnlineMixedDbl)
            options.push_back({kOnlineMixedDbl, various});
        return options;
    };
    add(new CComboDblTextProperty(m_grid, g_strCommon.Min + unitSuffix,
                                  limitOptions(kOnlineUndefLow, m.ctrlFrom), m.ctrlFrom, 1, 0.0, 10000000.0,
                                  this, 1),
        OnlineRowCtrlMin);
    add(new CComboDblTextProperty(m_grid, g_strCommon.Max + unitSuffix,
                                  limitOptions(kOnlineUndefHigh, m.ctrlTo), m.ctrlTo, 1, 0.0, 10000000.0,
                                  this, 1),
        OnlineRowCtrlMax);
    ApplyMeasureIfEnabling();
    add(new CComboIntTextProperty(m_grid, g_strCellDlg.Online_DestCellId, idOptions(m.dstCellId), m.dstCellId,
                                  1, 1, 10000000, this, 1),
        OnlineRowDstCell);

    separator(g_strCommon.Other);
    // Here "No" is 1 and "Yes" is 2; 0 is the mixed marker and must not be read as "No".
    std::vector<TextDataOption> manual{{g_strCommon.No, 1}, {g_strCommon.Yes, 2}};
    if (m.buttonTrig == 0)
        manual.push_back({various, 0});
    add(new CComboTextDataProperty(m_grid, g_strCellDlg.Online_Manual, manual, m.buttonTrig, nullptr),
        OnlineRowManual);
    // Scale and offset belong together: both rows appear or neither does. Mixed values do not hide
    // them, only the undefined value set when some cell has no scale.
    if (m.opcK != kOnlineUndefHigh && m.opcQ != kOnlineUndefHigh) {
        auto scaleOptions = [&various](double value, double plain) {
            std::vector<DblOption> options;
            if (value == kOnlineMixedDbl)
                options.push_back({kOnlineMixedDbl, various});
            // Besides the current value the row offers the neutral one, 1 for the factor and 0 for
            // the offset.
            options.push_back({plain, FormatValueText(plain, 10)});
            return options;
        };
        add(new CComboDblTextProperty(m_grid, g_strCellDlg.Online_K, scaleOptions(m.opcK, 1.0), m.opcK, 1,
                                      -DBL_MAX, DBL_MAX, nullptr, 1),
            OnlineRowOpcK);
        add(new CComboDblTextProperty(m_grid, g_strCellDlg.Online_Q, scaleOptions(m.opcQ, 0.0), m.opcQ, 1,
                                      -DBL_MAX, DBL_MAX, nullptr, 1),
            OnlineRowOpcQ);
    }
    if (m.opcTag != g_strCommon.NoneM)
        add(new CEditTextProperty(m_grid, g_strCellDlg.Online_Tag, m.opcTag, 1, nullptr), OnlineRowTag);
    if (m.customOpcName != g_strCommon.NoneM)
        add(new CEditTextProperty(m_grid, g_strCellDlg.Online_CustomOPCTag, m.customOpcName, 1, nullptr),
            OnlineRowCustomTag);
    // 0 means that some cell has no filter setting, so there is no row; a filter that exists but
    // is switched off is 1, shown as "None".
    if (m.opcFilter != 0) {
        std::vector<TextDataOption> options{{g_strCommon.None, 1},
                                            {g_strCellDlg.Online_OpcDAFilter_RemovePeak, 2}};
        if (m.opcFilter == 3)
            options.push_back({various, 3});
        add(new CComboTextDataProperty(m_grid, g_strCellDlg.Online_OpcDAFilter, options, m.opcFilter,
                                       nullptr),
            OnlineRowOpcFilter);
    }
    if (m.opcFilterTimeout != -1) {
        const int32_t t = m.opcFilterTimeout;
        std::vector<IntOption> options{{Bracketed(g_strCommon.Default), 0}};
        for (int32_t v : {10, 20, 30})
            options.push_back({FormatIntGrouped(v), v});
        if (t == kOnlineMixedInt)
            options.push_back({various, kOnlineMixedInt});
        else if (t >= 1 && t <= 86399 && t != 10 && t != 20 && t != 30)
            options.push_back({FormatIntGrouped(t), t});
        add(new CComboIntTextProperty(m_grid, g_strCellDlg.Online_OpcDAFilter_ToutSec, options, t, 1,
                                      INT32_MIN, INT32_MAX, nullptr, 1),
            OnlineRowFilterTimeout);
    }
    // Comes last because it reads the control cell row and then renames and enables rows that must
    // already be in the grid.
    UpdateControlCellRows();
    return true;
}
