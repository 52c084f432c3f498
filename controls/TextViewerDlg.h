#pragma once

#include "platform/ui/Dialog.h"

// Shows a longer text in a scrollable box, read-only for the caller: what the user types
// in the box never goes back.
class CTextViewerDlg : public platform::ui::Dialog {
public:
    // The text may be null for an empty box.
    CTextViewerDlg(const QString* text, QString caption, QWidget* parent = nullptr);

    const QString* m_pText = nullptr;
    QString m_Caption;

protected:
    bool OnInitDialog() override;
};
