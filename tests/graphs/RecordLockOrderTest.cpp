// Records made on one thread while another builds the shown list and then destroys the buffer:
// both take the buffer lock before a vector's, so neither waits on the other for good. Under
// the thread sanitizer an inverted order is reported even when the timing lets it pass.
#include "tests/graphs/SpecRecordTestSupport.h"
#include "tests/graphs/TimeBufferSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <set>
#include <thread>

namespace {

// Runs both at once; a pair that has not ended within two minutes is a deadlock, which no
// later test could survive.
void RunTogether(const std::function<void()>& first, const std::function<void()>& second) {
    std::packaged_task<void()> a(first);
    std::packaged_task<void()> b(second);
    std::future<void> doneA = a.get_future();
    std::future<void> doneB = b.get_future();
    std::thread ta(std::move(a));
    std::thread tb(std::move(b));
    for (std::future<void>* done : {&doneA, &doneB}) {
        if (done->wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            std::fprintf(stderr, "record threads deadlocked\n");
            std::abort();
        }
    }
    ta.join();
    tb.join();
    doneA.get();
    doneB.get();
}

constexpr int kRecordLockOrderRecords = 24;
constexpr int kBuilds = 20;

} // namespace

namespace spectest {

class RecordLockOrderSpecTest : public SpecRecordTest {
protected:
    // A buffer in the plain view over a series of stored records, read from the reopened file;
    // null when the cell could not be made.
    std::unique_ptr<CBuffer_Spec> StoredSeriesBuffer(int records) {
        auto* cell = AddSpec(QStringLiteral("S"));
        if (!cell)
            return nullptr;
        const int32_t cellId = cell->GetId();
        StoreSeries(cell, 0, records);
        Reopen();
        CDataCellDynamic* reopened = FindDynCell(cellId);
        if (!reopened)
            return nullptr;
        PlainView();
        return MakeSpecBuffer({reopened}, cellId);
    }
};

TEST_F(RecordLockOrderSpecTest, RecordsMadeWhileTheShownListIsBuiltAndTheBufferDestroyed) {
    auto* cell = AddSpec(QStringLiteral("S"));
    ASSERT_NE(cell, nullptr);
    const int32_t cellId = cell->GetId();
    const std::vector<int32_t> stored = StoreSeries(cell, 0, kRecordLockOrderRecords);
    Reopen();
    CDataCellDynamic* reopened = FindDynCell(cellId);
    ASSERT_NE(reopened, nullptr);
    PlainView();
    View().ViewType = 3; // every record of the vector is shown
    std::unique_ptr<CBuffer_Spec> buffer = MakeSpecBuffer({reopened}, cellId);
    CSpecRecVector* vector = buffer->GetActiveVector();
    ASSERT_NE(vector, nullptr);

    std::set<int32_t> made;
    std::vector<double> firstLines;
    std::vector<size_t> shownSizes;
    RunTogether(
        [&] {
            for (int64_t i = 0; i < kRecordLockOrderRecords; ++i) {
                CRecSpec* record = nullptr;
                CProviderSpecAmplitude* line = nullptr;
                if (vector->GetRecord(i, record) && record->GetAmplitudeProvider(line) && line) {
                    made.insert(record->GetId());
                    firstLines.push_back(line->GetValueAt(0.0));
                }
                buffer->GetActiveRecord();
            }
        },
        [&] {
            for (int i = 0; i < kBuilds; ++i) {
                buffer->BuildDisplayList();
                std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
                shownSizes.push_back(buffer->GetDisplayList().size());
            }
        });
    // The buffer goes on a thread of its own, as a window's does after its worker ended.
    std::thread([&] { buffer.reset(); }).join();

    EXPECT_EQ(made, std::set<int32_t>(stored.begin(), stored.end()));
    ASSERT_EQ(firstLines.size(), size_t(kRecordLockOrderRecords));
    for (double v : firstLines)
        EXPECT_DOUBLE_EQ(v, 1.0);
    ASSERT_EQ(shownSizes.size(), size_t(kBuilds));
    for (size_t n : shownSizes)
        EXPECT_EQ(n, size_t(kRecordLockOrderRecords));
}

// Making a record current writes the buffer's first shown position, which the record stepping
// reads under the buffer's lock: the write takes that lock too (before the vector's), so the
// thread sanitizer sees neither a race nor an inverted order.
TEST_F(RecordLockOrderSpecTest, ARecordMadeCurrentWhileAnotherThreadStepsTheRecords) {
    std::unique_ptr<CBuffer_Spec> buffer = StoredSeriesBuffer(kRecordLockOrderRecords);
    CSpecRecVector* vector = buffer ? buffer->GetActiveVector() : nullptr;
    ASSERT_NE(vector, nullptr);
    std::vector<CRecSpec*> records;
    for (int64_t i = 0; i < kRecordLockOrderRecords; ++i) {
        CRecSpec* record = nullptr;
        ASSERT_TRUE(vector->GetRecord(i, record));
        records.push_back(record);
    }
    int madeCurrent = 0;
    RunTogether(
        [&] {
            for (int round = 0; round < kBuilds; ++round)
                for (CRecSpec* record : records)
                    madeCurrent += vector->SetCurrentRecord(record) ? 1 : 0;
        },
        [&] {
            for (int i = 0; i < kBuilds * kRecordLockOrderRecords; ++i)
                buffer->StepActiveLine(i % 2 ? 1 : -1);
        });
    EXPECT_EQ(madeCurrent, kBuilds * kRecordLockOrderRecords);
}

// The label code reads the vector and rebuilds from the buffer and record with no label lock
// held; a thread that holds the buffer and vector locks reads the labels last. Neither waits on
// the other for good.
TEST_F(RecordLockOrderSpecTest, LabelsReadAndRebuiltWhileAnotherThreadHoldsTheBufferAndVector) {
    std::unique_ptr<CBuffer_Spec> buffer = StoredSeriesBuffer(4);
    CSpecRecVector* vector = buffer ? buffer->GetActiveVector() : nullptr;
    ASSERT_NE(vector, nullptr);
    CRecSpec* record = nullptr;
    CProviderSpecAmplitude* line = nullptr;
    ASSERT_TRUE(vector->GetRecord(0, record) && record->GetAmplitudeProvider(line) && line);
    int rebuilt = 0;
    RunTogether(
        [&] {
            for (int i = 0; i < kBuilds * 5; ++i) {
                line->MarkLabelsDirty();
                line->GetActiveLabelId();
                rebuilt += line->GetLabelList() ? 1 : 0;
            }
        },
        [&] {
            for (int i = 0; i < kBuilds * 5; ++i) {
                std::lock_guard<std::recursive_mutex> lock(buffer->GetLock());
                std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
                line->HasUserLabels();
                line->MarkLabelsDirty();
            }
        });
    EXPECT_EQ(rebuilt, kBuilds * 5);
}

} // namespace spectest

namespace timetest {

using RecordLockOrderTimeTest = TimeBufferTest;

TEST_P(RecordLockOrderTimeTest, RecordsMadeWhileTheShownListIsBuiltAndTheBufferDestroyed) {
    auto* cell = AddTimeCell(QStringLiteral("T"));
    ASSERT_NE(cell, nullptr);
    const int32_t cellId = cell->GetId();
    StoreSeries(cell, kRecordLockOrderRecords);
    Reopen();
    CDataCell* reopened = Find(cellId);
    ASSERT_NE(reopened, nullptr);
    View().ViewType = 4; // the waterfall of every record of the only vector
    View().ViewUnit = k220::UnitMmPerS;
    View().ViewOffset = 1; // the samples as stored
    MakeTimeBuffer({reopened}, cellId);
    std::unique_ptr<CBuffer_Time> buffer = std::move(m_Buffers.back());
    m_Buffers.pop_back();
    CTimeRecVector* vector = buffer->GetActiveVector();
    ASSERT_NE(vector, nullptr);

    std::vector<std::vector<float>> loaded;
    std::vector<size_t> shownSizes;
    RunTogether(
        [&] {
            for (int64_t i = 0; i < kRecordLockOrderRecords; ++i)
                loaded.push_back(Loaded(*buffer, i));
        },
        [&] {
            for (int i = 0; i < kBuilds; ++i) {
                std::vector<IDataProvider*> providers;
                buffer->ListShownProviders(providers);
                shownSizes.push_back(providers.size());
            }
        });
    // The buffer goes on a thread of its own, as a window's does after its worker ended.
    std::thread([&] { buffer.reset(); }).join();

    ASSERT_EQ(loaded.size(), size_t(kRecordLockOrderRecords));
    const std::vector<float> expected = {1.f, 2.f, 3.f, 4.f};
    for (const std::vector<float>& samples : loaded) {
        ASSERT_EQ(samples.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(samples[i], expected[i], Tolerance(expected));
    }
    ASSERT_EQ(shownSizes.size(), size_t(kBuilds));
    for (size_t n : shownSizes)
        EXPECT_EQ(n, size_t(kRecordLockOrderRecords));
}

INSTANTIATE_TEST_SUITE_P(PlainAndPacked, RecordLockOrderTimeTest, ::testing::Bool());

} // namespace timetest
