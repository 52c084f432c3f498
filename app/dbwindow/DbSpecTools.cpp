// The spectrum tools of the ribbon and the frame's graph keys: each command takes the graph
// window of the active page and, when it is of the class the tool belongs to, calls its
// routine; a window of another class leaves the entry disabled and the command does nothing.
#include "app/DbChild.h"

#include "graphs/windows/GraphWnd_Spec.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "graphs/windows/spectrum/SpecLabelsBands.h"
#include "platform/ui/CmdRouter.h"

using platform::ui::CmdUI;

namespace {

// The label-kind entries, answered by the window's own command handler.
bool IsLabelKindCommand(uint32_t id) {
    return LabelKindOfCommand(int(id)) != 0;
}

// The cursor types of the ribbon and the frame's keys N, S, H, B and D: the cursor mode each one
// sets; -1 for other ids.
int CursorModeOfKey(uint32_t id) {
    for (int mode = 0; mode < 10; ++mode)
        if (IGraphWnd::kCursorModeCommands[mode] == id)
            return mode;
    return -1;
}

} // namespace

bool CDBChild::UpdateSpectrumToolRule(CmdUI& ui) {
    const uint32_t id = ui.GetID();
    IDbGraphWnd* graph = GetActiveGraphWindow();
    auto* spec = dynamic_cast<GraphWnd_Spec*>(graph);
    const bool data = spec && spec->HasData();
    switch (id) {
    case 33236:
        if (auto* time = dynamic_cast<GraphWnd_Time*>(graph))
            ui.Enable(time->CanLocatePeak());
        else
            ui.Enable(spec && spec->CanLocatePeak());
        return true;
    case 34317:
    case 34407:
        ui.Enable(spec != nullptr);
        return true;
    case 34546:
    case 34512:
        ui.Enable(spec && spec->IsCursorOn());
        return true;
    case 34520:
    case 34522:
        ui.Enable(spec && spec->HasFixedCursors());
        return true;
    case 33318:
    case 33626:
    case 33627:
    case 33628:
        ui.Enable(spec && spec->CanShowBands());
        return true;
    case 34036:
        ui.Enable(spec && !spec->ShowsCepstrum());
        return true;
    case 33179:
        ui.Enable(data && spec->SupportsUserLabels());
        return true;
    case 33181:
        ui.Enable(data && spec->SupportsUserLabels() && spec->CanScrollLabelGroup());
        return true;
    case 33222:
        ui.Enable(data && spec->CanChangeQuantity());
        return true;
    case 33223:
        ui.Enable(data && spec->CanSetQuantity(4));
        return true;
    case 33225:
        ui.Enable(data && spec->CanSetQuantity(3));
        return true;
    case 33224:
        ui.Enable(data && spec->CanSetQuantity(2));
        return true;
    default:
        break;
    }
    if (IsLabelKindCommand(id)) {
        const int kind = LabelKindOfCommand(int(id));
        if (auto* time = dynamic_cast<GraphWnd_Time*>(graph))
            ui.Enable(time->HasData() && time->CanShowLabelKind(kind));
        else
            ui.Enable(data && spec->CanShowLabelKind(kind));
        return true;
    }
    return false;
}

void CDBChild::OnSpectrumTool(uint32_t id) {
    IDbGraphWnd* graph = GetActiveGraphWindow();
    // The router asks the rule first; a command dispatched past it still finds the class test.
    if (auto* time = dynamic_cast<GraphWnd_Time*>(graph)) {
        if (id == 33236)
            time->LocatePeak();
        else if (IsLabelKindCommand(id))
            time->SendMessage(platform::ui::WM_COMMAND, uintptr_t(id), 0);
        return;
    }
    auto* spec = dynamic_cast<GraphWnd_Spec*>(graph);
    if (!spec)
        return;
    switch (id) {
    case 33236:
        spec->LocatePeak();
        break;
    case 34317:
        spec->FindHarmonics();
        break;
    case 34407:
        spec->FindSidebands();
        break;
    case 34512:
        spec->AddFixedCursor();
        break;
    case 34520:
        spec->SwitchFixedCursor();
        break;
    case 34522:
        spec->TakeFirstFixedCursor();
        break;
    case 33626:
    case 33627:
    case 33628:
        spec->SetBandView(int(id - 33626 + 1));
        break;
    case 34036:
        spec->ToggleFamilyList();
        break;
    case 33179:
        spec->CycleLabelKind();
        spec->setFocus();
        break;
    case 33181:
        spec->ScrollLabelGroup();
        break;
    case 33222:
        spec->CycleQuantity();
        break;
    case 33223:
        spec->SetQuantity(4);
        break;
    case 33225:
        spec->SetQuantity(3);
        break;
    case 33224:
        spec->SetQuantity(2);
        break;
    default:
        if (IsLabelKindCommand(id))
            spec->OnCommand(int(id), 0);
        break;
    }
}

void CDBChild::OnGraphKey(uint32_t id) {
    auto* graph = dynamic_cast<IGraphWnd*>(GetActiveGraphWindow());
    if (!graph || !graph->HasData())
        return;
    if (id == 33621) {
        graph->AutoScale();
    } else {
        const int mode = CursorModeOfKey(id);
        if (mode < 0)
            return;
        graph->SetCursorMode(mode);
    }
    // The window's own keys act next, without a click into it first.
    graph->setFocus(Qt::OtherFocusReason);
}

std::vector<platform::ui::Accelerator> CDBChild::GraphKeyAccelerators() {
    return {{QKeySequence(Qt::Key_F), 34317}, {QKeySequence(Qt::CTRL | Qt::Key_B), 34407},
            {QKeySequence(Qt::Key_N), 33555}, {QKeySequence(Qt::Key_S), 33556},
            {QKeySequence(Qt::Key_H), 33579}, {QKeySequence(Qt::Key_B), 33572},
            {QKeySequence(Qt::Key_D), 33574}, {QKeySequence(Qt::CTRL | Qt::Key_A), 33621}};
}
