#include "dialogs/StatLimitDetail.h"

#include "core/HtmlTag.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "platform/ShellLauncher.h"
#include "settings/UserGlobalSettings.h"

#include <QFileInfo>

bool StatLimitDetail::ConvertToCellDisplayUnit() {
    if (!cell)
        return false;
    const k220::PhysicalUnit display = GetCellDisplayUnit(cell);
    if (k220::UnitsEqual(display, unit))
        return true;
    if (k220::IsUnitUndefined(display))
        return false;
    ConvertUnitValue(warning, unit, display);
    ConvertUnitValue(danger, unit, display);
    double from = range.GetFrom();
    double to = range.GetMax();
    ConvertUnitValue(from, unit, display);
    ConvertUnitValue(to, unit, display);
    range.SetRange(from, to);
    ConvertUnitValue(median, unit, display);
    // An offset shifts the values but not their spread.
    double factor = 1;
    if (GetUnitConversionFactor(unit, display, factor))
        variance *= factor * factor;
    unit = display;
    return true;
}

QString GetStatLimitDetailReportPath() {
    return GetDataFolder() + QStringLiteral("/lim_by_stat_detail.html");
}

namespace {

HtmlTag Row(const char* cellName, const QStringList& texts) {
    HtmlTag row(QStringLiteral("tr"));
    for (const QString& text : texts)
        row.AddChild(HtmlTag(QString::fromLatin1(cellName), text));
    return row;
}

} // namespace

bool WriteStatLimitDetailReport(const QWidget* window, const std::vector<StatLimitDetail>& details) {
    if (!window)
        return false;
    if (details.empty())
        return true;

    HtmlTag table(QStringLiteral("table"));
    table.SetAttributes(QStringLiteral("width=100%"));
    table.AddChild(Row("th", {g_strCommon.DataCell, g_strDb.Alert_def_Warning, g_strDb.Alert_def_Danger,
                              g_strHTML_Protocol.Stat_Median, g_strHTML_Protocol.Stat_Var, g_strCommon.Min,
                              g_strCommon.Max}));
    const int digits = g_UserGlobalSettings.ValPrec;
    for (const StatLimitDetail& d : details) {
        // Names and unit texts are the user's: markup in them must show as text.
        const QString unit = UnitToText(d.unit).toHtmlEscaped();
        const auto number = [&](double v) { return FormatValueText(v, digits) + u' ' + unit; };
        table.AddChild(Row("td", {GetTreeItemPath(d.cell, true).toHtmlEscaped(), number(d.warning),
                                  number(d.danger), number(d.median), number(d.variance),
                                  number(d.range.GetFrom()), number(d.range.GetMax())}));
    }

    HtmlTag head(QStringLiteral("head"));
    head.AddChild(
        HtmlTag(QStringLiteral("style"), QStringLiteral("table { border-collapse: collapse; }\n"
                                                        "table, td, th { border: 1px solid black; }")));
    HtmlTag body(QStringLiteral("body"));
    body.AddChild(table);
    HtmlTag html(QStringLiteral("html"));
    html.AddChild(head);
    html.AddChild(body);

    const QString path = GetStatLimitDetailReportPath();
    html.SaveToFile(path);
    if (QFileInfo::exists(path))
        platform::ShellOpen(path);
    return true;
}
