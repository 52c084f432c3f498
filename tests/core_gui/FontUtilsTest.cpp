#include "core/gui/FontUtils.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// Measured under one font file that the system's packages install, never a fallback.
class FontUtilsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        s_family = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }
    void SetUp() override {
        if (s_family.isEmpty())
            GTEST_SKIP() << "DejaVuSans.ttf (fonts-dejavu-core) is missing";
    }
    static LOGFONTW Describe(int height) {
        LOGFONTW logFont;
        logFont.lfHeight = height;
        logFont.lfWeight = 400;
        platform::SetLogFontFaceName(logFont, s_family);
        return logFont;
    }
    static QString s_family;
};
QString FontUtilsTest::s_family;

TEST_F(FontUtilsTest, MeasuresTheTextHeightOfX) {
    QImage canvas(50, 50, QImage::Format_RGB32);
    QPainter dc(&canvas);
    const QFont before = dc.font();

    // A negative height is the character height in pixels: DejaVu Sans's ascent and
    // descent (0.928 and 0.236 of the em) make a 20-pixel font 24 pixels high.
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(Describe(-20)));
    EXPECT_EQ(GetFontTextHeight(dc, font), 24);
    EXPECT_EQ(dc.font(), before);

    // A positive height is the cell height itself.
    CFont cell;
    ASSERT_TRUE(cell.CreateFontIndirect(Describe(30)));
    EXPECT_NEAR(GetFontTextHeight(dc, cell), 30, 1);

    // Twice the characters, twice the height, rounded up by the face's own metrics.
    CFont large;
    ASSERT_TRUE(large.CreateFontIndirect(Describe(-40)));
    EXPECT_EQ(GetFontTextHeight(dc, large), 47);
}

TEST_F(FontUtilsTest, TakesTheDescriptionsStyle) {
    LOGFONTW description = Describe(-40);
    description.lfWeight = 700;
    description.lfItalic = 1;
    description.lfUnderline = 1;
    const QFont font = QFontFromLogFont(description);
    EXPECT_EQ(font.family(), s_family);
    EXPECT_EQ(font.pixelSize(), 40);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    description.lfWeight = 0;
    EXPECT_EQ(QFontFromLogFont(description).weight(), QFont::Normal);
}

TEST_F(FontUtilsTest, CopiesAndResizesFonts) {
    CFont source;
    ASSERT_TRUE(source.CreateFontIndirect(Describe(-13)));
    EXPECT_FALSE(source.CreateFontIndirect(Describe(-99)));
    EXPECT_EQ(GetFontHeight(source), -13);

    CFont copy;
    CopyFont(copy, source);
    LOGFONTW copied;
    ASSERT_TRUE(copy.GetLogFont(copied));
    EXPECT_EQ(platform::GetLogFontFaceName(copied), s_family);
    EXPECT_EQ(copied.lfHeight, -13);

    SetFontHeight(copy, -26);
    EXPECT_EQ(GetFontHeight(copy), -26);
    EXPECT_EQ(GetFontHeight(source), -13);
    EXPECT_EQ(copy.GetQFont().pixelSize(), 26);
    ASSERT_TRUE(copy.GetLogFont(copied));
    EXPECT_EQ(platform::GetLogFontFaceName(copied), s_family);

    CFont empty;
    EXPECT_EQ(GetFontHeight(empty), 0);
}

} // namespace
