#pragma once

#include "platform/ui/Dialog.h"

#include <QStringList>

#include <cstdint>

// Asks for one line of text under the caller's caption; a text longer than the maximum is cut
// back to it as it comes in. With the number-only flag only digits can be typed.
class CEditInput : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    CEditInput(QString title, QString text, int32_t maxLength, bool numberOnly = false,
               QWidget* parent = nullptr);

    bool m_NumberOnly = false;
    QString m_Text; // in: shown at opening; out: the text at OK
    QString m_Title;
    int32_t m_MaxLength = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnChangeEdit();
};

// Asks for one of the choices in a drop-down list.
class CComboInput : public platform::ui::Dialog {
public:
    CComboInput(QString title, QStringList choices, QWidget* parent = nullptr);

    QString m_Title;
    QStringList m_Choices;
    QString m_Result; // the chosen text at OK

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// The edited text replaces the caller's on OK (true); the text stays as it was otherwise.
bool PromptForText(QWidget* parent, const QString& title, QString& text, int32_t maxLength);
// Asks for a number, shown grouped, until one is entered; true with the number taken, false
// on Cancel with the value as it was.
bool PromptForNumber(QWidget* parent, const QString& title, uint32_t& value);
// True with the chosen text on OK.
bool PromptForChoice(QWidget* parent, const QString& title, const QStringList& choices, QString& chosen);
