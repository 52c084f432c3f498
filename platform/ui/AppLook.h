#pragma once

#include <QColor>
#include <QPalette>

namespace platform::ui {

// The application looks: the Fusion style with a palette of ours for each look number.
// 219 "Default" (light), 215 blue, 216 black, 217 silver, 218 aqua and 206 "Silver" (flat)
// have their own palettes; every other number from 206 to 219 shows the current 2007 palette,
// which is the last of 215 to 218 chosen (blue until then).
//
// The ribbon paints with the palette's standard roles, as RibbonRoles names them, so that it
// needs nothing of this class but the palette.
struct RibbonRoles {
    static constexpr QPalette::ColorRole kTabRow = QPalette::Window;
    static constexpr QPalette::ColorRole kTabText = QPalette::WindowText;
    static constexpr QPalette::ColorRole kPage = QPalette::Button;
    static constexpr QPalette::ColorRole kPageText = QPalette::ButtonText;
    static constexpr QPalette::ColorRole kPanelCaption = QPalette::Mid;
    static constexpr QPalette::ColorRole kPanelCaptionText = QPalette::ButtonText;
    static constexpr QPalette::ColorRole kHover = QPalette::Highlight;
    static constexpr QPalette::ColorRole kHoverText = QPalette::HighlightedText;
    static constexpr QPalette::ColorRole kPressed = QPalette::Dark;
    static constexpr QPalette::ColorRole kToolTip = QPalette::ToolTipBase;
    static constexpr QPalette::ColorRole kToolTipText = QPalette::ToolTipText;
};

class AppLook {
public:
    static constexpr int kFirstLook = 206;
    static constexpr int kLastLook = 219;
    static constexpr int kDefaultLook = 219;
    static constexpr int kFlatSilver = 206;
    static constexpr int kBlue = 215;
    static constexpr int kBlack = 216;
    static constexpr int kSilver = 217;
    static constexpr int kAqua = 218;

    static bool IsLook(int look) { return look >= kFirstLook && look <= kLastLook; }
    // The palette of one of our palette looks (206, 215 to 219); the blue one for others.
    static QPalette PaletteOf(int paletteLook);

    // Chooses the look: false (and nothing changes) outside 206 to 219. Sets the Fusion
    // style and the look's palette on the application when one exists.
    bool Apply(int look);

    int GetLook() const { return m_look; }
    // The look whose palette shows: the look itself, or the current 2007 look.
    int GetPaletteLook() const;
    int GetOffice2007Look() const { return m_office2007; }
    QPalette GetPalette() const { return PaletteOf(GetPaletteLook()); }

private:
    int m_look = kDefaultLook;
    int m_office2007 = kBlue;
};

} // namespace platform::ui
