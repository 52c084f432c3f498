#pragma once

#include "platform/ui/WinTypes.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <span>

class QWidget;

// Dialog layouts as constant tables: one row a control, in creation (and tab) order, its
// rectangle in dialog units. The builder turns the units into pixels through the dialog
// font's base units, names each control by its id (objectName) and makes each WS_GROUP run
// of radio buttons one exclusive QButtonGroup.
namespace platform::ui {

enum class ControlKind {
    Static,      // QLabel (SS_LEFT, SS_CENTER, SS_RIGHT) or an etched line/frame (QFrame)
    PushButton,  // QPushButton; BS_DEFPUSHBUTTON is the default button
    CheckBox,    // QCheckBox; BS_3STATE and BS_AUTO3STATE make it three-state
    RadioButton, // QRadioButton
    GroupBox,    // QGroupBox, drawn behind the controls that follow it, its frame through its title
    Edit,        // QLineEdit, or QPlainTextEdit with ES_MULTILINE; ES_NUMBER lets only digits be typed
    ComboBox,    // QComboBox, editable unless CBS_DROPDOWNLIST; the height is the dropped list's
    ListBox,     // QListWidget
    ListView,    // QTreeWidget as a report list
    TreeView,    // QTreeWidget without header
    Progress,    // QProgressBar
    Slider,      // QSlider
    DateTime,    // QDateEdit, or QTimeEdit with DTS_TIMEFORMAT
    Custom,      // a plain QWidget for the dialog to fill
};

// Control styles.
constexpr uint32_t SS_LEFT = 0x0;
constexpr uint32_t SS_CENTER = 0x1;
constexpr uint32_t SS_RIGHT = 0x2;
constexpr uint32_t SS_LEFTNOWORDWRAP = 0xC;
constexpr uint32_t SS_ETCHEDHORZ = 0x10;
constexpr uint32_t SS_ETCHEDVERT = 0x11;
constexpr uint32_t SS_ETCHEDFRAME = 0x12;
constexpr uint32_t SS_TYPEMASK = 0x1F;
constexpr uint32_t SS_CENTERIMAGE = 0x200;
constexpr uint32_t BS_PUSHBUTTON = 0x0;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr uint32_t BS_CHECKBOX = 0x2;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr uint32_t BS_RADIOBUTTON = 0x4;
constexpr uint32_t BS_3STATE = 0x5;
constexpr uint32_t BS_AUTO3STATE = 0x6;
constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr uint32_t BS_TYPEMASK = 0xF;
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_RIGHT = 0x2;
constexpr uint32_t ES_MULTILINE = 0x4;
constexpr uint32_t ES_PASSWORD = 0x20;
constexpr uint32_t ES_AUTOHSCROLL = 0x80;
constexpr uint32_t ES_READONLY = 0x800;
constexpr uint32_t ES_NUMBER = 0x2000;
constexpr uint32_t CBS_SIMPLE = 0x1;
constexpr uint32_t CBS_DROPDOWN = 0x2;
constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
constexpr uint32_t LBS_MULTIPLESEL = 0x8;
constexpr uint32_t LBS_EXTENDEDSEL = 0x800;
constexpr uint32_t LVS_SINGLESEL = 0x4;
constexpr uint32_t LVS_NOCOLUMNHEADER = 0x4000;
constexpr uint32_t TBS_VERT = 0x2;
constexpr uint32_t DTS_TIMEFORMAT = 0x9;

// A control row: id, kind, style bits (WS_VISIBLE for a shown control), rectangle in dialog
// units (x, y, width, height) and the text (UTF-8).
struct DialogItem {
    int id;
    ControlKind kind;
    uint32_t style;
    int x, y, cx, cy;
    const char* text;
};

// The dialog: caption, style bits (WS_THICKFRAME for a resizable dialog), client size in
// dialog units, font face and point size, and its rows.
struct DialogTemplate {
    const char* caption;
    uint32_t style;
    int cx, cy;
    const char* fontFace;
    int pointSize;
    std::span<const DialogItem> items;
};

struct BaseUnits {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const BaseUnits&, const BaseUnits&) = default;
};

// The font of a template: "MS Shell Dlg" (and "MS Shell Dlg 2") is "Liberation Sans".
QFont DialogFont(const QString& face, int pointSize);
// cx = (the width of "A".."Z" "a".."z" / 26 + 1) / 2, cy = the font's height.
BaseUnits GetDialogBaseUnits(const QFont& font);
// x pixels = MulDiv(x, cx, 4), y pixels = MulDiv(y, cy, 8).
QRect DialogUnitsToPixels(const QRect& units, BaseUnits base);

// Makes the template's controls on the dialog, sets its font and client size (fixed
// unless WS_THICKFRAME) and caption, and gives the base units used.
BaseUnits BuildDialogTemplate(QWidget* dialog, const DialogTemplate& dialogTemplate);

} // namespace platform::ui
