#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>

// A window width and height in pixels with a "Don't show again" box. A proposed size below
// 150 is raised to 150; what the user types is returned as typed.
class WndSizeDlg : public platform::ui::Dialog {
public:
    WndSizeDlg(int32_t width, int32_t height, uint8_t askAgain, QWidget* parent = nullptr);
    ~WndSizeDlg() override;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint8_t GetAskAgain() const { return m_AskAgain; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int32_t m_Width;
    int32_t m_Height;
    uint8_t m_AskAgain;
};
