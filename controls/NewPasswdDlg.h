#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

// Asks for a new password twice. OK takes it only when both entries agree exactly and its
// length lies within the limits; every refusal says why and keeps both entries in place.
class NewPasswdDlg : public platform::ui::Dialog {
public:
    static constexpr int32_t kMinLength = 5;

    // A maximum below the minimum is raised to it.
    NewPasswdDlg(bool allowEmpty, int32_t maxLength, QWidget* parent = nullptr);

    // The password taken at OK; empty when the user chose to have none.
    const QString& GetPassword() const { return m_Password; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QString m_Password;
    int32_t m_AllowEmpty = 0;
    int32_t m_MinLength = kMinLength;
    int32_t m_MaxLength = kMinLength;
};
