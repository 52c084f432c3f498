// Prints the folders that the program folder functions resolve for this executable, one
// "Name=path" line each, so that tests can run it from a made-up installation in a fresh
// process (the data folder and the db.ini path are fixed for the life of a process).
//
//     folders_probe [--rewrite DATA]
//
// With --rewrite the probe then replaces paths.ini by one whose Data value is DATA,
// creates db.ini in the new data folder and prints both cached paths again, as
// "DataFolderAgain" and "DbIniPathAgain".
#include "core/FileUtils.h"
#include "core/ProgramFolders.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

void Print(const char* name, const QString& value) {
    std::printf("%s=%s\n", name, value.toUtf8().constData());
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    Print("ModuleFolder", GetModuleFolder());
    Print("ProgramFolder", GetProgramFolder());
    Print("DataFolder", GetDataFolder());
    Print("DbIniPath", GetDbIniPath());
    Print("LegacyDbIniPath", GetLegacyDbIniPath());
    Print("DatabaseFolder", GetDatabaseFolder());
    Print("LogFolder", GetLogFolder());
    Print("ExportFolder", GetExportFolder());
    Print("TempFolder", GetTempFolder());
    Print("MachineReportsFolder", GetMachineReportsFolder());
    Print("ToolsFolder", GetToolsFolder());
    Print("DataViewerFolder", GetDataViewerFolder());
    Print("CfgIniPath", GetCfgIniPath());
    Print("ProgramDataSubfolder", GetProgramDataSubfolder());
    Print("DefaultUserCfgIniPath", GetDefaultUserCfgIniPath());
    Print("ReportTemplatesFolder", GetReportTemplatesFolder());
    Print("HelpFolder", GetHelpFolder());
    Print("LanguageFolder", GetLanguageFolder());
    Print("StornetExePath", GetStornetExePath());
    Print("StornetExeName", GetStornetExeName());
    Print("VigiloExePath", GetVigiloExePath());
    Print("VigiloExeName", GetVigiloExeName());
    Print("X64ProgramExePath", GetX64ProgramExePath());

    if (argc == 3 && std::strcmp(argv[1], "--rewrite") == 0) {
        const QString data = QString::fromUtf8(argv[2]);
        if (!WriteFile(GetProgramFolder() + "paths.ini", "[Paths]\r\nData=" + data.toUtf8() + "\r\n") ||
            !QDir().mkpath(data) || !WriteFile(data + "/db.ini", "[Databases]\r\n"))
            return 2;
        Print("DataFolderAgain", GetDataFolder());
        Print("DbIniPathAgain", GetDbIniPath());
    }
    return 0;
}
