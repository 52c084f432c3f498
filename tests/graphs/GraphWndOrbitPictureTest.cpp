// The orbit window's picture: fixed and fitted scales, the cursor bar's items per view, user
// labels stored and read back after reopening, and the page printout of "Orbit A B".
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/OrbitProviders.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "platform/ui/Dc.h"
#include "tests/graphs/OrbitWindowTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>

using namespace orbitwnd_test;

namespace {

using namespace platform::ui;

class GraphWndOrbitPictureTest : public OrbitWndTest {
protected:
    int32_t AddCircleCell(double radius = 10, orbittest::OrbitShape shape = {0.5, 3.f, -2.f, 25.0}) {
        CDataCellOrbit* cell = AddOrbit();
        EXPECT_NE(cell, nullptr);
        StoreCircle(cell, 0, float(radius), shape);
        return cell->GetId();
    }
    OrbitWnd* Window() { return static_cast<OrbitWnd*>(m_Window); }
    static std::pair<double, double> Range(const CScale& s) { return {s.GetFrom(), s.GetMax()}; }
};

TEST_F(GraphWndOrbitPictureTest, FixedScalesApplyOnlyInTheStandardUnit) {
    const int32_t cell = AddCircleCell();
    g_UserGlobalSettings.FixScaleYEnable = 1;
    g_UserGlobalSettings.FixScaleYDisp = 50;
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 5);
    const std::pair<double, double> fixed{-50, 50};
    for (const CScale* s : {&w->orbitXScale, &w->amplitudeScaleA, &w->amplitudeScaleB})
        EXPECT_EQ(Range(*s), fixed);
    // Both orbit axes get the range; the painter then widens y to the plot's aspect.
    EXPECT_DOUBLE_EQ(w->orbitYScale.GetCenter(), 0.0);
    EXPECT_GE(w->orbitYScale.GetMax(), 50.0);
    // Shown in mil, the quantity's standard unit is not used: the fitted ranges stand.
    w = MakeWindow<OrbitWnd>({cell}, 5, [](GraphView* v) { v->ViewUnit = k220::UnitMil; });
    EXPECT_NE(Range(w->orbitXScale), fixed);
    EXPECT_NE(Range(w->amplitudeScaleA), fixed);
}

TEST_F(GraphWndOrbitPictureTest, FittedScalesFollowTheOffsetAndTheOrbit) {
    const int32_t cell = AddCircleCell();
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 5);
    // The display offset on: the amplitude axis is symmetric about the DC offset 3 (and -2).
    EXPECT_DOUBLE_EQ(w->amplitudeScaleA.GetFrom() + w->amplitudeScaleA.GetMax(), 6.0);
    EXPECT_DOUBLE_EQ(w->amplitudeScaleB.GetFrom() + w->amplitudeScaleB.GetMax(), -4.0);
    // Without the bearing clearance the orbit's ranges are widened by 10 %.
    CScale x, y;
    w->orbitProvider->GetXRange(x);
    w->orbitProvider->GetYRange(y);
    x.ExpandByFactor(0.1);
    y.ExpandByFactor(0.1);
    // The painter keeps the plot's aspect: x as fitted, y widened about its own centre.
    EXPECT_EQ(Range(w->orbitXScale), Range(x));
    EXPECT_DOUBLE_EQ(w->orbitYScale.GetCenter(), y.GetCenter());
    EXPECT_GE(w->orbitYScale.GetSpan(), y.GetSpan() - 1e-9);
    // The offset off: the lines hold no DC, the axis is symmetric about 0.
    Command(GraphWnd_Orbit::ID_OFFSET_OFF);
    EXPECT_EQ(View()->ViewOffset, 1);
    EXPECT_DOUBLE_EQ(w->amplitudeScaleA.GetFrom() + w->amplitudeScaleA.GetMax(), 0.0);
}

TEST_F(GraphWndOrbitPictureTest, CursorBarItemsPerView) {
    const int32_t cell = AddCircleCell();
    const QString mu = QString::fromUtf8("\u00B5m");
    struct Case {
        int view;
        std::vector<QString> labels;
    } cases[] = {
        {1, {"t:", "Value A:"}},
        {2, {"t:", "Value B:"}},
        {4, {"t:", "X:", "Y:"}},
        {5, {"t:", "Value A:", "Value B:", "X:", "Y:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        MakeWindow<OrbitWnd>({cell}, c.view);
        Command(GraphWnd_Orbit::ID_CURSOR_SINGLE);
        const auto items = BarItems();
        std::vector<QString> labels;
        for (const auto& item : items)
            labels.push_back(item.first);
        EXPECT_EQ(labels, c.labels);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().second, QStringLiteral("ms"));
        EXPECT_TRUE(items.back().second.contains(mu)) << items.back().second.toStdString();
    }
    // The orbit items follow the cursor: at 12.5 ms the point of sample 25.
    auto* w = static_cast<OrbitWnd*>(m_Window);
    w->cursor.SetPosition(12.5, true);
    Idle();
    std::pair<double, double> point;
    ASSERT_TRUE(w->orbitProvider->GetPointAtTime(12.5, point));
    auto* bar = w->GetCursorbar();
    auto* xItem = dynamic_cast<CCurbarEditItemOD*>(bar->GetItems()[3]);
    ASSERT_NE(xItem, nullptr);
    EXPECT_EQ(xItem->valueText, FormatValueText(point.first, 3));
    // The cursor off again: the bar goes.
    Command(GraphWnd_Orbit::ID_CURSOR_NONE);
    EXPECT_FALSE(m_Window->cursorBar && m_Window->cursorBar->Exists());
}

TEST_F(GraphWndOrbitPictureTest, LabelsAtTheCursorAreStoredAndReadBack) {
    const int32_t cell = AddCircleCell();
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 5);
    Command(GraphWnd_Orbit::ID_CURSOR_SINGLE);
    w->cursor.SetPosition(10.0, false);
    // "Orbit A B" adds three labels at once, no dialog asked.
    w->AddLabelsAtCursor();
    Idle();
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    ASSERT_EQ(w->timeLineA->GetLabelList()->size(), 1u);
    ASSERT_EQ(w->orbitProvider->GetLabelList()->size(), 1u);
    CMovableLabel* timeLabel = w->timeLineA->GetLabelList()->front();
    const double value = 3 + 10 * std::cos(2 * kPi * 2 * 20 / 200.0);
    EXPECT_EQ(timeLabel->m_Text, QStringLiteral("10 ms; \r\n") + FormatValueText(value, 3) +
                                     QStringLiteral(" ") + w->timeLineA->GetYAxisText());
    EXPECT_DOUBLE_EQ(timeLabel->m_LinkX, 10.0);
    EXPECT_DOUBLE_EQ(timeLabel->m_TextY, w->amplitudeScaleA.GetMax() - 0.1 * w->amplitudeScaleA.GetSpan());
    std::pair<double, double> point;
    ASSERT_TRUE(w->orbitProvider->GetPointAtTime(10.0, point));
    CMovableLabel* orbitLabel = w->orbitProvider->GetLabelList()->front();
    EXPECT_TRUE(orbitLabel->m_Text.startsWith(QStringLiteral("X: ") + FormatValueText(point.first, 3)));
    EXPECT_DOUBLE_EQ(orbitLabel->m_TextY, point.second + 0.1 * w->orbitYScale.GetSpan());
    PainterPicture(w->timePainterA, QStringLiteral("graphs-orbit-labels.png"));
    const QString stored = timeLabel->m_Text;

    // After reopening, showing the labels reads them back onto the providers.
    w = MakeWindow<OrbitWnd>({cell}, 5);
    EXPECT_TRUE(w->timeLineA->GetLabelList()->empty());
    w->ShowUserLabels(true);
    Idle();
    ASSERT_EQ(w->timeLineA->GetLabelList()->size(), 1u);
    // The stored form keeps the text's lines (the line feed of CR LF is not kept).
    EXPECT_EQ(w->timeLineA->GetLabelList()->front()->m_Text.remove(QChar('\n')),
              QString(stored).remove(QChar('\n')));
    EXPECT_EQ(w->timeLineB->GetLabelList()->size(), 1u);
    EXPECT_EQ(w->orbitProvider->GetLabelList()->size(), 1u);
}

TEST_F(GraphWndOrbitPictureTest, LabelAtAPointTakesTheDialogsText) {
    const int32_t cell = AddCircleCell();
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    const QPoint at = PixelOf(*w->orbitPainter, 0.0, 0.0);
    QString proposed;
    int result = 0;
    Driven({LabelDialog(&proposed, QStringLiteral("rub"))}, [&] {
        result = w->AddOrbitLabelAtPoint(w->orbitProvider, w->orbitPainter, {at.x(), at.y()});
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(w->orbitProvider->GetLabelList()->size(), 1u);
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("X: "))) << proposed.toStdString();
    EXPECT_EQ(w->orbitProvider->GetLabelList()->front()->m_Text, QStringLiteral("rub"));
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    // A point the painter cannot convert, or no provider: nothing.
    EXPECT_EQ(w->AddOrbitLabelAtPoint(nullptr, w->orbitPainter, {at.x(), at.y()}), 0);
}

TEST_F(GraphWndOrbitPictureTest, PrintoutOfOrbitABNeedsAllThreePainters) {
    const int32_t cell = AddCircleCell();
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 5);
    const auto print = [w] {
        QImage image(w->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QString caption;
        {
            QPainter p(&image);
            Dc dc(p);
            const RECT target{0, 0, image.width(), image.height()};
            w->PaintTo(&dc, target, target, caption, 1);
        }
        return std::make_pair(image, caption);
    };
    auto [whole, caption] = print();
    SaveArtefact(whole, QStringLiteral("graphs-orbit-print.png"));
    EXPECT_TRUE(caption.contains(QStringLiteral("    "))) << caption.toStdString();
    EXPECT_FALSE(painter_test::ColorBox(whole, whole.rect(), ColorFromRef(kSignal), 10).isEmpty());
    // Without painter B nothing of the view is drawn.
    w->WaitUntilIdle();
    w->timePainterB->DestroyWindow();
    delete w->timePainterB;
    w->timePainterB = nullptr;
    auto [partial, ignored] = print();
    EXPECT_TRUE(painter_test::ColorBox(partial, partial.rect(), ColorFromRef(kSignal), 10).isEmpty());
}

} // namespace

namespace {

// The change-unit dialog's OK button.
constexpr int kUnitOk = 1459;

TEST_F(GraphWndOrbitPictureTest, UnitChangeSavesTheViewAndTheViewIsReadBack) {
    const int32_t id = AddCircleCell();
    OrbitWnd* w = MakeWindow<OrbitWnd>({id}, 5);
    Driven({[](QWidget* modal) { controlstest::ClickButton(modal, kUnitOk); }}, [&] { w->ChangeYUnit(); });
    EXPECT_FALSE(k220::IsUnitUndefined(View()->ViewUnit));
    // The view went to the cell at once.
    CDataCell* cell = m_Db->FindCell(id);
    ASSERT_NE(cell->GetGraphView(), nullptr);
    EXPECT_EQ(cell->GetGraphView()->ViewType, 5);
    // A view chosen later is stored when the window closes, and read back after reopening.
    Command(GraphWnd_Orbit::ID_VIEW_TIME_B);
    CloseWindow();
    Reopen();
    EXPECT_EQ(m_Db->FindCell(id)->GetGraphView()->ViewType, 2);
}

// The cursor's arrow: 30 pixels from the cursor's point towards the next sample at least 10
// pixels ahead, along the orbit's direction of motion.
TEST_F(GraphWndOrbitPictureTest, CursorArrowPointsAlongTheMotion) {
    std::vector<double> crosses;
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        CDataCellOrbit* cell = AddOrbit(QStringLiteral("Orbit%1").arg(direction));
        StoreCircle(cell, 0, 10.f, {0.5, 0.f, 0.f, 25.0}, 200, direction);
        OrbitWnd* w = MakeWindow<OrbitWnd>({cell->GetId()}, 4);
        Command(GraphWnd_Orbit::ID_CURSOR_SINGLE);
        w->cursor.SetPosition(5.0, true);
        w->TryRequestUpdate(5);
        const QImage image =
            PainterPicture(w->orbitPainter, QStringLiteral("graphs-orbit-arrow%1.png").arg(direction + 1));
        std::vector<NTrendPoint> points;
        ASSERT_TRUE(w->orbitProvider->GetPolarPoints(points, nullptr));
        const QPoint p = PixelOf(*w->orbitPainter, points[10].z, points[10].y);
        QPoint q = p;
        for (size_t j = 11; j < points.size(); ++j) {
            q = PixelOf(*w->orbitPainter, points[j].z, points[j].y);
            if (std::hypot(q.x() - p.x(), q.y() - p.y()) >= 10)
                break;
        }
        const double len = std::hypot(q.x() - p.x(), q.y() - p.y());
        ASSERT_GE(len, 10);
        const double ux = (q.x() - p.x()) / len, uy = (q.y() - p.y()) / len;
        const QPoint shaft(int(std::lround(p.x() + ux * 20)), int(std::lround(p.y() + uy * 20)));
        const QPoint behind(int(std::lround(p.x() - ux * 20)), int(std::lround(p.y() - uy * 20)));
        // The arrow is drawn with the cursor pen.
        const QColor pen = g_GraphStyleSet.penCursor.Get().color();
        const auto inked = [&](QPoint at, int d) {
            return !painter_test::ColorBox(image, QRect(at - QPoint(d, d), at + QPoint(d, d)), pen, 30)
                        .isEmpty();
        };
        EXPECT_TRUE(inked(shaft, 2));
        EXPECT_FALSE(inked(behind, 1));
        // The sense of rotation on the screen follows the stored one.
        double cx = 0, cy = 0;
        w->orbitProvider->GetCentre(cx, cy);
        const QPoint c = PixelOf(*w->orbitPainter, cx, cy);
        const double cross = double(p.x() - c.x()) * uy - double(p.y() - c.y()) * ux;
        crosses.push_back(cross);
        CloseWindow();
    }
    ASSERT_EQ(crosses.size(), 2u);
    EXPECT_LT(crosses[0] * crosses[1], 0.0);
}

} // namespace

namespace {

// The zoom dialog's amplitude proposal, taken with "Auto": symmetric about 0 in the single views
// even with the display offset on, about the DC offset 3 in "Orbit A B".
TEST_F(GraphWndOrbitPictureTest, ZoomProposalOfTheAmplitude) {
    const int32_t id = AddCircleCell();
    constexpr int kAuto = 1270, kOk = 1459;
    for (auto [view, centre] : {std::pair{1, 0.0}, std::pair{5, 3.0}}) {
        SCOPED_TRACE(view);
        OrbitWnd* w = MakeWindow<OrbitWnd>({id}, view);
        Driven({[](QWidget* modal) {
                   QWidget* page = modal->findChild<QWidget*>(QStringLiteral("zoomPage0"));
                   ASSERT_NE(page, nullptr);
                   auto* automatic = modaltest::Item<QCheckBox>(page, kAuto);
                   ASSERT_NE(automatic, nullptr);
                   if (!automatic->isChecked())
                       modaltest::ClickIndicator(automatic);
                   controlstest::ClickButton(modal, kOk);
               }},
               [&] { w->ShowZoomDialog(); });
        EXPECT_NEAR(w->amplitudeScaleA.GetCenter(), centre, 1e-9);
    }
}

} // namespace
