#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/tree/MeasValue.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CDataCell;
class I_Db;
class LimitsPack;

// Ascending thresholds and the level id of each interval: levelIds[0] below thresholds[0],
// levelIds[k] from thresholds[k - 1] on. Valid with exactly one id more than thresholds.
struct LimitThresholdSet {
    std::vector<double> thresholds;
    std::vector<int32_t> levelIds;
};

// One interval of a band list with the severity of its level.
struct LevelBand {
    double low = 0;
    double high = 0;
    int32_t severity = 0;
    int32_t levelId = 0;
};
// Ordered and contiguous, from -DBL_MAX to DBL_MAX.
using LevelBandList = std::vector<std::unique_ptr<LevelBand>>;

struct SeverityBand {
    int32_t levelId = 0;
    QString name;
    int32_t severity = 0;
    double low = 0;
    double high = 0;
};

// Closed intervals with the full severity level of each: the alarm evaluator of a set.
class SeverityBandList {
public:
    bool Fill(const LimitThresholdSet& set, I_Db* db);
    // On a limit shared by two bands the more severe one wins, on equal severity the lower.
    const SeverityBand* FindBand(double x);
    const SeverityBand* FindLevelRange(double x) { return FindBand(x); }
    // Raises std::out_of_range past the last band.
    const SeverityBand& GetBand(size_t index) const { return bands.at(index); }

    std::vector<SeverityBand> bands;
    int32_t found = 0;
    SeverityBand current;
};

bool LookupThresholdLevel(const LimitThresholdSet* set, double x, int32_t& levelId);
bool CollectLimitThresholds(const std::vector<const LimitsPack*>* packs, const k220::PhysicalUnit& unit,
                            int32_t scaling, LimitThresholdSet* out, I_Db* db);
bool CollectPackThresholds(const LimitsPack* pack, const k220::PhysicalUnit& unit, int32_t scaling,
                           LimitThresholdSet* out, I_Db* db);
bool BuildPackLevelBands(const LimitsPack* pack, const k220::PhysicalUnit& unit, int32_t scaling,
                         LevelBandList* out, I_Db* db);
// The band is consumed whatever the result.
bool MergeLevelBand(std::unique_ptr<LevelBand> band, LevelBandList* list);
// Null when the set does not fit or the database has no severity levels; the caller owns it.
std::unique_ptr<SeverityBandList> BuildSeverityBandList(const LimitThresholdSet* set, I_Db* db);
// Thresholds from the speed curve of the unit's quantity, converted into the unit.
bool BuildSpeedLimitThresholds(const std::vector<SeverityRec>* levels, double level, double speedHz,
                               const k220::PhysicalUnit& unit, LimitThresholdSet& out);
// curve 0 velocity (mm/s), 1 acceleration (g).
bool AppendSpeedCurveThresholds(const std::vector<SeverityRec>* levels, double speedHz,
                                LimitThresholdSet& out, int32_t curve);
bool AppendDefaultStateIds(const std::vector<SeverityRec>* levels, LimitThresholdSet& out);
// Between 1 RMS, 2 peak and 3 peak-to-peak; factor 1 and false for any other pair.
bool GetAmplitudeScaleFactor(int32_t from, int32_t to, double& factor);
// Checks a copy of the cell's packs; the cell stays as it was.
void CheckLimitPacks(CDataCell* cell);

// The warning limit of the speed curve at a speed in RPM: curve 0 velocity in mm/s, curve 1
// acceleration in g; twice it is the danger limit. The fault-source curves are the one table.
inline double SpeedCurveLimit(double rpm, int32_t curve) {
    return GetDelvanRefCurve(rpm, curve);
}
// The fault-source velocity warning at the speed, times the level factor.
inline double DelvanVelocityWarningLimit(const DelvanResults& block, double level, double speedHz) {
    return GetDelvanSpeedRef(block, level, speedHz);
}

// Names other parts of the program use.
inline bool ConvertPackThresholds(const LimitsPack* pack, const k220::PhysicalUnit& unit, int32_t scaling,
                                  LimitThresholdSet* out, I_Db* db) {
    return CollectPackThresholds(pack, unit, scaling, out, db);
}
inline bool GetPackThresholds(const LimitsPack* pack, const k220::PhysicalUnit& unit, int32_t scaling,
                              LimitThresholdSet* out, I_Db* db) {
    return CollectPackThresholds(pack, unit, scaling, out, db);
}
inline std::unique_ptr<SeverityBandList> CreateAlarmEvaluator(const LimitThresholdSet* set, I_Db* db) {
    return BuildSeverityBandList(set, db);
}
inline bool EvaluateThresholds(const LimitThresholdSet* set, double x, int32_t& levelId) {
    return LookupThresholdLevel(set, x, levelId);
}
// The severity id of the zone a value lies in over ascending limit values (a value equal to a
// limit is in the zone above it); false when the ids are not one more than the limits.
inline bool FindSeverityForValue(const std::vector<double>& limits, const std::vector<int32_t>& ids,
                                 double value, int32_t& id) {
    const LimitThresholdSet set{limits, ids};
    return LookupThresholdLevel(&set, value, id);
}
// The same over a pack's own limit values and ids.
bool FindSeverityForValue(const LimitsPack& pack, double value, int32_t& id);
inline bool FindAlarmIdInThresholds(const LimitThresholdSet* set, double x, int32_t& levelId) {
    return LookupThresholdLevel(set, x, levelId);
}
inline bool GetSpeedDependentThresholds(const std::vector<SeverityRec>* levels, double level, double speedHz,
                                        const k220::PhysicalUnit& unit, LimitThresholdSet& out) {
    return BuildSpeedLimitThresholds(levels, level, speedHz, unit, out);
}
