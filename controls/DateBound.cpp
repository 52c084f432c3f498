/*
 * Joins a check box and two pickers into one optional bound; Find must fill the pointers before
 * the other methods use them.
 */
#include "controls/DateBound.h"

#include "controls/DlgItemUtils.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>

DateBound DateBound::Find(QWidget* dialog, int checkId, int dateId, int timeId) {
    DateBound bound;
    bound.check = dialog->findChild<QCheckBox*>(QString::number(checkId));
    bound.date = dialog->findChild<QDateEdit*>(QString::number(dateId));
    bound.time = dialog->findChild<QTimeEdit*>(QString::number(timeId));
    SetDateTimePickerFormats(bound.date, bound.time);
    return bound;
}

bool DateBound::IsChecked() const {
    return IsButtonChecked(check);
}

void DateBound::SetChecked(bool checked) const {
    SetButtonChecked(check, checked);
}

void DateBound::Show(double ms) const {
    SetDateTimePickers(date, time, ms);
}

void DateBound::Load(double ms, double open, double shownWhenOpen) const {
    // The sign of open tells start from end. With -DBL_MAX a time above it counts as given, with
    // DBL_MAX a time below it, so 0 is a given time for both.
    const bool given = open < 0 ? ms > open : ms < open;
    Show(given ? ms : shownWhenOpen);
    SetChecked(given);
    EnablePickers(given);
}

void DateBound::EnablePickers(bool enable) const {
    date->setEnabled(enable);
    time->setEnabled(enable);
}

double DateBound::Read(double open) const {
    return IsChecked() ? GetDateTimePickersMs(date, time) : open;
}
