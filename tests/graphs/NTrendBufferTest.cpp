// The N-trend buffers over static cells of a real database file and over a record buffer's
// series.
#include "GraphDataFixture.h"

#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/data/ProviderPolar.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"

#include <tuple>

using namespace graphtest;

namespace {

// A series that only knows its unit.
class UnitSeries : public INTrendProvider {
public:
    // Without a generator the series belongs to no buffer, which the tests use for markers and for
    // the orphan case.
    explicit UnitSeries(k220::PhysicalUnit unit, INTrendGen* generator = nullptr)
        : INTrendProvider(generator), m_Unit(unit) {}
    // The unit goes out both through the reference and as the result, so a caller may use either.
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override { return unit = m_Unit; }

private:
    k220::PhysicalUnit m_Unit;
};

class NTrendBufferTest : public GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // These settings are global to the process and the expectations below rest on them: m/s
        // cells show in in/s, m/s2 cells in g, and an unset legend position reads as 4.
        cUserGlobalSettings& s = g_UserGlobalSettings;
        // The order must match the std::tie in TearDown. The last two members are both int32_t, so
        // swapping them would still compile and restore the wrong settings.
        m_Saved = {s.Velocity, s.Acceleration, s.PhaseType, s.LegendAlign};
        s.Velocity = k220::UnitIps;
        s.Acceleration = k220::UnitG;
        s.PhaseType = 1;
        s.LegendAlign = 4;
    }
    void TearDown() override {
        cUserGlobalSettings& s = g_UserGlobalSettings;
        std::tie(s.Velocity, s.Acceleration, s.PhaseType, s.LegendAlign) = m_Saved;
        GraphDbTest::TearDown();
    }
    // A static cell of the type in the unit with a few stored values.
    CDataCellStatic* AddStatic(const QString& name, k220::PhysicalUnit unit,
                               int32_t type = CDataCellWideband::kDataType, double offset = 0) {
        auto* cell = dynamic_cast<CDataCellStatic*>(CreateNewDataCell(type, m_Db.get(), m_Point));
        EXPECT_NE(cell, nullptr);
        cell->SetName(name);
        cell->SetUnit(unit);
        m_Point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        std::vector<MeasValue> values;
        // The offset shifts times and values alike: with offset 30 the records lie at At(30),
        // At(90) and At(150) and hold 31, 32 and 33.
        for (int i = 0; i < 3; ++i) {
            MeasValue m{};
            InitMeasValue(m);
            // Amplitude-phase cells need records of another value type than the wideband ones.
            SetMeasValueType(m, type == CDataCellAPS::kDataType ? 2 : 1);
            SetRecordTimeMs(m, At(offset + i * 60.0));
            SetMeasValueMain(m, 1.0 + i + offset);
            values.push_back(m);
        }
        EXPECT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
        // The pointer is borrowed: the cell now hangs in the tree under the point, and no test
        // deletes it.
        return cell;
    }
    std::unique_ptr<CBufferNTrendCells> MakeCells(const std::vector<int32_t>& ids) {
        // The parameters are shared by the buffers of a test, so the list of the previous one has
        // to go first. Ids are not checked here; a test may pass one that no cell has and leave it
        // to the buffer to drop it.
        m_Params.Cells.RemoveAll();
        for (int32_t id : ids)
            m_Params.AddCell(id, QStringLiteral("c%1").arg(id), 0);
        return std::make_unique<CBufferNTrendCells>(m_Db.get(), &m_Params, &m_Stop, 1);
    }
    static k220::PhysicalUnit AmplitudeUnitOf(INTrendGen* g) {
        k220::PhysicalUnit u{};
        return g->GetAmplitudeUnit(u, false, nullptr);
    }
    // Writing through this reference changes the view that the buffers read, without going through
    // their setters and range checks.
    GraphView& View() { return *m_Params.ViewParams; }

    std::tuple<k220::PhysicalUnit, k220::PhysicalUnit, int32_t, int32_t> m_Saved;
};

TEST_F(NTrendBufferTest, RebuildKeepsTheStaticCellsThatExistAndMakesTheMultiCellGenerator) {
    CDataCellStatic* a = AddStatic(QStringLiteral("A"), k220::UnitMPerS);
    CDataCellStatic* b = AddStatic(QStringLiteral("B"), k220::UnitMPerS);
    // The two ids to be dropped differ in reason: the spectrum cell exists but is not static,
    // while the other id has no cell at all.
    CDataCellSpecType* spectrum = AddSpectrumCell();
    const int32_t gone = 987654;
    struct Case {
        std::vector<int32_t> ids;
        std::vector<CDataCell*> generators;
        std::vector<CDataCellStatic*> multi;
    };
    // The first case leaves one cell out of three ids and still expects the multi-cell generator,
    // whereas a list of one id gets none. So the number of ids asked for decides, not the number
    // of cells found. The second case shows that generators follow the order of the ids, b before
    // a, with the gaps closed.
    const std::vector<Case> cases = {
        {{a->GetId(), spectrum->GetId(), gone}, {a}, {a}},
        {{b->GetId(), gone, spectrum->GetId(), a->GetId()}, {b, a}, {b, a}},
    };
    for (const Case& c : cases) {
        auto buffer = MakeCells(c.ids);
        ASSERT_EQ(buffer->GetCount(), int(c.generators.size()));
        for (size_t i = 0; i < c.generators.size(); ++i)
            EXPECT_EQ(buffer->GetGeneratorAt(int(i))->GetCell(), c.generators[i]);
        // The first cell that survived is current, whatever stood before it in the id list.
        EXPECT_EQ(buffer->GetCurrentCell(), c.generators.front());
        ASSERT_NE(buffer->GetMultiGenerator(), nullptr);
        EXPECT_EQ(buffer->GetMultiGenerator()->GetCells(), c.multi);
        EXPECT_FALSE(buffer->ContainsCell(spectrum));
        // The selected times outlive a reload.
        buffer->GetSelectedTimes() = {At(60)};
        buffer->Reload();
        EXPECT_EQ(buffer->GetCount(), int(c.generators.size()));
        EXPECT_EQ(buffer->GetSelectedTimes(), std::vector<double>{At(60)});
    }

    // Nothing that exists: no generator, nothing current, the undefined unit.
    auto empty = MakeCells({gone});
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_EQ(empty->GetGenerator(), nullptr);
    EXPECT_EQ(empty->GetCurrentCell(), nullptr);
    EXPECT_EQ(empty->GetMultiGenerator(), nullptr);
    // The unit starts as a defined one, so the undefined answer cannot be a leftover of the
    // caller's value.
    k220::PhysicalUnit unit = k220::UnitG;
    EXPECT_TRUE(k220::IsUnitUndefined(empty->GetAmplitudeUnit(unit, true)));
    // With a count of 0 there is nothing to wrap around to, and the index must stay at -1.
    empty->SelectNext();
    EXPECT_EQ(empty->GetCurrentIndex(), -1);
}

TEST_F(NTrendBufferTest, OneCellHasNoMultiCellGeneratorAndDecidesViewDataByTheCellFlag) {
    CDataCellStatic* a = AddStatic(QStringLiteral("A"), k220::UnitMPerS);
    auto buffer = MakeCells({a->GetId()});
    EXPECT_EQ(buffer->GetMultiGenerator(), nullptr);
    UnitSeries marker(k220::UnitG);
    // The marker shows that collecting pairs without a multi-cell generator leaves the caller's
    // list as it was.
    std::vector<INTrendProvider*> pairs{&marker};
    buffer->CollectPairProviders(pairs);
    EXPECT_EQ(pairs, std::vector<INTrendProvider*>{&marker});
    EXPECT_FALSE(buffer->HasPreviousPair());
    EXPECT_FALSE(buffer->SelectNextPair());
    View().ViewType = 4;
    // For this view type the answer is the flag of the cell, so the two are compared instead of
    // expecting a fixed true or false.
    EXPECT_EQ(buffer->HasViewData(), buffer->GetGenerator()->TestCellFlag());

    // With limits shown the collection loads the line at once, so that the overlay has its data.
    for (const auto& [limitView, loaded] : {std::pair{2, 0}, std::pair{3, 3}}) {
        View().LimitViewType = limitView;
        buffer->Reload();
        std::vector<INTrendProvider*> amplitude;
        buffer->CollectAmplitudeProviders(amplitude, -1);
        ASSERT_EQ(amplitude.size(), 1u);
        auto* series = dynamic_cast<CNTrendProvider*>(amplitude.front());
        ASSERT_NE(series, nullptr);
        // Starting at -1 tells an answer of 0 points from a count that was never written.
        int count = -1;
        series->LendPoints(count);
        EXPECT_EQ(count, loaded) << limitView;
    }
}

TEST_F(NTrendBufferTest, PagingFollowsTheCurrentGeneratorAndWraps) {
    std::vector<int32_t> ids;
    for (const char* name : {"A", "B", "C"})
        ids.push_back(AddStatic(QString::fromLatin1(name), k220::UnitMPerS)->GetId());
    auto buffer = MakeCells(ids);
    ASSERT_EQ(buffer->GetTotalLineCount(), 3);
    // Until the first collection gives a page size, both the window start and the page size read
    // -1.
    EXPECT_EQ(buffer->GetFirstVisibleLine(), -1);
    EXPECT_EQ(buffer->GetPageSize(), -1);

    std::vector<INTrendProvider*> page;
    buffer->CollectAmplitudeProviders(page, 2);
    ASSERT_EQ(page.size(), 2u);
    // The series of cell C is remembered here, to recognise later that a page ends with the last
    // line.
    INTrendProvider* third = nullptr;
    ASSERT_TRUE(buffer->GetGeneratorAt(2)->GetAmplitudeProvider(0, third));
    EXPECT_EQ(buffer->GetFirstVisibleLine(), 0);

    // Current position and first visible line after each step.
    using Step = void (CBufferNTrendCells::*)();
    const std::vector<std::tuple<Step, int, int>> steps = {
        {&CBufferNTrendCells::SelectNext, 1, 0},     {&CBufferNTrendCells::SelectNext, 2, 1},
        {&CBufferNTrendCells::SelectNext, 0, 0},     {&CBufferNTrendCells::SelectPrevious, 2, 1},
        {&CBufferNTrendCells::PageBack, 1, 1},       {&CBufferNTrendCells::PageBack, 0, 0},
        {&CBufferNTrendCells::PageForward, 1, 0},    {&CBufferNTrendCells::PageForward, 2, 1},
        {&CBufferNTrendCells::SelectPrevious, 1, 1},
    };
    // The steps run on one buffer and each starts where the one before ended, so rows cannot be
    // reordered or dropped alone.
    for (const auto& [step, current, first] : steps) {
        (buffer.get()->*step)();
        EXPECT_EQ(buffer->GetCurrentIndex(), current);
        EXPECT_EQ(buffer->GetFirstVisibleLine(), first);
    }
    page.clear();
    buffer->CollectAmplitudeProviders(page, 2);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page.back(), third);

    // A page larger than the total collects every line from line 0.
    page.clear();
    buffer->CollectAmplitudeProviders(page, 10);
    EXPECT_EQ(buffer->GetFirstVisibleLine(), 0);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page.back(), third);
}

TEST_F(NTrendBufferTest, PairsFollowTheCurrentCellAndStayInRange) {
    std::vector<int32_t> ids;
    for (const char* name : {"A", "B", "C"})
        ids.push_back(AddStatic(QString::fromLatin1(name), k220::UnitMPerS)->GetId());
    auto buffer = MakeCells(ids);
    // No pairs before they are prepared.
    EXPECT_FALSE(buffer->SelectNextPair());
    // The multi-cell generator exists from the start, but its pair index stays -1 until
    // CollectPairProviders has run.
    EXPECT_EQ(buffer->GetMultiGenerator()->GetCurrentPair(), -1);

    UnitSeries marker(k220::UnitG);
    std::vector<INTrendProvider*> pairs{&marker};
    buffer->CollectPairProviders(pairs);
    // Two series are appended behind the marker, which makes 1 + 2 = 3 entries.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs.front(), &marker);
    EXPECT_EQ(buffer->GetMultiGenerator()->GetCurrentPair(), 0);
    EXPECT_FALSE(buffer->HasPreviousPair());
    EXPECT_TRUE(buffer->HasNextPair());
    EXPECT_TRUE(buffer->SelectNextPair());
    // This second step is already at the last pair: the index stays 1 and the answer is still
    // true. The result therefore does not tell whether the selection moved; HasNextPair does.
    EXPECT_TRUE(buffer->SelectNextPair());
    EXPECT_EQ(buffer->GetMultiGenerator()->GetCurrentPair(), 1);
    EXPECT_FALSE(buffer->HasNextPair());
    EXPECT_TRUE(buffer->HasPreviousPair());
    EXPECT_TRUE(buffer->SelectPreviousPair());
    // The lower end behaves the same: the first step goes from 1 to 0, and this one stays at 0 and
    // answers true.
    EXPECT_TRUE(buffer->SelectPreviousPair());
    EXPECT_EQ(buffer->GetMultiGenerator()->GetCurrentPair(), 0);
}

TEST_F(NTrendBufferTest, CollectorsAppendOrEmptyFirst) {
    CDataCellStatic* a = AddStatic(QStringLiteral("A"), k220::UnitMPerS, CDataCellAPS::kDataType);
    CDataCellStatic* b = AddStatic(QStringLiteral("B"), k220::UnitMPerS, CDataCellAPS::kDataType);
    auto buffer = MakeCells({a->GetId(), b->GetId()});
    UnitSeries marker(k220::UnitG);
    using Collector = void (CBufferNTrendCells::*)(std::vector<INTrendProvider*>&);
    // Collector, whether the marker stays, the series it finds on two amplitude-phase cells.
    const std::vector<std::tuple<Collector, bool, size_t>> cases = {
        {&CBufferNTrendCells::CollectPhaseProviders, true, 2},
        {&CBufferNTrendCells::CollectSpeedProviders, true, 2},
        {&CBufferNTrendCells::CollectSpeedAmplitudeProviders, false, 2},
        {&CBufferNTrendCells::CollectSpeedPhaseProviders, false, 2},
        {&CBufferNTrendCells::CollectCoherenceProviders, false, 0},
        {&CBufferNTrendCells::CollectGapAProviders, false, 0},
        {&CBufferNTrendCells::CollectGapBProviders, false, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [collect, keeps, found] = cases[i];
        std::vector<INTrendProvider*> providers{&marker};
        (buffer.get()->*collect)(providers);
        // An appending collector gives 2 + 1 = 3 entries. An emptying one gives 2, or 0 when the
        // cells have no such series, so the marker is gone even if nothing was found.
        EXPECT_EQ(providers.size(), found + (keeps ? 1 : 0)) << i;
        // The empty check comes first because front() on an empty vector is undefined, and three
        // of the collectors leave the vector empty.
        EXPECT_EQ(!providers.empty() && providers.front() == &marker, keeps) << i;
        // A kept marker shifts the series by one, so entry 1 then belongs to generator 0; without
        // it entry 0 does.
        for (size_t k = keeps ? 1 : 0; k < providers.size(); ++k)
            EXPECT_EQ(providers[k]->GetGenerator(), buffer->GetGeneratorAt(int(k - (keeps ? 1 : 0)))) << i;
    }
}

TEST_F(NTrendBufferTest, ViewKeysFallBackAndRefuseOutOfRangeValues) {
    CDataCellStatic* a = AddStatic(QStringLiteral("A"), k220::UnitMPerS, CDataCellAPS::kDataType);
    CDataCellStatic* b = AddStatic(QStringLiteral("B"), k220::UnitMPerS, CDataCellAPS::kDataType);
    auto buffer = MakeCells({a->GetId(), b->GetId()});
    // A valid type reaches both the view and the generators.
    buffer->SetPhaseType(3);
    EXPECT_EQ(View().PhaseType, 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(buffer->GetGeneratorAt(i)->GetPhaseType(false), 3);
    // An out-of-range type sets the view to 2, which is not the user setting of 1, and leaves the
    // generators at 3. View and generators can therefore differ after such a call.
    buffer->SetPhaseType(5);
    EXPECT_EQ(View().PhaseType, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(buffer->GetGeneratorAt(i)->GetPhaseType(false), 3);

    EXPECT_TRUE(buffer->SetLegendPosition(7));
    EXPECT_EQ(buffer->GetLegendPosition(), 7);
    // A refused position does not keep the old 7: the view goes to 0, meaning unset, and the
    // getter then answers the user setting, which SetUp made 4.
    EXPECT_FALSE(buffer->SetLegendPosition(11));
    EXPECT_EQ(View().LegendPos, 0);
    EXPECT_EQ(buffer->GetLegendPosition(), 4);

    // The replacement for an out-of-range value differs by key: 0 for the limit view, 4 for the
    // grid, a detection type that reads as 1, and 0 for the bearing shape.
    EXPECT_FALSE(buffer->SetLimitViewType(4));
    EXPECT_EQ(View().LimitViewType, 0);
    buffer->SetGridMode(9);
    EXPECT_EQ(View().Grid, 4);
    buffer->SetDetectionType(12);
    EXPECT_EQ(buffer->GetDetectionType(), 1);
    // Unset in the view: the setting of the shown unit's quantity, 1 when that is out of range.
    View().ViewDetectTp = 0;
    // A velocity unit has to be shown, because the quantity of that unit picks which detection
    // setting is read.
    buffer->SetAmplitudeUnit(k220::UnitMmPerS);
    cUserGlobalSettings& s = g_UserGlobalSettings;
    // The fixture does not save this setting, so the test must put it back itself or later tests
    // would see the 12.
    const int32_t savedVel = s.DetectType_Vel;
    s.DetectType_Vel = 3;
    EXPECT_EQ(buffer->GetDetectionType(), 3);
    s.DetectType_Vel = 12;
    EXPECT_EQ(buffer->GetDetectionType(), 1);
    s.DetectType_Vel = savedVel;
    buffer->SetBearingShape(3);
    EXPECT_EQ(View().ViewBS, 0);

    // Branch notes: 1 wins, else the view's own value while user labels are off, else the setting.
    cUserGlobalSettings& settings = g_UserGlobalSettings;
    const int32_t savedBranch = settings.DisplayBranchLabel;
    settings.DisplayBranchLabel = 5;
    // With labels off, a 0 is the view's own value and is answered as 0, not replaced by the
    // setting. With labels on, 0 and 2 both give the setting's 5, while 1 stays 1.
    for (const auto& [notes, labels, mode] : std::vector<std::tuple<int, int, int>>{
             {1, 1, 1}, {1, 0, 1}, {2, 0, 2}, {0, 0, 0}, {0, 1, 5}, {2, 1, 5}}) {
        buffer->SetBranchNotesMode(notes);
        buffer->SetDisplayMode(labels);
        EXPECT_EQ(buffer->GetBranchNotesMode(), mode) << notes << "," << labels;
    }
    settings.DisplayBranchLabel = savedBranch;

    // Without parameters: the documented answers and no change.
    CBufferNTrendCells bare(m_Db.get(), nullptr, nullptr, 0);
    // The answer is 1 although the user setting is 4, so without parameters the setting is not
    // consulted.
    EXPECT_EQ(bare.GetLegendPosition(), 1);
    EXPECT_EQ(bare.GetBearingShape(), 2);
    EXPECT_EQ(bare.GetLimitViewType(), 0);
    EXPECT_EQ(bare.GetDisplayMode(), 0);
    EXPECT_FALSE(bare.SetLegendPosition(3));
    EXPECT_FALSE(bare.HasDistinctUnits());
    EXPECT_FALSE(bare.SaveViewToCell());
    EXPECT_EQ(bare.GetBranchNotesMode(), 0);
    // The call succeeds even with no cells, and it overwrites the 7 with -1. A caller has to look
    // at the value to learn that there is no severity.
    int severity = 7;
    EXPECT_TRUE(bare.GetMaxSeverity(severity));
    EXPECT_EQ(severity, -1);
}

TEST_F(NTrendBufferTest, AmplitudeUnitChangesOnlyCellsOfTheSameQuantity) {
    CDataCellStatic* velocity = AddStatic(QStringLiteral("V"), k220::UnitMPerS);
    CDataCellStatic* acceleration = AddStatic(QStringLiteral("G"), k220::UnitMPerS2);
    auto buffer = MakeCells({velocity->GetId(), acceleration->GetId()});
    INTrendGen* v = buffer->GetGeneratorAt(0);
    INTrendGen* g = buffer->GetGeneratorAt(1);
    // Both cells must start in the units of the user settings, otherwise the changes below would
    // prove nothing.
    ASSERT_TRUE(k220::UnitsEqual(AmplitudeUnitOf(v), k220::UnitIps));
    ASSERT_TRUE(k220::UnitsEqual(AmplitudeUnitOf(g), k220::UnitG));

    // Only the velocity cell can be shown in mm/s; the acceleration cell keeps g, and the call
    // still answers true.
    EXPECT_TRUE(buffer->SetAmplitudeUnit(k220::UnitMmPerS));
    EXPECT_TRUE(k220::UnitsEqual(AmplitudeUnitOf(v), k220::UnitMmPerS));
    EXPECT_TRUE(k220::UnitsEqual(AmplitudeUnitOf(g), k220::UnitG));
    k220::PhysicalUnit current{};
    EXPECT_TRUE(k220::UnitsEqual(buffer->GetAmplitudeUnit(current, true), k220::UnitMmPerS));

    // UnitNone takes the chosen unit back: the velocity cell returns to in/s, the unit of the user
    // settings.
    EXPECT_TRUE(buffer->SetAmplitudeUnit(k220::UnitNone));
    EXPECT_TRUE(k220::UnitsEqual(AmplitudeUnitOf(v), k220::UnitIps));
    EXPECT_TRUE(k220::UnitsEqual(AmplitudeUnitOf(g), k220::UnitG));
}

TEST_F(NTrendBufferTest, RangesUniteTheGeneratorsOfTheUnit) {
    CDataCellStatic* a = AddStatic(QStringLiteral("A"), k220::UnitMPerS);
    CDataCellStatic* b = AddStatic(QStringLiteral("B"), k220::UnitMPerS, CDataCellWideband::kDataType, 30);
    CDataCellStatic* g = AddStatic(QStringLiteral("G"), k220::UnitMPerS2, CDataCellWideband::kDataType, 1000);
    auto buffer = MakeCells({a->GetId(), b->GetId(), g->GetId()});
    CScale range;
    // Times are united whatever the unit: A spans At(0) to At(120), B At(30) to At(150) and G
    // At(1000) to At(1120).
    ASSERT_TRUE(buffer->GetTimeRange(range));
    EXPECT_EQ(range.GetFrom(), At(0));
    EXPECT_EQ(range.GetMax(), At(1120));
    // Values of 1 to 3 m/s and 31 to 33 m/s shown in in/s; the g cell is left out.
    ASSERT_TRUE(buffer->GetValueRangeForUnit(range, k220::UnitIps));
    // The stored m/s are divided by 0.0254 m per inch, so 1 becomes about 39.37 in/s and 33 about
    // 1299.2. The g cell's values from 1001 upwards would push the maximum far beyond that.
    EXPECT_NEAR(range.GetFrom(), 1.0 / 0.0254, 1e-6);
    EXPECT_NEAR(range.GetMax(), 33.0 / 0.0254, 1e-6);
    // Neither velocity nor acceleration can be shown in mil, so no generator contributes and the
    // answer is false.
    EXPECT_FALSE(buffer->GetValueRangeForUnit(range, k220::UnitMil));
    EXPECT_FALSE(MakeCells({987654})->GetTimeRange(range));
}

TEST_F(NTrendBufferTest, CaptionAndDistinctUnits) {
    CDataCellStatic* de = AddStatic(QStringLiteral("Pump DE"), k220::UnitMPerS);
    CDataCellStatic* nde = AddStatic(QStringLiteral("Pump NDE"), k220::UnitMPerS);
    CDataCellStatic* g = AddStatic(QStringLiteral("Gear"), k220::UnitMPerS2);
    // The second text starts filled, so that finding it empty proves GetCaption cleared it.
    QString caption, second = QStringLiteral("x");

    MakeCells({de->GetId(), nde->GetId()})->GetCaption(caption, second);
    EXPECT_EQ(caption, QStringLiteral("Pump DE, Pump NDE"));
    EXPECT_TRUE(second.isEmpty());
    // A single cell is captioned with its whole tree path, several cells with their names joined
    // by commas.
    MakeCells({de->GetId()})->GetCaption(caption, second);
    EXPECT_EQ(caption, GetTreeItemPath(de, true));
    // Comparing with GetTreeItemPath alone would also pass if both texts were empty, so parts of
    // the path are checked as well.
    EXPECT_TRUE(caption.endsWith(QStringLiteral("Pump DE")) && caption.contains(QStringLiteral("P1")));

    EXPECT_FALSE(MakeCells({de->GetId(), nde->GetId()})->HasDistinctUnits());
    // The id without a cell between the two is passed over and does not hide that velocity and
    // acceleration differ.
    EXPECT_TRUE(MakeCells({de->GetId(), 987654, g->GetId()})->HasDistinctUnits());
}

TEST_F(NTrendBufferTest, ShortenLegendPaths) {
    struct Case {
        std::vector<QString> in, out;
    };
    // Leading elements shared by the paths are cut, and the first difference ends the cut: Site
    // and M1 go, P1 and P2 differ, and the equal Velocity behind them stays. Whole elements are
    // compared, so Site1 and Site2 do not lose their common letters. In the last case Site is
    // shared and cut, which leaves the shorter path empty.
    const std::vector<Case> cases = {
        {{"Site\\M1\\P1\\Velocity", "Site\\M1\\P2\\Velocity"}, {"P1\\Velocity", "P2\\Velocity"}},
        {{"Site\\M1\\P1\\Velocity"}, {"Velocity"}},
        {{"Site1\\A", "Site2\\A"}, {"Site1\\A", "Site2\\A"}},
        // The last element of the first path is never shared away, and case counts.
        {{"Site\\A", "Site\\A"}, {"A", "A"}},
        {{"Site\\M1\\X", "site\\M1\\Y"}, {"Site\\M1\\X", "site\\M1\\Y"}},
        {{"Site\\M1", "Site"}, {"M1", ""}},
    };
    for (const Case& c : cases) {
        std::vector<LegendEntry> entries;
        for (const QString& t : c.in)
            entries.push_back({t, 0x123456, 7});
        ShortenLegendPaths(entries);
        ASSERT_EQ(entries.size(), c.out.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].text, c.out[i]) << c.in[i].toStdString();
            EXPECT_EQ(entries[i].colour, 0x123456u);
        }
    }
}

TEST_F(NTrendBufferTest, CellsChangedByAnotherDatabaseObjectAreSeenOnce) {
    CDataCellStatic* a = AddStatic(QStringLiteral("A"), k220::UnitMPerS);
    // An old modification time, so that the other object's write is plainly later.
    SqliteTool(m_Path,
               QStringLiteral("UPDATE Tbl_Cell SET Modified = 900000000 WHERE ID = %1;").arg(a->GetId()));
    int changed = 0;
    // The cell object takes over the time just written by SQL; otherwise that edit could itself
    // count as a change in the first check below.
    ASSERT_EQ(a->RefreshIfModifiedInDb(changed, 1), 1);
    auto buffer = MakeCells({a->GetId()});
    EXPECT_FALSE(buffer->HasCellsChanged());

    // A second database object on the same file has cell objects of its own, so its write reaches
    // the first one only through the file.
    auto other = std::make_unique<DB_SQLite>(QStringLiteral("Other"), &m_Sink);
    ASSERT_TRUE(other->SetDatabaseFile(m_Path));
    int code = 1;
    ASSERT_TRUE(other->OpenAndCheck(&code, nullptr, nullptr));
    auto* theirs = dynamic_cast<CDataCellStatic*>(other->FindCell(a->GetId()));
    ASSERT_NE(theirs, nullptr);
    std::vector<MeasValue> values;
    ASSERT_TRUE(theirs->GetReportValues(values));
    // Cutting the values to one makes the other object store something different from what the
    // first one holds.
    values.resize(1);
    ASSERT_TRUE(theirs->StoreStaticValues(values, nullptr, 0, 100));
    other->StopCloudWorker();
    other->CloseDatabase();

    EXPECT_TRUE(buffer->HasCellsChanged());
    // The first call reports the change and also takes note of it, so a caller must act on the
    // first true; asking again answers false.
    EXPECT_FALSE(buffer->HasCellsChanged());
}

TEST_F(NTrendBufferTest, SaveViewToCellWritesTheUnitsIntoTheCellsRow) {
    CDataCellStatic* a = AddStatic(QStringLiteral("A"), k220::UnitMPerS);
    auto buffer = MakeCells({a->GetId()});
    buffer->SetAmplitudeUnit(k220::UnitMmPerS);
    buffer->SetSpeedUnit(k220::UnitRpm);
    View().Grid = 2;
    ASSERT_TRUE(buffer->SaveViewToCell());
    // Several cells: nothing is written.
    CDataCellStatic* b = AddStatic(QStringLiteral("B"), k220::UnitMPerS);
    // The grid is changed without being saved. Reading 2 after the reopening then proves that the
    // refused save wrote nothing.
    View().Grid = 3;
    EXPECT_FALSE(MakeCells({a->GetId(), b->GetId()})->SaveViewToCell());

    // The id is copied while the cell is alive, because the cell objects must not be used once the
    // database object is gone.
    const int32_t id = a->GetId();
    // The buffer was given a raw pointer to the database, so it is destroyed before the database
    // is.
    buffer.reset();
    m_Db->StopCloudWorker();
    m_Db->CloseDatabase();
    m_Db.reset();
    Open();
    // The cell comes from a newly opened database, so its view can hold only what was written to
    // the file.
    CDataCell* again = m_Db->FindCell(id);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->GetGraphView(), nullptr);
    EXPECT_TRUE(k220::UnitsEqual(again->GetGraphView()->ViewUnit, k220::UnitMmPerS));
    EXPECT_TRUE(k220::UnitsEqual(again->GetGraphView()->ViewSpeedUnit, k220::UnitRpm));
    EXPECT_EQ(again->GetGraphView()->Grid, 2);
}

TEST_F(NTrendBufferTest, CollectSeriesUnitsKeepsFirstSeenDistinctUnits) {
    UnitSeries mm(k220::UnitMmPerS), g(k220::UnitG), mm2(k220::UnitMmPerS), ms(k220::UnitMPerS);
    const std::vector<INTrendProvider*> providers{&mm, &g, nullptr, &mm2, &ms};
    // The list starts with Hz to show that units are appended: 1 + 3 = 4. The null entry is
    // skipped and the second mm/s dropped, while m/s counts as distinct from mm/s although both
    // are velocities.
    std::vector<k220::PhysicalUnit> units{k220::UnitHz};
    ASSERT_TRUE(CollectSeriesUnits(&providers, &units));
    ASSERT_EQ(units.size(), 4u);
    EXPECT_TRUE(k220::UnitsEqual(units[1], k220::UnitMmPerS));
    EXPECT_TRUE(k220::UnitsEqual(units[2], k220::UnitG));
    EXPECT_TRUE(k220::UnitsEqual(units[3], k220::UnitMPerS));
    EXPECT_FALSE(CollectSeriesUnits(nullptr, &units));
    EXPECT_FALSE(CollectSeriesUnits(&providers, nullptr));
}

TEST_F(NTrendBufferTest, ActiveSeriesFollowsTheCurrentCell) {
    CDataCellStatic* a = AddStatic(QStringLiteral("A"), k220::UnitMPerS);
    CDataCellStatic* b = AddStatic(QStringLiteral("B"), k220::UnitMPerS);
    auto buffer = MakeCells({a->GetId(), b->GetId()});
    INTrendProvider* first = buffer->GetGeneratorAt(0)->GetMainProvider();
    INTrendProvider* second = buffer->GetGeneratorAt(1)->GetMainProvider();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsActiveSeries());
    EXPECT_FALSE(second->IsActiveSeries());
    // Activating a series moves the selection of the whole buffer, so the other series stops being
    // active without a call of its own.
    second->MakeActiveSeries();
    EXPECT_EQ(buffer->GetCurrentCell(), b);
    EXPECT_TRUE(second->IsActiveSeries());
    EXPECT_FALSE(first->IsActiveSeries());
    EXPECT_TRUE(buffer->MakeCellCurrent(a));
    EXPECT_TRUE(first->IsActive());

    UnitSeries orphan(k220::UnitG);
    EXPECT_FALSE(orphan.IsActiveSeries());
    // There is no buffer to select in, and the call merely has to return.
    orphan.MakeActiveSeries();
}

// A record buffer offering a number of series of its own.
class TrendSource : public INTrendGenerator {
public:
    int GetTrendCount() override { return count; }
    bool ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) override {
        (void)kind;
        values.clear();
        MeasValue m{};
        InitMeasValue(m);
        SetMeasValueType(m, 1);
        // Time and value depend on the series number, so series 2 gives 1.0e12 + 2000 ms and the
        // value 3.
        SetRecordTimeMs(m, 1.0e12 + series * 1000.0);
        SetMeasValueMain(m, series + 1.0);
        values.push_back(m);
        return true;
    }
    k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider*) override {
        return unit = k220::UnitMmPerS;
    }
    // The count is public so that a test can change it between two collections and make the buffer
    // out of date.
    int count = 3;
};

TEST(NTrendGenDataBuffer, GeneratorsFollowTheRecordBuffersSeries) {
    TrendSource source;
    CBufferNTrendGenData buffer(&source);
    // The constructor has already built the generators; no Rebuild call is needed before the first
    // use.
    ASSERT_EQ(buffer.GetCount(), 3);
    EXPECT_EQ(buffer.GetCurrentIndex(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buffer.GetGeneratorAt(i)->GetSeriesIndex(), i);

    std::vector<INTrendProvider*> amplitude;
    ASSERT_TRUE(buffer.GetSeriesProviders(amplitude));
    ASSERT_EQ(amplitude.size(), 3u);
    EXPECT_EQ(amplitude[2]->GetGenerator(), buffer.GetGeneratorAt(2));

    EXPECT_FALSE(amplitude[2]->IsActiveSeries());
    amplitude[2]->MakeActiveSeries();
    EXPECT_EQ(buffer.GetCurrentIndex(), 2);
    EXPECT_TRUE(amplitude[2]->IsActiveSeries());

    // Clamped, and refused without generators.
    EXPECT_TRUE(buffer.SetCurrentSeries(9));
    // Index 9 was clamped to the last series, 2, just as -4 below becomes 0, and both calls answer
    // true.
    EXPECT_EQ(buffer.GetCurrentIndex(), 2);
    EXPECT_TRUE(buffer.SetCurrent(-4));
    EXPECT_EQ(buffer.GetCurrentIndex(), 0);

    // A different number of series rebuilds at the next collection; appended after what was there.
    source.count = 2;
    // The old pointer is a mere marker that is counted but never followed, since the collection
    // rebuilds the generators it came from.
    std::vector<INTrendProvider*> again{amplitude.front()};
    ASSERT_TRUE(buffer.CollectAmplitudeProviders(again));
    EXPECT_EQ(buffer.GetCount(), 2);
    // The marker and the two series of the rebuilt buffer make 3.
    EXPECT_EQ(again.size(), 3u);
    std::vector<INTrendProvider*> speedAmplitude;
    ASSERT_TRUE(buffer.CollectSpeedAmplitudeProviders(speedAmplitude));
    EXPECT_EQ(speedAmplitude.size(), 2u);

    // A source with no series is still a valid one: the collection succeeds and adds nothing, and
    // only selecting is refused.
    source.count = 0;
    std::vector<INTrendProvider*> none;
    ASSERT_TRUE(buffer.CollectPhaseProviders(none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(buffer.SetCurrent(0));

    CBufferNTrendGenData sourceless;
    // Without a source, unlike with an empty one, rebuilding and collecting both answer false.
    EXPECT_FALSE(sourceless.Rebuild());
    EXPECT_FALSE(sourceless.CollectAmplitudeProviders(none));
    EXPECT_EQ(sourceless.GetCurrentIndex(), -1);
}

} // namespace
