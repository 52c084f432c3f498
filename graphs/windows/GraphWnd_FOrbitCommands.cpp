// The filtered-orbit window's commands and its own context menu items.
#include "controls/SimpleMenu.h"
#include "core/texts/StrCommon.h"
#include "graphs/windows/GraphWnd_FOrbit.h"
#include "graphs/windows/OrbitWindowOps.h"
#include "model/cells/GraphParams.h"

#include <span>

namespace {

constexpr OrbitViewCommand kViewCommands[] = {
    {GraphWnd_FOrbit::ID_VIEW_AMPLITUDE, 2},
    {GraphWnd_FOrbit::ID_VIEW_AMPLITUDE_PHASE, 3},
    {GraphWnd_FOrbit::ID_VIEW_FILTERED_ORBIT, 1},
};

} // namespace

// The table pairs each menu command with its view number, in the order amplitude, amplitude with
// phase, filtered orbit. The span refers to the static array, so it stays valid for as long as the
// program runs.
std::span<const OrbitViewCommand> GraphWnd_FOrbit::GetViewCommands() const {
    return kViewCommands;
}

bool GraphWnd_FOrbit::OnWindowCommand(uint32_t command) {
    switch (command) {
    case ID_DETECT_RMS:
    case ID_DETECT_0P:
    case ID_DETECT_PP:
        // The three ids must stay consecutive and in this order, because the type is computed from
        // the distance: ID_DETECT_PP is 33602, so 33602 - 33600 + 1 gives type 3, the value the
        // menu tests for its check mark.
        SetDetectionType(int(command - ID_DETECT_RMS) + 1);
        return true;
    case ID_PHASE_180:
    case ID_PHASE_360:
        SetPhaseType(command == ID_PHASE_180 ? 2 : 1);
        return true;
    default:
        return false;
    }
}

void GraphWnd_FOrbit::SetDetectionType(int type) {
    if (!buffer)
        return;
    // The running update is finished first, so that it doesn't work on the buffer while the
    // detection changes under it.
    FinishPendingUpdate();
    buffer->SetDetectionType(type);
    ResetAllScales();
    RebuildCursorBar();
    TryRequestUpdate(2);
}

void GraphWnd_FOrbit::SetPhaseType(int type) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    // A phase type changes only the phase values, so the phase scale alone is fitted again and a
    // zoomed amplitude or order scale is kept.
    phaseScale.SetAutoFit(1);
    buffer->SetPhaseType(type);
    RebuildCursorBar();
    TryRequestUpdate(2);
}

void GraphWnd_FOrbit::SelectData() {
    OrbitWindowOps::SelectData(this, buffer, true);
}

// ======== Context menu ========

void GraphWnd_FOrbit::AppendViewMenuItems(CSimpleMenu& menu, const SubMenuMaker& subMenu) {
    const int type = GetView();
    // View 1 draws no amplitudes or phases over the orders, so neither submenu applies to it.
    if (type != 2 && type != 3)
        return;
    const GraphView* view = GetViewParams();
    CSimpleMenu& phase = subMenu();
    const int phaseType = buffer->GetPhaseType();
    phase.AppendItem(g_strCommon.Phase_180, ID_PHASE_180, 1, 1, phaseType == 2);
    phase.AppendItem(g_strCommon.Phase_360, ID_PHASE_360, 1, 1, phaseType == 1);
    menu.AppendItem(g_strCommon.PhaseType, 0, 1, 0, 0, &phase);
    CSimpleMenu& detect = subMenu();
    // Without view parameters the detection is 0, which matches none of the three items and leaves
    // them all unchecked.
    const int detection = view ? view->ViewDetectTp : 0;
    detect.AppendItem(g_strCommon.RMS, ID_DETECT_RMS, 1, 1, detection == 1);
    detect.AppendItem(g_strCommon.ZeroPeak, ID_DETECT_0P, 1, 1, detection == 2);
    detect.AppendItem(g_strCommon.PeakPeak, ID_DETECT_PP, 1, 1, detection == 3);
    menu.AppendItem(g_strCommon.DetectType, 0, 1, 0, 0, &detect);
}

// This window adds only a separator here and needs no submenu.
void GraphWnd_FOrbit::AppendDisplayMenuItems(CSimpleMenu& menu, const SubMenuMaker&) {
    menu.AppendSeparator();
}
