// The spectrum record vector and its records on a real file: record creation and clamping,
// the providers of each stored layout, the reload variants, coordinates and the current entry,
// and the flag clearing read back after reopening.
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/overlays/MovableBand.h"
#include "tests/graphs/SpecRecordTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <set>

namespace {

using spectest::SpecRecordTest;
using spectest::SpecShape;

// Each test starts with one stored cell and no records, stores what it needs, and then builds the
// buffer through Vector(). The vectors and records a test works on belong to the buffer in
// m_Buffer, so they are good only as long as that buffer stays.
class SpecRecordsTest : public SpecRecordTest {
protected:
    void SetUp() override {
        SpecRecordTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function. Without this check
        // AddSpec would run on a fixture that was not fully set up.
        if (HasFatalFailure())
            return;
        m_Cell = AddSpec(QStringLiteral("Spec"));
    }
    void TearDown() override {
        // The buffer was given the raw database pointer and the address of m_Params, so it goes
        // before the base class takes the fixture down.
        m_Buffer.reset();
        SpecRecordTest::TearDown();
    }
    // Builds a new buffer over a single cell, m_Cell when none is given, and returns its only
    // vector. The assignment destroys the previous buffer, so a vector or record obtained from an
    // earlier call must not be used afterwards.
    CSpecRecVector& Vector(CDataCellSpecType* cell = nullptr) {
        m_Buffer = MakeSpecBuffer({cell ? cell : m_Cell});
        return *m_Buffer->GetVectors().front();
    }
    // Ids in the vector's current entry order, so a comparison with an expected list checks the
    // order as well as the content.
    static std::vector<int32_t> EntryIds(CSpecRecVector& v) {
        std::vector<int32_t> ids;
        for (const RecordIndexEntry& e : v.CopyEntries())
            ids.push_back(e.Header.Id);
        return ids;
    }

    CDataCellSpec* m_Cell = nullptr;
    std::unique_ptr<CBuffer_Spec> m_Buffer;
};

TEST_F(SpecRecordsTest, RecordPastTheEndIsTheLastAndMadeOnce) {
    StoreSeries(m_Cell, 0, 10);
    CSpecRecVector& v = Vector();
    int64_t count = 0;
    ASSERT_TRUE(v.GetEntryCount(count));
    ASSERT_EQ(count, 10);
    CRecSpec* last = nullptr;
    CRecSpec* again = nullptr;
    // Ten entries have the indexes 0 to 9, so 1000 is clamped to 9. The request for 9 below must
    // then give the same object and not a second record for the same entry.
    ASSERT_TRUE(v.GetRecord(1000, last));
    ASSERT_TRUE(v.GetRecord(9, again));
    EXPECT_EQ(last, again);
    EXPECT_EQ(last->GetId(), v.CopyEntries()[9].Header.Id);
    EXPECT_EQ(last->GetVector(), &v);
    EXPECT_EQ(last->GetBuffer(), m_Buffer.get());
    EXPECT_EQ(last->GetDataCell(), m_Cell);
    EXPECT_EQ(last->GetOwner(), static_cast<IReleaseObj*>(&v));
    // Only the asked-for entries got records.
    int made = 0;
    for (const RecordIndexEntry& e : v.CopyEntries())
        made += e.Record ? 1 : 0;
    // Two requests were made, but both ended at entry 9, so one entry out of ten carries a record.
    EXPECT_EQ(made, 1);

    // An empty cell gives no record and makes none.
    CSpecRecVector& empty = Vector(AddSpec(QStringLiteral("Empty")));
    // The pointer starts at a non-null dummy, which is never dereferenced. The null seen after the
    // failed call must therefore have been written by GetRecord itself.
    CRecSpec* none = reinterpret_cast<CRecSpec*>(1);
    EXPECT_FALSE(empty.GetRecord(0, none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(empty.GetActiveRecord(), nullptr);
}

TEST_F(SpecRecordsTest, EachLayoutHasItsProviders) {
    struct Case {
        int type;
        bool second, phase;
    };
    // Type 0 carries one amplitude, type 1 adds the phase, and type 2 has three amplitudes and the
    // phase. The second column covers both the B and the C line, as they come only together.
    for (const Case c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, true}}) {
        SCOPED_TRACE(c.type);
        auto* cell = AddSpec(QStringLiteral("Layout %1").arg(c.type));
        StoreSpectrum(cell, c.type, At(0), spectest::RampLines(6));
        CSpecRecVector& v = Vector(cell);
        CRecSpec* r = nullptr;
        ASSERT_TRUE(v.GetRecord(0, r));
        EXPECT_EQ(r->GetType(), c.type);
        CProviderSpecAmplitude* a = nullptr;
        CProviderSpecAmplitude* b = nullptr;
        CProviderSpecAmplitude* cc = nullptr;
        CProviderSpecPhase* p = nullptr;
        CProvideSpecLineFlag* f = nullptr;
        ASSERT_TRUE(r->GetAmplitudeProvider(a));
        EXPECT_EQ(r->GetAmplitudeBProvider(b), c.second);
        EXPECT_EQ(r->GetAmplitudeCProvider(cc), c.second);
        EXPECT_EQ(b != nullptr, c.second);
        EXPECT_EQ(r->GetPhaseProvider(p), c.phase);
        ASSERT_TRUE(r->GetFlagProvider(f));
        EXPECT_EQ(f->GetKind(), 2);
        EXPECT_EQ(a->GetValueKind(), 1);
        // For type 0 the phase request fails and p is null, so the value kind can be read only for
        // the other two layouts.
        if (p) {
            EXPECT_EQ(p->GetValueKind(), 2);
        }
        // Lines register themselves as users of the record; the flag provider does not.
        EXPECT_EQ(r->GetUsers().size(), size_t(c.second ? 3 : 1) + (c.phase ? 1 : 0));
        // The same providers on the next request.
        CProviderSpecAmplitude* a2 = nullptr;
        ASSERT_TRUE(r->GetAmplitudeProvider(a2));
        EXPECT_EQ(a, a2);
        // One byte a line, whatever the layout.
        std::vector<uint8_t> flags;
        ASSERT_TRUE(f->GetFlags(flags));
        // RampLines gives line i the flag i % 3, so six lines read 0, 1, 2, 0, 1, 2.
        EXPECT_EQ(flags, (std::vector<uint8_t>{0, 1, 2, 0, 1, 2}));
    }
}

TEST_F(SpecRecordsTest, FilterKeepsExactTimesOnly) {
    const std::vector<int32_t> ids = StoreSeries(m_Cell, 0, 5);
    CSpecRecVector& v = Vector();
    // Record 1 exactly, record 3 one millisecond off, a time with no record at all.
    ASSERT_TRUE(v.FilterRecordsByTimes({At(60), At(180) + 1, At(1000)}));
    // StoreSeries puts record i at 60 * i seconds, so At(60) is ids[1]. The time that is 1 ms off
    // must not pull in record 3, and the unmatched time adds no entry and does not make the call
    // fail.
    EXPECT_EQ(EntryIds(v), (std::vector<int32_t>{ids[1]}));
    EXPECT_EQ(v.GetCurrentIndex(), 0);

    // An empty list of times keeps nothing; it does not mean "no filter". The call still succeeds,
    // and the vector is left empty.
    ASSERT_TRUE(v.FilterRecordsByTimes({}));
    int64_t count = -1;
    ASSERT_TRUE(v.GetEntryCount(count));
    EXPECT_EQ(count, 0);
    CRecSpec* r = nullptr;
    EXPECT_FALSE(v.GetRecord(0, r));
}

TEST_F(SpecRecordsTest, LoadAllIgnoresTheDisplayWindowAndEndsOnTheLast) {
    StoreSeries(m_Cell, 0, 5);
    // The display window keeps the last two records.
    g_UserGlobalSettings.DispTimeIntType = 5;
    g_UserGlobalSettings.DispTimeIntSize = 2;
    CSpecRecVector& v = Vector();
    int64_t count = -1;
    ASSERT_TRUE(v.GetEntryCount(count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(v.LoadAllRecords());
    ASSERT_TRUE(v.GetEntryCount(count));
    EXPECT_EQ(count, 5);
    // The current entry is the last index, 5 - 1 = 4, whatever the order of the entries.
    EXPECT_EQ(v.GetCurrentIndex(), 4);
    std::set<int64_t> positions;
    for (const RecordIndexEntry& e : v.CopyEntries())
        positions.insert(e.Position);
    // The set ignores the order of the entries. Together with the count of 5 above it proves that
    // each position from 0 to 4 occurs exactly once.
    EXPECT_EQ(positions, (std::set<int64_t>{0, 1, 2, 3, 4}));
    // Ordered by the record order: "OrderType" 2 puts the latest first, position 4 (the
    // latest by time) at the top.
    EXPECT_EQ(v.CopyEntries().front().Position, 4);
}

TEST_F(SpecRecordsTest, CoordinatesFollowTheRecordOrderKind) {
    SpecShape slow;
    // Only the first record gets 12.5 Hz; the second keeps the default 25 Hz of SpecShape. The two
    // ends of the speed axis can thus be told apart.
    slow.speedHz = 12.5;
    StoreSpectrum(m_Cell, 0, At(0), spectest::RampLines(4), slow);
    StoreSpectrum(m_Cell, 0, At(60), spectest::RampLines(4));
    View().OrderType = 1; // oldest first
    struct Case {
        int axis;
        double first, last;
    };
    // The coordinate is the record's time for axis 1, its index for axis 2 and its speed for axis
    // 3. With two records, oldest first, the index axis runs from 0 to 1.
    for (const Case c : {Case{1, At(0), At(60)}, Case{2, 0, 1}, Case{3, 12.5, 25.0}}) {
        SCOPED_TRACE(c.axis);
        View().WaterfallAxeZ = c.axis;
        CSpecRecVector& v = Vector();
        EXPECT_EQ(v.RecordOrderKind(), c.axis);
        double value = -1;
        ASSERT_TRUE(v.GetEntryCoordinate(0, value));
        EXPECT_DOUBLE_EQ(value, c.first);
        ASSERT_TRUE(v.GetEntryCoordinate(99, value)); // clamped to the last
        EXPECT_DOUBLE_EQ(value, c.last);
    }
    double value = 0;
    // Clamping needs at least one entry: with an empty vector even index 0 is refused.
    EXPECT_FALSE(Vector(AddSpec(QStringLiteral("Empty"))).GetEntryCoordinate(0, value));
}

TEST_F(SpecRecordsTest, CurrentEntryByIndexAndByRecord) {
    StoreSeries(m_Cell, 0, 4);
    CSpecRecVector& v = Vector();
    ASSERT_TRUE(v.SetCurrentIndex(100));
    // Index 100 with four entries is accepted and clamped to 3; the call does not report it as a
    // failure.
    EXPECT_EQ(v.GetCurrentIndex(), 3);
    CRecSpec* second = nullptr;
    ASSERT_TRUE(v.GetRecord(1, second));
    ASSERT_TRUE(v.SetCurrentByRecord(second));
    EXPECT_EQ(v.GetActiveRecord(), second);
    // One vector and no stacked view: the window starts at the current index.
    if (!m_Buffer->IsStackedView()) {
        // The second record has index 1, and selecting it by record moves the start of the window
        // there too.
        EXPECT_EQ(m_Buffer->GetFirstShownPosition(), 1);
    }
    // A null record is refused, in contrast to an index that is too large, which is clamped.
    EXPECT_FALSE(v.SetCurrentByRecord(nullptr));

    // After a reload with fewer entries an index past the end means the last; an emptied
    // vector has no active record.
    ASSERT_TRUE(v.FilterRecordsByTimes({At(0), At(60)}));
    ASSERT_TRUE(v.SetCurrentIndex(3));
    // Two entries are left after the filter, so index 3 becomes 1.
    EXPECT_EQ(v.GetCurrentIndex(), 1);
    ASSERT_TRUE(v.FilterRecordsByTimes({}));
    EXPECT_EQ(v.GetActiveRecord(), nullptr);
}

// Answers each modal window that opens with the step, once.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QDialog*)> step) : m_Step(std::move(step)) {
        // The modal call blocks its caller, but its own event loop still delivers timer ticks. The
        // object must therefore exist before the dialog is opened, and the step then runs inside
        // that blocked call.
        QObject::connect(&m_Poll, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Ticks pass without effect until a visible dialog is the active modal window, and
            // again once it has been answered.
            if (!dialog || !dialog->isVisible() || m_Done)
                return;
            // Set before the step runs: if the step processes events, a further tick returns above
            // and does not answer the dialog a second time.
            m_Done = true;
            m_Step(dialog);
        });
        m_Poll.start(10);
    }
    // Lets a test tell a dialog that was answered from a call that returned without opening one.
    bool m_Done = false;

private:
    std::function<void(QDialog*)> m_Step;
    QTimer m_Poll;
};

TEST_F(SpecRecordsTest, CancelledSelectionLeavesTheVectorAlone) {
    StoreSeries(m_Cell, 0, 4);
    CSpecRecVector& v = Vector();
    CRecSpec* kept = nullptr;
    // The record is made before the dialog opens, so its address can show later that cancelling
    // did not replace the record objects.
    ASSERT_TRUE(v.GetRecord(2, kept));
    ASSERT_TRUE(v.SetCurrentIndex(2));
    const std::vector<int32_t> before = EntryIds(v);
    {
        ModalAnswer cancel([](QDialog* d) {
            QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
            d->grab().save(
                QDir(QStringLiteral(ORVEX_ARTEFACT_DIR)).filePath(QStringLiteral("SpecRecordSelect.png")));
            // Rejecting ends the modal call; without it SelectRecordsByDialog would keep waiting
            // and the test would hang.
            d->reject();
        });
        EXPECT_FALSE(v.SelectRecordsByDialog());
        EXPECT_TRUE(cancel.m_Done);
    }
    EXPECT_EQ(EntryIds(v), before);
    EXPECT_EQ(v.GetCurrentIndex(), 2);
    CRecSpec* same = nullptr;
    ASSERT_TRUE(v.GetRecord(2, same));
    EXPECT_EQ(same, kept);

    // Confirmed, the vector holds what the dialog marked, the current entry the last of them.
    {
        ModalAnswer ok([](QDialog* d) { d->accept(); });
        EXPECT_TRUE(v.SelectRecordsByDialog());
    }
    // The dialog opens with the vector's entries marked: all four.
    int64_t count = 0;
    ASSERT_TRUE(v.GetEntryCount(count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(v.GetCurrentIndex(), 3);
    EXPECT_EQ(v.GetActiveRecord()->GetId(), v.CopyEntries()[3].Header.Id);
}

TEST_F(SpecRecordsTest, ClearAllFlagsRewritesTheRecordInItsLayout) {
    struct Case {
        int type;
    };
    for (const Case c : {Case{0}, Case{1}, Case{2}}) {
        SCOPED_TRACE(c.type);
        auto* cell = AddSpec(QStringLiteral("Flags %1").arg(c.type));
        // The id is taken now because Reopen closes the database, after which the cell has to be
        // found again by id.
        const int32_t cellId = cell->GetId();
        spectest::SpecLines lines = spectest::RampLines(5);
        // The ramp flags already contain zeros. With every flag at 1, each zero read back must
        // come from the clearing.
        lines.flags = {1, 1, 1, 1, 1};
        const int32_t id = StoreSpectrum(cell, c.type, At(0), lines);
        {
            CSpecRecVector& v = Vector(cell);
            CRecSpec* r = nullptr;
            ASSERT_TRUE(v.GetRecord(0, r));
            CProvideSpecLineFlag* f = nullptr;
            ASSERT_TRUE(r->GetFlagProvider(f));
            ASSERT_TRUE(f->ClearAllFlags());
        }
        // The buffer keeps a raw pointer to the database that Reopen destroys, so it has to go
        // first.
        m_Buffer.reset();
        Reopen();
        auto* again = dynamic_cast<CDataCellSpecType*>(m_Db->FindCell(cellId));
        ASSERT_NE(again, nullptr);
        DynRecordHeader h;
        // Each layout has its own sample structure, so the record is read back with the loader of
        // its type. The amplitudes and phases compared below show that clearing the flags left the
        // other columns in place.
        if (c.type == 1) {
            std::vector<PhaseSample> s;
            ASSERT_TRUE(again->LoadSpecPhaseRecord(id, h, s));
            ASSERT_EQ(s.size(), 5u);
            for (size_t i = 0; i < s.size(); ++i) {
                EXPECT_EQ(s[i].flag, 0);
                EXPECT_EQ(float(s[i].amplitude), lines.a[i]);
                EXPECT_EQ(float(s[i].phase), lines.phase[i]);
            }
        } else if (c.type == 2) {
            std::vector<SpecTripleSample> s;
            ASSERT_TRUE(again->LoadSpecTripleRecord(id, h, s));
            ASSERT_EQ(s.size(), 5u);
            for (size_t i = 0; i < s.size(); ++i) {
                EXPECT_EQ(s[i].flag, 0);
                EXPECT_EQ(float(s[i].amplitude3), lines.c[i]);
                EXPECT_EQ(float(s[i].phase), lines.phase[i]);
            }
        } else {
            std::vector<DynSample> s;
            ASSERT_TRUE(again->LoadDynRecord(id, h, s));
            ASSERT_EQ(s.size(), 5u);
            for (size_t i = 0; i < s.size(); ++i) {
                EXPECT_EQ(s[i].flag, 0);
                EXPECT_EQ(float(s[i].value), lines.a[i]);
            }
        }
        // The rewritten record keeps its layout number; clearing the flags must not turn a type 1
        // or 2 record into a plain one.
        EXPECT_EQ(h.DataKind, c.type);
        // The cell from SetUp belonged to the database that was closed. The next pass hands its
        // own cell to Vector(), so the null is not used.
        m_Cell = nullptr;
    }
}

} // namespace

namespace {

TEST_F(SpecRecordsTest, BandOverlaysTakeTheEditState) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("{b1}"), QStringLiteral("1x"), 10, 20));
    bands.push_back(Band(QStringLiteral("{b2}"), QStringLiteral("2x"), 30, 40));
    auto* cell = AddSpec(QStringLiteral("Banded"), k220::UnitMmPerS, std::move(bands));
    // Forty lines at 1.25 Hz reach 39 * 1.25 = 48.75 Hz, which is past the upper end of the second
    // band at 40.
    StoreSpectrum(cell, 0, At(0), spectest::RampLines(40));
    View().BandViewType = 2;
    CSpecRecVector& v = Vector(cell);
    CRecSpec* r = nullptr;
    ASSERT_TRUE(v.GetRecord(0, r));
    CProviderSpecAmplitude* a = nullptr;
    ASSERT_TRUE(r->GetAmplitudeProvider(a));
    std::vector<CMovableBand*>* overlays = a->GetBandOverlays();
    ASSERT_NE(overlays, nullptr);
    ASSERT_EQ(overlays->size(), 2u);
    // The first 0 could pass on an initial value alone; going to 1 and back to 0 shows that the
    // call reaches the existing overlays in both directions.
    for (int flag : {0, 1, 0}) {
        a->SetBandOverlaysEditable(flag);
        for (CMovableBand* o : *overlays)
            EXPECT_EQ(o->m_LimitEdit, flag);
    }
}

} // namespace

namespace {

// Selecting a record moves the window start: to the active vector's cell with several cells,
// to the record with one, and not at all in a stacked view.
TEST_F(SpecRecordsTest, SelectingARecordMovesTheWindowStart) {
    auto* second = AddSpec(QStringLiteral("Second"));
    StoreSeries(m_Cell, 0, 3);
    StoreSeries(second, 0, 3);
    View().ViewType = 1;
    m_Buffer = MakeSpecBuffer({m_Cell, second});
    ASSERT_EQ(m_Buffer->GetVectorCount(), 2u);
    CSpecRecVector* first = m_Buffer->GetVectors()[0];
    CSpecRecVector* other = m_Buffer->GetVectors()[1];
    CRecSpec* r = nullptr;
    ASSERT_TRUE(other->GetRecord(2, r));
    // The start of the window follows the active vector, so it is set before the record is
    // selected.
    m_Buffer->SetActiveVector(other);
    ASSERT_TRUE(other->SetCurrentByRecord(r));
    EXPECT_EQ(m_Buffer->GetFirstShownPosition(), other->GetCellPosition());
    EXPECT_EQ(m_Buffer->GetFirstShownPosition(), 1);
    m_Buffer->SetActiveVector(first);
    // The record is in the second cell, but the first vector is active. The window goes to
    // position 0, the active vector's cell, and not to the cell of the selected record.
    ASSERT_TRUE(other->SetCurrentByRecord(r));
    EXPECT_EQ(m_Buffer->GetFirstShownPosition(), 0);
    // A record of another vector is not found.
    EXPECT_FALSE(first->SetCurrentByRecord(r));

    // One vector: the record's index; stacked (mode 6): the window stays.
    m_Buffer = MakeSpecBuffer({m_Cell});
    CSpecRecVector& v = *m_Buffer->GetVectors().front();
    // Fetched again because r still points to a record of the buffer that was just replaced.
    ASSERT_TRUE(v.GetRecord(2, r));
    ASSERT_TRUE(v.SetCurrentByRecord(r));
    EXPECT_EQ(m_Buffer->GetFirstShownPosition(), 2);
    // The view type changes on the live buffer, without a rebuild, and applies to the next
    // selection.
    View().ViewType = 6;
    ASSERT_TRUE(v.GetRecord(1, r));
    ASSERT_TRUE(v.SetCurrentByRecord(r));
    // The window stays at 2 from the earlier selection, while the current index below still moves
    // to 1.
    EXPECT_EQ(m_Buffer->GetFirstShownPosition(), 2);
    EXPECT_EQ(v.GetCurrentIndex(), 1);
}

} // namespace
