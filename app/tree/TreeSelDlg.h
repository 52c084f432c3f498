#pragma once

#include "platform/ui/Dialog.h"

#include <QAbstractTableModel>
#include <QTreeView>

class QPushButton;
class TreeSelectionList;

// The rows of the selection dialog's list, asked of the selection list on demand.
class TreeSelListModel : public QAbstractTableModel {
public:
    explicit TreeSelListModel(TreeSelectionList* list, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_pList(list) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The row count taken again from the list.
    void SetItemCount();

private:
    TreeSelectionList* m_pList;
};

// The striped report list of the dialog, over its model.
class TreeSelListView : public platform::ui::Wnd<QTreeView> {
public:
    explicit TreeSelListView(QWidget* parent = nullptr);
};

// "Manage Tree Selection": applies, deletes, renames and reorders the tree's named
// selections. It works on the tree's list; only Close writes, and only after a change.
class TreeSelDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    TreeSelDlg(TreeSelectionList* list, QWidget* parent = nullptr);

    TreeSelListView* m_List = nullptr;
    QPushButton* m_BtnUse = nullptr;
    QPushButton* m_BtnDelete = nullptr;
    QPushButton* m_BtnRename = nullptr;
    QPushButton* m_BtnClose = nullptr;
    QPushButton* m_BtnUp = nullptr;
    QPushButton* m_BtnDown = nullptr;
    TreeSelectionList* m_pList = nullptr;
    int listModified = 0;

    void UpdateButtons();
    void ApplyRow(int index);

    void OnBnClickedUse();
    void OnBnClickedDelete();
    void OnBnClickedRename();
    void OnBnClickedUp();
    void OnBnClickedDown();
    void OnBnClickedClose();
    void OnItemChanged();
    void OnDblClick(const QModelIndex& index);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(platform::ui::DataExchange* dx) override;

private:
    void MoveRow(int step);
    // The row (or the last one past the end) selected and shown, the list focused.
    void SelectAfterRemoval(int index);

    TreeSelListModel* m_pModel = nullptr;
};
