/*
 * Turns the stored items of a cell into list rows, with one loader for each kind of cell. Each
 * loader first reads the items into a local container and returns false if that fails, then
 * appends one row an item. The static and dynamic loaders also convert units, look up severities
 * and mark which rows the graph shows. What they meet on the way is collected in DataListFound,
 * whose flags are only ever set here, so the caller starts with a fresh one. Items with names put
 * them in a separate vector, which the rows refer to by index.
 */
#include "app/dbwindow/DataListLoaders.h"

#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "database/I_Db.h"
#include "model/cells/CellBinaries.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The zeroed structure leaves the time of day at 00:00, so the result is the first moment of the
// year on the same millisecond scale as the row times.
double LocalMidnightMs(uint16_t year) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = 1;
    st.wDay = 1;
    return SystemTimeToMs(st);
}

// The alarm states of the severity ids met in one fill; the database is asked once an id.
class SeverityLookup {
public:
    explicit SeverityLookup(I_Db* db) : m_pDb(db) {}

    // The row's colour and level from the id; true when the id counts as an alarm state.
    bool Apply(int32_t severityId, DataListRow& row) {
        // The defaults are set first, so that each early return leaves a row without colour or
        // level.
        row.severityColour = kDataListNoAlarm;
        row.severityLevel = 0;
        if (!m_pDb || severityId <= 0)
            return false;
        auto it = m_Cache.find(severityId);
        if (it == m_Cache.end()) {
            SeverityRec level;
            // A failed search is cached as well, with known false, so an unknown id costs one
            // query. Such a row still counts as an alarm state but keeps the default colour and
            // level 0.
            const bool known = m_pDb->FindSeverityLevel(severityId, level);
            it = m_Cache.emplace(severityId, Entry{known, uint32_t(level.Color), level.Severity}).first;
        }
        if (it->second.known) {
            row.severityColour = it->second.colour;
            row.severityLevel = it->second.level;
        }
        return true;
    }

private:
    struct Entry {
        bool known;
        uint32_t colour;
        int32_t level;
    };
    I_Db* m_pDb;
    std::map<int32_t, Entry> m_Cache;
};

// Zero is a valid speed. Negative numbers and DBL_MAX mean none, and NaN fails the first
// comparison.
bool ValidSpeed(double hz) {
    return hz >= 0 && hz != DBL_MAX;
}

} // namespace

// Works in two passes when the graph shows a selection of times: the first counts the values that
// will be listed, the second builds the rows. A value outside the years 1990 to 2100 gets no row.
bool LoadStaticRows(CDataCell* cell, const DataListUnits& units, const std::vector<double>* shownTimes,
                    std::vector<DataListRow>& rows, DataListFound& found) {
    auto* source = dynamic_cast<IReportStaticDataIf*>(cell);
    std::vector<MeasValue> values;
    if (!source || !source->GetStaticValues(values, 0))
        return false;

    // Computed once, at the first call, and kept for later fills.
    static const double kFirst = LocalMidnightMs(1990), kLast = LocalMidnightMs(2100);
    std::vector<double> shown;
    if (shownTimes) {
        shown = *shownTimes;
        // The binary search in isShown needs ascending times; the caller's vector is const, so a
        // copy is sorted.
        std::sort(shown.begin(), shown.end());
    }
    size_t listed = 0;
    if (shownTimes) {
        for (const MeasValue& v : values) {
            const double t = FileTimeToMs(v.time);
            // This must be the same test as in the loop below, or the two counts could not be
            // compared. With five values, one of them dated 1980, listed is 4, and four shown
            // times mean that all rows are in the graph.
            if (!(t < kFirst || t > kLast))
                ++listed;
        }
    }
    // Every listed value is shown when the window shows as many times as there are values.
    const bool allShown = !shownTimes || shown.size() == listed;
    // Times match only when the doubles are exactly equal, so the shown times must come from the
    // same conversion as the row times.
    const auto isShown = [&shown](double t) { return std::binary_search(shown.begin(), shown.end(), t); };

    const bool twoComponents = cell->IsCenterLine() || cell->IsEccentricity();
    SeverityLookup severities(cell->GetDb());
    rows.reserve(rows.size() + values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const MeasValue& v = values[i];
        const double t = FileTimeToMs(v.time);
        if (t < kFirst || t > kLast)
            continue;
        DataListRow& row = rows.emplace_back();
        // The id is the position among all values, including skipped ones: if values[0] is out of
        // range, the first row has id 1. EditStaticValues relies on this to find the value again.
        row.id = int32_t(i);
        row.isRange = HasMeasValueRange(v) ? 1 : 0;
        row.time = t;
        if (row.isRange)
            row.timeEnd = FileTimeToMs(v.secondTime);
        // With a factor of 1000 and an offset of 0, a stored 0.002 becomes 2 in the display unit.
        const auto convert = [&units](double x) { return x * units.valueFactor + units.valueOffset; };
        double c0 = 0, c1 = 0;
        if (twoComponents) {
            GetMeasValueComponent(v, 0, c0);
            GetMeasValueComponent(v, 1, c1);
            row.value1 = convert(c0);
            row.value2 = convert(c1);
        } else if (row.isRange) {
            // For a range the first number comes from v.value3 and the second from v.value1. The
            // other two numbers of a pair are taken over as stored, without unit conversion.
            row.value1 = convert(v.value3);
            row.value2 = convert(v.value1);
            if (IsMeasValuePairType(v)) {
                row.value3 = v.value4;
                row.value4 = v.value2;
            }
        } else {
            GetMeasValueComponent(v, 0, c0);
            row.value1 = convert(c0);
            if (IsMeasValuePairType(v) && GetMeasValueComponent(v, 1, c1))
                row.value3 = c1;
        }
        if (severities.Apply(v.severity, row))
            found.hasAlarm = true;
        if (ValidSpeed(v.speed)) {
            row.speed = v.speed * units.speedFactor;
            found.hasSpeed = true;
        } else {
            // The list shows -1 as "-", and hasSpeed is left alone, so a fill without any valid
            // speed does not report one.
            row.speed = -1;
        }
        row.instrument = v.instrType;
        if (row.instrument > 0)
            found.hasInstrument = true;
        // When everything is shown, inGraph keeps the default of the row. A range counts as shown
        // when either of its ends is.
        if (!allShown)
            row.inGraph = isShown(row.time) || (row.isRange && isShown(row.timeEnd)) ? 1 : 0;
        if (v.flags & MEAS_FLAG_GAP_REFERENCE)
            row.flags |= 1u;
    }
    return true;
}

// Takes the records in the order of the time index and filters none by date. The graph marks go by
// record id, not by time as for static values.
bool LoadDynamicRows(CDataCell* cell, const DataListUnits& units, const std::unordered_set<int32_t>* shownIds,
                     std::vector<DataListRow>& rows, DataListFound& found) {
    CDataCellDynamic* dynamic = cell ? cell->AsDynamic() : nullptr;
    // The cell must be dynamic and sit directly below a branch; otherwise nothing is read.
    if (!dynamic || !dynamic_cast<CBranch*>(cell->GetParent()))
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!dynamic->GetRecordIndexByTime(entries, count))
        return false;
    SeverityLookup severities(cell->GetDb());
    rows.reserve(rows.size() + count);
    for (uint64_t i = 0; i < count; ++i) {
        const DynRecordIndexEntry& e = entries[i];
        const DynRecordHeader& h = e.Header;
        DataListRow& row = rows.emplace_back();
        row.id = e.Id;
        row.time = FileTimeToMs(h.Time);
        // Records carry no single value here, so value1 gets a fixed -1.
        row.value1 = -1;
        if (severities.Apply(h.MaxSeverityId, row))
            found.hasAlarm = true;
        row.dcA = h.DC_A;
        row.dcB = h.DC_B;
        if (ValidSpeed(h.Speed)) {
            row.speed = h.Speed * units.speedFactor;
            found.hasSpeed = true;
        } else {
            row.speed = -1;
        }
        row.instrument = h.Instrument;
        if (row.instrument > 0)
            found.hasInstrument = true;
        if (shownIds)
            row.inGraph = shownIds->count(e.Id) ? 1 : 0;
    }
    return true;
}

// Fills only id, time and instrument. The speed and alarm flags in found are not touched, whatever
// the list holds.
bool LoadRecordRows(CDataCell* cell, std::vector<DataListRow>& rows, DataListFound& found) {
    I_Db* db = cell ? cell->GetDb() : nullptr;
    std::vector<RecordingRec> list;
    if (!db || !db->GetRecordList(cell, list))
        return false;
    for (const RecordingRec& rec : list) {
        DataListRow row;
        row.id = rec.Id;
        row.time = SqlTimestampToMs(rec.Time);
        row.value1 = -1;
        row.severityColour = kDataListNoAlarm;
        row.instrument = rec.Instrument;
        if (row.instrument > 0)
            found.hasInstrument = true;
        rows.push_back(std::move(row));
    }
    return true;
}

namespace {

// Shared by the image, thermal image and file loaders, whose item types differ only in where the
// label is kept.
template <class Info>
void AppendItemRows(const std::vector<Info>& items, std::vector<DataListRow>& rows,
                    std::vector<QString>& names) {
    for (const Info& item : items) {
        DataListRow& row = rows.emplace_back();
        row.id = item.itemId;
        row.time = item.time;
        // Taken before the push, so it points at the name appended next: with three names already
        // present, the row gets index 3.
        row.nameIndex = int32_t(names.size());
        // Decided at compile time for each item type, so a type without a name member still
        // compiles.
        if constexpr (requires { item.name; })
            names.push_back(item.name);
        else
            names.push_back(item.note); // a thermal image is known by its note
    }
}

} // namespace

// Rows and names are touched only after the read succeeded, so a failure leaves both as they were.
bool LoadImageRows(CDataCell* cell, std::vector<DataListRow>& rows, std::vector<QString>& names) {
    std::vector<ImageItemInfo> items;
    if (!cell || !cell->LoadImageInfoList(items))
        return false;
    AppendItemRows(items, rows, names);
    return true;
}

bool LoadThermalImageRows(CDataCell* cell, std::vector<DataListRow>& rows, std::vector<QString>& names) {
    std::vector<ThermalItemInfo> items;
    if (!cell || !cell->LoadBinaryItemList(items))
        return false;
    AppendItemRows(items, rows, names);
    return true;
}

bool LoadFileRows(CDataCell* cell, std::vector<DataListRow>& rows, std::vector<QString>& names) {
    std::vector<FileItemInfo> items;
    if (!cell || !cell->LoadFileInfoList(items))
        return false;
    AppendItemRows(items, rows, names);
    return true;
}
