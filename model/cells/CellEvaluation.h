#pragma once

// The alarm evaluation of a cell's stored data as a whole: the rule by which a cell's severity
// follows from the severities of its records or values, the speed request of SetStoredSpeeds and
// the evaluators of single octave and order records.

#include "database/DbRecords.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/PackedSamples.h"

#include <cstdint>
#include <vector>

class CDataCell;
class I_Db;
struct MeasValue;

// What SetStoredSpeeds changes, in this order.
struct SpeedRequest {
    double speed = 0;           // Hz; the largest double means no speed
    int32_t mode = 0;           // 0 one item, 1 the last item, 2 all items in the span
    int32_t target = 0;         // a record id (dynamic cells) or a list position (static cells)
    double spanStart = 0;       // program time, ends included
    double spanEnd = 0;         // program time
    int32_t toCellPosition = 0; // non-zero: the speed is the machine's, converted to the cell
};
using SpeedAssignment = SpeedRequest;

// One stored record or value as the cell's state rule sees it.
struct StoredSeverity {
    double timeMs = 0; // program time
    int32_t severityId = 0;
};

// The cell's severity from its stored data, the last entry being the newest (records in id order,
// values in time order). confirmMs is the confirmation time, 0 or less for none; evalType the
// "AlarmEvalType" setting (1 the most severe since the confirmation, 2 the last entry, anything
// else none). With valuesRule a last entry of 0 counts as no severity. A level is looked up in
// the database's severity list; without a database choice 1 gives none. -1 when nothing counts.
int32_t DeriveStoredDataSeverity(I_Db* db, const std::vector<StoredSeverity>& items, double confirmMs,
                                 int32_t evalType, bool valuesRule);
// The same over a value list in time order.
int32_t DeriveValuesSeverity(I_Db* db, const std::vector<MeasValue>& values, double confirmMs,
                             int32_t evalType);
// The confirmation time of the cell when it lies above 0 and below the largest double, else 0.
double GetEvaluationConfirmTime(CDataCell* cell);
// The "AlarmEvalType" setting of section "Other_v2".
int32_t GetAlarmEvalType();

// The alarm id of a value under a threshold set.
inline bool FindThresholdAlarmId(const LimitThresholdSet* set, double value, int32_t& alarmId) {
    return LookupThresholdLevel(set, value, alarmId);
}

// The zone an octave record falls into: among the zones that hold one of the record's band values
// the most severe one, the last match among equals; the band of the largest value is the loudest
// band. The bands are 17 bytes each, their value a double first; the header's item count says how
// many. The result starts as an empty zone of level 0; always 1.
int EvaluateOctaveRecord(const std::vector<LimitZone>& limits, const DynRecordHeader& header,
                         const std::vector<uint8_t>& bands, LimitZone& result, int32_t& loudest);

// The alarm id of an order record: each entry not flagged as ignored is compared with the first
// pack of exactly its order, by the distance of the two points (amplitude, phase in degrees); the
// most severe range found wins, -1 when none. Always 1.
int EvaluateOrderRecord(CDataCell* cell, std::vector<PackEvaluator>& limits, int32_t count,
                        const OrderLineSample* entries, int32_t& severityId);
