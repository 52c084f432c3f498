// The trend limit lines over recording owners on a real file (hit, drag, the release that
// stores and evaluates, the zones and colours the limit primitives read), the ultrasound
// limits read from a reopened cell, the threshold and reference lines, and the database views
// refreshed through the window's database window.
#include "LevelOverlaySupport.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesMarks.h"
#include "controls/Scale.h"
#include "graphs/base/DatabaseViews.h"
#include "graphs/overlays/MovableThold.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "graphs/overlays/MovableTrendRef.h"
#include "graphs/overlays/ThresholdOwner.h"
#include "graphs/overlays/TrendLimitOwner.h"
#include "graphs/overlays/TrendReferenceSource.h"
#include "graphs/overlays/USTrendLimit.h"
#include "platform/ui/Wnd.h"

#include <cfloat>

using namespace leveltest;
using platform::ui::POINT;

namespace {

// Writes the overlay's limits into the cell's only pack, as the trend owners do.
bool WriteLimitsToCell(CDataCell* cell, const LevelList& limits) {
    // The pack takes the cell's own unit, so the overlay's thresholds are taken as values in that
    // unit. The result is that of the write to the file.
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, limits.thresholds, limits.levelIds, cell->GetUnit()));
    cell->AdoptLimitPacks(packs);
    return cell->InsertIntoDb();
}

// The overlay takes its owner in the constructor, so the owner exists first and its overlay
// pointer is set afterwards. Until then a store is recorded but reports 0.
class RecordingTrendOwner : public ITrendLimitOwner {
public:
    explicit RecordingTrendOwner(CDataCell* cell) : m_pCell(cell) {}
    int StoreTrendLimits() override {
        calls << QStringLiteral("StoreTrendLimits");
        // The limits are read from the overlay at the moment of the call, so they are the dragged
        // ones and not those it was built with.
        return overlay && m_pCell && WriteLimitsToCell(m_pCell, overlay->m_Limits) ? 1 : 0;
    }
    CDataCell* GetCell() const override { return m_pCell; }

    CDataCell* m_pCell;
    CMovableTrendLimit* overlay = nullptr;
    QStringList calls;
};

class RecordingNTrendSource : public INTrendLimitSource {
public:
    explicit RecordingNTrendSource(CDataCell* cell) : m_pCell(cell) {}
    // The recorded text tells whether the overlay passed on the window it was given, and with
    // which force value: a released drag sends 0, a limit set by value sends 1.
    int StoreNTrendLimits(platform::ui::WndBase* window, int force, int32_t* cellId) override {
        calls << QStringLiteral("StoreNTrendLimits %1 %2")
                     .arg(window == expectedWindow ? "window" : "other")
                     .arg(force);
        *cellId = m_pCell ? m_pCell->GetId() : 0;
        return overlay && m_pCell && WriteLimitsToCell(m_pCell, overlay->m_Limits) ? 1 : 0;
    }

    CDataCell* m_pCell;
    CMovableTrendLimit* overlay = nullptr;
    platform::ui::WndBase* expectedWindow = nullptr;
    QStringList calls;
};

class RecordingThresholdOwner : public IThresholdOwner {
public:
    void SetThreshold(double value) override { values.push_back(value); }
    std::vector<double> values;
};

class ReferenceSource : public ITrendReferenceSource {
public:
    int GetReferenceValues(std::vector<double>& out) override {
        // A caller must hand over an empty vector. A filled one gets 0 and no values, so an
        // overlay that passed leftovers would show up as one without reference lines.
        if (!out.empty())
            return 0;
        out = values;
        return int(out.size());
    }
    std::vector<double> values;
};

// There is one id more than there are thresholds: id i belongs to the zone below threshold i, and
// the last id to the zone above the last threshold. {3, 7} with OK, warning, danger means OK below
// 3, warning up to 7 and danger above.
LevelList TrendLimitOverlayLevels(std::vector<double> thresholds, std::vector<int32_t> ids) {
    LevelList levels;
    levels.thresholds = std::move(thresholds);
    levels.levelIds = std::move(ids);
    return levels;
}

// The columns of the opaque text box on the line at row y: those whose pixels a few rows off
// the line differ from the stripe beside the box on the same row.
std::pair<int, int> TextBoxColumns(const QImage& image, int y, int left, int right) {
    // Both ends stay -1 when no column differs, so a missing box comes out one column wide and
    // fails the width checks.
    int first = -1;
    int last = -1;
    for (int x = left; x < right; ++x) {
        // Rows 3 and 4 away from the line avoid the line's own smoothed pixels but still lie
        // inside box and stripe.
        for (int row : {y - 4, y - 3, y + 3, y + 4}) {
            // The reference pixel is taken two columns from the left on the same row, so the box
            // must not reach that far.
            const QColor stripe = image.pixelColor(left + 2, row);
            const QColor c = image.pixelColor(x, row);
            if (std::abs(c.red() - stripe.red()) + std::abs(c.green() - stripe.green()) +
                    std::abs(c.blue() - stripe.blue()) >
                30) {
                if (first < 0)
                    first = x;
                // This moves on with each differing column, so small gaps between first and last
                // do not cut the box short.
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// A smoothed 1-pixel line at an integer row covers it and the row above half each: whether
// either row at x leans to the colour more than the background does.
bool LineOfColourAt(const QImage& image, int x, int y, QColor colour, int tolerance) {
    for (int row : {y - 1, y}) {
        const QColor c = image.pixelColor(x, row);
        if (std::abs(c.red() - colour.red()) <= tolerance &&
            std::abs(c.green() - colour.green()) <= tolerance &&
            std::abs(c.blue() - colour.blue()) <= tolerance)
            return true;
    }
    return false;
}

// The text is measured on the canvas's device context, so call this before Done(). It uses the
// axis font, the one the boxes are expected to be laid out with.
int TrendLimitOverlayTextWidth(overlay_test::Canvas& canvas, const QString& text) {
    QSize size;
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    MeasureTextExtent(canvas.dc.get(), &font, text, size);
    return size.width();
}

class TrendLimitOverlayTest : public LevelOverlayTest {
protected:
    // Hover, press and drag as the painter does.
    void Drag(IMovable& movable, POINT from, POINT to) {
        // The hit state has to be set before the press, as a press acts on what is hovered. There
        // is no release here, so a test can look at the state in the middle of a drag.
        movable.SetHitState(movable.HitTest(&axes.x, &axes.y, &axes.plot, from));
        movable.Press(&axes.x, &axes.y, &axes.plot, from);
        movable.DragTo(&axes.x, &axes.y, &axes.plot, to);
    }

    platform::ui::Wnd<QWidget> m_Painter;
};

TEST_F(TrendLimitOverlayTest, ALineIsHitAtTenPixelsNotAtEleven) {
    RecordingTrendOwner owner(nullptr);
    CMovableTrendLimit limit(&owner, 0, m_Db.get(), TrendLimitOverlayLevels({3, 7}, {kOk, kWarning, kDanger}), 1);
    const int row3 = Axes::Row(3);
    const int row7 = Axes::Row(7);
    struct Case {
        POINT point;
        int hit;
        int selected;
    };
    // Ten pixels still count as a hit, eleven do not, on both sides of the line. The last two
    // points are on the right row but at x 40 and x 850, where no line is hit.
    const Case cases[] = {
        {{400, row3 + 10}, 1, 0},  {{400, row3 - 10}, 1, 0}, {{400, row3 + 11}, 0, -1},
        {{400, row3 - 11}, 0, -1}, {{400, row7 + 10}, 1, 1}, {{400, row7}, 1, 1},
        {{40, row3}, 0, -1},       {{850, row3}, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(limit.HitTest(&axes.x, &axes.y, &axes.plot, c.point), c.hit)
            << c.point.x << "," << c.point.y;
        double value = 0;
        int below = 0;
        int above = 0;
        // Each hit test replaces the selection, and a miss clears it. For the line at 7 the
        // neighbours are the zone ids on either side; without a selection the value and both ids
        // come back as -1.
        EXPECT_EQ(limit.GetSelectedLimit(&value, &below, &above), c.selected);
        if (c.selected == 1) {
            EXPECT_EQ(value, 7);
            EXPECT_EQ(below, kWarning);
            EXPECT_EQ(above, kDanger);
        } else if (c.selected < 0) {
            EXPECT_EQ(value, -1);
            EXPECT_EQ(below, -1);
            EXPECT_EQ(above, -1);
        }
    }
    // Without a y scale a value has no row, so nothing can be hit.
    EXPECT_EQ(limit.HitTest(&axes.x, nullptr, &axes.plot, POINT{400, row3}), 0);
}

TEST_F(TrendLimitOverlayTest, ANonEditableLimitHoversButStoresNothing) {
    CDataCell* cell = AddStaticCell(QStringLiteral("S1"), {5, 10}, {kOk, kWarning, kDanger}, {1, 3});
    RecordingTrendOwner owner(cell);
    CMovableTrendLimit limit(&owner, 0, m_Db.get(), TrendLimitOverlayLevels({5, 10}, {kOk, kWarning, kDanger}), 0);
    owner.overlay = &limit;
    // The line at 5 is pulled towards 2. The values 1 and 3 would then fall into two zones, so a
    // limit stored by mistake would change the cell's state below.
    Drag(limit, POINT{400, Axes::Row(5)}, POINT{400, Axes::Row(2)});
    EXPECT_EQ(limit.GetHitState(), 1);
    // The hover state is 1, yet the cursor stays an arrow: it must not promise a move that the
    // press will refuse.
    EXPECT_EQ(limit.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{400, Axes::Row(5)}), kCursorArrow);
    EXPECT_EQ(limit.GetDragState(), 0);
    EXPECT_EQ(limit.m_Selected, -1);
    limit.Release(&m_Painter);
    EXPECT_EQ(limit.m_Limits.thresholds, (std::vector<double>{5, 10}));
    EXPECT_TRUE(owner.calls.isEmpty());
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(CellStates({cell->GetId()}), QStringLiteral("0"));

    // The flag is read on each call, so no new overlay is needed. The move cursor takes both
    // conditions, editable and hovered, which the last check shows by clearing the hover.
    limit.m_Editable = 1;
    EXPECT_EQ(limit.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{400, Axes::Row(5)}),
              kCursorMoveVertical);
    limit.SetHitState(0);
    EXPECT_EQ(limit.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{400, Axes::Row(5)}), kCursorArrow);
}

// Both owners: the limits dragged, written into the cell's pack and the cell evaluated under
// the overlay's progress, the window's database views refreshed, the states in the file.
TEST_F(TrendLimitOverlayTest, AReleaseStoresTheLimitsAndEvaluatesTheCell) {
    std::vector<int32_t> ids;
    for (bool nTrend : {false, true}) {
        SCOPED_TRACE(nTrend ? "N-trend source" : "trend provider");
        // The list of evaluation runs belongs to the fixture and would otherwise still hold the
        // first pass's run.
        runs.clear();
        CDataCell* cell = AddStaticCell(nTrend ? QStringLiteral("N1") : QStringLiteral("S1"), {5, 10},
                                        {kOk, kWarning, kDanger}, {1, 3});
        // Ids are kept instead of cell pointers because the database is reopened at the end and
        // the cells are looked up anew.
        ids.push_back(cell->GetId());
        RecordingTrendOwner owner(cell);
        RecordingNTrendSource source(cell);
        source.expectedWindow = &m_Painter;
        const LevelList levels = TrendLimitOverlayLevels({5, 10}, {kOk, kWarning, kDanger});
        // The pointer's type selects the constructor, so both kinds of owner run through the same
        // steps from here on.
        std::unique_ptr<CMovableTrendLimit> limit =
            nTrend ? std::make_unique<CMovableTrendLimit>(&source, 7, m_Db.get(), levels, 1)
                   : std::make_unique<CMovableTrendLimit>(&owner, 7, m_Db.get(), levels, 1);
        owner.overlay = source.overlay = limit.get();
        // A new window for each pass, so its events are those of this release only.
        WindowOnPage shown;
        limit->SetGraphWindow(shown.window);

        // The press lands 4 pixels below the line and the drag ends exactly on the row of 2. The
        // limit becomes 2, so it takes the pointer's value and does not keep the distance at which
        // it was grabbed.
        Drag(*limit, POINT{400, Axes::Row(5) + 4}, POINT{400, Axes::Row(2)});
        EXPECT_EQ(limit->GetDragState(), 1);
        EXPECT_EQ(limit->m_Limits.thresholds[0], 2);
        limit->Release(&m_Painter);
        // One store per release, not one per move. The run that follows has the cell as its user
        // data.
        EXPECT_EQ(nTrend ? source.calls : owner.calls,
                  QStringList(nTrend ? "StoreNTrendLimits window 0" : "StoreTrendLimits"));
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].title, QStringLiteral("Evaluating"));
        EXPECT_EQ(runs[0].userData, cell);
        EXPECT_EQ(shown.Events(), kViewRefresh);
        EXPECT_EQ(limit->m_Selected, -1);
        EXPECT_EQ(limit->GetDragState(), 0);
        // With the limit at 2 instead of 5, the value 1 stays OK and the value 3 falls into the
        // warning zone between 2 and 10.
        EXPECT_EQ(CellStates({ids.back()}), QStringLiteral("2"));
    }
    // Reading after a reopen shows that the states reached the file and not just the cells in
    // memory.
    Reopen();
    for (int32_t id : ids)
        EXPECT_EQ(StoredValueStates(id), (std::vector<int32_t>{kOk, kWarning}));
}

TEST_F(TrendLimitOverlayTest, ALimitSetByValueIsStoredEvenWhenNotEditable) {
    CDataCell* cell = AddStaticCell(QStringLiteral("S1"), {5, 10}, {kOk, kWarning, kDanger}, {1, 12});
    RecordingNTrendSource source(cell);
    source.expectedWindow = &m_Painter;
    CMovableTrendLimit limit(&source, 0, m_Db.get(), TrendLimitOverlayLevels({5, 10}, {kOk, kWarning, kDanger}), 0);
    source.overlay = &limit;
    // Two limits have the indexes 0 and 1. Index 2 is refused before anything is stored.
    EXPECT_EQ(limit.SetLimit(2, 20, kOk, kDanger, &m_Painter), 0);
    EXPECT_TRUE(source.calls.isEmpty());
    // Past its neighbour: the list is sorted before it is stored.
    EXPECT_EQ(limit.SetLimit(0, 15, kOk, kAlert, &m_Painter), 1);
    // The force value 1 goes with a limit set by value, and the store runs although the overlay is
    // not editable.
    EXPECT_EQ(source.calls, QStringList("StoreNTrendLimits window 1"));
    // Setting index 0 to 15 makes {15, 10}, which is sorted to {10, 15}. The given ids stand on
    // either side of index 0, so the list is OK, alert, danger, and the order of the ids is not
    // changed by the sort.
    EXPECT_EQ(limit.m_Limits.thresholds, (std::vector<double>{10, 15}));
    EXPECT_EQ(limit.m_Limits.levelIds, (std::vector<int32_t>{kOk, kAlert, kDanger}));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(CellStates({cell->GetId()}), QStringLiteral("3")) << "12 lies in 10 .. 15";

    // Deleting needs a selection, then releases: nothing is stored while not editable.
    EXPECT_EQ(limit.DeleteSelectedLimit(&m_Painter), 0);
    // The hit test is what selects the line at 10, now index 0 after the sort.
    ASSERT_EQ(limit.HitTest(&axes.x, &axes.y, &axes.plot, POINT{400, Axes::Row(10)}), 1);
    EXPECT_EQ(limit.DeleteSelectedLimit(&m_Painter), 1);
    EXPECT_EQ(limit.m_Limits.thresholds, (std::vector<double>{15}));
    // Removing a line also removes the zone above it: the alert zone from 10 to 15 goes, and OK
    // now reaches up to 15.
    EXPECT_EQ(limit.m_Limits.levelIds, (std::vector<int32_t>{kOk, kDanger}));
    EXPECT_EQ(source.calls.size(), 1);
    // A click away from the lines drops the selection. The three output pointers may be null, and
    // the result is then just the index, -1 for none.
    ASSERT_EQ(limit.HitTest(&axes.x, &axes.y, &axes.plot, POINT{400, 300}), 0);
    EXPECT_EQ(limit.GetLimitValue(nullptr, nullptr, nullptr), -1);

    // A source naming no cell evaluates nothing.
    RecordingNTrendSource nowhere(nullptr);
    CMovableTrendLimit other(&nowhere, 0, m_Db.get(), TrendLimitOverlayLevels({5}, {kOk, kDanger}), 1);
    // The result is 1 because the limit was changed in the overlay, even though this source's
    // store returns 0. The cell id it reports is 0, so the number of runs stays at one.
    EXPECT_EQ(other.SetLimitValue(0, 6, kOk, kDanger, &m_Painter), 1);
    EXPECT_EQ(nowhere.calls.size(), 1);
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(TrendLimitOverlayTest, ZonesAndLineColoursFromTheSeverities) {
    // A bare nullptr would fit both constructors, the one for a trend owner and the one for an
    // N-trend source; the cast picks one.
    CMovableTrendLimit limit(static_cast<ITrendLimitOwner*>(nullptr), 0, m_Db.get(),
                             TrendLimitOverlayLevels({1, 2, 3}, {kOk, kWarning, kAlert, kDanger}), 1);
    ASSERT_EQ(limit.GetZoneCount(), 4);
    // Three limits make four zones, and zone i runs from bounds[i] to bounds[i + 1]. The outer two
    // are open, written as the largest negative and positive double.
    const double bounds[5] = {-DBL_MAX, 1, 2, 3, DBL_MAX};
    for (int i = 0; i < 4; ++i) {
        SeverityZone zone;
        ASSERT_TRUE(limit.GetSeverityZone(i, zone)) << i;
        EXPECT_EQ(zone.low, bounds[i]);
        EXPECT_EQ(zone.high, bounds[i + 1]);
        // This relies on the four severities having consecutive ids in rising order, so zone 0 is
        // OK and zone 3 is danger.
        EXPECT_EQ(zone.id, kOk + i);
        EXPECT_EQ(zone.level, kOk + i);
    }
    SeverityZone zone;
    ASSERT_TRUE(limit.GetSeverityZone(3, zone));
    EXPECT_EQ(COLORREF(zone.colour), kDangerColour);
    EXPECT_FALSE(limit.GetSeverityZone(4, zone));
    EXPECT_FALSE(limit.GetSeverityZone(-1, zone));

    struct Case {
        LevelList levels;
        int index;
        bool ok;
        COLORREF colour;
    };
    // The colour is that of the more severe neighbour.
    const Case cases[] = {
        {TrendLimitOverlayLevels({5, 10}, {kOk, kDanger, kWarning}), 0, true, kDangerColour},
        {TrendLimitOverlayLevels({5, 10}, {kOk, kDanger, kWarning}), 1, true, kDangerColour},
        {TrendLimitOverlayLevels({5, 10}, {kWarning, kOk, kOk}), 0, true, kWarningColour},
        {TrendLimitOverlayLevels({5, 10}, {kOk, 99, kWarning}), 0, false, 0},
        {TrendLimitOverlayLevels({5, 10}, {kOk, kWarning}), 1, false, 0},
        {TrendLimitOverlayLevels({5, 10}, {kOk, kWarning, kDanger}), 2, false, 0},
    };
    // In the first two cases danger lies between the limits 5 and 10, so both lines take its
    // colour. The severity 99 is unknown to the database and gives no colour. With two limits and
    // two ids, limit 1 has no upper neighbour, and index 2 is past the end.
    for (const Case& c : cases) {
        CMovableTrendLimit lines(static_cast<ITrendLimitOwner*>(nullptr), 0, m_Db.get(), c.levels, 1);
        double value = 0;
        COLORREF colour = 1;
        EXPECT_EQ(lines.GetLimit(c.index, value, colour), c.ok) << c.index;
        if (c.ok) {
            EXPECT_EQ(value, c.levels.thresholds[size_t(c.index)]);
            EXPECT_EQ(colour, c.colour);
        }
    }

    // Ids that are not one more than the limits give no zones; a lone id covers everything.
    CMovableTrendLimit uneven(static_cast<ITrendLimitOwner*>(nullptr), 0, m_Db.get(),
                              TrendLimitOverlayLevels({1, 2}, {kOk, kWarning}), 1);
    // Two limits need three ids. With two, even zone 0, whose own id is there, is refused.
    EXPECT_FALSE(uneven.GetSeverityZone(0, zone));
    CMovableTrendLimit lone(static_cast<ITrendLimitOwner*>(nullptr), 0, m_Db.get(), TrendLimitOverlayLevels({}, {kAlert}), 1);
    ASSERT_TRUE(lone.GetSeverityZone(0, zone));
    EXPECT_EQ(zone.low, -DBL_MAX);
    EXPECT_EQ(zone.high, DBL_MAX);
    EXPECT_EQ(zone.id, kAlert);
    // The counts match here, one id and no limit, so the refusal comes from the id that the
    // database does not know.
    CMovableTrendLimit unknown(static_cast<ITrendLimitOwner*>(nullptr), 0, m_Db.get(), TrendLimitOverlayLevels({}, {99}), 1);
    EXPECT_FALSE(unknown.GetSeverityZone(0, zone));
    // Severities are looked up in the database, so without one even a known id gives no zone.
    CMovableTrendLimit noDb(static_cast<ITrendLimitOwner*>(nullptr), 0, nullptr, TrendLimitOverlayLevels({}, {kAlert}), 1);
    EXPECT_FALSE(noDb.GetSeverityZone(0, zone));
    double value = 0;
    COLORREF colour = 0;
    EXPECT_FALSE(noDb.GetLimit(0, value, colour));
}

// The limit primitives read the overlay: one line per limit in the colour of its more severe
// neighbour, the zones, and the selected line in the axis colour with its highlight and value.
TEST_F(TrendLimitOverlayTest, TheLimitPrimitivesDrawTheOverlay) {
    CMovableTrendLimit limit(static_cast<ITrendLimitOwner*>(nullptr), 0, m_Db.get(),
                             TrendLimitOverlayLevels({3, 7}, {kOk, kWarning, kDanger}), 1);
    overlay_test::Canvas lines(900, 440);
    DrawLimitLines(lines.dc.get(), &axes.y, &axes.plot, &limit, &limit);
    const QImage& lineImage = lines.Done();
    // The line may be smoothed over two rows, so a band of three is searched. Column 100 is clear
    // of the centred value box.
    EXPECT_TRUE(overlay_test::AnyOfColor(lineImage, 100, Axes::Row(3) - 1, 100, Axes::Row(3) + 1,
                                         leveltest::ToQColor(kWarningColour), 10));
    EXPECT_TRUE(overlay_test::AnyOfColor(lineImage, 100, Axes::Row(7) - 1, 100, Axes::Row(7) + 1,
                                         leveltest::ToQColor(kDangerColour), 10));
    // Halfway between the lines the canvas stays white: this call draws lines and no zones.
    EXPECT_TRUE(overlay_test::IsWhite(lineImage, 100, Axes::Row(5)));

    overlay_test::Canvas canvas(900, 440);
    CScale scale;
    scale.from = 0;
    scale.to = 10;
    // Opaque bands make the pixels at rows 1, 5 and 9 equal to the zone colours. With a lower
    // value they would be mixed with the white background and the exact comparisons below would
    // fail.
    g_GraphStyleSet.limitBandAlpha = 255;
    DrawLimitBands(canvas.dc.get(), &axes.x, &axes.y, &axes.plot, &limit, &scale);
    DrawLimitLines(canvas.dc.get(), &axes.y, &axes.plot, &limit, &limit);
    // The selection is empty until the hit test that follows, and the result 0 says that nothing
    // was drawn.
    EXPECT_EQ(limit.DrawSelectedLimit(canvas.dc.get(), &axes.x, &axes.y, &axes.plot), 0)
        << "nothing selected";
    ASSERT_EQ(limit.HitTest(&axes.x, &axes.y, &axes.plot, POINT{400, Axes::Row(7)}), 1);
    EXPECT_EQ(limit.DrawSelectedLimit(canvas.dc.get(), &axes.x, &axes.y, &axes.plot), 1);
    // Measured before Done(), while the canvas can still be used for text.
    const int width = TrendLimitOverlayTextWidth(canvas, QStringLiteral("7"));
    const QImage& image = canvas.Done();
    overlay_test::SaveArtefact(image, "graphs-trend-limits.png");

    EXPECT_EQ(image.pixelColor(100, Axes::Row(1)), leveltest::ToQColor(kOkColour));
    EXPECT_EQ(image.pixelColor(100, Axes::Row(5)), leveltest::ToQColor(kWarningColour));
    EXPECT_EQ(image.pixelColor(100, Axes::Row(9)), leveltest::ToQColor(kDangerColour));
    const auto [left, right] = TextBoxColumns(image, Axes::Row(7), 60, 840);
    // The box is as wide as the text "7", give or take 3 pixels for its edges.
    EXPECT_NEAR(right - left + 1, width, 3);
    EXPECT_NEAR((left + right) / 2, 450, 2) << "centred on the plot";

    // Alone on white: the selected line in the axis colour (black at half cover, under the
    // stripe), the stripe 10 rows either side.
    overlay_test::Canvas alone(900, 440);
    limit.DrawSelectedLimit(alone.dc.get(), &axes.x, &axes.y, &axes.plot);
    const QImage& selected = alone.Done();
    EXPECT_TRUE(LineOfColourAt(selected, 100, Axes::Row(7), QColor(115, 115, 115), 25));
    // The stripe's lower edge is exclusive: the ninth row below the line is tinted and the tenth
    // is white again.
    EXPECT_FALSE(overlay_test::IsWhite(selected, 100, Axes::Row(7) + 9));
    EXPECT_TRUE(overlay_test::IsWhite(selected, 100, Axes::Row(7) + 10));
    EXPECT_TRUE(overlay_test::IsWhite(selected, 100, Axes::Row(7) - 11));
}

TEST_F(TrendLimitOverlayTest, UltrasoundLimitsComeFromTheCellsActivePacks) {
    auto* cell = new CDataCellWideband(m_Db.get(), m_Point);
    cell->SetName(QStringLiteral("U1"));
    m_Point->InsertChildSorted(cell);
    ASSERT_TRUE(m_Db->AddCell(cell));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(
        celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {5, 10}, {kOk, kWarning, kDanger}, cell->GetUnit()));
    // The second pack must contribute nothing. The overlay below reports two limits and the ids of
    // the first pack, not four limits and not alert.
    packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {1, 2}, {kOk, kAlert, kDanger},
                                             cell->GetUnit(), 1, QString(), 1));
    cell->AdoptLimitPacks(packs);
    ASSERT_TRUE(cell->InsertIntoDb());
    const int32_t id = cell->GetId();
    // After this the cell pointer is no longer used; the cell is found again by its id, with its
    // packs read from the file.
    Reopen();

    CUSTrendLimit limits(m_Db->FindCell(id));
    EXPECT_EQ(limits.GetLimitCount(), 2);
    EXPECT_EQ(limits.GetType(), kMovableTrendLimit);
    EXPECT_EQ(limits.m_Limits.levelIds, (std::vector<int32_t>{kOk, kWarning, kDanger}));
    double value = 0;
    COLORREF colour = 0;
    ASSERT_TRUE(limits.GetLimit(0, value, colour));
    EXPECT_EQ(value, 5);
    // The line at 5 separates OK from warning and takes the warning colour, the more severe one;
    // the line at 10 takes danger.
    EXPECT_EQ(colour, kWarningColour);
    ASSERT_TRUE(limits.GetLimit(1, value, colour));
    EXPECT_EQ(colour, kDangerColour);
    EXPECT_FALSE(limits.GetLimit(2, value, colour));
    // The point is exactly on the line at 5, so the 0 is not a matter of distance.
    EXPECT_EQ(limits.HitTest(&axes.x, &axes.y, &axes.plot, POINT{400, Axes::Row(5)}), 0) << "shown only";
    // A null cell is accepted and gives an overlay without limits, so index 0 is already past the
    // end.
    CUSTrendLimit none(nullptr);
    EXPECT_EQ(none.GetLimitCount(), 0);
    EXPECT_FALSE(none.GetLimit(0, value, colour));
}

TEST_F(TrendLimitOverlayTest, AThresholdShowsItsValueAndHandsItOver) {
    RecordingThresholdOwner owner;
    CMovableThold threshold(&owner);
    threshold.SetValue(1.5);
    ASSERT_EQ(threshold.m_Items.size(), 1u);
    EXPECT_EQ(threshold.m_Items[0].text, QStringLiteral("1.5 [Threshold]"));
    const int row = Axes::Row(1.5);
    // The reach is the same as for the limit lines, 10 pixels inclusive on both sides, and x 900
    // is outside the plot.
    EXPECT_EQ(threshold.HitTest(&axes.x, &axes.y, &axes.plot, POINT{400, row + 10}), 1);
    EXPECT_EQ(threshold.HitTest(&axes.x, &axes.y, &axes.plot, POINT{400, row - 10}), 1);
    EXPECT_EQ(threshold.HitTest(&axes.x, &axes.y, &axes.plot, POINT{400, row + 11}), 0);
    EXPECT_EQ(threshold.HitTest(&axes.x, &axes.y, &axes.plot, POINT{900, row}), 0);
    EXPECT_EQ(threshold.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{400, row}), kCursorArrow);

    // The hover is set by hand here, since the press depends on it.
    threshold.SetHitState(1);
    threshold.Press(&axes.x, &axes.y, &axes.plot, POINT{400, row});
    threshold.DragTo(&axes.x, &axes.y, &axes.plot, POINT{400, Axes::Row(2.5)});
    EXPECT_EQ(threshold.m_Items[0].text, QStringLiteral("2.5 [Threshold]"));
    // The label follows the drag at once, but the owner hears of the value only at the release,
    // and then once, with the final 2.5.
    EXPECT_TRUE(owner.values.empty());
    threshold.Release(&m_Painter);
    EXPECT_EQ(owner.values, std::vector<double>{2.5});
    EXPECT_EQ(threshold.IsPressed(), 0);

    overlay_test::Canvas canvas(900, 440);
    EXPECT_EQ(threshold.Draw(canvas.dc.get(), &axes.x, &axes.y, &axes.plot), 1);
    const int width = TrendLimitOverlayTextWidth(canvas, QStringLiteral("2.5 [Threshold]"));
    const QImage& image = canvas.Done();
    overlay_test::SaveArtefact(image, "graphs-threshold.png");
    const int line = Axes::Row(2.5);
    // The line's smoothing spreads it over two rows, each a mix of the red and the stripe behind
    // it, hence the pale red and the wide tolerance.
    EXPECT_TRUE(LineOfColourAt(image, 100, line, QColor(225, 113, 113), 25)) << "the red line at half cover";
    EXPECT_FALSE(overlay_test::IsWhite(image, 100, line - 9)) << "stripe";
    EXPECT_TRUE(overlay_test::IsWhite(image, 100, line - 11));
    const auto [left, right] = TextBoxColumns(image, line, 60, 840);
    EXPECT_NEAR(right - left + 1, width, 3);

    CMovableThold orphan(nullptr);
    orphan.SetValue(3);
    // The pressed state is set directly, without a press at a point. The release must clear it
    // even when there is no owner to hand the value to.
    orphan.SetPressed();
    orphan.Release(&m_Painter);
    EXPECT_EQ(orphan.IsPressed(), 0);
}

TEST_F(TrendLimitOverlayTest, AHoveredReferenceLineReadsItsValueWithR) {
    ReferenceSource source;
    source.values = {2.5, 8.5};
    CMovableTrendRef reference(&source, nullptr);
    // The values are fetched while the overlay is being constructed, and the source only answers a
    // vector that is still empty.
    ASSERT_EQ(reference.m_Values, (std::vector<double>{2.5, 8.5}));
    const int line = Axes::Row(2.5);
    EXPECT_EQ(reference.HitTest(&axes.x, &axes.y, &axes.plot, POINT{400, line + 10}), 1);
    EXPECT_EQ(reference.HitTest(&axes.x, &axes.y, &axes.plot, POINT{400, line + 11}), 0);
    EXPECT_EQ(reference.GetMouseCursorKind(&axes.x, &axes.y, &axes.plot, POINT{400, line}), kCursorArrow);
    reference.Press(&axes.x, &axes.y, &axes.plot, POINT{400, line});
    // A reference line can be hovered but not moved: the drag reports 0 and the value stays at
    // 2.5.
    EXPECT_EQ(reference.DragTo(&axes.x, &axes.y, &axes.plot, POINT{400, line - 40}), 0);
    EXPECT_EQ(reference.m_Values[0], 2.5);

    overlay_test::Canvas plain(900, 440);
    EXPECT_EQ(reference.Draw(plain.dc.get(), &axes.x, &axes.y, &axes.plot), 1);
    const QImage& unhovered = plain.Done();
    // Column 450 is the middle of the plot and the point is 6 rows above the line, a place that
    // the hovered line's highlight and label would cover.
    EXPECT_TRUE(overlay_test::IsWhite(unhovered, 450, line - 6)) << "no label while not hovered";

    reference.SetHitState(1);
    overlay_test::Canvas canvas(900, 440);
    // The value 8.5 (row 80) lies above this plot: clipped, nothing of it shows.
    const platform::ui::RECT low{50, 100, 850, 420};
    EXPECT_EQ(reference.Draw(canvas.dc.get(), &axes.x, &axes.y, &low), 1);
    const int width = TrendLimitOverlayTextWidth(canvas, QStringLiteral("2.5 (R)"));
    // The box may differ from the full text by 3 pixels, and the full text is more than 10 wider
    // than the bare number. A label without its "(R)" would therefore fail the width check.
    const int without = TrendLimitOverlayTextWidth(canvas, QStringLiteral("2.5"));
    const QImage& image = canvas.Done();
    overlay_test::SaveArtefact(image, "graphs-reference-line.png");
    const auto [left, right] = TextBoxColumns(image, line, 60, 840);
    EXPECT_NEAR(right - left + 1, width, 3);
    EXPECT_GT(width, without + 10);
    EXPECT_FALSE(overlay_test::AnyInk(image, 0, 0, 899, 99)) << "outside the plot";

    // Without a source there are no values, and Draw reports 0 instead of failing on the null
    // pointer.
    CMovableTrendRef empty(nullptr, nullptr);
    overlay_test::Canvas other(100, 100);
    EXPECT_EQ(empty.Draw(other.dc.get(), &axes.x, &axes.y, &axes.plot), 0);
}

TEST_F(TrendLimitOverlayTest, TheDatabaseViewsAreRefreshedThroughTheWindowsDatabaseWindow) {
    WindowOnPage shown;
    RefreshDatabaseViews(shown.window, m_Spectrum);
    EXPECT_EQ(shown.Events(), kViewRefresh);
    // A null window is ignored. The events are still those of the first refresh, not a second set.
    RefreshDatabaseViews(nullptr, m_Spectrum);
    EXPECT_EQ(shown.Events(), kViewRefresh);

    // A window whose parent is no tab page reaches no database window.
    QWidget plainParent;
    // This window writes to the same log as the one on the page, so a refresh that reached either
    // of them would be seen.
    auto* loose = new BandRefreshWnd(nullptr, nullptr, shown.fixture.log);
    loose->Create(&plainParent, platform::ui::RECT{0, 0, 200, 100},
                  platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1001);
    // Emptied after the window is created, so neither its creation nor the earlier refresh can be
    // taken for the call below.
    shown.fixture.log->Clear();
    RefreshDatabaseViews(loose, nullptr);
    EXPECT_TRUE(shown.Events().empty());
    loose->DestroyWindow();
    // Qt holds back deletions requested with deleteLater until an event loop handles them. Sending
    // them here finishes any such deletion while the parent widget and the log still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
