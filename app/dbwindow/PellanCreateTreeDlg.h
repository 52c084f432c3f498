#pragma once

#include <QDialog>

class QLineEdit;

// How many machines the generation adds to the tree, and how many points each gets; both
// whole numbers above 0.
class CPellanCreateTreeDlg : public QDialog {
public:
    enum ControlId {
        IDC_MACHINES = 1000,
        IDC_POINTS = 1001,
    };

    explicit CPellanCreateTreeDlg(QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    int Machines() const { return m_nMachines; }
    int Points() const { return m_nPoints; }

protected:
    void accept() override;

private:
    // The field's number when it is above 0; otherwise its text selected and focused.
    bool TakeField(QLineEdit* field, int& out);

    QLineEdit* m_pMachines = nullptr;
    QLineEdit* m_pPoints = nullptr;
    int m_nMachines = 1;
    int m_nPoints = 1;
};
