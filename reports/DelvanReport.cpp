/*
 * Builds the HTML page that rates the readings of each measurement cell by machine, bearing,
 * unbalance, misalignment, looseness and other shares. Generate refuses a set without readings,
 * writes the head of the page and the header cells, then hands over to WriteDelvanTableBody, which
 * walks machines, points and cells and calls WriteDelvanMeasurementRow for each reading. Header
 * and rows both loop over the column ids of the filter, so their order and number agree. Each
 * rated cell combines a percentage with the colour of the severity level it reaches.
 */
#include "reports/DelvanReport.h"

#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "reports/FailureReportData.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"
#include "reports/ReportData.h"
#include "settings/UserGlobalSettings.h"

namespace {

// Blank cells hold a non-breaking space, so they are not empty elements.
const QString kEmpty = QStringLiteral("&nbsp;");

QString UnitText(const k220::PhysicalUnit& unit) {
    return EscapeHtmlText(UnitToText(unit));
}

// The value converted into the unit (as stored when it does not convert), with the unit.
QString ValueText(double value, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    // The conversion works in place on the local copy, so the caller's value stays as stored. A
    // speed of 25 Hz shown in revolutions per minute becomes 1500.
    ConvertUnitValue(value, from, to);
    return FormatReportValue(value, 0) + QLatin1Char(' ') + UnitText(to);
}

// A share in percent: the report's fixed decimals, else one significant digit.
QString ShareText(double percent) {
    return FormatReportValue(percent, 1) + QLatin1Char(' ') + UnitToText(k220::UnitPercent);
}

// The ids must keep the same meaning as in the switch of WriteDelvanMeasurementRow, or headings
// and values drift apart. An unknown id still gets a heading there, matched by a blank cell in
// each row.
QString ColumnHeader(int32_t id) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    const strDelvan& d = g_strDelvan;
    switch (id) {
    case 0:
        return t.Alarm_DataCellName;
    case 1:
        return t.Alarm_LastValTime;
    case 2:
        return g_strCommon.Speed;
    case 3:
        return d.Machine;
    case 4:
        return d.Bearing;
    case 5:
        return d.Unbalance;
    case 6:
        return d.Misalignment;
    case 7:
        return d.Looseness;
    case 8:
        return d.Other;
    default:
        return g_strCommon.Undefined;
    }
}

} // namespace

// Inserts the text as it is, so the caller must escape it first. It goes into column 0 and the
// others stay blank; if column 0 is not selected, the heading does not appear.
QString BuildDelvanMachineRow(const QString& text, bool bold, const std::vector<int32_t>& columns) {
    QString cells;
    for (int32_t id : columns)
        cells += HtmlCell(id == 0 ? (bold ? HtmlBold(text) : text) : kEmpty);
    return cells;
}

// The second text belongs to column 1, the time column, so the note for a cell without readings
// shows only when that column is selected. Both texts must arrive ready for HTML.
QString BuildDelvanTextRow(const QString& first, const QString& second, const std::vector<int32_t>& columns) {
    QString cells;
    for (int32_t id : columns)
        cells += HtmlCell(id == 0 ? first : id == 1 ? second : kEmpty);
    return cells;
}

// Appends one row, or nothing when the cell pointer or the result is missing. The check on the
// levels is repeated here because the function can be called without WriteDelvanTableBody.
void WriteDelvanMeasurementRow(QString& html, const MachPointMeas::Cell& cell, const DelvanReading& reading,
                               const DelvanReportFilter& settings, const std::vector<SeverityRec>& levels) {
    if (!cell.m_pCell || !reading.result || levels.size() < 3)
        return;
    // Two limits are in play: levelAcc rates the bearing, which is shown as an acceleration, and
    // level rates all the other shares together with the speed.
    const double level = cell.m_pCell->GetLimitLevel();
    const double levelAcc = cell.m_pCell->GetLimitLevelAcc();
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    const DelvanResults& r = *reading.result;
    const double hz = reading.speed;
    // The number passed in is a level and not a database id; SelectSeverityByLevel turns it into
    // an entry of the list, whose colour fills the cell.
    auto coloured = [&](const QString& text, int severity) {
        return HtmlCellColor(text, COLORREF(SelectSeverityByLevel(levels, severity).Color));
    };
    QString cells;
    for (int32_t id : settings.columns) {
        switch (id) {
        case 0:
            cells += HtmlCell(EscapeHtmlText(cell.GetPathText()));
            break;
        case 1:
            cells += HtmlCell(FormatMsTime(reading.time, false));
            break;
        case 2:
            cells += HtmlCell(ValueText(hz, k220::UnitHz, s.Speed));
            break;
        case 3:
            // Shows the absolute value with its share of the limit in brackets. Percentage and
            // level take the same arguments, so text and colour rest on the same limit and speed.
            cells += coloured(ValueText(r.machine, k220::UnitMmPerS, s.Velocity) + QStringLiteral(" [") +
                                  ShareText(GetDelvanMachinePercent(r, level, hz)) + QLatin1Char(']'),
                              GetDelvanMachineLevel(r, level, hz));
            break;
        case 4:
            cells += coloured(ValueText(r.bearing, k220::UnitG, s.Acceleration) + QStringLiteral(" [") +
                                  ShareText(GetDelvanBearingPercent(r, levelAcc)) + QLatin1Char(']'),
                              GetDelvanBearingLevel(r, levelAcc));
            break;
        case 5:
            cells += coloured(ShareText(GetDelvanUnbalancePercent(r, level, hz)),
                              GetDelvanUnbalanceLevel(r, level, hz));
            break;
        case 6:
            cells += coloured(ShareText(GetDelvanMisalignmentPercent(r, level, hz)),
                              GetDelvanMisalignmentLevel(r, level, hz));
            break;
        case 7:
            cells += coloured(ShareText(GetDelvanLoosenessPercent(r, level, hz)),
                              GetDelvanLoosenessLevel(r, level, hz));
            break;
        case 8:
            cells +=
                coloured(ShareText(GetDelvanOtherPercent(r, level, hz)), GetDelvanOtherLevel(r, level, hz));
            break;
        default:
            // An unknown id still takes up a cell, otherwise the columns after it would shift to
            // the left.
            cells += HtmlCell(kEmpty);
            break;
        }
        cells += QLatin1Char('\n');
    }
    html += HtmlRow(cells, QString());
}

void WriteDelvanTableBody(QString& html, const MachPointMeas& meas, const DelvanReportFilter& settings,
                          const std::vector<SeverityRec>& levels) {
    // Past the third level a colour would be read outside the list.
    if (levels.size() < 3)
        return;
    const std::vector<int32_t>& columns = settings.columns;
    for (const auto& machine : meas.m_Machines) {
        // One blank cell across all columns separates the machines. Every machine gets its
        // heading, even if none of its cells has a reading.
        html += HtmlRow(HtmlCellSpan(kEmpty, int(columns.size())), QString());
        html +=
            HtmlRow(BuildDelvanMachineRow(EscapeHtmlText(machine->GetHeading()), true, columns), QString());
        for (const auto& point : machine->m_Points)
            for (const auto& cell : point->m_Cells) {
                // A cell without readings stays visible with a "no data" row, while one with
                // several readings repeats its path in each row.
                if (cell->m_Readings.empty()) {
                    html += HtmlRow(
                        BuildDelvanTextRow(EscapeHtmlText(cell->GetPathText()), g_strCommon.NoData, columns),
                        QString());
                    continue;
                }
                for (const DelvanReading& reading : cell->m_Readings)
                    WriteDelvanMeasurementRow(html, *cell, reading, settings, levels);
            }
    }
}

bool CPureDelvanReport::Generate(QString& html) {
    // Without a single reading the page would be a bare header: the caller says "No Reading
    // found" instead, as for the other reports.
    bool anyReading = false;
    for (const auto& machine : m_Cells.m_Machines)
        for (const auto& point : machine->m_Points)
            for (const auto& cell : point->m_Cells)
                anyReading = anyReading || !cell->m_Readings.empty();
    if (!anyReading)
        return false;
    const strHTML_Protocol& t = g_strHTML_Protocol;
    // The page grows in a local string and reaches html only at the end, so a refused report
    // leaves the caller's text as it was.
    QString text = HtmlHeading(1, t.Report_PureDelvan);
    text += HtmlParagraph(g_strCommon.Database + QStringLiteral(": ") +
                          EscapeHtmlText(m_pDb ? m_pDb->GetName() : QString()));
    text += HtmlParagraph(t.ReportDate + QStringLiteral(": ") + FormatFileTimeDate(GetLocalFileTime()));
    text += FormatIntervalParagraph(m_Filter.from, m_Filter.to);
    text += HtmlLineBreak() + QStringLiteral("\n<table width = \"99%\">");
    text += QStringLiteral("<tr>");
    for (int32_t id : m_Filter.columns)
        text += HtmlHeaderCell(ColumnHeader(id));
    text += QStringLiteral("</tr>");
    // The body is appended to the same string between header row and closing tag, and takes the
    // same filter, which keeps its cells under the headings just written.
    WriteDelvanTableBody(text, m_Cells, m_Filter, m_DefaultAlarmStates);
    text += QStringLiteral("\n</table>");
    html = text;
    return true;
}
