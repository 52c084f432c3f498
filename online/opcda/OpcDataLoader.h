#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstddef>
#include <vector>

class COnlineUnitList;
class I_Db;
class QIODevice;

// The project files through which the DAZ 6000 units meet the DataLoader project editor:
// the project (proj.dmi), the item list (proj.lst) and the measurement definition file
// (proj.ldi) that the editor fills and the tree builder reads back.

// One server section "[OPC<n>]" of a project, with the DAZ unit it belongs to.
struct DataLoaderServer {
    QString Section; // "[OPC<n>]"
    QString ComputerName;
    QString Instance;
    int IsGeneral = 0; // 1 unless the section's Type is exactly "DAZ6000"
    QString UnitGuid;  // empty when no unit matched
    QString UnitName;  // empty when no unit matched
};

// What the tree builder needs of a project file.
struct DataLoaderProjectInfo {
    QString MeasurementFile;               // the project's IniFile
    std::vector<DataLoaderServer> Servers; // OPC1 to OPC9 as found, ascending
};

// One measurement block of the measurement definition file.
struct MeasurementBlock {
    QString Kind;               // before ":" of the header
    QString Name;               // after ":" of the header: the data cell's name
    std::vector<QString> Lines; // OPC item IDs in file order
    std::vector<double> Orders;
    k220::PhysicalUnit Unit = k220::UnitNone;
    k220::PhysicalUnit PhaseUnit = k220::UnitNone;
    k220::PhysicalUnit SpeedUnit = k220::UnitNone;
};

// The editor of the protection system, started on the project when it is installed there.
inline constexpr char16_t kDataLoaderEditorPath[] =
    u"c:\\Program Files (x86)\\DAZ6850\\DAZ6850DMv10\\DataLoaderProjectEditor.exe";

// The project folder of a database: the program's temporary folder and the database's name
// made safe, so that a name holding "/" or ".." stays inside the temporary folder.
QString GetDataLoaderProjectFolder(const I_Db* db);

// Writes the project of every unit of the type (the DAZ units: 5) in the list, then starts the
// editor on it or opens the project folder. False when it stopped with a "##" message in
// `message`; true when the project was written, with `message` holding the failure texts of
// the units whose items could not be listed (CR LF between two), empty when there was none.
bool WriteDataLoaderProject(I_Db* db, const COnlineUnitList& units, int unitType, QString& message);

// Reads the DataLoader section and the server sections OPC1 to OPC9, matching each to the
// first DAZ unit of the list with the same NetId, Instance and Type; the servers are appended.
// False, with the message to show, when the DataLoader section or its IniFile is missing.
bool ReadDataLoaderProject(const QString& path, const COnlineUnitList& units, DataLoaderProjectInfo& info,
                           QString& message);

// Parses the block that starts at `index` (the line after its header, so at least 1) up to the
// next OPC section or header line; `index` is left on the block's last line (the header for an
// empty block), or on the number of lines when the block runs to the end. Always true.
bool ParseMeasurementBlock(const std::vector<QString>& lines, size_t& index, MeasurementBlock& block);

// The unit of a unit text of the definition file (compared lower-cased); any other text is a
// free-text unit carrying the text unchanged.
k220::PhysicalUnit ParseUnitText(const QString& text);
// The numbers between blanks, each read as the C runtime's atof in the C locale.
std::vector<double> ParseOrderList(const QString& text);

// True when the whole line is an OPC section line "[OPC<digit>]".
bool IsOpcSectionLine(const QString& line);
// True when the line holds an OPC section anywhere.
bool ContainsOpcSection(const QString& line);

// Writes the text in the ANSI code page and CR LF; false when the write failed.
bool WriteAnsiLine(QIODevice& file, const QString& text);
