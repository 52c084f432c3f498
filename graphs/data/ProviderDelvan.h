#pragma once

#include "graphs/data/DataProvider.h"
#include "model/tree/MeasValue.h"
#include "platform/ColorRef.h"

#include <QString>

#include <cfloat>
#include <optional>
#include <vector>

namespace k220 {
struct PhysicalUnit;
}

// The data of one fault-source record for the bar view and the trends. The interface's own
// answers are empty; the record buffer's provider fills them in.
class IProviderDelvan : public IDataProvider {
public:
    ~IProviderDelvan() override = default;
    int GetKind() override { return 8; }
    // A copy of the result block in display units; empty when it cannot be had.
    virtual std::optional<DelvanResults> GetValues() { return std::nullopt; }
    virtual double GetLimitLevel() { return 0; }
    virtual double GetLimitLevelAcc() { return 0; }
    // Program time, 0 without a record.
    virtual double GetTime() { return 0; }
    // The record's speed in the unit; speed is DBL_MAX while nothing is known.
    virtual bool GetSpeedIn(const k220::PhysicalUnit& unit, double& speed) {
        (void)unit;
        (void)speed;
        return false;
    }
    virtual QString GetVelocityUnitText() { return QString(); }
    virtual QString GetAccelerationUnitText() { return QString(); }
    virtual QString GetTemperatureUnitText() { return QString(); }
    virtual QString GetStandardText() { return QString(); }
    virtual bool GetLimitColours(std::vector<COLORREF>& colours) {
        colours.clear();
        return false;
    }
    virtual int GetShownKind() { return 0; }
    virtual void SetShownKind(int kind) { (void)kind; }

    // The fault-source painter's names. The box titles are the units of the two values; the
    // shown kind is the chosen part (0 none).
    std::optional<DelvanResults> GetResult() { return GetValues(); }
    double GetLevelFactor() { return GetLimitLevel(); }
    double GetAccLevelFactor() { return GetLimitLevelAcc(); }
    // DBL_MAX when unknown.
    double GetSpeedInUnit(const k220::PhysicalUnit& unit) {
        double speed = DBL_MAX;
        return GetSpeedIn(unit, speed) ? speed : DBL_MAX;
    }
    QString GetMachineTitle() { return GetVelocityUnitText(); }
    QString GetBearingTitle() { return GetAccelerationUnitText(); }
    std::vector<COLORREF> GetLevelColors() {
        std::vector<COLORREF> colours;
        GetLimitColours(colours);
        return colours;
    }
    int GetSelectedPart() { return GetShownKind(); }
    void SelectPart(int part) { SetShownKind(part); }
};
