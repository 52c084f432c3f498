// The frequency-response buffer on a real file: records stored through the data layer, the
// file reopened, then the buffer's lines, texts, value lookups, record order and labels.
#include "core/DateTimeText.h"
#include "graphs/data/BufferFResp.h"
#include "graphs/data/Cursor.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"
#include "model/cells/PackedSamples.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using graphtest::GraphDbTest;

// One stored response: amplitude, phase and coherence a line.
struct Lines {
    // Store takes its line count from amplitude and reads the other two by the same index, so
    // phase and coherence must be at least as long as amplitude.
    std::vector<float> amplitude, phase, coherence;
};

// n lines: amplitude 1 + i, phase 10 i, coherence 0.5.
Lines Ramp(int n) {
    Lines l;
    for (int i = 0; i < n; ++i) {
        l.amplitude.push_back(1.f + float(i));
        l.phase.push_back(10.f * float(i));
        l.coherence.push_back(0.5f);
    }
    return l;
}

// The number of lines follows from the phases; amplitude and coherence come from Ramp at that
// length. The size has to be read before the vector is moved from.
Lines WithPhases(std::vector<float> phases) {
    Lines l = Ramp(int(phases.size()));
    l.phase = std::move(phases);
    return l;
}

// The fixture's usual path is AddFResp, Store, note the ids, Reopen, MakeFResp, Current. Cells and
// records are carried across Reopen as ids, because the pointers belong to the tree of the closed
// file. The buffer holds raw pointers to the database and the parameters, so it has to go before
// them.
class FRespBufferTest : public GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // The four global settings are saved after the base set-up and put back in TearDown, since
        // tests here overwrite them and they outlive the test.
        m_KeptPhaseType = g_UserGlobalSettings.PhaseType;
        m_KeptDisplayUserLabel = g_UserGlobalSettings.DisplayUserLabel;
        m_KeptFrequency = g_UserGlobalSettings.Frequency;
        m_KeptSpeed = g_UserGlobalSettings.Speed;
        // Phase type 1 shows the stored phases unchanged, so a test that sets no type gets back
        // exactly what it stored.
        g_UserGlobalSettings.PhaseType = 1;
        g_UserGlobalSettings.DisplayUserLabel = 0;
    }
    void TearDown() override {
        // The buffer was built on m_Db.get() and the address of m_Params, so it is destroyed
        // before the base class takes its own state down.
        m_Buffer.reset();
        GraphDbTest::TearDown();
        g_UserGlobalSettings.PhaseType = m_KeptPhaseType;
        g_UserGlobalSettings.DisplayUserLabel = m_KeptDisplayUserLabel;
        g_UserGlobalSettings.Frequency = m_KeptFrequency;
        g_UserGlobalSettings.Speed = m_KeptSpeed;
    }

    // A null point stands for the fixture's own m_Point. The name is set before the sorted insert,
    // and the cell hangs in the tree before AddCell writes it. The returned pointer is good until
    // Reopen; it is null if the factory gave another cell type.
    CDataCellFResp* AddFResp(const QString& name, CBranch* point = nullptr) {
        CDataCell* cell = CreateNewDataCell(CDataCellFResp::kDataType, m_Db.get(), point ? point : m_Point);
        cell->SetName(name);
        (point ? point : m_Point)->InsertChildSorted(cell);
        // EXPECT and not ASSERT here, as in Store: the fatal form returns without a value and does
        // not compile in a function that returns one.
        EXPECT_TRUE(m_Db->AddCell(cell));
        return dynamic_cast<CDataCellFResp*>(cell);
    }
    // A record of the lines at the program time; its id.
    int32_t Store(CDataCell* cell, double ms, const Lines& lines, double spacingHz = 1.0,
                  double speedHz = 25.0, k220::PhysicalUnit excitation = k220::UnitNewton,
                  k220::PhysicalUnit response = k220::UnitMPerS2) {
        // The parameter block starts as zeros; the excitation unit goes in first and the response
        // unit directly behind it. The rest of the block stays zero.
        std::vector<uint8_t> params(328);
        std::memcpy(params.data(), &excitation, sizeof excitation);
        std::memcpy(params.data() + sizeof excitation, &response, sizeof response);
        std::vector<FRespSample> items;
        for (size_t i = 0; i < lines.amplitude.size(); ++i)
            items.push_back({lines.amplitude[i], lines.phase[i], lines.coherence[i], 0});
        // The header is value-initialised, so the fields not set below are zero. ItemCount has to
        // agree with the items array handed to the save next to it.
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = int32_t(items.size());
        h.DataStep = spacingHz;
        h.Speed = speedHz;
        // The id goes in as -1 and is returned as the save leaves it. Tests use it to address the
        // record's row, for instance to delete it or read its labels.
        int id = -1;
        EXPECT_TRUE(m_Db->SaveFrequencyResponseRecord(cell, id, h, params.data(), items.data()));
        return id;
    }
    // One cell with a record of n lines at 25 Hz, one without speed; their ids, file reopened.
    std::vector<int32_t> StoreAtSpeeds(int n) {
        // Index 0 of the result is the cell at 25 Hz, index 1 the one whose speed is DBL_MAX, the
        // mark for no speed. The case tables of the callers pick a cell by that index.
        std::vector<int32_t> cells;
        for (double speed : {25.0, DBL_MAX}) {
            CDataCellFResp* cell = AddFResp(QStringLiteral("F%1").arg(cells.size()));
            Store(cell, At(0), Ramp(n), 1.0, speed);
            cells.push_back(cell->GetId());
        }
        Reopen();
        return cells;
    }
    // The point's id is read first, because m_Point dies with the tree when the file closes. The
    // buffer is dropped and the worker stopped before the close. Afterwards m_Point is looked up
    // again; a failed ASSERT leaves this helper but not the calling test.
    void Reopen() {
        const int32_t point = m_Point->GetId();
        m_Buffer.reset();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        m_Point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(point));
        ASSERT_NE(m_Point, nullptr);
    }
    // The buffer over the cell ids, found in the reopened file.
    CBuffer_FResp& MakeFResp(const std::vector<int32_t>& ids) {
        // The cell ids go into m_Params before the buffer is built over it. A second call replaces
        // the buffer, so references and record pointers from an earlier call must not be used
        // after it.
        SetParamsCells(ids, 0);
        m_Buffer = std::make_unique<CBuffer_FResp>(m_Db.get(), &m_Params, &m_Stop);
        return *m_Buffer;
    }
    // Settings written here before MakeFResp are expected to hold afterwards: the order and label
    // tests set them first and then build the buffer.
    GraphView& View() { return *m_Params.ViewParams; }
    CRecFResp* Current() {
        // Needs a buffer from MakeFResp, since m_Buffer is dereferenced unchecked. The active
        // record may be null, which is why callers assert on it before using its lines.
        CBuffer_FResp& b = *m_Buffer;
        return b.GetActiveRecord();
    }
    // A null line or a failed read marks the test as failed and still returns whatever is in the
    // vector, so the comparison in the caller goes on.
    static std::vector<float> Values(IProviderLine* line) {
        std::vector<float> v;
        EXPECT_TRUE(line && line->GetValues(v));
        return v;
    }
    // The labels stored with the record, text and line type, read back from its row.
    std::vector<std::pair<QString, int>> StoredLabels(int32_t cellId, int32_t recordId) {
        // This goes straight to the database and not through the buffer, so it shows what was
        // written and not what a line holds in memory. The stored order is kept, because the label
        // tests compare it.
        Labels labels;
        EXPECT_TRUE(m_Db->ReadLabels(m_Db->FindCell(cellId), recordId, &labels));
        std::vector<std::pair<QString, int>> out;
        for (int i = 0; i < labels.vLabels.GetCount(); ++i)
            out.emplace_back(labels.vLabels[i]->text, labels.vLabels[i]->graphType);
        return out;
    }

    std::unique_ptr<CBuffer_FResp> m_Buffer;
    int32_t m_KeptPhaseType = 0;
    int32_t m_KeptDisplayUserLabel = 0;
    k220::PhysicalUnit m_KeptFrequency{};
    k220::PhysicalUnit m_KeptSpeed{};
};

using FRespBufferStored = std::vector<std::pair<QString, int>>;

TEST_F(FRespBufferTest, UnitTextsAndRangesOfTheThreeLines) {
    struct Case {
        k220::PhysicalUnit excitation;
        const char* text;
    };
    // With no excitation unit the text is that of the response alone; with newtons it becomes the
    // quotient of response and excitation.
    const Case cases[] = {{k220::PhysicalUnit{}, "m/s\u00B2"}, {k220::UnitNewton, "m/s\u00B2/N"}};
    std::vector<int32_t> cells;
    for (const Case& c : cases) {
        CDataCellFResp* cell = AddFResp(QStringLiteral("F%1").arg(cells.size()));
        Lines l = Ramp(4);
        // The -3 has the largest magnitude, yet the range expected below is 0 to 2.5: the top is
        // the largest signed value and the bottom stays at zero.
        l.amplitude = {-3.f, 0.5f, 2.5f, 1.f};
        Store(cell, At(0), l, 1.0, 25.0, c.excitation, k220::UnitMPerS2);
        cells.push_back(cell->GetId());
    }
    Reopen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        MakeFResp({cells[i]});
        CRecFResp* rec = Current();
        ASSERT_NE(rec, nullptr);
        CScale s;
        // The amplitude range reads the record: 0 to the largest amplitude.
        ASSERT_TRUE(rec->GetAmplitude()->GetYRange(s));
        EXPECT_EQ(s.GetFrom(), 0.0);
        EXPECT_EQ(s.GetMax(), 2.5);
        EXPECT_EQ(rec->GetAmplitude()->GetYAxisText(), QString::fromUtf8(cases[i].text));
        EXPECT_EQ(rec->GetAmplitude()->GetValueUnitText(), QString::fromUtf8(cases[i].text));
        EXPECT_EQ(rec->GetPhase()->GetYAxisText(), QStringLiteral("\u00B0"));
        EXPECT_EQ(rec->GetCoherence()->GetYAxisText(), QStringLiteral("Coh."));
        // Each stored coherence is 0.5, so an upper end of 1.1 shows that this range does not
        // follow the data.
        ASSERT_TRUE(rec->GetCoherence()->GetYRange(s));
        EXPECT_EQ(s.GetMax(), 1.1);
        // The kinds 1, 2 and 3 are the same numbers under which the labels of amplitude, phase and
        // coherence are stored in the record's row.
        EXPECT_EQ((std::vector<int>{rec->GetAmplitude()->GetValueKind(), rec->GetPhase()->GetValueKind(),
                                    rec->GetCoherence()->GetValueKind()}),
                  (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(Values(rec->GetCoherence()), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    }
}

TEST_F(FRespBufferTest, AMissingRecordLeavesTheLinesEmpty) {
    CDataCellFResp* cell = AddFResp(QStringLiteral("F"));
    const int32_t id = Store(cell, At(0), Ramp(3));
    const int32_t cellId = cell->GetId();
    Reopen();
    // The buffer and its record are made while the row still exists, and no values are read yet.
    // The record object therefore survives the deletion, and the first read of its data is the one
    // that fails.
    CBuffer_FResp& b = MakeFResp({cellId});
    CRecFResp* rec = Current();
    ASSERT_NE(rec, nullptr);
    // The row goes away behind the buffer's back.
    EXPECT_TRUE(
        graphtest::SqliteTool(m_Path, QStringLiteral("DELETE FROM Tbl_Cell_Dyns WHERE Id = %1;").arg(id))
            .isEmpty());
    // The scale starts at 5 to 6 so that the -1 to 1 seen below must have been written by the
    // failing call. A false return does not mean the scale is untouched.
    CScale s(5, 6);
    EXPECT_FALSE(rec->GetAmplitude()->GetYRange(s));
    EXPECT_EQ(s.GetFrom(), -1.0);
    EXPECT_EQ(s.GetMax(), 1.0);
    std::vector<float> v;
    EXPECT_FALSE(rec->GetPhase()->GetValues(v));
    EXPECT_EQ(rec->GetAmplitude()->GetValueAt(1.0), 0.0);
    std::vector<FRespValuesAtX> at;
    // The count is no proof here, because the call also returns 0 when it delivers values; the
    // empty vector is what shows that nothing was found.
    EXPECT_EQ(b.GetValuesAtX(1.0, &at), 0);
    EXPECT_TRUE(at.empty());
}

TEST_F(FRespBufferTest, PhaseTypesFoldOrUnwrap) {
    struct Case {
        int type;
        std::vector<float> stored, shown;
    };
    // Type 1 leaves the phases alone. Type 2 folds them around zero: 350 - 360 = -10. Type 3
    // removes jumps: after 170 the -170, -150 and -90 become 190, 210 and 270 by adding 360. The
    // last value stays 60 and not 420, so the added turn is not carried on to it.
    const Case cases[] = {
        {1, {350, 10}, {350, 10}},
        {2, {350, 10}, {-10, 10}},
        {3, {170, -170, -150, -90, 60}, {170, 190, 210, 270, 60}},
    };
    std::vector<int32_t> cells;
    for (const Case& c : cases) {
        CDataCellFResp* cell = AddFResp(QStringLiteral("F%1").arg(cells.size()));
        Store(cell, At(0), WithPhases(c.stored));
        cells.push_back(cell->GetId());
    }
    Reopen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type);
        CBuffer_FResp& b = MakeFResp({cells[i]});
        b.SetPhaseType(cases[i].type);
        CRecFResp* rec = Current();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(Values(rec->GetPhase()), cases[i].shown);
        CScale s;
        ASSERT_TRUE(rec->GetPhase()->GetYRange(s));
        // Types 1 and 2 have fixed ranges whatever the data; type 3 takes the smallest and largest
        // shown value, here 60 and 270.
        const double expected[][2] = {{0, 360}, {-180, 180}, {60, 270}};
        EXPECT_EQ(s.GetFrom(), expected[i][0]);
        EXPECT_EQ(s.GetMax(), expected[i][1]);
    }
}

TEST_F(FRespBufferTest, AllNegativeUnwrappedLineKeepsItsUpperBoundNearZero) {
    std::vector<float> values = {-50, -60, -70};
    double from = 0;
    double to = 0;
    // The steps of 10 degrees need no unwrapping, so the values stay as they are. The lower bound
    // is the smallest value, -70, but the upper bound is not -50: it comes out as a positive
    // number so small that it acts as zero.
    FRespFoldPhases(values.data(), int64_t(values.size()), 3, from, to);
    EXPECT_EQ(values, (std::vector<float>{-50, -60, -70}));
    EXPECT_EQ(from, -70.0);
    EXPECT_GT(to, 0.0);
    EXPECT_LT(to, 1e-300);
}

TEST_F(FRespBufferTest, APhaseTypeChangeRefoldsThePhaseAndKeepsTheOtherBlocks) {
    CDataCellFResp* cell = AddFResp(QStringLiteral("F"));
    Store(cell, At(0), WithPhases({350, 10}));
    const int32_t cellId = cell->GetId();
    Reopen();
    CBuffer_FResp& b = MakeFResp({cellId});
    CRecFResp* rec = Current();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(Values(rec->GetPhase()), (std::vector<float>{350, 10}));
    // Asking for the phase alone has loaded all three blocks, so the checks further down can tell
    // whether a refold throws the other two away.
    ASSERT_TRUE(rec->GetAmplitude()->IsLoaded() && rec->GetCoherence()->IsLoaded());
    // Setting the type does not refold at once. The loaded block goes stale and is replaced at the
    // next question, whether that is for the range or for the values; both ways are tried here.
    b.SetPhaseType(2);
    // The y range asks first: it reloads the phase block folded anew.
    CScale s;
    ASSERT_TRUE(rec->GetPhase()->GetYRange(s));
    EXPECT_EQ(s.GetFrom(), -180.0);
    // The block remembers the phase type it was folded with, which is what makes a stale one
    // recognisable after a change.
    EXPECT_EQ(rec->GetPhase()->GetBuiltPhaseType(), 2);
    EXPECT_EQ(Values(rec->GetPhase()), (std::vector<float>{-10, 10}));
    b.SetPhaseType(1);
    // The values ask first: the stale phase block is dropped, nothing else.
    EXPECT_EQ(Values(rec->GetPhase()), (std::vector<float>{350, 10}));
    EXPECT_TRUE(rec->GetAmplitude()->IsLoaded());
    EXPECT_TRUE(rec->GetCoherence()->IsLoaded());
    EXPECT_EQ(Values(rec->GetAmplitude()), (std::vector<float>{1, 2}));
    // A block the memory limiter freed is read again with the record.
    EXPECT_TRUE(rec->GetCoherence()->Release());
    // Release reported success, so this read has to fetch the block again; the same values as
    // stored must come back.
    EXPECT_EQ(Values(rec->GetCoherence()), (std::vector<float>{0.5f, 0.5f}));
}

TEST_F(FRespBufferTest, ValueAtAPosition) {
    const float v[] = {10, 20, 30, 40};
    const double step = 0.5;
    struct Case {
        double lines; // x / step
        double value;
    };
    const Case cases[] = {
        {2.03, 30}, {2.97, 40},  {2.5, 35}, {0.0, 10},
        {3.0, 40},  {3.5, 0},    {-1.5, 0}, {-0.5, 10}, // the fraction of a negative x is negative
        {1e300, 0}, {-1e300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_NEAR(FRespValueAt(v, 4, step, c.lines * step), c.value, 1e-9);
    }
    // Unset and undefined positions land outside instead of overflowing an index.
    for (double x : {DBL_MAX, -DBL_MAX, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(FRespValueAt(v, 4, step, x), 0.0);
        EXPECT_EQ(FRespNearestLine(4, step, x), -1);
    }
    // A zero spacing yields 0 instead of a position divided by zero.
    EXPECT_EQ(FRespValueAt(v, 4, 0.0, 1.0), 0.0);
    EXPECT_EQ(FRespNearestLine(4, step, 0.74), 1);
    EXPECT_EQ(FRespNearestLine(4, step, 0.75), 2);
    EXPECT_EQ(FRespNearestLine(4, step, 1.76), -1);

    // The same through a stored record, at the cursor.
    CDataCellFResp* cell = AddFResp(QStringLiteral("F"));
    Store(cell, At(0), Ramp(4), 0.5);
    const int32_t cellId = cell->GetId();
    Reopen();
    MakeFResp({cellId});
    CRecFResp* rec = Current();
    ASSERT_NE(rec, nullptr);
    // Unit code 1 is Hz, so positions on the axis equal the stored spacing of 0.5 Hz times the
    // line number.
    View().AxeXUnit = 1;
    EXPECT_NEAR(rec->GetAmplitude()->GetValueAt(2.5 * 0.5), 3.5, 1e-6);
    CCursorStatic cursor;
    cursor.SetPosition(2.03 * 0.5, false);
    EXPECT_EQ(rec->GetAmplitude()->GetMarkerValue(&cursor), 3.0);
    cursor.SetPosition(DBL_MAX, false);
    EXPECT_EQ(rec->GetAmplitude()->GetMarkerValue(&cursor), 0.0);
}

TEST_F(FRespBufferTest, XAxisByUnitCode) {
    const std::vector<int32_t> cells = StoreAtSpeeds(11);
    struct Case {
        int code;
        size_t cell;
        bool ok;
        double step;
        const char* unit;
    };
    // The lines are 1 Hz apart: codes 2 and 4 multiply by 60, code 5 divides by the speed, 1 / 25
    // = 0.04. Without a speed code 5 still succeeds but with a spacing of 0, so all lines fall on
    // one position. Code 6 is refused, though it has a unit text.
    const Case cases[] = {
        {1, 0, true, 1.0, "Hz"},   {2, 0, true, 60.0, "RPM"},   {3, 0, true, 1.0, "CPS"},
        {4, 0, true, 60.0, "CPM"}, {5, 0, true, 0.04, nullptr}, {5, 1, true, 0.0, nullptr},
        {6, 0, false, 0.0, "ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.cell);
        MakeFResp({cells[c.cell]});
        View().AxeXUnit = c.code;
        IProviderCellFResp* line = Current()->GetAmplitude();
        // The start values show what a refusal writes. For code 6 the spacing changes from -1 to
        // 0, while the scale keeps its 7 to 8.
        double step = -1;
        EXPECT_EQ(line->GetXSpacing(step), c.ok);
        EXPECT_NEAR(step, c.step, 1e-12);
        CScale s(7, 8);
        EXPECT_EQ(line->GetXRange(s), c.ok);
        // Eleven lines span ten spacings, so the last line lies at 10 times the step.
        EXPECT_NEAR(s.GetMax(), c.ok ? 10 * c.step : 8.0, 1e-12);
        if (c.unit) {
            EXPECT_EQ(line->GetXUnitText(), QString::fromUtf8(c.unit));
        }
    }
    // Snapping rounds to the nearest line and stays inside the scale.
    MakeFResp({cells[0]});
    View().AxeXUnit = 2;
    double x = 89.0;
    EXPECT_TRUE(Current()->GetAmplitude()->SnapX(CScale(0, 600), x));
    EXPECT_EQ(x, 60.0);
    x = 1e9;
    EXPECT_TRUE(Current()->GetAmplitude()->SnapX(CScale(0, 600), x));
    EXPECT_EQ(x, 600.0);
}

TEST_F(FRespBufferTest, RecordOrderAndOrderValues) {
    CDataCellFResp* cell = AddFResp(QStringLiteral("F"));
    // Time rises while the speed falls; ids rise with the time.
    std::vector<int32_t> ids;
    // The speeds are 30, 29 and 28 Hz at rising times, so sorting by time and sorting by speed
    // give opposite orders and cannot be mistaken for each other.
    for (int i = 0; i < 3; ++i)
        ids.push_back(Store(cell, At(i), Ramp(2), 1.0, 30.0 - i));
    const int32_t cellId = cell->GetId();
    Reopen();
    struct Case {
        int axis, direction;
        std::vector<int32_t> order;
    };
    // Axis 1 orders by time, 2 by number and 3 by speed; direction 1 rises and 2 falls. Rising
    // speed puts the record stored last first.
    const Case cases[] = {
        {2, 2, {ids[2], ids[1], ids[0]}},
        {2, 1, {ids[0], ids[1], ids[2]}},
        {3, 1, {ids[2], ids[1], ids[0]}},
        {1, 1, {ids[0], ids[1], ids[2]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis << " " << c.direction);
        // Axis and direction are set before the buffer is made, because the order of the entries
        // checked below comes from them.
        View().WaterfallAxeZ = c.axis;
        View().OrderType = c.direction;
        CBuffer_FResp& b = MakeFResp({cellId});
        int64_t count = 0;
        ASSERT_TRUE(b.GetActiveVector()->GetCount(count));
        std::vector<int32_t> got;
        for (const RecordIndexEntry& e : b.GetActiveVector()->CopyEntries())
            got.push_back(e.Header.Id);
        EXPECT_EQ(got, c.order);
    }
    // The last buffer: by time. Entry 1's record gives its time, its number, its speed.
    CRecFResp* rec = nullptr;
    // Entries count from 0, so entry 1 is the middle record, with the time At(1) and a speed of 30
    // - 1 = 29 Hz.
    ASSERT_TRUE(m_Buffer->GetActiveVector()->GetRecord(1, rec));
    double v = 0;
    ASSERT_TRUE(rec->GetOrderValue(v));
    EXPECT_NEAR(v, At(1), 1.0);
    // The axis now changes without a new buffer: the entries stay where they are, but the order
    // value is worked out from the view's present setting. The amplitude line's z value agrees
    // with it.
    View().WaterfallAxeZ = 2;
    ASSERT_TRUE(rec->GetOrderValue(v));
    EXPECT_EQ(v, 1.0);
    double z = 0;
    ASSERT_TRUE(rec->GetAmplitude()->GetZValue(z));
    EXPECT_EQ(z, 1.0);
    View().WaterfallAxeZ = 3;
    ASSERT_TRUE(rec->GetOrderValue(v));
    EXPECT_EQ(v, 29.0);
}

TEST_F(FRespBufferTest, RecordTextsOfOneAndTwoMachines) {
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    CBranch* fan = AddBranch(root, BRANCH_MACHINE, QStringLiteral("Fan"));
    CBranch* fanPoint = AddBranch(fan, BRANCH_POINT_1D, QStringLiteral("P2"));
    CDataCellFResp* a = AddFResp(QStringLiteral("A"));
    CDataCellFResp* b = AddFResp(QStringLiteral("B"));
    CDataCellFResp* c = AddFResp(QStringLiteral("C"), fanPoint);
    for (CDataCell* cell :
         {static_cast<CDataCell*>(a), static_cast<CDataCell*>(b), static_cast<CDataCell*>(c)})
        Store(cell, At(0), Ramp(2));
    // The ids are taken now because the three cell pointers are no longer valid once the file is
    // reopened.
    const int32_t ia = a->GetId(), ib = b->GetId(), ic = c->GetId();
    Reopen();
    const QString time = FormatFileTimeMs(MsToFileTime(At(0)));
    struct Case {
        std::vector<int32_t> cells;
        int axis;
        QString text;
    };
    // The prefix is as short as it can be while still telling the cells apart: none for one cell,
    // point and cell within one machine, and the machine in front when A and C lie under different
    // ones. The number in the text counts from 1, unlike GetOrderValue.
    const Case cases[] = {
        {{ia, ib}, 1, QStringLiteral("P1\\A;   ") + time},
        {{ia, ic}, 1, QStringLiteral("Pump\\P1\\A;   ") + time},
        {{ia, ic}, 2, QStringLiteral("Pump\\P1\\A;   1")},
        // Speed order: the lines have no speed of their own, so the prefix alone.
        {{ia, ic}, 3, QStringLiteral("Pump\\P1\\A;   ")},
        {{ia}, 1, time},
        {{ia}, 2, QStringLiteral("1")},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.text.toStdString());
        View().WaterfallAxeZ = cs.axis;
        MakeFResp(cs.cells);
        CRecFResp* rec = Current();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->GetAmplitude()->GetLegendText(false), cs.text);
        // The legend entry carries the cell's path only when several cells are shown.
        EXPECT_EQ(rec->GetPhase()->GetTimeText().isEmpty(), cs.cells.size() == 1);
    }
}

TEST_F(FRespBufferTest, SpeedTextInTheSpeedAndTheAxisUnit) {
    const std::vector<int32_t> cells = StoreAtSpeeds(2);
    struct Case {
        size_t cell;
        int code;
        k220::PhysicalUnit speedUnit;
        const char* text;
    };
    // 25 Hz is 1,500 RPM. With the axis in Hz and the speed unit RPM both are given, the axis unit
    // first; where the axis is in multiples of the speed, the speed unit stands alone. A record
    // without a speed has an empty text.
    const Case cases[] = {
        {0, 1, k220::UnitHz, "Speed 25 Hz"},
        {0, 5, k220::UnitRpm, "Speed 1,500 RPM"},
        {0, 1, k220::UnitRpm, "Speed 25 Hz (1,500 RPM)"},
        {1, 1, k220::UnitHz, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_UserGlobalSettings.Speed = c.speedUnit;
        MakeFResp({cells[c.cell]});
        View().AxeXUnit = c.code;
        EXPECT_EQ(Current()->GetAmplitude()->GetInfoText(), QString::fromUtf8(c.text));
        // The speed is told once for the record, on the amplitude line; the phase line stays
        // silent.
        EXPECT_TRUE(Current()->GetPhase()->GetInfoText().isEmpty());
    }
}

TEST_F(FRespBufferTest, ValuesAtXOfEveryRecordWithALineThere) {
    CDataCellFResp* cell = AddFResp(QStringLiteral("F"));
    Store(cell, At(0), Ramp(5));
    Store(cell, At(1), Ramp(2));
    const int32_t cellId = cell->GetId();
    Reopen();
    View().WaterfallAxeZ = 1;
    View().OrderType = 1;
    View().AxeXUnit = 1;
    CBuffer_FResp& b = MakeFResp({cellId});
    std::vector<FRespValuesAtX> at;
    // 1.2 is taken to the nearest line, 1, and not interpolated: the amplitude is 2 and not 2.2,
    // the phase 10 and not 12. The return value is 0 although two records answered.
    EXPECT_EQ(b.GetValuesAtX(1.2, &at), 0);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0].Time, At(0), 1.0);
    EXPECT_EQ(at[0].Amplitude, 2.0);
    EXPECT_EQ(at[0].Phase, 10.0);
    EXPECT_EQ(at[0].Coherence, 0.5);
    at.clear();
    // Line 3 only in the longer record; no line at an unset position.
    b.GetValuesAtX(3.0, &at);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0].Amplitude, 4.0);
    at.clear();
    b.GetValuesAtX(DBL_MAX, &at);
    b.GetValuesAtX(std::numeric_limits<double>::quiet_NaN(), &at);
    EXPECT_TRUE(at.empty());
    // A null output vector is accepted and answered with 0.
    EXPECT_EQ(b.GetValuesAtX(1.0, nullptr), 0);
}

TEST_F(FRespBufferTest, ActiveLinesAndViewAccessors) {
    CDataCellFResp* cell = AddFResp(QStringLiteral("F"));
    CDataCellFResp* empty = AddFResp(QStringLiteral("E"));
    Store(cell, At(0), Ramp(2));
    const int32_t cellId = cell->GetId(), emptyId = empty->GetId();
    Reopen();
    std::vector<IProviderSpecLine*> lines;
    CBuffer_FResp& none = MakeFResp({emptyId});
    // A cell without records has no active line and nothing to display; both calls say so by
    // returning false.
    EXPECT_FALSE(none.GetActiveAmplitude(lines));
    EXPECT_FALSE(none.BuildDisplayList());
    CBuffer_FResp& b = MakeFResp({cellId});
    // The three calls share one vector without clearing it, and three lines at the end show that
    // each call appends. The order of the calls decides that index 2 is the coherence.
    ASSERT_TRUE(b.GetActiveAmplitude(lines));
    ASSERT_TRUE(b.GetActivePhase(lines));
    ASSERT_TRUE(b.GetActiveCoherence(lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]->GetValueKind(), 3);
    EXPECT_EQ(b.GetDisplayList().size(), 1u);

    struct Case {
        int set, stored, read;
    };
    // Out of range: the view type stores 0 and reads 1; the phase type stores 1.
    for (const Case& c : {Case{2, 2, 2}, Case{7, 0, 1}}) {
        b.SetViewType(c.set);
        EXPECT_EQ(View().ViewType, c.stored);
        EXPECT_EQ(b.GetViewType(), c.read);
    }
    for (const Case& c : {Case{3, 3, 3}, Case{0, 1, 1}}) {
        b.SetPhaseType(c.set);
        EXPECT_EQ(View().PhaseType, c.stored);
        EXPECT_EQ(b.GetPhaseType(), c.read);
    }
    // Writing the field directly gets past the setter's check. The getter then meets an invalid 9
    // and falls back to the global setting, 2.
    View().PhaseType = 9;
    g_UserGlobalSettings.PhaseType = 2;
    EXPECT_EQ(b.GetPhaseType(), 2);
    // Unit code 0 means the view has no choice of its own, so the global frequency unit decides;
    // CPM is code 4, as in the axis test.
    View().AxeXUnit = 0;
    g_UserGlobalSettings.Frequency = k220::UnitCpm;
    EXPECT_EQ(b.GetXAxisUnit(), 4);
    // 5 is no valid choice, so the global 1 shows through. The 0 set afterwards is valid and wins
    // over that same global 1.
    b.SetDisplayUserLabel(5);
    g_UserGlobalSettings.DisplayUserLabel = 1;
    EXPECT_EQ(b.GetDisplayUserLabel(), 1);
    b.SetDisplayUserLabel(0);
    EXPECT_EQ(b.GetDisplayUserLabel(), 0);
    // Without parameters the global setting, still 1 here, is not consulted: labels are off and
    // the view type is 1.
    CBuffer_FResp bare(m_Db.get(), nullptr, nullptr);
    EXPECT_EQ(bare.GetDisplayUserLabel(), 0);
    EXPECT_EQ(bare.GetViewType(), 1);
}

TEST_F(FRespBufferTest, LabelsOfTheThreeLinesInTheRecordsRow) {
    CDataCellFResp* cell = AddFResp(QStringLiteral("F"));
    const int32_t id = Store(cell, At(0), Ramp(4));
    const int32_t cellId = cell->GetId();
    Reopen();
    View().DisplayUserLabel = 1;
    MakeFResp({cellId});
    CRecFResp* rec = Current();
    ASSERT_NE(rec, nullptr);
    IProviderCellFResp* lines[] = {rec->GetAmplitude(), rec->GetPhase(), rec->GetCoherence()};
    for (IProviderCellFResp* line : lines)
        ASSERT_TRUE(line->RebuildLabels(0));
    // Adding stores the label at once: the check below finds all four in the row without a call to
    // SaveLabels.
    EXPECT_TRUE(rec->GetAmplitude()->AddLabel(QStringLiteral("a1"), 5, 5, 1, 1.0, 2.0));
    EXPECT_TRUE(rec->GetAmplitude()->AddLabel(QStringLiteral("a2"), 5, 5, 0, 2.0, 3.0));
    EXPECT_TRUE(rec->GetPhase()->AddLabel(QStringLiteral("p"), 5, 5, 0, 1.0, 10.0));
    EXPECT_TRUE(rec->GetCoherence()->AddLabel(QStringLiteral("c"), 5, 5, 0, 1.0, 0.5));
    EXPECT_EQ(StoredLabels(cellId, id), (FRespBufferStored{{"a1", 1}, {"a2", 1}, {"p", 2}, {"c", 3}}));

    // A label being dragged is written last.
    std::vector<CMovableLabel*>& amplitude = *rec->GetAmplitude()->GetLabelList();
    ASSERT_EQ(amplitude.size(), 2u);
    // a1 is the first label of the first line, yet it moves behind the labels of all three lines,
    // not just behind a2.
    amplitude[0]->SetPressed();
    EXPECT_EQ(rec->GetAmplitude()->SaveLabels(), 1);
    EXPECT_EQ(StoredLabels(cellId, id), (FRespBufferStored{{"a2", 1}, {"p", 2}, {"c", 3}, {"a1", 1}}));

    // Deleting one amplitude label leaves the other lines' labels.
    EXPECT_TRUE(rec->GetAmplitude()->DeleteLabel(amplitude[1]));
    // Reopening makes the check read the file itself. It also ends the life of rec and of the
    // amplitude list reference, so the record is fetched anew below.
    Reopen();
    EXPECT_EQ(StoredLabels(cellId, id), (FRespBufferStored{{"p", 2}, {"c", 3}, {"a1", 1}}));

    // The labels come back onto their lines, each its own.
    MakeFResp({cellId});
    rec = Current();
    // Marking the labels dirty makes the following GetLabelList fetch them from the row; the list
    // object itself stays the same, so the pointer still serves after the deletion.
    rec->GetPhase()->MarkLabelsDirty();
    std::vector<CMovableLabel*>* phase = rec->GetPhase()->GetLabelList();
    ASSERT_EQ(phase->size(), 1u);
    EXPECT_EQ(phase->front()->m_Text, QStringLiteral("p"));
    EXPECT_TRUE(rec->GetPhase()->DeleteUserLabels());
    EXPECT_TRUE(phase->empty());
    EXPECT_EQ(StoredLabels(cellId, id), (FRespBufferStored{{"c", 3}, {"a1", 1}}));
}

TEST_F(FRespBufferTest, HiddenLabelsSurviveASaveAndAFailedWriteKeepsTheScreen) {
    CDataCellFResp* cell = AddFResp(QStringLiteral("F"));
    const int32_t id = Store(cell, At(0), Ramp(4));
    const int32_t cellId = cell->GetId();
    Reopen();
    View().DisplayUserLabel = 1;
    MakeFResp({cellId});
    ASSERT_TRUE(Current()->GetAmplitude()->RebuildLabels(0));
    Current()->GetAmplitude()->AddLabel(QStringLiteral("kept"), 5, 5, 0, 1.0, 2.0);
    Reopen();

    // Stored labels hidden from the line are not read and not removed by the next save.
    View().DisplayUserLabel = 0;
    MakeFResp({cellId});
    CRecFResp* rec = Current();
    // With labels switched off the rebuild still succeeds; it just leaves the list empty.
    ASSERT_TRUE(rec->GetAmplitude()->RebuildLabels(0));
    EXPECT_TRUE(rec->GetAmplitude()->GetLabelList()->empty());
    rec->GetAmplitude()->AddLabel(QStringLiteral("new"), 5, 5, 0, 2.0, 3.0);
    Reopen();
    // The line held just "new" when it was saved, so "kept" can only have survived because the
    // save carries over stored labels it did not load.
    EXPECT_EQ(StoredLabels(cellId, id), (FRespBufferStored{{"kept", 1}, {"new", 1}}));

    // A record id 0 has no row: the write fails and the label stays on the line.
    MakeFResp({cellId});
    ASSERT_NE(Current(), nullptr);
    // The header is copied from the real index entry, so the orphan differs from a valid record in
    // its id alone.
    DynRecordIndexEntry header = m_Buffer->GetActiveVector()->CopyEntries().front().Header;
    header.Id = 0;
    // The orphan borrows the cell, the buffer and the vector from m_Buffer. As a local it is
    // destroyed at the end of the test, before TearDown drops the buffer.
    CRecFResp orphan(header, m_Buffer->GetActiveVector()->GetCell(), m_Buffer.get(),
                     m_Buffer->GetActiveVector(), 0);
    // The result of AddLabel is not checked, because adding also writes and this write cannot
    // succeed; what counts is that the label is still on the line afterwards.
    orphan.GetAmplitude()->AddLabel(QStringLiteral("lost?"), 5, 5, 0, 1.0, 1.0);
    EXPECT_EQ(orphan.GetAmplitude()->SaveLabels(), 0);
    ASSERT_EQ(orphan.GetAmplitude()->GetLabelList()->size(), 1u);
    EXPECT_EQ(orphan.GetAmplitude()->GetLabelList()->front()->m_Text, QStringLiteral("lost?"));
    EXPECT_EQ(StoredLabels(cellId, id), (FRespBufferStored{{"kept", 1}, {"new", 1}}));
}

} // namespace
