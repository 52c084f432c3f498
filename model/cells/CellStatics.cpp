#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/MeasValue.h"

#include <cmath>

bool CDataCellStatic::StoreStaticValues(std::vector<MeasValue>& values, I_InfoWnd* progress, double from,
                                        double to) {
    I_Db* db = GetDb();
    return db && IsStatic() && db->WriteAllStatValues(this, values, progress, from, to);
}

bool CDataCell::SelectStaticValues(std::vector<MeasValue>& values, uint32_t kind, int32_t n,
                                   int32_t reference) {
    values.clear();
    I_Db* db = GetDb();
    if (!db || !IsStored())
        return false;
    return db->ReadStatValueSelection(this, values, kind, n, reference);
}

bool CDataCellCL::SetCenterLineReferenceAt(double timeMs, double toleranceMs) {
    if (!(timeMs > 0) || !(toleranceMs > 0))
        return false;
    std::vector<MeasValue> values;
    if (!GetReportValues(values) || values.empty())
        return false;
    // L: first at or after t; U: first after t; each the last value when there is none.
    size_t lower = values.size() - 1;
    size_t upper = values.size() - 1;
    bool lowerFound = false;
    for (size_t i = 0; i < values.size(); ++i) {
        const double t = FileTimeToMs(values[i].time);
        if (!lowerFound && t >= timeMs) {
            lower = i;
            lowerFound = true;
        }
        if (t > timeMs) {
            upper = i;
            break;
        }
    }
    const double dl = std::fabs(FileTimeToMs(values[lower].time) - timeMs);
    const double du = std::fabs(FileTimeToMs(values[upper].time) - timeMs);
    size_t chosen;
    if (dl < du && dl <= toleranceMs)
        chosen = lower;
    else if (du <= toleranceMs)
        chosen = upper;
    else
        return false;
    SetMeasValueFlag5(values[chosen], true);
    const MeasValue picked = values[chosen];
    if (!StoreStaticValues(values, nullptr, 0, 100))
        return false;
    XmlCellParams* params = GetParams();
    if (params) {
        double a = 0;
        double b = 0;
        GetMeasValueComponent(picked, 0, a);
        GetMeasValueComponent(picked, 1, b);
        params->GapA = a;
        params->GapB = b;
        params->GapDt = FileTimeToMs(picked.time);
        return InsertIntoDb();
    }
    return true;
}
