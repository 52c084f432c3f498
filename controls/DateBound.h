#pragma once

class QCheckBox;
class QDateEdit;
class QTimeEdit;
class QWidget;

// One optional end of a time interval in a dialog: a check box that says it is given and a
// date picker with a time picker under it. The interval dialogs share the ids of the two
// ends.
constexpr int IDC_FROM_CHECK = 1601;
constexpr int IDC_FROM_DATE = 1496;
constexpr int IDC_FROM_TIME = 1501;
constexpr int IDC_TO_CHECK = 1271;
constexpr int IDC_TO_DATE = 1497;
constexpr int IDC_TO_TIME = 1499;

struct DateBound {
    QCheckBox* check = nullptr;
    QDateEdit* date = nullptr;
    QTimeEdit* time = nullptr;

    // The controls of the ids in the dialog, the pickers in the user's formats.
    static DateBound Find(QWidget* dialog, int checkId, int dateId, int timeId);
    static DateBound From(QWidget* dialog) {
        return Find(dialog, IDC_FROM_CHECK, IDC_FROM_DATE, IDC_FROM_TIME);
    }
    static DateBound To(QWidget* dialog) { return Find(dialog, IDC_TO_CHECK, IDC_TO_DATE, IDC_TO_TIME); }

    bool IsChecked() const;
    void SetChecked(bool checked) const;
    // Both pickers show the program time.
    void Show(double ms) const;
    void EnablePickers(bool enable) const;
    // A given time checks the box and shows in the pickers; the open value (-DBL_MAX for a
    // start, DBL_MAX for an end) or one beyond it leaves the box unchecked and the pickers
    // disabled, showing shownWhenOpen.
    void Load(double ms, double open, double shownWhenOpen) const;
    // The box's click: the pickers follow it.
    void FollowCheck() const { EnablePickers(IsChecked()); }
    // The pickers' program time while the box is checked, else the open value.
    double Read(double open) const;
};
