// Machine-group limits, default alarm states and subtypes of cells on a real SQLite file made
// with the whole schema, checked with the sqlite3 tool and after reopening.
#include "CellRowSupport.h"
#include "TracedSqliteDb.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/CellSubType.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "tests/model/CellPackSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace dbtest;

namespace {

// Two tests drive a cell that hangs below a point of a machine, in a tree built in memory by
// SetUp. The first writes severity rows straight into the file and asks the cell for the limits
// and states derived from them and from the machine's settings. The second stores a subtype
// template, applies it to a cell, writes the cell's row, closes the database and reads the row
// into a new object through a second connection. Guids taken from the cell before the close are
// what the later steps search for and compare.
class CellSubTypeFile : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        m_Machine = new CBranch(nullptr, m_Root.get(), BRANCH_MACHINE);
        m_Machine->SetId(2);
        m_Root->InsertChildSorted(m_Machine);
        m_Point = new CBranch(nullptr, m_Machine, BRANCH_POINT_1D);
        m_Point->SetId(3);
        m_Machine->InsertChildSorted(m_Point);
    }
    void Sql(const QString& sql) {
        // The appended SELECT gives a statement without output a known answer, so anything but
        // "ok" means that it failed. Since both go to the tool as one text, the caller's SQL must
        // end with its own semicolon.
        ASSERT_EQ(Tool(sql + QStringLiteral(" SELECT 'ok';")), QStringLiteral("ok"));
    }

    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
};

} // namespace

TEST_F(CellSubTypeFile, StoredSeverityLevelsFeedTheMachineGroupLimitsAndDefaultStates) {
    // Neither the ids nor the row order follow the severities. Sorted by severity the ids are 11,
    // 13, 14, 12, 10, which tells sorting by severity apart from sorting by id.
    Sql(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES"
                       "(10,'danger',50,40),(11,'good',10,0),(12,'alert',40,30),(13,'fine',20,10),"
                       "(14,'warn',30,20);"));
    // The settings belong to the machine, while the cell below is given only the point.
    m_Machine->GetParams()->IsoGroup = 4;
    m_Machine->GetParams()->IsoFoundation = 3;
    CDataCellWideband cell(&m_Db, m_Point);

    LimitThresholdSet set;
    ASSERT_TRUE(cell.GetMachineGroupLimits(set));
    ASSERT_EQ(set.thresholds.size(), 3u);
    EXPECT_NEAR(set.thresholds[0], 1.4, 1e-12);
    EXPECT_NEAR(set.thresholds[1], 2.8, 1e-12);
    EXPECT_NEAR(set.thresholds[2], 4.5, 1e-12);
    // Three thresholds part four levels, so there is one id more than limits. They are the four
    // lowest severities (0, 10, 20, 30); id 10 with severity 40 is left out.
    EXPECT_EQ(set.levelIds, std::vector<int32_t>({11, 13, 14, 12}));

    std::vector<SeverityRec> states;
    // Of the five levels in severity order, the first, third and fifth are expected: 0, 20 and 40.
    ASSERT_TRUE(cell.GetDefaultAlarmStates(states));
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].Name, QStringLiteral("good"));
    EXPECT_EQ(states[1].Name, QStringLiteral("warn"));
    EXPECT_EQ(states[2].Name, QStringLiteral("danger"));
    EXPECT_EQ(states[2].Color, 50);
}

TEST_F(CellSubTypeFile, AnAppliedSubtypeIsStoredWithTheCellAndComesBack) {
    XmlSubtypePar set;
    auto* band = new BandXml;
    band->guid = QStringLiteral("{template band}");
    band->name = QStringLiteral("1x");
    set.Bands->BandVect.Add(band);
    for (const char* name : {"first", "second"}) {
        auto* pack = new LimitsPack;
        pack->name = QString::fromLatin1(name);
        // Both packs share one guid on purpose: the cell must give each its own, which the
        // comparison of the two guids near the end relies on.
        pack->guid = QStringLiteral("{template pack}");
        // Ties the pack to the template band; the link has to follow when the band gets a new
        // guid.
        pack->bandGuid = QStringLiteral("{template band}");
        pack->type = LIMIT_PACK_THRESHOLD;
        set.LimitPacks->limVect.Add(pack);
    }
    set.Route->ToRoute = 0;
    set.Route->IntType = 4;
    set.Route->IntSize = 12;
    set.Route->Entry = 3;
    int subtype = -1;
    uint8_t block[2052] = {};
    ASSERT_TRUE(m_Db.SaveSubType(subtype, QStringLiteral("Gearbox reading"), block));
    const QString text = set.ToText();
    ASSERT_TRUE(m_Db.WriteSubTypeXmlParams(subtype, &text));

    CDataCellSpec cell(&m_Db, m_Point);
    cell.SetId(70);
    cell.SetName(QStringLiteral("Gear mesh"));
    ASSERT_TRUE(cell.ApplySubtype(subtype));
    std::vector<std::unique_ptr<BandXml>> bands;
    cell.GetBands(bands, true);
    ASSERT_EQ(bands.size(), 1u);
    const QString bandGuid = bands[0]->guid;
    ASSERT_NE(bandGuid, QStringLiteral("{template band}"));
    auto packs = celltest::PacksByName(cell);
    ASSERT_EQ(packs.size(), 2u);
    const QString firstGuid = packs["first"]->guid;
    const QString secondGuid = packs["second"]->guid;

    CellRec row;
    cell.FillDbRow(row);
    ASSERT_TRUE(WriteRow(m_Db, row));
    ASSERT_TRUE(m_Db.Close());
    // A found guid makes "instr > 0" print 1. The last column is the bare position, so 0 means
    // that no template guid is left in the limits.
    EXPECT_EQ(Tool(QStringLiteral("SELECT ToRoute, IntervalType, Interval, RouteEntry, "
                                  "instr(Bands, '%1') > 0, instr(Limits, '%1') > 0, "
                                  "instr(Limits, '{template') FROM Tbl_Cell WHERE ID = 70;")
                       .arg(bandGuid)),
              QStringLiteral("0|4|12|3|1|1|0"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT XmlParams = '%1' FROM Tbl_SubTypes WHERE ID = %2;")
                       .arg(text)
                       .arg(subtype)),
              QStringLiteral("1")); // the template keeps its own guids

    TracedSqliteDb reopened(&m_Sink);
    ASSERT_TRUE(static_cast<CSqliteDb&>(reopened).Open(m_Path, -1));
    CellRec stored;
    ASSERT_TRUE(ReadRow(reopened, 70, stored));
    std::unique_ptr<CDataCell> fresh(CreateDataCellFromRow(&reopened, stored));
    ASSERT_NE(fresh, nullptr);
    std::unique_ptr<BandXml> back = fresh->FindBand(bandGuid);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QStringLiteral("1x"));
    auto freshPacks = celltest::PacksByName(*fresh);
    ASSERT_EQ(freshPacks.size(), 2u);
    EXPECT_EQ(freshPacks["first"]->guid, firstGuid);
    EXPECT_EQ(freshPacks["second"]->guid, secondGuid);
    EXPECT_NE(firstGuid, secondGuid);
    EXPECT_EQ(freshPacks["first"]->bandGuid, bandGuid);
    EXPECT_EQ(freshPacks["second"]->bandGuid, bandGuid);
    EXPECT_EQ(fresh->GetToRoute(), 0);
    EXPECT_EQ(fresh->GetIntervalType(), 4);
    EXPECT_EQ(fresh->GetInterval(), 12);
    EXPECT_EQ(fresh->GetRouteEntry(), 3);
    EXPECT_TRUE(m_Sink.Texts().isEmpty());
}
