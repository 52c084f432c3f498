// The machine speed of the velocity readings: taken from the strongest reading with a speed,
// asked for with the speed dialog, spread through the cells' speed factors and written into the
// stored records and the reference spectrum, which are read back afterwards.
#include "AdvisorPlant.h"

namespace advisortest {
namespace {

// The test bodies build on this machine: they hang points and gears below it, store readings, and
// let Checked() prepare the data that TestSpeeds() works on. The inherited ctx plays the user:
// ctx.speeds holds the dialog's answers, ctx.speedRequests records what was asked, ctx.texts what
// was logged.
class SpeedDeterminationTest : public AdvisorPlantTest {
protected:
    void SetUp() override {
        AdvisorPlantTest::SetUp();
        m_Machine = AddMachine(QStringLiteral("Fan"));
    }
    // Picks the debug texts out of the log and cuts the four characters of "DBG " and the last two
    // characters. Such a text must have at least two characters after the prefix, because
    // chopped() may not be asked for more than there is.
    QStringList DebugLines() const {
        QStringList lines;
        for (const QString& t : ctx.texts)
            if (t.startsWith(QStringLiteral("DBG ")))
                lines << t.mid(4).chopped(2);
        return lines;
    }
    CBranch* m_Machine = nullptr;
};

// The last argument of TestSpeeds() picks the readings: 0 the last ones, 1 the reference side.
// With a speed in both records neither call may open the dialog or change a record, yet both
// return 3.
TEST_F(SpeedDeterminationTest, AllSpeedsDefinedWriteNothing) {
    CBranch* p = AddPoint(m_Machine, QStringLiteral("P1"));
    CDataCellSpec* v = Vel(p);
    const int32_t older = Store(v, At(8), Lines(8), 1.0, 25.0);
    const int32_t last = Store(v, At(10), Lines(8), 1.0, 24.0);
    auto m = Checked(m_Machine);
    // The list below is compared as a whole, so lines logged during Checked() must not be in it.
    ctx.texts.clear();
    EXPECT_EQ(TestSpeeds(*m, ctx, 0), 3);
    EXPECT_EQ(TestSpeeds(*m, ctx, 1), 3);
    EXPECT_EQ(DebugLines(),
              QStringList({"Testing speeds.. last", "All required measurements have defined speed",
                           "Testing speeds.. ref", "All required measurements have defined speed"}));
    EXPECT_DOUBLE_EQ(RecordSpeed(v, older), 25.0);
    EXPECT_DOUBLE_EQ(RecordSpeed(v, last), 24.0);
    EXPECT_TRUE(ctx.speedRequests.empty());
}

TEST_F(SpeedDeterminationTest, HighestOverallWithSpeedIsTheSourceAndTheFactorsSpreadIt) {
    // Points in tree order: Gear\P2 (factor 2, no speed), P1 (speed 40), P3 axial (strongest,
    // speed 99), P4 (as strong as P1, speed 30: the later one wins).
    CBranch* gear = AddGear(m_Machine, QStringLiteral("Gear"), 2.0);
    CDataCellSpec* v2 = Vel(AddPoint(gear, QStringLiteral("P2")));
    CDataCellSpec* v1 = Vel(AddPoint(m_Machine, QStringLiteral("P1")));
    CDataCellSpec* v3 = Vel(AddPoint(m_Machine, QStringLiteral("P3"), "axial"));
    CDataCellSpec* v4 = Vel(AddPoint(m_Machine, QStringLiteral("P4")));
    const int32_t r2 = Store(v2, At(9), Lines(8, 1));
    Store(v1, At(9), Lines(8, 2), 1.0, 40.0);
    Store(v3, At(9), Lines(8, 5), 1.0, 99.0);
    const int32_t r4 = Store(v4, At(9), Lines(8, 2), 1.0, 30.0);
    auto m = Checked(m_Machine);
    ctx.texts.clear();
    EXPECT_EQ(TestSpeeds(*m, ctx, 0), 3);
    EXPECT_TRUE(DebugLines().contains(
        QStringLiteral("Highest TOT with speed was found in Cell :Plant\\Fan\\P4\\Vel Rec:%1 Speed:30")
            .arg(r4)))
        << DebugLines().join('\n').toStdString();
    m.reset();
    v2 = Reopened(v2);
    ASSERT_NE(v2, nullptr);
    // P4 sits directly below the machine, so its 30 Hz is the machine speed, and the gear's factor
    // 2 makes it 60. Choosing P1 would give 80, and the axial P3 would give 198.
    EXPECT_DOUBLE_EQ(RecordSpeed(v2, r2), 60.0);
    EXPECT_TRUE(ctx.speedRequests.empty());
}

// An axial reading is not accepted as the source, even when it is the only one. The request then
// carries the machine but no cell, spectrum or candidates, and the number typed in still reaches
// the axial record.
TEST_F(SpeedDeterminationTest, OnlyAxialReadingsAskForAPlainInput) {
    CDataCellSpec* v = Vel(AddPoint(m_Machine, QStringLiteral("P1"), "axial"));
    // DBL_MAX is the mark for an undefined speed; it is what RecordSpeed() returns for records
    // that never got one.
    const int32_t r = Store(v, At(9), Lines(8, 3), 1.0, DBL_MAX);
    auto m = Checked(m_Machine);
    ctx.speeds = {25.0};
    EXPECT_EQ(TestSpeeds(*m, ctx, 0), 3);
    ASSERT_EQ(ctx.speedRequests.size(), 1u);
    const PellanSpeedRequest& q = ctx.speedRequests.front();
    EXPECT_EQ(q.cell, nullptr);
    EXPECT_TRUE(q.spectrum.empty());
    EXPECT_TRUE(q.candidates.empty());
    EXPECT_EQ(q.machine, m_Machine);
    EXPECT_DOUBLE_EQ(q.lineStep, 1.0);
    EXPECT_DOUBLE_EQ(q.topFrequency, 200.0);
    EXPECT_TRUE(DebugLines().contains(QStringLiteral("Highest TOT radial/undef was not found - user input")));
    EXPECT_DOUBLE_EQ(RecordSpeed(v, r), 25.0);
}

TEST_F(SpeedDeterminationTest, WithoutSpeedTheDialogShowsTheStrongestSpectrum) {
    CBranch* gear = AddGear(m_Machine, QStringLiteral("Gear"), 2.0);
    CDataCellSpec* v = Vel(AddPoint(gear, QStringLiteral("P1")));
    // At 0.25 Hz per line, index 50 is 12.5 Hz, and the peaks of 4, 2, 1.33, 1 and 0.8 end at
    // index 250, which is 62.5 Hz. The rest is a floor of 0.05.
    std::vector<float> lines(400, 0.05f);
    for (int k = 1; k <= 5; ++k)
        lines[size_t(50 * k)] = 4.f / float(k); // 12.5 Hz and its harmonics
    const int32_t r = Store(v, At(9), lines, 0.25);
    auto m = Checked(m_Machine);
    ctx.speeds = {25.0};
    EXPECT_EQ(TestSpeeds(*m, ctx, 0), 3);
    ASSERT_EQ(ctx.speedRequests.size(), 1u);
    const PellanSpeedRequest& q = ctx.speedRequests.front();
    EXPECT_EQ(q.cell, v);
    EXPECT_EQ(q.mode, 0u);
    EXPECT_EQ(q.spectrum.size(), lines.size());
    EXPECT_DOUBLE_EQ(q.lineStep, 0.25);
    EXPECT_FALSE(q.candidates.empty());
    EXPECT_TRUE(DebugLines().contains(QStringLiteral("Speed se to 25")));
    // 25 Hz at the cell is 12.5 Hz at the machine, and 25 Hz again through the factor.
    EXPECT_DOUBLE_EQ(RecordSpeed(v, r), 25.0);
}

// The answer -1 stands for a cancelled dialog. It ends only the mode 0 part: mode 1 still asks,
// and its 20 Hz goes to the older record while the last one stays undefined.
TEST_F(SpeedDeterminationTest, CancelledDialogLeavesTheSecondCallToRun) {
    CDataCellSpec* v = Vel(AddPoint(m_Machine, QStringLiteral("P1")));
    const int32_t older = Store(v, At(8, 1), Lines(8, 1));
    const int32_t last = Store(v, At(9), Lines(8, 2));
    auto m = Checked(m_Machine);
    ctx.speeds = {-1, 20.0};
    bool hint = false;
    AnalyseMachineData(*m, ctx, hint);
    ASSERT_EQ(ctx.speedRequests.size(), 2u);
    EXPECT_EQ(ctx.speedRequests[0].mode, 0u);
    EXPECT_EQ(ctx.speedRequests[1].mode, 1u);
    EXPECT_TRUE(
        DebugLines().contains(QStringLiteral("Err Get speed Cell :Plant\\Fan\\P1\\Vel Rec:%1").arg(last)));
    EXPECT_EQ(RecordSpeed(v, last), DBL_MAX);
    EXPECT_DOUBLE_EQ(RecordSpeed(v, older), 20.0);
}

TEST_F(SpeedDeterminationTest, TheReferenceSpectrumAndTheRecordAtItsTimeGetTheSpeed) {
    CDataCellSpec* v = Vel(AddPoint(m_Machine, QStringLiteral("P1")));
    // The two records mark the limit of the search around the reference time: one 100 after it is
    // still matched, one 101 before it is not.
    const double ref = At(6);
    const int32_t near = Store(v, ref + 100, Lines(8, 1));
    const int32_t far = Store(v, ref - 101, Lines(8, 1));
    Store(v, At(9), Lines(8, 2), 1.0, 30.0);
    StoreReference(v, ref, {1, 2, 3});
    auto m = Checked(m_Machine);
    // No previous reading was paired with the last one, so the near record can only be reached
    // through the time of the reference spectrum.
    ASSERT_EQ(m->points.front().directions[0].velocity.front().previousId, -1);
    // The last record's own 30 Hz does not serve the reference side; the dialog is asked and its
    // 20 Hz is what gets stored.
    ctx.speeds = {20.0};
    EXPECT_EQ(TestSpeeds(*m, ctx, 1), 3);
    std::unique_ptr<RefSpec> saved;
    ASSERT_TRUE(v->LoadRefSpec(saved) && saved);
    EXPECT_DOUBLE_EQ(saved->SpeedHz, 20.0);
    EXPECT_DOUBLE_EQ(RecordSpeed(v, near), 20.0);
    EXPECT_EQ(RecordSpeed(v, far), DBL_MAX);
}

TEST_F(SpeedDeterminationTest, UndefinedSpeedsNeverReachTheRecords) {
    {
        SCOPED_TRACE("a speed factor of 0");
        CBranch* gear = AddGear(m_Machine, QStringLiteral("Gear"), 0.0);
        CDataCellSpec* zero = Vel(AddPoint(gear, QStringLiteral("P0")));
        CDataCellSpec* source = Vel(AddPoint(m_Machine, QStringLiteral("P1")));
        CDataCellSpec* plain = Vel(AddPoint(m_Machine, QStringLiteral("P2")));
        // The strongest reading lies behind the zero factor: it is never the source.
        Store(zero, At(9), Lines(8, 9), 1.0, 50.0);
        Store(source, At(9), Lines(8, 2), 1.0, 30.0);
        const int32_t rPlain = Store(plain, At(9), Lines(8, 1));
        auto m = Checked(m_Machine);
        EXPECT_EQ(TestSpeeds(*m, ctx, 0), 3);
        EXPECT_DOUBLE_EQ(RecordSpeed(plain, rPlain), 30.0);
    }
    {
        SCOPED_TRACE("Unknown with a factor of 1.7");
        CBranch* machine = AddMachine(QStringLiteral("Pump"));
        CBranch* gear = AddGear(machine, QStringLiteral("Gear"), 1.7);
        CDataCellSpec* v = Vel(AddPoint(gear, QStringLiteral("P1")));
        const int32_t r = Store(v, At(9), Lines(8, 1));
        StoreReference(v, At(2), {1, 1});
        auto m = Checked(machine);
        // Here the user answers "unknown" twice, and both calls return 1. The mark must bypass the
        // factor: DBL_MAX divided by 1.7 is an ordinary finite number, and multiplied by 1.7 it is
        // infinity, so neither would be recognised as undefined later. Hence the exact comparisons
        // below.
        ctx.speeds = {DBL_MAX, DBL_MAX};
        EXPECT_EQ(TestSpeeds(*m, ctx, 0), 1);
        EXPECT_EQ(TestSpeeds(*m, ctx, 1), 1);
        EXPECT_EQ(RecordSpeed(v, r), DBL_MAX);
        std::unique_ptr<RefSpec> saved;
        ASSERT_TRUE(v->LoadRefSpec(saved) && saved);
        EXPECT_EQ(saved->SpeedHz, DBL_MAX);
    }
    {
        SCOPED_TRACE("a zero factor on the only entry");
        CBranch* machine = AddMachine(QStringLiteral("Mill"));
        CBranch* gear = AddGear(machine, QStringLiteral("Gear"), 0.0);
        CDataCellSpec* v = Vel(AddPoint(gear, QStringLiteral("P1")));
        const int32_t r = Store(v, At(9), Lines(8, 1));
        auto m = Checked(machine);
        // Taking 25 Hz at the cell back to the machine would mean dividing by 0. The call still
        // returns 3, but the record must keep the undefined mark instead of an infinity or NaN.
        ctx.speeds = {25.0};
        EXPECT_EQ(TestSpeeds(*m, ctx, 0), 3);
        EXPECT_EQ(RecordSpeed(v, r), DBL_MAX);
    }
}

} // namespace
} // namespace advisortest
