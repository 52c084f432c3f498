#pragma once

#include "dialogs/cell/CellDlgPage.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <memory>
#include <vector>

class CDataCell;
class CDataCellDlg;
class CLimitsTool3;
class LimitsPack;
class QComboBox;
class QLineEdit;
class QTreeWidget;

// The "Limits" page of one order-analysis cell: a pack per order with its reference vector
// (amplitude and phase) and the limits on the distance from it. The list switches packs on
// (type 4) or off (type 1); the packs are held in RMS and shown in the chosen detection type.
// The page edits copies; the save thread hands them to the cell.
class CellOrdALimits : public platform::ui::Dialog, public ICellDlgPage {
    DECLARE_MESSAGE_MAP()
public:
    CellOrdALimits(CDataCellDlg* dialog, std::vector<CDataCell*>* cells);
    ~CellOrdALimits() override;

    platform::ui::Dialog* GetPageWindow() override { return this; }
    // Commits the shown pack and copies the list's check boxes for the save thread.
    void PrepareSave() override;
    bool SaveStep(int& changed, I_InfoWnd* progress, double from, double to) override;
    // On the save thread: the cell's packs replaced by the page's when they differ.
    void Save(int& changed);

    void LoadPacks();
    // Commits the shown pack, then shows the pack of the first selected row.
    void SelectPack();
    // The shown values into the selected pack, in RMS.
    void ApplyEdits();
    void OnDetectTypeChange();

    // The edit's text as a number: the previous exact value when the text is the previous one;
    // a text that does not parse is reported and refused.
    bool ReadEditDouble(QLineEdit* edit, double& target, const QString& label, const QString& previousText,
                        double previousValue);

    const std::vector<std::unique_ptr<LimitsPack>>& GetPacks() const { return m_packs; }
    LimitsPack* GetSelectedPack() const { return m_selected; }
    int GetDetectType() const { return m_detectType; }
    QTreeWidget* GetList() const { return m_list; }
    CLimitsTool3* GetLimitEditor() const { return m_editor.get(); }

    static constexpr int IDD = 17124;
    static constexpr int IDC_ORDER_LABEL = 2034;
    static constexpr int IDC_LIST = 1511;
    static constexpr int IDC_AMPLITUDE_LABEL = 2036;
    static constexpr int IDC_AMPLITUDE = 2035;
    static constexpr int IDC_PHASE_LABEL = 2038;
    static constexpr int IDC_PHASE = 2037;
    static constexpr int IDC_DETECT_LABEL = 1499;
    static constexpr int IDC_DETECT = 1471;
    static constexpr int IDC_DISTANCE_LABEL = 1515;
    static constexpr int IDC_EDITOR_FRAME = 1509;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    CDataCell* FirstCell() const;
    void EnablePackControls(bool enable);
    // The detection type of the box's selection, 1 without one.
    int BoxDetectType() const;
    void SelectBoxType(int type);
    // Shows the pack's states and its RMS limit values times the factor in the editor.
    void LoadEditor(const LimitsPack& pack, const std::vector<double>& rms, double factor);
    // The editor's limit values in RMS (x converts the shown type into RMS). The editor holds
    // its values as rounded texts: a value left as it was shown gives back its exact value.
    std::vector<double> EditorValuesRms(double x) const;

    CDataCellDlg* m_dialog;
    std::vector<CDataCell*>* m_cells;
    std::vector<std::unique_ptr<LimitsPack>> m_packs;
    LimitsPack* m_selected = nullptr;
    int m_detectType = 1;
    QString m_ampText;
    double m_ampValue = 0;
    QString m_phaseText;
    double m_phaseValue = 0;
    std::unique_ptr<CLimitsTool3> m_editor;
    // The exact RMS values of the editor's content, and what the editor gave back for them.
    std::vector<double> m_limitsRms;
    std::vector<double> m_limitsShown;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_amplitude = nullptr;
    QLineEdit* m_phase = nullptr;
    QComboBox* m_detect = nullptr;
    // The rows' packs and check boxes, copied for the save thread.
    std::vector<std::pair<LimitsPack*, bool>> m_rowChecks;
};

// The creator the dialog registers for the order-analysis limits page.
std::unique_ptr<ICellDlgPage> CreateCellOrdALimitsPage(CDataCellDlg& dialog, CellPageKind kind);
