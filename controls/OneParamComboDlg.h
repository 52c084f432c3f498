#pragma once

#include "platform/ui/Dialog.h"

#include <cfloat>
#include <cstdint>
#include <vector>

class QComboBox;

// Small dialogs that let the user pick one entry of a list, or type a value into a combo box
// that suggests some. The caller reads the result after DoModal gave IDOK. The drop-down list
// dialogs keep only the address of the caller's list, which must outlive them; the editable
// ones copy it.

// A text and its integer, as a list of pairs offers them.
struct StrIntPair {
    QString text;
    int32_t value = 0;
};

// A drop-down list of texts, with a prompt line or without one (by the template). The entry
// selected at opening is the last one equal to the preselected text, else the first.
class ComboChoiceDlg : public platform::ui::Dialog {
public:
    QString m_Caption;
    QString m_Prompt;
    const std::vector<QString>* m_List = nullptr;
    QString m_Selected; // in: the preselection; out: the chosen text
    int m_SelectedIndex = -1; // out: the chosen entry's index in the list

protected:
    ComboChoiceDlg(const platform::ui::DialogTemplate* dialogTemplate, int comboId, QString caption,
                   QString prompt, const std::vector<QString>* list, QString selected, QWidget* parent);

    bool OnInitDialog() override;
    void OnOK() override;

private:
    int m_ComboId = 0;
};

// A prompt line over a drop-down list of texts.
class OneParamComboDlg : public ComboChoiceDlg {
public:
    OneParamComboDlg(QString caption, QString prompt, const std::vector<QString>* list,
                     QWidget* parent = nullptr, QString selected = QString());
};

// A drop-down list of texts without a prompt line.
class OneParamComboDlg2 : public ComboChoiceDlg {
public:
    OneParamComboDlg2(QString caption, const std::vector<QString>* list, QWidget* parent = nullptr,
                      QString selected = QString());
};

// A prompt line over a drop-down list of (text, integer) pairs; gives the chosen pair, or -1
// and an empty text when there was nothing to choose.
class OneParamComboStrIntDlg : public platform::ui::Dialog {
public:
    OneParamComboStrIntDlg(QString caption, QString prompt, const std::vector<StrIntPair>* list,
                           int32_t selected, QWidget* parent = nullptr);

    QString m_Caption;
    QString m_Prompt;
    const std::vector<StrIntPair>* m_List = nullptr;
    int32_t m_Preselected = 0;
    QString m_ChosenText;
    int32_t m_Chosen = -1;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// A prompt line over an editable combo box: the text must be one of the entries (exactly) or
// a number x with 0 <= x < DBL_MAX.
class OneParamEditComboDlg : public platform::ui::Dialog {
public:
    OneParamEditComboDlg(QString caption, QString prompt, std::vector<QString> list, QString text,
                         QWidget* parent = nullptr);

    QString m_Caption;
    QString m_Prompt;
    std::vector<QString> m_List;
    QString m_Text;
    bool m_CheckNumber = true;
    double m_Lower = 0.0;     // inclusive
    double m_Upper = DBL_MAX; // exclusive

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// An editable combo box without a prompt line; with the flag the text must not be empty.
class OneParamEditCombo2Dlg : public platform::ui::Dialog {
public:
    OneParamEditCombo2Dlg(QString caption, std::vector<QString> list, QString text, QWidget* parent = nullptr,
                          bool mustNotBeEmpty = false, bool focusCombo = false);

    QString m_Caption;
    std::vector<QString> m_List;
    QString m_Text;
    bool m_MustNotBeEmpty = false;
    bool m_FocusCombo = false;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
