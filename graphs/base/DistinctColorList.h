#pragma once

#include "platform/ColorRef.h"

#include <cstddef>
#include <vector>

// The colours of a window's series: a base palette refined on demand by mid colours, so that
// every series index gets a colour and the first indexes the most distinct ones. Colours are
// red + 256 x green + 65536 x blue.
class DistinctColorList {
public:
    DistinctColorList();
    DistinctColorList(const DistinctColorList&) = default;
    DistinctColorList& operator=(const DistinctColorList&) = default;
    DistinctColorList(DistinctColorList&&) = default;
    DistinctColorList& operator=(DistinctColorList&&) = default;

    // Both lists back to the base palette.
    void Reset();
    // The colour of a series (below 0 counts as 0); refines at most 7 times, and gives 0
    // (black) when the index is still beyond the list.
    COLORREF GetColor(int index);
    // One pass: after every working colour the mid colour to its successor (the last to the
    // first), each also appended to the indexed list. Nothing with fewer than 2 colours.
    void Refine();
    // The base palette without the colours within a distance of 150 of any given one.
    void ExcludeSimilar(std::vector<COLORREF> colours);

    // The "BaseColors" setting, followed by the 32 built-in colours when it holds fewer than 3.
    static std::vector<COLORREF> GetDefaultSeriesColors();

    size_t GetIndexedCount() const { return m_Indexed.size(); }

private:
    std::vector<COLORREF> m_Indexed;
    std::vector<COLORREF> m_Working;
};
