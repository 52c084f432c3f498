// The notifier's filing of raised values: grouped by machine and point in order of first
// appearance, one record per cell and level kept, the latest placed last.
#include "model/alarms/AlarmNotifier.h"

#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests hand over no database, so the tree lives in memory only. The name is set before the
// insertion, so the branch is complete when the parent places it. The returned pointer is a plain
// handle that the caller doesn't delete.
CBranch* AlarmNotifierAdd(CBranch* parent, int32_t type, const char* name) {
    auto* b = new CBranch(nullptr, parent, type);
    b->SetName(QString::fromUtf8(name));
    parent->InsertChildSorted(b);
    return b;
}

CDataCell* AlarmNotifierCell(CBranch* parent, const char* name) {
    CDataCell* cell = CreateNewDataCell(1, nullptr, parent);
    cell->SetName(QString::fromUtf8(name));
    parent->InsertChildSorted(cell);
    return cell;
}

SeverityRec AlarmNotifierLevel(int32_t id, int32_t severity) {
    SeverityRec l;
    l.Id = id;
    l.Severity = severity;
    l.Name = QStringLiteral("L%1").arg(id);
    return l;
}

// The record carries two levels: level 1 of severity 0 comes first, and the one built from the
// arguments becomes newLevel. A levelId of 2 therefore shows up later as newLevel.Name "L2".
AlarmNotifyRecord Rec(CDataCell* cell, double time, double value, int32_t levelId, int32_t severity) {
    return {cell, time, value, AlarmNotifierLevel(1, 0), AlarmNotifierLevel(levelId, severity)};
}

class Notifier : public ::testing::Test {
protected:
    // Builds Plant with the machines Pump (P1 with cell A, P2 with cell B) and Fan (F1 with cell
    // C). Loose hangs directly under the root and so has neither a machine nor a point above it.
    void SetUp() override {
        root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
        root->SetName(QStringLiteral("Plant"));
        pump = AlarmNotifierAdd(root.get(), BRANCH_MACHINE, "Pump");
        fan = AlarmNotifierAdd(root.get(), BRANCH_MACHINE, "Fan");
        p1 = AlarmNotifierAdd(pump, BRANCH_POINT_1D, "P1");
        p2 = AlarmNotifierAdd(pump, BRANCH_POINT_1D, "P2");
        f1 = AlarmNotifierAdd(fan, BRANCH_POINT_1D, "F1");
        a = AlarmNotifierCell(p1, "A");
        b = AlarmNotifierCell(p2, "B");
        c = AlarmNotifierCell(f1, "C");
        loose = AlarmNotifierCell(root.get(), "Loose");
    }
    std::unique_ptr<CBranch> root;
    CBranch *pump = nullptr, *fan = nullptr, *p1 = nullptr, *p2 = nullptr, *f1 = nullptr;
    CDataCell *a = nullptr, *b = nullptr, *c = nullptr, *loose = nullptr;
};

TEST_F(Notifier, RecordsAreFiledByMachineAndPointInOrderOfFirstAppearance) {
    AlarmNotifier n;
    EXPECT_FALSE(n.HasPending());
    // A record without a cell is refused and leaves nothing pending.
    EXPECT_FALSE(n.Add(Rec(nullptr, 1, 1, 3, 9)));
    EXPECT_FALSE(n.HasPending());

    // The order of adding runs against the order of building: Fan before Pump, and P2 before P1.
    // The expected order below can thus come only from the first appearance, not from the tree.
    ASSERT_TRUE(n.Add(Rec(c, 10, 1.0, 3, 9)));
    ASSERT_TRUE(n.Add(Rec(b, 11, 2.0, 3, 9)));
    ASSERT_TRUE(n.Add(Rec(a, 12, 3.0, 2, 5)));
    ASSERT_TRUE(n.Add(Rec(loose, 13, 4.0, 3, 9)));
    EXPECT_TRUE(n.HasPending());

    const auto& m = n.Machines();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].machine, fan);
    EXPECT_EQ(m[1].machine, pump);
    // The loose cell's record isn't dropped. It gets an entry whose machine is null, with one
    // point entry whose point is null too.
    EXPECT_EQ(m[2].machine, nullptr);
    EXPECT_EQ(m[2].points.size(), 1u);
    EXPECT_EQ(m[2].points[0].point, nullptr);
    EXPECT_EQ(m[0].lastMailedSeverity, -1);
    ASSERT_EQ(m[1].points.size(), 2u);
    EXPECT_EQ(m[1].points[0].point, p2);
    EXPECT_EQ(m[1].points[1].point, p1);
    EXPECT_EQ(m[1].points[1].records.at(0).value, 3.0);
    EXPECT_EQ(m[1].points[1].records.at(0).newLevel.Name, QStringLiteral("L2"));
}

TEST_F(Notifier, TheLatestValueOfACellAndLevelReplacesTheEarlierOne) {
    struct Step {
        CDataCell* cell;
        double time;
        double value;
        int32_t id;
        int32_t severity;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<double> values; // the values of the point entry of A and B, in order
    };
    // A null cell means A, filled in by the loop. A record replaces one of the same cell and
    // severity unless its own time is earlier. In the last case the values stand as 1, 2, 5 before
    // the fourth step; of the two matches the one filed last (2, time 10) goes, although 1 has the
    // later time 20, which gives 1, 5, 3.
    const std::vector<Case> cases = {
        {"same cell and level, later", {{nullptr, 10, 1, 3, 9}, {nullptr, 20, 2, 3, 9}}, {2}},
        {"same time replaces too", {{nullptr, 10, 1, 3, 9}, {nullptr, 10, 2, 3, 9}}, {2}},
        {"an earlier value is kept beside", {{nullptr, 20, 1, 3, 9}, {nullptr, 10, 2, 3, 9}}, {1, 2}},
        {"another level is kept beside", {{nullptr, 10, 1, 3, 9}, {nullptr, 20, 2, 2, 5}}, {1, 2}},
        {"another level id of the same grade replaces",
         {{nullptr, 10, 1, 3, 9}, {nullptr, 20, 2, 4, 9}},
         {2}},
        {"only the latest match goes, the new one last",
         {{nullptr, 20, 1, 3, 9}, {nullptr, 10, 2, 3, 9}, {nullptr, 15, 5, 2, 5}, {nullptr, 30, 3, 3, 9}},
         {1, 5, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        AlarmNotifier n;
        for (const Step& s : k.steps)
            ASSERT_TRUE(n.Add(Rec(s.cell ? s.cell : a, s.time, s.value, s.id, s.severity)));
        ASSERT_EQ(n.Machines().size(), 1u);
        std::vector<double> values;
        const std::vector<AlarmNotifyMachine> machines = n.Machines();
        for (const auto& r : machines[0].points.at(0).records)
            values.push_back(r.value);
        EXPECT_EQ(values, k.values);
    }
    // Another cell of the same point is its own.
    AlarmNotifier n;
    // A2 shares point P1 with A, and its record has the same severity and a later time. Both
    // records stay in the one point entry, so the cell is part of what is matched.
    CDataCell* a2 = AlarmNotifierCell(p1, "A2");
    ASSERT_TRUE(n.Add(Rec(a, 10, 1, 3, 9)));
    ASSERT_TRUE(n.Add(Rec(a2, 20, 2, 3, 9)));
    EXPECT_EQ(n.Machines()[0].points.at(0).records.size(), 2u);
}

} // namespace
