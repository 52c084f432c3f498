#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/dbtools/SupportExchange.h"
#include "model/tree/Branch.h"

void CDBChild::OnSendToSupport() {
    // The item itself when it is a machine, else its nearest machine ancestor.
    CBranch* machine = FindMachineBranch(GetCurrentTreeItem());
    if (!machine || !GetTree())
        return;
    RunSendToQuelmDlg(GetTree(), machine, 0);
}

void CMainFrame::OnReceiveFromSupport() {
    RunReceiveFromQuelmDlg();
}
