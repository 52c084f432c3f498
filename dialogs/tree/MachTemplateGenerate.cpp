// Generating a machine tree from the current template.
#include "dialogs/tree/MachTemplateDlg.h"

#include "model/tree/Branch.h"

void CMachTemplateDlg::OnGenerateTree() {}

void CMachTemplateDlg::GenerateItem(CBranch* parent, MachineReport& report, MachineReport::Item& item) {
    (void)parent, (void)report, (void)item;
}
