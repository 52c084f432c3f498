#pragma once

#include "platform/ui/WinTypes.h"

#include <vector>

// Where the windows of cells go on a page: the arithmetic of drops and of the preview, apart
// from the page so that it is seen by itself.
namespace tab_cells {

using platform::ui::POINT;
using platform::ui::RECT;

constexpr int kMinDropWidth = 300;
constexpr int kMinDropHeight = 280;
constexpr int kPreviewRowHeight = 130;

// The window of a drop of one cell at the point on the content area (client coordinates) of
// a page of so many paper pages: from the point (or the left edge in the first quarter) to the
// right edge, a fifth of a paper page high; with the minimum sizes kept inside the area.
RECT DropWindowRect(const RECT& content, int pageCount, POINT point, bool withMinimum);

// The grid of a drop of n cells: two columns of (n + 1) / 2 rows over the content area, the
// last row to its bottom, the last of an odd count over the full width. Empty for an empty
// area.
std::vector<RECT> DropGridRects(const RECT& content, int n);

// The preview of n cells in a client area of width by height: one over all, two one above
// the other, more in two columns; rows of 130 pixels when they would be lower, and then
// scrollRange is their total height (else 0: no scroll bars).
std::vector<RECT> PreviewRects(int width, int height, int n, int* scrollRange);

} // namespace tab_cells
