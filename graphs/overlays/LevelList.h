#pragma once

#include "controls/LevelList.h"
#include "model/alarms/LimitThresholds.h"
#include "platform/ColorRef.h"

class I_Db;

// The alarm levels of a band or a trend: thresholds t0 .. t(n-1), ascending after every change,
// and the severity ids s0 .. sn; zone i runs from t(i - 1) up to t(i) with open ends and has
// the severity s_i. The same record as the cells' threshold sets, so a provider fills it from
// a cell directly.
using LevelList = LimitThresholdSet;

// Whether the list has exactly one id more than thresholds; a lone id without thresholds fits.
bool LevelListFits(const LevelList& levels);
// Whether the index names a threshold with an id on either side of it.
bool IsLevelIndexValid(const LevelList& levels, int index);
// The zone that holds the value; -1 when the list does not fit or the value is NaN.
int FindLevelZone(const LevelList& levels, double value);
void SortLevelThresholds(LevelList& levels);
// Threshold i becomes the value, the ids of the zones below and above it the given ones; the
// thresholds are sorted after it. False (nothing changed) for an invalid index.
bool SetLevelAt(LevelList& levels, int index, double value, int32_t idBelow, int32_t idAbove);
// Threshold i and the id above it go; false for an invalid index.
bool RemoveLevelAt(LevelList& levels, int index);

// The line of threshold i in the colour of the more severe of its two zones; false without a
// database, for an invalid index or when either severity is unknown.
bool GetLevelLimit(const LevelList& levels, I_Db* db, int index, double& value, COLORREF& colour);
// Zone i with its severity; false without a database, for a list that does not fit, an index
// outside the ids or an unknown severity.
bool GetLevelZone(const LevelList& levels, I_Db* db, int index, SeverityZone& zone);
