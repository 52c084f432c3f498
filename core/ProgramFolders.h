#pragma once

#include <QString>

// Where the programs find their files: the installation root (program files, help,
// language files, shipped templates) and the data folder (databases, logs, exports,
// settings), chosen once per process from paths.ini beside the programs.
//
// paths.ini holds the section "Paths" with the key "Data": an absolute path, ".", a path
// beginning with "./" (relative to the root), or one beginning with "{commonappdata}",
// "{userdocuments}" or "{userappdata}"; "\" in it reads as "/".
//
// Every function returns a path text and never fails; none creates a folder or a file.
// A standard folder that can't be named becomes an empty text inside the result.

// The running program's folder, cut before its first "win32" (else "win64"), ending with "/".
QString GetProgramFolder();

// The data folder, fixed by the first call for the life of the process. No trailing "/"
// unless paths.ini gives one or its value is ".".
QString GetDataFolder();
// The data folder as paths.ini names it now, by the same rules; not cached.
QString ReadDataFolder();
// --- paths.ini's Data value ---
// The folder that a "Data" value stands for, by the rules above, for programs that read
// paths.ini on their own; not cached.
QString ResolveDataFolderValue(const QString& value);
// --- end of paths.ini's Data value ---
// data/db.ini; when that file is missing but one lies beside the running program, that
// one. Fixed by the first call.
QString GetDbIniPath();
// Where older installations kept db.ini: common application data + "/Pallix/db.ini".
QString GetLegacyDbIniPath();

// The data folder + a fixed suffix.
QString GetDatabaseFolder();       // "/DB"
QString GetLogFolder();            // "/Log"
QString GetExportFolder();         // "/Export"
QString GetTempFolder();           // "/Temp"
QString GetMachineReportsFolder(); // "/MachReports"
QString GetToolsFolder();          // "/Tools"
QString GetDataViewerFolder();     // "/Data Viewer"
QString GetCfgIniPath();           // "/cfg.ini"

// The installation root + a fixed suffix.
QString GetProgramDataSubfolder();  // "data"
QString GetDefaultUserCfgIniPath(); // "data/defusercfg.ini"
QString GetReportTemplatesFolder(); // "data/report"
QString GetHelpFolder();            // "help"
QString GetLanguageFolder();        // "lng"

// The sibling programs (the platform's executable suffix appended).
QString GetStornetExePath();
QString GetStornetExeName();
QString GetVigiloExePath();
QString GetVigiloExeName();

// The 64-bit main program: the running program when its title holds "Orvex_x64"; else
// root + "win64/" + the title with "Orvex" made "Orvex_x64" when that file exists; else
// an empty text (also for a program whose title lacks "Orvex").
QString GetX64ProgramExePath();
