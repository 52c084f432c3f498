/*
 * Supplies the times and speeds of dynamic records and decides which records a graph keeps, in
 * which order they stand and which of them a stacked view shows. The index entries carry a header
 * and optionally a loaded record, and the sorting works on either. Display window, sort order and
 * stack width come from the global user settings, though a graph view can override the order. The
 * functions change the vectors and indexes passed to them and keep no state of their own.
 */
#include "graphs/data/DynRec.h"

#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrUnits.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

double CDynRec::GetTime() const {
    return GetRecordTimeMs(m_Header.Header);
}

// Gives false and leaves the text alone when the speed is missing or the measuring point has no
// usable roller diameter.
bool CDynRec::GetLinearSpeedText(QString& text) const {
    const double speed = GetSpeed();
    // The negated test also refuses a speed that is not a number; DBL_MAX stands for no speed.
    if (!m_pDataCell || !(speed > 0) || speed == DBL_MAX)
        return false;
    CBranch* point = m_pDataCell->GetMeasPoint();
    double diameter = 0;
    if (!point || !point->GetRollerDiameter(diameter))
        return false;
    if (!(diameter > 0 && diameter <= 10000000))
        return false;
    // Circumference in metres times revolutions per second: a diameter of 500 mm at 10 Hz gives
    // 0.5 * 3.14159 * 10, about 15.7 m/s, which is then converted to the display unit.
    double value = diameter / 1000 * 3.141592653589793 * speed;
    const k220::PhysicalUnit& display = g_UserGlobalSettings.LinSpeed;
    ConvertUnitValue(value, k220::UnitMPerS, display);
    text = g_strUnits.LinearSpeedShort + QLatin1Char(' ') +
           FormatValueText(value, g_UserGlobalSettings.ValPrec) + QLatin1Char(' ') + UnitToText(display);
    return true;
}

bool CDynRec::UpdateSpeed(double speed) {
    if (!m_pDataCell)
        return false;
    DynRecordHeader& h = m_Header.Header;
    // A negative or overflowing speed is stored as the no-speed mark. The cell receives this
    // normalised value, not the argument, so both hold the same.
    h.Speed = (speed < 0 || speed >= DBL_MAX) ? DBL_MAX : speed;
    if (auto* cell = dynamic_cast<CDataCellDynamic*>(m_pDataCell))
        cell->UpdateDynRecordInfo(m_Header.Id, h.Speed, h.DC_A, h.DC_B, h.Instrument, h.Flags);
    return true;
}

// Removes one registration at most; a user that is not in the list is ignored.
void CDynRec::RemoveUser(IRecUser* user) {
    auto it = std::find(m_Users.begin(), m_Users.end(), user);
    if (it != m_Users.end())
        m_Users.erase(it);
}

int64_t DisplayWindowSpanMs(int32_t unit, int32_t size) {
    constexpr int64_t kDay = 86400000;
    // Widened before multiplying, because 25 days are already 2,160,000,000 ms and exceed 32 bits.
    const int64_t n = size;
    switch (unit) {
    case 7:
        return n * 60000;
    case 6:
        return n * 3600000;
    case 2:
        // Two weeks give 14 days, or 1,209,600,000 ms. Months and years below are fixed at 30 and
        // 365 days, not taken from the calendar.
        return n * 7 * kDay;
    case 3:
        return n * 30 * kDay;
    case 4:
        return n * 365 * kDay;
    default:
        return n * kDay;
    }
}

// The headers must be in ascending time order, since the last one is taken as the newest. A size
// of zero or less keeps all of them.
void KeepDisplayWindow(const DynRecordIndexEntry* headers, uint64_t count, IReleaseObj* owner,
                       std::vector<RecordIndexEntry>& kept) {
    kept.clear();
    if (!headers || count == 0)
        return;
    const int32_t size = g_UserGlobalSettings.DispTimeIntSize;
    const int32_t unit = g_UserGlobalSettings.DispTimeIntType;
    uint64_t first = 0;
    bool byTime = false;
    double from = 0;
    double to = 0;
    // Unit 5 counts records instead of time: size 10 of 25 headers starts at index 15 and keeps
    // the last ten.
    if (size > 0 && unit == 5) {
        if (uint64_t(size) < count)
            first = count - uint64_t(size);
    } else if (size > 0) {
        byTime = true;
        // The window reaches back from the newest record, not from the present, so old data still
        // shows a full window. Both ends are included.
        to = GetRecordTimeMs(headers[count - 1].Header);
        from = to - double(DisplayWindowSpanMs(unit, size));
    }
    kept.reserve(count - first);
    for (uint64_t i = first; i < count; ++i) {
        if (byTime) {
            const double t = GetRecordTimeMs(headers[i].Header);
            // An unordered time fails both tests and is dropped.
            if (!(t >= from && t <= to))
                continue;
        }
        // The last field numbers the kept entries from 0 without gaps, even when headers were
        // skipped.
        kept.push_back(RecordIndexEntry{headers[i], nullptr, owner, int64_t(kept.size())});
    }
    kept.shrink_to_fit();
}

namespace {

// The time at millisecond resolution.
int64_t TimeKey(const RecordIndexEntry& e) {
    // Time counts 100 ns steps, so 10000 of them make a millisecond. Times within the same
    // millisecond compare as equal.
    return int64_t(e.Header.Header.Time / 10000);
}

double SpeedKey(const RecordIndexEntry& e) {
    // A loaded record's own speed has priority; entries built by KeepDisplayWindow have no record
    // yet and use the header.
    return e.Record ? e.Record->GetSpeed() : e.Header.Header.Speed;
}

// Compares instead of subtracting, since a difference of 64-bit times may not fit an int.
template <class T> int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A total order for std::sort: a speed that is not a number goes after every number.
bool SpeedLess(const RecordIndexEntry& a, const RecordIndexEntry& b) {
    const double x = SpeedKey(a);
    const double y = SpeedKey(b);
    const bool nx = std::isnan(x);
    const bool ny = std::isnan(y);
    // A plain less-than would make NaN equal to every number, which breaks the ordering that
    // std::sort requires.
    if (nx || ny)
        return !nx && ny;
    return x < y;
}

} // namespace

int CompareEntriesByTime(const RecordIndexEntry& a, const RecordIndexEntry& b) {
    return Sign(TimeKey(a), TimeKey(b));
}

int CompareEntriesById(const RecordIndexEntry& a, const RecordIndexEntry& b) {
    return Sign(a.Header.Id, b.Header.Id);
}

int CompareEntriesBySpeed(const RecordIndexEntry& a, const RecordIndexEntry& b) {
    if (SpeedLess(a, b))
        return -1;
    return SpeedLess(b, a) ? 1 : (std::isnan(SpeedKey(a)) ? 1 : 0);
}

// Ignores the view and the settings. Entries of the same millisecond end up in no particular
// order, as std::sort is not stable.
void SortEntriesLatestFirst(std::vector<RecordIndexEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const RecordIndexEntry& a, const RecordIndexEntry& b) { return TimeKey(a) < TimeKey(b); });
    std::reverse(entries.begin(), entries.end());
}

// Kind 1 is by time, 2 by id and 3 by speed. A valid choice in the view wins, then the user
// setting if the caller allows it; anything out of range falls back to time.
int GetRecordOrderKind(const GraphView* view, bool settingFallback) {
    if (view && view->WaterfallAxeZ >= 1 && view->WaterfallAxeZ <= 3)
        return view->WaterfallAxeZ;
    if (!settingFallback)
        return 1;
    const int32_t setting = g_UserGlobalSettings.SortMeasBy;
    return setting >= 1 && setting <= 3 ? setting : 1;
}

int GetRecordOrderDirection(const GraphView* view) {
    if (view && (view->OrderType == 1 || view->OrderType == 2))
        return view->OrderType;
    return g_UserGlobalSettings.OrderType;
}

void SortEntriesByRecordOrder(std::vector<RecordIndexEntry>& entries, const GraphView* view,
                              bool settingFallback) {
    switch (GetRecordOrderKind(view, settingFallback)) {
    case 2:
        std::sort(entries.begin(), entries.end(), [](const RecordIndexEntry& a, const RecordIndexEntry& b) {
            return a.Header.Id < b.Header.Id;
        });
        break;
    case 3:
        std::sort(entries.begin(), entries.end(), SpeedLess);
        break;
    default:
        std::sort(entries.begin(), entries.end(), [](const RecordIndexEntry& a, const RecordIndexEntry& b) {
            return TimeKey(a) < TimeKey(b);
        });
        break;
    }
    // Each sort above is ascending, so direction 2 only has to reverse the result.
    if (GetRecordOrderDirection(view) == 2)
        std::reverse(entries.begin(), entries.end());
}

int GetStackedGraphWidth() {
    const int32_t over = g_UserGlobalSettings.StackedGraphCntOverride;
    return over > 0 ? over : g_UserGlobalSettings.StackedGraphCnt;
}

// Moves the cursor and shifts the visible window just far enough to contain it. With width 4, ten
// records and first 2, the window is 2 to 5; stepping from 5 to 6 makes it 3 to 6.
void MoveCursorInRecordWindow(int& cursor, int step, int count, int& first, int& last) {
    if (count <= 1) {
        first = last = cursor;
        return;
    }
    const int width = GetStackedGraphWidth();
    const int lastIndex = count - 1;
    first = std::clamp(first, 0, lastIndex);
    // The last index is rebuilt from the first, so the caller's value is not used here. Near the
    // end of the list the window becomes shorter than the width.
    last = std::clamp(first + width - 1, first, lastIndex);
    // The cursor stops at either end and does not wrap around.
    const int moved = std::max(0, std::min(cursor + step, lastIndex));
    // Moving left past the window makes the cursor its first record: from 3 to 2 with width 4
    // gives 2 to 5.
    if (moved < first) {
        first = cursor = moved;
        last = std::clamp(first + width - 1, first, lastIndex);
        return;
    }
    cursor = moved;
    if (cursor > last) {
        last = cursor;
        first = std::clamp(cursor - (width - 1), 0, lastIndex);
    }
}
