#pragma once

// What the open-database dialog's source files share: its control ids and the program's
// database list and main frame.
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "database/DbList.h"
#include "platform/ui/App.h"

namespace opendbdlg {

constexpr int IDC_DB_LIST = 1001;
constexpr int IDC_ADD = 1024;
constexpr int IDC_REMOVE = 1025;
constexpr int IDC_SET_DEFAULT = 1026;
constexpr int IDC_IMPORT_MDB = 1160;
constexpr int IDC_IMPORT_SQL = 1161;
constexpr int IDC_DELETE = 1012;
constexpr int IDC_SHRINK = 1014;
constexpr int IDC_IMPORT_PARVO = 1166;
constexpr int IDC_STATUS = 1524;

inline CDbList* AppDbList() {
    CPallixApp* app = GetPallixApp();
    return app ? app->GetDbList() : nullptr;
}

inline CMainFrame* AppMainFrame() {
    platform::ui::App* app = platform::ui::App::Instance();
    return app ? dynamic_cast<CMainFrame*>(app->GetMainWnd()) : nullptr;
}

} // namespace opendbdlg
