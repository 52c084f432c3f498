#pragma once

#include "core/k220/PhysicalUnit.h"
#include "dialogs/cell/CellDlgPage.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class CDataCell;
class CDataCellDlg;
class CLimitsTool3;
class LimitsPack;
class QButtonGroup;
class QComboBox;

// One pack shared by several cells, each pair holding the guid of the cell's own copy.
struct LimitsStatGroup {
    int identical = 1; // every cell of the group had the same pack
    std::unique_ptr<LimitsPack> pack;
    std::vector<std::pair<CDataCell*, QString>> cells;
};

// New packs merged into a cell's packs by guid: a new guid is appended (taken out of
// newPacks), a known one replaces the content of an unequal pack. changed is set on any change.
void MergeGroupPacksIntoCell(std::vector<std::unique_ptr<LimitsPack>>& newPacks,
                             std::vector<std::unique_ptr<LimitsPack>>& cellPacks, int& changed);

// The "Limits" page of static (mode 0), octave (1) and ultrasound (2) cells: one limit pack
// for all edited cells, of the kind None, ISO 20816, Quelm (the maker's levels with a
// multiplier) or User (values in the limit editor). The page edits copies; the save thread
// writes the chosen pack into every cell.
class LimitsStatDlg : public platform::ui::Dialog, public ICellDlgPage {
    DECLARE_MESSAGE_MAP()
public:
    LimitsStatDlg(CDataCellDlg* dialog, int mode);
    ~LimitsStatDlg() override;

    enum Kind { KindNone = 0, KindIso = 1, KindQuelm = 2, KindUser = 3 };

    platform::ui::Dialog* GetPageWindow() override { return this; }
    // Copies the editor into the group's pack and the boxes' choices for the save thread.
    void PrepareSave() override;
    bool SaveStep(int& changed, I_InfoWnd* progress, double from, double to) override;
    void OnUnitChanged(const k220::PhysicalUnit& unit) override { SetUnit(unit); }
    void Refresh() override { RecheckKinds(); }

    // 1, or 0 without a group or pack; changed 1 when the cells' alarms must be evaluated again.
    int Save(int& changed);
    bool SetUnit(const k220::PhysicalUnit& unit);
    void RecheckKinds();
    void OnKindChange();
    void OnNewLimits();
    // The machine group check of kind ISO 20816: warns of machines without an ISO group.
    void CheckIsoGroups();

    LimitsStatGroup* GetGroup();
    const std::vector<std::unique_ptr<LimitsStatGroup>>& GetGroups() const { return m_groups; }
    int GetKind() const { return m_kind; }
    int GetMode() const { return m_mode; }
    CLimitsTool3* GetLimitEditor() const { return m_editor.get(); }
    const std::vector<k220::PhysicalUnit>& GetUnits() const { return m_units; }

    static constexpr int IDD = 17114;
    static constexpr int IDC_NONE = 1265;
    static constexpr int IDC_ISO = 1266;
    static constexpr int IDC_QUELM = 1708;
    static constexpr int IDC_USER = 1709;
    static constexpr int IDC_MULTIPLIER_LABEL = 2160;
    static constexpr int IDC_MULTIPLIER = 2131;
    static constexpr int IDC_DETECT_LABEL = 2161;
    static constexpr int IDC_DETECT = 2132;
    static constexpr int IDC_UNIT_LABEL = 1498;
    static constexpr int IDC_UNIT = 1463;
    static constexpr int IDC_EDITOR_FRAME = 1509;
    static constexpr int IDC_NOTICE = 1239;
    static constexpr int IDC_NEW_LIMITS = 1712;
    static constexpr int kDetailsCommand = 42;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    std::vector<CDataCell*> Cells() const;
    void LoadGroups();
    void ConvertPackUnits();
    void CreateDefaultGroup();
    void InitPage();
    void ShowNotice(const QString& text);
    void FillUnitBox(const k220::PhysicalUnit& unit);
    bool SelectUnit(const k220::PhysicalUnit& unit);
    bool IsIsoAllowed() const;
    bool IsQuelmAllowed() const;
    void UpdateKindRadios();
    void UpdateControls();
    // Checks the radio of the kind; a kind outside 0 to 3 checks none (and is None).
    void SelectKind(int kind);
    void ShowKindControls(bool show);
    std::vector<std::unique_ptr<LimitsPack>> BuildCellPacks(CDataCell* cell) const;

    CDataCellDlg* m_dialog;
    int m_mode;
    int m_kind = KindNone;
    std::vector<std::unique_ptr<LimitsStatGroup>> m_groups;
    std::vector<k220::PhysicalUnit> m_units;
    std::unique_ptr<CLimitsTool3> m_editor;
    QButtonGroup* m_kinds = nullptr;
    QComboBox* m_multiplier = nullptr;
    QComboBox* m_detect = nullptr;
    QComboBox* m_unit = nullptr;
    bool m_initialised = false;

    // What the save thread reads of the controls, copied on the GUI thread.
    struct SaveInput {
        int kind = KindNone;
        int unitIndex = -1;
        bool multiplierChosen = false;
        double multiplierValue = 0;
        QString multiplierText;
        QString detectText;
    } m_saveInput;
};

// The creator the dialog registers for the three value limit pages (by the kind: mode 0, 1, 2).
std::unique_ptr<ICellDlgPage> CreateLimitsStatPage(CDataCellDlg& dialog, CellPageKind kind);
