// The spectrum window drawn into a foreign device context (the page's printing), and the
// painter that shows the active record.
#include "graphs/windows/GraphWnd_Spec.h"

#include "controls/GraphStyleSet.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/common/OffscreenBitmap.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpecLayer.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "graphs/painters/GraphSpectrgrph.h"
#include "platform/ui/Dc.h"

#include <mutex>

using namespace platform::ui;

// Picks the painter by view mode and gives null when no record is active. The amplitude and phase
// cases test a single provider. Waterfall, spectrograph and overlay have one painter for all
// records, so any active record will do. Only the stacked view has to find out which painter
// belongs to the active record.
IGraph* GraphWnd_Spec::GetActivePainter() {
    if (!dataBuffer)
        return nullptr;
    // Takes no lock itself. The cases that call it hold providerLock first, and a new caller must
    // do the same.
    const auto anyActive = [this]() {
        for (IProviderSpecLine* line : recordAmpProviders)
            if (line && line->IsActiveRecord())
                return true;
        return false;
    };
    switch (GetViewMode()) {
    case kViewAmplitude:
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd:
        return ampProvider && ampProvider->IsActiveRecord() ? ampPainter : nullptr;
    case kViewAmplitudePhase:
        return phaseProvider && phaseProvider->IsActiveRecord() ? phasePainter : nullptr;
    case kViewWaterfall: {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        return anyActive() ? waterfallPainter : nullptr;
    }
    case kViewAmplitudeStacked: {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        // Records and painters are paired by index. With differing counts index i could pick the
        // wrong painter or run past the end, so the answer is null.
        if (recordAmpProviders.empty() || recordAmpProviders.size() != stackPainters.size())
            return nullptr;
        for (size_t i = 0; i < recordAmpProviders.size(); ++i)
            if (recordAmpProviders[i] && recordAmpProviders[i]->IsActiveRecord())
                return stackPainters[i];
        return nullptr;
    }
    case kViewSpectrograph: {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        return anyActive() ? spectrogramPainter : nullptr;
    }
    case kViewOverlay: {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        return anyActive() ? overlayPainter : nullptr;
    }
    default:
        return nullptr;
    }
}

bool GraphWnd_Spec::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!dataBuffer || !dc)
        return false;
    QString title, subtitle;
    GetTitleTexts(&title, &subtitle);
    // The caption is set before the bitmap is created, so the caller has it even when creation
    // fails.
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    const int w = width();
    const int h = height();
    COffscreenBitmap bitmap;
    if (!bitmap.Create(dc, w, h))
        return false;
    Dc* memory = bitmap.GetDC();
    // Fills the whole bitmap first, so whatever no painter covers comes out in the background
    // colour.
    memory->FillRect(RECT{0, 0, w, h}, QBrush(ColorFromRef(g_GraphStyleSet.clrBackground)));
    RECT strip{0, 0, w, 0};
    const RECT client = GetClientRect();
    // The bar's share of the client height is carried over to the full window height. With h 500,
    // a client height of 480 and a bar of 24, the strip is 500 * (24 / 480) = 25 high.
    if (cursorBar && cursorBar->Exists() && client.Height() > 0)
        strip.bottom = int(double(h) * (double(cursorBar->GetHeight()) / double(client.Height())));
    const RECT area{0, strip.bottom, w, h};
    // screenOutput is 0 only while the painters render and gets its old value back after the copy,
    // so every exit added in between must restore it.
    const int decorations = screenOutput;
    screenOutput = 0;

    // The painters of the view with their areas; nothing is drawn unless all exist.
    std::vector<std::pair<IGraph*, RECT>> parts;
    // Fills parts only if both painters exist and the split yields two areas. Otherwise parts
    // stays empty and neither half is drawn.
    const auto split = [&](IGraph* first, IGraph* second, int stacked) {
        std::vector<RECT> areas;
        if (!first || !second)
            return;
        SplitRectIntoAreas(2, area, areas, stacked);
        if (areas.size() == 2)
            parts = {{first, areas[0]}, {second, areas[1]}};
    };
    switch (GetViewMode()) {
    case kViewAmplitude:
        if (ampPainter)
            parts = {{ampPainter, area}};
        break;
    case kViewAmplitudePhase:
        split(ampPainter, phasePainter, 1);
        break;
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd:
        split(ampPainter, trendPainter, 0);
        break;
    case kViewWaterfall:
        if (waterfallPainter)
            parts = {{waterfallPainter, area}};
        break;
    case kViewAmplitudeStacked: {
        // Held while painters and areas are paired, so the list keeps its size during the loop.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        std::vector<RECT> areas;
        if (!stackPainters.empty())
            SplitRectIntoAreas(int(stackPainters.size()), area, areas, 1);
        if (!stackPainters.empty() && areas.size() == stackPainters.size())
            for (size_t i = 0; i < areas.size(); ++i)
                parts.push_back({stackPainters[i], areas[i]});
        break;
    }
    case kViewSpectrograph:
        if (spectrogramPainter)
            parts = {{spectrogramPainter, area}};
        break;
    case kViewOverlay:
        if (overlayPainter)
            parts = {{overlayPainter, area}};
        break;
    default:
        break;
    }
    if (!parts.empty()) {
        // A strip higher than 0 also proves that cursorBar is set, since the strip stays 0 without
        // an existing bar.
        if (strip.bottom > 0)
            cursorBar->PaintBackground(memory, strip, flags);
        for (auto& [painter, r] : parts)
            painter->RenderToDC(memory, &r);
    }
    // Also runs when parts is empty: the target then receives the plain background, stretched from
    // window size.
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), bitmap.GetBitmap(), 0, 0, w, h);
    screenOutput = decorations;
    TryRequestUpdate(4);
    return false;
}
