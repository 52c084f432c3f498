// The N-trend generators of static cells, of several cells and of a record buffer's series, on
// real files with stored values.
#include "NTrendTestSupport.h"

#include "app/ModalDriver.h"
#include "core/CodeTexts.h"
#include "graphs/data/RecordList.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreePaths.h"

#include <QWidget>

using namespace graphtest;

namespace {

// Adds nothing to the base fixture, which supplies the database, the view parameters, the cancel
// flag and the helpers that create and fill cells.
class NTrendGeneratorTest : public graphtest::NTrendDbTest {};

// The series expected for one cell type. The phase flag also stands for the polar plot, the speed
// flag for speed against amplitude, and speed against phase needs both.
struct OfferedSeries {
    int32_t type;
    bool phase, speed, centreLine, coherence;
};

TEST_F(NTrendGeneratorTest, CellTypeDecidesTheSeries) {
    // The last row is a type that offers amplitudes and nothing else.
    const OfferedSeries table[] = {
        {5, false, true, false, false},  {14, true, true, false, false},  {17, false, false, true, false},
        {18, true, false, false, true},  {28, false, false, true, false}, {34, true, true, false, false},
        {1, false, false, false, false},
    };
    for (const OfferedSeries& row : table) {
        SCOPED_TRACE(row.type);
        auto* cell = AddStatic(row.type, QStringLiteral("C%1").arg(row.type), k220::UnitMPerS);
        CINTrendGen_StaticDC gen(nullptr, cell);
        INTrendProvider* p = nullptr;
        IProviderPolar* polar = nullptr;
        // Amplitudes are offered for each row, at index 0 only, since a static generator has a
        // single line. The && makes the call fill the pointer before it is compared.
        EXPECT_TRUE(gen.GetAmplitudeProvider(0, p) && p == gen.GetMainProvider());
        EXPECT_FALSE(gen.GetAmplitudeProvider(1, p));
        EXPECT_EQ(gen.HasPhase(), row.phase);
        EXPECT_EQ(gen.HasSpeed(), row.speed);
        EXPECT_EQ(gen.HasCentreLine(), row.centreLine);
        EXPECT_EQ(gen.GetPhaseProvider(0, p), row.phase);
        EXPECT_EQ(gen.GetPolarProvider(0, polar), row.phase);
        EXPECT_EQ(gen.GetSpeedProvider(0, p), row.speed);
        EXPECT_EQ(gen.GetSpeedAmplitudeProvider(0, p), row.speed);
        EXPECT_EQ(gen.GetSpeedPhaseProvider(0, p), row.speed && row.phase);
        EXPECT_EQ(gen.GetGapAProvider(0, p), row.centreLine);
        EXPECT_EQ(gen.GetGapBProvider(0, p), row.centreLine);
        EXPECT_EQ(gen.GetCentreLineProvider(0, polar), row.centreLine);
        EXPECT_EQ(gen.GetCoherenceProvider(0, p), row.coherence);
        // A refused request has to leave the out pointer null. Types 17 and 28 show it best: the
        // gap request just before succeeded, so a call that merely returned false would leave a
        // pointer to the wrong series.
        if (!row.coherence) {
            EXPECT_EQ(p, nullptr);
        }
    }
}

TEST_F(NTrendGeneratorTest, StoredMetresPerSecondAreShownInMillimetresWithPhaseAndSpeedKept) {
    auto* cell = AddStatic(CDataCellAPS::kDataType, QStringLiteral("APS"), k220::UnitMPerS);
    // Each entry is the time in seconds, the amplitude, the phase and the speed; trailing values
    // may be left out.
    Store(cell, {{0, 0.002, 45, 25}, {10, 0.004, -30, 26}});
    CINTrendGen_StaticDC gen(nullptr, cell);
    // The unit affects what is read, not what is stored: 0.002 m/s is returned as 2 mm/s, while
    // phase 45 and speed 26 pass through untouched.
    ASSERT_TRUE(gen.SetAmplitudeUnit(k220::UnitMmPerS));
    std::vector<MeasValue> values;
    ASSERT_TRUE(gen.ReadValues(0, values, 0));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_DOUBLE_EQ(values[0].value1, 2.0);
    EXPECT_DOUBLE_EQ(values[1].value1, 4.0);
    EXPECT_DOUBLE_EQ(values[0].value2, 45);
    EXPECT_DOUBLE_EQ(values[1].speed, 26);
    // One cell means one line, so index 1 does not exist.
    EXPECT_FALSE(gen.ReadValues(1, values, 0));

    // A unit the values cannot be converted into refuses them all.
    gen.SetAmplitudeUnit(k220::UnitCelsius);
    // The output is empty after the refusal, so a caller that ignores the result cannot plot
    // values in the wrong unit.
    EXPECT_FALSE(gen.ReadValues(0, values, 0));
    EXPECT_TRUE(values.empty());
}

// The same impossible step from m/s to Celsius that makes an amplitude-phase cell refuse its
// values is let through for this cell type: 0.5 stays 0.5.
TEST_F(NTrendGeneratorTest, PhaseShiftValuesPassUnconvertedWhereNoConversionExists) {
    auto* cell = AddStatic(CDataCellPhaseShift::kDataType, QStringLiteral("Shift"), k220::UnitMPerS);
    Store(cell, {{0, 0.5, 90}});
    CINTrendGen_StaticDC gen(nullptr, cell);
    gen.SetAmplitudeUnit(k220::UnitCelsius);
    std::vector<MeasValue> values;
    ASSERT_TRUE(gen.ReadValues(0, values, 0));
    EXPECT_DOUBLE_EQ(values.at(0).value1, 0.5);
    EXPECT_DOUBLE_EQ(values.at(0).value2, 90);
}

TEST_F(NTrendGeneratorTest, TextsAndAxisKindFollowTheSettings) {
    auto* aps = AddStatic(CDataCellAPS::kDataType, QStringLiteral("APS"), k220::UnitMPerS);
    // The buffer is the generator's way to the view parameters, which the axis and phase-type
    // checks below change.
    auto buffer = MakeNTrendBuffer({aps});
    CINTrendGen_StaticDC gen(buffer.get(), aps);
    gen.SetAmplitudeUnit(k220::UnitMmPerS);
    QString text;
    // The setting decides only whether the unit is appended in brackets; the path of the cell is
    // the legend either way.
    g_UserGlobalSettings.ShowLegendUnits = 1;
    EXPECT_EQ(gen.GetLegendText(text, nullptr, nullptr),
              GetTreeItemPath(aps, true) + QStringLiteral(" [mm/s]"));
    g_UserGlobalSettings.ShowLegendUnits = 0;
    EXPECT_EQ(gen.GetLegendText(text, nullptr, nullptr), GetTreeItemPath(aps, true));

    INTrendProvider* phase = nullptr;
    ASSERT_TRUE(gen.GetPhaseProvider(0, phase));
    // Detection type 3 appears as the suffix P-P behind the unit of the amplitude axis. The phase
    // axis gets no such text.
    gen.SetDetectionType(3);
    // The detection goes with the amplitudes' unit on the axis, not before it.
    EXPECT_TRUE(gen.GetValueAxisText(text, gen.GetMainProvider(), nullptr).isEmpty());
    EXPECT_EQ(gen.GetMainProvider()->GetAxisUnitText(text), QStringLiteral("mm/s (P-P)"));
    EXPECT_TRUE(gen.GetValueAxisText(text, phase, nullptr).isEmpty());

    // Stored units 3 and 4 are taken as they are, while 0 and 7 fall back to kind 1.
    for (auto [stored, kind] : {std::pair{3, 3}, std::pair{4, 4}, std::pair{0, 1}, std::pair{7, 1}}) {
        m_Params.ViewParams->AxeXUnit = stored;
        EXPECT_EQ(gen.GetXAxisKind(), kind);
    }
    // Without a buffer there are no view parameters to read, and the kind is 0.
    EXPECT_EQ(CINTrendGen_StaticDC(nullptr, aps).GetXAxisKind(), 0);

    // The phase type: the view's when 1..3, else the program's.
    m_Params.ViewParams->PhaseType = 2;
    // A new generator is made for each check, so the answer cannot come from one that existed
    // before the settings changed.
    EXPECT_EQ(CINTrendGen_StaticDC(buffer.get(), aps).GetPhaseType(false), 2);
    m_Params.ViewParams->PhaseType = 0;
    g_UserGlobalSettings.PhaseType = 3;
    EXPECT_EQ(CINTrendGen_StaticDC(buffer.get(), aps).GetPhaseType(false), 3);
}

TEST_F(NTrendGeneratorTest, CentreLineGapsAreConvertedOnceEach) {
    auto* cell = AddStatic(CDataCellCL::kDataType, QStringLiteral("CL"), k220::UnitMillimetre);
    Store(cell, {{0, 0.25, 0.5}});
    CINTrendGen_StaticDC gen(nullptr, cell);
    gen.SetAmplitudeUnit(k220::UnitMicrometre);
    std::vector<MeasValue> values;
    ASSERT_TRUE(gen.ReadValues(0, values, 0));
    EXPECT_DOUBLE_EQ(values.at(0).value1, 250);
    EXPECT_DOUBLE_EQ(values.at(0).value2, 500);
}

// Stored values count as RMS. Type 2 multiplies them by the square root of 2 and type 3 by twice
// that, so 1 becomes about 1.414 or 2.828.
TEST_F(NTrendGeneratorTest, DetectionTypeScalesOnlyAmplitudePhaseCells) {
    auto* aps = AddStatic(CDataCellAPS::kDataType, QStringLiteral("APS"), k220::UnitMmPerS);
    auto* vel = AddStatic(CDataCellWideband::kDataType, QStringLiteral("Vel"), k220::UnitMmPerS);
    Store(vel, {{0, 1.0}});
    {
        // A value, then a range from 1 to 2 over 10 s.
        MeasValue value{};
        InitMeasValue(value);
        SetMeasValueType(value, 2);
        SetRecordTimeMs(value, At(0));
        SetMeasValueMain(value, 1.0);
        SetMeasValueSecond(value, 10);
        // The copy keeps the type and the phase of 10. Turning it into a range takes an end time,
        // the maximum in value1 and the minimum in value3.
        MeasValue range = value;
        SetRecordTimeMs(range, At(10));
        // The end time is kept as a file time and has to be converted from the milliseconds that
        // At gives.
        range.secondTime = MsToFileTime(At(20));
        range.value1 = 2;
        range.value3 = 1;
        std::vector<MeasValue> records{value, range};
        ASSERT_TRUE(aps->StoreStaticValues(records, nullptr, 0, 100));
    }
    auto buffer = MakeNTrendBuffer({aps, vel});
    CINTrendGen_StaticDC apsGen(buffer.get(), aps);
    CINTrendGen_StaticDC velGen(buffer.get(), vel);
    for (auto [type, factor] : {std::pair{2, std::sqrt(2.0)}, std::pair{3, 2 * std::sqrt(2.0)}}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(apsGen.SetDetectionType(type));
        // The type is written into the view parameters that both generators share. The wideband
        // generator therefore works under the same setting and still has to return its 1.0
        // unscaled.
        EXPECT_EQ(m_Params.ViewParams->ViewDetectTp, type);
        std::vector<MeasValue> values;
        ASSERT_TRUE(apsGen.ReadValues(0, values, 0));
        ASSERT_EQ(values.size(), 2u);
        EXPECT_DOUBLE_EQ(values[0].value1, factor);
        // The phase is an angle and must not be scaled with the amplitude.
        EXPECT_DOUBLE_EQ(values[0].value2, 10);
        ASSERT_TRUE(HasMeasValueRange(values[1]));
        // Both ends of the range are scaled, so the band keeps its proportion to the single
        // values.
        EXPECT_DOUBLE_EQ(GetMeasValueRangeMax(values[1]), 2 * factor);
        EXPECT_DOUBLE_EQ(GetMeasValueRangeMin(values[1]), factor);
        ASSERT_TRUE(velGen.ReadValues(0, values, 0));
        EXPECT_DOUBLE_EQ(values.at(0).value1, 1.0);
    }
    // Outside 1..9 the view stores RMS.
    apsGen.SetDetectionType(12);
    EXPECT_EQ(m_Params.ViewParams->ViewDetectTp, 1);
}

// An empty list of times means no filter, as the first load shows.
TEST_F(NTrendGeneratorTest, SelectedTimesKeepOnlyTheirValues) {
    auto* cell = AddStatic(CDataCellWideband::kDataType, QStringLiteral("Vel"), k220::UnitMmPerS);
    Store(cell, {{0, 1}, {10, 2}, {20, 3}});
    CBufferNTrendCells buffer(m_Db.get(), &m_Params, &m_Stop, 1);
    CINTrendGen_StaticDC gen(&buffer, cell);
    INTrendProvider* ampl = gen.GetMainProvider();
    ASSERT_TRUE(gen.LoadLine(0, nullptr));
    EXPECT_EQ(Ys(ampl), (std::vector<double>{1, 2, 3}));
    // Given out of order on purpose: the values still come back in stored order, 1 then 3. The
    // change takes effect at the next LoadLine.
    buffer.GetSelectedTimes() = {At(20), At(0)};
    ASSERT_TRUE(gen.LoadLine(0, nullptr));
    EXPECT_EQ(Ys(ampl), (std::vector<double>{1, 3}));
}

TEST_F(NTrendGeneratorTest, DisplayWindowSettingChoosesTheRead) {
    auto* cell = AddStatic(CDataCellWideband::kDataType, QStringLiteral("Vel"), k220::UnitMmPerS);
    Store(cell, {{0, 1}, {10, 2}, {20, 3}, {30, 4}});
    CINTrendGen_StaticDC gen(nullptr, cell);
    std::vector<MeasValue> values;
    // Kind 0 reads everything that is stored.
    g_UserGlobalSettings.DispTimeIntType = 0;
    ASSERT_TRUE(gen.ReadValues(0, values, 0));
    EXPECT_EQ(Mains(values), (std::vector<double>{1, 2, 3, 4}));
    // Kind 5 is a count: the last two.
    g_UserGlobalSettings.DispTimeIntType = 5;
    // The size is a number of values for this kind, so 2 returns the last two of the four.
    g_UserGlobalSettings.DispTimeIntSize = 2;
    ASSERT_TRUE(gen.ReadValues(0, values, 0));
    EXPECT_EQ(Mains(values), (std::vector<double>{3, 4}));
    // The full read stops on the buffer's cancel flag.
    g_UserGlobalSettings.DispTimeIntType = 0;
    // The generator used so far has no buffer and therefore no cancel flag to look at, so a second
    // one is built on a buffer that has it.
    CBufferNTrendCells buffer(m_Db.get(), &m_Params, &m_Stop, 1);
    CINTrendGen_StaticDC cancelled(&buffer, cell);
    // Any read that finds the flag set returns false, and LoadLine passes that failure on.
    m_Stop = 1;
    EXPECT_FALSE(cancelled.ReadValues(0, values, 0));
    EXPECT_FALSE(cancelled.LoadLine(0, nullptr));
    m_Stop = 0;
}

TEST_F(NTrendGeneratorTest, SelectValuesStartsWithEveryStoredTime) {
    auto* cell = AddStatic(CDataCellWideband::kDataType, QStringLiteral("Vel"), k220::UnitMmPerS);
    Store(cell, {{0, 1}, {10, 2}, {20, 3}});
    CBufferNTrendCells buffer(m_Db.get(), &m_Params, &m_Stop, 1);
    CINTrendGen_StaticDC gen(&buffer, cell);
    std::vector<double> seen;
    QWidget* seenParent = nullptr;
    QWidget parent;
    // The hook stands in for the dialog. It receives the parent, all stored records and the list
    // of times to edit in place, and its result plays the part of OK or Cancel.
    SetStoredValueSelectionHook(
        [&](QWidget* p, const std::vector<MeasValue>& records, std::vector<double>& times) {
            seenParent = p;
            seen = times;
            EXPECT_EQ(records.size(), 3u);
            // Replacing the list and returning true selects the record at 10 s alone, so the next
            // load shows only its value 2.
            times = {At(10)};
            return true;
        });
    ASSERT_TRUE(gen.SelectValues(&parent));
    EXPECT_EQ(seenParent, &parent);
    // No times had been selected yet, so the list was filled with all three stored times before
    // the hook saw it.
    EXPECT_EQ(seen, (std::vector<double>{At(0), At(10), At(20)}));
    ASSERT_TRUE(gen.LoadLine(0, nullptr));
    EXPECT_EQ(Ys(gen.GetMainProvider()), (std::vector<double>{2}));

    // Cancel: false, and a list that is not empty is handed over as it is.
    SetStoredValueSelectionHook([&](QWidget*, const std::vector<MeasValue>&, std::vector<double>& times) {
        seen = times;
        return false;
    });
    EXPECT_FALSE(gen.SelectValues(&parent));
    // The list still holds the single time chosen earlier; it is not filled up again, and
    // cancelling reports false.
    EXPECT_EQ(seen, (std::vector<double>{At(10)}));
    // The chosen times are kept in the buffer, so without one there is nothing to select into and
    // the call fails.
    CINTrendGen_StaticDC unbuffered(nullptr, cell);
    EXPECT_FALSE(unbuffered.SelectValues(&parent));
}

// Without a stand-in the stored-value dialog itself runs: the rows chosen there are exactly
// what the next load trends.
TEST_F(NTrendGeneratorTest, TheSelectionDialogChoosesWhatTheNextLoadTrends) {
    auto* cell = AddStatic(CDataCellWideband::kDataType, QStringLiteral("Vel"), k220::UnitMmPerS);
    Store(cell, {{0, 1}, {10, 2}, {20, 3}, {30, 4}});
    CBufferNTrendCells buffer(m_Db.get(), &m_Params, &m_Stop, 1);
    CINTrendGen_StaticDC gen(&buffer, cell);
    ASSERT_TRUE(gen.LoadLine(0, nullptr));
    // The steps must be in place before SelectValues is called, because that call does not return
    // until the dialog has been closed.
    modaltest::ModalSteps steps({[](QWidget* w) {
        auto* list = w->findChild<CRecordList*>(QStringLiteral("1037"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetSelectedItems(), (std::vector<int>{0, 1, 2, 3})); // every time at first
        list->DeselectAll();
        // Rows 3 and 1 are chosen in reverse order, yet the buffer receives their times ascending:
        // 10 s, then 30 s.
        list->SelectItems({3, 1});
        modaltest::PressOk(w);
    }});
    ASSERT_TRUE(gen.SelectValues(nullptr));
    EXPECT_EQ(buffer.GetSelectedTimes(), (std::vector<double>{At(10), At(30)}));
    ASSERT_TRUE(gen.LoadLine(0, nullptr));
    EXPECT_EQ(Ys(gen.GetMainProvider()), (std::vector<double>{2, 4}));
}

TEST_F(NTrendGeneratorTest, RollerDiameterOutsideItsRangeIsMissing) {
    auto* cell = AddStatic(CDataCellWideband::kDataType, QStringLiteral("Vel"), k220::UnitMmPerS);
    CINTrendGen_StaticDC gen(nullptr, cell);
    // Zero and 2e7 count as missing, while 1e7 is still accepted. The point stores all four values
    // without complaint; the limits are applied when the generator reads them.
    for (auto [stored, found] :
         {std::pair{0.0, false}, std::pair{2e7, false}, std::pair{1e7, true}, std::pair{120.5, true}}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(m_Point->SetRollerDiameter(stored));
        double mm = -1;
        EXPECT_EQ(gen.GetRollerDiameter(mm), found);
        if (found) {
            EXPECT_DOUBLE_EQ(mm, stored);
        }
    }
}

TEST_F(NTrendGeneratorTest, TimeRangeNeedsAmplitudeData) {
    auto* cell = AddStatic(CDataCellAPS::kDataType, QStringLiteral("APS"), k220::UnitMmPerS);
    CINTrendGen_StaticDC gen(nullptr, cell);
    // Recognisable start values show that a failed call leaves the caller's range alone.
    CScale range(5, 6);
    EXPECT_FALSE(gen.GetTimeRange(range));
    EXPECT_EQ(range.GetFrom(), 5);
    Store(cell, {{0, 1, 0, 20}, {30, 2, 0, 21}});
    // The range comes from the loaded points, so storing values is not enough and the line is
    // loaded first.
    ASSERT_TRUE(gen.LoadLine(0, nullptr));
    ASSERT_TRUE(gen.GetTimeRange(range));
    EXPECT_DOUBLE_EQ(range.GetFrom(), At(0));
    EXPECT_DOUBLE_EQ(range.GetMax(), At(30));
}

// The current cell is always the first partner, joined with each other cell in list order. With b
// (index 1) current the pairs are (1, 0) and (1, 2); with c they are (2, 0) and (2, 1).
TEST_F(NTrendGeneratorTest, PairsFollowTheCurrentCell) {
    auto* a = AddStatic(CDataCellWideband::kDataType, QStringLiteral("A"), k220::UnitMmPerS);
    auto* b = AddStatic(CDataCellWideband::kDataType, QStringLiteral("B"), k220::UnitMmPerS);
    auto* c = AddStatic(CDataCellWideband::kDataType, QStringLiteral("C"), k220::UnitMmPerS);
    for (CDataCellStatic* cell : {a, b, c})
        Store(cell, {{0, 1}, {10, 2}});
    auto buffer = MakeNTrendBuffer({a, b, c});
    CINTrendGen_MultiDC* multi = buffer->GetMultiGenerator();
    ASSERT_NE(multi, nullptr);
    // Describes each pair by the line indexes of its two series, which can be compared without
    // knowing the objects.
    const auto pairCells = [&] {
        std::vector<std::pair<int, int>> pairs;
        for (int i = 0; i < multi->GetPairCount(); ++i) {
            CNTrendProvider_Combined* pair = multi->GetPair(i);
            pairs.emplace_back(pair->GetFirst()->GetLineIndex(), pair->GetSecond()->GetLineIndex());
        }
        return pairs;
    };
    ASSERT_TRUE(buffer->MakeCellCurrent(b));
    // Three cells give two lines, because the current cell is not paired with itself.
    EXPECT_EQ(multi->GetLineCount(), 2);
    // Called again after every change of the current cell, before the pairs are looked at.
    ASSERT_TRUE(multi->PreparePairs());
    EXPECT_EQ(pairCells(), (std::vector<std::pair<int, int>>{{1, 0}, {1, 2}}));
    EXPECT_EQ(multi->GetMainProvider(), multi->GetPair(0));
    ASSERT_TRUE(buffer->MakeCellCurrent(c));
    ASSERT_TRUE(multi->PreparePairs());
    EXPECT_EQ(pairCells(), (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}}));
    // Of the two pairs only the first, which is also the main series, counts as active here.
    EXPECT_TRUE(multi->IsActive(multi->GetPair(0)));
    EXPECT_FALSE(multi->IsActive(multi->GetPair(1)));
}

TEST_F(NTrendGeneratorTest, MultiCellReadConvertsWithoutDetectionFactor) {
    auto* aps = AddStatic(CDataCellAPS::kDataType, QStringLiteral("APS"), k220::UnitMPerS);
    auto* other = AddStatic(CDataCellWideband::kDataType, QStringLiteral("Vel"), k220::UnitMmPerS);
    Store(aps, {{0, 0.002, 30}});
    Store(other, {{0, 5}});
    CBufferNTrendCells buffer(m_Db.get(), &m_Params, &m_Stop, 1);
    // In a single-cell generator this setting would multiply the amplitude-phase values by 2.828.
    // The generator for several cells has to ignore it and return 0.002 m/s as plain 2 mm/s.
    m_Params.ViewParams->ViewDetectTp = 3;
    std::vector<CDataCellStatic*> cells{aps, other};
    CINTrendGen_MultiDC multi(&buffer, cells);
    // The constructor takes over the content of the vector it is given, so the caller's list is
    // empty afterwards and cannot be reused.
    EXPECT_TRUE(cells.empty());
    std::vector<MeasValue> values;
    ASSERT_TRUE(multi.ReadValues(0, values, 0));
    EXPECT_DOUBLE_EQ(values.at(0).value1, 2.0);
    EXPECT_DOUBLE_EQ(values.at(0).value2, 30);
    // Valid lines are 0 and 1 for two cells; the index past the end and a negative one are both
    // refused.
    EXPECT_FALSE(multi.ReadValues(2, values, 0));
    EXPECT_FALSE(multi.ReadValues(-1, values, 0));
    k220::PhysicalUnit unit;
    // The unit belongs to a series. Asked with no series, the generator answers with an undefined
    // unit.
    EXPECT_TRUE(
        k220::UnitsEqual(multi.GetAmplitudeUnit(unit, false, multi.GetCellSeries(0)), k220::UnitMmPerS));
    EXPECT_TRUE(k220::IsUnitUndefined(multi.GetAmplitudeUnit(unit, false, nullptr)));
}

TEST_F(NTrendGeneratorTest, MultiCellTimeRangeFailsWithAnEmptyCell) {
    auto* a = AddStatic(CDataCellWideband::kDataType, QStringLiteral("A"), k220::UnitMmPerS);
    auto* b = AddStatic(CDataCellWideband::kDataType, QStringLiteral("B"), k220::UnitMmPerS);
    Store(a, {{0, 1}, {10, 2}});
    Store(b, {{5, 1}, {20, 2}});
    CBufferNTrendCells buffer(m_Db.get(), &m_Params, &m_Stop, 1);
    std::vector<CDataCellStatic*> cells{a, b};
    CINTrendGen_MultiDC multi(&buffer, cells);
    ASSERT_TRUE(multi.LoadLine(0, nullptr));
    CScale range;
    // The range spans both cells: it starts with a's first value at 0 s and ends with b's last at
    // 20 s.
    ASSERT_TRUE(multi.GetTimeRange(range));
    EXPECT_DOUBLE_EQ(range.GetFrom(), At(0));
    EXPECT_DOUBLE_EQ(range.GetMax(), At(20));

    auto* empty = AddStatic(CDataCellWideband::kDataType, QStringLiteral("E"), k220::UnitMmPerS);
    std::vector<CDataCellStatic*> withEmpty{a, empty};
    CINTrendGen_MultiDC second(&buffer, withEmpty);
    // The result is not checked here, since only the range that follows matters.
    second.LoadLine(0, nullptr);
    EXPECT_FALSE(second.GetTimeRange(range));
    // Unlike the single-cell generator, which leaves the range as it was, a failure here sets it
    // to 0 to 1. A caller must not count on its old range after false.
    EXPECT_EQ(range.GetFrom(), 0);
    EXPECT_EQ(range.GetMax(), 1);
}

// A record buffer's three series: series i holds the values 10 i + 1 and 10 i + 2.
class ThreeSeriesSource : public INTrendGenerator {
public:
    int GetTrendCount() override { return 3; }
    // Logs the call first, so refused reads are recorded too. The two values are filled in for any
    // index, and only the result tells whether the series is one of 0 to 2.
    bool ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) override {
        reads.emplace_back(series, kind);
        values.clear();
        for (int i = 1; i <= 2; ++i) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 2);
            SetRecordTimeMs(m, 1000.0 * i);
            // Series and position can both be read from the value: series 1 gives 11 and 12,
            // series 2 gives 21 and 22.
            SetMeasValueMain(m, 10.0 * series + i);
            SetMeasValueSecond(m, 5.0 * i);
            SetMeasValueSpeed(m, 20.0 + i);
            values.push_back(m);
        }
        return series >= 0 && series < 3;
    }
    bool ReadTrendColours(int series, std::vector<COLORREF>& colours, int) override {
        (void)series;
        // Refusing colours is a normal answer, and a load has to cope with it.
        if (!withColours)
            return false;
        // One colour for each of the two values, in the same order.
        colours = {COLORREF(0x030201), COLORREF(0x060504)};
        return true;
    }
    k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider*) override {
        unit = k220::UnitMmPerS;
        return unit;
    }
    int GetTrendPhaseType() override { return 1; }
    bool GetTrendColor(int series, COLORREF& colour) override {
        // A different colour per series, 0x100 to 0x102, so a mix-up of series shows.
        colour = COLORREF(0x100 + series);
        return true;
    }
    // The (series, kind) pairs asked for so far, in order. A test clears the list when it wants to
    // see one load alone.
    std::vector<std::pair<int, int>> reads;
    bool withColours = true;
};

TEST_F(NTrendGeneratorTest, GeneratedDataGeneratorsReadTheirOwnSeries) {
    ThreeSeriesSource source;
    CBufferNTrendGenData buffer(&source);
    // Rebuilding asks the source for its count and makes one generator per series.
    ASSERT_TRUE(buffer.Rebuild());
    ASSERT_EQ(buffer.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CNTrendGen_GenData* gen = buffer.GetGeneratorAt(i);
        ASSERT_NE(gen, nullptr);
        EXPECT_EQ(gen->GetSeriesIndex(), i);
        // Drops whatever was read before, so that the comparison below covers this one load.
        source.reads.clear();
        // Whatever line is asked for, the generator's own series is read.
        ASSERT_TRUE(gen->LoadLine(7, nullptr));
        // One load reads the series three times, once each for kinds 0, 1 and 2.
        EXPECT_EQ(source.reads, (std::vector<std::pair<int, int>>{{i, 0}, {i, 1}, {i, 2}}));
        // And its own series' colour: each generator draws one series.
        COLORREF colour = 0;
        ASSERT_TRUE(gen->GetLineColor(0, colour, nullptr));
        EXPECT_EQ(colour, COLORREF(0x100 + i));
        INTrendProvider* ampl = nullptr;
        ASSERT_TRUE(gen->GetAmplitudeProvider(0, ampl));
        EXPECT_EQ(Ys(ampl), (std::vector<double>{10.0 * i + 1, 10.0 * i + 2}));
        // The second point carries the second colour, so colours are matched to values by
        // position.
        EXPECT_EQ(Points(ampl).at(1).colour, COLORREF(0x060504));
        EXPECT_FALSE(gen->GetAmplitudeProvider(1, ampl));
        CScale range;
        EXPECT_TRUE(gen->GetTimeRange(range));
        // The call succeeds, but the range ends at 1 and not at 2000, the time of the last record.
        EXPECT_EQ(range.GetMax(), 1);
    }
}

TEST_F(NTrendGeneratorTest, GeneratedSeriesLoadsWithoutColours) {
    ThreeSeriesSource source;
    source.withColours = false;
    CBufferNTrendGenData buffer(&source);
    // Built directly for series 1 without a rebuild of the buffer, hence the values 11 and 12.
    CNTrendGen_GenData gen(&buffer, &source, 1);
    ASSERT_TRUE(gen.LoadLine(0, nullptr));
    INTrendProvider* ampl = nullptr;
    ASSERT_TRUE(gen.GetAmplitudeProvider(0, ampl));
    EXPECT_EQ(Ys(ampl), (std::vector<double>{11, 12}));
    // Without a source nothing is read.
    CNTrendGen_GenData orphan(&buffer, nullptr, 0);
    EXPECT_FALSE(orphan.LoadLine(0, nullptr));
    k220::PhysicalUnit unit;
    // The unit comes from the source as well, so it stays undefined without one.
    EXPECT_TRUE(k220::IsUnitUndefined(orphan.GetAmplitudeUnit(unit, false, nullptr)));
}

} // namespace
