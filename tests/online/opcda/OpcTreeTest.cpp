// The branches, points and OPC-bound cells built from a DataLoader project and from the generic
// OPC configuration, on a real file read back with the sqlite3 tool and after reopening.
#include "online/opcda/OpcTreeSupport.h"

#include "core/ProgramKind.h"
#include "model/cells/CellXml.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "online/opcda/OpcDaUnit.h"
#include "online/opcda/OpcTree.h"
#include "online/opcda/SimulatedOpcDaServer.h"
#include "online/units/IReadableOPCUnit.h"
#include "online/units/OdqCell.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace opctreetest;

namespace {

// Builds branches, points and cells from a DataLoader project or a generic configuration and
// checks them against the database file. Most checks follow the same path: add units, write the
// input, build, note the ids, call Reopen, then query the tables and the reloaded objects. The
// collecting tests go further and let a unit fill the new cells from a simulated server, then
// compare the stored values with what was queued. Pointers into the tree belong to the open
// database, so ids and copies are what the tests carry across Reopen.
QStringList Numbered(const QString& prefix, int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1.%2").arg(prefix).arg(i);
    return lines;
}

class OpcTreeTest : public OpcUnitsFileTest {
protected:
    void SetUp() override {
        OpcUnitsFileTest::SetUp();
        m_Project = m_Dir.file(QStringLiteral("proj.dmi"));
        m_Definitions = m_Dir.file(QStringLiteral("proj.ldi"));
    }
    // IniFile points at m_Definitions, which Build writes later; the server sections are appended
    // as given. The assertion here ends only this helper, not the test that called it.
    void WriteProject(const QStringList& servers) {
        QStringList lines = {"[Global]", "PrjName=tmp", "[DataLoader]", "PrjName=tmp",
                             "IniFile=" + m_Definitions};
        ASSERT_TRUE(WriteEditorFile(m_Project, lines + servers));
    }
    // Writes the definitions and runs the build on the project that WriteProject left, so that
    // must be called first. m_Top is cleared beforehand so that a branch from an earlier build
    // can't pass for a new one. The write is checked with EXPECT because ASSERT can't be used in a
    // function that returns a value.
    bool Build(const QStringList& definitions, std::vector<QString>& errors) {
        EXPECT_TRUE(WriteEditorFile(m_Definitions, definitions));
        m_Top = nullptr;
        const bool ok = CreateTreeFromDataLoader(m_Db.get(), m_Project, Units(), errors, m_Message, m_Top);
        return ok;
    }
    // The names come in the order the unit reports its cells. An unknown guid and a unit without
    // cells both give an empty string.
    QString AssignedCellNames(const QString& guid) {
        IOnlineUnit* unit = Units().FindUnit(guid);
        std::vector<CDataCell*> cells;
        QStringList names;
        if (unit && unit->GetAssignedCells(cells))
            for (CDataCell* cell : cells)
                names << cell->GetName();
        return names.join(QLatin1Char(','));
    }
    QString m_Project, m_Definitions, m_Message;
    CBranch* m_Top = nullptr;
};

TEST_F(OpcTreeTest, TheDataLoaderFormMakesAPointPerSectionAndACellPerBlockOfEachKind) {
    const QString guid =
        AddUnit(5, QStringLiteral("DAZ A"), QStringLiteral("host-a"), QStringLiteral("DAZ.OPC.1"), 0);
    // This unit agrees with [OPC2] in host and instance, but the project gives that section the
    // type GENERAL. The point must therefore stay without an instrument, and its name without "DAZ
    // B".
    AddUnit(5, QStringLiteral("DAZ B"), QStringLiteral("host-b"), QStringLiteral("DAZ.OPC.2"), 0);
    WriteProject({"[OPC1]", "ComputerName=host-a", "Instance=DAZ.OPC.1", "Type=DAZ6000", "[OPC2]",
                  "ComputerName=host-b", "Instance=DAZ.OPC.2", "Type=GENERAL"});
    // A block is a KIND:name line, its key=value lines and then its OPC lines, whose position
    // decides their type. The degree sign is a Latin-1 character so that it is written as one
    // byte, and its literal is split because "\xb0C" would take the C as a further hex digit.
    QStringList definitions = {"[OPC1]",
                               "TIME:Wave",
                               "id=4",
                               "speedunit=Hz",
                               "unit=g",
                               "W.Params",
                               "W.Samples",
                               "W.Speed",
                               "STAT:Temp",
                               QString::fromLatin1("unit=\xb0"
                                                   "C"),
                               "T.Value",
                               "ORBIT:Orb",
                               "speedunit=rpm",
                               "unit=um",
                               "O.PX",
                               "O.X",
                               "O.PY",
                               "O.Y",
                               "O.Speed",
                               "ORDA:Ord",
                               "order=0.5 1 2 3 4",
                               "speedunit=RPM",
                               "unit=mm/s"};
    // ORDA needs two lines for each of its five orders and one for the speed, 5 * 2 + 1 = 11.
    // FORBIT needs four for each order, 5 * 4 + 1 = 21.
    definitions << Numbered("R", 11) << "FORBIT:Fo"
                << "order=1 2 3 4 5"
                << "speedunit=Hz" << Numbered("F", 21) << "APS:Aps"
                << "speedunit=Hz"
                << "unit=MM/S"
                << "A.Amp"
                << "A.Phase"
                << "A.Speed"
                << "CENTERLINE:Cl"
                << "speedunit=Hz"
                << "unit=mm"
                << "C.X"
                << "C.Y"
                << "C.Speed"
                << "EXCENTRICITY:Ecc"
                << "unit=mil"
                << "E.X"
                << "E.Y"
                << "[OPC2]"
                << "STAT:Other"
                << "B.Val"
                << "[OPC7]"
                << "STAT:Lonely"
                << "L.Val";
    std::vector<QString> errors;
    ASSERT_TRUE(Build(definitions, errors));
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    ASSERT_NE(m_Top, nullptr);
    // The id is taken before Reopen, because the queries below need it after the tree has been
    // loaded anew.
    const int32_t top = m_Top->GetId();
    // The unit finds the new cells as its own.
    EXPECT_EQ(AssignedCellNames(guid), QStringLiteral("Wave,Temp,Orb,Ord,Fo,Aps,Cl,Ecc"));
    Reopen();

    const QStringList topRow =
        Tool(QStringLiteral("SELECT Name, Type, Parent FROM Tbl_Tree WHERE ID = %1;").arg(top))
            .split(QLatin1Char('|'));
    // A query without a row would split into a single empty part, so the size is asserted before
    // the parts are indexed.
    ASSERT_EQ(topRow.size(), 3);
    // The name ends in the date and time of the build, so only its shape can be checked.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Tree_proj\\.dmi_\\d{8}-\\d{6}$")).match(topRow[0]).hasMatch())
        << topRow[0].toStdString();
    EXPECT_EQ(topRow[1], QStringLiteral("1"));
    EXPECT_EQ(topRow[2].toInt(), m_Root->GetId());
    // The unit's name appears only for the section that found its unit. [OPC7] has no section in
    // the project, so nothing follows its own name.
    EXPECT_EQ(BranchesUnder(top), QStringLiteral("[OPC1] - DAZ A - host-a - DAZ.OPC.1|4\n"
                                                 "[OPC2] - host-b - DAZ.OPC.2|4\n"
                                                 "[OPC7]|4"));
    const int32_t first = BranchId(QStringLiteral("[OPC1] - DAZ A - host-a - DAZ.OPC.1"));
    const int32_t second = BranchId(QStringLiteral("[OPC2] - host-b - DAZ.OPC.2"));
    // Positions 2 and 3 are the ones the ORBIT and CENTERLINE cells use as their axes below. The
    // second point holds only a STAT block and has none.
    EXPECT_EQ(DetachedSensors(first), QStringLiteral("2,3"));
    EXPECT_EQ(DetachedSensors(second), QString());
    auto* point = m_Db->FindTreeItem(first);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetParams()->OnlineInstrument_GUID, guid);
    EXPECT_TRUE(m_Db->FindTreeItem(second)->GetParams()->OnlineInstrument_GUID.isEmpty());

    EXPECT_EQ(CellsUnder(first),
              QStringLiteral("Wave|9\nTemp|3\nOrb|12\nOrd|13\nFo|27\nAps|14\nCl|17\nEcc|28"));
    EXPECT_EQ(CellsUnder(second), QStringLiteral("Other|3"));
    // A value of -1 in the last three members means that the loop below does not check them for
    // this cell.
    struct Expected {
        const char* name;
        QString lines;
        k220::PhysicalUnit unit;
        int axisA, axisB, orderSet;
    };
    // Pairs types with items by position, so types 3 and 4 with R.1 and R.2 give "3:R.1,4:R.2".
    // The items must be at least as many as the types, since they are indexed without a check.
    auto typed = [](std::initializer_list<int> types, const QStringList& items) {
        QStringList out;
        int k = 0;
        for (int type : types)
            out << QStringLiteral("%1:%2").arg(type).arg(items[k++]);
        return out.join(QLatin1Char(','));
    };
    QStringList orderItems = Numbered("R", 11);
    QStringList foItems = Numbered("F", 21);
    // The speed unit picks the type of the speed line: 31 for Hz and 32 for rpm, in either case of
    // letters. MM/S and mm/s likewise give the same unit, and Fo has no unit line and stays at
    // UnitNone. The order set is 1 for the orders 0.5 to 4 and 2 for 1 to 5.
    const Expected cells[] = {
        {"Wave", "29:W.Params,1:W.Samples,31:W.Speed", k220::UnitG, -1, -1, -1},
        {"Temp", "1:T.Value", k220::UnitCelsius, -1, -1, -1},
        {"Orb", "29:O.PX,15:O.X,30:O.PY,16:O.Y,32:O.Speed", k220::UnitMicrometre, 2, 3, -1},
        {"Ord", typed({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 32}, orderItems), k220::UnitMmPerS, -1, -1, 1},
        {"Fo", typed({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 31}, foItems),
         k220::UnitNone, -1, -1, 2},
        {"Aps", "3:A.Amp,4:A.Phase,31:A.Speed", k220::UnitMmPerS, -1, -1, -1},
        {"Cl", "15:C.X,16:C.Y,31:C.Speed", k220::UnitMillimetre, 2, 3, -1},
        // The eccentricity cell keeps its own unit whatever the block says.
        {"Ecc", "15:E.X,16:E.Y", k220::UnitMicrometre, -1, -1, -1},
    };
    for (const Expected& e : cells) {
        // All cells fail on the same source lines, so the trace names the one at fault.
        SCOPED_TRACE(e.name);
        CDataCell* cell = CellNamed(first, QString::fromLatin1(e.name));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(OpcLinesOf(cell), e.lines);
        EXPECT_TRUE(k220::UnitsEqual(cell->GetUnit(), e.unit))
            << cell->GetUnit().unit << "/" << cell->GetUnit().prefix << " " << cell->GetUnit().text;
        // 21600 seconds are six hours, the same for cells of each kind.
        EXPECT_EQ(cell->GetParams()->Regulator->saveIntervalSec, 21600);
        if (e.axisA > 0) {
            EXPECT_EQ(cell->GetSensorPosition(0), e.axisA);
            EXPECT_EQ(cell->GetSensorPosition(1), e.axisB);
        }
        if (e.orderSet > 0) {
            EXPECT_EQ(cell->GetOrderSet(), e.orderSet);
        }
    }
}

// The number before each message counts the definition lines from zero. A refused block is
// reported at its last line, not at its heading: ORBIT:Orb4 starts at 3 and is listed at 8.
TEST_F(OpcTreeTest, RefusedLinesAndBlocksAreListedInOrderAndMakeNoCell) {
    WriteProject({"[OPC1]", "ComputerName=host-a", "Instance=DAZ.OPC.1", "Type=DAZ6000"});
    QStringList definitions = {"STAT:Early", // 0
                               "E.Val",      // 1
                               "[OPC1]",     // 2
                               "ORBIT:Orb4",
                               "speedunit=Hz",
                               "a",
                               "b",
                               "c",
                               "d", // 3-8
                               "TIME:NoSpeed",
                               "a",
                               "b",
                               "c", // 9-12
                               "APS:NoSpeed",
                               "a",
                               "b",
                               "c", // 13-16
                               "ORDA:Four",
                               "order=1 2 3 4",
                               "speedunit=Hz"}; // 17-19
    definitions << Numbered("R", 11);           // 20-30
    // The lower-case kind leaves neither a message nor a cell. A section heading counts only when
    // the bracket opens the line, so both "x [OPC1]" and the indented one are refused.
    definitions << "time:lower"
                << "a"          // 31-32
                << "STAT:Empty" // 33
                << "STAT:Two"
                << "first"
                << "second"   // 34-36
                << "x [OPC1]" // 37
                << " [OPC1]"  // 38
                << "FORBIT:Fo"
                << "order=0.5 1 2 3 4"; // 39-40
    // No heading follows this block, so the end of the file closes it. Its error carries 62, one
    // past the last line at 61.
    definitions << Numbered("F", 21);   // 41-61, to the end
    std::vector<QString> errors;
    ASSERT_TRUE(Build(definitions, errors));
    const std::vector<QString> expected = {
        "0 - Orvex/OPC branch not found",
        "1 - Orvex/OPC branch not found",
        "8 - Err - ORBIT:Orb4, 4 - required 5 opc lines",
        "16 - Err - APS:NoSpeed - speed unit undefined",
        "30 - Err - ORDA:Four, 4 - required 5 orders",
        "33 - Err - STAT:Empty, 0 - required 1 opc line",
        "37 - type:name not found",
        "38 - type:name not found",
        "62 - Err - FORBIT:Fo - speed unit undefined",
    };
    // The whole list is compared, so an extra message or a changed order fails as well.
    EXPECT_EQ(errors, expected);
    ASSERT_NE(m_Top, nullptr);
    // No unit was added in this test, so the branch name has only section, host and instance.
    const int32_t point = BranchId(QStringLiteral("[OPC1] - host-a - DAZ.OPC.1"));
    // BranchId gives 0 when the name isn't found, and the later queries would then look below a
    // branch that doesn't exist.
    ASSERT_GT(point, 0);
    Reopen();
    EXPECT_EQ(CellsUnder(point), QStringLiteral("Two|3"));
    // STAT takes one line; the "second" of its block is ignored without a message.
    EXPECT_EQ(OpcLinesOf(CellNamed(point, QStringLiteral("Two"))), QStringLiteral("1:first"));
}

TEST_F(OpcTreeTest, ProjectsThatCannotBeReadStopWithTheirMessages) {
    std::vector<QString> errors;
    // Written directly, since WriteProject would add the DataLoader section whose absence is
    // tested here.
    ASSERT_TRUE(WriteEditorFile(m_Project, {"[Global]", "PrjName=tmp", "[OPC1]", "ComputerName=a"}));
    EXPECT_FALSE(CreateTreeFromDataLoader(m_Db.get(), m_Project, Units(), errors, m_Message, m_Top));
    EXPECT_EQ(m_Message, "DataLoader section in " + m_Project + " was not found!\r\nCan't read dmi file ???");
    EXPECT_EQ(m_Top, nullptr);

    ASSERT_TRUE(WriteEditorFile(m_Project, {"[DataLoader]", "IniFile=x"}));
    EXPECT_FALSE(CreateTreeFromDataLoader(m_Db.get(), m_Project, Units(), errors, m_Message, m_Top));
    EXPECT_EQ(m_Message,
              "IniFile in DataLoader section in " + m_Project + " was not found!\r\nCan't read dmi file ???");
    // Neither of the two refused projects may have left a top branch in the file.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree WHERE Name LIKE 'Tree_%';")),
              QStringLiteral("0"));

    // A definition file that is missing leaves the top branch standing.
    WriteProject({});
    // The definition file does not exist at this point because Build, which writes it, is not used
    // in this test.
    EXPECT_FALSE(CreateTreeFromDataLoader(m_Db.get(), m_Project, Units(), errors, m_Message, m_Top));
    EXPECT_EQ(m_Message, "Cant read file " + m_Definitions);
    // A false result does not imply a null branch: the top branch is made before the definitions
    // are read.
    ASSERT_NE(m_Top, nullptr);
    EXPECT_EQ(BranchesUnder(m_Top->GetId()), QString());
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree WHERE Name LIKE 'Tree_proj.dmi_%' AND Type = 1;")),
        QStringLiteral("1"));
    // These failures are told through the message alone; the error list is for single lines and
    // blocks.
    EXPECT_TRUE(errors.empty());
}

TEST_F(OpcTreeTest, TheGenericFormMakesAPointPerEntryAndACellPerEnabledLine) {
    QString message;
    CBranch* top = nullptr;
    // An empty configuration is refused before a branch is made, so top stays null.
    EXPECT_FALSE(CreateTreeFromGenericConfig(m_Db.get(), OpcGenericConfig{}, message, top));
    EXPECT_EQ(message, QStringLiteral("Empty config read OPC first"));
    EXPECT_EQ(top, nullptr);

    const QString guidA =
        AddUnit(6, QStringLiteral("Boiler"), QStringLiteral("host-a"), QStringLiteral("Sim.1"), 0);
    const QString guidB =
        AddUnit(6, QStringLiteral("Press"), QStringLiteral("host-b"), QStringLiteral("Sim.2"), 0);
    OpcGenericConfig config(2);
    config[0].Unit = dynamic_cast<IReadableOPCUnit*>(Units().FindUnit(guidA));
    config[0].Lines = {{"Boiler.Temp", true, k220::UnitCelsius},
                       {"Boiler.Off", false, k220::UnitVolt},
                       {"Boiler.Flow", true, k220::UnitNone}};
    config[1].Unit = dynamic_cast<IReadableOPCUnit*>(Units().FindUnit(guidB));
    // The only line of this entry is off, so Press must get its point but no cell.
    config[1].Lines = {{"Press.Force", false, k220::UnitNone}};
    ASSERT_NE(config[0].Unit, nullptr);
    ASSERT_NE(config[1].Unit, nullptr);
    ASSERT_TRUE(CreateTreeFromGenericConfig(m_Db.get(), config, message, top));
    ASSERT_NE(top, nullptr);
    const int32_t topId = top->GetId();
    // Boiler.Off is missing because disabled lines make no cell; the others keep the order of the
    // configuration.
    EXPECT_EQ(AssignedCellNames(guidA), QStringLiteral("Boiler.Temp,Boiler.Flow"));
    EXPECT_EQ(AssignedCellNames(guidB), QString());
    Reopen();

    // The tool joins the columns with "|", so one pattern covers the name and the type. There is
    // no project file to name, which leaves the two underscores next to each other, and the top
    // branch has type 2 where the DataLoader form has 1.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tree__\\d{8}-\\d{6}\\|2$"))
                    .match(Tool(QStringLiteral("SELECT Name, Type FROM Tbl_Tree WHERE ID = %1;").arg(topId)))
                    .hasMatch());
    EXPECT_EQ(BranchesUnder(topId), QStringLiteral("Boiler|3\nPress|3"));
    const int32_t boiler = BranchId(QStringLiteral("Boiler"));
    const int32_t press = BranchId(QStringLiteral("Press"));
    EXPECT_EQ(m_Db->FindTreeItem(boiler)->GetParams()->OnlineInstrument_GUID, guidA);
    EXPECT_EQ(m_Db->FindTreeItem(press)->GetParams()->OnlineInstrument_GUID, guidB);
    // The points of this form have position 1 detached, even Press, which has no cells.
    EXPECT_EQ(DetachedSensors(boiler), QStringLiteral("1"));
    EXPECT_EQ(DetachedSensors(press), QStringLiteral("1"));
    EXPECT_EQ(CellsUnder(boiler), QStringLiteral("Boiler.Temp|3\nBoiler.Flow|3"));
    EXPECT_EQ(CellsUnder(press), QString());
    CDataCell* temp = CellNamed(boiler, QStringLiteral("Boiler.Temp"));
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(OpcLinesOf(temp), QStringLiteral("1:Boiler.Temp"));
    EXPECT_TRUE(k220::UnitsEqual(temp->GetUnit(), k220::UnitCelsius));
    EXPECT_TRUE(k220::IsUnitUndefined(CellNamed(boiler, QStringLiteral("Boiler.Flow"))->GetUnit()));
}

// The cells a tree build made are collected by their unit from a simulated server of the
// test's own, and the framework's saving stores what they queued.
class OpcTreeCollectTest : public OpcTreeTest {
protected:
    void SetUp() override {
        OpcTreeTest::SetUp();
        // The server must be registered under the same id that the units carry as their instance,
        // or they would not reach it.
        m_Server.RegisterAs(kProgId);
        m_Server.AddCounter(QStringLiteral("Gen.Counter"), 0, 1);
        m_Server.AddSine(QStringLiteral("Gen.Sine"), 3.0, 0.5);
        m_Server.AddWaveform(QStringLiteral("Gen.Wave"), 256, 2.0, 4.0);
        m_Server.SetItem(QStringLiteral("Gen.WaveParams"),
                         OpcVariant::Array(VT_R8, {0, 0, 0, 0, 0, 0, 2560}));
        m_Server.AddSteady(QStringLiteral("Gen.Speed"), OpcVariant::Real(VT_R8, 25));
        m_Server.StartGenerators(50);
        // This setting is not part of the fixture's objects, so TearDown has to switch it back
        // before other tests run.
        SetRunningInCollector(true);
    }
    void TearDown() override {
        // The units go with the database, while the server still answers.
        m_Db.reset();
        m_Server.StopGenerators();
        m_Server.Unregister();
        SetRunningInCollector(false);
        OpcTreeTest::TearDown();
    }
    // Gives the first line of the type, or an empty string. Unlike OpcLinesOf it needs a cell that
    // has parameters.
    static QString OpcLine(const CDataCell* cell, int32_t type) {
        const XmlCellParams* params = cell->GetParams();
        for (int i = 0; i < params->OpcLines.GetCount(); ++i)
            if (params->OpcLines[i]->Type == type)
                return params->OpcLines[i]->Line;
        return {};
    }

    // Collects with the unit until every cell of the names queued, saves, reopens and checks
    // the file against the queues and the server's values at their times.
    void CollectAndCheck(const QString& guid, const QStringList& names) {
        auto* unit = dynamic_cast<COpcDA_Unit*>(Units().FindUnit(guid));
        ASSERT_NE(unit, nullptr);
        // The collection thread works on the same cells, so the lookup holds the unit's lock and
        // hands out a copy of the queue. A name without a cell looks like an empty queue and lets
        // the wait below run out.
        auto queueOf = [&](const QString& name) {
            std::lock_guard lock(unit->UnitLock);
            for (ODQ_Cell* c : unit->Cells)
                if (c->GetDataCell()->GetName() == name)
                    return c->CopyQueue();
            return std::vector<QueuedValue>{};
        };
        ASSERT_TRUE(unit->StartCollectionThread());
        // The steady clock keeps the ten-second limit unaffected by changes of the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto allQueued = [&] {
            for (const QString& name : names)
                if (queueOf(name).empty())
                    return false;
            return true;
        };
        while (!allQueued() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        unit->StopCollectionThread();
        // The loop also ends at the deadline, so the condition is checked again. The thread is
        // stopped by now, and the queues copied below are those that get saved.
        ASSERT_TRUE(allQueued());
        {
            std::lock_guard lock(unit->UnitLock);
            // The count catches a cell too many, such as one made for a disabled line, which the
            // wait by name would not notice.
            EXPECT_EQ(int(unit->Cells.size()), names.size());
        }

        // Holds what the checks need after the save and Reopen, when the cells and their queues
        // can no longer be asked.
        struct Kept {
            int32_t id;
            bool record;
            QString item;
            std::vector<QueuedValue> queue;
        };
        std::vector<Kept> kept;
        std::vector<CDataCell*> cells;
        ASSERT_TRUE(unit->GetAssignedCells(cells));
        for (CDataCell* cell : cells) {
            // Type 9 is the cell of a TIME block, whose values are stored as records in a table of
            // their own. Line type 1 is the value line, for Wave the samples.
            const bool record = cell->GetDataType() == 9;
            kept.push_back({cell->GetId(), record, OpcLine(cell, 1), queueOf(cell->GetName())});
        }
        ASSERT_TRUE(unit->SaveData(nullptr, nullptr));
        Reopen();
        for (const Kept& k : kept) {
            SCOPED_TRACE(k.item.toStdString());
            if (k.record) {
                EXPECT_EQ(
                    Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns WHERE CellId = %1;").arg(k.id))
                        .toInt(),
                    int(k.queue.size()));
                continue;
            }
            // A row of this table carries a Count, so the values are summed rather than the rows
            // counted.
            EXPECT_EQ(
                Tool(QStringLiteral("SELECT sum(Count) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(k.id))
                    .toInt(),
                int(k.queue.size()));
            std::vector<MeasValue> stored;
            ASSERT_TRUE(m_Db->ReadAllStatValues(m_Db->FindCell(k.id), stored));
            // Equal sizes are required before the loop, which uses one index for both lists and so
            // also checks that the saved order is the queued one.
            ASSERT_EQ(stored.size(), k.queue.size());
            for (size_t i = 0; i < stored.size(); ++i) {
                OpcVariant at;
                // The generated values keep changing, so the server is asked for its value at the
                // queued time and not for the current one.
                ASSERT_TRUE(m_Server.GetValueAt(k.item, k.queue[i].time, at));
                EXPECT_FLOAT_EQ(float(stored[i].value1), float(at.realVal)) << i;
            }
        }
    }

    static inline const QString kProgId = QStringLiteral("Orvex.TreeDA.3");
    SimulatedOpcDaServer m_Server;
};

TEST_F(OpcTreeCollectTest, CellsOfTheDataLoaderFormAreCollectedAndStored) {
    const QString guid = AddUnit(5, QStringLiteral("DAZ A"), QStringLiteral("localhost"), kProgId, 0);
    WriteProject({"[OPC1]", "ComputerName=localhost", "Instance=" + kProgId, "Type=DAZ6000"});
    std::vector<QString> errors;
    // The Wave lines must stand in the order parameters, samples, speed. Sine has no unit line,
    // which is no error.
    ASSERT_TRUE(Build({"[OPC1]", "STAT:Counter", "unit=g", "Gen.Counter", "STAT:Sine", "Gen.Sine",
                       "TIME:Wave", "speedunit=Hz", "unit=g", "Gen.WaveParams", "Gen.Wave", "Gen.Speed"},
                      errors));
    EXPECT_TRUE(errors.empty());
    CollectAndCheck(guid, {QStringLiteral("Counter"), QStringLiteral("Sine"), QStringLiteral("Wave")});
}

TEST_F(OpcTreeCollectTest, CellsOfTheGenericFormAreCollectedAndStored) {
    const QString guid = AddUnit(6, QStringLiteral("Boiler"), QStringLiteral("localhost"), kProgId, 0);
    OpcGenericConfig config(1);
    config[0].Unit = dynamic_cast<IReadableOPCUnit*>(Units().FindUnit(guid));
    ASSERT_NE(config[0].Unit, nullptr);
    // Gen.Speed is off and is left out of the names below; a cell made for it would break the
    // count in CollectAndCheck.
    config[0].Lines = {{"Gen.Counter", true, k220::UnitNone},
                       {"Gen.Sine", true, k220::UnitVolt},
                       {"Gen.Speed", false, k220::UnitNone}};
    QString message;
    CBranch* top = nullptr;
    ASSERT_TRUE(CreateTreeFromGenericConfig(m_Db.get(), config, message, top));
    CollectAndCheck(guid, {QStringLiteral("Gen.Counter"), QStringLiteral("Gen.Sine")});
}

} // namespace
