#pragma once

#include "dialogs/cell/CellDlgPage.h"
#include "model/cells/CellXml.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <vector>

class CDataCell;
class CDataCellDlg;
class ListCtrlZebra;
class QPushButton;

// One row of the balancing page: the item (id 0 while not stored), its cell and, for an added
// file, its path.
struct BalancingEntry {
    CDataCell* cell = nullptr; // not owned
    BalancingFileInfo info;
    QString path;
};

// The "Balancing" page: the balancer files stored in the selected balancing cells. Additions
// and deletions stay in the page until the save thread writes them.
class CellBalanceDlg : public platform::ui::Dialog, public ICellDlgPage {
public:
    CellBalanceDlg(CDataCellDlg* dialog, std::vector<CDataCell*>* cells);
    ~CellBalanceDlg() override;

    platform::ui::Dialog* GetPageWindow() override { return this; }
    bool SaveStep(int& changed, I_InfoWnd* progress, double from, double to) override;
    // The save once more after the cell rows are stored: it finds nothing left to do.
    bool SaveBinary() override { return Save() != 0; }

    void OnAdd();
    void OnDelete();
    void OnItemChanged();
    void LoadEntries();
    void RefreshList();
    // Writes the deletions and the additions: 1 when every deletion succeeded, 0 otherwise or
    // without cells. Deletions that failed stay in DeletedEntries and no addition is written.
    int Save();

    ListCtrlZebra* GetList() const { return m_list; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    const std::vector<BalancingEntry>& StoredEntries() const { return m_stored; }
    const std::vector<BalancingEntry>& AddedEntries() const { return m_added; }
    const std::vector<BalancingEntry>& DeletedEntries() const { return m_deleted; }

    static constexpr int IDD = 17109;
    static constexpr int IDC_ADD = 1627;
    static constexpr int IDC_DELETE = 1628;
    static constexpr int IDC_LIST = 1629;

    // The instrument and data format codes of an added balancer file.
    static constexpr int32_t kInstrument = 2;
    static constexpr int32_t kDataFormat = 1;
    // The largest balancer file stored.
    static constexpr int32_t kMaxFileSize = 100000000;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    bool SelectedOne() const { return m_cells && m_cells->size() == 1; }
    void UpdateDeleteButton();

    CDataCellDlg* m_dialog;
    std::vector<CDataCell*>* m_cells;
    ListCtrlZebra* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    std::vector<BalancingEntry> m_stored;
    std::vector<BalancingEntry> m_deleted;
    std::vector<BalancingEntry> m_added;
    bool m_initialised = false;
};

std::unique_ptr<ICellDlgPage> CreateCellBalancePage(CDataCellDlg& dialog, CellPageKind kind);
