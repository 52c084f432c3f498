/*
 * Answers the page's questions from the buffer's active vector and record, exchanges record time
 * and cursor with the other windows, and draws the printed picture off-screen. New data or a new
 * selection ends in ReloadData, while changes of layout, grid or cursor position only request an
 * update with a level. SelectData and OnSize first wait for the pending update before they touch
 * the records or the painters. The derived window supplies the cursor mode switch and the placing
 * and rendering of its painters.
 */
#pragma once

// The bodies of SpectrumSetWnd; only the windows' source files include this, each making the
// base for its buffer once.
#include "controls/GraphStyleSet.h"
#include "core/ProgramTime.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/windows/SpectrumSetWnd.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>

template <class Buffer> int SpectrumSetWnd<Buffer>::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    cursor.SetOwner(this);
    return result;
}

template <class Buffer> void SpectrumSetWnd<Buffer>::paintEvent(QPaintEvent*) {
    {
        // The inner scope ends this painter before OnNcPaint runs, since Qt allows only one active
        // painter on a widget at a time.
        QPainter p(this);
        const RECT client = GetClientRect();
        p.fillRect(ClientToWidget(QRect(0, 0, client.Width(), client.Height())), Qt::white);
    }
    OnNcPaint();
}

// ======== Buffer ========

template <class Buffer> bool SpectrumSetWnd<Buffer>::UsesDataCell(CDataCell* cell) const {
    if (!buffer || !cell)
        return false;
    const auto& vectors = buffer->GetVectors();
    // Compares addresses, so another object for the same stored cell does not match.
    return std::any_of(vectors.begin(), vectors.end(),
                       [cell](auto* v) { return static_cast<CDataCell*>(v->GetCell()) == cell; });
}

template <class Buffer> bool SpectrumSetWnd<Buffer>::GetMaxSeverity(int* out) {
    if (out)
        *out = -1;
    if (!buffer)
        return false;
    // Without any cell the result stays -1 and the answer is still true; severities 2 and 5 give
    // 5.
    for (auto* vector : buffer->GetVectors())
        if (CDataCell* cell = vector->GetCell(); cell && out)
            *out = std::max(*out, int(cell->GetSeverityId()));
    return true;
}

template <class Buffer> CDataCell* SpectrumSetWnd<Buffer>::GetActiveDataCell() const {
    if (!buffer || !buffer->GetActiveVector())
        return nullptr;
    return buffer->GetActiveVector()->GetCell();
}

template <class Buffer> bool SpectrumSetWnd<Buffer>::HasData() const {
    return buffer && buffer->HasRecords();
}

template <class Buffer> GraphView* SpectrumSetWnd<Buffer>::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

template <class Buffer> bool SpectrumSetWnd<Buffer>::KeepsScales() const {
    return params && params->ViewParams && params->ViewParams->ScaleType == 2;
}

template <class Buffer> void SpectrumSetWnd<Buffer>::FitYScaleUnlessKept() {
    // Only sets the flag; the x scale is left alone.
    if (!KeepsScales())
        yScale.autoFit = 1;
}

template <class Buffer> int SpectrumSetWnd<Buffer>::CheckForNewData(int flag) {
    if (!buffer)
        return 0;
    for (auto* vector : buffer->GetVectors()) {
        CDataCell* cell = vector->GetCell();
        if (!cell)
            continue;
        int changed = 0;
        // The call's answer and changed are not looked at. The time comparison below decides, so a
        // cell that was already refreshed elsewhere is noticed as well.
        cell->RefreshIfModifiedInDb(changed, 1);
        if (CompareSystemTimes(cell->GetModified(), vector->GetCellModified()) != 0) {
            if (takesNewCellTime)
                vector->SetCellModified(cell->GetModified());
            // The first difference ends the loop: one reload serves the whole window, and the
            // vectors are not walked further after it.
            ReloadData(flag, 1);
            return 1;
        }
    }
    return 0;
}

template <class Buffer> int SpectrumSetWnd<Buffer>::WriteGraphParams() {
    // Exactly one vector is required, which also makes front() below valid.
    if (!buffer || buffer->GetVectorCount() != 1 || !params || !params->ViewParams)
        return 0;
    CDataCell* cell = buffer->GetVectors().front()->GetCell();
    if (!cell || !cell->GetGraphView())
        return 0;
    params->ViewParams->CopyTo(cell->GetGraphView());
    return cell->SaveGraphView() ? 1 : 0;
}

template <class Buffer> void SpectrumSetWnd<Buffer>::GetCaptionTexts(QString* title, QString* subtitle) {
    QString path, time;
    if (buffer)
        buffer->GetTitleTexts(path, time);
    if (title)
        *title = path;
    if (subtitle)
        *subtitle = time;
}

template <class Buffer> int SpectrumSetWnd<Buffer>::GetCurrentRecords(std::vector<int>& records) {
    // Cleared before the checks, so the caller does not keep old ids when 0 is returned. An active
    // vector without entries gives 1 and an empty list.
    records.clear();
    if (!buffer || !buffer->GetActiveVector())
        return 0;
    for (const RecordIndexEntry& e : buffer->GetActiveVector()->CopyEntries())
        records.push_back(e.Header.Id);
    return 1;
}

template <class Buffer> void SpectrumSetWnd<Buffer>::SelectData() {
    if (!buffer)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WaitForPendingUpdate();
    auto* vector = buffer->GetActiveVector();
    const bool chosen = vector && vector->SelectWithDialog();
    QApplication::restoreOverrideCursor();
    // The record list is rebuilt only after a confirmed choice. A cancelled dialog, a missing
    // vector or a failed rebuild falls through to a plain update.
    if (chosen && buffer->RebuildRecordList()) {
        ReloadData(0, 1);
        // The reload has to be finished before the record list is refreshed, or the list could be
        // read from a state still being built.
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        RequestUpdate(4);
    }
    setFocus();
}

// ======== Records and cursor ========

template <class Buffer> int SpectrumSetWnd<Buffer>::AlignTime() {
    auto* record = buffer ? buffer->GetActiveRecord() : nullptr;
    IGraphTabPage* page = GetParentTab();
    if (!record || !page)
        return 0;
    return page->SetCursorValueInOthers(this, record->GetTime());
}

template <class Buffer> bool SpectrumSetWnd<Buffer>::GetCursorValue(double* out) const {
    auto* record = buffer ? buffer->GetActiveRecord() : nullptr;
    // A missing record gives 0, which can also be a real time, so only the return value tells the
    // two apart.
    if (out)
        *out = record ? record->GetTime() : 0;
    return record != nullptr;
}

template <class Buffer>
bool SpectrumSetWnd<Buffer>::GetCursorRecordInfo(int* id, double* speed, double* time) {
    auto* record = buffer ? buffer->GetActiveRecord() : nullptr;
    // Unlike in GetCursorValue, the outputs keep their old contents when there is no record.
    if (!record)
        return false;
    if (id)
        *id = record->GetId();
    if (speed)
        *speed = record->GetSpeed();
    if (time)
        *time = record->GetTime();
    return true;
}

template <class Buffer> void SpectrumSetWnd<Buffer>::AlignCursor() {
    const int mode = cursor.GetMode();
    if (mode < 1 || mode > 10)
        return;
    if (IGraphTabPage* page = GetParentTab())
        page->SyncCursorToOthers(this, &cursor);
}

template <class Buffer> int SpectrumSetWnd<Buffer>::AdoptCursor(ICCursor* source, IGraphWnd*) {
    auto* dynamic = dynamic_cast<CCursorDynamic*>(source);
    // The cast also fails for a null source. A refused cursor leaves this window's own cursor as
    // it was.
    if (!dynamic || !SupportsCursorMode(dynamic->GetMode()))
        return 0;
    // The source's position and spacing are taken as they are.
    if (dynamic->GetMode() == cursor.GetMode()) {
        // With the same mode the bar can stay, so the values are taken over and a redraw is
        // enough.
        cursor.SetSidebandSpacing(dynamic->GetSpacing(), false);
        cursor.SetPosition(dynamic->GetPosition(), true);
        RequestUpdate(5);
        return 1;
    }
    // Position and spacing are stored before the switch, so the new mode starts from the source's
    // values.
    cursor.SetPosition(dynamic->GetPosition(), false);
    cursor.SetSidebandSpacing(dynamic->GetSpacing(), false);
    return SwitchCursorMode(dynamic->GetMode());
}

template <class Buffer> bool SpectrumSetWnd<Buffer>::PrepareCursorBar(int mode) {
    if (mode != 0) {
        if (cursorBar && cursorBar->Exists()) {
            cursorBar->RemoveAllItems();
            return true;
        }
        // The new bar is held locally until Create succeeds; on failure cursorBar keeps what it
        // had.
        auto bar = std::make_unique<CCursorbar>();
        if (!bar->Create(this, nullptr))
            return false;
        bar->FitToParentWidth();
        cursorBar = std::move(bar);
        return true;
    }
    if (cursorBar) {
        cursorBar->Destroy();
        cursorBar.reset();
    }
    return true;
}

// ======== Layout and output ========

template <class Buffer> QRect SpectrumSetWnd<Buffer>::GetAreaBelowCursorBar(bool onlyShown) const {
    const RECT client = GetClientRect();
    // Without onlyShown a bar that exists as an object but is not shown still reserves its height.
    const int top = cursorBar && (!onlyShown || cursorBar->Exists()) ? cursorBar->GetHeight() : 0;
    // A client 300 high with a bar of 40 leaves 260 from top 40; a client of 30 leaves 0 instead
    // of -10.
    return ClientToWidget(QRect(0, top, client.Width(), std::max(0, client.Height() - top)));
}

template <class Buffer> void SpectrumSetWnd<Buffer>::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    WaitForPendingUpdate();
    // The bar is fitted before the painters are placed, because their area starts below it.
    if (cursorBar)
        cursorBar->FitToParentWidth();
    PlaceWindowPainters();
    RequestUpdate(4);
}

template <class Buffer> void SpectrumSetWnd<Buffer>::SetGridLines(int mode) {
    if (GraphView* view = GetViewParams())
        view->Grid = mode >= 1 && mode <= 4 ? mode : 4;
    RequestUpdate(2);
}

template <class Buffer> int SpectrumSetWnd<Buffer>::OnCopyToClipboard() {
    return CopyGraphWithLegendToClipboard(this, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                          g_GraphStyleSet.clrBackground)
               ? 1
               : 0;
}

template <class Buffer>
bool SpectrumSetWnd<Buffer>::PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT&, QString& caption,
                                     int flags) {
    if (!buffer || !dc)
        return false;
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    // At least one pixel each way, since a QImage with a zero side is null and cannot be painted
    // on.
    const int width = std::max(1, this->width());
    const int height = std::max(1, this->height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    {
        // The scope ends the painter before the image is read by StretchBlt.
        QPainter p(&image);
        platform::ui::Dc memory(p);
        int top = 0;
        if (cursorBar && cursorBar->Exists()) {
            const int clientHeight = std::max(1, GetClientRect().Height());
            // Scales the bar from client to widget height: 660 * 50 / 600 gives a band of 55. The
            // minimum of 1 above keeps the divisor from being 0.
            top = int(double(height) * cursorBar->GetHeight() / clientHeight);
            cursorBar->PaintBackground(&memory, RECT{0, 0, width, top}, flags);
        }
        // The painters render for the picture, not for the screen.
        const int frame = screenOutput;
        screenOutput = 0;
        RenderPainters(&memory, RECT{0, top, width, height});
        screenOutput = frame;
    }
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, width, height);
    // The painters last rendered for the picture, so the window asks for its own rendering again.
    RequestUpdate(4);
    return false;
}
