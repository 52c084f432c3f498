#pragma once

#include "controls/DateIntervalDlgs.h"
#include "core/k220/PhysicalUnit.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CBranch;
class CDataCell;
class I_Db;
class I_TreeItem;
struct ChannelSensorRec;
struct MeasValue;
struct SeverityRec;

using TimeWindowSelection = IntervalChoice;

// One alarm level of the basic report's severity list.
struct SeverityEntry {
    int32_t id = 0;
    QString name;
    QString shortName;
};

// One entry of an alarm writer's limit list.
struct LimitEntry {
    int32_t first = 0;
    int32_t second = 0;
    QString text;
    int32_t third = 0;
    int32_t fourth = 0;
};

// "---" for the no-value marker; else the report precision's decimals (at most 4) or the
// digits asked (0: the program's value digits).
QString FormatReportValue(double value, int digits);
// A report value for a file that a spreadsheet reads: as FormatReportValue, without the
// thousands separator, which a spreadsheet would take for the decimal point.
QString FormatReportFileValue(double value, int digits);
inline QString FormatReportNumber(double value, int digits) {
    return FormatReportValue(value, digits);
}
// The change from previous to last in whole percent, rounded: "+18%", "-13%", "0%". previous
// must not be 0.
QString FormatChangePercent(double previous, double last);
// A mounting angle as "<value>°", "?°" when it is not set.
QString FormatSensorAngle(const ChannelSensorRec& record);
// Year modulo 1000, month, day, hour, minute, second and millisecond, no leading zeros.
QString MakeReportFileStamp();

// The report interval as a paragraph, either end open at the most negative and the largest
// double; empty when both are open.
QString FormatIntervalParagraph(double start, double end);

// Drops the entries whose id the database does not define, keeping the order.
void TrimSeverityList(I_Db* db, std::vector<SeverityEntry>& list);
// Level 1 the first entry, 2 the second, else the third; an empty entry when the list is shorter.
LimitEntry PickLimitEntry(const std::vector<LimitEntry>& list, int level);

// The ids of the second list, in its order, that the first list holds.
std::vector<int32_t> SelectReportColumns(const std::vector<int32_t>& first,
                                         const std::vector<int32_t>& second);
// False for a null list or an id outside 0 to 15.
bool IsReportColumnInList(int32_t id, const std::vector<int32_t>* list);

// The position text of a 1-D point's sensor; false for any other item.
bool GetPointSensorPosition(I_TreeItem* item, QString& text);
inline bool GetPointDirectionLabel(I_TreeItem* item, QString& text) {
    return GetPointSensorPosition(item, text);
}
// The position text of the cell's sensor on a 1-D or 3-D point.
bool GetCellSensorPosition(CDataCell* cell, QString& text);
// The names of the branches above and at the item, from the top down, without the root.
void CollectGroupNames(const I_TreeItem* item, QStringList* names);
inline void CollectAncestorNames(const I_TreeItem* item, QStringList* names) {
    CollectGroupNames(item, names);
}

// The machine's points, those with data in [start, end] and their latest measurement;
// true when one point was measured.
bool GetMachinePointStats(I_TreeItem* machine, double start, double end, int32_t& points, int32_t& measured,
                          double& latest);
// The display unit of the cell's values (its own, else the program's for its quantity, else the
// cell's unit) with the factor and offset that take a stored value there; 1 and 0 when the
// units do not convert.
void GetReportDisplayUnit(const CDataCell* cell, k220::PhysicalUnit& unit, double& factor, double& offset);
// The newest chosen value of the cell in its display unit.
bool GetLatestCellValue(CDataCell* cell, double& value, k220::PhysicalUnit& unit, double& time,
                        const TimeWindowSelection& selection);
inline bool GetLastValueInInterval(CDataCell* cell, double& value, k220::PhysicalUnit& unit, double& time,
                                   const TimeWindowSelection& selection) {
    return GetLatestCellValue(cell, value, unit, time, selection);
}
