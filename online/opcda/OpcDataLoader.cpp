#include "online/opcda/OpcDataLoader.h"

#include "core/CLocaleNumbers.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/IniProfile.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "core/StringUtils.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "online/opcda/OpcDaUnit.h"
#include "platform/CodePage.h"
#include "platform/ShellLauncher.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

#include <stdexcept>

namespace {

const QRegularExpression& OpcSectionPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\[OPC([0-9])\\]"));
    return pattern;
}

const QRegularExpression& WholeOpcSectionPattern() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\[OPC([0-9])\\]")));
    return pattern;
}

bool SplitsIntoTwo(const QString& line, const QString& separator, std::vector<QString>& tokens) {
    tokens.clear();
    TokenizeToVector(line, separator, tokens);
    return tokens.size() == 2;
}

// A failed write between the header and the closing of the files.
struct ProjectWriteError : std::runtime_error {
    ProjectWriteError() : std::runtime_error("project write") {}
};

void WriteLineOrThrow(QIODevice& file, const QString& text) {
    if (!WriteAnsiLine(file, text))
        throw ProjectWriteError();
}

QString ReadIniText(const QString& section, const QString& key, const QString& file) {
    QString value;
    ReadIniStringTo(section, key, file, value);
    return value;
}

// The editor is taken only at its absolute path: a relative one would be found in whatever
// folder the program runs in.
bool StartDataLoaderEditor(const QString& projectFile) {
    const QString editor = QString::fromUtf16(kDataLoaderEditorPath);
    const QFileInfo info(editor);
    if (!info.isAbsolute() || !info.isFile())
        return false;
    return platform::GetShellLauncher().StartDetached(
        editor, {QStringLiteral("prj=\"") + projectFile + QLatin1Char('"')});
}

// The OPC DA unit behind a unit of the list, null for any other.
COpcDA_Unit* AsOpcDaUnit(IOnlineUnit* unit) {
    return dynamic_cast<COpcDA_Unit*>(unit);
}

QString InstanceOf(const COpcDA_Unit* unit) {
    return unit->GetTypeParams() ? unit->GetTypeParams()->Instance : QString();
}

int TypeOf(const COpcDA_Unit* unit) {
    return unit->GetTypeParams() ? unit->GetTypeParams()->Type : 0;
}

} // namespace

bool IsOpcSectionLine(const QString& line) {
    return WholeOpcSectionPattern().match(line).hasMatch();
}

bool ContainsOpcSection(const QString& line) {
    return OpcSectionPattern().match(line).hasMatch();
}

bool WriteAnsiLine(QIODevice& file, const QString& text) {
    const QByteArray bytes = WideToCodePage(text, CP_ACP) + QByteArrayLiteral("\r\n");
    return file.write(bytes) == bytes.size();
}

k220::PhysicalUnit ParseUnitText(const QString& text) {
    struct Row {
        const char16_t* text;
        int32_t unit;
        int32_t prefix;
    };
    static const Row kRows[] = {
        {u"hz", 13, 4},      {u"rpm", 14, 4},     {u"mm", 2, 5},  {u"um", 2, 6},   {u"mil", 4, 4},
        {u"mm/s", 5, 5},     {u"m/s2", 7, 4},     {u"g", 8, 4},   {u"in/s", 6, 4}, {u"deg", 31, 4},
        {u"\u00b0c", 10, 4}, {u"\u00b0k", 11, 4}, {u"pa", 20, 4}, {u"kpa", 20, 3}, {u"mpa", 20, 2},
        {u"w", 22, 4},       {u"kw", 22, 3},      {u"mw", 22, 2}, {u"v", 12, 4},   {u"a", 23, 4},
    };
    const QString lower = text.toLower();
    for (const Row& row : kRows)
        if (lower == QStringView(row.text))
            return k220::PhysicalUnit{36, row.unit, row.prefix, {}, 0};
    return MakeCustomUnit(text);
}

std::vector<double> ParseOrderList(const QString& text) {
    std::vector<QString> tokens;
    TokenizeToVector(text, QStringLiteral(" "), tokens);
    std::vector<double> orders;
    orders.reserve(tokens.size());
    for (const QString& token : tokens)
        orders.push_back(CLocaleAtof(token));
    return orders;
}

bool ParseMeasurementBlock(const std::vector<QString>& lines, size_t& index, MeasurementBlock& block) {
    std::vector<QString> tokens;
    for (; index < lines.size(); ++index) {
        const QString& line = lines[index];
        if (ContainsOpcSection(line) || SplitsIntoTwo(line, QStringLiteral(":"), tokens)) {
            --index;
            return true;
        }
        if (!SplitsIntoTwo(line, QStringLiteral("="), tokens)) {
            block.Lines.push_back(line);
            continue;
        }
        const QString& key = tokens[0];
        const QString& value = tokens[1];
        if (key == QLatin1String("unit"))
            block.Unit = ParseUnitText(value);
        else if (key == QLatin1String("speedunit"))
            block.SpeedUnit = ParseUnitText(value);
        else if (key == QLatin1String("phaseunit"))
            block.PhaseUnit = ParseUnitText(value);
        else if (key == QLatin1String("order"))
            block.Orders = ParseOrderList(value);
    }
    index = lines.size();
    return true;
}

QString GetDataLoaderProjectFolder(const I_Db* db) {
    return GetTempFolder() + QLatin1Char('/') + MakeSafeFileName(db ? db->GetName() : QString());
}

bool WriteDataLoaderProject(I_Db* db, const COnlineUnitList& units, int unitType, QString& message) {
    message.clear();
    std::vector<IOnlineUnit*> list;
    units.GetUnits(&list, unitType);
    if (list.empty()) {
        message = QStringLiteral("No OPCDA Units defined !!");
        return false;
    }
    const QString folder = GetDataLoaderProjectFolder(db);
    if (!CreateFolderPath(folder)) {
        message = FormatString(u"Can't create directory %s !!", folder);
        return false;
    }
    const QString projectFile = folder + QStringLiteral("/proj.dmi");
    const QString itemList = folder + QStringLiteral("/proj.lst");
    const QString measurementFile = folder + QStringLiteral("/proj.ldi");
    for (const QString& path : {projectFile, itemList, measurementFile})
        QFile::remove(path);
    for (const QString& path : {projectFile, itemList, measurementFile})
        if (!EnsureFileExists(path)) {
            message = QStringLiteral("Can't create proj files!!");
            return false;
        }
    QFile project(projectFile);
    QFile items(itemList);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate;
    if (!project.open(mode) || !items.open(mode)) {
        const QString error = (project.isOpen() ? items : project).errorString().left(1024);
        message = FormatString(u"Can't open proj files %s!!", error);
        return false;
    }
    QString unitErrors;
    try {
        for (const QString& line :
             {QStringLiteral("[Global]"), QStringLiteral("PrjName=tmp"), QStringLiteral("PrjPath=") + folder,
              QStringLiteral("[OPC]"), QStringLiteral("MeasurementList=") + itemList,
              QStringLiteral("[DataLoader]"), QStringLiteral("PrjName=tmp"),
              QStringLiteral("IniFile=") + measurementFile})
            WriteLineOrThrow(project, line);
        for (size_t i = 0; i < list.size(); ++i) {
            const int n = int(i) + 1;
            COpcDA_Unit* unit = AsOpcDaUnit(list[i]);
            if (!unit)
                continue;
            const QString section = FormatString(u"[OPC%d]", n);
            WriteLineOrThrow(items, section);
            WriteLineOrThrow(project, section);
            WriteLineOrThrow(project, QStringLiteral("ComputerName=") + list[i]->GetNetId());
            WriteLineOrThrow(project, QStringLiteral("Instance=") + InstanceOf(unit));
            WriteLineOrThrow(project, TypeOf(unit) != 0 ? QStringLiteral("Type=GENERAL")
                                                        : QStringLiteral("Type=DAZ6000"));
            std::vector<QString> ids;
            QString error;
            if (unit->FindMatchingItems(QStringLiteral(".*"), ids, error)) {
                for (const QString& id : ids)
                    WriteLineOrThrow(items, id);
            } else {
                if (!unitErrors.isEmpty())
                    unitErrors += QStringLiteral("\r\n");
                unitErrors += FormatString(u"Can't read measurements from OPC%d %s - %s\r\nError:%s", n,
                                           list[i]->GetNetId(), InstanceOf(unit), error);
            }
        }
        project.close();
        items.close();
        if (project.error() != QFileDevice::NoError || items.error() != QFileDevice::NoError)
            throw ProjectWriteError();
        if (!StartDataLoaderEditor(projectFile))
            ShellOpenPath(folder);
    } catch (const std::exception&) {
        project.close();
        items.close();
        message = QStringLiteral("Can't write into proj files!!");
        return false;
    }
    message = unitErrors;
    return true;
}

bool ReadDataLoaderProject(const QString& path, const COnlineUnitList& units, DataLoaderProjectInfo& info,
                           QString& message) {
    message.clear();
    std::vector<QString> sections;
    GetIniSectionNames(path, sections);
    if (!VectorContainsString(sections, QStringLiteral("DataLoader"))) {
        message = FormatString(u"DataLoader section in %s was not found!", path);
        return false;
    }
    info.MeasurementFile =
        ReadIniText(QStringLiteral("DataLoader"), QStringLiteral("IniFile"), path).left(4095);
    if (info.MeasurementFile.size() < 2) {
        message = FormatString(u"IniFile in DataLoader section in %s was not found!", path);
        return false;
    }
    std::vector<IOnlineUnit*> dazUnits;
    units.GetUnits(&dazUnits, 5);
    for (int n = 1; n <= 9; ++n) {
        const QString name = FormatString(u"OPC%d", n);
        if (!VectorContainsString(sections, name))
            continue;
        DataLoaderServer server;
        server.Section = QLatin1Char('[') + name + QLatin1Char(']');
        server.ComputerName = ReadIniText(name, QStringLiteral("ComputerName"), path);
        server.Instance = ReadIniText(name, QStringLiteral("Instance"), path);
        server.IsGeneral =
            ReadIniText(name, QStringLiteral("Type"), path) == QLatin1String("DAZ6000") ? 0 : 1;
        for (IOnlineUnit* candidate : dazUnits) {
            const COpcDA_Unit* unit = AsOpcDaUnit(candidate);
            if (unit && candidate->GetNetId() == server.ComputerName && InstanceOf(unit) == server.Instance &&
                TypeOf(unit) == server.IsGeneral) {
                server.UnitGuid = candidate->GetGuid();
                server.UnitName = candidate->GetName();
                break;
            }
        }
        info.Servers.push_back(server);
    }
    return true;
}
