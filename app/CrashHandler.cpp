#include "app/CrashHandler.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/InternetUtils.h"
#include "core/NumberText.h"
#include "core/ProgramFolders.h"
#include "core/ProgramLog.h"
#include "core/ProgramVersion.h"
#include "core/ShellUtils.h"
#include "core/WindowsVersion.h"
#include "platform/CrashReport.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

namespace {

std::function<bool()> g_isConnected;
std::function<QString()> g_computerName;

bool Connected() {
    return g_isConnected ? g_isConnected() : IsInternetConnected();
}

QString ComputerName() {
    return g_computerName ? g_computerName() : GetComputerNameText();
}

constexpr uint32_t kCrashCountWrap = 512;
constexpr uint32_t kReportLimit = 64;

} // namespace

void SetCrashReportHooks(std::function<bool()> isConnected, std::function<QString()> computerName) {
    g_isConnected = std::move(isConnected);
    g_computerName = std::move(computerName);
}

QString GetCrashMarkerPath() {
    return QFileInfo(GetCfgIniPath()).absolutePath() + QLatin1Char('/') + GetModuleFileTitle() +
           QStringLiteral(".crash");
}

void InstallCrashHandler() {
    const QString title = GetModuleFileTitle();
    const QString folder = GetLogFolder();
    QDir().mkpath(folder);
    // The handler opens the log anew by its path, where it is at the crash (it may have been kept
    // aside since); this descriptor serves only where that open fails. Appending: each line goes
    // to the end even when another writer appended since.
    const QString logPath = GetLogFilePath();
    const int fd = OpenLogForAppend(logPath);
    platform::CrashDumpExtras extras;
    extras.title = title;
    extras.infoPath = folder + QLatin1Char('/') + title + QStringLiteral("_dumpinfo.txt");
    extras.markerPath = GetCrashMarkerPath();
    extras.user = GetWindowsUserName();
    extras.computer = ComputerName();
    extras.version = GetProgramVersionText();
    extras.system = GetWindowsVersionText();
    extras.dumpLevel = &g_UserGlobalSettings.MinidumpLevel;
    extras.marineFlag = &g_UserGlobalSettings.MarineVer;
    platform::InstallFatalSignalReport(fd, folder + QLatin1Char('/') + title + QStringLiteral(".dmp"), extras,
                                       logPath);
}

bool TakeCrashMarker() {
    const QString path = GetCrashMarkerPath();
    QFile marker(path);
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = marker.read(32).trimmed();
    marker.close();
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    settings.CloseOk = 0;
    settings.CrashReason = text.toUInt();
    settings.Save();
    QFile::remove(path);
    return true;
}

QString BuildCrashReportBody() {
    const cUserGlobalSettings& settings = g_UserGlobalSettings;
    const QString errorCode =
        settings.CrashReason != 0 ? FormatString(u"%08X", settings.CrashReason) : QStringLiteral("0");
    return EncodeFormBody({
        {QStringLiteral("user_name"), GetWindowsUserName()},
        {QStringLiteral("comp_name"), ComputerName()},
        {QStringLiteral("orvex_ver"), GetProgramVersionText()},
        {QStringLiteral("crash_count"), FormatIntGrouped(settings.CrashCnt)},
        {QStringLiteral("crash_ver_count"), FormatIntGrouped(settings.CrashCntVer)},
        {QStringLiteral("sys_ver"), GetWindowsVersionText()},
        {QStringLiteral("error_code"), errorCode},
    });
}

bool SendCrashReport() {
    const cUserGlobalSettings& settings = g_UserGlobalSettings;
    // No maker's server is known unless one is set.
    if (settings.QuelmServer.trimmed().isEmpty())
        return false;
    QString answer;
    if (!PostForm(settings.QuelmServer, settings.CrashScript2, BuildCrashReportBody(), answer))
        return false;
    const int32_t value = TextToInt(answer);
    return value >= 1000 && value <= 1099;
}

void ReportCrashAtStartup() {
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    if (settings.MarineVer || !settings.CrashRep || settings.CloseOk)
        return;
    if (!Connected())
        return;
    const uint32_t count = static_cast<uint32_t>(settings.CrashCnt) + 1;
    settings.CrashCnt = count > kCrashCountWrap ? 0 : static_cast<int32_t>(count);
    settings.CrashCntVer += 1;
    if (static_cast<uint32_t>(settings.CrashCntVer) < kReportLimit)
        SendCrashReport();
    settings.CloseOk = 1;
    settings.CrashReason = 0;
}
