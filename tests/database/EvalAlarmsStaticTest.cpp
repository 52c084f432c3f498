// The alarm evaluation of static cells by the kind of their first limit pack, on real files
// checked with the sqlite3 tool after closing.
#include "EvalTreeSupport.h"
#include "model/alarms/EvalAlarms.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace dbtest;

namespace {

// Runs the static evaluation on cells under the shared point and checks what it leaves in three
// places: the states of the values, the cell's own state and its row in Tbl_Cell. A test stores
// values, hands the cell its limit packs and then evaluates; SetStates can plant older states
// first, so that a changed state must come from the evaluation. Traced statements show whether
// values were read or written.
class EvalStatic : public EvalTree {
protected:
    // A speed of DBL_MAX stands for no speed. The checks use EXPECT because ASSERT needs a
    // function returning void.
    CDataCellWideband* NewCell(const std::vector<double>& mains, double speedHz = DBL_MAX) {
        auto* cell = AddCell<CDataCellWideband>(QStringLiteral("Overall"));
        cell->SetUnit(k220::UnitMmPerS);
        std::vector<MeasValue> values = Values(mains, speedHz);
        EXPECT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
        // A cell with neither values nor this mark is evaluated without reading values, as the
        // test of the empty cell shows.
        EXPECT_TRUE(cell->SetHasData(true));
        return cell;
    }
    std::vector<int32_t> States(CDataCellStatic* cell) {
        std::vector<MeasValue> values;
        EXPECT_TRUE(cell->GetReportValues(values));
        std::vector<int32_t> states;
        for (const MeasValue& v : values)
            states.push_back(v.severity);
        return states;
    }
    // Puts stored states on the values.
    void SetStates(CDataCellStatic* cell, const std::vector<int32_t>& states) {
        // Reads the values back and changes just their states, so times, amplitudes and speeds are
        // stored again as they were.
        std::vector<MeasValue> values;
        ASSERT_TRUE(cell->GetReportValues(values));
        ASSERT_EQ(values.size(), states.size());
        for (size_t i = 0; i < states.size(); ++i)
            values[i].severity = states[i];
        ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    }
    // Reads the row while the database stays open, so a test can go on with further cells;
    // ToolAfterClose would close it.
    QString CellRow(CDataCell* cell) {
        return Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(cell->GetId()));
    }
    // Covers three kinds of statement since a rewrite can take different forms. The filter drops
    // updates of Tbl_Cell, so writing the cell's own state does not count.
    QStringList ValueWrites() const {
        QStringList writes = m_Db.StatementsStartingWith(QStringLiteral("INSERT"));
        writes << m_Db.StatementsStartingWith(QStringLiteral("UPDATE"));
        writes << m_Db.StatementsStartingWith(QStringLiteral("DELETE"));
        return writes.filter(QStringLiteral("Tbl_Cell_Stats"));
    }
    QStringList ValueReads() const {
        return m_Db.StatementsStartingWith(QStringLiteral("SELECT")).filter(QStringLiteral("Tbl_Cell_Stats"));
    }
};

} // namespace

TEST_F(EvalStatic, ThresholdPacksTakeTheLevelAboveAThresholdAndTheCellTheWorst) {
    // 2 and 4 mm/s: a value on a threshold is in the zone above it.
    auto* cell = NewCell({1.0, 2.0, 3.9, 4.0, 0.5});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // Two thresholds divide the range into three zones, so three levels are needed: below 2, from
    // 2 up to 4, and from 4 on. The value 3.9 gets Level(2) and 4.0 gets Level(4).
    packs.push_back(MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 4.0}, {Level(1), Level(2), Level(4)}));
    SetPacks(cell, std::move(packs));
    RecordingInfoWnd progress;
    EvalAlarms_Static eval(cell);
    EXPECT_EQ(eval.Evaluate(&progress, 10, 50), 1);
    EXPECT_EQ(States(cell), (std::vector<int32_t>{Level(1), Level(2), Level(2), Level(4), Level(1)}));
    // The newest value, 0.5, has Level(1), but under setting 1 from the base SetUp the worst value
    // decides.
    EXPECT_EQ(cell->GetSeverityId(), Level(4));
    EXPECT_EQ(m_Point->GetSeverityId(), Level(4)); // refreshed upward
    ASSERT_FALSE(progress.values.isEmpty());
    EXPECT_DOUBLE_EQ(progress.values.first(), 10);
    EXPECT_DOUBLE_EQ(progress.values.last(), 50);
    EXPECT_EQ(ToolAfterClose(
                  QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(cell->GetId())),
              QString::number(Level(4)));
}

TEST_F(EvalStatic, CellStateFollowsTheEvaluationSettingAndTheConfirmation) {
    struct Case {
        int evalType;
        bool confirmAfterNewest;
        std::vector<double> mains; // thresholds 2 and 4: levels 1, 2, 4
        int32_t expected;          // Severity of the cell's level, 0 for none
    };
    const Case cases[] = {
        {1, false, {5.0, 1.0, 3.0}, 4}, // the worst of all values
        {1, true, {5.0, 1.0, 3.0}, 2},  // confirmed after the newest: the newest value's level
        {2, false, {5.0, 1.0, 3.0}, 2}, // the last reading only
        {3, false, {5.0, 1.0, 3.0}, 0}, // no such choice: no state
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The setting has to be loaded before the evaluation of the case; TearDown puts the saved
        // one back.
        SetAlarmEvalType(c.evalType);
        auto* cell = NewCell(c.mains);
        cell->SetName(QStringLiteral("Case %1").arg(n++));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 4.0}, {Level(1), Level(2), Level(4)}));
        SetPacks(cell, std::move(packs));
        if (c.confirmAfterNewest) {
            // The newest value has index 2, so index 3 confirms one minute after it. The 5.0 no
            // longer counts and 3.0 gives Level(2).
            ASSERT_TRUE(cell->SetConfirmTime(ValueTimeMs(c.mains.size())));
        }
        EvalAlarms_Static eval(cell);
        EXPECT_EQ(eval.Evaluate(nullptr, 0, 100), 1);
        const int32_t expected = c.expected ? Level(c.expected) : -1;
        EXPECT_EQ(cell->GetSeverityId(), expected);
        EXPECT_EQ(CellRow(cell), QString::number(expected));
    }
}

TEST_F(EvalStatic, EqualSeveritiesKeepTheOldestAndANewestStateOfZeroGivesNone) {
    // A fifth level of the same Severity as the warning.
    Tool(QStringLiteral(
        "INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES(9, 'Also warning', 0, 2);"));
    ASSERT_TRUE(m_Db.ReadSeverities());
    auto* cell = NewCell({3.0, 7.0, 1.0});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // 3.0 gets Level(2) and 7.0 gets level 9, both of Severity 2. A later value has to be strictly
    // worse to replace the first, so the cell keeps Level(2).
    packs.push_back(MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 6.0}, {Level(1), Level(2), 9}));
    SetPacks(cell, std::move(packs));
    EvalAlarms_Static eval(cell);
    ASSERT_EQ(eval.Evaluate(nullptr, 0, 100), 1);
    EXPECT_EQ(States(cell), (std::vector<int32_t>{Level(2), 9, Level(1)}));
    EXPECT_EQ(cell->GetSeverityId(), Level(2)); // met first

    // Under the last reading only, a newest value without a state gives none: a value no band
    // holds keeps its stored 0.
    SetAlarmEvalType(2);
    // NAN compares false with both thresholds, so it falls in no zone. The 7.0 before it would
    // give Level(4), so the check below shows that the cell does not fall back to an older value.
    auto* second = NewCell({7.0, NAN});
    second->SetName(QStringLiteral("Second"));
    // A lambda builds the list because unique_ptr elements cannot be copied out of an initializer
    // list.
    SetPacks(second, [&] {
        std::vector<std::unique_ptr<LimitsPack>> p;
        p.push_back(MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 6.0}, {Level(1), Level(2), Level(4)}));
        return p;
    }());
    EvalAlarms_Static eval2(second);
    ASSERT_EQ(eval2.Evaluate(nullptr, 0, 100), 1);
    ASSERT_EQ(States(second).back(), 0);
    EXPECT_EQ(second->GetSeverityId(), -1);
}

TEST_F(EvalStatic, WithoutLimitsEveryValueAndTheCellHaveNoState) {
    // No pack at all, and the kinds that are not limits.
    const int32_t kinds[] = {-1, 0, 1, 5};
    for (int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        auto* cell = NewCell({1.0, 9.0});
        cell->SetName(QStringLiteral("Kind %1").arg(kind));
        SetStates(cell, {Level(3), 0});
        if (kind >= 0) {
            std::vector<std::unique_ptr<LimitsPack>> packs;
            // Read as a threshold pack, 9.0 would get Level(4), so the expected -1 shows that the
            // thresholds of these kinds are ignored.
            packs.push_back(MakeLimitsPack(kind, {2.0}, {Level(1), Level(4)}));
            SetPacks(cell, std::move(packs));
        }
        // Starts from another state, so that -1 must come from the evaluation.
        cell->SetSeverityId(Level(3));
        EvalAlarms_Static eval(cell);
        EXPECT_EQ(eval.Evaluate(nullptr, 0, 100), 1);
        EXPECT_EQ(States(cell), (std::vector<int32_t>{-1, -1}));
        EXPECT_EQ(cell->GetSeverityId(), -1);
        EXPECT_EQ(CellRow(cell), QStringLiteral("-1"));
    }
}

TEST_F(EvalStatic, ACellWithoutDataIsWrittenWithoutReadingValues) {
    auto* cell = AddCell<CDataCellWideband>(QStringLiteral("Empty"));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0}, {Level(1), Level(4)}));
    SetPacks(cell, std::move(packs));
    // An old state on the cell has to be cleared even though there is nothing to evaluate.
    cell->SetSeverityId(Level(2));
    RecordingInfoWnd progress;
    m_Db.StartTrace();
    EvalAlarms_Static eval(cell);
    EXPECT_EQ(eval.Evaluate(&progress, 0, 100), 1);
    m_Db.StopTrace();
    EXPECT_EQ(cell->GetSeverityId(), -1);
    EXPECT_TRUE(ValueReads().isEmpty()) << ValueReads().join(QLatin1Char('\n')).toStdString();
    // No progress is reported for an empty cell, not even the end of the range.
    EXPECT_TRUE(progress.values.isEmpty());
    EXPECT_EQ(ToolAfterClose(
                  QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(cell->GetId())),
              QStringLiteral("-1"));
}

TEST_F(EvalStatic, EmptyGroupLimitsRewriteOnlyEvaluatedValues) {
    // The machine has no ISO group: its group limits are empty.
    auto* cell = NewCell({1.0, 2.0, 3.0});
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakeLimitsPack(LIMIT_PACK_MACHINE_GROUP, {}, {}));
    SetPacks(cell, std::move(packs));
    // NewCell stores the state 0. Planting -1 makes the values look as an evaluation without
    // limits leaves them, so there is nothing to write.
    SetStates(cell, {-1, -1, -1});
    m_Db.StartTrace();
    EvalAlarms_Static first(cell);
    EXPECT_EQ(first.Evaluate(nullptr, 0, 100), 1);
    m_Db.StopTrace();
    EXPECT_TRUE(ValueWrites().isEmpty()) << ValueWrites().join(QLatin1Char('\n')).toStdString();

    // Level(2) and 0 differ from -1, so the values are written this time.
    SetStates(cell, {Level(2), -1, 0});
    // SetStates writes to the same table, so tracing has to start after it.
    m_Db.StartTrace();
    EvalAlarms_Static second(cell);
    EXPECT_EQ(second.Evaluate(nullptr, 0, 100), 1);
    m_Db.StopTrace();
    EXPECT_FALSE(ValueWrites().isEmpty());
    EXPECT_EQ(States(cell), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(cell->GetSeverityId(), -1);
}

TEST_F(EvalStatic, SpeedCurveLimitsFollowEachValuesSpeedAndNeedAVelocityOrAcceleration) {
    // 5 Hz = 300 RPM: warning 0.15 mm/s, times the level factor 2.
    auto* cell = NewCell({0.2, 0.3, 0.6, 0.9}, 5.0);
    std::vector<MeasValue> values;
    ASSERT_TRUE(cell->GetReportValues(values));
    values[3].speed = DBL_MAX; // falls back to the point's speed, which there is none of
    ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    auto pack = MakeLimitsPack(LIMIT_PACK_LEVEL_FACTOR, {}, {});
    // At 5 Hz the limits become 0.3 and 0.6: 0.2 stays below, 0.3 and 0.6 reach them. The 0.9
    // would get the highest level too, but without a speed there is no limit and it gets -1.
    pack->quelmlim_lvl = 2.0;
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(std::move(pack));
    SetPacks(cell, std::move(packs));
    EvalAlarms_Static eval(cell);
    EXPECT_EQ(eval.Evaluate(nullptr, 0, 100), 1);
    EXPECT_EQ(States(cell), (std::vector<int32_t>{Level(1), Level(2), Level(4), -1}));
    EXPECT_EQ(cell->GetSeverityId(), Level(4));

    // A temperature cell: the kind fails and leaves the values, the cell's state is still set
    // from them and written.
    auto* temp = AddCell<CDataCellIRTemp>(QStringLiteral("Temperature"));
    std::vector<MeasValue> temps = Values({40.0, 80.0});
    ASSERT_TRUE(temp->StoreStaticValues(temps, nullptr, 0, 100));
    ASSERT_TRUE(temp->SetHasData(true));
    SetStates(temp, {Level(1), Level(3)});
    auto tempPack = MakeLimitsPack(LIMIT_PACK_LEVEL_FACTOR, {}, {});
    std::vector<std::unique_ptr<LimitsPack>> tempPacks;
    tempPacks.push_back(std::move(tempPack));
    SetPacks(temp, std::move(tempPacks));
    // Differs from the worst planted state, Level(3), so the checks below show that the cell was
    // updated despite the result 0.
    temp->SetSeverityId(Level(1));
    EvalAlarms_Static tempEval(temp);
    EXPECT_EQ(tempEval.Evaluate(nullptr, 0, 100), 0);
    EXPECT_EQ(States(temp), (std::vector<int32_t>{Level(1), Level(3)}));
    EXPECT_EQ(temp->GetSeverityId(), Level(3));
    EXPECT_EQ(ToolAfterClose(
                  QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(temp->GetId())),
              QString::number(Level(3)));
}
