// The spectrum window's posted band and limit-value messages, reached by real double-clicks on
// the amplitude painter (hover, then the double-click event) and by the limit commands, on a
// real file: the bands and limit packs they store are read back after the file is reopened.
// Also the machine-label panel of a window made with the machine labels.
#include "core/NiceNumbers.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLimitsPack.h"
#include "database/I_Db.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/labels/MachLblDlg_Spec.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/windows/spectrum/SpecLabelsBands.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "tests/controls/DialogDriving.h"
#include "tests/graphs/BandDialogDriving.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"
#include "tests/graphs/LimitValueDialogDriving.h"

#include <QMouseEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace specwnd_test;
using namespace banddialog_test;
using namespace limitdialog_test;
using controlstest::ModalSequence;
using platform::ui::POINT;

namespace {

const QString kGraphWndSpecMessagesBand = QStringLiteral("b-low");

class GraphWndSpecMessagesTest : public SpecWndTest {
protected:
    void SetUp() override {
        SpecWndTest::SetUp();
        if (HasFatalFailure())
            return;
        g_UserGlobalSettings.EditLimByMouse = 1;
        levels = m_Db->GetSeverityLevels();
        ASSERT_GE(levels.size(), 3u);
        RunProgressJobsCounted(evaluations);
    }

    // One record of 64 lines (1 to 64 over 0 to 78.75 Hz) with the band "Low" from 10 to 30 Hz
    // and the limit pack, when given; the window on it with the band view.
    int32_t MakeCell(int bandView, std::vector<double> limits = {}) {
        std::vector<std::unique_ptr<BandXml>> bands;
        bands.push_back(Band(kGraphWndSpecMessagesBand, QStringLiteral("Low"), 10, 30));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        if (!limits.empty()) {
            std::vector<int32_t> ids;
            for (size_t i = 0; i <= limits.size(); ++i)
                ids.push_back(levels[i].Id);
            packs.push_back(
                celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, limits, ids, k220::UnitMmPerS, 1, kGraphWndSpecMessagesBand, 0));
        }
        CDataCellSpec* cell =
            AddSpec(QStringLiteral("Bearing H"), k220::UnitMmPerS, std::move(bands), std::move(packs));
        StoreSeries(cell, 0, 1, 64);
        const int32_t id = cell->GetId();
        MakeWindow({id}, [bandView](GraphView* view) { view->BandViewType = bandView; });
        return id;
    }
    CMovableBand* BandOverlay() { return AmplitudeBand(kGraphWndSpecMessagesBand); }
    QPoint PixelOf(double x, double y) {
        return {XOf(m_Window->ampPainter, x), YOf(m_Window->ampPainter, y)};
    }
    // The mouse on the band's lower limit (at 10), and the click context of a menu there.
    void PointAtLowerLimit(CMovableBand* band) {
        const QPoint at = PixelOf(20.0, 10.0);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), m_Window->ampPainter->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_Window->ampPainter, &move);
        EXPECT_EQ(band->m_HitPart, CMovableBand::kPartLevel);
        m_Window->activePainter = m_Window->ampPainter;
        m_Window->clickedOverlay.Set(m_Window->activePainter, band);
    }
    // The mouse comes to the point, then double-clicks there; the posted message runs.
    void DoubleClick(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        CGraphSpec* painter = m_Window->ampPainter;
        QMouseEvent move(QEvent::MouseMove, QPointF(at), painter->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(painter, &move);
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(at), painter->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(painter, &click);
        Idle();
    }
    // The band's stored packs after the file is reopened.
    std::vector<LimitsPackPtr> StoredPacks(int32_t cellId) {
        CloseWindow();
        Reopen();
        std::vector<LimitsPackPtr> packs;
        if (CDataCell* cell = m_Db->FindCell(cellId))
            cell->GetLimitPacksForBand(kGraphWndSpecMessagesBand, packs, true);
        return packs;
    }
    std::vector<std::unique_ptr<BandXml>> StoredBands(int32_t cellId) {
        CloseWindow();
        Reopen();
        std::vector<std::unique_ptr<BandXml>> bands;
        if (CDataCell* cell = m_Db->FindCell(cellId))
            cell->GetBands(bands, true);
        return bands;
    }
    // The most frequent colour of the 5 x 5 pixels around the point: the zone's fill between
    // its hatch lines.
    static QRgb Majority(const QImage& image, QPoint at) {
        std::map<QRgb, int> counts;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                ++counts[image.pixel(at.x() + dx, at.y() + dy)];
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    }
    bool ContextKept() const { return m_Window->activePainter && m_Window->clickedOverlay.IsSet(); }

    std::vector<SeverityRec> levels;
    int evaluations = 0;
};

// A window whose drawing takes a while, when asked to.
class SlowSpecWnd : public GraphWnd_Spec {
public:
    using GraphWnd_Spec::GraphWnd_Spec;
    int DrawPainters() override {
        if (slow.exchange(false))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return GraphWnd_Spec::DrawPainters();
    }
    std::atomic<bool> slow{false};
};

TEST_F(GraphWndSpecMessagesTest, CtrlDoubleClickOnEmptySpaceAddsABandOnceTheWorkerIsIdle) {
    const int32_t id = MakeCell(2);
    auto* window = MakeWindow<SlowSpecWnd>({id}, [](GraphView* view) { view->BandViewType = 2; });
    ASSERT_NE(m_Window->ampPainter, nullptr);
    CScale scale;
    m_Window->ampPainter->GetXScale(&scale);
    double half = 0;
    CeilToCoarseNiceStep(0.03 * std::fabs(scale.GetSpan()), half);
    ASSERT_GT(half, 0.0);
    BandDialogSeen seen;
    bool idleInDialog = false;
    {
        ModalSequence sequence({[&](QWidget* modal) {
            idleInDialog = m_Window->pendingLevel.load() <= 1;
            BandDialog(seen, QStringLiteral("Added"))(modal);
        }});
        const QPoint at = PixelOf(50.0, 20.0);
        // A slow update is under way when the double-click comes.
        window->slow = true;
        m_Window->RequestUpdate(2);
        DoubleClick(at, Qt::ControlModifier);
    }
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(idleInDialog);
    // Centred on the nice value of the click at 50 Hz.
    EXPECT_DOUBLE_EQ(seen.from, 50.0 - half);
    EXPECT_DOUBLE_EQ(seen.to, 50.0 + half);
    EXPECT_EQ(m_Window->activePainter, static_cast<IGraph*>(m_Window->ampPainter))
        << "the band message leaves the click context";

    const std::vector<std::unique_ptr<BandXml>> bands = StoredBands(id);
    ASSERT_EQ(bands.size(), 2u);
    const BandXml& added = bands[0]->guid == kGraphWndSpecMessagesBand ? *bands[1] : *bands[0];
    EXPECT_EQ(added.name, QStringLiteral("Added"));
    EXPECT_DOUBLE_EQ(added.min, seen.from);
    EXPECT_DOUBLE_EQ(added.max, seen.to);
}

TEST_F(GraphWndSpecMessagesTest, CtrlDoubleClickOnABandAddsALimitValueAtTheClick) {
    const int32_t id = MakeCell(3);
    CMovableBand* band = BandOverlay();
    ASSERT_NE(band, nullptr);
    LimitDialogSeen seen;
    {
        ModalSequence sequence({LimitDialog(seen, QString())});
        DoubleClick(PixelOf(20.0, 20.0), Qt::ControlModifier);
    }
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, g_strLimitsPack.AddLimitVal);
    EXPECT_NEAR(seen.value, 20.0, 1.0) << "the level of the click";
    EXPECT_EQ(seen.below, levels[0].Id);
    EXPECT_EQ(seen.above, levels[1].Id);
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(m_Window->activePainter, nullptr);
    EXPECT_EQ(m_Window->clickedOverlay.Get(), nullptr);

    const std::vector<LimitsPackPtr> packs = StoredPacks(id);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(GetPackLimits(*packs[0]), std::vector<double>{seen.value});
    EXPECT_EQ(GetPackAlarmIds(*packs[0]), (std::vector<int32_t>{levels[0].Id, levels[1].Id}));
}

TEST_F(GraphWndSpecMessagesTest, DoubleClickOnABandEditsIt) {
    const int32_t id = MakeCell(2);
    CMovableBand* band = BandOverlay();
    ASSERT_NE(band, nullptr);
    BandDialogSeen seen;
    {
        ModalSequence sequence({BandDialog(seen, QStringLiteral("Renamed"), QStringLiteral("35"))});
        // Inside the box, low enough to lie under the band's value.
        DoubleClick(PixelOf(20.0, 3.0));
    }
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.name, QStringLiteral("Low"));
    EXPECT_DOUBLE_EQ(seen.from, 10.0);
    EXPECT_DOUBLE_EQ(seen.to, 30.0);
    EXPECT_TRUE(ContextKept());
    EXPECT_EQ(m_Window->clickedOverlay.Get(), static_cast<IMovable*>(band));

    const std::vector<std::unique_ptr<BandXml>> bands = StoredBands(id);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0]->guid, kGraphWndSpecMessagesBand);
    EXPECT_EQ(bands[0]->name, QStringLiteral("Renamed"));
    EXPECT_DOUBLE_EQ(bands[0]->min, 10.0);
    EXPECT_DOUBLE_EQ(bands[0]->max, 35.0);
}

TEST_F(GraphWndSpecMessagesTest, DoubleClickOnALimitValueEditsThatValue) {
    const int32_t id = MakeCell(3, {10.0, 30.0});
    ASSERT_NE(BandOverlay(), nullptr);
    LimitDialogSeen seen;
    {
        ModalSequence sequence({LimitDialog(seen, QStringLiteral("35"))});
        DoubleClick(PixelOf(20.0, 30.0));
    }
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, g_strLimitsPack.EditLimVal);
    EXPECT_DOUBLE_EQ(seen.value, 30.0);
    EXPECT_EQ(seen.below, levels[1].Id);
    EXPECT_EQ(seen.above, levels[2].Id);
    EXPECT_EQ(m_Window->activePainter, nullptr);
    EXPECT_EQ(m_Window->clickedOverlay.Get(), nullptr);
    const QImage picture = PainterPicture(m_Window->ampPainter);
    Save(picture, QStringLiteral("graphs-spectrum-limit-edited.png"));
    // The band's zones change colour at 35 now, no longer at 30.
    const auto zone = [&](double y) { return Majority(picture, PixelOf(15.0, y)); };
    EXPECT_NE(zone(37.0), zone(33.0));
    EXPECT_EQ(zone(32.0), zone(28.0));

    const std::vector<LimitsPackPtr> packs = StoredPacks(id);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(GetPackLimits(*packs[0]), (std::vector<double>{10.0, 35.0}));
    EXPECT_EQ(GetPackAlarmIds(*packs[0]), (std::vector<int32_t>{levels[0].Id, levels[1].Id, levels[2].Id}));
}

TEST_F(GraphWndSpecMessagesTest, DeleteLimitValueTakesTheLevelAfterIt) {
    const int32_t id = MakeCell(3, {10.0, 30.0});
    CMovableBand* band = BandOverlay();
    ASSERT_NE(band, nullptr);
    // The mouse on the lower limit; the command comes from the menu of that click.
    PointAtLowerLimit(band);
    ASSERT_FALSE(HasFailure());
    m_Window->OnCommand(spec_label_commands::kDeleteLimitValue, 0);
    EXPECT_TRUE(ContextKept()) << "posted: the handler has not run yet";
    Idle();
    EXPECT_EQ(m_Window->activePainter, nullptr);
    EXPECT_EQ(m_Window->clickedOverlay.Get(), nullptr);
    EXPECT_EQ(evaluations, 1);

    const std::vector<LimitsPackPtr> packs = StoredPacks(id);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(GetPackLimits(*packs[0]), std::vector<double>{30.0});
    EXPECT_EQ(GetPackAlarmIds(*packs[0]), (std::vector<int32_t>{levels[0].Id, levels[2].Id}));
}

TEST_F(GraphWndSpecMessagesTest, EditLimitValueOnABandWithoutAHitValueOpensTheCellsLimits) {
    const int32_t id = MakeCell(2);
    CMovableBand* band = BandOverlay();
    ASSERT_NE(band, nullptr);
    band->m_HitPart = CMovableBand::kPartBody;
    m_Window->activePainter = m_Window->ampPainter;
    m_Window->clickedOverlay.Set(m_Window->activePainter, band);
    m_Window->PostMessage(GraphWnd_Spec::WM_SPEC_EDIT_LIMIT_VALUE);
    Idle();
    EXPECT_EQ(m_Log->Count("OpenCellPropertiesPage " + g_strCommon.Limits.toStdString()), 1u);
    ASSERT_NE(m_Host.propertiesCell, nullptr);
    EXPECT_EQ(m_Host.propertiesCell->GetId(), id);
    EXPECT_EQ(m_Window->activePainter, nullptr);
    EXPECT_EQ(m_Window->clickedOverlay.Get(), nullptr);
}

// An overlay that is no band: every handler finds nothing to do with it.
struct NotABand : IMovable {
    int GetType() const override { return kMovableLabel; }
};

TEST_F(GraphWndSpecMessagesTest, OnlyTheLimitValueMessagesClearTheClickContext) {
    const int32_t id = MakeCell(2);
    // The trend painter shows no spectrum: the band handlers find no provider behind it.
    MakeWindow({id}, [](GraphView* view) { view->ViewType = 3; });
    ASSERT_NE(m_Window->trendPainter, nullptr);
    NotABand overlay;
    struct Case {
        uint32_t message;
        bool clears;
    };
    for (const Case& c :
         {Case{GraphWnd_Spec::WM_SPEC_ADD_BAND, false}, Case{GraphWnd_Spec::WM_SPEC_EDIT_BAND, false},
          Case{GraphWnd_Spec::WM_SPEC_DELETE_BAND, false}, Case{GraphWnd_Spec::WM_SPEC_ADD_LIMIT_VALUE, true},
          Case{GraphWnd_Spec::WM_SPEC_EDIT_LIMIT_VALUE, true},
          Case{GraphWnd_Spec::WM_SPEC_DELETE_LIMIT_VALUE, true}}) {
        SCOPED_TRACE(c.message);
        IGraph* painter = m_Window->trendPainter;
        m_Window->activePainter = painter;
        m_Window->clickedOverlay.Set(m_Window->activePainter, &overlay);
        m_Window->PostMessage(c.message);
        Idle();
        EXPECT_EQ(m_Window->activePainter, c.clears ? nullptr : painter);
        EXPECT_EQ(m_Window->clickedOverlay.Get(), c.clears ? nullptr : static_cast<IMovable*>(&overlay));
    }
    m_Window->activePainter = nullptr;
    m_Window->clickedOverlay.Reset();
    EXPECT_EQ(evaluations, 0);
}

TEST_F(GraphWndSpecMessagesTest, AWindowMadeWithMachineLabelsShowsTheirPanel) {
    const int32_t id = MakeCell(2);
    for (int kind : {9, 2}) {
        SCOPED_TRACE(kind);
        MakeWindow({id}, [kind](GraphView* view) { view->DisplayLabel = kind; });
        CMachLblDlg_Spec* panel = m_Window->GetLabelPanel();
        if (kind != 9) {
            EXPECT_EQ(panel, nullptr);
            continue;
        }
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->GetRows().size(), 1u) << "the cell's machine";
    }
}

} // namespace

namespace {

// An update between the click and its posted handler rebuilds the overlays and frees the band
// that was clicked: the handler finds the band again at its place and works on that one.
TEST_F(GraphWndSpecMessagesTest, AnUpdateBeforeThePostedHandlerRebuildsTheClickedBand) {
    const int32_t id = MakeCell(3, {10.0, 30.0});
    CMovableBand* band = BandOverlay();
    ASSERT_NE(band, nullptr);
    PointAtLowerLimit(band);
    ASSERT_FALSE(HasFailure());
    m_Window->OnCommand(spec_label_commands::kDeleteLimitValue, 0);
    ASSERT_TRUE(ContextKept());
    // The reload replaces the providers and their bands before the posted message is handled.
    m_Window->RequestUpdate(2);
    m_Window->WaitUntilIdle();
    Idle();
    EXPECT_EQ(m_Window->clickedOverlay.Get(), nullptr);
    EXPECT_EQ(evaluations, 1);
    const std::vector<LimitsPackPtr> packs = StoredPacks(id);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(GetPackLimits(*packs[0]), std::vector<double>{30.0});
    EXPECT_EQ(GetPackAlarmIds(*packs[0]), (std::vector<int32_t>{levels[0].Id, levels[2].Id}));
}

// The place of the click is gone after the update (no band there any more): nothing is done.
TEST_F(GraphWndSpecMessagesTest, APostedHandlerWhoseOverlayIsGoneDoesNothing) {
    const int32_t id = MakeCell(3, {10.0, 30.0});
    CMovableBand* band = BandOverlay();
    ASSERT_NE(band, nullptr);
    band->m_HitPart = CMovableBand::kPartLevel;
    m_Window->activePainter = m_Window->ampPainter;
    m_Window->clickedOverlay.Set(m_Window->activePainter, band);
    m_Window->PostMessage(GraphWnd_Spec::WM_SPEC_DELETE_LIMIT_VALUE);
    // The cell's bands are removed and the window reloads before the handler runs.
    CDataCell* cell = m_Db->FindCell(id);
    ASSERT_NE(cell, nullptr);
    cell->SetBands({});
    m_Window->RequestUpdate(2);
    m_Window->WaitUntilIdle();
    Idle();
    EXPECT_EQ(m_Window->clickedOverlay.Get(), nullptr);
    EXPECT_EQ(evaluations, 0);
}

} // namespace
