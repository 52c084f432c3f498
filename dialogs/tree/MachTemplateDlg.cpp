#include "dialogs/tree/MachTemplateDlg.h"

#include "app/controls/PropLB.h"
#include "app/controls/TreeHost.h"

#include <QLineEdit>
#include <QListWidget>

using namespace platform::ui;

const DialogTemplate* CMachTemplateDlg::Template() {
    constexpr uint32_t kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED;
    constexpr uint32_t kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | WS_DISABLED;
    constexpr uint32_t kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
    static constexpr DialogItem kItems[] = {
        {IDC_TEMPLATE_LIST, ControlKind::ListBox, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL,
         7, 7, 106, 288, ""},
        {IDC_PICTURE, ControlKind::Custom, WS_CHILD | WS_VISIBLE, 121, 7, 391, 185, ""},
        {IDC_NAME_LABEL, ControlKind::Static, kLabel, 124, 198, 116, 8, ""},
        {IDC_NAME, ControlKind::Edit, kEdit, 122, 207, 126, 14, ""},
        {IDC_CUSTOMER_LABEL, ControlKind::Static, kLabel, 252, 197, 116, 8, ""},
        {IDC_CUSTOMER, ControlKind::Edit, kEdit, 250, 206, 123, 14, ""},
        {IDC_COMPANY_LABEL, ControlKind::Static, kLabel, 377, 197, 116, 8, ""},
        {IDC_COMPANY, ControlKind::Edit, kEdit, 378, 206, 121, 14, ""},
        {IDC_POINT_LIST, ControlKind::Static, WS_CHILD | SS_LEFT, 114, 206, 170, 135, ""},
        {IDC_MEAS_LIST, ControlKind::Static, WS_CHILD | SS_LEFT, 287, 206, 124, 135, ""},
        {IDC_ADD_POINT, ControlKind::PushButton, kButton, 423, 225, 89, 14, ""},
        {IDC_DELETE_POINT, ControlKind::PushButton, kButton, 424, 244, 88, 14, ""},
        {IDC_CHECK_ALL, ControlKind::PushButton, kButton, 423, 279, 89, 14, ""},
        {IDC_UNCHECK_ALL, ControlKind::PushButton, kButton, 423, 296, 89, 14, ""},
        {IDC_NEW, ControlKind::PushButton, kButton, 7, 297, 106, 14, ""},
        {IDC_DELETE, ControlKind::PushButton, kButton, 7, 314, 106, 14, ""},
        {IDC_IMAGE, ControlKind::PushButton, kButton, 7, 330, 106, 14, ""},
        {IDC_GENERATE, ControlKind::PushButton, kButton, 7, 348, 105, 14, ""},
        {IDOK, ControlKind::PushButton, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 429, 348, 83, 14, ""},
    };
    static constexpr DialogTemplate kTemplate{"", 0, 519, 369, "MS Shell Dlg", 8, kItems};
    return &kTemplate;
}

BEGIN_MESSAGE_MAP(CMachTemplateDlg, Dialog)
ON_BN_CLICKED(IDC_NEW, OnNew)
ON_BN_CLICKED(IDC_DELETE, OnDelete)
ON_BN_CLICKED(IDC_ADD_POINT, OnAddPoint)
ON_BN_CLICKED(IDC_DELETE_POINT, OnDeletePoints)
ON_BN_CLICKED(IDC_IMAGE, OnImage)
ON_BN_CLICKED(IDC_CHECK_ALL, OnCheckAll)
ON_BN_CLICKED(IDC_UNCHECK_ALL, OnUncheckAll)
ON_BN_CLICKED(IDC_GENERATE, OnGenerateTree)
END_MESSAGE_MAP()

CMachTemplateDlg::CMachTemplateDlg(ITreeHost* tree, QWidget* parent)
    : Dialog(Template(), parent), m_pTree(tree) {}

CMachTemplateDlg::~CMachTemplateDlg() = default;

bool CMachTemplateDlg::OnInitDialog() {
    return Dialog::OnInitDialog();
}

void CMachTemplateDlg::OnOK() {
    OnClose();
}

std::vector<const MachineReport*> CMachTemplateDlg::OtherTemplates(const MachineReport* report) const {
    std::vector<const MachineReport*> others;
    for (const auto& other : m_Templates) {
        if (other.get() != report)
            others.push_back(other.get());
    }
    return others;
}

bool CMachTemplateDlg::SaveTemplate() {
    return m_pCurrent != nullptr;
}

void CMachTemplateDlg::ShowTemplate() {}
void CMachTemplateDlg::FillPointList() {}
void CMachTemplateDlg::FillMeasurementList(MachineReport::Item* point) {
    (void)point;
}
void CMachTemplateDlg::UpdateControls() {}
void CMachTemplateDlg::OnTemplateSelChange() {}
void CMachTemplateDlg::OnPointListSelChange() {}
void CMachTemplateDlg::OnNew() {}
void CMachTemplateDlg::OnDelete() {}
void CMachTemplateDlg::OnAddPoint() {}
void CMachTemplateDlg::OnDeletePoints() {}
void CMachTemplateDlg::OnImage() {}
void CMachTemplateDlg::OnCheckAll() {}
void CMachTemplateDlg::OnUncheckAll() {}
void CMachTemplateDlg::OnClose() {
    SaveTemplate();
    EndDialog(IDOK);
}

bool ShowMachineTemplateDlg(ITreeHost* tree) {
    CMachTemplateDlg dialog(tree, tree ? tree->GetHostWidget() : nullptr);
    return dialog.DoModal() == IDOK;
}
