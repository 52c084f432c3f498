#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

// Shows a text (a log) in a multi-line box under the caller's caption. The box stays
// editable; what the user changes there is not read back.
class TxtLogDlg : public platform::ui::Dialog {
public:
    TxtLogDlg(const QString& caption, const QString& text, QWidget* parent = nullptr);
    ~TxtLogDlg() override;

    QString m_Caption;
    QString m_Text;

protected:
    bool OnInitDialog() override;
    void OnOK() override { EndDialog(platform::ui::IDOK); }
};
