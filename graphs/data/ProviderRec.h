#pragma once

#include "graphs/data/DataProvider.h"

#include <QString>

#include <utility>
#include <vector>

// A provider of a long recording of one measured quantity over time (kind 7).
class IProviderRec : public IDataProvider {
public:
    int GetKind() override { return 7; }
    // The unit text of the recording's unit.
    virtual QString GetYCaption() { return QString(); }
    virtual QString GetInfoText() { return QString(); }
};

// A recording stored as equally spaced values.
class IProviderRecVal : public IProviderRec {
public:
    // A copy of the values and their spacing in x units (seconds); false without data.
    virtual bool GetValues(std::vector<float>& values, double& spacing) {
        (void)values;
        (void)spacing;
        return false;
    }
};

// A recording stored as a minimum and a maximum per interval.
class IProviderRecRange : public IProviderRec {
public:
    // A copy of the {minimum, maximum} pairs and the interval in x units; false without data.
    virtual bool GetRanges(std::vector<std::pair<float, float>>& ranges, double& spacing) {
        (void)ranges;
        (void)spacing;
        return false;
    }
};
