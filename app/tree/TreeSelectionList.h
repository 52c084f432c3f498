#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CDBTree;
class QWidget;
struct TreeSelection;

// The named selections of one database tree window: read from its database when the tree
// is made, changed in memory by the tree's commands and the selection dialog, and written
// back whole by SaveAllSelections. The tree owns the list; the list owns its selections.
class TreeSelectionList {
public:
    // Null without a tree; else the list with what the tree's database holds.
    static TreeSelectionList* Create(CDBTree* tree);
    ~TreeSelectionList();
    TreeSelectionList(const TreeSelectionList&) = delete;
    TreeSelectionList& operator=(const TreeSelectionList&) = delete;

    int GetSelectionCount() const { return int(selections.size()); }
    // Empty outside the list or for a null entry.
    QString GetSelectionName(int index) const;
    void GetSelectionNames(QStringList& out) const;
    // The first of exactly that name, -1 for none.
    int FindSelectionByName(const QString& name) const;
    // The largest order; 0 for an empty list or when all are below 0.
    int32_t GetMaxListOrder() const;
    // The refs that resolve to a loaded item; -1 without a tree or for a bad index.
    int CountExistingItems(int index) const;
    // The resolving items selected in the tree, each revealed; false without a tree or for
    // a bad index.
    bool ApplySelection(int index);
    // Deletes the entry from memory only; false outside the list.
    bool RemoveSelection(int index);
    // Exchanges the two entries and their orders; false outside the list.
    bool SwapSelections(int a, int b);
    // The tree's selection under the name, at the end of the list, replacing every entry of
    // that name; nothing is written.
    bool AddFromTree(const QString& name, int32_t listOrder);
    // The stored rows made equal to the list: rows gone from the list deleted, every entry
    // saved (new ones get their row id). True when all of it was written.
    bool SaveAllSelections();

    // Applies the selection when one of its items still exists; else removes it from the
    // list and tells the user. True when applied.
    bool UseSelection(int index, QWidget* messageOwner);
    // The message that a used selection had no item left and was removed.
    static void ShowSelectionGoneMessage(QWidget* owner);

    // The entry at the index; null outside the list.
    TreeSelection* GetSelection(int index) const;
    int GetCurrentIndex() const { return currentIndex; }

    std::vector<TreeSelection*> selections;
    CDBTree* ownerTree = nullptr;
    int currentIndex = -1;

private:
    explicit TreeSelectionList(CDBTree* tree) : ownerTree(tree) {}
    bool IsValidIndex(int index) const { return index >= 0 && index < GetSelectionCount(); }
};
