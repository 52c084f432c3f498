#pragma once

#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Dialog.h"

#include <QString>

class QLineEdit;

// Asks for the tolerance band around a reference spectrum: a horizontal tolerance in the
// horizontal unit and a vertical one in the vertical unit, neither negative.
class ReferenceSpecDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 679;
    explicit ReferenceSpecDlg(QWidget* parent = nullptr);
    ~ReferenceSpecDlg() override;

    void SetValues(double horizontal, const k220::PhysicalUnit& horizontalUnit, double vertical,
                   const k220::PhysicalUnit& verticalUnit, int dontAskAgain);
    void GetValues(double& horizontal, double& vertical, int& dontAskAgain) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    double m_Horizontal = 0;
    double m_Vertical = 150;
    int m_DontAskAgain = 0;
    k220::PhysicalUnit m_HorizontalUnit;
    k220::PhysicalUnit m_VerticalUnit;
};

// Asks for a static cell's reference value in the unit it is shown in.
class ReferenceStatDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 519;
    explicit ReferenceStatDlg(QWidget* parent = nullptr);
    ~ReferenceStatDlg() override;

    void SetValue(double value, const k220::PhysicalUnit& unit);
    double GetValue() const { return m_Value; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    double m_Value = -1;
    QString m_UnitLabel = QStringLiteral("No text");
};
