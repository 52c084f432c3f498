// Text measuring on a given context and on the shared measuring context: shortening a text
// from its front, one line against a measured block, and the same results from four threads.
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitives.h"
#include "core/gui/FontUtils.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <thread>
#include <vector>

using platform::ui::Dc;
using platform::ui::RECT;

namespace {

// Measures and shortens texts with one fixed font, and compares the results with Qt's own metrics.
// The fixture supplies an image, a painter on it, a context on the painter and the font. Tests
// pass that context or a null one, since both routes must work and their handling of line breaks
// differs. The last test repeats the context-free measuring from several threads at once against
// results taken beforehand.
class TextMeasuring : public ::testing::Test {
protected:
    TextMeasuring() : m_Image(MakeOffscreenImage(200, 50)), m_Painter(&m_Image), m_Dc(m_Painter) {
        // The braces zero the structure, so the fields not set below reach CreateFontIndirect as 0
        // and not as stray memory.
        LOGFONTW lf{};
        lf.lfWeight = 400;
        platform::SetLogFontFaceName(lf, QStringLiteral("Liberation Sans"));
        lf.lfHeight = -14;
        m_Font.CreateFontIndirect(lf);
    }
    int Width(const QString& text) const {
        // The image is passed as the device so that the metrics use its resolution, the same one
        // the fixture's context draws at.
        return QFontMetrics(m_Font.GetQFont(), &m_Image).horizontalAdvance(text);
    }

    // The order matters: members are built from top to bottom and destroyed in reverse, so the
    // painter exists before the context and is gone before its image.
    QImage m_Image;
    QPainter m_Painter;
    Dc m_Dc;
    CFont m_Font;
};

TEST_F(TextMeasuring, ShortenTextFromFrontGivesUpKeepsOrCutsTwoCharactersAStep) {
    const QString text = QStringLiteral("Machine 12 / Bearing outboard / velocity");
    const int full = Width(text);
    for (Dc* dc : {&m_Dc, static_cast<Dc*>(nullptr)}) {
        QString s = text;
        // 0.4 is the smallest share of the text worth keeping. A third of the full width is below
        // it, so the function returns false without cutting.
        EXPECT_FALSE(ShortenTextFromFront(s, dc, &m_Font, full / 3, 0.4, 2));
        EXPECT_EQ(s, text) << "three times too wide is given up unchanged";

        s = text;
        EXPECT_TRUE(ShortenTextFromFront(s, dc, &m_Font, full, 0.4, 2));
        EXPECT_EQ(s, text);

        // 10 % too wide: ".." and the tail, two characters shorter a step, the first that fits.
        const int width = int(full / 1.1);
        s = text;
        EXPECT_TRUE(ShortenTextFromFront(s, dc, &m_Font, width, 0.4, 2));
        ASSERT_TRUE(s.startsWith(QStringLiteral("..")));
        // The two dots don't count as text: from 40 characters, a result of 36 holds a tail of 34,
        // so 6 were cut. With a step of 2 the cut must be even.
        const qsizetype cut = text.size() - (s.size() - 2);
        EXPECT_EQ(cut % 2, 0);
        EXPECT_EQ(s.mid(2), text.mid(cut));
        EXPECT_LE(Width(s), width);
        EXPECT_GT(Width(QStringLiteral("..") + text.mid(cut - 2)), width) << "one step less would not fit";
    }
}

TEST_F(TextMeasuring, LeadingDotsNeverStack) {
    const QString text = QStringLiteral("....abcdefghijklmnopqrstuvwxyz");
    QString s = text;
    EXPECT_TRUE(ShortenTextFromFront(s, &m_Dc, &m_Font, Width(text) * 8 / 10, 0.4, 2));
    EXPECT_TRUE(s.startsWith(QStringLiteral("..")));
    // Cutting two characters leaves a tail that itself begins with two dots, and a prefix would
    // turn that into four. The character after the prefix must therefore not be a dot.
    EXPECT_NE(s[2], QLatin1Char('.')) << s.toStdString();
    EXPECT_TRUE(text.endsWith(s.mid(2)));
}

TEST_F(TextMeasuring, TheStepLimitGivesUpWithTheLastShortenedForm) {
    // ".." alone is wider than the width, while 0.01 x the text is not: every step fails.
    const QString text = QStringLiteral("WWWWWWWW");
    QString s = text;
    EXPECT_FALSE(ShortenTextFromFront(s, &m_Dc, &m_Font, Width(QStringLiteral("..")) - 1, 0.01, 2));
    // False does not promise an unchanged text: giving up at the start leaves it as it was, but
    // running out of steps leaves the shortened form.
    EXPECT_EQ(s, QStringLiteral(".."));
    s = text;
    EXPECT_FALSE(ShortenTextFromFront(s, &m_Dc, nullptr, 1000, 0.4, 2)) << "no font";
}

TEST_F(TextMeasuring, AnEmptyTextMeasuresNothing) {
    // The size starts non-empty, so finding it empty shows that the call reset it. The rectangle
    // below is treated differently: its failed calls leave it untouched.
    QSize size(5, 5);
    const QFont font = m_Font.GetQFont();
    EXPECT_EQ(MeasureTextExtent(&m_Dc, &font, QString(), size), 0);
    EXPECT_TRUE(size.isEmpty());
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(MeasureTextRect(&m_Dc, &m_Font, QString(), &r), 0);
    EXPECT_EQ(MeasureTextRect(nullptr, nullptr, QStringLiteral("x"), &r), 0);
    EXPECT_EQ(CalcTextRect(&m_Font, QStringLiteral("x"), nullptr), 0);
    EXPECT_EQ(r, (RECT{1, 2, 3, 4}));
}

TEST_F(TextMeasuring, WithAContextOneLineWithoutItAMeasuredBlock) {
    const QString text = QStringLiteral("short\na longer second line");
    const QFontMetrics metrics(m_Font.GetQFont(), &m_Image);
    RECT one{10, 20, 0, 0};
    ASSERT_EQ(MeasureTextRect(&m_Dc, &m_Font, text, &one), 1);
    // With a context the line break starts no new line: the height is one line and the width is
    // the advance of the whole string.
    EXPECT_EQ(one.bottom - one.top, metrics.height());
    EXPECT_EQ(one.right, 10 + metrics.horizontalAdvance(text));

    RECT block{10, 20, 0, 0};
    ASSERT_EQ(MeasureTextRect(nullptr, &m_Font, text, &block), 1);
    // Without a context the break counts: two lines high and as wide as the longer one. One pixel
    // is allowed for rounding.
    EXPECT_GE(block.bottom - block.top, 2 * metrics.height() - 1);
    EXPECT_NEAR(block.right - block.left, metrics.horizontalAdvance(QStringLiteral("a longer second line")),
                1);
    RECT drawn{10, 20, 0, 0};
    m_Dc.SelectFont(m_Font.GetQFont());
    m_Dc.DrawText(text, drawn, platform::ui::DT_CALCRECT);
    EXPECT_EQ(block, drawn) << "measures as it draws on an off-screen image";
    RECT calc{10, 20, 0, 0};
    ASSERT_EQ(CalcTextRect(&m_Font, text, &calc), 1);
    EXPECT_EQ(calc, block);
    RECT named{10, 20, 0, 0};
    EXPECT_EQ(MeasureTextRect(&m_Font, text, &named), 1);
    EXPECT_EQ(named, block);
}

TEST_F(TextMeasuring, FourThreadsMeasureAsOne) {
    const QStringList texts = {QStringLiteral("0.125"), QStringLiteral("Bearing outboard\nvelocity"),
                               QStringLiteral("12:12:12"), QStringLiteral("mm/s RMS")};
    // The expected rectangles are measured on this thread before the others start, so they are
    // only read while the threads run.
    std::vector<RECT> expected;
    for (const QString& t : texts) {
        RECT r{};
        CalcTextRect(&m_Font, t, &r);
        expected.push_back(r);
    }
    // Sized before the threads start and never resized; each thread writes only its own element,
    // so no lock is needed.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10000; ++i) {
                // The offset t puts the threads on different texts: thread 0 goes through 0, 1, 2,
                // 3 and thread 1 through 1, 2, 3, 0. Odd indices use CalcTextRect and even ones
                // MeasureTextRect, so the two must also agree with each other.
                const int k = (i + t) % texts.size();
                RECT r{};
                if (k % 2)
                    CalcTextRect(&m_Font, texts[k], &r);
                else
                    MeasureTextRect(nullptr, &m_Font, texts[k], &r);
                if (!(r == expected[k]))
                    ++mismatches[t];
            }
        });
    // Joining comes before the counts are read, and before the locals that the threads hold by
    // reference go out of scope.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
