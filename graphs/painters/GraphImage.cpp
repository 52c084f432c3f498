/*
 * Paints one stored picture for a window and turns wheel movement into arrow keys for its owner.
 * Draw lays out the area, fills the background and draws the first provider's picture into the
 * base image; the overlay methods then copy that to the target or the display image. With no
 * providers, Draw writes the no-data text straight to the target instead. OnSize recreates the
 * images and puts the same text on the display image.
 */
#include "graphs/painters/GraphImage.h"

#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/BufferImage.h"
#include "graphs/painters/GraphJpeg.h"
#include "platform/ui/VirtualKeys.h"

#include <QMutexLocker>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

constexpr uint32_t kKeyDownMessage = 0x0100;
constexpr uint32_t kKeyUpMessage = 0x0101;

void DrawNoDataInto(Dc* dc, const RECT& rect) {
    DrawTextInFilledRect(dc, g_strCommon.NoData, rect, platform::ui::TA_BOTTOM | platform::ui::TA_CENTER,
                         &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis, g_GraphStyleSet.clrBackground);
}

} // namespace

CGraphImage::~CGraphImage() {
    m_Providers.clear();
}

int CGraphImage::AddProvider(CProviderImg* provider) {
    if (!provider)
        return 0;
    m_Providers.push_back(provider);
    return 1;
}

int CGraphImage::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->Width() <= 0 || client->Height() <= 0)
        return 0;
    // The base image is neither laid out nor changed on this path; the text on the target is the
    // whole result.
    if (m_Providers.empty()) {
        QMutexLocker guard(&GetLock());
        DrawNoDataInto(target, *client);
        return 1;
    }
    Dc* base = GetBaseImage().GetDC();
    if (!base)
        return 0;
    {
        QMutexLocker guard(&GetLock());
        GetArea().LayoutPlain(client->ToQRect(), false);
    }
    if (IsAborted())
        return 0;
    int filled = 0;
    if (m_pView) {
        base->FillSolidRect(*client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
        filled = 1;
    }
    int drawn = 0;
    if (!IsAborted()) {
        CProviderImg* provider = m_Providers.front();
        // Loads the picture from the database on the first drawing.
        const CImgRec* image = provider ? provider->GetImage() : nullptr;
        if (image)
            drawn = image->Draw(&base->Painter(), GetArea().GetGraphRect());
    }
    // Success needs a view, a drawn picture and no abort, so an abort that arrives late in the
    // drawing still gives 0.
    return filled && drawn && !IsAborted() ? 1 : 0;
}

int CGraphImage::DrawOverlays(Dc* target) {
    return CGraphJpeg::CopyBaseImageOf(*this, target, &GetArea());
}

int CGraphImage::RedrawOverlays() {
    return CGraphJpeg::CopyBaseImageOf(*this, GetDisplayImage().GetDC(), &GetArea());
}

int CGraphImage::ZoomByWheel(uint32_t, int delta, POINT) {
    // A delta of 0 counts as a turn away from the user and gives VK_UP.
    const uint32_t key = delta < 0 ? platform::ui::VK_DOWN : platform::ui::VK_UP;
    // As a key press and release would reach it: repeat count 1, the scan code above it.
    const intptr_t lParam = intptr_t(1 | (kArrowScanCode << 16));
    // With scan code 69 (0x45) the press carries 0x00450001. The release adds the top two bits,
    // 0xC0450001, which mark a key that was down and is now going up.
    if (m_pOwner) {
        m_pOwner->PostMessage(kKeyDownMessage, key, lParam);
        m_pOwner->PostMessage(kKeyUpMessage, key, intptr_t(uintptr_t(lParam) | 0xC0000000u));
    }
    return 1;
}

void CGraphImage::OnSize(uint32_t, int cx, int cy) {
    CreateImages(cx, cy, false);
    QMutexLocker guard(&GetLock());
    Dc* display = GetDisplayImage().GetDC();
    if (!display)
        return;
    RECT client;
    GetPlotClientRect(&client);
    DrawNoDataInto(display, client);
}

void CGraphImage::OnMouseMove(uint32_t flags, POINT point) {
    if (m_pOwner)
        m_pOwner->OnPainterMouseMove(flags, point);
}

int CGraphImage::OnCreate() {
    CreateImages(width(), height(), false);
    return 0;
}
