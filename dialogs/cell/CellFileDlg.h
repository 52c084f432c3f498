#pragma once

// The "Files" page of the data cell dialog for file cells, and what it shares with the
// "Images" page: their one template (580) and their striped list whose rows are answered
// from the page's entries on request.
#include "dialogs/cell/CellDlgPage.h"
#include "model/cells/CellBinaries.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Wnd.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CDataCell;
class CDataCellDlg;
class QPushButton;

namespace platform::ui {
struct DialogTemplate;
}

// The template of both binary-item pages: list 1389 and the buttons 1572 to 1575.
const platform::ui::DialogTemplate& CellItemsTemplate();

// The rows of a binary-item page as a table: the count and every text come from the page.
class CellItemsModel : public QAbstractTableModel {
public:
    using TextOf = std::function<QString(int row, int column)>;
    explicit CellItemsModel(TextOf text) : m_text(std::move(text)) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_titles.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void SetColumns(const QStringList& titles);
    // The item count set again: the list forgets its rows and asks for the texts anew.
    void SetRowCount(int rows);

private:
    TextOf m_text;
    QStringList m_titles;
    int m_rows = 0;
};

// The striped report list over the model: full rows, grid lines, several rows selectable.
class CellItemsList : public platform::ui::Wnd<QTreeView> {
public:
    explicit CellItemsList(CellItemsModel::TextOf text);
    CellItemsModel* Model() const { return m_model; }
    // The selected rows in ascending order.
    std::vector<int> SelectedRows() const;

private:
    CellItemsModel* m_model;
};

// What the binary-item pages have in common: the list put in the template's place, the
// keys and double click handed to the page, and cancel closing the whole dialog.
class CellItemsPage : public platform::ui::Dialog, public ICellDlgPage {
public:
    explicit CellItemsPage(CDataCellDlg* dialog);
    platform::ui::Dialog* GetPageWindow() override { return this; }
    CellItemsList* GetList() const { return m_list; }

    virtual void OnDelete() = 0;
    virtual void OnSelectAll() = 0;
    virtual void OnDblClk() = 0;
    virtual void UpdateButtons() = 0;

protected:
    // Makes the list and connects its notifications; the texts come from RowText.
    void SetUpList();
    virtual QString RowText(int row, int column) const = 0;
    void OnOK() override {}
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CDataCellDlg* m_dialog;
    CellItemsList* m_list = nullptr;
};

// One row of the files page.
struct FileEntry {
    CDataCell* cell = nullptr; // not owned
    FileItemInfo info;
    int changed = 0;    // 1: attached here
    QString sourcePath; // attached files only
};

// The creator of CellPageKind::File.
std::unique_ptr<ICellDlgPage> CreateCellFilePage(CDataCellDlg& dialog, CellPageKind kind);

// The attached files of the selected file cells: attach from disk, remove, open in the
// folder. Nothing is written before the save thread's SaveBinary.
class CellFileDlg : public CellItemsPage {
    DECLARE_MESSAGE_MAP()
public:
    CellFileDlg(CDataCellDlg* dialog, std::vector<CDataCell*> cells);

    bool SaveBinary() override { return Save() != 0; }
    void ForgetUndoneSave() override;

    void OnAdd();
    void OnDelete() override;
    void OnOpen();
    void OnSelectAll() override;
    void OnDblClk() override { OnOpen(); }
    void UpdateButtons() override;
    void GetSelectedRows(std::vector<int>& rows) const;
    // 1 when every deletion and attachment succeeded, else 0; each is tried.
    int Save();

    const std::vector<FileEntry>& Entries() const { return m_entries; }
    const std::vector<FileEntry>& DeleteList() const { return m_deleted; }

    static constexpr int IDD = 580;
    static constexpr int IDC_LIST = 1389;
    static constexpr int IDC_ADD = 1572;
    static constexpr int IDC_DELETE = 1573;
    static constexpr int IDC_OPEN = 1574;
    static constexpr int IDC_EXPORT = 1575;
    static constexpr int64_t kMaxFileBytes = 100000000;

protected:
    bool OnInitDialog() override;
    QString RowText(int row, int column) const override;

private:
    void Refresh();

    std::vector<CDataCell*> m_cells;
    std::vector<FileEntry> m_entries;
    std::vector<FileEntry> m_deleted;
    // The rows the last save attached, with the item ids they had before.
    std::vector<std::pair<size_t, int32_t>> m_addedInSave;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_open = nullptr;
    bool m_initialised = false;
};

// The file-name part of a stored name, or empty when that part is empty, "." or "..": a
// name from the database never leads out of the folder it is written into.
QString SafeItemFileName(const QString& name);
