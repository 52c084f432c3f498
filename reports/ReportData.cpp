/*
 * Supplies the shared parts of the reports: number and interval texts, column and limit selection,
 * sensor positions, display units, latest readings, and the rows and headings of some reports.
 * Many functions hand results back through reference parameters and use the return value to tell
 * whether there is something to show. Numbers go through FormatReportValue, where DBL_MAX means no
 * value and the user's report precision overrides the caller's. Readings come in the cell's unit
 * and are converted to a display unit, so the unit returned has to be printed beside the value.
 */
#include "reports/ReportData.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/I_Db.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>

// The user's ReportPrec, when above 0, wins over digits and is capped at 4 decimals: a setting of
// 6 prints 4. Only otherwise does digits count, and there 0 means the general ValPrec, not zero
// decimals.
QString FormatReportValue(double value, int digits) {
    if (value == DBL_MAX)
        return QStringLiteral("---");
    const int prec = g_UserGlobalSettings.ReportPrec;
    if (prec > 0)
        return FormatFixedLocale(value, std::min(prec, 4));
    return FormatValueText(value, digits != 0 ? digits : g_UserGlobalSettings.ValPrec);
}

QString FormatReportFileValue(double value, int digits) {
    QString text = FormatReportValue(value, digits);
    const QString thousand = GetLocaleThousandSeparator();
    // With a comma as thousand separator, 1,234.5 becomes 1234.5. Were both separators the same
    // character, removing it would take the decimal sign too, so the text is then left as it is.
    if (!thousand.isEmpty() && thousand != GetLocaleDecimalSeparator())
        text.remove(thousand);
    return text;
}

QString FormatChangePercent(double previous, double last) {
    // Rounded, not cut: an analyst reads 17.7 % as "+18%", halves away from zero.
    const double change = std::clamp(last / previous * 100.0 - 100.0, double(INT32_MIN), double(INT32_MAX));
    // The clamp comes first so that the rounding of a huge ratio still fits int32_t. From 4 to 5
    // gives "+25%", from 4 to 3 gives "-25%" with the sign from the formatter, and a change of 0.4
    // rounds to "0%" without a sign.
    const int32_t p = static_cast<int32_t>(std::lround(change));
    if (p < 0)
        return FormatIntGrouped(p) + QLatin1Char('%');
    if (p == 0)
        return QStringLiteral("0%");
    return QLatin1Char('+') + FormatIntGrouped(p) + QLatin1Char('%');
}

QString FormatSensorAngle(const ChannelSensorRec& record) {
    if (record.Angle == DBL_MAX)
        return QStringLiteral("?\u00B0");
    return FormatReportValue(record.Angle, 0) + QChar(0x00B0);
}

QString MakeReportFileStamp() {
    SYSTEMTIME st;
    GetLocalSystemTime(st);
    return QString::number(st.wYear % 1000) + QString::number(st.wMonth) + QString::number(st.wDay) +
           QString::number(st.wHour) + QString::number(st.wMinute) + QString::number(st.wSecond) +
           QString::number(st.wMilliseconds);
}

QString FormatIntervalParagraph(double start, double end) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    const strCommon& c = g_strCommon;
    // -DBL_MAX and DBL_MAX stand for an open start and end. One open side leaves out its half of
    // the text, and with both open no paragraph is written.
    const bool hasStart = start > -DBL_MAX;
    const bool hasEnd = end < DBL_MAX;
    if (hasStart && hasEnd)
        return HtmlParagraph(t.ReportIterval + QStringLiteral(": ") + c.From + QLatin1Char(' ') +
                             FormatMsDate(start) + QLatin1Char(' ') + c.To + QLatin1Char(' ') +
                             FormatMsDate(end));
    if (hasStart)
        return HtmlParagraph(t.ReportIterval + QLatin1Char(' ') + c.From + QLatin1Char(' ') +
                             FormatMsDate(start));
    if (hasEnd)
        return HtmlParagraph(t.ReportIterval + QLatin1Char(' ') + c.To + QLatin1Char(' ') +
                             FormatMsDate(end));
    return {};
}

void TrimSeverityList(I_Db* db, std::vector<SeverityEntry>& list) {
    // Without a database there is nothing to compare with, so the list stays whole. A database
    // without levels, in contrast, empties it.
    if (!db || list.empty())
        return;
    std::set<int32_t> ids;
    for (const SeverityRec& level : db->GetSeverityLevels())
        ids.insert(level.Id);
    std::erase_if(list, [&ids](const SeverityEntry& e) { return !ids.count(e.id); });
}

// Level 1 picks the first entry, 2 the second and any other number the third. A list of two
// entries asked for level 3 gives a default LimitEntry.
LimitEntry PickLimitEntry(const std::vector<LimitEntry>& list, int level) {
    const size_t index = level == 1 ? 0 : level == 2 ? 1 : 2;
    return index < list.size() ? list[index] : LimitEntry{};
}

// The order comes from second, while first only filters: {0, 2, 3} and {3, 7, 0} give {3, 0}. A
// repeated id in second stays repeated.
std::vector<int32_t> SelectReportColumns(const std::vector<int32_t>& first,
                                         const std::vector<int32_t>& second) {
    std::vector<int32_t> result;
    for (int32_t id : second)
        if (std::find(first.begin(), first.end(), id) != first.end())
            result.push_back(id);
    return result;
}

bool IsReportColumnInList(int32_t id, const std::vector<int32_t>* list) {
    if (!list || id < 0 || id > 15)
        return false;
    return std::find(list->begin(), list->end(), id) != list->end();
}

namespace {

CBranch* BranchOf(I_TreeItem* item) {
    I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    return db && db->GetItemKind() == TREE_ITEM_BRANCH ? dynamic_cast<CBranch*>(db) : nullptr;
}

bool SensorPositionText(CBranch* point, int32_t position, QString& text) {
    ChannelSensorRec record;
    if (!point || !point->GetChannelSensor(position, record))
        return false;
    text = record.Pos;
    return true;
}

} // namespace

bool GetPointSensorPosition(I_TreeItem* item, QString& text) {
    CBranch* point = BranchOf(item);
    if (!point || point->GetType() != BRANCH_POINT_1D)
        return false;
    return SensorPositionText(point, 1, text);
}

// A 1D point's one sensor is at position 1; at a 3D point the cell's first channel decides. For
// other points text stays untouched and the result is false.
bool GetCellSensorPosition(CDataCell* cell, QString& text) {
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    if (!point)
        return false;
    if (point->GetType() == BRANCH_POINT_1D)
        return SensorPositionText(point, 1, text);
    if (point->GetType() == BRANCH_POINT_3D)
        return SensorPositionText(point, cell->GetChannelPosition(0), text);
    return false;
}

void CollectGroupNames(const I_TreeItem* item, QStringList* names) {
    if (!item || !names)
        return;
    // Walks up to the root and prepends, so the outermost group comes first and item itself, if a
    // branch, last. The root has no parent and is left out: in a tree of root, A, B a call on B
    // gives A, B.
    for (const I_TreeItem* at = item; at; at = at->GetParent()) {
        const I_DB_TreeItem* db = at->AsDbItem();
        if (db && db->GetItemKind() == TREE_ITEM_BRANCH && at->GetParent())
            names->prepend(at->GetName());
    }
}

// The counts are set before a refusal: with start after end, points still holds the machine's
// total while measured and latest are 0. A point counts as measured once, however many of its
// cells have data in the range.
bool GetMachinePointStats(I_TreeItem* machine, double start, double end, int32_t& points, int32_t& measured,
                          double& latest) {
    points = 0;
    measured = 0;
    latest = 0;
    I_DB_TreeItem* db = machine ? machine->AsDbItem() : nullptr;
    if (!db)
        return false;
    std::vector<I_DB_TreeItem*> list;
    db->CollectMeasuringPoints(list);
    points = int32_t(list.size());
    if (start > end)
        return false;
    for (I_DB_TreeItem* point : list) {
        std::vector<CDataCell*> cells;
        point->CollectCells(cells);
        bool any = false;
        for (CDataCell* cell : cells) {
            if (!cell->HasDataInRangeMs(start, end, true))
                continue;
            any = true;
            latest = std::max(latest, cell->GetLastMeasuredMs());
        }
        if (any)
            ++measured;
    }
    return measured > 0;
}

// The examined totals are raised before the filters, so they include machines that get no row.
// m_MachinesWithoutUserId counts only machines that do have data in the range, as the others are
// dropped earlier. Rows and counters are added to, not reset, so a second call would count
// everything again.
bool CLastMeasMachReport::CollectMachineRows() {
    for (CBranch* machine : m_Machines) {
        int32_t points = 0, measured = 0;
        double latest = 0;
        const bool any = GetMachinePointStats(machine, m_Start, m_End, points, measured, latest);
        ++m_MachinesExamined;
        m_PointsExamined += points;
        if (!any)
            continue;
        // A machine without its user id is examined but not monitored.
        const XmlTreeParams* params = machine->GetParams();
        if (!params || params->UserId.isEmpty()) {
            ++m_MachinesWithoutUserId;
            continue;
        }
        Row row;
        row.userId = params->UserId;
        row.label =
            g_UserGlobalSettings.ReportReducePath ? machine->GetName() : GetTreeItemPath(machine, true);
        row.points = points;
        row.measuredPoints = measured;
        row.latest = latest;
        m_Rows.push_back(row);
        ++m_MachinesListed;
        m_PointsMeasured += measured;
    }
    return !m_Rows.empty();
}

void GetReportDisplayUnit(const CDataCell* cell, k220::PhysicalUnit& unit, double& factor, double& offset) {
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    // The cell's own display unit, as its caption names it; the program's for the quantity
    // where the cell has none.
    unit = cell->GetViewUnit(true);
    // The cell's own unit choice is kept only if the cell's unit converts to it; that call also
    // fills factor and offset, so nothing is left to do.
    if (!k220::IsUnitUndefined(unit) && k220::GetUnitConversion(cellUnit, unit, factor, offset))
        return;
    unit = ResolveDisplayUnit(&cellUnit, cell);
    if (k220::IsUnitUndefined(unit))
        unit = cellUnit;
    if (!k220::GetUnitConversion(cellUnit, unit, factor, offset)) {
        factor = 1;
        offset = 0;
    }
}

// Mode 1 asks the cell for values by unit and count; mode 2 reads all stored values and keeps
// those from startTime to endTime, both ends included, each bound only if given. Any other mode
// fails.
bool GetLatestCellValue(CDataCell* cell, double& value, k220::PhysicalUnit& unit, double& time,
                        const TimeWindowSelection& selection) {
    if (!cell)
        return false;
    std::vector<MeasValue> values;
    if (selection.mode == 1) {
        if (!cell->SelectStaticValues(values, uint32_t(selection.unit), selection.count, 1))
            return false;
    } else if (selection.mode == 2) {
        if (!cell->GetDb() || !cell->GetDb()->ReadAllStatValues(cell, values))
            return false;
        std::erase_if(values, [&selection](const MeasValue& v) {
            const double t = GetRecordTimeMs(v);
            return (selection.startGiven && t < selection.startTime) ||
                   (selection.endGiven && t > selection.endTime);
        });
    } else {
        return false;
    }
    if (values.empty())
        return false;
    const k220::PhysicalUnit cellUnit = cell->GetUnit();
    const k220::PhysicalUnit display = ResolveDisplayUnit(&cellUnit, cell);
    unit = display;
    // The last entry is taken as the latest, so both sources have to deliver the values in time
    // order.
    time = GetRecordTimeMs(values.back());
    double converted = values.back().value1;
    const bool ok = ConvertUnitValue(converted, cellUnit, display);
    value = converted;
    // The outputs are written even when the conversion fails, so the caller has to heed the result
    // before using them.
    return ok;
}

int SetStatMinMaxLevels(const std::vector<MeasValue>& values, CStatisticReport::Row* row) {
    if (!row || !row->cell || !row->cell->GetDb())
        return 0;
    if (values.empty())
        return 1;
    I_Db* db = row->cell->GetDb();
    // Strict comparisons keep the earliest of equal values: for 3, 1, 1, 5 lo ends at index 1 and
    // hi at 3.
    size_t lo = 0, hi = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i].value1 < values[lo].value1)
            lo = i;
        if (values[i].value1 > values[hi].value1)
            hi = i;
    }
    // Severity 0 or an unknown id leaves the row's level as it was; this buffer serves both
    // lookups and is copied only after a successful one.
    SeverityRec level;
    if (values[lo].severity > 0 && db->FindSeverityLevel(values[lo].severity, level))
        row->minSeverity = level;
    if (values[hi].severity > 0 && db->FindSeverityLevel(values[hi].severity, level))
        row->maxSeverity = level;
    return 1;
}

// On return count is the number of cells written, which can differ from the number of codes: code
// 3 gives n cells for an n of 1 or more, code 12 one per abbreviation, and a code without a case
// none.
QString CBasicReport::BuildHeaderCells(const std::vector<int32_t>* columns, int& count,
                                       const std::vector<SeverityEntry>& abbreviations, int n) {
    count = 0;
    QString cells;
    if (!columns)
        return cells;
    const strHTML_Protocol& t = g_strHTML_Protocol;
    auto add = [&](const QString& text) {
        cells += HtmlHeaderCell(text);
        ++count;
    };
    for (int32_t code : *columns) {
        switch (code) {
        case 0:
            add(t.Alarm_DataCellName);
            break;
        case 1:
            add(g_strCommon.MeasParams);
            break;
        case 2:
            add(t.Basic_DateTime);
            break;
        case 3:
            if (n == 1) {
                add(t.Basic_Value);
            } else if (n == 2) {
                add(t.Alarm_PrevValue);
                add(t.Alarm_LastValue);
            } else if (n > 2) {
                // Older values come first: n = 4 gives -3, -2, -1 and then the text for the last
                // one, four headings in all.
                for (int k = n - 1; k >= 1; --k)
                    add(t.Basic_Value + QStringLiteral(" <sub>") + QString::number(-k) +
                        QStringLiteral("</sub>"));
                add(t.Basic_Value + QStringLiteral(" <sub>") + g_strCommon.Last + QStringLiteral("</sub>"));
            }
            break;
        case 5:
            add(t.Alarm_PctLastPrev);
            break;
        case 6:
            add(t.Alarm_Unit);
            break;
        case 7:
            add(t.Basic_Alarm);
            break;
        case 8:
            add(g_strCommon.Note);
            break;
        case 9:
            add(t.Alarm_UserId);
            break;
        case 10:
            add(g_strCommon.DbID);
            break;
        case 11:
            add(t.Basic_Date);
            break;
        case 12:
            for (const SeverityEntry& entry : abbreviations)
                add(EscapeHtmlText(entry.name));
            break;
        case 13:
            add(g_strCommon.DetectType);
            break;
        case 14:
            add(g_strCommon.FreqRangeShort);
            break;
        case 15:
            add(g_strCommon.AVG);
            break;
        default:
            break;
        }
    }
    return cells;
}
