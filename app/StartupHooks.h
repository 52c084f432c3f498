#pragma once

#include <QString>

class QWidget;

// The dialogs of the common controls that the start-up shows.

namespace FSet {
// The first-run settings dialog, modal; it writes the chosen settings before it returns.
void InitSettingsDlg(QWidget* parent);
} // namespace FSet

// The information window, closing itself after the time (-1: on a click only).
void ShowInfoDialog(int closeAfterMs);
inline void ShowInfoWindow(int closeAfterMs) {
    ShowInfoDialog(closeAfterMs);
}

// The message dialog with a check box, modal; checked goes in as the initial state and
// comes back as the box's state when OK ended it. Gives IDOK or IDCANCEL.
int ShowMessageWithCheck(QWidget* parent, const QString& caption, const QString& text,
                         const QString& checkText, bool& checked);
