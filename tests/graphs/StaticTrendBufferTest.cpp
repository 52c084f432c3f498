/*
 * Checks the buffers that hold the trends of a graph window, over cells in a real database and
 * over series that a record buffer supplies. The buffer is built from cells, cell ids or a
 * generator, makes its trends when they are asked for, and hands out their amplitude and phase
 * series for drawing. The window's view parameters are shared with the buffer, so view type,
 * legend position and unit chosen through the setters are seen by the series. What gets saved is
 * read back through a second database connection, which sees only what reached the file. Such a
 * connection has its worker stopped before it is closed.
 */
#include "TrendCellsSupport.h"

#include "graphs/data/BufferOrdA.h"
#include "graphs/data/TrendGenerators.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "model/tree/TreePaths.h"

#include <chrono>
#include <thread>

using namespace trendtest;

namespace {

class StaticTrendBufferTest : public TrendCellsTest {
protected:
    // The trend of a window showing the cell alone, its amplitude loaded (which builds the
    // limit overlay).
    CAPTrendCell* LoadedCellTrend(CDataCell* cell) {
        // The buffer is rebuilt on each call, so a trend or overlay from an earlier call must not
        // be used afterwards. A missing trend, one of another class or a failed load all give
        // null, which callers have to check.
        MakeTrendBuffer(std::vector<CDataCell*>{cell});
        CAPTrend* trend = nullptr;
        auto* cellTrend = m_Buffer->GetTrend(0, trend) ? dynamic_cast<CAPTrendCell*>(trend) : nullptr;
        return cellTrend && cellTrend->GetAmplitudeProvider()->LoadData() ? cellTrend : nullptr;
    }
    // Indices of the trends whose amplitude series the buffer collects.
    std::vector<int> Collected() {
        // Each collected series is traced back to its trend by comparing owner pointers. The
        // result keeps the collecting order, so it shows both which trends were taken and in what
        // sequence.
        std::vector<IProviderTrend*> providers;
        m_Buffer->CollectAmplitudeProviders(providers);
        std::vector<int> out;
        for (IProviderTrend* p : providers)
            for (int i = 0; i < m_Buffer->GetCount(); ++i) {
                CAPTrend* trend = nullptr;
                if (m_Buffer->GetTrend(i, trend) && trend == p->GetOwner())
                    out.push_back(i);
            }
        return out;
    }
};

TEST_F(StaticTrendBufferTest, ListedCellThatIsGoneCountsButGivesNoTrend) {
    CDataCell* a = AddVelocity(QStringLiteral("A"), {{0, 1}});
    CDataCell* c = AddVelocity(QStringLiteral("C"), {{0, 2}});
    a->SetSeverityId(2);
    c->SetSeverityId(3);
    // The gone cell's index has no trend: the trends are not known to share a machine.
    CBufferTrendCells* buffer = MakeTrendBuffer(std::vector<int32_t>{a->GetId(), 987654, c->GetId()});
    // The count follows the ids listed, so indices stay those of the list even where no trend can
    // be made.
    EXPECT_EQ(buffer->GetCount(), 3);
    std::vector<IProviderTrend*> providers;
    EXPECT_TRUE(buffer->CollectAmplitudeProviders(providers));
    // An index without a trend is passed over and does not end the collecting: the third cell
    // still gives its series.
    EXPECT_EQ(providers.size(), 2u);
    int severity = 0;
    EXPECT_TRUE(buffer->GetMaxSeverity(severity));
    // The maximum of 2 and 3; the gone cell adds nothing.
    EXPECT_EQ(severity, 3);
    EXPECT_FALSE(buffer->AllOnOneMachine());
    EXPECT_FALSE(buffer->AllShareDisplayUnit());
    QString caption;
    buffer->GetCaption(caption);
    // The caption leaves the gone cell out, with no empty place between the separators.
    EXPECT_EQ(caption, QStringLiteral("P1\\A, P1\\C"));
}

TEST_F(StaticTrendBufferTest, StackedViewPagesThroughTenTrends) {
    std::vector<CDataCell*> cells;
    for (int i = 0; i < 10; ++i)
        cells.push_back(AddVelocity(QStringLiteral("V%1").arg(i)));
    // Four of the ten trends fit on a page. The setting is global, so it is given its value before
    // the buffer is used.
    g_UserGlobalSettings.StackedGraphCnt = 4;
    CBufferTrendCells* buffer = MakeTrendBuffer(cells);
    // View type 3 is the stacked view, the one in which collecting is limited to the page around
    // the current trend.
    ASSERT_TRUE(buffer->SetViewType(3));
    ASSERT_TRUE(buffer->SetCurrent(0));
    EXPECT_EQ(buffer->GetShownCount(), 4);
    EXPECT_EQ(Collected(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(buffer->ExceedsStackedCount());

    struct Step {
        void (CBufferTrend::*move)();
        int current;
        std::vector<int> shown;
    };
    // Paging forward first goes to the last trend of the page shown and only then to the next
    // page: from 0 to 3, from 3 to 7. Paging back mirrors this with the first trend: from 7 to 4,
    // from 4 to 0. Selecting the previous trend at 0 stays there.
    const Step steps[] = {
        {&CBufferTrend::PageForward, 3, {0, 1, 2, 3}},    {&CBufferTrend::PageForward, 7, {4, 5, 6, 7}},
        {&CBufferTrend::PageBack, 4, {4, 5, 6, 7}},       {&CBufferTrend::PageBack, 0, {0, 1, 2, 3}},
        {&CBufferTrend::SelectPrevious, 0, {0, 1, 2, 3}}, {&CBufferTrend::SelectNext, 1, {0, 1, 2, 3}},
    };
    // The steps run on one buffer, each starting from the index the one before left, so their
    // order matters.
    for (const Step& s : steps) {
        (buffer->*s.move)();
        EXPECT_EQ(buffer->GetCurrentIndex(), s.current);
        EXPECT_EQ(Collected(), s.shown) << "current " << s.current;
    }
    // Forward past the end stays on the last page.
    buffer->SetCurrent(9);
    // The current trend is already the last, so paging has nowhere to go.
    buffer->PageForward();
    EXPECT_EQ(buffer->GetCurrentIndex(), 9);
    // The last page is filled up from the end instead of starting at a multiple of four: it begins
    // at 10 - 4 = 6, where pages counted from 0 would leave only 8 and 9.
    EXPECT_EQ(Collected(), (std::vector<int>{6, 7, 8, 9}));
    buffer->SelectNext();
    EXPECT_EQ(buffer->GetCurrentIndex(), 9);
    // Outside the stacked view all are collected.
    ASSERT_TRUE(buffer->SetViewType(1));
    EXPECT_EQ(Collected().size(), 10u);
}

TEST_F(StaticTrendBufferTest, SettersCheckTheirRange) {
    CBufferTrendCells* buffer = MakeTrendBuffer(std::vector<CDataCell*>{AddVelocity(QStringLiteral("A"))});
    EXPECT_FALSE(buffer->SetCurrent(12));
    // The refused index leaves the buffer as it was made, with -1 for no trend chosen yet.
    EXPECT_EQ(buffer->GetCurrentIndex(), -1);
    // The fallback for a window without a legend position of its own; the refused 11 below has to
    // read back as this 6.
    g_UserGlobalSettings.LegendAlign = 6;
    // One setter call with the getter that belongs to it: whether the value is accepted, and what
    // is read afterwards.
    struct Case {
        bool (CBufferTrend::*set)(int);
        int (CBufferTrend::*get)();
        int value;
        bool stored;
        int read;
    };
    // For each setting the refused value comes before the accepted one. That way the first read
    // shows the fallback (6, 1, 0 and 3); the other way round it would show the value just stored.
    // Grid mode 0 is refused and yet reads back as 0, because that is its fallback.
    const Case cases[] = {
        {&CBufferTrend::SetLegendPosition, &CBufferTrend::GetLegendPosition, 11, false, 6},
        {&CBufferTrend::SetLegendPosition, &CBufferTrend::GetLegendPosition, 10, true, 10},
        {&CBufferTrend::SetViewType, &CBufferTrend::GetViewType, 6, false, 1},
        {&CBufferTrend::SetViewType, &CBufferTrend::GetViewType, 5, true, 5},
        {&CBufferTrend::SetGridMode, &CBufferTrend::GetGridMode, 0, false, 0},
        {&CBufferTrend::SetGridMode, &CBufferTrend::GetGridMode, 4, true, 4},
        {&CBufferTrend::SetLimitViewType, &CBufferTrend::GetLimitViewType, 4, false, 3},
        {&CBufferTrend::SetLimitViewType, &CBufferTrend::GetLimitViewType, 1, true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((buffer->*c.set)(c.value), c.stored) << c.value;
        EXPECT_EQ((buffer->*c.get)(), c.read) << c.value;
    }
    // The accepted position sits in the view parameters the window shares, not in the buffer
    // alone.
    EXPECT_EQ(m_Params.ViewParams->LegendPos, 10);
    // Without a graph view nothing is stored and the fallbacks are fixed.
    CBufferTrendGenData generated(nullptr);
    EXPECT_FALSE(generated.SetLegendPosition(3));
    // The global setting is still 6 here, but a buffer without a view does not consult it.
    EXPECT_EQ(generated.GetLegendPosition(), 1);
    EXPECT_EQ(generated.GetViewType(), 1);
    EXPECT_EQ(generated.GetXAxisKind(), 0);
    // The fallback differs from the 3 that the buffer with a view gave above.
    EXPECT_EQ(generated.GetLimitViewType(), 0);
}

TEST_F(StaticTrendBufferTest, LegendsTellTheSeriesApart) {
    CBranch* de = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("Pump DE"));
    CBranch* nde = AddBranch(m_Machine, BRANCH_POINT_1D, QStringLiteral("Pump NDE"));
    // The fan hangs beside the first machine under the same parent, so the path of its cell
    // differs at machine level already.
    CBranch* fan =
        AddBranch(dynamic_cast<CBranch*>(m_Machine->GetParent()), BRANCH_MACHINE, QStringLiteral("Fan"));
    CBranch* fanPoint = AddBranch(fan, BRANCH_POINT_1D, QStringLiteral("Fan DE"));
    // Three cells share the name Velocity: two at different points of one machine, one on the
    // other machine.
    CDataCell* v1 = AddVelocity(QStringLiteral("Velocity"), {}, de);
    CDataCell* v2 = AddVelocity(QStringLiteral("Velocity"), {}, nde);
    CDataCell* a = AddVelocity(QStringLiteral("A"));
    CDataCell* b = AddVelocity(QStringLiteral("B"));
    CDataCell* f = AddVelocity(QStringLiteral("Velocity"), {}, fanPoint);
    struct Case {
        std::vector<CDataCell*> cells;
        std::vector<QString> legends;
    };
    // A legend carries only as much of the path as is needed. Differing names stand alone, equal
    // names on one machine get the point in front, and cells on two machines get the machine as
    // well.
    const Case cases[] = {
        {{v1, v2}, {QStringLiteral("Pump DE\\Velocity"), QStringLiteral("Pump NDE\\Velocity")}},
        {{a, b}, {QStringLiteral("A"), QStringLiteral("B")}},
        {{v1, f}, {QStringLiteral("Pump\\Pump DE\\Velocity"), QStringLiteral("Fan\\Fan DE\\Velocity")}},
    };
    for (const Case& c : cases) {
        CBufferTrendCells* buffer = MakeTrendBuffer(c.cells);
        for (int i = 0; i < int(c.cells.size()); ++i) {
            QString text;
            EXPECT_TRUE(buffer->GetLegendText(Amplitude(i), text));
            EXPECT_EQ(text, c.legends[size_t(i)]);
        }
    }
    QString caption;
    MakeTrendBuffer(std::vector<CDataCell*>{v1})->GetCaption(caption);
    // With a single cell there is nothing to tell apart, and the caption is the cell's path from
    // the tree.
    EXPECT_EQ(caption, GetTreeItemPath(v1, true));
}

TEST_F(StaticTrendBufferTest, DistinctDisplayUnitsIgnoreTheViewUnit) {
    CDataCell* v = AddVelocity(QStringLiteral("V"), {{0, 2}});
    CDataCell* d =
        AddStatic(CDataCellWideband::kDataType, QStringLiteral("D"), k220::UnitMicrometre, {{0, 5}});
    CBufferTrendCells* buffer = MakeTrendBuffer(std::vector<CDataCell*>{v, d});
    // Set after the buffer is made but before a series loads. A velocity and a displacement have
    // no unit in common, so the setting must have no effect.
    m_Params.ViewParams->ViewUnit = k220::UnitMPerS;
    EXPECT_FALSE(buffer->AllShareDisplayUnit());
    const k220::PhysicalUnit expected[] = {k220::UnitMmPerS, k220::UnitMicrometre};
    for (int i = 0; i < 2; ++i) {
        k220::PhysicalUnit unit;
        EXPECT_TRUE(buffer->GetDisplayUnit(unit, Amplitude(i)));
        EXPECT_TRUE(k220::UnitsEqual(unit, expected[i])) << i;
    }
    // The stored numbers come through unchanged. Had the view unit been applied, the first would
    // be 0.002.
    EXPECT_EQ(Ys(Amplitude(0)), std::vector<double>{2});
    EXPECT_EQ(Ys(Amplitude(1)), std::vector<double>{5});
    // Choosing a unit stores nothing then, but the series load again.
    EXPECT_TRUE(buffer->SetDisplayUnit(k220::UnitMPerS, Amplitude(0)));
    // The series drops its points, so the next use reads them anew.
    EXPECT_FALSE(Amplitude(0)->IsLoaded());
    EXPECT_TRUE(k220::UnitsEqual(m_Params.ViewParams->ViewUnit, k220::UnitMPerS));
}

TEST_F(StaticTrendBufferTest, LimitOverlayEditableWithOnePackAndSavedInThePackUnit) {
    CDataCell* cell = AddVelocity(QStringLiteral("V"), {{0, 2}});
    // The unit the overlay draws in: a threshold of 0.004 m/s appears as 4.
    g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
    // The packs stored with the cell, and what the overlay has to make of them.
    struct Case {
        std::vector<Pack> packs;
        bool editable;
        std::vector<double> thresholds;
    };
    // Two packs are drawn together, each converted from its own unit, 0.004 m/s to 4 beside 6
    // mm/s. Such an overlay cannot be edited. A pack lists one level id more than it has
    // thresholds, since n thresholds separate n + 1 levels.
    const Case cases[] = {
        {{{k220::UnitMPerS, {0.004}, {0, 2}}}, true, {4}},
        {{{k220::UnitMPerS, {0.004}, {0, 2}}, {k220::UnitMmPerS, {6}, {0, 3}}}, false, {4, 6}},
    };
    for (const Case& c : cases) {
        // The packs have to be stored before the trend loads, because the load builds the overlay
        // from them.
        SetPacks(cell, c.packs);
        CAPTrendCell* cellTrend = LoadedCellTrend(cell);
        ASSERT_NE(cellTrend, nullptr);
        CMovableTrendLimit* overlay = cellTrend->GetLimitOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->m_Editable != 0, c.editable);
        EXPECT_EQ(overlay->m_Limits.thresholds.size(), c.thresholds.size());
        for (size_t i = 0; i < c.thresholds.size(); ++i)
            EXPECT_NEAR(overlay->m_Limits.thresholds[i], c.thresholds[i], 1e-9);
    }

    // Saving 7 and 3 (mm/s) into one m/s pack of two thresholds.
    SetPacks(cell, {{k220::UnitMPerS, {0.001, 0.002}, {0, 2, 3}}});
    // The same two edited thresholds are saved into a pack with room for two, which works, and
    // then into a pack of one, which is refused.
    for (int thresholdsInPack : {2, 1}) {
        if (thresholdsInPack == 1)
            SetPacks(cell, {{k220::UnitMPerS, {0.001}, {0, 2}}});
        CAPTrendCell* cellTrend = LoadedCellTrend(cell);
        ASSERT_NE(cellTrend, nullptr);
        CMovableTrendLimit* overlay = cellTrend->GetLimitOverlay();
        ASSERT_NE(overlay, nullptr);
        // Given in descending order on purpose: the save has to sort them as well as convert them.
        overlay->m_Limits.thresholds = {7, 3};
        overlay->m_Limits.levelIds = {0, 2, 3};
        const bool saved = cellTrend->SaveLimitOverlay();
        EXPECT_EQ(saved, thresholdsInPack == 2);
        // The cell as another connection reads it.
        DB_SQLite other(QStringLiteral("Reader"), &m_Sink);
        ASSERT_TRUE(other.SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(other.OpenAndCheck(&code, nullptr, nullptr));
        std::vector<LimitsPackPtr> packs;
        other.FindCell(cell->GetId())->GetLimitPacks(packs, true);
        ASSERT_EQ(packs.size(), 1u);
        std::vector<double> stored;
        // Collects the bare numbers in the order and the unit the pack holds them.
        for (int i = 0; i < packs[0]->limits.GetCount(); ++i)
            stored.push_back(packs[0]->limits[i]->dVal);
        other.StopCloudWorker();
        other.CloseDatabase();
        if (saved) {
            ASSERT_EQ(stored.size(), 2u);
            // 3 mm/s is 0.003 m/s and comes first after sorting.
            EXPECT_NEAR(stored[0], 0.003, 1e-12);
            EXPECT_NEAR(stored[1], 0.007, 1e-12);
            // The overlay keeps the unit it draws in.
            EXPECT_EQ(overlay->m_Limits.thresholds, (std::vector<double>{3, 7}));
        } else {
            // A refused save changes neither side: the pack keeps its one threshold and the
            // overlay stays unsorted.
            EXPECT_EQ(stored, std::vector<double>{0.001});
            EXPECT_EQ(overlay->m_Limits.thresholds, (std::vector<double>{7, 3}));
        }
    }
}

TEST_F(StaticTrendBufferTest, OnlyAmplitudePhaseAndPhaseShiftCellsOfferPhase) {
    struct Case {
        int32_t type;
        bool phase;
    };
    // Of the three cell types only the wideband one has no phase series to offer.
    const Case cases[] = {
        {CDataCellWideband::kDataType, false},
        {CDataCellAPS::kDataType, true},
        {CDataCellPhaseShift::kDataType, true},
    };
    for (const Case& c : cases) {
        CDataCell* cell =
            AddStatic(c.type, QStringLiteral("T%1").arg(c.type), k220::UnitMmPerS, {{0, 1, 30}, {10, 2, 40}});
        CBufferTrendCells* buffer = MakeTrendBuffer(std::vector<CDataCell*>{cell});
        std::vector<IProviderTrend*> providers;
        // The result tells whether a series was found, so for the wideband cell it is false and
        // the list stays empty.
        EXPECT_EQ(buffer->CollectPhaseProviders(providers), c.phase) << c.type;
        EXPECT_EQ(providers.size(), c.phase ? 1u : 0u);
        if (c.phase) {
            // The third number of each stored entry is the phase, here 30 and 40.
            EXPECT_EQ(Ys(providers[0]), (std::vector<double>{30, 40}));
        }
    }
}

TEST_F(StaticTrendBufferTest, ChangeSeenAfterAnotherConnectionWritesTheCell) {
    CDataCell* cell = AddVelocity(QStringLiteral("V"), {{0, 1}});
    CBufferTrendCells* buffer = MakeTrendBuffer(std::vector<CDataCell*>{cell});
    EXPECT_FALSE(buffer->HasCellsChanged()); // no trend made yet
    // Asking for the series makes the trend, and from then on there is a state of the cell to
    // compare with.
    ASSERT_NE(Amplitude(0), nullptr);
    EXPECT_FALSE(buffer->HasCellsChanged());
    {
        DB_SQLite other(QStringLiteral("Writer"), &m_Sink);
        ASSERT_TRUE(other.SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(other.OpenAndCheck(&code, nullptr, nullptr));
        CDataCell* same = other.FindCell(cell->GetId());
        ASSERT_NE(same, nullptr);
        // The modification time has a resolution of a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        // The name is only a convenient change; what counts is that writing the cell gives it a
        // later modification time.
        same->SetName(QStringLiteral("Renamed"));
        ASSERT_TRUE(same->InsertIntoDb());
        other.StopCloudWorker();
        other.CloseDatabase();
    }
    // The first call reports the change and takes over the new state, so the second finds nothing.
    // A caller must act on the first answer, since it is not repeated.
    EXPECT_TRUE(buffer->HasCellsChanged());
    EXPECT_FALSE(buffer->HasCellsChanged());
}

TEST_F(StaticTrendBufferTest, ViewSavedIntoTheCellOfTheOnlyTrend) {
    CDataCell* a = AddVelocity(QStringLiteral("A"));
    CDataCell* b = AddVelocity(QStringLiteral("B"));
    // With two trends there is no single cell to hold the view and the save is refused. With one
    // it succeeds, and the type stored is the 2 set in that pass.
    for (bool alone : {false, true}) {
        CBufferTrendCells* buffer =
            MakeTrendBuffer(alone ? std::vector<CDataCell*>{a} : std::vector<CDataCell*>{a, b});
        ASSERT_TRUE(buffer->SetViewType(alone ? 2 : 4));
        EXPECT_EQ(buffer->SaveViewToCell(), alone);
        EXPECT_TRUE(buffer->ContainsCell(a));
        EXPECT_EQ(buffer->ContainsCell(b), !alone);
    }
    DB_SQLite other(QStringLiteral("Reader"), &m_Sink);
    ASSERT_TRUE(other.SetDatabaseFile(m_Path));
    int code = 1;
    ASSERT_TRUE(other.OpenAndCheck(&code, nullptr, nullptr));
    CDataCell* stored = other.FindCell(a->GetId());
    ASSERT_TRUE(stored && stored->GetGraphView());
    EXPECT_EQ(stored->GetGraphView()->ViewType, 2);
    other.StopCloudWorker();
    other.CloseDatabase();
}

// A record buffer offering two series in m/s.
class TwoSeries : public ITrendGenerator {
public:
    int GetTrendCount() override { return 2; }
    // Replaces what the caller's vector held. The expectation on the kind makes a request for
    // anything but kind 0 fail the test.
    bool ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) override {
        EXPECT_EQ(kind, 0);
        values.clear();
        for (int i = 0; i < 3; ++i) {
            MeasValue m{};
            InitMeasValue(m);
            SetMeasValueType(m, 1);
            // The times run backwards: i = 0 is the latest at 20 seconds and i = 2 the earliest,
            // which leaves the sorting to the trend.
            SetRecordTimeMs(m, 1e12 + 10000.0 * (2 - i));
            // The series number gives the tens: series 1 holds 10, 11 and 12, so the two series
            // cannot be confused.
            SetMeasValueMain(m, series * 10 + i);
            values.push_back(m);
        }
        return true;
    }
    k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider*) override {
        unit = k220::UnitMPerS;
        return unit;
    }
    QString GetTrendInfoText(QString& text) override {
        text = QStringLiteral("f: 1x Speed");
        return text;
    }
    // This text is put in front of the unit, which makes the series' unit text "ref m/s".
    QString GetTrendText(QString& text) override {
        text = QStringLiteral("ref ");
        return text;
    }
};

TEST_F(StaticTrendBufferTest, RecordSeriesTrendsComeFromTheRecordBuffer) {
    // Declared before the buffer that is given its address, so it outlives it.
    TwoSeries source;
    CBufferTrendGenData buffer(&source);
    EXPECT_EQ(buffer.GetCount(), 2);
    std::vector<IProviderTrend*> providers;
    ASSERT_TRUE(buffer.CollectAmplitudeProviders(providers));
    ASSERT_EQ(providers.size(), 2u);
    // Sorted by time the values come out reversed, since the source delivers the latest first.
    EXPECT_EQ(Ys(providers[1]), (std::vector<double>{12, 11, 10}));
    // Its unit is known once it loaded.
    EXPECT_EQ(Ys(providers[0]), (std::vector<double>{2, 1, 0}));
    QString text;
    EXPECT_EQ(providers[0]->GetLegendText(text), QStringLiteral("f: 1x Speed"));
    EXPECT_EQ(providers[0]->GetUnitText(text), QStringLiteral("ref m/s"));
    // Record series have no phase. The call also empties the list it is given, which is checked
    // below, so the pointers collected before are gone from it.
    EXPECT_FALSE(buffer.CollectPhaseProviders(providers));
    EXPECT_TRUE(buffer.SetCurrent(1));
    EXPECT_TRUE(providers.empty());
    // Trend 1 is current, but no database cell stands behind a record series.
    EXPECT_EQ(buffer.GetCurrentCell(), nullptr);

    // What the order-analysis buffer owns by default: the same trends behind its interface.
    std::unique_ptr<IOrdAOlderTrendData> older = MakeOrdAOlderTrendData(&source);
    ASSERT_TRUE(older->CollectAmplitudeProviders(providers));
    ASSERT_EQ(providers.size(), 2u);
    EXPECT_EQ(Ys(providers[0]), (std::vector<double>{2, 1, 0}));
    EXPECT_TRUE(older->ReleaseData());
    // Releasing drops the points and not the series themselves; the collected pointers are still
    // used here and below.
    EXPECT_FALSE(providers[0]->IsLoaded());
    EXPECT_TRUE(older->SetCurrent(1));
    EXPECT_EQ(providers[1]->IsActive(), 1);
    // Two series allow the indices 0 and 1; 2 is refused.
    EXPECT_FALSE(older->SetCurrent(2));
}

} // namespace
