/*
 * Finds the installed virtual unit and keeps its program folder and data folder as a pair in
 * g_UserGlobalSettings, which the getters and checks here read. A search goes from the registry to
 * the install folder, then to the ini file in it and the data folder that file names, and stores
 * the pair once every step has held. The migration fills the same pair from the older keys
 * instead; through CheckVirtualUnitSettings it runs only while the new key is missing.
 */
#include "settings/VirtualUnitLauncher.h"

#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "core/ProgramLog.h"
#include "platform/PathSeparators.h"
#include "platform/ProgramPath.h"
#include "platform/Registry.h"
#include "settings/UserGlobalSettings.h"

const char* const kVirtualUnitUninstallKeys[2] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6B3E2F4A-91C7-4D58-A0E3-7F2C5D8B1E64}_is1",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{D47A0C93-2E5B-4F16-8C9D-3B71E6A245F0}_is1",
};

namespace {

const QString kOther = QStringLiteral("Other_v2");

QString ProgramIn(const QString& folder, const char* name) {
    return folder + QStringLiteral("/bin/") + QLatin1String(name) + platform::GetExecutableSuffix();
}

QString GenericProgram(const QString& folder) {
    return ProgramIn(folder, "VirtualUnit");
}

QString K230Program(const QString& folder) {
    return ProgramIn(folder, "K230_VirtualUnit");
}

// The first key that yields the value decides: an empty text there ends the lookup with false, and
// the second key is not tried.
bool ReadInstallLocation(QString& folder) {
    for (const char* key : kVirtualUnitUninstallKeys) {
        if (platform::ReadRegistryText(QString::fromLatin1(key), QStringLiteral("InstallLocation"), folder))
            return !folder.isEmpty();
    }
    return false;
}

} // namespace

bool FindVirtualUnitInstallation(QString* installFolder, QString* dataFolder) {
    QString folder;
    if (!ReadInstallLocation(folder))
        return false;
    folder = platform::NormalizeSeparators(folder);
    // Trailing separators go, so "C:/VU/" becomes "C:/VU" and the paths built from it below get a
    // single slash.
    while (folder.endsWith(u'/'))
        folder.chop(1);
    if (!PathExists(folder))
        return false;
    const QString ini = folder + QStringLiteral("/Zemo4.ini");
    if (!FileExists(ini))
        return false;
    // An empty "workdir" leaves "/data", which normally is no folder.
    const QString workDir = platform::NormalizeSeparators(
        GetIniString(ini, QStringLiteral("PATHS"), QStringLiteral("workdir"), QString()));
    const QString data = workDir + QStringLiteral("/data");
    if (!PathExists(data))
        return false;
    if (!HasGenericVirtualUnitProgram(folder) && !HasK230VirtualUnitProgram(folder))
        return false;
    // Nothing is stored before this point, so a search that fails at one of the checks above
    // leaves the earlier settings as they were.
    g_UserGlobalSettings.VirtUnitZemo4Dir = folder;
    g_UserGlobalSettings.VirtUnitZemo4DataDir = data;
    if (installFolder)
        *installFolder = folder;
    if (dataFolder)
        *dataFolder = data;
    return true;
}

QString GetVirtualUnitFolder(bool search) {
    QString folder;
    // A search that succeeds updates both stored folders, not just the one asked for; a failed one
    // falls through to the folder already stored.
    if (search && FindVirtualUnitInstallation(&folder, nullptr))
        return folder;
    return g_UserGlobalSettings.VirtUnitZemo4Dir;
}

QString GetVirtualUnitDataFolder(bool search) {
    QString data;
    if (search && FindVirtualUnitInstallation(nullptr, &data))
        return data;
    return g_UserGlobalSettings.VirtUnitZemo4DataDir;
}

bool IsVirtualUnitConfigured() {
    return PathExists(g_UserGlobalSettings.VirtUnitZemo4Dir) &&
           PathExists(g_UserGlobalSettings.VirtUnitZemo4DataDir);
}

bool HasGenericVirtualUnitProgram(const QString& folder) {
    return FileExists(GenericProgram(folder));
}

bool HasK230VirtualUnitProgram(const QString& folder) {
    return FileExists(K230Program(folder));
}

QString GetVirtualUnitProgram() {
    const QString& folder = g_UserGlobalSettings.VirtUnitZemo4Dir;
    if (folder.isEmpty())
        return QString();
    const QString k230 = K230Program(folder);
    return FileExists(k230) ? k230 : GenericProgram(folder);
}

void CheckVirtualUnitSettings() {
    // The presence of the key counts, not its text: the migration writes it even when the folder
    // is empty.
    if (!g_UserGlobalSettings.KeyExistsInSection(kOther, QStringLiteral("VirtUnitZemo4Dir")))
        MigrateVirtualUnitSettings();
}

void MigrateVirtualUnitSettings() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    QString folder;
    // -1 is also the default for a missing key, so a stored -1 and no entry at all are treated
    // alike.
    int32_t choice = -1;
    s.ReadString(kOther, QStringLiteral("VirtualUnitFolder"), folder, QString());
    s.ReadInt(kOther, QStringLiteral("VirtualUnitDataFolder"), choice, -1);
    folder = platform::NormalizeSeparators(folder);
    const bool folderExists = PathExists(folder);
    // With neither an existing folder nor a choice there is nothing to take over, and the current
    // settings are written below as they stand.
    if (folderExists || choice != -1) {
        QString data;
        // For the folder "D:/VU", a missing choice or 1 gives "D:/VU/Zemo4_DISC", 0 gives
        // "D:/VU/data" and another number gives "D:/VU" itself.
        if (choice == -1 || choice == 1)
            data = folder + QStringLiteral("/Zemo4_DISC");
        else if (choice == 0)
            data = folder + QStringLiteral("/data");
        else
            data = folder;
        // Both paths have to exist, or both settings are emptied: the pair is taken over whole or
        // not at all.
        if (folderExists && PathExists(data)) {
            s.VirtUnitZemo4Dir = folder;
            s.VirtUnitZemo4DataDir = data;
        } else {
            s.VirtUnitZemo4Dir.clear();
            s.VirtUnitZemo4DataDir.clear();
        }
    }
    // The new keys reach the file in the same edit that deletes the old ones: a run ended
    // before the next save of the settings keeps one form or the other.
    const bool written = s.RunAsOneEdit([&] {
        s.WriteString(kOther, QStringLiteral("VirtUnitZemo4Dir"), s.VirtUnitZemo4Dir);
        s.WriteString(kOther, QStringLiteral("VirtUnitZemo4DataDir"), s.VirtUnitZemo4DataDir);
        for (const char* key :
             {"VirtualUnitFolder", "VirtualUnitDataFolder", "DetectVirtUnitZemo4", "csVirtualUnitDataFolder"})
            s.DeleteKey(kOther, QString::fromLatin1(key));
    });
    if (!written) {
        // The old keys stay for the next start to take over.
        const QString text = QStringLiteral("Virtual unit folders not taken over: %1 can't be written (%2)")
                                 .arg(s.GetIniPath(), qt_error_string(errno));
        WriteLog(QStringLiteral("%s"), text);
        qWarning("%s", qUtf8Printable(text));
    }
}
