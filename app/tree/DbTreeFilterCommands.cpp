// The tree's filter state as the rows and the ribbon's filter commands see it.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeFilter.h"
#include "model/tree/TreeItem.h"

bool CDBTree::IsFilterActive() const {
    return m_pTreeFilter && m_pTreeFilter->IsFilterOn();
}

bool CDBTree::TurnOffFilter() {
    CMainFrame* frame = m_pOwner ? m_pOwner->GetMainFrame() : nullptr;
    if (!m_pTreeFilter || !frame)
        return false;
    // Every item shown again and unmarked, whether or not the filter window is open.
    m_pTreeFilter->m_bFilterOn = 0;
    m_pTreeFilter->ShowAllAndClearMarks(m_pRoot);
    SyncFilterRows(m_pRoot);
    viewport()->update();
    frame->RebuildFilterMenu(g_bKeepItem != 0, m_pTreeFilter->IsFilterOn());
    return true;
}

bool CDBTree::ClearKeepSelection() {
    if (!m_pTreeFilter || !m_pOwner || !m_pOwner->GetMainFrame())
        return false;
    // Cleared first, so that the rebuilt menu leaves the keep-selection entry out.
    g_bKeepItem = 0;
    return TurnOffFilter();
}
