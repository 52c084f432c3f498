#pragma once

#include "controls/AxisTransform.h"
#include "platform/ui/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CScale;

// Dividing a rectangle into the areas of several graphs, and the list of graph areas with
// their two axis transforms that the waterfall and density painters keep per layer. The
// split functions append to a caller-owned list of rectangles.

// n areas: with the flag clear and n up to 3 the fixed patterns (whole; two halves; two left
// quarters and the right half), else stacked rows in one column, two columns above four. 1,
// or 0 for n below 1 or an empty rectangle; stops when the list holds n rectangles.
int SplitRectIntoAreas(int n, const platform::ui::RECT& rect, std::vector<platform::ui::RECT>& list,
                       int stacked);
// n equal tiles row by row in `columns` columns (chosen from n when not positive); the list is
// emptied first. 1, or 0 for n below 1.
int SplitRectIntoGrid(int columns, int n, const platform::ui::RECT& rect,
                      std::vector<platform::ui::RECT>& list);
// The tiles of SplitRectIntoGrid for stacked strips. Where a tile would be lower than `least`,
// the strips above the bottom row share the bottom row's time axis: each gives up `band`
// pixels, which the bottom row takes, and is marked in `shared` (one flag a tile).
int SplitStackedStrips(int columns, int n, const platform::ui::RECT& rect, int least, int band,
                       std::vector<platform::ui::RECT>& list, std::vector<uint8_t>& shared);
// The same for strips that draw their axes in the graph style's axis font.
int SplitStackedStripsForAxisFont(int columns, int n, const platform::ui::RECT& rect,
                                  std::vector<platform::ui::RECT>& list, std::vector<uint8_t>& shared);
// The upper left quarter, the lower left quarter and the right half; 1, or 0 for an empty
// rectangle.
int SplitRectIntoThreePanes(const platform::ui::RECT& rect, std::vector<platform::ui::RECT>& list);

// The graph areas of a painter: per area its X and Y transform (owned, possibly null) and
// its rectangle.
class GraphAreaList {
public:
    struct Area {
        std::unique_ptr<ITransform> transformX;
        std::unique_ptr<ITransform> transformY;
        platform::ui::RECT rect;
    };

    GraphAreaList() = default;
    GraphAreaList(const GraphAreaList&) = delete;
    GraphAreaList& operator=(const GraphAreaList&) = delete;

    std::vector<Area>& Entries() { return m_entries; }
    const std::vector<Area>& Entries() const { return m_entries; }

    // Names other parts of the program use.
    int Append(const CScale* x, const CScale* y, const platform::ui::RECT* rect, int typeX, int typeY,
               double floorX, double floorY);
    int Count() const { return int(m_entries.size()); }
    const platform::ui::RECT* Entry(int index) const;
    void Clear();

private:
    std::vector<Area> m_entries;
};
using RecordLayoutList = GraphAreaList;

// Appends an area whose X transform maps the X scale onto left..right and whose Y transform
// maps the Y scale onto bottom..top (values grow upwards). A type the factory refuses leaves
// that transform null; the area is appended all the same. 1, or 0 without a scale, rectangle
// or list.
int AddGraphArea(GraphAreaList* list, const CScale* x, const CScale* y, const platform::ui::RECT* rect,
                 int typeX, int typeY, double floorX, double floorY);
int GetGraphAreaCount(const GraphAreaList* list);
// Null for an index outside the list.
const ITransform* GetGraphAreaTransformX(const GraphAreaList* list, int index);
const ITransform* GetGraphAreaTransformY(const GraphAreaList* list, int index);
const platform::ui::RECT* GetGraphAreaRect(const GraphAreaList* list, int index);
// Deletes every area's transforms and empties the list, keeping its storage.
void ClearGraphAreas(GraphAreaList* list);
