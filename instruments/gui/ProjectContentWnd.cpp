/*
 * Ties a tree view to one project and, by default, refuses to store its items.
 */
#include "instruments/gui/ProjectContentWnd.h"

CProjectContentWnd::CProjectContentWnd(CInstrumentProject* project, QWidget* parent)
    : CMyTree(parent), m_project(project) {}

bool CProjectContentWnd::StoreItemsToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, int flags) {
    (void)tree, (void)target, (void)flags;
    return false;
}
