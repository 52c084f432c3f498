#include "instruments/analysers/zemo/ZemoModels.h"

#include "core/FileUtils.h"
#include "core/TickSource.h"
#include "platform/ProcessTable.h"
#include "platform/ShellLauncher.h"
#include "settings/UserGlobalSettings.h"
#include "settings/VirtualUnitLauncher.h"

#include <algorithm>
#include <atomic>

QString GetZemo3ModelText() {
    return QStringLiteral("K210 Zemo3 Pro");
}

QString GetZemo3ShortName() {
    return QStringLiteral("Zemo3 Pro");
}

QString GetZemo5ModelText() {
    return QStringLiteral("Zemo5 Pro");
}

bool CZemo3Instrument::FindDrive(QString& root) {
    QString volumeRoot;
    if (!FindVolumeByLabel(GetVolumeLabelPrefix(), volumeRoot))
        return false;
    // Its kind folders begin with "/", so this root has none at its end.
    root = volumeRoot + QStringLiteral("Zemo3");
    return PathExists(root) || CreateFolderForEveryone(root);
}

bool CZemo5Instrument::FindDrive(QString& root) {
    return FindVolumeByLabel(GetVolumeLabelPrefix(), root);
}

namespace {

// The last look at the processes, in the low 32 bits of the tick count, and its answer.
std::atomic<uint32_t> g_lastCheckTick{static_cast<uint32_t>(GetTickCountMs())};
std::atomic<bool> g_unitRunning{false};
// Set by a start: the next question looks at the processes whatever the tick.
std::atomic<bool> g_checkDue{false};

bool IsVirtualUnitRunning() {
    std::vector<platform::ProcessEntry> processes;
    platform::ListProcesses(processes);
    // Only the model's own program name: the generic one may be another analyser's unit.
    return std::any_of(processes.begin(), processes.end(), [](const platform::ProcessEntry& process) {
        return process.exeName.compare(QStringLiteral("K230_VirtualUnit"), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

void ResetVirtualUnitProcessCheck() {
    g_lastCheckTick = static_cast<uint32_t>(GetTickCountMs());
    g_unitRunning = false;
    g_checkDue = false;
}

void CVirtualUnit_Instrument::OpenExternal() {
    const QString program = GetVirtualUnitProgram();
    if (!program.isEmpty())
        platform::GetShellLauncher().StartDetached(program, {});
    g_checkDue = true;
}

bool CVirtualUnit_Instrument::CanOpenExternal() {
    const uint32_t now = static_cast<uint32_t>(GetTickCountMs());
    if (!g_checkDue.exchange(false) && now - g_lastCheckTick.load() <= 1000u)
        return !g_unitRunning;
    const bool running = IsVirtualUnitRunning();
    g_unitRunning = running;
    g_lastCheckTick = now;
    return !running;
}

int CVirtualUnit_Instrument::GetChannelCount() {
    return g_UserGlobalSettings.GetVirtualUnitMaxChannels();
}
