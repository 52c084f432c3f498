#include "controls/OneParamComboDlg.h"

#include "controls/SmallDialogParts.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"

#include <QComboBox>

#include <algorithm>
#include <utility>

using namespace platform::ui;

namespace {

constexpr int IDC_PROMPT = 1399;
constexpr int IDC_COMBO = 1400;
constexpr int IDC_COMBO2 = 1827;

constexpr uint32_t kShown = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kTab = kShown | WS_TABSTOP;
constexpr uint32_t kList = kTab | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr uint32_t kEditable = kTab | WS_VSCROLL | CBS_DROPDOWN;

constexpr DialogItem kItems502[] = {
    {IDC_PROMPT, ControlKind::Static, kShown, 7, 7, 110, 8, "Combo param:"},
    {IDC_COMBO, ControlKind::ComboBox, kList, 7, 18, 110, 80, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 13, 36, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 67, 36, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate502{"Combo dialog", 0, 124, 57, "MS Shell Dlg", 8, kItems502};

constexpr DialogItem kItems667[] = {
    {IDC_COMBO2, ControlKind::ComboBox, kList, 7, 7, 111, 80, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 14, 25, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 68, 25, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate667{"Combo dialog", 0, 125, 46, "MS Shell Dlg", 8, kItems667};

constexpr DialogItem kItems17108[] = {
    {IDC_PROMPT, ControlKind::Static, kShown, 7, 7, 110, 8, "Combo param:"},
    {IDC_COMBO, ControlKind::ComboBox, kEditable, 7, 18, 110, 80, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 13, 36, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 67, 36, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate17108{"Combo dialog", 0, 124, 57, "MS Shell Dlg", 8, kItems17108};

constexpr DialogItem kItems636[] = {
    {IDC_COMBO, ControlKind::ComboBox, kEditable, 7, 7, 111, 80, ""},
    {IDOK, ControlKind::PushButton, kTab | BS_DEFPUSHBUTTON, 14, 25, 50, 14, "OK"},
    {IDCANCEL, ControlKind::PushButton, kTab, 68, 25, 50, 14, "Cancel"},
};
constexpr DialogTemplate kTemplate636{"Combo dialog", 0, 125, 46, "MS Shell Dlg", 8, kItems636};

QComboBox* Combo(const Dialog& dialog, int id) {
    return qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
}

// Caption, prompt line (when the template has one) and the two buttons.
void SetTexts(Dialog& dialog, const QString& caption, const QString& prompt) {
    dialog.SetWindowText(caption);
    if (QWidget* line = dialog.GetDlgItem(IDC_PROMPT))
        SetWindowTextOf(line, prompt);
    SetOkCancelTexts(dialog);
}

// The list's texts in order, then the edit field's text. The box neither completes what is
// typed (a word typed in another case must stay as typed) nor adds it to its list on Enter.
void FillEditable(QComboBox* combo, const std::vector<QString>& list, const QString& text) {
    if (!combo)
        return;
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < int(list.size()); ++i)
        combo->insertItem(i, list[i]);
    combo->setEditText(text);
}

} // namespace

// Drop-down list of texts ---------------------------------------------------------------------

ComboChoiceDlg::ComboChoiceDlg(const DialogTemplate* dialogTemplate, int comboId, QString caption,
                               QString prompt, const std::vector<QString>* list, QString selected,
                               QWidget* parent)
    : Dialog(dialogTemplate, parent), m_Caption(std::move(caption)), m_Prompt(std::move(prompt)),
      m_List(list), m_Selected(std::move(selected)), m_ComboId(comboId) {}

bool ComboChoiceDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetTexts(*this, m_Caption, m_Prompt);
    QComboBox* combo = Combo(*this, m_ComboId);
    if (combo && m_List) {
        int chosen = 0;
        for (int i = 0; i < int(m_List->size()); ++i) {
            combo->addItem((*m_List)[i]);
            if ((*m_List)[i] == m_Selected)
                chosen = i;
        }
        combo->setCurrentIndex(m_List->empty() ? -1 : chosen);
        // The box widens to its longest entry, and the dialog with it.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        WidenWindowBy(this, combo->sizeHint().width() - combo->width());
    } else if (combo) {
        combo->setCurrentIndex(-1);
    }
    return true;
}

void ComboChoiceDlg::OnOK() {
    QComboBox* combo = Combo(*this, m_ComboId);
    m_Selected = combo ? combo->currentText() : QString();
    m_SelectedIndex = combo ? combo->currentIndex() : -1;
    EndDialog(IDOK);
}

OneParamComboDlg::OneParamComboDlg(QString caption, QString prompt, const std::vector<QString>* list,
                                   QWidget* parent, QString selected)
    : ComboChoiceDlg(&kTemplate502, IDC_COMBO, std::move(caption), std::move(prompt), list,
                     std::move(selected), parent) {}

OneParamComboDlg2::OneParamComboDlg2(QString caption, const std::vector<QString>* list, QWidget* parent,
                                     QString selected)
    : ComboChoiceDlg(&kTemplate667, IDC_COMBO2, std::move(caption), QString(), list, std::move(selected),
                     parent) {}

// Drop-down list of pairs ---------------------------------------------------------------------

OneParamComboStrIntDlg::OneParamComboStrIntDlg(QString caption, QString prompt,
                                               const std::vector<StrIntPair>* list, int32_t selected,
                                               QWidget* parent)
    : Dialog(&kTemplate502, parent), m_Caption(std::move(caption)), m_Prompt(std::move(prompt)), m_List(list),
      m_Preselected(selected) {}

bool OneParamComboStrIntDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetTexts(*this, m_Caption, m_Prompt);
    QComboBox* combo = Combo(*this, IDC_COMBO);
    if (!combo || !m_List)
        return true;
    int chosen = 0;
    for (int i = 0; i < int(m_List->size()); ++i) {
        combo->addItem((*m_List)[i].text, (*m_List)[i].value);
        if ((*m_List)[i].value == m_Preselected)
            chosen = i;
    }
    combo->setCurrentIndex(m_List->empty() ? -1 : chosen);
    return true;
}

void OneParamComboStrIntDlg::OnOK() {
    QComboBox* combo = Combo(*this, IDC_COMBO);
    if (combo && combo->currentIndex() >= 0) {
        m_Chosen = combo->currentData().toInt();
        m_ChosenText = combo->currentText();
    }
    EndDialog(IDOK);
}

// Editable combo boxes ------------------------------------------------------------------------

OneParamEditComboDlg::OneParamEditComboDlg(QString caption, QString prompt, std::vector<QString> list,
                                           QString text, QWidget* parent)
    : Dialog(&kTemplate17108, parent), m_Caption(std::move(caption)), m_Prompt(std::move(prompt)),
      m_List(std::move(list)), m_Text(std::move(text)) {}

bool OneParamEditComboDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetTexts(*this, m_Caption, m_Prompt);
    FillEditable(Combo(*this, IDC_COMBO), m_List, m_Text);
    return true;
}

void OneParamEditComboDlg::OnOK() {
    QComboBox* combo = Combo(*this, IDC_COMBO);
    const QString text = combo ? combo->currentText() : QString();
    if (m_CheckNumber && std::find(m_List.begin(), m_List.end(), text) == m_List.end()) {
        double x = 0;
        if (!ParseDoubleText(text, x) || !(x >= m_Lower && x < m_Upper)) {
            ShowMessageBox(this, g_strCommon.msgInvalidVal, g_strCommon.Error, MB_OK | MB_ICONERROR);
            return;
        }
    }
    m_Text = text;
    EndDialog(IDOK);
}

OneParamEditCombo2Dlg::OneParamEditCombo2Dlg(QString caption, std::vector<QString> list, QString text,
                                             QWidget* parent, bool mustNotBeEmpty, bool focusCombo)
    : Dialog(&kTemplate636, parent), m_Caption(std::move(caption)), m_List(std::move(list)),
      m_Text(std::move(text)), m_MustNotBeEmpty(mustNotBeEmpty), m_FocusCombo(focusCombo) {}

bool OneParamEditCombo2Dlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetTexts(*this, m_Caption, QString());
    QComboBox* combo = Combo(*this, IDC_COMBO);
    FillEditable(combo, m_List, m_Text);
    if (combo && m_FocusCombo) {
        combo->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void OneParamEditCombo2Dlg::OnOK() {
    QComboBox* combo = Combo(*this, IDC_COMBO);
    const QString text = combo ? combo->currentText() : QString();
    if (m_MustNotBeEmpty && text.isEmpty()) {
        ShowWarning(*this, g_strCommon.msgInvalidVal);
        return;
    }
    m_Text = text;
    EndDialog(IDOK);
}
