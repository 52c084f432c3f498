/*
 * Selects the tree items for the failures report and writes its HTML. SetFilter must come first,
 * because it creates the data object that SetItems fills and Generate reads; without it SetItems
 * gathers nothing and Generate returns false. SetItems picks cells, branches or both according to
 * the filter's sources and hands them to FailureReportData, which does the filtering and sorting.
 * Generate then writes one table for each source that has rows.
 */
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDelvan.h"
#include "core/texts/StrHTML_Protocol.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeWalk.h"
#include "reports/FailureReportData.h"
#include "reports/HTMLReport.h"
#include "reports/HtmlWriters.h"

namespace {

QString SeverityText(float share) {
    // The float is widened and rounded, not cut off: 0.7f times 100 is slightly below 70 and must
    // still show as 70%. A share of 0 shows the text for none.
    if (share > 0)
        return FormatIntGrouped(RoundToInt(double(share) * 100)) + QLatin1Char('%');
    return g_strCommon.None2;
}

QString HeaderRow(const QStringList& headers) {
    QString row = QStringLiteral("<tr>");
    for (const QString& header : headers)
        row += HtmlHeaderCell(header);
    return row + QStringLiteral("</tr>");
}

// The heading and the table of one source; the note column only for notes.
void WriteFailureTable(QString& html, const QString& heading, const QStringList& headers,
                       const std::vector<FailureRow>& rows, bool withNote) {
    html += HtmlElement(QStringLiteral("h3"),
                        QStringLiteral("style=\"padding-bottom: 0px; margin-bottom: 5px;\""), heading);
    html += QStringLiteral("<table width = \"99%\">");
    html += HeaderRow(headers);
    for (const FailureRow& row : rows) {
        // The cells must follow the order of the headers passed by Generate: five columns, or six
        // with the note text in fourth place. Labels, kinds and notes can hold characters such as
        // < or &, so they are escaped. The last cell has no text and shows the alarm level by its
        // colour alone.
        QString cells = HtmlCell(EscapeHtmlText(row.label)) + HtmlCell(FormatMsTime(row.time, false)) +
                        HtmlCell(EscapeHtmlText(row.kindText));
        if (withNote)
            cells += HtmlCell(EscapeHtmlText(row.noteText));
        cells += HtmlCell(SeverityText(row.share)) + HtmlCellColor(QString(), COLORREF(row.colour));
        html += QStringLiteral("<tr>") + cells + QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
}

bool IsMarked(const I_TreeItem* item) {
    return item && item->GetAuxIntC() != 0;
}

// The branches of the list without those inside another entry; of a branch given twice the
// first stays.
std::vector<I_TreeItem*> OutermostBranches(const std::vector<CBranch*>& branches) {
    std::vector<I_TreeItem*> kept;
    for (size_t i = 0; i < branches.size(); ++i) {
        bool inside = false;
        for (size_t j = 0; j < branches.size() && !inside; ++j) {
            if (j == i)
                continue;
            // For a repeated branch only an earlier copy counts; without the index test the copies
            // would rule each other out. With B below A, the list A, B, A keeps just the first A.
            inside = branches[j] == branches[i] ? j < i : IsInSubtree(branches[j], branches[i]);
        }
        if (!inside)
            kept.push_back(branches[i]);
    }
    return kept;
}

} // namespace

void CDelvanReport::SetFilter(const FailureFilter& filter) {
    m_Filter = filter;
    // A new data object also discards the rows of an earlier selection. SetItems only adds to it,
    // so each new selection needs a call of SetFilter before it.
    m_pData = std::make_unique<FailureReportData>(filter);
}

void CDelvanReport::SetItems(const std::vector<I_TreeItem*>& selection) {
    m_pDb = GetFirstItemDatabase(selection);
    if (!m_pData)
        return;
    const int sources = m_Filter.sources;
    if (sources == 2 || sources == 4) {
        std::vector<CDataCell*> gathered;
        for (I_TreeItem* item : selection) {
            I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
            if (!db)
                continue;
            std::vector<CDataCell*> cells;
            // A selected cell stands for itself; other items contribute the cells they collect.
            // Overlapping selections can yield a cell twice, which the machine group sorts out
            // when the cell is added.
            if (auto* cell = dynamic_cast<CDataCell*>(db))
                cells.push_back(cell);
            else
                db->CollectCells(cells);
            // Being selected is not enough: the cell must be a fault-source cell and carry the
            // mark itself.
            for (CDataCell* cell : cells)
                if (dynamic_cast<CDataCellDelvan*>(cell) && IsMarked(cell))
                    gathered.push_back(cell);
        }
        m_pData->BuildDelvanRows(std::move(gathered));
    }
    if (sources == 3 || sources == 4) {
        std::vector<CBranch*> branches;
        for (I_TreeItem* item : selection) {
            I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
            if (db && db->GetItemKind() == TREE_ITEM_BRANCH)
                if (auto* branch = dynamic_cast<CBranch*>(db))
                    branches.push_back(branch);
        }
        // Marks are not checked here because AddBranch does so for the branch and its children.
        // Nested selections are reduced first, since AddBranch walks down from the outermost
        // branch anyway.
        m_pData->BuildNoteRows(OutermostBranches(branches));
    }
}

bool CDelvanReport::Generate(QString& html) {
    // Checked before anything is appended, so on false the caller's html is unchanged.
    if (!m_pData || (m_pData->m_DelvanRows.empty() && m_pData->m_NoteRows.empty()))
        return false;
    const strCommon& c = g_strCommon;
    const strHTML_Protocol& t = g_strHTML_Protocol;
    const strDelvan& d = g_strDelvan;
    html += HtmlHeading(1, t.FailureReport);
    html += HtmlParagraph(c.Database + QStringLiteral(": ") +
                          EscapeHtmlText(m_pDb ? m_pDb->GetName() : QString()));
    html += HtmlParagraph(t.ReportDate + QStringLiteral(": ") + FormatFileTimeDate(GetLocalFileTime()));
    html += HtmlLineBreak();
    if (!m_pData->m_DelvanRows.empty())
        WriteFailureTable(html, d.DelvanSeverities, {c.Machine, c.Date, d.FaultType, d.FaultValue, c.Alarm},
                          m_pData->m_DelvanRows, false);
    if (!m_pData->m_NoteRows.empty())
        WriteFailureTable(html, c.UserNotes, {c.TreeItem, c.Date, d.FaultType, c.Text, d.FaultValue, c.Alarm},
                          m_pData->m_NoteRows, true);
    return true;
}
