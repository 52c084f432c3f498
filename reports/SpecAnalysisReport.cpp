/*
 * Writes one table per machine, with a row for each spectrum cell and a column for each column of
 * the setup. Generate counts the cells and passes RunBandTables to Run, which leads to
 * GenerateBandTables on the worker. That method loads the last record of each cell, lets
 * ColumnText compute the values and gathers the HTML in m_Text. Generate takes m_Text over only
 * when Run returns true.
 */
#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/I_Db.h"
#include "model/alarms/EvalAlarmsSpectrum.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/WindowBandwidth.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// The codes are the ones ColumnText scales by, so a new one has to be added in both places.
QString DetectionHeader(int32_t detection) {
    const auto& t = g_strHTML_Protocol;
    switch (detection) {
    case 0:
        return t.SB_DT_RMS;
    case 1:
        return t.SB_DT_0P;
    case 2:
        return t.SB_DT_PP;
    default:
        return QStringLiteral("?");
    }
}

// The item's name, and below it the cell's path when the item has several spectra.
QString RowName(const CSpecAnalysisReport::PointCells& item, CDataCell* cell) {
    const QString name = item.point->GetName();
    if (item.cells.size() == 1)
        return name;
    QStringList parts;
    // Climbs from the cell's parent to the point and puts each name in front: cell S in folder F
    // under point P gives P\F\S.
    for (I_TreeItem* at = cell->GetParent(); at && at != item.point; at = at->GetParent())
        parts.prepend(at->GetName());
    parts.prepend(name);
    parts << cell->GetName();
    return parts.join(QLatin1Char('\\'));
}

struct LastRecord {
    BandRecordInfo info;
    std::vector<DynSample> lines;
};

// Returns nothing when the cell is not dynamic, has no records or its record does not load.
std::optional<LastRecord> LoadLastRecord(CDataCell* cell) {
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
    if (!dynamic)
        return std::nullopt;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!dynamic->GetRecordIndex(entries, count, nullptr, 0, 100) || count == 0)
        return std::nullopt;
    // The last index entry is taken as the latest record.
    const int32_t id = entries[count - 1].Id;
    DynRecordHeader header;
    LastRecord record;
    if (!dynamic->LoadDynRecord(id, header, record.lines))
        return std::nullopt;
    record.info = MakeBandRecordInfo(id, header);
    // ColumnText divides by df and needs at least one line. The negated comparison also turns away
    // a NaN.
    if (record.lines.empty() || !(record.info.df > 0))
        return std::nullopt;
    return record;
}

// Both ends are included. With first above last the loop does not run and the sum is 0.
double SumOfSquares(const std::vector<DynSample>& lines, int first, int last) {
    double sum = 0;
    for (int i = first; i <= last; ++i)
        sum += double(lines[size_t(i)].value) * double(lines[size_t(i)].value);
    return sum;
}

// Turns the column's position into Hz, sums the squared lines there and converts the root to the
// display unit. Where no value can be given, the returned text says why and goes into the table
// cell instead.
QString ColumnText(CDataCell* cell, const LastRecord& record, const SpecAnalysisColumn& column) {
    double value = column.value;
    double from = column.bandFrom;
    double to = column.bandTo;
    if (column.unitCode == 0) {
        const double speed = record.info.speedHz;
        if (!std::isfinite(speed) || speed <= 0 || speed == DBL_MAX)
            return g_strHTML_Protocol.SB_NoSpeed;
        // Orders are multiples of the running speed: order 2 at 25 Hz is looked up at 50 Hz.
        value *= speed;
        from *= speed;
        to *= speed;
    } else if (column.unitCode == 2 || column.unitCode == 4) {
        // Codes 2 and 4 are per minute, so 1500 becomes 25 Hz. Codes 1 and 3 are used unchanged.
        value /= 60;
        from /= 60;
        to /= 60;
    }
    const double f0 = record.info.firstLineHz;
    const double df = record.info.df;
    const int count = static_cast<int>(record.lines.size());
    double sum = 0;
    if (column.kind == 1) {
        const int first = std::max(0, RoundToInt((from - f0) / df));
        const int last = std::min(count - 1, RoundToInt((to - f0) / df));
        sum = SumOfSquares(record.lines, first, last);
    } else if (column.kind == 0) {
        const int line = RoundToInt((value - f0) / df);
        if (line < 0 || line >= count)
            return QStringLiteral("-");
        sum = SumOfSquares(record.lines, std::max(0, line - 1), std::min(count - 1, line + 1));
    } else {
        return QStringLiteral("ValMode ?(%1)").arg(column.kind);
    }
    // The spreading also raises the sum of squares, which the division by the noise bandwidth
    // makes up for. A sum of 6 with bandwidth 1.5 gives 2. The factors below, the root of 2 and
    // twice that, hold for a sine and make it 2.83 or 5.66.
    double result = std::sqrt(sum / GetWindowNoiseBandwidth(record.info.windowType));
    if (column.detection == 1)
        result *= 1.4142135623730951;
    else if (column.detection == 2)
        result *= 2.8284271247461903;
    k220::PhysicalUnit display = cell->GetViewUnit(true);
    // A display unit that converts to metres per second is replaced by the cell's own unit.
    if (CanConvertUnits(display, k220::UnitMPerS))
        display = cell->GetUnit();
    double factor = 1;
    if (!GetUnitConversionFactor(cell->GetUnit(), display, factor))
        return QStringLiteral("err cell unit?");
    return FormatReportValue(result * factor, 0) + QLatin1Char(' ') + EscapeHtmlText(UnitToText(display));
}

void RunBandTables(ProgressJob* job) {
    // Relies on arg being the this pointer that Generate hands to Run.
    static_cast<CSpecAnalysisReport*>(job->arg)->GenerateBandTables();
}

} // namespace

// Cancelling returns at once and leaves the tables finished so far in m_Text, which Generate then
// does not use.
void CSpecAnalysisReport::GenerateBandTables() {
    m_Text.clear();
    const auto& t = g_strHTML_Protocol;
    // The first pass finds the total for the progress display and the database whose tree is to be
    // locked.
    int64_t total = 0;
    I_Db* db = nullptr;
    for (const MachinePoints& machine : m_Machines)
        for (const PointCells& point : machine.points) {
            total += static_cast<int64_t>(point.cells.size());
            if (!db && !point.cells.empty())
                db = point.cells.front()->GetDb();
        }
    // The worker is not the tree's owning thread.
    std::unique_lock<std::recursive_mutex> lock;
    // Kept until the method returns, on cancelling too. The database is that of the first cell
    // found.
    if (db)
        lock = db->LockTree();
    QString header = HtmlHeaderCell(t.SB_Name);
    for (const SpecAnalysisColumn& column : m_Setup.columns)
        header += HtmlHeaderCell(EscapeHtmlText(column.name) + QLatin1Char(' ') +
                                 DetectionHeader(column.detection));
    // Built once and used again for the table of each machine.
    header = HtmlRow(header, QString());
    int64_t done = 0;
    for (const MachinePoints& machine : m_Machines) {
        QString rows;
        for (const PointCells& point : machine.points)
            for (CDataCell* cell : point.cells) {
                if (IsCancelled())
                    return;
                QString cells = HtmlCell(EscapeHtmlText(RowName(point, cell)));
                const std::optional<LastRecord> record = LoadLastRecord(cell);
                if (!record)
                    cells += HtmlCell(QStringLiteral("err reading spec"));
                else
                    for (const SpecAnalysisColumn& column : m_Setup.columns)
                        cells += HtmlCell(ColumnText(cell, *record, column));
                rows += HtmlRow(cells, QString());
                // Unreadable spectra count as well, so done reaches total.
                SetProgressStep(++done, total);
            }
        const QString title =
            machine.machine ? EscapeHtmlText(GetTreeItemPath(machine.machine, true)) : t.SB_NoMachine;
        m_Text += HtmlParagraph(HtmlHeading(1, title));
        m_Text += HtmlElement(QStringLiteral("table"), QString(), header + rows);
    }
}

// Appends to html and returns true in every case; missing cells or a cancelled run show only in
// the text.
bool CSpecAnalysisReport::Generate(QString& html) {
    const auto& t = g_strHTML_Protocol;
    html += HtmlHeading(1, GetName());
    size_t count = 0;
    for (const MachinePoints& machine : m_Machines)
        for (const PointCells& point : machine.points)
            count += point.cells.size();
    if (count == 0) {
        html += HtmlBold(t.SB_NoDataCellsWereFound);
        return true;
    }
    // A run that cannot start (this report's window is up already) or is cancelled leaves
    // no partial tables.
    if (Run(&RunBandTables, this, t.SB_GeneratingReport, nullptr, true))
        html += m_Text;
    else
        html += HtmlBold(t.SB_GeneratingReport_Canceled);
    return true;
}
