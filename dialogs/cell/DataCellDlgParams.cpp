#include "dialogs/cell/DataCellDlg.h"

// What the dialog asks of its parameters page.

CDataCellParams* CDataCellDlg::ParamsPage() const {
    return nullptr;
}

k220::PhysicalUnit CDataCellDlg::GetCurrentUnit() const {
    return k220::PhysicalUnit{};
}

bool CDataCellDlg::GetFrequencyRange(double& fmin, double& fmax) const {
    (void)fmin, (void)fmax;
    return false;
}

bool CDataCellDlg::GetDetectionType(int& type) const {
    (void)type;
    return false;
}

int CDataCellDlg::ParamsTemplateId() const {
    return 0;
}

void CDataCellDlg::SetParamsTemplateId(int id) {
    (void)id;
}

void CDataCellDlg::ApplyParamsTemplate(const SubTypeRec* rec) {
    (void)rec;
}

void CDataCellDlg::FillParamsBlock(uint8_t* block) {
    (void)block;
}
