#pragma once

#include "platform/ui/Dialog.h"

class DB_SQLite;

// Chooses the automatic vacuum mode of an SQLite database: none, full or incremental. Without
// a database (another back-end) the choices are disabled and OK only closes.
class VacuumModeDlg : public platform::ui::Dialog {
public:
    explicit VacuumModeDlg(DB_SQLite* db, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    DB_SQLite* m_pDb = nullptr; // not owned
};
