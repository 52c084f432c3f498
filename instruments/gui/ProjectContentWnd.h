#pragma once

#include "controls/MyTree.h"
#include "instruments/framework/ProjectContentWindow.h"

class CInstrumentProject;

// The tree view of one project's content in the instrument window's right pane. Owned by its
// project; the projects window only shows and hides it.
class CProjectContentWnd : public CMyTree, public IProjectContentWindow {
public:
    explicit CProjectContentWnd(CInstrumentProject* project, QWidget* parent = nullptr);

    CInstrumentProject* GetProject() const { return m_project; }

    void AddTopRow(I_TreeItem* item) override { AddItem(item, true); }
    void AddItemSubtree(I_TreeItem* item) override { AddItemTree(item); }
    // The tree's selection, which the engine's workers ask for.
    bool GetSelectedItems(std::vector<I_TreeItem*>& items) const override { return CMyTree::GetSelectedItems(items); }
    // Stores nothing here.
    bool StoreItemsToTree(ITreeWindowSink* tree, I_DB_TreeItem* target, int flags) override;

protected:
    CInstrumentProject* m_project; // not owned
};
