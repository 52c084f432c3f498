#pragma once

#include "controls/MyTabCtrl.h"
#include "controls/PropertyGridCtrl.h"
#include "dialogs/cell/CellDlgPage.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class BandXml;
class BandsXml;
class CDataCell;
class CDataCellDlg;
class IPropertyItem;
class QPushButton;

// A band's name and guid, as the limit pages list them.
using BandNameGuid = std::pair<QString, QString>;

// The sort of bands by name: UTF-16 code units, case-sensitive.
bool CompareBandNames(const BandXml* a, const BandXml* b);
// The bands' range faults (minimum above, equal to or below zero and the maximum) in one
// warning owned by the page; true when there are none.
bool ConfirmBandRanges(QWidget* owner, const std::vector<std::unique_ptr<BandXml>>& bands);

// The "Bands" page of the data cell dialog: the cell's own bands and those it inherits from
// its branches in one multi-column grid. Own bands are renamed, edited, switched off and
// deleted; inherited ones only switched off or on for this cell. The cell changes only when
// the save thread applies the page.
class CellBands : public platform::ui::Dialog,
                  public ICellDlgPage,
                  public CListCtrlCallBack,
                  public IInfoTab {
    DECLARE_MESSAGE_MAP()
public:
    CellBands(CDataCellDlg* dialog, std::vector<CDataCell*>* cells);
    ~CellBands() override;

    // --- The page's steps ---
    platform::ui::Dialog* GetPageWindow() override { return this; }
    // Copies the grid's rows for the save thread, which reads no widget.
    void PrepareSave() override;
    void ApplyBands(int& changed, int& limitPacksAffected) override;
    void ReadTemplate(XmlSubtypePar& set) override;
    void WriteTemplate(XmlSubtypePar& set) override;
    // The own bands are consistent; else false after a warning naming each fault.
    bool CanLeave() override;

    // --- The grid's call-backs ---
    void OnSelectionChanged() override;
    void OnDoubleClickRow(int row) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int32_t CanChangeCell(int row, int column) override;

    // The rows prepared for the save into the cell; changed and limitPacksAffected become 1
    // when something applies and are left as they are otherwise. False without a cell or
    // when the bands stay as they were.
    bool ApplyToCell(int& changed, int& limitPacksAffected);
    // Every row replaced by the template's bands; false without a list, a grid or a cell.
    bool LoadFromTemplate(BandsXml* bands);
    // The list emptied and filled with the own bands of the grid; false without a list.
    bool WriteToTemplate(BandsXml* bands) const;
    // Name and guid of every row with a name (with all false only the used ones).
    void GetBandNames(std::vector<BandNameGuid>& out, bool all) const;
    void GetBandList(std::vector<BandNameGuid>& out, bool all) const { GetBandNames(out, all); }
    // The detection chosen in the row of the guid; 0 when no row has it.
    int32_t GetBandDetectType(const QString& guid) const;
    // The row's first item of the column title (compared exactly), or null.
    static IPropertyItem* FindRowItem(const PropertyGridRow* row, const QString& title);
    static IPropertyItem* FindRowItemByName(const PropertyGridRow* row, const QString& title) {
        return FindRowItem(row, title);
    }

    void OnAdd();
    void OnDelete();
    // The first selected row's name through the one-value dialog.
    void RenameSelected();

    CPropertyGridMultiColCtrl* GetGrid() const { return m_grid; }
    CDataCell* GetCell() const { return m_cell; }

    static constexpr int IDD = 537;
    static constexpr int IDC_GRID_PLACEHOLDER = 1512;
    static constexpr int IDC_ADD = 1391;
    static constexpr int IDC_DELETE = 1261;
    static constexpr double kMaxLimit = 9000000.0;

    // A grid row as the save thread reads it.
    struct RowCopy {
        QString guid;
        bool used = true;
        QString name;
        double min = 0;
        double max = 0;
        int32_t detectTp = 0;
        int32_t unit = 0;
        int32_t branchId = -1;
    };

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void AddBandRow(int position, const QString& guid, bool used, const QString& name, double min, double max,
                    int32_t detectTp, int32_t unit, int32_t branchId);
    void AddRowsOf(std::vector<std::unique_ptr<BandXml>>& bands);
    // The rows with an item in every column, in grid order.
    std::vector<RowCopy> CopyRows() const;
    static std::vector<std::unique_ptr<BandXml>> BandsOf(const std::vector<RowCopy>& rows, bool own);
    // The spectrum limits page names the band in one of its packs.
    bool PackUsesBand(const QString& guid) const;

    CDataCellDlg* m_dialog;
    CDataCell* m_cell = nullptr;
    CPropertyGridMultiColCtrl* m_grid = nullptr; // owned
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_initialised = false;
    std::vector<RowCopy> m_saveRows;
};

// The creator the dialog registers for the bands page.
std::unique_ptr<ICellDlgPage> CreateCellBandsPage(CDataCellDlg& dialog, CellPageKind kind);
