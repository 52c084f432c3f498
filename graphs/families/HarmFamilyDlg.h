#pragma once

#include "graphs/data/HarmFamilies.h"
#include "platform/ui/Dialog.h"

#include <QString>

class CColorButtonPicker;
class QLineEdit;

// Edits the name and the colour of one family: a new one before it is added at the cursor, or
// one of the family list. The caller reads the edited record after OK.
class HarmFamilyDlg : public platform::ui::Dialog {
public:
    static constexpr int IDC_NAME_LABEL = 1554;
    static constexpr int IDC_NAME = 1343;
    static constexpr int IDC_COLOR_LABEL = 1677;
    static constexpr int IDC_COLOR = 1686;

    HarmFamilyDlg(const QString& caption, const FamilyRecord& family, QWidget* parent);

    const FamilyRecord& GetFamily() const { return m_Family; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QString m_strCaption;
    FamilyRecord m_Family;
    QLineEdit* m_pName = nullptr;
    CColorButtonPicker* m_pColor = nullptr;
};
