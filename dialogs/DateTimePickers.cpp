/*
 * Joins two pickers into one program time, cut to the whole second.
 */
#include "dialogs/DateTimePickers.h"

#include "controls/DlgItemUtils.h"
#include "core/ProgramTime.h"

double DateTimePickersToMs(const QDateEdit* datePicker, const QTimeEdit* timePicker) {
    SYSTEMTIME time = GetDateTimeFromPickers(datePicker, timePicker);
    time.wMilliseconds = 0;
    return SystemTimeToMs(time);
}
