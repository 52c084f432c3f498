/*
 * Binds, compares, places and saves the channel sensor rows of a tree item.
 * ChannelSensorValueBindings settles which columns are a sensor's values; reading a row and
 * comparing two both go through it, so a column added there takes part in both.
 * SaveChannelSensorRows walks the positions of a block and calls the back-end's writer only where
 * no row exists or SameSensorValues finds a difference.
 */
#include "database/SensorRows.h"

#include <json/json.h>

#include <cstring>

namespace {

// Equal as their texts would be: a whole number read back from the text is signed, whatever
// type it had when set.
bool SameJson(const Json::Value& a, const Json::Value& b) {
    const auto whole = [](const Json::Value& v) {
        return v.type() == Json::intValue || v.type() == Json::uintValue;
    };
    if (whole(a) && whole(b)) {
        // A signed 5 and an unsigned 5 match. isInt64 is false only for values above the signed
        // 64-bit range, so two numbers that differ in it cannot be equal.
        if (a.isInt64() != b.isInt64())
            return false;
        return a.isInt64() ? a.asInt64() == b.asInt64() : a.asUInt64() == b.asUInt64();
    }
    if (a.type() != b.type())
        return false;
    if (a.isObject()) {
        if (a.size() != b.size())
            return false;
        // With equal sizes, finding each member of a in b is enough. The lookup goes by the key's
        // length and adds nothing to b.
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string key = it.name();
            const Json::Value* other = b.find(key.data(), key.data() + key.size());
            if (!other || !SameJson(*it, *other))
                return false;
        }
        return true;
    }
    if (a.isArray()) {
        if (a.size() != b.size())
            return false;
        for (Json::ArrayIndex i = 0; i < a.size(); ++i) {
            if (!SameJson(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

} // namespace

// The list holds addresses into r, which must stay in place while the list is used. Twelve entries
// are filled from first on.
void ChannelSensorValueBindings(ChannelSensorRec& r, SqlBindingList& list, int first) {
    const SqlBinding values[] = {
        {&r.Channel, 4, COLTYPE_INT},         {&r.SensorId, 4, COLTYPE_INT},
        {&r.Sensor.Type, 4, COLTYPE_INT},     {&r.Sensor.K, 8, COLTYPE_DOUBLE},
        {&r.Sensor.Q, 8, COLTYPE_DOUBLE},     {&r.Sensor.Unit, 36, COLTYPE_BLOB},
        {&r.Sensor.Powering, 4, COLTYPE_INT}, {&r.Pos, 0, COLTYPE_TEXT},
        {&r.Angle, 8, COLTYPE_DOUBLE},        {&r.Sensor.Input, 4, COLTYPE_INT},
        {&r.Sensor.Settling, 4, COLTYPE_INT}, {&r.Sensor.JParams, 0, COLTYPE_JSON},
    };
    for (const SqlBinding& v : values)
        list[first++] = v;
}

bool SameSensorValues(ChannelSensorRec& a, ChannelSensorRec& b) {
    SqlBindingList x, y;
    ChannelSensorValueBindings(a, x, 0);
    ChannelSensorValueBindings(b, y, 0);
    // Both lists come from the same function, so an index means the same column in both, and the
    // first unset entry ends them. ID and TreePos are not among the values and are not compared.
    for (int i = 0; i < SqlBindingList::Count() && x[i].type != COLTYPE_NONE; ++i) {
        const void* p = x[i].address;
        const void* q = y[i].address;
        bool same = false;
        switch (x[i].type) {
        case COLTYPE_INT:
            same = std::memcmp(p, q, 4) == 0;
            break;
        case COLTYPE_DOUBLE:
            // By bits, 0.0 and -0.0 differ and lead to a write, while a NaN equals its own copy.
            same = std::memcmp(p, q, 8) == 0;
            break;
        case COLTYPE_BLOB:
            same = std::memcmp(p, q, size_t(x[i].size)) == 0;
            break;
        case COLTYPE_TEXT:
            same = *static_cast<const QString*>(p) == *static_cast<const QString*>(q);
            break;
        case COLTYPE_JSON:
            same = SameJson(*static_cast<const Json::Value*>(p), *static_cast<const Json::Value*>(q));
            break;
        default:
            // A type without a case counts as different, so the row is written rather than
            // skipped.
            break;
        }
        if (!same)
            return false;
    }
    return true;
}

SqlBindingList ChannelSensorRowBindings(ChannelSensorRec& r) {
    SqlBindingList list{{&r.ID, 4, COLTYPE_INT}, {&r.TreePos, 4, COLTYPE_INT}};
    ChannelSensorValueBindings(r, list, 2);
    return list;
}

void PlaceChannelSensorRows(const std::vector<ChannelSensorRec>& rows, ChannelSensorRec* block) {
    for (const ChannelSensorRec& row : rows) {
        // Of two rows with the same position the later one stays.
        if (ChannelSensorRec* slot = GetChannelSensorSlot(block, uint32_t(row.TreePos)))
            *slot = row;
    }
}

bool SaveChannelSensorRows(ChannelSensorRec* block, ChannelSensorRec* stored,
                           const ChannelSensorRowWriter& write) {
    for (int32_t pos = 1; pos <= kChannelSensorCount; ++pos) {
        ChannelSensorRec* rec = GetChannelSensorSlot(block, uint32_t(pos));
        if (!rec || rec->SensorId == kUnstoredSensor)
            continue;
        ChannelSensorRec* row = stored ? GetChannelSensorSlot(stored, uint32_t(pos)) : nullptr;
        // Without a stored row that has a positive id the write is an insert, and rowId goes in as
        // 0.
        const bool update = row && row->ID > 0;
        // A copy, because the writer takes it by reference and must not move the loop.
        int32_t position = pos;
        int32_t rowId = update ? row->ID : 0;
        // A block written again as it stands, as a copied branch's is, changes no row.
        if (update && SameSensorValues(*rec, *row)) {
            // The block may carry other ids, so it takes its row's id even when nothing is
            // written.
            rec->ID = rowId;
            continue;
        }
        if (!write(*rec, position, rowId, update))
            return false;
        rec->ID = rowId;
    }
    return true;
}
