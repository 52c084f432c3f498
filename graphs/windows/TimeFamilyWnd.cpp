/*
 * Carries the behaviour shared by two graph windows that differ in their record buffer type. Keys
 * and menu commands arrive in OnPainterKeyDown and OnFamilyCommand, which do the common part here
 * and pass the rest to virtual methods that each window implements. State is changed first and a
 * redraw is then asked for with TryRequestUpdate; code that moves panes or touches labels and
 * scales first waits for the pending update. The menu helpers append to menus the caller owns, and
 * TrackMenuEnd comes last because it shows the result. Much of the code tolerates a missing buffer
 * and then returns a neutral value.
 */
#include "graphs/windows/TimeFamilyWnd.h"

#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/Graph.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/common/OffscreenBitmap.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <mutex>

using namespace platform::ui;

// ======== Buffer and view ========

template <class Buffer> bool CTimeFamilyWnd<Buffer>::UsesDataCell(CDataCell* cell) const {
    if (!buffer || !cell)
        return false;
    // Cells are matched by pointer, so another object for the same stored cell does not count as
    // used.
    for (auto* vector : buffer->GetVectors())
        if (vector->GetCell() == cell)
            return true;
    return false;
}

// The result says whether there is a buffer, not whether a severity was found: with a buffer whose
// vectors have no cells it is true and *out stays -1. Severities 1 and 3 give 3. A null out asks
// only for the buffer.
template <class Buffer> bool CTimeFamilyWnd<Buffer>::GetMaxSeverity(int* out) {
    if (out)
        *out = -1;
    if (!buffer || !out)
        return buffer != nullptr;
    for (auto* vector : buffer->GetVectors())
        if (vector->GetCell())
            *out = std::max(*out, int(vector->GetCell()->GetSeverityId()));
    return true;
}

template <class Buffer> CDataCell* CTimeFamilyWnd<Buffer>::GetActiveDataCell() const {
    if (!buffer || !buffer->GetActiveVector())
        return nullptr;
    return buffer->GetActiveVector()->GetCell();
}

template <class Buffer> GraphView* CTimeFamilyWnd<Buffer>::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

template <class Buffer> int CTimeFamilyWnd<Buffer>::GetView() const {
    return buffer ? buffer->GetViewType() : 1;
}

template <class Buffer> int CTimeFamilyWnd<Buffer>::GetGrid() const {
    const GraphView* view = params ? params->ViewParams : nullptr;
    return view && view->Grid >= 1 && view->Grid <= 4 ? view->Grid : 4;
}

template <class Buffer> bool CTimeFamilyWnd<Buffer>::IsFixedScaleType() const {
    const GraphView* view = params ? params->ViewParams : nullptr;
    return view && view->ScaleType == 2;
}

template <class Buffer> k220::PhysicalUnit CTimeFamilyWnd<Buffer>::GetRecordValueUnit() const {
    if (!buffer || !params)
        return k220::PhysicalUnit{36, 0, 4};
    return buffer->GetRecordValueUnit();
}

// Values are shown in the unit they are recorded in; this base version applies no conversion.
template <class Buffer> k220::PhysicalUnit CTimeFamilyWnd<Buffer>::GetDisplayUnit() const {
    return GetRecordValueUnit();
}

// The series index is ignored, as the text is one notice for the whole graph. It applies only
// while the buffer displays several records; otherwise out is left untouched.
template <class Buffer> bool CTimeFamilyWnd<Buffer>::GetSeriesLabel(int, QString* out) {
    if (!buffer || !buffer->IsMultiRecordDisplay())
        return false;
    if (out)
        *out = g_strCommon.msgSparseRecords;
    return true;
}

// Without a buffer both texts come back empty rather than unchanged. Either pointer may be null
// when the caller wants only the other text.
template <class Buffer> void CTimeFamilyWnd<Buffer>::GetCaptionTexts(QString* title, QString* subtitle) {
    QString path, time;
    if (buffer)
        buffer->GetTitleTexts(path, time);
    if (title)
        *title = path;
    if (subtitle)
        *subtitle = time;
}

// Lists the ids of all entries in the active vector, not just the active record. The return value
// 1 means that there was an active vector; the list can still be empty then. The list is cleared
// first, so a return of 0 never leaves old ids behind.
template <class Buffer> int CTimeFamilyWnd<Buffer>::GetCurrentRecords(std::vector<int>& records) {
    records.clear();
    if (!buffer)
        return 0;
    // Taken before the active vector is fetched and held until its entries are copied, so the
    // pointer and the entries belong together with respect to other holders of this lock.
    std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
    auto* vector = buffer->GetActiveVector();
    if (!vector)
        return 0;
    for (const RecordIndexEntry& entry : vector->CopyEntries())
        records.push_back(entry.Header.Id);
    return 1;
}

template <class Buffer> void CTimeFamilyWnd<Buffer>::SetGridLines(int mode) {
    // Out-of-range modes are stored as 4, the same fallback GetGrid uses when reading, so 0 or 7
    // both end up as 4. The update is requested even when there are no view parameters to change.
    if (GraphView* view = GetViewParams())
        view->Grid = mode >= 1 && mode <= 4 ? mode : 4;
    TryRequestUpdate(2);
}

// Returns 1 after a reload and 0 when nothing differed. The first cell whose time differs is
// enough, because one reload covers the whole buffer.
template <class Buffer> int CTimeFamilyWnd<Buffer>::CheckForNewData(int reloadBuffer) {
    if (!buffer)
        return 0;
    for (auto* vector : buffer->GetVectors()) {
        CDataCellDynamic* cell = vector->GetCell();
        int changed = 0;
        if (!cell || !cell->RefreshIfModifiedInDb(changed, 1))
            continue;
        // The decision rests on the two times, not on the changed flag. Any difference counts,
        // whether the cell's time is later or earlier than the one the vector remembers.
        if (CompareSystemTimes(cell->GetModified(), vector->GetCellModified()) != 0) {
            // The vectors made anew by the reload take the cell's new time.
            ReloadData(reloadBuffer, 1);
            // Leaving at once matters: the reload replaces the vectors this loop is walking over,
            // so going on would use stale ones.
            return 1;
        }
    }
    return 0;
}

// The base holds the bar under a more general type. The cast is unchecked, so whatever is stored
// in cursorBar must be a CCursorbar; an empty holder gives null.
template <class Buffer> CCursorbar* CTimeFamilyWnd<Buffer>::GetCursorbar() const {
    return static_cast<CCursorbar*>(cursorBar.get());
}

// ======== Painters ========

template <class Buffer> IGraphWnd::RECT CTimeFamilyWnd<Buffer>::GetPaintersRect() const {
    // Only the top edge moves: in a client area 400 high with a bar of 30, the painters get 30 to
    // 400. Without an existing bar they get the whole client area.
    RECT rect = GetClientRect();
    if (cursorBar && cursorBar->Exists())
        rect.top += cursorBar->GetHeight();
    return rect;
}

template <class Buffer> void CTimeFamilyWnd<Buffer>::CreatePane(IGraph* painter, const RECT& rect) {
    // Created with an empty rectangle, as the real place is set by the next line, which converts
    // from client to widget coordinates. MovePane uses the same conversion, so both methods take
    // client rectangles.
    painter->Create(this, RECT{}, kPaneStyle, 0);
    painter->setGeometry(ClientToWidget(QRect(rect.left, rect.top, rect.Width(), rect.Height())));
}

template <class Buffer> void CTimeFamilyWnd<Buffer>::MovePane(IGraph* painter, const RECT& rect) {
    if (painter)
        painter->setGeometry(ClientToWidget(QRect(rect.left, rect.top, rect.Width(), rect.Height())));
}

// The size arguments are ignored; the layout reads the current client area instead. The pending
// update is waited for before any pane moves, and the bar is fitted before the painters are placed
// because they lie below it.
template <class Buffer> void CTimeFamilyWnd<Buffer>::OnSize(int, int, int) {
    if (!buffer)
        return;
    WaitForPendingUpdate();
    if (cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

// With now set, each painter is drawn before the call returns; otherwise it is only marked for a
// later paint. Entries are null for painters the current view lacks, hence the check.
template <class Buffer> void CTimeFamilyWnd<Buffer>::RefreshPainters(bool now) {
    const std::vector<IGraph*> all = AllPainters();
    for (IGraph* painter : all) {
        if (!painter)
            continue;
        if (now)
            painter->repaint();
        else
            painter->InvalidateLocked();
    }
}

// ======== Copy and image output ========

template <class Buffer> int CTimeFamilyWnd<Buffer>::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    // An interactive view is first redrawn with screenOutput off. The order counts: clear the
    // flag, request the update, wait until it is done, repaint, and only then copy; copying
    // earlier would pick up the picture drawn for the screen.
    const bool interactive = IsInteractiveView() != 0;
    if (interactive) {
        screenOutput = 0;
        TryRequestUpdate(4);
        WaitUntilIdle();
        repaint();
    }
    if (CopiesWithLegend())
        CopyGraphWithLegendToClipboard(this, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                       g_GraphStyleSet.clrBackground);
    else
        CopyToClipboard(0);
    // Puts the flag back and requests another update, so that the window returns to its screen
    // drawing after the copy.
    if (interactive) {
        screenOutput = 1;
        TryRequestUpdate(4);
    }
    return 1;
}

template <class Buffer>
bool CTimeFamilyWnd<Buffer>::PaintWindowInto(Dc* dc, const RECT& target, QString& caption, const QString& gap,
                                             int flags, const std::function<void(Dc*, const RECT&)>& draw) {
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    // Set before the bitmap is made, so the caller has the caption even when this returns false.
    // The gap is left out when there is no subtitle, so no trailing separator appears.
    caption = subtitle.isEmpty() ? title : title + gap + subtitle;
    const int w = width();
    const int h = height();
    COffscreenBitmap bitmap;
    if (!bitmap.Create(dc, w, h))
        return false;
    Dc* memory = bitmap.GetDC();
    memory->FillRect(RECT{0, 0, w, h}, QBrush(ColorFromRef(g_GraphStyleSet.clrBackground)));
    RECT area{0, 0, w, h};
    const RECT client = GetClientRect();
    if (cursorBar->Exists() && client.Height() > 0) {
        // The bar keeps its share of the height when the bitmap and the client area differ in
        // size: a bar of 30 in a client height of 400 takes 60 of a bitmap 800 high. The height
        // test above prevents a division by zero.
        const int band = int(double(h) * double(cursorBar->GetHeight()) / double(client.Height()));
        cursorBar->PaintBackground(memory, RECT{0, 0, w, band}, flags);
        area.top = band;
    }
    draw(memory, area);
    // Drawing is done at window size and scaled only here, so a target with other proportions
    // stretches the picture.
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), bitmap.GetBitmap(), 0, 0, w, h);
    TryRequestUpdate(4);
    return true;
}

// ======== Cursors and the bar ========

template <class Buffer> bool CTimeFamilyWnd<Buffer>::ShowCursorBar(bool shown) {
    // A bar that already exists is kept and only emptied, so the caller has to fill it again.
    // Hiding a bar that does not exist counts as success.
    if (shown) {
        if (cursorBar->Exists())
            cursorBar->RemoveAllItems();
        else if (!GetCursorbar()->Create(this, nullptr))
            return false;
    } else if (cursorBar->Exists() && !cursorBar->Destroy()) {
        return false;
    }
    return true;
}

template <class Buffer> bool CTimeFamilyWnd<Buffer>::CursorBarNeedsItems() {
    if (!cursorBar || !cursorBar->Exists())
        return false;
    // The rebuild flag is used up here, so the bar is emptied once per request. After that the
    // result is true until the caller has added items.
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        cursorBar->RemoveAllItems();
    }
    return !cursorBar->HasItems();
}

// Returns 1 when the cursor was moved or switched on, 0 when the mode could not be applied.
template <class Buffer> int CTimeFamilyWnd<Buffer>::MoveDynamicCursor(CCursorDynamic& cursor, double x) {
    if (cursor.GetMode() != 0) {
        cursor.SetPosition(x, true);
        TryRequestUpdate(5);
        return 1;
    }
    // The position is stored before the mode is applied, so the cursor already stands at x when it
    // is switched on.
    cursor.SetPosition(x, false);
    return ApplyCursorMode(1) ? 1 : 0;
}

// Sends the active record's time to the other windows of the tab page. Returns 0 without a page or
// an active record, and nothing is sent then.
template <class Buffer> int CTimeFamilyWnd<Buffer>::AlignTime() {
    double time = 0.0;
    IGraphTabPage* page = GetParentTab();
    if (!page || !GetCursorValue(&time))
        return 0;
    page->SetCursorValueInOthers(this, time);
    return 1;
}

// On failure *out is set to 0.0, so the return value must be used to tell this from a record at
// time zero. GetCursorRecordInfo differs: it leaves its outputs untouched.
template <class Buffer> bool CTimeFamilyWnd<Buffer>::GetCursorValue(double* out) const {
    auto* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (out)
        *out = record ? record->GetTime() : 0.0;
    return record != nullptr;
}

template <class Buffer>
bool CTimeFamilyWnd<Buffer>::GetCursorRecordInfo(int* recordId, double* speed, double* time) {
    auto* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (!record)
        return false;
    if (recordId)
        *recordId = record->GetId();
    if (speed)
        *speed = record->GetSpeed();
    if (time)
        *time = record->GetTime();
    return true;
}

// ======== Keys ========

template <class Buffer>
void CTimeFamilyWnd<Buffer>::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    // Set only while the key is handled, so the handlers called below can see which painter it
    // concerns; it falls back to GetActivePainter when none is given. It is cleared at the end so
    // that no pointer outlives the key.
    activePainter = painter ? painter : GetActivePainter();
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        if (IsShiftKeyDown())
            StepCellsByKey(key);
        else
            StepRecordsByKey(key);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        StepCursorByKey(key, activePainter);
        break;
    // Letter keys arrive as their upper-case code. A plain C ends here without effect and is not
    // offered to OnOtherPainterKey.
    case 'C':
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        OnOtherPainterKey(key);
        break;
    }
    activePainter = nullptr;
}

template <class Buffer>
bool CTimeFamilyWnd<Buffer>::CellStepForKey(uint32_t key, bool waterfall, int page, int& step) {
    // Only Up and Down turn round in the waterfall. With a page of 5, PgUp gives -5 and PgDn 5 in
    // every view, while Up gives 1 in the waterfall and -1 elsewhere. For other keys step keeps
    // its old value.
    switch (key) {
    case VK_UP:
        step = waterfall ? 1 : -1;
        return true;
    case VK_DOWN:
        step = waterfall ? -1 : 1;
        return true;
    case VK_PRIOR:
        step = -page;
        return true;
    case VK_NEXT:
        step = page;
        return true;
    default:
        return false;
    }
}

// ======== Commands and labels ========

template <class Buffer> bool CTimeFamilyWnd<Buffer>::OnFamilyCommand(uint32_t command) {
    switch (command) {
    case ID_LABEL_DELETE:
        DeleteLabelUnderMenu();
        return true;
    case ID_DISPLAY_UNIT:
        ChangeDisplayUnit();
        return true;
    case ID_ORDER_ASCENDING:
    // 1 is ascending and 2 descending, the same values AppendRecordOrderMenus compares for its
    // check marks. The sort keys below pair up likewise: 1 time, 2 order, 3 speed. Change both
    // places together.
    case ID_ORDER_DESCENDING:
        SetOrderDirection(command == ID_ORDER_ASCENDING ? 1 : 2);
        return true;
    case ID_SORT_TIME:
        SetSortKey(1);
        return true;
    case ID_SORT_SPEED:
        SetSortKey(3);
        return true;
    case ID_SORT_ORDER:
        SetSortKey(2);
        return true;
    case ID_LABEL_ADD_AT_CURSOR:
        AddCursorMarks();
        return true;
    case ID_LABEL_TOGGLE_DISPLAY:
        SetShowMarks(!GetShowMarks());
        return true;
    case ID_LABEL_DELETE_ALL:
        DeleteAllUserLabels();
        return true;
    case ID_DATA_SELECTION:
        SelectData();
        return true;
    case ID_ZOOM:
        ShowZoomDialog();
        return true;
    case ID_AUTO_SCALE:
        AutoScaleActivePainter();
        return true;
    // The type is stored before scaling, so the scaling already sees the automatic type.
    // ID_AUTO_SCALE scales without changing the type, and ID_SCALE_FIXED changes the type without
    // scaling.
    case ID_SCALE_AUTO:
        if (GraphView* view = GetViewParams())
            view->ScaleType = 1;
        AutoScaleActivePainter();
        return true;
    case ID_SCALE_FIXED:
        if (GraphView* view = GetViewParams())
            view->ScaleType = 2;
        return true;
    // False tells the window to handle the command itself, as with ID_LABEL_EDIT, which has no
    // case here.
    default:
        return false;
    }
}

template <class Buffer> QString CTimeFamilyWnd<Buffer>::LabelText(IProviderLine* line, double x, double y) {
    const int digits = g_UserGlobalSettings.ValPrec;
    return FormatValueText(x, digits) + QStringLiteral(" ") + line->GetXUnitText() + QStringLiteral("; ") +
           QStringLiteral("\r\n") + FormatValueText(y, digits) + QStringLiteral(" ") + line->GetYAxisText();
}

template <class Buffer>
bool CTimeFamilyWnd<Buffer>::AddUserLabel(IGraph* painter, IProviderLine* line, double x, double y) {
    // The dialog runs before the wait below, so a cancelled label changes nothing. A buffer, a
    // painter and a line must exist, as none of them is checked here.
    CLabelAddOrEditDlg dialog(LabelText(line, x, y), this);
    if (dialog.DoModal() != IDOK)
        return false;
    // The worker draws the labels and sets the painters' scales at each update: both are
    // changed and read here between its updates.
    this->FinishPendingUpdate();
    // Hidden labels are switched on first, or the new one would not be seen. They stay on even if
    // adding the label fails.
    if (!GetShowMarks())
        buffer->SetDisplayUserLabel(1);
    CScale axis;
    painter->GetYScale(&axis);
    // One tenth of the span back from the maximum: an axis from 0 to 50 puts the text at 45. The
    // last two arguments of AddLabel keep the point itself, apart from the text position.
    const double top = axis.GetMax() - 0.1 * (axis.GetMax() - axis.GetFrom());
    if (!line->AddLabel(dialog.GetText(), x, top, dialog.GetLink(), x, y))
        return false;
    TryRequestUpdate(5);
    return true;
}

// Works without a dialog: the value is read from the line at x and the default text is used. The
// wait comes first for the same reason as in AddUserLabel, as the label and the scale are both
// touched here.
template <class Buffer>
void CTimeFamilyWnd<Buffer>::AddCursorLabel(IGraph* painter, IProviderLine* line, double x) {
    this->FinishPendingUpdate();
    if (!GetShowMarks())
        buffer->SetDisplayUserLabel(1);
    const double y = line->GetValueAt(x);
    CScale axis;
    painter->GetYScale(&axis);
    if (line->AddLabel(LabelText(line, x, y), x, axis.GetCenter(), 1, x, y))
        TryRequestUpdate(5);
}

// ======== Menu pieces ========

template <class Buffer> bool CTimeFamilyWnd<Buffer>::TrackMenuWithoutData() {
    if (HasData())
        return false;
    CPopupMenu menu(this);
    CSubMenu position(this);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    AddZOrderMenu(&position);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.TrackAtCursor();
    return true;
}

template <class Buffer> bool CTimeFamilyWnd<Buffer>::TrackLabelMenu(IMovable* item) {
    if (!item || item->GetType() != kMovableLabel)
        return false;
    CPopupMenu menu(this);
    // The cast relies on the type check above, so that check has to stay in front of it.
    if (static_cast<CMovableLabel*>(item)->m_LabelType == CMovableLabel::kUserLabel) {
        menu.AppendItem(g_strCommon.Edit, ID_LABEL_EDIT);
        menu.AppendItem(g_strCommon.Delete, ID_LABEL_DELETE);
    } else {
        menu.AppendItem(g_strLabel.SaveAsUser, ID_LABEL_SAVE_AS_USER);
    }
    menu.TrackAtCursor();
    return true;
}

template <class Buffer>
void CTimeFamilyWnd<Buffer>::AppendViewTypeMenu(CSimpleMenu& menu, CSimpleMenu& types) {
    const int view = GetView();
    std::vector<GraphViewTypeItem> items;
    GetViewTypeItems(items);
    // The entries come from the window's own list; the one whose view equals the current view is
    // checked.
    for (const GraphViewTypeItem& item : items)
        types.AppendItem(item.text, item.command, 1, 1, item.view == view);
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &types);
}

template <class Buffer>
void CTimeFamilyWnd<Buffer>::AppendCursorMenu(CSimpleMenu& menu, CSimpleMenu& cursors, int currentMode) {
    std::vector<GraphCursorMode> modes;
    GetCursorModes(modes);
    for (const GraphCursorMode& mode : modes)
        cursors.AppendItem(mode.text, mode.mode >= 0 && mode.mode < 10 ? kCursorModeCommands[mode.mode] : 0,
                           1, 1, mode.mode == currentMode);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
}

template <class Buffer>
void CTimeFamilyWnd<Buffer>::AppendRecordOrderMenus(CSimpleMenu& menu, CSimpleMenu& order,
                                                    CSimpleMenu& sort) {
    // The direction the records are sorted in, also where the view leaves it to the default.
    const int direction = GetRecordOrderDirection(GetViewParams());
    order.AppendItem(g_strCommon.Asc, ID_ORDER_ASCENDING, 1, 1, direction == 1);
    order.AppendItem(g_strCommon.Desc, ID_ORDER_DESCENDING, 1, 1, direction == 2);
    menu.AppendItem(g_strCommon.OrderType, 0, 1, 0, 0, &order);
    // The key the buffer sorts by, also where the view leaves it to the default.
    const int key = buffer ? buffer->GetRecordOrderKind() : 0;
    sort.AppendItem(g_strUnits.Time, ID_SORT_TIME, 1, 1, key == 1);
    sort.AppendItem(g_strUnits.Speed, ID_SORT_SPEED, 1, 1, key == 3);
    sort.AppendItem(g_strUnits.Order, ID_SORT_ORDER, 1, 1, key == 2);
    menu.AppendItem(g_strCommon.SortBy, 0, 1, 0, 0, &sort);
}

template <class Buffer>
void CTimeFamilyWnd<Buffer>::AppendScaleMenus(CSimpleMenu& menu, CSimpleMenu& scaleY) {
    menu.AppendItem(g_strCommon.AutoScale, ID_AUTO_SCALE);
    // Both entries ask the same question with opposite answers, so exactly one of them is checked.
    scaleY.AppendItem(g_strCommon.AutoScale, ID_SCALE_AUTO, 1, 1, !IsFixedScaleType());
    scaleY.AppendItem(g_strCommon.Fixed, ID_SCALE_FIXED, 1, 1, IsFixedScaleType());
    menu.AppendItem(g_strCommon.ScaleY, 0, 1, 0, 0, &scaleY);
    menu.AppendItem(g_strCommon.Zoom, ID_ZOOM);
}

template <class Buffer> void CTimeFamilyWnd<Buffer>::AppendGridMenu(CSimpleMenu& menu, CSimpleMenu& grid) {
    AddGridLinesMenu(&grid, GetGrid());
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
}

template <class Buffer> void CTimeFamilyWnd<Buffer>::AppendOutputItems(CSimpleMenu& output) {
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
}

// Call this last: it shows the menu, so items appended afterwards would be too late. Sub-menus
// attached earlier must still be alive at this point.
template <class Buffer> void CTimeFamilyWnd<Buffer>::TrackMenuEnd(CSimpleMenu& menu, CSimpleMenu& position) {
    menu.AppendItem(g_strCommon.DataSelect, ID_DATA_SELECTION);
    menu.AppendSeparator();
    AddZOrderMenu(&position);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

// The member bodies are in this file, so the template is built here for its two buffer types.
// These lines match the extern declarations in the header; a further buffer type needs an entry in
// both places, or its users will not link.
template class CTimeFamilyWnd<CBuffer_OrdA>;
template class CTimeFamilyWnd<CBuffer_Time>;
