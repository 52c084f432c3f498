/*
 * Computes the rectangles for windows dropped on a page and for the cells of a preview, with
 * integer arithmetic and no shared state. The grid and the preview use one splitter for the
 * columns and hand it a callback for the top and bottom of a row, so each decides for itself where
 * the pixels left over by the division go.
 */
#include "graphs/tabs/TabCellsLayout.h"

#include <algorithm>

namespace tab_cells {

namespace {

// Two columns of rows over the area; rowTop gives a row's top and bottom.
template <class RowSpan>
std::vector<RECT> TwoColumns(int left, int right, int n, int rows, const RowSpan& rowSpan) {
    std::vector<RECT> rects;
    rects.reserve(size_t(n));
    const int middle = left + (right - left) / 2;
    for (int i = 0; i < n; ++i) {
        int top = 0, bottom = 0;
        rowSpan(i / 2, rows, top, bottom);
        // With n = 5, indices 0 to 3 fill rows 0 and 1 in pairs, and index 4 falls alone in row 2
        // and takes both columns.
        if (i == n - 1 && n % 2)
            rects.push_back({left, top, right, bottom});
        else if (i % 2 == 0)
            rects.push_back({left, top, middle, bottom});
        else
            rects.push_back({middle, top, right, bottom});
    }
    return rects;
}

} // namespace

RECT DropWindowRect(const RECT& content, int pageCount, POINT point, bool withMinimum) {
    // The clamp keeps a page count of 0 from dividing by zero. A content 2000 high with 2 pages
    // gives 2000 / 10 = 200.
    const int h = content.Height() / std::max(1, pageCount * 5);
    RECT r;
    r.left = point.x < content.Width() / 4 ? 0 : point.x;
    r.top = point.y;
    r.right = content.right;
    r.bottom = std::min(content.bottom, point.y + h);
    if (!withMinimum)
        return r;
    // Widened to the right first, then shifted back: in a content from 0 to 1000, a drop at 900
    // becomes 900 to 1200 and then 700 to 1000. In an area narrower than the minimum the clamp of
    // the left edge wins and the window stays narrower.
    if (r.Width() < kMinDropWidth) {
        r.right = r.left + kMinDropWidth;
        if (r.right > content.right) {
            const int excess = r.right - content.right;
            r.left -= excess;
            r.right -= excess;
        }
        r.left = std::max(r.left, content.left);
    }
    if (r.Height() < kMinDropHeight) {
        r.bottom = r.top + kMinDropHeight;
        if (r.bottom > content.bottom) {
            const int excess = r.bottom - content.bottom;
            r.top -= excess;
            r.bottom -= excess;
        }
        r.top = std::max(r.top, content.top);
    }
    return r;
}

std::vector<RECT> DropGridRects(const RECT& content, int n) {
    if (n <= 0 || content.Width() <= 0 || content.Height() <= 0)
        return {};
    const int rows = (n + 1) / 2;
    const int rowHeight = content.Height() / rows;
    return TwoColumns(content.left, content.right, n, rows, [&](int row, int count, int& top, int& bottom) {
        top = content.top + row * rowHeight;
        // The last row takes the remainder: a height of 100 in 3 rows gives 33, 33 and 34.
        bottom = row == count - 1 ? content.bottom : top + rowHeight;
    });
}

std::vector<RECT> PreviewRects(int width, int height, int n, int* scrollRange) {
    *scrollRange = 0;
    if (n <= 0)
        return {};
    if (n == 1)
        return {{0, 0, width, height}};
    if (n == 2)
        return {{0, 0, width, height / 2}, {0, height / 2, width, height}};
    const int rows = (n + 1) / 2;
    // Seven cells make 4 rows, which need 520 pixels; at a height of 500 the rows keep 130 and the
    // range is 520.
    const bool scrolled = height < rows * kPreviewRowHeight;
    if (scrolled)
        *scrollRange = rows * kPreviewRowHeight;
    const int rowHeight = scrolled ? kPreviewRowHeight : height / rows;
    return TwoColumns(0, width, n, rows, [&](int row, int, int& top, int& bottom) {
        top = row * rowHeight;
        bottom = (row + 1) * rowHeight;
    });
}

} // namespace tab_cells
