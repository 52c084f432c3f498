#pragma once

#include "database/DbRecords.h"

#include <QDialog>

class I_Db;
class QCheckBox;
class QLineEdit;
class QTableWidget;

// One bearing of the library: its name and either its geometry (the defect-frequency orders
// computed from it) or the four orders themselves.
class BearingEditDlg : public QDialog {
public:
    static constexpr int IDC_NAME = 1001;
    static constexpr int IDC_NB = 1002; // NB, BD, PD, CA follow
    static constexpr int IDC_COEF = 1006;
    static constexpr int IDC_FTF = 1007; // FTF, BSF, BPFO, BPFI follow
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;

    BearingEditDlg(const BearingRec& bearing, const QString& caption, QWidget* parent);

    // The bearing after OK; its orders computed when it is given by its geometry.
    const BearingRec& GetBearing() const { return m_Bearing; }
    QLineEdit* Field(int id) const;

private:
    void UpdateFields();
    void OnOk();

    BearingRec m_Bearing;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pValues[8] = {};
    QCheckBox* m_pCoef = nullptr;
};

// The bearing library of a database: a table of its rows, every column, with Add, Edit and
// Delete, each stored at once, and Close.
class BearingUserDlg_New : public QDialog {
public:
    static constexpr int IDC_ADD = 1010;
    static constexpr int IDC_EDIT = 1011;
    static constexpr int IDC_DELETE = 1012;
    static constexpr int IDC_CLOSE = 2;

    explicit BearingUserDlg_New(I_Db* db);

    QTableWidget* GetTable() const { return m_pTable; }

private:
    void Fill();
    int CurrentRow() const;
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void UpdateButtons();

    I_Db* m_pDb;
    std::vector<BearingRec> m_Bearings;
    QTableWidget* m_pTable = nullptr;
    QWidget* m_pEdit = nullptr;
    QWidget* m_pDelete = nullptr;
};
