// Selections of the newest static values of a cell: by count and by time span, reading only
// the blocks that can hold them.
#include "DbTestSupport.h"
#include "StatCellSupport.h"
#include "TracedSqliteDb.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

constexpr double kSqliteStatSelectionMinuteMs = 60000.0;
constexpr double kDayMs = 86400000.0;

// A cell with three blocks (10000, 10000 and 5000 values, two minutes apart) and a cell with
// one block of five values.
class StatSelection : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        Tool(QStringLiteral("INSERT INTO Tbl_Cell(ID) VALUES(5); INSERT INTO Tbl_Cell(ID) VALUES(6);"
                            "INSERT INTO Tbl_Cell(ID) VALUES(8);"));
        m_pCell = m_Tree.AddCell(5, QStringLiteral("Three blocks"));
        m_pSmall = m_Tree.AddCell(6, QStringLiteral("One block"));
        m_pEmpty = m_Tree.AddCell(8, QStringLiteral("Empty"));
        m_Values = MakeValues(25000, TestBaseMs(), 2 * kSqliteStatSelectionMinuteMs);
        std::vector<MeasValue> copy = m_Values;
        ASSERT_TRUE(m_Db.WriteAllStatValues(m_pCell, copy));
        m_Small = MakeValues(5, TestBaseMs(), 1000);
        copy = m_Small;
        ASSERT_TRUE(m_Db.WriteAllStatValues(m_pSmall, copy));
    }
    double TimeOf(size_t i) const { return FileTimeToMs(m_Values[i].time); }
    // The block reads of the traced statements.
    int BlockReads() const {
        return int(m_Db.StatementsStartingWith(QStringLiteral("SELECT TimeFrom")).size());
    }

    StatTree m_Tree{&m_Db};
    TestStatCell* m_pCell = nullptr;
    TestStatCell* m_pSmall = nullptr;
    TestStatCell* m_pEmpty = nullptr;
    std::vector<MeasValue> m_Values;
    std::vector<MeasValue> m_Small;
};

TEST_F(StatSelection, LastValuesByCount) {
    std::vector<MeasValue> out{MakeValue(1, 1)};
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.ReadStatValueSelection(m_pCell, out, 5, 1, 0));
    m_Db.StopTrace();
    ASSERT_EQ(out.size(), 1u); // replaced, not appended
    EXPECT_EQ(out[0].value1, 24999.0);
    EXPECT_EQ(BlockReads(), 1);

    // Over two blocks: the tail of the middle one and the whole last one.
    ASSERT_TRUE(m_Db.ReadStatValueSelection(m_pCell, out, 5, 6000, 0));
    ASSERT_EQ(out.size(), 6000u);
    EXPECT_EQ(out.front().value1, 19000.0);
    EXPECT_EQ(out.back().value1, 24999.0);

    // More than stored: everything in time order, for several blocks and for one.
    ASSERT_TRUE(m_Db.ReadStatValueSelection(m_pCell, out, 5, 100000, 0));
    ASSERT_EQ(out.size(), 25000u);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i].value1, double(i));
    ASSERT_TRUE(m_Db.ReadStatValueSelection(m_pSmall, out, 5, 100, 0));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out.back().value1, 4.0);
    ASSERT_TRUE(m_Db.ReadStatValueSelection(m_pSmall, out, 5, 2, 0));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front().value1, 3.0);
}

TEST_F(StatSelection, TimeSpansBackFromTheEndOfTheData) {
    // The last day, a value exactly one day older included.
    std::vector<MeasValue> out;
    ASSERT_TRUE(m_Db.ReadStatValueSelection(m_pCell, out, 1, 1, 0));
    ASSERT_EQ(out.size(), 721u);
    EXPECT_EQ(FileTimeToMs(out.front().time), TimeOf(24999) - kDayMs);
    EXPECT_EQ(out.back().value1, 24999.0);

    // Time kinds append.
    const size_t before = out.size();
    ASSERT_TRUE(m_Db.ReadStatValueSelection(m_pCell, out, 6, 1, 0));
    EXPECT_EQ(out.size(), before + 31);

    // A start between the first and the second block reads from the second on only.
    out.clear();
    m_Db.StartTrace();
    ASSERT_TRUE(m_Db.ReadStatValueSelection(m_pCell, out, 7,
                                            int32_t((TimeOf(24999) - TimeOf(9999)) / kSqliteStatSelectionMinuteMs) - 1, 0));
    m_Db.StopTrace();
    ASSERT_EQ(out.size(), 15000u);
    EXPECT_EQ(out.front().value1, 10000.0);
    EXPECT_EQ(BlockReads(), 2);

    // A start before the first block reads all of them; one before 2000 is refused.
    out.clear();
    ASSERT_TRUE(m_Db.ReadStatValueSelection(m_pCell, out, 2, 10, 0));
    EXPECT_EQ(out.size(), 25000u);
    out.clear();
    EXPECT_FALSE(m_Db.ReadStatValueSelection(m_pCell, out, 4, 100, 0));
    EXPECT_TRUE(out.empty());
}

TEST_F(StatSelection, TimeSpansBackFromNow) {
    // The newest value is a week old: the last two hours hold nothing.
    Tool(QStringLiteral("INSERT INTO Tbl_Cell(ID) VALUES(9);"));
    TestStatCell* cell = m_Tree.AddCell(9, QStringLiteral("Week old"));
    std::vector<MeasValue> values = MakeValues(10, GetLocalTimeMs() - 7 * kDayMs - 10 * kSqliteStatSelectionMinuteMs, kSqliteStatSelectionMinuteMs);
    ASSERT_TRUE(m_Db.WriteAllStatValues(cell, values));
    std::vector<MeasValue> out;
    EXPECT_TRUE(m_Db.ReadStatValueSelection(cell, out, 6, 2, 1));
    EXPECT_TRUE(out.empty());
    // The last eight days hold all of them.
    EXPECT_TRUE(m_Db.ReadStatValueSelection(cell, out, 1, 8, 1));
    EXPECT_EQ(out.size(), 10u);
}

TEST_F(StatSelection, KindsAndAmountsOutsideTheTable) {
    struct Case {
        TestStatCell* cell;
        uint32_t kind;
        int32_t amount;
        bool result;
    };
    const Case cases[] = {
        {m_pCell, 0, 1, false}, {m_pCell, 8, 1, false},  {m_pEmpty, 0, 1, true}, {m_pEmpty, 8, 1, true},
        {m_pCell, 9, 1, false}, {m_pEmpty, 9, 1, false}, {m_pCell, 5, 0, false}, {m_pEmpty, 5, 3, true},
    };
    for (const Case& c : cases) {
        std::vector<MeasValue> out;
        m_Db.StartTrace();
        EXPECT_EQ(m_Db.ReadStatValueSelection(c.cell, out, c.kind, c.amount, 0), c.result)
            << c.kind << " " << c.amount;
        m_Db.StopTrace();
        EXPECT_TRUE(out.empty());
        if (c.kind == 9) {
            EXPECT_TRUE(m_Db.statements.isEmpty()); // refused before any read
        }
    }
    std::vector<MeasValue> out;
    EXPECT_FALSE(m_Db.ReadStatValueSelection(nullptr, out, 5, 1, 0));
    EXPECT_FALSE(m_Db.ReadStatValuesSince(nullptr, 1, 0, out, m_pCell));
    EXPECT_FALSE(m_Db.ReadLastStatValues(nullptr, 1, 1, out, m_pCell));
}

} // namespace
