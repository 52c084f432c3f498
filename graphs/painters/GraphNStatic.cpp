/*
 * Draws trend series against a shared horizontal axis, with a vertical transform looked up by
 * physical unit, or the latest value in large type when the last-value mode applies. Draw lays out
 * the area and builds the transforms under the painter's lock, paints axes and then curves into
 * the base image, and copies that image to the target. The overlay pass starts from the finished
 * base image and adds movables, cursor and captions, so it relies on the transforms and caption
 * state that an earlier Draw left behind. The series list has a lock of its own; series and scales
 * are borrowed pointers.
 */
#include "graphs/painters/GraphNStatic.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesMarks.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesTrends.h"
#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/gui/FontUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/DistinctColorList.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendSeriesPoints.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "graphs/overlays/MovableTrendRef.h"
#include "graphs/overlays/TrendReferenceSource.h"
#include "graphs/overlays/USTrendLimit.h"
#include "graphs/painters/PainterLockGuard.h"
#include "graphs/trend/USNTrendGenerator.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <mutex>

using platform::ui::ClipRegionGuard;
using platform::ui::ColorFromRef;
using platform::ui::TA_BOTTOM;
using platform::ui::TA_CENTER;
using platform::ui::TA_RIGHT;

namespace {

using RECT = platform::ui::RECT;
using POINT = platform::ui::POINT;

// The reference lines of a trend read their values from the series.
class SeriesReferenceSource : public ITrendReferenceSource {
public:
    explicit SeriesReferenceSource(INTrendProvider* series) : m_pSeries(series) {}
    // A list that already holds values is left as it is and answered with 0, so the caller must
    // pass an empty one. The answer 1 needs both a successful query and at least one value.
    int GetReferenceValues(std::vector<double>& values) override {
        if (!values.empty() || !m_pSeries)
            return 0;
        return m_pSeries->GetReferenceValues(values) && !values.empty() ? 1 : 0;
    }

private:
    INTrendProvider* m_pSeries;
};

RECT PlotOf(const CAreaGraph& area) {
    return RECT::FromQRect(area.GetGraphRect());
}

// A null series gives the default-constructed unit.
k220::PhysicalUnit UnitOf(INTrendProvider* series) {
    k220::PhysicalUnit unit;
    if (series)
        series->GetUnit(unit);
    return unit;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Round(double v) {
    return int(std::lround(v));
}

QSize TextSize(platform::ui::Dc* dc, const QFont& font, const QString& text) {
    QSize size;
    MeasureTextExtent(dc, &font, text, size);
    return size;
}

// The axis font with its height multiplied.
void MakeScaledAxisFont(CFont& out, int factor) {
    // A failed query or a height of 0 falls back to -12, since multiplying 0 would leave the
    // factor without effect. A factor of 3 then gives -36; a negative height in a LOGFONT means
    // the character height.
    LOGFONTW lf{};
    if (!g_GraphStyleSet.fntAxis.GetLogFont(lf))
        lf.lfHeight = -12;
    if (lf.lfHeight == 0)
        lf.lfHeight = -12;
    lf.lfHeight *= factor;
    out.CreateFontIndirect(lf);
}

// The index of the point whose abscissa lies nearest the value, over points sorted by it; the
// first of equally near ones.
int NearestSortedIndex(const NTrendPoint* points, int count, double value) {
    // Binary search for the first abscissa not below the value; the caller must pass at least one
    // point. With abscissas 1, 3, 3, 7 and the value 5 it stops at index 3. Both neighbours are 2
    // away, so the earlier side wins, and the walk back over equal abscissas ends at index 1.
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (points[mid].GetZPart(NTrendPoint::kMeanPart) < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A value beyond the last abscissa ends the search at count, which is no valid index, so the
    // last point is taken.
    if (lo >= count)
        lo = count - 1;
    int best = lo;
    if (lo > 0) {
        const double before = std::fabs(points[lo - 1].GetZPart(NTrendPoint::kMeanPart) - value);
        const double at = std::fabs(points[lo].GetZPart(NTrendPoint::kMeanPart) - value);
        if (before <= at) {
            best = lo - 1;
            const double z = points[best].GetZPart(NTrendPoint::kMeanPart);
            while (best > 0 && points[best - 1].GetZPart(NTrendPoint::kMeanPart) == z)
                --best;
        }
    }
    return best;
}

// Without a source the output keeps what the caller put there, so GetXScale and GetYScale leave
// their argument unchanged when there is no scale.
void CopyScale(const CScale* from, CScale* out) {
    if (!from || !out)
        return;
    out->from = from->from;
    out->to = from->to;
    out->autoFit = from->autoFit;
}

} // namespace

CGraphNStatic::CGraphNStatic(IGraphWnd* owner, int painterCode) : IGraph(owner, painterCode) {}

// The reference lines hold raw pointers to their sources, so they are destroyed first. The series
// and the scales are not deleted here: the painter only borrows them.
CGraphNStatic::~CGraphNStatic() {
    m_pColourLegend.reset();
    m_TrendRefs.clear();
    m_TrendRefSources.clear();
    DeleteAxisTransform(m_pXTransform);
    m_YTransforms.Clear();
}

// --- Setters and queries ---

// The worker sets the list and draws from it; the GUI thread reads it under the list's own lock,
// which is held for nothing else.
int CGraphNStatic::AddProvider(INTrendProvider* provider) {
    // Null is refused with 0. The same series added twice is kept twice, and its position in the
    // list later selects its colour.
    if (!provider)
        return 0;
    std::lock_guard<std::mutex> guard(m_ProvidersLock);
    m_Providers.push_back(provider);
    return 1;
}

void CGraphNStatic::ClearProviders() {
    std::lock_guard<std::mutex> guard(m_ProvidersLock);
    m_Providers.clear();
}

// The horizontal scale and the unit scales are needed together: if one is missing, the three
// earlier pointers stay in place. The z scale may be null. The pointers are kept, not the
// contents, so the scales must outlive their use here.
void CGraphNStatic::SetScales(CScale* x, CNUnitScales* unitScales, CScale* z) {
    if (!x || !unitScales)
        return;
    m_pXScale = x;
    m_pUnitScales = unitScales;
    m_pZScale = z;
}

// The colour legend exists just while the mode is on. Switching on twice keeps the existing legend
// with its state instead of making a new one.
void CGraphNStatic::SetColourMode(int on) {
    m_ColourMode = on;
    if (on && !m_pColourLegend)
        m_pColourLegend = std::make_unique<CHidingLegend>();
    else if (!on && m_pColourLegend)
        m_pColourLegend.reset();
}

int CGraphNStatic::GetProviderCount() const {
    std::lock_guard<std::mutex> guard(m_ProvidersLock);
    return int(m_Providers.size());
}

// An index outside the list, -1 included, gives null. GetMarkedProvider relies on this.
INTrendProvider* CGraphNStatic::GetProviderAt(int index) const {
    std::lock_guard<std::mutex> guard(m_ProvidersLock);
    return index < 0 || index >= int(m_Providers.size()) ? nullptr : m_Providers[size_t(index)];
}

std::vector<INTrendProvider*> CGraphNStatic::CopyProviders() {
    std::lock_guard<std::mutex> guard(m_ProvidersLock);
    return m_Providers;
}

int CGraphNStatic::GetActiveIndex() {
    // The series are asked outside the lock: they ask their generators and buffers.
    const std::vector<INTrendProvider*> providers = CopyProviders();
    // The first series that its own generator calls active wins; series without a generator are
    // passed over.
    for (size_t i = 0; i < providers.size(); ++i) {
        INTrendProvider* series = providers[i];
        if (series && series->GetGenerator() && series->GetGenerator()->IsActive(series))
            return int(i);
    }
    return -1;
}

// A lone series counts as active without asking its generator, and with several series and none
// active the first stands in. Null therefore comes back for an empty list, or where the chosen
// entry is itself null.
INTrendProvider* CGraphNStatic::GetActiveProvider() {
    const std::vector<INTrendProvider*> providers = CopyProviders();
    if (providers.empty())
        return nullptr;
    if (providers.size() == 1)
        return providers.front();
    const int index = GetActiveIndex();
    // GetActiveIndex takes a fresh copy of the list, which may have changed since the copy above,
    // so the index is checked against this copy.
    return index >= 0 && size_t(index) < providers.size() ? providers[size_t(index)] : providers.front();
}

// Unlike GetActiveProvider this has no fallback: if no generator reports its series as active, the
// index is -1 and the answer is null, even for a lone series.
INTrendProvider* CGraphNStatic::GetMarkedProvider() {
    return GetProviderAt(GetActiveIndex());
}

// The lookup goes by unit, so two series in the same unit share one transform.
const ITransform* CGraphNStatic::FindYTransform(INTrendProvider* series) const {
    return series ? m_YTransforms.FindTransform(UnitOf(series)) : nullptr;
}

CScale* CGraphNStatic::FindUnitScale(INTrendProvider* series) const {
    return series && m_pUnitScales ? m_pUnitScales->FindScale(UnitOf(series)) : nullptr;
}

const ITransform* CGraphNStatic::GetActiveYTransform() {
    return FindYTransform(GetActiveProvider());
}

CScale* CGraphNStatic::GetActiveYScale() {
    return FindUnitScale(GetActiveProvider());
}

// The setting alone is not enough: one series with two or more points switches back to curves. An
// empty list or series with at most one point keep the mode.
int CGraphNStatic::IsLastValueMode() {
    if (!m_LastValueMode)
        return 0;
    for (INTrendProvider* series : m_Providers)
        if (series && series->GetPointCount() > 1)
            return 0;
    return 1;
}

int CGraphNStatic::GetGridMode() const {
    return GetGridType(m_pView);
}

int CGraphNStatic::GetLimitView() const {
    return GetLimitViewType(m_pView);
}

void CGraphNStatic::GetTitlePrefix(QString* out) {
    // The prefix is empty here, so DrawAxisTitles begins its information line with the series' own
    // text.
    if (out)
        out->clear();
}

// --- IGraph ---

int CGraphNStatic::GetTransforms(const ITransform** x, const ITransform** y) {
    // The outputs are written even when the answer is 0, so either may then be null.
    const ITransform* active = GetActiveYTransform();
    if (x)
        *x = m_pXTransform.get();
    if (y)
        *y = active;
    return m_pXTransform && active ? 1 : 0;
}

void CGraphNStatic::GetXScale(CScale* out) {
    CopyScale(m_pXScale, out);
}

void CGraphNStatic::GetYScale(CScale* out) {
    CopyScale(GetActiveYScale(), out);
}

// The lock keeps Draw from replacing the transforms while they are read. The y value is in the
// unit of the active series, and on 0 neither output is touched.
int CGraphNStatic::PixelToValue(const POINT* point, double* x, double* y) {
    QMutexLocker guard(&GetLock());
    const ITransform* yTransform = GetActiveYTransform();
    if (!point || !m_pXTransform || !yTransform)
        return 0;
    if (x)
        *x = m_pXTransform->InverseTransform(point->x);
    if (y)
        *y = yTransform->InverseTransform(point->y);
    return 1;
}

ICCursor* CGraphNStatic::GetCursor() {
    return m_pCursor;
}

// Movables are appended to whatever the list already holds: first those of the owner, then the
// reference lines, then the cursor. The answer speaks for the owner's part alone, so it can be 0
// although a cursor or reference line was added.
int CGraphNStatic::GetMovables(std::vector<IMovable*>& movables) {
    int answer = 0;
    IGraphWnd* owner = GetOwner();
    if (owner) {
        switch (owner->GetGraphWndKind()) {
        case IGraphWnd::kGraphWndStatic2:
        case IGraphWnd::kGraphWndAPS:
        case IGraphWnd::kGraphWndSMAX:
        case IGraphWnd::kGraphWndCenterLine:
        case IGraphWnd::kGraphWndPShift:
        case IGraphWnd::kGraphWndSpectrum:
        case IGraphWnd::kGraphWndOrderAnalysis:
        case IGraphWnd::kGraphWndUsound:
            answer = owner->GetSeriesMovables(GetActiveProvider(), movables);
            break;
        case IGraphWnd::kGraphWndDelvan:
        case IGraphWnd::kGraphWndTime: {
            const std::vector<IMovable*> line = owner->GetLineMovables();
            movables.insert(movables.end(), line.begin(), line.end());
            answer = line.empty() ? 0 : 1;
            break;
        }
        // This kind contributes no movables of its own and still answers 1.
        case IGraphWnd::kGraphWndDensity:
            answer = 1;
            break;
        default:
            break;
        }
        if (owner->GetGraphWndKind() == IGraphWnd::kGraphWndStatic2)
            for (const auto& ref : m_TrendRefs)
                movables.push_back(ref.get());
    }
    if (m_pCursor)
        movables.push_back(static_cast<ICCursor*>(m_pCursor));
    return answer;
}

void CGraphNStatic::ShowContextMenu(uint32_t flags, POINT point) {
    IGraphWnd* owner = GetOwner();
    if (!owner)
        return;
    // The movable under the pointer is looked up among the same list the overlays are drawn from,
    // and is handed on even when it is null.
    std::vector<IMovable*> movables;
    GetMovables(movables);
    IMovable* hit = FindHitMovable(movables);
    setFocus();
    owner->OnPainterContextMenu(flags, point, this, hit);
}

int CGraphNStatic::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

int CGraphNStatic::OnCreate() {
    CreateImages(width(), height(), false);
    return 0;
}

void CGraphNStatic::OnSize(uint32_t, int cx, int cy) {
    CreateImages(cx, cy, true);
}

// --- Drawing ---

int CGraphNStatic::Draw(Dc* target, const RECT* client) {
    // Steps in order: layout and transforms, axes, curves, copy to the target. The order is fixed
    // because the axes step fills the whole background and would wipe out curves drawn before it.
    // An abort between steps returns 0 before the target is touched.
    if (!target || !client || client->Width() <= 0 || client->Height() <= 0) {
        SetErrorKind(kErrorNullPointer);
        return 0;
    }
    // With nothing to plot the message goes straight to the target, bypassing the base image, and
    // counts as a successful draw.
    if (m_Providers.empty() || !m_pXScale || !m_pUnitScales) {
        PainterLockGuard guard(GetLock());
        DrawTextInFilledRect(target, g_strCommon.NoData, *client, TA_BOTTOM | TA_CENTER,
                             &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                             g_GraphStyleSet.clrBackground);
        return 1;
    }
    // Asked once and kept for the whole pass, so the layout, axes and series steps take the same
    // branch even if a point count changes meanwhile.
    const int lastValue = IsLastValueMode();
    Dc* base = GetBaseImage().GetDC();
    // The area reserves axis slots for the smaller of the series count and the count of complete
    // unit entries, but at least one: three series in two units get two slots.
    int unitCount = 0;
    for (const auto& entry : m_pUnitScales->m_entries)
        if (entry && entry->unit && entry->scale)
            ++unitCount;
    {
        // Layout and transforms change together under the lock, because the mouse and overlay code
        // reads both and must not meet a new area with old transforms.
        PainterLockGuard guard(GetLock());
        // The sample text has to be measured in the axis font, so that font is selected for the
        // layout and the earlier one put back afterwards.
        const QFont kept = base->SelectFont(g_GraphStyleSet.fntAxis.GetQFont());
        const QString sample = g_UserGlobalSettings.AxeYIniStr.isEmpty() ? QStringLiteral("0.0000000000")
                                                                         : g_UserGlobalSettings.AxeYIniStr;
        GetArea().Layout(client->ToQRect(), base->Painter(), sample, true,
                         std::max(1, std::min(int(m_Providers.size()), unitCount)), QString(), m_StackedStrip,
                         m_SharedTimeAxis);
        base->SelectFont(kept);
        if (!lastValue) {
            const RECT plot = PlotOf(GetArea());
            CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left, plot.right, m_pXTransform, 1, 1.0);
            // Bottom is passed before top because pixel rows grow downward: with a plot from row
            // 20 to row 400, the low end of a scale lands on 400 and the high end on 20.
            m_YTransforms.Build(m_pUnitScales, plot.bottom, plot.top);
            // The lines go before the sources they point to. They are made anew for a lone series
            // only, and only when both settings are on.
            m_TrendRefs.clear();
            m_TrendRefSources.clear();
            if (g_UserGlobalSettings.DispRefer && g_UserGlobalSettings.ViewReference &&
                m_Providers.size() == 1) {
                m_TrendRefSources.push_back(std::make_unique<SeriesReferenceSource>(m_Providers.front()));
                m_TrendRefs.push_back(
                    std::make_unique<CMovableTrendRef>(m_TrendRefSources.back().get(), m_pView));
            }
        }
    }
    if (IsAborted())
        return 0;
    int axes = 0;
    if (!lastValue) {
        const ITransform* yActive = GetActiveYTransform();
        if (!yActive) {
            SetErrorKind(kErrorNullTransform);
            return 0;
        }
        axes = DrawAxes(base, client, &GetArea(), m_pXTransform.get(), yActive);
    } else if (m_pView) {
        // This mode has no axes; clearing the background takes their place and counts as the axes
        // step having succeeded. Without a view the step stays at 0, and so does the result of
        // Draw.
        base->FillSolidRect(*client, ColorFromRef(g_GraphStyleSet.clrBackground));
        axes = 1;
    }
    if (IsAborted())
        return 0;
    const int series = lastValue ? DrawLastValue(base, client) : DrawAllSeries(base, client, &GetArea());
    if (IsAborted())
        return 0;
    {
        PainterLockGuard guard(GetLock());
        // The extra pixel in each direction takes in the column at client->right and the row at
        // client->bottom.
        target->BitBlt(client->left, client->top, client->Width() + 1, client->Height() + 1,
                       GetBaseImage().GetBitmap(), client->left, client->top);
    }
    return axes && series ? 1 : 0;
}

int CGraphNStatic::DrawAxes(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                            const ITransform* y) {
    if (!dc || !client || !area || !x || !y || !m_pUnitScales || !m_pXScale)
        return 0;
    if (!m_pView) {
        SetErrorKind(kErrorNullViewParam);
        return 0;
    }
    const int grid = GetGridMode();
    // Grid mode 2 draws horizontal lines only, 3 vertical lines only and 4 both; other modes draw
    // none.
    const bool vertical = grid == 4 || grid == 3;
    const bool horizontal = grid == 4 || grid == 2;
    const int limitView = GetLimitView();
    dc->FillSolidRect(*client, ColorFromRef(g_GraphStyleSet.clrBackground));

    INTrendProvider* active = GetActiveProvider();
    const RECT plot = PlotOf(*area);
    // The limit bands are painted after the background and before the grid, so that grid, axes and
    // curves stay visible on top of them.
    if (limitView == 1 && active) {
        auto* gen = dynamic_cast<CINTrendGen_StaticDC*>(active->GetGenerator());
        CScale* scale = FindUnitScale(active);
        if (gen && gen->GetLimitOverlay() && scale) {
            const CScale copy = *scale;
            DrawLimitBands(dc, x, y, &plot, gen->GetLimitOverlay(), &copy);
        }
    }
    if (!active) {
        SetErrorKind(kErrorNullProvider);
        return 0;
    }

    const QSize charSize = TextSize(dc, g_GraphStyleSet.fntAxis.GetQFont(), QStringLiteral("M"));
    AxisNoteList xNotes;
    CAxisNotes xCalc;
    xCalc.SetRange(m_pXScale->from, m_pXScale->to, 0, charSize, x);
    const int xKind = active->GetXAxisKind();
    m_NoSpeed = false;
    // The kind decides how the notes are spaced and who supplies the caption. Kinds 3 and 4 leave
    // m_XCaption alone, since DrawAxisTitles makes their captions itself.
    switch (xKind) {
    case 2: {
        xCalc.CalculateHorizontal(xNotes, true);
        QString caption;
        m_XCaption = active->GetXUnitText(caption);
        break;
    }
    case 3:
        xCalc.CalculateOrders(xNotes, false);
        break;
    case 4: {
        xCalc.CalculateHorizontal(xNotes, true);
        // A series whose records all lack a speed has no point on this axis.
        CScale placed;
        // A range with from above to, such as 1 to 0, counts as empty just like a failed query.
        // The flag was cleared before the switch, so it describes this pass alone, and
        // DrawAxisTitles turns it into a message.
        m_NoSpeed = !active->GetXRange(placed) || placed.from > placed.to;
        break;
    }
    default: {
        int code = 4;
        m_XCaption = xCalc.CalculateTime(xNotes, &code);
        // Kept for the range labels at the end of this method, which can use the same time format
        // as the notes.
        m_TimeLabelKind = code;
        break;
    }
    }

    CScale* activeScale = FindUnitScale(active);
    // Notes are computed afresh for the scale and transform handed in, so that an axis gets round
    // steps in its own unit.
    const auto yNotesOf = [&](const CScale* scale, const ITransform* transform) {
        AxisNoteList list;
        CAxisNotes calc;
        calc.SetRange(scale->from, scale->to, 0, charSize, transform);
        calc.Calculate(list, true);
        return list;
    };
    const QPen& gridPen = g_GraphStyleSet.penGrid.Get();
    const QPen& axisPen = g_GraphStyleSet.penAxis.Get();
    if (vertical)
        DrawXGridLines(dc, plot, xNotes, &gridPen);
    // The horizontal grid follows the unit of the active series alone. With several axes the ticks
    // of the other units need not meet a grid line.
    if (horizontal && activeScale)
        DrawYGridLines(dc, plot, yNotesOf(activeScale, y), &gridPen);
    const QRect all = area->GetRect();
    DrawXAxisWithLabels(dc, plot, xNotes, &g_GraphStyleSet.fntAxis, &axisPen, all.left(),
                        all.x() + all.width(),
                        area->GetAxisXRect().height() > 3 && !area->AreTimeNotesShared());

    std::vector<k220::PhysicalUnit> units;
    // One axis is enough unless there are two unit entries, two series and two units to show; the
    // conditions are tested in this order so that the units are asked for last.
    if (m_pUnitScales->m_entries.size() < 2 || m_Providers.size() < 2 ||
        !m_pUnitScales->GetUnitsFrom(UnitOf(active), units) || units.size() < 2) {
        if (!activeScale) {
            SetErrorKind(kErrorNullScale);
            return 0;
        }
        DrawAreaYAxisWithLabels(dc, area, yNotesOf(activeScale, y), &g_GraphStyleSet.fntAxis, &axisPen, 0);
    } else {
        // Axis i shows units[i]. DrawAxisTitles makes its captions from the same query with the
        // active unit, so captions and axes come in the same order; changing one order means
        // changing the other.
        for (size_t i = 0; i < units.size(); ++i) {
            const ITransform* transform = m_YTransforms.FindTransform(units[i]);
            const CScale* scale = m_pUnitScales->FindScale(units[i]);
            if (!transform) {
                SetErrorKind(kErrorNullTransform);
                return 0;
            }
            if (!scale) {
                SetErrorKind(kErrorNullScale);
                return 0;
            }
            DrawAreaYAxisWithLabels(dc, area, yNotesOf(scale, transform), &g_GraphStyleSet.fntAxis, &axisPen,
                                    int(i));
        }
    }

    // The excluded kinds are those with a case of their own in the switch above, which leaves the
    // time axis. The start and end of the range go to the lower left and right corners of the axis
    // band.
    if (xKind != 2 && xKind != 3 && xKind != 4 && area->IsTwoLineTime()) {
        TimeAxisLabelFormat format;
        QString caption;
        format.Choose(-1, 0, &caption, g_UserGlobalSettings.StatMiMaDtFmt == 2 ? m_TimeLabelKind : 4);
        QString first, second;
        format.Format(m_pXScale->from, &first);
        format.Format(m_pXScale->to, &second);
        const QRect band = area->GetAxisXRect();
        const int bottom = band.y() + band.height();
        DrawTextTransparent(dc, first, {band.x(), bottom}, TA_BOTTOM, &g_GraphStyleSet.fntAxis,
                            g_GraphStyleSet.clrAxis);
        DrawTextTransparent(dc, second, {band.x() + band.width(), bottom}, TA_BOTTOM | TA_RIGHT,
                            &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis);
    }
    return 1;
}

int CGraphNStatic::DrawAllSeries(Dc* dc, const RECT* client, const CAreaGraph* area) {
    // This runs after Draw has built the transforms; without them nothing can be placed, and the
    // pass fails.
    if (m_YTransforms.GetCount() == 0 || m_Providers.empty() || !m_pXScale || !m_pUnitScales ||
        !m_pXTransform) {
        SetErrorKind(kErrorNullPointer);
        return 0;
    }
    const ITransform* x = m_pXTransform.get();
    if (m_Providers.size() > 1) {
        // The active series is drawn last so that it lies on top. With four series and number 1
        // active the order is 0, 2, 3, 1; with none active it is the list order.
        const int active = GetActiveIndex();
        std::vector<int> order;
        for (int i = 0; i < int(m_Providers.size()); ++i)
            if (i != active)
                order.push_back(i);
        if (active >= 0)
            order.push_back(active);
        DistinctColorList* colours = GetOwner() ? GetOwner()->GetSeriesColors() : nullptr;
        for (int index : order) {
            if (IsAborted())
                return 0;
            INTrendProvider* series = m_Providers[size_t(index)];
            if (!series)
                continue;
            const ITransform* y = FindYTransform(series);
            const CScale* scale = FindUnitScale(series);
            // Among several series, one without a transform or scale is skipped and the others
            // still appear. A lone series in the same state is an error.
            if (!y || !scale)
                continue;
            const int selected = series->GetGenerator() && series->GetGenerator()->IsActive(series) ? 1 : 0;
            // The colour goes by the place in the list, not by the drawing order, so a series
            // keeps its colour when another becomes active.
            const COLORREF colour = colours ? colours->GetColor(index) : g_GraphStyleSet.clrSignal;
            DrawSeries(dc, client, area, x, y, series, m_pXScale, scale, colour, selected);
        }
        return 1;
    }
    if (IsAborted())
        return 0;
    INTrendProvider* series = m_Providers.front();
    if (!series) {
        SetErrorKind(kErrorNullProvider);
        return 0;
    }
    const ITransform* y = FindYTransform(series);
    const CScale* scale = FindUnitScale(series);
    // Taken before the null test below because DrawCombinedSeries tests its own arguments; it
    // answers 0 without setting an error kind.
    if (auto* combined = dynamic_cast<CNTrendProvider_Combined*>(series); combined && m_ColourMode)
        return DrawCombinedSeries(dc, area, x, y, combined, m_pXScale, scale, m_pZScale);
    if (!y || !scale) {
        SetErrorKind(kErrorNullPointer);
        return 0;
    }
    return DrawSeries(dc, client, area, x, y, series, m_pXScale, scale, g_GraphStyleSet.clrSignal, 0);
}

int CGraphNStatic::DrawSeries(Dc* dc, const RECT*, const CAreaGraph* area, const ITransform* x,
                              const ITransform* y, INTrendProvider* series, const CScale* xScale,
                              const CScale* unitScale, COLORREF colour, int selected) {
    (void)unitScale;
    const RECT plot = PlotOf(*area);
    const int limitView = GetLimitView();
    // Asked before the points are borrowed: the count may reload the series.
    const int reported = m_HideMarkers ? series->GetPointCount() : 0;
    {
        // The series' lock is held only while its own points are drawn.
        SeriesPoints points(series, m_pZScale);
        // A series that cannot give its points does not fail the pass, but its limits and the
        // reference lines are skipped too.
        if (!points.Ok())
            return 1;
        const int count = points.Count();
        const NTrendPoint* data = points.Data();
        if (data && count > 0) {
            int first = 0;
            int last = count - 1;
            // For kind 1 only the part within the horizontal scale is drawn, widened by one point
            // at either end so that the segments crossing the plot's edges are not lost. Nearest
            // points 10 and 40 give the range 9 to 41, cut to the valid indices. Other kinds pass
            // the full range.
            if (series->GetXAxisKind() == 1 && xScale) {
                const int a = NearestSortedIndex(data, count, xScale->from);
                const int b = NearestSortedIndex(data, count, xScale->to);
                first = std::max(0, std::min(a, b) - 1);
                last = std::min(count - 1, std::max(a, b) + 1);
            }
            bool markers = false;
            if (count == 1)
                markers = true;
            else if (!m_HideMarkers)
                markers = 5 * (last - first) <= plot.right - plot.left;
            else
                markers = reported == 1;
            DrawTrendCurve(dc, x, y, &plot, data, count, &g_GraphStyleSet.penSignal.Get(), first, last, 5,
                           markers, colour, selected != 0, limitView == 1);
        }
    }
    // Placed after the block so that the lock on the points is released before the active series,
    // which may be another one, is asked for its unit and limits.
    DrawGeneratorLimits(dc, series, x, y, &plot, limitView);
    for (const auto& ref : m_TrendRefs)
        ref->Draw(dc, x, y, &plot);
    return 1;
}

int CGraphNStatic::DrawGeneratorLimits(Dc* dc, INTrendProvider* series, const ITransform* x,
                                       const ITransform* y, const RECT* plot, int limitView) {
    if (limitView < 1 || limitView > 3)
        return 0;
    // Modes 1 and 2 draw no lines here, and the bands of mode 1 were already painted by DrawAxes;
    // only mode 3 goes on.
    if (limitView != 3)
        return 1;
    if (!dc || !series || !x || !y || !plot || m_Providers.empty())
        return 0;
    INTrendProvider* active = GetActiveProvider();
    // The limits belong to the active series. They can be placed with this y transform only if the
    // series being drawn has the same unit.
    if (!active || !k220::UnitsEqual(UnitOf(series), UnitOf(active)))
        return 0;
    CScale* scale = FindUnitScale(active);
    const CScale copy = scale ? *scale : CScale{};
    ClipRegionGuard clip(dc, *plot);
    // The two kinds of generator keep their limits in different objects, so each has its own
    // drawing routine; the first match is used, and a generator of another kind draws nothing.
    if (auto* gen = dynamic_cast<CINTrendGen_StaticDC*>(active->GetGenerator());
        gen && gen->GetLimitOverlay())
        DrawLimitLines(dc, y, plot, gen->GetLimitOverlay(), &copy);
    else if (auto* us = dynamic_cast<CUSNTrendGen_GenData*>(active->GetGenerator());
             us && us->GetTrendLimit())
        DrawLimitLines2(dc, y, plot, us->GetTrendLimit(), &copy);
    return 1;
}

int CGraphNStatic::DrawCombinedSeries(Dc* dc, const CAreaGraph* area, const ITransform* x,
                                      const ITransform* y, CNTrendProvider_Combined* series,
                                      const CScale* xScale, const CScale* unitScale, const CScale* zScale) {
    if (!dc || !area || !x || !y || !series || !xScale || !unitScale)
        return 0;
    // The palette is spread over the z scale when there is one, otherwise over the time range of
    // the series itself.
    CScale range{0, 0};
    if (zScale)
        range = *zScale;
    else
        series->GetTimeRange(range);
    CColorTransform colours;
    colours.SetPalette(g_UserGlobalSettings.CmbiTimeGrad, range.from, range.to);
    const RECT plot = PlotOf(*area);
    std::vector<NTrendPoint> points;
    if (series->GetPointData(points, false, zScale) && !points.empty()) {
        if (g_UserGlobalSettings.CmbiDrawAA)
            DrawTrendPointCirclesSmooth(dc, x, y, &colours, points.data(), int(points.size()),
                                        g_GraphStyleSet.signalWidth, g_UserGlobalSettings.CmbiCircSize, plot);
        else
            DrawTrendPointCircles(dc, x, y, &colours, points.data(), int(points.size()),
                                  g_GraphStyleSet.signalWidth, g_UserGlobalSettings.CmbiCircSize, plot);
    }
    // Drawn after the circles so that the line is not covered by them, and also when there were no
    // points to draw.
    DrawRegressionLine(dc, x, y, &plot);
    return 1;
}

int CGraphNStatic::DrawRegressionLine(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot) {
    if (!m_Regression.IsSet() || !dc || !x || !y || !plot)
        return 0;
    const NTrendRegression& r = m_Regression;
    const POINT start{Round(x->Transform(r.startX)), Round(y->Transform(r.startY))};
    const POINT end{Round(x->Transform(r.endX)), Round(y->Transform(r.endY))};
    {
        // The clip ends with this block: the line is cut at the plot, while the text below is kept
        // inside by the position tests instead.
        ClipRegionGuard clip(dc, *plot);
        dc->Painter().setPen(g_GraphStyleSet.penSignal.Get());
        const POINT line[2] = {start, end};
        dc->Polyline(line, 2);
    }
    const QString text = QStringLiteral("y = ") + FormatValueText(r.slope, g_UserGlobalSettings.ValPrec) +
                         QStringLiteral("x + ") + FormatValueText(r.intercept, g_UserGlobalSettings.ValPrec);
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    const int w = TextSize(dc, font, text).width();
    const int h = TextSize(dc, font, QStringLiteral("H")).height();
    // The text starts eight text heights right of the line's start: at height 12 and start 100
    // that is pixel 196. That pixel is turned back into a value, put into the line's equation and
    // transformed again, which gives the line's own row at the text.
    const int tx = start.x + 8 * h;
    const int ty = Round(y->Transform(r.slope * x->InverseTransform(tx) + r.intercept));
    const auto draw = [&](POINT at, int horizontal, int vertical) {
        DrawTextAligned(dc, text, at, g_GraphStyleSet.clrAxis, &g_GraphStyleSet.fntAxis, horizontal, vertical,
                        false, nullptr);
    };
    const bool fitsRight = tx + w < plot->right - 4 * h;
    // Rows grow downward, so a smaller end row means a line that rises to the right. The text then
    // goes below the line, and above it for a falling or level one, so that the line runs away
    // from the text.
    if (end.y < start.y) {
        if (fitsRight && ty + 2 * h < plot->bottom - h) {
            draw({tx, ty + h}, 1, 1);
            return 1;
        }
    } else if (fitsRight && plot->top + h < ty - 2 * h) {
        draw({tx, ty - h}, 1, 3);
        return 1;
    }
    // Without room beside the line the text is centred at the top of the plot. A plot of three
    // text heights or less gets no text at all.
    if (plot->top + 2 * h < plot->bottom - h)
        draw({(plot->left + plot->right) / 2, plot->top + h}, 2, 1);
    return 1;
}

int CGraphNStatic::DrawLastValue(Dc* dc, const RECT* client) {
    if (!dc || !client) {
        SetErrorKind(kErrorNullPointer);
        return 0;
    }
    const POINT centre{(client->left + client->right) / 2, (client->top + client->bottom) / 2};
    INTrendProvider* active = GetActiveProvider();
    if (!active) {
        // The missing series is recorded as an error, but the message fills the picture, so the
        // answer is still 1.
        SetErrorKind(kErrorNullProvider);
        DrawTextCenteredAtPoint(dc, centre, &g_GraphStyleSet.fntValue, g_GraphStyleSet.clrAxis,
                                g_strCommon.NoData);
        return 1;
    }
    SeriesPoints points(active, nullptr);
    if (!points.Ok() || points.Count() == 0) {
        DrawTextCenteredAtPoint(dc, centre, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                g_strCommon.NoData);
        return 1;
    }
    // The point is copied and is the last one in the order of the series; no z scale is applied to
    // the selection.
    const NTrendPoint last = points.Data()[points.Count() - 1];
    QString unit;
    active->GetUnitText(unit);
    DrawLargeValue(dc, client, last, unit);
    return 1;
}

void CGraphNStatic::DrawLargeValue(Dc* dc, const RECT* rect, const NTrendPoint& point,
                                   const QString& unitText) {
    const QString value =
        FormatValueText(point.y, g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") + unitText;
    const QString time = FormatMsTime(point.x, true);
    if (value.isEmpty() || time.isEmpty())
        return;
    int a = 8;
    int b = 3;
    CFont valueFont;
    CFont timeFont;
    QSize v, t;
    int w = 0, m = 0, height = 0, width = 0;
    // The search starts with large fonts and shrinks until both texts fit with 10 pixels to spare.
    // The factors for value and time run 8 and 3, 7 and 2, 6 and 1, then 5 and 1, down to 1 and 1.
    // If even that does not fit, the loop ends with the smallest fonts and their measures, and
    // these are drawn.
    while (a > 0) {
        valueFont.DeleteObject();
        timeFont.DeleteObject();
        MakeScaledAxisFont(valueFont, a);
        MakeScaledAxisFont(timeFont, b);
        v = TextSize(dc, valueFont.GetQFont(), value);
        t = TextSize(dc, timeFont.GetQFont(), time);
        w = int(t.height() * (b < 2 ? 0.3 : 0.5));
        // The marker is half as high as the value text; 0 means the point has no marker colour,
        // and then no room is reserved beside the value.
        m = HasMarkerColour(point) ? int(v.height() * 0.5) : 0;
        height = w + v.height() + t.height();
        width = std::max(t.width(), (m >= 1 ? 2 * w + m : 0) + v.width());
        if (height < rect->Height() - 10 && width < rect->Width() - 10)
            break;
        a -= 1;
        b = std::max(b - 1, 1);
    }
    if (height <= 0 || w <= 0 || width <= 0)
        return;
    const int cx = (rect->left + rect->right) / 2;
    const int cy = (rect->top + rect->bottom) / 2;
    const int top = int(cy - height * 0.5);
    // The value moves right by half the marker's room so that marker and value are centred
    // together. With a gap w of 10 and a marker m of 30 the room is 50 and the shift 25.
    const int valueX = cx + (m >= 1 ? int((2 * w + m) * 0.5) : 0);
    DrawTextTransparent(dc, value, {valueX, top}, TA_CENTER, &valueFont, g_GraphStyleSet.clrAxis);
    DrawTextTransparent(dc, time, {cx, int(cy + height * 0.5)}, TA_BOTTOM | TA_CENTER, &timeFont,
                        g_GraphStyleSet.clrAxis);
    // Measured from the left edge of the value: with a centre at 400, the shift of 25 and a value
    // 200 wide, that edge is at 325 and the marker's point at 290. A marker 30 wide around it ends
    // at 305, two gaps of 10 before the value.
    const POINT marker{int(valueX - v.width() * 0.5 - (m * 0.5 + 2 * w)), int(v.height() * 0.5 + top)};
    DrawMarkerShape(dc, 13, marker, m, g_GraphStyleSet.clrSignal, point.colour, 1.0f);
}

int CGraphNStatic::DrawOverlays(Dc* target) {
    // The large value has no transforms to place overlays with, so the base image is copied alone.
    if (IsLastValueMode()) {
        if (!target)
            return 0;
        PainterLockGuard guard(GetLock());
        const QRect all = GetArea().GetRect();
        target->BitBlt(all.x(), all.y(), all.width(), all.height(), GetBaseImage().GetBitmap(), all.x(),
                       all.y());
        return 1;
    }
    PainterLockGuard guard(GetLock());
    // The lock is held across the call so that the area and transforms handed over cannot be
    // replaced while they are in use.
    return ComposeOverlays(target, &GetArea(), m_pXTransform.get(), GetActiveYTransform());
}

int CGraphNStatic::ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x,
                                   const ITransform* y) {
    if (!target || !area)
        return 0;
    // Before the first successful layout there is nothing to place overlays on; the target is left
    // untouched and this is no failure.
    if (!x || !y)
        return 1;
    // DrawOverlays already holds this lock when it calls here, so the lock must allow the same
    // thread to take it again.
    PainterLockGuard guard(GetLock());
    const QRect all = area->GetRect();
    // Copying the base image first wipes the overlays of the previous pass, so a cursor or label
    // can move without the curves being drawn again.
    target->BitBlt(all.x(), all.y(), all.width(), all.height(), GetBaseImage().GetBitmap(), all.x(), all.y());
    std::vector<IMovable*> movables;
    GetMovables(movables);
    DrawMovables(target, x, y, area, movables);
    INTrendProvider* active = GetActiveProvider();
    double confirm = -1;
    if (g_UserGlobalSettings.DispConfirm && active && active->GetConfirmTime(confirm)) {
        const RECT plot = PlotOf(*area);
        const CScale xCopy = m_pXScale ? *m_pXScale : CScale{};
        DrawValueMarker(target, &plot, x, confirm, g_GraphStyleSet.clrLabel, g_GraphStyleSet.clrBackground,
                        g_strCommon.Confirmation, &g_GraphStyleSet.fntAxis, &xCopy);
    }
    DrawAxisTitles(target, area);
    // The frame comes last so that captions and movables do not cover it.
    if (GetOwner() && GetOwner()->IsMultiRecordView() && GetOwner()->IsPainterSelected(this))
        DrawAreaFrame(target, area, g_GraphStyleSet.clrGraphHighlight);
    return 1;
}

int CGraphNStatic::DrawMovables(Dc* dc, const ITransform* x, const ITransform* y, const CAreaGraph* area,
                                const std::vector<IMovable*>& movables) {
    if (!dc || !x || !area)
        return 0;
    const RECT plot = PlotOf(*area);
    // The clip lasts to the end of the method, so the cursor, the legends and the drag rectangle
    // are cut at the plot as well.
    ClipRegionGuard clip(dc, plot);
    CMovableLabel* hitLabel = nullptr;
    CMovableLegend* legend = nullptr;
    for (IMovable* movable : movables) {
        if (!movable)
            continue;
        switch (movable->GetType()) {
        case kMovableLabel:
            if (auto* label = dynamic_cast<CMovableLabel*>(movable)) {
                label->Draw(dc, x, y, &plot);
                if (label->GetHitState())
                    hitLabel = label;
            }
            break;
        case kMovableTrendLimit:
            // Only a limit under the pointer is drawn here, in its selected form, on top of the
            // base image.
            if (auto* limit = dynamic_cast<CMovableTrendLimit*>(movable); limit && limit->GetHitState())
                limit->DrawSelectedLimit(dc, x, y, &plot);
            break;
        case kMovableLegend:
            if (auto* found = dynamic_cast<CMovableLegend*>(movable))
                legend = found;
            break;
        case kMovableTrendRef:
            // DrawSeries already put the reference lines into the base image; here a line is drawn
            // again only while it is hit.
            if (auto* ref = dynamic_cast<CMovableTrendRef*>(movable); ref && ref->GetHitState())
                ref->Draw(dc, x, y, &plot);
            break;
        default:
            break;
        }
    }
    // The hit label is drawn a second time so that it lies above labels that came after it in the
    // list. With several hit labels the last one is on top.
    if (hitLabel)
        hitLabel->Draw(dc, x, y, &plot);
    if (IsDragRectangleSet(&GetDragRect()))
        DrawDragRectangle(&GetDragRect(), dc, nullptr, nullptr, area, nullptr);
    if (m_pCursor && m_pCursor->GetMode() != 0)
        m_pCursor->DrawCrosshair(dc, GetActiveProvider(), x, y, &plot);
    // The legend was only remembered in the loop and is drawn now, above the labels and the
    // cursor. If the list holds several, the last one is used.
    if (legend)
        legend->Draw(dc, area, x);
    // The colours stand for positions on the z scale, so the legend needs that scale, and it is
    // shown for a lone series only.
    if (m_pColourLegend && m_pZScale && m_Providers.size() == 1)
        m_pColourLegend->Draw(dc, &plot, m_pZScale, g_UserGlobalSettings.CmbiTimeGrad);
    return 1;
}

QString CGraphNStatic::GetActiveYCaption() {
    INTrendProvider* active = GetActiveProvider();
    if (!active)
        return QString();
    QString quantity, unitText, name;
    // A lone series is named by the window's caption already: its axis names only its unit.
    if (GetProviderCount() > 1)
        active->GetLegendText(name, nullptr);
    active->GetValueAxisText(quantity, nullptr);
    active->GetAxisUnitText(unitText);
    // The trimming removes the separators left by empty parts at either end: with no quantity and
    // no name, " mm/s " becomes "mm/s".
    return (quantity + QStringLiteral(" ") + unitText + QStringLiteral(" ") + name).trimmed();
}

int CGraphNStatic::DrawAxisTitles(Dc* dc, const CAreaGraph* area) {
    INTrendProvider* active = GetActiveProvider();
    if (!active || !dc || !area)
        return 0;
    QString xCaption;
    // The caption of kind 1 was stored by DrawAxes, which must have run before, and it alone
    // depends on a setting. The other kinds make theirs here.
    switch (active->GetXAxisKind()) {
    case 1:
        if (g_UserGlobalSettings.DisplayUnitX)
            xCaption = m_XCaption;
        break;
    case 2:
        active->GetXUnitText(xCaption);
        break;
    case 3:
        xCaption = g_strUnits.Order;
        break;
    case 4:
        xCaption = g_strUnits.Speed + QStringLiteral("[") + UnitToText(g_UserGlobalSettings.Speed) +
                   QStringLiteral("]");
        break;
    default:
        break;
    }
    QString prefix, info, cursorInfo, extra, name;
    GetTitlePrefix(&prefix);
    active->GetInfoText(info);
    // The series gives its cursor readout apart from its information text.
    active->GetCursorInfoText(cursorInfo, m_pCursor);
    QString info1 = prefix + info;
    // The separating space is added only when there is text before it, so a cursor readout on its
    // own starts at the margin.
    if (!cursorInfo.isEmpty())
        info1 += (info1.isEmpty() ? QString() : QStringLiteral(" ")) + cursorInfo;
    active->GetCellPathText(extra);
    const QString info2 = extra.isEmpty() ? QString() : QStringLiteral("[") + extra + QStringLiteral("]");
    // A lone series is named by the window's caption already: its axis names only its unit.
    if (GetProviderCount() > 1)
        active->GetLegendText(name, nullptr);

    std::vector<QString> yCaptions;
    std::vector<k220::PhysicalUnit> units;
    const k220::PhysicalUnit activeUnit = UnitOf(active);
    // With several units each gets a caption in the order of the axes, and only the active one
    // also carries the series' name. Otherwise a single caption with quantity, unit and name is
    // used.
    if (m_pUnitScales && m_pUnitScales->m_entries.size() >= 2 &&
        m_pUnitScales->GetUnitsFrom(activeUnit, units)) {
        for (const k220::PhysicalUnit& unit : units) {
            QString caption = UnitToText(unit);
            if (k220::UnitsEqual(unit, activeUnit))
                caption += QStringLiteral(" ") + name;
            yCaptions.push_back(caption);
        }
    } else {
        yCaptions.push_back(GetActiveYCaption());
    }
    const QString info3 = m_NoSpeed ? g_strCommon.NoSpeed : QString();
    return DrawTrendAxisTexts(dc, area, xCaption, yCaptions, info1, info2, info3);
}
