#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

class QDateEdit;
class QLineEdit;
class QTimeEdit;

// Edits the name and the date and time of one picture. After DoModal gives IDOK the caller
// reads Name() and Time().
class EditImgDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    EditImgDlg(const QString& name, double time, const QString& caption, QWidget* parent);

    const QString& Name() const { return m_name; }
    double Time() const { return m_time; }

    static constexpr int IDD = 588;
    static constexpr int IDC_NAME_LABEL = 1602;
    static constexpr int IDC_NAME = 1474;
    static constexpr int IDC_TIME_LABEL = 1605;
    static constexpr int IDC_DATE = 1404;
    static constexpr int IDC_TIME = 1405;
    static constexpr int IDC_NOTHING = 1606;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnNothing() {}

    QString m_caption;
    QString m_name;
    double m_time;
    QLineEdit* m_nameEdit = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_timeEdit = nullptr;
};
