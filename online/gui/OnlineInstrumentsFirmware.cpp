// The firmware update of a T516 unit: a chosen program file uploaded to the unit and started;
// a T516 installer is run silently and the unit followed until it reports its new version.
#include "online/gui/OnlineInstrumentsFirmware.h"
#include "online/gui/OnlineInstrumentsDlg.h"

#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "database/IOnlineUnit.h"
#include "online/t516/T516Unit.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace platform::ui;

namespace onlinegui {

bool IsT516InstallerPath(const QString& localPath) {
    return localPath.indexOf(QStringLiteral(".exe")) >= 1 && localPath.contains(QStringLiteral("T516_ver"));
}

int64_t PackUnitVersion(const std::array<int16_t, 4>& version) {
    return int64_t(version[0]) * 1000000 + int64_t(version[1]) * 10000 + int64_t(version[2]) * 100 +
           int64_t(version[3]);
}

bool SupportsRemoteUpdate(const std::array<int16_t, 4>& serverVersion) {
    return PackUnitVersion(serverVersion) > PackUnitVersion({5, 2, 1, 0});
}

QString FirmwareUnitPath(const QString& localPath) {
    return QStringLiteral("C:\\") + QFileInfo(localPath).fileName();
}

} // namespace onlinegui

namespace {

const QString kInstallerArguments =
    QStringLiteral("/VERYSILENT /SUPPRESSMSGBOXES /RESTARTAPPLICATIONS /NORESTART");

// The measuring engine's version text; false when the unit did not give it.
bool ReadEngineVersion(CT516_Unit& unit, QString& text) {
    std::array<int16_t, 4> version{};
    if (!unit.GetMeasEngineVersion(version))
        return false;
    text = FormatString(QStringLiteral("v%d.%d.%d.%d"), int(version[0]), int(version[1]), int(version[2]),
                        int(version[3]));
    return true;
}

// Waits the step on the GUI thread: the windows repaint, and take no input meanwhile.
void WaitStep(QWidget* window, int stepMs) {
    InputBlocker blocker;
    const double start = GetLocalTimeMs();
    while (GetLocalTimeMs() - start < stepMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100, stepMs)));
        PaintPump::RunInWait(window);
    }
}

} // namespace

void COnlineInstrumentsDlg::UpdateFirmware() {
    const strCommon& c = g_strCommon;
    std::vector<IOnlineUnit*> units;
    GetSelectedUnits(units);
    if (units.size() != 1) {
        ShowMessageBox(this, g_strT516InstrDlg.Msg_SelOnlyOneInstr, c.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    auto* unit = dynamic_cast<CT516_Unit*>(units.front());
    if (!unit)
        return;
    if (!unit->IsConnected()) {
        ShowMessageBox(this, QStringLiteral("Failed to connect to unit."), c.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    QStringList paths;
    if (!ShowOpenFilesDialog({QStringLiteral("exe"), QStringLiteral("*")}, paths, this) || paths.size() != 1)
        return;
    const QString localPath = paths.front();
    const QString fileName = QFileInfo(localPath).fileName();
    const QString unitPath = onlinegui::FirmwareUnitPath(localPath);
    auto error = [this, &c](const QString& text) {
        ShowMessageBox(this, text, c.Error, MB_OK | MB_ICONERROR);
    };
    auto info = [this, &c](const QString& text) {
        ShowMessageBox(this, text, c.Info, MB_OK | MB_ICONINFORMATION);
    };
    const QString uploadFailed = QStringLiteral("File upload failed..");

    if (!onlinegui::IsT516InstallerPath(localPath)) {
        bool uploaded = false;
        bool ran = false;
        {
            WaitCursor wait;
            uploaded = unit->UploadUnitFile(localPath, unitPath);
            if (uploaded)
                ran = unit->RunProgram(unitPath, QString());
        }
        if (!uploaded)
            error(uploadFailed);
        else if (ran)
            info(QStringLiteral("The file was successfully uploaded and run."));
        else
            error(QStringLiteral("Uploaded file execution failed.."));
        return;
    }

    std::array<int16_t, 4> serverVersion{};
    bool serverRead = false;
    {
        WaitCursor wait;
        serverRead = unit->GetServerVersion(serverVersion);
    }
    if (!serverRead) {
        error(QStringLiteral("T516_server version detection failed."));
        return;
    }
    if (!onlinegui::SupportsRemoteUpdate(serverVersion)) {
        error(QStringLiteral(
            "The online unit's firmware does not support remote update. The firmware must be in "
            "version v2.79.11 or later."));
        return;
    }
    QString oldVersion;
    bool oldRead = false;
    {
        WaitCursor wait;
        oldRead = ReadEngineVersion(*unit, oldVersion);
    }
    if (!oldRead) {
        error(QStringLiteral("Online unit version detection failed."));
        return;
    }
    if (ShowMessageBox(this,
                       QStringLiteral("The online unit has software version ") + oldVersion +
                           QStringLiteral(". \nDo you want to update it with ") + fileName +
                           QStringLiteral(" file?"),
                       c.Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    bool uploaded = false;
    {
        WaitCursor wait;
        uploaded = unit->UploadUnitFile(localPath, unitPath);
        // The installer restarts the unit's programs; whether its start was answered says nothing.
        if (uploaded)
            unit->RunProgram(unitPath, kInstallerArguments);
    }
    if (!uploaded) {
        error(uploadFailed);
        return;
    }

    double since = GetLocalTimeMs();
    for (;;) {
        WaitStep(this, m_nFirmwareStepMs);
        if (GetLocalTimeMs() - since >= m_nFirmwareQuestionMs) {
            if (ShowMessageBox(
                    this, QStringLiteral("Timed out. Would you like to wait for the update to complete?"),
                    c.Question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            since = GetLocalTimeMs();
            continue;
        }
        bool connected = false;
        {
            WaitCursor wait;
            connected = unit->IsConnected();
            if (!connected)
                unit->Connect();
        }
        if (!connected)
            continue;
        QString newVersion;
        bool newRead = false;
        {
            WaitCursor wait;
            newRead = ReadEngineVersion(*unit, newVersion);
        }
        if (!newRead)
            error(QStringLiteral("Online unit version detection failed (after update)."));
        else if (newVersion == oldVersion)
            info(QStringLiteral("The online unit has the same software version ") + newVersion +
                 QStringLiteral(" as before the update"));
        else
            info(QStringLiteral("Online unit has been updated from ") + oldVersion + QStringLiteral(" to ") +
                 newVersion + QStringLiteral("."));
        return;
    }
}
