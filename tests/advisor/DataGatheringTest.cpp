// The gathering of a checked machine's spectra: the lines read and converted, the inputs the
// engine gets, and what the report shows by the settings "trendreport" and "loglevel".
#include "AdvisorPlant.h"

#include "core/DateTimeText.h"
#include "core/texts/StrPellan.h"

#include <cmath>
#include <numbers>

namespace advisortest {
namespace {

// Tests the stage between the check of a machine and the analysis engine. The first tests call the
// helpers directly: ReadCellSpectrum loads one reading into the caller's buffer and converts it,
// and MakeSpectrumInput adds the limits and settings. Others run the whole path: readings are
// stored, Checked builds the machine with its points and entries, and AnalyseMachineData writes to
// ctx.texts. The analysis works from the ids that the check left in the entries, so the tests of
// vanished points and records make their change after Checked.
class DataGatheringTest : public AdvisorPlantTest {
protected:
    void SetUp() override {
        AdvisorPlantTest::SetUp();
        m_Machine = AddMachine(QStringLiteral("Fan"));
        m_Point = AddPoint(m_Machine, QStringLiteral("P1"));
    }
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
};

TEST_F(DataGatheringTest, LinesAreKeptAndConvertedByTheTargetUnit) {
    CDataCellSpec* vel = Vel(m_Point);
    CDataCellSpec* acc = Acc(m_Point);
    std::vector<float> lines(3200);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = 0.5f + float(i % 7);
    const int32_t rv = Store(vel, At(9), lines, 1.0, DBL_MAX);
    const int32_t ra = Store(acc, At(9), lines, 2.5, 24.0);
    struct Case {
        const char* name;
        CDataCellSpec* cell;
        int32_t id;
        const k220::PhysicalUnit* target;
        size_t count;
    };
    // Velocity ends at 1600 Hz with the line at 0 Hz counted: 1600 / 1.0 + 1 = 1601 lines at a
    // step of 1 Hz, 1600 / 2.5 + 1 = 641 at 2.5 Hz. The cut follows the target unit and not the
    // cell's own, as the same acceleration record gives 3200 or 641 lines.
    for (const Case& c : std::vector<Case>{{"velocity to 1600 Hz", vel, rv, &k220::UnitMmPerS, 1601},
                                           {"acceleration keeps all", acc, ra, &k220::UnitG, 3200},
                                           {"acceleration into velocity", acc, ra, &k220::UnitMmPerS, 641}}) {
        SCOPED_TRACE(c.name);
        AdvisorCellEntry e;
        e.cell = c.cell;
        e.lastId = c.id;
        SignalAnalysis::MeasurementInput input;
        // Starts with a stale value, so the size check also proves that old content is replaced,
        // not added to.
        std::vector<double> buffer{42.0};
        ASSERT_TRUE(ReadCellSpectrum(e, input, buffer, *c.target, 0));
        ASSERT_EQ(buffer.size(), c.count);
        // The input points into the buffer and holds no copy, so the buffer has to outlive it and
        // must not be reallocated while it is in use.
        EXPECT_EQ(input.samples, buffer.data());
        EXPECT_EQ(input.range.count, int32_t(c.count));
        EXPECT_EQ(input.isReference, 0);
        EXPECT_EQ(input.window, 1);
        if (c.cell == vel) {
            EXPECT_EQ(input.speed, 0.0); // the largest double goes as 0
            EXPECT_DOUBLE_EQ(buffer[5], lines[5]);
        } else if (c.target == &k220::UnitG) {
            EXPECT_EQ(input.speed, 24.0);
            EXPECT_DOUBLE_EQ(buffer[3199], lines[3199]);
        } else {
            // g to mm/s, integrated once: divided by 2 pi f; the line at 0 Hz is 0.
            EXPECT_EQ(buffer[0], 0.0);
            const double f = 10 * 2.5;
            EXPECT_NEAR(buffer[10], lines[10] * 9806.65 / (2 * std::numbers::pi * f), 1e-6);
        }
    }
    // The previous reading: none, and the reference with its window from the cell.
    AdvisorCellEntry e;
    e.cell = vel;
    e.lastId = rv;
    SignalAnalysis::MeasurementInput input;
    std::vector<double> buffer;
    // Index 1 asks for the previous reading. The entry has only its last id so far, so the call
    // fails.
    EXPECT_FALSE(ReadCellSpectrum(e, input, buffer, k220::UnitMmPerS, 1));
    StoreReference(vel, At(1), {1, 2, 3}, 12.0, 0.5);
    std::unique_ptr<RefSpec> ref;
    ASSERT_TRUE(vel->LoadRefSpec(ref) && ref);
    // An id of -1 says that the previous reading is the reference spectrum held by the entry
    // itself, so the id and the pointer have to be set together.
    e.previousId = -1;
    e.reference = std::move(ref);
    ASSERT_TRUE(ReadCellSpectrum(e, input, buffer, k220::UnitMmPerS, 1));
    EXPECT_EQ(buffer, std::vector<double>({1, 2, 3}));
    EXPECT_EQ(input.isReference, 1);
    EXPECT_EQ(input.speed, 12.0);
    EXPECT_DOUBLE_EQ(input.range.step, 0.5);
}

TEST_F(DataGatheringTest, InputsCarryTheLimitsAndTheSettings) {
    AdvisorPoint point;
    point.point = m_Point;
    point.velWarning = 2.8;
    point.velDanger = 7.1;
    point.accWarning = 1.5;
    point.accDanger = 3.0;
    AdvisorCellEntry e;
    e.cell = Vel(m_Point);
    AdvisorSettings s;
    s.harmonics = 7;
    s.speedtolerhz = 2.5;
    // The flag picks the limits, not the cell, which is a velocity cell both times: 2.8 and 7.1 or
    // 1.5 and 3.0. The reference limit equals the danger limit.
    for (bool velocity : {true, false}) {
        SCOPED_TRACE(velocity ? "velocity" : "acceleration");
        const SignalAnalysis::MeasurementInput in = MakeSpectrumInput(e, point, 1, velocity, s);
        EXPECT_EQ(in.cellId, e.cell->GetId());
        EXPECT_EQ(in.pointId, m_Point->GetId());
        EXPECT_EQ(in.pointName, QStringLiteral("P1"));
        EXPECT_EQ(in.direction, 1);
        EXPECT_EQ(in.limits.warning, velocity ? 2.8 : 1.5);
        EXPECT_EQ(in.limits.danger, velocity ? 7.1 : 3.0);
        EXPECT_EQ(in.limits.reference, velocity ? 7.1 : 3.0);
        EXPECT_EQ(in.limits.spare, 1.0);
        EXPECT_EQ(in.speedRatio, 1.0);
        EXPECT_EQ(in.harmonicCount, 7);
        EXPECT_EQ(in.carpetHalfWidth, 500.0);
        EXPECT_EQ(in.peakWidth, 3);
        EXPECT_EQ(in.speedTolerance, 2.5);
        EXPECT_EQ(in.speedSearchLimit, 200.0);
    }
}

TEST_F(DataGatheringTest, ReportTextLosesOneFinalLineFeed) {
    // Of the two final line feeds one goes and the other becomes CR LF; a text without a final
    // line feed loses nothing.
    EXPECT_EQ(AdvisorReportText(QStringLiteral("a\nb\n\n")), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(AdvisorReportText(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
}

TEST_F(DataGatheringTest, SettingsChooseTheTrendAndDiagnosticLines) {
    CDataCellSpec* vel = Vel(m_Point);
    CDataCellSpec* acc = Acc(m_Point);
    std::vector<float> lines(800, 0.1f);
    lines[100] = 3.f;
    Store(vel, At(8, 1), lines, 1.0, 25.0);
    Store(vel, At(9), lines, 1.0, 25.0);
    Store(acc, At(8, 1), lines, 10.0, 25.0);
    Store(acc, At(9), lines, 10.0, 25.0);
    SetLimits(m_Point, 2.8, 7.1, 1.0, 2.0);
    struct Case {
        const char* name;
        int trendreport, loglevel;
    };
    // Each later row moves one setting away from the plain run, so an added line can be put down
    // to that setting. The diagnostic lines belong to loglevel 0, not 1.
    for (const Case& c : std::vector<Case>{{"plain", 0, 1}, {"trend", 1, 1}, {"diagnostic", 0, 0}}) {
        SCOPED_TRACE(c.name);
        ctx.settings.trendreport = c.trendreport;
        ctx.settings.loglevel = c.loglevel;
        auto m = Checked(m_Machine);
        // Drops what the previous row and the check have written, so that the count and the first
        // text below describe this analysis alone.
        ctx.texts.clear();
        bool hint = false;
        AnalyseMachineData(*m, ctx, hint);
        ASSERT_GE(ctx.texts.size(), 2);
        EXPECT_EQ(ctx.texts.front(), QStringLiteral("\r\n"));
        const QString all = ctx.Report();
        if (c.loglevel == 1 && c.trendreport == 0) {
            EXPECT_EQ(ctx.texts.size(), 2) << all.toStdString();
            EXPECT_FALSE(ctx.texts[1].endsWith(QStringLiteral("\n\n")));
        }
        EXPECT_EQ(all.contains(QStringLiteral("Actual date : ") + FormatMsTime(m->analysisTime, false) +
                               QStringLiteral("\r\n")),
                  c.trendreport == 1);
        EXPECT_EQ(all.contains(QStringLiteral("P1 VEL\r\n")), c.trendreport == 1);
        EXPECT_EQ(all.contains(QStringLiteral("P1 ACC\r\n")), c.trendreport == 1);
        EXPECT_EQ(all.contains(QStringLiteral("   Last: ")), c.trendreport == 1);
        EXPECT_EQ(all.contains(QStringLiteral("   Ref: ")), c.trendreport == 1);
        EXPECT_EQ(all.contains(QStringLiteral("DBG VEL - PREV\r\nMachine : ")), c.loglevel == 0);
        EXPECT_EQ(all.contains(QStringLiteral("DBG VEL - CURRENT\r\n")), c.loglevel == 0);
        EXPECT_EQ(all.contains(QStringLiteral("DBG Bearing :1 values")), c.loglevel == 0);
        EXPECT_EQ(all.contains(QStringLiteral("DBG CUR Acc g : ")), c.loglevel == 0);
        EXPECT_EQ(all.contains(QStringLiteral(" Pt:Fan\\P1")), c.loglevel == 0);
    }
}

TEST_F(DataGatheringTest, DiagnosticLinesOfPointsThatAreGone) {
    SignalAnalysis::ConditionRecord record;
    SignalAnalysis::InitConditionRecord(record);
    auto& machine = record.indicators[SignalAnalysis::IndicatorMachine];
    machine.current.valid = 1;
    machine.current.value = 42.5;
    machine.pointId = uint32_t(m_Point->GetId());
    // Valid, but with an id that no point has: the line then shows the id and leaves out the
    // value. Indicators left as initialised print ---.
    auto& unbalance = record.indicators[SignalAnalysis::IndicatorUnbalance];
    unbalance.current.valid = 1;
    unbalance.pointId = 9999;
    EXPECT_EQ(
        FormatConditionBlock(QStringLiteral("T"), record, m_Db.get()),
        QStringLiteral("T\r\nMachine : 42.5% (Fan\\P1)\r\nUnbal : 9999 point not found\r\nLoos : ---\r\n"
                       "Misal : ---\r\nOther : ---\r\n"));
    SignalAnalysis::ConditionValue value;
    // The largest double means that there is no value: the line ends in -- and does not mention
    // the unknown point 9999.
    value.value = DBL_MAX;
    value.pointId = 9999;
    EXPECT_EQ(FormatBearingValueLine(QStringLiteral("CUR Acc g"), value, m_Db.get()),
              QStringLiteral("CUR Acc g : --"));
    value.value = 0.25;
    value.pointId = uint32_t(m_Point->GetId());
    EXPECT_EQ(FormatBearingValueLine(QStringLiteral("CUR Acc g"), value, m_Db.get()),
              QStringLiteral("CUR Acc g : 0.25 Pt:Fan\\P1"));

    // A bearing whose point is no longer in the tree.
    CDataCellSpec* acc = Acc(m_Point);
    Store(acc, At(9), Lines(800, 0.2f), 10.0, 25.0);
    SetLimits(m_Point, 2.8, 7.1, 1.0, 2.0);
    auto m = Checked(m_Machine);
    // Changed only after the check, so the analysis takes the new id from the point object, but
    // looking that id up finds no point.
    m_Point->SetId(777777);
    ctx.texts.clear();
    bool hint = false;
    AnalyseMachineData(*m, ctx, hint);
    EXPECT_TRUE(ctx.Report().contains(QStringLiteral("DBG Bearing : 777777 point not found\r\n")))
        << ctx.Report().toStdString();
}

TEST_F(DataGatheringTest, MachineWithoutReadableReadingsIsReported) {
    CDataCellSpec* vel = Vel(m_Point);
    Store(vel, At(9), Lines(8), 1.0, 25.0);
    ctx.settings.loglevel = 1;
    auto m = Checked(m_Machine);
    // The record disappears between the check and the gathering.
    m->points.front().directions[0].velocity.front().lastId = 123456;
    ctx.texts.clear();
    // Starts as true, so the check below proves that the call itself sets it to false.
    bool hint = true;
    AnalyseMachineData(*m, ctx, hint);
    EXPECT_FALSE(hint);
    EXPECT_EQ(ctx.Report(), QStringLiteral("\r\n\r\n") + g_strPellan.MachineName +
                                QStringLiteral(": Fan\r\n") +
                                g_strPellan.NoDataWereFoundMachineWontBeAnalysed + QStringLiteral("\r\n"));
}

} // namespace
} // namespace advisortest
