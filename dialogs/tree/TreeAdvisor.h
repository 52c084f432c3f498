#pragma once

#include "controls/PropertyItem.h"
#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <vector>

class CBranch;
class CEditTextProperty;
class CPropertyGridMultiColCtrl;
class CTreeDlg;

// The limit values' two markers.
inline constexpr double kAdvisorUndefined = DBL_MAX;
inline constexpr double kAdvisorVarious = -DBL_MAX;

// "--" for undefined, "Various" for the various marker, otherwise the number.
QString FormatAdvisorValue(double value);
// False when the text is no value; `value` is then left as it was.
bool ParseAdvisorValue(const QString& text, double& value);
// As FormatAdvisorValue, with every digit the value holds.
QString ExactAdvisorValueText(double value);
// The pair check of OK: a message and false when the warning cannot be read or lies outside
// its range, or the danger cannot be read or is not above the warning.
bool ValidateAdvisorLimitPair(const QString& warningLabel, const QString& dangerLabel,
                              const CEditTextProperty* warning, const CEditTextProperty* danger);
bool ValidateAdvisorLimitPair(const QString& warningLabel, const QString& dangerLabel,
                              const QString& warningText, const QString& dangerText);

// The Advisor tab: the velocity and acceleration limit pairs the condition advisor applies to
// the edited branches, each with the type that says where it comes from.
class CTreeAdvisor : public platform::ui::Dialog, public ICallBack {
public:
    static constexpr int IDD = 641;
    static constexpr int IDC_GRID_FRAME = 1756;
    // Velocity types: 0 Undefined, 1 User, 2 ISO 20816, 3 Inherited; the page's own codes
    // 5 not read yet and 6 various.
    static constexpr int32_t VEL_UNDEFINED = 0;
    static constexpr int32_t VEL_USER = 1;
    static constexpr int32_t VEL_ISO = 2;
    static constexpr int32_t VEL_INHERITED = 3;
    static constexpr int32_t VEL_NOT_READ = 5;
    static constexpr int32_t VEL_VARIOUS = 6;
    // Acceleration types: 0 Undefined, 1 User, 2 Inherited; 4 not read yet, 5 various.
    static constexpr int32_t ACC_UNDEFINED = 0;
    static constexpr int32_t ACC_USER = 1;
    static constexpr int32_t ACC_INHERITED = 2;
    static constexpr int32_t ACC_NOT_READ = 4;
    static constexpr int32_t ACC_VARIOUS = 5;

    CTreeAdvisor(CTreeDlg* host, const std::vector<CBranch*>& items);
    ~CTreeAdvisor() override;

    void Refresh();
    void OnMachineFlagChanged();
    void OnMachineChanged() { OnMachineFlagChanged(); }
    // False when a pair was refused (a message was shown).
    bool Apply();
    bool SaveToItems() { return Apply(); }
    // Steps 1 and 2 of Apply on their own: the pair checks.
    bool ValidatePairs() const;
    void OnCallback(void* sender, int32_t code) override;

    // Every branch's parent is or lies inside a machine.
    bool AllInsideMachine() const;

    CPropertyGridMultiColCtrl* GetGrid() const { return m_pGrid; }
    int32_t GetVelocityType() const { return m_VelType; }
    int32_t GetAccelerationType() const { return m_AccType; }
    double GetVelocityWarning() const { return m_VelWarning; }
    double GetVelocityDanger() const { return m_VelDanger; }
    const k220::PhysicalUnit& GetVelocityUnit() const { return m_VelUnit; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    static const platform::ui::DialogTemplate* Template();
    void ReadLimits();
    void BuildGrid();
    bool MachineChecked() const;
    // The ISO page's group and foundation; false without the page.
    bool IsoSelection(int32_t& group, int32_t& foundation) const;

    CTreeDlg* m_pHost;                            // not owned
    std::vector<CBranch*> m_Items;                // not owned
    CPropertyGridMultiColCtrl* m_pGrid = nullptr; // owned
    k220::PhysicalUnit m_VelUnit;
    int32_t m_VelType = VEL_NOT_READ;
    double m_VelWarning = 1.0;
    double m_VelDanger = 2.0;
    // The held ISO pair is the one the items store, not the computed one: it stays while the
    // ISO page shows the group and foundation it was read with and the type is not chosen anew.
    bool m_VelPairStored = false;
    int32_t m_StoredIsoGroup = 0;
    int32_t m_StoredIsoFoundation = 0;
    // The type and pairs as the page showed them at the start: a part left as it was is not
    // written at OK, so what the items store (an inherited type, their own pair) stays.
    struct ShownLimits {
        int32_t type = 0;
        double warning = 0, danger = 0;
    };
    bool m_bLimitsRead = false;
    ShownLimits m_ReadVel, m_ReadAcc;
    k220::PhysicalUnit m_AccUnit;
    int32_t m_AccType = ACC_NOT_READ;
    double m_AccWarning = 1.0;
    double m_AccDanger = 2.0;
    // Into the grid, replaced at every rebuild.
    CEditTextProperty* m_pVelWarning = nullptr;
    CEditTextProperty* m_pVelDanger = nullptr;
    CEditTextProperty* m_pAccWarning = nullptr;
    CEditTextProperty* m_pAccDanger = nullptr;
};
