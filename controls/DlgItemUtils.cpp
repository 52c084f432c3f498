/*
 * Gives dialogs shared ways to reach controls by id, carry times in and out of pickers, fit
 * windows to their contents, offer popup menus and draw frames and fitted text. The functions that
 * take an id go through one lookup and report false when the dialog or control is missing. A time
 * that the pickers cannot show is put into them as a special text at the minimum value, and the
 * reading side recognises that pair, so both sides must keep to it.
 */
#include "controls/DlgItemUtils.h"

#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/RegionalSettings.h"
#include "core/gui/FontUtils.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGroupBox>
#include <QMenu>
#include <QStyle>
#include <QTimeEdit>

#include <algorithm>
#include <climits>

using platform::ui::RECT;

namespace {

// Runs the work on the dialog's control of the id; false when there is none.
template <class Work> bool WithDialogItem(QWidget* dialog, int id, Work&& work) {
    // A control's object name is the decimal text of its id, 1404 giving "1404", and the search
    // includes nested children.
    QWidget* item = dialog ? dialog->findChild<QWidget*>(QString::number(id)) : nullptr;
    if (!item)
        return false;
    work(item);
    return true;
}

// The widget's rectangle in the client coordinates of another widget.
QRect RectIn(const QWidget* client, const QWidget* widget) {
    // mapTo needs an ancestor, so an unrelated widget goes through screen coordinates.
    QPoint origin;
    if (client == widget)
        origin = QPoint(0, 0);
    else if (client->isAncestorOf(widget))
        origin = widget->mapTo(client, QPoint(0, 0));
    else
        origin = client->mapFromGlobal(widget->mapToGlobal(QPoint(0, 0)));
    return QRect(origin, widget->size());
}

// Gives the client area the height; width and position stay.
void SetClientHeight(QWidget* window, int height) {
    // A dialog built from a template has a fixed size, which resize would keep.
    if (window->minimumHeight() == window->maximumHeight())
        window->setFixedHeight(height);
    else
        window->resize(window->width(), height);
}

void SetClientSize(QWidget* window, int width, int height) {
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(width);
    else
        window->resize(width, window->height());
    SetClientHeight(window, height);
}

bool ShowsNoValue(const QDateEdit* picker) {
    return picker->specialValueText() == kNoDateTimeValueText && picker->date() == picker->minimumDate();
}
// Both conditions are needed: 00:00:00 is a time edit's usual minimum and also a real time, and
// the special text tells the two apart.
bool ShowsNoValue(const QTimeEdit* picker) {
    return picker->specialValueText() == kNoDateTimeValueText && picker->time() == picker->minimumTime();
}

// A time the pickers can show, as an OLE date can hold it.
bool IsShownTime(const SYSTEMTIME& st) {
    return st.wMonth != 0 && st.wYear >= 100 && st.wYear <= 9999;
}

template <class Picker> void SetPickerNoValue(Picker* picker, bool noValue) {
    if (noValue)
        picker->setSpecialValueText(kNoDateTimeValueText);
    else if (picker->specialValueText() == kNoDateTimeValueText)
        picker->setSpecialValueText(QString());
}

// A date or time format in the Windows letters in Qt's: the same letters but the AM/PM
// marker, "tt" (or "t") there and "AP" (or "A") here; quoted text is kept.
QString QtDateTimeFormat(const QString& windowsFormat) {
    // Turns "h:mm tt" into "h:mm AP". A t between quotes is copied, and a doubled quote flips the
    // flag twice, so it leaves the state as it was.
    QString format;
    bool quoted = false;
    for (qsizetype i = 0; i < windowsFormat.size(); ++i) {
        const QChar c = windowsFormat[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            format += c;
        } else if (!quoted && c == QLatin1Char('t')) {
            const bool pair = i + 1 < windowsFormat.size() && windowsFormat[i + 1] == QLatin1Char('t');
            format += pair ? QStringLiteral("AP") : QStringLiteral("A");
            if (pair)
                ++i;
        } else {
            format += c;
        }
    }
    return format;
}

} // namespace

bool SetDialogItemText(QWidget* dialog, int id, const QString& text) {
    return WithDialogItem(dialog, id, [&](QWidget* item) { platform::ui::SetWindowTextOf(item, text); });
}

bool EnableDialogItem(QWidget* dialog, int id, bool enable) {
    return WithDialogItem(dialog, id, [&](QWidget* item) { item->setEnabled(enable); });
}

bool ShowDialogItem(QWidget* dialog, int id, bool show) {
    return WithDialogItem(dialog, id, [&](QWidget* item) { item->setVisible(show); });
}

// isEnabledTo leaves out the dialog's own state, so a control still counts as enabled while the
// whole dialog is disabled; a disabled parent in between does count. Without the control, enabled
// keeps its value.
bool IsDialogItemEnabled(QWidget* dialog, int id, int& enabled) {
    return WithDialogItem(dialog, id, [&](QWidget* item) { enabled = item->isEnabledTo(dialog) ? 1 : 0; });
}

bool GetDialogItemText(QWidget* dialog, int id, QString& text) {
    return WithDialogItem(dialog, id, [&](QWidget* item) { text = platform::ui::GetWindowTextOf(item); });
}

bool GetDialogItemRect(QWidget* dialog, int id, RECT& rect) {
    return WithDialogItem(dialog, id, [&](QWidget* item) { rect = RECT::FromQRect(RectIn(dialog, item)); });
}

bool IsButtonChecked(const QAbstractButton* button) {
    if (!button)
        return false;
    // A partly checked box answers true to isChecked, so its check state is asked instead and only
    // a full check counts.
    if (const auto* box = qobject_cast<const QCheckBox*>(button))
        return box->checkState() == Qt::Checked;
    return button->isChecked();
}

void SetButtonChecked(QAbstractButton* button, bool checked) {
    if (!button)
        return;
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // An exclusive group keeps its checked button; the check state alone is asked for.
    QButtonGroup* group = button->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    // Qt refuses to uncheck the checked button of an exclusive group, so both kinds of exclusivity
    // are lifted and afterwards restored as found. Checking leaves them on, so the other buttons
    // are released.
    if (!checked) {
        if (groupExclusive)
            group->setExclusive(false);
        button->setAutoExclusive(false);
    }
    button->setChecked(checked);
    if (!checked) {
        button->setAutoExclusive(autoExclusive);
        if (groupExclusive)
            group->setExclusive(true);
    }
}

void SetComboSelection(QComboBox* combo, int index) {
    if (combo)
        combo->setCurrentIndex(index);
}

void ShowOrHideWindow(QWidget* window, bool show) {
    if (window)
        window->setVisible(show);
}

double GetWindowTextDouble(const QWidget* window) {
    return TextToDouble(platform::ui::GetWindowTextOf(window));
}

// Either picker may be null. A time outside the range that IsShownTime accepts sets both to their
// minimum with the special text, which GetDateTimeFromPickers reads back as no value.
void SetDateTimePickers(QDateEdit* datePicker, QTimeEdit* timePicker, double ms) {
    const SYSTEMTIME st = MsToSystemTime(ms);
    const bool shown = IsShownTime(st);
    if (datePicker) {
        SetPickerNoValue(datePicker, !shown);
        datePicker->setDate(shown ? QDate(st.wYear, st.wMonth, st.wDay) : datePicker->minimumDate());
    }
    if (timePicker) {
        SetPickerNoValue(timePicker, !shown);
        timePicker->setTime(shown ? QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds)
                                  : timePicker->minimumTime());
    }
}

SYSTEMTIME GetDateTimeFromPickers(const QDateEdit* datePicker, const QTimeEdit* timePicker) {
    SYSTEMTIME date;
    if (datePicker && !ShowsNoValue(datePicker)) {
        const QDate d = datePicker->date();
        date.wYear = uint16_t(d.year());
        date.wMonth = uint16_t(d.month());
        date.wDay = uint16_t(d.day());
        date.wDayOfWeek = uint16_t(d.dayOfWeek() % 7); // Sunday is 0
    }
    SYSTEMTIME time;
    if (timePicker && !ShowsNoValue(timePicker)) {
        const QTime t = timePicker->time();
        time.wHour = uint16_t(t.hour());
        time.wMinute = uint16_t(t.minute());
        time.wSecond = uint16_t(t.second());
        time.wMilliseconds = uint16_t(t.msec());
    }
    return CombineDateAndTime(date, time);
}

double GetDateTimePickersMs(const QDateEdit* datePicker, const QTimeEdit* timePicker) {
    return SystemTimeToMs(GetDateTimeFromPickers(datePicker, timePicker));
}

void SetDateTimePickerFormats(QDateEdit* datePicker, QTimeEdit* timePicker) {
    const auto settings = CurrentRegionalSettings();
    if (datePicker)
        datePicker->setDisplayFormat(QtDateTimeFormat(settings->shortDateFormat));
    if (timePicker) {
        QString format = QtDateTimeFormat(settings->timeFormat);
        // The time must be editable to the second: a regional "h:mm tt" lacks the s and is
        // replaced by "HH:mm:ss".
        if (!format.contains(QLatin1Char('s')))
            format = QStringLiteral("HH:mm:ss");
        timePicker->setDisplayFormat(format);
    }
}

double StartOfTodayMs() {
    double ms = GetLocalTimeMs();
    StartOfDayMs(ms);
    return ms;
}

double EndOfTodayMs() {
    double ms = GetLocalTimeMs();
    EndOfDayMs(ms);
    return ms;
}

double StartOfYesterdayMs() {
    // One day is 24 * 60 * 60 * 1000 = 86400000 ms. From 15:00 this goes to 15:00 the day before,
    // and StartOfDayMs then cuts it to 00:00.
    double ms = GetLocalTimeMs() - 86400000.0;
    StartOfDayMs(ms);
    return ms;
}

bool MoveWindowTo(QWidget* window, int x, int y, bool alignRight) {
    if (!window)
        return false;
    // With alignRight, x is the right edge: x 500 and a frame 200 wide put the window at 300.
    window->move(alignRight ? x - window->frameGeometry().width() : x, y);
    window->raise();
    return true;
}

bool MoveControlToAnchorTop(QWidget* dialog, QWidget* control, QWidget* anchor, int offset) {
    if (!dialog || !control || !anchor)
        return false;
    // Both tops are taken in dialog coordinates because the two may have different parents, and
    // only the difference is applied. An anchor at 100, an offset of 5 and a control at 80 move it
    // down by 25.
    const int shift = RectIn(dialog, anchor).top() + offset - RectIn(dialog, control).top();
    control->move(control->x(), control->y() + shift);
    return true;
}

bool FitWindowToControl(QWidget* window, QWidget* control, int margin) {
    if (!window || !control)
        return false;
    const RECT r = RECT::FromQRect(RectIn(window, control));
    SetClientSize(window, r.right + margin, r.bottom + margin);
    window->raise();
    return true;
}

bool ResizeWindowToRect(QWidget* window, const RECT& rect) {
    if (!window || !window->parentWidget())
        return false;
    // The rectangle is the window's, frame included; Qt sizes the client area.
    const QSize frame = window->frameGeometry().size() - window->size();
    // A rectangle 400 wide with a frame 16 wide leaves 384 for the client area. The rectangle's
    // position is not used.
    window->resize(rect.Width() - frame.width(), rect.Height() - frame.height());
    return true;
}

bool FitDialogHeightToControlBottom(QWidget* dialog, QWidget* control, int margin) {
    if (!dialog || !control)
        return false;
    const int bottom = RECT::FromQRect(RectIn(dialog, control)).bottom;
    if (bottom <= 0)
        return false;
    SetClientHeight(dialog, bottom + margin);
    return true;
}

bool FitWindowHeightToControlTop(QWidget* window, QWidget* control, int margin) {
    if (!window || !control)
        return false;
    // The height ends at the control's top plus the margin: with a top of 120 and a margin of 0,
    // the control and whatever lies below it fall outside.
    const int top = RectIn(window, control).top();
    if (top <= 0)
        return false;
    SetClientHeight(window, top + margin);
    return true;
}

// The controls must be siblings of the box, as their positions are compared with its rectangle in
// the parent's coordinates. They move together, right or down but never left or up, which keeps
// their arrangement. The result is the height gained, by which a caller can move what lies below.
int FitControlsInsideGroupFrame(QGroupBox* box, const std::vector<QWidget*>& controls) {
    if (!box || controls.empty())
        return 0;
    const QRect inside = box->contentsRect().translated(box->pos());
    QStyle* style = box->style();
    const int left = inside.left() + style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, box);
    const int top = inside.top() + style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, box);
    int firstLeft = INT_MAX;
    int firstTop = INT_MAX;
    for (const QWidget* control : controls) {
        firstLeft = std::min(firstLeft, control->x());
        firstTop = std::min(firstTop, control->y());
    }
    // If the layout starts at 29 and the topmost control lies at 24, all go down by 5.
    const QPoint shift(std::max(0, left - firstLeft), std::max(0, top - firstTop));
    int bottom = 0;
    for (QWidget* control : controls) {
        control->move(control->pos() + shift);
        bottom = std::max(bottom, control->geometry().bottom());
    }
    const int needed = bottom + style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, box);
    const int growth = std::max(0, needed - inside.bottom());
    if (growth > 0)
        box->resize(box->width(), box->height() + growth);
    return growth;
}

std::vector<int> ColumnWidthsFromFractions(int totalWidth, const std::vector<double>& fractions) {
    const int usable = totalWidth - (platform::ui::GetSystemMetrics(platform::ui::SM_CXVSCROLL) + 1);
    std::vector<int> widths;
    widths.reserve(fractions.size() + 1);
    int sum = 0;
    for (double fraction : fractions) {
        const int width = int(usable * fraction);
        widths.push_back(width);
        sum += width;
    }
    // The last column takes what rounding left: a usable width of 400 with fractions 0.333 and
    // 0.25 gives 133, 100 and 167. There is thus one width more than fractions, and fractions
    // adding up to over 1 would make it negative.
    widths.push_back(usable - sum);
    return widths;
}

int ColumnWidthAt(const std::vector<int>& widths, int index) {
    if (index < 0 || size_t(index) >= widths.size())
        return 1;
    return widths[size_t(index)];
}

int ChooseIndexFromPopupMenu(const QStringList& texts, QWidget* owner) {
    // The offset keeps the first text's id apart from the 0 that means no choice: index 2 travels
    // as 1002 and comes back as 2. Separators take up an index too, so the result is a position in
    // texts.
    constexpr int kFirstId = 1000;
    QMenu menu(owner);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].isEmpty())
            menu.addSeparator();
        else
            menu.addAction(texts[i])->setData(kFirstId + int(i));
    }
    if (owner)
        owner->activateWindow();
    const QAction* chosen = menu.exec(QCursor::pos());
    const int id = chosen ? chosen->data().toInt() : 0;
    return id > 0 ? id - kFirstId : -1;
}

QString ChooseFromPopupMenu(const QStringList& texts, QWidget* owner) {
    const int index = ChooseIndexFromPopupMenu(texts, owner);
    return index >= 0 && index < texts.size() ? texts[index] : QString();
}

void FillFramedRect(platform::ui::Dc& dc, const RECT& rect, const QBrush* brush, COLORREF color) {
    // The frame is drawn after the filling so that it stays on top; a null brush leaves the inside
    // as it was.
    if (brush)
        dc.FillRect(rect, *brush);
    DrawSolidFrame(dc, rect, color);
}

void DrawSolidFrame(platform::ui::Dc& dc, const RECT& rect, COLORREF color) {
    const QPen previous = dc.SelectPen(QPen(platform::ui::ColorFromRef(color), 1, Qt::SolidLine));
    dc.MoveTo(rect.left, rect.top);
    dc.LineTo(rect.right, rect.top);
    dc.LineTo(rect.right, rect.bottom);
    dc.LineTo(rect.left, rect.bottom);
    dc.LineTo(rect.left, rect.top);
    dc.SelectPen(previous);
}

void DrawTextShrunkToFit(platform::ui::Dc& dc, const RECT& rect, const QString& text, const CFont& font) {
    const QFont previous = dc.Painter().font();
    // The search starts at the rectangle's full height and goes down one step at a time until the
    // text is narrower than the rectangle. With a height of 1 or less no font is chosen and the
    // text is drawn in the current one.
    if (rect.Height() > 1) {
        // An empty font object describes the application's font.
        LOGFONTW logFont;
        font.GetLogFont(logFont);
        logFont.lfWidth = 0;
        for (logFont.lfHeight = rect.Height(); logFont.lfHeight > 1; --logFont.lfHeight) {
            dc.SelectFont(logFont);
            // Height 2 stays when nothing fits.
            if (dc.GetTextExtent(text).width() < rect.Width() || logFont.lfHeight == 2)
                break;
        }
    }
    {
        // Text that is too wide even at height 2 is cut off at the rectangle.
        platform::ui::ClipRegionGuard clip(dc, rect);
        RECT box = rect;
        dc.DrawText(text, box, platform::ui::DT_SINGLELINE | platform::ui::DT_VCENTER);
    }
    dc.SelectFont(previous);
}
