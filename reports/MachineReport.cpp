/*
 * Writes a machine's measurement report as an HTML fragment: creation date, name, picture, a table
 * of the latest static readings and a signature block. WriteMachineReport collects the pieces in a
 * local string and appends it to the caller's html at the end, so a refused call leaves html
 * untouched. The picture is exported as a file to the report folder and the HTML holds only its
 * path, so that file has to exist for as long as the page is shown.
 */
#include "reports/MachineReport.h"

#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrHTML_Protocol.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "platform/WinTime.h"
#include "reports/HTMLEditor.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

// MakeRandomText takes its index range from this string's length, so characters can be added or
// removed here alone. Picture file names are built from it, so keep to characters that are valid
// in one.
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

QString Open(const QString& tag, const QString& attributes = QString()) {
    QString text;
    AppendHtmlStartTag(tag, attributes, text);
    return text;
}
QString Close(const QString& tag) {
    QString text;
    AppendHtmlEndTag(tag, text);
    return text;
}
QString Cells(const QString& tag, const QStringList& texts) {
    QString row;
    for (const QString& text : texts)
        row += Open(tag) + HtmlSpan(text) + Close(tag);
    return row;
}

// The picture of the first image cell below the machine, in the reports' own folder under a
// name not taken there; empty when there is none or it cannot be written.
QString WriteMachinePicture(CBranch* machine) {
    std::vector<I_DB_TreeItem*> cells;
    machine->CollectDbChildren(cells, TREE_ITEM_DATA_CELL);
    CDataCellImgType* image = nullptr;
    // The cast result is assigned on every pass, so after a loop without a match image is null
    // again and the check below catches it.
    for (I_DB_TreeItem* item : cells)
        if ((image = dynamic_cast<CDataCellImgType*>(item)))
            break;
    ImageItemInfo info;
    const QString folder = GetReportTempFolder();
    if (!image || folder.isEmpty() || !image->LoadFirstImageInfo(info))
        return {};
    QString path;
    // A new name is drawn until one is free, so the export does not overwrite a picture that an
    // earlier report still refers to.
    do
        path = QDir(folder).filePath(MakeRandomText(10) + QStringLiteral(".jpg"));
    while (QFile::exists(path));
    // A reported success alone is not enough: without the file on disk the page would get a broken
    // image link.
    if (!image->ExportImageItem(info.itemId, path) || !QFile::exists(path))
        return {};
    return path;
}

// The fragments interlock. Here left opens a cell and its underlined div, right puts the colon,
// closes them and opens the second cell, and rowEnd closes the row and already opens the next. The
// first two rows are thus left, label, right, label, rowEnd, and the last row writes its own end
// in place of rowEnd.
QString SignatureBlock() {
    const strHTML_Protocol& t = g_strHTML_Protocol;
    const QString left =
        QStringLiteral("<td style=\"width: 50%; height: 2em; border: 0px;\"> <div style=\"width: 100%; "
                       "border-bottom: 1px solid black;\">");
    const QString right =
        QStringLiteral(":</div> </td> <td style=\"width: 50%; height: 2em; border: 0px;\"> <div "
                       "style=\"width: 100%; border-bottom: 1px solid black; margin-left: 15px;\">");
    const QString rowEnd = QStringLiteral(":</div> </td> </tr> <tr> ");
    // The block is 60em wide where the page allows it, and no wider than the page: floated right,
    // a wider block would lose its left column off the edge of an A4 sheet.
    return QStringLiteral(
               "<div style=\"float: right; width: 60em; max-width: 99%; margin-top: 5em; margin-right: "
               "1%;\"> <table style=\"width: 100%; border: 0px;\"> <tr> ") +
           left + t.RepMachPurpose + right + t.RepMachCondition + rowEnd + left + t.RepMachTester + right +
           t.RepMachReviewer + rowEnd + left + t.RepMachResult +
           QStringLiteral(
               ":</div> </td> <td style=\"width: 50%; height: 2em; border: 0px;\"> <div style=\"width: "
               "100%; margin-left: 15px;\"> <div><small>") +
           t.RepMachIsOk + QStringLiteral("</small></div> <div style = \"text-align: right;\">") +
           t.RepMachIsOkCheck + QStringLiteral("</div> </div> </td> </tr> </table> </div>");
}

} // namespace

QString MakeRandomText(int count) {
    QString text;
    // bounded(n) gives 0 to n - 1, so each index is valid; a count of 0 or less gives an empty
    // text.
    for (int i = 0; i < count; ++i)
        text += kAlphabet[int(QRandomGenerator::global()->bounded(kAlphabet.size()))];
    return text;
}

bool GetDirectionText(I_TreeItem* item, QString& text) {
    I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    auto* point = db && db->GetItemKind() == TREE_ITEM_BRANCH ? dynamic_cast<CBranch*>(db) : nullptr;
    if (!point || !point->IsMeasPoint())
        return false;
    // Sensor positions are numbered across the point types: 1 for a 1D point, 2 and 3 for 2D, 4 to
    // 6 for any other measuring point.
    const int first = point->GetType() == BRANCH_POINT_1D ? 1 : point->GetType() == BRANCH_POINT_2D ? 2 : 4;
    const int last = point->GetType() == BRANCH_POINT_1D ? 1 : point->GetType() == BRANCH_POINT_2D ? 3 : 6;
    QStringList labels;
    for (int position = first; position <= last; ++position) {
        ChannelSensorRec record;
        // A missing sensor keeps an empty place, so the labels after it do not move up. With H,
        // nothing, A the text is "H, , A"; with H alone of three the join gives "H, , " and the
        // loop below cuts it to "H".
        labels << (point->GetChannelSensor(position, record) ? record.Pos : QString());
    }
    text = labels.join(QStringLiteral(", "));
    while (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return true;
}

bool ChnMachineReport::WriteMachineReport(QString& html, CBranch* machine, const IntervalChoice& interval) {
    if (!machine || !machine->GetDb())
        return false;
    const strHTML_Protocol& t = g_strHTML_Protocol;
    SYSTEMTIME now;
    GetLocalSystemTime(now);
    QString text = Open(QStringLiteral("p")) + Open(QStringLiteral("b")) + t.RepCreationDate +
                   QStringLiteral(": ") + FormatSystemDate(now) + QLatin1Char(' ') +
                   FormatSystemTimeOfDay(now, false, false) + Close(QStringLiteral("b")) +
                   Close(QStringLiteral("p"));
    text += Open(QStringLiteral("p")) + Open(QStringLiteral("b")) + t.RepDepartment + QStringLiteral(": ") +
            Close(QStringLiteral("b")) + Close(QStringLiteral("p"));
    text += HtmlElement(QStringLiteral("h3"), QStringLiteral("style=\"text-align: center\""),
                        EscapeHtmlText(machine->GetName()));
    const QString picture = WriteMachinePicture(machine);
    if (!picture.isEmpty())
        text += Open(QStringLiteral("p"), QStringLiteral("align=\"center\" style=\"margin-bottom: 15px;\"")) +
                QStringLiteral("<img src=\"%1\" style=\"%2\">")
                    .arg(EscapeHtmlText(picture), QStringLiteral("width: 13cm;")) +
                Close(QStringLiteral("p"));
    text += QStringLiteral("<table width=\"99%\">") + Open(QStringLiteral("thead")) +
            Open(QStringLiteral("tr")) +
            Cells(QStringLiteral("th"),
                  {t.RepPoint, t.RepDirection, t.RepMeasure, t.RepValue, t.RepUnit, t.RepDateTime}) +
            Close(QStringLiteral("tr")) + Close(QStringLiteral("thead")) + Open(QStringLiteral("tbody"));
    std::vector<I_DB_TreeItem*> points;
    machine->CollectDbChildren(points, TREE_ITEM_BRANCH);
    // Two passes over the same points put all rows of quantity 3, from the whole machine, ahead of
    // those of quantity 2. Cells of other quantities are left out.
    for (int32_t quantity : {3, 2}) {
        for (I_DB_TreeItem* item : points) {
            auto* point = dynamic_cast<CBranch*>(item);
            if (!point || !point->IsMeasPoint())
                continue;
            QString direction;
            GetDirectionText(point, direction);
            for (uint64_t i = 0; i < point->GetChildCount(); ++i) {
                auto* cell = dynamic_cast<CDataCellStatic*>(point->GetChild(i));
                if (!cell || k220::GetUnitQuantity(cell->GetUnit()) != quantity)
                    continue;
                double value = 0, time = 0;
                k220::PhysicalUnit unit{};
                // A cell with no reading in the interval, or whose unit cannot be converted, gets
                // no row at all. On success unit is the display unit the value was converted to,
                // so it is printed instead of the cell's own.
                if (!GetLatestCellValue(cell, value, unit, time, interval))
                    continue;
                text += Open(QStringLiteral("tr")) +
                        Cells(QStringLiteral("td"),
                              {EscapeHtmlText(point->GetName()), EscapeHtmlText(direction),
                               EscapeHtmlText(cell->GetName()),
                               FormatReportValue(value, g_UserGlobalSettings.ValPrec),
                               EscapeHtmlText(UnitToText(unit)),
                               FormatMsDate(time) + QLatin1Char(' ') + FormatMsTimeOfDay(time, false)}) +
                        Close(QStringLiteral("tr"));
            }
        }
    }
    text += Close(QStringLiteral("tbody")) + QStringLiteral("</table>");
    text += SignatureBlock();
    html += text;
    return true;
}
