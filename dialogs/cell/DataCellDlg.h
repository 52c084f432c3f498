#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/Progress.h"
#include "dialogs/cell/CellDlgPage.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <memory>
#include <vector>

class CDataCell;
class CDataCellParams;
class CMyTabCtrl;
class I_Db;
class IGraphHost;
class LimPackVect;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RefSpec;
struct SubTypeRec;

// The properties of one data cell or of several selected together: name, reading template,
// the cells' ids, the copy-to-all-inputs box for new cells and the pages the cells' types
// call for. The pages keep the edits until OK, which writes the name and runs the save
// thread under the "Saving" progress window. Template actions write the database at once.
class CDataCellDlg : public platform::ui::Dialog, public CProgress {
public:
    // The cells are copied; dbWindow (may be null: new cells) is the window that shows them;
    // initialPage is the title of the tab to show first (empty: the first).
    CDataCellDlg(QWidget* parent, const std::vector<CDataCell*>& cells, IGraphHost* dbWindow,
                 const QString& initialPage = {});
    ~CDataCellDlg() override;

    // --- What the pages call back ---
    void GetCellsCopy(std::vector<CDataCell*>& out) const;
    // The dialog's own list, for the pages that work on it.
    std::vector<CDataCell*>* GetCellsPtr() { return &m_Cells; }
    // The first cell's database; null without cells.
    I_Db* GetDb() const;
    // A page reports an edit: the template box goes back to "< No template >".
    void OnParametersEdited();
    void RefreshStatLimitsPage();
    // Hands the parameters page's unit to the limit and online pages.
    void NotifyUnitChanged();
    // The parameters page's unit; the undefined unit without that page.
    k220::PhysicalUnit GetCurrentUnit() const;
    // The unit the limit pages show values in; false when the cells have none in common.
    bool GetCommonUnit(k220::PhysicalUnit& unit) const;
    // The parameters page's Fmin and Fmax in Hz; false without the page.
    bool GetFrequencyRange(double& fmin, double& fmax) const;
    bool GetDetectionType(int& type) const;
    // The spectrum limits page's packs, null without that page.
    LimPackVect* GetSpecAbsLimitsBands() const;
    // The record's first two values, the unit and the time to the centre-line page.
    bool ComputeCenterLinePosition(const MeasValue& rec, const k220::PhysicalUnit& unit, double time);

    // --- The same under the names the limit and online pages use ---
    bool GetCellsDisplayUnit(k220::PhysicalUnit& unit) const { return GetCommonUnit(unit); }
    bool GetParamsDetectType(int& type) const { return GetDetectionType(type); }
    bool GetParamsFreqRange(double& fmin, double& fmax) const { return GetFrequencyRange(fmin, fmax); }
    k220::PhysicalUnit GetParamsUnit() const { return GetCurrentUnit(); }
    void GetSelectedCells(std::vector<CDataCell*>& out) const { GetCellsCopy(out); }
    void OnPageChanged() { OnParametersEdited(); }
    void OnParamsChanged() { RefreshStatLimitsPage(); }
    void OnParamsUnitChanged() { NotifyUnitChanged(); }

    // --- Reading templates ---
    void OnTemplateSelected();
    void OnSaveAsTemplate();
    void OnDeleteTemplate();

    // The save thread: runs on the worker of CProgress::Run. False when a write or the commit
    // failed: the save stopped there and the cell rows were not written. A throw leaves none
    // of them written either.
    bool SaveThread();

    // The page of the kind, null when it was not created.
    ICellDlgPage* GetPage(CellPageKind kind) const;
    CMyTabCtrl* GetTabs() const { return m_tabs; }
    bool IsCopyToAllInputsShown() const { return m_showCopyToAllInputs; }

    // The tab titles of the page kinds.
    static QString PageTitle(CellPageKind kind);

    std::vector<CDataCell*> m_Cells;
    IGraphHost* m_dbWindow = nullptr; // not owned
    QString m_initialPage;
    bool m_allCellsNew = true;
    bool m_showCopyToAllInputs = false;
    // After OK: the box was shown and checked.
    bool m_copyToAllInputs = false;
    // What stopped the last save thread, as the user is told it; empty when it ran to its end.
    // Written by the worker, read after it has been joined.
    QString m_saveError;
    // A save of this dialog failed: the cells in memory may hold what their rows do not, and
    // Cancel reads them again.
    bool m_saveFailed = false;
    // The last save thread returned false, or threw once the rows were under way: every row it
    // wrote was rolled back.
    bool m_rowsRolledBack = false;
    // The cells the last save thread evaluated again; written by the worker, read after it has
    // been joined.
    std::vector<CDataCell*> m_evaluatedCells;

    // The reference record of the first cell.
    CDataCell* m_statRefCell = nullptr;
    int m_statRefId = 0;
    MeasValue m_statRef{};
    int m_statRefModified = 0;
    std::unique_ptr<RefSpec> m_refSpec;

    CMyTabCtrl* m_tabs = nullptr;

    std::unique_ptr<ICellDlgPage> m_paramsDlg;
    std::unique_ptr<ICellDlgPage> m_routeDlg;
    std::unique_ptr<ICellDlgPage> m_imageDlg;
    std::unique_ptr<ICellDlgPage> m_fileDlg;
    std::unique_ptr<ICellDlgPage> m_balanceDlg;
    std::unique_ptr<ICellDlgPage> m_bandsDlg;
    std::unique_ptr<ICellDlgPage> m_statLimits;
    std::unique_ptr<ICellDlgPage> m_octLimits;
    std::unique_ptr<ICellDlgPage> m_ultrasoundLimits;
    std::unique_ptr<ICellDlgPage> m_delvanLimits;
    std::unique_ptr<ICellDlgPage> m_ordALim;
    std::unique_ptr<ICellDlgPage> m_specAbsLimDlg;
    std::unique_ptr<ICellDlgPage> m_editDataDlg;
    std::unique_ptr<ICellDlgPage> m_statRefDlg;
    std::unique_ptr<ICellDlgPage> m_specRefDlg;
    std::unique_ptr<ICellDlgPage> m_onlineDlg;
    std::unique_ptr<ICellDlgPage> m_centerLineDlg;

    // Control ids of the frame.
    static constexpr int IDC_NAME = 1013;
    static constexpr int IDC_NAME_LABEL = 1040;
    static constexpr int IDC_TEMPLATE = 1020;
    static constexpr int IDC_TEMPLATE_LABEL = 1041;
    static constexpr int IDC_SAVE_TEMPLATE = 1022;
    static constexpr int IDC_DELETE_TEMPLATE = 1297;
    static constexpr int IDC_INFO = 1573;
    static constexpr int IDC_COPY_TO_ALL_INPUTS = 1856;
    static constexpr int IDC_TABS = 1033;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(platform::ui::DataExchange* dx) override;

    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<ICellDlgPage>& PageMember(CellPageKind kind);
    // The parameters page as its own class, null without it.
    CDataCellParams* ParamsPage() const;
    QString BuildInfoText() const;
    void FillTemplates();
    void BuildPages();
    // Makes the page of the kind when a creator is registered and adds its tab.
    void AddPage(CellPageKind kind);
    void SetStatReference();
    void SetSpecReference();
    // The Delete and Save rules of the template buttons.
    void ApplyTemplateButtonRules();
    // Where a name added by the user goes in the box: before the first entry from index 1
    // whose text is greater without regard to case.
    int SortedInsertIndex(const QString& name) const;
    static void SaveThreadWorker(ProgressJob* job);
    // After a failed save: the cells new at the start lose the ids their rolled-back rows gave
    // them (ids: each cell's id before the save).
    void ForgetRolledBackRows(const std::vector<int32_t>& ids);
    // Every stored cell as its row holds it, and the views that show it refreshed.
    void ReloadCellsFromRows();
    // The template box's entry and its id (0 for none).
    int SelectedTemplateId() const;
    // Entry 0, when the box has entries.
    void SelectNoTemplate();
    // The template's XML part to the pages that keep one.
    void ReadTemplateIntoPages(int id);

    // --- What the dialog asks of the parameters page (neutral without it) ---
    int ParamsTemplateId() const;
    void SetParamsTemplateId(int id);
    // The record may be null (no template).
    void ApplyParamsTemplate(const SubTypeRec* rec);
    void FillParamsBlock(uint8_t* block);

    QLineEdit* m_name = nullptr;
    QComboBox* m_template = nullptr;
    QLabel* m_templateLabel = nullptr;
    QPushButton* m_saveTemplate = nullptr;
    QPushButton* m_deleteTemplate = nullptr;
    QLabel* m_info = nullptr;
    QCheckBox* m_copyBox = nullptr;
};
