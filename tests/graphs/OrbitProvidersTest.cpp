// The orbit record's providers on a real SQLite file: values at times, points and marks of
// time ranges, nearest points.
#include "tests/graphs/OrbitRecordSupport.h"

#include "app/ModalDriver.h"
#include "controls/AxisTransform.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/RecordList.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"
#include "settings/UserGlobalSettings.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <set>

using orbittest::OrbitRecordTest;
using orbittest::OrbitShape;

namespace {
// Adds a helper that stores one ramp record and hands it back from the reopened file. m_Buffer
// keeps the record alive, so the returned pointer holds only as long as the buffer isn't replaced.
class OrbitProviders : public OrbitRecordTest {
protected:
    // One record of n samples (a = i, b = 2 i) at 1 ms, marks where the function says; the
    // active record after reopening, view offset off.
    CRecOrbit* Record(int n, uint8_t (*flag)(int) = nullptr) {
        CDataCellOrbit* orbit = AddOrbit();
        const int32_t id = orbit->GetId();
        // Both channels get a constant part of 50, which must not show in the values, as the view
        // offset is switched off below.
        StoreOrbit(orbit, At(0), Ramp(n, flag), OrbitShape{1.0, 50.f, 50.f});
        Reopen();
        m_Params.ViewParams->ViewOffset = 1;
        m_Buffer = MakeOrbitBuffer({id});
        return m_Buffer->GetActiveRecord();
    }
    std::unique_ptr<CBuffer_Orbit> m_Buffer;
};
} // namespace

// Checks single values, ranges and cursor readings on ramps, where the expected numbers follow
// from the sample index: A holds i and B holds 2 i at i ms.
TEST_F(OrbitProviders, ValueAtTimes) {
    CRecOrbit* r = Record(20);
    ASSERT_NE(r, nullptr);
    struct Case {
        double x, value;
    };
    // Line A holds i at i ms.
    for (const Case& c : {Case{10.03, 10}, Case{10.97, 11}, Case{10.5, 10.5}, Case{-0.5, 0}, Case{DBL_MAX, 0},
                          Case{-DBL_MAX, 0}, Case{NAN, 0}})
        EXPECT_DOUBLE_EQ(r->GetLineA()->GetValueAt(c.x), c.value) << c.x;
    EXPECT_DOUBLE_EQ(r->GetLineB()->GetValueAt(10.5), 21);

    // Samples 2 and 3 of A from 1.97 to 3.03 ms; past the last sample the band is cut.
    double rms = 0;
    ASSERT_TRUE(r->GetLineA()->GetRangeRms(1.97, 3.03, rms));
    EXPECT_NEAR(rms, std::sqrt((4.0 + 9.0) / 2), 1e-5);
    // The band starts after sample 18 and ends at the last sample, 19, so the RMS is that single
    // value.
    ASSERT_TRUE(r->GetLineA()->GetRangeRms(18.5, 1000, rms));
    EXPECT_NEAR(rms, 19, 1e-5);

    // A mode-9 cursor at 2 ms with 3 ms spacing takes samples 2 to 5 (B = 2 i).
    CCursorDynamic cursor;
    cursor.SetMode(9);
    cursor.SetPosition(2.0, false);
    cursor.SetSidebandSpacing(3.0, false);
    std::vector<float> list;
    // Samples 2 to 5 of B are 4, 6, 8 and 10, and the list receives the smallest and the largest
    // of them.
    ASSERT_TRUE(r->GetLineB()->GetRangeMinMax(&cursor, list));
    EXPECT_EQ(list, (std::vector<float>{4, 10}));
    EXPECT_DOUBLE_EQ(r->GetLineB()->GetMarkerValue(&cursor), 6); // 10 - 4
    // The cursor keeps its place and spacing while the mode changes: 9 reads the difference of the
    // extremes, 8 the largest value and 4 the RMS over the same four samples.
    cursor.SetMode(8);
    EXPECT_DOUBLE_EQ(r->GetLineB()->GetMarkerValue(&cursor), 10);
    cursor.SetMode(4);
    EXPECT_NEAR(r->GetLineB()->GetMarkerValue(&cursor), std::sqrt((16.0 + 36 + 64 + 100) / 4), 1e-5);
    // Mode 4 has no pair of extremes. The list still held two values from before, so finding it
    // empty shows that the call clears it.
    EXPECT_FALSE(r->GetLineB()->GetRangeMinMax(&cursor, list));
    EXPECT_TRUE(list.empty());
    cursor.SetMode(1);
    cursor.SetPosition(10.5, false);
    EXPECT_DOUBLE_EQ(r->GetLineB()->GetMarkerValue(&cursor), 21);
    // In mode 3 the line gives no marker value and answers 0.
    cursor.SetMode(3);
    EXPECT_EQ(r->GetLineB()->GetMarkerValue(&cursor), 0);

    struct Name {
        COrbitTimeLine* line;
        const char* text;
    };
    for (const Name& n : {Name{r->GetLineA(), "Time A"}, Name{r->GetLineB(), "Time B"},
                          Name{r->GetLineX(), "Time X"}, Name{r->GetLineY(), "Time Y"}})
        EXPECT_EQ(n.line->GetTimeText(), QString::fromLatin1(n.text));
}

// Counts the points that fall in a time range. Both ends belong to the range: 5 to 9 ms takes
// samples 5, 6, 7, 8 and 9, and the first has z = -2 * 5 = -10.
TEST_F(OrbitProviders, PointsAndMarksOfTimeRanges) {
    CRecOrbit* r = Record(100, [](int i) -> uint8_t { return i == 3 || i == 30 || i == 60 ? 1 : 0; });
    ASSERT_NE(r, nullptr);
    CProviderCellOrbit* orbit = r->GetOrbitProvider();
    struct Case {
        double from, to;
        size_t count;
        double firstZ; // X = -B = -2 i of the first point
    };
    const Case cases[] = {
        {5, 9, 5, -10},  {0, 1000, 100, 0}, {-DBL_MAX, DBL_MAX, 100, 0}, // unbounded: clamped, not undefined
        {NAN, 9, 10, 0}, {50, 20, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<NTrendPoint> points;
        const CScale range{c.from, c.to};
        ASSERT_TRUE(orbit->GetPolarPoints(points, &range)) << c.from;
        ASSERT_EQ(points.size(), c.count) << c.from;
        // The reversed range leaves the vector empty, so there is no first point to look at.
        if (c.count) {
            EXPECT_EQ(points[0].z, c.firstZ) << c.from;
        }
    }
    std::vector<int32_t> marks;
    const CScale from20{20, 99};
    ASSERT_TRUE(orbit->GetMarkIndexes(marks, &from20));
    // Indexes count from the first sample of the range: 3 - 20 = -17, 30 - 20 = 10 and 60 - 20 =
    // 40. Marks before the range are kept as negative numbers, so callers must expect them.
    EXPECT_EQ(marks, (std::vector<int32_t>{-17, 10, 40}));
    // Without a range the indexes count from the start of the record.
    ASSERT_TRUE(orbit->GetMarkIndexes(marks, nullptr));
    EXPECT_EQ(marks, (std::vector<int32_t>{3, 30, 60}));
}

TEST_F(OrbitProviders, NearestPointByValue) {
    // Samples 2 and 4 lie at the same place: the earlier wins.
    CDataCellOrbit* cell = AddOrbit();
    const int32_t id = cell->GetId();
    // At 2 ms a sample the five points lie at 0, 2, 4, 6 and 8 ms, and the place (5, 5) occurs at
    // 4 and again at 8.
    StoreOrbit(cell, At(0), {{0, 0, 0}, {1, 1, 0}, {5, 5, 0}, {2, 2, 0}, {5, 5, 0}}, OrbitShape{2.0});
    Reopen();
    m_Params.ViewParams->ViewOffset = 1;
    auto buffer = MakeOrbitBuffer({id});
    CProviderCellOrbit* orbit = buffer->GetActiveRecord()->GetOrbitProvider();
    // With the default angles the point of (a, b) is (-b, -a).
    struct Case {
        double from, to, x, y;
        bool found;
        double t;
    };
    // Searching 0 to 8 ms for (-5, -5) gives 4, the earlier of the two; the range 8 to 8 leaves
    // only the later one. The point nearest to (-1.9, -1.9) is (-2, -2) at 6 ms. A range behind
    // the record finds nothing.
    const Case cases[] = {
        {0, 8, -5, -5, true, 4},    {0, 8, -1.9, -1.9, true, 6},
        {8, 8, -5, -5, true, 8},    {-DBL_MAX, DBL_MAX, -1, -1, true, 2},
        {100, 200, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that a failed search sets the time to 0 rather than leaving it
        // alone.
        double t = -1;
        const CScale range{c.from, c.to};
        EXPECT_EQ(orbit->FindNearestByValue(&range, c.x, c.y, t), c.found) << c.x << " " << c.from;
        EXPECT_EQ(t, c.t) << c.x << " " << c.from;
    }
    // On a screen that doubles x and y: (-10, -10) is the point (-5, -5), again the earlier one.
    CLinearTransform twice(0, 1, 0, 2);
    double t = -1;
    const CScale range{0, 8};
    ASSERT_TRUE(orbit->FindNearestOnScreen(&range, &twice, &twice, -10, -10, t));
    EXPECT_EQ(t, 4);
    // Halved, (-4, -4) is the point (-2, -2), which is sample 3 at 6 ms.
    ASSERT_TRUE(orbit->FindNearestOnScreen(&range, &twice, &twice, -4, -4, t));
    EXPECT_EQ(t, 6);
    // A missing transform or a missing range is refused with false.
    EXPECT_FALSE(orbit->FindNearestOnScreen(&range, nullptr, &twice, 0, 0, t));
    EXPECT_FALSE(orbit->FindNearestByValue(nullptr, 0, 0, t));
    // Through the interface's own names.
    IProviderPolar* polar = orbit;
    ASSERT_TRUE(polar->FindNearestKeyByValue(&range, -5, -5, t));
    EXPECT_EQ(t, 4);
    std::pair<double, double> zy;
    // 4.9 ms is nearer to the sample at 4 than to the one at 6, so the point is (-5, -5) and not
    // (-2, -2).
    ASSERT_TRUE(polar->GetPointNearTime(4.9, zy));
    EXPECT_EQ(zy, (std::pair<double, double>{-5, -5}));
}

// Follows the bearing rectangle from the point's settings, given in millimetres, to the
// micrometres of the orbit. While it is drawn the axis ranges must hold it whole, otherwise they
// fit the points alone.
TEST_F(OrbitProviders, BearingRectangleByViewSettingWidensTheRanges) {
    // In mm on the point: centre (1, 2) µm, 30 by 40 µm.
    ASSERT_TRUE(m_Point->SetBrgRect(1, k220::UnitMillimetre, 0.001, 0.002, 0.03, 0.04));
    // The branch is stored before Record reopens the file, so the rectangle reaches the provider
    // by way of the database.
    ASSERT_TRUE(m_Db->StoreBranch(m_Point));
    CRecOrbit* r = Record(4); // X = -2 i in [-6, 0], Y = -i in [-3, 0]
    ASSERT_NE(r, nullptr);
    std::vector<CProviderCellOrbit*> shown;
    ASSERT_TRUE(m_Buffer->GetShownOrbitProviders(shown));
    IProviderPolar* orbit = shown[0];
    EXPECT_TRUE(orbit->HasBearingRect());
    const struct {
        int viewBS;
        bool drawn;
        double xFrom, xTo, yFrom, yTo;
    } cases[] = {
        {2, true, -14, 16, -18, 22},
        {1, false, -6, 0, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewBS);
        m_Params.ViewParams->ViewBS = c.viewBS;
        double x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(orbit->GetBearingRect(x, y, w, h), c.drawn);
        // The coordinates are compared only if the rectangle is drawn; with the setting at 1 the
        // call returns false.
        if (c.drawn) {
            EXPECT_NEAR(x, 1, 1e-9);
            EXPECT_NEAR(y, 2, 1e-9);
            EXPECT_NEAR(w, 30, 1e-9);
            EXPECT_NEAR(h, 40, 1e-9);
        }
        double left = 0, top = 0, right = 0, bottom = 0;
        EXPECT_EQ(shown[0]->GetBearingBounds(left, top, right, bottom), c.drawn);
        CScale xs, ys;
        ASSERT_TRUE(orbit->GetXRange(xs));
        ASSERT_TRUE(orbit->GetYRange(ys));
        EXPECT_NEAR(xs.from, c.xFrom, 1e-6);
        EXPECT_NEAR(xs.to, c.xTo, 1e-6);
        EXPECT_NEAR(ys.from, c.yFrom, 1e-6);
        EXPECT_NEAR(ys.to, c.yTo, 1e-6);
    }
    // A point that does not enable it shows none, whatever the view says.
    ASSERT_TRUE(m_Point->SetBrgRect(0, k220::UnitMillimetre, 0.001, 0.002, 0.03, 0.04));
    // Loads the point's changed settings into the provider. It succeeds even though the rectangle
    // is now disabled.
    ASSERT_TRUE(shown[0]->LoadBearingRect());
    m_Params.ViewParams->ViewBS = 2;
    EXPECT_FALSE(orbit->HasBearingRect());
    EXPECT_FALSE(orbit->ShowBearingShape());
    CScale xs;
    ASSERT_TRUE(orbit->GetXRange(xs));
    // Without the rectangle the range begins at the leftmost point again, -2 * 3 = -6.
    EXPECT_NEAR(xs.from, -6, 1e-6);
}

// Asks the record's providers through their interfaces, the way code that doesn't know the
// concrete classes sees them.
TEST_F(OrbitProviders, InterfacesAnswerForTheRecord) {
    CRecOrbit* r = Record(10);
    ASSERT_NE(r, nullptr);
    IProviderOrbit* orbit = r->GetOrbitProvider();
    EXPECT_EQ(orbit->GetKind(), 5);
    double step = 0;
    ASSERT_TRUE(orbit->GetSampleInterval(step));
    EXPECT_EQ(step, 1.0);
    EXPECT_EQ(orbit->GetTimeUnitText(), QStringLiteral("ms"));
    EXPECT_TRUE(orbit->IsActiveRecord());
    EXPECT_EQ(orbit->GetUnitText(), UnitToText(k220::UnitMicrometre));
    double a = -1, b = -1;
    orbit->GetSensorAngles(a, b);
    // No sensor angles were set, so the default pair of 0 and 90 comes back.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 90);
    EXPECT_EQ(orbit->GetRotationDirection(), 1);
    CScale time;
    ASSERT_TRUE(orbit->GetTimeRange(time));
    // Ten samples at 1 ms end at 9 ms.
    EXPECT_EQ(time.to, 9);

    IProviderTimeLine* y = r->GetLineY();
    EXPECT_EQ(y->GetKind(), 1);
    EXPECT_EQ(y->GetValueKind(), 3);
    EXPECT_EQ(y->GetTimeText(), QStringLiteral("Time Y"));
    EXPECT_EQ(y->GetXUnitText(), QStringLiteral("ms"));
    EXPECT_EQ(y->GetSampleCount(), 10);
    EXPECT_TRUE(y->IsActiveRecord());
    // Making the record active also moves the active cell of the shared parameters to the record's
    // cell.
    EXPECT_TRUE(y->MakeActiveRecord());
    EXPECT_EQ(m_Params.ActiveCell, r->GetDataCell()->GetId());
    std::vector<float> samples;
    double spacing = 0;
    ASSERT_TRUE(y->GetAnalysisSamples(samples, spacing));
    EXPECT_EQ(samples.size(), 10u);
    EXPECT_EQ(spacing, 1.0);
    double x = 2.4;
    CScale full;
    ASSERT_TRUE(y->GetXRange(full));
    // The position 2.4 moves to the nearest sample time, 2.0.
    ASSERT_TRUE(y->SnapX(full, x));
    EXPECT_EQ(x, 2.0);
    IProviderSpecLine* spectrum = nullptr;
    // An orbit time line has no spectrum to offer and says so with false.
    EXPECT_FALSE(y->GetSpectrumProvider(spectrum));
}

// Rebuilds the expected texts from the same unit and label tables the program uses, so the test
// doesn't depend on the language of the texts.
TEST_F(OrbitProviders, InfoTexts) {
    // Both settings are global and are put back at the end.
    const k220::PhysicalUnit keptSpeed = g_UserGlobalSettings.Speed;
    const int32_t keptPrecision = g_UserGlobalSettings.ValPrec;
    g_UserGlobalSettings.Speed = k220::UnitHz;
    g_UserGlobalSettings.ValPrec = 3;
    // Line A holds 0 .. 9 at 1 ms; the record turns at 25 Hz.
    CRecOrbit* r = Record(10);
    ASSERT_NE(r, nullptr);
    const QString um = UnitToText(k220::UnitMicrometre);
    const QString speed = g_strUnits.SpeedShort + QStringLiteral(" ") + FormatValueText(25.0, 3) +
                          QStringLiteral(" ") + UnitToText(k220::UnitHz);
    // The totals are written with a precision of 4, the speed above with 3.
    auto item = [&](const QString& label, double v) {
        return label + QStringLiteral(" ") + FormatValueText(v, 4) + QStringLiteral(" ") + um;
    };
    // The squares of 0 to 9 add up to 285, so the RMS over all ten samples is about 5.34.
    const double all = std::sqrt(285.0 / 10); // the squares of 0 .. 9
    const CScale full{0, 9}, zoom{0, 1};
    const struct {
        const CScale* shown;
        QString text;
    } cases[] = {
        {nullptr, speed},
        {&full, item(g_strCommon.TOT, all) + QStringLiteral("; ") + speed},
        {&zoom, item(g_strCommon.ZOOMTOT, std::sqrt(0.5)) + QStringLiteral("; ") +
                    item(g_strCommon.TOT, all) + QStringLiteral("; ") + speed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r->GetLineA()->GetInfoText(c.shown), c.text);
    EXPECT_EQ(r->GetOrbitProvider()->GetInfoText(), speed);

    // Without a speed both are empty.
    ASSERT_TRUE(r->UpdateSpeed(DBL_MAX));
    EXPECT_EQ(r->GetOrbitProvider()->GetInfoText(), QString());
    EXPECT_EQ(r->GetLineA()->GetInfoText(nullptr), QString());
    g_UserGlobalSettings.Speed = keptSpeed;
    g_UserGlobalSettings.ValPrec = keptPrecision;
}

// Labels of the orbit and of its time lines are stored with the same record and told apart by
// graph type. The test follows them through adding, reopening, deleting and hiding, comparing the
// stored types after each change.
TEST_F(OrbitProviders, UserLabelsAreStoredWithTheRecordByGraphType) {
    m_Params.ViewParams->DisplayUserLabel = 1;
    CRecOrbit* r = Record(10);
    ASSERT_NE(r, nullptr);
    const int32_t cellId = r->GetDataCell()->GetId();
    const int32_t recordId = r->GetId();
    CProviderCellOrbit* orbit = r->GetOrbitProvider();
    ASSERT_TRUE(orbit->RebuildLabels());
    ASSERT_TRUE(r->GetLineA()->RebuildLabels());
    ASSERT_TRUE(r->GetLineX()->RebuildLabels());
    ASSERT_TRUE(r->GetLineA()->AddLabel(QStringLiteral("A peak"), 1, 2, 1, 3.0, 4.0));
    ASSERT_TRUE(r->GetLineX()->AddLabel(QStringLiteral("X dip"), 1, 2, 0, 5.0, -6.0));
    // The last two numbers are the anchor, given in the plane; the checks after the reopening
    // expect the same pair.
    ASSERT_TRUE(orbit->AddLabel(QStringLiteral("rub"), -1, -2, 1, -3.0, -4.0));
    EXPECT_TRUE(orbit->HasUserLabels());
    // The identity is kept as text, because the label object goes away with the buffer.
    const QString orbitLabel = orbit->GetLabelList()->front()->m_Identity;

    // Read back from the record's row after reopening: one label a graph type.
    auto storedTypes = [&]() {
        ::Labels stored;
        // A multiset keeps duplicates, so two labels of one type are seen as two.
        std::multiset<int32_t> types;
        // The cell is looked up by id on each call, so the lambda still works after Reopen has
        // replaced the database.
        EXPECT_TRUE(m_Db->ReadLabels(m_Db->FindCell(cellId), recordId, &stored));
        for (int i = 0; i < stored.vLabels.GetCount(); ++i)
            types.insert(stored.vLabels[i]->graphType);
        return types;
    };
    // The buffer was built on the database that Reopen replaces, so it is released first.
    m_Buffer.reset();
    Reopen();
    // The later steps show which is which: 1 goes with the orbit's label and 2 with line X, which
    // leaves 4 for line A.
    EXPECT_EQ(storedTypes(), (std::multiset<int32_t>{1, 2, 4}));
    m_Buffer = MakeOrbitBuffer({cellId});
    r = m_Buffer->GetActiveRecord();
    ASSERT_NE(r, nullptr);
    orbit = r->GetOrbitProvider();
    // Each provider rebuilds only its own; the orbit's anchor comes back through the probe axes.
    ASSERT_TRUE(orbit->RebuildLabels());
    ASSERT_EQ(orbit->GetLabelList()->size(), 1u);
    CMovableLabel* label = orbit->GetLabelList()->front();
    EXPECT_EQ(label->m_Identity, orbitLabel);
    EXPECT_NEAR(label->m_LinkX, -3.0, 1e-6);
    EXPECT_NEAR(label->m_LinkY, -4.0, 1e-6);
    ASSERT_TRUE(r->GetLineB()->RebuildLabels());
    // Line B got no label, and those of A and X in the same record must not turn up here.
    EXPECT_TRUE(r->GetLineB()->GetLabelList()->empty());
    ASSERT_TRUE(r->GetLineX()->RebuildLabels());
    ASSERT_EQ(r->GetLineX()->GetLabelList()->size(), 1u);
    EXPECT_NEAR(r->GetLineX()->GetLabelList()->front()->m_LinkX, 5.0, 1e-6);

    // Deleting the orbit's label removes its stored copy; the time lines' stay.
    EXPECT_TRUE(orbit->DeleteLabel(static_cast<IMovable*>(label)));
    EXPECT_FALSE(orbit->HasUserLabels());
    EXPECT_EQ(storedTypes(), (std::multiset<int32_t>{2, 4}));
    // A null label is refused with false.
    EXPECT_FALSE(orbit->DeleteLabel(static_cast<IMovable*>(nullptr)));

    // Hidden: nothing is shown, a new label is added beside the hidden ones, and deleting
    // the user labels removes only what the provider held.
    m_Params.ViewParams->DisplayUserLabel = 0;
    ASSERT_TRUE(r->GetLineX()->RebuildLabels());
    EXPECT_TRUE(r->GetLineX()->GetLabelList()->empty());
    ASSERT_TRUE(r->GetLineX()->AddLabel(QStringLiteral("later"), 0, 0, 1, 7.0, 1.0));
    // The second 2 is the new label of line X; the hidden one is still stored.
    EXPECT_EQ(storedTypes(), (std::multiset<int32_t>{2, 2, 4}));
    // The provider holds only the label added while the others were hidden, so the older one of
    // the same type survives.
    EXPECT_TRUE(r->GetLineX()->DeleteUserLabels());
    EXPECT_EQ(storedTypes(), (std::multiset<int32_t>{2, 4}));
}

// Stores five records, keeps three of them through the real selection dialog and checks that the
// vector then works on the selection alone.
TEST_F(OrbitProviders, ThreeOfFiveSelectedThroughTheDialog) {
    CDataCellOrbit* cell = AddOrbit();
    const int32_t id = cell->GetId();
    for (int i = 0; i < 5; ++i)
        StoreOrbit(cell, At(i), Ramp(4));
    Reopen();
    auto buffer = MakeOrbitBuffer({id});
    CRecOrbitVector& v = *buffer->GetActiveVector();
    int64_t count = 0;
    ASSERT_TRUE(v.GetEntryCount(count));
    ASSERT_EQ(count, 5);
    // The callback has to be set up before the dialog opens, because SelectRecordsByDialog doesn't
    // return until the dialog is closed. It picks the rows and accepts in the user's place.
    QPointer<QTimer> poll = modaltest::WhenModal([](QWidget* w) {
        auto* list = w->findChild<CRecordList*>(QStringLiteral("1037"));
        ASSERT_NE(list, nullptr);
        // Every row comes preselected.
        list->DeselectAll();
        list->SelectItems({0, 2, 4});
        qobject_cast<QDialog*>(w)->accept();
    });
    ASSERT_TRUE(v.SelectRecordsByDialog());
    // The QPointer is null if the timer is already gone, and deleting null does nothing.
    delete poll.data();
    std::set<int64_t> positions;
    for (const RecordIndexEntry& e : v.CopyEntries())
        positions.insert(e.Position);
    // The positions are numbered anew within the selection: rows 0, 2 and 4 become 0, 1 and 2.
    EXPECT_EQ(positions, (std::set<int64_t>{0, 1, 2}));
    // The current record is the last of the three selected.
    EXPECT_EQ(v.GetCurrentIndex(), 2);
    EXPECT_EQ(OrbitIds(v).size(), 3u);
    // The providers of the shown record answer from the selection.
    std::vector<CProviderCellOrbit*> shown;
    ASSERT_TRUE(buffer->GetShownOrbitProviders(shown));
    EXPECT_TRUE(shown[0]->IsActiveRecord());
}
