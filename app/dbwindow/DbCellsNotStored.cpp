#include "app/dbwindow/DbCellsNotStored.h"

#include "app/tree/TreeCopyEngine.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

CellLimitsBefore::CellLimitsBefore(const CDataCell* cell)
    : m_packs(cell->CloneLimitPacks()), m_bands(cell->GetBandsCopy()) {}

void CellLimitsBefore::PutBack(CDataCell* cell) const {
    if (m_bands)
        cell->SetBandsXml(*m_bands);
    if (m_packs)
        cell->SetLimitPacks(*m_packs);
}

bool StoreLimitsOrPutBack(CDataCell* cell, const CellLimitsBefore& before) {
    if (cell->InsertIntoDb())
        return true;
    before.PutBack(cell);
    return false;
}

void StoreEvaluatedRows(const std::vector<CDataCell*>& cells, bool kept, EvaluatedNotStored& notStored) {
    for (CDataCell* cell : cells) {
        // A failed evaluation's rows hold nothing new to write again.
        if (kept && cell->InsertIntoDb())
            continue;
        // A kept evaluation stored the row itself: only a state the file does not hold is told.
        const int32_t shown = cell->GetSeverityId();
        int32_t stored = -1;
        if (!cell->ReadMaxSeverity(stored)) {
            (kept ? notStored.unread : notStored.notRead).push_back(cell);
        } else if (stored != shown || !kept) {
            cell->RefreshParentSeverity();
            notStored.keptState.push_back(cell);
        }
    }
}

namespace {

QString PathLines(const std::vector<CDataCell*>& cells) {
    std::vector<QString> paths;
    paths.reserve(cells.size());
    for (const CDataCell* cell : cells)
        paths.push_back(GetTreeItemPath(cell, true));
    return CellPathLines(paths);
}

} // namespace

void TellCellsNotChanged(QWidget* parent, const std::vector<CDataCell*>& cells, bool busy,
                         const EvaluatedNotStored& evaluated, const std::vector<CDataCell*>& keptReference,
                         const CellsNotRead& notRead) {
    QString text;
    const auto add = [&text](const QString& heading, const std::vector<CDataCell*>& list) {
        if (!list.empty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + heading + PathLines(list);
    };
    add(g_strTreeAction.CellsNotChanged, cells);
    add(g_strTreeAction.CellsSourceNotRead, notRead.source);
    add(g_strTreeAction.CellsValuesNotRead, notRead.values);
    add(g_strTreeAction.CellsKeepAlarmState, evaluated.keptState);
    add(g_strTreeAction.CellsAlarmStateNotRead, evaluated.notRead);
    add(g_strTreeAction.CellsAlarmStateUnread, evaluated.unread);
    add(g_strTreeAction.CellsKeepReference, keptReference);
    if (text.isEmpty())
        return;
    if (busy)
        text += QStringLiteral("\n\n") + g_strDb.DataBusy;
    ShowMessageBox(parent, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}
