// The overlays the spectrum window hands to its painters in each view (bands, labels, family
// marks, the legend) and the legends it builds.
#include "graphs/windows/GraphWnd_Spec.h"

#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/MovableThold.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <mutex>

namespace {

// The provider's labels in list order; with "OnlyActBearingLbl" and an active label group only
// that group's.
void AppendFilteredLabels(IProviderSpecLine* provider, std::vector<IMovable*>& list) {
    // A null provider counts as one without labels, so callers may pass the result of a failed
    // dynamic_cast straight in.
    std::vector<CMovableLabel*>* labels = provider ? provider->GetLabelList() : nullptr;
    if (!labels)
        return;
    // Read once before the loop so that one answer holds for the whole list. With the setting off
    // the id stays empty, and an empty id lets each non-null label through.
    const QString group = g_UserGlobalSettings.OnlyActBearingLbl ? provider->GetActiveLabelId() : QString();
    for (CMovableLabel* label : *labels)
        if (label && (group.isEmpty() || label->m_Identity == group))
            list.push_back(label);
}

// Every entry of the provider's band list, null entries too; owner: the window each band
// reports its edits to (null leaves it).
void AppendBands(IProviderSpecLine* provider, std::vector<IMovable*>& list, IGraphWnd* owner) {
    // The cast gives null both for a null provider and for one of another class, so such a
    // provider simply adds no bands.
    auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(provider);
    std::vector<CMovableBand*>* bands = amplitude ? amplitude->GetBandOverlays() : nullptr;
    if (!bands)
        return;
    for (CMovableBand* band : *bands) {
        if (band && owner)
            band->SetGraphWindow(owner);
        // The entry goes in even when it is null, so whoever walks the finished list has to test
        // each pointer before using it.
        list.push_back(band);
    }
}

// Membership is decided by address alone: the provider asked about is compared and not called, and
// null entries in the list are passed over.
bool Lists(const std::vector<IProviderSpecLine*>& providers, IDataProvider* provider) {
    return std::any_of(providers.begin(), providers.end(), [provider](IProviderSpecLine* p) {
        return p && static_cast<IDataProvider*>(p) == provider;
    });
}

} // namespace

// Appends to the list without clearing it. The result says whether the question fits the current
// view, not whether anything was added: an amplitude provider without overlays still gives 1,
// while 0 leaves the list as it came.
int GraphWnd_Spec::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    if (!provider || !dataBuffer)
        return 0;
    // A click asks on the GUI thread while the worker's reload sets the providers anew.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    switch (GetViewMode()) {
    case kViewAmplitude:
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd:
        if (!ampProvider || static_cast<IDataProvider*>(ampProvider) != provider)
            return 0;
        CollectAmplitudeOverlays(list);
        return 1;
    case kViewAmplitudePhase:
        if (ampProvider && static_cast<IDataProvider*>(ampProvider) == provider) {
            CollectAmplitudeOverlays(list);
            return 1;
        }
        if (phaseProvider && static_cast<IDataProvider*>(phaseProvider) == provider) {
            // The phase labels go in unfiltered, null entries included; the active label group is
            // applied only to labels that pass through AppendFilteredLabels.
            if (std::vector<CMovableLabel*>* labels = phaseProvider->GetLabelList())
                list.insert(list.end(), labels->begin(), labels->end());
            return 1;
        }
        return 0;
    case kViewWaterfall: {
        if (!Lists(recordAmpProviders, provider))
            return 0;
        // With a null owner the bands keep whatever window they already report to; only
        // CollectAmplitudeOverlays passes this window.
        AppendBands(dynamic_cast<IProviderSpecLine*>(provider), list, nullptr);
        return 1;
    }
    case kViewAmplitudeStacked: {
        if (!Lists(recordAmpProviders, provider))
            return 0;
        CollectStackOverlays(dynamic_cast<IProviderSpecLine*>(provider), list);
        return 1;
    }
    // RebuildLegend locks providerLock a second time on this thread, which works because the mutex
    // is recursive. A provider that is not in the record list gets no labels here but is still
    // given the legend.
    case kViewOverlay: {
        for (IProviderSpecLine* p : recordAmpProviders)
            if (p && static_cast<IDataProvider*>(p) == provider && dynamic_cast<CProviderAmplitude*>(p))
                CollectRecordLabels(p, list);
        // The legend goes with the question once, also when it had to be built first.
        if (!legend)
            RebuildLegend();
        if (legend)
            list.push_back(legend);
        return 1;
    }
    default:
        return 0;
    }
}

// Any non-null series in a trend view gives 1, but the legend joins only in kViewAmplitudeTrend
// with the band cursor. With fewer than two bands RebuildLegend leaves the legend null and nothing
// is added.
int GraphWnd_Spec::GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    const int view = GetViewMode();
    if (!series || !dataBuffer || (view != kViewAmplitudeTrend && view != kViewAmplitudeTrendAmplSpd))
        return 0;
    if (view == kViewAmplitudeTrend && cursor.GetMode() == kCursorBand) {
        if (!legend)
            RebuildLegend();
        if (legend)
            list.push_back(legend);
    }
    return 1;
}

// Bands come first, then labels, then the family marks, which are added only while the family list
// exists.
void GraphWnd_Spec::CollectAmplitudeOverlays(std::vector<IMovable*>& list) {
    if (!ampProvider)
        return;
    AppendBands(ampProvider, list, this);
    AppendFilteredLabels(ampProvider, list);
    if (!familyList)
        return;
    // The provider keeps ownership through its unique_ptrs; the list gets bare pointers that are
    // valid only until the provider drops or rebuilds its marks.
    if (std::vector<std::unique_ptr<IMovable>>* marks = ampProvider->GetFamilyOverlays())
        for (const std::unique_ptr<IMovable>& mark : *marks)
            list.push_back(mark.get());
    if (auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(ampProvider))
        if (CMovableThold* threshold = amplitude->GetFamilyThresholdOverlay())
            list.push_back(threshold);
}

void GraphWnd_Spec::CollectRecordLabels(IProviderSpecLine* provider, std::vector<IMovable*>& list) {
    AppendFilteredLabels(provider, list);
}

void GraphWnd_Spec::CollectStackOverlays(IProviderSpecLine* provider, std::vector<IMovable*>& list) {
    AppendBands(provider, list, nullptr);
    AppendFilteredLabels(provider, list);
}

// The old legend is deleted before the view is looked at, so pointers handed out earlier become
// invalid even when 0 is returned and no new legend is built. Without a data buffer the old one
// stays.
int GraphWnd_Spec::RebuildLegend() {
    if (!dataBuffer)
        return 0;
    delete legend;
    legend = nullptr;
    LegendData data;
    switch (GetViewMode()) {
    case kViewAmplitudeTrend: {
        auto* amplitude = dynamic_cast<CProviderSpecAmplitude*>(ampProvider);
        std::vector<CMovableBand*>* bands = amplitude ? amplitude->GetBandOverlays() : nullptr;
        if (!bands || bands->size() < 2)
            return 0;
        data.title = QStringLiteral("Band Legend");
        // The colour follows the position in the band list, gaps included: for band, null, band
        // the two entries take colours 0 and 2. It is fixed here, before sorting moves the
        // entries.
        for (size_t i = 0; i < bands->size(); ++i)
            if (CMovableBand* band = (*bands)[i])
                data.entries.push_back({band->m_Title, GetColorList()->GetColor(int(i)), 0});
        // By text in UTF-16 code units; each band keeps its colour.
        std::stable_sort(data.entries.begin(), data.entries.end(),
                         [](const LegendEntry& a, const LegendEntry& b) { return a.text < b.text; });
        legend = new CMovableLegend(GetViewParams());
        legend->SetItems(data, nullptr);
        return 1;
    }
    case kViewOverlay: {
        data.title = QStringLiteral("Amp. Legend");
        // Held while the record list is walked, since the worker clears and refills that list
        // under the same lock.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        for (size_t i = 0; i < recordAmpProviders.size(); ++i)
            if (IProviderSpecLine* provider = recordAmpProviders[i])
                data.entries.push_back({provider->GetLegendText(false), GetColorList()->GetColor(int(i)), 0});
        legend = new CMovableLegend(GetViewParams());
        legend->SetItems(data, this);
        return 1;
    }
    default:
        return 0;
    }
}
