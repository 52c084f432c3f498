// The density window's cursor: its modes and bar, the values the bar shows, the title of the
// trend that follows the cursor, and the exchange of cursors with the other windows of the page.
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/k220/PhysicalUnit.h"
#include "core/texts/StrBands.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/density/BufferDensity.h"
#include "graphs/density/GraphNDensityStatic.h"
#include "graphs/density/GraphWnd_Density.h"
#include "graphs/density/ProviderDensity.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"

namespace {

// The width of the cursor bar's read-outs, in "0" characters.
constexpr int kItemWidth = 9;

QString FV(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

} // namespace

// Gives count as a share of total in percent, so 25 of 200 becomes 12.5 before formatting. The
// negated test also sends a NaN total to the dashes, which a plain total <= 0 would let through.
QString GraphWnd_Density::PercentOfTotalText(double count, double total, int digits) {
    if (!(total > 0))
        return QStringLiteral("---");
    return FormatValueText(100.0 * count / total, digits);
}

// Returns 0 and leaves the list untouched while there is no buffer. View 3 is offered no Delta
// mode.
int GraphWnd_Density::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    if (!buffer)
        return 0;
    modes.push_back({0, g_strCursors.None});
    modes.push_back({1, g_strCursors.Simple});
    if (GetView() != 3)
        modes.push_back({10, g_strCursors.Delta});
    return 1;
}

// Choosing the mode that is already on switches the cursor off. Spacing and position are seeded
// before ApplyCursorMode, because that call builds the bar and the trend from them.
void GraphWnd_Density::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    if (mode == cursor.GetMode())
        mode = 0;
    // A band without width starts at a tenth of the axis span, for example 5 on a span of 50.
    if (mode == 10 && cursor.GetSpacing() <= 0)
        cursor.SetSidebandSpacing(0.1 * xScale.GetSpan(), true);
    CProviderDensityAmplitude* provider = GetActiveProvider();
    if (!provider)
        return;
    // A negative position counts as not placed yet. The start is a tenth into the axis, moved to a
    // class centre: on 0 to 100 with Base 2 and PerBase 1, x = 10 falls in the class 8 to 16 and
    // becomes 12.
    if (cursor.GetPosition() < 0) {
        double x = xScale.from + 0.1 * xScale.GetSpan();
        provider->SnapToClassCentre(x);
        cursor.SetPosition(x, false);
    }
    ApplyCursorMode(mode);
    if (g_UserGlobalSettings.LockCursor)
        AlignCursor();
}

bool GraphWnd_Density::ApplyCursorMode(int mode) {
    if (!buffer || !buffer->HasRecords())
        return false;
    WaitForPendingUpdate();
    // Read before SetMode overwrites it. Turning the cursor on or off places the painters again; a
    // change between modes 1 and 10 leaves them where they are.
    const int old = cursor.GetMode();
    const bool barChanges = old == 0 || mode == 0;
    cursor.SetMode(mode);
    if (!PrepareCursorBar(mode))
        return false;
    // FillCursorBar leaves early in mode 0 and does not reach its own title update, so the default
    // title is put back here.
    if (mode == 0 && trendPainter)
        trendPainter->SetTitle(CGraphNDensityStatic::DefaultTitle());
    int level = 5;
    if (barChanges) {
        PlacePainters();
        level = 4;
    }
    // The trend's values follow the cursor's mode and band, so they are rebuilt and the trend
    // scales fit again. The level set here replaces the 4 or 5 chosen above.
    if (GetView() == 2) {
        buffer->RebuildTrendData();
        trendXScale.autoFit = 1;
        for (CScale& s : trendYScales)
            s.autoFit = 1;
        unitScales.SetAutoFitAll(1);
        level = 2;
    }
    FillCursorBar();
    RequestUpdate(level);
    return true;
}

// Builds the title from class edges, not from the raw cursor position, so it names the classes
// that the cursor touches. Without a provider the title is empty.
QString GraphWnd_Density::MakeTrendTitle(int mode) {
    if (mode == 0)
        return CGraphNDensityStatic::DefaultTitle();
    CProviderDensityAmplitude* provider = activeProvider;
    if (!provider)
        return QString();
    double lower = 0;
    double upper = 0;
    if (!provider->GetClassBounds(cursor.GetPosition(), lower, upper))
        return QString();
    if (mode == 1)
        return g_strBands.Band + QStringLiteral(":") + FV(lower) + QStringLiteral(" - ") + FV(upper);
    // The band runs from the lower edge of its first class to the upper edge of its last. With
    // Base 2 and PerBase 1, position 6 and spacing 6 give the classes 4 to 8 and 8 to 16, so the
    // title reads 4 - 16.
    double endLower = 0;
    double endUpper = 0;
    if (!provider->GetClassBounds(cursor.GetPosition() + cursor.GetSpacing(), endLower, endUpper))
        return QString();
    return g_strBands.Band + QStringLiteral(" ") + g_strCommon.Median + QStringLiteral(":") + FV(lower) +
           QStringLiteral(" - ") + FV(endUpper);
}

// Returns 1 when it has added items and 0 otherwise. The rebuild flag is cleared once a bar exists
// to act on it; until then it stays pending.
int GraphWnd_Density::FillCursorBar() {
    auto* bar = dynamic_cast<CCursorbar*>(cursorBar.get());
    if (!bar || !bar->Exists())
        return 0;
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        bar->RemoveAllItems();
    }
    // Items already present are left alone, so repeated calls add no duplicates. To get new ones,
    // set cursorBarRebuild or empty the bar first, as SetCursorValue does.
    if (bar->HasItems())
        return 0;
    const int mode = cursor.GetMode();
    const int view = GetView();
    if (mode != 1 && mode != 10)
        return 0;
    auto rangeText = [this](CProvideDensityLine* provider) {
        double lower = 0;
        double upper = 0;
        return provider->GetClassBounds(cursor.GetPosition(), lower, upper)
                   ? FV(lower) + QStringLiteral(" - ") + FV(upper)
                   : QString();
    };
    const QString rangeLabel = g_strCommon.Ampl + QStringLiteral(":");
    if (view == 3) {
        CProviderDensityAmplitude* provider = GetActiveProvider();
        if (!provider)
            return 0;
        const QString range = rangeText(provider);
        const QString unit = provider->GetXUnitText();
        bar->AddDensityRangeItem(&cursor, provider, kItemWidth, &range, &rangeLabel, &unit, 0);
        return 1;
    }
    if (view != 1 && view != 2)
        return 0;
    CProviderDensityAmplitude* provider = activeProvider;
    if (!provider)
        return 0;
    if (trendPainter)
        trendPainter->SetTitle(MakeTrendTitle(mode));
    const QString range = rangeText(provider);
    const QString xUnit = provider->GetXUnitText();
    const QString countLabel = g_strCommon.Count + QStringLiteral(":");
    const QString noUnit;
    const QString percent = QStringLiteral("%");
    bar->AddDensityRangeItem(&cursor, provider, kItemWidth, &range, &rangeLabel, &xUnit, 0);
    const double count = CountClassesInCursorRange(provider, &cursor);
    const QString countText = FV(count);
    if (mode == 1) {
        const QString value = FV(provider->GetValueAtCursor(&cursor));
        const QString valueLabel = g_strCommon.Value + QStringLiteral(":");
        bar->AddValYItem(&cursor, provider, kItemWidth, &value, &valueLabel, &percent, 0, 0, nullptr);
        bar->AddDensityCountItem(&cursor, provider, kItemWidth, &countText, &countLabel, &noUnit, 0, 0,
                                 nullptr);
        return 1;
    }
    const QString width = FV(cursor.GetSpacing());
    const QString delta = g_strCommon.DeltaShort;
    bar->AddDeltaItem(&cursor, provider, kItemWidth, &width, &delta, &xUnit, 0);
    bar->AddDensityCountItem(&cursor, provider, kItemWidth, &countText, &countLabel, &noUnit, 0, 0, nullptr);
    // The share of the band in percent, as the item itself shows it.
    const QString share =
        PercentOfTotalText(count, GetTotalClassCount(provider), g_UserGlobalSettings.ValPrec);
    bar->AddDensityPctSumItem(&cursor, provider, kItemWidth, &share, &countLabel, &percent, 0, 0, nullptr);
    // The same call gave a percentage in mode 1; in mode 10 it gives the median of the band, which
    // is why this item carries a physical unit instead of the percent sign.
    const QString median = FV(provider->GetValueAtCursor(&cursor));
    const QString medianLabel = g_strCommon.Median + QStringLiteral(":");
    k220::PhysicalUnit unit = GetViewParams() ? GetViewParams()->ViewUnit : k220::PhysicalUnit{};
    // The unit chosen for the view comes first; an undefined one gives way to the unit of the
    // records.
    if (k220::IsUnitUndefined(unit))
        unit = buffer->GetRecordValueUnit();
    const QString unitText = UnitToText(unit);
    bar->AddValYItem(&cursor, provider, kItemWidth, &median, &medianLabel, &unitText, 0, 0, nullptr);
    return 1;
}

// Outside view 2 a released cursor is just aligned. In view 2 the density cursor changes what the
// trend shows, while the trend cursor picks the record that the density shows.
void GraphWnd_Density::OnPainterCursorReleased(ICCursor* moved) {
    WaitForPendingUpdate();
    if (!buffer || GetView() != 2) {
        AlignCursor();
        return;
    }
    if (moved == &cursor) {
        buffer->RebuildTrendData();
        for (CScale& s : trendYScales)
            s.autoFit = 1;
        unitScales.SetAutoFitAll(1);
        // Runs after the autoFit flags are set and the data rebuilt, so that the scales are fitted
        // to the new values.
        UpdateTrendScales();
        const int mode = cursor.GetMode();
        if (trendPainter && activeProvider && (mode == 0 || mode == 1 || mode == 10))
            trendPainter->SetTitle(MakeTrendTitle(mode));
        RequestUpdate(4);
    } else if (moved == &trendCursor) {
        SetCursorValue(trendCursor.GetPosition());
        BroadcastCursorChange();
    }
}

// The argument is ignored: the handler reads the position and spacing from the cursor itself.
int GraphWnd_Density::OnCursorBarEdited(double) {
    OnPainterCursorReleased(&cursor);
    return 1;
}

// Takes a time, not a density value: it selects the record nearest to it. The pending update is
// waited for before the selection changes.
void GraphWnd_Density::SetCursorValue(double time) {
    if (!buffer)
        return;
    WaitForPendingUpdate();
    buffer->SelectRecordNearest(time);
    PostRefresh();
    // The read-outs belong to the record shown before, and FillCursorBar skips a bar that still
    // has items.
    if (cursorBar)
        cursorBar->RemoveAllItems();
    if (GetView() == 3) {
        RequestUpdate(5);
        return;
    }
    FitYScaleUnlessKept();
    RequestUpdate(2);
}

// Returns 0 for a source that is another kind of window, since its x need not be a class value; a
// null source is accepted.
int GraphWnd_Density::SetDynamicCursorPosition(double x, IGraphWnd* source) {
    if (source && !dynamic_cast<GraphWnd_Density*>(source))
        return 0;
    if (cursor.GetMode() != 0) {
        cursor.SetPosition(x, true);
        RequestUpdate(5);
        return 1;
    }
    // The position is set before the mode is switched on, because ApplyCursorMode computes the
    // title, the bar and the trend from it.
    cursor.SetPosition(x, false);
    return ApplyCursorMode(1) ? 1 : 0;
}
