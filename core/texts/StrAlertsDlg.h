#pragma once

#include "core/StrSection.h"

// "AlertsDlg": texts of the alarms page of tree items, in the order of the language file.
// clang-format off
#define STR_ALERTS_DLG_TEXTS(X) \
    X(Alerts, "Alarm list") \
    X(Name, "Name") \
    X(Color, "Color") \
    X(Add, "Add") \
    X(Edit, "Edit") \
    X(Delete, "Delete") \
    X(AddAlert, "Alarm settings") \
    X(Up, "Up") \
    X(Down, "Down") \
    X(Severity, "Severity:") \
    X(nameErrText, "You must specify the name of alarm!") \
    X(nameMaxLenErrText, "Maximum length is %d characters") \
    X(usedAlertErrText, "Alarm(s) can't be removed, because they are used in folowing limit groups:") \
    X(Msg_NoDelAlrmIsUsed, "Alarm \"%s\" can't be deleted, because it is used in following Limits Packs:<LF><LF>")
// clang-format on

class strAlertsDlg : public CStrSection {
public:
    strAlertsDlg();

    STR_ALERTS_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strAlertsDlg g_strAlertsDlg;
