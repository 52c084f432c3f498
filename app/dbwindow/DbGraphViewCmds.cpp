// The graph-view commands of the ribbon: each finds the active graph window (of the kind it
// needs) and calls one operation of it; without such a window the command does nothing. The
// sound commands, the wav player and the reference display belong here too.
#include "app/DbChild.h"

#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "core/gui/SoundMgr.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "graphs/windows/GraphWnd_Static2.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"
#include "tools/gui/WavPlayerDlg.h"

namespace {

// Sets a program flag to its other state; true when it was off.
bool ToggleFlag(int32_t& flag) {
    const bool wasOff = flag == 0;
    flag = wasOff ? 1 : 0;
    return wasOff;
}

} // namespace

IGraphWnd* CDBChild::GetActiveGraphView() const {
    return dynamic_cast<IGraphWnd*>(GetActiveGraphWindow());
}

void CDBChild::OnGraphViewCmd(uint32_t id) {
    IGraphWnd* graph = GetActiveGraphView();
    if (!graph)
        return;
    switch (id) {
    case 33544:
    case 33549:
    case 33550:
    case 33551: {
        const uint32_t grids[] = {33544, 33549, 33550, 33551};
        for (int i = 0; i < 4; ++i)
            if (grids[i] == id)
                graph->SetGridLines(i + 1);
        break;
    }
    case 33691:
        graph->ShowZoomDialog();
        break;
    case 34424:
        graph->SetRows();
        break;
    case 32939:
        graph->ChangeDisplayUnit();
        break;
    case 33188:
        if (graph->CanChangeXUnit())
            graph->ShowXUnitMenu();
        break;
    case 33591:
    case 33592:
    case 33593:
    case 33594:
    case 33595:
    case 34046:
    case 34469:
        // The window's own unit commands know its axis.
        if (graph->CanChangeXUnit())
            graph->SendMessage(platform::ui::WM_COMMAND, uintptr_t(id), 0);
        break;
    case 33242:
        graph->AddCursorMarks();
        break;
    case 33143:
        // Asked first, as the graph menu's Delete All User asks.
        if (platform::ui::ShowMessageBox(this, g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete,
                                         platform::ui::MB_OKCANCEL | platform::ui::MB_ICONQUESTION) ==
            platform::ui::IDOK)
            graph->DeleteAllMarks();
        break;
    case 33180:
        graph->SetShowMarks(!graph->GetShowMarks());
        break;
    case 33680:
        graph->SelectData();
        break;
    case 34228:
        if (CheckCanEditData(this))
            graph->SetAsReference();
        break;
    case 33014:
        if (ToggleFlag(g_UserGlobalSettings.LockCursor))
            graph->AlignCursor();
        break;
    case 33016:
        if (ToggleFlag(g_UserGlobalSettings.AlignTime))
            graph->AlignTime();
        break;
    case 33876: {
        // A maximised window that shows comes back; any other is maximised.
        const bool maximised = graph->IsMaximizedInPage();
        if (!maximised || (graph->isVisible() && !graph->isMinimized()))
            graph->ToggleMaximized();
        break;
    }
    case 34029:
    case 34030:
    case 34031: {
        const int types[] = {2, 3, 1};
        if (auto* trend = dynamic_cast<GraphWnd_Static2*>(graph))
            trend->SetLimitViewType(types[id - 34029]);
        else if (auto* stat = dynamic_cast<GraphWnd_Static*>(graph))
            stat->SetLimitViewMode(types[id - 34029]);
        break;
    }
    case 33352:
        // Shown limits go off; hidden ones come back in the setting's form.
        if (auto* stat = dynamic_cast<GraphWnd_Static*>(graph))
            stat->SetLimitViewMode(stat->GetLimitViewMode() == 2 ? GraphWnd_Static::GetLimitsOnMode() : 2);
        break;
    case 34611:
        if (auto* time = dynamic_cast<GraphWnd_Time*>(graph))
            time->ToggleAutocorrelation();
        break;
    default:
        break;
    }
}

// --- Sound ---

double CDBChild::GetPlaybackSpeed() const {
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetPlaybackSpeedFactor() : 1.0;
}

void CDBChild::OnSoundCmd(uint32_t id) {
    CSoundMgr& sound = GetSoundMgr();
    switch (id) {
    case 34011:
        if (IGraphWnd* graph = GetActiveGraphView()) {
            (void)sound.TakeOutputError();
            graph->PlaySignal(g_UserGlobalSettings.SoundLoop, GetPlaybackSpeed());
            m_soundRefusal.Tell(this, sound.TakeOutputError());
        }
        break;
    case 34150:
        // A new speed counts only for the sound that plays.
        if (IGraphWnd* graph = GetActiveGraphView(); graph && sound.IsPlaying()) {
            sound.Stop();
            graph->PlaySignal(g_UserGlobalSettings.SoundLoop, GetPlaybackSpeed());
        }
        break;
    case 34012:
        sound.Stop();
        break;
    case 34013:
        sound.Stop();
        ToggleFlag(g_UserGlobalSettings.SoundLoop);
        break;
    default:
        break;
    }
}

void CDBChild::PlayActiveGraphSound() {
    IGraphWnd* graph = GetActiveGraphView();
    if (!graph)
        return;
    GetSoundMgr().Stop();
    CDataCell* cell = graph->GetActiveDataCell();
    if (!cell)
        return;
    int record = -1;
    double speed = 0;
    double time = 0;
    if (!graph->GetCursorRecordInfo(&record, &speed, &time))
        record = -1;
    RunWavPlayer(cell, record);
}

void CDBChild::RunWavPlayer(CDataCell* cell, int recordId) {
    WavPlayerDlg dialog(cell, recordId, this);
    dialog.DoModal();
}

// --- The reference display ---

void CDBChild::OnViewReference() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    // Turning the display on shows references even where none was to be drawn.
    if (ToggleFlag(s.ViewReference) && s.DispRefer == 0)
        s.DispRefer = 1;
    UpdateAllGraphs(0, 0);
}
