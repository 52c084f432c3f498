#include "graphs/tabs/TimeEditDlg.h"

using namespace platform::ui;

TimeEditDlg::TimeEditDlg(QWidget* parent) : Dialog(nullptr, parent) {}
bool TimeEditDlg::OnInitDialog() {
    return Dialog::OnInitDialog();
}
void TimeEditDlg::OnOK() {
    Dialog::OnOK();
}
