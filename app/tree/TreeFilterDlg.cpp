// The tree filter's window: its controls, commands and saved filters.
#include "app/tree/TreeFilter.h"

#include "app/tree/DBTree.h"

using namespace platform::ui;

namespace {

const DialogItem kFilterItems[] = {
    {1310, ControlKind::PushButton, WS_VISIBLE | WS_TABSTOP, 388, 286, 50, 14, "Close"},
};

const DialogTemplate kFilterTemplate{"Tree Filter", 0, 445, 307, "MS Shell Dlg", 8, kFilterItems};

} // namespace

const DialogTemplate& TreeFilter::FilterTemplate() {
    return kFilterTemplate;
}

BEGIN_MESSAGE_MAP(TreeFilter, Dialog)
ON_BN_CLICKED(1310, OnCloseClicked)
END_MESSAGE_MAP()

bool TreeFilter::ShowFilterDialog(QWidget* parent) {
    (void)parent;
    return false;
}

bool TreeFilter::IsDialogOpen() const {
    return bool(GetSafeHwnd()) && isVisible();
}

void TreeFilter::DoDataExchange(DataExchange* dx) {
    Dialog::DoDataExchange(dx);
}

bool TreeFilter::OnInitDialog() {
    return Dialog::OnInitDialog();
}

void TreeFilter::OnOK() {}

void TreeFilter::OnCancel() {
    Dialog::OnCancel();
}

void TreeFilter::OnFilterClicked() {}
void TreeFilter::OnSelectClicked() {}
void TreeFilter::OnTurnOffClicked() {}
void TreeFilter::OnSaveClicked() {}
void TreeFilter::OnDeleteClicked() {}
void TreeFilter::OnSavedFilterChanged() {}
void TreeFilter::OnSavedFilterDblClk() {}
void TreeFilter::OnCaseSensitiveClicked() {}
void TreeFilter::OnKeepSelectionClicked() {}
void TreeFilter::OnNodeTypeClicked() {}
void TreeFilter::OnFromToClicked() {}
void TreeFilter::UpdateButtons() {}
void TreeFilter::OnTypeChanged() {}
void TreeFilter::OnSeverityChanged() {}
void TreeFilter::OnRouteChanged() {}
void TreeFilter::SetControlTexts() {}
void TreeFilter::UpdateCaption() {}
void TreeFilter::FillRouteCombo() {}
void TreeFilter::FillSavedFilterList() {}
void TreeFilter::EnableDatePickers() {}

int32_t TreeFilter::GetChosenSeverityId() const {
    return m_nSeverityId;
}

int32_t TreeFilter::GetChosenRouteId() const {
    return m_nRouteId;
}

void TreeFilter::ReadCriteria() {}
void TreeFilter::StoreControls() {}
void TreeFilter::ShowStatus(const QString& text) {
    (void)text;
}
void TreeFilter::HideStatus() {}
void TreeFilter::ShowNothingFoundBox() {}
