#include "core/ProgramFolders.h"

#include "core/FileUtils.h"
#include "core/IniProfile.h"
#include "platform/PathSeparators.h"
#include "platform/ProgramPath.h"

namespace {

// What paths.ini's Data value stands for when it is missing or empty.
const QString kNotSet = QStringLiteral("---");

QString CommonAppData() {
    QString folder;
    GetCommonAppDataFolder(folder);
    return folder;
}

QString Documents() {
    QString folder;
    GetMyDocumentsFolder(folder);
    return folder;
}

QString UserAppData() {
    QString folder;
    GetUserAppDataFolder(folder);
    return folder;
}

QString ExecutableName(const QString& title) {
    return title + platform::GetExecutableSuffix();
}

// Only the first placeholder found is replaced; the others stay as they are.
QString ReplaceFirstPlaceholder(QString value) {
    struct Placeholder {
        const char16_t* text;
        QString (*folder)();
    };
    static const Placeholder kPlaceholders[] = {
        {u"{commonappdata}", CommonAppData},
        {u"{userdocuments}", Documents},
        {u"{userappdata}", UserAppData},
    };
    for (const Placeholder& p : kPlaceholders) {
        const QString text = QString::fromUtf16(p.text);
        if (value.contains(text))
            return value.replace(text, p.folder());
    }
    return value;
}

QString InterpretDataValue(const QString& value) {
    if (value == u".")
        return GetProgramFolder();
    if (value.startsWith(QStringLiteral("./"))) {
        // "./../x" means root + "x" as well: every leading dot and separator goes.
        qsizetype start = 0;
        while (start < value.size() && (value[start] == u'.' || value[start] == u'/'))
            ++start;
        QString joined;
        JoinPath(GetProgramFolder(), value.mid(start), joined);
        return joined;
    }
    if (value.startsWith(u'{'))
        return ReplaceFirstPlaceholder(value);
    return value;
}

QString ComputeDataFolder() {
    const QString ini = GetProgramFolder() + QStringLiteral("paths.ini");
    if (!FileExists(ini))
        return CommonAppData() + QStringLiteral("/Orvex");
    QString value;
    ReadIniString(ini, QStringLiteral("Paths"), QStringLiteral("Data"), kNotSet, value);
    if (value == kNotSet) {
        value = CommonAppData();
        if (value.isEmpty())
            value = QStringLiteral(".");
    }
    return InterpretDataValue(platform::NormalizeSeparators(value));
}

QString ComputeDbIniPath() {
    const QString inData = GetDataFolder() + QStringLiteral("/db.ini");
    if (FileExists(inData))
        return inData;
    const QString besideProgram = GetModuleFolder() + QStringLiteral("/db.ini");
    return FileExists(besideProgram) ? besideProgram : inData;
}

QString InData(const char16_t* suffix) {
    return GetDataFolder() + QString::fromUtf16(suffix);
}

QString InRoot(const char16_t* suffix) {
    return GetProgramFolder() + QString::fromUtf16(suffix);
}

} // namespace

QString GetProgramFolder() {
    const QString folder = GetModuleFolder();
    qsizetype at = folder.indexOf(QStringLiteral("win32"));
    if (at < 0)
        at = folder.indexOf(QStringLiteral("win64"));
    return at < 0 ? folder : folder.left(at);
}

QString GetDataFolder() {
    // Filled once, thread-safely; a change of paths.ini counts from the next start.
    static const QString cache = ComputeDataFolder();
    return cache;
}

QString ReadDataFolder() {
    return ComputeDataFolder();
}

// --- paths.ini's Data value ---
QString ResolveDataFolderValue(const QString& value) {
    return InterpretDataValue(platform::NormalizeSeparators(value));
}
// --- end of paths.ini's Data value ---

QString GetDbIniPath() {
    static const QString cache = ComputeDbIniPath();
    return cache;
}

QString GetLegacyDbIniPath() {
    QString folder = CommonAppData();
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    return folder + QStringLiteral("/Pallix") + QStringLiteral("/db.ini");
}

QString GetDatabaseFolder() {
    return InData(u"/DB");
}

QString GetLogFolder() {
    return InData(u"/Log");
}

QString GetExportFolder() {
    return InData(u"/Export");
}

QString GetTempFolder() {
    return InData(u"/Temp");
}

QString GetMachineReportsFolder() {
    return InData(u"/MachReports");
}

QString GetToolsFolder() {
    return InData(u"/Tools");
}

QString GetDataViewerFolder() {
    return InData(u"/Data Viewer");
}

QString GetCfgIniPath() {
    return InData(u"/cfg.ini");
}

QString GetProgramDataSubfolder() {
    return InRoot(u"data");
}

QString GetDefaultUserCfgIniPath() {
    return InRoot(u"data/defusercfg.ini");
}

QString GetReportTemplatesFolder() {
    return InRoot(u"data/report");
}

QString GetHelpFolder() {
    return InRoot(u"help");
}

QString GetLanguageFolder() {
    return InRoot(u"lng");
}

QString GetStornetExeName() {
    return ExecutableName(QStringLiteral("Stornet"));
}

QString GetStornetExePath() {
    return GetProgramFolder() + GetStornetExeName();
}

QString GetVigiloExeName() {
    return ExecutableName(QStringLiteral("Vigilo"));
}

QString GetVigiloExePath() {
    return GetProgramFolder() + GetVigiloExeName();
}

QString GetX64ProgramExePath() {
    const QString ownTitle = GetModuleFileTitle();
    if (ownTitle.contains(QStringLiteral("Orvex_x64")))
        return GetModuleFilePath();
    if (!ownTitle.contains(QStringLiteral("Orvex")))
        return {};
    QString drive, folder, title, extension;
    SplitPath(GetModuleFilePath(), drive, folder, title, extension);
    title.replace(QStringLiteral("Orvex"), QStringLiteral("Orvex_x64"));
    const QString candidate = GetProgramFolder() + QStringLiteral("win64/") + ExecutableName(title);
    return FileExists(candidate) ? candidate : QString();
}
