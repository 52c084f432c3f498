// The spectrum window over spectra of the build's sample database: peaks located near the
// running speed and its bearing's defect orders lie where the plant put them, read in hertz
// from the cursor and in orders from its bar; a logarithmic amplitude axis over its decades.
#include "tests/app/ModalDriver.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"
#include "tests/graphs/SamplePlantDbSupport.h"
#include "tests/graphs/TimeFamilyWndTestSupport.h"

#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "graphs/base/ZAxeInfo.h"
#include "graphs/cursorbar/CursorbarItems.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "model/cells/BandQueries.h"
#include "model/cells/UnitConversion.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

using sampleplant_test::SamplePlantDbFirstStart;
using RecordingSpecWnd = timefamily_test::RecordingWnd<GraphWnd_Spec>;

class SamplePlantSpecWndTest
    : public timefamily_test::WindowFixture<SamplePlantDbFirstStart, RecordingSpecWnd> {
protected:
    RecordingSpecWnd* MakeWindow(CDataCell* cell) {
        auto* params = new GraphParams;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        GraphView* v = params->ViewParams;
        v->ViewType = 1;
        v->ViewUnit = cell->GetUnit();
        v->ViewDetectTp = 1;
        v->SpecAxeTypeX = 1;
        v->SpecAxeTypeY = 1;
        v->AxeXUnit = 1; // Hz
        v->ScaleType = 1;
        v->DisplayUserLabel = 0;
        return ShowWindow(params, m_Db.get(), QRect(10, 10, 800, 450));
    }
    // The order the cursor bar reads.
    double BarOrder() {
        auto* bar = dynamic_cast<CCursorbar*>(m_Window->cursorBar.get());
        if (bar && bar->Exists())
            for (ICurbarItem* item : bar->GetItems())
                if (auto* order = dynamic_cast<CCurbarEditItemOrdCurs*>(item))
                    return order->valueText.toDouble();
        return -1;
    }
    // A spectrum cell by its path and the file name of its picture.
    struct CellPicture {
        const char* picture;
        std::initializer_list<QString> cell;
    };
    // The window over the cell and the lines of its record; null when either is missing.
    CProviderAmplitude* ShowSpectrum(const CellPicture& c, std::vector<float>& lines) {
        auto* cell = dynamic_cast<CDataCell*>(Item(c.cell));
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return nullptr;
        MakeWindow(cell);
        auto* provider = dynamic_cast<CProviderAmplitude*>(m_Window->GetActiveAmplitudeProvider());
        EXPECT_NE(provider, nullptr);
        if (!provider || !provider->GetValues(lines) || lines.size() < 100)
            return nullptr;
        return provider;
    }
    // The amplitude painter with its plot and transforms; false when it has none.
    bool Plot(CGraphSpec*& painter, QRect& plot, const ITransform*& tx, const ITransform*& ty) {
        painter = m_Window->ampPainter;
        if (!painter)
            return false;
        plot = painter->GetArea().GetGraphRect();
        painter->GetTransforms(&tx, &ty);
        return tx && ty;
    }
    // The located peak near the frequency, in Hz.
    double LocateNear(double hz) {
        m_Window->cursor.SetPosition(hz, false);
        m_Window->LocatePeak();
        Idle();
        return m_Window->cursor.GetPosition();
    }
};

struct PeakCase {
    const char* picture;
    std::initializer_list<QString> cell;
    // The orders whose peaks the spectrum carries.
    std::vector<double> orders;
};

// The 1x of F1's fan and P2's pump, and BPFO with its harmonics in P2's envelope spectrum: each
// located peak lies within one line of its order of the record's speed.
TEST_F(SamplePlantSpecWndTest, LocatedPeaksLieAtTheirOrdersOfTheRunningSpeed) {
    g_UserGlobalSettings.Frequency = k220::UnitHz;
    g_UserGlobalSettings.FreqPrec = 5;
    g_UserGlobalSettings.KeepCursor = 0;
    const PeakCase cases[] = {
        {"graphs-spec-sample-plant-f1-1x.png",
         {"Air handling", "Fan F1", "Fan DE H", "Velocity spectrum"},
         {1}},
        {"graphs-spec-sample-plant-p2-1x.png",
         {"Pump station", "Pump P2", "Pump DE H", "Velocity spectrum"},
         {1}},
        {"graphs-spec-sample-plant-p2-envelope.png",
         {"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"},
         {3.58, 2 * 3.58, 3 * 3.58}},
    };
    for (const PeakCase& c : cases) {
        SCOPED_TRACE(c.picture);
        auto* cell = dynamic_cast<CDataCell*>(Item(c.cell));
        ASSERT_NE(cell, nullptr);
        MakeWindow(cell);
        IProviderSpecLine* provider = m_Window->GetActiveAmplitudeProvider();
        ASSERT_NE(provider, nullptr);
        const double speed = provider->GetSpeedInUnit(k220::UnitHz);
        double step = 0;
        ASSERT_TRUE(provider->GetXSpacing(step));
        ASSERT_GT(speed, 10.0);
        m_Window->SetCursorMode(kCursorSingle);
        for (double order : c.orders) {
            const double located = LocateNear(order * speed);
            EXPECT_LE(std::abs(located - order * speed), step) << order << ": " << located << " Hz";
            // The bar reads the order to three significant digits.
            const double digit = std::pow(10.0, std::floor(std::log10(order)) - 2);
            EXPECT_NEAR(BarOrder(), order, step / speed + digit / 2) << order;
        }
        graphwnd_test::SaveArtefact(Grab(), QString::fromLatin1(c.picture));
        CloseWindows();
    }
}

// P2's velocity spectrum on a logarithmic amplitude axis reaches decades below 0.001: each label
// at the axis's left reads differently (the labels' pictures, row runs of ink in the axis band).
TEST_F(SamplePlantSpecWndTest, LogarithmicAmplitudeLabelsEachReadDifferently) {
    g_UserGlobalSettings.ValPrec = 3;
    auto* cell =
        dynamic_cast<CDataCell*>(Item({"Pump station", "Pump P2", "Pump DE H", "Velocity spectrum"}));
    ASSERT_NE(cell, nullptr);
    MakeWindow(cell);
    Command(GraphWnd_Spec::ID_Y_AXIS_LOG);
    ASSERT_EQ(m_Window->params->ViewParams->SpecAxeTypeY, 2);
    graphwnd_test::SaveArtefact(Grab(), QStringLiteral("graphs-spec-sample-plant-log-amplitude.png"));
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    const QImage picture = painter->grab().toImage();
    const QRect plot = painter->GetArea().GetGraphRect();
    const QRect band = painter->GetArea().GetAxisYRect();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    painter->GetTransforms(&tx, &ty);
    ASSERT_NE(ty, nullptr);
    // The axis reaches below 0.001.
    EXPECT_LT(ty->InverseTransform(plot.bottom()), 1e-3);
    // Label rows: rows with dark pixels between the band's left and the axis line.
    const auto inkRow = [&](int y) {
        for (int x = band.left(); x < plot.left() - 2; ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                return true;
        return false;
    };
    std::vector<std::pair<int, int>> rows;
    for (int y = plot.top() - 8; y <= plot.bottom() + 8; ++y) {
        if (!inkRow(y))
            continue;
        if (!rows.empty() && rows.back().second == y - 1)
            rows.back().second = y;
        else
            rows.emplace_back(y, y);
    }
    ASSERT_GE(rows.size(), 4u);
    QSet<QByteArray> seen;
    for (const auto& [top, bottom] : rows) {
        const QImage label = picture.copy(band.left(), top, plot.left() - 2 - band.left(), bottom - top + 1);
        const QByteArray bits(reinterpret_cast<const char*>(label.constBits()), label.sizeInBytes());
        EXPECT_FALSE(seen.contains(bits)) << "the label in rows " << top << ".." << bottom << " repeats";
        seen.insert(bits);
    }
}

// The velocity spectra integrated from acceleration have no line at 0 Hz: their total over the
// whole span is the total of their lines above 0 Hz, and the amplitude axis is fitted to those
// lines, the highest of which climbs to its place in the upper half of the plot.
TEST_F(SamplePlantSpecWndTest, VelocitySpectraTotalOnlyTheirLinesAboveZeroHertz) {
    const CellPicture cases[] = {
        {"graphs-spec-sample-plant-velocity-f1.png",
         {"Air handling", "Fan F1", "Fan DE H", "Velocity spectrum"}},
        {"graphs-spec-sample-plant-velocity-p2.png",
         {"Pump station", "Pump P2", "Pump DE H", "Velocity spectrum"}},
        {"graphs-spec-sample-plant-velocity-g1-h.png",
         {"Pump station", "Gearbox G1", "Input DE triaxial", "Velocity spectrum H"}},
        {"graphs-spec-sample-plant-velocity-g1-a.png",
         {"Pump station", "Gearbox G1", "Input DE triaxial", "Velocity spectrum A"}},
    };
    const QRegularExpression totals(QStringLiteral("^ZOOM TOT (\\S+) .*; TOT (\\S+) "));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        std::vector<float> lines;
        CProviderAmplitude* provider = ShowSpectrum(c, lines);
        ASSERT_NE(provider, nullptr);
        std::vector<float> sorted(lines.begin() + 1, lines.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_LE(lines[0], sorted[sorted.size() / 2]);

        double step = 0;
        CScale full;
        ASSERT_TRUE(provider->GetXSpacing(step) && provider->GetXRange(full));
        const CScale aboveZero(step, full.GetMax());
        const QRegularExpressionMatch read = totals.match(provider->GetInfoText(&aboveZero));
        ASSERT_TRUE(read.hasMatch()) << provider->GetInfoText(&aboveZero).toStdString();
        EXPECT_EQ(read.captured(1).toStdString(), read.captured(2).toStdString());

        const auto highest = std::max_element(lines.begin() + 1, lines.end());
        EXPECT_GE(m_Window->yScale.to, *highest);
        CGraphSpec* painter = nullptr;
        QRect plot;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ASSERT_TRUE(Plot(painter, plot, tx, ty));
        const int column = int(std::lround(tx->Transform(double(highest - lines.begin()) * step)));
        const int top = int(std::lround(ty->Transform(0.95 * *highest)));
        EXPECT_LT(top, plot.center().y());
        const QImage picture = painter->grab().toImage();
        const QColor background = picture.pixelColor(column, plot.top() + 2);
        int inked = 0;
        for (int dx = -1; dx <= 1; ++dx)
            inked += picture.pixelColor(column + dx, top) != background ? 1 : 0;
        EXPECT_GT(inked, 0) << column << " " << top;
        graphwnd_test::SaveArtefact(Grab(), QString::fromLatin1(c.picture));
        CloseWindows();
    }
}

// The velocity spectra from 0 to 10 Hz: the curve lies on the zero line below the cut-off of the
// cell, and the 1x (P2's motor, G1's slow output shaft) stands above every line below half the
// running speed.
TEST_F(SamplePlantSpecWndTest, VelocitySpectraLieOnZeroBelowTheirCutOff) {
    const CellPicture cases[] = {
        {"graphs-spec-sample-plant-velocity-p2-motor-nde-0-10hz.png",
         {"Pump station", "Pump P2", "Motor NDE H", "Velocity spectrum"}},
        {"graphs-spec-sample-plant-velocity-g1-output-nde-0-10hz.png",
         {"Pump station", "Gearbox G1", "Output NDE H", "Velocity spectrum"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        std::vector<float> lines;
        CProviderAmplitude* provider = ShowSpectrum(c, lines);
        ASSERT_NE(provider, nullptr);
        const double cutOff = dynamic_cast<CDataCell*>(Item(c.cell))->GetFreqMin();
        ASSERT_GT(cutOff, 0);
        double step = 0;
        ASSERT_TRUE(provider->GetXSpacing(step));
        const double speed = provider->GetSpeedInUnit(k220::UnitHz);
        const size_t k = size_t(std::lround(speed / step));
        const size_t oneX = size_t(
            std::max_element(lines.begin() + long(k) - 1, lines.begin() + long(k) + 2) - lines.begin());
        m_Window->xScale.SetRange(0.0, 10.0);
        m_Window->xScale.SetAutoFit(0);
        m_Window->yScale.SetRange(0.0, 1.25 * lines[oneX]);
        m_Window->yScale.SetAutoFit(0);
        m_Window->RequestUpdate(3);
        Idle();
        graphwnd_test::SaveArtefact(Grab(), QString::fromLatin1(c.picture));
        CGraphSpec* painter = nullptr;
        QRect plot;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ASSERT_TRUE(Plot(painter, plot, tx, ty));
        const QImage picture = painter->grab().toImage();
        const QColor curve = g_GraphStyleSet.penSignal.Get().color();
        const auto X = [tx](double hz) { return int(std::lround(tx->Transform(hz))); };
        const auto Y = [ty](double value) { return int(std::lround(ty->Transform(value))); };
        // The curve's pixels in the columns from..to that stand above the row.
        const auto raised = [&](int from, int to, int row) {
            int count = 0;
            for (int x = from; x <= to; ++x)
                for (int y = plot.top(); y < row; ++y)
                    count += picture.pixelColor(x, y) == curve ? 1 : 0;
            return count;
        };
        size_t lastCut = 0;
        while (double(lastCut + 1) * step < cutOff)
            ++lastCut;
        ASSERT_GE(lastCut, 1u);
        EXPECT_EQ(raised(X(step / 2), X(double(lastCut) * step) - 1, Y(0.0) - 3), 0);
        const double band = std::min(2.5, speed / 2);
        EXPECT_EQ(raised(X(step / 2), X(band), Y(0.1 * lines[oneX])), 0);
        if (double(oneX) * step < 10.0) {
            EXPECT_GT(raised(X(double(oneX) * step) - 2, X(double(oneX) * step) + 2, Y(lines[oneX]) + 3), 0);
        }
        CloseWindows();
    }
}

} // namespace
namespace {

// The unzoomed P2 velocity spectrum with the harmonic cursor on its 1x: the unit title stands
// wholly above the plot, where the cursor's "1x", "2x" labels along the plot's top cannot touch
// it (without the cursor no ink of the title reaches into the plot's top rows).
TEST_F(SamplePlantSpecWndTest, TheUnitTitleStandsAboveTheHarmonicLabels) {
    auto* cell =
        dynamic_cast<CDataCell*>(Item({"Pump station", "Pump P2", "Pump DE H", "Velocity spectrum"}));
    ASSERT_NE(cell, nullptr);
    MakeWindow(cell);
    CGraphSpec* painter = m_Window->ampPainter;
    ASSERT_NE(painter, nullptr);
    const QImage plain = painter->grab().toImage();
    const QRect plot = painter->GetArea().GetGraphRect();
    const QString title = GraphWnd_Spec::YUnitText(m_Window->ampProvider) + QStringLiteral(" (RMS)");
    const int width = QFontMetrics(g_GraphStyleSet.fntAxis.GetQFont()).horizontalAdvance(title);
    const int height = QFontMetrics(g_GraphStyleSet.fntAxis.GetQFont()).height();
    // Columns of the title that the grid or a line crosses carry ink down the plot as well.
    const auto titleInk = [&](int top, int bottom) {
        int ink = 0;
        for (int x = plot.left() + 3; x <= plot.left() + 5 + width; ++x) {
            if (qGray(plain.pixel(x, plot.top() + plot.height() / 2)) < 160)
                continue;
            for (int y = top; y <= bottom; ++y)
                ink += qGray(plain.pixel(x, y)) < 128 ? 1 : 0;
        }
        return ink;
    };
    EXPECT_GT(titleInk(plot.top() - height - 2, plot.top() - 1), 20) << "the title is drawn";
    EXPECT_EQ(titleInk(plot.top() + 1, plot.top() + height / 2), 0) << "none of it inside the plot";

    m_Window->cursor.SetPosition(m_Window->ampProvider->GetSpeedInUnit(k220::UnitHz), false);
    m_Window->SetCursorMode(kCursorHarmonic);
    Idle();
    graphwnd_test::SaveArtefact(Grab(), QStringLiteral("graphs-spec-sample-plant-p2-harmonic-labels.png"));
}

} // namespace
namespace {

// The number of the cursor bar's first item of the kind; NaN without one.
template <class Item> double BarNumber(CCursorbar* bar) {
    if (bar && bar->Exists())
        for (ICurbarItem* item : bar->GetItems())
            if (auto* found = dynamic_cast<Item*>(item)) {
                double value = 0;
                if (ParseDoubleText(found->valueText, value))
                    return value;
            }
    return std::nan("");
}

// Find Harm's first press shows the family at the running speed, not the lowest family (a small
// peak below it on both spectra); the next presses visit every family once and come back.
TEST_F(SamplePlantSpecWndTest, FindHarmStartsAtTheRunningSpeedAndStepsThroughAllFamilies) {
    g_UserGlobalSettings.Frequency = k220::UnitHz;
    g_UserGlobalSettings.FreqPrec = 5;
    const CellPicture cases[] = {
        {"graphs-spec-sample-plant-find-harm-f1.png",
         {"Air handling", "Fan F1", "Fan DE H", "Velocity spectrum"}},
        {"graphs-spec-sample-plant-find-harm-p1-envelope.png",
         {"Pump station", "Pump P1", "Pump DE H", "Envelope spectrum"}},
    };
    for (const CellPicture& c : cases) {
        SCOPED_TRACE(c.picture);
        std::vector<float> lines;
        CProviderAmplitude* provider = ShowSpectrum(c, lines);
        ASSERT_NE(provider, nullptr);
        const double speed = provider->GetSpeedInUnit(k220::UnitHz);
        ASSERT_GT(speed, 10.0);
        m_Window->FindHarmonics();
        Idle();
        const std::vector<HarmFamilyResult> families = m_Window->harmAnalysis.results;
        ASSERT_GE(families.size(), 2u);
        // The sample plant puts a smaller family below the running speed.
        EXPECT_LT(families.front().frequency, 0.9 * speed);
        const double tolerance = m_Window->harmAnalysis.harmTolerance * speed;
        EXPECT_NEAR(m_Window->cursor.GetPosition(), speed, tolerance);
        EXPECT_NEAR(BarOrder(), 1.0, 0.01);
        graphwnd_test::SaveArtefact(Grab(), QString::fromLatin1(c.picture));

        std::set<int64_t> seen{m_Window->stepIndex};
        const int64_t first = m_Window->stepIndex;
        for (size_t i = 1; i < families.size(); ++i) {
            m_Window->FindHarmonics();
            seen.insert(m_Window->stepIndex);
        }
        EXPECT_EQ(seen.size(), families.size());
        m_Window->FindHarmonics();
        EXPECT_EQ(m_Window->stepIndex, first);
        CloseWindows();
    }
}

// P2's envelope spectrum with the band cursor on BPFO: after each unit or quantity change from
// the Setting commands the band's box reads the band in the unit shown, as taken from the
// reading in that unit before any change, and the band is drawn up to that value.
TEST_F(SamplePlantSpecWndTest, BandValueFollowsEveryUnitAndQuantityChange) {
    g_UserGlobalSettings.ValPrec = 4;
    std::vector<float> lines;
    CProviderAmplitude* shown =
        ShowSpectrum({"", {"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"}}, lines);
    ASSERT_NE(shown, nullptr);
    auto* provider = dynamic_cast<CProviderSpecAmplitude*>(shown);
    ASSERT_NE(provider, nullptr);
    std::vector<CMovableBand*>* overlays = provider->GetBandOverlays();
    ASSERT_TRUE(overlays && !overlays->empty());
    CMovableBand* bpfo = nullptr;
    for (CMovableBand* band : *overlays)
        if (band && band->m_Title == QStringLiteral("BPFO"))
            bpfo = band;
    ASSERT_NE(bpfo, nullptr);
    const double low = bpfo->m_Low, high = bpfo->m_High;
    m_Window->SetCursorMode(kCursorBand);
    m_Window->cursor.SetLabelAndPosition(low, bpfo->m_Title, true);
    Idle();
    auto* bar = dynamic_cast<CCursorbar*>(m_Window->cursorBar.get());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(k220::UnitsEqual(m_Window->GetDisplayUnit(), k220::UnitG));

    struct Step {
        const char* picture;
        k220::PhysicalUnit unit;
        std::function<void()> change;
    };
    const auto yUnit = [this](const QString& text) {
        modaltest::WhenModal([text](QWidget* modal) {
            auto* combo = modaltest::Item<QComboBox>(modal, 1463);
            ASSERT_NE(combo, nullptr);
            combo->setCurrentIndex(combo->findText(text));
            QTest::mouseClick(modaltest::Item<QPushButton>(modal, 1459), Qt::LeftButton);
        });
        m_Window->ChangeYUnit();
    };
    const Step steps[] = {
        {"graphs-spec-sample-plant-band-ms2.png", k220::UnitMPerS2, [&] { yUnit(QStringLiteral("m/s²")); }},
        {"graphs-spec-sample-plant-band-g.png", k220::UnitG, [&] { m_Window->SetQuantity(4); }},
        // An envelope keeps its own quantity.
        {"graphs-spec-sample-plant-band-velocity-kept-g.png", k220::UnitG, [&] { m_Window->SetQuantity(3); }},
        {"graphs-spec-sample-plant-band-g-again.png", k220::UnitG, [&] { yUnit(QStringLiteral("g")); }},
    };
    // The band of the reading in each unit, taken while the window still shows g.
    std::vector<double> expected;
    for (const Step& step : steps) {
        double value = 0;
        ASSERT_TRUE(provider->GetBandRmsInUnit(low, high, 1, step.unit, value));
        expected.push_back(value);
    }
    EXPECT_NEAR(expected[0], expected[1] * 9.80665, 1e-3 * expected[0]);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.picture);
        step.change();
        Idle();
        m_Window->cursor.SetLabelAndPosition(low, QStringLiteral("BPFO"), true);
        Idle();
        ASSERT_TRUE(k220::UnitsEqual(m_Window->GetDisplayUnit(), step.unit))
            << UnitToText(m_Window->GetDisplayUnit()).toStdString();
        const QImage picture = Grab();
        graphwnd_test::SaveArtefact(picture, QString::fromLatin1(step.picture));
        const double boxed = BarNumber<CCurbarEditItemBandVal>(bar);
        EXPECT_NEAR(boxed, expected[i], 0.002 * expected[i]) << "the box reads " << boxed;
        // The band's outline reaches its value's row and nothing of it stands above (a grid row
        // may cross one of the two rows probed above it).
        CGraphSpec* painter = nullptr;
        QRect plot;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ASSERT_TRUE(Plot(painter, plot, tx, ty));
        const QImage drawn = painter->grab().toImage();
        const QColor background = drawn.pixelColor(plot.right() - 2, plot.top() + 2);
        const auto inked = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                if (drawn.pixelColor(x, y + dy) != background)
                    return true;
            return false;
        };
        const int column = int(std::lround(tx->Transform(low + 0.2 * (high - low))));
        const int top = int(std::lround(ty->Transform(expected[i])));
        ASSERT_GT(top, plot.top() + 6);
        EXPECT_TRUE(inked(column, top)) << "the band's top at row " << top;
        EXPECT_TRUE(drawn.pixelColor(column, top - 4) == background ||
                    drawn.pixelColor(column, top - 5) == background)
            << "nothing of the band above row " << top;
    }
}

// P2's envelope spectrum holds the demodulated signal's lines: no Quantity command integrates
// them, so the lines, the BPFO band's value and the band's alarm fill stay as measured in g. A
// view stored in another quantity is offered only the way back to the envelope's own.
TEST_F(SamplePlantSpecWndTest, AnEnvelopeSpectrumKeepsItsOwnQuantity) {
    std::vector<float> measured;
    CProviderAmplitude* shown =
        ShowSpectrum({"", {"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"}}, measured);
    ASSERT_NE(shown, nullptr);
    auto* provider = dynamic_cast<CProviderSpecAmplitude*>(shown);
    ASSERT_NE(provider, nullptr);
    const auto bpfo = [provider]() -> CMovableBand* {
        std::vector<CMovableBand*>* overlays = provider->GetBandOverlays();
        for (CMovableBand* band : overlays ? *overlays : std::vector<CMovableBand*>{})
            if (band && band->m_Title == QStringLiteral("BPFO"))
                return band;
        return nullptr;
    };
    ASSERT_NE(bpfo(), nullptr);
    const double value = bpfo()->GetValue();
    const int32_t severity = bpfo()->GetValueSeverityId();
    ASSERT_GT(severity, 0) << "the band is in alarm";
    int32_t alarm = 0;
    ASSERT_TRUE(m_Db->GetSeverityColor(severity, alarm));
    const QColor alarmColour = platform::ui::ColorFromRef(COLORREF(alarm));
    ASSERT_TRUE(k220::UnitsEqual(m_Window->GetDisplayUnit(), k220::UnitG));

    // The band's fill: its alarm colour on the row halfway up the band, at a column of it.
    const auto filled = [&](const QString& picture) {
        graphwnd_test::SaveArtefact(Grab(), picture);
        CGraphSpec* painter = nullptr;
        QRect plot;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (!Plot(painter, plot, tx, ty) || !bpfo())
            return false;
        const QImage drawn = painter->grab().toImage();
        const int xl = int(std::lround(tx->Transform(bpfo()->m_Low)));
        const int xh = int(std::lround(tx->Transform(bpfo()->m_High)));
        const int row = int(std::lround((ty->Transform(bpfo()->GetValue()) + ty->Transform(0)) / 2));
        for (int x = xl + 2; x <= xh - 2; ++x)
            if (drawn.pixelColor(x, row) == alarmColour)
                return true;
        return false;
    };
    EXPECT_TRUE(filled(QStringLiteral("graphs-spec-envelope-quantity-shown.png")));
    EXPECT_FALSE(m_Window->CanChangeQuantity());
    for (int quantity : {2, 3, 4})
        EXPECT_FALSE(m_Window->CanSetQuantity(quantity)) << quantity;

    struct Step {
        const char* picture;
        std::function<void()> command;
    };
    const Step steps[] = {
        {"graphs-spec-envelope-quantity-cycled.png", [&] { m_Window->CycleQuantity(); }},
        {"graphs-spec-envelope-quantity-cycled-twice.png", [&] { m_Window->CycleQuantity(); }},
        {"graphs-spec-envelope-quantity-velocity.png", [&] { m_Window->SetQuantity(3); }},
        {"graphs-spec-envelope-quantity-displacement.png", [&] { m_Window->SetQuantity(2); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.picture);
        step.command();
        Idle();
        EXPECT_TRUE(k220::UnitsEqual(m_Window->GetDisplayUnit(), k220::UnitG))
            << UnitToText(m_Window->GetDisplayUnit()).toStdString();
        std::vector<float> lines;
        ASSERT_TRUE(shown->GetValues(lines));
        EXPECT_EQ(lines, measured);
        ASSERT_NE(bpfo(), nullptr);
        EXPECT_NEAR(bpfo()->GetValue(), value, 1e-6 * value);
        EXPECT_TRUE(filled(QString::fromLatin1(step.picture)));
    }

    // A view stored in velocity: only acceleration, the envelope's own quantity, is offered.
    GraphView* view = m_Window->GetViewParams();
    ASSERT_NE(view, nullptr);
    view->ViewUnit = g_UserGlobalSettings.Velocity;
    EXPECT_TRUE(m_Window->CanChangeQuantity());
    EXPECT_TRUE(m_Window->CanSetQuantity(4));
    EXPECT_FALSE(m_Window->CanSetQuantity(3));
    EXPECT_FALSE(m_Window->CanSetQuantity(2));
    m_Window->CycleQuantity();
    Idle();
    k220::PhysicalUnit acceleration;
    GetUnitSettingForQuantity(acceleration, 4);
    EXPECT_TRUE(k220::UnitsEqual(m_Window->GetDisplayUnit(), acceleration));
    EXPECT_TRUE(filled(QStringLiteral("graphs-spec-envelope-quantity-restored.png")));

    // The Y unit's list holds the units of acceleration alone.
    QStringList offered;
    modaltest::WhenModal([&offered](QWidget* modal) {
        auto* combo = modaltest::Item<QComboBox>(modal, 1463);
        ASSERT_NE(combo, nullptr);
        for (int i = 1; i < combo->count(); ++i)
            offered << combo->itemText(i);
        combo->setCurrentIndex(combo->findText(QStringLiteral("g")));
        QTest::mouseClick(modaltest::Item<QPushButton>(modal, 1459), Qt::LeftButton);
    });
    m_Window->ChangeYUnit();
    Idle();
    EXPECT_TRUE(offered.contains(QStringLiteral("g"))) << offered.join(u' ').toStdString();
    std::vector<k220::PhysicalUnit> units;
    FillStandardUnitList(units);
    for (const k220::PhysicalUnit& unit : units) {
        const int quantity = k220::GetUnitQuantity(unit);
        if (quantity == 2 || quantity == 3) {
            EXPECT_FALSE(offered.contains(UnitToText(unit))) << UnitToText(unit).toStdString();
        }
    }
}

// Amplitude + Trend (Ampl. / Speed) after Find Harm on P2's envelope spectrum: the trend's title
// names the reading's speed (1,480 RPM), not 0.
TEST_F(SamplePlantSpecWndTest, AmplitudeOverSpeedTrendNamesTheReadingsSpeed) {
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    std::vector<float> lines;
    CProviderAmplitude* provider =
        ShowSpectrum({"", {"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"}}, lines);
    ASSERT_NE(provider, nullptr);
    const double rpm = provider->GetSpeedInUnit(k220::UnitRpm);
    ASSERT_NEAR(rpm, 1480.0, 1.0);
    m_Window->FindHarmonics();
    Command(GraphWnd_Spec::ID_VIEW_AMPLITUDE_TREND_SPEED);
    ASSERT_EQ(m_Window->GetViewMode(), GraphWnd_Spec::kViewAmplitudeTrendAmplSpd);
    graphwnd_test::SaveArtefact(Grab(), QStringLiteral("graphs-spec-sample-plant-ampl-speed.png"));
    ASSERT_FALSE(m_Window->trendProviders.empty());
    const QRegularExpression said(QStringLiteral("^Speed ([0-9,.]+) RPM$"));
    for (INTrendProvider* series : m_Window->trendProviders) {
        ASSERT_NE(series, nullptr);
        QString text;
        series->GetCursorInfoText(text, &m_Window->trendCursor);
        const QRegularExpressionMatch match = said.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_NEAR(match.captured(1).remove(u',').toDouble(), rpm, 1.0) << text.toStdString();
    }
}

} // namespace
namespace {

class SamplePlantSpecFiguresTest : public SamplePlantSpecWndTest {
protected:
    // The text of the bar's "Value:" box; empty without one.
    QString BarValueText() {
        auto* bar = dynamic_cast<CCursorbar*>(m_Window->cursorBar.get());
        if (bar && bar->Exists())
            for (ICurbarItem* item : bar->GetItems())
                if (auto* value = dynamic_cast<CCurbarEditItemValY*>(item))
                    if (typeid(*value) == typeid(CCurbarEditItemValY))
                        return value->valueText;
        return {};
    }
    static double Number(QString text) {
        text.remove(QChar(0x2248));
        double value = 0;
        return ParseDoubleText(text, value) ? value : std::nan("");
    }
    // The typed cursor: the text entered into the bar's frequency box.
    void TypeCursor(double hz) {
        auto* bar = dynamic_cast<CCursorbar*>(m_Window->cursorBar.get());
        ASSERT_TRUE(bar && bar->Exists());
        for (ICurbarItem* item : bar->GetItems())
            if (auto* x = dynamic_cast<CCurbarEditItemValX*>(item)) {
                x->OnTextEdited(QString::number(hz, 'f', 4));
                Idle();
                return;
            }
        ADD_FAILURE() << "no frequency box";
    }
};

// One line's amplitude said one way. On P2's BPFO line and F1's 1x after Find Harm the bar marks
// the located peak's amplitude as an estimate and the trend below reads the same figure for the
// same reading; a cursor typed between two lines is marked as interpolated, one typed onto a line
// is not; the machine label of BPFO (Change Group) reads what the bar reads on its line.
TEST_F(SamplePlantSpecFiguresTest, OneLinesAmplitudeIsSaidOneWay) {
    g_UserGlobalSettings.Frequency = k220::UnitHz;
    g_UserGlobalSettings.FreqPrec = 5;
    g_UserGlobalSettings.ValPrec = 3;
    struct Case {
        const char* picture;
        std::initializer_list<QString> cell;
        double order; // of the family stepped to
    };
    const Case cases[] = {
        {"graphs-spec-sample-plant-figures-p2-bpfo.png",
         {"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"},
         3.58},
        {"graphs-spec-sample-plant-figures-f1-1x.png",
         {"Air handling", "Fan F1", "Fan DE H", "Velocity spectrum"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        std::vector<float> lines;
        CProviderAmplitude* provider = ShowSpectrum({c.picture, c.cell}, lines);
        ASSERT_NE(provider, nullptr);
        const double speed = provider->GetSpeedInUnit(k220::UnitHz);
        double step = 0;
        ASSERT_TRUE(provider->GetXSpacing(step));
        m_Window->FindHarmonics();
        for (int i = 0; i < 4 && std::abs(m_Window->cursor.GetPosition() - c.order * speed) > 2 * step; ++i)
            m_Window->FindHarmonics();
        ASSERT_NEAR(m_Window->cursor.GetPosition(), c.order * speed, 2 * step);
        // Over time and over speed.
        const std::pair<uint32_t, int> views[] = {
            {GraphWnd_Spec::ID_VIEW_AMPLITUDE_TREND, GraphWnd_Spec::kViewAmplitudeTrend},
            {GraphWnd_Spec::ID_VIEW_AMPLITUDE_TREND_SPEED, GraphWnd_Spec::kViewAmplitudeTrendAmplSpd}};
        for (const auto& [command, view] : views) {
            SCOPED_TRACE(view);
            Command(command);
            ASSERT_EQ(m_Window->GetViewMode(), view);
            const QString name = QString::fromLatin1(c.picture).replace(
                QStringLiteral(".png"), QStringLiteral("-view-%1.png").arg(view));
            graphwnd_test::SaveArtefact(Grab(), name);
            const QString located = BarValueText();
            EXPECT_TRUE(located.startsWith(QChar(0x2248))) << located.toStdString();
            // The trend's point of the shown reading (its newest) is the bar's figure.
            ASSERT_FALSE(m_Window->trendProviders.empty());
            std::vector<NTrendPoint> points;
            ASSERT_TRUE(m_Window->trendProviders.front()->GetPointData(points, false, nullptr) &&
                        !points.empty());
            const NTrendPoint newest =
                *std::max_element(points.begin(), points.end(), [](auto& a, auto& b) { return a.x < b.x; });
            EXPECT_EQ(FormatValueText(newest.y, 3).toStdString(),
                      QString(located).remove(QChar(0x2248)).toStdString());
        }
        CloseWindows();
    }

    // P2 in the amplitude view: a typed cursor between two lines, then on the BPFO line.
    std::vector<float> lines;
    CProviderAmplitude* provider =
        ShowSpectrum({"", {"Pump station", "Pump P2", "Pump DE H", "Envelope spectrum"}}, lines);
    ASSERT_NE(provider, nullptr);
    double step = 0;
    ASSERT_TRUE(provider->GetXSpacing(step));
    const double speed = provider->GetSpeedInUnit(k220::UnitHz);
    const size_t line = size_t(std::lround(3.58 * speed / step));
    ASSERT_GT(lines[line], lines[line - 1]);
    ASSERT_GT(lines[line], lines[line + 1]);
    m_Window->SetCursorMode(kCursorSingle);
    Idle();
    TypeCursor((double(line) + 0.4) * step);
    const QString between = BarValueText();
    EXPECT_TRUE(between.startsWith(QChar(0x2248))) << between.toStdString();
    EXPECT_NEAR(Number(between), lines[line] + 0.4 * (lines[line + 1] - lines[line]), 0.001);
    TypeCursor(double(line) * step);
    const QString onLine = BarValueText();
    EXPECT_EQ(onLine.toStdString(), FormatValueText(lines[line], 3).toStdString());

    // Change Group up to the machine's labels.
    for (int i = 0; i < 8 && m_Window->params->ViewParams->DisplayLabel != 9; ++i) {
        m_Window->CycleLabelKind();
        Idle();
    }
    ASSERT_EQ(m_Window->params->ViewParams->DisplayLabel, 9);
    graphwnd_test::SaveArtefact(Grab(),
                                QStringLiteral("graphs-spec-sample-plant-figures-p2-machine-labels.png"));
    std::vector<CMovableLabel*>* labels = provider->GetLabelList();
    ASSERT_NE(labels, nullptr);
    const QRegularExpression value(QStringLiteral("^[0-9.,]+ Hz, ([0-9.,]+) g"));
    int checked = 0;
    for (const CMovableLabel* label : *labels) {
        if (!label || label->m_LabelType != 9)
            continue;
        if (!label->m_Text.contains(QStringLiteral("Pump bearing 63-series BPFO")))
            continue;
        const QRegularExpressionMatch match = value.match(label->m_Text);
        ASSERT_TRUE(match.hasMatch()) << label->m_Text.toStdString();
        EXPECT_EQ(match.captured(1).toStdString(), onLine.toStdString()) << label->m_Text.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 1);
}

} // namespace
namespace {

// Non-background pixels of the picture inside the rectangle.
int InkIn(const QImage& picture, const QRect& box) {
    const QRgb background = QColorFromColorRef(g_GraphStyleSet.clrBackground).rgb() | 0xff000000;
    const QRect inside = box & picture.rect();
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += (picture.pixel(x, y) | 0xff000000) != background ? 1 : 0;
    return ink;
}

// The velocity spectra of a year as a waterfall with the first-start settings, in a page's
// full height and in the short window a drop on a page makes: both ends of the depth axis carry
// their dates, and the "Hz" caption stands on the row of the x axis' labels, right of them,
// where it cuts none of the records' lines behind the front one.
TEST_F(SamplePlantSpecWndTest, TheWaterfallLabelsBothEndsOfItsDepthAxisAndKeepsItsCaptionOffTheRecords) {
    g_UserGlobalSettings.WfAlwDispZDesc = 0;
    auto* cell =
        dynamic_cast<CDataCell*>(Item({"Pump station", "Pump P1", "Motor NDE H", "Velocity spectrum"}));
    ASSERT_NE(cell, nullptr);
    for (const QSize size : {QSize(780, 600), QSize(780, 260)}) {
        SCOPED_TRACE(size.height());
        auto* params = new GraphParams;
        params->AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        params->ActiveCell = cell->GetId();
        params->ViewParams->ViewType = GraphWnd_Spec::kViewWaterfall;
        params->ViewParams->AxeXUnit = 1; // Hz
        ShowWindow(params, m_Db.get(), QRect(QPoint(10, 10), size));
        CGraphSpecWaterfall* painter = m_Window->waterfallPainter;
        ASSERT_NE(painter, nullptr);
        const QImage picture = painter->grab().toImage();
        graphwnd_test::SaveArtefact(
            picture, QStringLiteral("graphs-spec-sample-plant-waterfall-%1.png").arg(size.height()));
        const std::vector<CZAxeInfo*>& labels = painter->GetDepthLabels();
        ASSERT_GE(labels.size(), 10u);
        const int back = int(labels.size()) - 1;
        EXPECT_EQ(painter->GetShownDepthLabels(), (std::vector<int>{0, back}));
        QImage scratch(8, 8, QImage::Format_RGB32);
        QPainter scratchPainter(&scratch);
        platform::ui::Dc dc(scratchPainter);
        for (int i : {0, back})
            EXPECT_GT(InkIn(picture, labels[size_t(i)]->GetTextRect(&dc)), 20) << "the label of record " << i;

        const auto& layout = painter->GetRecordLayout().Entries();
        const platform::ui::RECT front = layout.front().rect;
        const QFontMetrics metrics(g_GraphStyleSet.fntAxis.GetQFont());
        const QSize hz(metrics.horizontalAdvance(QStringLiteral("Hz")), metrics.height());
        const QRect caption(front.right - hz.width(), front.bottom + int(0.75 * hz.height()), hz.width(),
                            hz.height());
        EXPECT_GT(InkIn(picture, caption), 10) << "the caption under the axis' right end";
        EXPECT_EQ(InkIn(picture, QRect(caption.left() - 4, caption.top(), 4, caption.height())), 0)
            << "no axis label runs into it";
        // Where the caption stood inside the front record, the lines of the records behind run on.
        size_t k = 1;
        for (; k < layout.size() && layout[k].rect.bottom >= front.bottom - 4 - hz.height(); ++k)
            EXPECT_EQ(
                InkIn(picture, QRect(front.right - 2 * hz.width(), layout[k].rect.bottom, 2 * hz.width(), 1)),
                2 * hz.width())
                << "record " << k << "'s line at y " << layout[k].rect.bottom;
        EXPECT_GT(k, 1u) << "a record's line passes there";
        CloseWindows();
    }
}

} // namespace
