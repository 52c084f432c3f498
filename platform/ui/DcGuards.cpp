/*
 * Captures drawing state in constructors and puts it back in destructors. The painter's part goes
 * through QPainter's save and restore stack, or is the font alone, while the values that Dc holds
 * itself are copied into a DcMembers, as the painter's stack does not carry them. Scopes on one
 * context must end in the reverse order of their making, as nested locals do.
 */
#include "platform/ui/DcGuards.h"

namespace platform::ui {

DcMembers::DcMembers(const Dc& dc)
    : m_bkMode(dc.GetBkMode()), m_bkColor(dc.GetBkColor()), m_textColor(dc.GetTextColor()),
      m_textAlign(dc.GetTextAlign()), m_polyFillMode(dc.GetPolyFillMode()) {}

void DcMembers::PutBack(Dc& dc) const {
    dc.SetBkMode(m_bkMode);
    dc.SetBkColor(m_bkColor);
    dc.SetTextColor(m_textColor);
    dc.SetTextAlign(m_textAlign);
    dc.SetPolyFillMode(m_polyFillMode);
}

DcStateGuard::DcStateGuard(Dc& dc) : m_dc(dc), m_members(dc) {
    dc.Painter().save();
}

DcStateGuard::~DcStateGuard() {
    // Pops the newest saved state, so each save made inside the scope must have had its restore by
    // now.
    m_dc.Painter().restore();
    m_members.PutBack(m_dc);
}

DcFontGuard::DcFontGuard(Dc& dc) : m_dc(dc), m_font(dc.Painter().font()), m_members(dc) {}

DcFontGuard::~DcFontGuard() {
    m_dc.Painter().setFont(m_font);
    m_members.PutBack(m_dc);
}

GdiPlusScope::GdiPlusScope(Dc& dc) : m_painter(dc.Painter()) {
    m_painter.save();
    // Comes after the save, so the earlier hint returns with the restore.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

GdiPlusScope::~GdiPlusScope() {
    m_painter.restore();
}

void GdiPlusScope::SetSmoothingMode(SmoothingMode mode) {
    m_painter.setRenderHint(QPainter::Antialiasing,
                            mode == SmoothingModeHighQuality || mode == SmoothingModeAntiAlias);
}

void GdiPlusScope::FillRectangle(uint32_t argb, int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    m_painter.fillRect(QRect(x, y, width, height), ColorFromArgb(argb));
}

void GdiPlusScope::DrawRectangle(uint32_t argb, float penWidth, int x, int y, int width, int height) {
    // Zero passes here, unlike in FillRectangle: the outline runs from x to x + width, so a width
    // of 0 puts both sides on one column.
    if (width < 0 || height < 0)
        return;
    m_painter.setPen(QPen(ColorFromArgb(argb), penWidth));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRect(x, y, width, height));
}

void GdiPlusScope::FillPolygon(uint32_t argb, const POINT* points, int count, FillMode mode) {
    if (!points || count < 3)
        return;
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(ColorFromArgb(argb));
    m_painter.drawPolygon(ToQPolygon(points, count),
                          mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

void GdiPlusScope::DrawPolygon(uint32_t argb, float penWidth, const POINT* points, int count) {
    // Two points are enough for an outline, which is then a single line; a fill needs three to
    // enclose an area.
    if (!points || count < 2)
        return;
    m_painter.setPen(QPen(ColorFromArgb(argb), penWidth));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPolygon(ToQPolygon(points, count));
}

} // namespace platform::ui
