// Until the dialog's frame links here: the call-backs the parameters page makes.
#include "dialogs/cell/DataCellDlg.h"

void CDataCellDlg::OnParametersEdited() {}
void CDataCellDlg::RefreshStatLimitsPage() {}
void CDataCellDlg::NotifyUnitChanged() {}
