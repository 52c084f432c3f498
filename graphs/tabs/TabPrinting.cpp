/*
 * Prints the active page of the tab control, sheet by sheet. PrintActivePage works out the print
 * rectangle in paper pixels and calls PrintPage once for each sheet; a page that is HTML prints
 * itself instead. PrintPage cuts its slice out of the scrolled content, in screen coordinates, and
 * maps each window that touches the slice linearly onto the print rectangle.
 */
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"

#include "controls/DlgItemUtils.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "platform/ui/Dc.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <cmath>

using platform::ui::Dc;
using platform::ui::RECT;

namespace {

// The caption in the caption font, as high as the rectangle and lowered until it fits.
void DrawTextFitted(Dc& dc, const RECT& rect, const QString& text) {
    DrawTextShrunkToFit(dc, rect, text, g_GraphStyleSet.fntControls);
}

void FillFramed(Dc& dc, const RECT& rect, COLORREF frame) {
    FillFramedRect(dc, rect, &g_GraphStyleSet.brBackground.Get(), frame);
}

// The window's rectangle in screen coordinates.
RECT ScreenRectOf(QWidget* window) {
    // The frame geometry is relative to the parent, so the parent does the mapping; the window
    // must have one.
    const QRect frame = window->frameGeometry();
    return RECT::FromQRect(QRect(window->parentWidget()->mapToGlobal(frame.topLeft()), frame.size()));
}

// Linear map from the source span onto the target span; a zero-length source maps to its start.
int MapCoordinate(int value, int sourceStart, int sourceLength, int targetStart, int targetLength) {
    if (sourceLength == 0)
        return targetStart;
    // With a source from 100 of length 200 and a target from 0 of length 1000, the value 150 maps
    // to 250. Values outside the source are not clamped, so a window that sticks out of the slice
    // also sticks out of the target.
    return targetStart + int(double(value - sourceStart) / sourceLength * targetLength);
}

// The print rectangle on the paper: 10 mm margins, widened along the longer side of the sheet,
// when the printer cannot print to its edge; then cut to the proportions of the page's content
// unless the report already fills the sheet.
RECT PrintRectOnPaper(const RECT& paper, double widthMm, double heightMm, int physicalOffsetX,
                      const RECT& content, int pageCount) {
    RECT print = paper;
    const double f = double(paper.Height()) / paper.Width();
    // Margins are added only when the printable area starts less than 10 pixels from the paper's
    // left edge and the paper size is known.
    if (physicalOffsetX < 10 && widthMm > 0 && heightMm > 0) {
        // Ten millimetres in pixels. An A4 sheet of 2480 by 3508 gives 118 both ways; f is about
        // 1.41, so the top and bottom margins grow to 167.
        double mx = paper.Width() / widthMm * 10;
        double my = paper.Height() / heightMm * 10;
        if (f <= 1)
            mx /= f;
        else
            my *= f;
        print.left += int(mx);
        print.right -= int(mx);
        print.top += int(my);
        print.bottom -= int(my);
    }
    if (content.Width() > 0 && content.Height() > 0) {
        const double h = double(content.Height()) / content.Width();
        // A report of two A4 sheets has twice the height ratio of one, so pageCount * f / h is
        // about 1 and nothing is cut. Otherwise the height or the width shrinks: square content on
        // the sheet above keeps the width of 2244 and gets the same height.
        if (std::abs(1 - pageCount * f / h) > 0.01) {
            if (f > h)
                print.bottom = print.top + int(print.Width() * h);
            else if (f < h)
                print.right = print.left + int(print.Height() / h);
        }
    }
    return print;
}

} // namespace

void CGraphTabCtrl::PrintActivePage() {
    CTab* page = activeTab;
    if (!page)
        return;
    if (page->IsHtmlPage()) {
        page->PrintSelf();
        return;
    }
    QPrinter* printer = IGraphWnd::GetPrinter(this);
    if (!printer)
        return;
    const int resolution = printer->resolution();
    const QPageLayout layout = printer->pageLayout();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect printable = layout.paintRectPixels(resolution);
    const QRectF paperMm = layout.fullRect(QPageLayout::Millimeter);
    const RECT paper{0, 0, full.width(), full.height()};
    RECT content;
    page->GetScrolledClientRect(content);
    const RECT print = PrintRectOnPaper(paper, paperMm.width(), paperMm.height(), printable.left(), content,
                                        page->pageCount);

    printer->setDocName(page->title);
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // The painter starts at the printable area; the drawing is in paper coordinates.
    painter.translate(-printable.left(), -printable.top());
    Dc dc(painter);
    FillFramed(dc, paper, g_GraphStyleSet.clrBackground);
    for (int i = 0; i < page->pageCount; ++i) {
        // Starting the painter has already opened the first sheet, so only the later ones ask for
        // a new page.
        if (i > 0 && !printer->newPage()) {
            printer->abort();
            return;
        }
        page->PrintPage(&dc, i, print);
    }
    painter.end();
}

void CTab::PrintPage(Dc* dc, int index, const RECT& target) {
    RECT source;
    GetScrolledClientRect(source);
    if (pageCount > 1) {
        // One sheet's share of the content: a width of 1000 with A4 proportions gives 1414, so the
        // slice for index 1 starts 1414 below the top.
        const int height = int(source.Width() / GetPageAspect());
        source.top += index * height;
        source.bottom = source.top + height;
    }
    const auto mapX = [&](int x) {
        return MapCoordinate(x, source.left, source.Width(), target.left, target.Width());
    };
    const auto mapY = [&](int y) {
        return MapCoordinate(y, source.top, source.Height(), target.top, target.Height());
    };
    const COLORREF frameColor = g_GraphStyleSet.clrAxis;

    // A copy keeps the loop valid should the window list change while a window prints.
    const std::vector<ITabWnd*> list = windows;
    for (ITabWnd* window : list) {
        QWidget* widget = window->GetTabWidget();
        const RECT screen = ScreenRectOf(widget);
        // A window across a page break touches both slices and is therefore printed on both
        // sheets.
        if (!screen.ToQRect().intersects(source.ToQRect()))
            continue;
        const RECT mapped{mapX(screen.left), mapY(screen.top), mapX(screen.right), mapY(screen.bottom)};
        QString caption;
        auto* graph = window->IsGraphWindow() ? dynamic_cast<IGraphWnd*>(window) : nullptr;
        if (!graph) {
            if (window->IsFrameWindow())
                window->Print(dc, mapped, source, caption, 1);
            continue;
        }
        // The line between caption and body, taken from where the graph's client area starts on
        // the screen.
        const int c = mapY(screen.top + graph->GetClientOrigin().y()) - 1;
        const RECT body{mapped.left, c, mapped.right, mapped.bottom};
        FillFramed(*dc, body, frameColor);
        const RECT inner{body.left + 1, body.top + 1, body.right - 1, body.bottom - 1};
        // The caption is still empty here and is handed to Print, so the caption band has to be
        // drawn afterwards.
        window->Print(dc, inner, source, caption, 1);
        const RECT band{mapped.left, mapped.top, mapped.right, c};
        FillFramed(*dc, band, frameColor);
        RECT text{band.left + 1, band.top + 1, band.right - 1, band.bottom - 1};
        // A fifth of the band's inner height becomes padding: a top of 100 and c = 152 give 10,
        // which leaves 30 for the text.
        const int d = (c - 1 - (mapped.top + 1)) / 5;
        text.left += d;
        text.top += d;
        text.bottom -= d;
        DrawTextFitted(*dc, text, caption);
    }
    // Goes over the page's own list and not the copy, so it also reaches graphs that were skipped
    // as outside the slice.
    for (ITabWnd* window : windows)
        if (window->IsGraphWindow())
            if (auto* graph = dynamic_cast<IGraphWnd*>(window)) {
                graph->TryRequestUpdate(4);
                graph->setUpdatesEnabled(true);
            }
}
