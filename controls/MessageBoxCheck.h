#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

// Small modal messages with a "don't tell me again" check box. They only show the texts
// they are given and hand the check box state back; the callers keep the choice.

// A message with OK. IDOK when OK is pressed (m_bChecked then holds the box's state),
// IDCANCEL when closed otherwise (m_bChecked keeps the value handed in).
class MessageWithCheck : public platform::ui::Dialog {
public:
    MessageWithCheck(QWidget* parent, const QString& caption, const QString& text, const QString& checkText,
                     bool checked);
    ~MessageWithCheck() override;

    QCheckBox* m_Check = nullptr;
    QLabel* m_Text = nullptr;
    QString m_strCaption;
    QString m_strText;
    QString m_strCheckText;
    bool m_bChecked = false;

protected:
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    // OK (and Enter) stores the box's state.
    void OnOK() override;
};

// A question with Yes and No. IDYES or IDNO for the button pressed (m_nAnswer the same,
// m_bChecked the box's state); IDCANCEL when closed otherwise, m_nAnswer staying -1 and
// m_bChecked as handed in.
class MessageWithCheckYesNo : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    MessageWithCheckYesNo(QWidget* parent, const QString& caption, const QString& text,
                          const QString& checkText, bool checked);
    ~MessageWithCheckYesNo() override;

    QPushButton* m_Yes = nullptr;
    QPushButton* m_No = nullptr;
    QCheckBox* m_Check = nullptr;
    QLabel* m_Text = nullptr;
    QString m_strCaption;
    QString m_strText;
    QString m_strCheckText;
    bool m_bChecked = false;
    int m_nAnswer = -1;

protected:
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnInitDialog() override;

private:
    void OnYes();
    void OnNo();
    void Answer(int answer);
};
