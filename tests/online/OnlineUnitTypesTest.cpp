// The table of unit classes by type code, and the unit list of a file loading through it.
#include "RegisteredUnitsSupport.h"

#include <set>

using namespace dbtest;

namespace {

// Its units carry 99 and 0 as their last two arguments, so they could be told from the 7 that the
// test below expects of a unit of type 1.
IOnlineUnit* MakeSecondChoice(const QString& xml, I_Db* db) {
    return new TracedUnit(xml, db, 99, 0);
}

using OnlineUnitTypesTest = RegisteredUnitsFileTest;

TEST_F(OnlineUnitTypesTest, CodesWithoutAUnitNeverGetAnEntryAndTheFirstMakerStays) {
    // Refused although the maker is valid: the code alone decides here.
    for (const int code : {0, 3, 10, -1})
        EXPECT_FALSE(RegisterOnlineUnitType(code, &MakeTracedUnit)) << code;
    // Code 1 already has its maker, so this returns false and changes nothing; the instrument code
    // 7 checked further down proves that the first maker is still in use.
    EXPECT_FALSE(RegisterOnlineUnitType(1, &MakeSecondChoice));
    // A null maker is refused without harming the entry of code 4, which still makes a unit with
    // instrument code 10 below.
    EXPECT_FALSE(RegisterOnlineUnitType(4, nullptr));

    MakeUnitFile({});
    I_Db* db = m_File.db.get();
    // CreateUnit returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<IOnlineUnit> one(COnlineUnitList::CreateUnit(DefinitionXml(QStringLiteral("a"), 1), db));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetUnitType(), 1);
    EXPECT_EQ(one->InstrumentCode(), 7);
    std::unique_ptr<IOnlineUnit> four(COnlineUnitList::CreateUnit(DefinitionXml(QStringLiteral("d"), 4), db));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->GetUnitType(), 4);
    EXPECT_EQ(four->InstrumentCode(), 10);
    // A well-formed definition whose type has no entry gives null, not some general unit.
    for (const int type : {0, 3, 10})
        EXPECT_EQ(COnlineUnitList::CreateUnit(DefinitionXml(QStringLiteral("b"), type), db), nullptr) << type;
    EXPECT_EQ(COnlineUnitList::CreateUnit(QString(), db), nullptr);
    // Type 95 has a maker, as the next test shows by loading one, so the null database is what
    // makes this fail.
    EXPECT_EQ(COnlineUnitList::CreateUnit(DefinitionXml(QStringLiteral("c"), 95), nullptr), nullptr);
    EXPECT_EQ(CreateRegisteredOnlineUnit(QStringLiteral("not a definition"), db), nullptr);
}

TEST_F(OnlineUnitTypesTest, TheDatabaseLoadsTheUnitsOfRegisteredTypes) {
    // N has type 3, which has no entry, and stands between two units that can be made.
    MakeUnitFile({{QStringLiteral("A"), 1}, {QStringLiteral("N"), 3}, {QStringLiteral("B"), 95}});
    COnlineUnitList list(m_File.db.get());
    // False reports that N could not be made, but loading goes on past it: A and B are both in the
    // list, next to each other and in file order.
    EXPECT_FALSE(list.LoadUnits());
    ASSERT_EQ(list.GetAllUnits().size(), 2u);
    EXPECT_EQ(list.GetAllUnits()[0]->GetGuid(), QStringLiteral("A"));
    EXPECT_EQ(list.GetAllUnits()[1]->GetUnitType(), 95);

    // The database's own list, and a cell of a unit's point that finds its unit.
    std::vector<IOnlineUnit*> units;
    m_File.db->GetOnlineUnits(units);
    ASSERT_EQ(units.size(), 2u);
    IOnlineUnit* a = m_File.db->FindOnlineUnit(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    // The vector starts with one null entry, so finding it empty proves that the call clears it.
    std::vector<CDataCell*> cells{nullptr};
    EXPECT_TRUE(a->GetAssignedCells(cells));
    EXPECT_TRUE(cells.empty()); // its point has no cells yet
}

// The cells of a unit are those below the branches naming it, wherever they are in the tree,
// each once.
TEST_F(OnlineUnitTypesTest, AssignedCellsAreTheCellsBelowTheBranchesNamingTheUnit) {
    MakeUnitFile({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 95}});
    auto* pointA = dynamic_cast<CBranch*>(m_File.db->FindTreeItem(m_Points.at(QStringLiteral("A"))));
    auto* pointB = dynamic_cast<CBranch*>(m_File.db->FindTreeItem(m_Points.at(QStringLiteral("B"))));
    ASSERT_TRUE(pointA && pointB);
    auto* root = dynamic_cast<CBranch*>(m_File.db->GetTreeRoot());
    // The tree gets two more branches naming A: one under another machine, and one inside A's own
    // point. The cell a2 below the inner one can be reached both through pointA and through inner,
    // which is how a cell could be listed twice.
    CBranch* other = AddBranch(*m_File.db, root, BRANCH_MACHINE, QStringLiteral("Fan"));
    CBranch* far = AddBranch(*m_File.db, other, BRANCH_POINT_1D, QStringLiteral("Far A"));
    far->SetOnlineInstrumentGuid(QStringLiteral("A"));
    ASSERT_TRUE(m_File.db->StoreBranch(far));
    CBranch* inner = AddBranch(*m_File.db, pointA, BRANCH_POINT_1D, QStringLiteral("Inner A"));
    inner->SetOnlineInstrumentGuid(QStringLiteral("A"));
    ASSERT_TRUE(m_File.db->StoreBranch(inner));
    const int32_t a1 = AddCell(m_File, 1, QStringLiteral("a1"), pointA)->GetId();
    const int32_t a2 = AddCell(m_File, 1, QStringLiteral("a2"), inner)->GetId();
    const int32_t a3 = AddCell(m_File, 1, QStringLiteral("a3"), far)->GetId();
    const int32_t b1 = AddCell(m_File, 1, QStringLiteral("b1"), pointB)->GetId();
    // This cell hangs directly on the machine branch, which names no unit. That a branch beside it
    // names A must not bring it in.
    AddCell(m_File, 1, QStringLiteral("none"), other);

    auto idsOf = [](IOnlineUnit* unit) {
        std::vector<CDataCell*> cells;
        EXPECT_TRUE(unit->GetAssignedCells(cells));
        std::set<int32_t> ids;
        for (CDataCell* c : cells)
            ids.insert(c->GetId());
        // The set drops duplicates, so a cell listed twice makes it smaller than the vector.
        EXPECT_EQ(ids.size(), cells.size()) << "a cell listed twice";
        return ids;
    };
    EXPECT_EQ(idsOf(m_File.db->FindOnlineUnit(QStringLiteral("A"))), (std::set<int32_t>{a1, a2, a3}));
    EXPECT_EQ(idsOf(m_File.db->FindOnlineUnit(QStringLiteral("B"))), (std::set<int32_t>{b1}));

    // Without a database: false and nothing.
    TracedUnit alone(DefinitionXml(QStringLiteral("A"), 1), nullptr, 1, 7);
    std::vector<CDataCell*> cells{nullptr};
    EXPECT_FALSE(alone.GetAssignedCells(cells));
    EXPECT_TRUE(cells.empty());
}

} // namespace
