/*
 * Keeps the plumbing that x/y painters share: reading values back from pixels, zooming and panning
 * ranges, sorting and drawing labels, and drawing axes with grid. Two bases do this, one with a
 * single y range and one with a y range per series of which one is active; a small list of linear
 * transforms looked up by unit completes it. The ranges belong to the owner and the painter
 * changes them in place, then asks the owner for an update. The mouse methods convert through the
 * transforms held at that moment, so they answer 0 until these have been built.
 */
#include "graphs/painters/GraphDynamic.h"

#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/Movable.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/UnitGroups.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// Which band of the area a client point lies in.
enum class WheelPlace { kNone, kPlot, kXAxis, kYAxis };

// The bands are tested in this order, so a point that lies in the plot and in an axis band at once
// counts as the plot.
WheelPlace PlaceOf(const CAreaGraph& area, QPoint client) {
    if (area.GetGraphRect().contains(client))
        return WheelPlace::kPlot;
    if (area.GetAxisXRect().contains(client))
        return WheelPlace::kXAxis;
    if (area.GetAxisYRect().contains(client))
        return WheelPlace::kYAxis;
    return WheelPlace::kNone;
}

// When the text cannot be measured, an assumed 8 by 12 pixel character keeps the note spacing
// computable.
QSize CharSizeOf(platform::ui::Dc* dc, const QString& text) {
    platform::ui::RECT r;
    if (!MeasureTextRect(dc, &g_GraphStyleSet.fntAxis, text, &r))
        return {8, 12};
    return {r.Width(), r.Height()};
}

// Whole notches only: a delta under 120 in magnitude zooms by nothing.
double WheelFraction(int delta) {
    // The integer division drops the remainder toward zero before scaling: 240 gives 0.2, -180
    // gives -0.1 and 119 gives 0.
    return double(delta / 120) * 0.1;
}

// With a null source the output is left as it was, so a caller that may have no range must preset
// it. Just the bounds and the auto-fit flag are copied, not other state of the range.
void CopyScale(const CScale* from, CScale* out) {
    if (!from || !out)
        return;
    out->from = from->from;
    out->to = from->to;
    out->autoFit = from->autoFit;
}

// The context menu body most painters share: the hit movable goes with it.
void ShowMenuWithHitMovable(IGraph* painter, uint32_t flags, platform::ui::POINT point) {
    // Without an owner nobody could show the menu, so the focus is not taken either.
    IGraphWnd* owner = painter->GetOwner();
    if (!owner)
        return;
    std::vector<IMovable*> movables;
    painter->GetMovables(movables);
    IMovable* hit = painter->FindHitMovable(movables);
    painter->setFocus();
    owner->OnPainterContextMenu(flags, point, painter, hit);
}

} // namespace

// --- IGraphDynamic ---

IGraphDynamic::IGraphDynamic(IGraphWnd* owner, int painterCode) : IGraph(owner, painterCode) {}

// The transforms are the painter's own and go with it; the ranges, cursor, provider and view are
// the owner's and are left alone.
IGraphDynamic::~IGraphDynamic() {
    DeleteAxisTransform(m_pXTransform);
    DeleteAxisTransform(m_pYTransform);
}

void IGraphDynamic::SetPainterScales(CScale* x, CScale* y) {
    m_pXScale = x;
    m_pYScale = y;
}

// The pointers handed out still belong to the painter and no lock is taken here. Since a drawing
// replaces the transforms, a caller on another thread has to hold the painter's lock for as long
// as it uses them. An output is written even when its transform is null.
int IGraphDynamic::GetTransforms(const ITransform** x, const ITransform** y) {
    if (x)
        *x = m_pXTransform.get();
    if (y)
        *y = m_pYTransform.get();
    return m_pXTransform && m_pYTransform ? 1 : 0;
}

void IGraphDynamic::GetXScale(CScale* out) {
    CopyScale(m_pXScale, out);
}

void IGraphDynamic::GetYScale(CScale* out) {
    CopyScale(m_pYScale, out);
}

// The lock keeps the update worker from replacing a transform between the test and its use. Both
// transforms must exist even if the caller passes null for one output.
int IGraphDynamic::PixelToValue(const POINT* point, double* x, double* y) {
    QMutexLocker guard(&GetLock());
    if (!point || !m_pXTransform || !m_pYTransform)
        return 0;
    if (x)
        *x = m_pXTransform->InverseTransform(point->x);
    if (y)
        *y = m_pYTransform->InverseTransform(point->y);
    return 1;
}

ICCursor* IGraphDynamic::GetCursor() {
    return m_pCursor;
}

int IGraphDynamic::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    QMutexLocker guard(&GetLock());
    if (!m_pXTransform || !m_pYTransform || !m_pXScale || !m_pYScale)
        return 0;
    // The wheel position comes in screen coordinates, while the transforms and the area's bands
    // work in client pixels.
    const QPoint client = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    // The value under the mouse is taken before a range changes, because it is the point the zoom
    // is centred on.
    const double xValue = m_pXTransform->InverseTransform(client.x());
    const double yValue = m_pYTransform->InverseTransform(client.y());
    const double f = WheelFraction(delta);
    const WheelPlace place = PlaceOf(GetArea(), client);
    if (f != 0) {
        if (place == WheelPlace::kPlot || place == WheelPlace::kXAxis)
            m_pXScale->ZoomAt(f, xValue, 0);
        if (place == WheelPlace::kPlot || place == WheelPlace::kYAxis)
            m_pYScale->ZoomAt(f, yValue, 0);
    }
    // The lock is released before calling the owner, so the owner's code does not run while this
    // method holds it. The update is requested even for a partial notch, as long as the mouse is
    // over the plot or an axis band.
    guard.unlock();
    if (place != WheelPlace::kNone && GetOwner())
        GetOwner()->TryRequestUpdate(4);
    return 1;
}

void IGraphDynamic::OnSize(uint32_t, int cx, int cy) {
    CreateImages(cx, cy, true);
}

void IGraphDynamic::ShowContextMenu(uint32_t flags, POINT point) {
    ShowMenuWithHitMovable(this, flags, point);
}

int IGraphDynamic::OnCreate() {
    CreateImages(width(), height(), false);
    return 0;
}

// The base handling runs before the lock is taken here. The pan's start needs the lock because it
// uses the ranges and the area, and the area is laid out again by a drawing.
void IGraphDynamic::OnMButtonDown(uint32_t flags, POINT point) {
    IGraph::OnMButtonDown(flags, point);
    QMutexLocker guard(&GetLock());
    StartPan(&GetPanState(), m_pXScale, m_pYScale, &point, &GetArea());
}

void IGraphDynamic::OnMButtonUp(uint32_t flags, POINT point) {
    IGraph::OnMButtonUp(flags, point);
    QMutexLocker guard(&GetLock());
    EndPan(&GetPanState());
}

// The hit label also stays in its own list. If several are hit, the last one wins, which matches
// drawing it on top.
IGraphDynamic::LabelSets IGraphDynamic::SortLabels(const std::vector<IMovable*>& movables) {
    LabelSets sets;
    for (IMovable* movable : movables) {
        auto* label =
            movable && movable->GetType() == kMovableLabel ? dynamic_cast<CMovableLabel*>(movable) : nullptr;
        if (!label)
            continue;
        (label->m_LabelType == CMovableLabel::kUserLabel ? sets.user : sets.automatic).push_back(label);
        if (label->GetHitState())
            sets.hit = label;
    }
    return sets;
}

// The automatic labels are left to the caller, but a hit automatic label is drawn here too. A
// caller that draws them itself should skip the hit one, or it is painted twice.
void IGraphDynamic::DrawUserAndHitLabels(Dc* dc, const LabelSets& labels, const ITransform* x,
                                         const ITransform* y, const RECT* plot) {
    for (CMovableLabel* label : labels.user)
        if (label != labels.hit)
            label->Draw(dc, x, y, plot);
    if (labels.hit)
        labels.hit->Draw(dc, x, y, plot);
}

// On a longer press the hit state is cleared before the release, so the movable is no longer hit
// when it handles it. On a short click the state is left to the movable's cancel.
void IGraphDynamic::ReleaseHitMovables(const std::vector<IMovable*>& movables, bool shortClick,
                                       platform::ui::WndBase* owner) {
    for (IMovable* movable : movables) {
        if (!movable || !movable->GetHitState())
            continue;
        if (shortClick) {
            movable->CancelPress(owner);
        } else {
            movable->SetHitState(0);
            movable->Release(owner);
        }
    }
}

// The lock covers the layout alone and is gone on return, so drawing on the returned context is
// not protected by it.
IGraph::Dc* IGraphDynamic::LayoutOnBaseImage(const RECT& client) {
    Dc* base = GetBaseImage().GetDC();
    QMutexLocker guard(&GetLock());
    dyn_line::LayoutArea(GetArea(), base, client, QString());
    return base;
}

// Source and target use the same coordinates, which requires the base image and the target to
// share their origin.
void IGraphDynamic::CopyBaseImageArea(Dc* target, const CAreaGraph& area) {
    const QRect all = area.GetRect();
    target->BitBlt(all.x(), all.y(), all.width(), all.height(), GetBaseImage().GetBitmap(), all.x(), all.y());
}

int IGraphDynamic::HoverMovablesLevel(POINT point, const ITransform* x, const ITransform* y) {
    std::vector<IMovable*> movables;
    GetMovables(movables);
    int anyHit = 0;
    int changed = 0;
    UpdateMovablesHover(movables, point, &anyHit, &changed, x, y);
    return changed ? 5 : 1;
}

// A null cursor or one of another kind fails the cast and is left untouched.
void IGraphDynamic::ResetCursorDrag() {
    if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor))
        cursor->EndDrag();
}

// --- Axes and grid shared with the time painters ---

int IGraphDynamic::DrawDynamicAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area,
                                          const ITransform* x, const ITransform* y, const GraphView* view,
                                          const CScale* xScale, const CScale* yScale,
                                          const AxisNoteList* xNotes) {
    if (!dc || !client || !area || !view)
        return 0;
    const int grid = GetGridType(view);
    // Mode 4 draws both directions, 3 the vertical lines and 2 the horizontal ones; other values
    // draw no grid.
    const bool vertical = grid == 4 || grid == 3;
    const bool horizontal = grid == 4 || grid == 2;
    // The background is filled before the transforms and ranges are checked, so a painter without
    // them still shows an empty area and gets 1.
    dc->FillSolidRect(*client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    if (!x || !y || !xScale || !yScale)
        return 1;

    const QSize charSize = CharSizeOf(dc, QStringLiteral("M"));
    // This list is declared outside the block below because the notes pointer may refer to it
    // until the axes are drawn.
    AxisNoteList computedX;
    AxisNoteList yList;
    if (!xNotes) {
        CAxisNotes notes;
        notes.SetRange(xScale->from, xScale->to, 0, charSize, x);
        notes.CalculateHorizontal(computedX, true);
        xNotes = &computedX;
    }
    CAxisNotes yNotes;
    yNotes.SetRange(yScale->from, yScale->to, 0, charSize, y);
    yNotes.Calculate(yList, true);

    const RECT plot = RECT::FromQRect(area->GetGraphRect());
    const QPen& gridPen = g_GraphStyleSet.penGrid.Get();
    // The grid goes first so that the axis lines and their texts lie over it.
    if (vertical)
        DrawXGridLines(dc, plot, *xNotes, &gridPen);
    if (horizontal)
        DrawYGridLines(dc, plot, yList, &gridPen);
    const QRect all = area->GetRect();
    const QPen& axisPen = g_GraphStyleSet.penAxis.Get();
    // The far end is x plus width, one past QRect::right(): x 10 and width 100 give 110. The last
    // argument depends on the band's size: an x band 3 pixels high gives false and 4 gives true,
    // while the y band must be wider than 4.
    DrawXAxisWithLabels(dc, plot, *xNotes, &g_GraphStyleSet.fntAxis, &axisPen, all.left(),
                        all.x() + all.width(), area->GetAxisXRect().height() > 3);
    DrawYAxisWithLabels(dc, plot, yList, &g_GraphStyleSet.fntAxis, &axisPen, all.top(),
                        all.y() + all.height(), area->GetAxisYRect().width() > 4);
    return 1;
}

// --- IGraphStatic ---

IGraphStatic::IGraphStatic(IGraphWnd* owner, int painterCode) : IGraph(owner, painterCode) {}

IGraphStatic::~IGraphStatic() {
    DeleteAxisTransform(m_pXTransform);
    DeleteTransformList(m_YTransforms);
}

void IGraphStatic::SetScales(CScale* x, std::vector<CScale*>* yScales) {
    m_pXScale = x;
    m_pYScales = yScales;
}

// With three series, 5 becomes 2 and -1 becomes 0, so this cannot be used to return to having no
// choice.
void IGraphStatic::SetActiveProvider(int index) {
    if (!m_pProviders || !m_pYScales || m_pProviders->size() != m_pYScales->size() || m_pProviders->empty())
        return;
    m_ActiveIndex = std::clamp(index, 0, int(m_pProviders->size()) - 1);
}

// The stored index is checked again on each call because the owner's list can shrink after it was
// set. The fallback skips null series and is not stored, so the answer can change with the series'
// own state.
int IGraphStatic::GetActiveIndex() {
    if (!m_pProviders)
        return -1;
    const int n = int(m_pProviders->size());
    if (m_ActiveIndex >= 0 && m_ActiveIndex < n)
        return m_ActiveIndex;
    for (int i = 0; i < n; ++i)
        if ((*m_pProviders)[size_t(i)] && (*m_pProviders)[size_t(i)]->IsActive())
            return i;
    return -1;
}

// The result can be null even for a valid index, since the list may hold null series.
IProviderTrend* IGraphStatic::GetActiveProvider() {
    const int index = GetActiveIndex();
    return index < 0 ? nullptr : (*m_pProviders)[size_t(index)];
}

int IGraphStatic::IndexOfProvider(IProviderTrend* provider) {
    if (!m_pProviders || !provider)
        return -1;
    auto it = std::find(m_pProviders->begin(), m_pProviders->end(), provider);
    return it == m_pProviders->end() ? -1 : int(it - m_pProviders->begin());
}

// An index of -1 gives null, so the result of the active index lookup can be passed in unchecked.
CScale* IGraphStatic::GetYScaleAt(int index) {
    if (!m_pYScales || index < 0 || index >= int(m_pYScales->size()))
        return nullptr;
    return (*m_pYScales)[size_t(index)];
}

ITransform* IGraphStatic::GetYTransformAt(int index) {
    if (index < 0 || index >= int(m_YTransforms.size()))
        return nullptr;
    return m_YTransforms[size_t(index)].get();
}

ITransform* IGraphStatic::GetActiveYTransform() {
    return GetYTransformAt(GetActiveIndex());
}

// If the lengths differ, the old list is kept. Otherwise a failure lowers the result but does not
// stop the loop, so the remaining series still get their transforms.
int IGraphStatic::BuildYTransforms(std::vector<std::unique_ptr<ITransform>>& list,
                                   std::vector<CScale*>* yScales, double pixelBottom, double pixelTop,
                                   int axisKind) {
    if (!m_pProviders || !yScales || yScales->size() != m_pProviders->size())
        return 0;
    DeleteTransformList(list);
    int result = 1;
    for (size_t i = 0; i < m_pProviders->size(); ++i) {
        // The slot is added before the checks so that indexes stay aligned with the series. Three
        // series with a null one in the middle give three slots, the middle one empty, and that
        // alone does not lower the result.
        list.emplace_back();
        IProviderTrend* provider = (*m_pProviders)[i];
        if (!provider)
            continue;
        const CScale* scale = (*yScales)[i];
        if (!scale) {
            result = 0;
            continue;
        }
        const double reference = k220::GetUnitReferenceValue(provider->GetUnit());
        if (!CreateAxisTransform(scale->from, scale->to, pixelBottom, pixelTop, list.back(), axisKind,
                                 reference))
            result = 0;
    }
    return result;
}

// An answer of 1 does not promise a y transform: without an active series it is null, so callers
// must test it.
int IGraphStatic::GetTransforms(const ITransform** x, const ITransform** y) {
    if (x)
        *x = m_pXTransform.get();
    if (y)
        *y = GetActiveYTransform();
    return m_pXTransform ? 1 : 0;
}

void IGraphStatic::GetXScale(CScale* out) {
    CopyScale(m_pXScale, out);
}

void IGraphStatic::GetYScale(CScale* out) {
    CopyScale(GetYScaleAt(GetActiveIndex()), out);
}

int IGraphStatic::PixelToValue(const POINT* point, double* x, double* y) {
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

ICCursor* IGraphStatic::GetCursor() {
    return m_pCursor;
}

int IGraphStatic::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    QMutexLocker guard(&GetLock());
    // Different lengths mean the ranges no longer match the transforms built earlier, and an index
    // could pair one series' range with another's transform.
    if (!m_pXScale || !m_pYScales || !m_pXTransform || m_pYScales->size() != m_YTransforms.size())
        return 0;
    const int active = GetActiveIndex();
    if (active < 0)
        return 0;
    const ITransform* yTransform = GetYTransformAt(active);
    CScale* yScale = GetYScaleAt(active);
    if (!yTransform || !yScale)
        return 0;
    const QPoint client = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    const double xValue = m_pXTransform->InverseTransform(client.x());
    const double yValue = yTransform->InverseTransform(client.y());
    const double f = WheelFraction(delta);
    const WheelPlace place = PlaceOf(GetArea(), client);
    if (f != 0) {
        if (place == WheelPlace::kPlot || place == WheelPlace::kXAxis)
            m_pXScale->ZoomAt(f, xValue, 0);
        if (place == WheelPlace::kPlot || place == WheelPlace::kYAxis) {
            yScale->ZoomAt(f, yValue, 0);
            // The group gets the range after the zoom, so this must follow it. A negative group
            // index means the active series has no group to update.
            if (m_pUnitGroups) {
                const int group = m_pUnitGroups->GetGroupOf(active);
                if (group >= 0)
                    m_pUnitGroups->UpdateGroupRange(group, *yScale);
            }
        }
    }
    guard.unlock();
    if (place != WheelPlace::kNone && GetOwner())
        GetOwner()->TryRequestUpdate(4);
    return 1;
}

void IGraphStatic::OnSize(uint32_t, int cx, int cy) {
    CreateImages(cx, cy, true);
}

void IGraphStatic::ShowContextMenu(uint32_t flags, POINT point) {
    ShowMenuWithHitMovable(this, flags, point);
}

int IGraphStatic::OnCreate() {
    CreateImages(width(), height(), false);
    return 0;
}

// --- UnitTransformList ---

UnitTransformList::~UnitTransformList() {
    Clear();
}

// Clearing comes first, so a call without unit ranges leaves the list empty rather than stale.
// Entries lacking a unit or a range are skipped: positions here need not match those in the
// source, and 1 can come back with an empty list.
int UnitTransformList::Build(const CNUnitScales* scales, double pixelFrom, double pixelTo) {
    Clear();
    if (!scales)
        return 0;
    for (const auto& entry : scales->m_entries) {
        if (!entry || !entry->unit || !entry->scale)
            continue;
        // The unit is copied into the entry, so later lookups do not depend on the source's unit
        // object.
        m_entries.push_back({*entry->unit, std::make_unique<CLinearTransform>(
                                               entry->scale->from, entry->scale->to, pixelFrom, pixelTo)});
    }
    return 1;
}

// The transform stays owned by the list, and the pointer is valid until the next build or clear.
const CLinearTransform* UnitTransformList::FindTransform(const k220::PhysicalUnit& unit) const {
    for (const Entry& entry : m_entries)
        if (k220::UnitsEqual(entry.unit, unit))
            return entry.transform.get();
    return nullptr;
}

void UnitTransformList::Clear() {
    for (Entry& entry : m_entries)
        entry.transform.reset();
    m_entries.clear();
}
