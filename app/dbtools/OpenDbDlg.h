#pragma once

#include "app/DbChild.h"
#include "database/Progress.h"
#include "platform/ui/Dialog.h"

#include <QPointer>

class I_Db;

// The open-database dialog. So far it serves unshown, as the host of OpenDatabaseWindow:
// its parent owns the messages and its CProgress runs the opening under the progress dialog.
class COpenDbDlg : public platform::ui::Dialog, public CProgress {
public:
    static constexpr int IDD = 9;

    explicit COpenDbDlg(QWidget* parent = nullptr);
    ~COpenDbDlg() override;

    // Connects the database (picking the newest partition where it opens the last one),
    // opens and checks it under the progress dialog and, with createWindow, makes its
    // database window. On false the code says why: 4 a newer version, 7 a question declined.
    static bool ConnectAndCreateWindow(COpenDbDlg* dialog, int& code, I_Db* db, bool createWindow);
    // The worker of the opening: job->arg is the database, job->userData an OpenTask.
    static void OpenDatabaseTask(ProgressJob* job);

    // The database window this dialog created last; null when none (its tree is what gets
    // the focus when the dialog ends).
    CDBChild* GetCreatedWindow() const { return m_pTreeToFocus.data(); }
    // The window that owns this dialog's messages: its parent, else the application's main window.
    QWidget* GetMessageOwner() const;

private:
    QPointer<CDBChild> m_pTreeToFocus;
};

// Activates the database's window (maximised), or connects the database and makes its window;
// true when the database is open afterwards. A failure is shown in a box owned by the dialog.
bool OpenDatabaseWindow(COpenDbDlg* dialog, I_Db* db, bool createWindow);
