// Adding a limit value to a spectrum band at the clicked level, through the real limit-value
// dialog and a recorded progress run; the band's pack is read back after the file is reopened.
#include "controls/AxisTransform.h"
#include "core/NumberText.h"
#include "core/texts/StrLimitsPack.h"
#include "database/I_Db.h"
#include "graphs/dialogs/EditLimitValDlg.h"
#include "graphs/dialogs/ValueMarker.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/painters/GraphSpec.h"
#include "model/alarms/CellReevaluation.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "tests/controls/DialogDriving.h"
#include "tests/graphs/GraphWndSpecTestSupport.h"
#include "tests/graphs/LimitValueDialogDriving.h"

#include <QLineEdit>

#include <thread>

using namespace specwnd_test;
using controlstest::ModalSequence;
using platform::ui::POINT;
using namespace limitdialog_test;

namespace {

// One guid ties the fixture together: MakeCell gives it to the band, PackOf links packs to it, and
// BandOverlay and Packs look things up by it.
const QString kGraphWndSpecLimitsBand = QStringLiteral("b-guid-1");

// A pack with n limits has n + 1 ids: ids[i] is the level of the zone below limits[i], ids[i + 1]
// of the zone above it. With limits {2, 5} and ids {a, b, c}, a value of 3 lies in zone b.
struct StoredPack {
    std::vector<double> limits;
    std::vector<int32_t> ids;
    LimitsPackPtr pack;
};

class GraphWndSpecLimitsTest : public SpecWndTest {
protected:
    void SetUp() override {
        SpecWndTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below would go on with a fixture that is not set up.
        if (HasFatalFailure())
            return;
        levels = m_Db->GetSeverityLevels();
        // The tests index levels[0] to levels[2] without checking again.
        ASSERT_GE(levels.size(), 3u);
        // The job runs on a thread of its own, but the join makes the runner return only once it
        // has finished. The titles are pushed on the calling thread, so their count is the number
        // of progress runs.
        SetProgressRunner([this](CProgress&, ProgressJob& job) {
            titles.push_back(job.title);
            std::thread worker(job.worker, &job);
            worker.join();
        });
    }
    void TearDown() override {
        // The runner captures this fixture, so it is removed before the fixture is torn down; a
        // later run would otherwise call into a destroyed object.
        SetProgressRunner(nullptr);
        SpecWndTest::TearDown();
    }

    // A cell with one band from 10 to 30 Hz, the packs given, three records; the window on it.
    int32_t MakeCell(std::vector<std::unique_ptr<LimitsPack>> packs, int bandView = 3) {
        std::vector<std::unique_ptr<BandXml>> bands;
        bands.push_back(Band(kGraphWndSpecLimitsBand, QStringLiteral("Low"), 10, 30));
        CDataCellSpec* cell =
            AddSpec(QStringLiteral("Bearing H"), k220::UnitMmPerS, std::move(bands), std::move(packs));
        // Replaced by each call, so the ids belong to the cell made last.
        records = StoreSeries(cell, 0, 3, 64);
        // Tests keep the id and not the pointer, because Packs reopens the file and has to find
        // the cell again.
        const int32_t id = cell->GetId();
        MakeWindow({id}, [bandView](GraphView* view) { view->BandViewType = bandView; });
        return id;
    }
    CMovableBand* BandOverlay() { return AmplitudeBand(kGraphWndSpecLimitsBand); }
    // The painter pixel of a value at 20 Hz.
    POINT PointAt(double value) {
        const ITransform* x = nullptr;
        const ITransform* y = nullptr;
        m_Window->ampPainter->GetTransforms(&x, &y);
        if (!x || !y)
            return {0, 0};
        // 20 Hz is the middle of the 10 to 30 Hz band. Rounding to whole pixels means the click
        // stands for the value only approximately, so a test should not expect exactly this number
        // back.
        return POINT{int(std::lround(x->Transform(20.0))), int(std::lround(y->Transform(value)))};
    }
    bool Add(double value, std::vector<std::function<void(QWidget*)>> steps) {
        // The steps have to be in place before the command is called, since it returns only after
        // its modal dialog has closed.
        ModalSequence sequence(std::move(steps));
        CMovableBand* band = BandOverlay();
        EXPECT_NE(band, nullptr);
        // A missing overlay is reported above and then gives false here, so the test fails without
        // dereferencing null.
        const bool added = band && m_Window->AddBandLimitValue(m_Window->ampPainter, band, PointAt(value));
        Idle();
        return added;
    }
    std::vector<StoredPack> Packs(int32_t cellId) {
        // The window goes before the file is reopened, so overlays fetched earlier must not be
        // used after this call; a test that needs a window again calls MakeCell.
        CloseWindow();
        Reopen();
        std::vector<StoredPack> out;
        CDataCell* cell = m_Db->FindCell(cellId);
        // An unknown cell gives an empty list, just as a band without packs does.
        if (!cell)
            return out;
        std::vector<LimitsPackPtr> packs;
        cell->GetLimitPacksForBand(kGraphWndSpecLimitsBand, packs, true);
        for (const LimitsPackPtr& pack : packs)
            out.push_back({GetPackLimits(*pack), GetPackAlarmIds(*pack), pack});
        return out;
    }
    // Pass one id more than there are limits.
    static std::unique_ptr<LimitsPack> PackOf(std::vector<double> limits, std::vector<int32_t> ids) {
        return celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, limits, ids, k220::UnitMmPerS, 1, kGraphWndSpecLimitsBand, 0);
    }

    std::vector<SeverityRec> levels;
    std::vector<QString> titles;
    std::vector<int32_t> records;
};

TEST_F(GraphWndSpecLimitsTest, AFirstLimitMakesThePackOfTheBand) {
    const int32_t cell = MakeCell({});
    ASSERT_NE(BandOverlay(), nullptr);
    LimitDialogSeen seen;
    // 3.4 lies between 3.25 and 4 of the step table: the nearer one is proposed.
    EXPECT_TRUE(Add(3.4, {LimitDialog(seen, QString())}));
    EXPECT_EQ(seen.caption, g_strLimitsPack.AddLimitVal);
    EXPECT_NEAR(seen.value, 3.25, 1e-9);
    EXPECT_EQ(seen.below, levels[0].Id);
    EXPECT_EQ(seen.above, levels[1].Id);
    EXPECT_EQ(titles.size(), 1u) << "the cell is evaluated again";

    const std::vector<StoredPack> packs = Packs(cell);
    ASSERT_EQ(packs.size(), 1u);
    const LimitsPack& pack = *packs[0].pack;
    EXPECT_FALSE(pack.guid.isEmpty());
    // The pack gets a guid of its own and refers to the band through bandGuid.
    EXPECT_NE(pack.guid, kGraphWndSpecLimitsBand);
    EXPECT_EQ(pack.name, QStringLiteral("Low"));
    EXPECT_EQ(pack.bandGuid, kGraphWndSpecLimitsBand);
    EXPECT_TRUE(k220::UnitsEqual(pack.unit, k220::UnitMmPerS));
    EXPECT_EQ(pack.detectTp, 1);
    EXPECT_EQ(pack.ignore, 0);
    EXPECT_EQ(packs[0].limits, std::vector<double>{3.25});
    EXPECT_EQ(packs[0].ids, (std::vector<int32_t>{levels[0].Id, levels[1].Id}));
    // The band's value lies far above the new limit: every stored record is at the upper level.
    ASSERT_FALSE(records.empty());
    for (int32_t record : records) {
        DynRecordHeader header;
        StoredItems(cell, record, &header);
        EXPECT_EQ(int32_t(header.MaxSeverityId), levels[1].Id) << record;
    }
}

TEST_F(GraphWndSpecLimitsTest, ALimitGoesBetweenTheLimitsAroundTheClick) {
    const int32_t a = levels[0].Id, b = levels[1].Id, c = levels[2].Id;
    // proposedBelow is the level of the zone clicked in. A click at 3.4 falls between 2 and 5,
    // which is zone b, and the proposed 3.25 goes in between them.
    struct Case {
        double click;
        QString typed;
        std::vector<double> limits;
        int32_t proposedBelow;
    };
    const Case cases[] = {
        {3.4, QString(), {2, 3.25, 5}, b},
        {1.2, QStringLiteral("1"), {1, 2, 5}, a},
        {7.0, QString(), {2, 5, 7.5}, c},
    };
    for (const Case& test : cases) {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(PackOf({2, 5}, {a, b, c}));
        const int32_t cell = MakeCell(std::move(packs));
        LimitDialogSeen seen;
        EXPECT_TRUE(Add(test.click, {LimitDialog(seen, test.typed)})) << test.click;
        EXPECT_EQ(seen.below, test.proposedBelow) << test.click;
        SeverityRec next;
        // The topmost level has no next one, in which case the same level is expected on both
        // sides of the new limit.
        const int32_t after =
            GetNextSeverityLevel(m_Db.get(), test.proposedBelow, next) ? next.Id : test.proposedBelow;
        EXPECT_EQ(seen.above, after) << test.click;
        const std::vector<StoredPack> stored = Packs(cell);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].limits, test.limits) << test.click;
        ASSERT_EQ(stored[0].ids.size(), 4u);
        // The zone that was split keeps its level below the new limit; the next one is above.
        const size_t e = size_t(std::find(test.limits.begin(), test.limits.end(),
                                          test.typed.isEmpty() ? seen.value : test.typed.toDouble()) -
                                test.limits.begin());
        EXPECT_EQ(stored[0].ids[e], test.proposedBelow);
        EXPECT_EQ(stored[0].ids[e + 1], after);
    }
}

TEST_F(GraphWndSpecLimitsTest, CancelPutsTheBandViewBackAndTwoPacksStoreNothing) {
    const int32_t cell = MakeCell({}, 1);
    EXPECT_EQ(View()->BandViewType, 1);
    // The band overlays are made for the limit view the command switches to.
    View()->BandViewType = 3;
    CMovableBand* band = BandOverlay();
    ASSERT_NE(band, nullptr);
    View()->BandViewType = 1;
    LimitDialogSeen seen;
    // Starts as true so that only the command's own result can satisfy the check for false.
    bool added = true;
    {
        // The dialog step is wrapped because the switched view can be seen only while the command
        // is still waiting for the dialog.
        ModalSequence sequence({[&](QWidget* modal) {
            seen.shown = true;
            EXPECT_EQ(View()->BandViewType, 3) << "limits shown while the dialog is up";
            LimitDialog(seen, QString(), false)(modal);
        }});
        // Called directly and not through Add, which would look the overlay up again while the
        // view is back at 1.
        added = m_Window->AddBandLimitValue(m_Window->ampPainter, band, PointAt(3.0));
        Idle();
    }
    EXPECT_FALSE(added);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(View()->BandViewType, 1);
    EXPECT_TRUE(Packs(cell).empty());

    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(PackOf({2}, {levels[0].Id, levels[1].Id}));
    packs.push_back(PackOf({4}, {levels[0].Id, levels[1].Id}));
    const int32_t two = MakeCell(std::move(packs));
    // Closing the unexpected dialog lets the test end with a failure; left open, it would block
    // the command.
    ModalSequence none({[](QWidget* modal) {
        ADD_FAILURE() << "a dialog came up";
        modal->close();
    }});
    EXPECT_FALSE(m_Window->AddBandLimitValue(m_Window->ampPainter, BandOverlay(), PointAt(3.0)));
    EXPECT_EQ(none.Done(), 0u);
    const std::vector<StoredPack> stored = Packs(two);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].limits, std::vector<double>{2});
    EXPECT_EQ(stored[1].limits, std::vector<double>{4});
}

} // namespace

namespace {

TEST_F(GraphWndSpecLimitsTest, TheHitLimitValueIsEditedAndAMissOpensNoDialog) {
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(PackOf({2, 5}, {levels[0].Id, levels[1].Id, levels[2].Id}));
    // The limit lines take the mouse with "Change by mouse".
    g_UserGlobalSettings.EditLimByMouse = 1;
    const int32_t cell = MakeCell(std::move(packs));
    CMovableBand* band = BandOverlay();
    ASSERT_NE(band, nullptr);
    // The mouse setting is made before the window, and the overlay must have picked it up for its
    // limit lines to be hit.
    ASSERT_EQ(band->m_LimitEdit, 1);
    band->GetValue();
    ASSERT_EQ(band->GetLevels().thresholds.size(), 2u);
    m_Window->clickedOverlay.Set(m_Window->activePainter, band);
    {
        ModalSequence none({[](QWidget* modal) {
            ADD_FAILURE() << "a dialog came up";
            modal->close();
        }});
        EXPECT_FALSE(m_Window->EditBandLimitValue(m_Window->ampPainter, band, POINT{0, 0}));
        EXPECT_EQ(none.Done(), 0u);
    }

    // The mouse over the upper limit line of the band.
    const ITransform* x = nullptr;
    const ITransform* y = nullptr;
    m_Window->ampPainter->GetTransforms(&x, &y);
    platform::ui::RECT plot;
    m_Window->ampPainter->GetPlotClientRect(&plot);
    int hit = 0;
    // Works out what lies under the pixel of value 5; SetHitState then hands that hit to the band.
    // The same POINT{0, 0} is passed to both edit calls, so the recorded hit, not the point,
    // decides which limit is edited.
    band->UpdateHit(x, y, &plot, PointAt(5.0), &hit);
    ASSERT_EQ(band->m_HitPart, CMovableBand::kPartLevel);
    band->SetHitState(hit);
    LimitDialogSeen seen;
    {
        ModalSequence sequence({LimitDialog(seen, QStringLiteral("6"))});
        EXPECT_TRUE(m_Window->EditBandLimitValue(m_Window->ampPainter, band, POINT{0, 0}));
        Idle();
    }
    EXPECT_EQ(seen.caption, g_strLimitsPack.EditLimVal);
    EXPECT_NEAR(seen.value, 5.0, 1e-9);
    // 5 is the second limit, so the levels around it are the second and third ids.
    EXPECT_EQ(seen.below, levels[1].Id);
    EXPECT_EQ(seen.above, levels[2].Id);
    const std::vector<StoredPack> stored = Packs(cell);
    ASSERT_EQ(stored.size(), 1u);
    // Editing replaces 5 by 6 in place: the other limit stays and none is added.
    EXPECT_EQ(stored[0].limits, (std::vector<double>{2, 6}));
}

} // namespace
