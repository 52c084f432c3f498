#pragma once

class QLineEdit;

namespace platform::ui {

// A number-only edit box: only digits can be typed in. Pasted text and text set by code are
// not checked, so a grouped number such as "2,500,000" stays editable.
void SetNumberOnlyTyping(QLineEdit* edit);

} // namespace platform::ui
