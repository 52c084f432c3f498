/*
 * Shows a band over a graph, lets its edges, body and alarm thresholds be dragged, and stores the
 * outcome through the provider. FindHitPart is the geometry test behind hovering, pressing and the
 * mouse cursor; OnPress turns the part it finds into m_dragState, DragTo changes the range or a
 * threshold in memory, and Release stores by that state. The first GetValue call also fills
 * m_Levels and m_Items, so the drawing methods call it before they read them. Level edits that do
 * not come from a drag pass through CommitLevels into the same store as a release.
 */
#include "graphs/overlays/MovableBand.h"

#include "controls/AxisTransform.h"
#include "controls/CellProgressWorkers.h"
#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "core/FormatString.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "database/DbRecords.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "graphs/base/DatabaseViews.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/overlays/BandOwner.h"
#include "graphs/overlays/MovableLines.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeItem.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/DcGuards.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TaskDialog.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>

#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// The edges grab this far either side; a level only this far inside the edges.
constexpr int kEdgeGrab = 10;
constexpr int kLevelInset = 12;

// Right and bottom edges left out, as the grab rectangles of the band are.
bool InRect(int left, int top, int right, int bottom, POINT p) {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

// Returns the id of the chosen command link. ReleaseRange compares it with the two link ids and
// takes every other answer as a cancel.
int AskAboutInheritedBand(I_DB_TreeItem* owner) {
    const QString path = GetTreeItemPath(owner, true);
    platform::ui::TaskDialog dialog(QApplication::activeWindow());
    dialog.SetWindowTitle(g_strCommon.Info);
    dialog.SetMainInstruction(g_strBands.Msg_MakeChngInhBnd);
    dialog.SetContent(FormatString(g_strBands.Msg_ChngInhBndExpln, path, path));
    dialog.SetMainIcon(platform::ui::MB_ICONINFORMATION);
    dialog.AddCommandLink(CMovableBand::kInOriginalLocation, g_strBands.Msg_InOrigLoc);
    dialog.AddCommandLink(CMovableBand::kMakeLocalCopy, g_strBands.Msg_MakeLocCpy);
    dialog.SetCommonButtons(platform::ui::TDCBF_CANCEL_BUTTON);
    return dialog.DoModal();
}

} // namespace

CMovableBand::CMovableBand(IBandOwner* provider, GraphView* view) : m_pProvider(provider), m_pView(view) {}

double CMovableBand::GetWidth() const {
    return std::fabs(m_High - m_Low);
}

// Kind 2 is a bar between the zero line and the band's value, kind 3 a strip over the full plot
// height with its alarm zones. Other kinds are neither drawn nor hit.
int CMovableBand::GetDisplayKind() const {
    return GetBandViewType(m_pView);
}

// The first call loads value, levels and items from the provider; later calls return the stored
// value. During a drag only the value is computed again: reloading the levels as well would
// overwrite the threshold being dragged with the stored one.
double CMovableBand::GetValue() {
    if (!m_pProvider)
        return DBL_MAX;
    if (m_ValueCached) {
        // While pressed the drawing follows the drag.
        if (m_pressed)
            m_Value = m_pProvider->ComputeBandValue(this);
        return m_Value;
    }
    m_Items.clear();
    m_Value = m_pProvider->ComputeBandValue(this);
    m_pProvider->ComputeBandLevels(this);
    m_pProvider->GetBandItems(m_Name, m_Items);
    m_ValueCached = 1;
    return m_Value;
}

// Both results stay -1 when there is nothing to judge by: no provider, cell, database or levels, a
// list that does not fit, or a value that is NaN. GetValueSeverityId and GetValueSeverityLevel
// each return one half of the result.
void CMovableBand::FindValueSeverity(int32_t& id, int32_t& level) {
    id = -1;
    level = -1;
    I_Db* db = m_pProvider ? m_pProvider->GetDb() : nullptr;
    if (!m_pProvider || !m_pProvider->GetCell() || !db)
        return;
    if (m_Levels.thresholds.empty() && m_Levels.levelIds.empty())
        return;
    SeverityRec record;
    // A single id without thresholds applies to every value, so the value is not needed here. The
    // id is returned even when the database does not know it, with level 0.
    if (m_Levels.thresholds.empty() && m_Levels.levelIds.size() == 1) {
        id = m_Levels.levelIds[0];
        level = db->FindSeverityLevel(id, record) ? record.Severity : 0;
        return;
    }
    const int zone = FindLevelZone(m_Levels, GetValue());
    if (zone < 0)
        return;
    // A severity unknown to the database is no alarm.
    id = 0;
    level = 0;
    if (db->FindSeverityLevel(m_Levels.levelIds[size_t(zone)], record)) {
        id = m_Levels.levelIds[size_t(zone)];
        level = record.Severity;
    }
}

int CMovableBand::GetValueSeverityId() {
    int32_t id = -1;
    int32_t level = -1;
    FindValueSeverity(id, level);
    return id;
}

int CMovableBand::GetValueSeverityLevel() {
    int32_t id = -1;
    int32_t level = -1;
    FindValueSeverity(id, level);
    return level;
}

// Each out parameter may be null. When no level line is hovered, index becomes -1 and the other
// three are left untouched.
int CMovableBand::GetSelectedLevel(double* value, int* idBelow, int* idAbove, int* index) const {
    if (index)
        *index = -1;
    if (!IsHovered() || m_HitPart != kPartLevel || !IsLevelIndexValid(m_Levels, m_SelectedLevel))
        return 0;
    const size_t i = size_t(m_SelectedLevel);
    if (value)
        *value = m_Levels.thresholds[i];
    if (idBelow)
        *idBelow = m_Levels.levelIds[i];
    if (idAbove)
        *idAbove = m_Levels.levelIds[i + 1];
    if (index)
        *index = m_SelectedLevel;
    return 1;
}

int CMovableBand::SetLevel(double value, int idBelow, int idAbove, int index, Owner* window) {
    if (!SetLevelAt(m_Levels, index, value, idBelow, idAbove))
        return 0;
    return CommitLevels(window);
}

int CMovableBand::DeleteSelectedLevel(Owner* window) {
    // The hover checks come before RemoveLevelAt in the condition, so the list is changed only
    // while a level line is really under the mouse.
    if (!IsHovered() || m_HitPart != kPartLevel || !RemoveLevelAt(m_Levels, m_SelectedLevel))
        return 0;
    return CommitLevels(window);
}

// Puts the band into the state of a level drag, so that an edited or deleted level is sorted,
// stored and evaluated exactly as on a release. The pressed flag is cleared whether or not the
// store succeeded.
int CMovableBand::CommitLevels(Owner* window) {
    m_pressed = 1;
    m_dragState = kDragLevel;
    // Without the provider or the window nothing is stored, as on a release.
    const bool stored = !m_pProvider || !window || ReleaseLevels();
    m_pressed = 0;
    return stored ? 1 : 0;
}

// Being const, this uses the value last computed by GetValue and does not compute one itself. The
// level index is written only for a level line and is -1 for every other part.
int CMovableBand::FindHitPart(const ITransform* x, const ITransform* y, const RECT* plot, POINT point,
                              int* level) const {
    if (level)
        *level = -1;
    if (!x || !y || !m_pView || !PointInPlot(plot, point))
        return kPartNone;
    const int kind = GetDisplayKind();
    const int xl = OverlayPixel(*x, m_Low, true);
    const int xh = OverlayPixel(*x, m_High, true);
    if (kind == 2) {
        const int yv = OverlayPixel(*y, m_Value, true);
        const int y0 = OverlayPixel(*y, 0, true);
        // The body exists only when room is left between the two grab areas. With edges at pixels
        // 100 and 115 it would run from 110 to 105, so such a narrow band can be resized but not
        // moved. Where the grab areas overlap, the low edge wins because it is tested first.
        if (xl + kEdgeGrab < xh - kEdgeGrab && InRect(xl + kEdgeGrab, yv, xh - kEdgeGrab, y0, point))
            return kPartBody;
        if (InRect(xl - kEdgeGrab, yv, xl + kEdgeGrab, y0, point))
            return kPartLowEdge;
        if (InRect(xh - kEdgeGrab, yv, xh + kEdgeGrab, y0, point))
            return kPartHighEdge;
        return kPartNone;
    }
    if (kind != 3)
        return kPartNone;
    if (InRect(xl - kEdgeGrab, plot->top, xl + kEdgeGrab, plot->bottom, point))
        return kPartLowEdge;
    if (InRect(xh - kEdgeGrab, plot->top, xh + kEdgeGrab, plot->bottom, point))
        return kPartHighEdge;
    for (size_t i = 0; m_LimitEdit && i < m_Levels.thresholds.size(); ++i) {
        if (IsNearLevelLine(OverlayPixel(*y, m_Levels.thresholds[i]), point) && point.x > xl + kLevelInset &&
            point.x < xh - kLevelInset) {
            if (level)
                *level = int(i);
            return kPartLevel;
        }
    }
    if (InRect(xl + kEdgeGrab, plot->top, xh - kEdgeGrab, plot->bottom, point))
        return kPartBody;
    return kPartNone;
}

int CMovableBand::HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    return FindHitPart(x, y, plot, point, nullptr) != kPartNone ? 1 : 0;
}

int CMovableBand::UpdateHit(const ITransform* x, const ITransform* y, const RECT* plot, POINT point,
                            int* newHit) {
    // Hovering also selects: m_SelectedLevel follows the mouse and falls back to -1 off the level
    // lines. GetSelectedLevel and DeleteSelectedLevel work on this index.
    const int part = FindHitPart(x, y, plot, point, &m_SelectedLevel);
    const int hit = part != kPartNone ? 1 : 0;
    if (newHit)
        *newHit = hit;
    // A move from one part of the band to another counts as a change too, although the band stays
    // hit. m_hitState is only compared here; the caller gets the new state through newHit.
    const int changed = hit != m_hitState || (hit == 1 && part != m_HitPart) ? 1 : 0;
    m_HitPart = part;
    return changed;
}

void CMovableBand::OnPress(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    // Cleared before any check, so a press that misses the band or meets a fixed one cannot
    // continue an earlier drag.
    m_dragState = 0;
    if (!x || !y || !PointInPlot(plot, point) || !m_Movable)
        return;
    int level = -1;
    switch (FindHitPart(x, y, plot, point, &level)) {
    case kPartBody:
        if (g_UserGlobalSettings.MoveBand)
            m_dragState = kDragBand;
        break;
    case kPartLowEdge:
        m_dragState = kDragLow;
        break;
    case kPartHighEdge:
        m_dragState = kDragHigh;
        break;
    case kPartLevel:
        // DragTo moves the threshold with this index, so it is taken from the press point itself
        // and not from the last hover.
        m_SelectedLevel = level;
        m_dragState = kDragLevel;
        break;
    default:
        break;
    }
}

int CMovableBand::DragTo(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    if (!x || !y || !PointInPlot(plot, point))
        return 0;
    switch (m_dragState) {
    case kDragBand: {
        // The band is centred on the mouse with its width kept. With a width of 20 and the mouse
        // at 5 the range would be -5 to 15, and the stop below makes it 0 to 20.
        const double width = GetWidth();
        const double centre = x->InverseTransform(point.x);
        m_Low = centre - width / 2;
        m_High = centre + width / 2;
        // Stops at 0 keeping its width.
        if (m_Low < 0) {
            m_Low = 0;
            m_High = width;
        }
        return 1;
    }
    case kDragLow: {
        const double v = x->InverseTransform(point.x);
        // The edges stay at least 1 axis unit apart. With the high edge at 50 a mouse position of
        // 49.5 is refused, not clamped to 49, so the edge stays where the last accepted move left
        // it.
        if (v > m_High - 1)
            return 0;
        m_Low = v;
        return 1;
    }
    case kDragHigh: {
        const double v = x->InverseTransform(point.x);
        if (v < m_Low + 1)
            return 0;
        m_High = v;
        return 1;
    }
    case kDragLevel: {
        const double v = y->InverseTransform(point.y);
        // The negated comparison refuses NaN as well as zero and negative positions.
        if (m_SelectedLevel < 0 || size_t(m_SelectedLevel) >= m_Levels.thresholds.size() || !(v > 0))
            return 0;
        // The thresholds are not sorted while dragging, because m_SelectedLevel must keep naming
        // the same line when it crosses another one. ReleaseLevels sorts them before they are
        // stored.
        m_Levels.thresholds[size_t(m_SelectedLevel)] = v;
        return 1;
    }
    default:
        return 0;
    }
}

int CMovableBand::GetMouseCursorKind(const ITransform* x, const ITransform* y, const RECT* plot,
                                     POINT point) {
    if (!m_Movable)
        return kCursorArrow;
    switch (FindHitPart(x, y, plot, point, nullptr)) {
    case kPartBody:
        // The open hand appears only under the setting that also lets OnPress start a move of the
        // whole band.
        return g_UserGlobalSettings.MoveBand ? kCursorOpenHand : kCursorArrow;
    case kPartLowEdge:
    case kPartHighEdge:
        return kCursorMoveHorizontal;
    case kPartLevel:
        return kCursorMoveVertical;
    default:
        return IMovable::GetMouseCursorKind(x, y, plot, point);
    }
}

void CMovableBand::Release(Owner* owner) {
    if (!m_pressed)
        return;
    // Without the provider or the window nothing is stored; the change stays on the band.
    if (m_pProvider && owner) {
        // The comparison covers the two edges and the whole band, so it relies on kDragLow lying
        // between kDragBand and kDragHigh, and on kDragLevel lying outside them.
        if (m_dragState >= kDragBand && m_dragState <= kDragHigh)
            ReleaseRange(owner);
        else if (m_dragState == kDragLevel)
            ReleaseLevels();
    }
    // Cleared only after the store, so a GetValue call made meanwhile still computes the value for
    // the new range.
    m_pressed = 0;
}

void CMovableBand::ReleaseRange(Owner*) {
    I_DB_TreeItem* holder = m_pProvider->FindBandOwner(m_Name);
    I_Db* db = holder ? holder->GetDb() : nullptr;
    if (!db)
        return;
    CDataCell* cell = m_pProvider->GetCell();
    // A holder other than the provider's cell means that the band is inherited, and the user
    // decides where the change goes. On a cancel nothing is stored or evaluated.
    if (holder != static_cast<I_DB_TreeItem*>(cell)) {
        std::vector<CDataCell*> cells;
        // Collected before either answer changes a definition; both answers evaluate this same set
        // of cells.
        holder->CollectCellsMatching(cells, m_Name);
        const int answer = AskAboutInheritedBand(holder);
        // A range that could not be stored is not evaluated: the cells keep the stored one.
        if (answer == kInOriginalLocation) {
            if (!m_pProvider->ApplyBandRange(this))
                return;
            const QString notStored = EvaluateCellsAndStoreRows(db, cells);
            if (m_pGraphWnd) {
                RefreshDatabaseViews(m_pGraphWnd, cell);
                // The changed definition is the inherited one, so other windows are told to
                // refresh the band of this name. A local copy refreshes only the views of this
                // graph window.
                m_pGraphWnd->RefreshBandInOtherWindows(m_Name);
            }
            TellEvaluationNotStored(QApplication::activeWindow(), notStored);
        } else if (answer == kMakeLocalCopy) {
            if (!m_pProvider->CopyBandToCell(this, m_Name))
                return;
            const QString notStored = EvaluateCellsAndStoreRows(db, cells);
            if (m_pGraphWnd)
                RefreshDatabaseViews(m_pGraphWnd, cell);
            TellEvaluationNotStored(QApplication::activeWindow(), notStored);
        }
        return;
    }
    // Asked before the range is applied, so it tells whether the cell held the band before the
    // store. Only then is the cell evaluated.
    const int owned = m_pProvider->CellOwnsBand(this);
    if (!m_pProvider->ApplyBandRange(this))
        return;
    const QString notStored = owned ? EvaluateCellsAndStoreRows(db, {cell}) : QString();
    if (m_pGraphWnd)
        RefreshDatabaseViews(m_pGraphWnd, cell);
    TellEvaluationNotStored(QApplication::activeWindow(), notStored);
}

// False means only that the provider could not store the levels. A failed commit is reported to
// the user here and still returns true, as does a missing cell or database. The callers make sure
// that the provider exists.
bool CMovableBand::ReleaseLevels() {
    CDataCell* cell = m_pProvider->GetCell();
    I_Db* db = m_pProvider->GetDb();
    if (!cell || !db)
        return true;
    bool kept = false;
    QString notStored;
    {
        // The levels and the evaluation based on them are committed together, so neither is kept
        // without the other. The block ends before the views are refreshed and the message boxes
        // open, so the transaction is not held while the user reads them.
        CDbTransaction transaction(db);
        SortLevelThresholds(m_Levels);
        // Levels that could not be stored are not evaluated.
        if (!m_pProvider->StoreBandLevels(this)) {
            transaction.Rollback();
            return false;
        }
        // A lock held elsewhere is waited for once by the evaluation and the stores after it.
        const SaveWaitBound lockWait(db);
        Run(&EvaluateCellWorker, static_cast<CProgress*>(this), g_strCommon.Evaluation, cell, false);
        kept = transaction.Commit();
        // A rolled-back evaluation gives the cell the state the file kept.
        notStored = StoreEvaluatedCells({cell}, kept);
    }
    if (m_pGraphWnd)
        RefreshDatabaseViews(m_pGraphWnd, cell);
    if (!kept)
        platform::ui::ShowMessageBox(QApplication::activeWindow(), g_strCommon.MsgActionFailed,
                                     g_strCommon.Warning, platform::ui::MB_OK | platform::ui::MB_ICONWARNING);
    TellEvaluationNotStored(QApplication::activeWindow(), notStored);
    return true;
}

int CMovableBand::Draw(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot, bool showTitle,
                       bool highlighted) {
    if (!dc || !x || !y || !m_pView || !plot)
        return 0;
    const int kind = GetDisplayKind();
    // An unknown kind draws nothing but is not a failure; 0 is kept for missing arguments.
    if (kind != 2 && kind != 3)
        return 1;
    const CGraphStyleSet& style = g_GraphStyleSet;
    // Has to come before the severity look-up and the zone loop, since the first call fills the
    // m_Levels and m_Items they use.
    const double value = GetValue();
    const int xl = OverlayPixel(*x, m_Low);
    const int xh = OverlayPixel(*x, m_High);
    const int y0 = OverlayPixel(*y, 0);
    const RECT band{xl, OverlayPixel(*y, value), xh, y0};
    const QPen& pen = highlighted ? style.penBandWide.Get() : style.penBand.Get();
    I_Db* db = m_pProvider ? m_pProvider->GetDb() : nullptr;
    auto severityColour = [&](int32_t id, COLORREF& colour) {
        int32_t c = 0;
        if (!db || !db->GetSeverityColor(id, c))
            return false;
        colour = COLORREF(c);
        return true;
    };
    if (kind == 2) {
        COLORREF fill = style.clrBackground;
        const int id = GetValueSeverityId();
        // Ids of 0 and -1 stand for no alarm and no judgement, so the bar then takes the
        // background colour, as it does when the severity has no colour.
        if (id <= 0 || !severityColour(id, fill))
            fill = style.clrBackground;
        DrawBandLabel(dc, band, m_Title, &style.fntAxis, style.clrAxis, &pen, fill, style.clrBackground,
                      showTitle, &m_Items);
        return 1;
    }
    // One rectangle per zone, each from the threshold below it up to the one above.
    std::vector<BandFill> fills;
    const size_t n = m_Levels.thresholds.size();
    // Thresholds 2 and 5 give three zones: zero line to 2, 2 to 5, and 5 to the top of the plot.
    // Without thresholds a lone id fills the strip from the zero line to the top.
    const size_t zones = n == 0 ? m_Levels.levelIds.size() : n + 1;
    for (size_t i = 0; i < zones; ++i) {
        const int bottom = n == 0 || i == 0 ? y0 : OverlayPixel(*y, m_Levels.thresholds[i - 1]);
        const int top = n == 0 || i == n ? plot->top : OverlayPixel(*y, m_Levels.thresholds[i]);
        BandFill fill{RECT{xl, top, xh, bottom}, style.clrBackground};
        // A zone without an id or with an unknown severity keeps the background colour set above.
        if (i < m_Levels.levelIds.size())
            severityColour(m_Levels.levelIds[i], fill.colour);
        fills.push_back(fill);
    }
    DrawHatchedBand(dc, &fills, &band, &style.fntAxis, style.clrAxis, &pen, showTitle,
                    g_UserGlobalSettings.BandHarchType, platform::ui::MakeArgb(255, style.clrBand), plot,
                    m_Title, style.clrBackground);
    return 1;
}

int CMovableBand::DrawRangeAnnotation(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot) {
    if (!dc || !x || !y || !plot)
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    int kind = m_HitPart;
    double level = 0;
    // On a level line the annotation gets that threshold, or -1 when the index is out of range; on
    // any other part it gets the band's value.
    if (m_HitPart == kPartLevel) {
        level = m_SelectedLevel >= 0 && size_t(m_SelectedLevel) < m_Levels.thresholds.size()
                    ? m_Levels.thresholds[size_t(m_SelectedLevel)]
                    : -1;
    } else {
        level = GetValue();
    }
    const int fillMode = m_pView ? m_pView->BandViewType : 2;
    ::DrawRangeAnnotation(dc, x, y, *plot, m_Low, m_High, level, m_Title, &style.fntAxis,
                          &style.penAxis.Get(), style.clrAxis, style.clrBackground, kind, fillMode);
    return 1;
}

bool CMovableBand::GetLegendLabelRect(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot,
                                      QRect& rect) {
    const int kind = GetDisplayKind();
    if (!x || !y || !plot || (kind != 2 && kind != 3))
        return false;
    // GetValue runs before the box is measured because its first call fills m_Items. The anchor,
    // title, font and items must match those in DrawLegendLabel, or the rectangle no longer covers
    // the drawn label.
    const POINT anchor{OverlayPixel(*x, m_Low), OverlayPixel(*y, GetValue())};
    RECT box;
    if (!LegendLabelBox(dc, anchor, m_Title, &g_GraphStyleSet.fntAxis, &m_Items, plot, box))
        return false;
    // Built from width and height because the right and bottom of a QRect name its last pixel, one
    // less than left plus width.
    rect = QRect(box.left, box.top, box.Width(), box.Height());
    return true;
}

int CMovableBand::DrawLegendLabel(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot) {
    if (!dc || !x || !y || !plot)
        return 0;
    const int kind = GetDisplayKind();
    if (kind != 2 && kind != 3)
        return 1;
    const CGraphStyleSet& style = g_GraphStyleSet;
    // The label hangs at the low edge of the band, at the height of its value.
    const POINT anchor{OverlayPixel(*x, m_Low), OverlayPixel(*y, GetValue())};
    ::DrawLegendLabel(dc, anchor, m_Title, &style.fntAxis, style.clrAxis, style.clrBackground, &m_Items,
                      plot);
    return 1;
}
