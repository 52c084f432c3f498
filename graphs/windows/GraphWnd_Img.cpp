/*
 * Shows the stored pictures of a cell one at a time in a single painter below an optional cursor
 * bar. An update runs in steps: LoadGraphData picks the active picture from the buffer,
 * AssignPainterData hands it to the painter, and the draw methods render it. Keys, a time from
 * outside and a resize first wait for the pending update, then change the buffer or the layout and
 * request a new update. The provider list only borrows pictures from the buffer, so it is emptied
 * before the buffer is rebuilt or deleted. The abort flag is shared with the buffer and the
 * painter so that a running update can be cut short.
 */
#include "graphs/windows/GraphWnd_Img.h"

#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/ShellUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrExpImp.h"
#include "core/texts/StrPageItems.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/PainterList.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferImage.h"
#include "graphs/painters/GraphImage.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"

#include <QPainter>

#include <algorithm>

using platform::ui::Dc;

namespace {

// The painter's creation style: WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;

} // namespace

GraphWnd_Img::GraphWnd_Img(GraphParams* params, I_Db* db) : IGraphWnd(params, db) {}

GraphWnd_Img::~GraphWnd_Img() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    // The painters go before the buffer, because they were given pictures that come from it.
    DestroyPainters();
    DeleteDataBuffer();
    providers.clear();
}

void GraphWnd_Img::paintEvent(QPaintEvent*) {
    PaintBackgroundAndFrame();
}

void* GraphWnd_Img::CreateDataBuffer() {
    // A second call returns the existing buffer. It receives the address of this window's abort
    // flag and so must not outlive the window.
    if (!buffer)
        buffer = new CBuffer_Image(params, db, &abortRequested);
    return buffer;
}

void GraphWnd_Img::DeleteDataBuffer() {
    // Emptied first, so that no borrowed picture pointer is left when the buffer goes.
    providers.clear();
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_Img::UsesDataCell(CDataCell* cell) const {
    return buffer && buffer->ShowsCell(cell);
}

// Pictures carry no severity: the answer is false and the output is left untouched.
bool GraphWnd_Img::GetMaxSeverity(int*) {
    return false;
}

CDataCell* GraphWnd_Img::GetActiveDataCell() const {
    CImgProviderGroup* group = buffer ? buffer->GetActiveGroup() : nullptr;
    return group ? group->GetCell() : nullptr;
}

bool GraphWnd_Img::HasData() const {
    return buffer && buffer->HasStoredImages();
}

void GraphWnd_Img::GetCaptionTexts(QString* title, QString* subtitle) {
    QString path, time;
    // Either output may be null. Without a buffer the requested texts come back empty.
    if (buffer)
        buffer->GetTitleTexts(path, time);
    if (title)
        *title = path;
    if (subtitle)
        *subtitle = time;
}

// ======== Painters ========

GraphWnd_Img::RECT GraphWnd_Img::GetPainterArea() const {
    RECT area = GetClientRect();
    area.top += cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    // Keeps the area from getting a negative height. With a client height of 20 and a bar of 30,
    // top becomes 20 and the area is empty.
    area.top = std::min(area.top, area.bottom);
    return area;
}

void GraphWnd_Img::CreatePainters() {
    // The old painter is removed first, since AssignPainterData and PaintTo accept exactly one.
    DestroyPainters();
    auto* painter = new CGraphImage(this, 1);
    painter->SetAbortFlag(&abortRequested);
    painter->Create(this, RECT::FromQRect(ClientToWidget(GetPainterArea().ToQRect())), kPaneStyle, 0);
    painters.push_back(painter);
}

void GraphWnd_Img::DestroyPainters() {
    // A key handler may still be running for a painter that is about to go, so keyPainter is
    // cleared before it can dangle.
    for (CGraphImage* painter : painters)
        if (keyPainter == painter)
            keyPainter = nullptr;
    painter_list::DestroyAll(painters, activePainter);
}

IGraph* GraphWnd_Img::GetActivePainter() {
    return painters.empty() ? nullptr : painters.front();
}

void GraphWnd_Img::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    // The painter must not be resized while an update is still working with it.
    WaitForPendingUpdate();
    // The bar is fitted before the painter is placed, because the painter area is computed from
    // the bar's height.
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    if (!painters.empty() && painters.front())
        painters.front()->setGeometry(ClientToWidget(GetPainterArea().ToQRect()));
    TryRequestUpdate(4);
}

void GraphWnd_Img::RefreshPainters(bool now) {
    painter_list::RefreshAll(painters, now);
}

int GraphWnd_Img::ReloadData(int reload, int) {
    WaitForPendingUpdate();
    // Only the value 1 rebuilds the data. Any other value keeps the buffer and just replaces the
    // painter and the bar's items.
    if (buffer && reload == 1) {
        providers.clear();
        buffer->Rebuild();
    }
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    CreatePainters();
    // The painter just destroyed may have held the keyboard focus, so the new one takes it.
    painter_list::FocusFirst(painters);
    return TryRequestUpdate(2);
}

// ======== Update levels ========

int GraphWnd_Img::LoadGraphData() {
    providers.clear();
    // The painter shows the first provider: the group's active picture.
    if (HasData())
        if (CProviderImg* image = buffer->GetActiveImage())
            providers.push_back(image);
    // Having no picture is not a failure at this step; AssignPainterData sorts out the empty list.
    return 1;
}

int GraphWnd_Img::AssignPainterData() {
    if (!buffer || abortRequested.load() || painters.size() != 1 || !painters.front())
        return 0;
    CGraphImage* painter = painters.front();
    if (providers.empty()) {
        // An empty list has two meanings. With no stored pictures the painter is told so and the
        // update goes on with 1; with stored pictures but no active one the step fails with 0.
        const bool none = !buffer->HasStoredImages();
        painter->SetNoData(none);
        return none ? 1 : 0;
    }
    painter->SetAbortFlag(&abortRequested);
    painter->ClearProviders();
    for (CProviderImg* one : providers)
        painter->AddProvider(one);
    painter->SetGraphView(params ? params->ViewParams : nullptr);
    // An abort raised during the assignment also counts as failure, so the result is 1 only when
    // the flag is still clear at the end.
    return abortRequested.load() ? 0 : 1;
}

int GraphWnd_Img::DrawPainters() {
    for (size_t i = 0; i < painters.size(); ++i) {
        if (!painters[i])
            return 0;
        // Only a failure of the first painter fails the step, whereas a missing painter fails it
        // at any position.
        if (!painters[i]->DrawContent() && i == 0)
            return 0;
    }
    return 1;
}

void GraphWnd_Img::DrawPainterOverlays() {
    painter_list::RedrawAllOverlays(painters);
}

// ======== Time ========

int GraphWnd_Img::AlignTime() {
    // A negative time stands for no picture, so 0 is still a valid time and is passed on to the
    // other windows of the tab.
    const double time = buffer ? buffer->GetActiveImageTime() : -1;
    IGraphTabPage* page = GetParentTab();
    if (time < 0 || !page)
        return 0;
    return page->SetCursorValueInOthers(this, time);
}

void GraphWnd_Img::SetCursorValue(double x) {
    if (!buffer)
        return;
    WaitForPendingUpdate();
    // The given time need not match a picture exactly, as the nearest one becomes active. Unlike
    // the arrow keys, this path does not call NotifyCursorChanged.
    buffer->SelectImageNearestTime(x);
    PostRefresh();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    TryRequestUpdate(2);
}

bool GraphWnd_Img::GetCursorValue(double* out) const {
    const double time = buffer ? buffer->GetActiveImageTime() : -1;
    // The output is written even when the result is false; it then holds the negative time.
    if (out)
        *out = time;
    return time >= 0;
}

// ======== Menu, commands and keys ========

bool GraphWnd_Img::OnCommand(int id, int code) {
    if (uint32_t(id) == ID_EXPORT)
        ExportImageToFile();
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_Img::OnPainterContextMenu(uint32_t, POINT, IGraph*, IMovable*) {
    CPopupMenu menu(this);
    CSubMenu position(this);
    AddZOrderMenu(&position);
    menu.AppendItem(g_strCommon.Export, ID_EXPORT);
    menu.AppendSeparator();
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

void GraphWnd_Img::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    // Set only while the key is handled and cleared at the end. A call without a painter falls
    // back to the window's own.
    keyPainter = painter ? painter : GetActivePainter();
    switch (key) {
    case platform::ui::VK_TAB:
        FocusNextWindow();
        break;
    case platform::ui::VK_SPACE:
        FocusDatabaseTree();
        break;
    case platform::ui::VK_UP:
    case platform::ui::VK_DOWN:
        if (!buffer)
            break;
        // The active picture may change only after the pending update has finished, since
        // LoadGraphData reads it.
        WaitForPendingUpdate();
        if (key == platform::ui::VK_UP)
            buffer->PrevImage();
        else
            buffer->NextImage();
        NotifyCursorChanged();
        PostRefresh();
        TryRequestUpdate(2);
        break;
    default:
        break;
    }
    keyPainter = nullptr;
}

bool GraphWnd_Img::ExportImageToFile() {
    CProviderImg* image = buffer ? buffer->GetActiveImage() : nullptr;
    // The picture must also be in the provider list, so only one that an update has loaded can be
    // exported.
    if (!image || std::find(providers.begin(), providers.end(), image) == providers.end())
        return false;
    QString name;
    if (!image->GetName(name) || name.isEmpty())
        return false;
    QString filter;
    BuildFileTypeFilter(
        {g_strExpImp.ImageFiles, {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp")}},
        filter);
    QString path;
    // A cancelled dialog ends quietly with false; only a failed save shows a message.
    if (!ShowSaveFileDialogForType(this, name, QStringLiteral("jpg"), filter, path))
        return false;
    if (!image->SaveImageToFile(path)) {
        ShowMessageBox(g_strExpImp.msgImgExpFailed, g_strCommon.Warning, kWarningStyle);
        return false;
    }
    OpenFolderAndSelectItem(path);
    return true;
}

// ======== Output ========

bool GraphWnd_Img::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int) {
    // Here true means that nothing was painted, and the successful path at the end returns false.
    if (!buffer || painters.size() != 1 || !painters.front() || !dc)
        return true;
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    // The time is joined only when there is one: title "A" and time "B" give "A    B", while an
    // empty time leaves "A" without trailing spaces.
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    // An image with a zero side would be null and could not be painted on, so each side is at
    // least 1.
    const int width = std::max(1, this->width());
    const int height = std::max(1, this->height());
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    {
        // The painter lives in its own block so that it has finished with the picture before
        // StretchBlt reads it.
        QPainter p(&picture);
        Dc memory(p);
        const RECT whole{0, 0, width, height};
        painters.front()->RenderToDC(&memory, &whole);
    }
    // The picture is drawn at window size and then stretched to the target, so its proportions
    // follow the target rectangle.
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), picture, 0, 0, width, height);
    TryRequestUpdate(4);
    return false;
}
