/*
 * Hands out series colours by index, starting from the user's base colours and making more by
 * mixing neighbours when an index lies beyond the list. The working list keeps the colours in
 * mixing order, while the indexed list only has new ones appended, so an index keeps its colour as
 * the list grows. Reset and ExcludeSimilar both start again from the defaults, which can change
 * the colour behind an index.
 */
#include "graphs/base/DistinctColorList.h"

#include "settings/UserGlobalSettings.h"

#include <cstdint>

namespace {

// Red is in the lowest byte: Rgb(209, 97, 0) gives 0x0061D1.
constexpr COLORREF Rgb(int r, int g, int b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

constexpr COLORREF kBuiltIn[32] = {
    Rgb(170, 81, 153),  Rgb(181, 214, 195), Rgb(163, 132, 105), Rgb(159, 148, 240), Rgb(209, 97, 0),
    Rgb(184, 148, 166), Rgb(113, 187, 140), Rgb(0, 180, 51),    Rgb(120, 158, 201), Rgb(149, 63, 0),
    Rgb(94, 255, 3),    Rgb(123, 79, 75),   Rgb(161, 194, 153), Rgb(190, 196, 89),  Rgb(226, 0, 39),
    Rgb(192, 185, 178), Rgb(90, 0, 7),      Rgb(128, 150, 147), Rgb(254, 255, 230), Rgb(27, 68, 0),
    Rgb(79, 198, 1),    Rgb(59, 93, 255),   Rgb(74, 59, 83),    Rgb(255, 47, 128),  Rgb(97, 97, 90),
    Rgb(186, 9, 0),     Rgb(107, 121, 0),   Rgb(0, 194, 160),   Rgb(255, 170, 146), Rgb(255, 144, 201),
    Rgb(185, 3, 170),   Rgb(167, 69, 113),
};

int Channel(COLORREF c, int shift) {
    return int((c >> shift) & 0xFF);
}

COLORREF Mid(COLORREF a, COLORREF b) {
    return Rgb((Channel(a, 0) + Channel(b, 0)) / 2, (Channel(a, 8) + Channel(b, 8)) / 2,
               (Channel(a, 16) + Channel(b, 16)) / 2);
}

// Compares squared distances, limit included: channel differences of 90, 120 and 0 give 22500 and
// still count as near.
bool IsNear(COLORREF a, COLORREF b) {
    const int64_t dr = Channel(a, 0) - Channel(b, 0);
    const int64_t dg = Channel(a, 8) - Channel(b, 8);
    const int64_t db = Channel(a, 16) - Channel(b, 16);
    return dr * dr + dg * dg + db * db <= 150 * 150;
}

} // namespace

DistinctColorList::DistinctColorList() {
    Reset();
}

std::vector<COLORREF> DistinctColorList::GetDefaultSeriesColors() {
    std::vector<COLORREF> colours = g_UserGlobalSettings.BaseColors;
    // With fewer than three base colours the built-in ones follow them; the user's stay first.
    if (colours.size() < 3)
        colours.insert(colours.end(), std::begin(kBuiltIn), std::end(kBuiltIn));
    return colours;
}

void DistinctColorList::Reset() {
    m_Indexed = GetDefaultSeriesColors();
    m_Working = m_Indexed;
}

COLORREF DistinctColorList::GetColor(int index) {
    if (index < 0)
        index = 0;
    // A full pass doubles the list, so 3 colours reach at most 384; an index beyond that gets 0,
    // black.
    for (int pass = 0; pass < 7 && size_t(index) >= m_Indexed.size(); ++pass)
        Refine();
    return size_t(index) < m_Indexed.size() ? m_Indexed[size_t(index)] : 0;
}

void DistinctColorList::Refine() {
    if (m_Working.size() < 2)
        return;
    // Stepping by two skips the colour just inserted. The last colour mixes with the first: A, B,
    // C becomes A, AB, B, BC, C, CA.
    for (size_t i = 0; i < m_Working.size(); i += 2) {
        const COLORREF a = m_Working[i];
        const COLORREF b = i + 1 < m_Working.size() ? m_Working[i + 1] : m_Working[0];
        const COLORREF m = Mid(a, b);
        m_Working.insert(m_Working.begin() + std::ptrdiff_t(i + 1), m);
        m_Indexed.push_back(m);
    }
}

void DistinctColorList::ExcludeSimilar(std::vector<COLORREF> colours) {
    m_Indexed.clear();
    m_Working = GetDefaultSeriesColors();
    // Runs backwards so that erasing doesn't shift entries still to be checked.
    for (size_t i = m_Working.size(); i-- > 0;) {
        for (COLORREF c : colours) {
            if (IsNear(m_Working[i], c)) {
                m_Working.erase(m_Working.begin() + std::ptrdiff_t(i));
                break;
            }
        }
    }
    m_Indexed = m_Working;
}
