#pragma once

#include <QString>

// Where the virtual unit is installed: searched through its installer's registration,
// kept in the settings object ("VirtUnitZemo4Dir" and "VirtUnitZemo4DataDir" of
// "Other_v2", saved with it), and taken over once from the keys of older versions.

// The uninstall keys that the virtual unit's two installer releases leave, in the order
// they are tried.
extern const char* const kVirtualUnitUninstallKeys[2];

// Searches the installation; on success stores both folders in the settings object,
// fills the out-texts that are given and returns true; otherwise changes nothing.
bool FindVirtualUnitInstallation(QString* installFolder = nullptr, QString* dataFolder = nullptr);
// The installation or data folder; with search the folder found, when the search succeeds.
QString GetVirtualUnitFolder(bool search);
QString GetVirtualUnitDataFolder(bool search);
// Both settings name existing paths.
bool IsVirtualUnitConfigured();
// folder + "/bin/VirtualUnit", or "/bin/K230_VirtualUnit", exists as a file.
bool HasGenericVirtualUnitProgram(const QString& folder);
bool HasK230VirtualUnitProgram(const QString& folder);
// The K230 program of the installation setting when it exists, else the generic one
// (untested); empty for an empty setting.
QString GetVirtualUnitProgram();
// Takes over the keys of older versions while "VirtUnitZemo4Dir" has never been saved.
void CheckVirtualUnitSettings();
// Takes the folders over from the keys of older versions and deletes those keys.
void MigrateVirtualUnitSettings();

// Names other parts of the program use.
inline void CheckVirtualUnitSetting() {
    CheckVirtualUnitSettings();
}
inline bool IsVirtualUnitInstallationValid() {
    return IsVirtualUnitConfigured();
}
inline bool HasVirtualUnitProgram(const QString& folder) {
    return HasGenericVirtualUnitProgram(folder);
}
inline bool HasModelVirtualUnitProgram(const QString& folder) {
    return HasK230VirtualUnitProgram(folder);
}
