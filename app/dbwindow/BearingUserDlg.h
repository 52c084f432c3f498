#pragma once

#include <QDialog>

class I_Db;
class QTableWidget;

// The bearing library of a database as a read-only table, every column of its rows, with a
// Close button.
class BearingUserDlg_New : public QDialog {
public:
    explicit BearingUserDlg_New(I_Db* db);

    QTableWidget* GetTable() const { return m_pTable; }

private:
    QTableWidget* m_pTable = nullptr;
};
