/*
 * Draws several records as a colour map into the base image and lays a cross-hair, a drag
 * rectangle and a readout over it. Draw fits the layout, corrects ranges a logarithmic axis can't
 * take, builds both transforms and then paints the axes before the records, whose clipped area
 * lies inside the axes' picture. DrawSpectrogram leaves the linear maxima in the raster, and
 * DrawCaptions reads them from there, so the readout always belongs to the last drawing. The mouse
 * handlers use the same transforms to change the owner's scales under the painter's lock and ask
 * the owner for a redraw once the lock is released.
 */
#include "graphs/painters/GraphSpectrgrph.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesGradients.h"
#include "controls/DrawPrimitivesRun.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/base/GraphWnd.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <cmath>

using platform::ui::TA_BOTTOM;
using platform::ui::TA_CENTER;
using platform::ui::TA_RIGHT;

namespace {

// The right and bottom edges count as outside: with left 10 and right 20, x = 19 is in and x = 20
// is out. The raster is one column and one row larger than that, so a point accepted here has its
// cell.
bool Inside(const platform::ui::RECT& r, platform::ui::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

QSize MeasureM(platform::ui::Dc* dc) {
    QSize size;
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    MeasureTextExtent(dc, &font, QStringLiteral("M"), size);
    return size;
}

// The date and time of a depth value as the spectrogram writes it.
QString DepthTimeText(double value) {
    // The format is chosen for label kind 4 with no caption used, so the colour bar's end texts
    // and the readout write a time alike.
    TimeAxisLabelFormat format;
    QString caption;
    format.Choose(-1, 0, &caption, 4);
    QString text;
    format.Format(value, &text);
    return text;
}

// The running maxima of the lines falling into each pixel column of one band of rows.
struct ColumnMaxima {
    // Both vectors have one entry per pixel column of the plot, and entry 0 is the plot's left
    // edge.
    explicit ColumnMaxima(int n)
        : linear(size_t(n), FloatRaster::kUnset), decibel(size_t(n), FloatRaster::kUnset) {}
    // Must run after each painted band, otherwise the loudest lines of one record would leak into
    // the rows of the next.
    void Reset() {
        std::fill(linear.begin(), linear.end(), FloatRaster::kUnset);
        std::fill(decibel.begin(), decibel.end(), FloatRaster::kUnset);
    }
    // The linear maxima serve twice: they give the decibels for the colours and go unchanged into
    // the raster for the readout.
    std::vector<float> linear;
    std::vector<float> decibel;
};

} // namespace

CGraphSpectrgrph::CGraphSpectrgrph(IGraphWnd* owner, int painterCode) : IGraphSpec(owner, painterCode) {}

CGraphSpectrgrph::~CGraphSpectrgrph() = default;

void CGraphSpectrgrph::SetScales(CScale* x, CScale* y, CScale* colour) {
    m_pXScale = x;
    m_pYScale = y;
    m_pColorScale = colour;
}

void CGraphSpectrgrph::SetLineProviders(const std::vector<IProviderSpecLine*>& lines) {
    // A caller may hand back the list it got from GetLineProviders, which is this very vector;
    // there is nothing to copy then.
    if (&lines != &m_Lines)
        m_Lines = lines;
}

void CGraphSpectrgrph::ClearCursor(int) {
    m_pCursor = nullptr;
}

IProviderSpecLine* CGraphSpectrgrph::GetActiveProvider() const {
    // Null entries are passed over in the search, but the fallback takes the front entry as it is,
    // so the result can be null even when the list has entries. Callers test it.
    for (IProviderSpecLine* line : m_Lines)
        if (line && line->IsActiveRecord())
            return line;
    return m_Lines.empty() ? nullptr : m_Lines.front();
}

float CGraphSpectrgrph::ToDecibel(double value, double reference, double range) {
    // With reference 10 and range 60, a value of 12 gives 0, a value of 1 gives -20 and a value of
    // 0 gives -60. Between the two limits the result is not cut off: a ratio of 1e-6 gives -120
    // even for a range of 60.
    const double u = value / reference;
    if (u > 1)
        return 0.f;
    // Written as a negated comparison so that NaN, for example from 0 / 0, also ends at -range
    // instead of reaching the logarithm.
    if (!(u > 0))
        return float(-range);
    return float(20.0 * std::log10(u));
}

int CGraphSpectrgrph::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->Width() <= 0 || client->Height() <= 0)
        return 0;
    // Without lines the text goes straight to the target and counts as a finished drawing. With
    // lines the picture goes to the base image, and DrawOverlays copies it from there.
    if (m_Lines.empty()) {
        DrawTextInFilledRect(target, g_strCommon.NoData, *client, TA_BOTTOM | TA_CENTER,
                             &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                             g_GraphStyleSet.clrBackground);
        return 1;
    }
    Dc* base = GetBaseImage().GetDC();
    if (!base)
        return 0;
    {
        // The lock covers the layout because the overlay pass and the mouse handlers read the same
        // area. The axis font is selected before the call, since Layout works with this painter,
        // and the former font is put back afterwards.
        QMutexLocker guard(&GetLock());
        const QFont kept = base->SelectFont(g_GraphStyleSet.fntAxis.GetQFont());
        GetArea().Layout(client->ToQRect(), base->Painter(),
                         g_UserGlobalSettings.AxeYIniStr + QStringLiteral("24.12.1876 MMMMMM"), false, 1,
                         QString());
        base->SelectFont(kept);
    }
    IProviderSpecLine* active = GetActiveProvider();
    // The layout is already renewed at this point, but the transforms still belong to the last
    // complete pass. An empty or reversed range stops here, before it could become a transform.
    if (!m_pXScale || !m_pYScale || m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0 || IsAborted() ||
        !active)
        return 0;
    double step = 1.0;
    if (!active->GetXSpacing(step))
        step = 1.0;
    double yLower = 1.0;
    CScale yRange;
    if (active->GetYRange(yRange))
        yLower = yRange.from;
    // Only amplitude and phase records take the x axis type from the view, and only amplitude
    // records take the y axis type. For other records the types set earlier stay in force.
    const bool amplitude = dynamic_cast<CProviderAmplitude*>(active) != nullptr;
    if (amplitude || dynamic_cast<CProviderPhase*>(active))
        m_AxisXType = GetAxisXType(m_pView);
    if (amplitude)
        m_AxisYType = GetAxisYType(m_pView);
    double spacing = 0;
    if (m_AxisXType == 2 && m_pXScale->from <= 0 && active->GetXSpacing(spacing))
        m_pXScale->from = spacing;
    if (m_AxisYType == 2 && m_pYScale->from <= 0)
        m_pYScale->from = active->GetYRange(yRange) && yRange.from < 1e-6 ? yRange.from : 1e-6;
    {
        // Both transforms are replaced under the lock because the mouse handlers and DrawOverlays
        // use them through raw pointers. The y transform gets the bottom pixel first, as pixel
        // rows grow downwards while values grow upwards.
        QMutexLocker guard(&GetLock());
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        if (!CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.bottom, plot.top, m_pYTransform,
                                 m_AxisYType, yLower) ||
            !CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left, plot.right, m_pXTransform,
                                 m_AxisXType, step))
            return 0;
    }
    const int axes = DrawAxes(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    int drawn = 0;
    if (!IsAborted())
        drawn = DrawSpectrogram(base, client, &GetArea());
    // An aborted pass reports 0 even when both steps came through, so the caller can tell a
    // complete picture from one that was interrupted.
    return axes == 1 && drawn == 1 && !IsAborted() ? 1 : 0;
}

int CGraphSpectrgrph::DrawAxes(Dc* dc, const RECT* client, CAreaGraph* area, const ITransform* x,
                               const ITransform* y) {
    if (!dc || !client || !area || !x || !y || !m_pView || !m_pXScale || !m_pYScale)
        return 0;
    // This fill wipes the whole client rectangle of the base image, so the axes have to be drawn
    // before the records.
    FillRectWithColor(dc, *client, g_GraphStyleSet.clrBackground);
    const QSize m = MeasureM(dc);
    const RECT plot = RECT::FromQRect(area->GetGraphRect());
    const QRect& all = area->GetRect();
    const QRect& xBand = area->GetAxisXRect();
    const QRect& yBand = area->GetAxisYRect();
    const QPen axisPen = g_GraphStyleSet.penAxis.Get();

    CAxisNotes xNotes;
    AxisNoteList xList;
    xNotes.SetRange(m_pXScale->from, m_pXScale->to, 0, m, x);
    if (m_AxisXType == 2)
        xNotes.CalculateLogHorizontal(xList);
    else
        xNotes.CalculateHorizontal(xList, true);
    DrawXAxisWithLabels(dc, plot, xList, &g_GraphStyleSet.fntAxis, &axisPen, all.left(),
                        all.x() + all.width(), xBand.height() > 3);

    // The depth kind decides the y notes: kind 1 holds times and needs the time notes, while other
    // kinds get plain numbers.
    const int depthKind = GetWaterfallAxeZ(m_pView);
    CAxisNotes yNotes;
    AxisNoteList yList;
    yNotes.SetRange(m_pYScale->from, m_pYScale->to, 0, m, y);
    const int textHeight = m.height();
    if (depthKind == 1) {
        int format = 0;
        yNotes.CalculateTimeVertical(yList, &format);
        // The from and to texts of a shortened bar take the room at both ends.
        const int top = plot.top + int(1.1 * textHeight);
        // Notes too near an end lose their text but stay in the list and keep their place on the
        // axis. With a text height of 12 the margin is 13 pixels, so in a plot from 100 to 400
        // only notes from 113 to 387 keep their text.
        const int bottom = plot.bottom - int(1.1 * textHeight);
        for (AxisNote& note : yList.notes)
            if (note.position < top || note.position > bottom)
                note.text.clear();
    } else {
        yNotes.Calculate(yList, true);
    }
    DrawYAxisWithLabels(dc, plot, yList, &g_GraphStyleSet.fntAxis, &axisPen, all.top(),
                        all.y() + all.height(), yBand.width() > 4);

    // A y band of 4 pixels or less has no room for labels, and the colour bar inside it is left
    // out as well. That still is a complete drawing.
    if (yBand.width() <= 4)
        return 1;
    const int w = yBand.width();
    // The bar ends at the middle of the band and takes 0.35 of its left half. In a band 100 pixels
    // wide it runs from 33 to 50, which leaves the right half to the y axis labels.
    const int half = int(w * 0.5);
    RECT bar{yBand.left() + half - int(0.35 * half), yBand.top(), yBand.left() + half,
             yBand.y() + yBand.height()};
    bool shrunk = false;
    // In a tall band the bar gives up a quarter at both ends: a band of 400 rows keeps a bar of
    // 200. The freed ends hold the from and to times drawn further down.
    if (yBand.height() > 2 * g_UserGlobalSettings.GetMinGraphHeight()) {
        const int quarter = int(yBand.height() / 4.0);
        bar.top += quarter;
        bar.bottom -= quarter;
        shrunk = true;
    }
    FillColorScaleRows(dc, bar, g_UserGlobalSettings.GradZClrs, &axisPen);
    const int range = GetAxisYDecibelRange(m_pView);
    // The bar has its own transform with 0 dB at its top and -range at its bottom, independent of
    // the records' y axis. It must be built after the bar was shortened, or its labels would not
    // match the colours.
    const CLinearTransform barTransform(0, -range, bar.top, bar.bottom);
    CAxisNotes barNotes;
    AxisNoteList barList;
    barNotes.SetRange(-range, 0, 0, m, &barTransform);
    barNotes.Calculate(barList, true);
    DrawYAxisWithLabels(dc, bar, barList, &g_GraphStyleSet.fntAxis, &axisPen, bar.top, bar.bottom, true);
    DrawTextTransparent(dc, QStringLiteral("[dB]"), {(bar.left + bar.right) / 2, bar.bottom + m.width() / 2},
                        TA_CENTER, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis);
    // The end times need the room a shortened bar leaves, so a full-height bar goes without them.
    // The later time stands at the top and the earlier one at the bottom, as on the y axis.
    if (depthKind == 1 && shrunk) {
        const int right = yBand.x() + yBand.width();
        const int bandBottom = yBand.y() + yBand.height();
        const int tick = textHeight / 2;
        DrawLineWithColor(dc, {right, yBand.top()}, {right - tick, yBand.top()}, g_GraphStyleSet.clrAxis);
        DrawLineWithColor(dc, {right, bandBottom}, {right - tick, bandBottom}, g_GraphStyleSet.clrAxis);
        const int textX = right - int(0.75 * textHeight);
        DrawTextOpaque(dc, DepthTimeText(m_pYScale->to), {textX, yBand.top() - int(0.5 * textHeight)},
                       TA_RIGHT, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                       g_GraphStyleSet.clrBackground);
        DrawTextOpaque(dc, DepthTimeText(m_pYScale->from), {textX, bandBottom + int(0.5 * textHeight)},
                       TA_BOTTOM | TA_RIGHT, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                       g_GraphStyleSet.clrBackground);
    }
    return 1;
}

int CGraphSpectrgrph::DrawSpectrogram(Dc* dc, const RECT* client, CAreaGraph* area) {
    const ITransform* tx = m_pXTransform.get();
    const ITransform* ty = m_pYTransform.get();
    if (!dc || !client || !area || !m_pView || !m_pXScale || !m_pYScale || !m_pColorScale || !tx || !ty)
        return 0;
    const RECT plot = RECT::FromQRect(area->GetGraphRect());
    // The left column and the bottom row stay out of the painted area, so the records' colours
    // don't cover what DrawAxes put there.
    const RECT target{plot.left + 1, plot.top, plot.right, plot.bottom - 1};
    platform::ui::ClipRegionGuard clip(*dc, target);
    const double range = GetAxisYDecibelRange(m_pView);
    const std::vector<COLORREF>& palette = g_UserGlobalSettings.GradZClrs;
    // The same range is used here and for the bar's labels in DrawAxes. If the two differed, a
    // colour in the plot would be read at the wrong decibel value.
    CColorTransform colours;
    if (!colours.SetPalette(palette, 0, -range))
        return 0;
    // The last palette colour is the ground, so rows that no record's band covers keep it.
    FillRectWithColor(dc, target, palette.back());

    const double reference = m_pColorScale->to;
    // The count includes both edges, so a plot from 50 to 250 has 201 columns. The raster is
    // resized to the same width, and column c of the maxima is column c of the raster.
    const int n = plot.right - plot.left + 1;
    ColumnMaxima maxima(n);
    m_Raster.Resize(n, plot.bottom - plot.top + 1);
    // The maxima stay linear until a band is painted: the decibels rise with the value, so the
    // decibels of the maximum are the maximum of the decibels. A reference not above 0 turns
    // that order round, and each value is converted then.
    const bool convertEach = !(reference > 0);
    std::vector<float> values;
    // Paints the rows of one band from the maxima and stores them into the raster.
    const auto paint = [&](int a, int b) {
        const int first = std::min(a, b);
        const int last = std::max(a, b);
        if (!convertEach)
            for (int k = 0; k < n; ++k)
                maxima.decibel[size_t(k)] = maxima.linear[size_t(k)] == FloatRaster::kUnset
                                                ? FloatRaster::kUnset
                                                : ToDecibel(maxima.linear[size_t(k)], reference, range);
        DrawSpectrogramRows(dc, target, first, last, maxima.decibel.data(), n, plot.left, &colours);
        // Rows above the plot are not kept; those inside it are.
        if (last >= plot.top)
            m_Raster.Store(maxima.linear.data(), n, std::max(first, plot.top) - plot.top, last - plot.top);
        maxima.Reset();
    };
    // The list is walked from its last entry to its first. A band reaches from a record's row to
    // the row of the entry before it, and the two share that row, so the later painted one decides
    // it.
    for (int index = int(m_Lines.size()) - 1; index >= 0; --index) {
        if (IsAborted())
            return 0;
        IProviderSpecLine* line = m_Lines[size_t(index)];
        double step = 0;
        double start = 0;
        double z = 0;
        // A record that can't give its values, spacing, start or depth adds nothing, and maxima
        // already gathered wait for the next band.
        if (!line || !line->GetValues(values) || !line->GetXSpacing(step) || !line->GetXStart(start) ||
            !line->GetZValue(z))
            continue;
        const int count = int(values.size());
        // Line i covers the columns from its own position up to the one before line i + 1. The
        // right edge becomes the next left edge, so rounding leaves no gaps and each edge is
        // transformed once.
        int x1 = RoundToInt(tx->Transform(start)) - plot.left;
        for (int i = 0; i < count; ++i) {
            const int x2 = RoundToInt(tx->Transform((i + 1) * step + start)) - plot.left;
            if (x1 >= 0 && x1 < n) {
                const float v = values[size_t(i)];
                const float db = convertEach ? ToDecibel(v, reference, range) : 0.f;
                // Lines closer than a pixel fall into one column, where the larger value wins.
                // Wider ones fill several: x1 = 10 and x2 = 13 give the columns 10, 11 and 12. The
                // end is held at n - 1 so a wide last line stays within the vectors.
                const int end = x2 == x1 ? x1 : std::min(x2 - 1, n - 1);
                for (int c = x1; c <= end; ++c) {
                    if (v > maxima.linear[size_t(c)])
                        maxima.linear[size_t(c)] = v;
                    if (convertEach && db > maxima.decibel[size_t(c)])
                        maxima.decibel[size_t(c)] = db;
                }
            }
            x1 = x2;
        }
        const int y = RoundToInt(ty->Transform(z));
        IProviderSpecLine* next = index > 0 ? m_Lines[size_t(index - 1)] : nullptr;
        // With no following record there is no second row to reach, so the record gets a single
        // row.
        if (!next) {
            paint(y, y);
            continue;
        }
        double nextZ = 0;
        if (!next->GetZValue(nextZ))
            continue;
        const int y2 = RoundToInt(ty->Transform(nextZ));
        // When two records fall on the same row nothing is painted and the maxima are not reset.
        // They go on into the next record, so a row shared by several records shows the largest
        // value among them.
        if (y != y2)
            paint(y, y2);
    }
    return 1;
}

int CGraphSpectrgrph::DrawOverlays(Dc* target) {
    if (!target)
        return 0;
    QMutexLocker guard(&GetLock());
    // Before the first transforms exist there is no picture to copy, which counts as done and not
    // as a failure.
    if (!m_pXTransform || !m_pYTransform)
        return 1;
    const QRect area = GetArea().GetRect();
    // Copying the base image back first removes the cross-hair, rectangle and texts of the
    // previous pass, so a mouse move needs no new drawing of the records.
    target->BitBlt(area.x(), area.y(), area.width(), area.height(), GetBaseImage().GetBitmap(), area.x(),
                   area.y());
    const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
    {
        platform::ui::ClipRegionGuard clip(*target, plot);
        if (IsDragRectangleSet(&m_DragRect))
            DrawDragRectangle(&m_DragRect, target, nullptr, nullptr, &GetArea(), nullptr);
        const POINT mouse = GetLastMousePoint();
        // The cross-hair is left out while the left button is held, when the drag rectangle takes
        // its place. Its block ends the clip, as the captions afterwards lie outside the plot.
        if (IsLeftButtonUp() && Inside(plot, mouse)) {
            const QPen pen = g_GraphStyleSet.penCursor.Get();
            DrawVerticalLine(target, plot, mouse.x, &pen);
            DrawHorizontalLine(target, plot, mouse.y, &pen);
        }
    }
    DrawCaptions(target, &GetArea());
    return 1;
}

int CGraphSpectrgrph::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

int CGraphSpectrgrph::DrawCaptions(Dc* dc, CAreaGraph* area) {
    IProviderSpecLine* active = GetActiveProvider();
    if (!area || !active)
        return 0;
    const QString xCaption = active->GetXUnitText();
    const QString yCaption = active->GetYAxisText();
    QString info1;
    const POINT mouse = GetLastMousePoint();
    // Negative mouse coordinates mean there is no point to read. info1 then stays empty and only
    // the axis captions are drawn.
    if (mouse.x >= 0 && mouse.y >= 0)
        FormatReadout(RECT::FromQRect(area->GetGraphRect()), mouse, m_pXScale, m_pYScale, m_pXTransform.get(),
                      m_pYTransform.get(), GetWaterfallAxeZ(m_pView), xCaption, yCaption, &info1, &m_Raster,
                      active->GetValueUnitText());
    // Raised onto the row above the plot: inside it the caption would hide the top rows' colours.
    return DrawAxisTexts(dc, area, xCaption, yCaption, info1, QString(), QString(), 1);
}

void CGraphSpectrgrph::FormatReadout(const RECT& plot, POINT point, const CScale* x, const CScale* y,
                                     const ITransform* tx, const ITransform* ty, int depthKind,
                                     const QString& xCaption, const QString& yCaption, QString* out,
                                     const FloatRaster* raster, const QString& valueUnit) {
    // Each early return leaves the output text untouched, so the caller has to pass in an empty
    // string.
    if (!x || !y || !tx || !ty || !out || !Inside(plot, point))
        return;
    const double xv = tx->InverseTransform(point.x);
    const double yv = ty->InverseTransform(point.y);
    if (!y->Contains(yv) || !x->Contains(xv))
        return;
    QString yText;
    // The depth kind sets the form: a time, a rounded whole number, or one decimal with the unit.
    // With x = 50.04, unit Hz, kind 2 and depth 11.6 the text becomes "X: 50.0 Hz; Y: 12". An
    // unknown kind gives no readout at all.
    switch (depthKind) {
    case 1:
        yText = DepthTimeText(yv);
        break;
    case 2:
        yText = QString::asprintf("%d", RoundToInt(yv));
        break;
    case 3:
        yText = QString::asprintf("%2.1f %s", yv, yCaption.toUtf8().constData());
        break;
    default:
        return;
    }
    *out = QString::asprintf("X: %2.1f %s; Y: %s", xv, xCaption.toUtf8().constData(),
                             yText.toUtf8().constData());
    // The raster is addressed from the plot's corner, just as DrawSpectrogram stored it. It holds
    // linear values, so the amplitude appears in the records' own unit and not in decibels.
    float value = 0;
    // A cell no line reached holds the unset value: it has no amplitude to show.
    if (raster && raster->Read(point.x - plot.left, point.y - plot.top, &value) &&
        value != FloatRaster::kUnset)
        *out += QStringLiteral(", ") + g_strCommon.Ampl + QStringLiteral(" ") +
                FormatFloatValueText(value, g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") + valueUnit;
}

int CGraphSpectrgrph::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    const QPoint local = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    // The division is a whole-number one: 240 gives 0.2, -120 gives -0.1 and 60 gives 0.
    const double factor = (delta / 120) * 0.1;
    bool inside = true;
    {
        QMutexLocker guard(&GetLock());
        const ITransform* tx = m_pXTransform.get();
        const ITransform* ty = m_pYTransform.get();
        if (!tx || !ty || !m_pXScale || !m_pYScale)
            return 0;
        const double xv = tx->InverseTransform(local.x());
        const double yv = ty->InverseTransform(local.y());
        // An x range that starts at 0 or is logarithmic gets mode 1 when the wheel turns over the
        // x axis band. Over the plot both axes zoom around the value under the mouse in mode 0.
        const bool keepXFrom = m_pXScale->from == 0 || tx->GetType() == kTransformLogarithmic;
        if (GetArea().GetGraphRect().contains(local)) {
            m_pXScale->ZoomAt(factor, xv, 0);
            m_pYScale->ZoomAt(factor, yv, 0);
        } else if (GetArea().GetAxisXRect().contains(local)) {
            m_pXScale->ZoomAt(factor, xv, keepXFrom ? 1 : 0);
        } else if (GetArea().GetAxisYRect().contains(local)) {
            m_pYScale->ZoomAt(factor, yv, 0);
        } else {
            inside = false;
        }
    }
    // A delta under a notch zooms by nothing.
    if (inside && factor != 0 && m_pOwner)
        m_pOwner->TryRequestUpdate(4);
    return 1;
}

// ---- Mouse ----

void CGraphSpectrgrph::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    QMutexLocker guard(&GetLock());
    if (!m_pXTransform || !m_pYTransform)
        return;
    // The start is stored for a press anywhere, but the rectangle is opened only for a press
    // inside the plot.
    m_DragRect.start = point;
    if (Inside(RECT::FromQRect(GetArea().GetGraphRect()), point)) {
        POINT end = point;
        UpdateDragRectangle(&m_DragRect, &end, &GetArea());
    }
}

void CGraphSpectrgrph::OnLButtonUp(uint32_t flags, POINT point) {
    // A release without a recorded press, such as one whose press went to another window, must not
    // zoom.
    if (m_ButtonDownTime < 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    WasShortClick();
    // Called before the lock is taken, because finishing an update may mean waiting for the
    // worker, which needs the same lock.
    if (m_pOwner)
        m_pOwner->FinishPendingUpdate();
    int level = 1;
    {
        QMutexLocker guard(&GetLock());
        if (IsDragRectangleSet(&m_DragRect)) {
            int autoFit = 0;
            const int zoomed = ApplyDragZoom(&m_DragRect, m_pXTransform.get(), m_pYTransform.get(),
                                             &GetArea(), m_pXScale, m_pYScale, &autoFit, 0, 0);
            // Auto fit comes before zoom: it asks for level 3, changed ranges ask for 4, and a
            // rectangle that changed nothing asks for 5 to redraw the overlays. Level 1 means
            // there is nothing to ask for.
            level = autoFit ? 3 : (zoomed ? 4 : 5);
        }
    }
    // Requests after the lock: one may wait for the worker, which may wait for the lock.
    if (level != 1 && m_pOwner)
        m_pOwner->TryRequestUpdate(level);
    setFocus();
}

void CGraphSpectrgrph::OnMouseMove(uint32_t flags, POINT point) {
    // While a larger update is pending the move is dropped, since the transforms are about to be
    // replaced.
    if (!m_pOwner || m_pOwner->pendingLevel.load() > 1)
        return;
    m_pOwner->OnPainterMouseMove(flags, point);
    if (IsLeftShiftKeyDown() && (flags & MK_MBUTTON))
        return;
    // Each move asks at least for the overlays, because the cross-hair and the readout follow the
    // mouse. Panning changes the ranges and needs level 4.
    int level = 5;
    {
        QMutexLocker guard(&GetLock());
        if ((flags & MK_LBUTTON) && IsDragRectangleSet(&m_DragRect)) {
            POINT end = point;
            UpdateDragRectangle(&m_DragRect, &end, &GetArea());
        } else if (flags & MK_MBUTTON) {
            PanRangesByDrag(&m_PanState, point, m_pXTransform.get(), m_pYTransform.get(), m_pXScale,
                            m_pYScale);
            level = 4;
        }
    }
    m_pOwner->TryRequestUpdate(level);
}


