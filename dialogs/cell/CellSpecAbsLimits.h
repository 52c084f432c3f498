#pragma once

#include "controls/MyTabCtrl.h"
#include "dialogs/cell/CellBands.h"
#include "dialogs/cell/CellDlgPage.h"
#include "model/cells/LimitPacks.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <memory>
#include <vector>

class CComboboxDtUnit;
class CDataCell;
class CDataCellDlg;
class CLimitsTool2;
class QComboBox;
class QItemSelection;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The "Limits" page of one spectrum cell: its absolute limit packs, one per band, with the
// quantity, unit and detection of the selected pack and its values and zone states in the
// graphical limit editor. The page edits copies; the save thread hands them to the cell.
class CellSpecAbsLimits : public platform::ui::Dialog, public ICellDlgPage, public IInfoTab {
    DECLARE_MESSAGE_MAP()
public:
    CellSpecAbsLimits(CDataCellDlg* dialog, std::vector<CDataCell*>* cells);
    ~CellSpecAbsLimits() override;

    // --- The page's steps ---
    platform::ui::Dialog* GetPageWindow() override { return this; }
    // The editor's values into its pack before the save thread reads the packs.
    void PrepareSave() override;
    bool SaveStep(int& changed, I_InfoWnd* progress, double from, double to) override;
    void ReadTemplate(XmlSubtypePar& set) override;
    void WriteTemplate(XmlSubtypePar& set) override;
    LimPackVect* GetLimitPacks() override { return &m_packs; }
    // Commits the editor into its pack; the page may always be left.
    bool CanLeave() override;

    // 0 for a null vector, else 1.
    int ApplyTemplate(LimPackVect* packs);
    int SaveAsTemplate(LimPackVect* packs);
    // On the save thread: the cell's packs replaced by the page's when they differ (changed 1);
    // the cell then owns the page's packs.
    void Apply(int& changed);
    // The dialog's template box goes back to "< No template >".
    virtual void NotifyChanged();

    void LoadPacks();
    void ConvertPackUnits();
    void UpdateControls();
    void OnAdd();
    void OnDelete();
    void OnQuantityBox();
    void OnUnitBox();
    void OnDetectBox();
    // The first band without a pack, as the user picks it; false when there is none or the
    // choice was cancelled.
    bool ChooseFreeBand(BandNameGuid& band);

    // The pack of the only selected row, else null.
    LimitsPack* SelectedPack() const;
    QTreeWidget* GetList() const { return m_list; }
    CLimitsTool2* GetLimitEditor() const { return m_editor.get(); }
    const std::vector<BandNameGuid>& GetBands() const { return m_bands; }

    static constexpr int IDD = 536;
    static constexpr int IDC_BANDS_LABEL = 1523;
    static constexpr int IDC_LIST = 1511;
    static constexpr int IDC_ADD = 1391;
    static constexpr int IDC_DELETE = 1261;
    static constexpr int IDC_QUANTITY_LABEL = 1514;
    static constexpr int IDC_QUANTITY = 1479;
    static constexpr int IDC_UNIT_LABEL = 1498;
    static constexpr int IDC_UNIT = 1463;
    static constexpr int IDC_DETECT_LABEL = 1499;
    static constexpr int IDC_DETECT = 1471;
    static constexpr int IDC_EDITOR_FRAME = 1509;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    intptr_t OnLimitToolChanged(uintptr_t wParam, intptr_t lParam);
    void RefillBandList();
    void FillList();
    void SortPacks();
    void OnListItemChanged(QTreeWidgetItem* item, int column);
    void OnListSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void CommitEditor();
    void DestroyEditor();
    // Labels and boxes of quantity, unit and detection, and the editor, by the pack's use.
    void EnablePackControls(bool enable);
    void ShowPair(int labelId, QWidget* box, bool show, bool enable);
    void FillUnitBox(LimitsPack& pack);
    CDataCell* OnlyCell() const;
    CellBands* BandsPage() const;

    CDataCellDlg* m_dialog;
    std::vector<CDataCell*>* m_cells;
    LimPackVect m_packs;
    std::vector<BandNameGuid> m_bands;
    std::unique_ptr<CLimitsTool2> m_editor;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QComboBox* m_quantity = nullptr;
    CComboboxDtUnit* m_unit = nullptr;
    QComboBox* m_detect = nullptr;
    bool m_initialised = false;
    // Set while the page itself changes the list, whose notices are then not the user's.
    bool m_filling = false;
};

// The creator the dialog registers for the spectrum limits page.
std::unique_ptr<ICellDlgPage> CreateCellSpecAbsLimitsPage(CDataCellDlg& dialog, CellPageKind kind);
