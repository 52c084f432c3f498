#pragma once

// The order-analysis buffer over a real SQLite file with the real order providers; the two
// lines count their loads, and the database can be told to fail its label reads.
#include "graphs/data/OrdALine.h"
#include "graphs/data/OrdAPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"
#include "tests/graphs/OrdARecordSupport.h"

#include <memory>
#include <vector>

namespace ordatest {

template <class Line> class CountingLine : public Line {
public:
    using Line::Line;
    bool LoadData() override {
        ++m_Loads;
        return Line::LoadData();
    }
    int m_Loads = 0;
};
using CountingAmplitude = CountingLine<CProviderOrdAAmplitude>;
using CountingPhase = CountingLine<CProviderOrdAPhase>;

class LabelDb : public CountingDb {
public:
    using CountingDb::CountingDb;
    bool ReadLabels(CDataCell* cell, int recordId, Labels* labels) override {
        return !failReads && CountingDb::ReadLabels(cell, recordId, labels);
    }
    bool failReads = false;
};

class OrdAProviderTest : public OrdATest {
protected:
    // As the base's reopen, through a database whose label reads can fail.
    void ReopenWithLabels() {
        const int32_t point = m_Point->GetId(), machine = m_Machine->GetId();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        auto db = std::make_unique<LabelDb>(QStringLiteral("Test"), &m_Sink);
        m_pLabelDb = db.get();
        m_pCounting = db.get();
        ASSERT_TRUE(db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
        m_Db = std::move(db);
        m_Point = m_Db->FindTreeItem(point);
        m_Machine = m_Db->FindTreeItem(machine);
        ASSERT_NE(m_Point, nullptr);
    }
    // The buffer with the real providers, the lines counting their loads.
    CBuffer_OrdA& MakeRealBuffer(const std::vector<int32_t>& ids, int32_t active = 0) {
        CBuffer_OrdA& buffer = MakeOrdABuffer(ids, active);
        OrdAProviderFactories f = MakeOrdAProviderFactories();
        f.NewAmplitude = [](CRecOrdA* r) -> IProviderOrdALine* { return new CountingAmplitude(r); };
        f.NewPhase = [](CRecOrdA* r) -> IProviderOrdALine* { return new CountingPhase(r); };
        buffer.SetProviderFactories(f);
        return buffer;
    }
    // One cell of one record of the points, reopened; its record in a real buffer.
    CRecOrdA* OneRecord(const std::vector<OrderPoint>& points, double speed = 25.0, uint8_t reversed = 0) {
        CDataCellOrderType* cell = AddOrderCell(QStringLiteral("Ord"));
        StoreOrder(cell, At(0), points, speed, reversed);
        m_CellId = cell->GetId();
        ReopenWithLabels();
        if (k220::IsUnitUndefined(m_Params.ViewParams->ViewUnit))
            m_Params.ViewParams->ViewUnit = k220::UnitMmPerS;
        CBuffer_OrdA& buffer = MakeRealBuffer({m_CellId});
        CRecOrdA* record = nullptr;
        EXPECT_TRUE(buffer.GetActiveVector() && buffer.GetActiveVector()->GetRecord(0, record));
        return record;
    }
    static CountingAmplitude* Amp(CRecOrdA* r) {
        return static_cast<CountingAmplitude*>(r->GetAmplitudeProvider());
    }
    static CountingPhase* Ph(CRecOrdA* r) { return static_cast<CountingPhase*>(r->GetPhaseProvider()); }
    // The stored labels of the record, read from its row.
    std::vector<std::pair<QString, int>> StoredLabels(CRecOrdA* r) {
        Labels stored;
        EXPECT_TRUE(m_Db->ReadLabels(r->GetDataCell(), r->GetId(), &stored));
        std::vector<std::pair<QString, int>> out;
        for (int i = 0; i < stored.vLabels.GetCount(); ++i)
            out.emplace_back(stored.vLabels[i]->text, stored.vLabels[i]->graphType);
        return out;
    }

    int32_t m_CellId = 0;
    LabelDb* m_pLabelDb = nullptr;
};

} // namespace ordatest
