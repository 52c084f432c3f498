// The viewer toolkit's fonts, font measures and colour mixing, on the pinned fonts.
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextCache.h"

#include "DrawPrimitivesTestSupport.h"
#include "core/gui/FontUtils.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>

#include <cstring>
#include <functional>

#include <memory>

using namespace primitivetest;

namespace {

constexpr COLORREF kDvToolkitFontsBlack = 0x000000;

// A null font or a failed GetLogFont records a failure without ending the test, and the zeroed
// structure is returned. Callers can therefore read a field such as lfWeight from the result
// without a null check of their own.
LOGFONTW LogOf(const CFont* font) {
    LOGFONTW lf{};
    EXPECT_TRUE(font && font->GetLogFont(lf));
    return lf;
}

// A context over a small image for the measures.
struct Measuring {
    // The declaration order matters: members are built from top to bottom, so the painter finds a
    // finished image and the context a finished painter. They are destroyed in reverse, which ends
    // the painter before its image goes.
    QImage image{10, 10, QImage::Format_RGB32};
    QPainter painter{&image};
    Dc dc{painter};
};

TEST(DvToolkitFontsTest, WeightNamesAreComparedExactly) {
    const struct {
        const char* name;
        // The name has to match in case and length: "Bold", "bold " and the empty name all fall
        // back to 400, the same weight as "normal". Each name is checked twice, by the lookup
        // alone and through a font made from it.
        int weight;
    } cases[] = {{"light", 300}, {"normal", 400}, {"regular", 400}, {"medium", 500}, {"semibold", 600},
                 {"bold", 700},  {"heavy", 900},  {"Bold", 400},    {"", 400},       {"bold ", 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FontWeightFromName(QString::fromLatin1(c.name)), c.weight);
        CFont* held = nullptr;
        // The pointer starts as null in each round and the font is freed at the end of it, so a
        // weight read here cannot stem from the name tried before.
        ASSERT_TRUE(CreateFontFromSpec(held, {QStringLiteral("Arial"), 12, QString::fromLatin1(c.name)}));
        EXPECT_EQ(LogOf(held).lfWeight, c.weight);
        DeleteGdiObjectPtr(held);
    }
}

TEST(DvToolkitFontsTest, FontsFromSpecReplaceTheHeldOne) {
    // The application font's description is the reference for whatever a spec leaves open, so the
    // test does not depend on which font the application runs with.
    const LOGFONTW app = LogFontFromQFont(QGuiApplication::font());
    CFont* held = nullptr;
    // Size 0 is a valid request and ends up as height 0, which leaves the size open. The refusal
    // further down starts at -1.
    ASSERT_TRUE(CreateFontFromSpec(held, {QStringLiteral("Arial"), 0, QStringLiteral("bold")}));
    EXPECT_EQ(LogOf(held).lfHeight, 0);
    EXPECT_EQ(platform::GetLogFontFaceName(LogOf(held)), QStringLiteral("Arial"));

    // An empty face keeps the application font's, the other fields too.
    ASSERT_TRUE(CreateFontFromSpec(held, {QString(), 13, QStringLiteral("normal")}));
    EXPECT_EQ(platform::GetLogFontFaceName(LogOf(held)), platform::GetLogFontFaceName(app));
    // The spec's positive pixel size is stored negated: 13 becomes -13. In a LOGFONTW a negative
    // height means the height of the characters, a positive one that of the whole cell.
    EXPECT_EQ(LogOf(held).lfHeight, -13);
    EXPECT_EQ(LogOf(held).lfItalic, app.lfItalic);

    // A face longer than the field is cut to 31 characters and the font still made.
    const QString longFace = QString(40, u'F');
    // The face field holds 32 characters including the closing null, so of the 40 letters 31
    // remain.
    ASSERT_TRUE(CreateFontFromSpec(held, {longFace, 10, QString()}));
    EXPECT_EQ(platform::GetLogFontFaceName(LogOf(held)), longFace.left(31));

    // A negative size frees the held font and makes none, in both holder forms.
    EXPECT_FALSE(CreateFontFromSpec(held, {QStringLiteral("Arial"), -1, QString()}));
    EXPECT_EQ(held, nullptr);
    std::unique_ptr<CFont> owned;
    // The font made here has to be in the holder before the refused call below, as otherwise the
    // null check after it would hold without anything having been released.
    ASSERT_TRUE(CreateFontFromSpec(owned, {QStringLiteral("Arial"), 9, QStringLiteral("heavy")}));
    EXPECT_EQ(LogOf(owned.get()).lfWeight, 900);
    EXPECT_FALSE(CreateFontFromSpec(owned, {QStringLiteral("Arial"), -1, QString()}));
    EXPECT_EQ(owned, nullptr);
}

TEST(DvToolkitFontsTest, DerivedFontsSwitchOnTheAskedAttributes) {
    const CFont base = MakePinnedFont(-14);
    CFont* held = nullptr;
    // The four flags stand for bold, italic, underline and strike-out in this order, as the checks
    // below show. Bold sets the weight to 700, and the height of -14 comes over from the base
    // unchanged.
    ASSERT_TRUE(DeriveFont(&base, held, true, false, true, false));
    LOGFONTW lf = LogOf(held);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfHeight, -14);
    // A flag not set keeps the base's value.
    CFont* again = nullptr;
    // The bold, underlined font from above is the base now. Italic and strike-out are added while
    // the two flags passed as false do not switch anything off, so all four attributes are set in
    // the result.
    ASSERT_TRUE(DeriveFont(held, again, false, true, false, true));
    lf = LogOf(again);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    // A null base answers true and leaves the holder empty.
    EXPECT_TRUE(DeriveFont(nullptr, held, true, true, true, true));
    EXPECT_EQ(held, nullptr);
    std::unique_ptr<CFont> owned;
    ASSERT_TRUE(DeriveFont(&base, owned, false, false, false, true));
    EXPECT_EQ(LogOf(owned.get()).lfStrikeOut, 1);
    EXPECT_TRUE(DeriveFont(nullptr, owned, false, false, false, false));
    EXPECT_EQ(owned, nullptr);
    DeleteGdiObjectPtr(again);
    // This holder is already empty, so the line also covers deleting nothing, in the unique_ptr
    // form.
    DeleteGdiObjectPtr(owned);
    EXPECT_EQ(again, nullptr);
}

TEST(DvToolkitFontsTest, BlendColorMixesAndClamps) {
    const COLORREF red = 0x0000FF;
    const COLORREF white = 0xFFFFFF;
    const struct {
        double t;
        // A COLORREF keeps red in the lowest byte. Halfway from red to white, red stays 255 while
        // green and blue reach 127.5, cut to 0x7F, hence 0x7F7FFF. A share of 2 counts as 1 and a
        // share of -1 as 0.
        COLORREF expected;
    } cases[] = {{0.5, 0x7F7FFF}, {2, white}, {-1, red}, {0, red}, {1, white}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(BlendColor(red, white, c.t), c.expected);
    }
}

// The measure chain follows the truncations of the font's real line height; 0 without font.
TEST(DvToolkitFontsTest, MetricsFollowTheLineHeight) {
    Measuring m;
    // Set once some size between 6 and 40 pixels gives a line of 16 pixels. Without the check
    // after the loop, a font that never has this height would skip the literal numbers unnoticed.
    bool saw16 = false;
    for (int pixels = 6; pixels <= 40; ++pixels) {
        SCOPED_TRACE(pixels);
        const CFont font = MakePinnedFont(-pixels);
        QFont qfont = font.GetQFont();
        // The metrics are taken for the same image the context paints on, because Qt resolves a
        // font against its paint device and another device could give other numbers.
        const QFontMetrics fm(qfont, &m.image);
        const int height = fm.ascent() + fm.descent();
        TEXTMETRICW tm;
        ASSERT_TRUE(GetFontMetrics(&m.dc, &font, tm));
        EXPECT_EQ(tm.tmHeight, height);
        EXPECT_EQ(tm.tmAscent, fm.ascent());
        EXPECT_EQ(tm.tmDescent, fm.descent());
        // Internal leading is what the line has beyond the asked character size: a 16 pixel line
        // of a 14 pixel font has 2.
        EXPECT_EQ(tm.tmInternalLeading, height - pixels);
        EXPECT_EQ(FontLineHeight(&m.dc, &font), height);
        EXPECT_EQ(FontVisualHeight(&m.dc, &font), fm.ascent() - fm.descent());
        // The multiplication comes before the integer division. A visual height of 8 gives 16 / 3
        // = 5, whereas dividing first would give 2 * 2 = 4.
        EXPECT_EQ(FontTwoThirdsHeight(&m.dc, &font), 2 * (fm.ascent() - fm.descent()) / 3);
        // Each measure is cut to an int before the next one builds on it. A height of 19 gives a
        // half of 9, a tick of int(7.2) = 7 and a gap of int(5.6) = 5; one product without the
        // cuts would be int(6.08) = 6.
        const int half = int(height * 0.5);
        EXPECT_EQ(HalfLineHeight(&m.dc, &font), half);
        EXPECT_EQ(LabelSpacing(&m.dc, &font), int(height * 1.2));
        EXPECT_EQ(TickLength(&m.dc, &font), int(half * 0.8));
        EXPECT_EQ(TickLabelGap(&m.dc, &font), int(int(half * 0.8) * 0.8));
        // No height is negative, so a call that answers true without writing its result would be
        // noticed.
        int queried = -5;
        EXPECT_TRUE(QueryFontLineHeight(&m.dc, &font, queried));
        EXPECT_EQ(queried, height);
        // Here the expected values are plain numbers instead of the formulas above: 16 gives 8,
        // then int(6.4) = 6, then int(4.8) = 4.
        if (height == 16) {
            saw16 = true;
            EXPECT_EQ(HalfLineHeight(&m.dc, &font), 8);
            EXPECT_EQ(TickLength(&m.dc, &font), 6);
            EXPECT_EQ(TickLabelGap(&m.dc, &font), 4);
        }
    }
    EXPECT_TRUE(saw16);
}

// A widget that hands its painter to the test while it paints.
class PaintingWidget : public QWidget {
public:
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Calling an empty std::function throws, so a widget without a callback paints nothing.
        // The painter lives only as long as this event, and a callback must not keep it.
        if (paint)
            paint(painter);
    }
};

// The metrics as the font selected into the context gives them, measured anew.
TEXTMETRICW SelectedMetrics(Dc& dc, const CFont& font) {
    // The guard has to exist before the font is selected, since it covers the selection made in
    // this scope; the caller checks that the painter's font is unchanged afterwards.
    platform::ui::DcFontGuard guard(dc);
    dc.SelectFont(CachedQFont(font));
    TEXTMETRICW tm{};
    dc.GetTextMetrics(tm);
    return tm;
}

// The kept metrics of a font are those of the font selected into the painter at hand, whatever
// the painter resolves it against: an image's, widgets' of other fonts in turn (the size, the
// stretch and the hinting a description leaves open come from the widget's font); and the
// context's font is the same after.
TEST(DvToolkitFontsTest, KeptMetricsAreThoseOfTheSelectedFontOnEveryPainter) {
    std::vector<CFont> fonts;
    fonts.push_back(MakePinnedFont(-12));
    // A positive height asks for the cell height, unlike the -12 before it, so both ways to state
    // a size are covered.
    fonts.push_back(MakePinnedFont(17));
    CFont* open = nullptr;
    ASSERT_TRUE(CreateFontFromSpec(open, {QString(), 0, QStringLiteral("bold")}));
    CFont openCopy;
    // The copy has to be made before the original is deleted. The vector then owns its fonts by
    // value and nothing is left to free at the end of the test.
    CopyFont(openCopy, *open);
    DeleteGdiObjectPtr(open);
    fonts.push_back(std::move(openCopy));
    LOGFONTW serif{};
    serif.lfHeight = -15;
    serif.lfWeight = 700;
    serif.lfItalic = 1;
    platform::SetLogFontFaceName(serif, QStringLiteral("DejaVu Serif"));
    fonts.emplace_back();
    fonts.back().CreateFontIndirect(serif);

    QFont large = QGuiApplication::font();
    large.setPixelSize(31);
    QFont wide = QGuiApplication::font();
    wide.setPixelSize(9);
    wide.setStretch(QFont::Expanded);
    wide.setHintingPreference(QFont::PreferNoHinting);
    PaintingWidget plain, big, stretched;
    big.setFont(large);
    stretched.setFont(wide);
    // The assertion inside returns from this lambda alone, so a failed measurement ends the
    // comparison on one painter and the test goes on with the next.
    const auto compare = [&](QPainter& painter, const char* where) {
        Dc dc(painter);
        const QFont before = painter.font();
        for (const CFont& font : fonts)
            for (int i = 0; i < 2; ++i) {
                // Each font is asked for twice in a row, so the second answer can come from what
                // was kept at the first. Both structures start from {}, because memcmp below
                // compares them whole, including fields neither call fills.
                TEXTMETRICW kept{};
                ASSERT_TRUE(CachedSelectedTextMetrics(dc, font, kept));
                const TEXTMETRICW selected = SelectedMetrics(dc, font);
                EXPECT_EQ(std::memcmp(&kept, &selected, sizeof kept), 0)
                    << where << " font " << &font - fonts.data() << " height " << kept.tmHeight << " against "
                    << selected.tmHeight;
            }
        EXPECT_EQ(painter.font(), before) << where;
    };
    plain.resize(20, 20);
    big.resize(20, 20);
    stretched.resize(20, 20);
    // In the second round each painter comes up again after the others have been measured, so
    // metrics kept for one painter and wrongly handed to another would show.
    for (int round = 0; round < 2; ++round) {
        Measuring m;
        compare(m.painter, "image");
        // grab() paints before it returns, so the references captured here are still valid when
        // the callback runs. The callbacks are replaced before the next grab in the following
        // round or after the loop.
        plain.paint = [&](QPainter& p) { compare(p, "plain widget"); };
        big.paint = [&](QPainter& p) { compare(p, "widget of 31 pixels"); };
        stretched.paint = [&](QPainter& p) { compare(p, "stretched widget"); };
        (void)plain.grab();
        (void)big.grab();
        (void)stretched.grab();
    }
    // The stretch the description leaves open is the widget's: the widgets' own paints measured.
    TEXTMETRICW onStretched{}, onPlain{};
    stretched.paint = [&](QPainter& p) {
        Dc dc(p);
        CachedSelectedTextMetrics(dc, fonts[0], onStretched);
    };
    plain.paint = [&](QPainter& p) {
        Dc dc(p);
        CachedSelectedTextMetrics(dc, fonts[0], onPlain);
    };
    (void)stretched.grab();
    (void)plain.grab();
    // Stretch changes widths and not heights: the same 12 pixel description is as high on both
    // widgets, but its average character is wider on the expanded one.
    EXPECT_EQ(onStretched.tmHeight, onPlain.tmHeight);
    EXPECT_GT(onStretched.tmAveCharWidth, onPlain.tmAveCharWidth);
}

TEST(DvToolkitFontsTest, EveryMeasureIsZeroWithoutFontOrContext) {
    Measuring m;
    const CFont empty;
    const CFont font = MakePinnedFont(-12);
    using Measure = int (*)(Dc*, const CFont*);
    // The seven measures share one signature, so a single loop can try a null font, a font object
    // with nothing created in it, and a null context. The last check uses valid input and shows
    // that the zeros come from what is missing.
    const Measure measures[] = {FontLineHeight, FontVisualHeight, FontTwoThirdsHeight, HalfLineHeight,
                                LabelSpacing,   TickLength,       TickLabelGap};
    for (const Measure measure : measures) {
        EXPECT_EQ(measure(&m.dc, nullptr), 0);
        EXPECT_EQ(measure(&m.dc, &empty), 0);
        EXPECT_EQ(measure(nullptr, &font), 0);
        EXPECT_GT(measure(&m.dc, &font), 0);
    }
    TEXTMETRICW tm;
    // 77 stands in for an earlier result: a refused call has to leave the caller's structure
    // untouched, as the int of 5 below checks for the line height.
    tm.tmHeight = 77;
    EXPECT_FALSE(GetFontMetrics(&m.dc, nullptr, tm));
    EXPECT_FALSE(GetFontMetrics(nullptr, &font, tm));
    EXPECT_EQ(tm.tmHeight, 77);
    int out = 5;
    EXPECT_FALSE(QueryFontLineHeight(&m.dc, &empty, out));
    EXPECT_EQ(out, 5);
}

TEST(DvToolkitFontsTest, ScrollBarWidthIsTheSystemsPlusOne) {
    EXPECT_EQ(VerticalScrollBarWidth(), GetSystemMetrics(SM_CXVSCROLL) + 1);
    // A system width of 0 would satisfy the line above with 1, so this one demands a real scroll
    // bar width.
    EXPECT_GT(VerticalScrollBarWidth(), 1);
}

// The made fonts draw as asked, and measuring leaves every context state as it was.
TEST(DvToolkitFontsTest, MadeFontsDrawAndMeasuresLeaveTheContext) {
    // Statics can be used in the table's captureless draw functions. The deletions at the end
    // leave them null, so a repeated run starts afresh.
    static CFont* bold = nullptr;
    static CFont* normal = nullptr;
    static CFont* struck = nullptr;
    CreateFontFromSpec(bold, {QStringLiteral("Arial"), 20, QStringLiteral("bold")});
    CreateFontFromSpec(normal, {QStringLiteral("Arial"), 20, QStringLiteral("normal")});
    DeriveFont(normal, struck, false, false, false, true);
    const auto inkWidth = [](const Canvas& c) { return c.InkBox().width(); };
    // Written by the check of the first row and read by that of the second, so the normal text has
    // to stay ahead of the bold one in the table.
    static int normalWidth = 0;
    std::vector<Primitive> table = {
        {"normal 20 px",
         [](Dc* dc) {
             DrawTextAligned(dc, QStringLiteral("Wgh"), {5, 10}, kDvToolkitFontsBlack, normal, 1, 1, false, nullptr);
         },
         [&](const Canvas& c) {
             normalWidth = inkWidth(c);
             const int lineHeight = TextExtentIn(*normal, QStringLiteral("W")).height();
             EXPECT_NEAR(c.InkBox().height(), lineHeight, lineHeight / 3);
         }},
        {"bold 20 px: wider ink",
         [](Dc* dc) {
             DrawTextAligned(dc, QStringLiteral("Wgh"), {5, 10}, kDvToolkitFontsBlack, bold, 1, 1, false, nullptr);
         },
         [&](const Canvas& c) { EXPECT_GT(inkWidth(c), normalWidth); }},
        {"struck out: ink across the middle",
         [](Dc* dc) {
             DrawTextAligned(dc, QStringLiteral("ooo"), {5, 10}, kDvToolkitFontsBlack, struck, 1, 1, false, nullptr);
         },
         [](const Canvas& c) {
             // The strike line crosses the gaps between the letters.
             const QRect ink = c.InkBox();
             // Letters alone leave gaps in every pixel row, while a strike line fills one from end
             // to end. The fullest row therefore has to reach the width of the ink, less 2 pixels
             // for the rounded edges.
             int longest = 0;
             for (int y = ink.top(); y <= ink.bottom(); ++y)
                 longest = std::max(longest, c.InRow(y, ink.left(), ink.right()));
             EXPECT_GE(longest, ink.width() - 2);
         }},
        {"measures draw nothing",
         [](Dc* dc) {
             TEXTMETRICW tm;
             int h = 0;
             GetFontMetrics(dc, normal, tm);
             FontLineHeight(dc, normal);
             FontVisualHeight(dc, normal);
             FontTwoThirdsHeight(dc, normal);
             HalfLineHeight(dc, normal);
             LabelSpacing(dc, normal);
             TickLength(dc, normal);
             TickLabelGap(dc, normal);
             QueryFontLineHeight(dc, normal, h);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
    };
    // The draw functions use the three fonts while the table runs, so the deletions have to come
    // after it.
    RunPrimitiveTable(table, "dv-toolkit-fonts.png", 80, 40);
    DeleteGdiObjectPtr(bold);
    DeleteGdiObjectPtr(normal);
    DeleteGdiObjectPtr(struck);
}

} // namespace
