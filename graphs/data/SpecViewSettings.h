#pragma once

#include <map>

// The graph kind code of spectrum views in the kept view settings.
constexpr int kSpecGraphKind = 7;

// The spectrum window's last marker, kept across windows when the window's setting asks for it.
struct KeptMarkerState {
    int Mode = 0;
    int Unit = 0;
    double Position = 0;
    double Width = 0;
};

// View choices kept across windows, by graph kind. The windows write them; a lookup of an
// absent key inserts nothing.
struct KeptSpecViews {
    std::map<int, KeptMarkerState> Markers;
    std::map<int, int> ViewTypes;
    std::map<int, int> LabelModes;
};

// The one process-wide instance, made on first use.
KeptSpecViews& GetKeptSpecViews();
