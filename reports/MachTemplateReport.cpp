/*
 * Builds one HTML section per machine that has a readable report template: heading, customer,
 * picture, a table of points against measurements, and a footer with company and signature.
 * Generate first has CollectColumns settle one column list for all machines, then walks the
 * machines and their points and looks up each column's cell by name. ValueCell turns the result
 * into a table cell, and a column the point lacks is greyed, so the columns stay aligned.
 */
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/MachineReport.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeWalk.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"
#include "settings/UserGlobalSettings.h"

#include <QImage>

#include <algorithm>

namespace {

// One table column. The key is the raw cell name that rows are looked up by; the header is
// finished HTML, already escaped, and must not be escaped again.
struct Column {
    QString key;
    QString header;
};

bool IsColumnCell(const CDataCell* cell) {
    const int32_t type = cell->GetDataType();
    return type == 1 || type == 2 || type == 24;
}

// Every overall and temperature name of the machines, the standard measurements first.
std::vector<Column> CollectColumns(const std::vector<CBranch*>& machines) {
    std::vector<Column> met;
    for (CBranch* machine : machines) {
        std::vector<CBranch*> points;
        CollectPointsBelow(machine, points);
        for (CBranch* point : points) {
            std::vector<CDataCell*> cells;
            point->CollectCells(cells);
            for (CDataCell* cell : cells) {
                // The first cell met with a name supplies the column and its unit caption; later
                // cells of that name add nothing.
                if (!cell || !IsColumnCell(cell) ||
                    std::any_of(met.begin(), met.end(),
                                [cell](const Column& c) { return c.key == cell->GetName(); }))
                    continue;
                met.push_back(
                    {cell->GetName(), HtmlHeaderCell(EscapeHtmlText(cell->GetName()) + QStringLiteral(" [") +
                                                     EscapeHtmlText(UnitToText(GetCellDisplayUnit(cell))) +
                                                     QLatin1Char(']'))});
            }
        }
    }
    const strDb& d = g_strDb;
    std::vector<Column> ordered;
    // Known names are moved over in this fixed order and erased from the met list, so the closing
    // insert cannot add them twice. Cells met as X, Subtype_TEMPER, Subtype_ISO_RMS come out as
    // Subtype_ISO_RMS, Subtype_TEMPER, X.
    for (const QString& name : {d.Subtype_ISO_RMS, d.Subtype_ISO_0P, d.Subtype_BEARING_RMS,
                                d.Subtype_BEARING_0P, d.Subtype_DEMOD_RMS, d.Subtype_DEMOD_0P,
                                d.Subtype_DISP_RMS, d.Subtype_DISP_0P, d.Subtype_DISP_PP, d.Subtype_TEMPER}) {
        auto found = std::find_if(met.begin(), met.end(), [&name](const Column& c) { return c.key == name; });
        if (found != met.end()) {
            ordered.push_back(*found);
            met.erase(found);
        }
    }
    ordered.insert(ordered.end(), met.begin(), met.end());
    return ordered;
}

// Three outcomes: grey for a missing cell or one that offers no report values, "-" for a cell
// without a reading, otherwise the number in the display unit.
QString ValueCell(CDataCell* cell) {
    const QString grey =
        HtmlCellAttr(QStringLiteral("align=\"right\" bgcolor=\"lightgray\""), QStringLiteral("&nbsp"));
    auto* source = dynamic_cast<IReportStaticDataIf*>(cell);
    if (!cell || !source)
        return grey;
    std::vector<MeasValue> values;
    if (!source->GetReportValues(values) || values.empty())
        return HtmlCellAttr(QStringLiteral("align=right"), QStringLiteral("-"));
    // DBL_MAX marks a component that was not filled in. It must skip the conversion, because
    // FormatReportValue recognises only the exact DBL_MAX and prints "---" for it.
    double value = DBL_MAX;
    GetMeasValueComponent(values.front(), 0, value);
    if (value != DBL_MAX)
        ConvertUnitValue(value, cell->GetUnit(), GetCellDisplayUnit(cell));
    return HtmlCellAttr(QStringLiteral("align=right"),
                        FormatReportValue(value, g_UserGlobalSettings.ValPrec));
}

// A point directly under the machine shows its bare name; a deeper one is prefixed with its
// parent's path, as in Gear\P1, so equal point names in different groups can be told apart.
QString PointLabel(CBranch* point, CBranch* machine) {
    I_TreeItem* parent = point->GetParent();
    if (!parent || parent == machine)
        return point->GetName();
    return parent->AsDbItem()->GetRelativePath(machine) + QLatin1Char('\\') + point->GetName();
}

QString MachinePicture(CBranch* machine) {
    int32_t id = 0;
    tImage image;
    I_Db* db = machine->GetDb();
    // The order matters: the id has to be filled in before it is compared with 0 and used to read
    // the image.
    if (!db || !machine->GetMachTypeImageId(id) || id == 0 || !db->ReadImage(id, &image))
        return {};
    const QString element = HtmlPngImage(QImage::fromData(image.Bytes));
    if (element.isEmpty())
        return {};
    return QStringLiteral("<br /><center>") + element + QStringLiteral("</center><br />");
}

} // namespace

bool CMachTemplateReport::Generate(QString& html) {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    // Computed once over all machines, so each table has the same columns, including those only
    // another machine fills. Machines skipped below for lack of a template still contribute
    // theirs.
    const std::vector<Column> columns = CollectColumns(m_Machines);
    QString header = HtmlHeaderCell(QString());
    for (const Column& c : columns)
        header += c.header;
    header = HtmlRow(header, QString());
    for (CBranch* machine : m_Machines) {
        QString json;
        if (!machine || !machine->GetMachineReportJson(json))
            continue;
        // A text that does not parse is a template that cannot be loaded.
        const std::unique_ptr<MachineReport> report = MachineReport::FromJsonText(json);
        if (!report)
            continue;
        QString text = QStringLiteral("<center>") +
                       HtmlHeading(1, EscapeHtmlText(GetTreeItemPath(machine, false))) +
                       QStringLiteral("</center>");
        text +=
            HtmlBold(t.MachTemplate_Customer + QStringLiteral(" : ") + EscapeHtmlText(report->m_Customer));
        text += MachinePicture(machine);
        QString rows;
        std::vector<CBranch*> points;
        CollectPointsBelow(machine, points);
        for (CBranch* point : points) {
            QString cells = HtmlCell(EscapeHtmlText(PointLabel(point, machine)));
            for (const Column& c : columns)
                cells += ValueCell(FindCellByName(point, c.key));
            rows += HtmlRow(cells, QString());
        }
        text += QStringLiteral("<table>") + header + rows + QStringLiteral("</table>");
        text += QStringLiteral("<br />");
        text += HtmlDiv(HtmlDiv(HtmlBold(t.MachTemplate_Company + QStringLiteral(" : ") +
                                         EscapeHtmlText(report->m_Company)),
                                QStringLiteral("style=\"text-align: left;\"")) +
                            HtmlDiv(HtmlBold(t.MachTemplate_Signature) + QStringLiteral("<br />") +
                                        QStringLiteral("........."),
                                    QStringLiteral("style=\"text-align: right;\"")),
                        QStringLiteral("style=\"display: flex; justify-content: space-between;\""));
        html += text;
    }
    // True even when every machine was skipped and html is unchanged.
    return true;
}
