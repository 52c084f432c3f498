#include "app/dbtools/AppDbDialogs.h"

#include "app/dbtools/AddDbSQLiteDlg.h"
#include "app/dbtools/NewDbSQLiteDlg.h"
#include "platform/ui/Wnd.h"

using namespace platform::ui;

namespace {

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
