// The record vector and buffer templates over real cells with stored records.
#include "GraphDataFixture.h"

#include "model/tree/TreePaths.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <set>

namespace graphtest {
namespace {

class RecordBufferTest : public GraphDbTest {
protected:
    // Ten records one hour apart; ids 1 to 10 in time order.
    std::vector<int32_t> StoreHourly(CDataCellDynamic* cell, int n = 10) {
        // Returns the ids in the order of storing, so ids[k] belongs to the record k hours after
        // the start, whatever order the vector later shows.
        std::vector<int32_t> ids;
        for (int i = 0; i < n; ++i)
            ids.push_back(Store(cell, At(i * 3600.0)));
        return ids;
    }
    // Runs the whole path from settings to index: a new buffer reads the display window as it
    // stands now, so tests change the settings first and then call this. The set drops the order,
    // which other tests check.
    std::set<int32_t> KeptIds(CDataCellSpecType* cell) {
        auto buffer = MakeBuffer({cell});
        CTestRecVector* v = buffer->GetActiveVector();
        EXPECT_NE(v, nullptr);
        int64_t n = 0;
        v->GetCount(n);
        const std::vector<int32_t> ids = Ids(*v);
        return {ids.begin(), ids.end()};
    }
};

TEST_F(RecordBufferTest, DisplayWindowOffKeepsEveryRecordForEveryUnit) {
    auto* cell = AddSpectrumCell();
    StoreHourly(cell, 5);
    // Both sizes mean "no window", and this must hold for the record count (unit 5) as well as for
    // the time units; size 0 must not be taken as "keep none".
    for (int size : {-1, 0}) {
        for (int unit : {0, 1, 5, 6, 7}) {
            g_UserGlobalSettings.DispTimeIntSize = size;
            g_UserGlobalSettings.DispTimeIntType = unit;
            EXPECT_EQ(KeptIds(cell).size(), 5u) << size << " " << unit;
        }
    }
}

TEST_F(RecordBufferTest, LastNRecordsKeepsTheHighestIdsEvenWhenALowerIdIsLater) {
    auto* cell = AddSpectrumCell();
    std::vector<int32_t> ids = StoreHourly(cell, 9);
    // Id 10 is measured before all the others, id 1 stays the earliest id.
    ids.push_back(Store(cell, At(-7200)));
    // Unit 5 counts records instead of time, so size 3 asks for the three highest ids.
    g_UserGlobalSettings.DispTimeIntType = 5;
    g_UserGlobalSettings.DispTimeIntSize = 3;
    auto buffer = MakeBuffer({cell});
    CTestRecVector* v = buffer->GetActiveVector();
    int64_t n = 0;
    ASSERT_TRUE(v->GetCount(n));
    ASSERT_EQ(n, 3);
    std::set<int32_t> kept;
    std::set<int64_t> positions;
    // Looks at the index entries themselves, since their positions must be numbered anew over what
    // is kept: 0 to 2, not the 7 to 9 of the full list.
    for (const RecordIndexEntry& e : v->CopyEntries()) {
        kept.insert(e.Header.Id);
        positions.insert(e.Position);
    }
    // These are ids 8, 9 and 10. Id 10 stays although it is the earliest in time, because the
    // choice goes by id alone.
    EXPECT_EQ(kept, (std::set<int32_t>{ids[7], ids[8], ids[9]}));
    EXPECT_EQ(positions, (std::set<int64_t>{0, 1, 2}));
    // The template order: the latest first (id 9), the early id 10 last.
    EXPECT_EQ(Ids(*v), (std::vector<int32_t>{ids[8], ids[7], ids[9]}));

    // A size equal to the number of records or above it must keep all ten, with no step past the
    // start of the list.
    for (int size : {10, 11}) {
        g_UserGlobalSettings.DispTimeIntSize = size;
        EXPECT_EQ(KeptIds(cell).size(), 10u) << size;
    }
}

TEST_F(RecordBufferTest, TimeWindowsAreInclusiveAndDropLaterLowerIds) {
    struct Case {
        int unit;
        int size;
        double spanMs;
    };
    // Each case gives a unit, a size and the span expected from them: unit 6 with size 2 is two
    // hours, unit 7 with size 30 is 30 * 60000 = 1800000 ms. Units 0, 8 and -3 are expected to act
    // like unit 1, which counts days.
    const Case cases[] = {{6, 2, 2 * 3600000.0}, {0, 1, 86400000.0}, {8, 1, 86400000.0},
                          {-3, 1, 86400000.0},   {1, 1, 86400000.0}, {7, 30, 1800000.0}};
    for (const Case& c : cases) {
        // A cell of its own for each case, so records of earlier cases can't end up in the window.
        auto* cell = AddSpectrumCell(QStringLiteral("W%1").arg(c.unit));
        const double last = At(100000);
        // In id order: later than the last, exactly at the span, a millisecond before it,
        // inside, and the last record (highest id).
        const int32_t later = Store(cell, last + 1000);
        // Exactly on the lower limit, which belongs to the window; the next record is one
        // millisecond earlier and must fall out.
        const int32_t edge = Store(cell, last - c.spanMs);
        const int32_t before = Store(cell, last - c.spanMs - 1);
        const int32_t inside = Store(cell, last - 1);
        // Stored last to get the highest id. That record's time, not the latest time in the cell,
        // is the end of the window.
        const int32_t lastId = Store(cell, last);
        g_UserGlobalSettings.DispTimeIntType = c.unit;
        g_UserGlobalSettings.DispTimeIntSize = c.size;
        // The record one second after the end is dropped too, so the window is closed on both
        // sides: from last - span to last.
        EXPECT_EQ(KeptIds(cell), (std::set<int32_t>{edge, inside, lastId})) << c.unit;
        (void)later;
        (void)before;
    }
}

TEST_F(RecordBufferTest, SpanIsFormedIn64Bits) {
    // 100000 years overflow a 32-bit day count times the day's milliseconds.
    EXPECT_EQ(DisplayWindowSpanMs(4, 100000), int64_t(100000) * 365 * 86400000);
    // 2147483647 weeks are about 1.3e18 ms, which still fits a signed 64-bit value with its limit
    // near 9.2e18. Each factor has to be widened before multiplying.
    EXPECT_EQ(DisplayWindowSpanMs(2, INT32_MAX), int64_t(INT32_MAX) * 7 * 86400000);
    EXPECT_GT(DisplayWindowSpanMs(3, INT32_MAX), 0);
    EXPECT_EQ(DisplayWindowSpanMs(1, 3), 3 * 86400000LL);
    auto* cell = AddSpectrumCell();
    // Twenty years back, well inside a window of 30000 times 365 days. A span that wrapped to a
    // small or negative number would lose this record, and the count would be 4 instead of 5.
    Store(cell, At(-86400.0 * 365 * 20));
    StoreHourly(cell, 4);
    g_UserGlobalSettings.DispTimeIntType = 4;
    g_UserGlobalSettings.DispTimeIntSize = 30000;
    EXPECT_EQ(KeptIds(cell).size(), 5u);
}

TEST_F(RecordBufferTest, RecordOrderKindsAndDirections) {
    auto* cell = AddSpectrumCell();
    // id: time, speed
    const int32_t a = Store(cell, At(30), 10.0);
    // DBL_MAX marks a record without speed. It sorts as the largest value: last in rising order
    // and first in falling order.
    const int32_t b = Store(cell, At(10), DBL_MAX);
    const int32_t c = Store(cell, At(20), 5.0);
    struct Case {
        int kind;
        int direction;
        std::vector<int32_t> order;
    };
    // Kind 1 sorts by time, 2 by id and 3 by speed; direction 1 rises and 2 falls. For kind 3
    // rising, the speeds 5, 10 and DBL_MAX give c, a, b.
    const Case cases[] = {
        {1, 1, {b, c, a}}, {1, 2, {a, c, b}}, {2, 1, {a, b, c}},
        {2, 2, {c, b, a}}, {3, 1, {c, a, b}}, {3, 2, {b, a, c}},
    };
    for (const Case& k : cases) {
        // A new buffer for each case, with kind, direction and recordOrder set before the first
        // GetCount, so that the index is sorted by them when it is loaded.
        auto buffer = MakeBuffer({cell});
        m_Params.ViewParams->WaterfallAxeZ = k.kind;
        m_Params.ViewParams->OrderType = k.direction;
        CTestRecVector* v = buffer->GetActiveVector();
        v->recordOrder = true;
        int64_t n = 0;
        ASSERT_TRUE(v->GetCount(n));
        EXPECT_EQ(Ids(*v), k.order) << k.kind << "/" << k.direction;
        // Positions were given in index (id) order and travel with their entries.
        for (const RecordIndexEntry& e : v->CopyEntries())
            EXPECT_EQ(e.Position, e.Header.Id - a);
    }
    // Outside 1 to 3 the setting decides; a setting outside counts as time.
    m_Params.ViewParams->WaterfallAxeZ = 0;
    g_UserGlobalSettings.SortMeasBy = 2;
    // The flag decides whether the setting is consulted at all: with true the 2 is taken over,
    // with false the kind falls back to 1, time.
    EXPECT_EQ(GetRecordOrderKind(m_Params.ViewParams, true), 2);
    EXPECT_EQ(GetRecordOrderKind(m_Params.ViewParams, false), 1);
    g_UserGlobalSettings.SortMeasBy = 9;
    EXPECT_EQ(GetRecordOrderKind(m_Params.ViewParams, true), 1);
}

TEST_F(RecordBufferTest, EmptyCellIsAskedAgainOnEachAccess) {
    auto* cell = AddSpectrumCell();
    auto buffer = MakeBuffer({cell});
    CTestRecVector* v = buffer->GetActiveVector();
    ASSERT_NE(v, nullptr);
    // Starts at -1 to show that a failed GetCount still writes 0.
    int64_t n = -1;
    EXPECT_FALSE(v->GetCount(n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(buffer->GetActiveRecord(), nullptr);
    // Counts from here, since the accesses above have read the index already.
    const int reads = v->indexReads;
    CTestRec* rec = nullptr;
    EXPECT_FALSE(v->GetRecord(0, rec));
    EXPECT_FALSE(v->GetCount(n));
    // GetRecord and GetCount each read the index again. An empty result isn't kept as loaded, and
    // that is how a record stored later is found without a reset.
    EXPECT_EQ(v->indexReads, reads + 2);
    EXPECT_FALSE(v->SetCurrentIndex(0));

    // A record stored now is found at the next access.
    Store(cell, At(0));
    EXPECT_TRUE(v->GetCount(n));
    EXPECT_EQ(n, 1);
}

TEST_F(RecordBufferTest, CurrentIndexClampsAndAnEmptyLoadedVectorHasNone) {
    auto* cell = AddSpectrumCell();
    StoreHourly(cell, 4);
    auto buffer = MakeBuffer({cell});
    CTestRecVector* v = buffer->GetActiveVector();
    // An index past the end succeeds and is clamped: 99 becomes 3, the last of four.
    EXPECT_TRUE(v->SetCurrentIndex(99));
    EXPECT_EQ(v->GetCurrentIndex(), 3);
    // A negative index also reports success, and the current index is still 3 afterwards.
    EXPECT_TRUE(v->SetCurrentIndex(-1));
    EXPECT_EQ(v->GetCurrentIndex(), 3);
    CTestRec* rec = nullptr;
    // GetRecord clamps in the same way, so 77 gives the last record instead of failing.
    ASSERT_TRUE(v->GetRecord(77, rec));
    EXPECT_EQ(rec->GetId(), Ids(*v).back());

    // No time matches: loaded and empty.
    ASSERT_TRUE(v->KeepTimes({At(0.5)}));
    // Differs from a cell without records, where SetCurrentIndex fails: this vector counts as
    // loaded, so the call succeeds, but with nothing to point at the index is -1 and the current
    // record null.
    EXPECT_TRUE(v->SetCurrentIndex(0));
    EXPECT_EQ(v->GetCurrentIndex(), -1);
    EXPECT_EQ(v->GetCurrentRecord(), nullptr);
    EXPECT_FALSE(v->GetRecord(0, rec));
}

TEST_F(RecordBufferTest, LoadAllMakesTheEarliestCurrentAndKeepTimesMatchesExactly) {
    auto* cell = AddSpectrumCell();
    const int32_t late = Store(cell, At(50));
    const int32_t early = Store(cell, At(10));
    const int32_t mid = Store(cell, At(30.25));
    // The window would leave a single record. LoadAll has to pass over it and bring in all three.
    g_UserGlobalSettings.DispTimeIntType = 5;
    g_UserGlobalSettings.DispTimeIntSize = 1;
    auto buffer = MakeBuffer({cell});
    CTestRecVector* v = buffer->GetActiveVector();
    ASSERT_TRUE(v->LoadAll());
    EXPECT_EQ(Ids(*v), (std::vector<int32_t>{late, mid, early}));
    ASSERT_NE(v->GetCurrentRecord(), nullptr);
    // With the latest first, the earliest record is the last entry, index 2, so the current index
    // isn't simply 0 after LoadAll.
    EXPECT_EQ(v->GetCurrentRecord()->GetId(), early);

    // Times are compared exactly, without tolerance: 50.001 is a millisecond off the record at 50,
    // so that record goes.
    ASSERT_TRUE(v->KeepTimes({At(10), At(30.25), At(50.001)}));
    EXPECT_EQ(Ids(*v), (std::vector<int32_t>{mid, early}));
    // Filtering puts the current index back to the first entry; the old index 2 would lie outside
    // the two that remain.
    EXPECT_EQ(v->GetCurrentIndex(), 0);
}

TEST_F(RecordBufferTest, VectorsOfTheCellClassAndTheActiveCell) {
    auto* a = AddSpectrumCell(QStringLiteral("A"));
    auto* b = AddSpectrumCell(QStringLiteral("B"));
    // A cell of another data type: it gets no vector, yet it still takes up a place in the cell
    // list.
    auto* stat = AddCell<CDataCell>(CDataCellWideband::kDataType, QStringLiteral("S"));
    StoreHourly(a, 2);
    StoreHourly(b, 2);
    // An id among the cells.
    auto buffer = MakeBuffer({stat, a, b}, b->GetId());
    ASSERT_EQ(buffer->GetVectorCount(), 2u);
    EXPECT_EQ(buffer->GetActiveVector()->GetCell(), b);
    // Counted in the list of all cells, so b is 2 there although its vector is only the second of
    // two.
    EXPECT_EQ(buffer->GetActiveVector()->GetCellPosition(), 2);
    // A missing id: the first vector, its id written back.
    buffer = MakeBuffer({stat, a, b}, 987654);
    EXPECT_EQ(buffer->GetActiveVector()->GetCell(), a);
    // The parameters are corrected as well, so later readers of ActiveCell find a cell that
    // exists.
    EXPECT_EQ(m_Params.ActiveCell, a->GetId());
    // Only cells of another class: no vector and no active one.
    buffer = MakeBuffer({stat}, stat->GetId());
    EXPECT_EQ(buffer->GetVectorCount(), 0u);
    EXPECT_EQ(buffer->GetActiveVector(), nullptr);
    EXPECT_EQ(buffer->GetWindowCaption(), QString());
}

TEST_F(RecordBufferTest, CaptionAndTitleTexts) {
    auto* cell = AddSpectrumCell();
    auto* empty = AddSpectrumCell(QStringLiteral("Empty"));
    Store(cell, At(12.345));
    const QString path = GetTreeItemPath(cell, true);
    ASSERT_FALSE(path.isEmpty());
    auto buffer = MakeBuffer({cell});
    const QString time = FormatFileTimeMs(MsToFileTime(At(12.345)));
    // Path and time are joined by five spaces; GetTitleTexts gives the same two parts separately.
    EXPECT_EQ(buffer->GetWindowCaption(), path + QStringLiteral("     ") + time);
    EXPECT_EQ(buffer->GetTitleText(), buffer->GetWindowCaption());
    QString p, t;
    buffer->GetTitleTexts(p, t);
    EXPECT_EQ(p, path);
    EXPECT_EQ(t, time);

    // Without a record there is no time, and the caption must then be the bare path with no
    // trailing spaces.
    buffer = MakeBuffer({empty});
    EXPECT_EQ(buffer->GetWindowCaption(), GetTreeItemPath(empty, true));
    buffer->GetCaptionTexts(p, t);
    EXPECT_EQ(p, GetTreeItemPath(empty, true));
    EXPECT_TRUE(t.isEmpty());
}

TEST_F(RecordBufferTest, RecordsAreMadeOnceAndLeaveThroughTheReleaseQueue) {
    // Both have to run before records are made, because the records leave through the release
    // thread.
    StartMemoryLimiter();
    StartDelayedMemoryRelease();
    auto* cell = AddSpectrumCell();
    StoreHourly(cell, 6);
    // The counters are shared by all tests of the program, so only differences from these values
    // are compared.
    const int made = g_Records.made;
    const int destroyed = g_Records.destroyed;
    const int elsewhere = g_Records.destroyedElsewhere;
    auto buffer = MakeBuffer({cell});
    CTestRecVector* v = buffer->GetActiveVector();
    CTestRec* first = nullptr;
    CTestRec* again = nullptr;
    ASSERT_TRUE(v->GetRecord(2, first));
    ASSERT_TRUE(v->GetRecord(2, again));
    // The second request returns the object already made; a new one would leave two objects for
    // one stored record.
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->m_pVector, v);
    EXPECT_EQ(first->m_pBuffer, buffer.get());
    EXPECT_EQ(first->m_Position, v->CopyEntries()[2].Position);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(v->GetRecord(i, first));
    // Index 2 existed before the loop, so the loop adds three: four objects in all.
    EXPECT_EQ(g_Records.made, made + 4);

    // Clear: every record to the queue, deleted on the release thread.
    v->Clear();
    EXPECT_FALSE(v->IsLoaded());
    // Clear dropped the four objects, so these two are made anew and bring the total to six.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(v->GetRecord(i, first));
    // ReleaseRecords: the vectors (and with them the records) follow.
    buffer->ReleaseRecords();
    EXPECT_EQ(buffer->GetActiveVector(), nullptr);
    EXPECT_EQ(buffer->GetVectorCount(), 0u);
    QElapsedTimer timer;
    timer.start();
    // Deletion happens on another thread, so the test polls for all six (four from Clear, two from
    // ReleaseRecords) and gives up after five seconds.
    while (g_Records.destroyed < destroyed + 6 && timer.elapsed() < 5000)
        QThread::msleep(5);
    EXPECT_EQ(g_Records.destroyed, destroyed + 6);
    // The same six must be counted here: a record deleted directly in Clear or ReleaseRecords
    // would be missing.
    EXPECT_EQ(g_Records.destroyedElsewhere, elsewhere + 6);

    // The window reloads its data: the vectors are built again.
    buffer->BuildRecordVectors();
    ASSERT_NE(buffer->GetActiveVector(), nullptr);
    int64_t n = 0;
    EXPECT_TRUE(buffer->GetActiveVector()->GetCount(n));
    // Only the objects were released; the stored records are still there and are indexed again.
    EXPECT_EQ(n, 6);
    // The buffer goes while the release thread still runs, since its vectors and records leave
    // through that queue. The limiter and the queue are stopped after it.
    buffer.reset();
    StopDelayedMemoryRelease();
    StopMemoryLimiter();
}

TEST_F(RecordBufferTest, SetCurrentRecordMovesTheFirstShownPosition) {
    auto* a = AddSpectrumCell(QStringLiteral("A"));
    auto* b = AddSpectrumCell(QStringLiteral("B"));
    StoreHourly(a, 5);
    StoreHourly(b, 5);
    auto buffer = MakeBuffer({a});
    CTestRecVector* v = buffer->GetActiveVector();
    CTestRec* rec = nullptr;
    ASSERT_TRUE(v->GetRecord(3, rec));
    EXPECT_TRUE(v->SetCurrentRecord(rec));
    EXPECT_EQ(v->GetCurrentIndex(), 3);
    // With one cell the first shown position follows the record's index in the vector.
    EXPECT_EQ(buffer->GetFirstShownPosition(), 3);

    buffer = MakeBuffer({a, b}, b->GetId());
    v = buffer->GetVectors()[0];
    ASSERT_TRUE(v->GetRecord(1, rec));
    EXPECT_TRUE(v->SetActiveRecord(rec));
    EXPECT_EQ(buffer->GetFirstShownPosition(), 1); // the active vector's cell position
    EXPECT_FALSE(v->SetCurrentRecord(nullptr));
}

TEST_F(RecordBufferTest, MoveCursorInRecordWindow) {
    g_UserGlobalSettings.StackedGraphCnt = 8;
    // An override of 4 takes precedence over the setting of 8, so the windows below are four
    // positions wide.
    g_UserGlobalSettings.StackedGraphCntOverride = 4;
    int cursor = 3, first = 0, last = 0;
    // The cursor goes from 3 to 4 and the window is moved just far enough to hold it: 4 - 4 + 1 =
    // 1 up to 4.
    MoveCursorInRecordWindow(cursor, 1, 10, first, last);
    EXPECT_EQ(std::vector<int>({cursor, first, last}), std::vector<int>({4, 1, 4}));
    // 4 - 10 is below zero, so the cursor stops at 0 and the window starts there, 0 to 3.
    MoveCursorInRecordWindow(cursor, -10, 10, first, last);
    EXPECT_EQ(std::vector<int>({cursor, first, last}), std::vector<int>({0, 0, 3}));
    cursor = 5;
    first = 2;
    last = 9;
    // With a count of 1 the step is ignored: the cursor stays at 5, and the window from 2 to 9
    // shrinks to that one position.
    MoveCursorInRecordWindow(cursor, 3, 1, first, last);
    EXPECT_EQ(std::vector<int>({cursor, first, last}), std::vector<int>({5, 5, 5}));
    // Without an override the setting gives the width.
    g_UserGlobalSettings.StackedGraphCntOverride = -1;
    EXPECT_EQ(GetStackedGraphWidth(), 8);
}

TEST_F(RecordBufferTest, LinearSpeedText) {
    auto* cell = AddSpectrumCell();
    Store(cell, At(0), 25.0);
    Store(cell, At(1), DBL_MAX);
    // A diameter of 200 mm at 25 Hz gives pi * 0.2 m * 25 = 15.70796 m/s, shown with the seven
    // digits set in ValPrec.
    ASSERT_TRUE(m_Point->SetRollerDiameter(200.0));
    g_UserGlobalSettings.ValPrec = 7;
    auto buffer = MakeBuffer({cell});
    CTestRecVector* v = buffer->GetActiveVector();
    CTestRec* with = nullptr;
    CTestRec* without = nullptr;
    ASSERT_TRUE(v->GetRecord(1, with)); // latest first: the record without speed is 0
    ASSERT_TRUE(v->GetRecord(0, without));
    QString text = QStringLiteral("kept");
    EXPECT_TRUE(with->GetLinearSpeedText(text));
    EXPECT_EQ(text, QStringLiteral("LS 15.70796 m/s"));
    // Filled beforehand to show that a failed call leaves the caller's text as it was.
    text = QStringLiteral("kept");
    EXPECT_FALSE(without->GetLinearSpeedText(text));
    EXPECT_EQ(text, QStringLiteral("kept"));
    // Without a diameter there is no linear speed, even for a record that has a speed.
    ASSERT_TRUE(m_Point->SetRollerDiameter(0));
    EXPECT_FALSE(with->GetLinearSpeedText(text));
}

TEST_F(RecordBufferTest, UpdateSpeedWritesTheRowAndTheCachedIndex) {
    auto* cell = AddSpectrumCell();
    const int32_t id = Store(cell, At(0), 25.0);
    auto buffer = MakeBuffer({cell});
    CTestRec* rec = nullptr;
    ASSERT_TRUE(buffer->GetActiveVector()->GetRecord(0, rec));
    // Taken now, because the cell object doesn't survive the closing of the database below.
    const int32_t cellId = cell->GetId();
    // A negative speed means "none" and is stored as DBL_MAX. It comes second, so DBL_MAX is also
    // what the reopened database must return.
    for (double speed : {12.5, -1.0}) {
        const double stored = speed < 0 ? DBL_MAX : speed;
        ASSERT_TRUE(rec->UpdateSpeed(speed));
        EXPECT_EQ(rec->GetSpeed(), stored);
        {
            // The index belongs to the cell and is read under its record lock; the braces release
            // the lock before the database file is queried.
            std::lock_guard<std::recursive_mutex> lock(cell->GetRecordLock());
            ASSERT_EQ(cell->GetRecordIndex().count(id), 1u);
            EXPECT_EQ(double(cell->GetRecordIndex().at(id).Header.Speed), stored);
        }
        // The comparison is done in SQL, so the answer is just 1 or 0 and no number has to be
        // parsed. 17 significant digits carry a double over without loss.
        const QString row =
            SqliteTool(m_Path, QStringLiteral("SELECT Speed_Hz = %1 FROM Tbl_Cell_Dyns WHERE ID = %2;")
                                   .arg(QString::number(stored, 'g', 17))
                                   .arg(id));
        EXPECT_EQ(row, QStringLiteral("1")) << speed;
    }
    // A fresh object reads the row.
    buffer.reset();
    m_Db->StopCloudWorker();
    m_Db->CloseDatabase();
    m_Db.reset();
    Open();
    auto* again = dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(cellId));
    ASSERT_NE(again, nullptr);
    DynRecordHeader hdr{};
    ASSERT_TRUE(again->ReadDynRecordHeader(id, hdr));
    EXPECT_EQ(double(hdr.Speed), DBL_MAX);
}

} // namespace
} // namespace graphtest
