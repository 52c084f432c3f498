// The spectrum window's cursor bar over real spectrum cells: the read-outs of each cursor mode
// and view in their order with labels, units and values, the frequency-unit helpers and the
// cursor in physical units.
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/cursorbar/CursorbarItems.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphSpec.h"
#include "tests/controls/DialogDriving.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"

#include <QComboBox>

#include <cmath>
#include <functional>
#include <typeinfo>

using namespace specwnd_test;
using namespace platform::ui;

namespace {

std::string GraphWndSpecCursorBarKindOf(ICurbarItem* item) {
    const std::type_info& t = typeid(*item);
    if (t == typeid(CCurbarEditItemValX))
        return "x";
    if (t == typeid(CCurbarEditItemValXUni))
        return "alt";
    if (t == typeid(CCurbarEditItemOrdCurs))
        return "ord";
    if (t == typeid(CCurbarEditItemValY))
        return "y";
    if (t == typeid(CCurbarEditItemXCurs_Unit))
        return "freq";
    if (t == typeid(CCurbarEditItemDelta))
        return "delta";
    if (t == typeid(CCurbarEditItemHarmDelta))
        return "hdelta";
    if (t == typeid(CCurbarEditItemXDeltaCurs_Unit))
        return "dspacing-hz";
    if (t == typeid(CCurbarEditItemOrdDeltaCurs))
        return "dspacing-ord";
    if (t == typeid(CCurbarEditItemPeak))
        return "energy" + std::to_string(static_cast<CCurbarEditItemPeak*>(item)->peakKind);
    if (t == typeid(CCurbarEditItemBandMin))
        return "bandmin";
    if (t == typeid(CCurbarEditItemBandMax))
        return "bandmax";
    if (t == typeid(CCurbarEditItemBandVal))
        return "bandval";
    return "other";
}

class GraphWndSpecCursorBarTest : public SpecWndTest {
protected:
    void SetUp() override {
        SpecWndTest::SetUp();
        g_UserGlobalSettings.UnitsSystem = 0;
        g_UserGlobalSettings.SpecCurIsExp = 0;
        g_UserGlobalSettings.FreqPrec = 5;
        g_UserGlobalSettings.ValPrec = 3;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.KeepCursor = 0;
    }
    static std::function<void(GraphView*)> View(int view, int xUnit = 1) {
        return [view, xUnit](GraphView* v) {
            v->ViewType = view;
            v->AxeXUnit = xUnit;
        };
    }
    // The window in the mode with the cursor at the position; the bar's items.
    std::vector<std::string> Items(int32_t cell, int mode, int view, int xUnit = 1, double at = 20.0) {
        return ItemsOf(std::vector<int32_t>{cell}, mode, view, xUnit, at);
    }
    std::vector<std::string> ItemsOf(const std::vector<int32_t>& cells, int mode, int view, int xUnit,
                                     double at) {
        MakeWindow(cells, View(view, xUnit));
        m_Window->cursor.SetPosition(at, false);
        m_Window->cursor.SetSidebandSpacing(2.5, false);
        m_Window->SetCursorMode(mode);
        Idle();
        return Describe();
    }
    // "kind label|unit" of each item in order.
    std::vector<std::string> Describe() {
        std::vector<std::string> out;
        if (!Bar())
            return out;
        for (ICurbarItem* item : Bar()->GetItems()) {
            auto* od = dynamic_cast<CCurbarEditItemOD*>(item);
            out.push_back(GraphWndSpecCursorBarKindOf(item) + " " + (od ? od->label.toStdString() : "") +
                          "|" + (od ? od->unitText.toStdString() : ""));
        }
        return out;
    }
    // 64 lines of 1 with a peak of 40 at line 20 between 20 at line 19 and the right neighbour.
    static spectest::SpecLines PeakLines(float right) {
        spectest::SpecLines lines = spectest::RampLines(64);
        std::fill(lines.a.begin(), lines.a.end(), 1.f);
        std::fill(lines.flags.begin(), lines.flags.end(), uint8_t(0));
        lines.a[19] = 20.f;
        lines.a[20] = 40.f;
        lines.a[21] = right;
        return lines;
    }
    // In peak mode with the cursor at the position, the peak next to it located; its value is the
    // bar's fourth item.
    void LocatePeakFrom(double at) {
        m_Window->SetCursorMode(1);
        m_Window->cursor.SetPosition(at, false);
        m_Window->LocatePeak();
        Idle();
        ASSERT_TRUE(m_Window->cursor.IsPeakJumpValid());
        ASSERT_NE(Item(3), nullptr);
    }
    CCurbarEditItemOD* Item(size_t i) {
        return Bar() && i < Bar()->GetItems().size() ? dynamic_cast<CCurbarEditItemOD*>(Bar()->GetItems()[i])
                                                     : nullptr;
    }
    std::string YUnit() {
        IProviderSpecLine* p = m_Window->ampProvider;
        if (!p && !m_Window->recordAmpProviders.empty())
            p = m_Window->recordAmpProviders.front();
        return GraphWnd_Spec::YUnitText(p).toStdString();
    }
    std::string XUnit() {
        IProviderSpecLine* p = m_Window->ampProvider;
        if (!p && !m_Window->recordAmpProviders.empty())
            p = m_Window->recordAmpProviders.front();
        return p ? p->GetXUnitText().toStdString() : std::string();
    }
};

TEST_F(GraphWndSpecCursorBarTest, SingleCursorInHertzAndRpmWithTheAlternateUnitOfTheUnitSystem) {
    const int32_t cell = AddSpecCell("Spec", 0, 1);
    struct Case {
        int xUnit;
        int system;
        const char* x;
        const char* alt;
        double factor;
    };
    for (const Case& c : {Case{1, 0, "Hz", "RPM", 60.0}, Case{1, 1, "Hz", "CPM", 60.0},
                          Case{2, 0, "RPM", "Hz", 1 / 60.0}, Case{2, 1, "RPM", "CPS", 1 / 60.0}}) {
        SCOPED_TRACE(std::string(c.x) + " system " + std::to_string(c.system));
        g_UserGlobalSettings.UnitsSystem = c.system;
        const double at = c.xUnit == 1 ? 20.0 : 1200.0;
        const auto items = Items(cell, 1, 1, c.xUnit, at);
        const std::string y = YUnit();
        EXPECT_EQ(items, (std::vector<std::string>{std::string("x f:|") + c.x, std::string("alt |") + c.alt,
                                                   "ord Order:|", "y Value:|" + y}));
        ASSERT_NE(Item(1), nullptr);
        EXPECT_EQ(Item(0)->valueText, FormatValueText(at, 5));
        EXPECT_EQ(Item(1)->valueText, FormatValueText(at * c.factor, 3));
        // 20 Hz at a speed of 25 Hz is order 0.8.
        EXPECT_EQ(Item(2)->valueText, FormatValueText(0.8, 3));
    }
}

// After a jump onto a peak the bar reads the located peak's amplitude, which lies above the
// line's value at the peak's position, in every mode but the delta modes, which read between
// their two lines. A label added at the cursor, from the menu's "Add to Cursor" or the ribbon's,
// carries the bar's value in every mode.
TEST_F(GraphWndSpecCursorBarTest, ALabelAddedAtTheCursorReadsTheBarsValue) {
    const spectest::SpecLines lines = PeakLines(30.f);
    const std::pair<const char*, std::function<void()>> adders[] = {
        {"menu", [this] { m_Window->SendMessage(WM_COMMAND, 33639, 0); }},
        {"ribbon", [this] { m_Window->AddLabelsAtCursor(); }},
    };
    struct Mode {
        const char* name;
        int mode;
        bool peakValue;
    };
    const Mode modes[] = {{"single", kCursorSingle, true},
                          {"harmonic", kCursorHarmonic, true},
                          {"sideband", kCursorSideband, true},
                          {"delta-rms", kCursorDeltaRms, false},
                          {"delta-max", kCursorDeltaMax, false}};
    for (const Mode& m : modes)
        for (const auto& [name, add] : adders) {
            SCOPED_TRACE(std::string(m.name) + " " + name);
            // A cell of its own: the labels are stored with the cell.
            const int32_t cell = AddSpecCell(QString::fromLatin1(m.name) + QLatin1String(name), 0, 0);
            StoreInto(cell, 0, 0, lines);
            MakeWindow({cell}, [](GraphView* v) {
                v->ViewType = 1;
                v->DisplayUserLabel = 1;
            });
            if (m_Window->cursor.GetMode() != m.mode)
                m_Window->SetCursorMode(m.mode);
            m_Window->cursor.SetSidebandSpacing(2.5, false);
            m_Window->cursor.SetPosition(24.0, false);
            m_Window->LocatePeak();
            Idle();
            ASSERT_EQ(m_Window->cursor.GetMode(), m.mode);
            ASSERT_TRUE(m_Window->cursor.IsPeakJumpValid());
            const CCurbarEditItemOD* value = nullptr;
            if (Bar())
                for (ICurbarItem* item : Bar()->GetItems())
                    if (!value && GraphWndSpecCursorBarKindOf(item) == "y")
                        value = dynamic_cast<CCurbarEditItemOD*>(item);
            ASSERT_NE(value, nullptr);
            // A located peak's estimate is marked as approximate; the label holds the number.
            EXPECT_EQ(value->valueText.startsWith(QChar(0x2248)), m.peakValue)
                << value->valueText.toStdString();
            const QString bar = QString(value->valueText).remove(QChar(0x2248));
            IProviderSpecLine* provider = m_Window->ampProvider;
            ASSERT_NE(provider, nullptr);
            const double x = m_Window->cursor.GetPosition();
            EXPECT_EQ(bar == FormatValueText(m_Window->cursor.GetPeakJumpValue(), 3), m.peakValue);
            if (m.peakValue) {
                ASSERT_NE(FormatValueText(provider->GetValueAt(x), 3), bar)
                    << "the line's value differs from the peak's";
            }

            m_Window->activePainter = m_Window->ampPainter;
            add();
            Idle();
            QStringList values;
            if (std::vector<CMovableLabel*>* labels = provider->GetLabelList())
                for (CMovableLabel* label : *labels)
                    if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
                        // "x unit; CR LF y unit"
                        values
                            << label->m_Text.section(QStringLiteral("; "), 1).trimmed().section(u' ', 0, 0);
                        EXPECT_EQ(FormatValueText(label->m_LinkY, 3), bar);
                    }
            EXPECT_EQ(values.join(u','), bar);
            Save(Picture(), QStringLiteral("graphs-spectrum-label-at-cursor-%1-%2.png")
                                .arg(QLatin1String(m.name), QLatin1String(name)));
            CloseWindow();
        }
}

// A peak located in mm/s and then shown in inches per second, RMS and then peak to peak, linear
// and then in decibels: the value reads in the new unit, detection and scale.
TEST_F(GraphWndSpecCursorBarTest, TheLocatedPeaksValueFollowsTheAmplitudeUnitDetectionAndScale) {
    g_UserGlobalSettings.UnitsSystem = 2;
    const spectest::SpecLines lines = PeakLines(20.f);
    const int32_t cell = AddSpecCell("Peak", 0, 0);
    StoreInto(cell, 0, 0, lines);
    MakeWindow({cell}, View(1));
    ASSERT_NO_FATAL_FAILURE(LocatePeakFrom(24.0));
    const double inMm = QString(Item(3)->valueText).remove(QChar(0x2248)).toDouble();
    ASSERT_GT(inMm, 30.0);

    controlstest::ModalSequence sequence({[](QWidget* modal) {
        auto* list = modaltest::Item<QComboBox>(modal, 1463);
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(list->findText(UnitToText(k220::UnitIps)));
        controlstest::ClickButton(modal, 1459);
    }});
    m_Window->ChangeDisplayUnit();
    Idle();
    ASSERT_NE(Item(3), nullptr);
    EXPECT_EQ(Item(3)->unitText.toStdString(), YUnit());
    EXPECT_EQ(Item(3)->unitText, UnitToText(k220::UnitIps) + QStringLiteral(" (RMS)"));
    // 25.4 mm to the inch; the line's own amplitude lies at most a third below the located peak's.
    const double inInch = QString(Item(3)->valueText).remove(QChar(0x2248)).toDouble();
    EXPECT_LE(inInch, inMm / 25.4 * 1.01);
    EXPECT_GE(inInch, inMm / 25.4 * 0.66);

    // Located again and shown peak to peak: 2 √2 times the RMS value.
    m_Window->LocatePeak();
    Idle();
    ASSERT_TRUE(m_Window->cursor.IsPeakJumpValid());
    const double rms = QString(Item(3)->valueText).remove(QChar(0x2248)).toDouble();
    m_Window->SendMessage(WM_COMMAND, GraphWnd_Spec::ID_DETECT_PP, 0);
    Idle();
    ASSERT_NE(Item(3), nullptr);
    const double peakToPeak = QString(Item(3)->valueText).remove(QChar(0x2248)).toDouble();
    EXPECT_LE(peakToPeak, rms * 2.8284 * 1.01);
    EXPECT_GE(peakToPeak, rms * 2.8284 * 0.66);

    // Located again and shown in decibels: far above the few inches per second of the peak.
    m_Window->LocatePeak();
    Idle();
    ASSERT_TRUE(m_Window->cursor.IsPeakJumpValid());
    m_Window->SendMessage(WM_COMMAND, GraphWnd_Spec::ID_Y_AXIS_DECIBEL, 0);
    Idle();
    ASSERT_NE(Item(3), nullptr);
    EXPECT_GT(QString(Item(3)->valueText).remove(QChar(0x2248)).toDouble(), 60.0);
}

TEST_F(GraphWndSpecCursorBarTest, OrderSpectrumHasNoAlternateAndShowsTheProgramUnitsInHarmonicMode) {
    // A cell of its own for each window: a second window over the same order cell starts
    // without data (noted for the window's data half).
    auto orderCell = [&](const QString& name) {
        CDataCellOrderSpec* order = AddOrderSpectrum(name);
        EXPECT_NE(order, nullptr);
        if (order)
            StoreSeries(order, 0, 3, 64);
        return order ? order->GetId() : 0;
    };
    for (int view : {1, 3, 8}) {
        SCOPED_TRACE(view);
        const auto items = Items(orderCell(QStringLiteral("Ord%1").arg(view)), 1, view, 5, 2.0);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0], "x f:|" + XUnit());
        EXPECT_EQ(items[1], "y Value:|" + YUnit());
    }
    // Harmonic mode: the frequency in the program's frequency unit and then in its speed unit.
    const auto items = Items(orderCell(QStringLiteral("OrdH")), 2, 1, 5, 2.0);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[2], "freq   |Hz");
    EXPECT_EQ(items[3], "freq   |RPM");
    // Order 2 of 25 Hz is 50 Hz and 3000 RPM.
    EXPECT_EQ(Item(2)->valueText, FormatValueText(50.0, 3));
    EXPECT_EQ(Item(3)->valueText, FormatValueText(3000.0, 3));
}

TEST_F(GraphWndSpecCursorBarTest, CepstrumLabelsItsAxisWithQuefrency) {
    const auto items = Items(AddSpecCell<CDataCellCepstrum>("Cep", 0, 1), 1, 1, 6, 5.0);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].substr(0, 4), "x q:");
    EXPECT_EQ(items.size(), 2u);
}

TEST_F(GraphWndSpecCursorBarTest, CompanionCurvesGiveAvgMinAndMaxOnlyInSingleMode) {
    const int32_t cell = AddSpecCell("Triple", 2, 1);
    auto single = Items(cell, 1, 1);
    const std::string y = YUnit();
    EXPECT_EQ(single, (std::vector<std::string>{"x f:|Hz", "alt |RPM", "ord Order:|", "y Avg:|" + y,
                                                "y Min:|" + y, "y Max:|" + y}));
    auto sideband = Items(cell, 3, 1);
    EXPECT_EQ(sideband, (std::vector<std::string>{"x f:|Hz", "ord Order:|x Speed", "y Value:|" + y,
                                                  "y Min:|" + y, "delta Δ:|Hz", "dspacing-ord Δ:|x Speed"}));
    // Delta modes take no Min read-out; the phase view shows phase without a label in mode 1.
    auto delta = Items(cell, 4, 1);
    EXPECT_EQ(std::count(delta.begin(), delta.end(), "y Min:|" + y), 0);
    auto phase = Items(cell, 1, 2);
    ASSERT_EQ(phase.size(), 6u);
    EXPECT_EQ(phase[1], "ord Order:|");
    EXPECT_EQ(phase[5].substr(0, 3), "y |");
}

TEST_F(GraphWndSpecCursorBarTest, StackedAndOverlayListsLabelTheFirstAndUnitTheLast) {
    const int32_t cell = AddSpecCell("Three", 0, 3);
    g_UserGlobalSettings.StackedGraphCnt = 3;
    g_UserGlobalSettings.StackedGraphCntOverride = -1;
    for (int view : {6, 9}) {
        SCOPED_TRACE(view);
        const auto items = Items(cell, 1, view);
        const std::string y = YUnit();
        EXPECT_EQ(items, (std::vector<std::string>{"x f:|Hz", "y Value:|", "y |", "y |" + y}));
        for (size_t i = 1; i < 4; ++i) {
            ASSERT_NE(Item(i), nullptr);
            EXPECT_EQ(Item(i)->hasMark != 0, view == 9);
            if (view == 9) {
                EXPECT_EQ(Item(i)->markColour, m_Window->GetColorList()->GetColor(int(i - 1)));
            }
        }
    }
}

TEST_F(GraphWndSpecCursorBarTest, BandModeWithAnUnknownBandGivesAnEmptyBar) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band("g1", "Low", 5.0, 10.0));
    CDataCellSpec* cell = AddSpec("Banded", k220::UnitMmPerS, std::move(bands));
    ASSERT_NE(cell, nullptr);
    StoreSeries(cell, 0, 1, 64);
    const auto items = Items(cell->GetId(), 6, 1);
    EXPECT_EQ(items, (std::vector<std::string>{"bandmin f:| -", "bandmax |Hz", "bandval Value:|" + YUnit()}));
    EXPECT_EQ(Item(0)->valueText, FormatValueText(5.0, 3));
    EXPECT_EQ(Item(1)->valueText, FormatValueText(10.0, 3));
    m_Window->cursor.SetLabelAndPosition(7.5, QStringLiteral("Nowhere"), false);
    m_Window->cursorBarRebuild = 1;
    EXPECT_EQ(m_Window->BuildCursorBarItems(), 0);
    EXPECT_TRUE(Describe().empty());
}

TEST_F(GraphWndSpecCursorBarTest, AFilledBarStaysUntilTheRebuildMark) {
    Items(AddSpecCell("Spec", 0, 1), 1, 1);
    ASSERT_TRUE(Bar()->HasItems());
    ICurbarItem* first = Bar()->GetItems().front();
    EXPECT_EQ(m_Window->BuildCursorBarItems(), 0);
    EXPECT_EQ(Bar()->GetItems().front(), first);
    m_Window->cursorBarRebuild = 1;
    EXPECT_EQ(m_Window->BuildCursorBarItems(), 1);
    EXPECT_EQ(m_Window->cursorBarRebuild, 0);
    EXPECT_EQ(Bar()->GetItems().size(), 4u);
}

TEST_F(GraphWndSpecCursorBarTest, HarmonicEnergiesWithTheirLiteralLabels) {
    const int32_t cell = AddSpecCell("Spec", 0, 1);
    g_UserGlobalSettings.SpecCurIsExp = 0;
    for (int mode : {1, 2, 3})
        for (const std::string& item : Items(cell, mode, 1))
            EXPECT_EQ(item.find("energy"), std::string::npos) << mode;
    g_UserGlobalSettings.SpecCurIsExp = 1;
    const auto items = Items(cell, 2, 1);
    const std::string y = YUnit();
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(items.end() - 4, items.end()),
              (std::vector<std::string>{"energy0 1X :|" + y, "energy1 (1-N)X :|" + y, "energy2 (2-N)X :|" + y,
                                        "energy3 Other :|" + y}));
    const auto single = Items(cell, 1, 1);
    EXPECT_EQ(single.back(), "energy2 (2-N)X :|" + y);
}

TEST_F(GraphWndSpecCursorBarTest, CursorInUnitGoesThroughHertzOnAnOrderAxis) {
    CDataCellOrderSpec* order = AddOrderSpectrum();
    ASSERT_NE(order, nullptr);
    StoreSeries(order, 0, 1, 64);
    MakeWindow({order->GetId()}, View(1, 5));
    double x = 0, s = 0;
    EXPECT_EQ(m_Window->GetCursorInUnit(&x, &s, k220::UnitRpm), 0);
    m_Window->cursor.SetPosition(2.0, false);
    m_Window->cursor.SetSidebandSpacing(0.5, false);
    m_Window->SetCursorMode(1);
    ASSERT_EQ(m_Window->GetCursorInUnit(&x, &s, k220::UnitRpm), 1);
    EXPECT_DOUBLE_EQ(x, 3000.0);
    EXPECT_DOUBLE_EQ(s, 750.0);
    double hz = 0;
    ASSERT_EQ(m_Window->GetCursorFrequencyHz(&hz), 1);
    EXPECT_DOUBLE_EQ(hz, 50.0);
    // A Hz axis answers its position at once; with the cursor off nothing.
    MakeWindow({AddSpecCell("Spec", 0, 1)}, View(1, 1));
    m_Window->cursor.SetPosition(12.5, false);
    EXPECT_EQ(m_Window->GetCursorFrequencyHz(&hz), 0);
    m_Window->SetCursorMode(1);
    ASSERT_EQ(m_Window->GetCursorFrequencyHz(&hz), 1);
    EXPECT_DOUBLE_EQ(hz, 12.5);
    ASSERT_EQ(m_Window->GetCursorInUnit(&x, &s, k220::UnitCpm), 1);
    EXPECT_DOUBLE_EQ(x, 750.0);
}

TEST_F(GraphWndSpecCursorBarTest, AlternateUnits) {
    k220::PhysicalUnit other;
    struct Case {
        k220::PhysicalUnit unit;
        int system;
        bool ok;
        k220::PhysicalUnit expected;
    };
    for (const Case& c :
         {Case{k220::UnitHz, 0, true, k220::UnitRpm}, Case{k220::UnitCps, 1, true, k220::UnitCpm},
          Case{k220::UnitRpm, 0, true, k220::UnitHz}, Case{k220::UnitCpm, 1, true, k220::UnitCps},
          Case{k220::UnitMmPerS, 0, false, {}}}) {
        g_UserGlobalSettings.UnitsSystem = c.system;
        other = k220::PhysicalUnit{};
        EXPECT_EQ(GraphWnd_Spec::GetAlternateFrequencyUnit(c.unit, other), c.ok);
        if (c.ok) {
            EXPECT_TRUE(k220::UnitsEqual(other, c.expected));
        }
    }
}

} // namespace

namespace {

TEST_F(GraphWndSpecCursorBarTest, HarmonicCursorPictureWithItsBar) {
    g_GraphStyleSet.SetCursor(painter_test::kCursor);
    const auto items = Items(AddSpecCell("Spec", 0, 1), 2, 1, 1, 20.0);
    ASSERT_FALSE(items.empty());
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    ASSERT_TRUE(Bar() && Bar()->Exists());
    // The painters start under the bar.
    EXPECT_GE(painter->geometry().top() - m_Window->GetClientOrigin().y(), Bar()->GetHeight());
    const QImage image = PainterPicture(painter);
    const ITransform* t = painter->GetXTransform();
    ASSERT_NE(t, nullptr);
    // The cursor and its harmonics at 40 and 60 Hz, each a line in the cursor colours.
    for (double hz : {20.0, 40.0, 60.0}) {
        SCOPED_TRACE(hz);
        const int x = int(std::lround(t->Transform(hz)));
        int hits = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < image.width() &&
                    QColor(image.pixel(x + dx, y)) != QColor(image.pixel(std::max(0, x - 6), y)))
                    ++hits;
        EXPECT_GT(hits, image.height() / 3) << "no line at x " << x;
    }
    Save(Picture(), QStringLiteral("graphs-spectrum-view1-harmonic.png"));
}

} // namespace

namespace {

// View 2 over a record whose phase of line i is 40 + 3 i degrees and whose amplitude peaks at line
// 20 (25 Hz) leaning towards line 21: after a jump onto the peak the phase box and the phase
// pane's level line give the phase of the line the peak lies on, never the amplitude estimate.
TEST_F(GraphWndSpecCursorBarTest, TheLocatedPeaksPhaseIsThePhaseOfItsLine) {
    g_GraphStyleSet.SetCursor(painter_test::kCursor);
    spectest::SpecLines lines = PeakLines(30.f);
    for (size_t i = 0; i < lines.size(); ++i)
        lines.phase[i] = float(40 + 3 * i);
    const int32_t cell = AddSpecCell("Phase", 1, 0);
    StoreInto(cell, 1, 0, lines);
    const double phaseOfPeak = 40.0 + 3.0 * 20.0;
    struct Case {
        int mode;
        const char* picture;
    };
    for (const Case& c : {Case{kCursorSingle, "graphs-spectrum-view2-located-peak.png"},
                          Case{kCursorHarmonic, "graphs-spectrum-view2-located-peak-harmonic.png"}}) {
        SCOPED_TRACE(c.mode);
        MakeWindow({cell}, View(2));
        m_Window->SetCursorMode(c.mode);
        m_Window->cursor.SetPosition(24.0, false);
        m_Window->LocatePeak();
        Idle();
        ASSERT_TRUE(m_Window->cursor.IsPeakJumpValid());
        // The estimate lies right of line 20, between it and line 21.
        ASSERT_GT(m_Window->cursor.GetPosition(), 25.0);
        ASSERT_LT(m_Window->cursor.GetPosition(), 25.625);
        ASSERT_NE(m_Window->phaseProvider, nullptr);
        ASSERT_TRUE(Bar());
        const QString degree = m_Window->phaseProvider->GetYAxisText();
        CCurbarEditItemOD* phaseBox = nullptr;
        for (ICurbarItem* item : Bar()->GetItems())
            if (auto* od = dynamic_cast<CCurbarEditItemOD*>(item); od && od->unitText == degree)
                phaseBox = od;
        ASSERT_NE(phaseBox, nullptr);
        EXPECT_NEAR(QString(phaseBox->valueText).remove(QChar(0x2248)).toDouble(), phaseOfPeak, 0.05)
            << phaseBox->valueText.toStdString();

        CGraphSpec* painter = m_Window->phasePainter;
        ASSERT_NE(painter, nullptr);
        const QImage image = PainterPicture(painter);
        Save(Picture(), QString::fromLatin1(c.picture));
        const QRect plot = painter->GetArea().GetGraphRect();
        const int row = YOf(painter, phaseOfPeak);
        ASSERT_GT(row, plot.top());
        ASSERT_LT(row, plot.bottom());
        // The level line crosses the plot at the phase's row (a pixel either way for rounding).
        int best = 0;
        for (int y = row - 1; y <= row + 1; ++y)
            best = std::max(best, painter_test::CountInRow(image, y, plot.left(), plot.right(),
                                                           painter_test::ToQColor(painter_test::kCursor)));
        EXPECT_GT(best, plot.width() / 2) << "no level line at row " << row;
    }
}

} // namespace
