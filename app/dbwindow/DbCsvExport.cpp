// The database window's CSV export: the cells below the selected items with stored data, each
// written by its own CSV export into a folder tree that mirrors the machine tree.
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "controls/ActionProgressDlg.h"
#include "core/FileUtils.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "importexport/gui/ExportSetDlg.h"
#include "model/cells/DataCell.h"
#include "model/cells/csv/CsvExportNames.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

using namespace platform::ui;

bool BuildExportFolderPath(const CDataCell* cell, const I_DB_TreeItem* groupItem, QString& folder) {
    return MakeItemFolderPath(cell, groupItem, folder);
}

void CDBChild::FilterExportGroups(std::vector<CsvExportGroup>& groups, int dataType) {
    if (dataType != 1 && dataType != 2 && dataType != 3)
        return;
    for (CsvExportGroup& group : groups)
        std::erase_if(group.cells, [dataType](CDataCell* cell) {
            return (dataType == 1 && cell->IsDynamic()) || (dataType == 2 && cell->IsStatic());
        });
    std::erase_if(groups, [](const CsvExportGroup& group) { return group.cells.empty(); });
}

void CDBChild::OnExportCsv() {
    if (!m_pTree)
        return;
    std::vector<CsvExportGroup> groups;
    {
        WaitCursor wait;
        std::vector<I_DB_TreeItem*> items;
        m_pTree->GetSelectedDbItems(items);
        for (I_DB_TreeItem* item : items) {
            std::vector<CDataCell*> cells;
            item->CollectCells(cells);
            CsvExportGroup group{item, {}};
            for (CDataCell* cell : cells)
                if (cell->CanExportCsv() && cell->TestFlagRecursive())
                    group.cells.push_back(cell);
            if (!group.cells.empty())
                groups.push_back(std::move(group));
        }
    }
    if (groups.empty()) {
        ShowMessageBox(this, g_strExpImp.msgNoSelData, g_strCommon.Warning, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CExportSetDlg settings(this);
    if (settings.DoModal() != IDOK)
        return;
    const QString folder = settings.GetFolder();
    if (!PathExists(folder))
        return;
    FilterExportGroups(groups, settings.GetDataKind());
    const ExportInterval& interval = settings.GetInterval();
    m_exportOptions.rangeMode = interval.kind;
    m_exportOptions.from = interval.from;
    m_exportOptions.to = interval.to;
    m_exportOptions.option1 = interval.periodCount;
    m_exportOptions.option2 = interval.periodUnit;
    m_exportOptions.option3 = interval.readingCount;
    m_strExportPath = folder;
    m_pExportGroups = &groups;
    ActionProgressDlg dialog(
        g_strCommon.Export, g_strCommon.Export, 100, [this](IActionProgressObj* p) { RunCsvExport(p); },
        this);
    dialog.DoModal();
    if (!dialog.IsCancelled()) {
        const CsvExportOutcome& outcome = m_csvExportOutcome;
        QString text = m_nExported > 0 || !outcome.Whole()
                           ? (m_nExported == 1 ? QStringLiteral("%1 data cell exported to %2")
                                               : QStringLiteral("%1 data cells exported to %2"))
                                 .arg(m_nExported)
                                 .arg(folder)
                           : g_strExpImp.msgNoExpData;
        if (outcome.lost) {
            text += QStringLiteral("\r\n\r\n") + g_strExpImp.CsvExp_StoppedLost;
            if (const QString closed = m_pDb ? m_pDb->LostClosedText() : QString(); !closed.isEmpty())
                text += QStringLiteral("\r\n\r\n") + closed;
        } else if (outcome.busy) {
            text += QStringLiteral("\r\n\r\n") + g_strExpImp.CsvExp_NotWholeBusy;
        }
        const auto list = [&text](const QString& title, const QStringList& cells) {
            if (!cells.isEmpty())
                text += QStringLiteral("\r\n\r\n") + title + QStringLiteral("\r\n") +
                        cells.join(QStringLiteral("\r\n"));
        };
        list(QStringLiteral("Not exported, their folder could not be made:"), outcome.noFolder);
        list(g_strExpImp.CsvExp_NotWritten, outcome.notWritten);
        list(g_strExpImp.CsvExp_NotRead, outcome.notRead);
        const bool failed = !outcome.Whole();
        ShowMessageBox(this, text, failed ? g_strCommon.Warning : g_strCommon.Info,
                       MB_OK | (failed ? MB_ICONWARNING : MB_ICONINFORMATION));
        if (m_nExported > 0)
            ShellOpenPath(folder);
    }
    m_csvExportOutcome = {};
    settings.StoreSettings();
    m_strExportPath.clear();
    m_pExportGroups = nullptr;
}

void CDBChild::RunCsvExport(IActionProgressObj* progress) {
    m_nExported = 0;
    m_csvExportOutcome = {};
    if (!m_pTree || !progress || !m_pExportGroups || !PathExists(m_strExportPath))
        return;
    size_t cellCount = 0;
    for (const CsvExportGroup& group : *m_pExportGroups)
        cellCount += group.cells.size();
    if (cellCount == 0)
        return;
    const float total = progress->GetTotal() > 0 ? progress->GetTotal() : 100.f;
    const float share = total / float(cellCount);
    CsvExportRange range;
    range.kind = m_exportOptions.rangeMode;
    range.from = m_exportOptions.from;
    range.to = m_exportOptions.to;
    range.count = uint32_t(std::max(m_exportOptions.option1, 0));
    range.unit = m_exportOptions.option2;
    range.lastCount = m_exportOptions.option3;
    if (range.kind == 4) {
        range.kind = 3;
        range.from = -DBL_MAX;
        range.to = DBL_MAX;
    }
    CsvExportOutcome& outcome = m_csvExportOutcome;
    // A loss while the bound is set is this export's to tell.
    const bool lostBefore = m_pDb && m_pDb->ConnectionWasLost();
    // A lock held by another workstation is waited for once, not once a cell; what fails is
    // told by this export, not by the connection.
    const ReadWaitBound bound(m_pDb);
    // Every cell of every group is offered to each group's item: a cell is written once for
    // each selected item it lies under.
    for (const CsvExportGroup& group : *m_pExportGroups) {
        size_t i = 0;
        for (const CsvExportGroup& source : *m_pExportGroups) {
            for (CDataCell* cell : source.cells) {
                if (progress->IsCancelled())
                    return;
                const float from = float(i) * share;
                const float to = float(i + 1) * share;
                ++i;
                QString folder = m_strExportPath;
                if (!BuildExportFolderPath(cell, group.item, folder))
                    continue;
                const QString shown = QStringLiteral("%1 (%2)").arg(QDir::cleanPath(folder), cell->GetName());
                // A file of the folder's name is no folder either.
                if (!QFileInfo(folder).isDir() && !CreateFolderPath(folder)) {
                    outcome.noFolder << shown;
                    continue;
                }
                const bool busyBefore = bound.RanOut();
                uint32_t count = 0;
                const int written = cell->ExportCsv(folder, range, progress, from, to, count);
                const bool lost = !lostBefore && m_pDb && m_pDb->ConnectionWasLost();
                // Counted only once its files were written. A cell with nothing in the range
                // writes nothing and succeeds; one whose read met the lock or the lost
                // connection was not read, whatever it selected before.
                if (written != 0 && count > 0)
                    ++m_nExported;
                else if (written == 0 && (count == 0 || lost || bound.RanOut() != busyBefore))
                    outcome.notRead << shown;
                else if (written == 0)
                    outcome.notWritten << shown;
                progress->SetPosition(to);
                // Nothing more is read over a lost connection.
                if (lost) {
                    outcome.lost = true;
                    outcome.busy = bound.RanOut();
                    // Claimed inside the bound: the loss is told with the export's outcome.
                    m_pDb->ClaimLostNotice();
                    return;
                }
            }
        }
    }
    outcome.busy = bound.RanOut();
    progress->SetPosition(total);
}
