// The family overlays on a real spectrum painter over a stored record, with the family marks
// hook installed: the label layout (lift, stacking, the three passes, leaders), the drawing
// (fill, outline, markers, the active family's lines), the mouse (release, drag) and the
// overlays built from a family set.
#include "FamilyTestSupport.h"
#include "PainterTestSupport.h"
#include "SpecRecordTestSupport.h"

#include "controls/DrawPrimitivesText.h"
#include "core/ValueText.h"
#include "core/gui/FontUtils.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/families/FamilyList.h"
#include "graphs/families/FamilyListCtrl.h"
#include "graphs/families/FamilyOverlays.h"
#include "graphs/families/IFamilyListOwner.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphSpec.h"

#include <QPainter>

#include <memory>

namespace {

using namespace painter_test;
using platform::ui::POINT;
using platform::ui::RECT;

constexpr COLORREF kOutline = 0x0000A0; // (160, 0, 0): the label pen
constexpr COLORREF kSelFill = 0x00AAFF; // (255, 170, 0): the highlighted fill
constexpr COLORREF kGreen = 0x00A000;   // (0, 160, 0)
constexpr COLORREF kMagenta = 0xC800C8; // (200, 0, 200)
constexpr COLORREF kTeal = 0x909000;    // (0, 144, 144)
const QColor kOutlineColor = ToQColor(kOutline);
const QColor kSignalColor = ToQColor(kSignal);

// The spectrum window (or another kind) of the painter: its movables and the families it was
// asked to select.
class FamilyPainterOwner : public PainterTestOwner {
public:
    // The pointers are borrowed: the painter receives raw pointers to overlays that the test owns,
    // so these must outlive the next paint. The list is appended to, so entries already in it are
    // kept.
    int GetMovablesForPainter(IDataProvider*, std::vector<IMovable*>& list) override {
        list.insert(list.end(), movables.begin(), movables.end());
        return 1;
    }
    // The family number arrives in wParam. The message is noted and still handed to the base
    // class, so listening here changes nothing in how it is handled.
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == IFamily::WM_SPEC_SELECT_FAMILY)
            selected.push_back(int(intptr_t(wParam)));
        return PainterTestOwner::DefWindowProc(message, wParam, lParam);
    }
    std::vector<IMovable*> movables;
    std::vector<int> selected;
};

// 200 lines of 1.25 Hz at 1 with the given lines raised.
std::vector<float> FamilyOverlaysLines(const std::vector<std::pair<int, float>>& peaks) {
    // Line n lies at n * 1.25 Hz, so entry 80 is 100 Hz and the last entry, 199, is 248.75 Hz.
    // Entries that are not raised stay at 1, which gives a flat curve to measure label heights
    // against.
    std::vector<float> v(200, 1.f);
    for (const auto& [line, value] : peaks)
        v[size_t(line)] = value;
    return v;
}

// Fills an overlay directly, without a family set. The layout fields (box, mode, anchor, leader)
// keep their initial values until a paint places the label.
std::unique_ptr<CFreqFamily> MakeOverlay(int number, const QString& name, double hz, COLORREF colour,
                                         std::vector<FamilyLine> lines = {}, int highlighted = 0) {
    auto f = std::make_unique<CFreqFamily>();
    f->m_Number = number;
    f->m_Name = name;
    f->m_Frequency = hz;
    f->m_Colour = int32_t(colour);
    f->m_Lines = std::move(lines);
    f->m_Highlighted = highlighted;
    return f;
}

// Expected heights are measured with the label font in use rather than written as numbers, so the
// checks hold whichever font the machine supplies.
int TextHeight(const QString& text) {
    RECT r{};
    CalcTextRect(&g_GraphStyleSet.fntLabel, text, &r);
    return r.Height();
}

class FamilyOverlaysTest : public PainterFixtureT<FamilyPainterOwner> {
protected:
    // The stored records of the real file, made and closed with the painter fixture.
    class Records : public spectest::SpecRecordTest {
    public:
        // SetUp and TearDown of a test fixture are protected; these forwarders let the outer
        // fixture run the record fixture as an ordinary member.
        void Start() { SetUp(); }
        void Stop() { TearDown(); }
        // An empty body makes the class concrete. It is never run as a test of its own.
        void TestBody() override {}
        // Stores one spectrum with the given amplitudes and returns its amplitude line. Empty
        // flags become a zero for each line, so no line is marked. Each call adds a cell with a
        // new name: F1, then F2 and so on.
        CProviderSpecAmplitude* Line(const std::vector<float>& values,
                                     const std::vector<uint8_t>& flags = {}) {
            PlainView();
            spectest::SpecLines l = spectest::RampLines(int(values.size()));
            l.a = values;
            l.flags = flags.empty() ? std::vector<uint8_t>(values.size(), 0) : flags;
            auto* cell = AddSpec(QStringLiteral("F%1").arg(++m_Cells));
            StoreSpectrum(cell, 0, At(0), l);
            return CurrentAmplitudeLine(cell);
        }
        // Reads the newest kept buffer, so a spectrum must have been stored with Line() first;
        // with no buffers, back() would be undefined.
        CRecSpec* Record() { return m_KeptBuffers.back()->GetActiveRecord(); }
        using SpecRecordTest::View;

    private:
        int m_Cells = 0;
    };

    // The painter fixture comes up before the records and TearDown runs in the opposite order. The
    // colours are set after the base SetUp so that they are the ones in force when a test paints.
    void SetUp() override {
        PainterFixtureT<FamilyPainterOwner>::SetUp();
        m_Data.Start();
        InstallFamilyMarks();
        g_GraphStyleSet.SetLabel(kOutline);
        g_GraphStyleSet.clrSelFreqFam = kSelFill;
        g_GraphStyleSet.clrShadowSignal = MakeColorRef(0, 170, 0);
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.DrawHidePeak = 0;
        s.DispRefer = 0;
        s.DefSpecCursor = 0;
        s.SpecLocatePeak = 0;
        s.TopPeakCnt = 0;
        // Three digits here must agree with the 3 passed to FormatValueText where the label text
        // is checked.
        s.ValPrec = 3;
    }
    void TearDown() override {
        m_Data.Stop();
        PainterFixtureT<FamilyPainterOwner>::TearDown();
    }

    // The window kind is set on the owner before the painter is made. The painter is given the
    // addresses of the fixture's scales and cursor, so a test that wants another x range assigns
    // m_X first.
    CGraphSpec* Painter(CProviderSpecAmplitude* line, int kind = IGraphWnd::kGraphWndSpectrum) {
        GetOwner()->kind = kind;
        auto* painter = MakePainter<CGraphSpec>();
        painter->SetPainterScales(&m_X, &m_Y);
        painter->SetGraphView(&m_Data.View());
        painter->SetCursor(&m_Cursor);
        painter->SetLineProvider(line);
        return painter;
    }
    // Replaces the earlier set and does not add to it; an empty list therefore removes the labels
    // from the next paint. Ownership stays with the caller's vector.
    void Show(const std::vector<std::unique_ptr<CFreqFamily>>& families) {
        GetOwner()->movables.clear();
        for (const auto& f : families)
            GetOwner()->movables.push_back(f.get());
    }
    // The painter's whole paint with its overlays.
    static QImage DrawAll(CGraphSpec* painter) {
        // Labels are laid out during this paint, so the box, anchor, mode and leader of a family
        // are meaningful only after DrawAll has run with that family shown.
        EXPECT_EQ(DrawWithOverlays(*painter), 1);
        return DisplayImage(*painter);
    }
    static QRect Plot(CGraphSpec* painter) { return painter->GetArea().GetGraphRect(); }

    Records m_Data;
    CCursorDynamic m_Cursor;
    // The range 0 to 250 Hz takes in all 200 lines, and 0 to 10 leaves headroom over the highest
    // peak used, 8.
    CScale m_X{0, 250};
    CScale m_Y{0, 10};
};

TEST_F(FamilyOverlaysTest, ALabelStandsAboveItsPeakWithItsMarkerAndAVerticalLeader) {
    CProviderSpecAmplitude* line = m_Data.Line(FamilyOverlaysLines({{80, 8.f}}));
    std::vector<std::unique_ptr<CFreqFamily>> families;
    families.push_back(MakeOverlay(1, QStringLiteral("F1"), 100.0, kGreen));
    families.push_back(MakeOverlay(2, QStringLiteral("Edge"), 247.5, kMagenta));
    Show(families);
    CGraphSpec* painter = Painter(line);
    const QImage image = DrawAll(painter);
    SavePicture(image, "family-label");
    const QRect plot = Plot(painter);

    const IFamily& f = *families[0];
    // The anchor is the pixel of the curve itself: the family's frequency across and the line's
    // amplitude there as the height.
    const QPoint anchor = PixelOf(*painter, 100.0, line->GetValueAt(100.0));
    EXPECT_EQ(f.m_Anchor, (POINT{anchor.x(), anchor.y()}));
    EXPECT_EQ(f.m_Mode, 0);
    // Mode 0 is the full label: the name, a line break, then the frequency with its unit.
    EXPECT_EQ(f.m_LabelText, QStringLiteral("F1\r\n") + FormatValueText(100.0, 3) + QStringLiteral(" ") +
                                 line->GetXUnitText());
    EXPECT_EQ(f.m_Box.Height(), TextHeight(f.m_LabelText));
    EXPECT_EQ(f.m_Box.left, anchor.x() - f.m_Box.Width() / 2);
    // Lifted over the peak: the box with P + S ends 20 pixels above it.
    EXPECT_EQ(f.m_Box.bottom + 9, anchor.y() - 20);
    // The drawn box (P = 5) has its bottom edge there, its text inside.
    const int edge = f.m_Box.bottom + 5;
    // The sampled span is the width of the text box, 5 pixels short of the drawn corners on either
    // side. One pixel in the row may miss the outline colour.
    EXPECT_GT(CountInRow(image, edge, f.m_Box.left, f.m_Box.right - 1, kOutlineColor), f.m_Box.Width() - 2);
    EXPECT_TRUE(InkBox(image, f.m_Box.ToQRect()).isValid());
    // The anchor lies within 9 pixels of the box's middle: one vertical leader down to the marker.
    EXPECT_EQ(f.m_LeaderEnd, (POINT{anchor.x(), edge}));
    // Both ends of the column count. With the edge at 176 and the anchor at 200, rows 177 to 193
    // give 17 pixels, which is 200 - 7 - 176. The last 7 rows are left out because the marker is
    // drawn there.
    EXPECT_EQ(CountInColumn(image, anchor.x(), edge + 1, anchor.y() - 7, kOutlineColor),
              anchor.y() - 7 - edge);
    // A column 3 pixels to the side must be empty, which shows that the leader is a thin vertical
    // line and not a filled area.
    EXPECT_EQ(CountInColumn(image, anchor.x() - 3, edge + 1, anchor.y() - 7, kOutlineColor), 0);
    EXPECT_TRUE(AnyColorIn(image, QRect(anchor.x() - 2, anchor.y() - 3, 5, 4), ToQColor(kGreen), 30));

    // At the right edge the box is kept 1 pixel inside the plot and its leader meets its middle.
    const IFamily& e = *families[1];
    // Clamping works on the box grown by margin and spacing, not on the text box, so the drawn
    // outline ends 4 pixels further in than the limit tested here.
    const RECT grown = e.GrownBox(9);
    EXPECT_EQ(grown.right, RECT::FromQRect(plot).right - 1);
    const RECT drawn = e.GrownBox(5);
    const int middle = (drawn.left + drawn.right) / 2;
    // This precondition puts the anchor beyond the 9 pixel limit for a vertical leader. Without it
    // the next check could pass or fail for the wrong reason.
    ASSERT_GE(e.m_Anchor.x - middle, 10);
    EXPECT_EQ(e.m_LeaderEnd, (POINT{middle, drawn.bottom}));
    // Either of the two rows may carry the colour, so the check does not depend on where exactly
    // the slanted line starts.
    EXPECT_TRUE(IsColorAt(image, middle, drawn.bottom + 1, kOutlineColor) ||
                IsColorAt(image, middle, drawn.bottom, kOutlineColor));
}

// The label sizes kept from paint to paint belong to the font they were measured in.
TEST_F(FamilyOverlaysTest, ALabelFollowsAChangeOfTheLabelFont) {
    CProviderSpecAmplitude* line = m_Data.Line(FamilyOverlaysLines({{80, 8.f}}));
    std::vector<std::unique_ptr<CFreqFamily>> families;
    families.push_back(MakeOverlay(1, QStringLiteral("F1"), 100.0, kGreen));
    Show(families);
    CGraphSpec* painter = Painter(line);
    DrawAll(painter);
    const IFamily& f = *families[0];
    const QString text = f.m_LabelText;
    // The height is copied because f refers to the live overlay, whose box is rewritten by each
    // paint.
    const int before = f.m_Box.Height();
    ASSERT_EQ(before, TextHeight(text));
    // A smaller font: the same text still fits, so only a kept size could keep the old box.
    const int height = GetFontHeight(g_GraphStyleSet.fntLabel);
    // A negative height is halved, so -12 becomes -6; otherwise 6 is taken.
    SetFontHeight(g_GraphStyleSet.fntLabel, height < 0 ? height / 2 : 6);
    DrawAll(painter);
    const int after = f.m_Box.Height();
    // The expected height must be measured while the small font is still set. The font is global,
    // so it is put back before the checks.
    const int smaller = TextHeight(text);
    SetFontHeight(g_GraphStyleSet.fntLabel, height);
    EXPECT_EQ(f.m_LabelText, text);
    EXPECT_LT(smaller, before);
    EXPECT_EQ(after, smaller);
    // Going back to the first font must bring back the first size as well, so a size measured in
    // the small font may not linger either.
    DrawAll(painter);
    EXPECT_EQ(f.m_Box.Height(), before);
}

TEST_F(FamilyOverlaysTest, CrowdedLabelsStackAndFallBackToShorterLabels) {
    CProviderSpecAmplitude* line = m_Data.Line(FamilyOverlaysLines({}));
    CGraphSpec* painter = Painter(line);
    // Painted without families, only to have the plot rectangle and the scales in place for the
    // sums below.
    DrawAll(painter);
    const RECT plot = RECT::FromQRect(Plot(painter));
    // The first label's box with P + S ends 20 pixels above the flat curve; the others stack on it.
    const int base = PixelOf(*painter, 150.0, 1.0).y() - 20;
    // The 18 is twice the 9 of margin and spacing in modes 0 and 1; the 8 further down is twice
    // the 4 of mode 2. Only the number of text lines matters for the height, so one sample text
    // stands for the whole stack.
    const int full = TextHeight(QStringLiteral("F1\r\n150 Hz")) + 18;
    const int name = TextHeight(QStringLiteral("F1")) + 18;
    const int small = TextHeight(QStringLiteral("F1")) + 8;
    // Whole labels that fit between the base and the top of the plot. With 200 pixels of room and
    // heights of 50, 34 and 24, that is 4, 5 and 8.
    const int fit0 = (base - plot.top) / full;
    const int fit1 = (base - plot.top) / name;
    const int fit2 = (base - plot.top) / small;
    // The second case stacks fit1 labels and expects mode 1. That is forced only if as many full
    // labels would not fit.
    ASSERT_LT(fit0, fit1);
    struct Case {
        int count, mode, margin;
        bool outside;
    };
    // Two labels keep the full text; fit1 labels just fit with the name alone; fit2 + 3 labels do
    // not fit even with the small margin, so the stack runs out over the top of the plot.
    for (const Case c : {Case{2, 0, 5, false}, Case{fit1, 1, 5, false}, Case{fit2 + 3, 2, 2, true}}) {
        SCOPED_TRACE(c.count);
        std::vector<std::unique_ptr<CFreqFamily>> families;
        // All families share 150 Hz, so their boxes cannot avoid each other sideways and must
        // stack upwards in list order.
        for (int i = 0; i < c.count; ++i)
            families.push_back(MakeOverlay(i + 1, QStringLiteral("F%1").arg(i + 1), 150.0, kGreen));
        Show(families);
        const QImage image = DrawAll(painter);
        if (c.mode == 1)
            SavePicture(image, "family-crowd");
        // Margin plus spacing: 5 + 4 = 9 in modes 0 and 1, 2 + 2 = 4 in mode 2.
        const int around = c.margin + (c.mode == 2 ? 2 : 4);
        EXPECT_EQ(families[0]->GrownBox(around).bottom, base);
        for (int i = 0; i < c.count; ++i) {
            const IFamily& f = *families[size_t(i)];
            EXPECT_EQ(f.m_Mode, c.mode);
            EXPECT_EQ(f.m_InnerMargin, c.margin);
            EXPECT_EQ(f.m_Index, i);
            EXPECT_EQ(f.m_LabelText.contains(u'\n'), c.mode == 0);
            if (i == 0)
                continue;
            const IFamily& below = *families[size_t(i - 1)];
            // Touching boxes with their spacing: the second's grown bottom at the first's grown top.
            EXPECT_EQ(f.GrownBox(around).bottom, below.GrownBox(around).top);
            // Its leader would cross the label below: not shown.
            EXPECT_EQ(f.m_LeaderShown, 0);
            const RECT drawn = f.GrownBox(c.margin);
            // A box that reaches the top of the plot or goes beyond it is checked by its geometry
            // only, since its edge pixels need not be visible.
            if (drawn.top <= plot.top)
                continue;
            // The two drawn edges with the spacing kept free between them.
            const int gap = below.GrownBox(c.margin).top - drawn.bottom;
            EXPECT_EQ(gap, 2 * (around - c.margin));
            const int x = f.m_Anchor.x;
            // Sampled 2 pixels beside the anchor so that a leader in the anchor's column could not
            // be mistaken for the box edge. The count that follows looks in that very column and
            // must find no leader.
            EXPECT_TRUE(IsColorAt(image, x + 2, drawn.bottom, kOutlineColor));
            EXPECT_TRUE(IsColorAt(image, x + 2, drawn.bottom + gap, kOutlineColor));
            EXPECT_EQ(CountInColumn(image, x, drawn.bottom + 1, drawn.bottom + gap - 1, kOutlineColor), 0);
        }
        EXPECT_EQ(families.back()->GrownBox(around).top < plot.top, c.outside);
    }
}

TEST_F(FamilyOverlaysTest, TheLabelFillLiesAtAlpha220OverTheCurve) {
    // Few lines across the plot: the steep flank of the peak runs through the label of the line
    // beside it, which is not lifted over the peak.
    m_X = CScale(95, 105);
    CProviderSpecAmplitude* line = m_Data.Line(FamilyOverlaysLines({{80, 8.f}}));
    CGraphSpec* painter = Painter(line);
    // The reference picture has to be taken before the family is shown, as it supplies the pixels
    // that lie under the fill.
    const QImage bare = DrawAll(painter);
    std::vector<std::unique_ptr<CFreqFamily>> families;
    families.push_back(MakeOverlay(1, QStringLiteral("F1"), 98.75, kGreen));
    Show(families);
    const QImage image = DrawAll(painter);
    SavePicture(image, "family-fill");
    const IFamily& f = *families[0];
    ASSERT_TRUE(f.HasBox());
    // The margin ring inside the outline, outside the text.
    const RECT drawn = f.GrownBox(5);
    int overCurve = 0;
    for (int y = drawn.top + 1; y < drawn.bottom; ++y)
        for (int x = drawn.left + 1; x < drawn.right; ++x) {
            // Pixels of the text box are skipped because the ink of the letters would not match
            // the blend.
            if (x >= f.m_Box.left && x < f.m_Box.right && y >= f.m_Box.top && y < f.m_Box.bottom)
                continue;
            const QColor under = bare.pixelColor(x, y);
            const QColor seen = image.pixelColor(x, y);
            // Alpha blending with rounding: white over a channel of 0 gives (220 * 255 + 127) /
            // 255 = 220, over 170 it gives 243. A tolerance of 2 absorbs other ways of rounding.
            const auto blend = [](int fill, int below) { return (220 * fill + 35 * below + 127) / 255; };
            ASSERT_LE(std::abs(seen.red() - blend(255, under.red())), 2) << x << "," << y;
            ASSERT_LE(std::abs(seen.green() - blend(255, under.green())), 2) << x << "," << y;
            ASSERT_LE(std::abs(seen.blue() - blend(255, under.blue())), 2) << x << "," << y;
            overCurve += IsColor(under, kSignalColor, 30) ? 1 : 0;
        }
    // Over white the blend is plain white and would say nothing about alpha. This makes sure that
    // some of the compared pixels really had the curve beneath them.
    EXPECT_GT(overCurve, 2);
}

TEST_F(FamilyOverlaysTest, AMaskedLineDoesNotLiftTheLabel) {
    std::vector<uint8_t> flags(200, 0);
    flags[80] = 1;
    CProviderSpecAmplitude* line = m_Data.Line(FamilyOverlaysLines({{80, 8.f}, {82, 3.f}}), flags);
    CProvideSpecLineFlag* mask = nullptr;
    ASSERT_TRUE(m_Data.Record()->GetFlagProvider(mask));
    std::vector<std::unique_ptr<CFreqFamily>> families;
    families.push_back(MakeOverlay(1, QStringLiteral("F1"), 101.25, kGreen));
    Show(families);
    CGraphSpec* painter = Painter(line);
    DrawAll(painter);
    const IFamily& f = *families[0];
    // Without the mask the box clears the peak; with it only the line of 3 counts.
    EXPECT_EQ(f.GrownBox(9).bottom, PixelOf(*painter, 100.0, 8.0).y() - 20);
    // The flags stored with the spectrum have no effect on the layout until their provider is
    // given to the painter, which is why the same painter is drawn before and after.
    painter->SetFlagProvider(mask);
    const QImage image = DrawAll(painter);
    EXPECT_EQ(f.GrownBox(9).bottom, PixelOf(*painter, 102.5, 3.0).y() - 20);
    EXPECT_TRUE(IsColorAt(image, f.m_Anchor.x + 2, f.m_Box.bottom + 5, kOutlineColor));
}

TEST_F(FamilyOverlaysTest, TheActiveFamilyDrawsItsLinesOnTopAndTwoHighlightedNone) {
    CProviderSpecAmplitude* line = m_Data.Line(FamilyOverlaysLines({{80, 8.f}, {160, 5.f}, {120, 4.f}, {60, 3.f}}));
    std::vector<std::unique_ptr<CFreqFamily>> families;
    families.push_back(
        MakeOverlay(1, QStringLiteral("A"), 100.0, kGreen, {{QStringLiteral("x2"), 200.0}}, 1));
    families.push_back(
        MakeOverlay(2, QStringLiteral("B"), 150.0, kMagenta, {{QStringLiteral("x0.5"), 75.0}}, 1));
    // Outside the x range: no box and no marker of its own.
    families.push_back(MakeOverlay(3, QStringLiteral("C"), 300.0, kTeal, {{QStringLiteral("x0.5"), 150.0}}));
    Show(families);
    CGraphSpec* painter = Painter(line);
    const QImage both = DrawAll(painter);
    const QRect plot = Plot(painter);
    const QPoint lineA = PixelOf(*painter, 200.0, line->GetValueAt(200.0));
    const QPoint lineB = PixelOf(*painter, 75.0, line->GetValueAt(75.0));
    EXPECT_FALSE(families[2]->HasBox());
    // C has a line at 150 Hz, inside the range, but it is not the active family here, so its
    // colour may not appear anywhere.
    EXPECT_FALSE(AnyColorIn(both, plot, ToQColor(kTeal), 20));
    // Two highlighted and none hit: nothing highlighted, no lines.
    EXPECT_FALSE(AnyColorIn(both, plot, ToQColor(kSelFill), 20));
    EXPECT_FALSE(AnyColorIn(both, QRect(lineA.x() - 3, lineA.y() - 3, 7, 7), ToQColor(kGreen), 30));
    EXPECT_FALSE(AnyColorIn(both, QRect(lineB.x() - 3, lineB.y() - 3, 7, 7), ToQColor(kMagenta), 30));
    EXPECT_TRUE(AnyColorIn(both, QRect(families[1]->m_Anchor.x - 2, families[1]->m_Anchor.y - 3, 5, 4),
                           ToQColor(kMagenta), 30));

    // A alone highlighted: its fill, its line with marker and label; B, with A having lines,
    // keeps its box but no leader and no marker.
    families[1]->m_Highlighted = 0;
    const QImage one = DrawAll(painter);
    SavePicture(one, "family-active");
    const RECT a = families[0]->GrownBox(5);
    // The highlighted fill at alpha 220 over the white plot.
    EXPECT_TRUE(IsColorAt(one, a.left + 2, a.top + 2, QColor(255, 182, 35), 3));
    EXPECT_TRUE(AnyColorIn(one, QRect(lineA.x() - 2, lineA.y() - 2, 5, 5), ToQColor(kGreen), 30));
    // The searched area is 25 pixels wide and ends 7 pixels above the line's point, so ink found
    // there belongs to the label and not to the marker.
    EXPECT_TRUE(InkBox(one, QRect(lineA.x() - 12, lineA.y() - 25, 25, 19)).isValid());
    EXPECT_FALSE(AnyColorIn(one, QRect(families[1]->m_Anchor.x - 3, families[1]->m_Anchor.y - 4, 7, 8),
                            ToQColor(kMagenta), 30));
    EXPECT_TRUE(families[1]->HasBox());

    // C alone is the active family: its line in range is drawn, still without a box.
    Show({});
    // C is not highlighted. Being the only family shown is enough to make it the active one.
    GetOwner()->movables = {families[2].get()};
    const QImage alone = DrawAll(painter);
    const QPoint lineC = PixelOf(*painter, 150.0, line->GetValueAt(150.0));
    EXPECT_TRUE(AnyColorIn(alone, QRect(lineC.x() - 2, lineC.y() - 2, 5, 5), ToQColor(kTeal), 30));
    EXPECT_FALSE(families[2]->HasBox());
}

TEST_F(FamilyOverlaysTest, AReleaseSelectsTheFamilyInASpectrumWindowOnlyAndADragMovesNothing) {
    CProviderSpecAmplitude* line = m_Data.Line(FamilyOverlaysLines({{80, 8.f}}));
    std::vector<std::unique_ptr<CFreqFamily>> families;
    families.push_back(MakeOverlay(7, QStringLiteral("F7"), 100.0, kGreen));
    Show(families);
    for (int kind : {int(IGraphWnd::kGraphWndSpectrum), int(IGraphWnd::kGraphWndTime)}) {
        SCOPED_TRACE(kind);
        // The owner serves both passes of the loop, so selections left from the first would spoil
        // the comparison in the second.
        GetOwner()->selected.clear();
        CGraphSpec* painter = Painter(line, kind);
        DrawAll(painter);
        const RECT box = families[0]->m_Box;
        const QPoint at((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        // The label takes its hit state from a move with no button down. Press and release come
        // after it, on a label that is already hit.
        Move(painter, at, Qt::NoButton);
        ASSERT_TRUE(families[0]->GetHitState());
        Press(painter, at);
        Release(painter, at);
        // The number sent is the family's own number, 7, not its place in the list, which would be
        // 0. In a time window the same click sends nothing.
        EXPECT_EQ(GetOwner()->selected,
                  kind == IGraphWnd::kGraphWndSpectrum ? std::vector<int>{7} : std::vector<int>{});
        GetOwner()->selected.clear();
        // A drag over the plot leaves the label where the layout put it.
        const QImage before = DrawAll(painter);
        // The pointer is brought back over the label first, so that the drag starts on it and not
        // on the empty plot.
        Move(painter, at, Qt::NoButton);
        Drag(painter, at, at + QPoint(-120, 80));
        const QImage after = DrawAll(painter);
        EXPECT_EQ(families[0]->m_Box, box);
        // The box is widened by 6 pixels: 5 to the drawn outline and one more around it. The
        // comparison therefore includes the frame.
        EXPECT_EQ(before.copy(RECT{box.left - 6, box.top - 6, box.right + 6, box.bottom + 6}.ToQRect()),
                  after.copy(RECT{box.left - 6, box.top - 6, box.right + 6, box.bottom + 6}.ToQRect()));
        // The next pass builds its own painter for the other window kind, so the old one is
        // removed first.
        GetOwner()->DestroyPainters();
    }
}

// The list window's view of a set: it only reads and takes the families.
class SetOwner : public IFamilyListOwner {
public:
    // The list works on its own copy; changes reach this owner only when they are handed back
    // through SetFamilies, which needs a set that is not null.
    bool CopyFamiliesTo(Family::CHarmFamilies& set) override {
        set.CopyFrom(families);
        return true;
    }
    bool SetFamilies(Family::CHarmFamilies* set) override {
        families = *set;
        return true;
    }
    bool CheckFamilyAtCursor(int&) override { return false; }
    bool AddFamilyAtCursor(const QString&, COLORREF, Family::CHarmFamilies&) override { return false; }
    void FindFamilies() override {}
    void FindMachineFamilies() override {}
    int GetCursorMode() override { return 0; }
    Family::CHarmFamilies families;
};

TEST_F(FamilyOverlaysTest, FiveFamiliesOnTheSpectrumBesideTheirList) {
    familytest::ScopedFamilySetup setup;
    // The raised lines match the families and their extra lines: 20 is 25 Hz, 40 is 50 Hz, 60 is
    // 75 Hz, 80 is 100 Hz, 120 is 150 Hz, 160 is 200 Hz and 170 is 212.5 Hz.
    CProviderSpecAmplitude* line =
        m_Data.Line(FamilyOverlaysLines({{20, 6.f}, {40, 4.f}, {60, 3.f}, {80, 8.f}, {120, 5.f}, {160, 2.5f}, {170, 2.f}}));
    const auto record = [](const char* name, double hz, COLORREF colour, int32_t kind) {
        FamilyRecord r = familytest::MakeFamily(QString::fromLatin1(name), hz, 0.5, kind);
        r.colour = int32_t(colour);
        return r;
    };
    std::vector<FamilyRecord> records{record("Speed", 25.0, kGreen, FamilyKindSpeed),
                                      record("BPFO", 100.0, kMagenta, FamilyKindBearing),
                                      record("F1", 150.0, kTeal, FamilyKindUser),
                                      record("GMF", 200.0, MakeColorRef(230, 120, 0), FamilyKindGearMark),
                                      record("F2", 212.5, MakeColorRef(120, 60, 200), FamilyKindUser)};
    records[0].lines = {{QStringLiteral("x2"), 50.0}, {QStringLiteral("x3"), 75.0}};
    // Speed is the single highlighted family, so it becomes the active one and its lines at 50 and
    // 75 Hz are drawn.
    records[0].highlighted = 1;
    SetOwner owner;
    familytest::FillSet(owner.families, records);
    owner.families.Renumber();
    std::vector<std::unique_ptr<IMovable>> overlays;
    // The overlays are owned by this vector and lent to the painter's owner as raw pointers, so it
    // must stay alive through the paint.
    ASSERT_TRUE(owner.families.BuildOverlays(&overlays));
    GetOwner()->movables.clear();
    for (const auto& o : overlays)
        GetOwner()->movables.push_back(o.get());
    CGraphSpec* painter = Painter(line);
    const QImage image = DrawAll(painter);
    SavePicture(image, "family-overlays");
    std::vector<IFamily*> families;
    for (const auto& o : overlays)
        families.push_back(dynamic_cast<IFamily*>(o.get()));
    // The pointer is tested first because a failed cast leaves a null entry in the vector.
    for (const IFamily* f : families)
        EXPECT_TRUE(f && f->HasBox());
    // GMF and F2 stand close: their grown boxes never overlap.
    const RECT a = families[3]->GrownBox(9), b = families[4]->GrownBox(9);
    // Two rectangles overlap when they do so both across and down. Boxes that merely touch, with
    // one's right equal to the other's left, are accepted.
    EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom);
    // The highlighted family's lines carry their labels.
    const QPoint x2 = PixelOf(*painter, 50.0, line->GetValueAt(50.0));
    EXPECT_TRUE(AnyColorIn(image, QRect(x2.x() - 2, x2.y() - 2, 5, 5), ToQColor(kGreen), 30));

    g_FixedGdiSet.Init();
    QWidget host;
    host.resize(620, kPainterHeight);
    host.show();
    // Declared after its owner and its parent window, the list is destroyed before both of them.
    CFamilyList list;
    ASSERT_TRUE(list.Create(&owner, &host, RECT{0, 0, 620, kPainterHeight}));
    list.LoadFamilies();
    // Lets pending events run, so the list is laid out and painted before it is counted and
    // grabbed.
    QCoreApplication::processEvents();
    ASSERT_EQ(list.GetList()->topLevelItemCount(), 5);
    QImage both(image.width() + 620, kPainterHeight, QImage::Format_RGB32);
    both.fill(Qt::white);
    {
        // The inner block ends the QPainter before the image it paints on is saved.
        QPainter p(&both);
        p.drawImage(0, 0, image);
        p.drawImage(image.width(), 0, list.grab().toImage());
    }
    SavePicture(both, "family-list-beside-spectrum");
}

TEST(FamilyOverlayBuild, OneOverlayAVisibleFamilyInListOrderWithItsLabelStateInitial) {
    familytest::ScopedFamilySetup setup;
    Family::CHarmFamilies set;
    FamilyRecord a = familytest::MakeFamily(QStringLiteral("A"), 25.0);
    a.number = 1;
    a.colour = int32_t(kGreen);
    a.lines = {{QStringLiteral("x2"), 50.0}};
    a.highlighted = 1;
    FamilyRecord b = familytest::MakeFamily(QStringLiteral("B"), 40.0);
    // The hidden family stands between two visible ones, so the result shows both that it is
    // skipped and that the order of the others is kept.
    b.visible = 0;
    FamilyRecord c = familytest::MakeFamily(QStringLiteral("C"), 60.0);
    c.number = 3;
    familytest::FillSet(set, {a, b, c});
    EXPECT_FALSE(set.BuildOverlays(nullptr));
    std::vector<std::unique_ptr<IMovable>> overlays;
    // An entry left from earlier must be replaced and not added to: the size expected below is 2,
    // not 3.
    overlays.push_back(std::make_unique<CMovableLabel>());
    ASSERT_TRUE(set.BuildOverlays(&overlays));
    ASSERT_EQ(overlays.size(), 2u);
    auto* first = dynamic_cast<CFreqFamily*>(overlays[0].get());
    auto* second = dynamic_cast<CFreqFamily*>(overlays[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetType(), 12);
    EXPECT_EQ(first->m_Name, QStringLiteral("A"));
    EXPECT_EQ(first->m_Number, 1);
    EXPECT_EQ(first->m_Frequency, 25.0);
    EXPECT_EQ(first->m_Colour, int32_t(kGreen));
    EXPECT_EQ(first->m_Highlighted, 1);
    ASSERT_EQ(first->m_Lines.size(), 1u);
    EXPECT_EQ(first->m_Lines[0].label, QStringLiteral("x2"));
    EXPECT_EQ(second->m_Name, QStringLiteral("C"));
    EXPECT_EQ(second->HasNoLines(), 1);
    EXPECT_EQ(first->HasNoLines(), 0);
    // The -1 values mean not placed yet. The leader starts as shown, and a layout may then hide
    // it.
    EXPECT_EQ(second->m_LabelValue, -1.0);
    EXPECT_EQ(second->m_Anchor, (POINT{-1, -1}));
    EXPECT_EQ(second->m_LeaderEnd, (POINT{-1, -1}));
    EXPECT_EQ(second->m_LeaderShown, 1);
    EXPECT_EQ(second->m_Index, -1);
    EXPECT_FALSE(second->HasBox());
    // Dragging does nothing, and the layout without a provider leaves the state alone.
    EXPECT_EQ(second->DragTo(nullptr, nullptr, nullptr, {5, 5}), 0);
    CFamPlace place;
    std::vector<IMovable*> list{first, second};
    // Null is passed for everything but the list. The call must return without touching the
    // families, so the label value stays at -1 and no family is taken into the layout.
    place.PlaceLabels(list, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(second->m_LabelValue, -1.0);
    EXPECT_TRUE(place.GetFamilies().empty());
}

} // namespace
