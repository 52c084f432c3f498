#pragma once

// The collection of the shown records that the spectrum and time buffers share: the page of
// records or cells a stacked view shows, and the appending of records to the shown list
// with the window's stop request checked after each.
#include "graphs/data/DynRec.h"
#include "model/cells/GraphParams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The page around the cursor: over the vectors' cells with several vectors (the first made
// active when none is), else over the records of the only vector. False without a vector or
// when the records cannot be counted.
template <class Vector>
bool ShownRecordPage(const std::vector<Vector*>& vectors, Vector*& active, GraphParams* params,
                     int& firstShown, int& first, int& last) {
    int cursor = 0;
    int count = 0;
    if (vectors.size() > 1) {
        if (!active) {
            active = vectors.front();
            if (params)
                params->ActiveCell = active->GetCell()->GetId();
        }
        cursor = active->GetCellPosition();
        count = int(vectors.size());
    } else if (vectors.size() == 1) {
        int64_t entries = 0;
        if (!vectors.front()->GetEntryCount(entries))
            return false;
        cursor = int(std::min<int64_t>(vectors.front()->GetCurrentIndex(), INT32_MAX));
        count = int(std::min<int64_t>(entries, INT32_MAX));
    } else {
        return false;
    }
    MoveCursorInRecordWindow(cursor, 0, count, firstShown, last);
    first = firstShown;
    return true;
}

// The shown record whose depth value lies nearest the target; the first of equals, null
// when none is shown.
template <class Rec> Rec* NearestShownByZValue(const std::vector<Rec*>& shown, double target) {
    Rec* nearest = nullptr;
    double best = 0;
    for (Rec* record : shown) {
        const double d = std::fabs(record->GetZValue() - target);
        if (!nearest || d < best) {
            best = d;
            nearest = record;
        }
    }
    return nearest;
}

// Appends records to the shown list; each Add answers whether the window asked to stop.
template <class Rec, class Vector, class Buffer> class ShownRecordCollector {
public:
    ShownRecordCollector(std::vector<Rec*>& shown, Buffer& buffer) : m_Shown(shown), m_Buffer(buffer) {}

    bool Add(Rec* record) {
        if (record)
            m_Shown.push_back(record);
        return m_Buffer.IsStopRequested();
    }
    bool AddEntry(Vector* vector, int64_t index) {
        Rec* record = nullptr;
        vector->GetRecord(index, record);
        return Add(record);
    }
    // The records first..last of the vector; false when stopped.
    bool AddEntries(Vector* vector, int64_t first, int64_t last) {
        for (int64_t i = first; i <= last; ++i) {
            if (AddEntry(vector, i))
                return false;
        }
        return true;
    }
    // The current record of each vector of first..last (clamped to the vectors); false when stopped.
    bool AddCurrentOf(const std::vector<Vector*>& vectors, int first, int last) {
        const int end = std::min(last, int(vectors.size()) - 1);
        for (int i = std::max(first, 0); i <= end; ++i) {
            if (Add(vectors[size_t(i)]->GetActiveRecord()))
                return false;
        }
        return true;
    }

private:
    std::vector<Rec*>& m_Shown;
    Buffer& m_Buffer;
};
