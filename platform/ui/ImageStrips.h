#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <span>

// The ribbon's image strips: each strip id of the main frame's tabs is a list of icon names of
// the installed Breeze theme, by image index. The icons are read from the theme at run time and
// rendered on first use; a name the theme lacks draws a placeholder of ours (logged once).
// GUI thread only.

namespace platform::ui {

constexpr int kSmallImageSize = 16;
constexpr int kLargeImageSize = 32;

// One image of a strip: the strip id, the image index in it and the theme's icon name.
struct StripImage {
    int strip;
    int index;
    const char* iconName;
};

// Every (strip, index) the table holds, in table order.
std::span<const StripImage> StripImageTable();

// The icon name of an image, or an empty text when the table has none.
QString StripIconName(int strip, int index);

// Sets the icon theme "breeze" and adds the system icon folders to the theme search paths:
// the "icons" folders of XDG_DATA_DIRS (default /usr/local/share:/usr/share) and /usr/share/icons.
// Runs once; later calls do nothing.
void EnsureIconTheme();

// Whether the installed theme has the image's icon (no placeholder is drawn for it).
bool StripImageResolves(int strip, int index);

// The image at size x size pixels (16 or 32), rendered on the first request and kept. The
// placeholder (text's first letter on a tinted square) stands in for a missing icon; a null
// pixmap for index -1.
QPixmap StripPixmap(int strip, int index, int size, const QString& text);

// The file in the user's cache folder that keeps rendered images between runs, and the stamp
// of the theme installation they are rendered from.
QString RenderedImagesPath();
QString IconThemeStamp();

// The placeholder drawn for a missing icon.
QPixmap PlaceholderPixmap(const QString& text, int size);

} // namespace platform::ui
