#pragma once

// The columns of bearings and of the channel sensors of tree items, shared by the back-ends.
#include "database/DbRecords.h"
#include "database/sqlite/SqliteDb.h"
#include "model/tree/SensorSettings.h"

#include <climits>
#include <functional>
#include <vector>

// SensorId of a channel position that is not stored.
inline constexpr int32_t kUnstoredSensor = INT_MAX;
// SensorId of the placeholder catalogue sensor that older programs stored.
inline constexpr int32_t kPlaceholderSensor = INT_MAX - 1;

// Name, the eight values and Ver.
inline SqlBindingList BearingValueBindings(BearingRec& b, int first, SqlBindingList list = {}) {
    const SqlBinding values[] = {
        {&b.Name, 0, COLTYPE_TEXT},  {&b.NB, 8, COLTYPE_DOUBLE},   {&b.BD, 8, COLTYPE_DOUBLE},
        {&b.PD, 8, COLTYPE_DOUBLE},  {&b.CA, 8, COLTYPE_DOUBLE},   {&b.FTF, 8, COLTYPE_DOUBLE},
        {&b.BSF, 8, COLTYPE_DOUBLE}, {&b.BPFO, 8, COLTYPE_DOUBLE}, {&b.BPFI, 8, COLTYPE_DOUBLE},
        {&b.Ver, 4, COLTYPE_INT},
    };
    for (const SqlBinding& v : values)
        list[first++] = v;
    return list;
}

// Channel, SensorId, Type, K, Q, Unit, Powering, Pos, Angle, Input, Settling, JParams from the
// index given on.
void ChannelSensorValueBindings(ChannelSensorRec& r, SqlBindingList& list, int first);
// The values an update binds are those of the stored row: compared binding by binding, bitwise
// for numbers and the unit, so that only a row that would be written unchanged counts.
bool SameSensorValues(ChannelSensorRec& a, ChannelSensorRec& b);

// "ID, TreePos" and the values of a channel sensor row of a read.
SqlBindingList ChannelSensorRowBindings(ChannelSensorRec& r);
// The read rows into the block's slots by their position; rows of other positions are not the
// block's.
void PlaceChannelSensorRows(const std::vector<ChannelSensorRec>& rows, ChannelSensorRec* block);
// Writes the stored sensors of a block (stored: the item's rows as read, null without rows):
// the row of a position is updated when it has one, else inserted, and one whose values are
// those stored is left as it is. write stores one row (position, the row's id, whether an
// update) and sets the id of a new row; false stops the saving, false.
using ChannelSensorRowWriter =
    std::function<bool(ChannelSensorRec& rec, int32_t& position, int32_t& rowId, bool update)>;
bool SaveChannelSensorRows(ChannelSensorRec* block, ChannelSensorRec* stored,
                           const ChannelSensorRowWriter& write);
