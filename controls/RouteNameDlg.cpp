/*
 * Shows a one-line dialog for a route name and hands the edited text back. ShowRouteNameDialog
 * builds the dialog with a copy of the name, OnInitDialog puts it into the edit, and OnOK stores
 * the text in m_Name, from where it goes to the caller. The newRoute flag selects only the caption
 * and the label.
 */
#include "controls/RouteNameDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/texts/StrRouteName.h"

#include <QLineEdit>

#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_ROUTE_NAME = 1023;
constexpr int IDC_ROUTE_LABEL = 1029;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;

constexpr DialogItem kItems17077[] = {
    {IDC_ROUTE_LABEL, ControlKind::Static, kShown, 7, 7, 172, 8, "Route Name"},
    {IDC_ROUTE_NAME, ControlKind::Edit, kTab | WS_BORDER | ES_AUTOHSCROLL, 7, 17, 172, 14, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 75, 36, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 129, 36, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17077{"Route Name", 0, 186, 56, "MS Shell Dlg", 8, kItems17077};

} // namespace

CRouteName::CRouteName(QString name, bool newRoute, QWidget* parent)
    : Dialog(&kTemplate17077, parent), m_Name(std::move(name)), m_bNewRoute(newRoute) {}

bool CRouteName::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_bNewRoute ? g_strRouteName.NewRouteCreation : g_strRouteName.RenameRoute);
    if (QWidget* label = GetDlgItem(IDC_ROUTE_LABEL))
        SetWindowTextOf(label, m_bNewRoute ? g_strRouteName.NewRouteName : g_strRouteName.RouteName);
    SetOkCancelTexts(*this);
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_ROUTE_NAME));
    if (edit) {
        edit->setText(m_Name);
        edit->end(false);
    }
    SelectAllAndFocus(edit);
    // False says that the focus was set here; true would let the dialog choose the focused control
    // itself.
    return false;
}

void CRouteName::OnOK() {
    // If the edit is not found, m_Name keeps the name from the constructor and the dialog still
    // closes with OK.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_ROUTE_NAME)))
        m_Name = edit->text();
    EndDialog(IDOK);
}

bool ShowRouteNameDialog(QWidget* parent, QString& name, bool newRoute) {
    CRouteName dialog(name, newRoute, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // The caller's string is written only here, after OK, because the dialog worked on its own
    // copy.
    name = dialog.m_Name;
    return true;
}
