#pragma once

// The "Images" page of the data cell dialog for image cells: the pictures of the selected
// cells, added from files, renamed and re-dated, exported and deleted. Nothing is written
// before the save thread's SaveBinary.
#include "dialogs/cell/CellFileDlg.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One row of the images page.
struct ImageEntry {
    int cellId = -1; // -1: added here
    int itemId = -1; // -1: added here
    double time = 0;
    QString name;
    int width = 0;
    int height = 0;
    CDataCell* cell = nullptr; // not owned; none for an added picture
    QString sourcePath;        // added pictures only
    int resize = 0;            // 1: scaled to width x height when stored
};

struct ImageColumn {
    int kind = 0; // 0 #, 1 date/time, 2 cell, 3 name, 4 size
    QString title;
    double share = 0; // 0 or below: an equal part of the rest
    int format = 0;
};

// The creator of CellPageKind::Image.
std::unique_ptr<ICellDlgPage> CreateCellImagePage(CDataCellDlg& dialog, CellPageKind kind);

// The multi-select picture chooser: the chosen paths that name existing files.
void ChooseImageFiles(QWidget* parent, QStringList& paths);

class CellImageDlg : public CellItemsPage {
    DECLARE_MESSAGE_MAP()
public:
    CellImageDlg(CDataCellDlg* dialog, std::vector<CDataCell*>* cells);

    bool SaveBinary() override { return Save() != 0; }
    void ForgetUndoneSave() override;

    void BuildColumns();
    // The number of pictures; -1 when the cells are not all image cells or a list fails.
    int LoadImages();
    void OnAdd();
    void OnDelete() override;
    void OnEdit();
    void OnExport();
    void OnSelectAll() override;
    void OnDblClk() override { OnEdit(); }
    void UpdateButtons() override;
    void SelectOnlyRow(int row);
    int Save();

    const std::vector<ImageEntry>& Entries() const { return m_entries; }
    const std::vector<ImageColumn>& Columns() const { return m_columns; }

    static constexpr int IDC_EDIT = CellFileDlg::IDC_OPEN;
    static constexpr int IDC_EXPORT = CellFileDlg::IDC_EXPORT;

protected:
    bool OnInitDialog() override;
    QString RowText(int row, int column) const override;

private:
    void Refresh();
    // The entry from a picture file; false when it cannot be read as a picture.
    bool MakeEntry(const QString& path, const QString& name, double time, ImageEntry& entry) const;
    void ExportSeveral(const std::vector<int>& rows);

    std::vector<CDataCell*>* m_cells;
    std::vector<ImageColumn> m_columns;
    std::vector<ImageEntry> m_entries;
    std::vector<ImageEntry> m_deleted;
    std::vector<ImageEntry> m_deletedInSave;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_export = nullptr;
    bool m_initialised = false;
};
