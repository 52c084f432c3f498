#pragma once

#include "app/DbChild.h"
#include "database/Progress.h"
#include "platform/ui/Dialog.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class I_Db;
class QTreeWidget;
class QTreeWidgetItem;

// The open-database dialog: every configured database in a list, from which the user opens,
// adds, removes, deletes, shrinks and converts databases and chooses the default. Unshown it
// is the host of OpenDatabaseWindow: its parent owns the messages and its CProgress runs the
// opening under the progress dialog.
class COpenDbDlg : public platform::ui::Dialog, public CProgress {
    DECLARE_MESSAGE_MAP()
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
    // The worker of the shrinking: job->arg is the database.
    static void ShrinkTask(ProgressJob* job);

    // The database window this dialog created last; null when none (its tree is what gets
    // the focus when the dialog ends).
    CDBChild* GetCreatedWindow() const { return m_pTreeToFocus.data(); }
    // The window that owns this dialog's messages: the dialog while it shows, else its parent,
    // else the application's main window.
    QWidget* GetMessageOwner() const;

    // The order of the rows, kept for the program's life: 0 as listed, 1/2 names up/down,
    // 3/4 drivers up/down (names up within a driver), 5/6 sizes up/down.
    static int GetSortMode() { return s_SortMode; }
    static void SetSortMode(int mode) { s_SortMode = mode; }
    // Negative when a comes first under the mode; equal names never answer 0.
    static int CompareRows(I_Db* a, I_Db* b, int mode);

    bool OnCommand(int id, int code) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Steps 2 to 7 of the filling: rows, order, selection and buttons.
    void FillList();
    void UpdateButtons();
    void OnColumnClick(int column);
    void SortRows();
    void SelectRow(QTreeWidgetItem* item);
    void SelectByTypedText(int keyCode);
    void OnListRightClick();
    void MarkDefaultRow();

    // The selected rows' databases in row order.
    std::vector<I_Db*> GetSelectedDbs() const;
    I_Db* GetSingleSelectedDb() const;
    // The selected names, each followed by "\r\n".
    QString SelectedNamesText() const;
    // Sends the database's window WM_CLOSE; true when no window of it is left.
    bool CloseDatabaseWindow(I_Db* db);
    void RefreshAfterChange();

    void OnOpenCommand();
    void OnAddToList();
    void OnRemoveFromList();
    void OnDeleteDbFile();
    void OnSetAsDefault();
    void OnShrink();
    void OnImportMdb();
    void OnImportSql();
    void OnImportParvoMdb();
    void OnCloseButton();
    // The new SQLite database that a conversion fills; null when none was made.
    I_Db* CreateConversionTarget();

    static int s_SortMode;

    QPointer<CDBChild> m_pTreeToFocus;
    QTreeWidget* m_List = nullptr;
    uint32_t m_LastKeyTick = 0;
    QString m_TypedText;
};

// Activates the database's window (maximised), or connects the database and makes its window;
// true when the database is open afterwards. A failure is shown in a box owned by the dialog.
bool OpenDatabaseWindow(COpenDbDlg* dialog, I_Db* db, bool createWindow);
