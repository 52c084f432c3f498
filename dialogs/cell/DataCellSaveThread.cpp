#include "dialogs/cell/DataCellDlg.h"

// Stand-in until the save thread lands in this file.
void CDataCellDlg::SaveThread() {}
