/*
 * Gives the analyser windows their instrument, their toolbar and their binding to a data folder or
 * drive. The base frame calls CreateInstrument, then BuildToolbar, and OnCreated at the end; the
 * virtual ToolbarStrip lets one BuildToolbar serve several models with different images. Showing
 * the window can run OnCreated again.
 */
#include "instruments/gui/AnalyserInstrumentWnds.h"

#include "core/texts/StrInstr.h"
#include "instruments/analysers/zemo/ZemoModels.h"
#include "settings/UserGlobalSettings.h"
#include "settings/VirtualUnitLauncher.h"

#include <QShowEvent>

namespace {

// Makes paths comparable that differ only in how they end: "D:/unit/" and "D:/unit\" both become
// "D:/unit".
QString WithoutTrailingSlashes(QString path) {
    while (path.endsWith(u'/') || path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

} // namespace

CInstrument* CZemo4ProInstrumentWnd::CreateInstrument() {
    return new CZemo4ProInstrument;
}

CInstrument* CZemo3InstrumentWnd::CreateInstrument() {
    return new CZemo3Instrument;
}

CInstrument* CZemo5InstrumentWnd::CreateInstrument() {
    return new CZemo5Instrument;
}

CInstrument* CVirtualUnitWnd::CreateInstrument() {
    return new CVirtualUnit_Instrument;
}

void CZemo4ProInstrumentWnd::BuildToolbar() {
    const int strip = ToolbarStrip();
    AddToolbarButton(ID_INSTR_CONNECT, strip, 0, g_strInstr.Connect);
    AddToolbarButton(ID_INSTR_SAFE_REMOVE, strip, 1, g_strInstr.SafelyRemove);
    AddToolbarButton(ID_INSTR_FIND, strip, 2, g_strInstr.Find);
    AddToolbarButton(ID_INSTR_RECEIVE, strip, 3, g_strInstr.Receive);
    AddToolbarButton(ID_INSTR_SEND, strip, 4, g_strInstr.Send);
    AddToolbarButton(ID_INSTR_STORE, strip, 5, g_strInstr.Store);
    AddToolbarSeparator();
    AddToolbarButton(ID_INSTR_BDL_IMPORT, strip, 7, g_strInstr.BDLImport);
    AddToolbarButton(ID_INSTR_BDL_EXPORT, strip, 8, g_strInstr.BDLExport);
    if (g_UserGlobalSettings.ShowSkipRecords) {
        AddToolbarSeparator();
        AddRecordsToggle(strip);
    }
}

void CVirtualUnitWnd::BuildToolbar() {
    const int strip = ToolbarStrip();
    AddToolbarButton(ID_INSTR_RECEIVE, strip, 0, g_strInstr.Receive);
    AddToolbarButton(ID_INSTR_SEND, strip, 1, g_strInstr.Send);
    AddToolbarButton(ID_INSTR_STORE, strip, 2, g_strInstr.Store);
    AddToolbarButton(ID_INSTR_RUN, strip, 3, g_strInstr.Run);
    if (g_UserGlobalSettings.ShowSkipRecords) {
        AddToolbarSeparator();
        AddRecordsToggle(strip);
    }
}

void CZemo4ProInstrumentWnd::showEvent(QShowEvent* event) {
    CInstrumentWnd::showEvent(event);
    auto* analyser = dynamic_cast<CZemo4ProInstrument*>(GetInstrument());
    if (!analyser)
        return;
    // An analyser already rooted in the virtual unit's data folder keeps its binding; with any
    // other root OnCreated runs at each show event.
    if (WithoutTrailingSlashes(analyser->GetDriveRoot()) ==
        WithoutTrailingSlashes(GetVirtualUnitDataFolder(false)))
        return;
    OnCreated();
}

void CVirtualUnitWnd::OnCreated() {
    auto* analyser = dynamic_cast<CZemo4ProInstrument*>(GetInstrument());
    // Posted rather than called, because CreateFrame is still running when it calls OnCreated; the
    // read then starts from the message queue. Without a successful attach nothing is posted.
    if (analyser && analyser->AttachToFolder(GetVirtualUnitDataFolder(false)))
        PostMessage(platform::ui::WM_COMMAND, ID_INSTR_RECEIVE);
}
