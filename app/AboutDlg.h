#pragma once

#include "platform/ui/Dialog.h"

class QLabel;

// The About box of the application's About command (dialog 100): the program icon, the
// version line and OK. No template gives its geometry, so it is laid out by Qt.
class CAboutDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 100;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // "Orvex, Version " and the program version.
    static QString VersionLine();

private:
    QLabel* m_version = nullptr;
};
