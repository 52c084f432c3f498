#pragma once

#include "platform/ColorRef.h"
#include "platform/WinTime.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CFont;
class QAbstractButton;
class QBrush;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QTimeEdit;
class QWidget;

namespace platform::ui {
class Dc;
}

// The small window sequences that dialogs and windows share: controls reached by their id,
// check boxes, date and time pickers, windows placed and sized relative to one another,
// column widths, a choice from a popup menu and three drawing routines. They keep no state.
// GUI thread only.

// Dialog items by id. Each gives false, doing nothing, when the dialog is null or has no
// control of the id.
bool SetDialogItemText(QWidget* dialog, int id, const QString& text);
bool EnableDialogItem(QWidget* dialog, int id, bool enable);
bool ShowDialogItem(QWidget* dialog, int id, bool show);
// 1 when the control itself is enabled, whatever its dialog is.
bool IsDialogItemEnabled(QWidget* dialog, int id, int& enabled);
bool GetDialogItemText(QWidget* dialog, int id, QString& text);
// The control's rectangle in the dialog's client coordinates.
bool GetDialogItemRect(QWidget* dialog, int id, platform::ui::RECT& rect);

// Only the checked state reads true; a three-state box shown indeterminate reads false.
bool IsButtonChecked(const QAbstractButton* button);
// Also unchecks the checked radio button of a group, which then has none checked.
void SetButtonChecked(QAbstractButton* button, bool checked);
// -1 clears the selection.
void SetComboSelection(QComboBox* combo, int index);
// Nothing for null.
void ShowOrHideWindow(QWidget* window, bool show);
// The window text read as a typed number (TextToDouble).
double GetWindowTextDouble(const QWidget* window);

// What the pickers show for a time they cannot show: their special-value text at their
// minimum.
inline const QString kNoDateTimeValueText = QStringLiteral("No value");
// Both pickers show the moment of the program time: the date picker its date, the time
// picker its time of day. A time outside the years 100 to 9999 shows no value in both.
void SetDateTimePickers(QDateEdit* datePicker, QTimeEdit* timePicker, double ms);
// The date of the first picker with the time of day of the second; a picker that shows
// no value gives zeros for its part.
SYSTEMTIME GetDateTimeFromPickers(const QDateEdit* datePicker, const QTimeEdit* timePicker);
// The same as program time; 0 when the pickers' date and time cannot be converted.
double GetDateTimePickersMs(const QDateEdit* datePicker, const QTimeEdit* timePicker);
// The date picker shows the user's short date, the time picker the user's time with seconds
// (regional settings). Either may be null.
void SetDateTimePickerFormats(QDateEdit* datePicker, QTimeEdit* timePicker);
// Today 00:00:00.000 as program time.
double StartOfTodayMs();
// Today 23:59:59.999 as program time.
double EndOfTodayMs();
// 00:00:00.000 of the day 24 hours before now, as program time.
double StartOfYesterdayMs();
// The bounds that date pickers of a range start at while their range is open.
inline double DefaultRangeStartMs() { return StartOfYesterdayMs(); }
inline double DefaultRangeEndMs() { return EndOfTodayMs(); }

// Geometry. A window's rectangle includes its frame; positions are in the parent's client
// coordinates (the screen's for a window). A missing window gives false and changes
// nothing.
//
// Keeps the size and puts the top at y and the left edge at x, or with alignRight the right
// edge; the window is raised.
bool MoveWindowTo(QWidget* window, int x, int y, bool alignRight);
// The control's top goes offset pixels below the anchor's top (both in the dialog's client
// coordinates); its left edge and size stay.
bool MoveControlToAnchorTop(QWidget* dialog, QWidget* control, QWidget* anchor, int offset);
// Resizes the window, in place, so that its client area ends margin pixels right of and
// below the control; the window is raised. A fixed-size window stays fixed at the new size.
bool FitWindowToControl(QWidget* window, QWidget* control, int margin);
inline bool FitWindowToChild(QWidget* window, QWidget* child, int margin) {
    return FitWindowToControl(window, child, margin);
}
// The rectangle's width and height; false also for a window without a parent or owner.
bool ResizeWindowToRect(QWidget* window, const platform::ui::RECT& rect);
// The client area ends margin pixels below the control's bottom; the width and position
// stay. False when the control's bottom is not below the client area's top.
bool FitDialogHeightToControlBottom(QWidget* dialog, QWidget* control, int margin);
// The same with the control's top, so that the control and what lies below it are cut off.
bool FitWindowHeightToControlTop(QWidget* window, QWidget* control, int margin);
// Moves the controls placed over the group box (its siblings) inside the frame the style draws,
// at the style's layout margins, keeping their places to one another, and grows the box so that
// its bottom margin holds too; a style that draws the frame below the title leaves the template's
// places too close to it. The pixels the box grew by.
int FitControlsInsideGroupFrame(QGroupBox* box, const std::vector<QWidget*>& controls);

// The widths of a list's columns from their shares of the width a vertical scroll bar
// leaves: one a fraction, truncated, and one more with the rest.
std::vector<int> ColumnWidthsFromFractions(int totalWidth, const std::vector<double>& fractions);
// 1 for an index outside the list.
int ColumnWidthAt(const std::vector<int>& widths, int index);

// A popup menu of the texts at the mouse cursor (an empty text is a separator); the index
// of the chosen entry, or -1.
int ChooseIndexFromPopupMenu(const QStringList& texts, QWidget* owner);
// The chosen text, or an empty one.
QString ChooseFromPopupMenu(const QStringList& texts, QWidget* owner);

// Runs the window's pending paint work and drops its queued input (null: every window's).
using platform::ui::PumpPaintMessages;

inline void AddFlags(uint32_t& flags, uint32_t bits) {
    flags |= bits;
}

// Fills the rectangle with the brush (none when null), then draws DrawSolidFrame around it.
void FillFramedRect(platform::ui::Dc& dc, const platform::ui::RECT& rect, const QBrush* brush,
                    COLORREF color);
// A one-pixel line through the four corners, so that the right and bottom edges lie on the
// rectangle's right and bottom coordinates. The pen selected before stays selected.
void DrawSolidFrame(platform::ui::Dc& dc, const platform::ui::RECT& rect, COLORREF color);
// One line, vertically centred and left-aligned, clipped to the rectangle, in the font at
// the largest cell height (up to the rectangle's height) at which it is narrower than the
// rectangle; height 2 when none is. A rectangle 1 pixel high or less draws with the
// selected font. The font selected before stays selected.
void DrawTextShrunkToFit(platform::ui::Dc& dc, const platform::ui::RECT& rect, const QString& text,
                         const CFont& font);
