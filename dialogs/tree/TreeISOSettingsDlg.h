#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

class CTreeDlg;
class QCheckBox;
class QComboBox;
class QTextEdit;

// The ISO 20816 tab: the machine group and foundation of the edited machines, a text that
// explains the groups, and a switch that gives the machines' velocity cells ISO limits.
class CTreeISOSettingsDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 634;
    static constexpr int IDC_GROUP_LABEL = 1705;
    static constexpr int IDC_GROUP = 1706;
    static constexpr int IDC_FOUNDATION_LABEL = 1707;
    static constexpr int IDC_FOUNDATION = 1267;
    static constexpr int IDC_APPLY_TO_CELLS = 1761;
    static constexpr int IDC_HELP = 1238;
    // Codes of the lists (also stored, except Various).
    static constexpr int32_t CODE_VARIOUS = 1;
    static constexpr int32_t CODE_NONE = 2;
    static constexpr int32_t FOUNDATION_RIGID = 3;
    static constexpr int32_t FOUNDATION_FLEXIBLE = 4;

    explicit CTreeISOSettingsDlg(CTreeDlg* owner);

    // The data of the selected entry; 0 when none is selected.
    int32_t GetSelectedGroup() const;
    int32_t GetSelectedFoundation() const;
    int32_t GetMachineGroupCode() const { return GetSelectedGroup(); }
    int32_t GetFoundationCode() const { return GetSelectedFoundation(); }
    // The first foundation entry of the code; nothing changes without one.
    void SelectFoundation(int32_t code);
    // Writes the selections into the edited items; 1, or 0 without an owner.
    int Apply(bool& changed);
    int SaveToItems(bool& changed) { return Apply(changed); }

    int32_t GetStartGroup() const { return m_StartGroup; }
    int32_t GetStartFoundation() const { return m_StartFoundation; }
    QComboBox* GetGroupList() const { return m_pGroup; }
    QComboBox* GetFoundationList() const { return m_pFoundation; }
    QCheckBox* GetApplyBox() const { return m_pApply; }
    QTextEdit* GetHelpText() const { return m_pHelp; }

    void OnGroupChanged();
    void OnFoundationChanged();

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

    DECLARE_MESSAGE_MAP()

private:
    static const platform::ui::DialogTemplate* Template();
    void FillHelpText();

    CTreeDlg* m_pOwner; // not owned
    bool m_bInitialised = false;
    int32_t m_StartGroup = CODE_NONE;
    int32_t m_StartFoundation = CODE_NONE;
    int m_ApplyToCells = 0;
    QComboBox* m_pGroup = nullptr;
    QComboBox* m_pFoundation = nullptr;
    QCheckBox* m_pApply = nullptr;
    QTextEdit* m_pHelp = nullptr;
};
