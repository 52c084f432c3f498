#pragma once

#include "app/ribbon/MyRibbonBar.h"

#include <QString>

#include <functional>

class QWidget;

// The ribbon's ten tabs with every element. The frame builds them once while its window is
// created; the settings are read from the program settings as the build runs.

// What the build needs from the frame and what it gives back: the tabs and the elements the
// frame keeps for later changes (not owned; the ribbon owns them; null when not built).
struct RibbonBuildContext {
    // In: the window whose title the build sets (may be null), whether the active database
    // is online (the "Add Data Cell" list), and the frame's setter of the "Alt. Name" button,
    // called right after the Route panel is built.
    QWidget* frameWindow = nullptr;
    bool activeDatabaseOnline = false;
    std::function<void(platform::ui::RibbonElement* altNameButton)> setAltNameButton;
    // The frame's auto-refresh start, called while the Tree tab is built when "AutoResfresh" is on.
    std::function<void()> startAutoRefresh;

    // Out: the categories.
    platform::ui::RibbonCategory* tree = nullptr;
    platform::ui::RibbonCategory* graph = nullptr;
    platform::ui::RibbonCategory* report = nullptr;
    platform::ui::RibbonCategory* route = nullptr;
    platform::ui::RibbonCategory* online = nullptr;
    platform::ui::RibbonCategory* advisor = nullptr;
    platform::ui::RibbonCategory* tools = nullptr;
    platform::ui::RibbonCategory* dataViewer = nullptr;
    platform::ui::RibbonCategory* video = nullptr;
    platform::ui::RibbonCategory* help = nullptr;
    // The Tree tab's first panel.
    platform::ui::RibbonPanel* treePanel = nullptr;

    // Out: the kept elements.
    platform::ui::RibbonElement* newDb = nullptr;       // 32824
    platform::ui::RibbonElement* openDb = nullptr;      // 33747
    platform::ui::RibbonElement* filter = nullptr;      // 33320
    platform::ui::RibbonElement* addDataCell = nullptr; // 32809
    platform::ui::RibbonElement* templates = nullptr;   // 33504
    platform::ui::RibbonElement* density = nullptr;     // 34490 "Density"
    platform::ui::RibbonElement* minMax = nullptr;      // 34490 "MinMax"
    platform::ui::RibbonElement* cursorType = nullptr;  // 33229
    platform::ui::RibbonElement* graphType = nullptr;   // 33334
    platform::ui::RibbonElement* xUnit = nullptr;       // 33188
    platform::ui::RibbonElement* changeGroup = nullptr; // 33179
    platform::ui::RibbonElement* speedCombo = nullptr;  // 34150
    platform::ui::RibbonElement* loop = nullptr;        // 34013
    platform::ui::RibbonElement* altName = nullptr;     // 34556
    platform::ui::RibbonElement* autoRefresh = nullptr; // 33922
    platform::ui::RibbonElement* current = nullptr;     // 34134
};

// Sets the title, tooltips and key tips, appends the ten tabs in order, then hides the Online
// tab (Tree becomes active if Online was) and lays the ribbon out. The favourites tab is the
// frame's, after this.
void BuildRibbonTabs(CMyMFCRibbonBar& ribbon, RibbonBuildContext& ctx);

// The speed combo box's factors, in item order, and the item texts ("0.1X", ... "10X").
inline constexpr double kPlaybackSpeedFactors[] = {0.1, 0.25, 0.5, 1, 2, 5, 10};
QString PlaybackSpeedText(double factor);
