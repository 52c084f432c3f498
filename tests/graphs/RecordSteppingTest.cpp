// The record and line steps of the frequency-response and octave buffers on real files:
// records stored through the data layer, the file reopened, then the buffer moved by time,
// by index, by step and by line, and the other lines aligned to the active record.
#include "graphs/data/BufferFResp.h"
#include "graphs/data/BufferOctSpec.h"
#include "model/cells/PackedSamples.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

using graphtest::GraphDbTest;

// A buffer whose loaded-list mode and record window the test switches.
template <class Base> class SteppedBuffer : public Base {
public:
    SteppedBuffer(I_Db* db, GraphParams* params, std::atomic<int>* stop) : Base(db, params, stop, nullptr) {}
    bool IsMultiRecordDisplay() override { return listMode; }
    bool IsAllRecordsView() override { return noRecordWindow; }
    bool listMode = false;
    bool noRecordWindow = false;
};

// A stored record of either kind: the second of its time and its speed.
struct RecordSteppingStored {
    double seconds;
    double speed;
};

struct FRespKind {
    using Buffer = SteppedBuffer<CBuffer_FResp>;
    static constexpr int32_t kType = CDataCellFResp::kDataType;
    static int32_t Store(I_Db* db, CDataCell* cell, double ms, double speed) {
        std::vector<uint8_t> params(328);
        const k220::PhysicalUnit excitation = k220::UnitNewton, response = k220::UnitMPerS2;
        std::memcpy(params.data(), &excitation, sizeof excitation);
        std::memcpy(params.data() + sizeof excitation, &response, sizeof response);
        std::vector<FRespSample> items{{1.f, 0.f, 0.5f, 0}, {2.f, 10.f, 0.5f, 0}};
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = int32_t(items.size());
        h.DataStep = 1.0;
        h.Speed = speed;
        int id = -1;
        EXPECT_TRUE(db->SaveFrequencyResponseRecord(cell, id, h, params.data(), items.data()));
        return id;
    }
};

struct OctKind {
    using Buffer = SteppedBuffer<CBuffer_OctSpec>;
    static constexpr int32_t kType = CDataCellOctaveSpec::kDataType;
    static int32_t Store(I_Db*, CDataCell* cell, double ms, double speed) {
        auto* octave = dynamic_cast<CDataCellOctaveSpec*>(cell);
        std::vector<uint8_t> bytes(17);
        const double level = 1.0, frequency = 1000.0;
        std::memcpy(bytes.data(), &level, 8);
        std::memcpy(bytes.data() + 8, &frequency, 8);
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = 1;
        h.Speed = speed;
        int32_t id = 0;
        EXPECT_TRUE(octave && octave->StoreOctaveRecord(id, h, bytes.data(), 1.0, 1.0, 1));
        return id;
    }
};

template <class Kind> class RecordSteppingTest : public GraphDbTest {
protected:
    using Buffer = typename Kind::Buffer;
    using Rec = typename Buffer::RecordType;
    using Vector = typename Buffer::VectorType;

    void SetUp() override {
        GraphDbTest::SetUp();
        // Ascending records, so that a vector position is the order of storing.
        View().OrderType = 1;
        View().WaterfallAxeZ = 1;
    }
    void TearDown() override {
        m_Buffer.reset();
        GraphDbTest::TearDown();
    }
    GraphView& View() { return *m_Params.ViewParams; }

    // A cell with the records; its id.
    int32_t AddWith(const std::vector<RecordSteppingStored>& records) {
        CDataCell* cell = CreateNewDataCell(Kind::kType, m_Db.get(), m_Point);
        cell->SetName(QStringLiteral("C%1").arg(m_CellCount++));
        m_Point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        cell->SetUnit(k220::UnitMPerS2);
        EXPECT_TRUE(cell->InsertIntoDb());
        for (const RecordSteppingStored& s : records)
            m_Ids.push_back(Kind::Store(m_Db.get(), cell, At(s.seconds), s.speed));
        return cell->GetId();
    }
    // The buffer over the cells, in the reopened file.
    Buffer& Make(const std::vector<int32_t>& cells, int32_t active = 0) {
        const int32_t point = m_Point->GetId();
        m_Buffer.reset();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        m_Point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(point));
        SetParamsCells(cells, active);
        m_Buffer = std::make_unique<Buffer>(m_Db.get(), &m_Params, &m_Stop);
        return *m_Buffer;
    }
    Vector* Line(size_t i) { return m_Buffer->GetVectors().at(i); }
    int32_t CurrentId(size_t line) {
        Rec* r = Line(line)->GetCurrentRecord();
        return r ? r->GetId() : -1;
    }
    // The displayed list in loaded-list mode: every record of the active vector in order.
    void ShowAllOfActive() {
        Vector* v = m_Buffer->GetActiveVector();
        int64_t n = 0;
        ASSERT_TRUE(v->GetCount(n));
        m_Buffer->GetDisplayList().clear();
        for (int64_t i = 0; i < n; ++i) {
            Rec* r = nullptr;
            ASSERT_TRUE(v->GetRecord(i, r));
            m_Buffer->GetDisplayList().push_back(r);
        }
    }

    std::unique_ptr<Buffer> m_Buffer;
    std::vector<int32_t> m_Ids;
    int m_CellCount = 0;
};

using Kinds = ::testing::Types<FRespKind, OctKind>;
TYPED_TEST_SUITE(RecordSteppingTest, Kinds);

// Two records equally far from the time: the first in vector order wins, over the index and
// in the loaded list, whichever way the records are ordered.
TYPED_TEST(RecordSteppingTest, NearestTimeTakesTheFirstOfEqualsInVectorOrder) {
    const int32_t cell = this->AddWith({{0, 25}, {10, 25}, {20, 25}});
    const int32_t at10 = this->m_Ids[1], at20 = this->m_Ids[2];
    struct Case {
        int order;
        bool listMode;
        int32_t expected;
    } cases[] = {{1, false, at10}, {2, false, at20}, {1, true, at10}, {2, true, at20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " list " << c.listMode);
        this->View().OrderType = c.order;
        auto& b = this->Make({cell});
        b.listMode = c.listMode;
        if (c.listMode)
            this->ShowAllOfActive();
        ASSERT_TRUE(b.SelectRecordNearestTime(GraphDbTest::At(15)));
        EXPECT_EQ(this->CurrentId(0), c.expected);
        // The buffer was told: the shown record is the new one.
        ASSERT_FALSE(b.GetDisplayList().empty());
        if (!c.listMode) {
            EXPECT_EQ(b.GetDisplayList().front()->GetId(), c.expected);
        }
    }
}

// In the loaded list the nearest record may be on another line, which then becomes the active
// one; the other lines follow it.
TYPED_TEST(RecordSteppingTest, NearestShownRecordOfAnotherLineMakesItActive) {
    const int32_t a = this->AddWith({{0, 25}, {10, 25}});
    const int32_t b = this->AddWith({{30, 25}, {40, 25}});
    const int32_t at40 = this->m_Ids[3];
    auto& buffer = this->Make({a, b});
    buffer.listMode = true;
    this->ShowAllOfActive();
    typename TestFixture::Rec* r = nullptr;
    ASSERT_TRUE(this->Line(1)->GetRecord(1, r));
    buffer.GetDisplayList().push_back(r);
    ASSERT_TRUE(buffer.SelectRecordNearestTime(GraphDbTest::At(39)));
    EXPECT_EQ(buffer.GetActiveVector(), this->Line(1));
    EXPECT_EQ(this->m_Params.ActiveCell, b);
    EXPECT_EQ(this->CurrentId(1), at40);
    // Line a follows by its key: the latest in time for responses, the first for octaves.
    const size_t follower = std::is_same_v<TypeParam, OctKind> ? 0 : 1;
    EXPECT_EQ(this->Line(0)->GetCurrentIndex(), int64_t(follower));
    EXPECT_EQ(this->CurrentId(0), this->m_Ids[follower]);
}

TYPED_TEST(RecordSteppingTest, NearestTimeFailsWithoutRecords) {
    const int32_t empty = this->AddWith({});
    auto& b = this->Make({empty});
    EXPECT_FALSE(b.SelectRecordNearestTime(GraphDbTest::At(0)));
    b.listMode = true;
    EXPECT_FALSE(b.SelectRecordNearestTime(GraphDbTest::At(0)));
    // An empty buffer has nothing to step either.
    EXPECT_FALSE(b.StepActiveRecord(1));
    EXPECT_FALSE(b.HasRecords());
}

TYPED_TEST(RecordSteppingTest, ActiveIndexPastTheEndTakesTheLastRecord) {
    const int32_t cell = this->AddWith({{0, 25}, {10, 25}, {20, 25}});
    this->Make({cell});
    ASSERT_TRUE(this->Line(0)->SetActiveIndex(99));
    EXPECT_EQ(this->Line(0)->GetCurrentIndex(), 2);
    EXPECT_EQ(this->CurrentId(0), this->m_Ids[2]);
}

// One line: the window starts at the active index; several: at the active line's place;
// with no record window it stays.
TYPED_TEST(RecordSteppingTest, ActiveRecordMovesTheRecordWindowStart) {
    const int32_t a = this->AddWith({{0, 25}, {10, 25}, {20, 25}});
    const int32_t b = this->AddWith({{5, 25}, {15, 25}});
    {
        auto& one = this->Make({a});
        typename TestFixture::Rec* r = nullptr;
        ASSERT_TRUE(this->Line(0)->GetRecord(2, r));
        one.SetFirstShownPosition(-1);
        ASSERT_TRUE(this->Line(0)->SetActiveRecord(r));
        EXPECT_EQ(one.GetFirstShownPosition(), 2);
        one.noRecordWindow = true;
        one.SetFirstShownPosition(-1);
        ASSERT_TRUE(this->Line(0)->SetActiveRecord(r));
        EXPECT_EQ(one.GetFirstShownPosition(), -1);
    }
    auto& two = this->Make({a, b}, b);
    ASSERT_EQ(two.GetActiveVector(), this->Line(1));
    typename TestFixture::Rec* r = nullptr;
    ASSERT_TRUE(this->Line(1)->GetRecord(0, r));
    two.SetFirstShownPosition(-1);
    ASSERT_TRUE(this->Line(1)->SetActiveRecord(r));
    EXPECT_EQ(two.GetFirstShownPosition(), 1);
    // A record of another vector is not found in this one.
    EXPECT_FALSE(this->Line(0)->SetActiveRecord(r));
}

TYPED_TEST(RecordSteppingTest, LineStepStaysInsideTheLinesAndSetsTheActiveCell) {
    const std::vector<int32_t> cells{this->AddWith({{0, 25}}), this->AddWith({{1, 25}}),
                                     this->AddWith({{2, 25}})};
    auto& b = this->Make(cells, cells[2]);
    struct Step {
        int step;
        size_t line;
    } steps[] = {{+1, 2}, {-1, 1}, {-1, 0}, {-1, 0}, {-5, 0}, {+2, 2}, {+9, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << s.step);
        ASSERT_TRUE(b.StepActiveLine(s.step));
        EXPECT_EQ(b.GetActiveVector(), this->Line(s.line));
        EXPECT_EQ(this->m_Params.ActiveCell, cells[s.line]);
    }
    // The density keys' name for the same step.
    ASSERT_TRUE(b.StepActiveVector(-1));
    EXPECT_EQ(this->m_Params.ActiveCell, cells[1]);
}

// A loaded vector counts by its entries, one that is not loaded by its cell's data flag
// (without loading it).
TYPED_TEST(RecordSteppingTest, HasRecordsCountsAnUnloadedVectorByItsCell) {
    const int32_t empty = this->AddWith({});
    const int32_t full = this->AddWith({{0, 25}, {10, 25}});
    EXPECT_FALSE(this->Make({empty}).HasRecords());
    auto& b = this->Make({empty, full});
    EXPECT_TRUE(b.HasRecords());
    EXPECT_FALSE(this->Line(1)->IsLoaded());
    // Loaded without a kept record: the cell's flag no longer counts.
    ASSERT_TRUE(this->Line(1)->KeepTimes({GraphDbTest::At(99)}));
    ASSERT_TRUE(this->Line(1)->IsLoaded());
    EXPECT_FALSE(b.HasRecords());
    ASSERT_TRUE(this->Line(1)->KeepTimes({GraphDbTest::At(10)}));
    EXPECT_TRUE(b.HasRecords());
}

// The step stays within the records and scrolls the record window (width 2) unless the view
// keeps none; the shown record follows.
TYPED_TEST(RecordSteppingTest, RecordStepMovesWithinTheRecordsAndTheWindow) {
    g_UserGlobalSettings.StackedGraphCnt = 2;
    const int32_t cell = this->AddWith({{0, 25}, {10, 25}, {20, 25}, {30, 25}, {40, 25}});
    auto& b = this->Make({cell});
    ASSERT_TRUE(this->Line(0)->SetActiveIndex(0));
    b.SetFirstShownPosition(0);
    struct Step {
        int step;
        int64_t index;
        int first;
    } steps[] = {{+3, 3, 2}, {+9, 4, 3}, {-1, 3, 3}, {-9, 0, 0}, {-1, 0, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << s.step);
        ASSERT_TRUE(b.StepActiveRecord(s.step));
        EXPECT_EQ(this->Line(0)->GetCurrentIndex(), s.index);
        EXPECT_EQ(b.GetFirstShownPosition(), s.first);
        ASSERT_EQ(b.GetDisplayList().size(), 1u);
        EXPECT_EQ(b.GetDisplayList().front()->GetId(), this->m_Ids[size_t(s.index)]);
    }
    b.noRecordWindow = true;
    ASSERT_TRUE(b.StepActiveRecord(+4));
    EXPECT_EQ(this->Line(0)->GetCurrentIndex(), 4);
    EXPECT_EQ(b.GetFirstShownPosition(), 0);
    g_UserGlobalSettings.StackedGraphCnt = 8;
}

class FRespAlignTest : public RecordSteppingTest<FRespKind> {};

// The frequency-response lines line up by the record order key: time, sequence number or
// speed; a key outside 1 to 3 takes the program's.
TEST_F(FRespAlignTest, OtherLinesFollowTheRecordOrderKey) {
    // Active a1: second 10, sequence 1, speed 20.
    const int32_t a = AddWith({{0, 10}, {10, 20}, {20, 30}});
    // b0 nearest in time, b1 by sequence, b2 by speed.
    const int32_t b = AddWith({{9, 40}, {30, 60}, {50, 21}});
    const int32_t b0 = m_Ids[3], b1 = m_Ids[4], b2 = m_Ids[5];
    struct Case {
        int axeZ;
        int sortSetting;
        int32_t expected;
    } cases[] = {{1, 1, b0}, {2, 1, b1}, {3, 1, b2}, {0, 3, b2}, {7, 2, b1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "WaterfallAxeZ " << c.axeZ);
        View().WaterfallAxeZ = c.axeZ;
        g_UserGlobalSettings.SortMeasBy = c.sortSetting;
        auto& buffer = Make({a, b});
        ASSERT_TRUE(Line(0)->SetActiveIndex(1));
        ASSERT_EQ(CurrentId(0), m_Ids[1]);
        ASSERT_TRUE(buffer.AlignOtherLines());
        EXPECT_EQ(CurrentId(1), c.expected);
    }
    g_UserGlobalSettings.SortMeasBy = 1;
}

TEST_F(FRespAlignTest, StepsAndTimeSelectionAlignTheOtherLines) {
    const int32_t a = AddWith({{0, 25}, {10, 25}, {20, 25}});
    const int32_t b = AddWith({{1, 25}, {11, 25}, {21, 25}});
    auto& buffer = Make({a, b});
    ASSERT_TRUE(Line(0)->SetActiveIndex(0));
    ASSERT_TRUE(buffer.StepActiveRecord(+1));
    EXPECT_EQ(CurrentId(1), m_Ids[4]);
    ASSERT_TRUE(buffer.SelectRecordNearestTime(At(19)));
    EXPECT_EQ(CurrentId(0), m_Ids[2]);
    EXPECT_EQ(CurrentId(1), m_Ids[5]);
    // One line, or no active record: nothing to align.
    auto& one = Make({a});
    EXPECT_FALSE(one.AlignOtherLines());
}

class OctAlignTest : public RecordSteppingTest<OctKind> {};

TEST_F(OctAlignTest, EveryOtherLineGoesToItsFirstRecord) {
    const int32_t a = AddWith({{0, 25}, {10, 25}, {20, 25}});
    const int32_t b = AddWith({{9, 25}, {19, 25}, {29, 25}});
    const int32_t c = AddWith({{2, 25}, {12, 25}});
    auto& buffer = Make({a, b, c});
    ASSERT_TRUE(Line(1)->SetActiveIndex(2));
    ASSERT_TRUE(Line(2)->SetActiveIndex(1));
    ASSERT_TRUE(Line(0)->SetActiveIndex(2));
    ASSERT_TRUE(buffer.AlignOtherLines());
    EXPECT_EQ(Line(0)->GetCurrentIndex(), 2);
    EXPECT_EQ(Line(1)->GetCurrentIndex(), 0);
    EXPECT_EQ(Line(2)->GetCurrentIndex(), 0);
}

TEST_F(OctAlignTest, RecordPageStaysInLoadedListMode) {
    const int32_t a = AddWith({{0, 25}, {10, 25}, {20, 25}, {30, 25}});
    auto& buffer = Make({a});
    ASSERT_TRUE(Line(0)->SetActiveIndex(0));
    buffer.listMode = true;
    EXPECT_TRUE(buffer.StepRecordPage(3));
    EXPECT_EQ(Line(0)->GetCurrentIndex(), 0);
    buffer.listMode = false;
    EXPECT_TRUE(buffer.StepRecordPage(3));
    EXPECT_EQ(Line(0)->GetCurrentIndex(), 3);
    EXPECT_TRUE(buffer.StepRecordPage(-2));
    EXPECT_EQ(Line(0)->GetCurrentIndex(), 1);
}

} // namespace
