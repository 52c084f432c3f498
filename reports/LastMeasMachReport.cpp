/*
 * Writes the report on the last measurement of each listed machine as HTML. CollectMachineRows
 * runs first; Generate then turns m_Rows into the main table and the counters into a small table
 * of totals below it. The text is built in a local string and joined to the caller's only at the
 * end.
 */
#include "core/DateTimeText.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrTreeDlg.h"
#include "database/I_Db.h"
#include "model/tree/Branch.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"

#include <cfloat>

namespace {

QString OutOf(int32_t a, int32_t b) {
    return FormatString(g_strCommon.AOutOfB, FormatIntGrouped(a), FormatIntGrouped(b));
}

} // namespace

bool CLastMeasMachReport::Generate(QString& html) {
    // Rows and counters are members, so they are reset here to keep a repeated call from adding to
    // the previous result.
    m_Rows.clear();
    m_MachinesExamined = m_MachinesListed = m_MachinesWithoutUserId = m_PointsExamined = m_PointsMeasured = 0;
    // On failure the caller's html is left as it was.
    if (!CollectMachineRows())
        return false;
    const strHTML_Protocol& t = g_strHTML_Protocol;
    const strCommon& c = g_strCommon;
    QString text = HtmlHeading(1, t.LastMonMach);
    // The database name comes from the first machine; with no machine the name stays empty and the
    // report is still written.
    I_Db* db = m_Machines.empty() || !m_Machines.front() ? nullptr : m_Machines.front()->GetDb();
    text += HtmlParagraph(c.Database + QStringLiteral(": ") + EscapeHtmlText(db ? db->GetName() : QString()));
    text += HtmlParagraph(t.ReportDate + QStringLiteral(": ") + FormatFileTimeDate(GetLocalFileTime()));
    text += FormatIntervalParagraph(m_Start, m_End);
    text += QStringLiteral("<br />");
    QString rows = HtmlRow(HtmlHeaderCell(g_strTreeDlg.UserID) + HtmlHeaderCell(c.Description) +
                               HtmlHeaderCell(c.NumOfMP) + HtmlHeaderCell(c.LastDate),
                           QString());
    for (const Row& row : m_Rows)
        rows +=
            HtmlRow(HtmlCell(EscapeHtmlText(row.userId)) + HtmlCell(EscapeHtmlText(row.label)) +
                        HtmlCell(OutOf(row.measuredPoints, row.points)) + HtmlCell(FormatMsDate(row.latest)),
                    QString());
    text += HtmlTable(rows, QStringLiteral("width = \"99%\""));
    text += QStringLiteral("<br />");
    // Passed as markup: header cells do not escape their content, so the entity works as a space.
    const QString nbsp = QStringLiteral("&nbsp;");
    text += HtmlTable(
        HtmlRow(HtmlHeaderCell(nbsp + t.Mon_MachTot + nbsp) + HtmlHeaderCell(nbsp + t.Mon_MPTot + nbsp),
                QString()) +
            HtmlRow(HtmlCell(OutOf(m_MachinesListed, m_MachinesExamined)) +
                        HtmlCell(OutOf(m_PointsMeasured, m_PointsExamined)),
                    QString()),
        QString());
    html += text;
    return true;
}
