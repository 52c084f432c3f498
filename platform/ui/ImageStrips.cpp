/*
 * Turns a strip id and an image index into a pixmap. The tables are flattened once into a list
 * that gives the icon name; StripPixmap then looks for the picture in memory, in the file kept
 * between runs and in the theme, and draws a placeholder when these fail. Images rendered from the
 * theme go into both stores, and the file is written later by a timer or at exit. The caches and
 * flags are static and have no locks, so calls must stay on one thread. The icon theme must be set
 * up before it is read, so the functions that read it call EnsureIconTheme first.
 */
#include "platform/ui/ImageStrips.h"

#include "core/ProgramLog.h"
#include "platform/ui/RenderedImageFile.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace platform::ui {

namespace {

// One image of a tab's pair of strips: both strips show the same picture at an index, at 32
// and at 16 pixels. Names are chosen by what the element does.
struct StripPairImage {
    // The index is valid in both strips: {386, 387, 4, "edit-delete"} names image 4 of strip 386
    // and image 4 of strip 387.
    int largeStrip;
    int smallStrip;
    int index;
    const char* iconName;
};

// Indexes may have gaps and need not be in order, as lookups compare strip and index and not the
// position of the row. An index without a row, such as 12 of strip 386, has no icon name and is
// drawn as a placeholder.
constexpr StripPairImage kStripImages[] = {
    // Tree tab: 386 large, 387 small.
    {386, 387, 0, "document-new"},
    {386, 387, 1, "document-open"},
    {386, 387, 2, "list-add"},
    {386, 387, 3, "insert-table"},
    {386, 387, 4, "edit-delete"},
    {386, 387, 5, "document-properties"},
    {386, 387, 6, "run-build"},
    {386, 387, 7, "edit-copy"},
    {386, 387, 8, "edit-cut"},
    {386, 387, 9, "edit-paste"},
    {386, 387, 10, "expand-all"},
    {386, 387, 11, "collapse-all"},
    {386, 387, 15, "view-filter"},
    {386, 387, 16, "document-close"},
    {386, 387, 17, "window-duplicate"},
    {386, 387, 18, "view-split-top-bottom"},
    {386, 387, 19, "view-split-left-right"},
    {386, 387, 20, "go-next"},
    {386, 387, 21, "go-down"},
    {386, 387, 22, "dialog-ok-apply"},
    {386, 387, 23, "view-calendar"},
    {386, 387, 24, "edit-reset"},
    {386, 387, 25, "document-export"},
    {386, 387, 26, "document-save"},
    {386, 387, 27, "configure"},
    {386, 387, 28, "checkbox"},
    {386, 387, 29, "speedometer"},
    {386, 387, 30, "edit-copy"},
    {386, 387, 31, "office-chart-bar"},
    // Graph tab: 380 large, 381 small.
    {380, 381, 0, "office-chart-line"},
    {380, 381, 1, "office-chart-line-stacked"},
    {380, 381, 4, "office-chart-area"},
    {380, 381, 5, "office-chart-bar"},
    {380, 381, 6, "distribute-horizontal-center"},
    {380, 381, 7, "distribute-vertical-y"},
    {380, 381, 8, "format-list-ordered"},
    {380, 381, 9, "distribute-horizontal-x"},
    {380, 381, 2, "transform-move"},
    {380, 381, 10, "format-text-direction-ltr"},
    {380, 381, 11, "format-text-direction-vertical"},
    {380, 381, 12, "zoom-in"},
    {380, 381, 13, "window-duplicate"},
    {380, 381, 14, "view-grid"},
    {380, 381, 15, "view-split-top-bottom"},
    {380, 381, 16, "view-split-left-right"},
    {380, 381, 17, "view-sort"},
    {380, 381, 18, "tag"},
    {380, 381, 19, "view-grid"},
    {380, 381, 23, "office-chart-line"},
    {380, 381, 24, "speedometer"},
    {380, 381, 25, "go-top"},
    {380, 381, 26, "tag-new"},
    {380, 381, 27, "zoom-fit-best"},
    {380, 381, 28, "office-chart-bar"},
    {380, 381, 29, "office-chart-area"},
    {380, 381, 31, "view-grid"},
    {380, 381, 32, "edit-select"},
    {380, 381, 34, "dialog-cancel"},
    {380, 381, 35, "distribute-horizontal-x"},
    {380, 381, 36, "distribute-vertical-y"},
    {380, 381, 37, "process-stop"},
    {380, 381, 38, "office-chart-bar-stacked"},
    {380, 381, 39, "office-chart-line-stacked"},
    {380, 381, 40, "go-previous"},
    {380, 381, 41, "go-next"},
    {380, 381, 42, "media-playback-start"},
    {380, 381, 43, "media-playback-stop"},
    {380, 381, 44, "run-build"},
    {380, 381, 45, "process-stop"},
    {380, 381, 46, "office-chart-line"},
    {380, 381, 47, "office-chart-bar"},
    {380, 381, 48, "view-list-tree"},
    {380, 381, 50, "bookmark-new"},
    {380, 381, 51, "format-list-ordered"},
    {380, 381, 52, "office-chart-line-stacked"},
    {380, 381, 53, "distribute-horizontal-center"},
    {380, 381, 54, "edit-clear-all"},
    {380, 381, 55, "media-playback-start"},
    // Report tab: 488 large, 489 small.
    {488, 489, 0, "document-new"},
    {488, 489, 1, "document-open"},
    {488, 489, 2, "document-close"},
    {488, 489, 3, "document-save"},
    {488, 489, 4, "edit-delete"},
    {488, 489, 5, "document-print"},
    {488, 489, 6, "zoom-in"},
    {488, 489, 7, "edit-rename"},
    {488, 489, 8, "insert-text"},
    {488, 489, 9, "chronometer"},
    {488, 489, 10, "insert-image"},
    {488, 489, 11, "view-pim-journal"},
    {488, 489, 12, "document-new-from-template"},
    {488, 489, 13, "document-open-folder"},
    {488, 489, 14, "document-preview"},
    // Route tab: 382 large, 383 small.
    {382, 383, 0, "document-new"},
    {382, 383, 1, "edit-delete"},
    {382, 383, 2, "edit-rename"},
    {382, 383, 3, "edit-clear-list"},
    {382, 383, 4, "smartphone"},
    {382, 383, 5, "smartphone"},
    {382, 383, 6, "smartphone"},
    {382, 383, 7, "smartphone"},
    {382, 383, 8, "computer"},
    {382, 383, 9, "smartphone"},
    {382, 383, 10, "view-barcode-qr"},
    {382, 383, 11, "format-text-italic"},
    {382, 383, 12, "format-text-bold"},
    // Online tab: 564 large, 567 small.
    {564, 567, 0, "media-playback-start"},
    {564, 567, 1, "media-playback-stop"},
    {564, 567, 2, "network-wired"},
    {564, 567, 3, "view-refresh"},
    {564, 567, 5, "network-server"},
    {564, 567, 6, "network-wired"},
    {564, 567, 8, "media-record"},
    {564, 567, 9, "media-playback-stop"},
    {564, 567, 10, "drive-partition"},
    {564, 567, 11, "document-open"},
    {564, 567, 12, "archive-remove"},
    {564, 567, 13, "media-playback-pause"},
    {564, 567, 14, "document-save"},
    {564, 567, 15, "chronometer"},
    {564, 567, 16, "go-next"},
    {564, 567, 18, "media-playback-stop"},
    {564, 567, 19, "chronometer"},
    {564, 567, 22, "network-wired"},
    {564, 567, 23, "network-wired"},
    {564, 567, 24, "cloud-upload"},
    // Advisor tab: 825 large, 826 small.
    {825, 826, 0, "help-hint"},
    {825, 826, 1, "dialog-messages"},
    {825, 826, 2, "list-add"},
    // Tools tab: 384 large, 385 small.
    {384, 385, 0, "configure"},
    {384, 385, 2, "configure"},
    {384, 385, 3, "configure-shortcuts"},
    {384, 385, 8, "view-refresh"},
    {384, 385, 9, "preferences-system"},
    {384, 385, 10, "configure"},
    {384, 385, 11, "preferences-desktop-icons"},
    {384, 385, 12, "dialog-warning"},
    {384, 385, 13, "document-edit"},
    {384, 385, 14, "tools-wizard"},
    {384, 385, 15, "edit-clear"},
    {384, 385, 16, "system-users"},
    {384, 385, 17, "user-identity"},
    {384, 385, 18, "system-log-out"},
    {384, 385, 19, "document-save-all"},
    {384, 385, 20, "document-revert"},
    {384, 385, 21, "document-export"},
    {384, 385, 22, "archive-remove"},
    {384, 385, 23, "archive-insert"},
    {384, 385, 24, "edit-move"},
    {384, 385, 25, "data-error"},
    {384, 385, 26, "document-export-table"},
    // Data Viewer tab: 722 large, 723 small.
    {722, 723, 9, "document-open"},
    {722, 723, 10, "document-open-folder"},
    {722, 723, 11, "go-previous"},
    {722, 723, 12, "go-next"},
    {722, 723, 13, "camera-photo"},
    // Video tab: 768 large, 769 small.
    {768, 769, 0, "media-playback-start"},
    // Help tab: 472 large, 473 small.
    {472, 473, 0, "help-about"},
    {472, 473, 1, "help-contents"},
    {472, 473, 3, "system-software-update"},
    {472, 473, 4, "dialog-messages"},
};

// Strips of one size only, such as the toolbars of dialogs.
constexpr StripImage kSingleStripImages[] = {
    // The rich text editor's toolbar: 485.
    {485, 0, "preferences-desktop-font"},  {485, 1, "format-text-bold"},
    {485, 2, "format-text-italic"},        {485, 3, "format-text-underline"},
    {485, 4, "format-text-strikethrough"},
    // The instrument windows' toolbars: the K350 (474) and K360 (594) collectors, the Zemo4 Pro
    // (364), Zemo3 (547) and Zemo5 (742) analysers and the virtual unit (628).
    {474, 1, "media-eject"}, {474, 2, "download"}, {474, 3, "document-send"}, {474, 4, "edit-delete"},
    {474, 5, "document-save"}, {474, 7, "document-import"}, {474, 8, "document-export"},
    {594, 1, "media-eject"}, {594, 2, "download"}, {594, 3, "document-send"}, {594, 4, "edit-delete"},
    {594, 5, "document-save"}, {594, 7, "document-import"}, {594, 8, "document-export"},
#define ORVEX_ANALYSER_STRIP(strip)                                                                              \
    {strip, 0, "network-connect"}, {strip, 1, "media-eject"}, {strip, 2, "edit-find"}, {strip, 3, "download"},   \
        {strip, 4, "document-send"}, {strip, 5, "document-save"}, {strip, 7, "document-import"},                \
        {strip, 8, "document-export"}, {strip, 9, "media-record"}, {strip, 10, "media-playback-stop"}
    ORVEX_ANALYSER_STRIP(364), ORVEX_ANALYSER_STRIP(547), ORVEX_ANALYSER_STRIP(742),
#undef ORVEX_ANALYSER_STRIP
    {628, 0, "download"}, {628, 1, "document-send"}, {628, 2, "document-save"}, {628, 3, "system-run"},
    {628, 9, "media-record"}, {628, 10, "media-playback-stop"},
};

// Built on the first call and not changed afterwards, so references and spans to it stay valid
// while the program runs.
const std::vector<StripImage>& FlatTable() {
    static const std::vector<StripImage> table = [] {
        std::vector<StripImage> rows;
        // Each pair becomes two neighbouring rows: {386, 387, 0, "document-new"} gives {386, 0,
        // "document-new"} and {387, 0, "document-new"}.
        for (const StripPairImage& row : kStripImages) {
            rows.push_back({row.largeStrip, row.index, row.iconName});
            rows.push_back({row.smallStrip, row.index, row.iconName});
        }
        rows.insert(rows.end(), std::begin(kSingleStripImages), std::end(kSingleStripImages));
        return rows;
    }();
    return table;
}

struct RenderCache {
    // Keyed by "strip/index/size", such as "386/0/32". Only real icons are kept here. A
    // placeholder also depends on the caller's text, which the key does not hold.
    QHash<QString, QPixmap> pixmaps;
    // Icon names, or "strip N image M" for images without a name, that the log already has. It
    // keeps repeated painting from filling the log.
    QSet<QString> loggedMissing;
};

RenderCache& Cache() {
    static RenderCache cache;
    return cache;
}

} // namespace

// What the rendered images depend on: Qt, the theme and, for each folder of the search paths,
// the theme folders there (breeze and hicolor, its fallback). Installing or updating a theme
// package replaces files in its folder, which changes the folder's time.
QString IconThemeStamp() {
    // Must come first: the theme name and search paths read below are the ones it sets, and
    // without it the stamp would describe another theme.
    EnsureIconTheme();
    QStringList parts{QString::fromLatin1(qVersion()), QIcon::themeName(), QIcon::fallbackThemeName()};
    for (const QString& root : QIcon::themeSearchPaths())
        for (const QString& theme : {QIcon::themeName(), QStringLiteral("hicolor")}) {
            const QString folder = root + QLatin1Char('/') + theme;
            const QFileInfo info(folder);
            const QFileInfo index(folder + QStringLiteral("/index.theme"));
            // A search path without the theme adds nothing. If the theme is installed there later,
            // its folder joins the list and the stamp changes.
            if (!info.isDir())
                continue;
            // The index file's own time and size are included because rewriting a file in place
            // leaves the time of its folder as it was.
            parts << folder << QString::number(info.lastModified().toMSecsSinceEpoch())
                  << QString::number(index.lastModified().toMSecsSinceEpoch())
                  << QString::number(index.size());
        }
    return parts.join(QLatin1Char('|'));
}

QString RenderedImagesPath() {
    // Qt builds the cache folder from the organisation and application names, so these must be set
    // before the first image is requested.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/ribbon-images.dat");
}

namespace {

// Rendering the theme's SVG files is most of the time a page of the ribbon takes to build, so
// the images are kept in the user's cache folder between runs.
RenderedImageFile& RenderedImages() {
    // Path and stamp are worked out once, at the first call. A theme package updated while the
    // program runs is therefore not noticed before the next start.
    static RenderedImageFile file(RenderedImagesPath(), IconThemeStamp());
    return file;
}

void SaveRenderedImages() {
    // Called by the timer and again at exit, so it does nothing when there is nothing new to
    // write. A failed save is only logged; the pixmaps in memory stay usable.
    if (RenderedImages().HasUnsaved() && !RenderedImages().Save())
        WriteLogText(QStringLiteral("The ribbon images could not be kept in ") + RenderedImages().GetPath());
}

// New images are written a moment after they were rendered (a page renders many at once),
// and at the latest when the application ends.
void ScheduleSave() {
    // The first flag registers the exit routine once, the second allows one waiting timer at a
    // time. Without an application neither is set, so a later call with one can still do both.
    static bool atExit = false;
    static bool pending = false;
    if (!atExit && QCoreApplication::instance()) {
        atExit = true;
        // Qt runs this routine while the application object is destroyed. It covers images
        // rendered in the last two seconds, whose timer no longer fires.
        qAddPostRoutine(SaveRenderedImages);
    }
    if (!pending && QCoreApplication::instance()) {
        pending = true;
        // Images added while the timer waits share its save: one rendered at 0 s and another at
        // 1.5 s are both written at about 2 s. With the application as context, the timer cannot
        // fire after it is gone.
        QTimer::singleShot(2000, QCoreApplication::instance(), [] {
            // Cleared so that images rendered after this save start a new timer.
            pending = false;
            SaveRenderedImages();
        });
    }
}

} // namespace

std::span<const StripImage> StripImageTable() {
    return FlatTable();
}

// A linear search in which the first matching row wins, so a second row for the same strip and
// index would have no effect.
QString StripIconName(int strip, int index) {
    for (const StripImage& row : FlatTable())
        if (row.strip == strip && row.index == index)
            return QString::fromLatin1(row.iconName);
    return {};
}

void EnsureIconTheme() {
    static bool done = false;
    if (done)
        return;
    // Search paths or a theme name set elsewhere after the first call stay as they are, since
    // later calls return before touching them.
    done = true;
    // Qt's offscreen platform gives only ":/icons", so the system folders are added here.
    QStringList paths = QIcon::themeSearchPaths();
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // An empty variable counts as unset, as the XDG rules ask.
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList wanted;
    // Cleaning the path makes "/usr/share/" and "/usr/share" both give "/usr/share/icons", so the
    // check for duplicates below recognises them as one folder.
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        wanted << QDir::cleanPath(dir + QStringLiteral("/icons"));
    // Tests point XDG_DATA_DIRS into a temporary folder; the theme is still found here.
    wanted << QStringLiteral("/usr/share/icons");
    // Paths that are already set keep their place in front, and the list is checked as it grows.
    // With the default folders "/usr/share/icons" is wanted twice but added once.
    for (const QString& path : wanted)
        if (!paths.contains(path))
            paths << path;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
}

bool StripImageResolves(int strip, int index) {
    // The answer comes from the table and the theme alone; neither the pixmaps in memory nor the
    // stored file is asked.
    EnsureIconTheme();
    const QString name = StripIconName(strip, index);
    return !name.isEmpty() && QIcon::hasThemeIcon(name);
}

QPixmap PlaceholderPixmap(const QString& text, int size) {
    // Empty or blank text leaves no letter: the square is then drawn with the fixed hue 210 and
    // nothing on it.
    const QString letter = text.trimmed().left(1).toUpper();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The tint follows the letter, so neighbouring placeholders tell apart.
    const int hue = letter.isEmpty() ? 210 : (letter.at(0).unicode() * 37) % 360;
    painter.setPen(QColor::fromHsv(hue, 160, 140));
    painter.setBrush(QColor::fromHsv(hue, 90, 225));
    // The outline of drawRect reaches one pixel beyond the given width and height, so size - 1
    // keeps the right and bottom edges inside the pixmap.
    painter.drawRect(0, 0, size - 1, size - 1);
    QFont font = painter.font();
    // Two thirds of the square, rounded down: 10 pixels at size 16 and 21 at size 32.
    font.setPixelSize(size * 2 / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor::fromHsv(hue, 200, 80));
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    return pixmap;
}

QPixmap StripPixmap(int strip, int index, int size, const QString& text) {
    // Means "no image": it returns before the lookup, so nothing is logged and no placeholder is
    // drawn.
    if (index < 0)
        return {};
    EnsureIconTheme();
    RenderCache& cache = Cache();
    const QString name = StripIconName(strip, index);
    // This key goes by strip and index, while the stored key below goes by icon name. Images 7 and
    // 30 of strip 386, both "edit-copy", have two entries in memory but share one in the file.
    const QString key = QStringLiteral("%1/%2/%3").arg(strip).arg(index).arg(size);
    if (!name.isEmpty()) {
        auto it = cache.pixmaps.constFind(key);
        if (it != cache.pixmaps.constEnd())
            return *it;
        // The image as QIcon renders it at this size and the application's pixel ratio.
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        // The ratio is part of the key because the same size has more pixels on a scaled screen:
        // "edit-copy@32@1" and "edit-copy@32@2" are different images.
        const QString storedKey = QStringLiteral("%1@%2@%3").arg(name).arg(size).arg(ratio);
        if (const QImage stored = RenderedImages().Find(storedKey); !stored.isNull()) {
            const QPixmap pixmap = QPixmap::fromImage(stored);
            // Later requests for this image then end at the lookup in memory, without converting
            // the stored image again.
            cache.pixmaps.insert(key, pixmap);
            return pixmap;
        }
        if (QIcon::hasThemeIcon(name)) {
            QPixmap pixmap = QIcon::fromTheme(name).pixmap(size, size);
            // A theme can list an icon that still renders to nothing. That case falls through to
            // the placeholder and is not stored.
            if (!pixmap.isNull()) {
                cache.pixmaps.insert(key, pixmap);
                RenderedImages().Add(storedKey, pixmap.toImage());
                ScheduleSave();
                return pixmap;
            }
        }
    }
    // A named icon is logged by its name, so "smartphone", used by several images of the route
    // strips, gives one line in the log however many of them are drawn.
    const QString missing = name.isEmpty() ? QStringLiteral("strip %1 image %2").arg(strip).arg(index) : name;
    if (!cache.loggedMissing.contains(missing)) {
        cache.loggedMissing.insert(missing);
        WriteLogText(QStringLiteral("Ribbon image missing from the icon theme: ") + missing);
    }
    // Drawn anew on each call and not kept, so it follows the text passed in, and the next request
    // tries the stored images and the theme again.
    return PlaceholderPixmap(text, size);
}

} // namespace platform::ui
