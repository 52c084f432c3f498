// The frame's auto-refresh of the open database windows, its title, its close request and the
// hand-over of a file from a second instance.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/accounts/UserAccounts.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "online/servicelink/ServiceLink.h"
#include "platform/ProcessEnd.h"
#include "platform/ui/App.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QMdiArea>

#include <chrono>
#include <thread>

namespace {

// Shared by both countdowns so that their pane texts look alike: label "Refresh" with 12 gives
// "Refresh (12)".
QString CountText(const QString& label, int32_t value) {
    return label + QStringLiteral(" (") + FormatIntGrouped(value) + QLatin1Char(')');
}

// The leading blank belongs to the suffix, so the title can append it unconditionally; with nobody
// logged in it is empty and leaves no trace.
QString LoggedInUserSuffix() {
    const UserAccount* user = g_UserAccounts.GetLoggedUser();
    return user ? QStringLiteral(" (") + user->m_UserName + QLatin1Char(')') : QString();
}

// Null when there is no application object yet, no main window, or a main window of another class;
// callers must test the result.
CMainFrame* MainFrameOfApp() {
    platform::ui::App* app = platform::ui::App::Instance();
    return app ? dynamic_cast<CMainFrame*>(app->GetMainWnd()) : nullptr;
}

} // namespace

// Returns a separate list, top window first. Callers can close windows while looping over it
// without disturbing the walk through the children.
QList<CDBChild*> CMainFrame::GetDbChildren() const {
    QList<CDBChild*> windows;
    for (CMyChildFrame* child = GetTopMdiChild(); child; child = GetNextMdiChild(child))
        // A window already destroyed waits only for its deletion.
        if (child->GetWindowKind() == CMyChildFrame::kDatabaseWindow && child->GetSafeHwnd())
            if (auto* db = dynamic_cast<CDBChild*>(child))
                windows.append(db);
    return windows;
}

void CMainFrame::StartAutoRefresh() {
    m_refreshCountdown = 0;
    m_pauseCountdown = -1;
    // The id is kept only when the timer was really set, since IsAutoRefreshRunning and OnTimer
    // both judge by it.
    if (SetTimer(kAutoRefreshTimerId, kAutoRefreshPeriodMs))
        m_autoRefreshTimer = kAutoRefreshTimerId;
}

void CMainFrame::StopAutoRefresh() {
    if (m_autoRefreshTimer)
        KillTimer(m_autoRefreshTimer);
    // With the id at 0, OnTimer ignores a tick of this timer that still arrives, so no countdown
    // text can reappear in the pane emptied below.
    m_autoRefreshTimer = 0;
    m_refreshCountdown = -1;
    m_pauseCountdown = -1;
    SetDbWindowsPaneText(kAutoRefreshPane, QString());
}

// Calling it again during a pause sets the count back to 0, so the pause runs its full length from
// the latest mouse move.
bool CMainFrame::PauseAutoRefresh() {
    const cUserGlobalSettings& settings = g_UserGlobalSettings;
    if (settings.PauseRefresh == 0 || settings.AutoResfresh != 1)
        return false;
    m_pauseCountdown = 0;
    return true;
}

// The pane shows the remaining time while the members count upwards. With an interval of 3 the
// ticks show 3, 2, 1 and 0, and the tick showing 0 reloads, so a reload comes on every fourth
// tick. The settings are read afresh on each tick, so a changed interval counts without a restart
// of the timer.
void CMainFrame::OnAutoRefreshTick() {
    const cUserGlobalSettings& settings = g_UserGlobalSettings;
    const int32_t interval = settings.AutoRefreshInt;
    // A pause takes precedence: the refresh count stands still until the pause is over.
    if (m_pauseCountdown != -1) {
        const int32_t pauseLength = settings.PauseRefreshInt;
        SetDbWindowsPaneText(kAutoRefreshPane,
                             CountText(g_strCommon.PauseRefresh, pauseLength - m_pauseCountdown));
        if (m_pauseCountdown >= pauseLength) {
            m_pauseCountdown = -1;
            // The refresh counts as due once the pause ends. With a pause length of 2 the ticks
            // show 2, 1 and 0, and the tick after these reloads instead of waiting a whole
            // interval again.
            m_refreshCountdown = interval;
        } else {
            ++m_pauseCountdown;
        }
        return;
    }
    if (m_refreshCountdown == -1)
        return;
    SetDbWindowsPaneText(kAutoRefreshPane, CountText(g_strCommon.AutoRefresh, interval - m_refreshCountdown));
    if (m_refreshCountdown < interval) {
        ++m_refreshCountdown;
        return;
    }
    // Only online databases change behind the program's back.
    for (CDBChild* db : GetDbChildren()) {
        if (!db->IsOnlineDb())
            continue;
        db->ReloadGraphs();
        db->InvalidateTree(false);
        db->RefreshDataList();
        db->RefreshTreeSeverities();
        db->ReloadNotes();
    }
    m_refreshCountdown = 0;
}

void CMainFrame::OnManualRefresh() {
    for (CDBChild* db : GetDbChildren()) {
        const QString name = db->GetDb() ? db->GetDb()->GetName() : QString();
        // A database without a running service skips the download and only has its views renewed
        // below.
        if (!name.isEmpty() && ServiceLinkIsDbRunning(name)) {
            QString error;
            // These locals are written inside the lambda through references and read right after
            // the call, so the call must not return before the lambda has ended.
            bool asked = false;
            bool lost = false;
            // The service's answers are waited for away from the window, which keeps answering.
            platform::ui::RunAwayFromGui([&] {
                DbInfo info;
                // The download is requested only after the information was read, so info still
                // holds the previous download's stamp to compare with. Whichever call fails leaves
                // its text in error.
                asked = ServiceLinkReadDbInfo(name, info, error) && ServiceLinkDownloadDataNow(name, error);
                if (!asked)
                    return;
                // Waits until the collector reports a newer download, at most five seconds.
                const std::string before = info.lastDownload;
                const auto start = std::chrono::steady_clock::now();
                while (platform::SleepUnlessEndAsked(1000)) {
                    if (!ServiceLinkReadDbInfo(name, info, error)) {
                        lost = true;
                        return;
                    }
                    // Running out of time is no failure: asked stays true and lost false, and the
                    // window is renewed with the data present.
                    if (info.lastDownload != before ||
                        std::chrono::steady_clock::now() - start > std::chrono::milliseconds(5000))
                        return;
                }
            });
            // The user's close (or the program's end) cut the wait: what failed is not told, and
            // the windows are left to the close.
            if (lost || platform::WaitsCutAsked())
                return;
            // After this message the window's views are still renewed, and the loop goes on to the
            // next database.
            if (!asked)
                platform::ui::ShowMessageBox(this,
                                             FormatString(QStringLiteral("Err refresh data:\r\n%s"), error),
                                             g_strCommon.Error, platform::ui::MB_OK);
        }
        db->UpdateAllGraphs(1, 1);
        db->InvalidateTree(false);
        db->RefreshDataList();
        db->ReloadNotes();
    }
}

bool CMainFrame::SetDbWindowsPaneText(const QString& key, const QString& text) {
    m_paneTexts[key] = text;
    bool any = false;
    // SetPaneText stands before the "||" on purpose: the other way round, the first success would
    // keep the remaining windows from getting the text.
    for (CDBChild* db : GetDbChildren())
        any = db->SetPaneText(key, text) || any;
    return any;
}

QString CMainFrame::GetDbWindowsPaneText(const QString& key) const {
    const auto it = m_paneTexts.find(key);
    return it == m_paneTexts.end() ? QString() : it->second;
}

void CMainFrame::OnTimer(uintptr_t id) {
    MdiFrame::OnTimer(id);
    if (id == kAutoRefreshTimerId && m_autoRefreshTimer == kAutoRefreshTimerId)
        OnAutoRefreshTick();
}

bool SuspendAutoRefresh() {
    CMainFrame* frame = MainFrameOfApp();
    // False also tells ResumeAutoRefresh to do nothing, so a refresh that is switched off is not
    // started by the end of the long work.
    if (!frame || g_UserGlobalSettings.AutoResfresh != 1)
        return false;
    frame->StopAutoRefresh();
    return true;
}

void ResumeAutoRefresh(bool suspended) {
    if (!suspended)
        return;
    if (CMainFrame* frame = MainFrameOfApp())
        frame->StartAutoRefresh();
}

// --- the title ---

void CMainFrame::OnUpdateFrameTitle(bool addToTitle) {
    (void)addToTitle;
    const QString title = g_strCommon.Title;
    const QString suffix = LoggedInUserSuffix();
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
    // Gives for example "Title v2.3.4 (Ann)"; the revision is read but not shown. The suffix is
    // joined after the numbers are filled in, so a "%1" in a user name stays as it is.
    if (GetFileVersionNumbers(GetModuleFilePath(), major, minor, build, revision))
        setWindowTitle(QStringLiteral("%1 v%2.%3.%4").arg(title).arg(major).arg(minor).arg(build) + suffix);
    else
        setWindowTitle(title + suffix);
}

void CPallixApp::UpdateMainFrameTitle() {
    if (CMainFrame* frame = GetMainFrame())
        frame->OnUpdateFrameTitle(true);
}

// --- the close request ---

bool CMainFrame::CanClose() {
    // Each window may refuse; the frame closes only when none is left.
    for (CDBChild* db : GetDbChildren())
        db->SendMessage(platform::ui::WM_CLOSE);
    // The list is taken anew, because windows that accepted the close no longer appear in it; any
    // entry left is a refusal.
    if (!GetDbChildren().isEmpty())
        return false;
    // Reached only when the close goes ahead, so a refused close leaves the start-up setting
    // alone.
    KeepViewModesForNextStart();
    return true;
}

// --- the hand-over of a second instance ---

QString CMainFrame::HandedOverPath(uintptr_t dwData, const QByteArray& bytes) {
    if (dwData != CPallixApp::kCopyDataFileArgument)
        return QString();
    // UTF-16LE code units without a terminating zero; an odd last byte is dropped.
    const qsizetype units = bytes.size() / 2;
    QString path(units, Qt::Uninitialized);
    // The low byte comes first: 3A 04 becomes 0x043A. The casts to uint8_t keep a byte of 0x80 or
    // more from being sign-extended into the high half. Five bytes give two units.
    for (qsizetype i = 0; i < units; ++i)
        path[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8));
    return path;
}

bool CMainFrame::OnCopyData(uintptr_t dwData, const QByteArray& bytes) {
    const QString path = HandedOverPath(dwData, bytes);
    // Covers foreign identifiers as well as an empty path; the frame then stays where it is.
    if (path.isEmpty())
        return false;
    platform::ui::WaitCursor wait;
    if (isMinimized()) {
        repaint();
        if (QWidget* last = GetMdiArea()->currentSubWindow())
            last->repaint();
        showNormal();
    } else {
        raise();
        activateWindow();
    }
    OpenDatabaseFile(path);
    return false;
}
