/*
 * Maps numeric icon ids to themed pixmaps and paints two kinds of push button with them.
 * LoadIconResource delivers a square pixmap of the exact size asked for, using a placeholder when
 * the theme lacks the icon. CIconButton paints itself entirely and centres its pixmap, while
 * CIconTextButton lets the style draw the bevel and places icon and text itself, between margins
 * set through SetIconAndText.
 */
#include "tools/gui/IconButtons.h"

#include "platform/ui/ImageStrips.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

struct IconResource {
    int id;
    const char* themeName;
};

constexpr IconResource kIconResources[] = {
    {786, "media-playback-pause"},
    {819, "media-playback-start"},
    {820, "media-playback-stop"},
    {821, "audio-x-generic"},
    {823, "document-save"},
};

} // namespace

QString IconResourceName(int id) {
    for (const IconResource& r : kIconResources)
        if (r.id == id)
            return QString::fromLatin1(r.themeName);
    return {};
}

bool LoadIconResource(int id, int size, QPixmap& out) {
    const QString name = IconResourceName(id);
    if (name.isEmpty() || size <= 0)
        return false;
    platform::ui::EnsureIconTheme();
    const QIcon icon = QIcon::fromTheme(name);
    out = icon.isNull() ? platform::ui::PlaceholderPixmap(name, size) : icon.pixmap(size, size);
    // A theme icon may come back smaller than requested, so it is scaled to the size callers rely
    // on.
    if (out.size() != QSize(size, size))
        out = out.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return !out.isNull();
}

CIconButton::CIconButton(QWidget* parent) : QPushButton(parent) {
    iconWidth = iconHeight = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
}

void CIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, palette().color(QPalette::Button));
    if (isDown())
        painter.fillRect(r, QColor(200, 200, 200));
    else if (underMouse())
        painter.fillRect(r, QColor(235, 235, 235));
    if (iconPixmap.isNull())
        return;
    // A pressed button moves its icon by one pixel: on a 100 x 30 button a 16 x 16 icon goes from
    // (42, 7) to (43, 8).
    const int shift = isDown() ? 1 : 0;
    const QRect target((r.width() - iconWidth) / 2 + shift, (r.height() - iconHeight) / 2 + shift, iconWidth,
                       iconHeight);
    painter.drawPixmap(target, iconPixmap);
}

CIconTextButton::CIconTextButton(QWidget* parent) : QPushButton(parent) {}

int CIconTextButton::SmallIconSize() const {
    const int logical = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // Device pixels: a logical 16 at a ratio of 1.5 gives 24.
    return qRound(logical * devicePixelRatioF());
}

bool CIconTextButton::SetIconAndText(int iconId, const QString& text, int width, int height, int marginLeft,
                                     int marginRight, Qt::Alignment alignment) {
    // One zero is enough to replace both dimensions.
    if (width == 0 || height == 0)
        width = height = SmallIconSize();
    QPixmap image;
    // Loaded into a local pixmap, so an unknown id leaves the button as it was.
    if (!LoadIconResource(iconId, std::max(width, height), image))
        return false;
    if (width != height)
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Makes 24 device pixels at a ratio of 1.5 paint as 16 logical ones, sharp on scaled screens.
    image.setDevicePixelRatio(devicePixelRatioF());
    setUpdatesEnabled(false);
    m_image = image;
    m_iconId = iconId;
    m_marginLeft = marginLeft;
    m_marginRight = marginRight;
    m_alignment = alignment;
    // A null string keeps the present text, while an empty but non-null one clears it.
    if (!text.isNull())
        setText(text);
    setUpdatesEnabled(true);
    update();
    return true;
}

QSize CIconTextButton::sizeHint() const {
    const QSize base = QPushButton::sizeHint();
    // The 4 is the gap between icon and text and must match the one in paintEvent, or the text is
    // cut off.
    const int wanted =
        m_marginLeft + IconSize().width() + 4 + fontMetrics().horizontalAdvance(text()) + m_marginRight;
    return {std::max(base.width(), wanted), std::max(base.height(), IconSize().height() + 4)};
}

void CIconTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the bevel is drawn by the style; the full button control would add its own label as
    // well.
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const QRect r = rect().adjusted(m_marginLeft, 0, -m_marginRight, 0);
    int x = r.left();
    if (!m_image.isNull()) {
        const QSize size = IconSize();
        painter.drawPixmap(QPoint(x, (height() - size.height()) / 2), m_image);
        x += size.width() + 4;
    }
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // QRect::right() is the last pixel inside, hence the + 1: with r from 5 to 94 and x at 25 the
    // text gets 70 pixels. The lower bound of 0 covers a button too narrow for its icon.
    painter.drawText(QRect(x, 0, std::max(0, r.right() - x + 1), height()),
                     int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, text());
}
