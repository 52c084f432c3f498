/*
 * Lays out, scrolls and paints a page that carries graph windows and small boxes. The scroll
 * states hold position, range and shown flag; the bar widgets only mirror them, so code changes
 * the state first and then lets ScrollTo or ApplyScrollState bring the widgets into line. A resize
 * settles the bars in UpdateLayout and then has each window restore its place against the scrolled
 * content. The arranging methods go back to scroll position zero, place the windows in widget
 * coordinates and save their relative rectangles. The order of the window list is the stacking
 * order, with the last window on top.
 */
#include "graphs/tabs/Tab.h"

#include "controls/GraphStyleSet.h"
#include "core/FormatString.h"
#include "core/TickSource.h"
#include "core/texts/StrTab.h"
#include "database/DbXmlBlobs.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/TabImage.h"
#include "graphs/tabs/TabText.h"
#include "graphs/tabs/TabTime.h"
#include "platform/ui/Dc.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cfloat>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

BEGIN_MESSAGE_MAP(CTab, platform::ui::Wnd<QWidget>)
ON_COMMAND_NOTIFY(0, CTab::ID_ADD_TEXT_BOX, OnAddTextBox)
ON_COMMAND_NOTIFY(0, CTab::ID_ADD_TEXT_BOX_NEW, OnAddTextBoxNew)
ON_COMMAND_NOTIFY(0, CTab::ID_ADD_TIME_BOX, OnAddTimeBox)
END_MESSAGE_MAP()

namespace {

// The scroll-bar codes of the scroll handlers.
enum ScrollCode : int {
    kLineUp = 0,
    kLineDown = 1,
    kPageUp = 2,
    kPageDown = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The page's client rectangle: the widget without its shown bars.
RECT ClientRectOf(const CTab& page) {
    // Goes by the shown flags, not by the real visibility of the bars, so the result is right as
    // soon as a flag changes, before ApplyScrollState has touched the widgets. A page smaller than
    // its bars gives a zero size, not a negative one.
    int w = page.width();
    int h = page.height();
    if (page.GetVertScroll().shown)
        w -= platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL);
    if (page.GetHorzScroll().shown)
        h -= platform::ui::GetSystemMetrics(platform::ui::SM_CYHSCROLL);
    return RECT{0, 0, std::max(w, 0), std::max(h, 0)};
}

// A box of the size centred on the point, moved inside the client rectangle.
RECT BoxAround(POINT point, int width, int height, const RECT& client) {
    // With a 400 by 300 client, a 100 by 20 box asked for at (30, 50) would start at x = -20; it
    // is moved to 0 and becomes 0, 40, 100, 60.
    int left = std::max(point.x - width / 2, 0);
    int top = std::max(point.y - height / 2, 0);
    if (left + width > client.right)
        left = client.right - width;
    if (top + height > client.bottom)
        top = client.bottom - height;
    return RECT{left, top, left + width, top + height};
}

// The new position of a bar for a scroll code, within 0 and maximum - page.
int NewScrollPosition(const CTab::ScrollState& state, int code, int track) {
    // The last position shows the final page of the range: maximum 1000 and page 400 give 600, so
    // a page down from 300 stops at 600 and not at 700. Content shorter than the page gives 0,
    // which pins the bar.
    const int last = std::max(0, state.maximum - state.page);
    switch (code) {
    case kLineUp:
        return std::max(0, state.position - CTab::kScrollLine);
    case kLineDown:
        return std::min(last, state.position + CTab::kScrollLine);
    case kPageUp:
        return std::max(0, state.position - state.page);
    case kPageDown:
        return std::min(last, state.position + state.page);
    case kThumbTrack:
    case kThumbPosition:
        // Only the two thumb codes read the track value; the other codes work from the stored
        // position.
        return std::clamp(track, 0, last);
    default:
        return state.position;
    }
}

void PlaceWindow(ITabWnd* window, int left, int top, int width, int height) {
    QWidget* widget = window->GetTabWidget();
    widget->setGeometry(left, top, width, height);
    widget->show();
    // Saved after the move, so that the next resize restores the window from this place and not
    // from its earlier one.
    window->SaveRelativeRect();
}

} // namespace

// Gives upright paper sizes in millimetres. For any other format it answers false and leaves both
// outputs untouched, so the caller must supply a size itself.
bool GetPageSizeMm(int format, double& width, double& height) {
    switch (format) {
    case CTab::kFormatA4:
        width = 210;
        height = 297;
        return true;
    case CTab::kFormatA5:
        width = 148;
        height = 210;
        return true;
    case CTab::kFormatLetter:
        width = 215.9;
        height = 279.4;
        return true;
    case CTab::kFormatLegal:
        width = 215.9;
        height = 355.6;
        return true;
    default:
        return false;
    }
}

// ---- Geometry ---------------------------------------------------------------------------------

void CTab::GetPageSize(double& width, double& height) {
    if (GetPageSizeMm(pageFormat, width, height))
        return;
    // A format without a paper size takes the proportions of its scrolled content. The unit is
    // then pixels instead of millimetres, so only the ratio of the two values can be compared
    // between formats.
    RECT content;
    GetScrolledClientRect(content);
    width = content.Width();
    height = content.Height();
}

// Width divided by height of one sheet, so A4 gives 210 / 297, about 0.707. Dividing a width by
// this value gives the height of a sheet.
float CTab::GetPageAspect() {
    double width = 0;
    double height = 0;
    GetPageSize(width, height);
    const double aspect = width / height;
    // A float keeps the limit values: too large a ratio is the largest float.
    if (aspect > FLT_MAX)
        return FLT_MAX;
    if (aspect < -FLT_MAX)
        return -FLT_MAX;
    return float(aspect);
}

void CTab::GetScrolledClientRect(RECT& rect) const {
    // The result is in screen coordinates and covers the whole content, not just the visible part.
    // Scrolled down by 100 in a range of 1000 with a 400 high client, the top lies 100 above the
    // widget and the bottom 1000 below that top. The client size plus the scroll position is the
    // least extent, for ranges smaller than the client.
    const RECT client = ClientRectOf(*this);
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    rect = RECT{origin.x() - hScroll.position, origin.y() - vScroll.position, origin.x() + client.right,
                origin.y() + client.bottom};
    rect.bottom = rect.top + std::max(rect.Height(), vScroll.minimum + vScroll.maximum);
    rect.right = rect.left + std::max(rect.Width(), hScroll.minimum + hScroll.maximum);
}

void CTab::GetScrolledContentRect(RECT& rect) const {
    GetScrolledClientRect(rect);
    const QPoint topLeft = mapFromGlobal(QPoint(rect.left, rect.top));
    // The same area in widget coordinates. The new rectangle is built completely before it is
    // assigned, so Width and Height still read the screen rectangle; the size stays as it was and
    // only the origin moves.
    rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + rect.Width(), topLeft.y() + rect.Height()};
}

// ---- Scroll bars ------------------------------------------------------------------------------

void CTab::ApplyScrollState() {
    const RECT client = ClientRectOf(*this);
    const auto mirror = [this](QScrollBar* bar, const ScrollState& state, bool vertical) {
        // The property marks a bar that is already connected. This code runs on every scroll, and
        // without the mark each run would add another connection and one move of the bar would be
        // handled many times.
        if (!bar->property("followed").toBool()) {
            bar->setProperty("followed", true);
            connect(bar, &QScrollBar::valueChanged, this, [this, vertical](int value) {
                if (vertical)
                    OnVScroll(kThumbTrack, value);
                else
                    OnHScroll(kThumbTrack, value);
            });
        }
        // Setting the range or value would otherwise emit valueChanged and lead through OnVScroll
        // or OnHScroll and ScrollTo back into this method. Only moves made by the user should take
        // that path.
        const QSignalBlocker block(bar);
        // The bar's own maximum is its last position, not the content length, so the page is taken
        // off: 1000 with a page of 400 becomes 600.
        bar->setRange(0, std::max(0, state.maximum - state.page));
        bar->setPageStep(std::max(state.page, 1));
        bar->setSingleStep(kScrollLine);
        bar->setValue(state.position);
        bar->setVisible(state.shown);
    };
    mirror(vBar, vScroll, true);
    mirror(hBar, hScroll, false);
    // The bars sit just outside the client rectangle, which already leaves out the width of a
    // shown bar.
    vBar->setGeometry(client.right, 0, platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL),
                      client.bottom);
    hBar->setGeometry(0, client.bottom, client.right,
                      platform::ui::GetSystemMetrics(platform::ui::SM_CYHSCROLL));
}

void CTab::SetScrollRange(bool vertical, int maximum, int page, bool show) {
    // The whole state is written before ScrollTo, because ScrollTo passes it on to the bar widgets
    // even when the position doesn't change.
    ScrollState& state = vertical ? vScroll : hScroll;
    state.minimum = 0;
    state.maximum = maximum;
    state.page = page;
    state.shown = show;
    // A position beyond the new range comes back into it, the content with it.
    const int position = std::clamp(state.position, 0, std::max(0, maximum - page));
    if (vertical)
        ScrollTo(hScroll.position, position);
    else
        ScrollTo(position, vScroll.position);
}

// Takes the positions as given and does no clamping; callers pass values already inside the range.
void CTab::ScrollTo(int horz, int vert) {
    const int dx = horz - hScroll.position;
    const int dy = vert - vScroll.position;
    hScroll.position = horz;
    vScroll.position = vert;
    if (dx || dy) {
        // The content moves against the scroll direction: going from 0 to 20 shifts the child
        // windows up by 20 pixels.
        scroll(-dx, -dy);
        update();
    }
    // Scrolling moved the bars with the other children.
    ApplyScrollState();
}

void CTab::HideScrollBars() {
    const RECT client = ClientRectOf(*this);
    // Maximum equal to page leaves 0 as the only position and makes the content as high as the
    // client again in GetScrolledClientRect. The horizontal state is not changed here.
    vScroll.maximum = client.bottom;
    vScroll.page = client.bottom;
    vScroll.shown = false;
    ScrollTo(hScroll.position, 0);
    ApplyScrollState();
    update();
}

void CTab::ResetScroll() {
    ScrollTo(0, 0);
}

void CTab::OnVScroll(int code, int position) {
    ScrollTo(hScroll.position, NewScrollPosition(vScroll, code, position));
}

void CTab::OnHScroll(int code, int position) {
    ScrollTo(NewScrollPosition(hScroll, code, position), vScroll.position);
}

void CTab::wheelEvent(QWheelEvent* event) {
    // One event moves one line, however large its delta is. A purely sideways turn has a vertical
    // delta of 0 and scrolls nothing, but it is accepted too and so does not go on to the parent.
    const int delta = event->angleDelta().y();
    if (delta < 0)
        OnVScroll(kLineDown, 0);
    else if (delta > 0)
        OnVScroll(kLineUp, 0);
    event->accept();
}

// ---- Layout -----------------------------------------------------------------------------------

void CTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateLayout();
    // UpdateLayout can return early without touching the bars, and they must still follow the new
    // edges of the widget.
    ApplyScrollState();
    // One content area for all the windows.
    RECT content;
    // Read after the layout, since the scroll ranges set there decide how large the content is.
    GetScrolledClientRect(content);
    for (ITabWnd* window : windows)
        window->RestoreRelativeRect(content, hScroll.position, vScroll.position);
}

void CTab::UpdateLayout() {
    // A bar shown or hidden changes the client area, which is laid out again as a size change.
    for (int pass = 0; pass < 3; ++pass) {
        const RECT client = ClientRectOf(*this);
        const uint64_t now = GetTickCountMs();
        // Showing a bar shrinks the client, which may in turn make the bar needless, so the layout
        // could swing between two sizes for ever. Meeting either of the last two sizes again
        // within the pause ends it; after the pause the same size is laid out anew.
        if (SameRect(client, lastClient) && now - lastClientTick < kRelayoutPauseMs)
            return;
        if (SameRect(client, previousClient) && now - previousClientTick < kRelayoutPauseMs)
            return;
        // The older size must be saved before the last one is overwritten, or both would hold the
        // same rectangle and a swing between two sizes would go unseen.
        previousClient = lastClient;
        previousClientTick = lastClientTick;
        lastClient = client;
        lastClientTick = now;
        if (pageFormat == kFormatGraph) {
            UpdateScreenScroll();
        } else if (IsReportPage()) {
            // The aspect of the whole report.
            const double x = double(GetPageAspect()) / std::max(pageCount, 1);
            const int w = client.Width();
            const int h = client.Height();
            // A client wider than the report's proportions fits the report to its width and
            // scrolls down: 800 by 600 with a ratio of 0.354 needs a height of about 2262.
            // Otherwise the height is filled and the page scrolls sideways: 400 by 1200 with one
            // A4 sheet needs a width of 848. A zero height takes the second way, which avoids
            // dividing by it.
            if (h > 0 && double(w) / h > x) {
                hScroll.shown = false;
                SetScrollRange(true, int(w / x), h, true);
            } else {
                vScroll.shown = false;
                SetScrollRange(false, int(h * x), w, true);
            }
        }
        // An unchanged client means that the bars have settled; otherwise another pass works with
        // the new size.
        if (SameRect(ClientRectOf(*this), client))
            return;
    }
}

void CTab::UpdateScreenScroll() {
    if (pageFormat != kFormatGraph)
        return;
    if (windows.empty()) {
        HideScrollBars();
        return;
    }
    const RECT client = ClientRectOf(*this);
    // Two windows share a row and an odd one takes a row of its own, so five windows need three
    // rows.
    const int rows = (int(windows.size()) + 1) / 2;
    const int needed = rows * kRowHeight;
    if (client.Height() < needed) {
        SetScrollRange(true, needed, client.Height(), true);
        // When the rows do not fit, the page goes back to its top.
        if (vScroll.position > 0)
            ScrollTo(hScroll.position, 0);
    } else if (needed < client.Height()) {
        HideScrollBars();
    }
}

void CTab::AddPage() {
    ++pageCount;
    UpdateLayout();
    // The content has just grown by a sheet. Saving again ties the windows' present places to the
    // new content before the next resize restores them.
    for (ITabWnd* window : windows)
        window->SaveRelativeRect();
}

// ---- Paint and the page's own commands --------------------------------------------------------

void CTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Dc dc(painter);
    const RECT client = ClientRectOf(*this);
    if (IsPlusTab()) {
        dc.FillRect(client, palette().color(QPalette::Button));
        return;
    }
    dc.FillRect(client, g_GraphStyleSet.brBackground.Get());
    if (pageCount <= 1)
        return;
    RECT content;
    GetScrolledClientRect(content);
    const QPoint origin = mapFromGlobal(QPoint(content.left, content.top));
    // Height of one sheet at the present width: 800 pixels and A4 give about 1131, so the first
    // break is drawn there and the second at about 2262, both shifted by the scroll position.
    const double paperHeight = client.Width() / double(GetPageAspect());
    dc.SelectPen(g_GraphStyleSet.penAxis.Get());
    dc.SelectFont(g_GraphStyleSet.fntControls.GetQFont());
    dc.SetTextColor(QColorFromColorRef(g_GraphStyleSet.clrAxis));
    // Starts at 1 because only the ends between sheets are marked; the end of the last one gets no
    // line.
    for (int i = 1; i < pageCount; ++i) {
        const int y = origin.y() + int(i * paperHeight);
        dc.MoveTo(origin.x(), y);
        dc.LineTo(origin.x() + content.Width(), y);
        const QString text = FormatString(g_strTab.EndPageFmt, i);
        const QSize size = dc.GetTextExtent(text);
        const int left = (content.Width() - size.width()) / 2;
        const int top = y - size.height() / 2;
        RECT box{left, top, left + size.width(), top + size.height()};
        // Clears the part of the line behind the label, so that the line does not run through the
        // text.
        dc.FillRect(box, g_GraphStyleSet.brBackground.Get());
        dc.DrawText(text, box,
                    platform::ui::DT_CENTER | platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER);
    }
}

void CTab::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        menuPoint = POINT{int(event->position().x()), int(event->position().y())};
    QWidget::mouseReleaseEvent(event);
}

bool CTab::OnCommand(int, int) {
    return false;
}

void CTab::OnAddTextBox() {
    // The point is used up once the box is added, so a second command without a new right click
    // does nothing.
    if (menuPoint.x >= 0 && menuPoint.y >= 0 &&
        AddTextBox(BoxAround(menuPoint, 100, 20, ClientRectOf(*this)), nullptr))
        menuPoint = POINT{-1, -1};
}

void CTab::OnAddTextBoxNew() {
    if (menuPoint.x >= 0 && menuPoint.y >= 0 &&
        AddTextBoxNew(BoxAround(menuPoint, 100, 20, ClientRectOf(*this)), nullptr))
        menuPoint = POINT{-1, -1};
}

void CTab::OnAddTimeBox() {
    if (menuPoint.x >= 0 && menuPoint.y >= 0 &&
        AddTimeBox(BoxAround(menuPoint, 132, 20, ClientRectOf(*this)), nullptr))
        menuPoint = POINT{-1, -1};
}

// ---- Arrangement ------------------------------------------------------------------------------

void CTab::RestoreWindows(const std::vector<ITabWnd*>& list) {
    for (ITabWnd* window : list) {
        auto* graph = window->IsGraphWindow() ? dynamic_cast<IGraphWnd*>(window) : nullptr;
        // The caption's double click brings a maximised window back.
        if (graph && graph->IsMaximizedInPage())
            graph->OnNcLButtonDblClk();
        if (window->GetTabWidget()->isHidden())
            window->GetTabWidget()->show();
    }
}

void CTab::ArrangeTile() {
    if (pageFormat == kFormatGraph)
        UpdateScreenScroll();
    // Windows are placed in widget coordinates, so the content must start at the widget's origin;
    // at any other scroll position they would land shifted by it.
    ResetScroll();
    const int n = int(windows.size());
    if (n == 2) {
        ArrangeRows();
        return;
    }
    if (n == 0)
        return;
    RestoreWindows(windows);
    const int rows = (n + 1) / 2;
    const RECT client = ClientRectOf(*this);
    // Rows have a fixed height when they don't all fit and the page scrolls; otherwise they share
    // the content height evenly.
    const bool scrolls = client.Height() < rows * kRowHeight;
    RECT area = client;
    int rowHeight = kRowHeight;
    if (scrolls) {
        SetScrollRange(true, rows * kRowHeight, client.Height(), true);
    } else {
        GetScrolledClientRect(area);
        area = RECT{0, 0, area.Width(), area.Height()};
        rowHeight = area.Height() / rows;
    }
    const int middle = area.right / 2;
    for (int k = 0; k < n; ++k) {
        const int top = (k / 2) * rowHeight;
        // The last of an odd number of windows has no neighbour and takes the full width.
        if (k == n - 1 && n % 2 == 1)
            PlaceWindow(windows[k], area.left, top, area.Width(), rowHeight);
        else if (k % 2 == 0)
            PlaceWindow(windows[k], area.left, top, middle - area.left, rowHeight);
        else
            PlaceWindow(windows[k], middle, top, area.right - middle, rowHeight);
    }
}

// Windows one under another (rows) or side by side, in the content area moved to the origin.
void CTab::ArrangeRows() {
    ArrangeInLine(true);
}

void CTab::ArrangeColumns() {
    ArrangeInLine(false);
}

void CTab::ArrangeInLine(bool rows) {
    RestoreWindows(windows);
    ResetScroll();
    RECT content;
    GetScrolledClientRect(content);
    const int64_t n = int64_t(windows.size());
    const int64_t length = rows ? content.Height() : content.Width();
    for (int64_t k = 0; k < n; ++k) {
        // Both edges come from the same formula, so neighbours meet without a gap and the rounding
        // is spread out: 1000 pixels for three windows give sizes 333, 333 and 334. The product is
        // 64 bits wide so that it can't overflow. With no windows the loop does not run and n = 0
        // is never a divisor.
        const int start = int(k * length / n);
        const int size = int((k + 1) * length / n) - start;
        if (rows)
            PlaceWindow(windows[size_t(k)], 0, start, content.Width(), size);
        else
            PlaceWindow(windows[size_t(k)], start, 0, size, content.Height());
    }
}

void CTab::ArrangeCascade() {
    const int n = int(windows.size());
    // A single window is tiled instead, because the steps below divide by n - 1.
    if (n == 1) {
        ArrangeTile();
        return;
    }
    if (n == 0)
        return;
    RestoreWindows(windows);
    ResetScroll();
    RECT content;
    GetScrolledClientRect(content);
    const int w = (content.Width() / 3) * 2;
    const int h = (content.Height() / 3) * 2;
    // The free third is shared so that the last window ends at the far edge: a width of 900 and
    // four windows give windows 600 wide, starting at 0, 100, 200 and 300.
    const double stepX = double(content.Width() - w) / (n - 1);
    const double stepY = double(content.Height() - h) / (n - 1);
    for (int j = 0; j < n; ++j) {
        PlaceWindow(windows[j], int(j * stepX), int(j * stepY), w, h);
        windows[j]->GetTabWidget()->raise();
    }
}

// ---- The windows of the page ------------------------------------------------------------------

RECT CTab::FreeBoxRect(const RECT& wanted, const ITabWnd* except) const {
    // Looks for a place where a box of the wanted size overlaps no other window. The exception is
    // left out of the taken places, so a window already on the page does not block itself.
    std::vector<QRect> taken;
    for (ITabWnd* window : windows)
        if (const QWidget* widget = window && window != except ? window->GetTabWidget() : nullptr)
            taken.push_back(widget->geometry());
    const QRect size = wanted.ToQRect();
    const auto free = [&](const QRect& r) {
        return std::none_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(r); });
    };
    // The wanted place wins if it is free. Otherwise the client is searched row by row from the
    // top left in steps of 10 pixels; if nothing is free, the wanted place is returned although it
    // overlaps.
    if (free(size))
        return wanted;
    const RECT client = ClientRectOf(*this);
    constexpr int kStep = 10;
    for (int y = client.top; y + size.height() <= client.bottom; y += kStep)
        for (int x = client.left; x + size.width() <= client.right; x += kStep)
            if (const QRect r(QPoint(x, y), size.size()); free(r))
                return RECT::FromQRect(r);
    return wanted;
}

// Always answers true, so the methods that end in it report success as well.
bool CTab::AddBox(CTabFrameWnd* box) {
    AppendWindow(box);
    box->raise();
    return true;
}

bool CTab::AddTextBox(const RECT& rect, ProtocolItem* item) {
    return AddBox(new CTabText(rect, this, item));
}

bool CTab::AddTextBoxNew(const RECT& rect, ProtocolItem* item) {
    return AddBox(new CTabText_New(rect, this, item));
}

bool CTab::AddTimeBox(const RECT& rect, ProtocolItem* item) {
    // An item means a box being restored from storage; a null item means a new one, which starts
    // at the current time and takes the focus.
    auto* box = new CTabTime(rect, this);
    if (item) {
        // A stored text that gives no valid date leaves the box at the current time.
        uint64_t time = 0;
        if (CTabTime::ParseStoredTime(item->text, time))
            box->SetTime(time);
    } else {
        box->SetCurrentTime();
        box->setFocus();
    }
    return AddBox(box);
}

bool CTab::AddImageBox(const RECT& rect, ProtocolItem* item) {
    auto* box = new CTabImage(rect, this);
    // Added before anything else, because MoveWindowInZOrder below ignores a window that is not in
    // the list.
    AddBox(box);
    if (item) {
        box->SetImageName(item->text);
        // Bit 0 is the same flag that CTabImage returns from GetProtocolFlags, so the setting
        // survives storing and loading.
        box->SetKeepRatio(item->Flags & 1);
        return true;
    }
    box->SetImageName(QString());
    box->SetKeepRatio(true);
    box->Edit();
    box->update();
    MoveWindowInZOrder(static_cast<ITabWnd*>(box), 0);
    return true;
}

// Moves the window within the list and restacks the widgets to match. Mode 0 is the top, 1 the
// bottom, 2 one step down and 3 one step up; another mode puts it back where it was. A window that
// isn't on the page is ignored.
void CTab::MoveWindowInZOrder(ITabWnd* window, int mode) {
    const auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end())
        return;
    const int old = int(it - windows.begin());
    // From here on the list is one shorter and old names the gap. With A, B, C, D, moving B up
    // gives A, C, B, D, and moving C down gives the same order.
    windows.erase(it);
    switch (mode) {
    case 0:
        windows.push_back(window);
        window->GetTabWidget()->raise();
        return;
    case 1:
        windows.insert(windows.begin(), window);
        break;
    case 2:
        windows.insert(windows.begin() + std::max(old - 1, 0), window);
        break;
    case 3:
        // At or next to the top it becomes the top.
        if (old + 1 >= int(windows.size()))
            windows.push_back(window);
        else
            windows.insert(windows.begin() + old + 1, window);
        break;
    default:
        windows.insert(windows.begin() + old, window);
        return;
    }
    RaiseAllWindows();
}

// The window base removes a closing window here, so the host forgets a previewed cell too.
void CTab::RemoveWindow(ITabWnd* window) {
    OnWindowDestroyed(window);
}

void CTab::RaiseAllWindows() {
    // Each raise puts its widget above all its siblings, so going from first to last leaves the
    // last window on top.
    for (ITabWnd* window : windows)
        window->GetTabWidget()->raise();
}
