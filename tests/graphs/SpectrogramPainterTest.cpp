// The spectrogram painter on an owner window of the test: stored spectra of a real SQLite file
// through their amplitude lines, and lines of the test where the rule is the painter's own
// (the decibel ends, records merged on one pixel row); the colour bar, the readout with its
// raster, the cross-hair following the mouse and the zoom by drag and wheel.
#include "PainterTestSupport.h"
#include "SpecRecordTestSupport.h"

#include "controls/AxisLabelFormat.h"
#include "controls/AxisTransform.h"
#include "graphs/painters/GraphSpectrgrph.h"

#include <gtest/gtest.h>

#include <QMutexLocker>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

using namespace painter_test;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// COLORREF keeps red in the low byte, so 0x0080FF is red 255, green 128, blue 0. The colour
// differs from the palette ends, so cross-hair pixels can be counted on top of a drawn
// spectrogram.
constexpr COLORREF kCrossOrange = 0x0080FF;
// Red at 0 dB, green in the middle, blue at the floor.
const std::vector<COLORREF> kPalette{0x0000FF, 0x00FF00, 0xFF0000};

// A spectrum line of the test: its values, spacing, first line and depth.
class SpectrogramPainterTestLine : public IProviderSpecLine {
public:
    // Only values and depth have to be given. By default value i belongs to the x stretch from i
    // to i + 1; with a step of 2 it belongs to 2i to 2i + 2.
    SpectrogramPainterTestLine(std::vector<float> v, double z, double step = 1.0, double start = 0.0)
        : values(std::move(v)), depth(z), spacing(step), first(start) {}
    bool GetValues(std::vector<float>& out) override {
        out = values;
        return true;
    }
    bool GetXSpacing(double& s) override {
        s = spacing;
        return true;
    }
    bool GetXStart(double& s) override {
        s = first;
        return true;
    }
    // The depth is written in either case; the result alone tells the caller whether it counts.
    bool GetZValue(double& z) override {
        z = depth;
        return hasDepth;
    }
    bool IsActiveRecord() override { return active; }
    QString GetXUnitText() override { return QStringLiteral("Hz"); }
    QString GetYAxisText() override { return QStringLiteral("rpm"); }
    QString GetValueUnitText() override { return QStringLiteral("mm/s"); }

    std::vector<float> values;
    double depth;
    double spacing;
    double first;
    bool hasDepth = true;
    // False by default, so a test that needs an active line has to set it before asking the
    // painter for its active provider.
    bool active = false;
};

// A second fixture used as a plain object, because the tests below already derive from the painter
// fixture. Google Test runs SetUp() and TearDown() only for the running test's own fixture, so
// Start() and Stop() have to be called by hand, in that order.
class SpecRecords : public spectest::SpecRecordTest {
public:
    void Start() { SetUp(); }
    void Stop() {
        // The buffers are dropped before TearDown() runs. The lines handed out by StoreAndOpen()
        // were fetched from m_Buffer, so they must not be used after this point.
        m_KeptBuffers.clear();
        m_Buffer.reset();
        TearDown();
    }
    // Pure virtual in testing::Test; without this empty body the class could not be instantiated.
    void TestBody() override {}
    using spectest::SpecRecordTest::View;

    // count stored spectra of n ramp lines, one a minute; their amplitude lines.
    std::vector<IProviderSpecLine*> StoreAndOpen(int count, int n) {
        auto* cell = AddSpec(QStringLiteral("S1"));
        EXPECT_NE(cell, nullptr);
        // EXPECT_NE only records the failure and goes on, and the ASSERT macros cannot be used in
        // a function that returns a value, so the null case needs its own way out.
        if (!cell)
            return {};
        StoreSeries(cell, 0, count, n);
        // The id is read while the cell from before Reopen() is still at hand; afterwards the cell
        // is looked up afresh in m_Db by that id.
        const int32_t id = cell->GetId();
        Reopen();
        PlainView();
        m_Buffer = MakeSpecBuffer({m_Db->FindCell(id)});
        // A record without an amplitude line is left out, so the result can be shorter than count.
        // Callers have to check its size before they index it.
        std::vector<IProviderSpecLine*> lines;
        for (int i = 0; i < count; ++i)
            if (CProviderSpecAmplitude* line = Amplitude(*m_Buffer, i))
                lines.push_back(line);
        return lines;
    }
    std::unique_ptr<CBuffer_Spec> m_Buffer;
};

// Sets up one known palette, a decibel range of 60 and a cursor colour, so expected pixel colours
// can be computed. The scales live in the fixture and reach the painter by address: a test changes
// the view by assigning to m_X or m_Y, and a zoom by the painter shows up in the same members.
class SpectrogramPainterTest : public PainterFixture {
protected:
    void SetUp() override {
        PainterFixture::SetUp();
        // Kept before it is overwritten, as TearDown() puts this value back into the global style
        // set.
        m_KeptCursor = g_GraphStyleSet.clrCursor;
        g_GraphStyleSet.SetCursor(kCrossOrange);
        g_UserGlobalSettings.GradZClrs = kPalette;
        g_UserGlobalSettings.DecibelRange = 60;
        m_View.WaterfallAxeZ = 2;
        m_View.SpecYdBRange = INT_MAX;
    }
    void TearDown() override {
        PainterFixture::TearDown();
        g_GraphStyleSet.SetCursor(m_KeptCursor);
    }
    // Without a view of its own the painter gets m_View. The lines are passed as raw pointers and
    // the scales by address, so both have to outlive the painter's use of them; the tests keep the
    // lines as locals declared before this call.
    CGraphSpectrgrph* Make(const std::vector<IProviderSpecLine*>& lines, GraphView* view = nullptr,
                           int height = kPainterHeight) {
        auto* painter = MakePainter<CGraphSpectrgrph>(
            [](PainterTestOwner* o) { return new CGraphSpectrgrph(o, 5); }, kPainterWidth, height);
        painter->SetScales(&m_X, &m_Y, &m_Colour);
        painter->SetLineProviders(lines);
        painter->SetGraphView(view ? view : &m_View);
        painter->ClearCursor(0);
        return painter;
    }
    // Content first, overlays second, so the picture read afterwards holds both. The result is
    // that of DrawContent() alone, which the tests expect to be 1.
    static int Draw(IGraph& painter) {
        const int drawn = painter.DrawContent();
        painter.RedrawOverlays();
        return drawn;
    }
    // The colour the painter gives a value.
    QColor ColourOf(double value) const {
        // The palette runs from 0 dB down to -60 dB, matching the DecibelRange set in SetUp(): red
        // at 0, green at -30, blue at -60. The reference is the upper end of m_Colour, so a test
        // that changes that scale has to do so before it calls this.
        CColorTransform colours;
        colours.SetPalette(kPalette, 0, -60);
        // The conversion is the painter's own function, so a comparison with ColourOf() shows that
        // a value landed in the right place. The scale itself is pinned by the checks against
        // fixed colours, at the ends and for the value 10.
        return ToQColor(colours.GetColor(CGraphSpectrgrph::ToDecibel(value, m_Colour.to, 60)));
    }
    static QPoint Pixel(IGraph& painter, double x, double y) { return PixelOf(painter, x, y); }

    GraphView m_View;
    CScale m_X{0.0, 10.0};
    CScale m_Y{0.0, 10.0};
    // The upper end, 100, is the value drawn as 0 dB.
    CScale m_Colour{0.0, 100.0};
    COLORREF m_KeptCursor = 0;
};

TEST_F(SpectrogramPainterTest, StoredSpectraColourTheirColumnsAndShowTheBar) {
    SpecRecords records;
    records.Start();
    const std::vector<IProviderSpecLine*> lines = records.StoreAndOpen(20, 64);
    ASSERT_EQ(lines.size(), 20u);
    records.View().WaterfallAxeZ = 2;
    records.View().SpecYdBRange = INT_MAX;
    records.View().SpecAxeTypeX = 1;
    // The start values are the wrong way round on purpose, so the first depth replaces both.
    double zMin = DBL_MAX, zMax = -DBL_MAX, step = 0;
    for (IProviderSpecLine* line : lines) {
        double z = 0;
        ASSERT_TRUE(line->GetZValue(z));
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    ASSERT_TRUE(lines[0]->GetXSpacing(step));
    // 64 lines of one step each fill the x range exactly. The y range ends one unit past the last
    // depth, which keeps the last record inside the plot.
    m_X = CScale(0.0, 64 * step);
    m_Y = CScale(zMin, zMax + 1);
    m_Colour = CScale(0.0, 64.0);
    auto* painter = Make(lines, &records.View());
    ASSERT_EQ(Draw(*painter), 1);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "spectrogram");
    // Line i of every record holds 1 + i: each column in the colour of its line's decibels.
    for (const int i : {2, 20, 40, 62}) {
        SCOPED_TRACE(i);
        // The middle of the column, away from the neighbouring colours. All records hold the same
        // ramp, so the depth chosen must not change the colour.
        const double x = (i + 0.5) * step;
        for (const double z : {zMin + 3.5, (zMin + zMax) / 2})
            EXPECT_TRUE(IsColor(ColorAt(image, Pixel(*painter, x, z).x(), Pixel(*painter, x, z).y()),
                                ColourOf(1.0 + i), 12))
                << ColorAt(image, Pixel(*painter, x, z).x(), Pixel(*painter, x, z).y()).name().toStdString()
                << " " << ColourOf(1.0 + i).name().toStdString();
    }
    // The colour bar in the y band, red at its top and blue at its foot; the band is taller
    // than twice "MinGraphHeight", so a quarter is taken off at each end.
    const QRect band = painter->GetArea().GetAxisYRect();
    // The bar lies in the left half of the band, so the samples are taken just left of its middle.
    // They sit a row or two inside the ends, where the gradient has already moved a little, hence
    // the wider tolerance of 30.
    const int half = band.width() / 2;
    const int cut = band.height() > 200 ? band.height() / 4 : 0;
    EXPECT_TRUE(IsColorAt(image, band.left() + half - 2, band.top() + cut + 1, ToQColor(kPalette[0]), 30));
    EXPECT_TRUE(IsColorAt(image, band.left() + half - 2, band.bottom() - cut - 2, ToQColor(kPalette[2]), 30));
    records.Stop();
}

TEST_F(SpectrogramPainterTest, AboveTheReferenceIsZeroDecibelsAndNothingIsTheFloor) {
    // Each line two units wide: 200 (above 100), 100, 10 (-20 dB), 0 and -5.
    SpectrogramPainterTestLine line({200.f, 100.f, 10.f, 0.f, -5.f}, 5.0, 2.0);
    // A record fills the rows from the depth of the record before it up to its own. This one at
    // depth 0 gives the line at 5 its lower edge, so every probe at 2.5 must show the values of
    // the line at 5.
    SpectrogramPainterTestLine back({1.f}, 0.0, 2.0);
    auto* painter = Make({&back, &line});
    ASSERT_EQ(Draw(*painter), 1);
    const QImage image = DisplayImage(*painter);
    const struct {
        double value;
        QColor colour;
    } cases[] = {
        {200, ToQColor(kPalette[0])}, {100, ToQColor(kPalette[0])}, {10, ColourOf(10)},
        {0, ToQColor(kPalette[2])},   {-5, ToQColor(kPalette[2])},
    };
    // -20 dB is two thirds of the way from 0 to -30, which leaves 255 / 3 = 85 of red and gives
    // 170 of green.
    EXPECT_TRUE(IsColor(ColourOf(10), QColor(85, 170, 0), 12)); // two thirds from red to green
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].value);
        // Each value is two units wide, so 2i + 1 is its middle: the value 10 at i = 2 is probed
        // at x = 5.
        const QPoint p = Pixel(*painter, 2.0 * i + 1.0, 2.5);
        EXPECT_TRUE(IsColor(ColorAt(image, p.x(), p.y()), cases[i].colour, 12));
        float stored = 0;
        const QRect plot = painter->GetArea().GetGraphRect();
        // The raster counts from the plot's top left corner, not from the painter's. It holds the
        // value as delivered: 200 and -5 come back unchanged although their colours are limited to
        // the ends of the range.
        ASSERT_TRUE(painter->GetReadoutRaster().Read(p.x() - plot.left(), p.y() - plot.top(), &stored));
        EXPECT_EQ(stored, float(cases[i].value));
    }
}

TEST_F(SpectrogramPainterTest, RecordsOnOnePixelRowAreMergedByTheirMaxima) {
    // The two maxima sit in different columns, 90 in the second here and in the first of the next
    // line. Merged by maxima the columns read 90, 90, 1, 1; if either record simply replaced the
    // other, one of the first two would read 1.
    SpectrogramPainterTestLine front({1.f, 90.f, 1.f, 1.f}, 5.0, 2.5);
    SpectrogramPainterTestLine close({90.f, 1.f, 1.f, 1.f}, 5.001, 2.5);
    SpectrogramPainterTestLine back({1.f, 1.f, 1.f, 1.f}, 0.0, 2.5);
    auto* painter = Make({&back, &front, &close});
    ASSERT_EQ(Draw(*painter), 1);
    // The precondition of the test: a depth difference of 0.001 must fall on one pixel row at this
    // painter height, otherwise nothing would be merged.
    ASSERT_EQ(Pixel(*painter, 0, 5.0).y(), Pixel(*painter, 0, 5.001).y());
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "spectrogram-merged");
    const QRect plot = painter->GetArea().GetGraphRect();
    // Near the top, in the middle and near the foot of the stretch from 0 to 5, so the merged
    // values are seen to fill all of it.
    for (const double z : {4.5, 2.5, 0.5}) {
        SCOPED_TRACE(z);
        for (const double x : {1.25, 3.75}) {
            const QPoint p = Pixel(*painter, x, z);
            EXPECT_TRUE(IsColor(ColorAt(image, p.x(), p.y()), ColourOf(90), 12));
            float stored = 0;
            ASSERT_TRUE(painter->GetReadoutRaster().Read(p.x() - plot.left(), p.y() - plot.top(), &stored));
            EXPECT_EQ(stored, 90.f);
        }
        // The middle of the third column, where both records hold 1: the maxima must not spread
        // sideways.
        const QPoint p = Pixel(*painter, 6.25, z);
        EXPECT_TRUE(IsColor(ColorAt(image, p.x(), p.y()), ColourOf(1), 12));
    }
}

TEST_F(SpectrogramPainterTest, ReadoutTextByDepthKindAndAmplitudeOnlyWhereTheRasterHoldsOne) {
    // Right and bottom are exclusive: x runs from 100 to 700 and y from 50 to 450. The y
    // transforms below are turned over, the low end of the range at pixel 451.
    const RECT plot{100, 50, 701, 451};
    const CLinearTransform tx(0, 10, 100, 701);
    const CLinearTransform ty(0, 100, 451, 50);
    const CScale x(0, 10), y(0, 100);
    FloatRaster raster;
    const POINT inside{400, 250};
    const double depth = ty.InverseTransform(250);
    const double time = 1.0e12;
    const CLinearTransform tyTime(time - 50, time + 50, 451, 50);
    const CScale yTime(time - 50, time + 50);
    // The expected time text comes from the label format class of the time axis, not from a fixed
    // string.
    QString timeText;
    {
        TimeAxisLabelFormat format;
        QString caption;
        format.Choose(-1, 0, &caption, 4);
        format.Format(tyTime.InverseTransform(250), &timeText);
    }
    const QString xPart = QString::asprintf("X: %2.1f Hz; Y: ", tx.InverseTransform(400));
    // Kind 1 prints the depth as a time, 2 as a rounded whole number, 3 with one decimal and its
    // unit; 4 gives an empty text, without even the x part. Pixel 250 is a depth of (451 - 250) /
    // 401 * 100, about 50.1, so kind 2 prints 50. The raster has no size yet, so no amplitude
    // follows and the texts can be compared whole.
    const struct {
        int kind;
        const ITransform* ty;
        const CScale* y;
        QString expected;
    } cases[] = {
        {1, &tyTime, &yTime, xPart + timeText},
        {2, &ty, &y, xPart + QString::number(int(std::lround(depth)))},
        {3, &ty, &y, xPart + QString::asprintf("%2.1f rpm", depth)},
        {4, &ty, &y, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QString out;
        CGraphSpectrgrph::FormatReadout(plot, inside, &x, c.y, &tx, c.ty, c.kind, QStringLiteral("Hz"),
                                        QStringLiteral("rpm"), &out, &raster, QStringLiteral("mm/s"));
        EXPECT_EQ(out, c.expected);
    }
    // Before the first drawing, in a cell no line reached, and outside the plot: no amplitude.
    const auto readout = [&](POINT p) {
        // The raster is captured by reference, so each call sees the state it has reached by then:
        // without a size, sized but unset, and finally with one value stored.
        QString out;
        CGraphSpectrgrph::FormatReadout(plot, p, &x, &y, &tx, &ty, 2, QStringLiteral("Hz"),
                                        QStringLiteral("rpm"), &out, &raster, QStringLiteral("mm/s"));
        return out;
    };
    EXPECT_FALSE(readout(inside).contains(QStringLiteral("Ampl.")));
    ASSERT_TRUE(raster.Resize(602, 402));
    EXPECT_FALSE(readout(inside).contains(QStringLiteral("Ampl.")));
    std::vector<float> row(602, FloatRaster::kUnset);
    // The mouse at (400, 250) less the plot corner (100, 50) is column 300, row 200, the one cell
    // filled here. One pixel to the right, at 401, the cell is unset and the amplitude is left out
    // again.
    row[300] = 2.5f;
    ASSERT_TRUE(raster.Store(row.data(), int(row.size()), 200, 200));
    EXPECT_TRUE(readout(inside).endsWith(QStringLiteral(", Ampl. 2.5 mm/s")))
        << readout(inside).toStdString();
    EXPECT_FALSE(readout({401, 250}).contains(QStringLiteral("Ampl.")));
    EXPECT_TRUE(readout({99, 250}).isEmpty());
    EXPECT_TRUE(readout({701, 250}).isEmpty());
}

TEST(FloatRasterTest, ResizeStoreAndReadAtTheEdges) {
    FloatRaster raster;
    float v = 1;
    // Before the first Resize() every read fails and the column count is -1; a size of zero is
    // refused.
    EXPECT_FALSE(raster.Read(0, 0, &v));
    EXPECT_EQ(raster.GetColumns(), -1);
    EXPECT_FALSE(raster.Resize(0, 5));
    ASSERT_TRUE(raster.Resize(4, 3));
    ASSERT_TRUE(raster.Read(3, 2, &v));
    EXPECT_EQ(v, FloatRaster::kUnset);
    const float row[] = {1, 2, 3, 4, 5};
    const struct {
        int count, first, last;
        // On a raster of 4 columns and 3 rows the refused cases are, in turn: more values than
        // columns, last row before first, a negative first row, and a first row below the raster.
        // The final case is accepted: last row 9 is cut to row 2, and three values leave the
        // fourth column unset.
        bool ok;
    } cases[] = {{5, 0, 0, false}, {4, 1, 0, false}, {4, -1, 1, false}, {4, 3, 3, false}, {3, 1, 9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.first << ".." << c.last);
        EXPECT_EQ(raster.Store(row, c.count, c.first, c.last), c.ok);
    }
    ASSERT_TRUE(raster.Read(2, 2, &v));
    EXPECT_EQ(v, 3.f);
    ASSERT_TRUE(raster.Read(3, 2, &v));
    EXPECT_EQ(v, FloatRaster::kUnset);
    // The same size keeps the contents, another size starts unset.
    ASSERT_TRUE(raster.Resize(4, 3));
    ASSERT_TRUE(raster.Read(2, 2, &v));
    EXPECT_EQ(v, 3.f);
    ASSERT_TRUE(raster.Resize(4, 4));
    ASSERT_TRUE(raster.Read(2, 2, &v));
    EXPECT_EQ(v, FloatRaster::kUnset);
    // Reads one past the last column or before the first row fail; they are not moved to the
    // nearest cell.
    EXPECT_FALSE(raster.Read(4, 0, &v));
    EXPECT_FALSE(raster.Read(0, -1, &v));
}

TEST_F(SpectrogramPainterTest, TheColourBarShrinksOnATallBandAndThenShowsTheTimes) {
    SpectrogramPainterTestLine line({50.f, 50.f}, 1.0e12 + 30, 5.0);
    SpectrogramPainterTestLine back({50.f, 50.f}, 1.0e12, 5.0);
    m_Y = CScale(1.0e12, 1.0e12 + 60);
    m_View.WaterfallAxeZ = 1;
    // The two band heights below are chosen around twice this value, so a different setting would
    // make the expected cuts wrong.
    ASSERT_EQ(g_UserGlobalSettings.GetMinGraphHeight(), 100);
    // Drawn only to measure the margin. With it a painter can be made whose y band has exactly the
    // height of each case.
    auto* probe = Make({&back, &line});
    ASSERT_EQ(Draw(*probe), 1);
    // The y band is the painter's height less a fixed margin.
    const int margin = kPainterHeight - probe->GetArea().GetAxisYRect().height();
    const struct {
        int band;
        // 150 is not above 200, so the bar takes the whole band. 300 is, so 300 / 4 = 75 rows go
        // at each end and a bar of 150 rows is left.
        int cut;
    } cases[] = {{150, 0}, {300, 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.band);
        auto* painter = Make({&back, &line}, nullptr, c.band + margin);
        ASSERT_EQ(Draw(*painter), 1);
        const QRect band = painter->GetArea().GetAxisYRect();
        ASSERT_EQ(band.height(), c.band);
        const int half = band.width() / 2;
        const int barX = band.left() + half - 1;
        const QImage image = DisplayImage(*painter);
        if (c.cut)
            SavePicture(image, "spectrogram-times");
        EXPECT_TRUE(IsColorAt(image, barX, band.top() + c.cut + 1, ToQColor(kPalette[0]), 40));
        EXPECT_TRUE(IsColorAt(image, barX, band.bottom() - c.cut - 2, ToQColor(kPalette[2]), 40));
        // The 72 rows checked end just short of the bar's first row at 75; red in them would mean
        // that the bar had not been shortened.
        if (c.cut) {
            EXPECT_FALSE(
                AnyColorIn(image, QRect(barX, band.top() + 1, 1, c.cut - 3), ToQColor(kPalette[0]), 60));
        }
        // The from and to texts right of the bar, at the band's ends.
        const QRect toBox(band.left() + half + 2, band.top() - 12, band.width() - half - 4, 16);
        EXPECT_EQ(InkBox(image, toBox).isEmpty(), c.cut == 0);
    }
}

TEST_F(SpectrogramPainterTest, CrossHairAndReadoutFollowTheMouse) {
    SpectrogramPainterTestLine line({10.f, 20.f, 30.f, 40.f, 50.f}, 8.0, 2.0);
    SpectrogramPainterTestLine back({10.f, 20.f, 30.f, 40.f, 50.f}, 0.0, 2.0);
    auto* painter = Make({&back, &line});
    ASSERT_EQ(Draw(*painter), 1);
    const QRect plot = painter->GetArea().GetGraphRect();
    for (const QPoint at : {Pixel(*painter, 3.0, 4.0), Pixel(*painter, 7.0, 2.0)}) {
        SCOPED_TRACE(at.x());
        // Cleared for each position, so the comparison below proves that one mouse move asks for
        // exactly one redraw, at level 5.
        m_Owner->ClearRecords();
        Move(painter, at, Qt::NoButton);
        EXPECT_EQ(m_Owner->Levels(), std::vector<int>{5});
        // The cross-hair is part of the overlays, so they are redrawn here before the picture is
        // read.
        painter->RedrawOverlays();
        const QImage image = DisplayImage(*painter);
        EXPECT_GT(CountInColumn(image, at.x(), plot.top(), plot.bottom(), ToQColor(kCrossOrange), 30),
                  plot.height() / 2);
        EXPECT_GT(CountInRow(image, at.y(), plot.left(), plot.right(), ToQColor(kCrossOrange), 30),
                  plot.width() / 2);
        // Four pixels beside the upright line only the level line crosses the column, so hardly
        // any orange may be found there.
        EXPECT_LT(CountInColumn(image, at.x() + 4, plot.top(), plot.bottom(), ToQColor(kCrossOrange), 30), 3);
        SavePicture(image, "spectrogram-crosshair");
    }
    // The readout's amplitude reads the raster: the line under the mouse.
    const QPoint at = Pixel(*painter, 3.0, 4.0);
    QString out;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    painter->GetTransforms(&tx, &ty);
    CGraphSpectrgrph::FormatReadout(RECT::FromQRect(plot), {at.x(), at.y()}, &m_X, &m_Y, tx, ty, 2,
                                    QStringLiteral("Hz"), QStringLiteral("rpm"), &out,
                                    &painter->GetReadoutRaster(), QStringLiteral("mm/s"));
    EXPECT_TRUE(out.endsWith(QStringLiteral("Ampl. 20 mm/s"))) << out.toStdString();
    // No cross-hair while the left button is down.
    Press(painter, at);
    painter->RedrawOverlays();
    EXPECT_LT(
        CountInRow(DisplayImage(*painter), at.y(), plot.left(), plot.right(), ToQColor(kCrossOrange), 30), 3);
    Release(painter, at, 50);
}

TEST_F(SpectrogramPainterTest, DragsZoomFitOrClickAndTheWheelZoomsAboutTheMouse) {
    SpectrogramPainterTestLine line({10.f, 20.f, 30.f, 40.f, 50.f}, 8.0, 2.0);
    SpectrogramPainterTestLine back({10.f, 20.f, 30.f, 40.f, 50.f}, 0.0, 2.0);
    auto* painter = Make({&back, &line});
    // The direction of the drag decides: down and right zooms to the rectangle (level 4), up and
    // left ends at level 3, and a move of 0.05 units counts as a click (level 5) that leaves the x
    // range exactly as it was.
    const struct {
        const char* name;
        QPointF from, to;
        int level;
        CScale x;
    } cases[] = {
        {"down right", {2, 8}, {6, 2}, 4, CScale(2, 6)},
        {"up left", {6, 2}, {2, 8}, 3, CScale(0, 10)},
        {"click", {5, 5}, {5.05, 5.05}, 5, CScale(0, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A zoom writes into m_X and m_Y, so each case starts from the full range again. The
        // drawing that follows renews the transforms from which Pixel() finds the mouse positions.
        m_X = CScale(0, 10);
        m_Y = CScale(0, 10);
        ASSERT_EQ(Draw(*painter), 1);
        m_Owner->ClearRecords();
        Drag(painter, Pixel(*painter, c.from.x(), c.from.y()), Pixel(*painter, c.to.x(), c.to.y()));
        EXPECT_EQ(m_Owner->LastLevel(), c.level);
        EXPECT_GE(m_Owner->finishCalls.load(), 1);
        if (c.level == 4) {
            // The range comes back from whole pixels, so it meets the dragged values only to
            // within a small tolerance.
            EXPECT_NEAR(m_X.from, c.x.from, 0.05);
            EXPECT_NEAR(m_X.to, c.x.to, 0.05);
        } else if (c.level == 5) {
            EXPECT_DOUBLE_EQ(m_X.from, 0.0);
            EXPECT_DOUBLE_EQ(m_X.to, 10.0);
        }
    }
    // Over the plot both ranges zoom about the mouse, the from of 0 not kept; under a notch
    // nothing changes.
    m_X = CScale(0, 10);
    m_Y = CScale(0, 10);
    ASSERT_EQ(Draw(*painter), 1);
    m_Owner->ClearRecords();
    // A wheel notch is 120, so 60 is half of one and must cause neither a redraw nor a change of
    // range; the 240 below is two notches.
    Wheel(painter, Pixel(*painter, 5.0, 5.0), 60);
    EXPECT_TRUE(m_Owner->Levels().empty());
    EXPECT_DOUBLE_EQ(m_X.from, 0.0);
    Wheel(painter, Pixel(*painter, 5.0, 5.0), 240);
    EXPECT_EQ(m_Owner->LastLevel(), 4);
    EXPECT_GT(m_X.from, 0.5);
    EXPECT_GT(m_Y.from, 0.5);
    // The mouse was at the middle of the range, so a zoom about it keeps the centre at 5 while
    // both ends move inwards.
    EXPECT_NEAR((m_X.from + m_X.to) / 2, 5.0, 0.1);
}

TEST_F(SpectrogramPainterTest, WithoutLinesNoDataAndWithoutAnActiveLineTheFirst) {
    auto* painter = Make({});
    RECT client;
    painter->GetPlotClientRect(&client);
    // Having no lines is not a failure: the result is 1, and some ink centred across the client
    // area is expected near its middle.
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 1);
    const QRect ink = InkBox(DisplayImage(*painter), QRect(0, client.bottom / 2 - 40, client.right, 50));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), client.right / 2, 4);
    SpectrogramPainterTestLine a({1.f}, 0.0), b({1.f}, 1.0);
    painter->SetLineProviders({&a, &b});
    // With no line active the first one is taken; once b is active it wins although it stands
    // second.
    EXPECT_EQ(painter->GetActiveProvider(), &a);
    b.active = true;
    EXPECT_EQ(painter->GetActiveProvider(), &b);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 1);
    // An abort stops the drawing.
    m_Owner->abortRequested = 1;
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 0);
    // Taken back before the next check, so that the 0 there comes from the missing colour scale
    // and not from the abort.
    m_Owner->abortRequested = 0;
    // No colour scale: nothing can be coloured.
    painter->SetScales(&m_X, &m_Y, nullptr);
    EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 0);
}

} // namespace
