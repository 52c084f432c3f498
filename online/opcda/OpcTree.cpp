/*
 * Builds a top branch, its points and their data cells in the database tree, storing each node
 * before those below it are made. One path walks the lines of a measurement file: a section line
 * switches the current point, and a type:name line opens a block that MakeBlockCell checks against
 * a table of rules. The other path walks the units of a generic configuration. A point or cell
 * that can't be stored costs only its own part of the tree, while a top branch that can't be
 * stored ends the build.
 */
#include "online/opcda/OpcTree.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "core/StringUtils.h"
#include "core/TextFiles.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "online/opcda/OpcDataLoader.h"
#include "online/units/IReadableOPCUnit.h"

#include <array>
#include <memory>

namespace {

// One measurement kind of the definition file and the cell made for it.
struct KindRule {
    const char* kind;
    int32_t dataType;
    int lineCount;              // exact count; STAT: at least one, the first used
    std::vector<int32_t> types; // OPC line types in line order; a speed line follows when needsSpeed
    bool needsSpeed;
    bool needsOrders;
    bool axisSensors;
    const char* countError;
};

const std::vector<KindRule>& KindRules() {
    // Where needsSpeed is set, lineCount is the size of types plus one, as the block's last line
    // is the speed line: TIME has two types and needs 3 lines, FORBIT has 20 and needs 21.
    // MakeBlockCell indexes the block's lines by the position in types, so a rule with more types
    // than lines would read past the end. Each countError takes index, kind, name and count, in
    // that order.
    static const std::vector<KindRule> rules = {
        {"TIME", 9, 3, {29, 1}, true, false, false, "%d - Err - %s:%s, %d - required 3 opc lines"},
        {"STAT", 3, 1, {1}, false, false, false, "%d - Err - %s:%s, %d - required 1 opc line"},
        {"ORBIT", 12, 5, {29, 15, 30, 16}, true, false, true, "%d - Err - %s:%s, %d - required 5 opc lines"},
        {"ORDA",
         13,
         11,
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         true,
         true,
         false,
         "%d - Err - %s:%s, %d - required 11 opc lines"},
        {"FORBIT",
         27,
         21,
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28},
         true,
         true,
         false,
         "%d - Err - %s:%s, %d - required 21 opc lines"},
        {"APS", 14, 3, {3, 4}, true, false, false, "%d - Err - %s:%s, %d - required 3 opc lines"},
        {"CENTERLINE", 17, 3, {15, 16}, true, false, true, "%d - Err - %s:%s, %d - required 3 opc lines"},
        {"EXCENTRICITY", 28, 2, {15, 16}, false, false, false, "%d - Err - %s:%s, %d - required 2 opc lines"},
    };
    return rules;
}

// Stores the branch and hangs it under its parent; one that can't be stored is deleted.
CBranch* StoreNewBranch(I_Db* db, I_DB_TreeItem* parent, int32_t type, const QString& name) {
    auto branch = std::make_unique<CBranch>(db, parent, type);
    branch->SetName(name);
    branch->SetParent(parent);
    if (!branch->InsertIntoDb())
        return nullptr;
    // The unique_ptr lets go only after the parent has the branch. The pointer handed back is for
    // further use, not for deleting.
    parent->InsertChildSorted(branch.get());
    return branch.release();
}

// Binds the point to the unit and detaches the sensors of the positions from the sensor list.
void BindPointToUnit(CBranch* point, const QString& guid, std::initializer_list<uint32_t> positions) {
    point->SetOnlineInstrumentGuid(guid);
    std::array<ChannelSensorRec, kChannelSensorCount> sensors;
    // If the sensors can't be read, the point is still bound and stored, with its sensors left as
    // they are.
    if (point->GetChannelSensors(sensors.data(), false)) {
        for (uint32_t position : positions)
            if (ChannelSensorRec* slot = GetChannelSensorSlot(sensors.data(), position))
                slot->SensorId = -1;
        point->SetChannelSensors(sensors.data(), false);
    }
    // The point was already stored once by StoreNewBranch; this second call comes after the
    // instrument and sensors have been set.
    point->InsertIntoDb();
}

// Makes, binds and stores one cell under the point; null when it could not be stored.
CDataCell* MakeOpcCell(CBranch* point, int32_t dataType, const QString& name,
                       const std::vector<std::pair<int32_t, QString>>& lines) {
    std::unique_ptr<CDataCell> cell(CreateNewDataCell(dataType, point->GetDb(), point));
    if (!cell)
        return nullptr;
    cell->SetName(name);
    cell->SetParent(point);
    if (!cell->InsertIntoDb())
        return nullptr;
    point->InsertChildSorted(cell.get());
    CDataCell* made = cell.release();
    // A cell without parameters is still returned, just without OPC lines.
    if (XmlCellParams* params = made->GetParams())
        for (const auto& [type, text] : lines) {
            auto* line = new XmlOpcLine();
            line->Type = type;
            line->Line = text;
            params->OpcLines.Add(line);
        }
    return made;
}

void FinishOpcCell(CDataCell* cell, const k220::PhysicalUnit& unit) {
    cell->SetUnit(unit);
    cell->SetDefaultRegulator();
}

// The checks and the cell of one parsed block under the point; refusals go to the errors.
void MakeBlockCell(CBranch* point, const MeasurementBlock& block, size_t index,
                   std::vector<QString>& errors) {
    const KindRule* rule = nullptr;
    for (const KindRule& r : KindRules())
        if (block.Kind == QLatin1String(r.kind)) {
            rule = &r;
            break;
        }
    // A kind without a rule makes no cell and adds no error. The comparison is case-sensitive, so
    // "time" is not TIME.
    if (!rule)
        return;
    const int count = int(block.Lines.size());
    const int at = int(index);
    // STAT takes one or more lines, the other kinds their exact count: an ORBIT with 4 lines fails
    // 4 != 5 and is reported with the count 4. The check also protects the indexing and the back()
    // call on the lines below.
    if (rule->dataType == 3 ? count == 0 : count != rule->lineCount) {
        errors.push_back(
            FormatString(QString::fromLatin1(rule->countError), at, block.Kind, block.Name, count));
        return;
    }
    if (rule->needsOrders && block.Orders.size() != 5) {
        errors.push_back(FormatString(u"%d - Err - %s:%s, %d - required 5 orders", at, block.Kind, block.Name,
                                      int(block.Orders.size())));
        return;
    }
    // For a TIME block with lines A, B and C the loop gives (29, A) and (1, B). C is left over as
    // the speed line and becomes (31, C) for Hz or (32, C) for rpm.
    std::vector<std::pair<int32_t, QString>> lines;
    for (size_t k = 0; k < rule->types.size(); ++k)
        lines.emplace_back(rule->types[k], block.Lines[k]);
    if (rule->needsSpeed) {
        // Zero means that the speed unit is neither Hz nor rpm.
        int32_t speedType = 0;
        if (k220::UnitsEqual(block.SpeedUnit, k220::UnitHz))
            speedType = 31;
        else if (k220::UnitsEqual(block.SpeedUnit, k220::UnitRpm))
            speedType = 32;
        if (speedType == 0) {
            // A time waveform without speed unit is left out silently.
            if (rule->dataType != 9)
                errors.push_back(
                    FormatString(u"%d - Err - %s:%s - speed unit undefined", at, block.Kind, block.Name));
            return;
        }
        lines.emplace_back(speedType, block.Lines.back());
    }
    CDataCell* cell = MakeOpcCell(point, rule->dataType, block.Name, lines);
    if (!cell)
        return;
    if (rule->axisSensors) {
        cell->SetSensorPosition(2, 0);
        cell->SetSensorPosition(3, 1);
    }
    // The block has exactly five orders here, so front() has a value. A first order of 0.5 picks
    // set 1, any other picks set 2; 0.5 is exact in binary, so the comparison needs no tolerance.
    if (rule->needsOrders)
        cell->SetOrderSet(block.Orders.front() == 0.5 ? 1 : 2);
    FinishOpcCell(cell, block.Unit);
}

CBranch* MakeSectionPoint(I_Db* db, CBranch* top, const DataLoaderProjectInfo& info, const QString& line) {
    // The first server whose section equals the whole line wins. Finding none is no failure: the
    // point then takes the line itself as its name and stays unbound.
    const DataLoaderServer* server = nullptr;
    for (const DataLoaderServer& s : info.Servers)
        if (s.Section == line) {
            server = &s;
            break;
        }
    QString name = line;
    if (server && !server->UnitName.isEmpty())
        name = FormatString(u"%s - %s - %s - %s", server->Section, server->UnitName, server->ComputerName,
                            server->Instance);
    else if (server)
        name = FormatString(u"%s - %s - %s", server->Section, server->ComputerName, server->Instance);
    CBranch* point = StoreNewBranch(db, top, BRANCH_POINT_2D, name);
    // A server without a unit name gives the point its longer name but no binding, so the point's
    // sensors are left alone.
    if (point && server && !server->UnitName.isEmpty())
        BindPointToUnit(point, server->UnitGuid, {2, 3});
    return point;
}

} // namespace

QString OpcTreeTimeText() {
    SYSTEMTIME t;
    GetLocalSystemTime(t);
    return FormatString(u"_%04d%02d%02d-%02d%02d%02d", int(t.wYear), int(t.wMonth), int(t.wDay), int(t.wHour),
                        int(t.wMinute), int(t.wSecond));
}

bool CreateTreeFromDataLoader(I_Db* db, const QString& projectPath, const COnlineUnitList& units,
                              std::vector<QString>& errors, QString& message, CBranch*& top) {
    top = nullptr;
    message.clear();
    const QString timeText = OpcTreeTimeText();
    DataLoaderProjectInfo info;
    if (!ReadDataLoaderProject(projectPath, units, info, message)) {
        // Appended, so that the reader's own message stays in front.
        message += QStringLiteral("\r\nCan't read dmi file ???");
        return false;
    }
    I_DB_TreeItem* root = db ? db->GetTreeRoot() : nullptr;
    if (!root) {
        message = QStringLiteral("Tree ???");
        return false;
    }
    QString fileName;
    GetPathFileName(projectPath, fileName);
    top = StoreNewBranch(db, root, 1, QStringLiteral("Tree_") + fileName + timeText);
    if (!top) {
        message = QStringLiteral("Tree ???");
        return false;
    }
    std::vector<QString> lines;
    if (!ReadTextFileLines(info.MeasurementFile, lines)) {
        message = FormatString(u"Cant read file %s", info.MeasurementFile);
        return false;
    }
    CBranch* point = nullptr;
    std::vector<QString> tokens;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (IsOpcSectionLine(line)) {
            // A point that can't be stored comes back null. The lines of that section then go to
            // the errors until the next section line, instead of landing under the previous point.
            point = MakeSectionPoint(db, top, info, line);
            continue;
        }
        if (!point) {
            // The number is the zero-based index of the line, so the first line of the file is
            // reported as 0.
            errors.push_back(FormatString(u"%d - Orvex/OPC branch not found", int(i)));
            continue;
        }
        tokens.clear();
        TokenizeToVector(line, QStringLiteral(":"), tokens);
        if (tokens.size() != 2) {
            errors.push_back(FormatString(u"%d - type:name not found", int(i)));
            continue;
        }
        MeasurementBlock block;
        block.Kind = tokens[0];
        block.Name = tokens[1];
        // Steps past the type:name line, so that the parse begins with the line after it.
        ++i;
        ParseMeasurementBlock(lines, i, block);
        MakeBlockCell(point, block, i, errors);
    }
    return true;
}

bool CreateTreeFromGenericConfig(I_Db* db, const OpcGenericConfig& config, QString& message, CBranch*& top) {
    top = nullptr;
    message.clear();
    if (config.empty()) {
        message = QStringLiteral("Empty config read OPC first");
        return false;
    }
    I_DB_TreeItem* root = db ? db->GetTreeRoot() : nullptr;
    // A missing database, a missing root and a failed store all leave top null and meet in the one
    // check below.
    if (root)
        top = StoreNewBranch(db, root, 2, QStringLiteral("Tree_") + OpcTreeTimeText());
    if (!top) {
        message = QStringLiteral("Tree ???");
        return false;
    }
    for (const OpcGenericEntry& entry : config) {
        // The entry holds the unit's OPC interface, while name and GUID come from IOnlineUnit. The
        // cast also gives null for a null unit, so such an entry is skipped.
        auto* unit = dynamic_cast<IOnlineUnit*>(entry.Unit);
        if (!unit)
            continue;
        CBranch* point = StoreNewBranch(db, top, BRANCH_POINT_1D, unit->GetName());
        if (!point)
            continue;
        BindPointToUnit(point, unit->GetGuid(), {1});
        for (const OpcGenericLine& line : entry.Lines) {
            if (!line.Enabled)
                continue;
            // The tag serves twice, as the cell's name and as its single OPC line; type 1 is also
            // what the STAT rule uses.
            if (CDataCell* cell = MakeOpcCell(point, CDataCellManual::kDataType, line.Tag, {{1, line.Tag}}))
                FinishOpcCell(cell, line.Unit);
        }
    }
    return true;
}
