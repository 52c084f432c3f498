/*
 * Runs the database dialogs modally for the data layer and carries the values both ways. Each
 * method builds its dialog from the caller's values, with the current database list where the
 * dialog takes one, and writes results back only after IDOK. On any other outcome it returns false
 * and the caller's references keep what they held.
 */
#include "app/dbtools/AppDbDialogs.h"

#include "app/dbtools/AddDbSQLiteDlg.h"
#include "app/dbtools/NewDbMsSqlDlg.h"
#include "app/dbtools/NewDbSQLiteDlg.h"
#include "controls/NewDbMySqlDlg.h"
#include "platform/ui/Wnd.h"

using namespace platform::ui;

namespace {

// Goes from the host window to its handle and from there to the wrapper; a null host or a handle
// without a wrapper gives a null parent widget.
QWidget* WidgetOf(HostWindow* host) {
    WndBase* window = host ? FromHandle(FromHostWindow(host)) : nullptr;
    return window ? window->GetWidget() : nullptr;
}

} // namespace

CAppDbDialogs::CAppDbDialogs(std::function<CDbList*()> listSource) : m_ListSource(std::move(listSource)) {}

bool CAppDbDialogs::ShowNewSqliteDialog(HostWindow*, QString& name, QString& path) {
    // The dialog has no owner window; the SQLite back-end always allows the default folder.
    CNewDbSQLiteDlg dialog(1, m_ListSource ? m_ListSource() : nullptr, name, path);
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.GetName();
    path = dialog.GetFile();
    return true;
}

bool CAppDbDialogs::ShowAddSqliteDialog(HostWindow* parent, QString& name, QString& path) {
    AddDbSQLiteDlg dialog(WidgetOf(parent), m_ListSource ? m_ListSource() : nullptr);
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.GetName();
    path = dialog.GetFile();
    return true;
}

bool CAppDbDialogs::ShowMySqlDbDialog(HostWindow* parent, bool creation, const QString& caption,
                                      ServerDbDialogValues& values) {
    CNewDbMySqlDlg dialog(creation, caption, values.listName, values.serverDbName, values.server, values.user,
                          values.password, values.online, m_ListSource ? m_ListSource() : nullptr,
                          WidgetOf(parent));
    // The server kind is no constructor argument, so it has to be set before DoModal runs the
    // dialog.
    dialog.m_ServerKind = values.serverKind;
    if (dialog.DoModal() != IDOK)
        return false;
    values.listName = dialog.m_ListName;
    values.serverDbName = dialog.m_ServerDbName;
    values.server = dialog.m_Server;
    values.user = dialog.m_User;
    values.password = dialog.m_Password;
    values.online = dialog.m_Online;
    values.openLast = dialog.m_OpenLast;
    return true;
}

bool CAppDbDialogs::ShowMsSqlDbDialog(HostWindow* parent, bool creation, const QString& driver,
                                      const QString& caption, ServerDbDialogValues& values) {
    // The flags go in and come back as integers, hence the comparisons with 0 below. The password
    // and the trusted, encrypt and trustCert values are not handed in; they are only read back
    // after OK.
    CNewDbMsSqlDlg dialog(driver, caption, creation ? 1 : 0, values.online ? 1 : 0, 1, WidgetOf(parent));
    dialog.m_Name = values.listName;
    dialog.m_DbName = values.serverDbName;
    dialog.m_Server = values.server;
    dialog.m_User = values.user;
    dialog.m_ServerKind = values.serverKind;
    if (dialog.DoModal() != IDOK)
        return false;
    values.listName = dialog.m_Name;
    values.serverDbName = dialog.m_DbName;
    values.server = dialog.m_Server;
    values.user = dialog.m_User;
    values.password = dialog.m_Password;
    values.trusted = dialog.m_TrustedConnection != 0;
    values.encrypt = dialog.m_EncryptConnection != 0;
    values.trustCert = dialog.m_TrustServerCert != 0;
    values.online = dialog.m_OnlineWanted != 0;
    values.openLast = dialog.m_OpenLast != 0;
    return true;
}
