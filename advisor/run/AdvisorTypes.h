#pragma once

#include "analyser/analysis/RyvelAnalyzer.h"
#include "platform/WinTime.h"

#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CDataCellSpec;
class CBranch;
class I_DB_TreeItem;
class RefSpec;

// The working records of one advisor run: what the machine check finds and the data gathering
// and the speed determination read afterwards.

// Advisor direction codes.
inline constexpr int32_t kAdvisorRadial = 0;
inline constexpr int32_t kAdvisorAxial = 1;
inline constexpr int32_t kAdvisorUndefined = 2;

// The largest finite double marks a speed or a value that is not defined.
inline bool IsDefinedSpeed(double speed) {
    return speed > 0 && speed < DBL_MAX && speed == speed;
}

// One validated spectrum cell.
struct AdvisorCellEntry {
    CDataCellSpec* cell = nullptr;
    int32_t lastId = 0;
    double lastSpeed = DBL_MAX;
    double lastOverall = DBL_MAX;
    SYSTEMTIME lastTime{};
    int32_t previousId = 0; // -1 the cell's reference spectrum, 0 none
    double previousSpeed = DBL_MAX;
    double previousOverall = DBL_MAX;
    SYSTEMTIME previousTime{};
    // Shared by the copies the fall-backs make; released with the last of them.
    std::shared_ptr<RefSpec> reference;
};

struct AdvisorDirectionCells {
    std::vector<AdvisorCellEntry> velocity;
    std::vector<AdvisorCellEntry> velocityShort;
    std::vector<AdvisorCellEntry> acceleration;
    std::vector<AdvisorCellEntry> accelerationShort;
};

struct AdvisorPoint {
    CBranch* point = nullptr;
    double velWarning = 0, velDanger = 0; // mm/s
    double accWarning = 0, accDanger = 0; // g
    std::map<int32_t, AdvisorDirectionCells> directions;
};

struct AdvisorMachine {
    CBranch* machine = nullptr;
    SignalAnalysis::RyvelAnalyzer evaluation;
    std::vector<AdvisorPoint> points;
    double analysisTime = 0; // end of the analysis day, program time
};

using AdvisorPointSet = std::set<const CBranch*>;

struct AdvisorCheckResult {
    AdvisorPointSet directionUndefined;
    AdvisorPointSet accLimitsWide;
    AdvisorPointSet velLimitsWide;
    AdvisorPointSet noAccSpectrum;
    AdvisorPointSet accSpectrumShort;
    AdvisorPointSet velSpectrumShort;
    AdvisorPointSet velFromAcc;
    AdvisorPointSet referenceMissing;
    double accWarning = 0, accDanger = 0;
    double velWarning = 0, velDanger = 0;
};

// Result codes of CheckMachine.
inline constexpr int kCheckNoData = 0;
inline constexpr int kCheckRemarks = 1;
inline constexpr int kCheckLimitsMissing = 2;
inline constexpr int kCheckReady = 3;
