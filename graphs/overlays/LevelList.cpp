/*
 * Looks up and edits a list of alarm thresholds and the severity ids of the zones between them.
 * The edits check their index first and leave the list alone when it is invalid; the look-ups of
 * limits and zones take severity and colour from the database. A value is placed by binary search,
 * which needs ascending thresholds.
 */
#include "graphs/overlays/LevelList.h"

#include "database/DbRecords.h"
#include "database/I_Db.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

bool LevelListFits(const LevelList& levels) {
    return levels.levelIds.size() == levels.thresholds.size() + 1;
}

bool IsLevelIndexValid(const LevelList& levels, int index) {
    return index >= 0 && size_t(index) < levels.thresholds.size() &&
           size_t(index) + 1 < levels.levelIds.size();
}

int FindLevelZone(const LevelList& levels, double value) {
    if (!LevelListFits(levels) || std::isnan(value))
        return -1;
    // Zone i starts at t(i - 1) inclusive.
    const auto above = std::upper_bound(levels.thresholds.begin(), levels.thresholds.end(), value);
    // With thresholds 2 and 5, a value of 1 gives zone 0, 2 gives zone 1 and 5 gives zone 2.
    return int(above - levels.thresholds.begin());
}

void SortLevelThresholds(LevelList& levels) {
    std::sort(levels.thresholds.begin(), levels.thresholds.end());
}

bool SetLevelAt(LevelList& levels, int index, double value, int32_t idBelow, int32_t idAbove) {
    if (!IsLevelIndexValid(levels, index))
        return false;
    levels.thresholds[size_t(index)] = value;
    levels.levelIds[size_t(index)] = idBelow;
    levels.levelIds[size_t(index) + 1] = idAbove;
    // The sort moves thresholds only; the ids keep their places.
    SortLevelThresholds(levels);
    return true;
}

bool RemoveLevelAt(LevelList& levels, int index) {
    if (!IsLevelIndexValid(levels, index))
        return false;
    levels.thresholds.erase(levels.thresholds.begin() + index);
    // The zone below takes over the removed one's range: thresholds 2, 5 with ids 7, 8, 9 become 5
    // with 7, 9 for index 0.
    levels.levelIds.erase(levels.levelIds.begin() + index + 1);
    return true;
}

bool GetLevelLimit(const LevelList& levels, I_Db* db, int index, double& value, COLORREF& colour) {
    if (!db || !IsLevelIndexValid(levels, index))
        return false;
    SeverityRec below;
    SeverityRec above;
    if (!db->FindSeverityLevel(levels.levelIds[size_t(index)], below) ||
        !db->FindSeverityLevel(levels.levelIds[size_t(index) + 1], above))
        return false;
    value = levels.thresholds[size_t(index)];
    // On equal severities the colour of the zone above is used.
    colour = COLORREF(below.Severity > above.Severity ? below.Color : above.Color);
    return true;
}

bool GetLevelZone(const LevelList& levels, I_Db* db, int index, SeverityZone& zone) {
    if (index < 0 || size_t(index) >= levels.levelIds.size() || !db || !LevelListFits(levels))
        return false;
    SeverityRec level;
    if (!db->FindSeverityLevel(levels.levelIds[size_t(index)], level))
        return false;
    const size_t i = size_t(index);
    // A lone id without thresholds gives one zone open at both ends.
    zone.low = i == 0 ? -DBL_MAX : levels.thresholds[i - 1];
    zone.high = i == levels.thresholds.size() ? DBL_MAX : levels.thresholds[i];
    zone.level = level.Severity;
    zone.id = level.Id;
    zone.colour = level.Color;
    return true;
}
