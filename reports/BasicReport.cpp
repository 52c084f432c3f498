/*
 * Builds the HTML page of the interval report: heading, database, date, interval, severity legend,
 * optional machine picture and one table. GenerateByLayout picks one of two layouts and
 * WriteLayout assembles the page; layout one gives each measurement cell a row with its readings
 * side by side, layout two gives each reading a row. WriteLayout fills m_Columns and m_Severities
 * before the table, since header, machine and cell rows must agree on the number of table cells
 * these lists produce. Both cell row writers start with PrepareCell, which picks the readings of
 * the interval and the display unit.
 */
#include "core/CodeTexts.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"
#include "reports/ReportData.h"
#include "reports/SeverityList.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>

namespace {

// A double, so day counts multiply without integer overflow: 25 days are 2,160,000,000 ms, already
// past a signed 32-bit integer.
constexpr double kMsPerDay = 86400000.0;

QString EmptyCell() {
    return HtmlCell(QString());
}

// Non-breaking spaces hold the column open; ordinary spaces would collapse in HTML.
QString NoteCell() {
    return HtmlCell(QStringLiteral("&nbsp;").repeated(15));
}

bool HasColumn(const std::vector<int32_t>& columns, int32_t code) {
    return std::find(columns.begin(), columns.end(), code) != columns.end();
}

// "+25%", "-20%", "0%"; empty without two values or with a previous 0.
QString FormatChange(const std::vector<MeasValue>& values) {
    if (values.size() < 2)
        return {};
    // Works on the stored values, before the display factor and offset: 4 followed by 5 is a
    // change of +25%.
    const double previous = values[values.size() - 2].value1;
    if (previous == 0)
        return {};
    return FormatChangePercent(previous, values.back().value1);
}

QString FormatLimitValue(double value) {
    return FormatReportValue(value, g_UserGlobalSettings.ValPrec);
}

} // namespace

// What both row writers know of one cell before they write it.
struct CBasicReport::CellFacts {
    CDataCell* cell = nullptr;
    I_Db* db = nullptr;
    std::vector<MeasValue> values;
    QString name;
    QString userId;
    QString dbId;
    QString caption;
    k220::PhysicalUnit unit{};
    double factor = 1;
    double offset = 0;
    // Comes from the severity of the cell itself, not of a single reading; while it is false,
    // column 7 stays empty in both layouts.
    bool inAlarm = false;

    // DBL_MAX stands for "no value" and must bypass the scaling, or a factor of 0.5 would turn it
    // into an ordinary large number. A stored 20 with factor 1.8 and offset 32 is shown as 68.
    QString Value(const MeasValue& value) const {
        double v = DBL_MAX;
        GetMeasValueComponent(value, 0, v);
        return FormatReportValue(v == DBL_MAX ? v : v * factor + offset, 3);
    }
};

// Fetches the readings of the cell and erases those outside the configured interval. The result is
// empty for a cell that offers no report data. The page and the CSV export both select through
// here, so a change of the interval rules reaches both.
void CBasicReport::SelectIntervalValues(CDataCell* cell, std::vector<MeasValue>& values) const {
    values.clear();
    auto* source = dynamic_cast<IReportStaticDataIf*>(cell);
    if (!source || !source->GetReportValues(values) || values.empty())
        return;
    const BasicReportSettings& s = m_Settings;
    switch (s.mode) {
    case 1: {
        // Capped at the number of readings present, so the erase never starts before the
        // beginning: of 20 readings with 8 wanted the first 12 go, of 3 none. A count below 1
        // removes them all.
        const size_t keep = s.readings < 1 ? 0 : std::min(values.size(), size_t(s.readings));
        values.erase(values.begin(), values.end() - ptrdiff_t(keep));
        break;
    }
    case 2: {
        // The limit moves with the clock: 7 days put it 604,800,000 ms before now. A reading
        // exactly on the limit is kept.
        const uint64_t threshold = MsToFileTime(GetLocalTimeMs() - double(s.lastDays) * kMsPerDay);
        std::erase_if(values, [threshold](const MeasValue& v) { return GetRecordTime(v) < threshold; });
        break;
    }
    case 3:
        // Both ends belong to the interval, and the default limits of -DBL_MAX and DBL_MAX let
        // every finite time through.
        std::erase_if(values, [&s](const MeasValue& v) {
            const double t = GetRecordTimeMs(v);
            return t < s.from || t > s.to;
        });
        break;
    // An unknown mode selects nothing, so the report then ends up without readings.
    default:
        values.clear();
        break;
    }
}

// Gathers what the rows of one cell share, fetching texts only for selected columns. Returns false
// without a cell, columns or database, but true for a cell without readings. hadValues is only
// ever raised here, never cleared, so the caller can pass one flag through all cells of a machine.
bool CBasicReport::PrepareCell(CDataCell* cell, bool& hadValues, CellFacts& facts) const {
    if (!cell || m_Columns.empty() || !cell->GetDb())
        return false;
    facts.cell = cell;
    facts.db = cell->GetDb();
    SelectIntervalValues(cell, facts.values);
    if (!facts.values.empty())
        hadValues = true;
    CBranch* point = cell->GetMeasPoint();
    CBranch* machine = cell->GetMachine();
    if (HasColumn(m_Columns, 0)) {
        // The reduced path names just the point and the cell; the full one starts below the
        // machine, whose own row stands above.
        if (g_UserGlobalSettings.ReportReducePath)
            facts.name = point ? point->GetName() + QStringLiteral(" -> ") + cell->GetName() : QString();
        else
            facts.name = machine ? cell->GetRelativePath(machine) : QString();
    }
    if (HasColumn(m_Columns, 9) && point)
        point->GetUserId(facts.userId);
    if (HasColumn(m_Columns, 10))
        facts.dbId = FormatIntGrouped(cell->GetId());
    if (HasColumn(m_Columns, 1))
        cell->GetCaption(facts.caption);
    GetReportDisplayUnit(cell, facts.unit, facts.factor, facts.offset);
    k220::PhysicalUnit fixed{};
    // A unit fixed by the cell takes precedence over the display unit, so this must follow
    // GetReportDisplayUnit, which fills the same field. The CSV export keeps the same order.
    if (auto* source = dynamic_cast<IReportStaticDataIf*>(cell); source && source->GetReportUnit(fixed))
        facts.unit = fixed;
    facts.inAlarm = cell->GetSeverityId() > 0;
    return true;
}

// The cells of the codes that read the same in every row of the cell.
QString CBasicReport::FormatFixedCell(const CellFacts& facts, int32_t code,
                                      const std::vector<SeverityEntry>& severities) const {
    CDataCell* cell = facts.cell;
    switch (code) {
    case 0:
        return HtmlCell(EscapeHtmlText(facts.name));
    case 1:
        return HtmlCell(EscapeHtmlText(facts.caption));
    case 6:
        return HtmlCell(EscapeHtmlText(UnitToText(facts.unit)));
    case 8:
        return NoteCell();
    case 9:
        return HtmlCell(EscapeHtmlText(facts.userId));
    case 10:
        return HtmlCell(facts.dbId);
    case 12: {
        // One table cell for each severity, left empty where the cell has no such limit.
        // FormatMachineRow writes the same number, which keeps the columns aligned.
        QString cells;
        for (const SeverityEntry& entry : severities) {
            double limit = 0;
            cells += cell->GetLimitValue(entry.id, facts.unit, limit) ? HtmlCell(FormatLimitValue(limit))
                                                                      : EmptyCell();
        }
        return cells;
    }
    case 13:
        return HtmlCell(EscapeHtmlText(GetDetectionText(cell->GetOverallDetectType())));
    case 14: {
        float low = 0, high = 0;
        const k220::PhysicalUnit& frequency = g_UserGlobalSettings.Frequency;
        if (!cell->GetFrequencyRangeIn(low, high, frequency))
            return EmptyCell();
        const int digits = g_UserGlobalSettings.ValPrec;
        return HtmlCell(FormatFloatValueText(low, digits) + QStringLiteral(" - ") +
                        FormatFloatValueText(high, digits) + QLatin1Char(' ') +
                        EscapeHtmlText(UnitToText(frequency)));
    }
    case 15:
        if (!cell->HasAveraging())
            return EmptyCell();
        // A count of 1 or less reads as "off"; a cell that has no averaging at all was left blank
        // above.
        return HtmlCell(cell->GetAveragesCount() > 1 ? FormatIntGrouped(cell->GetAveragesCount())
                                                     : g_strCommon.Off);
    default:
        return EmptyCell();
    }
}

// Writes a single row with n places for readings. A cell without readings still gets its row, with
// blanks for time, date and values; WriteLayout drops it if the whole machine had none.
QString CBasicReport::FormatCellRowsLayoutOne(CDataCell* cell, bool& hadValues, int n,
                                              const std::vector<SeverityEntry>& severities, bool colour) {
    CellFacts facts;
    if (n < 1 || !PrepareCell(cell, hadValues, facts))
        return {};
    const std::vector<MeasValue>& values = facts.values;
    const int count = int(values.size());
    QString cells;
    for (int32_t code : m_Columns) {
        switch (code) {
        case 2:
            cells += count ? HtmlNoWrapCell(FormatFileTime(GetRecordTime(values.back()))) : EmptyCell();
            break;
        case 3:
            // Right-aligned, so the latest reading is always in the last place: with n = 8 and 3
            // readings, pos runs from -5 to 2 and gives five blanks, then the three values. With
            // 20 readings only positions 12 to 19 are shown, whatever the interval mode.
            for (int pos = count - n; pos < count; ++pos) {
                if (pos < 0) {
                    cells += EmptyCell();
                    continue;
                }
                const MeasValue& v = values[size_t(pos)];
                const int32_t id = v.severity;
                // A severity id of 0 or below has no level colour to look up and takes the start
                // colour instead.
                cells += colour ? HtmlCellColor(facts.Value(v), id > 0 ? SeverityCellColour(facts.db, id)
                                                                       : SeverityStartColour())
                                : HtmlCell(facts.Value(v));
            }
            break;
        case 5:
            cells += HtmlCell(FormatChange(values));
            break;
        case 7: {
            if (!facts.inAlarm) {
                cells += EmptyCell();
                break;
            }
            // The cell can be in alarm although the interval holds no reading; -1 then stands in
            // for the severity and avoids calling back() on an empty vector.
            const int32_t id = count ? values.back().severity : -1;
            const QString text = EscapeHtmlText(FindSeverityName(severities, id));
            cells += colour ? HtmlCellColor(text, SeverityCellColour(facts.db, id)) : HtmlCell(text);
            break;
        }
        case 11:
            cells += count ? HtmlNoWrapCell(FormatFileTimeDate(GetRecordTime(values.back()))) : EmptyCell();
            break;
        default:
            cells += FormatFixedCell(facts, code, severities);
            break;
        }
    }
    return HtmlRow(cells, QString());
}

// Writes a row for each selected reading, repeating the fixed cells in each. No readings means an
// empty string, not a blank row.
QString CBasicReport::FormatCellRowsLayoutTwo(CDataCell* cell, bool& hadValues,
                                              const std::vector<SeverityEntry>& severities) {
    CellFacts facts;
    if (!PrepareCell(cell, hadValues, facts))
        return {};
    QString rows;
    for (const MeasValue& v : facts.values) {
        QString cells;
        for (int32_t code : m_Columns) {
            switch (code) {
            case 2:
                cells += HtmlNoWrapCell(FormatFileTime(GetRecordTime(v)));
                break;
            case 3:
                cells += HtmlCell(facts.Value(v));
                break;
            // The previous readings and the change have no place in a row for one reading, but the
            // blanks must be written to keep the later columns in position.
            case 4:
            case 5:
                cells += EmptyCell();
                break;
            case 7: {
                if (!facts.inAlarm) {
                    cells += EmptyCell();
                    break;
                }
                const QString text = EscapeHtmlText(FindSeverityName(severities, v.severity));
                cells += m_Settings.undercolourAlarms
                             ? HtmlCellColor(text, SeverityCellColour(facts.db, v.severity))
                             : HtmlCell(text);
                break;
            }
            case 11:
                cells += HtmlNoWrapCell(FormatFileTimeDate(GetRecordTime(v)));
                break;
            default:
                cells += FormatFixedCell(facts, code, severities);
                break;
            }
        }
        rows += HtmlRow(cells, QString());
    }
    return rows;
}

// BuildHeaderCells receives count by reference; WriteLayout then uses it as the colspan of the
// spacer rows, so the header has to be built before the machine blocks.
QString CBasicReport::FormatHeaderRow(const std::vector<int32_t>& columns, int n,
                                      const std::vector<SeverityEntry>& severities, int& count) {
    return QStringLiteral("<tr>") + BuildHeaderCells(&columns, count, severities, n) +
           QStringLiteral("</tr>");
}

// Loads m_Severities as a side effect, from the database of the first selected item. WriteLayout
// loads the list again afterwards and trims it, so the legend is made from the untrimmed list.
QString CBasicReport::GetSeverityLegendText() {
    if (m_Selection.empty())
        return {};
    I_DB_TreeItem* first = m_Selection.front() ? m_Selection.front()->AsDbItem() : nullptr;
    if (!LoadSeverityList(m_Severities, first ? first->GetDb() : nullptr))
        return {};
    QString legend;
    if (!FormatSeverityLegend(m_Severities, legend))
        return {};
    return QLatin1Char('\n') + legend + QStringLiteral("<br />");
}

// Must yield as many cells as the rows below it: n for column 3, one per severity for column 12
// and one for any other code. The default six columns with n = 8 give 5 + 8 = 13 cells. A null
// machine yields blanks.
QString CBasicReport::FormatMachineRow(CBranch* machine, int n) const {
    QString cells;
    for (int32_t code : m_Columns) {
        switch (code) {
        case 0: {
            QString label;
            if (machine)
                label = g_UserGlobalSettings.ReportReducePath ? machine->GetName()
                                                              : GetTreeItemPath(machine, true);
            cells += HtmlCell(HtmlBold(EscapeHtmlText(label)));
            break;
        }
        case 3:
            for (int i = 0; i < n; ++i)
                cells += EmptyCell();
            break;
        case 9: {
            QString id;
            if (machine)
                machine->GetUserId(id);
            cells += HtmlCell(EscapeHtmlText(id));
            break;
        }
        case 10:
            cells += HtmlCell(machine ? FormatIntGrouped(machine->GetId()) : QString());
            break;
        case 12:
            for (size_t i = 0; i < m_Severities.size(); ++i)
                cells += EmptyCell();
            break;
        default:
            cells += EmptyCell();
            break;
        }
    }
    return QStringLiteral("<tr>") + cells + QStringLiteral("</tr>");
}

// The picture of the one machine, framed by breaks; empty when it cannot be shown.
QString CBasicReport::FormatMachineImage() const {
    // With several machines it would be unclear which one the picture shows, so it needs exactly
    // one group.
    if (!m_Settings.insertMachineImage || m_Groups.size() != 1 || !m_Groups.front().machine)
        return {};
    CBranch* machine = m_Groups.front().machine;
    int32_t id = 0;
    I_Db* db = machine->GetDb();
    tImage image;
    if (!db || !machine->GetMachTypeImageId(id) || id == 0 || !db->ReadImage(id, &image))
        return {};
    const QImage picture = QImage::fromData(image.Bytes);
    const QString element = HtmlPngImage(picture);
    // Bytes that Qt cannot decode give a null image, which is dropped here rather than leaving an
    // empty frame.
    if (picture.isNull() || element.isEmpty())
        return {};
    return QStringLiteral("<br /><center>") + element + QStringLiteral("</center><br />");
}

// Returns whether any machine had readings, but assigns html in either case, so a caller must go
// by the result and not by whether the text is empty.
bool CBasicReport::WriteLayout(QString& html, int layout) {
    const BasicReportSettings& s = m_Settings;
    const strHTML_Protocol& t = g_strHTML_Protocol;
    QString text = HtmlHeading(1, t.Report_Basic);
    I_Db* db = GetDatabase();
    text += HtmlParagraph(g_strCommon.Database + QStringLiteral(": ") +
                          EscapeHtmlText(db ? db->GetName() : QString()));
    // Has to come before the legend test and the table, which all read m_Columns.
    m_Columns = SelectReportColumns(s.columns, s.columnOrder);
    text += HtmlParagraph(t.ReportDate + QStringLiteral(": ") + FormatFileTimeDate(GetLocalFileTime()));
    const QString from = g_strCommon.From + QLatin1Char(' ');
    const QString to = QLatin1Char(' ') + g_strCommon.To + QLatin1Char(' ');
    const QString interval = t.ReportIterval + QStringLiteral(": ");
    if (s.mode == 1) {
        // QString::replace changes the string it is called on, so it works on a copy and leaves
        // the shared text with its placeholder.
        text += HtmlParagraph(
            interval + QString(t.RepLastNVal).replace(QStringLiteral("%d"), QString::number(s.readings)));
    } else if (s.mode == 2) {
        // Read once, so both printed ends of the interval come from the same moment.
        const double now = GetLocalTimeMs();
        text += HtmlParagraph(interval + from + FormatMsDate(now - double(s.lastDays) * kMsPerDay) + to +
                              FormatMsDate(now));
    } else if (s.mode == 3) {
        text += HtmlParagraph(interval + from + FormatMsDate(s.from) + to + FormatMsDate(s.to));
    }
    text += QStringLiteral("<br />");
    if (HasColumn(m_Columns, 7))
        text += GetSeverityLegendText();
    const QString table = QStringLiteral("\n<table width = \"99%\">");
    if (layout == 1)
        text += table;
    // The final list must stand before the header is built: its length sets the number of limit
    // columns in the header, machine and cell rows.
    if (!m_Selection.empty()) {
        I_DB_TreeItem* first = m_Selection.front() ? m_Selection.front()->AsDbItem() : nullptr;
        I_Db* firstDb = first ? first->GetDb() : nullptr;
        LoadSeverityList(m_Severities, firstDb);
        TrimSeverityList(firstDb, m_Severities);
    }
    text += FormatMachineImage();
    if (layout == 2)
        text += table;
    // Layout one reserves a column for each wanted reading, layout two needs a single value
    // column.
    const int n = layout == 1 ? s.readings : 1;
    int k = 0;
    // In the table's head, which a printed report repeats at the top of every sheet.
    text += QStringLiteral("<thead>") + FormatHeaderRow(m_Columns, n, m_Severities, k) +
            QStringLiteral("</thead>\n<tbody>");
    bool any = false;
    for (const MachineGroup& group : m_Groups) {
        // The spacer, machine row and cell rows are collected apart, because whether the machine
        // has readings is known only after its last cell.
        QString block = HtmlRow(HtmlCellAttr(QStringLiteral("colspan=\"%1\"").arg(k), QString()), QString());
        block += FormatMachineRow(group.machine, n);
        bool had = false;
        for (const PointGroup& point : group.points)
            for (CDataCell* cell : point.cells) {
                if (!dynamic_cast<IReportStaticDataIf*>(cell))
                    continue;
                block += layout == 1
                             ? FormatCellRowsLayoutOne(cell, had, n, m_Severities, s.undercolourAlarms)
                             : FormatCellRowsLayoutTwo(cell, had, m_Severities);
            }
        if (had) {
            text += block;
            any = true;
        }
    }
    text += QStringLiteral("</tbody>\n</table>");
    html = text;
    return any;
}

// The reading count is checked in every interval mode, because here it is also the number of value
// columns. A refusal leaves html untouched.
bool CBasicReport::GenerateLayoutOne(QString& html) {
    if (m_Selection.empty() || m_Settings.readings < 1)
        return false;
    return WriteLayout(html, 1);
}

// A format other than 1 or 2 produces no report.
bool CBasicReport::GenerateByLayout(QString& html) {
    if (m_Settings.format == 1)
        return GenerateLayoutOne(html);
    if (m_Settings.format != 2 || m_Selection.empty())
        return false;
    return WriteLayout(html, 2);
}
