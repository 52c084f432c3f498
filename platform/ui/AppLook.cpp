/*
 * Maps a look number to a palette and puts it on the application together with the Fusion style. A
 * table holds the colours of six looks, and PaletteOf spreads one row over the palette roles that
 * RibbonRoles names. Apply records the choice first and then asks for the palette, which
 * GetPaletteLook resolves from the two recorded numbers. Numbers without a row borrow the most
 * recently chosen look from 215 to 218.
 */
#include "platform/ui/AppLook.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace platform::ui {

namespace {

struct LookColors {
    int look;
    QColor tabRow;
    QColor page;
    QColor panelCaption;
    QColor text;
    QColor base;
    QColor baseText;
    QColor hover;
    QColor hoverText;
    QColor pressed;
    QColor toolTip;
    QColor toolTipText;
};

// Rows are found by their look number, but the second one must stay the blue look, since ColorsOf
// falls back to it by index.
const LookColors kLooks[] = {
    {AppLook::kDefaultLook, QColor(0xf5, 0xf6, 0xf7), QColor(0xff, 0xff, 0xff), QColor(0xe6, 0xe7, 0xe8),
     QColor(0x26, 0x26, 0x26), QColor(0xff, 0xff, 0xff), QColor(0x00, 0x00, 0x00), QColor(0xcd, 0xe6, 0xf7),
     QColor(0x00, 0x00, 0x00), QColor(0x92, 0xc0, 0xe0), QColor(0xff, 0xff, 0xff), QColor(0x3c, 0x3c, 0x3c)},
    {AppLook::kBlue, QColor(0xbf, 0xd7, 0xf2), QColor(0xdf, 0xe9, 0xf5), QColor(0xc6, 0xd9, 0xf0),
     QColor(0x15, 0x42, 0x8b), QColor(0xff, 0xff, 0xff), QColor(0x00, 0x00, 0x00), QColor(0xff, 0xe7, 0x9a),
     QColor(0x00, 0x00, 0x00), QColor(0xf8, 0xb0, 0x48), QColor(0xf5, 0xf9, 0xff), QColor(0x4c, 0x4c, 0x4c)},
    {AppLook::kBlack, QColor(0x35, 0x35, 0x35), QColor(0x52, 0x52, 0x52), QColor(0x44, 0x44, 0x44),
     QColor(0xf0, 0xf0, 0xf0), QColor(0x3c, 0x3c, 0x3c), QColor(0xf0, 0xf0, 0xf0), QColor(0xff, 0xd8, 0x6b),
     QColor(0x00, 0x00, 0x00), QColor(0xf4, 0xa7, 0x40), QColor(0x2b, 0x2b, 0x2b), QColor(0xf0, 0xf0, 0xf0)},
    {AppLook::kSilver, QColor(0xd6, 0xdb, 0xe3), QColor(0xec, 0xee, 0xf2), QColor(0xd0, 0xd5, 0xdd),
     QColor(0x33, 0x33, 0x33), QColor(0xff, 0xff, 0xff), QColor(0x00, 0x00, 0x00), QColor(0xff, 0xe7, 0x9a),
     QColor(0x00, 0x00, 0x00), QColor(0xf8, 0xb0, 0x48), QColor(0xff, 0xff, 0xff), QColor(0x4c, 0x4c, 0x4c)},
    {AppLook::kAqua, QColor(0xb4, 0xd8, 0xdf), QColor(0xe2, 0xf0, 0xf3), QColor(0xc2, 0xdf, 0xe5),
     QColor(0x1f, 0x4e, 0x5a), QColor(0xff, 0xff, 0xff), QColor(0x00, 0x00, 0x00), QColor(0xff, 0xe7, 0x9a),
     QColor(0x00, 0x00, 0x00), QColor(0xf8, 0xb0, 0x48), QColor(0xf4, 0xfb, 0xfc), QColor(0x4c, 0x4c, 0x4c)},
    {AppLook::kFlatSilver, QColor(0xe3, 0xe3, 0xe3), QColor(0xf7, 0xf7, 0xf7), QColor(0xd6, 0xd6, 0xd6),
     QColor(0x00, 0x00, 0x00), QColor(0xff, 0xff, 0xff), QColor(0x00, 0x00, 0x00), QColor(0xb6, 0xbd, 0xd2),
     QColor(0x00, 0x00, 0x00), QColor(0x85, 0x92, 0xb5), QColor(0xff, 0xff, 0xe1), QColor(0x00, 0x00, 0x00)},
};

const LookColors& ColorsOf(int look) {
    for (const LookColors& colors : kLooks)
        if (colors.look == look)
            return colors;
    return kLooks[1];
}

} // namespace

QPalette AppLook::PaletteOf(int paletteLook) {
    const LookColors& c = ColorsOf(paletteLook);
    // The two-colour constructor derives the shades and the disabled group; ours follow.
    QPalette palette(c.page, c.tabRow);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, RibbonRoles::kPanelCaption, c.panelCaption);
        palette.setColor(group, RibbonRoles::kPressed, c.pressed);
        palette.setColor(group, RibbonRoles::kToolTip, c.toolTip);
        palette.setColor(group, RibbonRoles::kToolTipText, c.toolTipText);
        palette.setColor(group, QPalette::Base, c.base);
        palette.setColor(group, QPalette::AlternateBase, c.page);
        // The disabled group keeps the derived text and highlight colours, so that disabled text
        // does not take the normal text colour. Backgrounds, captions and tool tips are the same
        // in all three groups.
        if (group == QPalette::Disabled)
            continue;
        palette.setColor(group, RibbonRoles::kTabText, c.text);
        // This role is also kPanelCaptionText, so captions and page text share one colour.
        palette.setColor(group, RibbonRoles::kPageText, c.text);
        palette.setColor(group, QPalette::Text, c.baseText);
        palette.setColor(group, RibbonRoles::kHover, c.hover);
        palette.setColor(group, RibbonRoles::kHoverText, c.hoverText);
    }
    return palette;
}

int AppLook::GetPaletteLook() const {
    switch (m_look) {
    case kDefaultLook:
    case kFlatSilver:
    case kBlue:
    case kBlack:
    case kSilver:
    case kAqua:
        return m_look;
    default:
        // For example, 210 chosen after 217 still shows the silver palette of 217.
        return m_office2007;
    }
}

bool AppLook::Apply(int look) {
    if (!IsLook(look))
        return false;
    m_look = look;
    // The four numbers are consecutive, so a range test suffices. Choosing 206 or 219 leaves the
    // remembered look alone: after 217, then 206, then 210, silver shows again.
    if (look >= kBlue && look <= kAqua)
        m_office2007 = look;
    // Styles and widget palettes need a QApplication. Without one only the numbers are recorded,
    // and Apply has to be called again once it exists for the look to show.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Setting the style again would polish every widget for nothing.
        if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // GetPalette reads m_look and m_office2007, so both must be updated before this call.
        QApplication::setPalette(GetPalette());
    }
    return true;
}

} // namespace platform::ui
