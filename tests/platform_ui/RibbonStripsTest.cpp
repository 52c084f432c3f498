// The image strips: every image of the table comes from the installed Breeze theme, and a
// missing one draws our placeholder. Rendered images are kept in a file between runs.
#include "platform/ui/ImageStrips.h"
#include "platform/ui/RenderedImageFile.h"

#include "core/ProgramLog.h"
#include "platform/Utf16Le.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTest>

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

TEST(RibbonStripsTest, RenderedImagesAreKeptInAFileOfTheirStamp) {
    testsupport::TempFolder folder;
    const QString path = folder.file("cache/images.dat");
    EnsureIconTheme(); // run alone, no earlier test has set the theme
    QImage large = QIcon::fromTheme("document-open").pixmap(kLargeImageSize, kLargeImageSize).toImage();
    ASSERT_FALSE(large.isNull());
    QImage small = PlaceholderPixmap("S", kSmallImageSize).toImage();
    small.setDevicePixelRatio(2);
    {
        RenderedImageFile file(path, "theme 1");
        EXPECT_TRUE(file.Find("document-open@32@1").isNull());
        EXPECT_TRUE(file.Save()) << "nothing to write";
        EXPECT_FALSE(QFile::exists(path));
        file.Add("document-open@32@1", large);
        file.Add("s@16@2", small);
        EXPECT_TRUE(file.HasUnsaved());
        ASSERT_TRUE(file.Save());
        EXPECT_FALSE(file.HasUnsaved());
    }
    // Read back by another reader, pixel for pixel and with the pixel ratio.
    RenderedImageFile again(path, "theme 1");
    const QImage readLarge = again.Find("document-open@32@1");
    EXPECT_EQ(readLarge, large.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(again.Find("s@16@2").devicePixelRatio(), 2.0);
    EXPECT_EQ(again.Find("s@16@2").convertToFormat(QImage::Format_ARGB32),
              small.convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(again.Find("missing@16@1").isNull());

    // Another stamp (an updated theme) gives nothing, and its save replaces the file.
    RenderedImageFile other(path, "theme 2");
    EXPECT_TRUE(other.Find("document-open@32@1").isNull());
    other.Add("s@16@2", small);
    ASSERT_TRUE(other.Save());
    EXPECT_TRUE(RenderedImageFile(path, "theme 1").Find("s@16@2").isNull());
    EXPECT_FALSE(RenderedImageFile(path, "theme 2").Find("s@16@2").isNull());

    // A file cut short, or one whose sizes lie, is not used, and is written anew whole.
    const QByteArray whole = testsupport::ReadBytes(path);
    // The one image's pixel block (16 x 16 x 4 bytes) ends the file, its length before it, and
    // before that the pixel ratio, the height and the width.
    const qsizetype lengthAt = whole.size() - 1024 - 4;
    const qsizetype widthAt = lengthAt - 8 - 4 - 4;
    for (const QByteArray& damaged :
         {whole.left(whole.size() - 7), whole.left(whole.size() / 2),
          QByteArray(whole).replace(lengthAt, 4, QByteArray("\x7f\xff\xff\xff", 4)),
          QByteArray(whole).replace(widthAt, 4, QByteArray("\0\0\0\x11", 4))}) {
        ASSERT_TRUE(testsupport::WriteBytes(path, damaged));
        RenderedImageFile reader(path, "theme 2");
        EXPECT_TRUE(reader.Find("s@16@2").isNull());
        reader.Add("s@16@2", small);
        ASSERT_TRUE(reader.Save());
        EXPECT_EQ(testsupport::ReadBytes(path), whole);
    }
}

TEST(RibbonStripsTest, StripImagesReachTheFileTheNextStartReads) {
    const QPixmap rendered = StripPixmap(722, 13, kLargeImageSize, "Photo");
    ASSERT_FALSE(rendered.isNull());
    // Written a moment after it was rendered.
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(RenderedImagesPath()) && clock.elapsed() < 5000)
        QTest::qWait(50);
    RenderedImageFile next(RenderedImagesPath(), IconThemeStamp());
    EXPECT_EQ(next.Find("camera-photo@32@1"), rendered.toImage());
}
