#pragma once

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

// The icons of the tools' windows, by resource id, from the desktop's icon theme; a name
// the theme lacks draws the image strips' placeholder. False for an id the table lacks.
bool LoadIconResource(int id, int size, QPixmap& out);
// The theme name of the id; empty when the table lacks it.
QString IconResourceName(int id);

// A push button that paints one centred icon over a flat face: grey while pressed, lighter
// while the mouse is over it.
class CIconButton : public QPushButton {
public:
    explicit CIconButton(QWidget* parent = nullptr);

    // Set by the owner; the size defaults to the style's small-icon size.
    QPixmap iconPixmap;
    int iconWidth = 0;
    int iconHeight = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A push button with an icon beside its text, both left-aligned from the left margin.
class CIconTextButton : public QPushButton {
public:
    explicit CIconTextButton(QWidget* parent = nullptr);

    // The icon of the resource id at width x height (0 for either: the small-icon size of
    // the button's screen), the text unless it is null, the margins left and right and the
    // alignment; false, the button unchanged, for an unknown id.
    bool SetIconAndText(int iconId, const QString& text, int width, int height, int marginLeft,
                        int marginRight, Qt::Alignment alignment = Qt::AlignLeft);

    int IconId() const { return m_iconId; }
    QSize IconSize() const { return m_image.size() / m_image.devicePixelRatio(); }
    int MarginLeft() const { return m_marginLeft; }
    QSize sizeHint() const override;

    // The style's small-icon size for the button's screen, in device pixels.
    int SmallIconSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
    int m_iconId = 0;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
