/*
 * Paints a thermal image in the left two thirds of the client area and a temperature scale in the
 * rest, then adds cross lines and a readout at the mouse position. Draw renders into the base
 * image and stores the picture rectangle and the record's resolution. DrawOverlays copies that
 * base image and uses the stored values to turn the mouse point into an index in the temperature
 * grid, so its readout depends on the last Draw. Both hold the same lock while they use this
 * state. A separate loader turns the stored layers of a cell into items with temperatures and an
 * optional photo.
 */
#include "graphs/painters/GraphThermo.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/GraphStyleSet.h"
#include "core/ValueText.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/painters/GraphJpeg.h"
#include "model/cells/DataCell.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>

using platform::ui::ColorFromRef;

// Clears the output first, so a null cell or a failed load returns false with an empty list. A
// layer without picture bytes still gives an item, whose photo stays a null image.
bool LoadThermalImageItems(CDataCell* cell, const ThermalImageRecord& record,
                           std::vector<ThermalImageItem>& out) {
    out.clear();
    std::vector<ThermalLayer> layers;
    if (!cell || !cell->LoadThermalImages(record, layers))
        return false;
    for (ThermalLayer& layer : layers) {
        ThermalImageItem item;
        item.name = layer.name;
        item.temperatures = std::move(layer.temperatures);
        if (!layer.picture.isEmpty())
            item.photo = QImage::fromData(layer.picture);
        out.push_back(std::move(item));
    }
    return true;
}

int CGraphThermo::OnCreate() {
    CreateImages(width(), height(), false);
    return 0;
}

void CGraphThermo::OnSize(uint32_t, int cx, int cy) {
    CreateImages(cx, cy, false);
}

// Centres the bar in the scale area at half its height and a quarter of its width, capped at 100
// pixels. An area 300 wide and 400 high gives half sizes of 37 and 100, so a bar of 74 by 200.
IGraph::RECT CGraphThermo::ComputeColorBar(const RECT& s) {
    const int cx = s.left + (s.right - s.left) / 2;
    const int cy = s.top + (s.bottom - s.top) / 2;
    const int halfWidth = std::min((s.right - s.left) / 4, 100) / 2;
    const int halfHeight = (s.bottom - s.top) / 4;
    return RECT{cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight};
}

// Centres the largest rectangle with the picture's aspect ratio in the area. A 200 by 100 picture
// in a 400 by 400 area has aspect 2 against 1, so top and bottom each move in by 100. Empty sizes
// return the area unchanged, which avoids a division by zero.
IGraph::RECT CGraphThermo::FitPicture(const RECT& area, int width, int height) {
    RECT r = area;
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0)
        return r;
    const double aspect = double(width) / double(height);
    if (aspect > double(w) / double(h)) {
        const int shrink = int((h - w / aspect) / 2);
        r.top += shrink;
        r.bottom -= shrink;
    } else {
        const int shrink = int((w - h * aspect) / 2);
        r.left += shrink;
        r.right -= shrink;
    }
    return r;
}

int CGraphThermo::Draw(Dc* target, const RECT* client) {
    if (!target || !client || !m_pSource)
        return 0;
    QMutexLocker guard(&GetLock());
    Dc* base = CGraphJpeg::BeginBaseImage(*this, *client);
    if (!base)
        return 0;
    const RECT rect = *client;
    const ThermalImageRecord* record = m_pSource->GetCurrentThermalRecord();
    const std::vector<uint32_t>& pixels = m_pSource->GetThermalPixels();
    int result = 1;
    if (!record || pixels.empty()) {
        // Empty rectangles make the hit test in DrawOverlays fail for every point, so no readout
        // is computed from an earlier picture.
        m_PictureRect = m_ScaleRect = m_BarRect = RECT{};
        CGraphJpeg::DrawDash(base, rect);
    } else if (!IsAborted()) {
        m_Width = record->resx;
        m_Height = record->resy;
        const int d = ((rect.right - rect.left) / 3) * 2;
        const RECT pictureArea{rect.left, rect.top, rect.left + d, rect.bottom};
        m_ScaleRect = RECT{rect.left + d + 1, rect.top, rect.right, rect.bottom};
        m_PictureRect = FitPicture(pictureArea, m_Width, m_Height);
        // QImage uses the pixel buffer without copying it, so a size mismatch could read past its
        // end. The product is taken in 64 bits to avoid overflow. On a mismatch only the picture
        // is left out; the scale is still drawn.
        if (int64_t(m_Width) * m_Height == int64_t(pixels.size())) {
            const QImage image(reinterpret_cast<const uchar*>(pixels.data()), m_Width, m_Height, m_Width * 4,
                               QImage::Format_RGB32);
            QPainter& painter = base->Painter();
            painter.save();
            // Without smoothing, enlarged pixels keep their exact palette colours instead of
            // blending with their neighbours.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(m_PictureRect.ToQRect(), image);
            painter.restore();
        }
        result = DrawScale(base);
    }
    CGraphJpeg::CopyWholeBaseImage(*this, target);
    return result;
}

// Expects m_ScaleRect to be set and the lock to be held, as in Draw. Returns 0 before drawing
// anything if the palette can't be set.
int CGraphThermo::DrawScale(Dc* dc) {
    m_BarRect = ComputeColorBar(m_ScaleRect);
    const RECT bar = m_BarRect;
    CColorTransform colors;
    if (!colors.SetPalette(g_UserGlobalSettings.GradZClrs, bar.top, bar.bottom))
        return 0;
    const QPen oldPen = dc->SelectPen(QPen(g_FixedGdiSet.clrBlack, 1));
    const QBrush oldBrush = dc->SelectBrush(Qt::NoBrush);
    dc->Rectangle(bar);
    // One line per pixel row, kept inside the frame drawn above.
    for (int y = bar.top + 1; y < bar.bottom - 1; ++y) {
        dc->SelectPen(QPen(ColorFromRef(colors.ColorAt(y)), 1));
        dc->MoveTo(bar.left + 1, y);
        dc->LineTo(bar.right - 1, y);
    }
    dc->SelectPen(oldPen);
    dc->SelectBrush(oldBrush);

    QSize m;
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    MeasureTextExtent(dc, &font, QStringLiteral("M"), m);
    const float low = m_pSource->GetMinTemperature();
    const float high = m_pSource->GetMaxTemperature();
    // The high temperature is paired with the top of the bar because y grows downwards.
    const CLinearTransform transform(high, low, bar.top, bar.bottom);
    CAxisNotes notes;
    AxisNoteList list;
    notes.SetRange(low, high, 0, m, &transform);
    notes.Calculate(list, true);
    const QPen axisPen = g_GraphStyleSet.penAxis.Get();
    DrawYAxisWithLabels(dc, bar, list, &g_GraphStyleSet.fntAxis, &axisPen, m_ScaleRect.top,
                        m_ScaleRect.bottom, true);
    return 1;
}

int CGraphThermo::DrawOverlays(Dc* target) {
    if (!target)
        return 0;
    QMutexLocker guard(&GetLock());
    // Restoring the whole base image erases the cross lines of the previous mouse position.
    target->BitBlt(0, 0, GetBaseImage().GetWidth(), GetBaseImage().GetHeight(), GetBaseImage().GetBitmap(), 0,
                   0);
    if (!m_pSource)
        return 1;
    const POINT p = GetLastMousePoint();
    const RECT r = m_PictureRect;
    // Right and bottom are exclusive, which keeps column and row below the resolution and, past
    // this test, both divisors above zero.
    if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) {
        m_pSource->SetThermalReadout(QStringLiteral("--"));
        return 1;
    }
    const QPen oldPen = target->SelectPen(g_GraphStyleSet.penCursor.Get());
    target->MoveTo(p.x, r.top);
    target->LineTo(p.x, r.bottom);
    target->MoveTo(r.left, p.y);
    target->LineTo(r.right, p.y);
    target->SelectPen(oldPen);
    if (!m_pSource->GetCurrentThermalRecord())
        return 1;
    // Scales from screen to grid: with 320 columns shown 640 pixels wide, a point 100 pixels from
    // the left edge falls in column 50.
    const int column = int(double(m_Width) * (p.x - r.left) / (r.right - r.left));
    const int row = int(double(m_Height) * (p.y - r.top) / (r.bottom - r.top));
    const int64_t index = int64_t(row) * m_Width + column;
    const std::vector<float>& temperatures = m_pSource->GetDisplayTemperatures();
    if (index >= 0 && index < int64_t(temperatures.size()))
        m_pSource->SetThermalReadout(
            FormatValueText(temperatures[size_t(index)], g_UserGlobalSettings.ValPrec));
    return 1;
}

int CGraphThermo::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

void CGraphThermo::OnMouseMove(uint32_t flags, POINT point) {
    IGraphWnd* owner = GetOwner();
    // Moves are dropped while more than one level is pending, so fast mouse input doesn't pile up
    // further update requests.
    if (!owner || owner->pendingLevel.load() > 1)
        return;
    owner->OnPainterMouseMove(flags, point);
    owner->TryRequestUpdate(5);
}
