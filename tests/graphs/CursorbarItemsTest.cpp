// The value kinds of the cursor bar: one table of kinds with the state of their sources and
// the text each then shows, the highlight rules, and the duration texts of the date items.
#include "CursorbarTestSupport.h"
#include "OctSpecTestSupport.h"

#include "controls/TrendPoint.h"
#include "core/DurationText.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/cursorbar/DensityCursorSource.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/data/OrdALine.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/TrendBuffers.h"
#include "graphs/data/TrendGenerators.h"
#include "graphs/overlays/BandOwner.h"
#include "graphs/overlays/MovableBand.h"

#include <functional>
#include <map>

using namespace cursorbar_test;

namespace {

// The time line of the order kind: its x unit and the record's running speed.
class ScriptTimeLine : public IProviderTimeLine {
public:
    k220::PhysicalUnit GetXUnit(k220::PhysicalUnit& unit) override {
        unit = xUnit;
        return unit;
    }
    double GetSpeedInUnit(const k220::PhysicalUnit&) override { return speed; }
    k220::PhysicalUnit xUnit;
    // DBL_MAX stands for an unknown running speed, for which the order item shows "ERR".
    double speed = DBL_MAX;
};

// A density line over a table of bins: [lower, upper) and the count in each.
class TableDensity : public IProviderLine, public IDensityCursorSource {
public:
    struct Bin {
        double lower, upper, count;
    };
    // The upper limit belongs to the next bin, so 10 is found in 10 to 30 and not in 0 to 10.
    // Outside the table the limits are left untouched.
    bool GetBinRange(double value, double& lower, double& upper) override {
        for (const Bin& bin : bins)
            if (value >= bin.lower && value < bin.upper) {
                lower = bin.lower;
                upper = bin.upper;
                return true;
            }
        return false;
    }
    // Modes other than the single and the density delta cursor count nothing.
    double CountInCursorBins(ICCursor* cursor) override {
        if (cursor->GetMode() != kCursorSingle && cursor->GetMode() != kCursorDensityDelta)
            return 0;
        const double from = cursor->GetPosition();
        // A single cursor is a range of no width. In density delta mode the cursor has to be a
        // CCursorDynamic, since the spacing is read from there.
        const double to = cursor->GetMode() == kCursorDensityDelta
                              ? from + dynamic_cast<CCursorDynamic*>(cursor)->GetSpacing()
                              : from;
        // Adds up whole bins that the range touches, not a share of them: 5 to 15 takes in both 0
        // to 10 and 10 to 30. Both limits count here, unlike in GetBinRange, so a cursor exactly
        // at 10 would count both bins as well.
        double count = 0;
        for (const Bin& bin : bins)
            if (bin.lower <= to && bin.upper >= from)
                count += bin.count;
        return count;
    }
    // The whole that the density share is measured against; an empty table gives 0, for which the
    // item shows dashes and no percentage.
    double TotalBinCount() override {
        double total = 0;
        for (const Bin& bin : bins)
            total += bin.count;
        return total;
    }
    std::vector<Bin> bins;
};

// A series whose point at the cursor is the test's.
class ScriptSeries : public INTrendProvider {
public:
    using INTrendProvider::INTrendProvider;
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override {
        unit = k220::PhysicalUnit{};
        return unit;
    }
    // Wherever the cursor stands the index is 0, the one index GetPointAt accepts, so the items
    // read the point the test has set.
    bool GetIndexAtCursor(ICCursor*, int& index) override {
        index = 0;
        return true;
    }
    bool GetPointAt(int index, NTrendPoint& out) override {
        if (index != 0)
            return false;
        out = point;
        return true;
    }
    // y is a tenth of the time, z the time in seconds.
    bool GetNearestValues(double time, double& z, double& y, double& found) override {
        // The time comes back as asked, without snapping, so expected texts follow directly from
        // the cursor position: 1500 gives z 1.5, and 100 to 400 gives y 10 to 40.
        found = time;
        z = time / 1000;
        y = time / 10;
        return true;
    }
    NTrendPoint point{};
};

// An orbit whose point at every key is the test's.
class ScriptOrbit : public IProviderOrbit {
public:
    // Ignores the key, so the orbit and polar items show the point whatever the cursor position.
    bool FindPointAtTime(double, NTrendPoint& out) override {
        out = point;
        return true;
    }
    bool IsActiveRecord() override { return active; }
    NTrendPoint point{};
    bool active = false;
};

// The band's provider: its value is 2.75, and the test counts how often it was computed.
class CountingBandOwner : public IBandOwner {
public:
    // A constant result with a counter beside it: the text alone could not show whether a second
    // refresh computed the value again.
    double ComputeBandValue(CMovableBand*) override {
        ++computed;
        return 2.75;
    }
    void ComputeBandLevels(CMovableBand*) override {}
    void GetBandItems(const QString&, std::vector<LegendEntry>&) override {}
    int ApplyBandRange(CMovableBand*) override { return 0; }
    int CopyBandToCell(CMovableBand*, const QString&) override { return 0; }
    I_DB_TreeItem* FindBandOwner(const QString&) override { return nullptr; }
    int CellOwnsBand(CMovableBand*) override { return 0; }
    int StoreBandLevels(CMovableBand*) override { return 0; }
    CDataCell* GetCell() const override { return nullptr; }
    I_Db* GetDb() const override { return nullptr; }
    int computed = 0;
};

// An amplitude line with one band, "Bearing" from 10 to 30.
class BandLine : public CProviderAmplitude {
public:
    // The list points to a member of the same object, so a BandLine must not be copied or moved.
    BandLine() : CProviderAmplitude(nullptr) {
        band.m_Title = QStringLiteral("Bearing");
        band.m_Low = 10;
        band.m_High = 30;
        bands.push_back(&band);
    }
    // Hands out the line's own list; the caller must not delete it or the band in it.
    std::vector<CMovableBand*>* GetBandOverlays() override { return &bands; }
    // Declared before the band, whose initialiser takes its address.
    CountingBandOwner owner;
    CMovableBand band{&owner, nullptr};
    std::vector<CMovableBand*> bands;
};

class CursorbarItemsTest : public CursorbarFixture {
protected:
    void SetUp() override {
        CursorbarFixture::SetUp();
        g_UserGlobalSettings.Frequency = k220::UnitHz;
        cursor.SetMode(kCursorSingle);
        cursor.SetPosition(20, false);
        // The unit the time cases measure their spacing in: 20 of it have to come out as 50 Hz.
        ms.unit = 19;
        ms.prefix = 5;
    }
    // The one item on the bar refreshed: its answer and its text.
    std::pair<int, QString> Refresh() {
        // Takes the newest item, so at least one must be on the bar; on an empty bar size() - 1
        // would wrap around to a huge index. The tests assert that the add call succeeded first.
        CCurbarEditItemOD* item = Item(bar->items.size() - 1);
        const int result = item->UpdateValue();
        return {result, item->valueText};
    }

    // The text an item is created with. Finding it again after a refresh shows that the item left
    // its text alone.
    const QString start = QStringLiteral("start");
    CCursorDynamic cursor;
    CCursorStatic staticCursor;
    CCursorDynPolar polar;
    ScriptLine line;
    ScriptLine otherLine;
    ScriptTimeLine timeLine;
    TableDensity density;
    ScriptSeries series;
    ScriptOrbit orbit;
    k220::PhysicalUnit ms;
    BandLine bandLine;
    std::unique_ptr<CProviderOrdAmplitude> ordA = std::make_unique<CProviderOrdAmplitude>(nullptr);
};

TEST_F(CursorbarItemsTest, EachKindShowsItsValue) {
    // A case adds an item, then sets the sources up, then refreshes. The answer and the text are
    // checked separately, as they do not go hand in hand: an item may answer 1 and show dashes, or
    // answer 0 and show "ERR".
    struct Case {
        const char* name;
        std::function<int()> add;
        std::function<void()> prepare;
        int result;
        QString text;
    };
    // Plain pointers that the lambdas can copy. What they point to belongs to the fixture and
    // lasts for the whole test.
    CCursorbar* b = bar;
    const QString* s = &start;
    auto valY = [=, this] { return b->AddValYItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0, nullptr); };
    // Leaves a peak jump of 7.25 where the line's own value is 2, so the text shows which one the
    // item used. The jump counts for the line it was made on, in single and harmonic mode, but not
    // in the delta modes.
    auto jumpOn = [this](IProviderLine* provider, int mode) {
        return [this, provider, mode] {
            // Comes before the jump because setting a position clears it.
            cursor.SetPosition(20, false);
            cursor.SetPeakJump(provider, 7.25);
            cursor.SetMode(mode);
        };
    };
    // Starts from an empty point, since the series is shared by several cases. The flag marks y as
    // a pair, which is shown as both numbers, "1.5 - 30".
    auto complexPoint = [this] {
        series.point = NTrendPoint{};
        series.point.SetYPair(1.5, 30);
        series.point.flags = NTrendPoint::kPairFlag;
    };
    const std::vector<Case> cases = {
        {"position", [=, this] { return b->AddValXItem(&cursor, 6, s, nullptr, nullptr, 0); },
         [this] { cursor.SetPosition(24.875, false); }, 1, QStringLiteral("24.875")},
        {"position in display unit",
         [=, this] { return b->AddValXUniItem(&cursor, ms, k220::UnitHz, 6, s, nullptr, nullptr, 0); },
         [this] { cursor.SetPosition(20, false); }, 0, start},
        {"value", valY, [] {}, 1, QStringLiteral("2")},
        {"value after a jump on this line", valY, jumpOn(&line, kCursorSingle), 1, QStringLiteral("7.25")},
        {"value after a jump on another line", valY, jumpOn(&otherLine, kCursorSingle), 1,
         QStringLiteral("2")},
        {"value in mode 4 after a jump", valY, jumpOn(&line, kCursorDeltaRms), 1, QStringLiteral("2")},
        {"value in mode 5 after a jump", valY, jumpOn(&line, kCursorDeltaMax), 1, QStringLiteral("2")},
        {"value in mode 8 after a jump", valY, jumpOn(&line, kCursorDelta0P), 1, QStringLiteral("2")},
        {"value in mode 9 after a jump", valY, jumpOn(&line, kCursorDeltaPP), 1, QStringLiteral("2")},
        {"value in harmonic mode after a jump", valY, jumpOn(&line, kCursorHarmonic), 1,
         QStringLiteral("7.25")},
        {"spacing", [=, this] { return b->AddDeltaItem(&cursor, &line, 6, s, nullptr, nullptr, 0); },
         [this] { cursor.SetSidebandSpacing(12.5, false); }, 1, QStringLiteral("12.5")},
        {"spacing without x range",
         [=, this] { return b->AddDeltaItem(&cursor, &line, 6, s, nullptr, nullptr, 0); },
         [this] { line.hasRange = false; }, 0, start},
        {"distance from the range start",
         [=, this] { return b->AddHarmDeltaItem(&cursor, &line, 6, s, nullptr, nullptr, 0); },
         [this] { line.xFrom = 25; }, 1, QStringLiteral("5")},
        {"frequency of the spacing",
         [=, this] { return b->AddFreqItem(&cursor, &timeLine, 6, s, nullptr, nullptr, 0, 0); },
         [this] {
             // The frequency is the reciprocal of the spacing: 20 ms are 0.02 s, so 50 Hz.
             timeLine.xUnit = ms;
             cursor.SetSidebandSpacing(20, false);
         },
         1, QStringLiteral("50")},
        {"frequency of no spacing",
         [=, this] { return b->AddFreqItem(&cursor, &timeLine, 6, s, nullptr, nullptr, 0, 0); },
         [this] {
             timeLine.xUnit = ms;
             // No reciprocal exists for a spacing of 0, so the item keeps its text.
             cursor.SetSidebandSpacing(0, false);
         },
         0, start},
        {"order of the spacing",
         [=, this] { return b->AddTmCurOrdItem(&cursor, &timeLine, 6, s, nullptr, nullptr, 0, 0); },
         [this] {
             timeLine.xUnit = ms;
             // 20 ms are 50 Hz, and at a running speed of 25 that is order 2.
             timeLine.speed = 25;
             cursor.SetSidebandSpacing(20, false);
         },
         1, QStringLiteral("2")},
        {"order without running speed",
         [=, this] { return b->AddTmCurOrdItem(&cursor, &timeLine, 6, s, nullptr, nullptr, 0, 0); },
         [this] {
             timeLine.xUnit = ms;
             // The speed is still the DBL_MAX that the loop sets before each case.
             cursor.SetSidebandSpacing(20, false);
         },
         0, QStringLiteral("ERR")},
        {"order of a line that is no time line",
         [=, this] { return b->AddTmCurOrdItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0); },
         [this] {
             // Gives the line the same unit as the time line, so the missing time line interface
             // is what leads to "ERR".
             line.xUnit = ms;
             cursor.SetSidebandSpacing(20, false);
         },
         0, QStringLiteral("ERR")},
        {"position in orders",
         [=, this] { return b->AddOrdCursItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0); }, [] {}, 1,
         QStringLiteral("0.8")},
        {"position in orders without speed",
         [=, this] { return b->AddOrdCursItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0); },
         [this] { line.speedHz = DBL_MAX; }, 0, start},
        {"spacing in orders",
         [=, this] { return b->AddOrdDeltaCursItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0); },
         [this] { cursor.SetSidebandSpacing(50, false); }, 1, QStringLiteral("2")},
        {"position in hertz", [=, this] { return b->AddXCursUnitItem(&cursor, &line, 6, s, k220::UnitHz); },
         [] {}, 1, QStringLiteral("20")},
        {"position in hertz unknown",
         [=, this] { return b->AddXCursUnitItem(&cursor, &line, 6, s, k220::UnitHz); },
         [this] { line.hasHz = false; }, 0, QStringLiteral("---")},
        {"position in hertz on a time line",
         [=, this] { return b->AddXCursUnitItem(&cursor, &timeLine, 6, s, k220::UnitHz); }, [] {}, 0,
         QStringLiteral("---")},
        {"spacing in hertz",
         [=, this] { return b->AddXDeltaCursUnitItem(&cursor, &line, 6, s, nullptr, k220::UnitHz); },
         [this] { cursor.SetSidebandSpacing(3, false); }, 1, QStringLiteral("3")},
        {"peak", [=, this] { return b->AddPeakItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0, nullptr); },
         [] {}, 1, QStringLiteral("0.734")},
        {"harmonic sum",
         [=, this] { return b->AddPeakHarmonicsItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0, nullptr); },
         [this] { cursor.SetMode(kCursorHarmonic); }, 1, QStringLiteral("1.25")},
        {"harmonic sum without fundamental",
         [=, this] {
             // The harmonic sums and the rest need harmonic mode; the case after next adds the
             // same kind in single mode and gets no value.
             return b->AddPeakHarmonicsNoFundItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0, nullptr);
         },
         [this] { cursor.SetMode(kCursorHarmonic); }, 1, QStringLiteral("0.5")},
        {"non-harmonic rest",
         [=, this] {
             return b->AddPeakNonHarmonicItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0, nullptr);
         },
         [this] { cursor.SetMode(kCursorHarmonic); }, 1, QStringLiteral("0.125")},
        {"harmonic sum out of harmonic mode",
         [=, this] { return b->AddPeakHarmonicsItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0, nullptr); },
         [] {}, 0, start},
        {"band minimum",
         [=, this] { return b->AddBandMinItem(&cursor, &bandLine, 6, s, nullptr, nullptr, 0); },
         [this] { cursor.SetLabelAndPosition(10, QStringLiteral("Bearing"), false); }, 1,
         QStringLiteral("10")},
        {"band maximum",
         [=, this] { return b->AddBandMaxItem(&cursor, &bandLine, 6, s, nullptr, nullptr, 0); },
         [this] { cursor.SetLabelAndPosition(10, QStringLiteral("Bearing"), false); }, 1,
         QStringLiteral("30")},
        {"band of another name",
         [=, this] { return b->AddBandMaxItem(&cursor, &bandLine, 6, s, nullptr, nullptr, 0); },
         [this] { cursor.SetLabelAndPosition(10, QStringLiteral("Gear"), false); }, 0, start},
        {"band value of no amplitude line",
         [=, this] { return b->AddBandValItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0); },
         [this] { cursor.SetLabelAndPosition(10, QStringLiteral("Bearing"), false); }, 0, start},
        {"octave band of no octave line",
         [=, this] { return b->AddOctCursItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0); }, [] {}, 0,
         start},
        {"density count",
         [=, this] {
             return b->AddDensityCountItem(&cursor, &density, 6, s, nullptr, nullptr, 0, 0, nullptr);
         },
         [this] {
             // The cursor at 20 lies in the second bin alone, so the count is 5.
             density.bins = {{0, 10, 15}, {10, 30, 5}};
         },
         1, QStringLiteral("5")},
        {"density count over a range",
         [=, this] {
             return b->AddDensityCountItem(&cursor, &density, 6, s, nullptr, nullptr, 0, 0, nullptr);
         },
         [this] {
             density.bins = {{0, 10, 15}, {10, 30, 5}};
             cursor.SetMode(kCursorDensityDelta);
             // The range from 5 to 15 touches both bins and counts them in full, 15 + 5 = 20.
             cursor.SetPosition(5, false);
             cursor.SetSidebandSpacing(10, false);
         },
         1, QStringLiteral("20")},
        {"density share",
         [=, this] {
             return b->AddDensityPctSumItem(&cursor, &density, 6, s, nullptr, nullptr, 0, 0, nullptr);
         },
         [this] {
             // 5 of 20 counts, shown as 25 percent.
             density.bins = {{0, 10, 15}, {10, 30, 5}};
         },
         1, QStringLiteral("25")},
        {"density share of nothing",
         [=, this] {
             return b->AddDensityPctSumItem(&cursor, &density, 6, s, nullptr, nullptr, 0, 0, nullptr);
         },
         [this] { density.bins.clear(); }, 1, QStringLiteral("---")},
        {"density share of no density line",
         [=, this] { return b->AddDensityPctSumItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0, nullptr); },
         [] {}, 0, start},
        {"density bin",
         [=, this] { return b->AddDensityRangeItem(&cursor, &density, 6, s, nullptr, nullptr, 0); },
         [this] {
             density.bins = {{0, 10, 15}, {10, 30, 5}};
         },
         1, QStringLiteral("10 - 30")},
        {"density bin outside",
         [=, this] { return b->AddDensityRangeItem(&cursor, &density, 6, s, nullptr, nullptr, 0); },
         [this] {
             // 20 is above the single bin, so there is no range to show, yet the item still
             // answers 1.
             density.bins = {{0, 10, 15}};
         },
         1, QStringLiteral("---")},
        {"order-analysis minimum without one",
         [=, this] { return b->AddOrdAMinItem(&cursor, ordA.get(), 6, s, nullptr, nullptr, 0, 0, nullptr); },
         [] {}, 1, QStringLiteral("--")},
        {"order-analysis maximum of no order line",
         [=, this] { return b->AddOrdAMaxItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0, nullptr); },
         [] {}, 0, start},
        {"series z",
         [=, this] { return b->AddNTrendValXItem(&cursor, &series, 6, s, nullptr, nullptr, 0, nullptr); },
         [this] { cursor.SetPosition(1500, false); }, 1, QStringLiteral("1.5")},
        {"series y",
         [=, this] { return b->AddNTrendValYItem(&cursor, &series, 6, s, nullptr, nullptr, 0, nullptr, 0); },
         [this] {
             series.point = NTrendPoint{};
             series.point.SetY(2.5);
         },
         1, QStringLiteral("2.5")},
        {"series y missing",
         [=, this] { return b->AddNTrendValYItem(&cursor, &series, 6, s, nullptr, nullptr, 0, nullptr, 0); },
         [this] {
             series.point = NTrendPoint{};
             // DBL_MAX marks a missing value. The point itself exists, so the item answers 1 and
             // shows dashes; without a series it would answer 0 and keep its text.
             series.point.SetY(DBL_MAX);
         },
         1, QStringLiteral("---")},
        {"series y complex",
         [=, this] { return b->AddNTrendValYItem(&cursor, &series, 6, s, nullptr, nullptr, 0, nullptr, 0); },
         complexPoint, 1, QStringLiteral("1.5 - 30")},
        {"series y without series",
         [=, this] { return b->AddNTrendValYItem(&cursor, nullptr, 6, s, nullptr, nullptr, 0, nullptr, 0); },
         [] {}, 0, start},
        {"series y change over the range",
         [=, this] {
             return b->AddNTrendValYDeltaItem(&staticCursor, &series, 6, s, nullptr, nullptr, 0, nullptr, 0);
         },
         [this] {
             // The position is set first, since a position beyond the range end would move the
             // end. The y values are 10 and 40, so the change is 30.
             staticCursor.SetPosition(100, false);
             staticCursor.SetRangeEnd(400, false);
         },
         1, QStringLiteral("30")},
        {"phase mark", [=, this] { return b->AddNPhaseItem(&cursor, &series, 6, s); },
         [this] {
             series.point = NTrendPoint{};
             // This mark adds letters after the degree sign; the next case has another mark and
             // shows the sign alone.
             series.point.flags = NTrendPoint::kMark11;
         },
         1, QStringLiteral("°ᴬᴿ")},
        {"phase without mark", [=, this] { return b->AddNPhaseItem(&cursor, &series, 6, s); },
         [this] {
             series.point = NTrendPoint{};
             series.point.flags = NTrendPoint::kMark9;
         },
         1, QStringLiteral("°")},
        {"orbit x", [=, this] { return b->AddOrbValXItem(&cursor, &orbit, 6, s, nullptr, nullptr, 0, 0); },
         [this] {
             orbit.point = NTrendPoint{};
             // The orbit's horizontal value is the point's z and its vertical one y. They differ
             // in size and sign, so exchanged coordinates would be noticed.
             orbit.point.z = 3.5;
             orbit.point.y = -2;
         },
         1, QStringLiteral("3.5")},
        {"orbit y", [=, this] { return b->AddOrbValYItem(&cursor, &orbit, 6, s, nullptr, nullptr, 0, 0); },
         [this] {
             orbit.point = NTrendPoint{};
             orbit.point.z = 3.5;
             orbit.point.y = -2;
         },
         1, QStringLiteral("-2")},
        {"polar angle", [=, this] { return b->AddPolXYItem(&polar, &orbit, 6, s, nullptr, nullptr, 0); },
         [this] {
             orbit.point = NTrendPoint{};
             // Equal coordinates lie on the diagonal, at 45 degrees.
             orbit.point.z = 1;
             orbit.point.y = 1;
         },
         1, QStringLiteral("45")},
        {"date", [=, this] { return b->AddNTrendDateItem(&cursor, 6, s, nullptr, nullptr, 1); }, [] {}, 0,
         start},
        {"duration", [=, this] { return b->AddNTrendDateDeltaItem(&cursor, 6, s, nullptr, nullptr, 1); },
         [] {}, 0, start},
        {"window text", [=, this] { return b->AddStaticItem(&start, nullptr); }, [] {}, 1, start},
        {"no window text", [=] { return b->AddStaticItem(nullptr, nullptr); }, [] {}, 1,
         QStringLiteral("no data")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves one item per case, the one Refresh picks.
        bar->RemoveAllItems();
        // Undoes what earlier cases changed on the shared cursor; setting the position also drops
        // a peak jump left behind. The label is not reset, so each band case sets its own.
        cursor.SetMode(kCursorSingle);
        cursor.SetPosition(20, false);
        cursor.SetSidebandSpacing(0, false);
        line.hasRange = true;
        // With the start at 0 the distance from it would equal the position; the case that tests
        // it moves the start to 25 and gets 5, without a sign.
        line.xFrom = 0;
        line.xUnit = k220::UnitHz;
        // At 25 Hz the position 20 is order 0.8 and a spacing of 50 is order 2.
        line.speedHz = 25;
        line.hasHz = true;
        timeLine.xUnit = k220::PhysicalUnit{};
        timeLine.speed = DBL_MAX;
        // Added before the sources are prepared, so the item must read them at the refresh and not
        // keep what it saw when it was created.
        ASSERT_EQ(c.add(), 1);
        c.prepare();
        const auto [result, text] = Refresh();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(CursorbarItemsTest, UnitsOfTheFixedKinds) {
    ASSERT_EQ(bar->AddStaticItem(&start, nullptr), 1);
    // A static item without a unit shows this text in its place, not an empty one.
    EXPECT_EQ(Item(0)->unitText, QStringLiteral("?°"));
    EXPECT_EQ(Item(0)->readOnly, 1);
    EXPECT_EQ(Item(0)->digitsTemplate, QStringLiteral("0000000000"));
    const k220::PhysicalUnit hz = k220::UnitHz;
    ASSERT_EQ(bar->AddStaticItem(&start, &hz), 1);
    EXPECT_EQ(Item(1)->unitText, UnitToText(hz));
    ASSERT_EQ(bar->AddXCursUnitItem(&cursor, &line, 6, &start, hz), 1);
    // Two blanks, not an empty label as the phase item has.
    EXPECT_EQ(Item(2)->label, QStringLiteral("  "));
    EXPECT_EQ(Item(2)->unitText, UnitToText(hz));
    EXPECT_EQ(Item(2)->readOnly, 1);
    ASSERT_EQ(bar->AddNPhaseItem(&cursor, &series, 4, &start), 1);
    EXPECT_TRUE(Item(3)->label.isEmpty());
    // The phase text brings its own degree sign, so there is no unit beside it.
    EXPECT_TRUE(Item(3)->unitText.isEmpty());
    EXPECT_EQ(Item(3)->readOnly, 1);
}

TEST_F(CursorbarItemsTest, TheHighlightRules) {
    const QString* s = &start;
    // Active record: only with the highlight enabled.
    ASSERT_EQ(bar->AddValYItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 1, nullptr), 1);
    // Reads the same line as the first item but with the highlight flag 0, so it stays plain when
    // the line becomes active.
    ASSERT_EQ(bar->AddPeakItem(&cursor, &line, 6, s, nullptr, nullptr, 0, 0, nullptr), 1);
    // A plain position item takes no highlight flag and no provider, so there is no record to be
    // active.
    ASSERT_EQ(bar->AddValXItem(&cursor, 6, s, nullptr, nullptr, 0), 1);
    ASSERT_EQ(bar->AddOrbValXItem(&cursor, &orbit, 6, s, nullptr, nullptr, 0, 1), 1);
    ASSERT_EQ(bar->AddNTrendValYItem(&cursor, &series, 6, s, nullptr, nullptr, 0, nullptr, 1), 1);
    // Asks the item anew each time. No refresh lies between the changes and the checks, so the
    // highlight must follow the source directly.
    auto highlighted = [&](size_t i) { return bar->items[i]->IsValueHighlighted(); };
    EXPECT_EQ(highlighted(0), 0);
    line.active = true;
    orbit.active = true;
    EXPECT_EQ(highlighted(0), 1);
    EXPECT_EQ(highlighted(1), 0);
    EXPECT_EQ(highlighted(2), 0);
    EXPECT_EQ(highlighted(3), 1);
    // Going inactive has to take the highlight away again; it is not kept from the earlier answer.
    orbit.active = false;
    EXPECT_EQ(highlighted(3), 0);
    // A series without generator is no active series.
    EXPECT_EQ(highlighted(4), 0);
}

TEST_F(CursorbarItemsTest, TheBandValueIsComputedOnceByTheLine) {
    cursor.SetMode(kCursorBand);
    // The label has to match the band's title, as the value is looked up by name.
    cursor.SetLabelAndPosition(10, QStringLiteral("Bearing"), false);
    ASSERT_EQ(bar->AddBandValItem(&cursor, &bandLine, 6, &start, nullptr, nullptr, 1, 1), 1);
    EXPECT_EQ(Refresh(), std::make_pair(1, QStringLiteral("2.75")));
    // The second refresh has to reuse the first result: the text is the same and the owner's
    // counter stays at 1.
    EXPECT_EQ(Refresh(), std::make_pair(1, QStringLiteral("2.75")));
    EXPECT_EQ(bandLine.owner.computed, 1);
}

// A generator whose main series the test names.
class MainSeriesGen : public INTrendGen {
public:
    // Compares addresses, so exactly the series named as main counts as active, even if another
    // one holds equal data.
    bool IsActive(INTrendProvider* s) override { return s == main; }
    INTrendProvider* GetMainProvider() override { return main; }
    INTrendProvider* main = nullptr;
};

TEST_F(CursorbarItemsTest, TheSeriesHighlightFollowsTheGeneratorsMainSeries) {
    // Declared before the two series that point to it, so it outlives them.
    MainSeriesGen generator;
    ScriptSeries first(&generator, 0);
    ScriptSeries second(&generator, 1);
    ASSERT_EQ(bar->AddNTrendValYItem(&cursor, &first, 6, &start, nullptr, nullptr, 0, nullptr, 1), 1);
    ASSERT_EQ(bar->AddNTrendValYItem(&cursor, &second, 6, &start, nullptr, nullptr, 0, nullptr, 1), 1);
    // The first series once more with the flag 0: being the main series is not enough without the
    // flag.
    ASSERT_EQ(bar->AddNTrendValYItem(&cursor, &first, 6, &start, nullptr, nullptr, 0, nullptr, 0), 1);
    // The z item is never highlighted, whatever its series.
    ASSERT_EQ(bar->AddNTrendValXItem(&cursor, &first, 6, &start, nullptr, nullptr, 0, nullptr), 1);
    generator.main = &first;
    EXPECT_EQ(bar->items[0]->IsValueHighlighted(), 1);
    EXPECT_EQ(bar->items[1]->IsValueHighlighted(), 0);
    EXPECT_EQ(bar->items[2]->IsValueHighlighted(), 0);
    EXPECT_EQ(bar->items[3]->IsValueHighlighted(), 0);
    // Moves the highlight from the first item to the second without touching the bar.
    generator.main = &second;
    EXPECT_EQ(bar->items[0]->IsValueHighlighted(), 0);
    EXPECT_EQ(bar->items[1]->IsValueHighlighted(), 1);
}

// The older trends: a buffer of a set number of trends, and a series whose value and
// current state the test sets.
class CountedTrends : public CBufferTrend {
public:
    // Overrides the number of trends, so the test can go from one to two without storing data.
    int GetCount() override { return count; }
    int count = 1;
};

class ScriptTrend : public IProviderTrend {
public:
    using IProviderTrend::IProviderTrend;
    // A quarter of the position, so the text 4.5 for 18 shows that the item asked with its own
    // cursor.
    bool GetValueAtCursor(ICCursor* cursor, double& value) override {
        value = cursor->GetPosition() / 4;
        return true;
    }
    int IsActive() override { return active; }
    int active = 1;
};

TEST_F(CursorbarItemsTest, TheOlderTrendsValueAndItsHighlight) {
    CountedTrends buffer;
    // The series reaches the buffer through this trend, so buffer, trend and series are declared
    // in that order.
    CAPTrend trend(&buffer);
    ScriptTrend series(&trend);
    staticCursor.SetPosition(18, false);
    ASSERT_EQ(bar->AddStatValYItem(&staticCursor, &series, 6, &start, nullptr, nullptr, 1, nullptr), 1);
    EXPECT_EQ(Refresh(), std::make_pair(1, QStringLiteral("4.5")));
    // One series: never highlighted; two: the current one.
    EXPECT_EQ(bar->items[0]->IsValueHighlighted(), 0);
    // The series was current all along; the second trend alone brings the highlight, which is lost
    // again when the series is no longer current.
    buffer.count = 2;
    EXPECT_EQ(bar->items[0]->IsValueHighlighted(), 1);
    series.active = 0;
    EXPECT_EQ(bar->items[0]->IsValueHighlighted(), 0);
}

// The octave item over the octave line of a real file.
class CursorbarOctaveTest : public octspec_test::OctSpecBufferTest {};

TEST_F(CursorbarOctaveTest, TheCentreFrequencyOfTheBandNearestToTheCursor) {
    // The first number is where the band stands on the cursor's axis, the second its centre
    // frequency. They have to differ, or the item could show the position unnoticed. Stored before
    // MakeBuffer, which needs the file's data.
    StoreOctave(1, {{1, 31.5}, {2, 63}, {4.25, 125}, {8, 250}});
    MakeBuffer();
    CProviderOctSpec* octave = Shown();
    ASSERT_NE(octave, nullptr);
    BarOnWindow onWindow;
    const QString start = QStringLiteral("start");
    CCursorDynamic cursor;
    // 3.4 lies 0.85 below the band at 4.25 and 1.4 above the one at 2, so 125 is shown.
    cursor.SetPosition(3.4, false);
    ASSERT_EQ(onWindow.bar->AddOctCursItem(&cursor, octave, 6, &start, nullptr, nullptr, 1, 0), 1);
    auto* item = dynamic_cast<CCurbarEditItemOD*>(onWindow.bar->items[0]);
    EXPECT_EQ(item->UpdateValue(), 1);
    EXPECT_EQ(item->valueText, QStringLiteral("125"));
    // The same item is refreshed after the move; 1.2 is nearest to the band at 1.
    cursor.SetPosition(1.2, false);
    EXPECT_EQ(item->UpdateValue(), 1);
    EXPECT_EQ(item->valueText, QStringLiteral("31.5"));
}

TEST(FormatDurationMsTest, PartsRunTogether) {
    // 90061001 is one each of day, hour, minute, second and millisecond. Parts that are 0 are left
    // out, even between others, as in 1h250ms. Zero itself gives a dash, while negative times and
    // those under a millisecond give an empty text. The days are grouped in thousands, taken from
    // FormatIntGrouped so that the expected separator matches.
    const std::vector<std::pair<double, QString>> cases = {
        {90061001, QStringLiteral("1d1h1m1s1ms")},
        {60000, QStringLiteral("1m")},
        {0, QStringLiteral("-")},
        {-5, QString()},
        {0.5, QString()},
        {1000.0 * 86400000.0, FormatIntGrouped(1000) + QStringLiteral("d")},
        {3600000 + 250, QStringLiteral("1h250ms")},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(FormatDurationMs(ms), text) << ms;
}

} // namespace
