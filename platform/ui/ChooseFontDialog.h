#pragma once

#include "platform/ColorRef.h"
#include "platform/LogFont.h"
#include "platform/ui/Dialog.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QSpinBox;

namespace platform::ui {

// The font chooser of the screen fonts with effects: family, style, size in points, strike-out,
// underline and a text colour from the sixteen basic colours (and the given one when it is
// none of them), with a sample. Heights are -MulDiv(points, logical DPI, 72).
class ChooseFontDialog : public Dialog {
public:
    ChooseFontDialog(const LOGFONTW& font, COLORREF colour, QWidget* parent = nullptr);

    LOGFONTW GetLogFont() const { return m_font; }
    COLORREF GetColour() const { return m_colour; }

    // The colour list as names and values, in order.
    static const std::vector<std::pair<QString, COLORREF>>& BasicColours();
    // Child names for the tests and the layout.
    static constexpr const char* kFamily = "family";
    static constexpr const char* kStyle = "style";
    static constexpr const char* kSize = "size";
    static constexpr const char* kStrikeOut = "strikeout";
    static constexpr const char* kUnderline = "underline";
    static constexpr const char* kColour = "colour";
    static constexpr const char* kSample = "sample";

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateSample();
    LOGFONTW Collect() const;

    LOGFONTW m_font;
    COLORREF m_colour;
    QFontComboBox* m_family = nullptr;
    QComboBox* m_style = nullptr;
    QSpinBox* m_size = nullptr;
    QCheckBox* m_strikeOut = nullptr;
    QCheckBox* m_underline = nullptr;
    QComboBox* m_colourBox = nullptr;
    QLabel* m_sample = nullptr;
};

// The screen's logical pixels per inch vertically (96 under the offscreen platform).
int LogPixelsY();

} // namespace platform::ui
