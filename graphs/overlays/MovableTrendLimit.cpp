/*
 * Lets the user select, drag, set and delete the limit lines of a trend, then stores the list and
 * has the cell evaluated again. HitTest and OnPress choose m_Selected, DragTo edits that entry of
 * m_Limits, and Release, SetLimit and DeleteSelectedLimit end in StoreAndEvaluate. m_StoredLimits
 * holds the last stored list, to which a failed store can return.
 */
#include "graphs/overlays/MovableTrendLimit.h"

#include "controls/AxisTransform.h"
#include "controls/CellProgressWorkers.h"
#include "controls/GraphStyleSet.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "graphs/base/DatabaseViews.h"
#include "graphs/overlays/MovableLines.h"
#include "graphs/overlays/TrendLimitOwner.h"
#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>

using platform::ui::Dc;

// Each constructor sets one of the two owners and leaves the other null, which decides the store
// path later. The stored copy starts equal to the limits, so even a failed first store has a list
// to return to.
CMovableTrendLimit::CMovableTrendLimit(ITrendLimitOwner* provider, int32_t identifier, I_Db* db,
                                       const LevelList& limits, int editable)
    : m_pProvider(provider), m_Identifier(identifier), m_pDb(db), m_Limits(limits), m_Editable(editable),
      m_StoredLimits(limits) {}

CMovableTrendLimit::CMovableTrendLimit(INTrendLimitSource* source, int32_t identifier, I_Db* db,
                                       const LevelList& limits, int editable)
    : m_pNTrendSource(source), m_Identifier(identifier), m_pDb(db), m_Limits(limits), m_Editable(editable),
      m_StoredLimits(limits) {}

bool CMovableTrendLimit::GetLimit(int index, double& value, COLORREF& colour) const {
    return GetLevelLimit(m_Limits, m_pDb, index, value, colour);
}

bool CMovableTrendLimit::GetSeverityZone(int index, SeverityZone& zone) const {
    return GetLevelZone(m_Limits, m_pDb, index, zone);
}

int CMovableTrendLimit::GetSelectedLimit(double* value, int* idBelow, int* idAbove) const {
    if (value)
        *value = -1;
    if (idBelow)
        *idBelow = -1;
    if (idAbove)
        *idAbove = -1;
    if (!IsLevelIndexValid(m_Limits, m_Selected))
        return -1;
    const size_t i = size_t(m_Selected);
    if (value)
        *value = m_Limits.thresholds[i];
    if (idBelow)
        *idBelow = m_Limits.levelIds[i];
    // Limit i separates zones i and i + 1: with three limits and four ids, limit 1 lies between
    // ids 1 and 2.
    if (idAbove)
        *idAbove = m_Limits.levelIds[i + 1];
    return m_Selected;
}

int CMovableTrendLimit::SetLimit(int index, double value, int idBelow, int idAbove, Owner* window) {
    if (!SetLevelAt(m_Limits, index, value, idBelow, idAbove))
        return 0;
    // Force is 1 here and 0 on a release; it reaches only the N-trend source.
    return StoreAndEvaluate(window, 1) ? 1 : 0;
}

int CMovableTrendLimit::DeleteSelectedLimit(Owner* window) {
    if (!RemoveLevelAt(m_Limits, m_Selected))
        return 0;
    Release(window);
    return 1;
}

int CMovableTrendLimit::HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    if (x && y && PointInPlot(plot, point)) {
        // The first match in list order wins, not the nearest: with lines at 100 and 105, a point
        // at 104 selects the one at 100.
        for (size_t i = 0; i < m_Limits.thresholds.size(); ++i) {
            if (IsNearLevelLine(OverlayPixel(*y, m_Limits.thresholds[i]), point)) {
                m_Selected = int(i);
                return 1;
            }
        }
    }
    // A miss clears the selection, so hit testing changes state that DragTo and DrawSelectedLimit
    // depend on.
    m_Selected = -1;
    return 0;
}

void CMovableTrendLimit::OnPress(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    // HitTest runs here to select the line under the press; a list that is not editable skips it
    // and ends with no selection.
    if (x && y && m_Editable && HitTest(x, y, plot, point) && IsLevelIndexValid(m_Limits, m_Selected)) {
        m_dragState = 1;
        return;
    }
    m_Selected = -1;
    m_dragState = 0;
}

int CMovableTrendLimit::DragTo(const ITransform*, const ITransform* y, const RECT*, POINT point) {
    if (!y || !IsLevelIndexValid(m_Limits, m_Selected))
        return 0;
    // The list is not sorted during the drag, so m_Selected keeps naming the dragged line even
    // after it passes a neighbour.
    m_Limits.thresholds[size_t(m_Selected)] = y->InverseTransform(point.y);
    return 1;
}

int CMovableTrendLimit::GetMouseCursorKind(const ITransform*, const ITransform*, const RECT*, POINT) {
    return m_hitState && m_Editable ? kCursorMoveVertical : kCursorArrow;
}

void CMovableTrendLimit::Release(Owner* owner) {
    // A limit that cannot be edited stores nothing.
    if (!m_Editable) {
        m_pressed = 0;
        return;
    }
    StoreAndEvaluate(owner, 0);
    // Sorting may have moved the line to another index, so the old selection can no longer be
    // relied on.
    m_Selected = -1;
    m_pressed = 0;
    m_dragState = 0;
}

bool CMovableTrendLimit::StoreAndEvaluate(Owner* window, int force) {
    // A line dragged past its neighbour keeps the list ascending.
    SortLevelThresholds(m_Limits);
    CDataCell* cell = nullptr;
    int stored = 0;
    if (m_pProvider) {
        stored = m_pProvider->StoreTrendLimits();
        cell = m_pProvider->GetCell();
    } else if (m_pNTrendSource) {
        int32_t id = 0;
        stored = m_pNTrendSource->StoreNTrendLimits(window, force, &id);
        // An id of 0 or less, or a missing database, leaves no cell to evaluate.
        cell = id > 0 && m_pDb ? m_pDb->FindCell(id) : nullptr;
    }
    // Limits that could not be stored are not evaluated, and the lines go back to what the cell
    // holds; without a cell or database to store into the change stays on the lines.
    if (!stored) {
        // True here means the change was kept, not that it was written; m_StoredLimits stays as it
        // was.
        if (!cell || !cell->GetDb())
            return true;
        m_Limits = m_StoredLimits;
        return false;
    }
    // Updated only after a successful store, and before the evaluation, so a later failure returns
    // to this list.
    m_StoredLimits = m_Limits;
    if (!cell)
        return true;
    // The evaluation runs inside the callback, with this overlay passed as the progress object.
    // The returned text is kept until the views have been refreshed and is reported last.
    const QString notStored = StoreRowsAfterEvaluation(cell->GetDb(), {cell}, [&] {
        Run(&EvaluateCellWorker, static_cast<CProgress*>(this), g_strCommon.Evaluation, cell, false);
        return true;
    });
    if (m_pGraphWnd)
        RefreshDatabaseViews(m_pGraphWnd, cell);
    TellEvaluationNotStored(QApplication::activeWindow(), notStored);
    return true;
}

int CMovableTrendLimit::DrawSelectedLimit(Dc* dc, const ITransform* x, const ITransform* y,
                                          const RECT* plot) {
    if (!dc || !x || !y || !plot || plot->right <= plot->left || plot->bottom <= plot->top ||
        !IsLevelIndexValid(m_Limits, m_Selected))
        return 0;
    const double value = m_Limits.thresholds[size_t(m_Selected)];
    const int py = OverlayPixel(*y, value);
    DrawLevelLine(dc, *plot, py, g_GraphStyleSet.clrAxis);
    DrawLevelHighlight(dc, *plot, py, FormatValueText(value, g_UserGlobalSettings.ValPrec));
    return 1;
}
