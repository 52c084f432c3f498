// The frame's instrument commands: one button per portable instrument model, which opens that
// model's window in place of the instrument window open before.
#include "app/MainFrame.h"
#include "app/ProgramIcon.h"
#include "app/accounts/UserAccounts.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrMenu.h"
#include "instruments/framework/Instrument.h"
#include "instruments/gui/AnalyserInstrumentWnds.h"
#include "instruments/gui/K350InstrumentWnd.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RibbonBar.h"
#include "settings/VirtualUnitLauncher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

using namespace platform::ui;

namespace {

// Six command ids each stand for one instrument window, and opening one closes the instrument
// window found open. OnInstrumentCommand does the closing, makes the new window through
// NewInstrumentWindow and hooks its close. It shares IsInstrumentWindowOpen with the update
// handler, so the command whose window is open is both disabled and ignored. The hook ends in
// OnInstrumentWindowClosed, which calls RestoreInstrumentWindows when the last instrument window
// goes.
constexpr uint32_t kZemo4Pro = 32865;
constexpr uint32_t kZemo3 = 32866;
constexpr uint32_t kK350 = 32867;
constexpr uint32_t kK360 = 32868;
constexpr uint32_t kZemo5 = 32869;
constexpr uint32_t kVirtualUnit = 32884;

// An id in the command range that has no model gives null, on which the command stops. The caller
// owns the window until its frame is created.
CInstrumentWnd* NewInstrumentWindow(uint32_t id) {
    switch (id) {
    case kZemo4Pro:
        return new CZemo4ProInstrumentWnd;
    case kZemo3:
        return new CZemo3InstrumentWnd;
    case kK350:
        return new CK350InstrumentWnd;
    case kK360:
        return new CK360InstrumentWnd;
    case kZemo5:
        return new CZemo5InstrumentWnd;
    case kVirtualUnit:
        return new CVirtualUnitWnd;
    default:
        return nullptr;
    }
}

bool FolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

const platform::ui::CmdMap* CMainFrame::InstrumentCommandsMap::GetThisCmdMap() {
    using ThisClass = CMainFrame;
    // Built once, on the first call, and kept for the program's life, so the returned pointer
    // stays valid.
    static const platform::ui::CmdMap map = [] {
        platform::ui::CmdMap m;
        m.base = platform::ui::CmdTarget::GetThisCmdMap();
        ON_CMD_RANGE(ID_INSTRUMENT_FIRST, ID_INSTRUMENT_LAST, OnInstrumentCommand)
        ON_UPDATE_CMD_UI_RANGE(ID_INSTRUMENT_FIRST, ID_INSTRUMENT_LAST, OnUpdateInstrumentCommand)
        return m;
    }();
    return &map;
}

bool CMainFrame::IsInstrumentWindowOpen(uint32_t id) const {
    auto* open = dynamic_cast<CInstrumentWnd*>(FindMdiChildOfKind(CMyChildFrame::kInstrumentWindow));
    if (!open)
        return false;
    // The class is tested beside the type. A CVirtualUnitWnd whose type reads INSTRUMENT_ZEMO4PRO
    // matches neither 32865 nor 32884, so both commands stay enabled.
    const bool virtualUnit = dynamic_cast<CVirtualUnitWnd*>(open) != nullptr;
    const int type = open->GetInstrumentType();
    switch (id) {
    case kZemo4Pro:
        return type == INSTRUMENT_ZEMO4PRO && !virtualUnit;
    case kZemo3:
        return type == INSTRUMENT_ZEMO3;
    case kK350:
        return type == INSTRUMENT_K350;
    case kK360:
        return type == INSTRUMENT_K360;
    case kZemo5:
        return type == INSTRUMENT_ZEMO5;
    case kVirtualUnit:
        return type == INSTRUMENT_VIRTUAL_UNIT && virtualUnit;
    default:
        return false;
    }
}

void CMainFrame::OnUpdateInstrumentCommand(CmdUI& ui) {
    ui.Enable(!IsInstrumentWindowOpen(ui.GetID()));
}

// Counts on the closing window still being among ChildFrames: a count of 1 that is this window
// means it is the last. With a second instrument window the count is 2 and nothing is restored.
void CMainFrame::OnInstrumentWindowClosed(CInstrumentWnd* closing) {
    int open = 0;
    bool closingIsOne = false;
    for (CMyChildFrame* frame : ChildFrames())
        if (frame->GetWindowKind() == CMyChildFrame::kInstrumentWindow) {
            ++open;
            closingIsOne = closingIsOne || frame == closing;
        }
    if (open == 1 && closingIsOne)
        RestoreInstrumentWindows();
}

void CMainFrame::OnInstrumentCommand(uint32_t id) {
    if (!CheckCanEditRoutes(this))
        return;
    // Stands before the test for an open window, so the ribbon changes category even when the
    // command then has nothing to open.
    if (m_pRibbonBar && m_ribbon.route && m_pRibbonBar->GetActiveCategory() != m_ribbon.route &&
        m_pRibbonBar->GetActiveCategory())
        m_pRibbonBar->SetActiveCategory(m_ribbon.route);
    if (IsInstrumentWindowOpen(id))
        return;
    if (auto* open = dynamic_cast<CInstrumentWnd*>(FindMdiChildOfKind(CMyChildFrame::kInstrumentWindow))) {
        // An empty project list closes without a question; with projects, any answer but Yes keeps
        // the old window.
        if (!open->IsProjectListEmpty() &&
            ShowMessageBox(this, g_strCommon.msgCloseInstrWnd, g_strCommon.Question,
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The QPointer turns null when the window is destroyed, which tells three outcomes apart:
        // still visible means the close was refused, hidden but alive is deleted here, null is
        // already gone.
        QPointer<CInstrumentWnd> old(open);
        open->SendMessage(WM_CLOSE);
        // The window deletes itself once closed; the new one comes after it is gone.
        if (old && old->isVisible())
            return;
        if (old)
            delete old.data();
    }
    // The search runs only when the known installation is not valid, and the folders are read
    // after it so that its result counts. Either folder missing ends the command with its own
    // message.
    if (id == kVirtualUnit) {
        if (!IsVirtualUnitInstallationValid())
            FindVirtualUnitInstallation();
        if (!FolderExists(GetVirtualUnitFolder(false))) {
            ShowMessageBox(this, g_strCommon.msgVirtualUnitPathNotSet, g_strCommon.Error, MB_ICONERROR);
            return;
        }
        if (!FolderExists(GetVirtualUnitDataFolder(false))) {
            ShowMessageBox(this, g_strCommon.msgZemo4VirtualUnitDiscNotPresent, g_strCommon.Error,
                           MB_ICONERROR);
            return;
        }
    }
    CInstrumentWnd* wnd = NewInstrumentWindow(id);
    if (!wnd)
        return;
    wnd->setWindowTitle(g_strMenu.Instrument);
    AddChild(wnd);
    if (!wnd->CreateFrame()) {
        delete wnd;
        return;
    }
    // The application object has no icon of its own: the window takes the program's, as the
    // database windows do.
    wnd->setWindowIcon(GetProgramIcon());
    // Set only once the frame exists, so the delete after a failed CreateFrame cannot reach
    // OnInstrumentWindowClosed.
    wnd->SetCloseNotification([this](CInstrumentWnd* closing) { OnInstrumentWindowClosed(closing); });
    wnd->show();
    MDIActivate(wnd);
    ArrangeWindows();
}
