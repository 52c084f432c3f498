/*
 * Finds the peak nearest uphill from a position in a spectrum, snaps a cursor to it, and offers
 * small helpers for peak lists, line indexes, trend points and record times. SnapCursorToPeak
 * takes the cursor's position through LocateSpectrumPeak, which picks a line with StartLine,
 * climbs and interpolates, and then writes the result back to the cursor. The functions returning
 * int give 1 on success and 0 for refused input or no result. No state is kept between calls.
 */
#include "graphs/data/PeakSearch.h"

#include "controls/TrendPoint.h"
#include "graphs/data/Cursor.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/RefSpec.h"
#include "model/tree/MeasValue.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The start line of the climb: the line at or before the position, or the next one when
// the position lies between them and the next is higher; kept off the first and last line.
int32_t StartLine(const float* v, int32_t n, double dx, double x0, double position) {
    double d = (position - x0) / dx;
    if (std::isnan(d)) // no spacing: the climb starts at the first interior line
        d = 0;
    double whole = std::trunc(d);
    // A position far outside the array only needs to land beyond its ends.
    whole = std::clamp(whole, -1.0, double(n));
    auto i = int32_t(whole);
    if (d != whole && i >= 0 && i + 1 < n && v[i + 1] > v[i])
        ++i;
    // Needs n of at least 3, which the caller checks; with fewer lines the upper bound would fall
    // below the lower one.
    return std::clamp(i, 1, n - 2);
}

} // namespace

int LocateSpectrumPeak(const float* values, int32_t count, double dx, double x0, double energyFactor,
                       double& position, double& amplitude) {
    // The negated comparison also refuses a NaN factor. Position and amplitude are written only at
    // the end, so they are unchanged when 0 is returned.
    if (!values || count < 3 || !(energyFactor > 0))
        return 0;
    const float* v = values;
    int32_t i = StartLine(v, count, dx, x0, position);
    // Each step goes to a strictly higher line, so the climb ends. In a dip it takes the higher
    // neighbour, the left one on a tie. Two equal top lines count as a peak, while three equal
    // lines, or NaN values, end the search with 0.
    for (;;) {
        if (i <= 0 || i >= count - 1)
            return 0;
        const float l = v[i - 1];
        const float m = v[i];
        const float r = v[i + 1];
        if (m > l && m > r)
            break;
        if (l > m && m >= r)
            --i;
        else if (r > m && m >= l)
            ++i;
        else if (l > m && r > m)
            i += r > l ? 1 : -1;
        else if ((m == l && m > r) || (m == r && m > l))
            break;
        else
            return 0;
    }
    const float l = v[i - 1];
    const float m = v[i];
    const float r = v[i + 1];
    const float s = m * m + l * l + r * r;
    double at;
    float energy = s;
    if (l == r) {
        at = x0 + i * dx;
    } else if (l == m) {
        // Two equal top lines put the peak midway between them.
        at = x0 + (i - 0.5) * dx;
    } else if (r == m) {
        at = x0 + (i + 0.5) * dx;
    } else {
        // The second neighbours count as 0 where they would lie outside the array.
        const float l2 = i == 1 ? 0.0f : v[i - 2];
        const float r2 = i == count - 2 ? 0.0f : v[i + 2];
        const float t = (r2 + r - l - l2 + m) / (2.0f * m);
        at = x0 + (i - 0.5 + t) * dx;
        energy = t > 0.5f ? s + l2 * l2 : s + r2 * r2;
    }
    amplitude = std::sqrt(energy / energyFactor);
    position = at;
    return 1;
}

int InsertIntoPeakListSorted(PeakList* list, const SpectrumPeak* peak) {
    if (!list || !peak || list->empty())
        return 0;
    // The list must already be in descending order. The peak goes before the first lower entry, so
    // equal ones stay ahead of it, and the last entry drops out to keep the length: 9, 5, 2 with 6
    // becomes 9, 6, 5.
    const auto lower = std::find_if(list->begin(), list->end(),
                                    [peak](const SpectrumPeak& entry) { return entry.value < peak->value; });
    if (lower == list->end())
        return 0;
    list->insert(lower, *peak);
    list->pop_back();
    return 1;
}

int ReplaceLowestPeak(PeakList* list, const SpectrumPeak* peak) {
    if (!list || !peak)
        return 0;
    auto lowest = list->end();
    for (auto it = list->begin(); it != list->end(); ++it) {
        // Entries at FLT_MAX or above are never replaced; a list holding nothing else gives 0.
        if (it->value >= FLT_MAX)
            continue;
        if (lowest == list->end() || it->value < lowest->value)
            lowest = it;
    }
    // An equal value still replaces the entry. The new peak goes to the end, so the list is not
    // kept sorted: 4, 2, 7 with 3 becomes 4, 7, 3.
    if (lowest == list->end() || lowest->value > peak->value)
        return 0;
    list->erase(lowest);
    list->push_back(*peak);
    return 1;
}

void AppendLineNeighbourhood(int32_t line, std::vector<int32_t>& list) {
    for (int32_t d = -2; d <= 2; ++d)
        list.push_back(line + d);
}

void AddUniqueIndex(std::vector<int32_t>& list, int32_t index) {
    if (std::find(list.begin(), list.end(), index) == list.end())
        list.push_back(index);
}

int FindNearestTrendPoint(const NTrendPoint* points, int32_t count, double value, double* nearest,
                          int32_t* index) {
    if (!points || count <= 0)
        return 0;
    if (nearest)
        *nearest = 0;
    if (index)
        *index = -1;
    int32_t best = -1;
    double bestDistance = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double distance = std::fabs(points[i].GetZPart(NTrendPoint::kMeanPart) - value);
        // The strict comparison keeps the earlier of two equally near points.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (nearest)
        *nearest = points[best].GetZPart(NTrendPoint::kMeanPart);
    if (index)
        *index = best;
    return 1;
}

int CollectRecordsInTimeRange(CDataCellDynamic* cell, double from, double to, std::vector<RecordTime>& out,
                              I_InfoWnd* progress, double progressFrom, double progressTo) {
    if (!cell || from > to)
        return 0;
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    if (!cell->GetRecordIndex(index, count, progress, progressFrom, progressTo))
        return 0;
    for (uint64_t i = 0; i < count; ++i) {
        // Both ends of the range are included. Matches are appended in index order, and what the
        // list already held stays.
        const double time = GetRecordTimeMs(index[i].Header);
        if (time >= from && time <= to)
            out.push_back({index[i].Id, time});
    }
    return 1;
}

int CopyEntryValuesToFloatArray(const XML_ItemVect<SDS_FLOAT>* list, std::vector<float>& out) {
    if (!list || !out.empty())
        return 0;
    std::vector<float> values;
    for (int i = 0;; ++i) {
        // The lock is taken anew for each entry and the count read again under it, so the list may
        // change between entries and the copy need not show a single moment.
        QMutexLocker lock(&list->GetLock());
        if (i >= list->GetCount())
            break;
        const SDS_FLOAT* entry = list->GetAt(i);
        if (!entry)
            return 0;
        values.push_back(entry->fVal);
    }
    // Handed over only when complete, so a null entry leaves the output empty. An empty list
    // counts as success.
    out = std::move(values);
    return 1;
}

int SnapCursorToPeak(const float* values, int32_t count, double dx, double x0, CCursorDynamic* cursor,
                     double energyFactor, IProviderLine* provider) {
    if (count < 3 || !cursor || !(energyFactor > 0) || !provider)
        return 0;
    double position = cursor->GetPosition();
    double amplitude = 0;
    if (!LocateSpectrumPeak(values, count, dx, x0, energyFactor, position, amplitude))
        return 0;
    // Setting the position clears the jump state, so the state is written after it.
    cursor->SetPosition(position, false);
    cursor->SetPeakJump(provider, amplitude);
    if (cursor->GetMode() == kCursorSideband) {
        // Measured from the snapped position, not the former one. With the centre at 50, a spacing
        // of 10 and a peak found at 60.3, the spacing becomes 10.3. When no second peak is found,
        // the spacing is not set here.
        double second = position + cursor->GetSpacing();
        double secondAmplitude = 0;
        if (LocateSpectrumPeak(values, count, dx, x0, energyFactor, second, secondAmplitude))
            cursor->SetSidebandSpacing(std::abs(second - position), true);
    }
    // Comes last, after position, jump state and spacing have been set.
    cursor->NotifyOwner();
    return 1;
}
