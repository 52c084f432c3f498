// What the database window's commands ask of single cells: the control cell of a machine and
// the copies of limits and references between cells of one kind.
#include "model/cells/BandQueries.h"
#include "model/cells/CellCopyMove.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"

#include <QMutexLocker>

#include <cfloat>

namespace {

// The same packs in the same order; guids are not compared, since a copy makes new ones.
bool SameLimitPacks(const CDataCell* a, const CDataCell* b) {
    std::vector<LimitsPackPtr> first;
    std::vector<LimitsPackPtr> second;
    a->GetLimitPacks(first, true);
    b->GetLimitPacks(second, true);
    if (first.size() != second.size())
        return false;
    for (size_t i = 0; i < first.size(); ++i)
        if (!LimitsPacksEqual(first[i].get(), second[i].get()))
            return false;
    return true;
}

// The first threshold of the regulator's "min" list, the lowest double when it is empty.
double FirstMinThreshold(const XmlRegulator& regulator) {
    QMutexLocker lock(&regulator.min.GetLock());
    if (regulator.min.GetCount() == 0 || !regulator.min.GetAt(0))
        return -DBL_MAX;
    return regulator.min.GetAt(0)->dVal;
}

} // namespace

bool CDataCell::SetMachineCondition(CDataCell* control) {
    if (!control || control->GetId() == GetId() || !dynamic_cast<CDataCellStatic*>(control))
        return false;
    XmlCellParams* params = GetParams();
    XmlCellParams* controlParams = control->GetParams();
    if (!params || !controlParams)
        return false;
    params->CtrlCellId = control->GetId();
    params->CtrlSaveType = 2;
    params->CtrlAlarm = -1;
    params->CtrlFrom = controlParams->Regulator ? FirstMinThreshold(*controlParams->Regulator) : -DBL_MAX;
    params->CtrlTo = DBL_MAX;
    params->DstCellId = -1;
    return true;
}

bool CDataCellStatic::CopyLimitsFrom(CDataCellStatic* source) {
    if (!source || source == this || SameLimitPacks(this, source))
        return false;
    return CopyLimitPacksFrom(source) != 0;
}

int CDataCellStatic::CopyReferenceFrom(CDataCellStatic* source) {
    return source && source != this ? CopyRefValuesFrom(source) : 0;
}

bool CDataCellSpecType::CopyLimitsFrom(CDataCellSpecType* source) {
    if (!source || source == this || SameLimitPacks(this, source))
        return false;
    return CopyBandsAndLimitPacks(this, source) != 0;
}

int CDataCellSpecType::CopyReferenceFrom(CDataCellSpecType* source) {
    return source && source != this ? CopyRefSpecFrom(source) : 0;
}
