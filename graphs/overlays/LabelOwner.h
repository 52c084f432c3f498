#pragma once

// The data provider that owns a movable label and stores its labels when a drag ends. The
// providers create the labels, so the labels know them only through this.
class ILabelOwner {
public:
    virtual ~ILabelOwner() = default;
    virtual int SaveLabels() = 0;
};
