// The spectrum painter on real spectrum records of a real file with the real amplitude, phase
// and flag providers: the no-data text, the axes by kind, the hidden-line shadow, suppressed
// first lines, decibel marks, the grid modes, the peak list, the reference, the highlight frame,
// the mouse and the wheel, and the worker's drawing while the GUI thread changes the line.
#include "LevelOverlaySupport.h"
#include "PainterTestSupport.h"
#include "SpecRecordTestSupport.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesText.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/overlays/BandOwner.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/FamilyMarksHook.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/PainterLockGuard.h"

#include <QLineEdit>

#include <atomic>
#include <map>
#include <thread>

namespace {

using namespace painter_test;
using platform::ui::POINT;
using platform::ui::RECT;

constexpr double kStepHz = 1.25;
constexpr int kGraphSpecLines = 200;
constexpr int kPeakLine = 80; // 100 Hz
const QColor kGraphSpecSignalColor = ToQColor(kSignal);
const QColor kShadowColor(0, 170, 0);
const QColor kReferenceColor(255, 0, 0);
const QColor kHighlightColor(255, 0, 255);
const QColor kMarkColor = ToQColor(CGraphSpec::kDecibelMarkColor);

// The spectrum window (or another kind) that records what the painter asks of it.
class SpecOwner : public PainterTestOwner {
public:
    int GetMovablesForPainter(IDataProvider*, std::vector<IMovable*>& list) override {
        list.insert(list.end(), movables.begin(), movables.end());
        return 1;
    }
    bool IsMultiRecordView() override { return multiView; }
    void SetCursorMode(int mode) override { cursorModes.push_back(mode); }
    void LocatePeak() override { ++peakLocates; }
    bool IsFamilyListShown() override { return familyList; }
    void GetFurtherCursors(std::vector<ICCursor*>& cursors) override {
        cursors.insert(cursors.end(), further.begin(), further.end());
    }
    void OnActiveRecordChanged() override { ++activeChanges; }
    void MarkDirtyAndCompose() override { ++composes; }

    std::vector<IMovable*> movables;
    std::vector<ICCursor*> further;
    bool multiView = false;
    bool familyList = false;
    std::vector<int> cursorModes;
    int peakLocates = 0;
    int activeChanges = 0;
    int composes = 0;
};

// The real file with its spectrum cells, made and closed by the painter fixture.
class SpecData : public spectest::SpecRecordTest {
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}

    // A cell with one record of the lines (flags 0 unless given), in a buffer of its own; the
    // record's amplitude line. An envelope cell in g, a spectrum cell in mm/s.
    CProviderSpecAmplitude* MakeLine(const std::vector<float>& values, const std::vector<uint8_t>& flags = {},
                                     bool envelope = false, int type = 0) {
        PlainView();
        if (envelope)
            View().ViewUnit = k220::UnitG;
        spectest::SpecLines lines = spectest::RampLines(int(values.size()));
        lines.a = values;
        lines.flags = flags.empty() ? std::vector<uint8_t>(values.size(), 0) : flags;
        const QString name = QStringLiteral("S%1").arg(++m_Cells);
        CDataCellDynamic* cell = envelope ? static_cast<CDataCellDynamic*>(AddEnvelope(name))
                                          : static_cast<CDataCellDynamic*>(AddSpec(name));
        if (!cell)
            return nullptr;
        StoreSpectrum(cell, type, At(0), lines);
        m_KeptBuffers.push_back(MakeSpecBuffer({cell}));
        return Amplitude(*m_KeptBuffers.back());
    }
    CRecSpec* Record() {
        CRecSpec* record = nullptr;
        m_KeptBuffers.back()->GetActiveVector()->GetRecord(0, record);
        return record;
    }
    using SpecRecordTest::View;
    I_Db* Db() const { return m_Db.get(); }

private:
    int m_Cells = 0;
};

int TextWidth(const QString& text) {
    RECT r;
    CalcTextRect(&g_GraphStyleSet.fntAxis, text, &r);
    return r.Width();
}

// Bands whose value and severity the test sets; each band's severity is its one level id.
class FixedBandOwner : public IBandOwner {
public:
    FixedBandOwner(CDataCell* cell, I_Db* db) : m_pCell(cell), m_pDb(db) {}
    double ComputeBandValue(CMovableBand* band) override { return values[band]; }
    void ComputeBandLevels(CMovableBand*) override {}
    void GetBandItems(const QString&, std::vector<LegendEntry>&) override {}
    int ApplyBandRange(CMovableBand*) override { return 1; }
    int CopyBandToCell(CMovableBand*, const QString&) override { return 1; }
    I_DB_TreeItem* FindBandOwner(const QString&) override { return nullptr; }
    int CellOwnsBand(CMovableBand*) override { return 1; }
    int StoreBandLevels(CMovableBand*) override { return 1; }
    CDataCell* GetCell() const override { return m_pCell; }
    I_Db* GetDb() const override { return m_pDb; }

    std::map<CMovableBand*, double> values;

private:
    CDataCell* m_pCell;
    I_Db* m_pDb;
};

// The flat spectrum of the tests: 1 everywhere, 8 at 100 Hz.
std::vector<float> PeakValues(int count = kGraphSpecLines, float floor = 1.f) {
    std::vector<float> v(size_t(count), floor);
    if (count > kPeakLine)
        v[kPeakLine] = 8.f;
    return v;
}

class GraphSpecTest : public PainterFixtureT<SpecOwner> {
protected:
    void SetUp() override {
        PainterFixtureT<SpecOwner>::SetUp();
        m_Data.Start();
        g_GraphStyleSet.clrShadowSignal = MakeColorRef(0, 170, 0);
        g_GraphStyleSet.SetReference(MakeColorRef(255, 0, 0));
        g_GraphStyleSet.clrGraphHighlight = MakeColorRef(255, 0, 255);
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.DrawHidePeak = 1;
        s.DispRefer = 1;
        s.LegendAlign = 1;
        s.DefSpecCursor = 0;
        s.SpecLocatePeak = 0;
        s.TopPeakCnt = 8;
        s.DispInDynConfirmTxt = 0;
        s.ViewReference = 0;
        GetFamilyMarksHook() = FamilyMarksHook{};
    }
    void TearDown() override {
        GetFamilyMarksHook() = FamilyMarksHook{};
        g_UserGlobalSettings.ViewReference = 1;
        // The data fixture was set up inside the painter fixture, so it ends first.
        m_Data.Stop();
        PainterFixtureT<SpecOwner>::TearDown();
    }

    // A spectrum painter of the spectrum window with the line, 0..250 Hz by 0..10.
    CGraphSpec* MakeSpecPainter(IProviderSpecLine* line, int kind = IGraphWnd::kGraphWndSpectrum) {
        GetOwner()->kind = kind;
        auto* painter = MakePainter<CGraphSpec>();
        painter->SetPainterScales(&m_X, &m_Y);
        painter->SetGraphView(&m_Data.View());
        painter->SetCursor(&m_Cursor);
        painter->SetLineProvider(line);
        return painter;
    }
    static QImage DrawAll(CGraphSpec* painter) {
        EXPECT_EQ(painter->DrawContent(), 1);
        EXPECT_EQ(painter->GetErrorKind(), 0);
        EXPECT_EQ(painter->RedrawOverlays(), 1);
        return DisplayImage(*painter);
    }
    static QRect Plot(CGraphSpec* painter) { return painter->GetArea().GetGraphRect(); }

    SpecData m_Data;
    CScale m_X{0, 250};
    CScale m_Y{0, 10};
    CCursorDynamic m_Cursor;
};

TEST_F(GraphSpecTest, WithoutALineNoDataStandsAtTheBottomCentre) {
    CGraphSpec* painter = MakeSpecPainter(nullptr);
    const RECT client{0, 0, 799, 499};
    ASSERT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), 1);
    const QImage image = DisplayImage(*painter);
    const QRect ink = InkBox(image, image.rect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 799 / 2, 3);
    EXPECT_LE(ink.bottom(), 499 / 2);
    EXPECT_GE(ink.bottom(), 499 / 2 - 6);
    // The base image holds it too, so the overlay pass cannot bring an old graph back.
    EXPECT_EQ(InkBox(BaseImage(*painter), image.rect()), ink);
}

TEST_F(GraphSpecTest, ADrawingThatCannotBeLaidOutOrIsAbortedFails) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    struct Case {
        const char* name;
        bool scales, abort;
        double xTo;
        int error;
    };
    const Case cases[] = {
        {"no scales", false, false, 250, IGraph::kErrorNullScale},
        {"zero span", true, false, 0, IGraph::kErrorCantCreateTransform},
        {"aborted", true, true, 250, 0},
        {"drawn", true, false, 250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphSpec* painter = MakeSpecPainter(line);
        m_X = CScale(0, c.xTo);
        if (!c.scales)
            painter->SetPainterScales(nullptr, nullptr);
        GetOwner()->abortRequested = c.abort ? 1 : 0;
        const RECT client{0, 0, 799, 499};
        const bool fails = !c.scales || c.xTo == 0 || c.abort;
        EXPECT_EQ(painter->Draw(painter->GetDisplayImage().GetDC(), &client), fails ? 0 : 1);
        EXPECT_EQ(painter->GetErrorKind(), c.error);
        GetOwner()->abortRequested = 0;
    }
}

TEST_F(GraphSpecTest, LogarithmicAxesStartAboveZero) {
    struct Case {
        int xKind, yKind;
        float floor;
        double xFrom, yFrom;
    };
    const Case cases[] = {
        {2, 1, 1.f, kStepHz, 0.0}, // x from 0 starts at the line spacing
        {1, 2, 1e-8f, 0.0, 1e-8},  // the line's floor below 1e-6
        {1, 2, 1.f, 0.0, 1e-6},    // else 1e-6
        {4, 3, 1.f, 0.0, 0.0},     // bi-logarithmic and decibel axes keep 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xKind * 10 + c.yKind);
        CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues(kGraphSpecLines, c.floor));
        ASSERT_NE(line, nullptr);
        m_Data.View().SpecAxeTypeX = c.xKind;
        m_Data.View().SpecAxeTypeY = c.yKind;
        m_X = CScale(0, 250);
        m_Y = CScale(0, 10);
        CGraphSpec* painter = MakeSpecPainter(line);
        EXPECT_EQ(painter->DrawContent(), 1);
        EXPECT_EQ(painter->GetAxisXKind(), c.xKind);
        EXPECT_EQ(painter->GetAxisYKind(), c.yKind);
        EXPECT_DOUBLE_EQ(m_X.from, c.xFrom);
        EXPECT_NEAR(m_Y.from, c.yFrom, c.yFrom * 1e-5);
    }
}

// A logarithmic amplitude axis writes its notes as plain decimals where every one fits in the
// axis' column (down to the 1e-6 floor: 0.000002, ..., 0.5), else all of them in the exponent
// form (2e-10, ..., 5e-04); each note's text stands in the column at its row.
TEST_F(GraphSpecTest, ALogarithmicAxisDrawsItsNotesInOneNumberForm) {
    struct Case {
        double from, to;
        bool exponent;
        const char* picture;
    } const cases[] = {
        {2e-6, 10, false, "spectrum-log-axis-plain"},
        {2e-10, 1e-3, true, "spectrum-log-axis-exponent"},
    };
    g_UserGlobalSettings.ValPrec = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues(kGraphSpecLines, float(c.from)));
        m_Data.View().SpecAxeTypeY = 2;
        m_Y = CScale(c.from, c.to);
        CGraphSpec* painter = MakeSpecPainter(line);
        const QImage image = DrawAll(painter);
        SavePicture(image, c.picture);
        const QStringList texts = painter->GetYNoteTexts();
        ASSERT_GE(texts.size(), 4);
        QSize charSize;
        const QFont axisFont = g_GraphStyleSet.fntAxis.GetQFont();
        MeasureTextExtent(painter->GetDisplayImage().GetDC(), &axisFont, QStringLiteral("M"), charSize);
        CAxisNotes notes;
        notes.SetRange(m_Y.from, m_Y.to, 0, charSize, painter->GetYTransform());
        AxisNoteList list;
        notes.CalculateLogVertical(list);
        ASSERT_EQ(list.GetCount(), texts.size());
        const QRect band = painter->GetArea().GetAxisYRect();
        for (int i = 0; i < texts.size(); ++i) {
            const QString& text = texts[i];
            EXPECT_EQ(text.contains(u'e'), c.exponent) << text.toStdString();
            const double value = painter->GetYTransform()->InverseTransform(list[i].position);
            EXPECT_NEAR(text.toDouble(), value, value * 0.02) << text.toStdString();
            // The note's text stands in the band at its row.
            const QRect row(band.left(), list[i].position - charSize.height() / 3, band.width() - 6,
                            2 * charSize.height() / 3);
            EXPECT_FALSE(InkBox(image, row).isEmpty()) << text.toStdString();
        }
        if (!c.exponent) {
            EXPECT_TRUE(texts.contains(QStringLiteral("0.5")) || texts.contains(QStringLiteral("0.1")))
                << texts.join(u' ').toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("0.001"))) << texts.join(u' ').toStdString();
        }
    }
}

TEST_F(GraphSpecTest, APhaseLineTakesTheXKindButKeepsItsYKind) {
    m_Data.MakeLine(PeakValues(), {}, false, 1);
    CProviderSpecPhase* phase = nullptr;
    ASSERT_TRUE(m_Data.Record()->GetPhaseProvider(phase));
    m_Data.View().SpecAxeTypeX = 2;
    m_Data.View().SpecAxeTypeY = 2;
    m_Y = CScale(-180, 180);
    CGraphSpec* painter = MakeSpecPainter(phase);
    EXPECT_EQ(painter->DrawContent(), 1);
    EXPECT_EQ(painter->GetAxisXKind(), 2);
    EXPECT_EQ(painter->GetAxisYKind(), 1);
    EXPECT_EQ(m_Y.from, -180);
}

TEST_F(GraphSpecTest, NegativeXNotesOnlyOnADecibelAxis) {
    struct Case {
        int yKind;
        bool negativeNotes;
    };
    for (const Case& c : {Case{1, false}, Case{3, true}}) {
        SCOPED_TRACE(c.yKind);
        CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
        m_Data.View().SpecAxeTypeY = c.yKind;
        m_X = CScale(-100, 250);
        m_Y = c.yKind == 3 ? CScale(-20, 140) : CScale(0, 10);
        CGraphSpec* painter = MakeSpecPainter(line);
        const QImage image = DrawAll(painter);
        // Texts of the x axis left of the 0 note's box.
        const QRect band = painter->GetArea().GetAxisXRect();
        const int zero = PixelOf(painter->GetXTransform(), 0.0);
        const QRect left(band.left(), band.top() + 4, zero - 12 - band.left(), band.height() - 4);
        EXPECT_EQ(!InkBox(image, left).isEmpty(), c.negativeNotes);
        if (c.negativeNotes)
            SavePicture(image, "spectrum-decibel");
    }
}

TEST_F(GraphSpecTest, SuppressedFirstLinesAreDrawnAtZeroFromThreeLinesOn) {
    g_UserGlobalSettings.ShowDemodDC = 0;
    for (int count : {3, 2}) {
        SCOPED_TRACE(count);
        CProviderSpecAmplitude* line = m_Data.MakeLine(std::vector<float>(size_t(count), 5.f), {}, true);
        ASSERT_TRUE(line->HidesDemodDc());
        m_X = CScale(0, kStepHz * (count - 1));
        CGraphSpec* painter = MakeSpecPainter(line);
        const QImage image = DrawAll(painter);
        const int high = PixelOf(painter->GetYTransform(), 5.0);
        const QRect plot = Plot(painter);
        EXPECT_EQ(
            AnyColorIn(image, QRect(plot.left() + 2, high - 2, plot.width() - 4, 5), kGraphSpecSignalColor),
            count == 2);
    }
}

TEST_F(GraphSpecTest, AHiddenPeakShowsOnlyInTheShadow) {
    std::vector<uint8_t> flags(kGraphSpecLines, 0);
    flags[kPeakLine] = 1;
    for (int shadow : {1, 0}) {
        SCOPED_TRACE(shadow);
        g_UserGlobalSettings.DrawHidePeak = shadow;
        CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues(), flags);
        CProvideSpecLineFlag* flagLine = nullptr;
        ASSERT_TRUE(m_Data.Record()->GetFlagProvider(flagLine));
        CGraphSpec* painter = MakeSpecPainter(line);
        painter->SetFlagProvider(flagLine);
        const QImage image = DrawAll(painter);
        const QPoint peak = PixelOf(*painter, 100.0, 8.0);
        const QPoint zero = PixelOf(*painter, 100.0, 0.0);
        EXPECT_EQ(CountInColumn(image, peak.x(), peak.y() - 1, peak.y() + 1, kShadowColor) > 0, shadow == 1);
        EXPECT_EQ(CountInColumn(image, peak.x(), peak.y() - 1, peak.y() + 1, kGraphSpecSignalColor), 0);
        // The signal runs down to 0 at the hidden line.
        EXPECT_GT(CountInColumn(image, peak.x(), zero.y() - 2, zero.y(), kGraphSpecSignalColor), 0);
        if (shadow)
            SavePicture(image, "spectrum");
    }
}

TEST_F(GraphSpecTest, ALineFrequencyLabelMarksFortyDecibelsBelowIt) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    m_Data.View().DisplayLabel = 8;
    m_Y = CScale(0, 100);
    CMovableLabel label;
    label.Setup(QStringLiteral("fl"), QStringLiteral("fL"), 100, 80, 100, 80, CMovableLabel::kShowAll, 8, 0);
    GetOwner()->movables = {&label};
    CGraphSpec* painter = MakeSpecPainter(line);
    const QImage image = DrawAll(painter);
    const QRect plot = Plot(painter);
    const RECT r = RECT::FromQRect(plot);
    const int quarter = (r.right - r.left) / 4;
    const int y = int(painter->GetYTransform()->Transform(40.0));
    EXPECT_TRUE(IsColorAt(image, r.left + quarter + 2, y, kMarkColor, 10));
    EXPECT_TRUE(IsColorAt(image, r.right - quarter - 2, y, kMarkColor, 10));
    EXPECT_FALSE(IsColorAt(image, r.left + quarter - 3, y, kMarkColor, 10));
    EXPECT_FALSE(IsColorAt(image, r.right - quarter + 3, y, kMarkColor, 10));
    // "40dB" stands on the mark from its left end.
    const QRect text = ColorBox(image, QRect(r.left + quarter - 5, y - 30, 80, 29), kMarkColor, 90);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(text.left(), r.left + quarter, 5);
    EXPECT_NEAR(text.width(), TextWidth(QStringLiteral("40dB")), 8);
    SavePicture(image, "spectrum-linefreq");

    // Another display mode draws no mark.
    m_Data.View().DisplayLabel = 1;
    EXPECT_EQ(CountInRow(DrawAll(painter), y, r.left, r.right, kMarkColor, 10), 0);
}

TEST_F(GraphSpecTest, GridModes) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    struct Case {
        int mode;
        bool vertical, horizontal;
    };
    const Case cases[] = {{1, false, false}, {2, false, true}, {3, true, false}, {4, true, true}};
    CGraphSpec* painter = MakeSpecPainter(line);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_Data.View().Grid = c.mode;
        const QImage image = DrawAll(painter);
        const QRect plot = Plot(painter);
        // A row between the y notes crosses the vertical lines; a column between x notes the
        // horizontal ones (the curve lies at 1 and at 100 Hz only).
        const int row = PixelOf(painter->GetYTransform(), 5.5);
        const int column = PixelOf(painter->GetXTransform(), 237.0);
        const QColor grid = ToQColor(kGrid);
        // Two rows and two columns, as the lines are dotted.
        const int inRow = CountInRow(image, row, plot.left() + 2, plot.right() - 2, grid, 12) +
                          CountInRow(image, row + 1, plot.left() + 2, plot.right() - 2, grid, 12);
        const int inColumn = CountInColumn(image, column, plot.top() + 2, plot.bottom() - 2, grid, 12) +
                             CountInColumn(image, column + 1, plot.top() + 2, plot.bottom() - 2, grid, 12);
        EXPECT_EQ(inRow > 0, c.vertical);
        EXPECT_EQ(inColumn > 0, c.horizontal);
        if (c.mode == 4)
            SavePicture(image, "spectrum-grid");
        // The grid lines lie on the notes: the vertical line of 50 Hz.
        if (c.vertical) {
            EXPECT_GT(CountInColumn(image, PixelOf(painter->GetXTransform(), 50.0), plot.top(), plot.bottom(),
                                    grid, 12),
                      10);
        }
    }
}

TEST_F(GraphSpecTest, ThePeakListNeedsDisplayLabelSevenAndALegendPlace) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    struct Case {
        int displayLabel, legendAlign;
        bool listed, drawn;
    };
    const Case cases[] = {{7, 4, true, true},   {7, 2, true, true},    {7, 10, true, true},
                          {7, 1, false, false}, {7, 11, false, false}, {1, 4, true, false}};
    CGraphSpec* painter = MakeSpecPainter(line);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayLabel * 100 + c.legendAlign);
        m_Data.View().DisplayLabel = c.displayLabel;
        g_UserGlobalSettings.LegendAlign = c.legendAlign;
        std::vector<IMovable*> movables;
        ASSERT_EQ(painter->GetMovables(movables), 1);
        EXPECT_EQ(FindMovableByType(movables, kMovablePeakList) != nullptr, c.listed);
        const QImage image = DrawAll(painter);
        // Between the captions at the plot's top and the x caption at its bottom.
        const QRect inside = Plot(painter).adjusted(4, 24, -4, -30);
        EXPECT_EQ(!InkBox(image, inside).isEmpty(), c.drawn);
        if (c.drawn && c.legendAlign == 4)
            SavePicture(image, "spectrum-peaklist");
    }
    // The cursor leads the list.
    std::vector<IMovable*> movables;
    painter->GetMovables(movables);
    EXPECT_EQ(movables.front(), &m_Cursor);
}

TEST_F(GraphSpecTest, TheReferenceNeedsTheSwitchAndTheSetting) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    ASSERT_TRUE(line->StoreAsReference(1.0, 150.0));
    CGraphSpec* painter = MakeSpecPainter(line);
    struct Case {
        int switched, setting;
    };
    for (const Case& c : {Case{1, 1}, Case{1, 0}, Case{0, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.switched * 10 + c.setting);
        g_UserGlobalSettings.ViewReference = c.switched;
        g_UserGlobalSettings.DispRefer = c.setting;
        const QImage image = DrawAll(painter);
        EXPECT_EQ(AnyColorIn(image, Plot(painter), kReferenceColor, 30), c.switched && c.setting);
        if (c.switched && c.setting) {
            // The upper tolerance curve at 150 % of the reference's flat lines.
            const QPoint upper = PixelOf(*painter, 200.0, 1.5);
            EXPECT_GT(CountInColumn(image, upper.x(), upper.y() - 1, upper.y() + 1, kReferenceColor, 30), 0);
            // The reference line is that curve alone: the lower tolerance curve, along zero at
            // the default tolerance, is not drawn over the axis.
            const QPoint zero = PixelOf(*painter, 200.0, 0.0);
            EXPECT_EQ(CountInColumn(image, zero.x(), zero.y() - 2, zero.y() + 2, kReferenceColor, 30), 0);
            SavePicture(image, "spectrum-reference");
        }
    }
}

// An unchanged machine: the reference at 100 % lies on the current line, which is drawn above it;
// the reference shows where the frequency tolerance widens it beside the peak.
TEST_F(GraphSpecTest, TheCurrentLineLiesAboveItsReference) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    ASSERT_TRUE(line->StoreAsReference(5.0, 100.0));
    CGraphSpec* painter = MakeSpecPainter(line);
    g_UserGlobalSettings.ViewReference = 1;
    const QImage image = DrawAll(painter);
    SavePicture(image, "spectrum-reference-under-the-line");
    ASSERT_TRUE(AnyColorIn(image, Plot(painter), kReferenceColor, 30)) << "the reference is drawn";
    for (double hz : {60.0, 200.0}) {
        SCOPED_TRACE(hz);
        const QPoint both = PixelOf(*painter, hz, 1.0);
        EXPECT_GT(CountInColumn(image, both.x(), both.y() - 1, both.y() + 1, kGraphSpecSignalColor, 30), 0);
        EXPECT_EQ(CountInColumn(image, both.x(), both.y() - 1, both.y() + 1, kReferenceColor, 30), 0);
    }
}

TEST_F(GraphSpecTest, BandsLieBySeverityAndNarrowerOverWider) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    m_Data.View().BandViewType = 2;
    FixedBandOwner owner(line->GetDataCell(), m_Data.Db());
    struct Band {
        double low, high, value;
        int32_t severity; // the default severities: id = level
    };
    // The danger band is the widest and comes first; the narrow band lies inside the wide one
    // of the same level and comes before it.
    const Band bands[] = {{20, 230, 2, 4}, {130, 150, 8, 1}, {50, 200, 8, 1}};
    std::vector<std::unique_ptr<CMovableBand>> overlays;
    for (const Band& b : bands) {
        auto band = std::make_unique<CMovableBand>(&owner, &m_Data.View());
        band->m_Name = QStringLiteral("b%1").arg(overlays.size());
        band->m_Low = b.low;
        band->m_High = b.high;
        band->GetLevels().levelIds = {b.severity};
        owner.values[band.get()] = b.value;
        GetOwner()->movables.push_back(band.get());
        overlays.push_back(std::move(band));
    }
    EXPECT_FALSE(CGraphSpec::CompareBandSeverities(overlays[0].get(), nullptr));
    EXPECT_TRUE(CGraphSpec::CompareBandSeverities(overlays[1].get(), overlays[0].get()));
    EXPECT_TRUE(CGraphSpec::CompareBandWidths(overlays[2].get(), overlays[1].get()));
    CGraphSpec* painter = MakeSpecPainter(line);
    const QImage image = DrawAll(painter);
    SavePicture(image, "spectrum-bands");
    const ITransform* tx = painter->GetXTransform();
    const ITransform* ty = painter->GetYTransform();
    // The danger band lies over both others below its value.
    const QColor danger = leveltest::ToQColor(leveltest::kDangerColour);
    const QColor ok = leveltest::ToQColor(leveltest::kOkColour);
    EXPECT_TRUE(IsColorAt(image, PixelOf(tx, 110), PixelOf(ty, 1.5), danger, 20));
    EXPECT_TRUE(IsColorAt(image, PixelOf(tx, 60), PixelOf(ty, 1.5), danger, 20));
    // Above it the narrow band's outline shows inside the wide one: the narrow one is on top.
    EXPECT_TRUE(IsColorAt(image, PixelOf(tx, 140), PixelOf(ty, 5), ok, 20));
    const int narrowLeft = int(tx->Transform(130));
    EXPECT_GT(CountInRow(image, PixelOf(ty, 5), narrowLeft - 1, narrowLeft + 1, ok, 20), 0);
    EXPECT_LT(CountInRow(image, PixelOf(ty, 5), narrowLeft - 1, narrowLeft + 1, ok, 20), 3);
}

TEST_F(GraphSpecTest, TheMultiSpectrumViewFramesTheActiveLine) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    ASSERT_TRUE(line->IsActiveRecord());
    CGraphSpec* painter = MakeSpecPainter(line);
    for (bool multi : {true, false}) {
        SCOPED_TRACE(multi);
        GetOwner()->multiView = multi;
        const QImage image = DrawAll(painter);
        const QRect all = painter->GetArea().GetRect();
        EXPECT_EQ(IsColorAt(image, all.left(), all.center().y(), kHighlightColor, 10), multi);
        EXPECT_EQ(IsColorAt(image, all.center().x(), all.top(), kHighlightColor, 10), multi);
    }
    // A press in a painter of the multi-spectrum view makes its line the window's active one.
    GetOwner()->multiView = true;
    GetOwner()->ClearRecords();
    const QPoint at = PixelOf(*painter, 150.0, 5.0);
    Press(painter, at);
    EXPECT_EQ(GetOwner()->activeChanges, 1);
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    Release(painter, at);
    GetOwner()->multiView = false;
    Press(painter, at);
    EXPECT_EQ(GetOwner()->activeChanges, 1);
    Release(painter, at);
}

TEST_F(GraphSpecTest, TheFamilyPassesRunWithTheLineOnlyWhenSet) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    CGraphSpec* painter = MakeSpecPainter(line);
    DrawAll(painter); // no hook: nothing to call
    std::vector<std::string> calls;
    GetFamilyMarksHook().drawFamilyMarks =
        [&](const std::vector<IMovable*>& movables, IProviderSpecLine* l, IProviderFlag*, const ITransform* x,
            const ITransform* y, const CScale* xs, const CScale*, platform::ui::Dc* dc, const RECT& plot) {
            EXPECT_TRUE(dc && x && y && xs == &m_X);
            EXPECT_EQ(l, line);
            EXPECT_EQ(plot, RECT::FromQRect(Plot(painter)));
            calls.push_back("marks " + std::to_string(movables.size()));
        };
    GetFamilyMarksHook().drawOverlayPass = [&](const std::vector<IMovable*>&, platform::ui::Dc*,
                                               const ITransform*, const ITransform*, const CScale*,
                                               IProviderSpecLine* l, IGraph* p, const RECT&) {
        EXPECT_EQ(l, line);
        EXPECT_EQ(p, painter);
        calls.push_back("overlay");
    };
    DrawAll(painter);
    EXPECT_EQ(calls, (std::vector<std::string>{"marks 1", "overlay"}));
}

// --- mouse and wheel ---

struct MouseCase {
    const char* name;
    QPoint from, to;
    int defSpecCursor;
    int level;              // the last requested level
    bool zoomed, autoFit;   // the ranges after
    std::vector<int> modes; // the window's cursor mode switches
    int kind = IGraphWnd::kGraphWndSpectrum;
    int locates = 0; // peaks the window located
};

TEST_F(GraphSpecTest, MouseDragsAndClicks) {
    const MouseCase cases[] = {
        {"up-left", {500, 300}, {300, 150}, 0, 3, false, true, {}},
        {"down-right", {300, 150}, {500, 300}, 0, 4, true, false, {}},
        {"short", {300, 150}, {310, 160}, 0, 5, false, false, {}},
        {"thin", {300, 150}, {450, 164}, 0, 5, false, false, {}},
        {"default cursor off", {300, 150}, {300, 150}, 0, 5, false, false, {}},
        {"default cursor 2",
         {300, 150},
         {300, 150},
         2,
         5,
         false,
         false,
         {4},
         IGraphWnd::kGraphWndSpectrum,
         1},
        {"default cursor 5",
         {300, 150},
         {300, 150},
         5,
         5,
         false,
         false,
         {3},
         IGraphWnd::kGraphWndSpectrum,
         1},
        {"frequency response",
         {300, 150},
         {300, 150},
         0,
         5,
         false,
         false,
         {1},
         IGraphWnd::kGraphWndFreqResponse},
        {"other window", {300, 150}, {300, 150}, 2, 5, false, false, {}, IGraphWnd::kGraphWndTime},
    };
    g_UserGlobalSettings.DefFrespCursor = 1;
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    CGraphSpec* painter = MakeSpecPainter(line);
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_X = CScale(0, 250);
        m_Y = CScale(0, 10);
        m_Cursor.SetMode(0);
        g_UserGlobalSettings.DefSpecCursor = c.defSpecCursor;
        GetOwner()->kind = c.kind;
        GetOwner()->cursorModes.clear();
        GetOwner()->peakLocates = 0;
        DrawAll(painter);
        GetOwner()->ClearRecords();
        const double x0 = painter->GetXTransform()->InverseTransform(std::min(c.from.x(), c.to.x()));
        const double x1 = painter->GetXTransform()->InverseTransform(std::max(c.from.x(), c.to.x()));
        Drag(painter, c.from, c.to);
        EXPECT_EQ(GetOwner()->LastLevel(), c.level);
        EXPECT_EQ(m_X.IsAutoFit() != 0, c.autoFit);
        if (c.zoomed) {
            EXPECT_NEAR(m_X.from, x0, 0.5);
            EXPECT_NEAR(m_X.to, x1, 0.5);
        } else if (!c.autoFit) {
            EXPECT_EQ(m_X.from, 0);
            EXPECT_EQ(m_X.to, 250);
        }
        EXPECT_EQ(GetOwner()->cursorModes, c.modes);
        EXPECT_EQ(GetOwner()->peakLocates, c.locates);
        // The placed cursor went onto the line under the point and is hidden again until the
        // window switches the mode.
        EXPECT_EQ(m_Cursor.GetMode(), 0);
        if (!c.modes.empty()) {
            EXPECT_NEAR(m_Cursor.GetPosition(), painter->GetXTransform()->InverseTransform(c.to.x()),
                        kStepHz);
        }
    }
}

TEST_F(GraphSpecTest, TheMiddleButtonPansBothRanges) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    CGraphSpec* painter = MakeSpecPainter(line);
    DrawAll(painter);
    GetOwner()->ClearRecords();
    const QPoint from = PixelOf(*painter, 100.0, 5.0);
    const QPoint to = PixelOf(*painter, 150.0, 3.0);
    Press(painter, from, {}, Qt::MiddleButton);
    Move(painter, to, Qt::MiddleButton);
    EXPECT_EQ(GetOwner()->LastLevel(), 4);
    // The value under the mouse at the press is under it again.
    EXPECT_NEAR(m_X.from, -50, 0.5);
    EXPECT_NEAR(m_X.to, 200, 0.5);
    EXPECT_NEAR(m_Y.from, 2, 0.05);
    Release(painter, to, 500, {}, Qt::MiddleButton);
}

TEST_F(GraphSpecTest, TheEnvelopeBandLiesBetweenItsTwoLines) {
    // Lines of three values: the record's main line and its two envelope lines.
    m_Data.MakeLine(PeakValues(kGraphSpecLines, 5.f), {}, false, 2);
    CProviderSpecAmplitude *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_TRUE(m_Data.Record()->GetAmplitudeProvider(a));
    ASSERT_TRUE(m_Data.Record()->GetAmplitudeBProvider(b));
    ASSERT_TRUE(m_Data.Record()->GetAmplitudeCProvider(c));
    m_Y = CScale(0, 400);
    CGraphSpec* painter = MakeSpecPainter(a);
    // At 55 Hz (line 44), off the grid: halfway between the envelope lines, and above all lines.
    std::vector<float> main, upper, lower;
    ASSERT_TRUE(a->GetValues(main) && b->GetValues(upper) && c->GetValues(lower));
    const double low = std::min(upper[44], lower[44]);
    const double high = std::max(upper[44], lower[44]);
    ASSERT_TRUE(main[44] < low || main[44] > high);
    const QImage plain = DrawAll(painter);
    const QPoint between = PixelOf(*painter, 55.0, (low + high) / 2);
    const QPoint above = PixelOf(*painter, 55.0, std::max<double>(high, main[44]) + 40);
    const QColor background = ToQColor(kBackground);
    EXPECT_TRUE(IsColorAt(plain, between.x(), between.y(), background, 5));
    painter->SetEnvelopeProviderA(b);
    painter->SetEnvelopeProviderB(c);
    const QImage image = DrawAll(painter);
    SavePicture(image, "spectrum-envelope");
    EXPECT_FALSE(IsColorAt(image, between.x(), between.y(), background, 5));
    EXPECT_TRUE(IsColorAt(image, above.x(), above.y(), background, 5));
}

TEST_F(GraphSpecTest, ShiftPressStartsASpacingDragAndAPressTakesTheCursor) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    CGraphSpec* painter = MakeSpecPainter(line);
    DrawAll(painter);
    m_Cursor.SetMode(kCursorSingle);
    m_Cursor.SetPosition(100, false);
    const QPoint at = PixelOf(*painter, 150.0, 5.0);
    Press(painter, at, Qt::ShiftModifier);
    EXPECT_EQ(m_Cursor.GetMode(), kCursorSideband);
    EXPECT_NEAR(m_Cursor.GetSpacing(), 50.0, 0.5);
    EXPECT_EQ(GetOwner()->composes, 1);
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    Release(painter, at);

    // A plain press anywhere in the plot takes the cursor there; the release lets it go.
    m_Cursor.SetMode(kCursorSingle);
    GetOwner()->ClearRecords();
    const QPoint other = PixelOf(*painter, 200.0, 5.0);
    Press(painter, other);
    EXPECT_EQ(m_Cursor.GetHitState(), 1);
    EXPECT_NEAR(m_Cursor.GetPosition(), 200.0, kStepHz);
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    Move(painter, PixelOf(*painter, 210.0, 5.0));
    EXPECT_NEAR(m_Cursor.GetPosition(), 210.0, kStepHz);
    Release(painter, other);
    EXPECT_EQ(m_Cursor.GetHitState(), 0);
    EXPECT_EQ(GetOwner()->cursorReleases, 1);
    const QImage image = DrawAll(painter);
    SavePicture(image, "spectrum-cursor");
    EXPECT_GT(CountInColumn(image, PixelOf(painter->GetXTransform(), m_Cursor.GetPosition()),
                            Plot(painter).top(), Plot(painter).bottom(), ToQColor(kCursor), 40),
              50);
}

TEST_F(GraphSpecTest, LabelsUnderTheMouse) {
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    CMovableLabel label;
    label.Setup(QStringLiteral("u"), QStringLiteral("user"), 150, 7, 100, 8, CMovableLabel::kShowAll,
                CMovableLabel::kUserLabel, 0);
    GetOwner()->movables = {&label};
    CGraphSpec* painter = MakeSpecPainter(line);
    DrawAll(painter);
    const ITransform* tx = painter->GetXTransform();
    const ITransform* ty = painter->GetYTransform();
    const QPoint onBox(int(tx->Transform(150)) + 3, int(ty->Transform(7)) + 3);

    // Hovering it asks for the overlays.
    GetOwner()->ClearRecords();
    Move(painter, onBox, Qt::NoButton);
    ASSERT_EQ(label.GetHitState(), 1);
    EXPECT_EQ(GetOwner()->LastLevel(), 5);

    // A short click neither releases it nor asks for anything, nor takes the focus.
    QLineEdit elsewhere(m_Host.get());
    elsewhere.show();
    Press(painter, onBox);
    EXPECT_EQ(label.IsPressed(), 1);
    elsewhere.setFocus();
    GetOwner()->ClearRecords();
    Release(painter, onBox, 50);
    EXPECT_EQ(label.IsPressed(), 1);
    EXPECT_EQ(label.GetHitState(), 1);
    EXPECT_TRUE(GetOwner()->Levels().empty());
    EXPECT_FALSE(painter->hasFocus());

    // Ctrl+press over it starts a drag rectangle instead.
    Press(painter, onBox, Qt::ControlModifier);
    EXPECT_TRUE(IsDragRectangleSet(&painter->GetDragRect()));
    Release(painter, onBox, 500, Qt::ControlModifier);

    // A long press and release lets it go.
    Move(painter, onBox, Qt::NoButton);
    Press(painter, onBox);
    GetOwner()->ClearRecords();
    elsewhere.setFocus();
    Release(painter, onBox, 500);
    EXPECT_EQ(label.GetHitState(), 0);
    EXPECT_EQ(GetOwner()->LastLevel(), 2);
    EXPECT_TRUE(painter->hasFocus());
}

TEST_F(GraphSpecTest, WheelNotchesZoomAboutTheMouseKeepingAZeroOrLogarithmicStart) {
    struct Case {
        int xKind;
        double from;
        int delta;
        double to; // the x range's end after the wheel
        bool request;
    };
    const Case cases[] = {
        {1, 0, 60, 250, false},     // half a notch: factor 0
        {1, 0, 120, 0, true},       // the start 0 stays, the end comes in
        {1, 0, 240, 0, true},       //
        {2, kStepHz, 120, 0, true}, // logarithmic: the start stays
        {1, 10, 120, 0, true},      // another start moves about the mouse
    };
    CProviderSpecAmplitude* line = m_Data.MakeLine(PeakValues());
    CGraphSpec* painter = MakeSpecPainter(line);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xKind) + " " + std::to_string(c.delta) + " " + std::to_string(c.from));
        m_Data.View().SpecAxeTypeX = c.xKind;
        m_X = CScale(c.from, 250);
        m_Y = CScale(0, 10);
        DrawAll(painter);
        GetOwner()->ClearRecords();
        const QPoint at = PixelOf(*painter, 150.0, 5.0);
        const double mouse = painter->GetXTransform()->InverseTransform(at.x());
        Wheel(painter, at, c.delta);
        EXPECT_EQ(!GetOwner()->Levels().empty(), c.request);
        if (!c.request) {
            EXPECT_EQ(m_X.to, c.to);
            continue;
        }
        EXPECT_EQ(GetOwner()->LastLevel(), 4);
        EXPECT_LT(m_X.to, 250);
        if (c.from == 0 || c.xKind == 2) {
            EXPECT_EQ(m_X.from, c.from);
        } else {
            EXPECT_GT(m_X.from, c.from);
        }
        CScale expected(c.from, 250);
        expected.ZoomAt(0.1 * (c.delta / 120), mouse, c.from == 0 || c.xKind == 2);
        EXPECT_DOUBLE_EQ(m_X.to, expected.to);
        // Both ranges zoomed about the mouse: its value keeps its place.
        EXPECT_NEAR(painter->GetXTransform()->InverseTransform(at.x()), mouse, 1.0);
        EXPECT_LT(m_Y.GetSpan(), 10);
    }
}

// A line of fixed values: the painter's locks are what the threads test is about, not the
// record buffers' own.
class FixedLine : public IProviderSpecLine {
public:
    explicit FixedLine(float floor) : m_Values(PeakValues(kGraphSpecLines, floor)) {}
    bool GetValues(std::vector<float>& values) override {
        values = m_Values;
        return true;
    }
    bool GetXSpacing(double& spacing) override {
        spacing = kStepHz;
        return true;
    }
    bool GetXStart(double& start) override {
        start = 0;
        return true;
    }
    int SaveLabels() override { return 0; }

private:
    std::vector<float> m_Values;
};

// The worker draws and redraws the overlays while the GUI thread replaces the line and moves
// the cursor, as the owner's layout step and the mouse do.
TEST_F(GraphSpecTest, TheWorkerDrawsWhileTheLineAndTheCursorChange) {
    FixedLine firstLine(1.f), secondLine(2.f);
    IProviderSpecLine* first = &firstLine;
    IProviderSpecLine* second = &secondLine;
    m_Cursor.SetMode(kCursorSingle);
    CGraphSpec* painter = MakeSpecPainter(first);
    std::atomic<bool> stop{false};
    std::atomic<int> drawn{0};
    std::atomic<int> failed{0};
    std::thread worker([&] {
        while (!stop.load()) {
            if (painter->DrawContent() != 1 || painter->RedrawOverlays() != 1)
                ++failed;
            ++drawn;
        }
    });
    IProviderSpecLine* lines[] = {first, second, nullptr};
    for (int i = 0; i < 300 || drawn.load() < 20; ++i) {
        painter->SetLineProvider(lines[i % 3]);
        {
            PainterLockGuard guard(painter->GetProviderLock());
            m_Cursor.SetPosition(10.0 + i % 200, false);
        }
        // The hover test reads the layout, the transforms and the movables.
        Move(painter, QPoint(300 + i % 100, 200), Qt::NoButton);
    }
    stop = true;
    worker.join();
    EXPECT_EQ(failed.load(), 0);
    painter->SetLineProvider(first);
    // The loop runs on until the worker has drawn enough, so its last cursor may stand on the
    // peak and cover it: away from it for the picture.
    {
        PainterLockGuard guard(painter->GetProviderLock());
        m_Cursor.SetPosition(10.0, false);
    }
    const QImage image = DrawAll(painter);
    const QPoint peak = PixelOf(*painter, 100.0, 8.0);
    EXPECT_GT(CountInColumn(image, peak.x(), peak.y() - 1, peak.y() + 1, kGraphSpecSignalColor), 0);
}

} // namespace
