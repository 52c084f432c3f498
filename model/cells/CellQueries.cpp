/*
 * Tells whether limit packs, alarms or bands are in use under tree items, and fills the choice
 * lists for quantities, units and report formats. The usage queries go from branches down to cells
 * and look through the packs of each, giving 1 for a hit and 0 otherwise. Where a query takes a
 * text, it is optional and is appended to, so the caller must empty it.
 */
#include "model/cells/CellQueries.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrLimitsPack.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

namespace {

CDataCell* AsCell(I_DB_TreeItem* item) {
    return item && item->GetItemKind() == TREE_ITEM_DATA_CELL ? dynamic_cast<CDataCell*>(item) : nullptr;
}

// The cell must not be null; one that yields no pack list counts as having none.
bool CellHasLimitPacks(const CDataCell* cell) {
    const std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
    return packs && packs->limVect.GetCount() > 0;
}

bool PackUsesAlarm(const LimitsPack& pack, int32_t alarmId) {
    const std::vector<int32_t> ids = GetPackAlarmIds(pack);
    return std::find(ids.begin(), ids.end(), alarmId) != ids.end();
}

void AppendCellPath(const CDataCell* cell, QString& text) {
    text += GetTreeItemPath(cell, true);
    text += QLatin1Char('\n');
}

} // namespace

int SelectionHasLimitPacks(const std::vector<I_DB_TreeItem*>* items) {
    if (!items)
        return 0;
    for (I_DB_TreeItem* item : *items) {
        if (!item)
            continue;
        // The search ends at the first cell with a pack; null entries and items of other kinds are
        // passed over.
        if (const CDataCell* cell = AsCell(item)) {
            if (CellHasLimitPacks(cell))
                return 1;
        } else if (item->GetItemKind() == TREE_ITEM_BRANCH) {
            std::vector<CDataCell*> cells;
            item->CollectCells(cells);
            if (std::any_of(cells.begin(), cells.end(), CellHasLimitPacks))
                return 1;
        }
    }
    return 0;
}

// Recurses through branches and goes on after a hit, so that the text names every pack that uses
// the alarm. A cell with two such packs is listed twice, each time with its path and the pack's
// name.
int FindAlarmUsageInLimitPacks(I_DB_TreeItem* item, int32_t alarmId, QString* text) {
    if (!item)
        return 0;
    int found = 0;
    if (item->GetItemKind() == TREE_ITEM_BRANCH) {
        std::vector<I_DB_TreeItem*> children;
        item->CollectDirectDbChildren(children);
        for (I_DB_TreeItem* child : children) {
            if (FindAlarmUsageInLimitPacks(child, alarmId, text))
                found = 1;
        }
        return found;
    }
    const CDataCell* cell = AsCell(item);
    if (!cell)
        return 0;
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacks(packs, true);
    for (const LimitsPackPtr& pack : packs) {
        if (!pack || !PackUsesAlarm(*pack, alarmId))
            continue;
        found = 1;
        if (!text)
            continue;
        *text += GetTreeItemPath(cell, true) + QLatin1Char('\n') + g_strLimitsPack.LimitsPack +
                 QStringLiteral(" - \"") + pack->name + QStringLiteral("\"\n\n");
    }
    return found;
}

// Adds the cell's path once, however many of its packs use the band.
int CellUsesBandInLimitPacks(const QString& bandGuid, CDataCell* cell, QString* text) {
    if (!cell)
        return 0;
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacksForBand(bandGuid, packs, true);
    if (packs.empty())
        return 0;
    if (text)
        AppendCellPath(cell, *text);
    return 1;
}

int FindBandUsageInLimitPacks(const QString& bandGuid, I_DB_TreeItem* item, QString* text) {
    if (!item)
        return 0;
    // For a single cell the text stays as it was; paths are gathered just for a branch.
    if (CDataCell* cell = AsCell(item))
        return CellUsesBandInLimitPacks(bandGuid, cell, nullptr);
    if (item->GetItemKind() != TREE_ITEM_BRANCH)
        return 0;
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    int found = 0;
    for (CDataCell* cell : cells) {
        if (CellUsesBandInLimitPacks(bandGuid, cell, text))
            found = 1;
    }
    return found;
}

// Replaces the list, while FillQuantityListForCell adds to it. The numbers are the codes that
// GetUnitQuantity returns.
void FillMeasuredQuantityList(std::vector<NamedCode>& list) {
    const strCommon& t = g_strCommon;
    list = {{t.Acc, 4}, {t.Vel, 3}, {t.Disp, 2}, {t.Volt, 6}, {t.Curr, 13}};
}

void FillQuantityListForCell(const CDataCell* cell, std::vector<NamedCode>& list) {
    if (!cell)
        return;
    const strCommon& t = g_strCommon;
    switch (k220::GetUnitQuantity(cell->GetUnit())) {
    // Quantities 2, 3 and 4 are offered together: a cell whose unit has quantity 3 gets 4, 3 and
    // 2, in that order. Quantities 6 and 13 offer just themselves.
    case 2:
    case 3:
    case 4:
        list.insert(list.end(), {{t.Acc, 4}, {t.Vel, 3}, {t.Disp, 2}});
        break;
    case 6:
        list.push_back({t.Volt, 6});
        break;
    case 13:
        list.push_back({t.Curr, 13});
        break;
    default:
        break;
    }
}

// The first entry with the unit's quantity code is taken; without one, the output is left
// untouched.
int GetQuantityName(const k220::PhysicalUnit& unit, NamedCode& out) {
    std::vector<NamedCode> all;
    FillQuantityChoices(all);
    const int32_t quantity = k220::GetUnitQuantity(unit);
    for (const NamedCode& entry : all) {
        if (entry.code == quantity) {
            out = entry;
            return 1;
        }
    }
    return 0;
}

void FillUnitsOfQuantity(int32_t quantity, std::vector<k220::PhysicalUnit>& list) {
    FillStandardUnitList(list);
    // Read once, so that one unit system holds for the whole pass. A unit stays only if it fits
    // both that system and the quantity.
    const int32_t system = g_UserGlobalSettings.UnitsSystem;
    std::erase_if(list, [quantity, system](const k220::PhysicalUnit& unit) {
        return !k220::UnitMatchesCategory(unit, system) || k220::GetUnitQuantity(unit) != quantity;
    });
}

void FillReportFormatList(std::vector<NamedCode>& list, bool withGraph) {
    const strGlobalSettings& t = g_strGlobalSettings;
    // The graph entry goes in ahead of the paper sizes; entries already in the list are kept.
    if (withGraph)
        list.push_back({t.ReportFmt_Graph, REPORT_FORMAT_GRAPH});
    list.insert(list.end(), {{t.ReportFmt_A4, REPORT_FORMAT_A4},
                             {t.ReportFmt_A5, REPORT_FORMAT_A5},
                             {t.ReportFmt_Legal, REPORT_FORMAT_LEGAL},
                             {t.ReportFmt_Letter, REPORT_FORMAT_LETTER}});
}

QString GetReportFormatText(int32_t code) {
    std::vector<NamedCode> list;
    // Asks for the graph entry too, so that its code also finds a text.
    FillReportFormatList(list, true);
    for (const NamedCode& entry : list) {
        if (entry.code == code)
            return entry.text;
    }
    return QStringLiteral("---");
}
