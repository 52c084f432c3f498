// Every tab, panel and element of the main frame's ribbon, built with the default settings,
// against one table written down from the layout: id, kind, text, images and parent.
#include "app/ribbon/AddCellEntries.h"
#include "app/ribbon/RibbonTabs.h"
#include "core/ProgramFolders.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <string>
#include <vector>

using platform::ui::RibbonCategory;
using platform::ui::RibbonElement;
using platform::ui::RibbonElementKind;
using platform::ui::RibbonPanel;

namespace {

// T tab (id: key tip number, images: strips), P panel, E element, S sub-item, U its sub-item.
// Kinds: b button, c combined button, k check box, x combo box.
struct Row {
    // The letter also gives the row's place in the tree, as a row names no parent: an S belongs to
    // the nearest E above it and a U to the nearest S above it.
    char what;
    // The command id of an element. A tab has none and is told by its key tip number, 1 to 10; a
    // panel has 0.
    uint32_t id;
    // 0 for tabs and panels, whose kind is not compared.
    char kind;
    const char* text;
    // Image numbers for the small and the large size, -1 for none. They count within the tab's own
    // strips, so "New" has 0 under Tree, Report and Route alike. For a tab the two values are the
    // strips themselves.
    int small;
    int large;
};

// The table is in three pieces joined in this order. This one ends in the middle of the sub-items
// of "Add Data Cell", with "Templates", and the lists of data cells carry on from there, so
// nothing may be put between the two pieces.
const std::vector<Row>& ExpectedTreeHead() {
    // A function's static is built on the first call and then kept, so the reference returned
    // stays good and its address can be taken.
    static const std::vector<Row> rows = {
        {'T', 1, 0, "Tree", 387, 386},
        {'P', 0, 0, "Tree", 0, 0},
        {'E', 32824, 'c', "New", 0, 0},
        {'E', 33747, 'b', "Open", 1, 1},
        {'E', 33322, 'b', "Close", 16, 16},
        {'E', 33339, 'b', "Expand All", 10, 10},
        {'E', 33340, 'b', "Collapse All", 11, 11},
        {'E', 33320, 'b', "Filter", 15, 15},
        {'E', 33159, 'k', "Preview", -1, -1},
        {'E', 33882, 'k', "Summary", -1, -1},
        {'E', 33163, 'k', "Notes", -1, -1},
        {'E', 33191, 'k', "Data List", -1, -1},
        {'E', 33325, 'k', "Icons", -1, -1},
        {'E', 33399, 'k', "Extended", -1, -1},
        {'P', 0, 0, "Selection", 0, 0},
        {'E', 34196, 'b', "Save", 26, 26},
        {'E', 34201, 'b', "Use", 28, 28},
        {'E', 34204, 'b', "Manage", 27, 27},
        {'P', 0, 0, "Items", 0, 0},
        {'E', 32808, 'b', "Add", 2, 2},
        {'E', 32809, 'c', "Add Data Cell", 3, 3},
        {'S', 33504, 'b', "Templates", -1, -1},
    };
    return rows;
}

// The main list of an offline database without "SpecialFnAllowed", then the two groups.
const std::vector<Row>& ExpectedAddCellLists() {
    // The two groups at the end, "Density" and "MinMax", share the id 34490 and have four
    // sub-items each. A search by id therefore finds only "Density", and "MinMax" has to be told
    // by its text.
    static const std::vector<Row> rows = {
        {'S', 34053, 'b', "Delvan", -1, -1},
        {'S', 32886, 'b', "Overall", -1, -1},
        {'S', 32888, 'b', "Spectrum", -1, -1},
        {'S', 32890, 'b', "Time", -1, -1},
        {'S', 32903, 'b', "Demod-Spectrum", -1, -1},
        {'S', 32904, 'b', "Demod-Time", -1, -1},
        {'S', 32902, 'b', "Demod-Overall", -1, -1},
        {'S', 34559, 'b', "VFD Bearing", -1, -1},
        {'S', 32898, 'b', "Amplitude+Phase", -1, -1},
        {'S', 32892, 'b', "Orbit", -1, -1},
        {'S', 34168, 'b', "Filtered Orbit", -1, -1},
        {'S', 32895, 'b', "Speed", -1, -1},
        {'S', 32896, 'b', "Vornic", -1, -1},
        {'S', 34485, 'b', "Vornic Demod Time", -1, -1},
        {'S', 34486, 'b', "Vornic Demod Spectrum", -1, -1},
        {'S', 32897, 'b', "Orders", -1, -1},
        {'S', 34176, 'b', "Order Spectrum", -1, -1},
        {'S', 34613, 'b', "Full Spectrum", -1, -1},
        {'S', 34550, 'b', "Cepstrum", -1, -1},
        {'S', 33843, 'b', "Phase Shift", -1, -1},
        {'S', 32894, 'b', "DC", -1, -1},
        {'S', 32899, 'b', "FRF", -1, -1},
        {'S', 32901, 'b', "Octave Spectrum", -1, -1},
        {'S', 34380, 'b', "Sound Level", -1, -1},
        {'S', 32900, 'b', "Center Line", -1, -1},
        {'S', 32905, 'b', "Smax", -1, -1},
        {'S', 34425, 'b', "Complex Smax", -1, -1},
        {'S', 34167, 'b', "Ultrasound", -1, -1},
        {'S', 33775, 'b', "Record", -1, -1},
        {'S', 33976, 'b', "Balancing", -1, -1},
        {'S', 34058, 'b', "IRTemperature", -1, -1},
        {'S', 34360, 'b', "IRImage", -1, -1},
        {'S', 33918, 'b', "Image", -1, -1},
        {'S', 34264, 'b', "File", -1, -1},
        {'S', 34490, 'b', "Density", -1, -1},
        {'U', 34429, 'b', "Density Overall", -1, -1},
        {'U', 34439, 'b', "Density Demod-Overall", -1, -1},
        {'U', 34441, 'b', "Density Speed", -1, -1},
        {'U', 34440, 'b', "Density Smax", -1, -1},
        {'S', 34490, 'b', "MinMax", -1, -1},
        {'U', 34433, 'b', "MinMax Spectrum", -1, -1},
        {'U', 34438, 'b', "MinMax Demod Spectrum", -1, -1},
        {'U', 34435, 'b', "MinMax Order Spectrum", -1, -1},
        {'U', 34437, 'b', "MinMax Orders", -1, -1},
    };
    return rows;
}

// Begins with elements and no panel row, because "Delete" and those after it still belong to the
// panel "Items" opened in the first piece.
const std::vector<Row>& ExpectedRest() {
    // An id may come more than once. A combined button can repeat its own id in a sub-item, as
    // "Confirm" does with 33897, and a command can sit in two tabs, as "Set Speed" does with
    // 34222. Each place has its own row, since images and text can differ: "Set Speed" has image
    // 29 under Tree and 24 under Graph.
    static const std::vector<Row> rows = {
        {'E', 32810, 'b', "Delete", 4, 4},
        {'E', 32812, 'b', "Properties", 5, 5},
        {'E', 33387, 'b', "Reset User Graph Settings", 24, 24},
        {'E', 34161, 'b', "Export to CSV", 25, 25},
        {'E', 34222, 'b', "Set Speed", 29, 29},
        {'E', 34232, 'b', "Copy Data Cell Properties", 30, 30},
        {'E', 34259, 'c', "Set Limits by Statistics", 31, 31},
        {'S', 34260, 'b', "All Cells Together", 31, -1},
        {'S', 34261, 'b', "Cells Individually", 31, -1},
        {'E', 33897, 'c', "Confirm", 22, 22},
        {'S', 33897, 'b', "Confirm", 22, -1},
        {'S', 33899, 'b', "Remove Confirmation", 22, -1},
        {'S', 33901, 'b', "Undo Confirmation", 22, -1},
        {'E', 34600, 'k', "Show Confirmation", -1, -1},
        {'E', 33879, 'b', "Next Machine", 20, -1},
        {'S', 33965, 'b', "Date interval", 23, -1},
        {'E', 33880, 'b', "Next Point", 21, -1},
        {'E', 33963, 'k', "Date interval", -1, -1},
        {'P', 0, 0, "Edit", 0, 0},
        {'E', 57634, 'b', "Copy", 7, 7},
        {'E', 57635, 'b', "Cut", 8, 8},
        {'E', 57637, 'b', "Paste", 9, 9},
        {'P', 0, 0, "Tree Window", 0, 0},
        {'E', 33834, 'c', "Tile", 19, 19},
        {'S', 33834, 'b', "Tile Vertical", 19, -1},
        {'S', 33833, 'b', "Tile Horizontal", 18, -1},
        {'S', 33835, 'b', "Cascade", 17, -1},

        {'T', 2, 0, "Graph", 381, 380},
        {'P', 0, 0, "Cursor", 0, 0},
        {'E', 33229, 'c', "Type", 2, 2},
        {'S', 33555, 'b', "None", 0, -1},
        {'S', 33556, 'b', "Single", 1, -1},
        {'S', 33579, 'b', "Harmonic", 8, -1},
        {'S', 33572, 'b', "Sideband", 9, -1},
        {'S', 33574, 'b', "Delta RMS", 4, -1},
        {'S', 33576, 'b', "Delta Max", 5, -1},
        {'S', 33578, 'b', "Band", 19, -1},
        {'S', 33697, 'b', "Periodic", 9, -1},
        {'S', 33700, 'b', "Delta 0 - P", 6, -1},
        {'S', 33701, 'b', "Delta P - P", 7, -1},
        {'E', 33236, 'b', "Locate Peak", 25, 25},
        {'E', 34317, 'b', "Find Harm", 51, 51},
        {'E', 34407, 'b', "Find Sideb", 53, 53},
        {'E', 33014, 'k', "Lock", -1, -1},
        {'E', 33016, 'k', "Align", -1, -1},
        {'E', 34546, 'c', "Spec. Cursors", -1, -1},
        {'S', 34512, 'b', "AddSpecCursor_Add", -1, -1},
        {'S', 34520, 'b', "Switch", -1, -1},
        {'S', 34522, 'b', "Remove", -1, -1},
        {'P', 0, 0, "Setting", 0, 0},
        {'E', 33334, 'c', "Graph Type", 29, 29},
        {'S', 33734, 'b', "Amplitude", 0, -1},
        {'S', 33736, 'b', "Amplitude + Phase", 1, -1},
        {'S', 33740, 'b', "Amplitude + Trend", 8, -1},
        {'S', 33741, 'b', "Amplitude Stacked", 9, -1},
        {'S', 34064, 'b', "Y Unit Relation", 0, -1},
        {'S', 33742, 'b', "Waterfall", 4, -1},
        {'S', 34218, 'b', "Circular", 4, -1},
        {'S', 34004, 'b', "Spectrograph", 4, -1},
        {'S', 33796, 'b', "Orbit", 5, -1},
        {'S', 33803, 'b', "Time A", 19, -1},
        {'S', 33804, 'b', "Time B", 9, -1},
        {'S', 33805, 'b', "A B", 6, -1},
        {'S', 33807, 'b', "Orbit A B", 7, -1},
        {'S', 33812, 'b', "Amplitude Phase Speed / Time", 7, -1},
        {'S', 33816, 'b', "Amplitude Phase / Time", 7, -1},
        {'S', 33819, 'b', "Amplitude Phase / Speed", 7, -1},
        {'S', 33818, 'b', "Amplitude / Speed", 7, -1},
        {'S', 33821, 'b', "Polar", 7, -1},
        {'S', 33825, 'b', "Amplitude + Spectrum", 7, -1},
        {'S', 34055, 'b', "Delvan", 7, -1},
        {'S', 34057, 'b', "Delvan + Trend", 7, -1},
        {'E', 32939, 'b', "Y-Unit", 11, 11},
        {'E', 33188, 'b', "X-Unit", 10, 10},
        {'S', 33592, 'b', "Hz", -1, -1},
        {'S', 33594, 'b', "RPM", -1, -1},
        {'S', 33591, 'b', "CPS", -1, -1},
        {'S', 33593, 'b', "CPM", -1, -1},
        {'S', 33595, 'b', "x Speed", -1, -1},
        {'S', 34046, 'b', "Date/Time", -1, -1},
        {'S', 34469, 'b', "Speed", -1, -1},
        {'E', 33222, 'b', "Quantity", 23, 23},
        {'S', 33223, 'b', "Acceleration", 23, -1},
        {'S', 33225, 'b', "Velocity", 23, -1},
        {'S', 33224, 'b', "Displacement", 23, -1},
        {'E', 34222, 'b', "Set Speed", 24, 24},
        {'E', 33551, 'c', "Grid", 31, 31},
        {'S', 33551, 'b', "Horizontal + Vertical", 31, -1},
        {'S', 33549, 'b', "Horizontal", 36, -1},
        {'S', 33550, 'b', "Vertical", 35, -1},
        {'S', 33544, 'b', "None", 34, -1},
        {'E', 33627, 'c', "Band View", 28, 28},
        {'S', 33626, 'b', "Off", 37, -1},
        {'S', 33627, 'b', "Basic", 28, -1},
        {'S', 33628, 'b', "With Limits", 38, -1},
        {'E', 34030, 'c', "Trend Limits", 46, 46},
        {'S', 34029, 'b', "Off", 45, -1},
        {'S', 34030, 'b', "Lines", 46, -1},
        {'S', 34031, 'b', "Bars", 47, -1},
        {'E', 33691, 'b', "Zoom", 12, 12},
        {'E', 33621, 'b', "Auto Scale", 27, 27},
        {'E', 33680, 'b', "Data Selection", 32, 32},
        {'E', 34036, 'b', "Families", 48, 48},
        {'E', 33777, 'b', "Create Multigraph", 52, 52},
        {'E', 33876, 'b', "Min/Max Graph", 39, -1},
        {'E', 34228, 'b', "Set as Reference", 50, -1},
        {'E', 34306, 'k', "View Reference", -1, -1},
        {'E', 34611, 'k', "Autocorrelation", -1, -1},
        {'P', 0, 0, "Graphs", 0, 0},
        {'E', 32944, 'c', "Tile", 14, 14},
        {'S', 32944, 'b', "Tile", 14, -1},
        {'S', 32945, 'b', "Tile Horizontal", 15, -1},
        {'S', 32946, 'b', "Tile Vertical", 16, -1},
        {'S', 32943, 'b', "Cascade", 13, -1},
        {'S', 34424, 'b', "Graph Count in Stacked", -1, -1},
        {'P', 0, 0, "Labels", 0, 0},
        {'E', 33242, 'b', "Add to Cursor", 26, 26},
        {'E', 33179, 'b', "Change Group", 18, 18},
        {'S', 33652, 'b', "Display Bearings", 18, -1},
        {'S', 33643, 'b', "Display General", 18, -1},
        {'S', 33645, 'b', "Display Gear", 18, -1},
        {'S', 33653, 'b', "Display Vanes", 18, -1},
        {'S', 33779, 'b', "Display Speed", 18, -1},
        {'S', 33978, 'b', "Display Top Peak", 18, -1},
        {'S', 34551, 'b', "Display Machine", 18, -1},
        {'E', 33181, 'b', "Scroll Lines", 17, 17},
        {'E', 33180, 'k', "Display User", -1, -1},
        {'E', 33143, 'b', "Delete All User", 54, -1},
        {'E', 34022, 'b', "Induction Motor", 44, -1},
        {'P', 0, 0, "Sound", 0, 0},
        {'E', 34011, 'b', "Play", 42, -1},
        {'E', 34012, 'b', "Stop", 43, -1},
        {'E', 34013, 'k', "Loop", -1, -1},
        {'E', 34150, 'x', "", -1, -1},
        {'E', 34588, 'b', "Player", 55, 55},
        {'P', 0, 0, "Tab", 0, 0},
        {'E', 33886, 'b', "Previous", 40, -1},
        {'E', 33887, 'b', "Next", 41, -1},

        {'T', 3, 0, "Report", 489, 488},
        {'P', 0, 0, "Report", 0, 0},
        {'E', 33381, 'b', "New", 0, 0},
        {'E', 33379, 'b', "Page_Open", 1, 1},
        {'E', 33383, 'b', "Expand", 6, 6},
        {'E', 33392, 'b', "Save", 3, 3},
        {'E', 33384, 'b', "Save as Report", 3, 3},
        {'E', 33525, 'b', "Save as Template", 12, 12},
        {'E', 34148, 'b', "Save All as Report", 3, 3},
        {'E', 33382, 'b', "Print", 5, 5},
        {'E', 33397, 'b', "Rename", 7, 7},
        {'E', 33385, 'b', "Page_Close", 2, 2},
        {'E', 33380, 'b', "Delete", 4, 4},
        {'P', 0, 0, "Page_Add", 0, 0},
        {'E', 33864, 'b', "Text", 8, 8},
        {'E', 33213, 'b', "Time", 9, 9},
        {'E', 33350, 'b', "Image", 10, 10},
        {'P', 0, 0, "Machine Report", 0, 0},
        {'E', 34479, 'b', "Page_Rep_MachRepOpen", 13, 13},
        {'E', 34482, 'b', "View", 14, 14},
        {'P', 0, 0, "Predefined Reports", 0, 0},
        {'E', 33374, 'b', "Basic", 11, 11},
        {'E', 34152, 'b', "Basic -> TXT", 11, 11},
        {'E', 33360, 'b', "Alarms", 11, 11},
        {'E', 33359, 'b', "Structure", 11, 11},
        {'E', 33373, 'b', "Statistics", 11, 11},
        {'E', 34143, 'b', "Failures", 11, 11},
        {'E', 34397, 'b', "Delvan", 11, 11},
        {'E', 34147, 'b', "Last Monitored Machines", 11, 11},
        {'E', 34580, 'b', "Bands Report", 11, 11},

        {'T', 4, 0, "Route", 383, 382},
        {'P', 0, 0, "Route", 0, 0},
        {'E', 32851, 'b', "New", 0, 0},
        {'E', 32852, 'b', "Delete", 1, 1},
        {'E', 32856, 'b', "Rename", 2, 2},
        {'E', 32855, 'b', "Delete Items", 3, 3},
        {'E', 34481, 'b', "Gen. QR Code", 10, 10},
        {'E', 34556, 'b', "Alt. Name", 11, 11},
        {'P', 0, 0, "Instrument", 0, 0},
        {'E', 32867, 'b', "K350 Corrin M", 5, 5},
        {'E', 32868, 'b', "K360 Sloam", 7, 7},
        {'E', 32866, 'b', "K210 Zemo3 Pro", 6, 6},
        {'E', 32865, 'b', "K220 Zemo4 Pro", 4, 4},
        {'E', 32869, 'b', "Zemo5 Pro", 9, 9},
        {'E', 32884, 'b', "Virtual Unit", 8, 8},
        {'E', 34320, 'b', "DIF", 0, 0},

        {'T', 5, 0, "Online", 567, 564},
        {'P', 0, 0, "Data Collection", 0, 0},
        {'E', 33837, 'b', "Start", 0, 0},
        {'E', 34458, 'b', "Continue", 13, 13},
        {'E', 33838, 'b', "Stop", 1, 1},
        {'P', 0, 0, "Setting", 0, 0},
        {'E', 34450, 'b', "Online Data Reduction", 12, 12},
        {'E', 34606, 'b', "Quelm Cloud", 24, 24},
        {'P', 0, 0, "Units", 0, 0},
        {'E', 33867, 'b', "T516", 2, 2},
        {'E', 34243, 'b', "T600", 6, 6},
        {'E', 34338, 'b', "OPC_UA GENERIC", 5, 5},
        {'E', 34330, 'b', "OPC_DA GENERIC", 5, 5},
        {'P', 0, 0, "Refresh", 0, 0},
        {'E', 33923, 'b', "Manual", 3, 3},
        {'E', 33922, 'k', "Auto", -1, -1},
        {'P', 0, 0, "Data", 0, 0},
        {'E', 34134, 'k', "Current", -1, -1},
        {'P', 0, 0, "Manual Cell", 0, 0},
        {'E', 34508, 'b', "One Reading", 8, 8},
        {'E', 34505, 'b', "Interval", 19, 19},
        {'E', 34506, 'b', "Stop", 9, 9},
        {'P', 0, 0, "Measure&Save", 0, 0},
        {'E', 34504, 'b', "One Reading", 14, 14},
        {'E', 34507, 'b', "Interval", 15, 15},
        {'E', 34301, 'b', "Stop", 18, 18},

        {'T', 6, 0, "Advisor", 826, 825},
        {'P', 0, 0, "Advisor", 0, 0},
        {'E', 34594, 'b', "Advisor", 0, 0},
        {'E', 34595, 'b', "Chat", 1, 1},
        {'E', 34601, 'b', "Create Machines", 2, 2},

        {'T', 7, 0, "Tools", 385, 384},
        {'P', 0, 0, "Setting", 0, 0},
        {'E', 32858, 'b', "Sensors", 9, 9},
        {'E', 32907, 'b', "Bearings", 10, 10},
        {'E', 33161, 'b', "Alarms", 12, 12},
        {'E', 34342, 'b', "Failures", 25, 25},
        {'E', 33326, 'b', "Icons", 11, 11},
        {'E', 32863, 'b', "Globals", 2, 2},
        {'E', 33316, 'b', "Shortcuts", 3, 3},
        {'P', 0, 0, "Tools", 0, 0},
        {'E', 33506, 'b', "Defragmentation", 14, 14},
        {'E', 32804, 'b', "Synchronize", 8, 8},
        {'E', 32798, 'b', "Backup", 19, 19},
        {'E', 32800, 'b', "Restore", 20, 20},
        {'E', 34190, 'b', "Time Interval Export", 21, 21},
        {'E', 34213, 'b', "Reduce Data", 22, 22},
        {'E', 34199, 'b', "Bit Compression", 23, 23},
        {'E', 34337, 'b', "DB export stat. data", 26, 26},
        {'E', 34277, 'b', "Move Data", 24, 24},
        {'P', 0, 0, "User Permissions", 0, 0},
        {'E', 33928, 'b', "Manage", 16, 16},
        {'E', 33931, 'b', "Log in", 17, 17},
        {'E', 33932, 'b', "Log out", 18, 18},

        {'T', 8, 0, "Data Viewer", 723, 722},
        {'P', 0, 0, "Tab", 0, 0},
        {'E', 34291, 'b', "Open", 9, 9},
        {'E', 34324, 'b', "Open All", 10, 10},
        {'E', 33886, 'b', "Previous", 11, 11},
        {'E', 33887, 'b', "Next", 12, 12},
        {'E', 34351, 'b', "Screenshot", 13, 13},

        {'T', 9, 0, "Tremory", 769, 768},
        {'P', 0, 0, "Tremory", 0, 0},
        {'E', 34484, 'b', "Tremory", 0, 0},

        {'T', 10, 0, "Help", 473, 472},
        {'P', 0, 0, "Help", 0, 0},
        {'E', 33314, 'b', "Help", 1, 1},
        {'E', 33315, 'b', "About", 0, 0},
        {'E', 33671, 'b', "Update", 3, 3},
        {'E', 34602, 'b', "Chat", 4, 4},
    };
    return rows;
}

// Puts the three pieces together in the order in which Walk meets the elements. The result is
// compared by position, so a new element needs its row at the same place here.
std::vector<Row> ExpectedDefaultRibbon() {
    // A copy, because the shared table is const and the other pieces are appended to it.
    std::vector<Row> all = ExpectedTreeHead();
    for (const auto* part : {&ExpectedAddCellLists(), &ExpectedRest()})
        all.insert(all.end(), part->begin(), part->end());
    return all;
}

// Turns an element's kind into the table's letter. No row uses 'm' or '?', so a menu button, or a
// kind not handled here, fails the comparison instead of passing for a plain button.
char KindLetter(const RibbonElement& element) {
    switch (element.GetKind()) {
    case RibbonElementKind::Button:
        return 'b';
    case RibbonElementKind::CombinedButton:
        return 'c';
    case RibbonElementKind::CheckBox:
        return 'k';
    case RibbonElementKind::ComboBox:
        return 'x';
    case RibbonElementKind::MenuButton:
        return 'm';
    }
    return '?';
}

// A row read from the ribbon, with what the table cannot hold. The pointers belong to the ribbon,
// so the rows can be used only while it lives.
struct BuiltRow {
    // Its text stays null; the member below holds the text.
    Row row;
    // An owned copy: toStdString returns a temporary, and a const char* into it would dangle at
    // once.
    std::string text;
    // Null for tabs and panels, which have no element behind them.
    const RibbonElement* element = nullptr;
    // An untyped pointer, because it holds one of two types. It is only compared, not followed.
    const void* parent = nullptr; // the panel of an element, the element of a sub-item
};

// Adds the element and then what is below it, parent first, which is the table's order. "Add Data
// Cell" is written as E, its sub-item "Density" as S and, below that, "Density Overall" as U.
void WalkElement(const RibbonElement& element, char what, std::vector<BuiltRow>& out) {
    out.push_back({{what, element.GetID(), KindLetter(element), nullptr, element.GetImageIndex(false),
                    element.GetImageIndex(true)},
                   element.GetText().toStdString(),
                   &element,
                   what == 'E' ? static_cast<const void*>(element.GetParentPanel())
                               : static_cast<const void*>(element.GetParentElement())});
    // An E hands down S and everything else U, so a level deeper still would also be written as U.
    for (int i = 0; i < element.GetSubItemCount(); ++i)
        WalkElement(*element.GetSubItem(i), what == 'E' ? 'S' : 'U', out);
}

// The ribbon as rows in the table's order.
std::vector<BuiltRow> Walk(const CMyMFCRibbonBar& ribbon) {
    // Three nested loops follow the ribbon's own order of tabs, panels and elements. That order is
    // part of what is tested: two swapped buttons give two wrong rows.
    std::vector<BuiltRow> out;
    for (int c = 0; c < ribbon.GetCategoryCount(); ++c) {
        const RibbonCategory* category = ribbon.GetCategory(c);
        // The key tip is a text such as "10". One that is not a number converts to 0, which no tab
        // in the table has, so it shows up as a wrong id.
        out.push_back({{'T', category->GetKeys().toUInt(), 0, nullptr, category->GetSmallStrip(),
                        category->GetLargeStrip()},
                       category->GetName().toStdString()});
        for (int p = 0; p < category->GetPanelCount(); ++p) {
            const RibbonPanel* panel = category->GetPanel(p);
            // A panel brings only its name. The zeros are written here as in the table, so for
            // panels the comparison rests on the name and the position.
            out.push_back({{'P', 0, 0, nullptr, 0, 0}, panel->GetName().toStdString()});
            for (int e = 0; e < panel->GetCount(); ++e)
                WalkElement(*panel->GetElement(e), 'E', out);
        }
    }
    return out;
}

class RibbonElementsTest : public ::testing::Test {
protected:
    // The ribbon is built from global settings, which an earlier test in the same process may have
    // changed. Removing the file first makes Load fall back to the defaults that the table was
    // written for.
    void SetUp() override {
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.Load();
        // Clears the query for the Shift and Ctrl keys, so that none installed earlier in the
        // process takes part.
        SetShiftCtrlKeyStateQuery({});
    }
    // Loads the defaults once more, because the settings object is global and outlives the test.
    void TearDown() override {
        QFile::remove(GetCfgIniPath());
        g_UserGlobalSettings.Load();
    }
};

TEST_F(RibbonElementsTest, EveryTabPanelAndElementMatchesTheLayoutTable) {
    CMyMFCRibbonBar ribbon;
    // Left as constructed, which gives the offline list of data cells written in the table. The
    // build also fills it with pointers to the elements it keeps.
    RibbonBuildContext ctx;
    BuildRibbonTabs(ribbon, ctx);

    const std::vector<Row> expected = ExpectedDefaultRibbon();
    const std::vector<BuiltRow> built = Walk(ribbon);
    // Must end the test on a difference, since the loop uses one index for both lists. One element
    // too many or too few would also shift each row after it and bury the cause under follow-up
    // failures.
    ASSERT_EQ(built.size(), expected.size());
    // Ids already met, so that the search by id is tried at the first place of each id only.
    std::vector<uint32_t> seen;
    // The panel of the element before, or null directly after a panel row.
    const void* panel = nullptr;
    // The last E met, which the S rows after it must have as their parent.
    const RibbonElement* top = nullptr;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Row& want = expected[i];
        const BuiltRow& got = built[i];
        // Names the table row in each failure inside this pass; without it a message would show
        // only the two values that differ.
        SCOPED_TRACE(::testing::Message()
                     << "row " << i << " " << want.what << " " << want.id << " \"" << want.text << "\"");
        EXPECT_EQ(got.row.what, want.what);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.row.small, want.small);
        EXPECT_EQ(got.row.large, want.large);
        // The id is the key tip for a tab and 0 for a panel. Neither has an element, so the pass
        // must end before the checks below, which follow got.element.
        if (want.what == 'T' || want.what == 'P') {
            EXPECT_EQ(got.row.id, want.id);
            // Forgets the panel, so that the next element sets a new one. A tab row needs no such
            // step, as a panel row follows each tab in the table.
            if (want.what == 'P')
                panel = nullptr;
            continue;
        }
        EXPECT_EQ(got.row.id, want.id);
        EXPECT_EQ(got.row.kind, want.kind);
        // Parents: a top element sits in the panel of the row above it, a sub-item under the
        // nearest element one level up.
        if (want.what == 'E') {
            // Set for E rows only, so it still holds "Add Data Cell" after the U rows of
            // "Density", when "MinMax" comes as the next S.
            top = got.element;
            EXPECT_NE(got.parent, nullptr);
            EXPECT_EQ(got.element->GetParentElement(), nullptr);
            // The first element after a panel row only has its panel remembered; those after it
            // must have the same one. So "Open" is held against the panel of "New".
            if (panel) {
                EXPECT_EQ(got.parent, panel);
            }
            panel = got.parent;
            // Every element's tooltip is its text; sub-items carry none of their own.
            EXPECT_EQ(got.element->GetToolTip(), got.element->GetText());
        } else {
            // A U row is checked for having a parent element, an S row also for which one it is.
            EXPECT_NE(got.element->GetParentElement(), nullptr);
            EXPECT_TRUE(got.element->GetToolTip().isEmpty());
            if (want.what == 'S') {
                EXPECT_EQ(got.parent, top);
            }
        }
        // FindByID gives the first element of an id; the program's own classes are used
        // everywhere but for the combo box.
        if (std::find(seen.begin(), seen.end(), want.id) == seen.end()) {
            seen.push_back(want.id);
            EXPECT_EQ(ribbon.FindByID(want.id), got.element);
        }
        // The table's letter picks the class that the element must have or derive from; the cast
        // gives null for another class. The unbraced chain is fine with the EXPECT macros, which
        // are written so that an else cannot bind to the if inside them.
        if (want.kind == 'x')
            EXPECT_NE(dynamic_cast<const CMFCRibbonComboBox*>(got.element), nullptr);
        else if (want.kind == 'k')
            EXPECT_NE(dynamic_cast<const CMyMFCRibbonCheckBox*>(got.element), nullptr);
        else if (want.kind == 'c')
            EXPECT_NE(dynamic_cast<const CRibbonButtonComb*>(got.element), nullptr);
        else
            EXPECT_NE(dynamic_cast<const CMyMFCRibbonButton*>(got.element), nullptr);
    }
}

// The build hands some of its tabs and elements back through the context. Each pointer must be the
// very object in the ribbon, not just one with the same text.
TEST_F(RibbonElementsTest, KeptElementsAndCategoriesAreHandedBack) {
    CMyMFCRibbonBar ribbon;
    RibbonBuildContext ctx;
    BuildRibbonTabs(ribbon, ctx);

    // In the ribbon's order, since the loop compares each pair with the tab at its index. The
    // member video is the tab with the text "Tremory".
    const std::pair<RibbonCategory*, const char*> tabs[] = {
        {ctx.tree, "Tree"},     {ctx.graph, "Graph"},
        {ctx.report, "Report"}, {ctx.route, "Route"},
        {ctx.online, "Online"}, {ctx.advisor, "Advisor"},
        {ctx.tools, "Tools"},   {ctx.dataViewer, "Data Viewer"},
        {ctx.video, "Tremory"}, {ctx.help, "Help"},
    };
    // Ten is both the length of the list above and the number of tabs in the layout table; a new
    // tab changes both.
    for (int i = 0; i < 10; ++i) {
        // Ends the test on null, because the name is read through the pointer two lines further
        // down.
        ASSERT_NE(tabs[i].first, nullptr) << tabs[i].second;
        EXPECT_EQ(ribbon.GetCategory(i), tabs[i].first);
        EXPECT_EQ(tabs[i].first->GetName(), QString::fromLatin1(tabs[i].second));
    }
    EXPECT_EQ(ctx.treePanel, ctx.tree->GetPanel(0));

    // Each of these ids stands only once in the layout table, so the search by id can give no
    // other element than the one meant.
    const std::pair<RibbonElement*, uint32_t> kept[] = {
        {ctx.newDb, 32824},       {ctx.openDb, 33747},     {ctx.filter, 33320},    {ctx.addDataCell, 32809},
        {ctx.templates, 33504},   {ctx.cursorType, 33229}, {ctx.graphType, 33334}, {ctx.xUnit, 33188},
        {ctx.changeGroup, 33179}, {ctx.speedCombo, 34150}, {ctx.loop, 34013},      {ctx.altName, 34556},
        {ctx.autoRefresh, 33922}, {ctx.current, 34134},
    };
    for (const auto& [element, id] : kept) {
        ASSERT_NE(element, nullptr) << id;
        EXPECT_EQ(element, ribbon.FindByID(id)) << id;
    }
    // These two share one id and cannot be looked up like those above, so they are told by their
    // text and by their parent, the "Add Data Cell" button.
    ASSERT_NE(ctx.density, nullptr);
    ASSERT_NE(ctx.minMax, nullptr);
    EXPECT_EQ(ctx.density->GetText(), "Density");
    EXPECT_EQ(ctx.minMax->GetText(), "MinMax");
    EXPECT_EQ(ctx.density->GetParentElement(), ctx.addDataCell);
    EXPECT_EQ(ctx.minMax->GetParentElement(), ctx.addDataCell);
}

} // namespace
