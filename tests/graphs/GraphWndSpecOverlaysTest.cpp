// The overlays the spectrum window hands to its painters (bands, filtered labels, the legend)
// and the legends it builds, over real spectrum cells with bands.
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include <algorithm>

using namespace specwnd_test;

namespace {

// A line that no view of the window lists.
class OtherLine : public IProviderSpecLine {};

class GraphWndSpecOverlaysTest : public SpecWndTest {
protected:
    void SetUp() override {
        SpecWndTest::SetUp();
        // The settings object is global, so the values the tests depend on are set here before
        // each test; OnlyActBearingLbl is switched again inside one of them.
        g_UserGlobalSettings.OnlyActBearingLbl = 0;
        g_UserGlobalSettings.DisplayUserLabel = 1;
        g_UserGlobalSettings.StackedGraphCnt = 3;
        g_UserGlobalSettings.StackedGraphCntOverride = -1;
    }
    // Returns the change that MakeWindow applies to the view. The default band view 2 is the one
    // that hands out bands; with 1 they are left out.
    static std::function<void(GraphView*)> Shown(int view, int bandView = 2) {
        return [view, bandView](GraphView* v) {
            v->ViewType = view;
            v->BandViewType = bandView;
        };
    }
    // A cell with the named bands (10 Hz wide, one after another) and records of the count.
    int32_t BandedCell(const std::vector<QString>& names, int records = 1) {
        std::vector<std::unique_ptr<BandXml>> bands;
        // Each band gets an identity from its index and its own stretch of the axis: the first
        // spans 1 to 9, the second 11 to 19, so neighbours never touch.
        for (size_t i = 0; i < names.size(); ++i)
            bands.push_back(
                Band(QStringLiteral("g%1").arg(i), names[i], 10.0 * double(i) + 1.0, 10.0 * double(i) + 9.0));
        CDataCellSpec* cell = AddSpec(QStringLiteral("Banded"), k220::UnitMmPerS, std::move(bands));
        // An ASSERT needs a function without a result, so a missing cell is recorded as a failure
        // here and 0 goes back as the id.
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        StoreSeries(cell, 0, records, 64);
        return cell->GetId();
    }
    // Null entries in the list are skipped rather than counted.
    static int Count(const std::vector<IMovable*>& list, int type) {
        return int(std::count_if(list.begin(), list.end(),
                                 [type](IMovable* m) { return m && m->GetType() == type; }));
    }
};

TEST_F(GraphWndSpecOverlaysTest, BandsOffHandOutOnlyTheLabels) {
    const int32_t cell = BandedCell({QStringLiteral("A"), QStringLiteral("B")});
    for (int bandView : {2, 1}) {
        SCOPED_TRACE(bandView);
        MakeWindow({cell}, Shown(1, bandView));
        IProviderSpecLine* amp = m_Window->ampProvider;
        ASSERT_NE(amp, nullptr);
        // The label is put straight on the provider, so at least one is there in both band views.
        // The count below is a lower bound and allows for labels the provider has by itself.
        amp->AddLabel(QStringLiteral("note"), 20.0, 1.0, 1, 20.0, 1.0);
        std::vector<IMovable*> list;
        EXPECT_EQ(m_Window->GetOverlays(amp, list), 1);
        // The same cell gives both its bands with band view 2 and none with 1, while the call
        // returns 1 either way: it tells that the provider was accepted, not that bands exist.
        EXPECT_EQ(Count(list, kMovableBand), bandView == 1 ? 0 : 2);
        EXPECT_GE(Count(list, kMovableLabel), 1);
        if (bandView == 2)
            for (IMovable* m : list)
                if (m && m->GetType() == kMovableBand) {
                    // The cast relies on the type test just before it. Each band must carry the
                    // pointer to the window that handed it out.
                    EXPECT_EQ(static_cast<CMovableBand*>(m)->m_pGraphWnd, m_Window);
                }
        // Another provider is not of this view.
        std::vector<IMovable*> none;
        // A provider the view does not list is refused with 0, and the caller's list stays
        // untouched.
        OtherLine other;
        EXPECT_EQ(m_Window->GetOverlays(&other, none), 0);
        EXPECT_TRUE(none.empty());
    }
}

TEST_F(GraphWndSpecOverlaysTest, OnlyTheActiveBearingsLabels) {
    MakeWindow({AddSpecCell("Spec", 0, 1)});
    // The label list and the record are reached through the concrete class, hence the cast from
    // the interface.
    auto* amp = dynamic_cast<CProvideSpecLine*>(m_Window->ampProvider);
    ASSERT_NE(amp, nullptr);
    for (double x : {10.0, 20.0, 30.0})
        amp->AddLabel(QStringLiteral("l"), x, 1.0, 1, x, 1.0);
    std::vector<CMovableLabel*>* labels = amp->GetLabelList();
    ASSERT_NE(labels, nullptr);
    const QString groups[] = {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B1")};
    int n = 0;
    // User labels take the identities in list order, which leaves two labels for B1 and one for
    // B2. The bound on n keeps the index inside the array of three.
    for (CMovableLabel* label : *labels)
        if (label && label->m_LabelType == CMovableLabel::kUserLabel && n < 3)
            label->m_Identity = groups[n++];
    ASSERT_EQ(n, 3);
    // Asks the window anew with a fresh list, so counts from earlier settings do not add up.
    auto labelCount = [&] {
        std::vector<IMovable*> list;
        m_Window->GetOverlays(amp, list);
        return Count(list, kMovableLabel);
    };
    g_UserGlobalSettings.OnlyActBearingLbl = 1;
    // No active bearing: all labels.
    EXPECT_EQ(labelCount(), 3);
    // The active bearing is written on the record's vector but read through the provider; that
    // route is checked first, because the count of 2 depends on it.
    amp->GetRecord()->GetVector()->SetActiveLabelId(QStringLiteral("B1"));
    ASSERT_EQ(amp->GetActiveLabelId(), QStringLiteral("B1"));
    EXPECT_EQ(labelCount(), 2);
    // With the filter off all three labels return, although B1 is still the active bearing.
    g_UserGlobalSettings.OnlyActBearingLbl = 0;
    EXPECT_EQ(labelCount(), 3);
}

// The first of the window's trend providers, read under its lock; null without one.
INTrendProvider* FirstTrendProviderOf(GraphWnd_Spec* window) {
    // The lock covers reading the list, not later use of the pointer. Callers therefore let the
    // worker finish with Idle() before they ask.
    std::lock_guard<QRecursiveMutex> guard(window->providerLock);
    return window->trendProviders.empty() ? nullptr : window->trendProviders.front();
}

TEST_F(GraphWndSpecOverlaysTest, BandLegendOfTheTrendViewSortedWithTheBandsColours) {
    MakeWindow({BandedCell({QStringLiteral("Single")}, 3)}, Shown(3));
    // One band needs no legend: nothing is built here, and none shows up among the trend overlays
    // below.
    EXPECT_EQ(m_Window->RebuildLegend(), 0);
    // The cursor mode's update rebuilds the trend providers on the worker: read them after it.
    m_Window->SetCursorMode(6);
    Idle();
    std::vector<IMovable*> list;
    ASSERT_NE(FirstTrendProviderOf(m_Window), nullptr);
    EXPECT_EQ(m_Window->GetTrendOverlays(FirstTrendProviderOf(m_Window), list), 1);
    EXPECT_EQ(Count(list, kMovableLegend), 0);

    // The names are stored out of alphabetical order, so that sorting the legend moves entries
    // away from their place in the cell.
    MakeWindow({BandedCell({QStringLiteral("Gear"), QStringLiteral("Bearing"), QStringLiteral("Ab")}, 3)},
               Shown(3));
    m_Window->SetCursorMode(6);
    Idle();
    // The list still holds pointers from the previous window and is emptied before it is used
    // again.
    list.clear();
    ASSERT_NE(FirstTrendProviderOf(m_Window), nullptr);
    EXPECT_EQ(m_Window->GetTrendOverlays(FirstTrendProviderOf(m_Window), list), 1);
    ASSERT_EQ(Count(list, kMovableLegend), 1);
    CMovableLegend* legend = m_Window->legend;
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->m_Title, QStringLiteral("Band Legend"));
    ASSERT_EQ(legend->m_Entries.size(), 3u);
    DistinctColorList* colours = m_Window->GetColorList();
    EXPECT_EQ(legend->m_Entries[0].text, QStringLiteral("Ab"));
    // A colour belongs to the band's place in the cell, not in the legend: "Ab" is stored third
    // and listed first, yet keeps colour 2.
    EXPECT_EQ(legend->m_Entries[0].colour, colours->GetColor(2));
    EXPECT_EQ(legend->m_Entries[1].text, QStringLiteral("Bearing"));
    EXPECT_EQ(legend->m_Entries[1].colour, colours->GetColor(1));
    EXPECT_EQ(legend->m_Entries[2].text, QStringLiteral("Gear"));
    EXPECT_EQ(legend->m_Entries[2].colour, colours->GetColor(0));
    // Another view: no trend overlays.
    MakeWindow({AddSpecCell("Plain", 0, 3)}, Shown(1));
    // The pointer is non-null but leads to no provider, so the call has to refuse because of the
    // view before it reads through it.
    EXPECT_EQ(m_Window->GetTrendOverlays(reinterpret_cast<INTrendProvider*>(&list), list), 0);
}

TEST_F(GraphWndSpecOverlaysTest, OverlayViewHandsOutItsLegendOncePerQuestion) {
    MakeWindow({AddSpecCell("A", 0, 3), AddSpecCell("B", 0, 3)}, Shown(9));
    // Removing a legend the window may already own, and clearing the pointer, makes the first
    // question below build a new one.
    delete m_Window->legend;
    m_Window->legend = nullptr;
    std::vector<IProviderSpecLine*> providers;
    {
        std::lock_guard<QRecursiveMutex> guard(m_Window->providerLock);
        // The list is copied under the lock, since an update on the worker may replace it.
        providers = m_Window->recordAmpProviders;
    }
    ASSERT_GE(providers.size(), 2u);
    // The first question has to create the legend, the second finds it existing; both must hand
    // out exactly one.
    for (int question = 0; question < 2; ++question) {
        SCOPED_TRACE(question);
        std::vector<IMovable*> list;
        EXPECT_EQ(m_Window->GetOverlays(providers.front(), list), 1);
        EXPECT_EQ(Count(list, kMovableLegend), 1);
    }
    ASSERT_NE(m_Window->legend, nullptr);
    EXPECT_EQ(m_Window->legend->m_Title, QStringLiteral("Amp. Legend"));
    // One entry per record provider, in the providers' order: entry 1 has colour 1, and entry 0
    // the text of the first provider.
    EXPECT_EQ(m_Window->legend->m_Entries.size(), providers.size());
    EXPECT_EQ(m_Window->legend->m_Entries[1].colour, m_Window->GetColorList()->GetColor(1));
    EXPECT_EQ(m_Window->legend->m_Entries[0].text, providers.front()->GetLegendText(false));
}

TEST_F(GraphWndSpecOverlaysTest, StackedAndWaterfallViewsAnswerOnlyForTheirListedProviders) {
    const int32_t cell = BandedCell({QStringLiteral("A"), QStringLiteral("B")}, 3);
    for (int view : {6, 4}) {
        SCOPED_TRACE(view);
        MakeWindow({cell}, Shown(view));
        IProviderSpecLine* first = nullptr;
        {
            std::lock_guard<QRecursiveMutex> guard(m_Window->providerLock);
            ASSERT_FALSE(m_Window->recordAmpProviders.empty());
            first = m_Window->recordAmpProviders.front();
        }
        std::vector<IMovable*> list;
        EXPECT_EQ(m_Window->GetOverlays(first, list), 1);
        // The cell has three records but two bands: one provider's question yields each band once,
        // not once per record.
        EXPECT_EQ(Count(list, kMovableBand), 2);
        std::vector<IMovable*> none;
        OtherLine other;
        // A line outside the window's list gets 0 and no overlays in these views too.
        EXPECT_EQ(m_Window->GetOverlays(&other, none), 0);
        EXPECT_TRUE(none.empty());
    }
}

} // namespace
