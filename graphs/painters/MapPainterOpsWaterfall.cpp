/*
 * Draws a waterfall in stages that hand images on: RedrawOverlays copies the base image to the
 * extra image and adds the active record and cursor profile, and RedrawFinalPass copies the extra
 * image to the display image and adds the last layers. Both stages return 0 when the target or a
 * depth transform is missing, but 1 when only a scale is missing, since then there is nothing to
 * draw. The overlay stage takes the painter's lock for its whole run.
 */
#include "graphs/painters/MapPainterOpsWaterfall.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/ZAxisText.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/MovableWfAnglOvrlp.h"
#include "graphs/painters/PainterLockGuard.h"
#include "settings/UserGlobalSettings.h"

template <class Base> void CMapWaterfallOps<Base>::LayoutWithDepthBand(Dc* base, const RECT& client) {
    // The depth labels' sample reserves a band at the right for them.
    const QString sample = GetDepthLabelSample(this->GetOwner() ? GetDepthLabelKind(this->GetOwner()) : 1);
    PainterLockGuard guard(this->GetLock());
    RECT rect = client;
    CAreaGraph& area = this->m_Area;
    // The first layout uses the full width, because the plot's width has to be known before the
    // band can be judged.
    dyn_line::LayoutArea(area, base, rect, QString());
    this->m_DepthBand = 0;
    this->m_DepthBandWidth = 0;
    // The band is taken only if the plot is at least twice as wide: with a band of 60, a plot of
    // 120 gets it and one of 119 keeps the full layout.
    if (const int band = this->DepthBandWidth(base, sample);
        band > 0 && area.GetGraphRect().width() - band >= band) {
        rect.right -= band;
        dyn_line::LayoutArea(area, base, rect, QString());
        this->m_DepthBand = 1;
        this->m_DepthBandWidth = band;
    }
}

template <class Base> int CMapWaterfallOps<Base>::DrawAxesAndRecords(Dc* base) {
    const int axes = DrawAxesAndGrid(base);
    this->ShowDrawingTextEx(0);
    // An abort during the axes skips the records, and one during the records still turns the
    // result into 0.
    const int records = this->IsAborted() ? 0 : DrawRecords(base);
    return axes == 1 && records == 1 && !this->IsAborted() ? 1 : 0;
}

template <class Base> int CMapWaterfallOps<Base>::RedrawOverlays() {
    return DrawOverlays(this->GetExtraImage().GetDC());
}

template <class Base> int CMapWaterfallOps<Base>::DrawOverlays(Dc* target) {
    // The cursor moves under the lock on the GUI thread.
    PainterLockGuard guard(this->GetLock());
    if (!target || !this->m_pXDepth || !this->m_pYDepth)
        return 0;
    if (!this->m_pXScale || !this->m_pYScale)
        return 1;
    // An image laid out differently would put the overlays in the wrong place, so the stage
    // reports 0 before it touches the target.
    if (!this->LayoutMatches())
        return 0;
    // Copying the base first wipes the previous active record and cursor profile from the target.
    this->CopyAreaFrom(target, this->GetBaseImage());
    if (this->FrontIsEmpty())
        return 1;
    RECT rect{0, 0, 0, 0};
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    IProviderLine* active = this->ActiveEntry(&rect, &tx, &ty);
    if (!DrawActiveRecord(target, active, rect, tx, ty))
        return 0;
    this->DrawCursorProfile(target, &rect, tx, ty);
    return 1;
}

template <class Base> int CMapWaterfallOps<Base>::RedrawFinalPass() {
    return DrawFinalPass(this->GetDisplayImage().GetDC());
}

template <class Base> int CMapWaterfallOps<Base>::DrawFinalPass(Dc* target) {
    if (!target || !this->m_pXDepth || !this->m_pYDepth)
        return 0;
    if (!this->m_pXScale || !this->m_pYScale)
        return 1;
    // Another target gets the last layers on top of what it already holds.
    if (target == this->GetDisplayImage().GetDC())
        this->CopyAreaFrom(target, this->GetExtraImage());
    this->DrawFinalLayers(target);
    return 1;
}

template <class Base> int CMapWaterfallOps<Base>::GetMovables(std::vector<IMovable*>& movables) {
    IGraphWnd* owner = this->GetOwner();
    IProviderLine* active = this->FindActiveProvider(nullptr);
    if (!owner || !OwnerHasMovables(owner) || !active)
        return 0;
    CMovableWfAnglOvrlp* overlay = this->AngleOverlay(owner->GetViewParams());
    const int result = owner->GetMovablesForPainter(active, movables);
    movables.push_back(overlay);
    if (this->m_pCursor)
        movables.insert(movables.begin(), this->m_pCursor);
    return result;
}

// The bodies are in this file, so a further base needs its own line here to link.
template class CMapWaterfallOps<IGraphOrdA>;
template class CMapWaterfallOps<IGraphDensity>;
