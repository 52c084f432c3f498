/*
 * Builds the alarm report as an HTML table of the cells in alarm, placed under the selected
 * machines. WriteMachines drives both layouts: it skips machines with severity 0, has
 * CollectAlarmCells group the remaining cells by measuring point, and hands each cell to the row
 * writer of the chosen layout. That writer reads the cell once into an AlarmCell and appends its
 * rows to the same string that WriteMachines is filling, so machine rows and cell rows come out in
 * order. The severity list held in m_Severities has to be loaded before the rows, because the
 * alarm column takes its level names from it. GetCellAlarmLimit stands apart from the report class
 * and finds the limit belonging to a severity level.
 */
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrNotes.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SdsInt.h"
#include "model/tree/TreePaths.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"
#include "reports/ReportData.h"
#include "reports/SeverityList.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>

namespace {

// Goes into HtmlCell as markup, so it must not pass through EscapeHtmlText, which would show the
// entity as text.
const QString kNoValue = QStringLiteral("&nbsp");

bool Has(const std::vector<int32_t>& columns, int32_t code) {
    return std::find(columns.begin(), columns.end(), code) != columns.end();
}

// Non-breaking spaces keep the empty note column open; a browser would collapse ordinary ones.
QString NoteCell() {
    return HtmlCell(QStringLiteral("&nbsp;").repeated(13));
}

// What every row of one cell shares.
struct AlarmCell {
    // The struct holds plain pointers and deletes neither, so it must not outlive the cell it was
    // read from.
    CDataCell* cell = nullptr;
    I_Db* db = nullptr;
    // Oldest first: the writers treat the last element as the latest value and the one before it
    // as the previous value.
    std::vector<MeasValue> values;
    k220::PhysicalUnit unit{};
    // A stored value becomes a displayed one as value * factor + offset, so the defaults 1 and 0
    // leave it unchanged.
    double factor = 1;
    double offset = 0;

    // DBL_MAX marks a missing component. It stays in main when nothing is read and goes to the
    // formatter unscaled, since scaling would turn the marker into an ordinary-looking number. The
    // colour follows the severity of this value, not that of the cell.
    QString ValueCell(const MeasValue& v) const {
        double main = DBL_MAX;
        GetMeasValueComponent(v, 0, main);
        const QString text = FormatReportValue(main == DBL_MAX ? main : main * factor + offset, 3);
        return HtmlCellColor(text,
                             v.severity > 0 ? SeverityCellColour(db, v.severity) : SeverityStartColour());
    }
    // The level's short name and, where the cell has it, the limit it crossed.
    QString OverAlarmCell(const std::vector<SeverityEntry>& severities) const {
        // This is the cell's present level, so the text and colour are the same for whichever of
        // its values is being shown.
        const int32_t id = cell->GetSeverityId();
        QString text = EscapeHtmlText(FindSeverityName(severities, id));
        double limit = 0;
        // The limit is requested in the display unit, so it can be compared with the values in the
        // row. Without a usable limit the cell shows the level name alone.
        if (GetCellAlarmLimit(cell, id, limit, unit) && limit != DBL_MAX)
            text += QStringLiteral("  (") + FormatReportValue(limit, g_UserGlobalSettings.ValPrec) +
                    QLatin1Char(' ') + EscapeHtmlText(UnitToText(unit)) + QLatin1Char(')');
        return HtmlCellColor(text, id != 0 ? SeverityCellColour(db, id) : SeverityStartColour());
    }
};

// Expects a non-null cell, which CollectAlarmCells ensures. A cell without the report interface
// yields an empty value list.
AlarmCell ReadAlarmCell(CDataCell* cell) {
    AlarmCell a;
    a.cell = cell;
    a.db = cell->GetDb();
    GetReportDisplayUnit(cell, a.unit, a.factor, a.offset);
    if (auto* source = dynamic_cast<IReportStaticDataIf*>(cell)) {
        k220::PhysicalUnit fixed{};
        // A unit supplied by the cell itself replaces the display unit's text, while factor and
        // offset stay as they were read.
        if (source->GetReportUnit(fixed))
            a.unit = fixed;
        // A failed read may have left some values behind; clearing them makes failure look the
        // same as having no values.
        if (!source->GetReportValues(a.values))
            a.values.clear();
    }
    return a;
}

// The result is plain text and callers must escape it. With reduced paths it reads "point ->
// cell", or just the cell name when there is no point; otherwise it is the parent's path relative
// to the machine, a backslash and the cell name. A cell directly under the machine needs no path.
QString CellLabel(CDataCell* cell, CBranch* machine, CBranch* point) {
    if (g_UserGlobalSettings.ReportReducePath)
        return point ? point->GetName() + QStringLiteral(" -> ") + cell->GetName() : cell->GetName();
    I_TreeItem* parent = cell->GetParent();
    if (!parent || parent == machine)
        return cell->GetName();
    return parent->AsDbItem()->GetRelativePath(machine) + QLatin1Char('\\') + cell->GetName();
}

QString MachineLabel(CBranch* machine) {
    return g_UserGlobalSettings.ReportReducePath ? machine->GetName() : GetTreeItemPath(machine, true);
}

// Compares the last two stored values, before factor and offset are applied. With fewer than two
// there is nothing to compare, and a previous value of 0 has no relative change, so "0%" is
// written without calling the formatter.
QString PercentCell(const std::vector<MeasValue>& values) {
    if (values.size() < 2)
        return HtmlCell(kNoValue);
    const double previous = values[values.size() - 2].value1;
    if (previous == 0)
        return HtmlCell(QStringLiteral("0%"));
    return HtmlCell(FormatChangePercent(previous, values.back().value1));
}

// The spacer and the machine's bold label across the c columns.
QString MachineRows(CBranch* machine, int c) {
    return HtmlRow(HtmlCellAttr(QStringLiteral("colspan=\"%1\"").arg(c), QString()), QString()) +
           HtmlRow(HtmlCellAttr(QStringLiteral("colspan=\"%1\" class=\"hRow\"").arg(c),
                                HtmlBold(EscapeHtmlText(MachineLabel(machine)))),
                   QString());
}

} // namespace

// Fills groups afresh and returns true when at least one cell qualified. Groups keep the order in
// which their points first appear, and cells keep the order of CollectCells. Cells without a
// measuring point share one group whose point is null.
bool CAlarmReport::CollectAlarmCells(CBranch* machine, std::vector<AlarmGroup>& groups) {
    groups.clear();
    if (!machine)
        return false;
    std::vector<CDataCell*> cells;
    machine->CollectCells(cells);
    for (CDataCell* cell : cells) {
        // Levels 0 and 1 do not count as alarms here. The interface test keeps out cells whose
        // values the report could not read.
        if (!cell || cell->GetSeverityId() <= 1 || !dynamic_cast<IReportStaticDataIf*>(cell))
            continue;
        CBranch* point = cell->GetMeasPoint();
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [point](const AlarmGroup& g) { return g.point == point; });
        if (group == groups.end())
            groups.push_back(AlarmGroup{point, {cell}});
        else
            group->cells.push_back(cell);
    }
    return !groups.empty();
}

// Finds the limit that belongs to severityId and converts it to unit. The value is written only on
// success, so a caller's variable is untouched when false is returned.
bool GetCellAlarmLimit(CDataCell* cell, int32_t severityId, double& value, const k220::PhysicalUnit& unit) {
    if (!cell || !dynamic_cast<IReportStaticDataIf*>(cell) || !cell->GetDb())
        return false;
    // The clone is owned here and must live to the end of the function, because pack refers into
    // it.
    const std::unique_ptr<LimPackVect> packs = cell->CloneLimitPacks();
    // Only a single pack gives an unambiguous limit; with none or several the function gives up.
    if (!packs || packs->limVect.GetCount() != 1 || !packs->limVect[0])
        return false;
    const LimitsPack& pack = *packs->limVect[0];
    if (!AreLimitSeveritiesAscending(&pack, cell))
        return false;
    I_Db* db = cell->GetDb();
    std::vector<int32_t> ids;
    std::vector<double> limits;
    k220::PhysicalUnit limitUnit = pack.unit;
    if (pack.type == LIMIT_PACK_MACHINE_GROUP) {
        // The pack holds no limits: the cell is judged by the zones of the machine's group and
        // foundation, in the cell's unit.
        LimitThresholdSet zones;
        if (!cell->GetMachineGroupLimits(zones))
            return false;
        ids = std::move(zones.levelIds);
        limits = std::move(zones.thresholds);
        limitUnit = cell->GetUnit();
    } else {
        ids = GetPackAlarmIds(pack);
        limits = GetPackLimits(pack);
    }
    // The levels are the zones between the limits, so normally there is one more id than there are
    // limits.
    const int count = int(limits.size());
    const int last = int(ids.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        // The search goes on after a match that yields no limit, so a later entry with the same id
        // can still succeed.
        if (ids[size_t(i)] != severityId || i > count)
            continue;
        int index = i;
        // The outer zones touch one limit each. With ids A, B, C and limits 10, 20, level A gets
        // 10 and C gets 20. This test comes first, so a lone id uses index 0.
        if (i == 0) {
            index = 0;
        } else if (i == last) {
            index = i - 1;
        } else {
            // An inner zone lies between two limits and takes the one on its less severe side. In
            // the example, B gets 10 when A is less severe than C, and 20 when severity falls
            // along the list, as with a lower alarm limit.
            SeverityRec previous, next;
            if (!db->FindSeverityLevel(ids[size_t(i - 1)], previous) ||
                !db->FindSeverityLevel(ids[size_t(i + 1)], next))
                continue;
            index = previous.Severity < next.Severity ? i - 1 : i;
        }
        // A level past the limit values has no limit of its own.
        if (index < 0 || index >= count)
            continue;
        double limit = limits[size_t(index)];
        if (!ConvertUnitValue(limit, limitUnit, unit))
            continue;
        value = limit;
        return true;
    }
    return false;
}

// Returns true once a group of alarm cells has been handed to write, whether or not write added
// rows. The callers' lambdas append to the very string passed as text; with a different one the
// machine labels would lose their cells.
bool CAlarmReport::WriteMachines(QString& text, int columns, const CellWriter& write) {
    bool written = false;
    for (CBranch* machine : m_Machines) {
        std::vector<AlarmGroup> groups;
        // CollectAlarmCells also returns false when nothing qualifies, so a machine label never
        // appears without alarm cells behind it.
        if (!machine || machine->GetSeverityId() == 0 || !CollectAlarmCells(machine, groups))
            continue;
        text += MachineRows(machine, columns);
        for (const AlarmGroup& group : groups) {
            written = true;
            for (CDataCell* cell : group.cells)
                write(cell, machine, group.point);
        }
    }
    return written;
}

QString CAlarmReport::FormatHeading() {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    I_Db* db = GetDatabase();
    QString text = HtmlHeading(1, t.Report_Alarm);
    text += HtmlParagraph(g_strCommon.Database + QStringLiteral(": ") +
                          EscapeHtmlText(db ? db->GetName() : QString()));
    text += HtmlParagraph(t.ReportDate + QStringLiteral(": ") + FormatFileTimeDate(GetLocalFileTime()));
    text += QStringLiteral("<br />");
    return text;
}

// Layout 1 writes one row per cell with the last n values side by side; layout 2 writes one row
// per value. Any other layout returns false and leaves html as it was. The codes in columns choose
// the optional columns, while the value columns are always present.
bool CAlarmReport::GenerateAlarmTable(QString& html, std::vector<int32_t> columns, int n, int layout) {
    if (layout == 2)
        return GenerateAlarmTableLayoutTwo(html, std::move(columns), n);
    if (layout != 1)
        return false;
    n = std::max(n, 1);
    const strHTML_Protocol& t = g_strHTML_Protocol;
    QString text = FormatHeading();
    if (!m_Selection.empty()) {
        QString legend;
        // The severity list is loaded only when the alarm column is shown, the one place this
        // layout uses it.
        if (Has(columns, 7) && LoadSeverityList(m_Severities, GetDatabase()) &&
            FormatSeverityLegend(m_Severities, legend))
            text += QLatin1Char('\n') + legend;
        text += QStringLiteral("<br />");
    }
    text += QStringLiteral("\n<table width = \"99%\">");
    QString header;
    // Starts at n for the value columns, and add raises it for each optional column shown, giving
    // the span for the machine rows.
    int c = n;
    auto add = [&](int32_t code, const QString& title) {
        if (Has(columns, code)) {
            header += HtmlHeaderCell(title);
            ++c;
        }
    };
    // The order of these headers must match the order in which the row lambda below appends its
    // cells.
    add(0, t.Alarm_DataCellName);
    add(1, t.Alarm_DataCellType);
    if (n == 1) {
        header += HtmlHeaderCell(t.Basic_Value);
    } else if (n == 2) {
        header += HtmlHeaderCell(t.Alarm_PrevValue) + HtmlHeaderCell(t.Alarm_LastValue);
    } else {
        // For n = 4 the subscripts run -3, -2, -1, followed by the header for the last value.
        for (int k = -(n - 1); k <= -1; ++k)
            header += HtmlHeaderCell(t.Basic_Value + QStringLiteral(" <sub>%1</sub>").arg(k));
        header += HtmlHeaderCell(t.Basic_Value + QStringLiteral(" <sub>") + g_strCommon.Last +
                                 QStringLiteral("</sub>"));
    }
    add(6, t.Alarm_Unit);
    add(5, t.Alarm_PctLastPrev);
    add(2, t.Alarm_LastValTime);
    add(7, t.Basic_Alarm);
    add(8, g_strNotes.NotesColNote);
    text += HtmlRow(header, QString());
    const bool written = WriteMachines(text, c, [&](CDataCell* cell, CBranch* machine, CBranch* point) {
        const AlarmCell a = ReadAlarmCell(cell);
        const int count = int(a.values.size());
        QString cells;
        if (Has(columns, 0))
            cells += HtmlCell(EscapeHtmlText(CellLabel(cell, machine, point)));
        if (Has(columns, 1)) {
            QString caption;
            cell->GetCaption(caption);
            cells += HtmlCell(EscapeHtmlText(caption));
        }
        // Counts from the end, so the latest value stays in the rightmost value column. With n = 3
        // and two values, pos runs -1, 0, 1: one placeholder, then both values.
        for (int pos = count - n; pos < count; ++pos)
            cells += pos < 0 ? HtmlCell(kNoValue) : a.ValueCell(a.values[size_t(pos)]);
        if (Has(columns, 6))
            cells += HtmlCell(EscapeHtmlText(UnitToText(a.unit)));
        if (Has(columns, 5))
            cells += PercentCell(a.values);
        if (Has(columns, 2))
            cells += HtmlNoWrapCell(count ? FormatFileTime(GetRecordTime(a.values.back())) : kNoValue);
        if (Has(columns, 7))
            cells += count ? a.OverAlarmCell(m_Severities) : HtmlCell(kNoValue);
        if (Has(columns, 8))
            cells += NoteCell();
        text += QStringLiteral("\n<tr>") + cells + QStringLiteral("</tr>");
    });
    text += QStringLiteral("\n</table>");
    html = text;
    return written;
}

// Here the headers and the span are counted together, the value column included, since there is
// just one. The columns vector is a private copy, so erasing from it does not affect the caller.
bool CAlarmReport::GenerateAlarmTableLayoutTwo(QString& html, std::vector<int32_t> columns, int n) {
    // No value row has a change cell, so no code 5 may give a header.
    std::erase(columns, 5);
    n = std::max(n, 1);
    const strHTML_Protocol& t = g_strHTML_Protocol;
    QString text = FormatHeading();
    if (!m_Selection.empty()) {
        I_DB_TreeItem* first = m_Selection.front() ? m_Selection.front()->AsDbItem() : nullptr;
        QString legend;
        // Unlike layout 1, the database comes from the first selected item, and the list is loaded
        // even if the alarm column is hidden; only the legend depends on that column.
        if (LoadSeverityList(m_Severities, first ? first->GetDb() : nullptr) && Has(columns, 7) &&
            FormatSeverityLegend(m_Severities, legend))
            text += QLatin1Char('\n') + legend;
        text += QStringLiteral("<br />");
    }
    text += QStringLiteral("\n<table width = \"99%\">");
    QString header;
    int c = 0;
    auto add = [&](bool shown, const QString& title) {
        if (shown) {
            header += HtmlHeaderCell(title);
            ++c;
        }
    };
    add(Has(columns, 0), t.Alarm_DataCellName);
    add(Has(columns, 1), t.Alarm_DataCellType);
    add(Has(columns, 2), t.Alarm_LastValTime);
    add(true, t.Basic_Value);
    add(Has(columns, 6), t.Alarm_Unit);
    add(Has(columns, 7), t.Basic_Alarm);
    add(Has(columns, 8), g_strNotes.NotesColNote);
    text += HtmlRow(header, QString());
    const bool written = WriteMachines(text, c, [&](CDataCell* cell, CBranch* machine, CBranch* point) {
        const AlarmCell a = ReadAlarmCell(cell);
        const size_t count = a.values.size();
        // A cell without values gets no row at all here, whereas layout 1 gives it a row of
        // placeholders.
        if (!count)
            return;
        // These cells are the same in every row of the cell, so they are built once, which also
        // avoids repeating the limit lookup. A hidden column leaves its string empty and adds
        // nothing to the row.
        QString label, caption, overAlarm;
        if (Has(columns, 0))
            label = HtmlCell(EscapeHtmlText(CellLabel(cell, machine, point)));
        if (Has(columns, 1)) {
            cell->GetCaption(caption);
            caption = HtmlCell(EscapeHtmlText(caption));
        }
        if (Has(columns, 7))
            overAlarm = a.OverAlarmCell(m_Severities);
        // Shows at most the last n values, oldest first: with 5 values and n = 3, i runs 2, 3, 4.
        // Taking the minimum first keeps the unsigned subtraction from wrapping.
        for (size_t i = count - std::min(count, size_t(n)); i < count; ++i) {
            const MeasValue& v = a.values[i];
            QString cells = label + caption;
            if (Has(columns, 2))
                cells += HtmlNoWrapCell(FormatFileTime(GetRecordTime(v)));
            cells += a.ValueCell(v);
            if (Has(columns, 6))
                cells += HtmlCell(EscapeHtmlText(UnitToText(a.unit)));
            cells += overAlarm;
            if (Has(columns, 8))
                cells += NoteCell();
            text += QStringLiteral("\n<tr>") + cells + QStringLiteral("</tr>");
        }
    });
    text += QStringLiteral("\n</table>");
    html = text;
    return written;
}
