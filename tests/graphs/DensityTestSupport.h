/*
 * Gives the density tests a database with density cells and a buffer over them. Records go in
 * through the cell, Reopen makes the next reads come from the file, and MakeDensity then builds
 * the buffer on the shared parameters, stop flag and cursor. Reopen invalidates cell pointers, so
 * take the ids before it.
 */
#pragma once

// Density cells with records written through the cell, and a density buffer over them.
#include "GraphDataFixture.h"

#include "core/k220/DensityHistogram.h"
#include "graphs/data/Cursor.h"
#include "graphs/density/BufferDensity.h"

#include <cmath>
#include <map>

namespace graphtest {

// Edge k of the scheme base 2, five classes a base.
inline double Edge(int k) {
    // Edge(0) is 1, Edge(5) is 2 and Edge(-1) is 0.8706. Must agree with the interval and band
    // count set in Histogram.
    return std::pow(2.0, k / 5.0);
}

inline k220::DensityHistogram Histogram(std::map<int32_t, uint32_t> positive, uint32_t zero = 0,
                                        std::map<int32_t, uint32_t> negative = {}) {
    k220::DensityHistogram h;
    h.interval = 2;
    h.bandsPerInterval = 5;
    h.zeroCount = zero;
    h.positiveBands = std::move(positive);
    h.negativeBands = std::move(negative);
    return h;
}

class DensityTest : public GraphDbTest {
protected:
    void TearDown() override {
        // The buffer points into the database, so it goes first.
        m_Buffer.reset();
        GraphDbTest::TearDown();
    }
    CDataCellDensity* AddDensity(const QString& name = QStringLiteral("Density")) {
        return AddCell<CDataCellDensity>(35, name);
    }
    static int32_t Write(CDataCellDensity* cell, double ms, const k220::DensityHistogram& h) {
        int32_t id = 0;
        EXPECT_TRUE(cell->WriteDensityRecord(id, MsToFileTime(ms), 2, h, 1));
        return id;
    }
    // n records one second apart from At(0), each with the classes 0 (1), 1 (1) and 2 (2).
    std::vector<int32_t> WriteSeries(CDataCellDensity* cell, int n, double spacingSeconds = 1.0) {
        std::vector<int32_t> ids;
        // One transaction spares a commit per record.
        m_Db->BeginTransaction();
        for (int i = 0; i < n; ++i)
            ids.push_back(Write(cell, At(i * spacingSeconds), Histogram({{0, 1}, {1, 1}, {2, 2}})));
        m_Db->CommitTransaction();
        return ids;
    }
    void Reopen() {
        // m_Point dies with the closed database and is found again by its id.
        const int32_t point = m_Point->GetId();
        m_Buffer.reset();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
        m_Point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(point));
        ASSERT_NE(m_Point, nullptr);
    }
    CBuffer_Density& MakeDensity(const std::vector<int32_t>& cellIds, int32_t active = 0) {
        SetParamsCells(cellIds, active);
        // Replaces an earlier buffer, whose records and providers are gone afterwards.
        m_Buffer = std::make_unique<CBuffer_Density>(m_Db.get(), &m_Params, &m_Stop, &m_Cursor);
        return *m_Buffer;
    }
    GraphView& View() { return *m_Params.ViewParams; }
    static std::vector<int32_t> Ids(CDensityRecVector& v) {
        std::vector<int32_t> ids;
        for (const RecordIndexEntry& e : v.CopyEntries())
            ids.push_back(e.Header.Id);
        return ids;
    }
    static std::vector<int32_t> Ids(const std::vector<CRecDensity*>& records) {
        std::vector<int32_t> ids;
        for (const CRecDensity* r : records)
            ids.push_back(r->GetId());
        return ids;
    }

    CCursorDynamic m_Cursor;
    // Declared after m_Cursor and so destroyed before it, since the buffer keeps the cursor's
    // address.
    std::unique_ptr<CBuffer_Density> m_Buffer;
};

} // namespace graphtest
