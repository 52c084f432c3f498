#pragma once

#include "core/DurationText.h"
#include "platform/ui/Dialog.h"

#include <QString>

class QCheckBox;
class QLineEdit;

// The four reduction rules edited in one layout: short-time rules left, long-time rules
// right, the static rules above the dynamic ones. A field is checked when it loses the focus
// and put back to its last valid value when it fails; OK reads every rule back, refuses a
// short-time rule that does not end before its long-time one and asks before it ends. Enter
// does nothing.
class CReduceRulesDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    CReduceRulesDlg(const platform::ui::DialogTemplate* dialogTemplate, const ReductionRuleSet& rules,
                    QWidget* parent);

    const ReductionRuleSet& GetRules() const { return m_Rules; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The dialog's own durations beyond the rules; stored in seconds.
    virtual void ReadOwnFields() {}
    // A field of the dialog's own: true when the focus loss was handled.
    virtual bool ValidateOwnField(QLineEdit*) { return false; }
    // A run now with no rule ticked would delete nothing: OK says so and keeps the dialog open.
    virtual bool RefusesNoRule() const { return false; }
    // A duration field: stores the valid text in ms, else warns and puts the stored value back.
    bool ValidateDuration(QLineEdit* edit, double& ms);
    void WatchField(int id);
    QLineEdit* Edit(int id);

private:
    void OnRuleClicked();
    void EnableRuleFields(int rule);
    bool ValidateField(QLineEdit* edit);
    void Warn(QLineEdit* edit, const QString& restored);

    ReductionRuleSet m_Rules;
    bool m_Warning = false;
};

// The settings of the online data reduction of a database: the rules, how often the
// reduction runs and how long one run may take (seconds), and the shrink afterwards, whose
// box is hidden for a database that cannot shrink and then handed back as it came.
class ReduceDMDlg : public CReduceRulesDlg {
public:
    static constexpr int IDD = 17133;

    ReduceDMDlg(const ReductionRuleSet& rules, double intervalS, double maxTimeS, int shrink,
                int shrinkSupported, QWidget* parent = nullptr);

    void GetSettings(ReductionRuleSet& rules, double& intervalS, double& maxTimeS, int& shrink) const;

protected:
    bool OnInitDialog() override;
    void ReadOwnFields() override;
    bool ValidateOwnField(QLineEdit* edit) override;

private:
    double m_IntervalS;
    double m_MaxTimeS;
    int m_Shrink;
    int m_ShrinkSupported;
};

// The rules of a reduction run now. The reference time stays hidden.
class ReduceExDlg : public CReduceRulesDlg {
public:
    static constexpr int IDD = 745;

    ReduceExDlg(const ReductionRuleSet& rules, bool useRefTime, double refTime, QWidget* parent = nullptr);

    void GetSettings(ReductionRuleSet& rules, bool& useRefTime, double& refTime) const;

protected:
    bool OnInitDialog() override;
    void ReadOwnFields() override;
    bool RefusesNoRule() const override { return true; }

private:
    bool m_UseRefTime;
    double m_RefTime;
};

// The frame's name for the online reduction settings dialog.
using ReduceKxDlg = ReduceDMDlg;
