// The current-loop and relay rows of a single output cell.
#include "dialogs/cell/OnlinePage.h"

#include "controls/ComboPropertyItems.h"
#include "controls/PropertyGridCtrl.h"
#include "controls/PropertyItems.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCellDlg.h"
#include "core/texts/StrCommon.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeWalk.h"
#include "online/t516/T516Unit.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>

namespace {

// Loops and relays of the unit of the cell's point: a T516 unit's configured counts, 16 else.
void OutputCounts(const CDataCell& cell, int32_t& loops, int32_t& relays) {
    // The defaults come first, and they also stand when there is no sensor, since a dynamic_cast
    // of null gives null.
    loops = relays = 16;
    if (const auto* t516 = dynamic_cast<const CT516_Unit*>(cell.GetPointSensor())) {
        loops = t516->GetLoopCount();
        relays = t516->GetRelayCount();
    }
}

QString PointUnitGuid(const CDataCell& cell) {
    const CBranch* point = cell.GetMeasPoint();
    return point ? point->GetOnlineInstrumentGuid() : QString();
}

// Puts the current in front and the unit of the value in brackets, for example "4 mA [mm/s]": the
// row asks which value in mm/s belongs to 4 mA.
QString MilliampLabel(const char* current, const k220::PhysicalUnit& unit) {
    return QString::fromLatin1(current) + QStringLiteral(" ") + UnitToText(k220::UnitMilliampere) +
           QStringLiteral(" [") + UnitToText(unit) + QStringLiteral("]");
}

std::vector<DblOption> MilliampOptions(std::initializer_list<double> values) {
    std::vector<DblOption> options;
    // Each option pairs the number with its text, so 3.75 appears as "3.75 mA" and 4.0 as "4 mA".
    for (double v : values)
        options.push_back({v, QString::number(v) + QStringLiteral(" ") + UnitToText(k220::UnitMilliampere)});
    return options;
}

void AddRow(IPropertyGridCtrl* grid, IPropertyItem* item, int32_t id) {
    grid->AddItemWithId(item, id, 1, QString());
}

} // namespace

QString Format4mALabel(const k220::PhysicalUnit& unit) {
    return MilliampLabel("4", unit);
}

QString Format20mALabel(const k220::PhysicalUnit& unit) {
    return MilliampLabel("20", unit);
}

QString FormatActivationValueLabel(const k220::PhysicalUnit& unit) {
    return g_strCellDlg.Relay_Value + QStringLiteral(" [") + UnitToText(unit) + QStringLiteral("]");
}

// True means only that the search could be run, not that it found a cell. Callers must still check
// for an empty list, as GatherRelaySettings does.
bool CollectCellsOnRelay(CDataCell* cell, int32_t relayNumber, std::vector<CDataCell*>& cells) {
    cells.clear();
    if (!cell || !cell->GetMeasPoint())
        return false;
    CollectCellsOnRelay(cell->GetDbRootItem(), cells, relayNumber, PointUnitGuid(*cell), cell);
    return true;
}

// Both the number and the instrument must match, since two instruments can each have a loop 0. The
// first match in the list wins; null means that the loop is free.
CDataCell* FindLoopOwner(int32_t loopNumber, const QString& unitGuid,
                         const std::vector<OnlineCellRec>& list) {
    for (const OnlineCellRec& rec : list)
        if (rec.loopNumber == loopNumber && rec.instrumentGuid == unitGuid)
            return rec.cell;
    return nullptr;
}

// Adds the loop group for one cell. The page unit must be set before the call, because the labels
// and the converted values use it; BuildGrid does so.
void CellOnline2::BuildLoopRows(CDataCell* cell) {
    if (!cell || !m_grid)
        return;
    const QString guid = PointUnitGuid(*cell);
    std::vector<OnlineCellRec> assignments;
    CollectOnlineCells(cell->GetDbRootItem(), assignments);
    int32_t loops = 16, relays = 16;
    OutputCounts(*cell, loops, relays);

    int32_t number = -1;
    // Shown when the cell has no loop settings yet: 0 at 4 mA and 1 at 20 mA, then the currents in
    // mA.
    double at4 = 0.0, at20 = 1.0, lower = 4.0, higher = 22.0, overload = 24.0, icp = 3.5;
    if (const XmlCellParams* params = cell->GetParams(); params && params->Loop) {
        const XmlLoop& loop = *params->Loop;
        // A stored loop that the unit does not have falls back to -1, "not assigned". With 8
        // loops, the indexes 0 to 7 are kept and 8 is dropped.
        number = loop.LoopNumber >= 0 && loop.LoopNumber < loops ? loop.LoopNumber : -1;
        at4 = loop.Val_4ma;
        at20 = loop.Val_20ma;
        lower = loop.Val_Lower;
        higher = loop.Val_Higher;
        overload = loop.Val_OverLoad;
        icp = loop.Val_ICP;
    }
    // The values are kept in the cell's unit while the labels below name the page unit, so both
    // ends of the scale are converted before they are shown. The currents stay in mA.
    ConvertUnitValue(at4, cell->GetUnit(), m_pageUnit);
    ConvertUnitValue(at20, cell->GetUnit(), m_pageUnit);

    m_grid->AddItem(new CSeparatorProperty(m_grid, g_strCellDlg.Loop_Txt2));
    std::vector<TextDataOption> options{{g_strCellDlg.Loop_NotAssigned, -1}};
    for (int32_t i = 0; i < loops; ++i) {
        CDataCell* owner = FindLoopOwner(i, guid, assignments);
        // Loops held by other cells of the same instrument are left out, while the cell's own loop
        // stays selectable. Indexes count from 0 and texts from 1: if another cell holds index 0
        // of 3, the list offers "not assigned", 2 and 3.
        if (!owner || owner == cell)
            options.push_back({FormatIntGrouped(i + 1), i});
    }
    // This row passes the page as its callback, unlike the value rows below, so a new choice of
    // loop is reported to the page.
    AddRow(m_grid, new CComboTextDataProperty(m_grid, g_strCellDlg.Loop_Txt2, options, number, this),
           OnlineRowLoop);
    AddRow(m_grid, new CEditDblProperty(m_grid, Format4mALabel(m_pageUnit), at4, 0.0, DBL_MAX, nullptr),
           OnlineRow4mA);
    AddRow(m_grid, new CEditDblProperty(m_grid, Format20mALabel(m_pageUnit), at20, 0.0, DBL_MAX, nullptr),
           OnlineRow20mA);
    AddRow(m_grid,
           new CComboDblTextProperty(m_grid, g_strCellDlg.Loop_Lower, MilliampOptions({3.75, 4.0}), lower, 0,
                                     0.0, DBL_MAX, nullptr, 1),
           OnlineRowLoopLower);
    AddRow(m_grid,
           new CComboDblTextProperty(m_grid, g_strCellDlg.Loop_Higher, MilliampOptions({20.0, 22.0}), higher,
                                     0, 0.0, DBL_MAX, nullptr, 1),
           OnlineRowLoopHigher);
    // The overload and ICP rows offer the same currents and differ only in the stored value.
    const auto faultOptions = MilliampOptions({3.5, 4.0, 20.0, 24.0});
    AddRow(m_grid,
           new CComboDblTextProperty(m_grid, g_strCellDlg.Loop_OverLoad, faultOptions, overload, 0, 0.0,
                                     DBL_MAX, nullptr, 1),
           OnlineRowLoopOverload);
    AddRow(m_grid,
           new CComboDblTextProperty(m_grid, g_strCellDlg.Loop_ICP, faultOptions, icp, 0, 0.0, DBL_MAX,
                                     nullptr, 1),
           OnlineRowLoopIcp);
}

// The relay number and the activation value are the cell's own, but state, delays, latch and logic
// come from the first cell found on the same relay. Cells that share a relay therefore show the
// same behaviour for it.
bool CellOnline2::GatherRelaySettings(int32_t& relayNumber, double& value, int32_t& state, int32_t& actDelay,
                                      int32_t& latch, int32_t& deactDelay, int32_t& logic) const {
    // Every output gets its default before the first check, so a false return still leaves usable
    // values. BuildRelayRows relies on this and ignores the result.
    relayNumber = -1, value = 0.0, state = 1, actDelay = 0, latch = 0, deactDelay = 0, logic = 0;
    const auto& cells = Cells();
    CDataCell* cell = cells.size() == 1 ? cells.front() : nullptr;
    if (!cell || !(cell->IsSingleValue() || cell->IsOctaveSpec()))
        return false;
    // The cell is its own source until a sharing cell is found, which covers an unassigned relay
    // and an empty search.
    CDataCell* source = cell;
    const int32_t number = cell->GetRelayNumber();
    if (number >= 0) {
        std::vector<CDataCell*> sharing;
        if (CollectCellsOnRelay(cell, number, sharing) && !sharing.empty() && sharing.front())
            source = sharing.front();
    }
    const XmlCellParams* own = cell->GetParams();
    const XmlCellParams* shared = source->GetParams();
    // Both parameter sets are dereferenced below, so either one missing its relay part ends the
    // call with the defaults.
    if (!own || !own->Relay || !shared || !shared->Relay)
        return false;
    relayNumber = own->Relay->RelayNumber;
    value = own->Relay->Val;
    // State and latch are reduced to 0 or 1, the keys of the two-choice rows. They differ on odd
    // values: a state of 2 counts as 1, a latch of 2 as 0.
    state = shared->Relay->LowerState != 0 ? 1 : 0;
    actDelay = shared->Relay->sec_ToAlarm;
    deactDelay = shared->Relay->sec_ToDealarm;
    latch = shared->Relay->Latch == 1 ? 1 : 0;
    logic = shared->Relay->LogicalFunction;
    return true;
}

void CellOnline2::BuildRelayRows(CDataCell* cell) {
    if (!cell || !m_grid)
        return;
    int32_t number = -1, state = 1, actDelay = 0, latch = 0, deactDelay = 0, logic = 0;
    double value = 0.0;
    GatherRelaySettings(number, value, state, actDelay, latch, deactDelay, logic);
    // Converted for display only; the label of the value row names the page unit.
    ConvertUnitValue(value, cell->GetUnit(), m_pageUnit);
    int32_t loops = 16, relays = 16;
    OutputCounts(*cell, loops, relays);

    m_grid->AddItem(new CSeparatorProperty(m_grid, g_strCellDlg.Relay_Txt));
    std::vector<TextDataOption> options{{g_strCellDlg.Relay_NotAssigned, -1}};
    // All relays are offered, also those in use, because several cells may share a relay. This
    // differs from the loop list, which hides occupied loops.
    for (int32_t i = 0; i < relays; ++i)
        options.push_back({FormatIntGrouped(i + 1), i});
    AddRow(m_grid, new CComboTextDataProperty(m_grid, g_strCellDlg.Relay_Txt, options, number, this),
           OnlineRowRelay);
    // Negative activation values are allowed here, whereas the 4 mA and 20 mA values start at 0.
    AddRow(m_grid,
           new CEditDblProperty(m_grid, FormatActivationValueLabel(m_pageUnit), value, -DBL_MAX, DBL_MAX,
                                nullptr),
           OnlineRowRelayValue);
    // Read before the setting is switched on below. With the setting off and an energized relay
    // the state row is not added, so code that looks it up must expect it to be missing.
    const bool shown = g_UserGlobalSettings.IsShowRelayDeEnerg();
    if (state == 0 || shown) {
        // A de-energized relay shows the row from now on for every relay.
        if (!shown)
            g_UserGlobalSettings.ShowRelayDeEnergOn();
        AddRow(m_grid,
               new CComboTextDataProperty(
                   m_grid, g_strCellDlg.Relay_ValueState,
                   {{g_strCellDlg.Relay_Energized, 1}, {g_strCellDlg.Relay_Deenergized, 0}}, state, nullptr),
               OnlineRowRelayState);
    }
    const QString seconds = QStringLiteral(" [s]");
    // Both delays are in seconds and limited to 259200, which is 72 hours (72 * 3600).
    AddRow(m_grid,
           new CEditIntProperty(m_grid, g_strCellDlg.Relay_ActDelay + seconds, actDelay, 0, 259200, nullptr),
           OnlineRowRelayActDelay);
    AddRow(
        m_grid,
        new CEditIntProperty(m_grid, g_strCellDlg.Relay_DeActDelay + seconds, deactDelay, 0, 259200, nullptr),
        OnlineRowRelayDeactDelay);
    AddRow(m_grid,
           new CComboTextDataProperty(m_grid, g_strCellDlg.Relay_Latch,
                                      {{g_strCommon.Yes, 1}, {g_strCommon.No, 0}}, latch, nullptr),
           OnlineRowRelayLatch);
    AddRow(m_grid,
           new CComboTextDataProperty(m_grid, g_strCellDlg.Relay_LogicalFunction,
                                      {{g_strCellDlg.Relay_LogicalOR, 0}, {g_strCellDlg.Relay_LogicalAND, 1}},
                                      logic, nullptr),
           OnlineRowRelayLogic);
}
