// The fault-source evaluation: speed-dependent velocity limits and acceleration limits from the
// reference, three states, records written only when their state changes.
#include "EvalTreeSupport.h"
#include "model/alarms/EvalAlarms.h"
#include "model/alarms/LimitThresholds.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Runs the fault-source evaluation over the records of one source cell and checks the states it
// leaves. SetUp hangs the cell under the point of the base tree, so the base SetUp has to come
// first, and gives it the level factors 2.0 and 1.5 behind the expected numbers. A test stores
// records, runs an evaluator, then compares the record states, the states of cell and point, or
// the traced updates.
class EvalDelvan : public EvalTree {
protected:
    void SetUp() override {
        EvalTree::SetUp();
        m_Cell = AddCell<CDataCellDelvan>(QStringLiteral("Source"));
        m_Cell->SetLimitLevel(2.0);
        m_Cell->SetLimitLevelAcc(1.5);
    }
    int32_t Store(double minute, double speedHz, double velocity, double acceleration, double accRef = 0.25) {
        DynRecordHeader hdr{};
        hdr.Time = MsToFileTime(ValueTimeMs(0) + minute * 60000.0);
        hdr.Speed = speedHz;
        DelvanResults block{};
        ResetDelvanValues(block);
        block.machine = velocity;
        block.bearing = acceleration;
        block.bearingRef = accRef;
        int32_t id = 0;
        EXPECT_TRUE(m_Cell->StoreDelvanRecord(id, hdr, block));
        EXPECT_GT(id, 0);
        return id;
    }
    // The inner SELECT sorts by ID so that group_concat lists the states in the order of the Store
    // calls.
    QString RecordStates() {
        return Tool(QStringLiteral("SELECT group_concat(MaxSeverityId, ',') FROM (SELECT MaxSeverityId FROM "
                                   "Tbl_Cell_Dyns WHERE CellId = %1 ORDER BY ID);")
                        .arg(m_Cell->GetId()));
    }
    // Matching Dyn keeps updates of Tbl_Cell_Dyns and drops those of Tbl_Cell, which hold the
    // cell's own state.
    QStringList RecordUpdates() const {
        return m_Db.StatementsStartingWith(QStringLiteral("UPDATE")).filter(QStringLiteral("Dyn"));
    }

    CDataCellDelvan* m_Cell = nullptr;
};

} // namespace

TEST_F(EvalDelvan, LimitsScaleWithTheSpeedCurveAndTheLevelFactors) {
    // Level 2: at 5 Hz (300 RPM) warning 0.3 and danger 0.6 mm/s, at 60 Hz (3600 RPM) 5 and 10.
    // Acceleration: 1.5 x the reference 0.25 = 0.375 g, twice that 0.75 g.
    struct Case {
        double speedHz;
        double velocity;
        double acceleration;
        int state; // 0 lowest, 1 middle, 2 highest
    };
    // A value equal to a limit has reached it: 0.3 at 5 Hz is already the middle state, 0.29 is
    // not. The worse of the two quantities decides: in the last case velocity 6.0 gives the middle
    // state, but acceleration 0.75 gives the highest.
    const Case cases[] = {
        {5, 0.29, 0.0, 0},  {5, 0.3, 0.0, 1},    {5, 0.6, 0.0, 2},   {60, 4.99, 0.0, 0}, {60, 5.0, 0.0, 1},
        {60, 10.0, 0.0, 2}, {60, 1.0, 0.375, 1}, {60, 1.0, 0.75, 2}, {60, 1.0, 0.37, 0}, {60, 6.0, 0.75, 2},
    };
    // With four levels the middle state is the second, so Level(3) is not expected for a record
    // here.
    const int32_t states[] = {Level(1), Level(2), Level(4)};
    QStringList expected;
    double minute = 0;
    for (const Case& c : cases) {
        Store(minute++, c.speedHz, c.velocity, c.acceleration);
        expected << QString::number(states[c.state]);
    }
    // Factor 1.0 gives half the limits of the cell, whose factor is 2.0: 0.15 against 0.3 and 2.5
    // against 5.
    EXPECT_DOUBLE_EQ(DelvanVelocityWarningLimit(DelvanResults{}, 1.0, 5.0), 0.15);
    EXPECT_DOUBLE_EQ(DelvanVelocityWarningLimit(DelvanResults{}, 1.0, 60.0), 2.5);

    RecordingInfoWnd progress;
    EvalAlarms_Delvan eval(m_Cell);
    EXPECT_EQ(eval.Evaluate(&progress, 20, 40), 1);
    EXPECT_EQ(RecordStates(), expected.join(QLatin1Char(',')));
    EXPECT_EQ(m_Cell->GetSeverityId(), Level(4));
    EXPECT_EQ(m_Point->GetSeverityId(), Level(4));
    ASSERT_FALSE(progress.values.isEmpty());
    EXPECT_DOUBLE_EQ(progress.values.first(), 20);
    EXPECT_DOUBLE_EQ(progress.values.last(), 40);
    EXPECT_EQ(ToolAfterClose(
                  QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(m_Cell->GetId())),
              QString::number(Level(4)));
}

TEST_F(EvalDelvan, UnchangedStatesAreNotWrittenAgain) {
    Store(0, 60, 1.0, 0.0);
    Store(1, 60, 6.0, 0.0);
    EvalAlarms_Delvan first(m_Cell);
    ASSERT_EQ(first.Evaluate(nullptr, 0, 100), 1);
    EXPECT_EQ(RecordStates(), QStringLiteral("%1,%2").arg(Level(1)).arg(Level(2)));

    // Tracing starts after the first run, whose writes would otherwise be counted.
    m_Db.StartTrace();
    EvalAlarms_Delvan again(m_Cell);
    ASSERT_EQ(again.Evaluate(nullptr, 0, 100), 1);
    m_Db.StopTrace();
    EXPECT_TRUE(RecordUpdates().isEmpty()) << RecordUpdates().join(QLatin1Char('\n')).toStdString();

    // One record changes: one write.
    Tool(QStringLiteral(
             "UPDATE Tbl_Cell_Dyns SET MaxSeverityId = %1 WHERE CellId = %2 AND MaxSeverityId = %3;")
             .arg(Level(4))
             .arg(m_Cell->GetId())
             .arg(Level(2)));
    // The tool changed the row behind the cell's back. Without dropping the cache the evaluation
    // could still compare with the old Level(2) and find nothing to write.
    m_Cell->ResetDataCache(-1);
    m_Db.StartTrace();
    EvalAlarms_Delvan third(m_Cell);
    ASSERT_EQ(third.Evaluate(nullptr, 0, 100), 1);
    m_Db.StopTrace();
    EXPECT_EQ(RecordUpdates().size(), 1);
    EXPECT_EQ(
        ToolAfterClose(QStringLiteral("SELECT group_concat(MaxSeverityId, ',') FROM (SELECT MaxSeverityId "
                                      "FROM Tbl_Cell_Dyns WHERE CellId = %1 ORDER BY ID);")
                           .arg(m_Cell->GetId())),
        QStringLiteral("%1,%2").arg(Level(1)).arg(Level(2)));
}

TEST_F(EvalDelvan, TheMiddleStateFollowsTheNumberOfLevels) {
    // Five levels: the middle state is the third.
    Tool(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES(9, 'Top', 0, 9);"));
    // The tool inserted the new level, so the list in memory has to be read again before
    // evaluating.
    ASSERT_TRUE(m_Db.ReadSeverities());
    Store(0, 60, 6.0, 0.0);
    Store(1, 60, 11.0, 0.0);
    EvalAlarms_Delvan eval(m_Cell);
    ASSERT_EQ(eval.Evaluate(nullptr, 0, 100), 1);
    EXPECT_EQ(RecordStates(), QStringLiteral("%1,9").arg(Level(3)));

    std::vector<SeverityRec> states;
    ASSERT_TRUE(m_Cell->GetDefaultAlarmStates(states));
    DelvanResults block{};
    // At 5 Hz and factor 2.0 the velocity limits are 0.3 and 0.6, so 0.31 gives the middle state;
    // the acceleration stays 0.
    block.machine = 0.31;
    block.bearingRef = 1.0;
    SeverityRec out;
    ASSERT_EQ(GetDelvanValueState(&states, &block, 5.0, 2.0, 1.0, out), 1);
    EXPECT_EQ(out.Id, Level(3));
    EXPECT_EQ(GetDelvanValueState(&states, nullptr, 5.0, 2.0, 1.0, out), 0);
    // Three states need at least three levels; two give 0, as a null block does.
    std::vector<SeverityRec> two(states.begin(), states.begin() + 2);
    EXPECT_EQ(GetDelvanValueState(&two, &block, 5.0, 2.0, 1.0, out), 0);
}
