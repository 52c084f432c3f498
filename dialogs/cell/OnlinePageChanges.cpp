// How the online page reacts when the user changes a row: enabling, corrections and messages.
// Nothing is written into the cells here.
#include "dialogs/cell/OnlinePage.h"

#include "controls/PropertyGridCtrl.h"

#include "core/FormatString.h"
#include "core/HmsValue.h"
#include "core/NumberText.h"
#include "core/TickSource.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeWalk.h"
#include "online/t516/T516Unit.h"
#include "platform/ui/MessageBox.h"

#include <cfloat>

namespace {

// Upper limit for both save intervals; exactly 24 hours is still accepted.
constexpr int64_t kDaySec = 86400;
// The page's property holding the machine threshold it last showed or was told.
constexpr const char* kLastThresholdProperty = "onlineLastThreshold";

// An interval parser with at most the given hours, 59 minutes and 59 seconds.
HmsValue IntervalParser(int32_t maxHours, bool noneText) {
    // The validators give the edited row a very large hour limit and the other row 24. An overlong
    // entry can thus be parsed and answered with its own message instead of being reported as a
    // wrong format.
    HmsValue hms;
    hms.maxHours = maxHours;
    if (noneText)
        hms.SetZeroText(g_strCommon.NoneM);
    return hms;
}

void Warn(QWidget* owner, const QString& text) {
    platform::ui::ShowMessageBox(owner, text, g_strCommon.Warning,
                                 platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
}

void Fail(QWidget* owner, const QString& text) {
    platform::ui::ShowMessageBox(owner, text, g_strCommon.Error,
                                 platform::ui::MB_OK | platform::ui::MB_ICONERROR);
}

void RepaintGrid(CPropertyGridCtrl* grid) {
    if (grid)
        grid->viewport()->update();
}

// Row 48 back to "< None >".
void ResetMinInterval(CPropertyGridCtrl* grid) {
    // The common way out when the two intervals do not fit: the minimum gives way. The callers
    // have checked the grid, since it is used here without a test.
    if (auto* min = dynamic_cast<CComboTextProperty*>(grid->FindItemById(OnlineRowMinInterval)))
        min->SetText(g_strCommon.NoneM);
}

// The cell of the id in the database of the first selected cell.
CDataCell* LookUpCell(const std::vector<CDataCell*>& cells, int32_t id) {
    // An empty selection, a null first cell and a cell without a database all give null, which the
    // callers report in the same way as an unknown id.
    if (cells.empty() || !cells.front() || !cells.front()->GetDb())
        return nullptr;
    return cells.front()->GetDb()->FindCell(id);
}

} // namespace

// Entry point for every change the user makes in a row. Cases that end with break may have altered
// other rows and go on to the repaint at the end; cases that return skip it.
void CellOnline2::OnPropertyChanged(IPropertyItem* item) {
    if (!item || !m_grid)
        return;
    switch (item->GetId()) {
    case OnlineRowLoop:
        ApplyLoopEnabling();
        break;
    case OnlineRowRelay:
        ApplyRelayEnabling();
        break;
    case OnlineRowCtrlCell:
        CheckControlCell();
        break;
    case OnlineRowCtrlMin:
    case OnlineRowCtrlMax: {
        auto* min = dynamic_cast<CComboDblTextProperty*>(m_grid->FindItemById(OnlineRowCtrlMin));
        auto* max = dynamic_cast<CComboDblTextProperty*>(m_grid->FindItemById(OnlineRowCtrlMax));
        // Equal ends fail too. Only the end just edited is opened, the other keeps its value: with
        // a maximum of 10, entering a minimum of 10 sets the minimum to -DBL_MAX and leaves the 10
        // in the maximum.
        if (min && max && !(min->m_value < max->m_value)) {
            if (item->GetId() == OnlineRowCtrlMin) {
                min->m_value = -DBL_MAX;
                Warn(this, FormatString(g_strCommon.Msg_MinMustBeLowMax, g_strCommon.Min, g_strCommon.Max));
            } else {
                max->m_value = DBL_MAX;
                Warn(this, FormatString(g_strCommon.Msg_MaxMustBeHighMax, g_strCommon.Max, g_strCommon.Min));
            }
        }
        return;
    }
    case OnlineRowDstCell:
        CheckDestinationCell();
        break;
    case OnlineRowMeasIf:
        ApplyMeasureIfEnabling();
        break;
    case OnlineRowSavingMode:
        // The mode decides which rows can be edited and how the maximum interval is labelled; the
        // second call also validates the intervals again.
        ApplySavingModeEnabling();
        UpdateMaxIntervalName();
        break;
    case OnlineRowMaxInterval:
        ValidateMaxInterval();
        break;
    case OnlineRowMinInterval:
        ValidateMinInterval();
        break;
    case OnlineRowSummary:
        // Level 0 and below write no summary interval worth editing, so the row opens from level 1
        // on.
        m_grid->SetItemEnabledById(OnlineRowSummaryInterval, GetSummaryLevel() > 0 ? 1 : 0);
        break;
    case OnlineRowMachThld: {
        // Setting a threshold on a single cell stops the measuring of its whole machine below
        // it: said once per new value (the combo reports a choice twice, and on Escape).
        auto* row = dynamic_cast<CComboDblTextProperty*>(item);
        if (!row || property(kLastThresholdProperty).toDouble() == row->m_value)
            return;
        // Stored before the message opens, so that a second report of the same value finds it and
        // stays silent.
        setProperty(kLastThresholdProperty, row->m_value);
        // Removing the threshold (negative infinity) and the mixed marker are remembered but bring
        // no message, and neither does a change for several cells.
        if (m_cells && m_cells->size() == 1 && row->m_value != -std::numeric_limits<double>::infinity() &&
            row->m_value != kOnlineMixedDbl)
            platform::ui::ShowMessageBox(this, g_strCellDlg.Online_MachRunCtrl_Info, g_strCommon.Info,
                                         platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
        return;
    }
    default:
        return;
    }
    RepaintGrid(m_grid);
}

// --- Loop and relay ---

void CellOnline2::ApplyLoopEnabling() {
    // -1 is the choice for no loop and locks the rows from 4 mA to ICP; any other number opens
    // them. The rows are addressed as an id range, so those ids have to stay consecutive.
    auto* loop =
        dynamic_cast<CComboTextDataProperty*>(m_grid ? m_grid->FindItemById(OnlineRowLoop) : nullptr);
    if (!loop)
        return;
    const int32_t enabled = loop->GetValue() != -1 ? 1 : 0;
    for (int id = OnlineRow4mA; id <= OnlineRowLoopIcp; ++id)
        m_grid->SetItemEnabledById(id, enabled);
}

// Several cells can use one relay and then share its settings. This method finds those cells,
// shows the first one's settings in the rows and lets only that first cell edit them.
void CellOnline2::ApplyRelayEnabling() {
    auto* relay =
        dynamic_cast<CComboTextDataProperty*>(m_grid ? m_grid->FindItemById(OnlineRowRelay) : nullptr);
    if (!relay)
        return;
    const int32_t r = relay->GetValue();
    CDataCell* c = GetSingleOutputCell();
    // Taken when there is no single output cell or its device is not a CT516_Unit; otherwise the
    // device gives its own count.
    int32_t relayCount = 16;
    if (c)
        if (auto* t516 = dynamic_cast<CT516_Unit*>(c->GetPointSensor()))
            relayCount = t516->GetRelayCount();
    // Relay numbers start at 0: with 16 relays, 0 to 15 are valid, and -1 or 16 lock the rows
    // below.
    const bool valid = r >= 0 && r < relayCount;
    // Cells without a relay share nothing: only a real relay number collects its cells.
    std::vector<CDataCell*> onRelay;
    if (c && valid)
        if (CBranch* point = c->GetMeasPoint())
            CollectCellsOnRelay(c->GetDbRootItem(), onRelay, r, point->GetOnlineInstrumentGuid(), c);

    // The switching value belongs to the cell and not to the relay, so it stays editable even when
    // the relay is shared.
    m_grid->SetItemEnabledById(OnlineRowRelayValue, valid ? 1 : 0);
    // From two cells on, the rows take over the settings of the first, replacing what they showed
    // before. With fewer there is nothing to share and the rows keep their content.
    if (onRelay.size() >= 2 && onRelay.front() && onRelay.front()->GetParams()) {
        const XmlRelay& shared = *onRelay.front()->GetParams()->Relay;
        if (auto* row = dynamic_cast<CComboTextDataProperty*>(m_grid->FindItemById(OnlineRowRelayState)))
            row->SelectValue(shared.LowerState != 0 ? 1 : 0);
        if (auto* row = dynamic_cast<CEditIntProperty*>(m_grid->FindItemById(OnlineRowRelayActDelay)))
            row->m_value = shared.sec_ToAlarm;
        if (auto* row = dynamic_cast<CEditIntProperty*>(m_grid->FindItemById(OnlineRowRelayDeactDelay)))
            row->m_value = shared.sec_ToDealarm;
        if (auto* row = dynamic_cast<CComboTextDataProperty*>(m_grid->FindItemById(OnlineRowRelayLatch)))
            row->SelectValue(shared.Latch == 1 ? 1 : 0);
        if (auto* row = dynamic_cast<CComboTextDataProperty*>(m_grid->FindItemById(OnlineRowRelayLogic)))
            row->SelectValue(shared.LogicalFunction);
    }
    // Of cells A and B found on relay 3 in that order, A can edit the shared rows while B sees A's
    // settings locked. A cell alone on its relay can edit them, and without a valid relay they are
    // locked.
    const bool editsShared = valid && (onRelay.size() <= 1 || onRelay.front() == c);
    for (int id = OnlineRowRelayState; id <= OnlineRowRelayLogic; ++id)
        m_grid->SetItemEnabledById(id, editsShared ? 1 : 0);
}

CDataCell* CellOnline2::GetSingleOutputCell() const {
    // Null unless exactly one cell is selected and it is a single value or an octave spectrum. The
    // loop and relay rows are both enabled and saved through this method, so one rule decides for
    // the page and for the save.
    if (!m_cells || m_cells->size() != 1)
        return nullptr;
    CDataCell* cell = m_cells->front();
    return cell && (cell->IsSingleValue() || cell->IsOctaveSpec()) ? cell : nullptr;
}

IOnlineUnit* GetCommonPointSensor(const std::vector<CDataCell*>& cells) {
    if (cells.empty() || !cells.front())
        return nullptr;
    // The first cell's device is the measure. One cell with another device gives null, null cells
    // after the first are passed over, and null also comes back when the first cell has no device.
    IOnlineUnit* unit = cells.front()->GetPointSensor();
    for (size_t i = 1; i < cells.size(); ++i)
        if (cells[i] && cells[i]->GetPointSensor() != unit)
            return nullptr;
    return unit;
}

// --- Controlling and destination cells ---

void CellOnline2::CheckControlCell() {
    // The id is tested in order: the cell exists, it is static, and it is on the selection's
    // device. The first failure puts the row back to -1 before the message appears. The dependent
    // rows are updated at the end in every case, including when none was chosen.
    auto* row =
        dynamic_cast<CComboIntTextProperty*>(m_grid ? m_grid->FindItemById(OnlineRowCtrlCell) : nullptr);
    // The mixed marker keeps each cell's own control cell: nothing to look up.
    if (row && row->GetValue() != -1 && row->GetValue() != kOnlineMixedInt) {
        const int32_t id = row->GetValue();
        CDataCell* cell = LookUpCell(*m_cells, id);
        if (!cell) {
            row->SelectValue(-1);
            Fail(this, FormatString(g_strCellDlg.Online_CtrlCellId_NotExist, FormatIntGrouped(id)));
        } else if (!cell->IsStatic()) {
            row->SelectValue(-1);
            Fail(this, g_strCellDlg.Online_CtrlCellId_IsNotStatic + QStringLiteral("\r\n") +
                           GetTreeItemPath(cell, false));
        } else if (cell->GetPointSensor() != GetCommonPointSensor(*m_cells)) {
            row->SelectValue(-1);
            Fail(this, g_strCellDlg.Online_CtrlCellId_IsNotOnSameOnlineDevice + QStringLiteral("\r\n") +
                           GetTreeItemPath(cell, false));
        } else {
            // The alarm levels on offer come from the control cells, so an accepted cell needs a
            // new list.
            RefreshAlarmOptions();
        }
    }
    UpdateControlCellRows();
}

void CellOnline2::CheckDestinationCell() {
    auto* row =
        dynamic_cast<CComboIntTextProperty*>(m_grid ? m_grid->FindItemById(OnlineRowDstCell) : nullptr);
    // None and the mixed marker need no look-up and go straight to the update of the dependent
    // rows.
    if (row && row->GetValue() != -1 && row->GetValue() != kOnlineMixedInt) {
        const int32_t id = row->GetValue();
        CDataCell* cell = LookUpCell(*m_cells, id);
        if (!cell) {
            row->SelectValue(-1);
            Fail(this, FormatString(g_strCellDlg.Online_CtrlCellId_NotExist, FormatIntGrouped(id)));
        } else if (m_cells->size() == 1 && m_cells->front() &&
                   cell->GetDataType() != m_cells->front()->GetDataType()) {
            row->SelectValue(-1);
            Fail(this, g_strCellDlg.Online_DestCell_IsNotOnSameDataType);
        } else {
            RefreshAlarmOptions();
        }
    }
    UpdateControlCellRows();
}

void CellOnline2::RefreshAlarmOptions() {
    auto* row = dynamic_cast<CComboClrStrProperty*>(m_grid ? m_grid->FindItemById(OnlineRowAlarm) : nullptr);
    if (!row)
        return;
    ColorTextOption selected;
    // Read before the list is replaced, so that the user's choice can be put back afterwards.
    int32_t current = row->GetSelectedOption(selected) ? selected.key : -1;
    // None comes first in every list. The mixed entry is added only while the row is mixed, so
    // once a real level has been chosen and the list is rebuilt it is no longer offered.
    std::vector<ColorTextOption> options{{-1, g_strCommon.None, -1}};
    if (current == kOnlineMixedInt)
        options.push_back(
            {kOnlineMixedInt, QStringLiteral("< ") + g_strCommon.Various + QStringLiteral(" >"), -1});
    std::vector<CDataCell*> controls;
    CollectControlCells(controls);
    std::vector<SeverityRec> levels;
    // Only levels common to the control cells are offered, since one choice is written to the
    // whole selection.
    CollectCommonAlarmStates(controls, levels);
    for (const SeverityRec& level : levels)
        options.push_back({level.Id, level.Name, level.Color});
    bool found = false;
    // A choice the new list no longer has falls back to none: with level 3 selected and only 1 and
    // 2 on offer, the row goes to -1, which is sure to be in the list.
    for (const ColorTextOption& option : options)
        found = found || option.key == current;
    if (!found)
        current = -1;
    // The new options go in before the value, which has to refer to one of them.
    row->SetOptions(options);
    row->SetValue(current);
}

// --- Intervals ---

void CellOnline2::UpdateMaxIntervalName() {
    if (!m_grid)
        return;
    auto* mode = dynamic_cast<CComboTextDataProperty*>(m_grid->FindItemById(OnlineRowSavingMode));
    // Mode 0 gets the label for hours only; every other mode, and a missing mode row, gets the one
    // for hours and minutes.
    m_grid->SetItemNameById(OnlineRowMaxInterval, mode && mode->GetValue() == 0
                                                      ? g_strCellDlg.Online_Saving_IntervalHH
                                                      : g_strCellDlg.Online_Saving_IntervalHHMM);
    ValidateMaxInterval();
}

void CellOnline2::ValidateMaxInterval() {
    // Judges the maximum against the minimum. When both are readable but do not fit, the maximum
    // just entered stays and the minimum is reset to none. Both rows are needed; without one of
    // them nothing is checked.
    auto* max =
        dynamic_cast<CComboTextProperty*>(m_grid ? m_grid->FindItemById(OnlineRowMaxInterval) : nullptr);
    auto* min =
        dynamic_cast<CComboTextProperty*>(m_grid ? m_grid->FindItemById(OnlineRowMinInterval) : nullptr);
    if (!max || !min)
        return;
    HmsValue minimum = IntervalParser(24, false);
    // This parser has no text for none, so the caption is replaced by 0, which is lower than any
    // positive maximum.
    const QString minText = min->GetText() == g_strCommon.NoneM ? QStringLiteral("0") : min->GetText();
    // Without a readable minimum there is nothing to compare with, so the maximum is left as
    // typed.
    if (!minimum.Parse(minText, 0)) {
        ResetMinInterval(m_grid);
        Fail(this, QStringLiteral("Failed read Min. interval"));
        return;
    }
    HmsValue maximum = IntervalParser(10000000, false);
    const bool parsed = maximum.Parse(max->GetText(), 0);
    if (parsed && maximum.TotalSeconds() <= kDaySec) {
        // An accepted text is written back in the parser's own format. The comparison is strict: a
        // minimum of 60 seconds passes with a maximum of 61, but with 60 it is reset.
        max->SetText(maximum.Format(0));
        if (minimum.TotalSeconds() < maximum.TotalSeconds())
            return;
        ResetMinInterval(m_grid);
        Warn(this, g_strCellDlg.Online_Saving_MinHHIntLowMsg);
    } else if (parsed) {
        // More than a day is cut to 24 hours instead of being refused.
        max->SetText(HoursText(24, QString()));
        if (minimum.TotalSeconds() >= maximum.TotalSeconds())
            ResetMinInterval(m_grid);
        Warn(this, g_strCellDlg.Online_Saving_MaxHHIntMsg);
    } else {
        max->SetText(QStringLiteral("1"));
        if (minimum.TotalSeconds() >= maximum.TotalSeconds())
            ResetMinInterval(m_grid);
        Warn(this, g_strCellDlg.Online_Saving_IntervalHHMM_WrongFormat);
    }
}

void CellOnline2::ValidateMinInterval() {
    // The counterpart for the minimum. Every failure here resets the minimum; the maximum is only
    // read and stays as it is.
    auto* min =
        dynamic_cast<CComboTextProperty*>(m_grid ? m_grid->FindItemById(OnlineRowMinInterval) : nullptr);
    auto* max =
        dynamic_cast<CComboTextProperty*>(m_grid ? m_grid->FindItemById(OnlineRowMaxInterval) : nullptr);
    if (!min || !max)
        return;
    // Here the parser knows the caption for none and reads it as zero, so an untouched row does
    // not count as a wrong format.
    HmsValue minimum = IntervalParser(10000000, true);
    if (!minimum.Parse(min->GetText(), 0)) {
        ResetMinInterval(m_grid);
        Warn(this, FormatString(g_strCellDlg.Online_Saving_MinInterval_WrongFormat, g_strCommon.NoneM));
        return;
    }
    HmsValue maximum = IntervalParser(24, false);
    if (!maximum.Parse(max->GetText(), 0)) {
        ResetMinInterval(m_grid);
        Fail(this, QStringLiteral("Failed read Max. interval"));
        return;
    }
    // The limit of one day is tested before the order, so that an entry such as 25 hours gets the
    // message about the day and not the one about the maximum.
    if (minimum.TotalSeconds() > kDaySec) {
        ResetMinInterval(m_grid);
        Warn(this, g_strCellDlg.Online_Saving_MinHHIntMsg);
    } else if (minimum.TotalSeconds() < maximum.TotalSeconds()) {
        // Only a minimum strictly below the maximum is kept, rewritten in the parser's format.
        min->SetText(minimum.Format(2));
    } else {
        ResetMinInterval(m_grid);
        Warn(this, g_strCellDlg.Online_Saving_MinHHIntLowMsg);
    }
}

uint64_t& CellOnline2::LastIntervalOrderTick() {
    // 0 until the first message; one for the whole program.
    static uint64_t tick = 0;
    return tick;
}

intptr_t CellOnline2::OnIntervalOrderError(uintptr_t wParam, intptr_t lParam) {
    (void)wParam, (void)lParam;
    uint64_t& last = LastIntervalOrderTick();
    // Reports less than 500 ms after the last one are swallowed: with the last at 1000, one at
    // 1400 is ignored and one at 1500 is shown. The test for 0 lets the very first report through.
    const bool recent = last != 0 && GetTickCountMs() - last < 500;
    if (!recent && m_grid) {
        auto* max = dynamic_cast<CComboTextProperty*>(m_grid->FindItemById(OnlineRowMaxInterval));
        auto* min = dynamic_cast<CComboTextProperty*>(m_grid->FindItemById(OnlineRowMinInterval));
        // Composed before the reset below, so that the message still shows the minimum that was
        // refused.
        const QString text =
            FormatString(QStringLiteral("%s %s < %s %s"), g_strCellDlg.Online_Saving_IntervalHHMM,
                         max ? max->GetText() : QString(), g_strCellDlg.Online_Saving_MinInterval,
                         min ? min->GetText() : QString());
        ResetMinInterval(m_grid);
        // Repainted before the message box opens, so that the page behind it already shows the
        // reset row.
        RepaintGrid(m_grid);
        Fail(this, FormatString(g_strCommon.InvalidValue_Fmt, text));
    }
    // The time is taken again after Fail has returned, so the pause does not include the time
    // spent in it. Swallowed reports renew it as well: a series 300 ms apart stays silent until a
    // gap of 500 ms.
    last = GetTickCountMs();
    return 0;
}
