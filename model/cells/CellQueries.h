#pragma once

// Small queries on cells that the tree, the graph windows and the dialogs share: limit packs
// and bands in use, the quantity and unit lists of the pickers, and the report page formats.
#include "core/k220/PhysicalUnit.h"
#include "model/cells/BandQueries.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;
class I_DB_TreeItem;

// Report page formats.
enum ReportFormatCode : int32_t {
    REPORT_FORMAT_GRAPH = 1,
    REPORT_FORMAT_A4 = 2,
    REPORT_FORMAT_A5 = 3,
    REPORT_FORMAT_LETTER = 4,
    REPORT_FORMAT_LEGAL = 5,
};

// 1 when a cell of the list, or a cell below a branch of the list, has a limit pack (disabled
// ones count); 0 otherwise and for no list.
int SelectionHasLimitPacks(const std::vector<I_DB_TreeItem*>* items);

// 1 when a limit pack of a cell at or below the item uses the alarm. With a text, each such
// pack appends the cell's path and the pack's name once.
int FindAlarmUsageInLimitPacks(I_DB_TreeItem* item, int32_t alarmId, QString* text);
inline int IsAlarmUsed(I_DB_TreeItem* item, int32_t alarmId, QString* text) {
    return FindAlarmUsageInLimitPacks(item, alarmId, text);
}
// 1 when a limit pack of a cell at or below the item uses the band. Only below a branch does
// a text get the paths of the cells that use it.
int FindBandUsageInLimitPacks(const QString& bandGuid, I_DB_TreeItem* item, QString* text);
inline int IsBandUsedInLimitPacks(const QString& bandGuid, I_DB_TreeItem* item, QString* text) {
    return FindBandUsageInLimitPacks(bandGuid, item, text);
}
// 1 when the cell has a limit pack of the band; with a text, appends the cell's path and a
// line feed.
int CellUsesBandInLimitPacks(const QString& bandGuid, CDataCell* cell, QString* text);

// Empties the list, then Acceleration 4, Velocity 3, Displacement 2, Voltage 6, Current 13.
void FillMeasuredQuantityList(std::vector<NamedCode>& list);
inline void ListAllQuantities(std::vector<NamedCode>& list) {
    FillMeasuredQuantityList(list);
}
// Appends the quantities a cell of that unit may show: the three vibration quantities, or
// voltage, or current; nothing for other quantities or no cell.
void FillQuantityListForCell(const CDataCell* cell, std::vector<NamedCode>& list);
inline void ListRelatedQuantities(const CDataCell* cell, std::vector<NamedCode>& list) {
    FillQuantityListForCell(cell, list);
}
inline void ListCellQuantities(const CDataCell* cell, std::vector<NamedCode>& list) {
    FillQuantityListForCell(cell, list);
}
// 1 with the text and code of the unit's quantity; 0 when it is none of the nine.
int GetQuantityName(const k220::PhysicalUnit& unit, NamedCode& out);
// The standard units of the quantity that belong to the unit system setting, in the standard
// list's order.
void FillUnitsOfQuantity(int32_t quantity, std::vector<k220::PhysicalUnit>& list);
inline void ListUnitsOfQuantity(int32_t quantity, std::vector<k220::PhysicalUnit>& list) {
    FillUnitsOfQuantity(quantity, list);
}

// Appends ("Graph" 1 first with the flag) "A4" 2, "A5" 3, "Legal" 5, "Letter" 4.
void FillReportFormatList(std::vector<NamedCode>& list, bool withGraph);
inline void FillReportPageFormatList(std::vector<NamedCode>& list, bool withGraph) {
    FillReportFormatList(list, withGraph);
}
// The text of the code, "---" for an unknown one.
QString GetReportFormatText(int32_t code);
