// The parameters page written into the cells, into a template's block, and filled from a template.
#include "dialogs/cell/DataCellParams.h"

bool CDataCellParams::FillParamBlock(MeasParamBlock& block) {
    (void)block;
    return true;
}

void CDataCellParams::ApplyToCells() {}

bool CDataCellParams::ApplyTemplate(const SubTypeRec* templ) {
    if (!templ) {
        templateId = 0;
        return false;
    }
    templateId = templ->Id;
    return true;
}
