#pragma once

// A real SQLite file with order-analysis cells (plain and min/max) whose records are stored
// through the data layer, reopened through a database that counts its batch reads, and the
// order-analysis buffer over them. The order lines are stand-ins that keep the blocks the
// record hands them and count their loads.
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/Cursor.h"
#include "model/cells/PackedSamples.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace ordatest {

// Reads the block (loading it when released); the value at an order that a point has exactly.
template <class Point> class FakeBlock : public IFreeAbleMemory {
public:
    explicit FakeBlock(CRecOrdA* record) : m_pRecord(record) {}
    bool LoadData() override {
        ++m_Loads;
        return m_pRecord->LoadData();
    }
    std::vector<Point> Points() {
        void* block = nullptr;
        uint64_t size = 0;
        std::vector<Point> v;
        if (GetData(block, size)) {
            v.resize(size / sizeof(Point));
            if (!v.empty())
                std::memcpy(v.data(), block, v.size() * sizeof(Point));
            std::free(block);
        }
        return v;
    }
    CRecOrdA* m_pRecord;
    int m_Loads = 0;
};

class FakeOrdALine : public IProviderOrdALine, public FakeBlock<OrdALinePoint> {
public:
    using FakeBlock::FakeBlock;
    double GetValueAt(double x) override {
        for (const OrdALinePoint& p : Points())
            if (double(p.Order) == x)
                return p.Value;
        return 0;
    }
};

class FakeOrdAPolar : public IDataProvider, public FakeBlock<OrdAPolarPoint> {
public:
    using FakeBlock::FakeBlock;
};

// Keeps the records it is given and counts the refills.
class FakePolarPlot : public IProviderPolar {
public:
    std::vector<CRecOrdA*> m_Records;
    int m_Refills = 0;
    bool m_Rescale = true;
};

class FakeFilteredOrbit : public IProviderPolar {
public:
    CRecOrdA* a = nullptr;
    CRecOrdA* b = nullptr;
};

// The real database that counts its batch reads and the records asked for in each.
class CountingDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    bool ReadDynDataBatch(CDataCell* cell, std::map<int, DynRecordInfo>& batch) override {
        batchSizes.push_back(int(batch.size()));
        return DB_SQLite::ReadDynDataBatch(cell, batch);
    }
    std::vector<int> batchSizes;
};

struct OrderPoint {
    float order;
    float amplitude;
    float phase = 0;
    float lower = 0;
    float upper = 0;
    uint8_t flag = 0;
};

class OrdATest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        for (size_t i = 0; i < std::size(kSettings); ++i)
            m_Kept[i] = g_UserGlobalSettings.*kSettings[i];
        g_UserGlobalSettings.WaterfallMaxGraphCnt = 512;
        g_UserGlobalSettings.OrdaViewType = 1;
        g_UserGlobalSettings.PhaseType = 1;
        g_UserGlobalSettings.DisplayUserLabel = 0;
        g_UserGlobalSettings.DetectType_Acc = 1;
        g_UserGlobalSettings.DetectType_Vel = 1;
        g_UserGlobalSettings.DetectType_Disp = 1;
    }
    void TearDown() override {
        m_Buffers.clear();
        GraphDbTest::TearDown();
        for (size_t i = 0; i < std::size(kSettings); ++i)
            g_UserGlobalSettings.*kSettings[i] = m_Kept[i];
    }

    // An order cell (13) or a min/max order cell (39) in the unit.
    CDataCellOrderType* AddOrderCell(const QString& name, int32_t type = CDataCellOrder::kDataType,
                                     const k220::PhysicalUnit& unit = k220::UnitMmPerS) {
        auto* cell = AddCell<CDataCellOrderType>(type, name);
        if (!cell)
            return nullptr;
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    // One record of the points at the program time; its id.
    static int32_t StoreOrder(CDataCellOrderType* cell, double ms, const std::vector<OrderPoint>& points,
                              double speedHz = 25.0, uint8_t reversed = 0) {
        std::vector<OrderLineSample> s;
        for (const OrderPoint& p : points)
            s.push_back({p.amplitude, p.phase, p.lower, p.upper, p.order, p.flag});
        int32_t id = 0;
        EXPECT_TRUE(cell->StoreOrderRecordValues(id, MsToFileTime(ms), int32_t(s.size()), speedHz, 1,
                                                 s.data(), 3, 0, reversed, 0));
        return id;
    }
    // count records of orders 1..3, one a second, the speed rising by 0.1 Hz a record.
    void StoreRun(CDataCellOrderType* cell, int count, int orders = 3) {
        // One transaction: a commit a record would make large runs slow.
        ASSERT_TRUE(m_Db->BeginTransaction());
        for (int i = 0; i < count; ++i) {
            std::vector<OrderPoint> p;
            for (int k = 1; k <= orders; ++k)
                p.push_back({float(k), float(i + k), float(10 * k)});
            StoreOrder(cell, At(double(i)), p, 10.0 + 0.1 * i);
        }
        ASSERT_TRUE(m_Db->CommitTransaction());
    }
    // Closes the file and opens it again through the counting database.
    void Reopen() {
        const int32_t point = m_Point->GetId();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        auto db = std::make_unique<CountingDb>(QStringLiteral("Test"), &m_Sink);
        m_pCounting = db.get();
        ASSERT_TRUE(db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
        m_Db = std::move(db);
        m_Point = m_Db->FindTreeItem(point);
        ASSERT_NE(m_Point, nullptr);
    }
    static OrdAProviderFactories FakeFactories() {
        OrdAProviderFactories f;
        f.NewAmplitude = [](CRecOrdA* r) { return new FakeOrdALine(r); };
        f.NewPhase = [](CRecOrdA* r) { return new FakeOrdALine(r); };
        f.NewPolarData = [](CRecOrdA* r) { return new FakeOrdAPolar(r); };
        f.NewPolarByOrder = [](CBuffer_OrdA*, const std::vector<CRecOrdA*>& records) {
            auto* plot = new FakePolarPlot;
            plot->m_Records = records;
            return plot;
        };
        f.SetPolarByOrderRecords = [](IProviderPolar* p, const std::vector<CRecOrdA*>& records) {
            auto* plot = static_cast<FakePolarPlot*>(p);
            plot->m_Records = records;
            plot->m_Rescale = true;
            ++plot->m_Refills;
        };
        f.NewFilteredOrbit = [](CRecOrdA* a, CRecOrdA* b) {
            auto* orbit = new FakeFilteredOrbit;
            orbit->a = a;
            orbit->b = b;
            return orbit;
        };
        return f;
    }
    // The buffer over the cell ids (found again after Reopen), with stand-in providers.
    CBuffer_OrdA& MakeOrdABuffer(const std::vector<int32_t>& ids, int32_t active = 0,
                                 ICCursor* cursor = nullptr) {
        SetParamsCells(ids, active);
        m_Buffers.push_back(std::make_unique<CBuffer_OrdA>(m_Db.get(), &m_Params, &m_Stop, cursor));
        m_Buffers.back()->SetProviderFactories(FakeFactories());
        return *m_Buffers.back();
    }
    static FakeOrdALine* Amplitude(CRecOrdA* r) {
        return static_cast<FakeOrdALine*>(r->GetAmplitudeProvider());
    }
    static FakeOrdALine* Phase(CRecOrdA* r) { return static_cast<FakeOrdALine*>(r->GetPhaseProvider()); }
    static FakeOrdAPolar* Polar(CRecOrdA* r) { return static_cast<FakeOrdAPolar*>(r->GetPolarProvider()); }
    static std::vector<int32_t> ShownIds(CBuffer_OrdA& b) {
        std::vector<int32_t> ids;
        for (CRecOrdA* r : b.GetDisplayList())
            ids.push_back(r->GetId());
        return ids;
    }

    static constexpr int32_t cUserGlobalSettings::*kSettings[] = {&cUserGlobalSettings::WaterfallMaxGraphCnt,
                                                                  &cUserGlobalSettings::OrdaViewType,
                                                                  &cUserGlobalSettings::PhaseType,
                                                                  &cUserGlobalSettings::DisplayUserLabel,
                                                                  &cUserGlobalSettings::DetectType_Acc,
                                                                  &cUserGlobalSettings::DetectType_Vel,
                                                                  &cUserGlobalSettings::DetectType_Disp,
                                                                  &cUserGlobalSettings::OrderType};
    int32_t m_Kept[std::size(kSettings)] = {};
    CountingDb* m_pCounting = nullptr;
    std::vector<std::unique_ptr<CBuffer_OrdA>> m_Buffers;
};

} // namespace ordatest
