// The frame's update check: a worker fetches the update information, the result is handled
// on the user-interface thread: the messages, the offer, the refusal while online collection
// runs, the download, the signature check and the start of the installer.
#include "app/MainFrame.h"
#include "app/PallixApp.h"
#include "app/update/Download.h"
#include "app/update/UpdateDialogs.h"
#include "app/update/UpdateSignature.h"
#include "core/FormatString.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUpdate.h"
#include "online/servicelink/ServiceLink.h"
#include "platform/ShellLauncher.h"
#include "platform/ui/BlockedCloses.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <optional>

#include <QFile>

using namespace platform::ui;

// The check runs in two halves joined by a window message. StartUpdateCheck starts a worker,
// RunUpdateCheck stores the result and the caller's three flags in members and posts
// WM_UPDATE_CHECK_DONE, and OnUpdateCheckDone reads them and may go on to InstallUpdate. While
// m_updateBusy is set, a further start is dropped. This command sets all three flags, so failures
// are shown and a skipped version is offered again; the program's start passes zeros and stays
// quiet about both.
void CMainFrame::OnCheckUpdate() {
    StartUpdateCheck(1, 1, 1);
}

void CMainFrame::StartUpdateCheck(int reportFailures, int force, int manual) {
    if (m_updateBusy.load())
        return;
    // A finished thread stays joinable until it is joined, and assigning over a joinable
    // std::thread ends the process.
    if (m_updateThread.joinable())
        m_updateThread.join();
    // Busy from here, so that a second press before the worker runs starts nothing.
    m_updateBusy = 1;
    ++m_updateWorkersStarted;
    m_updateThread =
        std::thread([this, reportFailures, force, manual] { RunUpdateCheck(reportFailures, force, manual); });
}

void CMainFrame::RunUpdateCheck(int reportFailures, int force, int manual) {
    m_updateBusy = 1;
    UpdateInfo info;
    info.Fetch();
    m_updateInfo = info;
    m_updateReportFailures = reportFailures;
    m_updateForce = force;
    m_updateManual = manual;
    // Cleared only after the results are stored. A start that sees it clear still joins this
    // thread, so the post below is done before the next worker begins.
    m_updateBusy = 0;
    // Dropped when the frame has no window by then.
    platform::ui::PostMsg(GetSafeHwnd(), WM_UPDATE_CHECK_DONE, 0, 0);
}

void CMainFrame::OnUpdateCheckDone() {
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    const UpdateInfo& info = m_updateInfo;
    if (info.status != 0) {
        if (m_updateReportFailures)
            ShowMessageBox(this, g_strUpdate.Msg_CnConUpdtServ, g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    // 3 goes with a skipped version: an unforced check stays silent until something newer than
    // SkipUpdateVer is offered. If 7 was skipped, 7 is passed over and 8 goes on to the next test.
    if (settings.CheckUpdate == 3 && !m_updateForce && !info.IsNewerThan(settings.SkipUpdateVer))
        return;
    if (!info.IsNewerThanProgram(!m_updateManual)) {
        if (m_updateReportFailures)
            ShowMessageBox(this, g_strUpdate.Msg_HaveActVer, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    UpdateDlg offer(info, this);
    if (offer.DoModal() != IDOK)
        return;
    switch (offer.m_result) {
    case UpdateDlg::SkipVersion:
        settings.CheckUpdate = 3;
        settings.SkipUpdateVer = info.GetOfferedVersionNumber();
        settings.Save();
        break;
    case UpdateDlg::Install:
        InstallUpdate();
        break;
    default:
        break;
    }
}

void CMainFrame::InstallUpdate() {
    const UpdateInfo& info = m_updateInfo;
    // Held in an optional so that reset can end the wait cursor before a message or the download
    // dialog appears.
    std::optional<platform::ui::WaitCursor> wait(std::in_place);
    QStringList running;
    ServiceLinkListRunningDbs(running);
    if (!running.isEmpty()) {
        wait.reset();
        ShowMessageBox(this, FormatString(g_strUpdate.Msg_RunOnlProj, running.join(QLatin1Char('\n'))),
                       g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    QString link, target;
    if (!info.GetDownloadLink(link) || !info.GetDownloadTarget(target))
        return;
    wait.reset();
    int state = DWLD_UNDEF;
    {
        // The user's close of the frame meanwhile is carried out once the download has ended.
        CatchBlockedCloses();
        // The block ends the hold before the signature is fetched and the questions below are
        // asked.
        CloseHold hold;
        DownloadProgressDlg download(g_strUpdate.OrvexUpdate, link, target, nullptr);
        download.DoModal();
        state = download.m_state;
    }
    // The suffix is appended to the whole name, so setup.exe is paired with setup.exe.sig.
    const QString signature = target + QStringLiteral(".sig");
    if (state == DWLD_OK) {
        // The signature beside the installer, fetched silently.
        DownloadRequest request;
        request.url = link + QStringLiteral(".sig");
        request.target = signature;
        // A failure is only remembered here, and whatever the attempt left on disk is removed; the
        // refusal follows after the question.
        const bool haveSignature = DownloadToFile(request) == DWLD_OK;
        if (!haveSignature)
            QFile::remove(signature);
        if (ShowMessageBox(this, FormatString(g_strUpdate.Msg_CanUpdtNow, target), g_strUpdate.OrvexUpdate,
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // A missing signature counts as a failed check. The check follows the answer, so it reads
        // the files as they are just before the start, not as they were when the question
        // appeared.
        if (!haveSignature || !VerifyUpdateSignature(target, signature, GetUpdateKeysPath())) {
            QFile::remove(target);
            QFile::remove(signature);
            ShowMessageBox(this,
                           QStringLiteral("The downloaded update could not be verified and was deleted."),
                           g_strCommon.Error, MB_OK | MB_ICONERROR);
            return;
        }
        platform::ShellOpen(target);
        // CloseMainWindow only posts the close, so this method returns before the frame goes.
        if (CPallixApp* app = GetPallixApp())
            app->CloseMainWindow();
        return;
    }
    // Any state but DWLD_OK drops what was downloaded. An abort by the user needs no message;
    // other states are shown in hexadecimal with their name, 10 as a.
    QFile::remove(target);
    if (state == DWLD_ABORT)
        return;
    ShowMessageBox(this,
                   FormatString(g_strUpdate.Msg_DwldFailed, FormatString(u"%x", state) +
                                                                QStringLiteral(" [") +
                                                                DownloadStateName(state) + QLatin1Char(']')),
                   g_strCommon.Error, MB_OK | MB_ICONERROR);
}
