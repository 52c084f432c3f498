#pragma once

#include "app/controls/TrendPoint.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/DataProvider.h"

#include <QString>

#include <vector>

// One series of a static trend graph: its points, unit, texts and whether it is the active
// series of its buffer. The bodies are those of a series without data.
class IProviderTrend : public IDataProvider {
public:
    virtual int GetConfirmationTime(double* out) {
        (void)out;
        return 0;
    }
    virtual QString GetInfoText() { return QString(); }
    // A copy of the points; 0 when there are none.
    virtual int GetPoints(std::vector<NTrendPoint>& points) {
        points.clear();
        return 0;
    }
    // The cell's tree path when the buffer holds trends of several cells.
    virtual QString GetSourceText() { return QString(); }
    virtual k220::PhysicalUnit GetUnit() { return k220::PhysicalUnit(); }
    virtual QString GetYCaption() { return QString(); }
    // Non-zero when this series is its buffer's active one.
    virtual int IsActive() { return 0; }
    virtual int SaveLabels() { return 0; }
    virtual void SetActive() {}
};
