// The recording buffer over a real file: recorder records written as projects and stored
// through the record rows, the file reopened through a database that counts preview reads.
#include "graphs/data/BufferRecord.h"

#include "controls/Scale.h"
#include "core/DateTimeText.h"
#include "database/RecorderRecordFixture.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace recordtest;

namespace {

// Stands in for the fixture's database so a test can see how often the buffer goes to the file and
// can make one such read fail. MakeBuffer puts it in place; everything except ReadRecordPreview
// behaves as in DB_SQLite.
class BufferRecordCountingDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    bool ReadRecordPreview(int recordId, RecordPreview& preview) override {
        // Counted before the failure check, so a refused read counts as well.
        ++reads;
        if (failNext) {
            // The flag clears itself: one setting fails one read, and a second failure needs it
            // set again.
            failNext = false;
            return false;
        }
        return DB_SQLite::ReadRecordPreview(recordId, preview);
    }
    int reads = 0;
    bool failNext = false;
};

class BufferRecordTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        auto* cell = AddCell<CDataCellRecord>(16, QStringLiteral("Recorder"));
        auto* other = AddCell<CDataCellRecord>(16, QStringLiteral("Second"));
        auto* spec = AddSpectrumCell();
        ASSERT_TRUE(cell && other && spec);
        // Ids are kept rather than the cell pointers, because MakeBuffer replaces the database
        // these cells came from; an id can be looked up again in the new one.
        m_Cell = cell->GetId();
        m_Other = other->GetId();
        m_Spec = spec->GetId();
    }
    void TearDown() override {
        // The buffer was built on raw pointers to the parameters, the database and the stop flag,
        // so it has to go before the base class tears down.
        m_Buffer.reset();
        GraphDbTest::TearDown();
    }
    // Speed, DC 0 and 2, AC 0 and 1 (AC 1 not recorded unless asked): rows of 1 + 2 + 2 x n floats.
    int32_t Store(int32_t cellId, double seconds, bool ac1 = false, float acLow = -1.5f,
                  float acHigh = 2.25f) {
        k220::RecordHeader header = MakeHeader({1, 0, 1, 0}, {1, uint8_t(ac1 ? 1 : 0), 0, 0}, 1, 64, 25600);
        header.channelSetup.dynamicChannels[1].unit = k220::UnitMPerS2;
        header.channelSetup.dcChannels[0].unit = k220::UnitVolt;
        std::vector<float> rows;
        for (int r = 0; r < 5; ++r) {
            // Row r holds speed 20 + r, DC 0 = r, a constant 3 for DC 2, and -r and r as the low
            // and high of AC 0. Row 2 is 22, 2, 3, -2, 2. The ranges expected in the tests follow
            // from this: speed 20 to 24, DC 0 up to 4.
            rows.insert(rows.end(), {float(20 + r), float(r), 3.f, float(-r), float(r)});
            // The extremes of AC 1 lie in different rows: acLow only in row 2, acHigh only in row
            // 3, the others 0.5 inside. With the defaults row 0 is -1.0 and 1.75, so the full
            // range -1.5 to 2.25 comes out only if all rows are scanned.
            if (ac1)
                rows.insert(rows.end(), {acLow + (r == 2 ? 0.f : 0.5f), acHigh - (r == 3 ? 0.f : 0.5f)});
        }
        return StoreRecorderRecord(*m_Db, m_Dir.path(), m_Db->FindCell(cellId), MsToSystemTime(At(seconds)),
                                   header, QByteArray(32, 'd'), FloatBytes(rows));
    }
    void MakeBuffer(const std::vector<int32_t>& ids) {
        // The worker is stopped and the old database closed before a second object opens the same
        // file.
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        auto counting = std::make_unique<BufferRecordCountingDb>(QStringLiteral("Test"), &m_Sink);
        ASSERT_TRUE(counting->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(counting->OpenAndCheck(&code, nullptr, nullptr));
        // Taken before the move below, which leaves the local pointer empty. m_Db owns the object;
        // m_Counting only looks at it.
        m_Counting = counting.get();
        m_Db = std::move(counting);
        m_Params.Cells.RemoveAll();
        for (int32_t id : ids)
            m_Params.AddCell(id, QStringLiteral("Cell"), 16);
        m_Buffer = std::make_unique<CBuffer_Record>(&m_Params, m_Db.get(), &m_Stop);
    }
    int32_t m_Cell = 0, m_Other = 0, m_Spec = 0;
    BufferRecordCountingDb* m_Counting = nullptr;
    std::unique_ptr<CBuffer_Record> m_Buffer;
};

// An element of another type becomes null but keeps its place, so positions match the input list
// and callers check the pointers before use.
template <class T> std::vector<T*> Typed(const std::vector<IProviderRec*>& list) {
    std::vector<T*> out;
    for (IProviderRec* one : list)
        out.push_back(dynamic_cast<T*>(one));
    return out;
}

} // namespace

TEST_F(BufferRecordTest, GroupsAndRecordNavigation) {
    const int32_t a = Store(m_Cell, 10), b = Store(m_Cell, 20), c = Store(m_Cell, 30);
    Store(m_Other, 5);
    MakeBuffer({m_Other, 987654, m_Spec, m_Cell});
    // The unknown id is left out; the spectrum cell gives an empty group.
    ASSERT_EQ(m_Buffer->GetGroups().size(), 3u);
    EXPECT_TRUE(m_Buffer->GetGroups()[1]->GetEntries().empty());
    // With 987654 dropped, m_Other, m_Spec and m_Cell have the indices 0, 1 and 2. The test starts
    // on the last group, so the group steps further down go backwards.
    EXPECT_EQ(m_Buffer->GetCurrentGroupIndex(), 2);
    EXPECT_EQ(m_Buffer->GetActiveCell()->GetId(), m_Cell);
    EXPECT_TRUE(m_Buffer->HasSeveralGroups());
    EXPECT_TRUE(m_Buffer->ShowsCell(m_Db->FindCell(m_Other)));
    EXPECT_FALSE(m_Buffer->ShowsCell(nullptr));

    // -1 selects the first; Prev keeps it; Next walks and stops at the end with true.
    EXPECT_EQ(m_Buffer->GetActiveRecordingId(), -1);
    double t = 0;
    ASSERT_TRUE(m_Buffer->GetActiveRecordingTime(t));
    EXPECT_DOUBLE_EQ(t, At(10));
    EXPECT_TRUE(m_Buffer->PrevRecording());
    EXPECT_EQ(m_Buffer->GetActiveRecordingId(), a);
    EXPECT_TRUE(m_Buffer->NextRecording());
    EXPECT_EQ(m_Buffer->GetActiveRecordingId(), b);
    EXPECT_TRUE(m_Buffer->NextRecording());
    EXPECT_TRUE(m_Buffer->NextRecording());
    EXPECT_EQ(m_Buffer->GetActiveRecordingId(), c);

    // Of two equally near starts the first is taken.
    EXPECT_TRUE(m_Buffer->SelectRecordingNearestTime(At(15)));
    EXPECT_EQ(m_Buffer->GetActiveRecordingId(), a);
    // Second 26 is 4 s from c and 6 s from b.
    EXPECT_TRUE(m_Buffer->SelectRecordingNearestTime(At(26)));
    EXPECT_EQ(m_Buffer->GetActiveRecordingId(), c);

    // Groups step inside the list only; Rebuild keeps the index.
    EXPECT_FALSE(m_Buffer->NextGroup());
    EXPECT_TRUE(m_Buffer->PrevGroup());
    EXPECT_FALSE(m_Buffer->SelectRecordingNearestTime(At(1))); // the spectrum cell has none
    EXPECT_TRUE(m_Buffer->PrevGroup());
    EXPECT_FALSE(m_Buffer->PrevGroup());
    EXPECT_TRUE(m_Buffer->Rebuild());
    EXPECT_EQ(m_Buffer->GetCurrentGroupIndex(), 0);
    EXPECT_EQ(m_Buffer->GetActiveCell()->GetId(), m_Other);

    QString path, time;
    // No record was selected by hand in this group; the time text still shows its only record, at
    // second 5.
    m_Buffer->GetTitleTexts(path, time);
    EXPECT_EQ(path, QStringLiteral("graphs\\Pump\\P1\\Second"));
    EXPECT_EQ(time, FormatMsTime(At(5), true));
}

TEST_F(BufferRecordTest, ProvidersReadThePreviewOnceAndHandOutCopies) {
    Store(m_Cell, 10, true);
    MakeBuffer({m_Cell});
    std::vector<IProviderRec*> ac, dc, speed;
    ASSERT_TRUE(m_Buffer->GetActiveACProviders(ac));
    ASSERT_TRUE(m_Buffer->GetActiveDCProviders(dc));
    ASSERT_TRUE(m_Buffer->GetActiveSpeedProviders(speed));
    ASSERT_EQ(ac.size(), 2u);
    ASSERT_EQ(dc.size(), 2u);
    ASSERT_EQ(speed.size(), 1u);
    EXPECT_EQ(m_Counting->reads, 0); // nothing read before a provider asks

    auto* ac1 = Typed<CProviderRecAC>(ac)[1];
    // The position in the list is not the channel number: DC 0 and 2 are recorded, so the second
    // provider is channel 2. Legends count from one, hence "DC 3".
    auto* dc2 = Typed<CProviderRecDC>(dc)[1];
    auto* rpm = Typed<CProviderRecSpeed>(speed)[0];
    ASSERT_TRUE(ac1 && dc2 && rpm);
    EXPECT_EQ(ac1->GetChannel(), 1);
    EXPECT_EQ(dc2->GetChannel(), 2);
    EXPECT_EQ(ac1->GetKind(), 7);
    EXPECT_EQ(ac1->GetChannelKind(), 2);
    EXPECT_EQ(dc2->GetChannelKind(), 3);
    EXPECT_EQ(rpm->GetChannelKind(), 1);

    CScale y, x;
    // The first question that needs data triggers the single read; the later ones, also from the
    // other providers, are answered from it.
    ASSERT_TRUE(ac1->GetYRange(y));
    EXPECT_FLOAT_EQ(float(y.from), -1.5f);
    EXPECT_FLOAT_EQ(float(y.to), 2.25f);
    ASSERT_TRUE(rpm->GetXRange(x));
    // Five rows 0.02 apart: the last one lies at 4 steps, not 5.
    EXPECT_DOUBLE_EQ(x.to, 4 * 0.02);
    EXPECT_EQ(ac1->GetLegendText(), QStringLiteral("AC 2 (-1.5; 2.25) m/s\u00B2"));
    EXPECT_TRUE(dc2->GetLegendText().startsWith(QStringLiteral("DC 3 (3; 3)")));
    EXPECT_TRUE(rpm->GetLegendText().startsWith(QStringLiteral("Speed (20; 24) Hz")));

    // Copies are the provider's own arrays.
    RecordPreviewChannel* copy = nullptr;
    ASSERT_TRUE(ac1->GetRange(copy));
    // The caller owns the array it is handed and has to delete it.
    std::unique_ptr<RecordPreviewChannel> owned(copy);
    EXPECT_EQ(owned->count, 5);
    EXPECT_EQ(owned->channel, 1);
    // The copy carries no unit although the legend shows one, so a caller cannot take the unit
    // from it.
    EXPECT_TRUE(k220::IsUnitUndefined(owned->unit));
    // Spoils the copy on purpose: the ranges fetched next must still begin with -1.0, which is
    // -1.5 + 0.5 from row 0.
    owned->values[0] = 1000.f;
    std::vector<std::pair<float, float>> ranges;
    double dt = 0;
    ASSERT_TRUE(ac1->GetRanges(ranges, dt));
    EXPECT_EQ(ranges[0].first, -1.0f);
    EXPECT_DOUBLE_EQ(dt, 0.02);
    RecordPreviewChannel* taken = owned.get();
    // The pointer passed in already holds an array; the call answers false and leaves it
    // untouched, while the vector form below succeeds on the same provider.
    EXPECT_FALSE(dc2->GetValues(taken));
    EXPECT_EQ(taken, owned.get());
    std::vector<float> values;
    ASSERT_TRUE(dc2->GetValues(values, dt));
    EXPECT_EQ(values, std::vector<float>(5, 3.f));
    EXPECT_EQ(m_Counting->reads, 1);
}

TEST_F(BufferRecordTest, AFailedPreviewReadIsTriedAgain) {
    Store(m_Cell, 10);
    MakeBuffer({m_Cell});
    std::vector<IProviderRec*> dc;
    ASSERT_TRUE(m_Buffer->GetActiveDCProviders(dc));
    auto* first = Typed<CProviderRecDC>(dc)[0];
    // Set after the providers were fetched, since fetching them reads nothing; the range request
    // below uses the flag up.
    m_Counting->failNext = true;
    CScale y;
    EXPECT_FALSE(first->GetYRange(y));
    // Each request reads again while the read fails.
    m_Counting->failNext = true;
    k220::PhysicalUnit unit;
    first->GetUnit(unit);
    EXPECT_TRUE(k220::IsUnitUndefined(unit));
    ASSERT_TRUE(first->GetYRange(y));
    EXPECT_DOUBLE_EQ(y.to, 4.0);
    first->GetUnit(unit);
    EXPECT_TRUE(k220::UnitsEqual(unit, k220::UnitVolt));
    // Two failed reads and one good one. The last GetUnit adds none, because a successful read is
    // kept.
    EXPECT_EQ(m_Counting->reads, 3);
}
