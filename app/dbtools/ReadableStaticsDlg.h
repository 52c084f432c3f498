#pragma once

#include "database/Progress.h"
#include "platform/ui/Dialog.h"

class I_Db;

// The plainly readable copy of the static values of a database's chosen cells: the switch for
// new data, the rebuild of the whole table from the stored values and its emptying. Each
// acts at once; the dialog has no result.
class CReadableStaticsDlg : public platform::ui::Dialog, public CProgress {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int IDD = 738;

    explicit CReadableStaticsDlg(I_Db* db, QWidget* parent = nullptr);

    // Empties the table, then appends the stored values of every static cell set to be
    // exported (StatExport 2), in tree order. Runs on the progress worker; job->arg is the
    // dialog.
    static void ExportAllStatics(ProgressJob* job);
    // The export as the worker runs it, reporting through the dialog's progress.
    void ExportAllStatics();

protected:
    bool OnInitDialog() override;

private:
    void OnEnableClicked();
    void OnExportAll();
    void OnDeleteAll();

    I_Db* m_pDb;
};

// The database window's command: the dialog for a database that is not open for viewing only.
// True when it was shown.
bool ShowReadableStaticsDialog(I_Db* db, QWidget* parent);
