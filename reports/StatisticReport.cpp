/*
 * Computes statistics over the values of selected cells and writes them as an HTML table grouped
 * by machine and measuring point. SetItems gathers the cells and hands them to AddCell, which
 * filters them and files them in m_Groups as machine, point and row. Generate calls
 * ComputeStatistics to fill in the rows and then prints them group by group. AddCell already tests
 * the cells against m_Start and m_End, so the interval has to be set before SetItems. The figures
 * are converted to the display unit only when they are printed.
 */
#include "reports/HTMLReport.h"

#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "reports/HtmlWriters.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cmath>

// Takes cells selected directly as well as those collected from a selected branch. Repeated calls
// add up, because m_Groups is not cleared here.
void CStatisticReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    for (I_TreeItem* item : selection) {
        I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
        if (!db)
            continue;
        std::vector<CDataCell*> cells;
        if (db->GetItemKind() == TREE_ITEM_DATA_CELL) {
            if (auto* cell = dynamic_cast<CDataCell*>(db))
                cells.push_back(cell);
        } else if (db->GetItemKind() == TREE_ITEM_BRANCH) {
            db->CollectCells(cells);
        }
        // A cell with an AuxIntC of 0 is left out even when it was selected directly, so these
        // marks must be set before the call.
        for (CDataCell* cell : cells)
            if (cell->GetAuxIntC() != 0)
                AddCell(cell);
    }
}

// Creates the machine and point groups when they are first met, so the report keeps the order in
// which the cells arrive. A cell of another type, without data in the interval, or without a
// machine or measuring point is left out silently.
void CStatisticReport::AddCell(CDataCell* cell) {
    if (!dynamic_cast<CDataCellWideband*>(cell) && !dynamic_cast<CDataCellEnvWideband*>(cell) &&
        !dynamic_cast<CDataCellManual*>(cell) && !dynamic_cast<CDataCellIRTemp*>(cell))
        return;
    if (IsAllValues() ? !cell->HasData() : !cell->HasDataInRangeMs(m_Start, m_End, true))
        return;
    CBranch* machine = cell->GetMachine();
    CBranch* point = cell->GetMeasPoint();
    if (!machine || !point)
        return;
    auto m = std::find_if(m_Groups.begin(), m_Groups.end(),
                          [&](const MachineGroup& g) { return g.machine == machine; });
    // An insertion can move the vector's elements and invalidate its iterators, so m is taken from
    // the result of insert, which points to the new group.
    if (m == m_Groups.end())
        m = m_Groups.insert(m_Groups.end(), MachineGroup{machine, {}});
    auto p = std::find_if(m->points.begin(), m->points.end(),
                          [&](const PointGroup& g) { return g.point == point; });
    if (p == m->points.end())
        p = m->points.insert(m->points.end(), PointGroup{point, {}});
    // A cell selected both by itself and through its branch gets one row.
    if (std::none_of(p->rows.begin(), p->rows.end(), [&](const Row& r) { return r.cell == cell; })) {
        Row row;
        row.cell = cell;
        p->rows.push_back(row);
    }
}

// A row whose cell gives no values is passed over but not removed, and Generate still prints it.
void CStatisticReport::ComputeStatistics() {
    for (MachineGroup& machine : m_Groups) {
        for (PointGroup& point : machine.points) {
            for (Row& row : point.rows) {
                auto* source = dynamic_cast<IReportStaticDataIf*>(row.cell);
                std::vector<MeasValue> values;
                if (!source || !source->GetReportValues(values))
                    continue;
                if (!IsAllValues()) {
                    if (values.empty())
                        continue;
                    // Written as the negation of lying inside, so that a time that is not a number
                    // is removed too. Both limits belong to the interval.
                    std::erase_if(values, [this](const MeasValue& v) {
                        const double t = GetRecordTimeMs(v);
                        return !(m_Start <= t && t <= m_End);
                    });
                }
                // When the interval leaves no values, the count becomes 0 and the other figures of
                // the row are not touched.
                row.count = int32_t(values.size());
                if (row.count >= 1) {
                    row.unit = row.cell->GetUnit();
                    ComputeRowStatistics(values, row);
                }
            }
        }
    }
}

bool CStatisticReport::ComputeRowStatistics(const std::vector<MeasValue>& values, Row& row) {
    const size_t n = values.size();
    row.count = int32_t(n);
    SetStatMinMaxLevels(values, &row);
    if (n == 0)
        return false;
    // Seeded with the first value, since a start at 0 would be a false minimum for positive values
    // and a false maximum for negative ones.
    double minimum = values[0].value1, maximum = values[0].value1, sum = 0;
    for (const MeasValue& v : values) {
        minimum = std::min(minimum, v.value1);
        maximum = std::max(maximum, v.value1);
        sum += v.value1;
    }
    row.minimum = minimum;
    row.maximum = maximum;
    row.sum = sum;
    row.mean = sum / double(n);
    double squares = 0;
    for (const MeasValue& v : values)
        squares += (v.value1 - row.mean) * (v.value1 - row.mean);
    // The divisor is n and not n - 1, so a single value gives a variance of 0 and no division by
    // zero.
    row.variance = squares / double(n);
    row.stdDev = std::sqrt(row.variance);
    // A mean of 0 leaves the relative variation unknown rather than infinite.
    row.relVariation = row.mean != 0 ? row.stdDev / row.mean * 100.0 : DBL_MAX;
    const bool weighted = ComputeWeightedMean(values, row);
    // The median needs the values by size but the weighted mean needs them in their given order,
    // so a copy is sorted.
    std::vector<double> sorted;
    sorted.reserve(n);
    for (const MeasValue& v : values)
        sorted.push_back(v.value1);
    std::sort(sorted.begin(), sorted.end());
    // For an even count the two middle values are averaged: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
    row.median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    return weighted;
}

// Weights each value by half the time to the one before plus half the time to the one after.
// Values 2, 4 and 6 at 0, 10 and 40 ms get the weights 5, 20 and 15, so the result is 180 / 40 =
// 4.5, where the plain mean is 4. Neighbours in the list are taken as neighbours in time, so the
// values should come in time order.
bool CStatisticReport::ComputeWeightedMean(const std::vector<MeasValue>& values, Row& row) {
    const size_t n = values.size();
    if (n == 0)
        return false;
    // A single value has no gap to weigh. Its relative deviation is 0 even if the value is 0,
    // where the general case below gives DBL_MAX.
    if (n == 1) {
        row.weightedMean = values[0].value1;
        row.meanAbsDev = 0;
        row.relMeanAbsDev = 0;
        return true;
    }
    double weighted = 0, weights = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = GetRecordTimeMs(values[i]);
        double w = 0;
        // The absolute gap keeps the weights from going negative when the list runs from newest to
        // oldest.
        if (i >= 1)
            w += std::fabs(t - GetRecordTimeMs(values[i - 1])) / 2.0;
        if (i + 1 < n)
            w += std::fabs(GetRecordTimeMs(values[i + 1]) - t) / 2.0;
        weighted += values[i].value1 * w;
        weights += w;
    }
    double mean = 0;
    if (weights > 0) {
        mean = weighted / weights;
    } else {
        // All at one time: no weights, so the plain mean.
        for (const MeasValue& v : values)
            mean += v.value1;
        mean /= double(n);
    }
    row.weightedMean = mean;
    // Deviations are taken from the weighted mean but averaged without weights. In the example
    // above, 2.5 + 0.5 + 1.5 = 4.5 divided by 3 gives 1.5, which is 33.3 percent of 4.5.
    double deviation = 0;
    for (const MeasValue& v : values)
        deviation += std::fabs(v.value1 - mean);
    row.meanAbsDev = deviation / double(n);
    row.relMeanAbsDev = mean != 0 ? row.meanAbsDev / mean * 100.0 : DBL_MAX;
    return true;
}

namespace {

// A value of the cell in its display unit, with the unit's text.
QString StatValueText(double value, double factor, double offset, const k220::PhysicalUnit& unit) {
    // DBL_MAX marks an unknown value and must pass unchanged: a factor above 1 would turn it into
    // infinity, a smaller one into an ordinary huge number.
    const double shown = value == DBL_MAX ? value : value * factor + offset;
    return FormatReportValue(shown, g_UserGlobalSettings.ValPrec) + QLatin1Char(' ') +
           EscapeHtmlText(UnitToText(unit));
}

// Colours the cell when the level has an Id above 0; Generate uses this for the minimum and the
// maximum.
QString StatCell(const QString& text, const SeverityRec& level) {
    return (level.Id > 0 ? HtmlCellColor(text, COLORREF(level.Color)) : HtmlCell(text)) + QLatin1Char('\n');
}

} // namespace

// Replaces html. Without groups it returns false, and html then holds the heading paragraphs but
// no table.
bool CStatisticReport::Generate(QString& html) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    const strCommon& c = g_strCommon;
    html = HtmlHeading(1, t.Stat_Statistics) + QLatin1Char('\n');
    I_TreeItem* first = m_Groups.empty() ? nullptr : m_Groups.front().machine;
    I_Db* db = first && first->AsDbItem() ? first->AsDbItem()->GetDb() : nullptr;
    html += HtmlParagraph(c.Database + QStringLiteral(": ") + EscapeHtmlText(db ? db->GetName() : QString()));
    html += HtmlParagraph(t.ReportDate + QStringLiteral(": ") + FormatFileTimeDate(GetLocalFileTime()));
    html += FormatIntervalParagraph(m_Start, m_End);
    ComputeStatistics();
    if (m_Groups.empty())
        return false;
    html += QStringLiteral("<br />\n<table width=\"99%\">\n<tr>\n");
    // The eight titles match the eight cells of each row and the colspan of the machine rows, so a
    // new column has to be added in all of these places.
    for (const QString& title :
         {c.Name, t.Stat_Avg, t.Stat_Median, t.Stat_WAvg, t.Stat_RelVarAvg, c.Min, c.Max, c.Count})
        html += HtmlHeaderCell(title);
    html += QStringLiteral("</tr>\n");
    const bool reduce = g_UserGlobalSettings.ReportReducePath != 0;
    for (const MachineGroup& machine : m_Groups) {
        html += QStringLiteral("<tr><td colspan=\"8\"></td></tr>\n");
        const QString label =
            machine.machine ? (reduce ? machine.machine->GetName() : GetTreeItemPath(machine.machine, true))
                            : QString();
        html += QStringLiteral("<tr><td colspan=\"8\"><b>") + EscapeHtmlText(label) +
                QStringLiteral("</b></td></tr>\n");
        for (const PointGroup& point : machine.points) {
            for (const Row& row : point.rows) {
                if (!row.cell)
                    continue;
                k220::PhysicalUnit unit{};
                double factor = 1, offset = 0;
                // Unit, factor and offset are fetched per cell, so rows of one point may show
                // different units.
                GetReportDisplayUnit(row.cell, unit, factor, offset);
                // The short form joins point and cell name with a backslash; the long form is the
                // path below the machine, which already has its own row above.
                const QString name = reduce ? (point.point ? point.point->GetName() : QString()) +
                                                  QLatin1Char('\\') + row.cell->GetName()
                                            : row.cell->GetRelativePath(machine.machine);
                html += QStringLiteral("<tr>\n");
                html += HtmlCell(EscapeHtmlText(name)) + QLatin1Char('\n');
                for (double value : {row.mean, row.median, row.weightedMean})
                    html += HtmlCell(StatValueText(value, factor, offset, unit)) + QLatin1Char('\n');
                html += HtmlCell(FormatReportValue(row.relVariation, g_UserGlobalSettings.ValPrec) +
                                 QStringLiteral(" %")) +
                        QLatin1Char('\n');
                html += StatCell(StatValueText(row.minimum, factor, offset, unit), row.minSeverity);
                html += StatCell(StatValueText(row.maximum, factor, offset, unit), row.maxSeverity);
                html += HtmlCell(FormatIntGrouped(row.count)) + QLatin1Char('\n');
                html += QStringLiteral("</tr>\n");
            }
        }
    }
    html += QStringLiteral("</table>\n");
    return true;
}
