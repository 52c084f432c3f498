// Writing the online page back into the selected cells. PrepareSave copies the rows into the
// page's save record on the GUI thread; ApplyToCells runs on the dialog's save thread and
// reads only that record, never a row.
#include "dialogs/cell/OnlinePage.h"

#include "controls/ColorCombo.h"
#include "controls/PropertyGridCtrl.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "model/cells/CellSubType.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <cmath>
#include <limits>

namespace {

// A value that is a real limit: neither a marker nor an undefined end.
bool IsRealLimit(double value) {
    // ApplyControlRows converts only the ends that pass this test. Converting a marker would turn
    // it into an ordinary number, and the later comparisons with kOnlineMixedDbl would no longer
    // recognise it.
    return value != kOnlineMixedDbl && value != kOnlineUndefLow && value != kOnlineUndefHigh &&
           !std::isinf(value);
}

// The value of a combo row with data as its GetValue answers it: 0 when no option carries it.
int32_t DataValue(const OnlineRowState& row) {
    return row.hasSelection ? row.intValue : 0;
}

// An id row (30, 33): 0 and negative ids other than the marker mean none.
int32_t NormalisedId(int32_t id) {
    // The marker goes through unchanged so that callers can still skip the write. For the rest, 42
    // stays 42, while 0 and -7 both become -1, the one form in which none is stored.
    return id != kOnlineMixedInt && id <= 0 ? -1 : id;
}

// An interval row's seconds; the marker for a missing row or a text that does not parse.
int32_t IntervalOf(const OnlineRowState& row, bool noneIsZero) {
    int32_t seconds = 0;
    // The text is parsed only when the row is present. Either failure gives the marker, which
    // ApplySavingRows takes as leaving each cell's own interval alone.
    return row.present && ParseIntervalText(row.text, seconds, noneIsZero) ? seconds : kOnlineMixedInt;
}

// A relative change is a fraction and needs no conversion: the first entry whose unit
// converts to the cell's unit gives its value as it stands.
bool PickRelValueForUnit(const UnitValueList& list, const k220::PhysicalUnit& unit, double& value) {
    // The first entry with a convertible unit decides, even when it holds the mixed marker: the
    // search then ends with false. By that time value is already overwritten, so a caller may use
    // it only after a true result, as ApplyList does.
    for (const UnitValue& entry : list) {
        if (!CanConvertUnits(entry.unit, unit))
            continue;
        value = entry.value;
        return entry.value != kOnlineMixedDbl;
    }
    return false;
}

using Picker = bool (*)(const UnitValueList&, const k220::PhysicalUnit&, double&);

// Makes the list hold at least the defaults, then sets each item that the row's list gives a
// value of 0 or more for; under the list's lock.
void ApplyList(XML_ItemVect<SDS_DOUBLE>& list, const UnitValueList& row, Picker pick,
               const std::vector<std::pair<double, k220::PhysicalUnit>>& items) {
    // Held from the growing to the last write, so that other code taking this lock sees the list
    // either as it was or complete.
    QMutexLocker lock(&list.GetLock());
    // Only missing positions are filled: a list of one item with two defaults gets just the
    // second, and a longer list keeps its extra items. The indexing below relies on this minimum
    // length.
    for (size_t i = size_t(list.GetCount()); i < items.size(); ++i)
        list.Add(new SDS_DOUBLE(items[i].first));
    for (size_t i = 0; i < items.size(); ++i) {
        // A mixed, negative or unmatched entry leaves the item as it is. For an item added just
        // above, that means its default stays.
        double value = 0;
        if (pick(row, items[i].second, value) && value >= 0)
            list.GetAt(int(i))->dVal = value;
    }
}

// The record of one row, read from whatever item the row is.
OnlineRowState ReadRow(IPropertyItem* item) {
    // A null item gives the record as constructed. present is set only for a real item, and the
    // apply methods use it to tell a missing row from an empty one.
    OnlineRowState row;
    if (!item)
        return row;
    row.present = true;
    row.enabled = item->IsEnabled() != 0;
    // The casts are tried in order and the first match wins. The kind with a unit stands before
    // the plain one, so that an item which is both keeps its unit; ApplyToCells needs that unit to
    // convert the machine threshold.
    if (auto* p = dynamic_cast<CComboDblTextPropertyWithUnit*>(item)) {
        row.dblValue = p->m_value;
        row.text = p->GetValueText();
        row.unit = p->m_unit;
    } else if (auto* p = dynamic_cast<CComboDblTextProperty*>(item)) {
        row.dblValue = p->m_value;
        row.text = p->GetValueText();
    } else if (auto* p = dynamic_cast<CComboTextDataProperty*>(item)) {
        TextDataOption option;
        // The raw value is kept even when no option carries it, and hasSelection tells the two
        // cases apart. DataValue turns a value without an option into 0, while ApplySavingRows
        // treats it as mixed for the summary level.
        row.intValue = p->m_value;
        row.hasSelection = p->GetSelectedOption(option);
        row.text = option.text;
        for (const TextDataOption& o : p->m_options)
            row.optionTexts.push_back(o.text);
    } else if (auto* p = dynamic_cast<CComboIntTextProperty*>(item)) {
        // hasSelection is not filled for this kind, so such rows are read through intValue
        // directly; DataValue would not see their number.
        row.intValue = p->GetValue();
        row.text = p->GetValueText();
    } else if (auto* p = dynamic_cast<CComboClrStrProperty*>(item)) {
        ColorTextOption option;
        row.hasSelection = p->GetSelectedOption(option);
        // -1 is also the key of the None option that RefreshAlarmOptions puts first, so a colour
        // row without a selection reads as none.
        row.intValue = row.hasSelection ? option.key : -1;
        row.text = option.text;
    } else if (auto* p = dynamic_cast<CComboTextProperty*>(item)) {
        row.text = p->GetText();
        for (const TextOption& o : p->m_options)
            row.optionTexts.push_back(o.text);
    } else if (auto* p = dynamic_cast<CUnitValuesProperty*>(item)) {
        // These two kinds carry a list of values with units instead of one number. The choice
        // among them waits until ApplyList knows the unit of the cell being written.
        row.values = p->GetValues();
        row.text = p->GetText();
    } else if (auto* p = dynamic_cast<CRelUnitValuesProperty*>(item)) {
        row.values = p->GetValues();
        row.text = p->GetText();
    } else if (auto* p = dynamic_cast<CEditTextProperty*>(item)) {
        row.text = p->GetText();
    } else if (auto* p = dynamic_cast<CEditDblProperty*>(item)) {
        row.dblValue = p->GetValue();
    } else if (auto* p = dynamic_cast<CEditIntProperty*>(item)) {
        row.intValue = p->m_value;
    }
    return row;
}

} // namespace

// Has to run before ApplyToCells, on the thread that owns the rows. It starts from a fresh record,
// so nothing of an earlier save survives, then takes the rows and the units the page shows its
// numbers in.
void CellOnline2::PrepareSave() {
    m_save = OnlineSaveRecord{};
    if (m_grid)
        for (int32_t id = 0; id < OnlineRowIdCount; ++id)
            m_save.rows[size_t(id)] = ReadRow(m_grid->FindItemById(id));
    m_save.pageUnit = m_pageUnit;
    m_save.firstCtrlUnit = m_firstCtrlUnit;
    m_save.firstCtrlDisplayUnit = m_firstCtrlDisplayUnit;
    // A control cell chosen on the page: Min and Max are shown in its display unit (their
    // labels say so), so they are written in its measured unit, not in the one of the cells'
    // former control cell.
    const OnlineRowState& control = m_save.Row(OnlineRowCtrlCell);
    // With none chosen, or an id that finds no cell, the units copied from the page above stay in
    // force.
    if (control.present && control.intValue > 0)
        if (CDataCell* cell = FindControlCell(control.intValue)) {
            m_save.firstCtrlUnit = cell->GetUnit();
            m_save.firstCtrlDisplayUnit = cell->GetViewUnit(true);
        }
    m_save.extendedSummary = g_UserGlobalSettings.IsExtendedLogSummary();
    // Without a grid no row was read. The flag then stays false and ApplyToCells leaves the cells
    // untouched instead of writing empty rows into them.
    m_save.prepared = m_grid != nullptr;
}

// Writes the record group by group. The results of the group methods are ignored on purpose of the
// flow: a group whose rows are missing returns false and writes nothing, and the groups after it
// still run. The machine threshold comes last because its early returns end the whole method.
void CellOnline2::ApplyToCells() {
    if (!m_save.prepared || !m_cells)
        return;
    ApplyControlRows();
    const OnlineRowState& use = m_save.Row(OnlineRowUse);
    // The mixed marker keeps each cell's own setting; any other choice goes to the whole
    // selection.
    if (use.present && DataValue(use) != kOnlineMixedInt)
        for (CDataCell* cell : *m_cells)
            if (cell)
                cell->SetEnableInOnline(DataValue(use));
    ApplyLoopRows();
    ApplyRelayRows();
    ApplySavingRows();

    // A threshold is written for a single selected cell only; with several cells the row has no
    // effect here.
    const OnlineRowState& threshold = m_save.Row(OnlineRowMachThld);
    if (!threshold.present || m_cells->size() != 1 || !m_cells->front())
        return;
    CDataCell* cell = m_cells->front();
    // Negative infinity stands for no threshold, in the row as well as in the cell. It is assigned
    // and not computed, so the exact comparison below is reliable.
    const double undefined = -std::numeric_limits<double>::infinity();
    double x = threshold.dblValue;
    if (x == undefined) {
        cell->SetMachineRunThreshold(false, undefined);
        cell->InsertIntoDb();
        return;
    }
    // The threshold moves with its cell: if another cell of the machine holds one, that cell is
    // cleared and stored first, so the two do not both hold a threshold after this method.
    CDataCell* holder = cell->FindMachineRunCell();
    if (holder && holder != cell) {
        holder->SetMachineRunThreshold(false, undefined);
        holder->InsertIntoDb();
    }
    // The number is in the row's unit, the cell keeps it in its own. The undefined value has
    // already left the method above, so only a number reaches the conversion.
    ConvertUnitValue(x, threshold.unit, cell->GetUnit());
    cell->SetMachineRunThreshold(true, x);
}

// Works in two passes: first every row is reduced to one value or to a mark for leaving the cell
// alone, then the loop writes those values into each cell. All six rows listed are required; if
// one is missing, no cell is changed. The tag, OPC, manual and cloud rows are optional.
bool CellOnline2::ApplyControlRows() {
    for (int32_t id : {OnlineRowCtrlCell, OnlineRowCtrlMin, OnlineRowCtrlMax, OnlineRowDstCell,
                       OnlineRowMeasIf, OnlineRowAlarm})
        if (!m_save.Has(id))
            return false;
    const int32_t saveType = m_save.Row(OnlineRowMeasIf).intValue;
    int32_t ctrlId = NormalisedId(m_save.Row(OnlineRowCtrlCell).intValue);
    // A save type of 0, or a negative one other than -1 and the marker, drops the control cell.
    // With control cell 42, type 0 stores -1, while types 1 and -1 store 42. A mixed control cell
    // is left mixed, whatever the type.
    if (ctrlId != kOnlineMixedInt &&
        (saveType == 0 || (saveType < 0 && saveType != -1 && saveType != kOnlineMixedInt)))
        ctrlId = -1;
    const int32_t dstId = NormalisedId(m_save.Row(OnlineRowDstCell).intValue);
    const OnlineRowState& alarmRow = m_save.Row(OnlineRowAlarm);
    const int32_t alarm = alarmRow.hasSelection ? alarmRow.intValue : -1;
    // For these rows 0 means no change, whether the row is missing or has no selected option. The
    // timeout uses -1 for that instead, because 0 seconds is a value it can store.
    const int32_t manual = m_save.Has(OnlineRowManual) ? DataValue(m_save.Row(OnlineRowManual)) : 0;
    const int32_t filter = m_save.Has(OnlineRowOpcFilter) ? DataValue(m_save.Row(OnlineRowOpcFilter)) : 0;
    const int32_t cloud = m_save.Has(OnlineRowCloud) ? DataValue(m_save.Row(OnlineRowCloud)) : 0;
    const int32_t timeout =
        m_save.Has(OnlineRowFilterTimeout) ? m_save.Row(OnlineRowFilterTimeout).intValue : -1;
    // Factor and offset count only as a pair: with one of the rows missing, neither is written.
    const bool scale = m_save.Has(OnlineRowOpcK) && m_save.Has(OnlineRowOpcQ);
    const double k = m_save.Row(OnlineRowOpcK).dblValue;
    const double q = m_save.Row(OnlineRowOpcQ).dblValue;
    // Text rows have no numeric marker. Their mixed state is recognised by this caption, so it has
    // to be built just as the page builds it.
    const QString various = QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >");
    const OnlineRowState& tag = m_save.Row(OnlineRowTag);
    const OnlineRowState& customTag = m_save.Row(OnlineRowCustomTag);

    double from = m_save.Row(OnlineRowCtrlMin).dblValue;
    double to = m_save.Row(OnlineRowCtrlMax).dblValue;
    // An empty or reversed range opens both ends: 5 to 5 and 7 to 3 both become undefined. With a
    // mixed end there is no common pair to compare, so the check is skipped.
    if (from != kOnlineMixedDbl && to != kOnlineMixedDbl && !(to > from)) {
        from = kOnlineUndefLow;
        to = kOnlineUndefHigh;
    }
    // Done after the comparison, while both ends were still in the display unit, and only when
    // both units are known. Open and mixed ends are passed over.
    if (!k220::IsUnitUndefined(m_save.firstCtrlUnit) && !k220::IsUnitUndefined(m_save.firstCtrlDisplayUnit)) {
        for (double* end : {&from, &to})
            if (IsRealLimit(*end))
                ConvertUnitValue(*end, m_save.firstCtrlDisplayUnit, m_save.firstCtrlUnit);
    }

    for (CDataCell* cell : *m_cells) {
        XmlCellParams* p = cell ? cell->GetParams() : nullptr;
        if (!p)
            continue;
        if (ctrlId != kOnlineMixedInt)
            p->CtrlCellId = ctrlId;
        if (saveType != kOnlineMixedInt)
            p->CtrlSaveType = saveType;
        if (alarm != kOnlineMixedInt)
            p->CtrlAlarm = alarm;
        if (from != kOnlineMixedDbl)
            p->CtrlFrom = from;
        if (to != kOnlineMixedDbl)
            p->CtrlTo = to;
        if (dstId != kOnlineMixedInt)
            p->DstCellId = dstId;
        if (manual != 0)
            p->ButtonTrig = manual;
        if (scale && k != kOnlineMixedDbl)
            p->OPC_K = k;
        if (scale && q != kOnlineMixedDbl)
            p->OPC_Q = q;
        // The tag replaces the line only in a cell that has exactly one. Cells with several lines,
        // or none, keep what they have, since one text cannot say which line is meant.
        if (tag.present && tag.text != various) {
            QMutexLocker lock(&p->OpcLines.GetLock());
            if (p->OpcLines.GetCount() == 1 && p->OpcLines.GetAt(0))
                p->OpcLines.GetAt(0)->Line = tag.text;
        }
        if (customTag.present && customTag.text != various)
            p->CustomOpcName = customTag.text;
        if (filter == 1 || filter == 2)
            p->OPCDAFilter = filter;
        if (timeout >= 0)
            p->OPCDAFilter_toutsec = timeout;
        if (cloud == 1 || cloud == 2)
            p->Cloud = cloud;
    }
    return true;
}

// Writes only for a single output cell that already has a Loop object; it does not create one. The
// check walks the ids from OnlineRowLoop to OnlineRowLoopIcp, so those ids have to stay
// consecutive.
bool CellOnline2::ApplyLoopRows() {
    for (int32_t id = OnlineRowLoop; id <= OnlineRowLoopIcp; ++id)
        if (!m_save.Has(id))
            return false;
    CDataCell* cell = GetSingleOutputCell();
    XmlCellParams* p = cell ? cell->GetParams() : nullptr;
    if (!p || !p->Loop)
        return false;
    const OnlineRowState& number = m_save.Row(OnlineRowLoop);
    double v4 = m_save.Row(OnlineRow4mA).dblValue;
    double v20 = m_save.Row(OnlineRow20mA).dblValue;
    const k220::PhysicalUnit unit = cell->GetUnit();
    // Both ends go from the page's unit to the cell's before they are compared and stored. If they
    // are in the wrong order they change places: 10 at 4 mA and 2 at 20 mA are stored as 2 and 10.
    ConvertUnitValue(v4, m_save.pageUnit, unit);
    ConvertUnitValue(v20, m_save.pageUnit, unit);
    if (v4 > v20)
        std::swap(v4, v20);
    XmlLoop& loop = *p->Loop;
    loop.LoopNumber = DataValue(number);
    loop.Name = number.text;
    loop.Val_4ma = v4;
    loop.Val_20ma = v20;
    loop.Val_Lower = m_save.Row(OnlineRowLoopLower).dblValue;
    loop.Val_Higher = m_save.Row(OnlineRowLoopHigher).dblValue;
    loop.Val_OverLoad = m_save.Row(OnlineRowLoopOverload).dblValue;
    loop.Val_ICP = m_save.Row(OnlineRowLoopIcp).dblValue;
    return true;
}

// Follows the same pattern as the loop rows. The state row is left out of the required ones
// because a missing state has a default below.
bool CellOnline2::ApplyRelayRows() {
    for (int32_t id : {OnlineRowRelay, OnlineRowRelayValue, OnlineRowRelayActDelay, OnlineRowRelayDeactDelay,
                       OnlineRowRelayLatch, OnlineRowRelayLogic})
        if (!m_save.Has(id))
            return false;
    CDataCell* cell = GetSingleOutputCell();
    XmlCellParams* p = cell ? cell->GetParams() : nullptr;
    if (!p || !p->Relay)
        return false;
    const OnlineRowState& number = m_save.Row(OnlineRowRelay);
    double value = m_save.Row(OnlineRowRelayValue).dblValue;
    ConvertUnitValue(value, m_save.pageUnit, cell->GetUnit());
    const OnlineRowState& state = m_save.Row(OnlineRowRelayState);
    XmlRelay& relay = *p->Relay;
    relay.RelayNumber = DataValue(number);
    relay.Name = number.text;
    relay.Val = value;
    // A missing state row counts as 1. With the row there, 0 or a value without an option stores
    // 0, anything else 1.
    relay.LowerState = !state.present || DataValue(state) != 0 ? 1 : 0;
    relay.sec_ToAlarm = m_save.Row(OnlineRowRelayActDelay).intValue;
    relay.sec_ToDealarm = m_save.Row(OnlineRowRelayDeactDelay).intValue;
    relay.Latch = DataValue(m_save.Row(OnlineRowRelayLatch)) != 0 ? 1 : 0;
    relay.LogicalFunction = DataValue(m_save.Row(OnlineRowRelayLogic));
    return true;
}

// Reduces each row to one value or the marker, then writes only the settled values, so settings
// that differ between the cells stay different. Cells without parameters or a Regulator are
// skipped.
bool CellOnline2::ApplySavingRows() {
    // A missing row, the mixed choice and any negative value all come out as the marker, so the
    // loop below needs a single test.
    auto choice = [this](int32_t id) {
        const OnlineRowState& row = m_save.Row(id);
        const int32_t value = row.present ? DataValue(row) : kOnlineMixedInt;
        return value < 0 ? kOnlineMixedInt : value;
    };
    const int32_t allReadings = choice(OnlineRowAllReadings);
    const int32_t intervalOnly = choice(OnlineRowSavingMode);
    const OnlineRowState& quantifierRow = m_save.Row(OnlineRowQuantifier);
    const int32_t quantifier = quantifierRow.present ? quantifierRow.intValue : kOnlineMixedInt;
    // A summary level that the row does not offer (an extended level while the extended
    // summary is off) stays in every cell.
    const OnlineRowState& summaryRow = m_save.Row(OnlineRowSummary);
    const int32_t summary =
        summaryRow.present && summaryRow.hasSelection ? summaryRow.intValue : kOnlineMixedInt;
    const OnlineRowState& highPassRow = m_save.Row(OnlineRowSpecHighPass);
    const int32_t highPass = highPassRow.present ? DataValue(highPassRow) : kOnlineMixedInt;
    const int32_t maxInterval = IntervalOf(m_save.Row(OnlineRowMaxInterval), false);
    // Only the minimum may be none, which is then stored as 0 seconds.
    const int32_t minInterval = IntervalOf(m_save.Row(OnlineRowMinInterval), true);
    int32_t summaryInterval = IntervalOf(m_save.Row(OnlineRowSummaryInterval), false);
    // A summary interval of 0 is raised to 1 second; the marker is excepted so that a mixed row
    // still changes nothing.
    if (summaryInterval != kOnlineMixedInt && summaryInterval < 1)
        summaryInterval = 1;
    const UnitValueList& minList = m_save.Row(OnlineRowInterestThld).values;
    const UnitValueList& absList = m_save.Row(OnlineRowAbsChange).values;
    const UnitValueList& relList = m_save.Row(OnlineRowRelChange).values;

    for (CDataCell* cell : *m_cells) {
        XmlCellParams* p = cell ? cell->GetParams() : nullptr;
        if (!p || !p->Regulator)
            continue;
        XmlRegulator& r = *p->Regulator;
        if (allReadings != kOnlineMixedInt)
            r.allReadings = allReadings == 1 ? 1 : 0;
        if (intervalOnly != kOnlineMixedInt)
            r.intervalOnly = intervalOnly == 1 ? 1 : 0;
        if (maxInterval != kOnlineMixedInt)
            r.saveIntervalSec = maxInterval;
        if (minInterval != kOnlineMixedInt)
            r.saveMinIntervalSec = minInterval;
        if (quantifier != kOnlineMixedInt)
            r.QuantifierType = quantifier;
        // The range test takes the place of the comparison with the marker and lets only levels 0
        // to 9 through.
        if (summary >= 0 && summary <= 9)
            r.loglvl = summary;
        if (summaryInterval != kOnlineMixedInt)
            r.logSummaryIntervalSec = summaryInterval;
        if (highPass != kOnlineMixedInt)
            r.specHipass = highPass == 1 ? 1 : 0;

        // These cells have one item per list, in the cell's own unit. The defaults matter only
        // when a list is still empty.
        if (!cell->IsDelvan()) {
            const k220::PhysicalUnit unit = cell->GetUnit();
            ApplyList(r.min, minList, PickValueForUnit, {{0.0, unit}});
            ApplyList(r.abs, absList, PickValueForUnit,
                      {{g_UserGlobalSettings.GetDefaultAbsSaveThreshold(unit), unit}});
            ApplyList(r.rel, relList, PickRelValueForUnit,
                      {{g_UserGlobalSettings.GetDefaultRelSaveThreshold(unit), unit}});
            continue;
        }
        // Two items each: the first in g, the second in mm (taken from mm/s entries).
        const k220::PhysicalUnit mm{36, 2, 5, {}, 0};
        // Both relative items start from the default for g, as a fraction is not tied to a unit.
        const double relDefault = g_UserGlobalSettings.GetDefaultRelSaveThreshold(k220::UnitG);
        ApplyList(r.min, minList, PickValueForUnit, {{0.0, k220::UnitG}, {0.0, k220::UnitMmPerS}});
        ApplyList(r.abs, absList, PickValueForUnit,
                  {{g_UserGlobalSettings.GetDefaultAbsSaveThreshold(k220::UnitG), k220::UnitG},
                   {g_UserGlobalSettings.GetDefaultAbsSaveThreshold(mm), k220::UnitMmPerS}});
        ApplyList(r.rel, relList, PickRelValueForUnit,
                  {{relDefault, k220::UnitG}, {relDefault, k220::UnitMmPerS}});
    }
    return true;
}

// --- The Use row for the cell templates ---

void CellOnline2::GetUseValue(int32_t& value) const {
    // When the grid or the row is missing, value keeps what the caller put in, so WriteTemplate
    // leaves the template's setting as it was.
    auto* row = m_grid ? dynamic_cast<CComboTextDataProperty*>(m_grid->FindItemById(OnlineRowUse)) : nullptr;
    if (!row)
        return;
    const QString various = QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >");
    // Mixed is recognised by the shown text and reported as 0, so the marker does not get into a
    // template.
    value = row->GetValueText() == various ? 0 : row->GetValue();
}

void CellOnline2::SelectUseValue(int32_t value) {
    auto* row = m_grid ? dynamic_cast<CComboTextDataProperty*>(m_grid->FindItemById(OnlineRowUse)) : nullptr;
    if (!row)
        return;
    // The row is changed from code, so the view is repainted here as well.
    row->SelectValue(value);
    m_grid->viewport()->update();
}

void CellOnline2::ReadTemplate(XmlSubtypePar& set) {
    SelectUseValue(set.UseInOnline);
}

void CellOnline2::WriteTemplate(XmlSubtypePar& set) {
    GetUseValue(set.UseInOnline);
}
