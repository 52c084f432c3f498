#pragma once

#include "database/Progress.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <vector>

class CDataCell;
class CDBChild;
class CMainFrame;
class I_Db;
class I_DB_TreeItem;
class ListCtrlZebra;
class QComboBox;
class QTreeWidgetItem;

// One row of the synchronisation list: a source cell, the destination cell at the same place
// (null when the destination lacks it) and how many data items the source would add (or the
// source's data count when there is no destination cell).
struct SyncEntry {
    CDataCell* source = nullptr;
    CDataCell* destination = nullptr;
    int count = 0;
    // The row's check state, copied in before the worker starts so that it reads no widget.
    bool checked = false;
    // Set by the worker when the data copy succeeded.
    bool done = false;
};

// The path of a cell below its database's root, "\"-separated: the name alone directly below
// the root (or without a parent).
QString SyncCellPath(const CDataCell* cell);
// The path with the ASCII letters upper-cased, so that keys match without regard to case.
QString SyncCellKey(const CDataCell* cell);

// Copies the measured data of every data cell of one database into the cell at the same place
// in another, creating missing cells and branches there on request. Nothing is deleted.
class CSyncDlg : public platform::ui::Dialog, public CProgress {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 17110;
    static constexpr int IDC_SOURCE = 1632;
    static constexpr int IDC_DESTINATION = 1633;
    static constexpr int IDC_COMPARE = 1634;
    static constexpr int IDC_LIST = 1635;
    static constexpr int IDC_SELECTED = 2171;
    // Posted to the destination's database window after a synchronisation: refresh the views.
    static constexpr uint32_t WM_SYNC_REFRESH = 0x0400 + 181;

    // The database preselects the destination; the frame finds the destination's window.
    CSyncDlg(I_Db* db, CMainFrame* mainFrame, QWidget* parent = nullptr);
    ~CSyncDlg() override;

    // The workers; job->arg is the dialog, for CompareTrees job->userData the two roots.
    static void CompareTrees(ProgressJob* job);
    void CompareTrees(I_DB_TreeItem* sourceRoot, I_DB_TreeItem* destinationRoot);
    static void SynchronizeCells(ProgressJob* job);
    void SynchronizeCells();

    const std::vector<SyncEntry>& GetResults() const { return m_Results; }
    bool IsCompared() const { return m_bCompared; }

protected:
    bool OnInitDialog() override;

private:
    void OnCompare();
    void OnSynchronize();
    void OnSelChangeTree();
    void OnListItemChanged();
    void OnListSelectionChanged();
    // Compares and shows the result; false when nothing was compared.
    bool Compare();
    void FillList(bool checkAll);
    void UpdateButtons();
    void UpdateSelectionText();
    I_Db* ChosenDb(QComboBox* combo) const;
    // Opens the database when it is not connected; false (with the message) when it fails.
    bool Connect(I_Db* db);
    // Shows the new item in the destination's tree window under its parent, on the GUI thread.
    void LinkNewItem(I_DB_TreeItem* parent, I_DB_TreeItem* item);

    I_Db* m_pDb;
    CMainFrame* m_pMainFrame;
    QComboBox* m_pSource = nullptr;
    QComboBox* m_pDestination = nullptr;
    ListCtrlZebra* m_pList = nullptr;
    bool m_bCompared = false;
    bool m_bFilling = false;
    I_Db* m_pSyncDb = nullptr;
    CDBChild* m_pSyncChild = nullptr;
    I_DB_TreeItem* m_pSourceRoot = nullptr;
    I_DB_TreeItem* m_pDestinationRoot = nullptr;
    std::vector<SyncEntry> m_Results;
};
