/*
 * Lists data cells in an HTML table, one row each, with what a cell measures and how its readings
 * are saved. WriteConfigTable writes the headings and hands the cells to CollectRows, which copies
 * the settings into plain ConfigRow records; RowCells then turns each record into table cells. The
 * headings and RowCells have to agree on order and number: 12 columns describing the cell, then 7
 * for saving. When the database uses the T516 configuration, those 7 are filled with X. In many
 * fields 0 or DBL_MAX means not set and prints as a dash.
 */
#include "reports/OnlineConfigReport.h"

#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/DurationText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/TreePaths.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"
#include "settings/UserGlobalSettings.h"

#include <climits>
#include <memory>

namespace {

// Only the first entry of each limit list is reported; an empty list gives 0, which the table
// prints as a dash.
double FirstEntry(const XML_ItemVect<SDS_DOUBLE>& list) {
    return list.GetCount() > 0 ? list[0]->dVal : 0.0;
}

// FormatIntGrouped is given a 32-bit number. A count such as 3,000,000,000 lies above INT_MAX,
// 2,147,483,647, and would not survive the cast, so it goes through a double with no decimals.
QString CountText(int64_t count) {
    if (count >= INT_MIN && count <= INT_MAX)
        return FormatIntGrouped(static_cast<int32_t>(count));
    return FormatFixedLocale(static_cast<double>(count), 0);
}

QString DurationOrDash(int32_t seconds) {
    return seconds != 0 ? FormatDurationHms(seconds) : QStringLiteral("-");
}

// A regulator value with the cell's unit, "-" for 0.
QString LimitText(double value, const QString& unitText) {
    // unitText has to be escaped already. The 0 passed as digits selects the general precision
    // setting, not zero decimals.
    return value != 0 ? FormatReportValue(value, 0) + QLatin1Char(' ') + unitText : QStringLiteral("-");
}

QString FrequencyRangeText(const ConfigRow& row) {
    // Either end missing voids the whole range. The conversions below work on copies, as the
    // record keeps Hz.
    if (row.freqMin == DBL_MAX || row.freqMax == DBL_MAX)
        return QStringLiteral("-");
    const k220::PhysicalUnit& unit = g_UserGlobalSettings.Frequency;
    double low = row.freqMin;
    double high = row.freqMax;
    ConvertUnitValue(low, k220::UnitHz, unit);
    ConvertUnitValue(high, k220::UnitHz, unit);
    return FormatReportValue(low, 1) + QStringLiteral(" - ") + FormatReportValue(high, 1) + QLatin1Char(' ') +
           EscapeHtmlText(UnitToText(unit));
}

// X means the cell has no such filter to report. A time below 1 s stands for the program-wide
// setting: mode 2 with 0 s and a setting of 10 gives "Peak:10[s]". Modes 0 and 1 print a dash, and
// an unfamiliar mode 5 with 10 s shows as "?5/10".
QString PeakFilterText(CDataCell* cell) {
    int32_t mode = 0;
    int32_t seconds = 0;
    if (!cell || !cell->GetOpcDaFilter(mode, seconds))
        return QStringLiteral("X");
    if (seconds < 1)
        seconds = g_UserGlobalSettings.GetOpcPeakRemoveTimeoutSec();
    if (mode == 0 || mode == 1)
        return QStringLiteral("-");
    if (mode == 2)
        return QStringLiteral("Peak:%1[s]").arg(seconds);
    return QStringLiteral("?%1/%2").arg(mode).arg(seconds);
}

// row.cell must not be null; WriteConfigTable drops such rows before calling.
QString RowCells(const ConfigRow& row, bool oldSystem) {
    CDataCell* cell = row.cell;
    const QString unitText = EscapeHtmlText(UnitToText(row.unit));
    QString cells;
    cells += HtmlCell(FormatIntGrouped(cell->GetId()));
    cells += HtmlCell(EscapeHtmlText(row.path));
    cells += HtmlCell(EscapeHtmlText(row.name));
    cells += HtmlCell(unitText);
    cells += HtmlCell(FrequencyRangeText(row));
    cells += HtmlCell(row.detectText.isEmpty() ? QStringLiteral("-") : row.detectText);
    cells += HtmlCell(cell->HasAveraging() && row.averages > 1 ? FormatIntGrouped(row.averages)
                                                               : QStringLiteral("-"));
    cells += HtmlCell(cell->HasDuration() && row.duration > 0
                          ? FormatReportValue(row.duration, 1) + QStringLiteral(" s")
                          : QStringLiteral("-"));
    cells += HtmlCell(row.trigCount > 0 ? FormatIntGrouped(row.trigCount) : QStringLiteral("-"));
    cells += HtmlCell(cell->HasLines() && row.lines > 0 ? FormatIntGrouped(row.lines) : QStringLiteral("-"));
    cells += HtmlCell(CountText(row.dataCount));
    cells += HtmlCell(EscapeHtmlText(row.paramsText));
    if (oldSystem) {
        // The unit's configuration file decides how readings are saved: the database's
        // regulator settings are not in force.
        for (int i = 0; i < 7; ++i)
            cells += HtmlCell(QStringLiteral("X"));
        return cells;
    }
    const auto& t = g_strHTML_Protocol;
    // allReadings wins when both flags are set. A cell without a regulator has neither and reads
    // as interval and changes.
    cells += HtmlCell(row.allReadings    ? t.AllChanges
                      : row.intervalOnly ? t.TimeIntOnly
                                         : t.TimeIntAndChanges);
    cells += HtmlCell(DurationOrDash(row.saveIntervalSec));
    cells += HtmlCell(LimitText(row.minFirst, unitText));
    cells += HtmlCell(LimitText(row.absFirst, unitText));
    const k220::PhysicalUnit percent{36, 32, 4, {}, 0};
    cells += HtmlCell(row.relFirst != 0 ? FormatIntGrouped(static_cast<int32_t>(row.relFirst * 100)) +
                                              QLatin1Char(' ') + UnitToText(percent)
                                        : QStringLiteral("-"));
    cells += HtmlCell(DurationOrDash(row.saveMinIntervalSec));
    cells += HtmlCell(PeakFilterText(cell));
    return cells;
}

} // namespace

bool COnlineConfigReport::CollectRows(const std::vector<CDataCell*>& cells, std::vector<ConfigRow>& rows) {
    for (CDataCell* cell : cells) {
        ConfigRow row;
        row.cell = cell;
        // A null cell still adds an otherwise empty row, so rows gains one entry for each cell and
        // the order stays comparable.
        if (!cell) {
            rows.push_back(row);
            continue;
        }
        row.path = GetTreeItemPath(cell, true);
        row.name = cell->GetName();
        uint64_t count = 0;
        if (cell->GetDataCount(count))
            row.dataCount = static_cast<int64_t>(count);
        row.unit = cell->GetUnit();
        // A pair counts only with both ends. The plain pair is preferred over the EnvFreq one, and
        // with neither complete both stay DBL_MAX, which prints as a dash.
        if (cell->HasFreqMax() && cell->HasFreqMin()) {
            row.freqMin = cell->GetFreqMin();
            row.freqMax = cell->GetFreqMax();
        } else if (cell->HasEnvFreqMax() && cell->HasEnvFreqMin()) {
            row.freqMin = cell->GetEnvFreqMin();
            row.freqMax = cell->GetEnvFreqMax();
        }
        row.averages = cell->HasAveraging() ? cell->GetAveragesCount() : 1;
        row.lines = cell->HasLines() ? cell->GetLines() : 0;
        row.duration = cell->HasDuration() ? cell->GetDuration() : 0.0;
        // The trigger count is taken only under trigger control 2; otherwise 0 makes the column a
        // dash.
        row.trigCount = cell->HasTrigger() && cell->GetTrigControl() == 2 ? cell->GetTrigCount() : 0;
        // The EnvDetect type is taken first and even when it is 0, whereas a plain detection type
        // of 0 leaves the text empty.
        if (cell->HasEnvDetectType())
            row.detectText = GetDetectionTextEx(cell->GetEnvDetectType(), 0);
        else if (cell->HasDetectType() && cell->GetDetectType() != 0)
            row.detectText = GetDetectionTextEx(cell->GetDetectType(), 0);
        cell->GetShortParamsText(row.paramsText);
        // CloneRegulatorParams hands over a copy that the unique_ptr frees. Without one the
        // ConfigRow defaults stay, so the limits and intervals print as dashes.
        const std::unique_ptr<XmlRegulator> regulator(cell->CloneRegulatorParams());
        if (regulator) {
            row.allReadings = regulator->allReadings != 0;
            row.intervalOnly = regulator->intervalOnly != 0;
            row.saveIntervalSec = regulator->saveIntervalSec;
            row.minFirst = FirstEntry(regulator->min);
            row.absFirst = FirstEntry(regulator->abs);
            row.relFirst = FirstEntry(regulator->rel);
            row.saveMinIntervalSec = regulator->saveMinIntervalSec;
        }
        rows.push_back(row);
    }
    return true;
}

bool COnlineConfigReport::WriteConfigTable(const OnlineConfigSource& source, QString& html) {
    const auto& t = g_strHTML_Protocol;
    // Without a database the regulator settings are treated as being in force.
    const bool oldSystem = source.db && source.db->UsesT516Config() != 0;
    html += HtmlHeading(1, t.Report_OnlineConf);
    html += HtmlParagraph(g_strCommon.Database + QStringLiteral(": ") + EscapeHtmlText(source.databaseName));
    html += HtmlParagraph(t.RepDataSaveSys + QStringLiteral(": ") +
                          (oldSystem ? t.RepDataSaveSysInCfg : t.RepDataSaveSysInDb));
    html += HtmlParagraph(t.ReportDate + QStringLiteral(": ") + FormatFileTimeDate(GetLocalFileTime()));
    html += QStringLiteral("<br /><table width = \"99%\"><tr>");
    static const char* const kHeaders[] = {"ID",     "Path",         "Name",        "Unit",     "Freq. Range",
                                           "Detect", "Avg",          "Length",      "Triggers", "Lines",
                                           "Count",  "Other Param.", "Saving Mode", "Interval", "Threshold",
                                           "Abs.",   "Rel.",         "Min. T. Int", "Filtering"};
    for (const char* header : kHeaders)
        html += HtmlHeaderCell(QString::fromLatin1(header));
    html += QStringLiteral("</tr>");
    std::vector<ConfigRow> rows;
    CollectRows(source.cells, rows);
    for (const ConfigRow& row : rows) {
        if (!row.cell)
            continue;
        html += QStringLiteral("<tr>") + RowCells(row, oldSystem) + QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return true;
}
