/*
 * Gives the N-trend windows their common behaviour: one data buffer, a view type, a time cursor
 * with its bar, and printing. A change of view or data first finishes the pending update, then
 * alters the buffer or the stored view, makes the painters anew and asks for an update through
 * TryRequestUpdate. The cursor mode decides whether the bar exists, and the bar's height in turn
 * shrinks the area left to the painters. The buffer may be null before CreateDataBuffer and is
 * null after DeleteDataBuffer, so callers must expect the neutral answers given then.
 */
#include "graphs/windows/NTrendWnd.h"

#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "graphs/base/PainterList.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>

using platform::ui::Dc;

namespace {

// The width of the cursor bar's date and time, in "0" characters.
constexpr int kDateTimeDigits = 21;

// Modes 1 to 10 count as on; 0 and anything outside that range count as off.
bool IsCursorOn(int mode) {
    return mode >= 1 && mode <= 10;
}

} // namespace

NTrendWnd::NTrendWnd(GraphParams* params, I_Db* db, ViewRange range)
    : IGraphWnd(params, db), viewRange(range) {
    if (params && db)
        cursor.SetOwner(this);
}

NTrendWnd::~NTrendWnd() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go (the derived window has freed its data: the series lists are its own).
    EndWorker();
}

void NTrendWnd::paintEvent(QPaintEvent*) {
    PaintBackgroundAndFrame();
}

// ======== Buffer and simple answers ========

void* NTrendWnd::CreateDataBuffer() {
    // Repeated calls return the same object, which stays this window's until DeleteDataBuffer.
    if (!buffer)
        buffer = new CBufferNTrendCells(db, params, &abortRequested, 1);
    return buffer;
}

void NTrendWnd::DeleteDataBuffer() {
    // The lists go first, while the buffer still exists, so that they are not left pointing at
    // series of a deleted buffer.
    ClearSeriesLists();
    delete buffer;
    buffer = nullptr;
}

bool NTrendWnd::UsesDataCell(CDataCell* cell) const {
    return buffer && buffer->ContainsCell(cell);
}

CDataCell* NTrendWnd::GetActiveDataCell() const {
    return buffer ? buffer->GetCurrentCell() : nullptr;
}

bool NTrendWnd::HasData() const {
    return buffer && buffer->HasViewData();
}

GraphView* NTrendWnd::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

// A stored view outside 1 .. lastView is ignored rather than corrected: with lastView 4, a stored
// 6 gives the program's default view, and so does a missing view record.
int NTrendWnd::GetViewType() const {
    const GraphView* view = params ? params->ViewParams : nullptr;
    if (view && view->ViewType >= 1 && view->ViewType <= viewRange.lastView)
        return view->ViewType;
    return ProgramViewType();
}

int NTrendWnd::ProgramViewType() const {
    return viewRange.defaultView ? viewRange.defaultView() : 1;
}

bool NTrendWnd::GetShowMarks() const {
    return buffer && buffer->GetDisplayMode() == 1;
}

// The previous state is read before the mode is written, because the labels are rebuilt and an
// update requested only when the visible state really changes. Any display mode other than 1
// counts as hidden.
void NTrendWnd::SetShowMarks(bool show) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    const bool was = GetShowMarks();
    buffer->SetDisplayMode(show ? 1 : 0);
    if (was == show)
        return;
    for (int i = 0; i < buffer->GetCount(); ++i)
        if (CINTrendGen_StaticDC* generator = buffer->GetGeneratorAt(i))
            generator->BuildLabels();
    TryRequestUpdate(2);
}

void NTrendWnd::SetGridLines(int mode) {
    if (buffer)
        buffer->SetGridMode(mode);
    TryRequestUpdate(4);
}

void NTrendWnd::GetCaptionTexts(QString* title, QString* subtitle) {
    QString first, second;
    if (buffer)
        buffer->GetCaption(first, second);
    if (title)
        *title = first;
    if (subtitle)
        *subtitle = second;
}

// Having nothing to save counts as success (1); 0 means no buffer or a failed save.
int NTrendWnd::WriteGraphParams() {
    if (!buffer)
        return 0;
    if (!buffer->HasViewData())
        return 1;
    return buffer->SaveViewToCell() ? 1 : 0;
}

int NTrendWnd::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes = {{0, g_strCursors.None}, {1, g_strCursors.Simple}};
    return 1;
}

// ======== Painters and views ========

NTrendWnd::RECT NTrendWnd::GetPainterArea() const {
    RECT area = GetClientRect();
    area.top += cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    // In a window lower than its bar the area becomes empty instead of getting a negative height:
    // bar 30 and bottom 20 give top 20.
    area.top = std::min(area.top, area.bottom);
    return area;
}

void NTrendWnd::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    WaitForPendingUpdate();
    // The bar is fitted before the painters are placed, since GetPainterArea takes the bar's
    // height off the top.
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

// Hands a wheel turn to the painter lying under the point, which is in screen coordinates, and
// gives it the focus. The painter passed in is skipped, so it does not zoom from here. The result
// is 0 whether or not one was found.
int NTrendWnd::ZoomOthersByWheel(const std::vector<CGraphNStatic*>& painters, uint32_t flags, int delta,
                                 POINT point, IGraph* painter) {
    for (CGraphNStatic* other : painters) {
        if (!other || other == painter)
            continue;
        if (!other->rect().contains(other->mapFromGlobal(QPoint(point.x, point.y))))
            continue;
        other->ZoomByWheel(flags, delta, point);
        other->setFocus();
    }
    return 0;
}

int NTrendWnd::TrendShowsSeries(IGraph* painter, INTrendProvider* active) {
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    if (!trend || !NeedsRedrawForCopy() || !active || buffer->GetCount() > 1)
        return 0;
    return painter_list::Holds(trend, active) ? 1 : 0;
}

// The series made active is the trend's own first one; the one passed in only has to be non-null.
// Nothing happens when the buffer holds more than one entry. The result is 0 on every path.
int NTrendWnd::ActivateTrendSeries(IGraph* painter, INTrendProvider* active) {
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    if (!trend || !NeedsRedrawForCopy() || !active || buffer->GetCount() > 1)
        return 0;
    if (INTrendProvider* first = trend->GetProviderAt(0))
        first->MakeActiveSeries();
    return 0;
}

int NTrendWnd::ApplyViewType(int view) {
    if (!buffer)
        return 0;
    FinishPendingUpdate();
    // The view is stored before the painters are created, so that GetViewType already answers with
    // the new one. A view out of range is stored as the program's default.
    if (GraphView* shown = GetViewParams())
        shown->ViewType = view >= 1 && view <= viewRange.lastView ? view : ProgramViewType();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (!PrepareCursorBarForMode(this, cursorBar, cursor.GetMode()))
        return 0;
    CreatePainters();
    TryRequestUpdate(2);
    FocusFirstPainter();
    return 1;
}

void NTrendWnd::SetDisplayMode(int view) {
    // The comparison uses the resolved view, so asking for the default while it is shown through
    // an invalid stored value changes nothing.
    if (buffer && view != GetViewType())
        ApplyViewType(view);
}

int NTrendWnd::ReloadData(int reload, int fit) {
    FinishPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    // The series are built for one x-axis kind and from the values read once: a new kind or new
    // values need the generators made again.
    if (buffer && reload) {
        // The window's lists are emptied before the buffer replaces its series; CreatePainters
        // below then works on the new ones. With reload 0 the existing series stay and only the
        // painters are made again.
        ClearSeriesLists();
        buffer->Reload();
    }
    CreatePainters();
    if (fit)
        ResetScaleFits();
    if (HasFocus())
        FocusFirstPainter();
    return TryRequestUpdate(2);
}

int NTrendWnd::CheckForNewData(int flag) {
    if (!buffer || !buffer->HasCellsChanged())
        return 0;
    // The flag decides whether the values are read again; the scale fits are reset in either case.
    ReloadData(flag, 1);
    return 1;
}

// ======== Cursor ========

bool NTrendWnd::HasCursor() const {
    return IsCursorOn(cursor.GetMode());
}

void NTrendWnd::PlaceCursorInView() {
    cursor.SetPosition(timeScale.to, false);
}

void NTrendWnd::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    // Choosing the mode that is already set switches the cursor off: 1 while in mode 1 becomes 0.
    // This comes before the position check, so switching off never moves the cursor.
    if (mode == cursor.GetMode())
        mode = 0;
    // A cursor outside the visible time range would come up out of sight, so it is put at the
    // right end first.
    if (IsCursorOn(mode) && !timeScale.Contains(cursor.GetPosition()))
        PlaceCursorInView();
    ApplyCursorMode(mode);
    NotifyCursorChanged();
}

bool NTrendWnd::ApplyCursorMode(int mode) {
    return NTrendWindowOps::ApplyCursorMode(this, cursor, mode, [this] { PlacePainters(); });
}

// With the cursor off, x is taken as it is and mode 1 is switched on. With it on, x is limited to
// the generator's range, so 60 on a range of 10 .. 50 becomes 50, and without a generator or range
// the cursor stays where it is.
void NTrendWnd::MoveCursorTo(double x, INTrendGen* generator, bool byXRange) {
    if (!HasCursor()) {
        cursor.SetPosition(x, false);
        ApplyCursorMode(1);
        return;
    }
    CScale range;
    if (!generator || !(byXRange ? generator->GetXRange(range) : generator->GetTimeRange(range)))
        return;
    range.Clamp(&x);
    cursor.SetPosition(x, true);
    TryRequestUpdate(5);
}

// With the cursor off the answer is the right end of the time scale, still with true. Modes other
// than 0 and 1 give false and leave 0 in out, although HasCursor counts 2 to 10 as on. A null out
// is allowed.
bool NTrendWnd::GetCursorValue(double* out) const {
    if (out)
        *out = 0;
    if (!buffer)
        return false;
    switch (cursor.GetMode()) {
    case 0:
        if (out)
            *out = timeScale.to;
        return true;
    case 1:
        if (out)
            *out = cursor.GetPosition();
        return true;
    default:
        return false;
    }
}

int NTrendWnd::AlignTime() {
    return NTrendWindowOps::AlignCursorTime(this, cursor);
}

int NTrendWnd::OnCursorBarEdited(double) {
    if (cursor.GetMode() == 0)
        return 0;
    NotifyCursorChanged();
    return 1;
}

// Returns the bar only when it is empty and the mode is 1, so a caller that fills it on each
// update adds the items once. A pending rebuild request empties the bar here and is used up by
// that; without data or a bar it stays pending.
CCursorbar* NTrendWnd::CursorBarToFill() {
    if (!HasData() || buffer->GetCount() < 1 || !cursorBar || !cursorBar->Exists())
        return nullptr;
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        cursorBar->RemoveAllItems();
    }
    if (cursorBar->HasItems() || cursor.GetMode() != 1)
        return nullptr;
    return static_cast<CCursorbar*>(cursorBar.get());
}

void NTrendWnd::AddCursorTimeItem(CCursorbar* bar, int flags) {
    const QString noUnit;
    // The position is a time in milliseconds and has to become a file time before it can be
    // formatted.
    const QString time = FormatFileTimeMs(MsToFileTime(cursor.GetPosition()));
    const QString label = g_strCommon.DateTime;
    bar->AddDateTimeItem(&cursor, kDateTimeDigits, &time, &label, &noUnit, flags);
}

QString NTrendWnd::CursorBarValue(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

QString NTrendWnd::CursorBarLabel(const QString& name) {
    return name + QStringLiteral(":");
}

// ======== Output ========

void NTrendWnd::PrintPicture(Dc* dc, const RECT& target, QString& caption, int flags,
                             const QString& captionGap, bool wholeWindow,
                             const std::function<void(Dc*, const RECT&)>& render) {
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    // The gap is added only with a subtitle, so a lone title has no trailing separator.
    caption = subtitle.isEmpty() ? title : title + captionGap + subtitle;
    const RECT client = GetClientRect();
    // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
    const int width = std::max(1, wholeWindow ? this->width() : client.Width());
    const int height = std::max(1, wholeWindow ? this->height() : client.Height());
    const int clientHeight = std::max(1, client.Height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is copied to the target.
        QPainter p(&image);
        Dc memory(p);
        int top = 0;
        // The bar's strip keeps its share of the height.
        if (cursorBar && cursorBar->Exists()) {
            // A bar of 30 in a client height of 500 takes 30 * 600 / 500 = 36 of an image 600
            // high. The limit keeps the strip inside the image, and the rest below it goes to
            // render.
            top = std::min(int(double(cursorBar->GetHeight()) * height / clientHeight), height);
            cursorBar->PaintBackground(&memory, RECT{0, 0, width, top}, flags);
        }
        render(&memory, RECT{0, top, width, height});
    }
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, width, height);
    TryRequestUpdate(4);
}
