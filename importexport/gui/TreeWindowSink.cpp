/*
 * Carries changes and repaints of the tree view over to the GUI thread and waits until they are
 * done. The calls share one weak pointer to the tree, so a call made after the tree was destroyed
 * does nothing.
 */
#include "importexport/gui/TreeWindowSink.h"

#include "controls/MyTree.h"
#include "model/tree/TreeItem.h"
#include "platform/ui/GuiThread.h"

CMyTreeSink::CMyTreeSink(CMyTree* tree) : m_Tree(tree) {}

void CMyTreeSink::AddItemAndRedraw(I_DB_TreeItem* item) {
    platform::ui::RunOnGui(
        [this, item] {
            // Tested on the GUI thread, since the tree may be destroyed between the call and its
            // turn there.
            if (!m_Tree)
                return;
            m_Tree->AddItem(item);
            m_Tree->viewport()->update();
        },
        true);
}

void CMyTreeSink::ExpandItem(I_DB_TreeItem* item) {
    platform::ui::RunOnGui(
        [this, item] {
            if (m_Tree)
                m_Tree->ExpandItem(item, false, false);
        },
        true);
}

void CMyTreeSink::RemoveItemRows(I_DB_TreeItem* item) {
    platform::ui::RunOnGui(
        [this, item] {
            if (m_Tree)
                m_Tree->RemoveItemRows(item);
        },
        true);
}

void CMyTreeSink::AddItemTree(I_DB_TreeItem* item) {
    platform::ui::RunOnGui(
        [this, item] {
            if (m_Tree)
                m_Tree->AddItemTree(item);
        },
        true);
}

void CMyTreeSink::Repaint() {
    platform::ui::RunOnGui(
        [this] {
            if (m_Tree)
                m_Tree->viewport()->update();
        },
        true);
}
