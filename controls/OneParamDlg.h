#pragma once

#include "platform/ui/Dialog.h"

#include <cfloat>
#include <cstdint>

class QLineEdit;

// Small dialogs that ask for one or two typed values. The caller reads the result after
// DoModal gave IDOK; bad input is refused with a message and the dialog stays open.

// One text, OK enabled while it is not empty; the two dialogs below differ only in the
// prompt line.
class OneTextDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // The entered text read as a number; false when it holds a character no number has.
    bool GetInt(int32_t& value) const;
    bool GetDouble(double& value) const;

    QString m_Caption;
    QString m_Prompt; // shown only by a template with the prompt line
    QString m_Value;  // the initial text
    QString m_Text;   // the entered text

protected:
    OneTextDlg(const platform::ui::DialogTemplate* dialogTemplate, QString caption, QString prompt,
               QString value, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnChangeEdit();
};

// One text under a prompt line.
class OneParamDlg : public OneTextDlg {
public:
    OneParamDlg(QString caption, QString prompt, QString value, QWidget* parent = nullptr);
};

// One text without a prompt line.
class OneParam2Dlg : public OneTextDlg {
public:
    OneParam2Dlg(QString caption, QString value, QWidget* parent = nullptr);
};

// One real number with its unit beside the box; OK wants a number.
class SetValueDlg : public platform::ui::Dialog {
public:
    SetValueDlg(QString caption, QString value, QString unit, QWidget* parent = nullptr);

    QString m_Caption;
    QString m_ValueText;
    QString m_Unit;
    double m_Value = DBL_MAX;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// One integer within inclusive bounds, shown grouped.
class OneIntValDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // Reversed bounds are swapped, then the value is clamped into them.
    OneIntValDlg(QString caption, QString prompt, int32_t value, int32_t lower, int32_t upper,
                 QWidget* parent = nullptr);

    QString m_Caption;
    QString m_Prompt;
    int32_t m_Value = 0;
    int32_t m_Lower = 0;
    int32_t m_Upper = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnChangeEdit();
};

// Two integers, each under its label with its unit and its own inclusive bounds. OK is
// enabled while the first box is not empty.
class TwoIntValDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // Each value is raised to its lower bound, then lowered to its upper one; reversed bounds
    // stay as given (such a pair can never be confirmed).
    TwoIntValDlg(QString caption, QString label1, QString label2, QString unit1, QString unit2,
                 int32_t value1, int32_t value2, int32_t lower1, int32_t upper1, int32_t lower2,
                 int32_t upper2, QWidget* parent = nullptr);

    QString m_Caption;
    QString m_Label1;
    QString m_Label2;
    QString m_Unit1;
    QString m_Unit2;
    int32_t m_Value1 = 0;
    int32_t m_Lower1 = 0;
    int32_t m_Upper1 = 0;
    int32_t m_Value2 = 0;
    int32_t m_Lower2 = 0;
    int32_t m_Upper2 = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnChangeEdit();
};
