/*
 * Draws a photo, scaled to fit and centred, into a painter's base image and copies the result to a
 * target. Draw holds the painter's lock from start to finish and uses static helpers that take no
 * lock themselves: BeginBaseImage for layout and background, then the photo or a dash, then
 * CopyWholeBaseImage. CopyBaseImageOf, the overlay pass, does take the lock and copies only the
 * area rectangle.
 */
#include "graphs/painters/GraphJpeg.h"

#include "controls/GraphStyleSet.h"
#include "graphs/painters/GraphThermo.h"
#include "platform/ui/Dc.h"

#include <QMutexLocker>
#include <QPainter>

int CGraphJpeg::CopyBaseImageOf(IGraph& painter, Dc* target, CAreaGraph* area) {
    if (!target || !area)
        return 0;
    QMutexLocker guard(&painter.GetLock());
    const QRect r = area->GetRect();
    target->BitBlt(r.x(), r.y(), r.width(), r.height(), painter.GetBaseImage().GetBitmap(), r.x(), r.y());
    return 1;
}

int CGraphJpeg::OnCreate() {
    CreateImages(width(), height(), false);
    return 0;
}

void CGraphJpeg::OnSize(uint32_t, int cx, int cy) {
    CreateImages(cx, cy, false);
}

IGraph::RECT CGraphJpeg::FitSource(const RECT& target, int sourceWidth, int sourceHeight) {
    const int w = target.right - target.left;
    const int h = target.bottom - target.top;
    // An empty source or target gives the target back unchanged, which also keeps the divisions
    // below away from zero.
    if (sourceWidth <= 0 || sourceHeight <= 0 || w <= 0 || h <= 0)
        return target;
    // The full width is tried first, the full height if that comes out too tall. A 100 by 100
    // source in a 200 by 100 target gives 200 by 200, then 100 by 100 with 50 pixels free on the
    // left and right.
    const double aspect = double(sourceWidth) / double(sourceHeight);
    int dw = w;
    int dh = int(w / aspect);
    if (dh > h) {
        dh = h;
        dw = int(h * aspect);
    }
    const int left = target.left + (w - dw) / 2;
    const int top = target.top + (h - dh) / 2;
    return RECT{left, top, left + dw, top + dh};
}

IGraph::Dc* CGraphJpeg::BeginBaseImage(IGraph& painter, const RECT& client) {
    Dc* base = painter.GetBaseImage().GetDC();
    if (!base)
        return nullptr;
    painter.GetArea().LayoutPlain(client.ToQRect(), false);
    base->FillSolidRect(client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    return base;
}

void CGraphJpeg::DrawDash(Dc* dc, const RECT& client) {
    dc->SetTextAlign(platform::ui::TA_LEFT | platform::ui::TA_TOP);
    dc->SetTextColor(platform::ui::ColorFromRef(g_GraphStyleSet.clrAxis));
    dc->SelectFont(g_GraphStyleSet.fntAxis.GetQFont());
    dc->TextOut(client.left, client.top, QStringLiteral("-"));
}

void CGraphJpeg::CopyWholeBaseImage(IGraph& painter, Dc* target) {
    COffscreenBitmap& base = painter.GetBaseImage();
    target->BitBlt(0, 0, base.GetWidth(), base.GetHeight(), base.GetBitmap(), 0, 0);
}

int CGraphJpeg::Draw(Dc* target, const RECT* client) {
    if (!target || !client)
        return 0;
    QMutexLocker guard(&GetLock());
    Dc* base = BeginBaseImage(*this, *client);
    if (!base)
        return 0;
    const ThermalImageRecord* record = m_pSource ? m_pSource->GetCurrentThermalRecord() : nullptr;
    const ThermalImageItem* item = m_pSource ? m_pSource->GetCurrentThermalItem() : nullptr;
    if (!record || !item || item->photo.isNull()) {
        DrawDash(base, *client);
    } else {
        const ItemRect& v = record->placement;
        QRect source = item->photo.rect();
        // Without a placement at least one pixel high, the whole photo is the source.
        if (v.bottom - v.top >= 1)
            source = QRect(v.left, v.top, v.right - v.left, v.bottom - v.top);
        const RECT dest = FitSource(*client, source.width(), source.height());
        QPainter& painter = base->Painter();
        // Saved and restored so that smooth scaling does not carry over to later drawing on the
        // same base image.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(dest.ToQRect(), item->photo, source);
        painter.restore();
    }
    CopyWholeBaseImage(*this, target);
    return 1;
}
