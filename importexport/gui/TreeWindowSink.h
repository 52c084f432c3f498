#pragma once
// The tree window of a database window as the window-free runs reach it: every call is handed
// to the GUI thread and waited for, so a worker never touches the tree's rows.

#include "model/tree/ITreeWindowSink.h"

#include <QPointer>

class CMyTree;

class CMyTreeSink : public ITreeWindowSink {
public:
    explicit CMyTreeSink(CMyTree* tree);
    void AddItemAndRedraw(I_DB_TreeItem* item) override;
    void ExpandItem(I_DB_TreeItem* item) override;
    void RemoveItemRows(I_DB_TreeItem* item) override;
    void AddItemTree(I_DB_TreeItem* item) override;
    void Repaint() override;

private:
    QPointer<CMyTree> m_Tree;
};
