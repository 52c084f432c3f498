/*
 * Paints several spectra staggered in depth, record 0 in front, in three stages. Draw lays the
 * records out, paints axes and all records into the base image and copies it to its target;
 * DrawOverlays starts from that base image and adds the active record, its bands and the cursor;
 * DrawFinalPass adds movables, captions and lit depth labels. The later stages and the mouse
 * handlers reuse the layout, depth transforms and labels that Draw built, so most of them stop
 * when LayoutMatches fails. Mouse and wheel handlers only change scales, drag state or hover state
 * and then ask the owner for a redraw by level. m_Lock guards the images and the layout between
 * the worker that draws and the GUI thread.
 */
#include "graphs/painters/GraphSpecWaterfall.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesGradients.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/ZAxeInfo.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/common/WaterfallLayerRecord.h"
#include "graphs/common/ZAxisText.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/painters/MovableWfAnglOvrlp.h"
#include "model/cells/BandQueries.h"
#include "model/cells/CellXml.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::PolygonClipGuard;
using platform::ui::RECT;

namespace {

// The highest baseline a logarithmic y axis gets: GetLineBaseline goes below it only for a line
// with a smaller positive value.
constexpr double kLogFloor = 1e-6;
// Only this setting selects the gradient fill and its colour bar; every other value draws plain
// filled areas.
constexpr int kGradientDrawType = 3;
// Stands in for a setting of zero or less.
constexpr int kDefaultDrawType = 2;
// Offsets from the left edge of the y axis area: with that edge at 10 the colour bar runs from 15
// to 35.
constexpr int kGradBarLeft = 5;
constexpr int kGradBarRight = 25;

// The smallest positive value of the line, the floor of a logarithmic y axis; false when it
// has none.
bool LineLowerBound(IProviderSpecLine* line, double* bound) {
    std::vector<float> values;
    if (!line || !line->GetValues(values))
        return false;
    bool found = false;
    // The found flag makes the first positive value win whatever the caller had in bound. For 0,
    // -2, 0.5, 0.25 the bound becomes 0.5 and then 0.25. Without a positive value it is left
    // untouched, so the caller's preset stays.
    for (float v : values)
        if (v > 0 && (!found || v < *bound)) {
            *bound = v;
            found = true;
        }
    return found;
}

QRect ToQRect(const RECT& r) {
    return r.ToQRect();
}

bool IsEmptyRect(const RECT& r) {
    // Looks at the width alone. Draw gives a record the rectangle 0, 0, 0, 0 when it has no place
    // in depth, and that counts as empty here.
    return r.right - r.left < 1;
}

int DrawType() {
    const int type = g_UserGlobalSettings.WaterfallDrawType;
    return type > 0 ? type : kDefaultDrawType;
}

} // namespace

CGraphSpecWaterfall::CGraphSpecWaterfall(IGraphWnd* owner, int painterCode)
    : IGraphSpec(owner, painterCode) {}

CGraphSpecWaterfall::~CGraphSpecWaterfall() {
    // Labels and layout are released by explicit calls, the same pair that Draw makes before it
    // lays the records out anew.
    ReleaseZAxisInfos();
    ClearGraphAreas(&m_RecordLayout);
}

// A null depth scale is accepted, but Draw then makes no depth transforms, and the axes, the
// overlays and the final pass all return 0 without them.
void CGraphSpecWaterfall::SetScales(CScale* x, CScale* y, CScale* depth) {
    SetPainterScales(x, y);
    m_pDepthScale = depth;
}

int CGraphSpecWaterfall::RedrawOverlays() {
    // The overlays are composed in the extra image, which the final pass later copies, so this has
    // to run before RedrawFinalPass for a change to show.
    return DrawOverlays(GetExtraImage().GetDC());
}

int CGraphSpecWaterfall::RedrawFinalPass() {
    // With the display image as the target the final pass first copies the extra image in, which
    // removes what an earlier pass had drawn.
    return DrawFinalPass(GetDisplayImage().GetDC());
}

POINT CGraphSpecWaterfall::GetDepthOrigin(POINT* out) {
    const RECT plot = RECT::FromQRect(m_Area.GetGraphRect());
    // Worked out afresh from the current area, view and number of lines instead of taken from
    // m_DepthCorner, which holds the value of the last Draw.
    const POINT corner = ComputeDepthCorner(plot, m_pView, int(m_LineProviders.size()), m_pDepthScale);
    if (out)
        *out = corner;
    return corner;
}

// The first active line wins. The index is its place in m_LineProviders and so also its number for
// GetEntry; without an active line it is -1 and the result null.
IProviderSpecLine* CGraphSpecWaterfall::FindActiveProvider(int* index) const {
    for (size_t i = 0; i < m_LineProviders.size(); ++i)
        if (m_LineProviders[i] && m_LineProviders[i]->IsActiveRecord()) {
            if (index)
                *index = int(i);
            return m_LineProviders[i];
        }
    if (index)
        *index = -1;
    return nullptr;
}

// The y value from which a record's area is filled. On a logarithmic axis a line whose smallest
// positive value is 1e-8 gets 1e-8, while one with 0.5 gets 1e-6. Kind 3 takes the given floor, or
// 0 while that is still DBL_MAX. All other kinds start at 0.
double CGraphSpecWaterfall::GetLineBaseline(IProviderSpecLine* line, int yKind, double decibelFloor) {
    if (yKind == kTransformLogarithmic) {
        double bound = 0;
        return LineLowerBound(line, &bound) && bound < kLogFloor ? bound : kLogFloor;
    }
    if (yKind == 3)
        return decibelFloor < DBL_MAX ? decibelFloor : 0.0;
    return 0.0;
}

bool CGraphSpecWaterfall::IsSpectrumOwner() const {
    return m_pOwner && m_pOwner->GetGraphWndKind() == IGraphWnd::kGraphWndSpectrum;
}

void CGraphSpecWaterfall::RequestLevel(int level) {
    // Level 1 means nothing to redraw: the mouse handlers start from it and pass it on unchanged
    // when nothing happened.
    if (level != 1 && m_pOwner)
        m_pOwner->TryRequestUpdate(level);
}

bool CGraphSpecWaterfall::GetEntry(int index, RECT* rect, const ITransform** x, const ITransform** y) const {
    return GetLayoutEntry(m_RecordLayout, index, rect, x, y);
}

bool CGraphSpecWaterfall::GetRecordFlags(int index, std::vector<uint8_t>& flags) const {
    flags.clear();
    // Flags belong to lines by index, so they are used only when both lists have the same length.
    // Otherwise the list stays empty and the record is drawn without flags.
    if (m_FlagProviders.size() != m_LineProviders.size() || index < 0 || index >= int(m_FlagProviders.size()))
        return false;
    IProviderFlag* provider = m_FlagProviders[size_t(index)];
    return provider && provider->GetFlags(flags);
}

// Finds the sample indexes that cover the x scale. Neither the line nor the x scale is checked for
// null here, so callers must have done so.
void CGraphSpecWaterfall::VisibleRange(IProviderSpecLine* line, int count, bool clamp, int* from, int* to,
                                       double* step, double* start) const {
    double s = 1.0;
    double x0 = 0.0;
    // A missing, zero or negative spacing becomes 1, since the spacing is the divisor below and a
    // negative one would turn the range round.
    if (!line->GetXSpacing(s) || s <= 0)
        s = 1.0;
    if (!line->GetXStart(x0))
        x0 = 0.0;
    // Rounding outwards keeps one sample on or beyond each edge, so the curve reaches the border.
    // With start 0, spacing 0.5 and a scale from 10.5 to 20.2 this gives 21 to 41.
    int f = int(std::floor((m_pXScale->GetFrom() - x0) / s));
    int t = int(std::ceil((m_pXScale->GetMax() - x0) / s));
    // Keeps the range inside the data: 21 to 41 becomes 21 to 29 for 30 samples, and 14 to 14 for
    // 15 samples, where the start lies beyond the end. Without clamp the indexes may be negative
    // or past the last sample.
    if (clamp) {
        t = std::min(count - 1, t);
        f = std::max(f, 0);
        if (count < f)
            f = std::max(count - 1, 0);
    }
    *from = f;
    *to = t;
    *step = s;
    *start = x0;
}

int CGraphSpecWaterfall::CollectLineMovables(IProviderSpecLine* line, std::vector<IMovable*>& movables) {
    // Without an owner the list is left as it came.
    return m_pOwner ? m_pOwner->GetMovablesForPainter(line, movables) : 0;
}

// ---- Draw ----

int CGraphSpecWaterfall::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->right <= client->left || client->bottom <= client->top)
        return 0;
    // Missing lines or scales are no failure: the notice goes straight to the display image, not
    // to the target, and the result is 1.
    if (m_LineProviders.empty() || !m_pXScale || !m_pYScale) {
        QMutexLocker guard(&m_Lock);
        DrawNoDataText(GetDisplayImage().GetDC(), client);
        return 1;
    }
    const CGraphStyleSet& style = g_GraphStyleSet;
    IProviderSpecLine* active = FindActiveProvider(nullptr);
    Dc* base = GetBaseImage().GetDC();
    if (!base)
        return 0;

    // The depth labels' sample reserves a band at the right for them.
    const QString sample = GetDepthLabelSample(IsSpectrumOwner() ? m_pOwner->GetDepthKind() : 0);
    {
        QMutexLocker guard(&m_Lock);
        QRect rect = ToQRect(*client);
        QPainter& painter = base->Painter();
        const QFont saved = painter.font();
        // The layout is given this painter, so the axis font has to be set before the call. The
        // previous font is put back afterwards because the base image's painter is shared with the
        // drawing below.
        painter.setFont(style.fntAxis.GetQFont());
        m_Area.Layout(rect, painter, QStringLiteral("0.0000000000"), false, 1, QString());
        m_DepthBand = 0;
        // The first layout is needed to learn the plot width. The band is taken only if at least
        // its own width is left for the plot: with a band of 60, a plot 300 wide keeps 240 and is
        // laid out again, while one 100 wide would keep 40 and gets no band.
        if (const int band = DepthBandWidth(base, sample);
            band > 0 && m_Area.GetGraphRect().width() - band >= band) {
            rect.setRight(rect.right() - band);
            m_Area.Layout(rect, painter, QStringLiteral("0.0000000000"), false, 1, QString());
            // Also read later, where the final pass picks the order of the labels and the hover
            // picks which labels light up.
            m_DepthBand = 1;
        }
        painter.setFont(saved);
    }
    // An empty or reversed range cannot be mapped to the plot, so drawing stops before any
    // transform is built.
    if (m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0) {
        SetErrorKind(kErrorNullScale);
        return 0;
    }
    m_AxisXType = GetAxisXType(m_pView);
    m_AxisYType = GetAxisYType(m_pView);
    // A logarithmic axis cannot begin at zero or below. The start of x moves to one sample spacing
    // and the start of y to the active line's baseline. This changes the scales themselves, not
    // copies, and without an active line they stay as they are.
    if (active) {
        double spacing = 0;
        if (m_AxisXType == kTransformLogarithmic && m_pXScale->GetFrom() <= 0 && active->GetXSpacing(spacing))
            m_pXScale->SetRange(spacing, m_pXScale->GetMax());
        if (m_AxisYType == kTransformLogarithmic && m_pYScale->GetFrom() <= 0)
            m_pYScale->SetRange(GetLineBaseline(active, m_AxisYType, m_DecibelFloor), m_pYScale->GetMax());
    }

    const RECT plot = RECT::FromQRect(m_Area.GetGraphRect());
    const int records = int(m_LineProviders.size());
    m_DepthCorner = ComputeDepthCorner(plot, m_pView, records, m_pDepthScale);
    m_pXDepth.reset();
    m_pYDepth.reset();
    // Depth runs along the line from the plot's bottom left corner, at the start of the depth
    // scale, to the depth corner at its end. A record halfway through the scale therefore sits
    // halfway between the two in x and in y.
    if (m_pDepthScale) {
        m_pXDepth = std::make_unique<CLinearTransform>(m_pDepthScale->GetFrom(), m_pDepthScale->GetMax(),
                                                       plot.left, m_DepthCorner.x);
        m_pYDepth = std::make_unique<CLinearTransform>(m_pDepthScale->GetFrom(), m_pDepthScale->GetMax(),
                                                       plot.bottom, m_DepthCorner.y);
    }

    // The GUI thread's hover reads the labels and the layout under the lock.
    QMutexLocker layoutGuard(&m_Lock);
    // The old labels and layout go before new ones are added, or each Draw would append to the
    // last. The lock must cover the release and the whole rebuild, as the hover follows these
    // pointers.
    ReleaseZAxisInfos();
    ClearGraphAreas(&m_RecordLayout);
    for (int i = 0; i < records; ++i) {
        IProviderSpecLine* line = m_LineProviders[size_t(i)];
        if (!line)
            continue;
        double spacing = 1.0;
        if (!line->GetXSpacing(spacing))
            spacing = 1.0;
        // Reaches the layout as 1 on other y axes, and also on a logarithmic one when the line has
        // no positive value.
        double lower = 1.0;
        if (m_AxisYType == kTransformLogarithmic && !LineLowerBound(line, &lower))
            lower = 1.0;
        RECT rect{0, 0, 0, 0};
        // A record without a depth value of its own is placed by its index, so the third one gets
        // depth 2. DrawRecords uses the same fallback and must agree with it.
        double z = i;
        if (!line->GetZValue(z))
            z = i;
        // Without depth transforms or with a negative corner the rectangle stays empty. The entry
        // is still added, so that entry numbers keep matching line numbers.
        if (m_pXDepth && m_pYDepth && m_DepthCorner.x >= 0 && m_DepthCorner.y >= 0)
            rect = ComputeRecordRect(plot, m_DepthCorner, int(m_pXDepth->Transform(z)),
                                     int(m_pYDepth->Transform(z)));
        AddGraphArea(&m_RecordLayout, m_pXScale, m_pYScale, &rect, m_AxisXType, m_AxisYType, spacing, lower);
        // Each label is anchored at the bottom right corner of its record, which lines the labels
        // up along the depth direction.
        m_DepthLabels.push_back(MakeDepthLabel(line, POINT{rect.right, rect.bottom}, m_pOwner));
    }
    // The lock is given up before the long drawing, so the GUI thread does not wait for it.
    layoutGuard.unlock();

    // An abort at this or a later check leaves before the copy at the end, so the target keeps its
    // previous picture.
    if (IsAborted())
        return 0;
    const int axes = DrawAxesAndGrid(base);
    ShowDrawingTextEx(1);
    if (IsAborted())
        return 0;
    // Comes after the axes because that step fills the whole area with the background and would
    // wipe the records.
    const int drawn = DrawRecords(base);
    if (IsAborted())
        return 0;
    {
        QMutexLocker guard(&m_Lock);
        // Copied even when one of the two steps returned 0; the result below reports that. The
        // added 1 includes the right and bottom edges.
        target->BitBlt(client->left, client->top, client->right - client->left + 1,
                       client->bottom - client->top + 1, GetBaseImage().GetBitmap(), client->left,
                       client->top);
    }
    return axes == 1 && drawn == 1 ? 1 : 0;
}

int CGraphSpecWaterfall::DrawAxesAndGrid(Dc* dc) {
    if (!dc || !m_pXDepth || !m_pYDepth || !m_pView || m_LineProviders.empty() || !LayoutMatches())
        return 0;
    RECT front;
    const ITransform* fx = nullptr;
    const ITransform* fy = nullptr;
    // Tick positions on both axes are worked out with the transforms of the front record, the only
    // one that stands at the axes.
    if (!GetEntry(0, &front, &fx, &fy))
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const int grid = GetGridMode(m_pView);
    FillRectWithColor(dc, RECT::FromQRect(m_Area.GetRect()), style.clrBackground);

    const QFont font = style.fntAxis.GetQFont();
    // The extent of one letter in the axis font is the text size given to both tick calculations.
    QSize m;
    MeasureTextExtent(dc, &font, QStringLiteral("M"), m);
    AxisNoteList xNotes;
    AxisNoteList yNotes;
    CAxisNotes xCalc;
    xCalc.SetRange(m_pXScale->GetFrom(), m_pXScale->GetMax(), 0, m, fx);
    if (m_AxisXType == kTransformLogarithmic)
        xCalc.CalculateLogHorizontal(xNotes);
    else
        xCalc.CalculateHorizontal(xNotes, true);
    CAxisNotes yCalc;
    yCalc.SetRange(m_pYScale->GetFrom(), m_pYScale->GetMax(), 0, m, fy);
    // The y labels have the room between the left edge of the area and the left edge of the front
    // record.
    yCalc.SetTextRoom(VerticalAxisTextRoom(dc, &style.fntAxis, m_Area.GetRect().left(),
                                           m_RecordLayout.Entries().front().rect.left));
    if (m_AxisYType == kTransformLogarithmic)
        yCalc.CalculateLogVertical(yNotes);
    else
        yCalc.Calculate(yNotes, true);

    IProviderSpecLine* active = FindActiveProvider(nullptr);
    const QRect xCaption =
        active ? BoxXCaptionRect(dc, &m_Area, &front, active->GetXUnitText(), active->GetYAxisText())
               : QRect();
    DrawLayoutGrid(dc, m_Area, m_RecordLayout, grid, xNotes, yNotes, xCaption);
    DrawDepthAxis(dc, m_DepthBand);

    const bool yBand = m_Area.GetAxisYRect().width() > 4;
    // The colour bar explains the gradient fill, so it needs that draw type as well as the
    // setting, and a y axis area wide enough to hold anything.
    if (g_UserGlobalSettings.GradBarDispl && DrawType() == kGradientDrawType && yBand) {
        const RECT yRect = RECT::FromQRect(m_Area.GetAxisYRect());
        const RECT bar{yRect.left + kGradBarLeft, front.top, yRect.left + kGradBarRight, yRect.bottom};
        FillRectGradient(dc, bar, g_UserGlobalSettings.GradYClrs, style.clrAxis,
                         g_UserGlobalSettings.GradLogarithm != 0);
    }
    return 1;
}

int CGraphSpecWaterfall::DrawDepthAxis(Dc* dc, int showLabels) {
    return DrawDepthAxisLabels(dc, m_DepthLabels, m_RecordLayout, showLabels, m_pView, &m_Area,
                               &m_ShownLabels);
}

int CGraphSpecWaterfall::DrawRecords(Dc* dc) {
    if (!dc || !m_pView || !m_pXScale || !m_pYScale || !LayoutMatches())
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const int drawType = DrawType();
    // From here every way out has to stop the timer: the abort inside the loop and the normal end.
    StartDrawTimer();
    const int n = int(m_LineProviders.size());
    std::vector<float> values;
    std::vector<uint8_t> flags;
    // Goes from the back to the front, so that the filled area of a nearer record covers those
    // behind it.
    for (int i = n - 1; i >= 0; --i) {
        if (IsAborted()) {
            KillDrawTimer();
            return 0;
        }
        IProviderSpecLine* line = m_LineProviders[size_t(i)];
        if (!line)
            continue;
        double z = i;
        if (!line->GetZValue(z))
            z = i;
        // A record outside the depth range is skipped here but keeps its layout entry, so i still
        // fits both lists.
        if (m_pDepthScale && !m_pDepthScale->Contains(z))
            continue;
        RECT rect;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (!GetEntry(i, &rect, &tx, &ty))
            continue;
        values.clear();
        if (!line->GetValues(values))
            continue;
        const int count = int(values.size());
        std::vector<IMovable*> movables;
        CollectLineMovables(line, movables);
        // Holds until the end of this pass of the loop and keeps both the bands and the curve
        // inside the record's own rectangle.
        ClipRegionGuard clip(*dc, rect);
        // Bands go first so that the curve is drawn over them.
        for (IMovable* movable : movables)
            if (movable && movable->GetType() == kMovableBand)
                static_cast<CMovableBand*>(movable)->Draw(dc, tx, ty, &rect, false, false);
        int from = 0;
        int to = 0;
        double step = 1;
        double start = 0;
        VisibleRange(line, count, true, &from, &to, &step, &start);
        GetRecordFlags(i, flags);
        // The line is asked for its values anew, so zeroing the local samples below has no effect
        // on the baseline.
        const double baseline = GetLineBaseline(line, m_AxisYType, m_DecibelFloor);
        // Blanks the first three samples in the local copy only. DrawOverlays does the same, so
        // the active record has the same shape in both images.
        if (count >= 3 && line->HidesDemodDc())
            std::fill(values.begin(), values.begin() + 3, 0.0f);
        const bool front = i == 0;
        // Record flags reach only the plain fill; the gradient fill colours by value and takes
        // none.
        if (drawType != kGradientDrawType)
            FillSpectrumArea(dc, tx, ty, values.data(), count, from, to, step, start, &style.penSignal.Get(),
                             style.clrBackground, style.clrBackground, false, front,
                             flags.empty() ? nullptr : flags.data(), int(flags.size()), baseline);
        else
            FillSpectrumAreaGradient(dc, &rect, tx, ty, values.data(), count, from, to, step, start, front,
                                     &g_UserGlobalSettings.GradYClrs, g_UserGlobalSettings.GradLogarithm != 0,
                                     baseline);
    }
    KillDrawTimer();
    return 1;
}

// ---- Overlays ----

int CGraphSpecWaterfall::DrawOverlays(Dc* target) {
    if (!target || !m_pXDepth || !m_pYDepth || !m_pXScale || !m_pYScale || !LayoutMatches())
        return 0;
    {
        QMutexLocker guard(&m_Lock);
        const QRect area = m_Area.GetRect();
        // Starting from the clean base image removes the previous cursor and highlight without
        // drawing all records again.
        target->BitBlt(area.x(), area.y(), area.width() + 1, area.height() + 1, GetBaseImage().GetBitmap(),
                       area.x(), area.y());
    }
    // With no visible records the copied base image is already the full result, hence 1 and not 0.
    if (m_RecordLayout.Count() == 0 || IsEmptyRect(m_RecordLayout.Entries().front().rect))
        return 1;
    std::vector<IMovable*> movables;
    GetMovables(movables);
    int index = -1;
    IProviderSpecLine* active = FindActiveProvider(&index);
    RECT rect;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!active || !GetEntry(index, &rect, &tx, &ty))
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    std::vector<float> values;
    if (active->GetValues(values)) {
        ClipRegionGuard clip(*target, rect);
        // Pressed bands are left out, both here and for the legend labels below.
        for (IMovable* movable : movables)
            if (movable && movable->GetType() == kMovableBand && !movable->IsPressed())
                static_cast<CMovableBand*>(movable)->Draw(target, tx, ty, &rect, false, true);
        const int count = int(values.size());
        int from = 0;
        int to = 0;
        double step = 1;
        double start = 0;
        // Not clamped, unlike in DrawRecords: the range may reach past the data at both ends.
        VisibleRange(active, count, false, &from, &to, &step, &start);
        std::vector<uint8_t> flags;
        GetRecordFlags(index, flags);
        const double baseline = GetLineBaseline(active, m_AxisYType, m_DecibelFloor);
        if (count >= 3 && active->HidesDemodDc())
            std::fill(values.begin(), values.begin() + 3, 0.0f);
        // Draws the active record a second time in the second signal colour, over every other
        // record, so that it shows in full even when nearer records cover it in the base image.
        FillSpectrumArea(target, tx, ty, values.data(), count, from, to, step, start,
                         &style.penSignalSecond.Get(), style.clrSignalSecond, style.clrSignalSecond, false,
                         false, flags.empty() ? nullptr : flags.data(), int(flags.size()), baseline);
        // The labels follow the curve so that it does not cover them, and are dropped when the
        // axis areas are too small.
        if (m_Area.GetAxisXRect().height() > 3 && m_Area.GetAxisYRect().width() > 4)
            for (IMovable* movable : movables)
                if (movable && movable->GetType() == kMovableBand && !movable->IsPressed())
                    static_cast<CMovableBand*>(movable)->DrawLegendLabel(target, tx, ty, &rect);
    }
    // Runs after the clip to the active record has ended, because the profile band reaches across
    // the other records.
    DrawCursorProfile(target, &rect, tx, ty);
    return 1;
}

int CGraphSpecWaterfall::DrawCursorProfile(Dc* dc, const RECT* active, const ITransform* x,
                                           const ITransform* y) {
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    if (!dc || !active || !x || !y || !cursor || !m_pXDepth || !m_pYDepth || m_LineProviders.empty())
        return 0;
    // Modes outside 1 to 10 draw nothing, which counts as success.
    if (cursor->GetMode() < 1 || cursor->GetMode() > 10)
        return 1;
    int index = -1;
    IProviderSpecLine* line = FindActiveProvider(&index);
    const double c = cursor->GetPosition();
    const int n = int(m_LineProviders.size());
    // The band joins records at the cursor position, so it needs at least two of them and a
    // position inside the x scale. It is drawn before the clip below, which would cut it down to
    // the active record.
    if (line && m_pXScale->Contains(c) && n >= 2 && LayoutMatches())
        DrawProfileBand(dc, m_LineProviders, m_RecordLayout, c);
    ClipRegionGuard clip(*dc, *active);
    cursor->Draw(dc, line, x, y, active, false);
    return 1;
}

// ---- Final pass ----

int CGraphSpecWaterfall::DrawFinalPass(Dc* target) {
    if (!target || !m_pXDepth || !m_pYDepth || !m_pXScale || !m_pYScale || !LayoutMatches())
        return 0;
    // Only the display image is refreshed from the extra image. Any other target must already hold
    // the picture, and the last layer is drawn on top of it.
    if (target == GetDisplayImage().GetDC()) {
        QMutexLocker guard(&m_Lock);
        const QRect area = m_Area.GetRect();
        target->BitBlt(area.x(), area.y(), area.width() + 1, area.height() + 1, GetExtraImage().GetBitmap(),
                       area.x(), area.y());
    }
    if (m_RecordLayout.Count() == 0 || IsEmptyRect(m_RecordLayout.Entries().front().rect))
        return 0;
    std::vector<IMovable*> movables;
    GetMovables(movables);
    DrawWaterfallMovables(target, movables);
    DrawCaptions(target, &m_Area);
    DrawZAxisInfos(target);
    return 1;
}

int CGraphSpecWaterfall::DrawWaterfallMovables(Dc* dc, const std::vector<IMovable*>& movables) {
    if (!dc || m_RecordLayout.Count() == 0)
        return 0;
    RECT front;
    const ITransform* fx = nullptr;
    const ITransform* fy = nullptr;
    // While a zoom rectangle is being dragged it replaces the movables, and it is clipped to the
    // front record.
    if (IsDragRectangleSet(&m_DragRect)) {
        if (!GetEntry(0, &front, &fx, &fy))
            return 0;
        ClipRegionGuard clip(*dc, front);
        DrawDragRectangle(&m_DragRect, dc, nullptr, nullptr, &m_Area, nullptr);
        return 1;
    }
    ClipRegionGuard clip(*dc, RECT::FromQRect(m_Area.GetGraphRect()));
    for (IMovable* movable : movables) {
        if (IsAborted())
            break;
        // The angle handle appears only while it is hit, so an untouched plot shows none.
        if (movable && movable->GetType() == kMovableWfAngleOverlap && movable->GetHitState())
            static_cast<CMovableWfAnglOvrlp*>(movable)->Draw(dc, &m_Area, 1);
    }
    return 1;
}

int CGraphSpecWaterfall::DrawCaptions(Dc* dc, const CAreaGraph* area) {
    IProviderSpecLine* active = FindActiveProvider(nullptr);
    if (!dc || !area || !active || m_RecordLayout.Count() == 0)
        return 0;
    const QString title = active->GetCellPathText();
    // Empty texts stay empty, so that no bare pair of brackets is shown.
    const QString bracketed = title.isEmpty() ? QString() : QStringLiteral("[") + title + QStringLiteral("]");
    const QString confirm = g_UserGlobalSettings.DispInDynConfirmTxt ? active->GetConfirmText() : QString();
    const QString filter = m_pOwner ? m_pOwner->GetFilterCaption() : QString();
    const QString filterText =
        filter.isEmpty() ? QString() : QStringLiteral("[") + filter + QStringLiteral("]");
    // The texts come from the active record, but their place is the front record's box, so they do
    // not move when another record becomes active.
    const RECT box = m_RecordLayout.Entries().front().rect;
    return DrawAxisTextsInBox(dc, area, &box, active->GetXUnitText(), active->GetYAxisText(),
                              active->GetInfoText(), bracketed, confirm, filterText);
}

void CGraphSpecWaterfall::DrawZAxisInfos(Dc* dc) {
    const int n = int(m_DepthLabels.size());
    for (int k = 0; k < n; ++k) {
        // With three labels the order is 0, 1, 2 beside a depth band and 2, 1, 0 without one. In
        // the second case several can be lit together, and the front label ends on top.
        const int i = m_DepthBand ? k : n - 1 - k;
        CZAxeInfo* label = m_DepthLabels[size_t(i)];
        if (label->GetHitState())
            label->Draw(dc, true, true, true);
    }
}

// ---- Movables and wheel ----

int CGraphSpecWaterfall::GetMovables(std::vector<IMovable*>& movables) {
    IProviderSpecLine* active = FindActiveProvider(nullptr);
    // For any other owner or without an active line nothing is added, not even the cursor.
    if (!IsSpectrumOwner() || !active)
        return 0;
    // Made once and kept by the painter: the list is rebuilt on each call, but the hit and press
    // state of the handle has to last from one mouse event to the next.
    if (!m_pAngleOverlay)
        m_pAngleOverlay = std::make_unique<CMovableWfAnglOvrlp>(m_pOwner->GetViewParams(), this);
    const int result = CollectLineMovables(active, movables);
    movables.push_back(m_pAngleOverlay.get());
    // The cursor goes to the head of the list. The result counts neither it nor the angle handle,
    // as it is simply what CollectLineMovables returned.
    if (m_pCursor)
        movables.insert(movables.begin(), m_pCursor);
    return result;
}

int CGraphSpecWaterfall::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    // The worker may still be replacing the layout, so it has to finish before the entry and its
    // transforms are read.
    if (m_pOwner)
        m_pOwner->FinishPendingUpdate();
    RECT front;
    const ITransform* fx = nullptr;
    const ITransform* fy = nullptr;
    if (m_LineProviders.empty() || !GetEntry(0, &front, &fx, &fy) || !m_pXScale || !m_pYScale)
        return 0;
    const QPoint local = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    // Only a changed range asks for a redraw; the result is 1 either way.
    if (ZoomAtWheel(m_Area, front, fx, fy, m_pXScale, m_pYScale, local, delta))
        RequestLevel(4);
    return 1;
}

// ---- Mouse ----

void CGraphSpecWaterfall::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    // While an update runs the labels are being laid out anew.
    const bool idle = !m_pOwner || m_pOwner->pendingLevel.load() <= 1;
    // Labels are tried before the plot, and only one that the hover has lit can take the click. A
    // successful activation ends the handling, and so does a refused one.
    for (CZAxeInfo* label : idle ? m_DepthLabels : std::vector<CZAxeInfo*>()) {
        if (!label->GetHitState() || !label->HitTest(point))
            continue;
        if (!label->Activate(flags, point))
            return;
        // The label's activation already ran the window's cursor alignment under "AlignTime".
        if (m_pOwner) {
            m_pOwner->RefreshCaption();
            m_pOwner->RequestCompose();
        }
        RequestLevel(5);
        return;
    }
    const QRect plot = m_Area.GetGraphRect();
    // A press outside the plot, such as on an axis, starts a drag rectangle of no size that
    // OnMouseMove then stretches.
    if (!plot.contains(point.x, point.y)) {
        m_DragRect.start = point;
        m_DragRect.end = point;
        RequestLevel(5);
        return;
    }
    int index = -1;
    IProviderSpecLine* active = FindActiveProvider(&index);
    RECT rect{0, 0, 0, 0};
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    // The result is not checked: without an entry both transforms stay null, and the cursor branch
    // below tests for that.
    GetEntry(index, &rect, &tx, &ty);
    std::vector<IMovable*> movables;
    GetMovables(movables);
    const bool ctrl = (flags & MK_CONTROL) != 0;
    // Ctrl passes over both the movables and the cursor, so that a zoom rectangle can begin
    // anywhere in the front record.
    IMovable* hit = ctrl ? nullptr : FindHitMovable(movables);
    // The cursor is left to its own branch, which takes a press anywhere in the plot and not only
    // on the cursor.
    if (hit && hit != m_pCursor) {
        hit->SetPressed();
        hit->OnPress(tx, ty, &rect, point);
        return;
    }
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    if (cursor && cursor->GetMode() != 0 && !ctrl && active && tx && ty) {
        cursor->SetHitState(1);
        cursor->SetPressed();
        // The drag has to begin before the mouse is tracked; the same TrackMouse call then follows
        // every move while the button is down.
        cursor->BeginDrag(active, tx, ty, &rect, point);
        cursor->TrackMouse(active, tx, ty, &rect, point, 0);
        SetMouseCursor(cursor->GetMouseCursorKind(tx, ty, &rect, point));
        RequestLevel(5);
        return;
    }
    RECT front{0, 0, 0, 0};
    if (m_RecordLayout.Count() > 0)
        front = m_RecordLayout.Entries().front().rect;
    // What is left is a zoom by rectangle, and that works with the front record's transforms, so
    // it must start inside that record.
    if (!front.ToQRect().contains(point.x, point.y))
        return;
    m_DragRect.start = point;
    m_DragRect.end = point;
}

void CGraphSpecWaterfall::OnLButtonUp(uint32_t flags, POINT point) {
    // Ignores a release without a press before it. The time is set back to -1 below, so a second
    // release is dropped as well.
    if (m_ButtonDownTime <= 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    m_ButtonDownTime = -1;
    if (!LayoutMatches())
        return;
    int level = 1;
    if (IsDragRectangleSet(&m_DragRect)) {
        const ITransform* fx = nullptr;
        const ITransform* fy = nullptr;
        // The rectangle is turned into ranges with the front record's transforms, the same ones
        // the axis ticks use.
        GetEntry(0, nullptr, &fx, &fy);
        int autoFit = 0;
        const int applied = ApplyDragZoom(&m_DragRect, fx, fy, &m_Area, m_pXScale, m_pYScale, &autoFit, 1, 0);
        // Cleared whether or not the zoom was applied, or DrawWaterfallMovables would go on
        // drawing the rectangle in place of the movables.
        ClearDragRectangle(&m_DragRect);
        // Level 3 follows changed ranges; level 5 is enough to remove the rectangle from the
        // picture.
        level = applied ? 3 : 5;
    } else {
        std::vector<IMovable*> movables;
        GetMovables(movables);
        IMovable* hit = FindHitMovable(movables);
        if (hit) {
            hit->SetHitState(0);
            hit->Release(nullptr);
            // The angle handle asks for level 4, as a pan or wheel zoom does, while other movables
            // ask for level 2.
            level = hit->GetType() == kMovableWfAngleOverlap ? 4 : 2;
        } else if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
                   cursor && cursor->GetHitState() && cursor->IsPressed()) {
            cursor->SetHitState(0);
            cursor->EndDrag();
            NotifyCursorReleased();
            level = 5;
        }
    }
    RequestLevel(level);
}

void CGraphSpecWaterfall::OnMouseMove(uint32_t flags, POINT point) {
    if (m_pOwner)
        m_pOwner->OnPainterMouseMove(flags, point);
    // Shift with the middle button is left entirely to the owner, which has already been told of
    // the move.
    if ((flags & MK_SHIFT) && (flags & MK_MBUTTON))
        return;
    if (flags & MK_MBUTTON) {
        // The pan waits for the worker first, which takes the lock below while it draws.
        if (m_pOwner)
            m_pOwner->FinishPendingUpdate();
    }
    int level = 1;
    {
        // The worker lays the records out again (and frees the old layout) under the lock.
        QMutexLocker guard(&m_Lock);
        if (!LayoutMatches())
            return;
        level = TrackMouseMove(flags, point);
    }
    // Asked for after the lock is released, so that the worker is not started against a lock held
    // here.
    RequestLevel(level);
}

// Turns one mouse move into a redraw level, 1 when nothing changed. The caller must hold m_Lock
// and have checked the layout, since the entries and labels are used directly.
int CGraphSpecWaterfall::TrackMouseMove(uint32_t flags, POINT point) {
    int index = -1;
    IProviderSpecLine* active = FindActiveProvider(&index);
    RECT rect{0, 0, 0, 0};
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    GetEntry(index, &rect, &tx, &ty);
    const RECT plot = RECT::FromQRect(m_Area.GetGraphRect());
    int level = 1;
    if (flags & MK_LBUTTON) {
        std::vector<IMovable*> movables;
        GetMovables(movables);
        IMovable* hit = FindHitMovable(movables);
        auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
        // The same precedence as on the press: a movable, then the cursor, then the rectangle. A
        // movable is dragged within the whole plot, whereas the cursor stays with the active
        // record's rectangle.
        if (hit && hit != m_pCursor && hit->IsPressed()) {
            hit->DragTo(tx, ty, &plot, point);
            level = 6;
        } else if (cursor && cursor->GetHitState() && cursor->IsPressed() && active && tx && ty) {
            cursor->TrackMouse(active, tx, ty, &rect, point, 0);
            level = 5;
        } else if (IsDragRectangleSet(&m_DragRect)) {
            POINT end = point;
            UpdateDragRectangle(&m_DragRect, &end, &m_Area);
            level = 6;
        }
    } else if (flags & MK_MBUTTON) {
        const ITransform* fx = nullptr;
        const ITransform* fy = nullptr;
        // Panning changes the scales themselves through the front record's transforms and asks for
        // a redraw only when they moved.
        if (GetEntry(0, nullptr, &fx, &fy) &&
            PanRangesByDrag(&m_PanState, point, fx, fy, m_pXScale, m_pYScale))
            level = 4;
    } else if (!m_pOwner || m_pOwner->pendingLevel.load() <= 1) {
        std::vector<IMovable*> movables;
        GetMovables(movables);
        // Bands take no part in the hover here, and dropping null entries lets the hover step use
        // each pointer.
        std::erase_if(movables, [](IMovable* m) { return !m || m->GetType() == kMovableBand; });
        int anyHit = 0;
        int anyChanged = 0;
        UpdateMovablesHover(movables, point, &anyHit, &anyChanged, tx, ty);
        if (anyChanged)
            level = 6;
        // The depth labels only this painter holds: the nearest one under the mouse lights up,
        // without a depth band together with the front and back labels.
        if (HoverDepthLabels(m_DepthLabels, point, m_DepthBand))
            level = 6;
    }
    return level;
}

int CGraphSpecWaterfall::OnCreate() {
    IGraphSpec::OnCreate();
    // Follows the base class call because the extra image is created from the base image's device
    // context.
    CreateExtraImage(width() - 1, height() - 1);
    return 0;
}

void CGraphSpecWaterfall::CreateExtraImage(int width, int height) {
    if (width < 1 || height < 1)
        return;
    // Drawing copies to and from the extra image, so replacing it needs the same lock.
    QMutexLocker guard(&m_Lock);
    COffscreenBitmap& extra = GetExtraImage();
    // Filled only after a successful creation, so that the new bitmap shows the background until
    // the overlays are drawn.
    if (extra.Create(GetBaseImage().GetDC(), width, height))
        extra.GetBitmap().fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
}

void CGraphSpecWaterfall::OnSize(uint32_t type, int cx, int cy) {
    // The base and display images, the display one with "Loading..", then the extra one.
    IGraphSpec::OnSize(type, cx, cy);
    // Has to follow the resize of the base image, whose device context the new extra image is made
    // from.
    CreateExtraImage(cx, cy);
}
