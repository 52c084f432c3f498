/*
 * Serves windows with free functions that keep no state of their own: what they change lies in the
 * window, view, scales or menus passed in. Record time and cursor go through the window's tab page
 * to its other windows, and the menu functions fill each submenu before hanging it into the
 * caller's menu. PaintWindowTo leaves the graph to a callback and draws background, cursor bar and
 * final stretch around it.
 */
#include "graphs/windows/OrbitWindowOps.h"

#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/NumericUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/OffscreenBitmap.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/ProviderPolar.h"
#include "platform/ui/Dc.h"

#include <QThread>

using platform::ui::Dc;
using platform::ui::RECT;

namespace OrbitWindowOps {

void SetGridType(GraphView* view, int mode) {
    if (view)
        view->Grid = mode >= 1 && mode <= 4 ? mode : 4;
}

// Checks the stored value again on reading, because the view may hold a number SetGridType did not
// put there: 0 or 7 reads as 4, 3 as 3.
int GetGridType(const GraphView* view) {
    return view && view->Grid >= 1 && view->Grid <= 4 ? view->Grid : 4;
}

bool IsFixedScaleType(const GraphView* view) {
    return view && view->ScaleType == 2;
}

bool FitFilteredOrbitScales(IProviderPolar* provider, CScale& x, CScale& y) {
    double x0 = 0, y0 = 0;
    if (!provider)
        return false;
    // A provider without a centre of its own answers the origin.
    provider->GetCentre(x0, y0);
    // The y range is not asked for once x has failed, and x may already be filled when y fails, so
    // the scales count only after true.
    if (!provider->GetXRange(x) || !provider->GetYRange(y))
        return false;
    x.ExtendToCenterOn(x0);
    x.ExpandByFactor(0.01);
    y.ExtendToCenterOn(y0);
    y.ExpandByFactor(0.01);
    return true;
}

double StepCursorPosition(double position, double step, bool right) {
    // A zero interval would divide by 0 and turn an infinite count into an int.
    if (!(step > 0))
        return position;
    // Each move snaps to whole steps, so an offset between steps is not carried along: with step
    // 0.1, position 0.27 is 2.7 steps, rounds to 3 and moves to 0.4 on the right or 0.2 on the
    // left.
    return (RoundHalfAway(position / step) + (right ? 1.0 : -1.0)) * step;
}

int PassRecordTime(IGraphWnd* window, bool hasTime, double time) {
    IGraphTabPage* page = window ? window->GetParentTab() : nullptr;
    if (!page || !hasTime)
        return 0;
    page->SetCursorValueInOthers(window, time);
    return 1;
}

void ShareCursor(IGraphWnd* window, ICCursor& cursor) {
    IGraphTabPage* page = window ? window->GetParentTab() : nullptr;
    if (page && cursor.GetMode() >= 1 && cursor.GetMode() <= 10)
        page->SyncCursorToOthers(window, &cursor);
}

int UpdateCursorBarItems(IGraphWnd* window) {
    // On another thread the call posts itself to the window's thread and returns 0 at once, so 0
    // there does not mean that the bar is missing. Qt drops the posted call if the window is
    // destroyed first.
    if (QThread::currentThread() != window->thread()) {
        QMetaObject::invokeMethod(
            window, [window] { UpdateCursorBarItems(window); }, Qt::QueuedConnection);
        return 0;
    }
    if (window->cursorBar && window->cursorBar->Exists())
        return window->cursorBar->UpdateItems();
    return 0;
}

void AppendRecordOrderItems(CSimpleMenu& menu, CSimpleMenu& order, CSimpleMenu& sort, const GraphView* view) {
    // The order the buffer sorts in, also where the view leaves it to the defaults.
    const int direction = GetRecordOrderDirection(view);
    order.AppendItem(g_strCommon.Asc, kAscending, 1, 1, direction == 1);
    order.AppendItem(g_strCommon.Desc, kDescending, 1, 1, direction == 2);
    menu.AppendItem(g_strCommon.OrderType, 0, 1, 0, 0, &order);
    const int key = GetRecordOrderKind(view, false);
    // The sort kinds are not numbered in menu order: 1 marks time, 3 speed and 2 order.
    sort.AppendItem(g_strUnits.Time, kSortTime, 1, 1, key == 1);
    sort.AppendItem(g_strUnits.Speed, kSortSpeed, 1, 1, key == 3);
    sort.AppendItem(g_strUnits.Order, kSortOrder, 1, 1, key == 2);
    menu.AppendItem(g_strCommon.SortBy, 0, 1, 0, 0, &sort);
}

void AppendScaleItems(CSimpleMenu& menu, CSimpleMenu& scale, const GraphView* view) {
    menu.AppendItem(g_strCommon.AutoScale, kAutoScale);
    const bool fixed = IsFixedScaleType(view);
    scale.AppendItem(g_strCommon.AutoScale, kScaleAuto, 1, 1, !fixed);
    scale.AppendItem(g_strCommon.Fixed, kScaleFixed, 1, 1, fixed);
    menu.AppendItem(g_strCommon.Scale, 0, 1, 0, 0, &scale);
    menu.AppendItem(g_strCommon.Zoom, kZoom);
}

void AppendOutputItems(IGraphWnd* window, CSimpleMenu& menu, CSimpleMenu& output, CSimpleMenu& position) {
    output.AppendItem(g_strCommon.CopyToClipbrd, IGraphWnd::ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, IGraphWnd::ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, IGraphWnd::ID_PRINT);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    menu.AppendItem(g_strCommon.DataSelect, kDataSelection);
    menu.AppendSeparator();
    window->AddZOrderMenu(&position);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, IGraphWnd::ID_CLOSE);
}

bool ShowNoRecordsMenu(IGraphWnd* window, CSimpleMenu& menu, CSimpleMenu& position) {
    // False leaves the menu untouched, so the caller can go on to fill it with the full entries.
    if (window->HasData())
        return false;
    menu.AppendItem(g_strCommon.Close, IGraphWnd::ID_CLOSE);
    window->AddZOrderMenu(&position);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.TrackAtCursor();
    return true;
}

bool PaintWindowTo(IGraphWnd* window, Dc* dc, const RECT& target, int flags,
                   const std::function<void(Dc* memory, const RECT& area)>& render) {
    if (!window || !dc)
        return false;
    const int w = window->width();
    const int h = window->height();
    COffscreenBitmap bitmap;
    if (!bitmap.Create(dc, w, h))
        return false;
    Dc* memory = bitmap.GetDC();
    memory->FillRect(RECT{0, 0, w, h}, QBrush(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground)));
    RECT area{0, 0, w, h};
    const RECT client = window->GetClientRect();
    if (window->cursorBar && window->cursorBar->Exists() && client.Height() > 0) {
        // The bar's share of the client height is carried over to the full window height: a bar of
        // 50 in a client of 500 gives a band of 60 in a window 600 high. An empty client skips the
        // bar, which avoids dividing by 0.
        const int band = int(double(h) * double(window->cursorBar->GetHeight()) / double(client.Height()));
        window->cursorBar->PaintBackground(memory, RECT{0, 0, w, band}, flags);
        area.top = band;
    }
    render(memory, area);
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), bitmap.GetBitmap(), 0, 0, w, h);
    window->TryRequestUpdate(4);
    return true;
}

} // namespace OrbitWindowOps
