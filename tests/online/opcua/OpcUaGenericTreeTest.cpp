/*
 * Builds tree branches and data cells in an evaluation database from items chosen on two OPC UA
 * units, and checks the result in memory and by SQL on the file. The fixture runs a test server
 * with one Plant object and four variables, and makes units that point at it. One test goes the
 * whole way, from item search over building and reopening to collecting and saving values; the
 * other lets triggers refuse two of the inserts. The units use the database object, so they must
 * be destroyed before it is replaced or torn down.
 */
#include "database/EvaluationFileSupport.h"
#include "online/opcua/OpcUaUnitSupport.h"
#include "online/opcua/UaTestServer.h"

#include "core/ProgramFolders.h"
#include "core/ProgramKind.h"
#include "core/k220/PhysicalUnit.h"
#include "database/OnlineStruct.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "online/opcua/OpcUaGenericTree.h"
#include "online/opcua/OpcUaUnit.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The four values differ, so a reading stored under the wrong cell would be noticed, and each is
// exact in a double.
QJsonObject ServerConfig() {
    QJsonArray nodes{
        UaFolderNode("ns=2;s=Plant", "Plant", {}, "object"),
        UaVariableNode("ns=2;s=Plant.Temp", "Temp", "Double", 61.5, "ns=2;s=Plant"),
        UaVariableNode("ns=2;s=Plant.Flow", "Flow", "Double", 12.25, "ns=2;s=Plant"),
        UaVariableNode("ns=2;s=Plant.Load", "Load", "Double", 80, "ns=2;s=Plant"),
        UaVariableNode("ns=2;s=Plant.Spare", "Spare", "Double", 1, "ns=2;s=Plant"),
    };
    return QJsonObject{{"nodes", nodes}};
}

// The browse names from the root down, joined by single backslashes; the doubled ones are C++
// escapes. The same string serves as search result, cell name and OPC line.
const char kTemp[] = "root\\Plant\\Temp";
const char kFlow[] = "root\\Plant\\Flow";
const char kLoad[] = "root\\Plant\\Load";
const char kSpare[] = "root\\Plant\\Spare";

class OpcUaGenericTree : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        ORVEX_SKIP_WITHOUT_UA_SERVER();
        dbtest::EvaluationFileTest::SetUp();
        SetRunningInCollector(true);
        m_Server = std::make_unique<UaTestServer>(m_ServerDir.path(), ServerConfig());
        ASSERT_TRUE(m_Server->Started()) << m_Server->Error().toStdString();
    }
    void TearDown() override {
        // The order matters: the units use both the database and the server, so they go first,
        // then the server, and the base fixture with the database last.
        m_Units.clear();
        m_Server.reset();
        // These files lie beside the test program, not in a temporary folder, so nothing else
        // would remove them and a later run would read them.
        for (const QString& path : m_ConfigFiles)
            QFile::remove(path);
        SetRunningInCollector(false);
        dbtest::EvaluationFileTest::TearDown();
    }
    // The unit is built from the text form of its record and has the server's address as NetId.
    // m_Units owns it, so the returned pointer is dead once that vector is cleared.
    COPCUA_Unit* MakeUnit(const QString& name, const QString& guid) {
        OnlineStruct d;
        d.Type = 7;
        d.NetId = QString::fromUtf8(m_Server->Url());
        d.Name = name;
        d.GUID = guid;
        d.Enable = 1;
        m_Units.push_back(std::make_unique<COPCUA_Unit_GENERIC>(d.ToText(), m_Db.get()));
        m_Units.back()->Settings.timeout = 5000;
        return m_Units.back().get();
    }
    // The selection of the two units: three chosen items (one more not chosen) and none.
    OpcGenericConfig Selection(COPCUA_Unit* first, COPCUA_Unit* second) {
        OpcGenericConfig selection(2);
        selection[0].Unit = first;
        // The item that is not chosen stands between chosen ones, so skipping it must not disturb
        // the order or the units of those after it.
        selection[0].Lines = {{kTemp, true, k220::UnitCelsius},
                              {kSpare, false, k220::UnitNone},
                              {kFlow, true, k220::UnitNone},
                              {kLoad, true, k220::UnitBar}};
        selection[1].Unit = second;
        // With no chosen item this unit must still get a branch, an empty one.
        selection[1].Lines = {{kSpare, false, k220::UnitNone}};
        return selection;
    }

    // The unit's own settings beside the test program: short time-outs and 100 ms cycles.
    void WriteUnitConfig(const QString& name) {
        const QString path = GetProgramFolder() + "ua_" + name + ".cfg";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[OPC_connection]\ntimeout=2000\n[OPC_param]\nTotalIterateTimeoutMs=2000\nIterToutMs=50\n"
                "PoolingIntervalmSec=100\n");
        m_ConfigFiles << path;
    }

    QTemporaryDir m_ServerDir;
    QStringList m_ConfigFiles;
    std::unique_ptr<UaTestServer> m_Server;
    std::vector<std::unique_ptr<COPCUA_Unit>> m_Units;
};

} // namespace

TEST_F(OpcUaGenericTree, TwoUnitsGiveTwoBranchesAndThreeCellsThatCollect) {
    COPCUA_Unit* pumps = MakeUnit("Pumps", "5d3c0000-0000-4000-8000-000000000001");
    COPCUA_Unit* fans = MakeUnit("Fans", "5d3c0000-0000-4000-8000-000000000002");
    // The item dialog offers the paths that the unit's item search returns.
    std::vector<QString> found;
    QString error;
    // The search takes a regular expression, in which each backslash of a path must itself be
    // escaped; with the C++ escapes on top that makes four.
    ASSERT_TRUE(pumps->FindItems(QStringLiteral("root\\\\Plant\\\\.*"), found, error)) << error.toStdString();
    EXPECT_EQ(found, (std::vector<QString>{kTemp, kFlow, kLoad, kSpare}));
    const UaGenericTreeResult made = CreateUaGenericTree(m_Db.get(), Selection(pumps, fans));
    ASSERT_EQ(made.branches.size(), 2u);
    ASSERT_EQ(made.cells.size(), 3u);
    // Items that were not chosen do not count as refused.
    EXPECT_EQ(made.refused, 0);
    EXPECT_EQ(made.branches[0]->GetChildCount(), 3u);
    EXPECT_EQ(made.branches[1]->GetChildCount(), 0u);

    // In the file: the branches under the root with their unit binding, the manual cells with
    // one OPC line each, their units and the default regulator.
    const int rootId = m_Root->GetId();
    // Tool returns the rows as text, one on each line with the columns separated by "|"; the line
    // end after the last row is trimmed away. Sorting by name puts Fans first although Pumps was
    // built first.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT Name, Type FROM Tbl_Tree WHERE Parent = %1 AND Type = 3 ORDER BY Name;")
                 .arg(rootId))
            .trimmed(),
        QStringLiteral("Fans|3\nPumps|3"));
    for (const auto& [name, guid] : {std::pair{"Pumps", "5d3c0000-0000-4000-8000-000000000001"},
                                     std::pair{"Fans", "5d3c0000-0000-4000-8000-000000000002"}})
        EXPECT_TRUE(
            Tool(QStringLiteral("SELECT XmlParams FROM Tbl_Tree WHERE Name = '%1';").arg(name))
                .contains(QStringLiteral("<OnlineInstrument_GUID>%1</OnlineInstrument_GUID>").arg(guid)))
            << name;
    // SortId keeps the order of the selection: Temp, Flow, Load, with Spare left out.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT c.Name, c.DataType FROM Tbl_Cell c JOIN Tbl_Tree t ON c.Parent = t.ID "
                            "WHERE t.Name = 'Pumps' ORDER BY c.SortId;"))
            .trimmed(),
        QStringLiteral("%1|3\n%2|3\n%3|3").arg(kTemp, kFlow, kLoad));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell c JOIN Tbl_Tree t ON c.Parent = t.ID "
                                  "WHERE t.Name = 'Fans';"))
                  .trimmed(),
              QStringLiteral("0"));

    // The cell pointers die with the database object at Reopen, so the ids are kept to find the
    // same cells again. Their order matches units and paths below.
    std::vector<int32_t> ids;
    for (CDataCell* cell : made.cells)
        ids.push_back(cell->GetId());
    m_Units.clear(); // the units live on the database object that is replaced
    Reopen();
    const k220::PhysicalUnit units[3] = {k220::UnitCelsius, k220::UnitNone, k220::UnitBar};
    const char* paths[3] = {kTemp, kFlow, kLoad};
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        CDataCell* cell = Cell(ids[i]);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetDataType(), 3);
        EXPECT_TRUE(k220::UnitsEqual(cell->GetUnit(), units[i]));
        XmlCellParams* params = cell->GetParams();
        ASSERT_NE(params, nullptr);
        ASSERT_EQ(params->OpcLines.GetCount(), 1);
        EXPECT_EQ(params->OpcLines.GetAt(0)->Type, 1);
        EXPECT_EQ(params->OpcLines.GetAt(0)->Line, QString::fromUtf8(paths[i]));
        // 21600 seconds are six hours, far longer than the collection below runs.
        const QString xml = Tool(QStringLiteral("SELECT XmlParams FROM Tbl_Cell WHERE ID = %1;").arg(ids[i]));
        EXPECT_TRUE(xml.contains(QStringLiteral("<saveIntervalSec>21600</saveIntervalSec>")))
            << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<allReadings>0</allReadings>"))) << xml.toStdString();
    }

    // The first unit collects them: its collection thread binds each cell to the line the build
    // wrote, reads, queues, and the save stores them.
    WriteUnitConfig(QStringLiteral("Pumps"));
    // The old pointer died with m_Units. The new unit needs the same GUID, since that is what the
    // stored branch holds as its binding and how the three cells are found.
    pumps = MakeUnit("Pumps", "5d3c0000-0000-4000-8000-000000000001");
    ASSERT_TRUE(pumps->Connect());
    EXPECT_EQ(pumps->GetCellCount(), 3);
    // Drops the events of the search and the connection, so that the wait below counts only reads
    // made by the collection thread.
    m_Server->ClearEvents();
    ASSERT_TRUE(pumps->StartCollectionThread());
    ASSERT_TRUE(m_Server->WaitForCount("read", 3, 10000));
    // Gives the number of queued values for each cell id. Collection is stopped before the save,
    // so no reading can slip in between the count and what is stored.
    const std::map<int32_t, int> queued = uaunit::StopCollectingBetweenDecodes(*pumps);
    EXPECT_TRUE(pumps->SaveData(nullptr, nullptr));
    // Reopening makes the checks below read from the file instead of from objects still in memory.
    m_Units.clear();
    Reopen();
    // Three cycles of values that do not change: the default regulator keeps the first reading
    // and no other in the six hours of its save interval.
    const double values[3] = {61.5, 12.25, 80};
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        ASSERT_EQ(queued.count(ids[i]), 1u);
        // One value queued after at least three reads shows that the repeats were dropped before
        // the queue, not at the save.
        EXPECT_EQ(queued.at(ids[i]), 1);
        std::vector<MeasValue> stored;
        ASSERT_TRUE(m_Db->ReadAllStatValues(Cell(ids[i]), stored));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_DOUBLE_EQ(stored[0].value1, values[i]);
        EXPECT_EQ(GetMeasValueUnitCode(stored[0]), COPCUA_Unit_GENERIC::kInstrumentCode);
    }
}

TEST_F(OpcUaGenericTree, RefusedStoresLeaveNothingWithoutARow) {
    // The file refuses the branch of the second unit and the cell of one item.
    Tool(QStringLiteral("CREATE TRIGGER refuse_branch BEFORE INSERT ON Tbl_Tree WHEN NEW.Name = 'Fans' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                        "CREATE TRIGGER refuse_cell BEFORE INSERT ON Tbl_Cell WHEN NEW.Name = '%1' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
             .arg(kFlow));
    COPCUA_Unit* pumps = MakeUnit("Pumps", "5d3c0000-0000-4000-8000-000000000001");
    COPCUA_Unit* fans = MakeUnit("Fans", "5d3c0000-0000-4000-8000-000000000002");
    OpcGenericConfig selection = Selection(pumps, fans);
    // Spare is chosen this time, so the refused branch has an item that would need a parent.
    selection[1].Lines = {{kSpare, true, k220::UnitNone}};
    // RAISE(ABORT) undoes only the INSERT that fired the trigger, so the build can go on with the
    // remaining items after a refusal.
    const UaGenericTreeResult made = CreateUaGenericTree(m_Db.get(), selection);
    ASSERT_EQ(made.branches.size(), 1u);
    EXPECT_EQ(made.branches[0]->GetName(), QStringLiteral("Pumps"));
    ASSERT_EQ(made.cells.size(), 2u);
    // One for the Fans branch and one for the Flow cell; the Spare item below the refused branch
    // is not counted on top.
    EXPECT_EQ(made.refused, 2);
    // In memory only what has a row: no "Fans" branch, no Flow cell.
    EXPECT_EQ(m_Root->FindChildBranchByName(QStringLiteral("Fans")), nullptr);
    EXPECT_EQ(made.branches[0]->GetChildCount(), 2u);
    // A cell gets a positive id from its row, so this shows that each returned cell was really
    // stored.
    for (CDataCell* cell : made.cells)
        EXPECT_GT(cell->GetId(), 0);

    m_Units.clear(); // the units live on the database object that is replaced
    Reopen();
    EXPECT_EQ(m_Root->FindChildBranchByName(QStringLiteral("Fans")), nullptr);
    // The cast gives null both when no child has the name and when the child is not a branch, so
    // the one check below covers both.
    auto* branch = dynamic_cast<CBranch*>(m_Root->FindChildBranchByName(QStringLiteral("Pumps")));
    ASSERT_NE(branch, nullptr);
    ASSERT_EQ(branch->GetChildCount(), 2u);
    // The remaining cells keep their order although the item between them was refused.
    EXPECT_EQ(Tool(QStringLiteral("SELECT Name FROM Tbl_Cell WHERE Parent = %1 ORDER BY SortId;")
                       .arg(branch->GetId()))
                  .trimmed(),
              QStringLiteral("%1\n%2").arg(kTemp, kLoad));
}
