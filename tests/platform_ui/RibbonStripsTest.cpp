// The image strips: every image of the table comes from the installed Breeze theme, and a
// missing one draws our placeholder.
#include "platform/ui/ImageStrips.h"

#include "core/ProgramLog.h"
#include "platform/Utf16Le.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QSet>

using namespace platform::ui;

namespace {

// Whether any pixel of the image is not fully transparent.
bool HasDrawnPixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

TEST(RibbonStripsTest, EveryTableImageResolvesInTheInstalledTheme) {
    EnsureIconTheme();
    EXPECT_EQ(QIcon::themeName(), "breeze");
    EXPECT_TRUE(QIcon::themeSearchPaths().contains("/usr/share/icons"));
    const QPixmap placeholder16 = PlaceholderPixmap("X", kSmallImageSize);
    for (const StripImage& image : StripImageTable()) {
        SCOPED_TRACE(testing::Message() << image.strip << "/" << image.index << " " << image.iconName);
        EXPECT_TRUE(StripImageResolves(image.strip, image.index));
        for (int size : {kSmallImageSize, kLargeImageSize}) {
            const QPixmap pixmap = StripPixmap(image.strip, image.index, size, "X");
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_EQ(pixmap.size(), QSize(size, size));
            EXPECT_TRUE(HasDrawnPixels(pixmap.toImage()));
            if (size == kSmallImageSize) {
                EXPECT_NE(pixmap.toImage(), placeholder16.toImage());
            }
        }
    }
}

TEST(RibbonStripsTest, EachTabStripPairSharesItsImages) {
    // The large and the small strip of a tab show the same picture at an index.
    const std::pair<int, int> pairs[] = {{386, 387}, {380, 381}, {488, 489}, {382, 383}, {564, 567},
                                         {825, 826}, {384, 385}, {722, 723}, {768, 769}, {472, 473}};
    for (auto [large, small] : pairs) {
        int count = 0;
        for (const StripImage& image : StripImageTable())
            if (image.strip == large) {
                ++count;
                EXPECT_EQ(StripIconName(small, image.index), QString::fromLatin1(image.iconName));
            }
        EXPECT_GT(count, 0) << large;
    }
    // Indices the tabs use, spot-checked by meaning.
    EXPECT_EQ(StripIconName(386, 7), "edit-copy");
    EXPECT_EQ(StripIconName(380, 42), "media-playback-start");
    EXPECT_EQ(StripIconName(472, 1), "help-contents");
    EXPECT_TRUE(StripIconName(386, 12).isEmpty());
}

TEST(RibbonStripsTest, MissingImageDrawsThePlaceholderAndNoImageDrawsNothing) {
    const QPixmap missing = StripPixmap(386, 99, kLargeImageSize, "Zeta");
    EXPECT_EQ(missing.toImage(), PlaceholderPixmap("Zeta", kLargeImageSize).toImage());
    EXPECT_TRUE(HasDrawnPixels(missing.toImage()));
    EXPECT_TRUE(StripPixmap(386, -1, kLargeImageSize, "Zeta").isNull());
    EXPECT_FALSE(StripImageResolves(999, 0));
    // Placeholders differ by letter.
    EXPECT_NE(PlaceholderPixmap("A", 16).toImage(), PlaceholderPixmap("B", 16).toImage());
}

TEST(RibbonStripsTest, AMissingNameIsLoggedOnce) {
    InitLog();
    StripPixmap(488, 97, kSmallImageSize, "Report");
    StripPixmap(488, 97, kLargeImageSize, "Report");
    StripPixmap(489, 97, kSmallImageSize, "Report");
    CloseLog();
    const QByteArray bytes = testsupport::ReadBytes(GetLogFilePath());
    const QString log = platform::FromUtf16Le(bytes.constData(), bytes.size());
    EXPECT_EQ(log.count("strip 488 image 97"), 1) << log.toStdString();
    EXPECT_EQ(log.count("strip 489 image 97"), 1) << log.toStdString();
}
