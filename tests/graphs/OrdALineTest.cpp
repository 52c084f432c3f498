// The order lines of order-analysis records on a real SQLite file: searches, ranges, reloads
// when the display settings change, texts, legends and the labels stored with the record.
#include "tests/graphs/CursorbarTestSupport.h"
#include "tests/graphs/OrdAProviderSupport.h"

#include "core/DateTimeText.h"
#include "database/DbRecords.h"

#include <cfloat>

namespace ordatest {
namespace {

using OrdALineTest = OrdAProviderTest;

// Each entry is order, amplitude, phase. The amplitude equals the order number, so a test can
// expect the order back as the amplitude, while the phase is ten times that and shows which of the
// two lines answered.
const std::vector<OrderPoint> kThree = {{1.f, 1.f, 10.f}, {2.f, 2.f, 20.f}, {3.f, 3.f, 30.f}};

// Runs the point searches on three bare orders without limits. The amplitude and phase lines come
// from the same record, which lets the end of the test check that they share a load.
TEST_F(OrdALineTest, SearchesOverTheOrders) {
    CRecOrdA* r = OneRecord(kThree);
    ASSERT_NE(r, nullptr);
    CountingAmplitude* amp = Amp(r);
    CountingPhase* phase = Ph(r);
    CScale x;
    ASSERT_TRUE(amp->GetXRange(x));
    EXPECT_DOUBLE_EQ(x.GetFrom(), 0);
    // The orders run from 1 to 3, yet the expected axis runs from 0 to 4, so the range is wider
    // than the data at both ends.
    EXPECT_DOUBLE_EQ(x.GetMax(), 4);
    // The searches are called through member pointers of the interface, so virtual dispatch picks
    // the amplitude line's own version. From 2.1 the previous order is 1 and not 2: the step is
    // counted from the nearest point, which is order 2. At the first and the last order the search
    // stays where it is and does not leave the data.
    const struct {
        double (IProviderOrdALine::*op)(double);
        double x, expected;
    } moves[] = {{&IProviderOrdALine::GetNextX, 2.1, 3},
                 {&IProviderOrdALine::GetPrevX, 2.1, 1},
                 {&IProviderOrdALine::GetNextX, 3, 3},
                 {&IProviderOrdALine::GetPrevX, 1, 1}};
    for (const auto& m : moves)
        EXPECT_DOUBLE_EQ((amp->*m.op)(m.x), m.expected) << m.x;
    // 1.5 lies between orders 1 and 2: the earlier point is the nearest.
    EXPECT_DOUBLE_EQ(amp->GetValueAt(1.5), 0);
    // Exactly on an order the stored amplitude comes back, in contrast to the 0 expected between
    // two orders.
    EXPECT_DOUBLE_EQ(amp->GetValueAt(2), 2);
    // The phase line answers between orders too: 1.5 is equally far from 1 and 2, and the expected
    // 10 is the phase of order 1.
    EXPECT_DOUBLE_EQ(phase->GetValueAt(1.5), 10);
    int index = -1;
    double nx = 0, v = 0;
    // The last argument selects which value of the point is wanted: 0 is the amplitude itself, 2
    // the upper limit. The index counts from zero, so order 2 is index 1.
    EXPECT_TRUE(amp->FindNearestPoint(2, &index, &nx, &v, 0));
    EXPECT_EQ(index, 1);
    // No point carries limits: the upper amplitude is not there.
    EXPECT_FALSE(amp->FindNearestPoint(2, &index, &nx, &v, 2));
    EXPECT_FALSE(amp->FindNearestValue(2, &nx, nullptr, &index));
    // Snapping writes the result into its argument: 2.4 is nearer to 2 than to 3 and becomes 2.
    double snapped = 2.4;
    EXPECT_TRUE(amp->SnapX(CScale(), snapped));
    EXPECT_DOUBLE_EQ(snapped, 2);
    std::vector<float> data;
    size_t count = 0;
    ASSERT_TRUE(amp->GetData(data, count));
    EXPECT_EQ(count, 3u);
    // The data is a flat array with four floats for each point: order, value, lower, upper. Index
    // 4 * 2 + 1 = 9 is therefore the third point's amplitude, and index 10 its lower limit, where
    // -1 stands for a limit that is absent.
    EXPECT_FLOAT_EQ(data[4 * 2 + 1], 3.f);
    EXPECT_FLOAT_EQ(data[4 * 2 + 2], -1.f);
    // One load filled both lines.
    EXPECT_EQ(amp->m_Loads + phase->m_Loads, 1);
}

TEST_F(OrdALineTest, LimitsOfAMinMaxPointAtTheMarker) {
    CDataCellOrderType* cell = AddOrderCell(QStringLiteral("MinMax"), CDataCellMinMax_Order::kDataType);
    // The first point has amplitude 2 with limits 1.5 and 2.5. The second leaves the trailing
    // fields out, so one record holds a point with limits and a point without.
    StoreOrder(cell, At(0), {{1.f, 2.f, 0.f, 1.5f, 2.5f, 2}, {2.f, 1.f, 0.f}});
    // The id is copied before the reopen and the buffer is built from it alone; the cell pointer
    // is not used again after that.
    const int32_t id = cell->GetId();
    ReopenWithLabels();
    CBuffer_OrdA& b = MakeRealBuffer({id});
    CRecOrdA* r = nullptr;
    ASSERT_TRUE(b.GetActiveVector()->GetRecord(0, r));
    auto* amp = Amp(r);
    // Three markers cover the three situations: on the point with limits, on the point without,
    // and 0.1 beside the first one. Limits are matched by exact position and not by nearest point.
    CCursorStatic at1, at2, near1;
    at1.SetPosition(1.0, false);
    at2.SetPosition(2.0, false);
    near1.SetPosition(1.1, false);
    double v = 0;
    EXPECT_TRUE(amp->GetLowerAt(&at1, v));
    EXPECT_FLOAT_EQ(float(v), 1.5f);
    EXPECT_TRUE(amp->GetUpperAt(&at1, v));
    EXPECT_FLOAT_EQ(float(v), 2.5f);
    EXPECT_FALSE(amp->GetUpperAt(&at2, v));   // no limits there
    EXPECT_FALSE(amp->GetUpperAt(&near1, v)); // not exactly at the point
    // The marker value is the point's amplitude, 2 at order 1. Without a marker the answer is 0,
    // so a caller can't tell that case from a real zero.
    EXPECT_DOUBLE_EQ(amp->GetMarkerValue(&at1), 2);
    EXPECT_DOUBLE_EQ(amp->GetMarkerValue(nullptr), 0);
}

// The cursor bar's order extremes are the lower and upper amplitudes of the point at the cursor.
TEST_F(OrdALineTest, TheCursorBarShowsTheLimitsOfTheOrderPointAtTheCursor) {
    CDataCellOrderType* cell = AddOrderCell(QStringLiteral("MinMax"), CDataCellMinMax_Order::kDataType);
    StoreOrder(cell, At(0), {{1.f, 2.f, 0.f, 1.5f, 2.5f, 2}, {2.f, 1.f, 0.f}});
    const int32_t id = cell->GetId();
    ReopenWithLabels();
    CBuffer_OrdA& b = MakeRealBuffer({id});
    CRecOrdA* r = nullptr;
    ASSERT_TRUE(b.GetActiveVector()->GetRecord(0, r));
    cursorbar_test::BarOnWindow onWindow;
    CCursorStatic cursor;
    const QString start = QStringLiteral("start");
    // The minimum item is added before the maximum item, and the expected text lists below rely on
    // that order.
    ASSERT_EQ(onWindow.bar->AddOrdAMinItem(&cursor, Amp(r), 6, &start, nullptr, nullptr, 0, 0, nullptr), 1);
    ASSERT_EQ(onWindow.bar->AddOrdAMaxItem(&cursor, Amp(r), 6, &start, nullptr, nullptr, 0, 0, nullptr), 1);
    // Refreshes each item and collects its text. UpdateValue has to run first because the text is
    // derived from the cursor's present position; it is expected to return 1 even where the point
    // has no limits and the text becomes "--".
    auto texts = [&] {
        QStringList out;
        for (ICurbarItem* item : onWindow.bar->items) {
            auto* od = dynamic_cast<CCurbarEditItemOD*>(item);
            EXPECT_EQ(od->UpdateValue(), 1);
            out << od->valueText;
        }
        return out;
    };
    cursor.SetPosition(1.0, false);
    EXPECT_EQ(texts(), QStringList({"1.5", "2.5"}));
    cursor.SetPosition(2.0, false); // a point without limits
    EXPECT_EQ(texts(), QStringList({"--", "--"}));
}

// Counts the loads of each line after one display setting changes. A line may reload only for
// settings its own values depend on: unit and detection for the amplitude, phase type for the
// phase.
TEST_F(OrdALineTest, SettingChangesReloadTheLinesThatDependOnThem) {
    CRecOrdA* r = OneRecord(kThree);
    ASSERT_NE(r, nullptr);
    GraphView* view = m_Params.ViewParams;
    // The changes add up, since the view is not reset between rows. A new row therefore has to set
    // a value that differs from what earlier rows left behind, and the checks after the loop
    // depend on the final combination.
    const struct {
        const char* name;
        void (*change)(GraphView*);
        int ampLoads, phaseLoads;
    } cases[] = {
        {"nothing", [](GraphView*) {}, 0, 0},
        {"display unit", [](GraphView* v) { v->ViewUnit = k220::UnitMPerS; }, 1, 0},
        {"detection", [](GraphView* v) { v->ViewDetectTp = 2; }, 1, 0},
        {"phase type", [](GraphView* v) { v->PhaseType = 2; }, 0, 1},
    };
    std::vector<float> data;
    size_t count = 0;
    // This first read does the initial load, so the "nothing" row can expect zero loads from both
    // lines.
    Amp(r)->GetData(data, count);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counters start again at zero for each row, so a reload is charged to the change of
        // that row alone.
        Amp(r)->m_Loads = Ph(r)->m_Loads = 0;
        c.change(view);
        ASSERT_TRUE(Amp(r)->GetData(data, count));
        ASSERT_TRUE(Ph(r)->GetData(data, count));
        EXPECT_EQ(Amp(r)->m_Loads, c.ampLoads);
        EXPECT_EQ(Ph(r)->m_Loads, c.phaseLoads);
    }
    // Both lines hold the last settings: m/s, peak, folded to -180..180.
    ASSERT_TRUE(Amp(r)->GetData(data, count));
    // The third amplitude is 3 mm/s: times 0.001 gives 0.003 m/s, times the square root of 2 for
    // peak gives about 0.00424.
    EXPECT_FLOAT_EQ(data[4 * 2 + 1], float(3 * 0.001 * 1.4142135623730951));
    CScale y;
    EXPECT_TRUE(Ph(r)->GetYRange(y));
    EXPECT_DOUBLE_EQ(y.GetFrom(), -180);
}

// The amplitude range can be answered from the maximum kept in the record's header. Only a header
// maximum of 0 forces the points to be read, because 0 doesn't tell whether a maximum was ever
// found.
TEST_F(OrdALineTest, AmplitudeRangeFromTheHeaderWithoutLoading) {
    // The loads column is used as a flag, 0 or 1. In the peak row the header's 3 is scaled by the
    // square root of 2 to about 4.243, still without loading a point.
    const struct {
        const char* name;
        std::vector<OrderPoint> points;
        int detection;
        double top;
        int loads;
    } cases[] = {
        {"max1 rms", kThree, 1, 3, 0},
        {"max1 peak", kThree, 2, 3 * 1.4142135623730951, 0},
        {"max1 zero loads", {{1.f, 0.f, 0.f}}, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Params.ViewParams->ViewDetectTp = c.detection;
        CRecOrdA* r = OneRecord(c.points);
        ASSERT_NE(r, nullptr);
        CScale y;
        ASSERT_TRUE(Amp(r)->GetYRange(y));
        EXPECT_NEAR(y.GetMax(), c.top, 1e-6);
        // The loaded maximum stays at -FLT_MAX until points have been read, so a larger value
        // proves that a load took place.
        EXPECT_EQ(r->GetLoadedMax() > -FLT_MAX, c.loads == 1);
    }
}

// The detection setting decides the suffix of the amplitude unit, and the record's reversed flag
// decides the phase unit. Each row changes both, so the two texts are checked independently.
TEST_F(OrdALineTest, AxisTexts) {
    const struct {
        uint8_t reversed;
        int detection;
        const char* amplitude;
        QString phase;
    } cases[] = {{0, 1, "mm/s (RMS)", QString::fromUtf8("\u00B0")},
                 {1, 3, "mm/s (P-P)", QString::fromUtf8("\u00B0\u1D2C\u1D3F")}};
    for (const auto& c : cases) {
        m_Params.ViewParams->ViewDetectTp = c.detection;
        CRecOrdA* r = OneRecord(kThree, 25.0, c.reversed);
        ASSERT_NE(r, nullptr);
        std::vector<float> d;
        size_t n = 0;
        // The points are loaded before the texts are asked for, so the texts are checked on lines
        // that already hold data.
        Amp(r)->GetData(d, n);
        EXPECT_EQ(Amp(r)->GetYAxisText(), QString::fromUtf8(c.amplitude));
        EXPECT_EQ(Ph(r)->GetYAxisText(), c.phase);
        EXPECT_EQ(Amp(r)->GetXUnitText(), QStringLiteral("x Speed"));
    }
}

// Walks through the texts that depend on how many cells the buffer shows: with two cells the
// legend has to name the cell, with one cell it follows the quantity chosen for the waterfall's
// third axis.
TEST_F(OrdALineTest, LegendsAndRecordAxisOfOneAndTwoCells) {
    CDataCellOrderType* a = AddOrderCell(QStringLiteral("OrdA"));
    CDataCellOrderType* b = AddOrderCell(QStringLiteral("OrdB"));
    a->SetOrderSet(2);
    StoreOrder(a, At(0), kThree);
    StoreOrder(b, At(1), kThree);
    const int32_t ia = a->GetId(), ib = b->GetId();
    ReopenWithLabels();
    CBuffer_OrdA& two = MakeRealBuffer({ia, ib});
    ASSERT_EQ(two.GetVectorCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        CRecOrdA* r = nullptr;
        ASSERT_TRUE(two.GetVectors()[i]->GetRecord(0, r));
        double z = -1;
        EXPECT_TRUE(Amp(r)->GetZValue(z));
        // With two cells the depth is the index of the cell's vector, 0 for the first and 1 for
        // the second.
        EXPECT_DOUBLE_EQ(z, double(i));
        EXPECT_TRUE(Amp(r)->IsMultiCell());
        // The legend of a multi-cell view starts with the path of point and cell and ends with the
        // record's time, so only the parts in front and behind are compared.
        const QString legend = Amp(r)->GetLegendText(false);
        EXPECT_TRUE(
            legend.startsWith(QStringLiteral("P1\\Ord") + QChar(i ? 'B' : 'A') + QStringLiteral(";   ")))
            << legend.toStdString();
        EXPECT_TRUE(legend.endsWith(FormatFileTimeMs(r->GetHeader().Header.Time)));
        // Making it active moves the active cell.
        EXPECT_TRUE(Amp(r)->MakeActiveRecord());
        // The active cell lives in the shared parameters, so activating a line in the second
        // vector is visible outside that line.
        EXPECT_EQ(m_Params.ActiveCell, i ? ib : ia);
        EXPECT_TRUE(Amp(r)->IsActiveRecord());
    }
    // A buffer of a single cell, with the view parameters changed between calls. The legend has to
    // follow WaterfallAxeZ at once: 2 gives the record's number, 3 its speed.
    CBuffer_OrdA& one = MakeRealBuffer({ib});
    m_Params.ViewParams->WaterfallAxeZ = 2;
    CRecOrdA* r = nullptr;
    ASSERT_TRUE(one.GetActiveVector()->GetRecord(0, r));
    EXPECT_EQ(Amp(r)->GetLegendText(false), QStringLiteral("1"));
    m_Params.ViewParams->WaterfallAxeZ = 3;
    EXPECT_EQ(Amp(r)->GetLegendText(false), QStringLiteral("25 Hz"));
    EXPECT_EQ(Amp(r)->GetInfoText(), QStringLiteral("Speed 25 Hz"));
    // The time text also depends on the view type: type 6 returns the record's time, type 1 an
    // empty string.
    m_Params.ViewParams->ViewType = 6;
    EXPECT_EQ(Amp(r)->GetTimeText(), FormatFileTimeMs(r->GetHeader().Header.Time));
    m_Params.ViewParams->ViewType = 1;
    EXPECT_TRUE(Amp(r)->GetTimeText().isEmpty());
}

TEST_F(OrdALineTest, OrderSetCodeOfOrderCellsOnly) {
    CDataCellOrderType* a = AddOrderCell(QStringLiteral("Ord"));
    a->SetOrderSet(3);
    StoreOrder(a, At(0), kThree);
    const int32_t id = a->GetId();
    CBuffer_OrdA& b = MakeRealBuffer({id});
    CRecOrdA* r = nullptr;
    ASSERT_TRUE(b.GetActiveVector()->GetRecord(0, r));
    EXPECT_EQ(Amp(r)->GetOrderSetCode(), 3);
    // The interface can be instantiated by itself; its default answer is 0, so a line that doesn't
    // override the method reports no order set.
    EXPECT_EQ(IProviderOrdALine().GetOrderSetCode(), 0);
}

// Speed is held in hertz whatever unit the caller uses: 20 Hz reads as 20 * 60 = 1200 RPM, and
// 1500 RPM is stored as 1500 / 60 = 25 Hz.
TEST_F(OrdALineTest, SpeedSetInAnotherUnitIsStoredInHertz) {
    CRecOrdA* r = OneRecord(kThree, 20.0);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(Amp(r)->GetSpeedInUnit(k220::UnitRpm), 1200, 1e-9);
    ASSERT_TRUE(Amp(r)->SetSpeed(1500, k220::UnitRpm));
    const int32_t id = r->GetId();
    // Reading the record back after a reopen shows that the speed reached the database and not
    // only the object in memory.
    ReopenWithLabels();
    CBuffer_OrdA& b = MakeRealBuffer({m_CellId});
    CRecOrdA* again = nullptr;
    ASSERT_TRUE(b.GetActiveVector()->GetRecord(0, again));
    // The same id means the record was updated in place and not stored a second time.
    EXPECT_EQ(again->GetId(), id);
    EXPECT_NEAR(again->GetSpeed(), 25.0, 1e-9);
    EXPECT_EQ(Amp(again)->GetInfoText(), QStringLiteral("Speed 25 Hz"));
}

// Label codes 3, 4 and 5 select marks of kind 0, 1 and 2. The marks are saved with "c" at order 3
// before "a" at order 1, so the expected a, c proves sorting by order and not by insertion.
TEST_F(OrdALineTest, MarkLabelsOfTheRequestedKindSortedByOrder) {
    CRecOrdA* r = OneRecord(kThree);
    ASSERT_NE(r, nullptr);
    // Marks belong to the tree item above the data cell, so they are saved under the cell's
    // parent.
    auto* point = dynamic_cast<I_DB_TreeItem*>(r->GetDataCell()->GetParent());
    ASSERT_NE(point, nullptr);
    // Kind 7 matches none of the codes asked for below; its mark must not turn up in any list.
    const struct {
        const char* name;
        double value;
        int32_t kind;
    } marks[] = {{"c", 3, 1}, {"a", 1, 1}, {"z", 2, 0}, {"y", 2, 2}, {"x", 2, 7}};
    for (const auto& m : marks) {
        TreeMarkRec rec;
        rec.Name = QString::fromLatin1(m.name);
        rec.Value = m.value;
        rec.IdGroup = m.kind;
        ASSERT_TRUE(m_Db->SaveTreeMark(point, rec));
    }
    const struct {
        int code;
        std::vector<QString> texts;
    } cases[] = {{3, {QStringLiteral("z")}},
                 {4, {QStringLiteral("a"), QStringLiteral("c")}},
                 {5, {QStringLiteral("y")}},
                 {6, {}}};
    for (const auto& c : cases) {
        // Clearing the labels first keeps those of the previous code out of this row's list.
        Amp(r)->DeleteAllLabels();
        // Code 6 finds no marks but still has to succeed: an empty result is not an error.
        ASSERT_TRUE(Amp(r)->LoadMarkLabels(c.code));
        std::vector<QString> texts;
        for (CMovableLabel* l : *Amp(r)->GetLabels()) {
            texts.push_back(l->m_Text);
            EXPECT_EQ(l->m_LabelType, c.code);
            EXPECT_EQ(l->m_Identity, QStringLiteral("guid_lbl"));
            // This holds only because the amplitudes in kThree equal their orders; other points
            // would need another expectation.
            EXPECT_DOUBLE_EQ(l->m_LinkY, l->m_LinkX); // the amplitude at the order
        }
        EXPECT_EQ(texts, c.texts) << c.code;
    }
}

// Both lines keep their labels in one stored list of the record, so saving one line has to merge
// with what the other has stored. The number in each stored pair tells the owner: 1 for amplitude,
// 2 for phase.
TEST_F(OrdALineTest, UserLabelsKeepTheOtherLinesStoredLabels) {
    m_Params.ViewParams->DisplayUserLabel = 1;
    CRecOrdA* r = OneRecord(kThree);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(Amp(r)->RebuildLabels());
    ASSERT_TRUE(Ph(r)->RebuildLabels());
    ASSERT_TRUE(Amp(r)->AddLabel(QStringLiteral("amp"), 5, 5, 1, 2, 2));
    ASSERT_TRUE(Ph(r)->AddLabel(QStringLiteral("phase"), 5, 5, 0, 2, 20));
    using Stored = std::vector<std::pair<QString, int>>;
    EXPECT_EQ(StoredLabels(r), (Stored{{QStringLiteral("amp"), 1}, {QStringLiteral("phase"), 2}}));
    // Deleting the amplitude's user labels rewrites the shared list but must leave the phase entry
    // in it.
    ASSERT_TRUE(Amp(r)->DeleteUserLabels());
    EXPECT_EQ(StoredLabels(r), (Stored{{QStringLiteral("phase"), 2}}));

    // A failed read writes nothing: the phase label stays, and the save still answers.
    ASSERT_TRUE(Amp(r)->AddLabel(QStringLiteral("amp2"), 5, 5, 1, 3, 3));
    // With reads failing, the stored labels can't be merged, and writing anyway would lose the
    // phase label. So "amp3" is accepted by the line but is missing from the stored list below.
    m_pLabelDb->failReads = true;
    ASSERT_TRUE(Amp(r)->AddLabel(QStringLiteral("amp3"), 5, 5, 1, 1, 1));
    EXPECT_EQ(Amp(r)->SaveLabels(), 1);
    m_pLabelDb->failReads = false;
    EXPECT_EQ(StoredLabels(r), (Stored{{QStringLiteral("phase"), 2}, {QStringLiteral("amp2"), 1}}));

    // Rebuilt after a reopen of the labels: the stored ones come back onto their lines.
    ASSERT_TRUE(Ph(r)->RebuildLabels());
    // Two labels are stored by now, "phase" and "amp2", and the phase line must take only its own.
    ASSERT_EQ(Ph(r)->GetLabels()->size(), 1u);
    EXPECT_EQ(Ph(r)->GetLabels()->front()->m_Text, QStringLiteral("phase"));
    m_pLabelDb->failReads = true;
    // A rebuild reports the failed read, unlike SaveLabels, which still answers 1.
    EXPECT_FALSE(Ph(r)->RebuildLabels());
    m_pLabelDb->failReads = false;
}

// With user labels hidden, the line's list in memory lacks labels that are still stored. A save
// must therefore not treat a label missing from memory as deleted.
TEST_F(OrdALineTest, HiddenStoredLabelsSurviveASave) {
    m_Params.ViewParams->DisplayUserLabel = 1;
    CRecOrdA* r = OneRecord(kThree);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(Amp(r)->RebuildLabels());
    ASSERT_TRUE(Amp(r)->AddLabel(QStringLiteral("kept"), 5, 5, 1, 2, 2));
    // Not shown: the rebuild reads none of the stored labels, and a save must not remove them.
    m_Params.ViewParams->DisplayUserLabel = 0;
    ASSERT_TRUE(Amp(r)->RebuildLabels());
    EXPECT_TRUE(Amp(r)->GetLabels()->empty());
    ASSERT_TRUE(Amp(r)->AddLabel(QStringLiteral("new"), 5, 5, 1, 3, 3));
    using Stored = std::vector<std::pair<QString, int>>;
    EXPECT_EQ(StoredLabels(r), (Stored{{QStringLiteral("kept"), 1}, {QStringLiteral("new"), 1}}));
    // Deleting the label made while hidden drops only its stored copy.
    ASSERT_TRUE(Amp(r)->DeleteLabel(Amp(r)->GetLabels()->front()));
    EXPECT_EQ(StoredLabels(r), (Stored{{QStringLiteral("kept"), 1}}));
    // A null label is refused by both calls with false.
    EXPECT_FALSE(Amp(r)->DeleteLabel(nullptr));
    EXPECT_FALSE(Amp(r)->SetLabelText(nullptr, QStringLiteral("x"), 1));
}

} // namespace
} // namespace ordatest
