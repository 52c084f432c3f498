// The static trend window on a test page over static cells of a real file: its views, value
// and time scales, unit groups, cursor and cursor bar, image output, caption texts and stored
// view parameters, checked in its scales, its bar's items, the stored cell and its pictures.
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "database/Progress.h"
#include "database/sqlite/SqliteDb.h"
#include "graphs/data/TrendBuffers.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/Dc.h"
#include "support/FileLockHolder.h"
#include "tests/graphs/GraphWndStaticSupport.h"
#include "tests/graphs/HeldPressClock.h"

#include "graphs/overlays/MovableLegend.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QScopeGuard>

#include <cfloat>
#include <cmath>
#include <thread>

using namespace statwnd_test;
using namespace platform::ui;

namespace {

using GraphWndStaticTest = StaticWndTest;

constexpr COLORREF kGraphWndStaticCursorColour = 0x0000C800; // green

TEST_F(GraphWndStaticTest, OneCellOffersOnlyTheSingleViewAndCaptionsNameTheCells) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 3, 4});
    MakeWindow({a});
    EXPECT_EQ(m_Window->GetGraphWndKind(), IGraphWnd::kGraphWndStatic);
    std::vector<GraphViewTypeItem> items;
    m_Window->GetViewTypeItems(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, g_strGraphViewType.Amplitude);
    EXPECT_EQ(items[0].command, GraphWnd_Static::ID_VIEW_AMPLITUDE);
    QString title, subtitle = QStringLiteral("x");
    m_Window->GetCaptionTexts(&title, &subtitle);
    EXPECT_EQ(title, GetTreeItemPath(m_Db->FindCell(a), true));
    EXPECT_TRUE(subtitle.isEmpty());
    CloseWindow();

    MakeWindow({a, b});
    m_Window->GetViewTypeItems(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text, g_strGraphViewType.AmplitudeStacked);
    EXPECT_EQ(items[1].view, 3);
    EXPECT_EQ(items[1].command, GraphWnd_Static::ID_VIEW_STACKED);
    m_Window->GetCaptionTexts(&title, &subtitle);
    EXPECT_EQ(title, QStringLiteral("P1\\A, P1\\B"));
}

TEST_F(GraphWndStaticTest, UnitsThatDisagreeGiveOneAxisPerGroupAndZoomedAxesKeepTheirRange) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t t = Temperature(QStringLiteral("T"), {40, 60, 50});
    const int32_t b = Velocity(QStringLiteral("B"), {5, 8, 6});
    MakeWindow({a, t, b});
    ASSERT_EQ(m_Window->providers.size(), 3u);
    ASSERT_EQ(m_Window->GetUnitGroupCount(), 2);
    // The first group opens with A and takes B; the temperature has its own.
    EXPECT_EQ(m_Window->GetUnitGroupProvider(0), Provider(0));
    EXPECT_EQ(m_Window->FindUnitGroup(Provider(2)), 0);
    EXPECT_EQ(m_Window->FindUnitGroup(Provider(1)), 1);
    EXPECT_EQ(m_Window->GetGroupOf(2), 0);
    EXPECT_EQ(m_Window->GetFirstSeriesOf(1), 1);
    EXPECT_EQ(m_Window->GetUnitGroupScale(5), nullptr);
    // One range for the velocity group, from 0 up over both cells.
    const CScale& va = m_Window->valueScales[0];
    const CScale& vb = m_Window->valueScales[2];
    const CScale& vt = m_Window->valueScales[1];
    EXPECT_EQ(va.from, 0);
    EXPECT_GE(va.to, 8);
    EXPECT_TRUE(va.IsEqual(vb));
    EXPECT_GE(vt.to, 60);
    EXPECT_LE(vt.to, 100);

    // A zoomed velocity axis: the group takes it and keeps it through later layouts.
    CScale zoom(2, 4);
    m_Window->SetUnitGroupRange(0, zoom);
    m_Window->TryRequestUpdate(3);
    Idle();
    EXPECT_EQ(m_Window->valueScales[0].to, 4);
    EXPECT_EQ(m_Window->valueScales[2].to, 4);
    Command(GraphWnd_Static::ID_AUTO_SCALE);
    EXPECT_EQ(m_Window->valueScales[0].from, 0);
    EXPECT_GE(m_Window->valueScales[2].to, 8);
}

TEST_F(GraphWndStaticTest, FixedScalesHoldForVelocityAfterEveryLayout) {
    g_UserGlobalSettings.FixScaleYEnable = 1;
    g_UserGlobalSettings.FixScaleYVel = 25.0f;
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {50, 70, 30});
    MakeWindow({a, b});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const CScale& scale : m_Window->valueScales) {
            EXPECT_EQ(scale.from, 0);
            EXPECT_EQ(scale.to, 25);
        }
        Command(GraphWnd_Static::ID_AUTO_SCALE);
    }
}

TEST_F(GraphWndStaticTest, NegativeValuesEndJustAboveZeroAndNoDataShowsZeroToOne) {
    const int32_t a = Velocity(QStringLiteral("A"), {-5, -3, -2});
    const int32_t b = Velocity(QStringLiteral("B"), {-4, -6});
    MakeWindow({a, b});
    const CScale& scale = m_Window->valueScales.at(0);
    EXPECT_LT(scale.from, -6);
    EXPECT_GT(scale.to, 0);
    EXPECT_LE(scale.to, 1);
    CloseWindow();

    const int32_t empty = Velocity(QStringLiteral("E"), {});
    MakeWindow({empty});
    EXPECT_FALSE(m_Window->HasData());
    EXPECT_EQ(m_Window->timeScale.from, 0);
    EXPECT_EQ(m_Window->timeScale.to, 1);
    // Without data the cursor cannot be switched on.
    Command(GraphWnd_Static::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
}

TEST_F(GraphWndStaticTest, StackedViewShowsOnePageThatFollowsTheActiveCell) {
    g_UserGlobalSettings.StackedGraphCnt = 2;
    std::vector<int32_t> cells;
    for (int i = 0; i < 3; ++i)
        cells.push_back(Velocity(QStringLiteral("C%1").arg(i), {1.0 + i, 2.0 + i}));
    MakeWindow(cells, [](GraphView* view) { view->ViewType = 3; });
    ASSERT_EQ(m_Window->painters.size(), 2u);
    ASSERT_EQ(m_Window->providers.size(), 2u);
    EXPECT_EQ(m_Window->buffer->GetFirstShown(), 0);
    EXPECT_TRUE(m_Window->IsPainterPerSeries());
    // Painter i shows series i only.
    EXPECT_EQ(Painter(1)->GetActiveProvider(), Provider(1));

    // The last cell made active: the page moves to show it.
    m_Window->buffer->SetCurrent(2);
    m_Window->ReloadData(0, 1);
    Idle();
    ASSERT_EQ(m_Window->providers.size(), 2u);
    EXPECT_EQ(m_Window->buffer->GetFirstShown(), 1);
    EXPECT_TRUE(Provider(1)->IsActive());
    EXPECT_EQ(m_Window->GetActivePainter(), Painter(1));
    controlstest::SaveArtefact(m_Window, QStringLiteral("graphs-static-trend-stacked"));

    // Several stacked graphs copy as the plain picture of the client area.
    EXPECT_EQ(m_Window->IsInteractiveView(), 1);
    QGuiApplication::clipboard()->clear();
    Command(IGraphWnd::ID_COPY_TO_CLIPBOARD);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), m_Window->GetClientRect().ToQRect().size());
    EXPECT_EQ(m_Window->screenOutput, 1);
}

TEST_F(GraphWndStaticTest, CursorSwitchedOnOutsideTheAxisGoesToTheLastPointAndFillsTheBar) {
    g_GraphStyleSet.SetCursor(kGraphWndStaticCursorColour);
    const int32_t a = Velocity(QStringLiteral("A"), {1.5, 2.25, 3.125});
    const int32_t b = Velocity(QStringLiteral("B"), {4, 5, 6});
    const int32_t empty = Velocity(QStringLiteral("E"), {});
    MakeWindow({a, b, empty});
    m_Window->cursor.SetPosition(At(-1000), false);
    Command(GraphWnd_Static::ID_CURSOR_SINGLE);
    ASSERT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(120));
    CCursorbar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    // The painter lies below the bar.
    EXPECT_EQ(Painter()->geometry().top(), m_Window->GetClientOrigin().y() + bar->GetHeight());

    // Date and time, then one value per provider: "---" where the series has none; colours
    // mark the series with several of them in one graph.
    ASSERT_EQ(bar->GetItems().size(), 4u);
    auto* time = dynamic_cast<CCurbarEditItemOD*>(bar->GetItems()[0]);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->label, g_strCommon.DateTime);
    EXPECT_EQ(time->valueText, FormatFileTimeMs(MsToFileTime(At(120))));
    EXPECT_EQ(time->digitsTemplate.size(), 21);
    const QString expected[] = {FormatValueText(3.125, 3), FormatValueText(6, 3), QStringLiteral("---")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* value = dynamic_cast<CCurbarEditItemOD*>(bar->GetItems()[size_t(i) + 1]);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->valueText, expected[i]);
        EXPECT_EQ(value->label, i == 0 ? g_strCommon.Value + QStringLiteral(":") : g_strCommon.Value);
        EXPECT_EQ(value->digitsTemplate.size(), 9);
        EXPECT_TRUE(value->hasMark);
        EXPECT_EQ(value->markColour, m_Window->colors.GetColor(i));
    }
    double x = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&x));
    EXPECT_DOUBLE_EQ(x, At(120));
    // The cursor on the middle point of the active series: its horizontal line crosses the
    // plot at that value.
    m_Window->SetCursorValue(At(60));
    Idle();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ASSERT_TRUE(Painter()->GetTransforms(&tx, &ty));
    ASSERT_TRUE(tx && ty);
    const QImage painted = Painter()->grab().toImage();
    const int row = int(std::lround(ty->Transform(2.25)));
    const QRgb cursorColour = QColor(ColorFromRef(kGraphWndStaticCursorColour)).rgb();
    EXPECT_EQ(painted.pixel(int(tx->Transform(At(45))), row), cursorColour);
    EXPECT_NE(painted.pixel(int(tx->Transform(At(45))), row + 4), cursorColour);
    controlstest::SaveArtefact(m_Window, QStringLiteral("graphs-static-trend-cursor"));

    // The same command again switches it off and the bar goes.
    Command(GraphWnd_Static::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
    EXPECT_TRUE(m_Window->GetCursorValue(&x));
    EXPECT_EQ(x, m_Window->timeScale.to);
}

// With the cursor off the cursor value is the end of the time axis. Before the worker has
// fitted the axis, its range still the 0 to 1 it was made with, it is the end the fit will give;
// without a series that has a time there is none.
TEST_F(GraphWndStaticTest, CursorValueBeforeTheAxisIsFittedIsTheEndOfTheFitToCome) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2});
    const int32_t b = Velocity(QStringLiteral("B"), {4, 5, 6});
    MakeWindow({a, b});
    ASSERT_EQ(m_Window->cursor.GetMode(), 0);
    m_Window->timeScale.SetRange(0, 1);
    m_Window->timeScale.SetAutoFit(1);
    double x = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&x));
    EXPECT_DOUBLE_EQ(x, At(120));
    CloseWindow();

    const int32_t empty = Velocity(QStringLiteral("E"), {});
    MakeWindow({empty});
    m_Window->timeScale.SetAutoFit(1);
    x = -5;
    EXPECT_FALSE(m_Window->GetCursorValue(&x));
    EXPECT_EQ(x, -5);
    // Fitted, the axis' own end.
    m_Window->timeScale.SetAutoFit(0);
    EXPECT_TRUE(m_Window->GetCursorValue(&x));
    EXPECT_EQ(x, 1);
}

// A view saved by the other trend window (speed, relation, or one this window never had) shows
// as the single graph with its data drawn; the stacked view stays stacked.
TEST_F(GraphWndStaticTest, AViewThisWindowLacksShowsAsTheSingleGraph) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 3, 2, 4});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 2, 5, 1});
    const struct {
        int stored;
        std::vector<int32_t> cells;
        size_t painters;
    } cases[] = {{2, {a}, 1}, {4, {a, b}, 1}, {5, {a}, 1}, {3, {a, b}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        MakeWindow(c.cells, [&c](GraphView* view) { view->ViewType = c.stored; });
        EXPECT_EQ(m_Window->GetViewType(), c.stored == 3 ? 3 : 1);
        ASSERT_EQ(m_Window->painters.size(), c.painters);
        EXPECT_TRUE(m_Window->HasData());
        const QImage image = Grab();
        graphwnd_test::SaveArtefact(image, QStringLiteral("graphs-static-stored-view-%1.png").arg(c.stored));
        // The curves in their colours in the first painter; the grid and the axes are black.
        const QImage plot = m_Window->painters.front()->grab().toImage();
        int coloured = 0;
        for (int y = 0; y < plot.height(); ++y)
            for (int x = 0; x < plot.width(); ++x)
                coloured += QColor(plot.pixel(x, y)).hsvSaturation() > 80 ? 1 : 0;
        EXPECT_GT(coloured, 200);
        // The stored view is left as the other window saved it.
        EXPECT_EQ(View()->ViewType, c.stored);
        CloseWindow();
    }
}

TEST_F(GraphWndStaticTest, OneSeriesInTheBarHasNoColourMark) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2});
    MakeWindow({a});
    Command(GraphWnd_Static::ID_CURSOR_SINGLE);
    ASSERT_NE(Bar(), nullptr);
    ASSERT_EQ(Bar()->GetItems().size(), 2u);
    auto* value = dynamic_cast<CCurbarEditItemOD*>(Bar()->GetItems()[1]);
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(value->hasMark);
}

TEST_F(GraphWndStaticTest, ImageOutputKeepsTheBarsShareOfTheHeight) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 3, 2});
    MakeWindow({a});
    Command(GraphWnd_Static::ID_CURSOR_SINGLE);
    ASSERT_NE(Bar(), nullptr);
    const double share = double(Bar()->GetHeight()) / m_Window->GetClientRect().Height();
    const QRgb barColour = qRgb(200, 220, 240);
    g_GraphStyleSet.brCursorBarBg.Create(QBrush(QColor(barColour)));
    // The bar's background is painted into its strip; below it the painter draws.
    QImage target(400, 600, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        Dc dc(p);
        QString caption;
        EXPECT_FALSE(m_Window->PaintTo(&dc, RECT{0, 0, 400, 600}, RECT{0, 0, 400, 600}, caption, 0));
        EXPECT_EQ(caption, GetTreeItemPath(m_Db->FindCell(a), true));
    }
    const int barRows = int(600 * share);
    EXPECT_EQ(target.pixel(200, barRows / 2), barColour);
    EXPECT_EQ(target.pixel(200, std::max(0, barRows - 3)), barColour);
    EXPECT_NE(target.pixel(200, barRows + 3), barColour);
    graphwnd_test::SaveArtefact(target, QStringLiteral("graphs-static-trend-image-output.png"));
}

TEST_F(GraphWndStaticTest, ViewParametersAreStoredOnlyForOneCell) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2});
    const int32_t b = Velocity(QStringLiteral("B"), {1, 2});
    MakeWindow({a});
    Command(IGraphWnd::ID_GRID_HORIZONTAL);
    EXPECT_EQ(View()->Grid, 2);
    CloseWindow();
    MakeWindow({a, b});
    Command(IGraphWnd::ID_GRID_VERTICAL);
    EXPECT_EQ(m_Window->WriteGraphParams(), 0);
    CloseWindow();
    Reopen();
    ASSERT_NE(m_Db->FindCell(a)->GetGraphView(), nullptr);
    EXPECT_EQ(m_Db->FindCell(a)->GetGraphView()->Grid, 2);
    ASSERT_NE(m_Db->FindCell(b)->GetGraphView(), nullptr);
    EXPECT_NE(m_Db->FindCell(b)->GetGraphView()->Grid, 3);
}

TEST_F(GraphWndStaticTest, TwoUnitsInOneGraph) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2.5, 2, 3.5, 3});
    const int32_t t = Temperature(QStringLiteral("T"), {40, 45, 60, 55, 50});
    MakeWindow({a, t});
    const QImage picture =
        controlstest::SaveArtefact(m_Window, QStringLiteral("graphs-static-trend-two-units"));
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(m_Window->GetUnitGroupCount(), 2);
}

} // namespace

namespace {

// The reload on the worker replaces the buffer's trends while the GUI thread reads the series;
// what the GUI reads stays alive and whole until the new set is in.
TEST_F(GraphWndStaticTest, ReloadsOnTheWorkerLeaveTheSeriesTheGuiReadsWhole) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 3, 4});
    MakeWindow({a, b});
    ASSERT_EQ(m_Window->providers.size(), 2u);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        m_Window->RequestUpdate(2);
        for (int k = 0; k < 20; ++k) {
            {
                // Under the window's lock the set cannot be swapped between the two reads. A
                // provider of the set being retired may stop being the active one, but it stays
                // alive and readable.
                std::lock_guard<QRecursiveMutex> guard(m_Window->providerLock);
                if (IProviderTrend* active = m_Window->GetActiveProvider()) {
                    EXPECT_GE(m_Window->IndexOfProvider(active), 0);
                    active->IsActive();
                    EXPECT_FALSE(k220::IsUnitUndefined(active->GetUnit()));
                }
            }
            CDataCell* cell = m_Window->GetActiveDataCell();
            EXPECT_TRUE(!cell || cell->GetId() == a || cell->GetId() == b);
            m_Window->GetActivePainter();
            QCoreApplication::processEvents();
        }
    }
    Idle();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_Window->providers.size(), 2u);
    IProviderTrend* active = m_Window->GetActiveProvider();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), a);
}

} // namespace

namespace {

// A rebuild of the painters (the program's refresh of every graph window) while the worker
// draws them: the old painters stay until the worker has let them go, and the window ends with
// its painters drawn.
TEST_F(GraphWndStaticTest, RebuildingThePaintersWaitsForTheWorkerDrawingThem) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 2, 4, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 3, 4, 3, 5, 4});
    MakeWindow({a, b});
    const size_t painters = m_Window->painters.size();
    ASSERT_GT(painters, 0u);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        m_Window->RequestUpdate(2);
        // Into the drawing levels first.
        while (m_Window->pendingLevel.load() > 1 && m_Window->pendingLevel.load() < 4)
            std::this_thread::yield();
        m_Window->RebuildPainters();
        ASSERT_EQ(m_Window->painters.size(), painters);
        QCoreApplication::processEvents();
    }
    Idle();
    QCoreApplication::processEvents();
    ASSERT_EQ(m_Window->painters.size(), painters);
    const QImage picture =
        controlstest::SaveArtefact(m_Window, QStringLiteral("graphs-static-trend-after-rebuilds"));
    const QRect plot = m_Window->painters.front()->geometry();
    const QRgb background = platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground).rgb();
    int drawn = 0;
    for (int y = plot.top(); y < plot.bottom(); y += 2)
        for (int x = plot.left(); x < plot.right(); x += 2)
            drawn += picture.pixel(x, y) != background ? 1 : 0;
    EXPECT_GT(drawn, 100);
}

// The limit line dragged while another program holds the file's write lock goes back to the
// stored value and nothing is evaluated; a later save of the cell writes nothing of it. With
// the lock free the same drag is stored and evaluated.
TEST_F(GraphWndStaticTest, ALimitLineDraggedWhileTheFileIsHeldGoesBackAndIsNotEvaluated) {
    const int busyWait = CSqliteDb::GetBusyWaitMs();
    // The window's connection, made over the reopened file, gives up on the held lock soon.
    CSqliteDb::SetBusyWaitMs(300);
    int evaluations = 0;
    SetProgressRunner([&evaluations](CProgress&, ProgressJob& job) {
        ++evaluations;
        std::thread worker(job.worker, &job);
        worker.join();
    });
    const auto restore = qScopeGuard([busyWait] {
        CSqliteDb::SetBusyWaitMs(busyWait);
        SetProgressRunner(nullptr);
    });
    heldpress_test::HeldPressClock clock;
    const std::vector<SeverityRec> levels = m_Db->GetSeverityLevels();
    ASSERT_GE(levels.size(), 3u);
    const int32_t id = Velocity(QStringLiteral("A"), {1, 3, 6});
    SetPacks(m_Db->FindCell(id), {{k220::UnitMmPerS, {2, 5}, {levels[0].Id, levels[1].Id, levels[2].Id}}});
    // The limits of the cell's pack, from the window's connection.
    auto limits = [&] {
        std::vector<LimitsPackPtr> packs;
        m_Db->FindCell(id)->GetLimitPacks(packs, true);
        return packs.size() == 1 ? GetPackLimits(*packs[0]) : std::vector<double>{};
    };
    auto overlay = [&]() -> CMovableTrendLimit* {
        auto* cellTrend = Provider(0) ? dynamic_cast<CAPTrendCell*>(Provider(0)->GetOwner()) : nullptr;
        return cellTrend ? cellTrend->GetLimitOverlay() : nullptr;
    };
    auto drag = [&] {
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        Painter()->GetTransforms(&tx, &ty);
        auto pixel = [&](double value) {
            return QPoint(int(std::lround(tx->Transform(At(60)))), int(std::lround(ty->Transform(value))));
        };
        heldpress_test::DragHeld(Painter(), pixel(5), pixel(4), clock, [&] { Idle(); });
    };

    MakeWindow({id}, [](GraphView* view) { view->LimitViewType = 3; });
    ASSERT_NE(overlay(), nullptr);
    ASSERT_EQ(overlay()->m_Editable, 1);
    {
        testsupport::SqliteWriteHolder other(m_Path);
        ASSERT_TRUE(other.held());
        drag();
    }
    EXPECT_EQ(evaluations, 0) << "nothing is evaluated against limits the file does not hold";
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->m_Limits.thresholds, (std::vector<double>{2, 5}));
    EXPECT_EQ(limits(), (std::vector<double>{2, 5})) << "the cell in memory holds the stored pack";
    // A later save of the cell for another reason writes nothing of the refused drag.
    ASSERT_TRUE(m_Db->FindCell(id)->InsertIntoDb());
    CloseWindow();
    Reopen();
    EXPECT_EQ(limits(), (std::vector<double>{2, 5}));

    MakeWindow({id}, [](GraphView* view) { view->LimitViewType = 3; });
    ASSERT_NE(overlay(), nullptr);
    drag();
    EXPECT_EQ(evaluations, 1);
    CloseWindow();
    Reopen();
    const std::vector<double> stored = limits();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NEAR(stored[1], 4.0, 0.05);
}

} // namespace
