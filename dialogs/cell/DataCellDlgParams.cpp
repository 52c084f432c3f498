/*
 * Every question the dialog has for its parameters page goes through ParamsPage here, and a
 * missing page gets a neutral answer: the undefined unit, false, template id 0 or no action.
 */
#include "dialogs/cell/DataCellDlg.h"

#include "dialogs/cell/DataCellParams.h"

#include <cstring>

// What the dialog asks of its parameters page.

CDataCellParams* CDataCellDlg::ParamsPage() const {
    // Casting a null pointer gives null, so one test in the callers covers a page that was not
    // created.
    return dynamic_cast<CDataCellParams*>(m_paramsDlg.get());
}

k220::PhysicalUnit CDataCellDlg::GetCurrentUnit() const {
    const CDataCellParams* page = ParamsPage();
    return page ? page->GetCurrentUnit() : k220::PhysicalUnit{};
}

bool CDataCellDlg::GetFrequencyRange(double& fmin, double& fmax) const {
    CDataCellParams* page = ParamsPage();
    float low = 0, high = 0;
    // The page works in float. On false the caller's fmin and fmax keep their old values.
    if (!page || !page->GetFrequencyRange(low, high))
        return false;
    fmin = low;
    fmax = high;
    return true;
}

bool CDataCellDlg::GetDetectionType(int& type) const {
    const CDataCellParams* page = ParamsPage();
    int32_t code = 0;
    if (!page || !page->GetDetectionType(code))
        return false;
    type = code;
    return true;
}

int CDataCellDlg::ParamsTemplateId() const {
    const CDataCellParams* page = ParamsPage();
    return page ? page->templateId : 0;
}

void CDataCellDlg::SetParamsTemplateId(int id) {
    if (CDataCellParams* page = ParamsPage())
        page->templateId = id;
}

void CDataCellDlg::ApplyParamsTemplate(const SubTypeRec* rec) {
    if (CDataCellParams* page = ParamsPage())
        page->ApplyTemplate(rec);
}

void CDataCellDlg::FillParamsBlock(uint8_t* block) {
    CDataCellParams* page = ParamsPage();
    if (!page || !block)
        return;
    // The block goes in and out through this array, so bytes the page does not set keep the
    // caller's values. block must hold at least params.size() bytes.
    MeasParamBlock params;
    std::memcpy(params.data(), block, params.size());
    page->FillParamBlock(params);
    std::memcpy(block, params.data(), params.size());
}
