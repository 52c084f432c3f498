// The spectrum window's posted band and limit-value messages. They run after the mouse or menu
// action that posted them has finished, on the painter and overlay that action kept, and only
// once the worker no longer draws from the overlays they change.
#include "controls/GraphHost.h"
#include "core/texts/StrCommon.h"
#include "graphs/overlays/BandOwner.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/windows/GraphWnd_Spec.h"

namespace {

CMovableBand* AsBand(IMovable* overlay) {
    return overlay && overlay->GetType() == kMovableBand ? static_cast<CMovableBand*>(overlay) : nullptr;
}

bool IsLimitValue(const CMovableBand* band) {
    return band && band->m_HitPart == CMovableBand::kPartLevel;
}

} // namespace

intptr_t GraphWnd_Spec::OnMsgAddBand(uintptr_t, intptr_t) {
    WaitUntilIdle();
    AddBandAtPoint(activePainter, clickPoint);
    return 0;
}

intptr_t GraphWnd_Spec::OnMsgEditBand(uintptr_t, intptr_t) {
    WaitUntilIdle();
    EditBandFromPicture(activePainter, clickedOverlay.Get());
    return 0;
}

intptr_t GraphWnd_Spec::OnMsgDeleteBand(uintptr_t, intptr_t) {
    WaitUntilIdle();
    DeleteBand(clickedOverlay.Get());
    return 0;
}

intptr_t GraphWnd_Spec::OnMsgAddLimitValue(uintptr_t, intptr_t) {
    WaitUntilIdle();
    AddBandLimitValue(activePainter, clickedOverlay.Get(), clickPoint);
    activePainter = nullptr;
    clickedOverlay.Reset();
    return 0;
}

intptr_t GraphWnd_Spec::OnMsgEditLimitValue(uintptr_t, intptr_t) {
    WaitUntilIdle();
    if (CMovableBand* band = AsBand(clickedOverlay.Get())) {
        if (IsLimitValue(band)) {
            EditBandLimitValue(activePainter, band, clickPoint);
        } else {
            // A band without a hit limit value: its limits are edited with the cell's.
            CDataCell* cell = band->m_pProvider ? band->m_pProvider->GetCell() : nullptr;
            if (!cell)
                cell = GetActiveDataCell();
            if (IGraphHost* host = GetOwnerTab(); host && cell)
                host->OpenCellPropertiesPage(cell, g_strCommon.Limits);
        }
    }
    activePainter = nullptr;
    clickedOverlay.Reset();
    return 0;
}

intptr_t GraphWnd_Spec::OnMsgDeleteLimitValue(uintptr_t, intptr_t) {
    WaitUntilIdle();
    CMovableBand* band = AsBand(clickedOverlay.Get());
    // The band stores itself without the limit and the level after it.
    if (activePainter && dataBuffer && IsLimitValue(band) && band->DeleteSelectedLevel(this))
        RequestUpdate(2);
    activePainter = nullptr;
    clickedOverlay.Reset();
    return 0;
}
