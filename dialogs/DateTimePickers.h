#pragma once

class QDateEdit;
class QTimeEdit;

// Program time of the first picker's date and the second picker's hour, minute and second,
// the milliseconds 0; 0 when the two give no valid time.
double DateTimePickersToMs(const QDateEdit* datePicker, const QTimeEdit* timePicker);
