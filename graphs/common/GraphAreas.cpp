/*
 * Cuts a rectangle into tiles for several graphs, and keeps graph areas as entries of a rectangle
 * with one transform per axis. The split functions deal in pixels alone and know nothing of the
 * area list; a tile becomes an area when it is given to AddGraphArea together with two scales. The
 * stacked strips start from the tiles of the plain grid and then move their upper and lower edges.
 * The methods of GraphAreaList forward to the free functions, so both ways in act on the same
 * entries.
 */
#include "graphs/common/GraphAreas.h"

#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "graphs/common/LogarithmTransform.h"
#include "model/gui/AreaGraph.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

using platform::ui::RECT;

namespace {

bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Serves all the getters by index. The entry lies in the vector's storage, so a rectangle pointer
// taken from it may dangle after the next append. The transforms are separate heap objects and
// keep their address when entries move, until the list is cleared.
const GraphAreaList::Area* EntryAt(const GraphAreaList* list, int index) {
    if (!list || index < 0 || index >= int(list->Entries().size()))
        return nullptr;
    return &list->Entries()[size_t(index)];
}

} // namespace

// Above three areas, or with the flag set, cells are filled column by column: 5 areas give 2
// columns of 3 rows, the first holding three areas and the second two, with its lowest cell left
// free. The list is not emptied here, so rectangles it already holds count towards n.
int SplitRectIntoAreas(int n, const RECT& rect, std::vector<RECT>& list, int stacked) {
    if (n < 1 || IsEmptyRect(rect))
        return 0;
    const auto full = [&] { return int(list.size()) >= n; };
    if (!stacked && n <= 3) {
        const int midY = int(rect.top + 0.5 * (rect.bottom - rect.top));
        const int midX = int(rect.left + 0.5 * (rect.right - rect.left));
        if (n == 1) {
            list.push_back(rect);
        } else if (n == 2) {
            list.push_back({rect.left, rect.top, rect.right, midY});
            if (!full())
                list.push_back({rect.left, midY, rect.right, rect.bottom});
        } else {
            list.push_back({rect.left, rect.top, midX, midY});
            if (!full())
                list.push_back({rect.left, midY, midX, rect.bottom});
            if (!full())
                list.push_back({midX, rect.top, rect.right, rect.bottom});
        }
        return 1;
    }
    const int columns = n <= 4 ? 1 : 2;
    // Division rounded up: 7 areas in 2 columns need (7 + 1) / 2 = 4 rows.
    const int rows = (n + columns - 1) / columns;
    const double rowHeight = double(rect.bottom - rect.top) / rows;
    const double columnWidth = double(rect.right - rect.left) / columns;
    int left = rect.left;
    for (int c = 0; c < columns && !full(); ++c) {
        // The last column takes the rectangle's own right edge, so a width of 101 is split into 50
        // and 51 and no pixel is lost. Each column starts at the truncated edge of the one before,
        // which keeps them free of gaps.
        const int right = c == columns - 1 ? rect.right : int(left + columnWidth);
        int top = rect.top;
        for (int r = 0; r < rows && !full(); ++r) {
            // The last row ends at the bottom: truncated heights would leave up to a pixel a row.
            const int bottom = r == rows - 1 ? rect.bottom : int(top + rowHeight);
            list.push_back({left, top, right, bottom});
            top = bottom;
        }
        left = right;
    }
    return 1;
}

int SplitRectIntoGrid(int columns, int n, const RECT& rect, std::vector<RECT>& list) {
    list.clear();
    if (n < 1)
        return 0;
    if (n == 1) {
        list.push_back(rect);
        return 1;
    }
    int c = columns;
    if (c <= 0) {
        if (n <= 4) {
            c = 1;
        } else {
            // The smallest square that holds n, less one column where the rest still suffices: 7
            // tiles keep 3 columns, while 5 tiles satisfy 5 <= 9 - 3 and get 2 columns and 3 rows.
            c = int(std::ceil(std::sqrt(double(n))));
            if (n <= c * c - c)
                --c;
        }
    }
    // No more columns than tiles, so that 3 tiles asked for in 5 columns still span the full
    // width.
    const int used = std::min(c, n);
    const int rows = (n + used - 1) / used;
    const double tileWidth = double(rect.right - rect.left) / used;
    const double tileHeight = double(rect.bottom - rect.top) / rows;
    int top = rect.top;
    for (int r = 0; r < rows && int(list.size()) < n; ++r) {
        const int bottom = int(top + tileHeight);
        int left = rect.left;
        for (int k = 0; k < used && int(list.size()) < n; ++k) {
            const int right = k == used - 1 ? rect.right : int(left + tileWidth);
            list.push_back({left, top, right, bottom});
            left = right;
        }
        top = bottom;
    }
    return 1;
}

// The flags are sized to the tiles before any early return, so both lists can be read by the same
// index even when nothing is shared.
int SplitStackedStrips(int columns, int n, const RECT& rect, int least, int band, std::vector<RECT>& list,
                       std::vector<uint8_t>& shared) {
    const int result = SplitRectIntoGrid(columns, n, rect, list);
    shared.assign(list.size(), 0);
    // The rows are cut to one height, so the first tile stands for all of them.
    if (list.size() < 2 || list.front().bottom - list.front().top >= least)
        return result;
    // Tiles of one row have the same top, so the distinct tops in order of appearance number the
    // rows downwards. A single row has no row below it whose axis it could share.
    std::vector<int> tops;
    for (const RECT& tile : list)
        if (std::find(tops.begin(), tops.end(), tile.top) == tops.end())
            tops.push_back(tile.top);
    const int rows = int(tops.size());
    if (rows < 2)
        return result;
    // Rows of the upper height u, the bottom row u + band: rows * u + band fills the rectangle.
    const double upper = double(rect.bottom - rect.top - band) / rows;
    for (size_t i = 0; i < list.size(); ++i) {
        // The row must be looked up before the next line overwrites the tile's top, which is the
        // key of the search.
        const int row = int(std::find(tops.begin(), tops.end(), list[i].top) - tops.begin());
        list[i].top = rect.top + int(row * upper);
        // Both edges are computed from the rectangle's top, so a row ends exactly where the next
        // begins. With a height of 300, 3 rows and a band of 30, upper is 90: the rows run 0 to
        // 90, 90 to 180 and 180 to 300, the last being 90 + 30 high.
        list[i].bottom = row == rows - 1 ? rect.bottom : rect.top + int((row + 1) * upper);
        shared[i] = row < rows - 1 ? 1 : 0;
    }
    return result;
}

int SplitStackedStripsForAxisFont(int columns, int n, const RECT& rect, std::vector<RECT>& list,
                                  std::vector<uint8_t>& shared) {
    const int h = QFontMetrics(g_GraphStyleSet.fntAxis.GetQFont()).height();
    // The band is what the flag adds to the least height at this font height, so threshold and
    // band follow the axis font together.
    const int least = CAreaGraph::LeastStripHeight(h, true);
    return SplitStackedStrips(columns, n, rect, least, least - CAreaGraph::LeastStripHeight(h, false), list,
                              shared);
}

// Gives the same order as the pattern for three areas above, but appends all three panes whatever
// the list already holds.
int SplitRectIntoThreePanes(const RECT& rect, std::vector<RECT>& list) {
    if (IsEmptyRect(rect))
        return 0;
    const int midX = rect.left + (rect.right - rect.left) / 2;
    const int midY = rect.top + (rect.bottom - rect.top) / 2;
    list.push_back({rect.left, rect.top, midX, midY});
    list.push_back({rect.left, midY, midX, rect.bottom});
    list.push_back({midX, rect.top, rect.right, rect.bottom});
    return 1;
}

int GraphAreaList::Append(const CScale* x, const CScale* y, const RECT* rect, int typeX, int typeY,
                          double floorX, double floorY) {
    return AddGraphArea(this, x, y, rect, typeX, typeY, floorX, floorY);
}

const RECT* GraphAreaList::Entry(int index) const {
    return GetGraphAreaRect(this, index);
}

void GraphAreaList::Clear() {
    ClearGraphAreas(this);
}

int AddGraphArea(GraphAreaList* list, const CScale* x, const CScale* y, const RECT* rect, int typeX,
                 int typeY, double floorX, double floorY) {
    if (!list || !x || !y || !rect)
        return 0;
    GraphAreaList::Area entry;
    // The rectangle is copied and the scale bounds are passed by value, so later changes to either
    // do not reach the stored area.
    entry.rect = *rect;
    CreateAxisTransform(x->from, x->to, rect->left, rect->right, entry.transformX, typeX, floorX);
    CreateAxisTransform(y->from, y->to, rect->bottom, rect->top, entry.transformY, typeY, floorY);
    // Moved because the entry owns its transforms through unique_ptr and cannot be copied.
    list->Entries().push_back(std::move(entry));
    return 1;
}

int GetGraphAreaCount(const GraphAreaList* list) {
    return list ? int(list->Entries().size()) : 0;
}

// Null can also mean that the area exists but its type was refused, so it does not prove the index
// wrong.
const ITransform* GetGraphAreaTransformX(const GraphAreaList* list, int index) {
    const GraphAreaList::Area* entry = EntryAt(list, index);
    return entry ? entry->transformX.get() : nullptr;
}

const ITransform* GetGraphAreaTransformY(const GraphAreaList* list, int index) {
    const GraphAreaList::Area* entry = EntryAt(list, index);
    return entry ? entry->transformY.get() : nullptr;
}

const RECT* GetGraphAreaRect(const GraphAreaList* list, int index) {
    const GraphAreaList::Area* entry = EntryAt(list, index);
    return entry ? &entry->rect : nullptr;
}

void ClearGraphAreas(GraphAreaList* list) {
    if (!list)
        return;
    for (GraphAreaList::Area& entry : list->Entries()) {
        DeleteAxisTransform(entry.transformX);
        DeleteAxisTransform(entry.transformY);
    }
    list->Entries().clear();
}
