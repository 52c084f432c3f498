#pragma once

// Time records stored through the data layer into a real SQLite file, reopened, and their real
// lines through the time buffer, for the time painters' tests.
#include "SpecRecordTestSupport.h"

#include "graphs/data/BufferTime.h"
#include "graphs/data/TimeLine.h"

#include <memory>
#include <vector>

namespace time_records {

// Time records stored through the data layer into a real file, reopened, and their lines.
class TimeRecords : public spectest::SpecRecordTest {
public:
    void Start() { SetUp(); }
    void Stop() {
        m_Buffer.reset();
        TearDown();
    }
    void TestBody() override {}

    // Stores the records (samples with the tacho flags at the marks) into one cell.
    void Store(const std::vector<std::vector<float>>& records, const std::vector<int>& marks, double stepMs) {
        auto* cell = AddSpec<CDataCellTime>(QStringLiteral("T1"), k220::UnitMPerS2);
        ASSERT_NE(cell, nullptr);
        for (size_t r = 0; r < records.size(); ++r) {
            std::vector<DynSample> samples;
            for (float v : records[r])
                samples.push_back({v, 0});
            for (int m : marks)
                samples[size_t(m)].flag = 1;
            int32_t id = 0;
            ASSERT_TRUE(cell->StoreTimeRecordValues(id, MsToFileTime(At(60.0 * double(r + 1))),
                                                    int32_t(samples.size()), stepMs, DBL_MAX, 1,
                                                    samples.data(), 0.f, 0, 0.0, 0, 0));
        }
        m_CellId = cell->GetId();
        Reopen();
    }
    // The lines of the stored records through the time buffer.
    std::vector<CTimeRecLine*> OpenLines(ICCursor* cursor = nullptr) {
        std::vector<CTimeRecLine*> lines;
        auto* cell = m_Db->FindCell(m_CellId);
        if (!cell)
            return lines;
        m_Params.Cells.RemoveAll();
        m_Params.AddCell(cell->GetId(), cell->GetName(), cell->GetDataType());
        m_Params.ActiveCell = 0;
        View().ViewUnit = k220::UnitMPerS2;
        m_Buffer = std::make_unique<CBuffer_Time>(m_Db.get(), &m_Params, &m_Stop, cursor);
        TimeRecordProviderFactories f;
        f.NewTimeLine = [](CRecTime* r) -> IProviderTimeLine* { return new CTimeRecLine(r); };
        m_Buffer->SetProviderFactories(f);
        m_Buffer->BuildDisplayList();
        CTimeRecVector* vector = m_Buffer->GetActiveVector();
        int64_t count = 0;
        if (!vector || !vector->GetCount(count))
            return lines;
        for (int64_t i = 0; i < count; ++i) {
            CRecTime* rec = nullptr;
            if (vector->GetRecord(i, rec) && rec)
                lines.push_back(dynamic_cast<CTimeRecLine*>(rec->GetTimeLine()));
        }
        return lines;
    }
    using spectest::SpecRecordTest::View;

    int32_t m_CellId = 0;
    std::unique_ptr<CBuffer_Time> m_Buffer;
};

} // namespace time_records
