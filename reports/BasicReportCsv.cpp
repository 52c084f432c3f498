/*
 * Exports the readings chosen by the interval report as semicolon-separated UTF-8 text, one line
 * per reading. ExportCsv first finds the deepest cell, which fixes the number of tree-level
 * columns, then writes the header and walks machines, points and cells. CollectValueRows selects
 * through SelectIntervalValues, like the page, and returns stored values; ExportCsv applies the
 * display factor and offset. A shared flag remembers a failed write, and the target is replaced
 * only by the final commit.
 */
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/StringUtils.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "reports/HTMLReport.h"
#include "reports/ReportData.h"
#include "settings/UserGlobalSettings.h"

#include <QSaveFile>
#include <QStringList>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The number of ancestors up to and including the root.
int TreeDepth(const I_TreeItem* item) {
    // A cell under root, machine and point has depth 3; a null item and the root itself both give
    // 0.
    int depth = 0;
    for (const I_TreeItem* parent = item ? item->GetParent() : nullptr; parent; parent = parent->GetParent())
        ++depth;
    return depth;
}

} // namespace

// Appends to rows without clearing them. Value and unit are those of the cell, not yet converted
// for display, and a reading without a main component keeps DBL_MAX.
bool CBasicReport::CollectValueRows(CDataCell* cell, std::vector<ValueRow>& rows) const {
    if (!cell || !cell->GetDb())
        return false;
    I_Db* db = cell->GetDb();
    std::vector<MeasValue> values;
    SelectIntervalValues(cell, values);
    for (const MeasValue& v : values) {
        ValueRow row;
        row.name = cell->GetName();
        double main = DBL_MAX;
        GetMeasValueComponent(v, 0, main);
        row.value = main;
        row.unit = cell->GetUnit();
        row.time = GetRecordTimeMs(v);
        SeverityRec level;
        // A reading whose severity is not found is still exported; its level fields keep their
        // initial state.
        if (db->FindSeverityLevel(v.severity, level)) {
            row.colour = level.Color;
            row.levelId = level.Id;
            row.levelName = level.Name;
        }
        rows.push_back(row);
    }
    return true;
}

bool CBasicReport::ExportCsv(const QString& path) {
    int depth = 0;
    for (const MachineGroup& machine : m_Groups)
        for (const PointGroup& point : machine.points)
            for (CDataCell* cell : point.cells)
                depth = std::max(depth, TreeDepth(cell));
    // Depth 0 means there are no cells, and depth 1 a cell directly under the root, which leaves
    // no tree level to write.
    if (depth < 2)
        return false;
    // Written beside the path and put in its place only when whole: a failed write keeps the
    // file the path held, and leaves none where there was none.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written = true;
    auto write = [&file, &written](const QByteArray& bytes) {
        // After the first failure nothing more is written, and a short write counts as a failure
        // too.
        written = written && file.write(bytes) == bytes.size();
    };
    const QString separator = QStringLiteral(";");
    const QString lineEnd = QStringLiteral(";\r\n");
    const strCommon& t = g_strCommon;
    QStringList header;
    // The root gets no column and the cell has its own, so depth 3 gives levels 1 and 2.
    for (int k = 1; k < depth; ++k)
        header << t.TreeLevel + QLatin1Char(' ') + FormatIntGrouped(k);
    header << t.Measurement << t.Reading << t.Unit << t.Date << t.Time << t.Alarm;
    write(QByteArray(kUtf8Bom));
    write(WideToUtf8A(header.join(separator) + lineEnd));
    for (const MachineGroup& machine : m_Groups) {
        for (const PointGroup& point : machine.points) {
            QStringList path;
            if (point.point && point.point->GetParent())
                CollectGroupNames(point.point, &path);
            if (path.size() > depth - 1)
                continue;
            // Blanks fill up shorter paths so that the measurement columns line up: at depth 5 a
            // path of two names gets two empty fields.
            while (path.size() < depth - 1)
                path << QString();
            for (CDataCell* cell : point.cells) {
                if (!dynamic_cast<CDataCellStatic*>(cell))
                    continue;
                std::vector<ValueRow> rows;
                CollectValueRows(cell, rows);
                // In the unit of the report page, so the file and the page read alike.
                k220::PhysicalUnit unit{};
                double factor = 1;
                double offset = 0;
                GetReportDisplayUnit(cell, unit, factor, offset);
                k220::PhysicalUnit fixed{};
                if (auto* source = dynamic_cast<IReportStaticDataIf*>(cell);
                    source && source->GetReportUnit(fixed))
                    unit = fixed;
                for (const ValueRow& row : rows) {
                    // The marker for a missing value passes unscaled, as on the page, so that the
                    // formatter still receives DBL_MAX.
                    const double shown = row.value == DBL_MAX ? row.value : row.value * factor + offset;
                    QStringList fields = path;
                    fields << row.name << FormatReportFileValue(shown, g_UserGlobalSettings.ValPrec)
                           << UnitToText(unit) << FormatMsDate(row.time) << FormatMsTimeOfDay(row.time, false)
                           << row.levelName;
                    write(WideToUtf8A(fields.join(separator) + lineEnd));
                }
            }
        }
    }
    // A cut file is no report: the caller then says that nothing was found.
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
