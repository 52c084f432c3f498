#pragma once

// A database file whose unit list holds OPC DA units made through the unit type table, and
// the project and definition files of the DataLoader editor written into a temporary folder
// as that editor leaves them (8-bit text, CR LF).
#include "tests/database/EvaluationFileSupport.h"

#include "core/TextFiles.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "online/opcda/OpcDaServerSupport.h"
#include "online/units/OnlineUnitTypes.h"

#include <QStringList>

#include <vector>

namespace opctreetest {

// The stored type parameters of an OPC DA unit.
inline QString OpcDaTypeParams(const QString& instance, int type) {
    return QStringLiteral("<OPCDATypeParams><Instance>%1</Instance>\n<Type>%2</Type>\n</OPCDATypeParams>\n")
        .arg(instance)
        .arg(type);
}

// The lines as an 8-bit file with CR LF; each QChar below 256 becomes its byte.
inline bool WriteEditorFile(const QString& path, const QStringList& lines) {
    return WriteNarrowTextFile(path,
                               (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

class OpcUnitsFileTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        RegisterOnlineUnitTypes();
        // The units read da.cfg of the program folder when they are made.
        platform::SetProgramFolderForTesting(m_ProgramFolder.path());
        opcdatest::WriteDaCfg(m_ProgramFolder.path(), opcdatest::FastDaCfg());
    }
    void TearDown() override {
        dbtest::EvaluationFileTest::TearDown();
        platform::SetProgramFolderForTesting(QString());
    }
    COnlineUnitList& Units() { return *m_Db->GetOnlineUnitManager(); }
    // A new unit of the type; its guid.
    QString AddUnit(int type, const QString& name, const QString& netId, const QString& instance,
                    int paramType) {
        EXPECT_TRUE(Units().AddOrUpdateUnit(QString(), name, type, netId, 1, 0, QString(), 0,
                                            OpcDaTypeParams(instance, paramType)));
        IOnlineUnit* unit = Units().FindUnitByName(name);
        EXPECT_NE(unit, nullptr) << name.toStdString();
        return unit ? unit->GetGuid() : QString();
    }
    // "name|type" of the children of the branch in id order, one a line.
    QString BranchesUnder(int32_t parent) const {
        return Tool(
            QStringLiteral("SELECT Name, Type FROM Tbl_Tree WHERE Parent = %1 ORDER BY ID;").arg(parent));
    }
    QString CellsUnder(int32_t parent) const {
        return Tool(
            QStringLiteral("SELECT Name, DataType FROM Tbl_Cell WHERE Parent = %1 ORDER BY ID;").arg(parent));
    }
    QString DetachedSensors(int32_t branch) const {
        return Tool(
            QStringLiteral("SELECT group_concat(TreePos, ',') FROM (SELECT TreePos FROM Tbl_Tree_Sensors "
                           "WHERE TreeId = %1 AND SensorId = -1 ORDER BY TreePos);")
                .arg(branch));
    }
    int32_t BranchId(const QString& name) const {
        QString quoted = name;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        return Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name = '%1';").arg(quoted)).toInt();
    }
    // The cell of the name below the point after reopening.
    CDataCell* CellNamed(int32_t point, const QString& name) const {
        auto* branch = m_Db->FindTreeItem(point);
        std::vector<CDataCell*> cells;
        if (branch)
            branch->CollectCells(cells);
        for (CDataCell* cell : cells)
            if (cell->GetName() == name)
                return cell;
        return nullptr;
    }
    // "type:line" of the cell's OPC lines, joined by ",".
    static QString OpcLinesOf(const CDataCell* cell) {
        QStringList out;
        const XmlCellParams* params = cell ? cell->GetParams() : nullptr;
        if (params)
            for (int i = 0; i < params->OpcLines.GetCount(); ++i)
                out << QStringLiteral("%1:%2").arg(params->OpcLines[i]->Type).arg(params->OpcLines[i]->Line);
        return out.join(QLatin1Char(','));
    }

    testsupport::TempFolder m_ProgramFolder;
};

} // namespace opctreetest
