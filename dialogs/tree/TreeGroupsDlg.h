#pragma once

#include "platform/ui/Dialog.h"

#include <memory>

class CBranch;
class CTreeDlg;
class GroupsXml;
class GroupXml;
class I_Db;
class QLabel;
class QListWidget;
class QPushButton;

// The "Point Groups" tab of the tree-item dialog for a single machine: its point groups,
// with the points of the selected one; groups are deleted, renamed and reordered on a copy
// that reaches the machine only in SaveToItem.
class CTreeGroupsDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17107;
    static constexpr int IDC_NAME_LABEL = 1013;
    static constexpr int IDC_LIST = 1520;
    static constexpr int IDC_POINTS_LABEL = 1525;
    static constexpr int IDC_POINTS = 1521;
    static constexpr int IDC_UP = 1221;
    static constexpr int IDC_DOWN = 1057;
    static constexpr int IDC_RENAME = 1523;
    static constexpr int IDC_DELETE = 1522;

    CTreeGroupsDlg(I_Db* db, CTreeDlg* parent);
    ~CTreeGroupsDlg() override;

    // The working groups replace the branch's.
    void SaveToItem();

    void OnUp();
    void OnDown();
    void OnDelete();
    void OnRename();
    void ShowSelection();

    QListWidget* GetList() const { return m_pList; }
    QLabel* GetPointsText() const { return m_pPoints; }
    const GroupsXml* GetWorkingGroups() const { return m_pGroups.get(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    static const platform::ui::DialogTemplate* Template();
    void FillList();
    int SelectedRow() const;
    void SelectRow(int row);
    // Takes the group out of its place and puts it back at the index.
    void MoveGroup(int from, int to);
    GroupXml* GroupAt(int row) const;

    I_Db* m_pDb;         // not owned
    CTreeDlg* m_pParent; // not owned
    CBranch* m_pBranch;  // not owned
    std::unique_ptr<GroupsXml> m_pGroups;
    bool m_bInitialised = false;
    QListWidget* m_pList = nullptr;
    QLabel* m_pPoints = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
    QPushButton* m_pRename = nullptr;
    QPushButton* m_pDelete = nullptr;
};
