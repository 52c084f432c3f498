#pragma once

// A real SQLite file with orbit cells (probes on inputs 1 and 2 of the point, angles set on the
// point's channel sensors) whose records are stored through the data layer, plain or packed,
// and the orbit buffer over them, made after the file is reopened.
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/OrbitProviders.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/SensorSettings.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace orbittest {

struct OrbitShape {
    double stepMs = 1.0;
    float dcA = 0.f;
    float dcB = 0.f;
    double speedHz = 25.0;
};

class OrbitRecordTest : public graphtest::GraphDbTest {
protected:
    // An orbit cell in µm on inputs 1 and 2; the view shows µm too.
    CDataCellOrbit* AddOrbit(const QString& name = QStringLiteral("Orbit")) {
        auto* cell = AddCell<CDataCellOrbit>(CDataCellOrbit::kDataType, name);
        if (!cell)
            return nullptr;
        cell->SetUnit(k220::UnitMicrometre);
        cell->SetInput(1, 0);
        cell->SetInput(2, 1);
        EXPECT_TRUE(cell->InsertIntoDb());
        m_Params.ViewParams->ViewUnit = k220::UnitMicrometre;
        return cell;
    }
    // Probe angles on the point's positions 1 and 2 (DBL_MAX: unset).
    void SetAngles(double a, double b) {
        ChannelSensorRec block[kChannelSensorCount];
        ResetChannelSensors6(block);
        block[0].SensorId = 5;
        block[0].Angle = a;
        block[1].SensorId = 6;
        block[1].Angle = b;
        ASSERT_TRUE(m_Point->SetChannelSensors(block, false));
    }
    // Stores the samples at the program time; the new record's id.
    int32_t StoreOrbit(CDataCellOrbit* cell, double ms, const std::vector<OrbitSample>& s,
                       const OrbitShape& shape = {}, bool packed = false) {
        DynRecordPackingScope scope(packed);
        EXPECT_TRUE(cell->StoreOrbitRecordValues(0, MsToFileTime(ms), int32_t(s.size()), shape.stepMs,
                                                 shape.speedHz, 1, s.data(), 1.f, 2.f, shape.dcA, shape.dcB,
                                                 3, 0, 0));
        return graphtest::SqliteTool(m_Path, QStringLiteral("SELECT max(ID) FROM Tbl_Cell_Dyns;")).toInt();
    }
    // Closes the file and opens it again; the cells are found again by id, the branches here.
    void Reopen() {
        const int32_t machine = m_Machine->GetId(), point = m_Point->GetId();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        Open();
        m_Machine = m_Db->FindTreeItem(machine);
        m_Point = m_Db->FindTreeItem(point);
        ASSERT_NE(m_Point, nullptr);
    }
    // The buffer over the listed cell ids (after Reopen).
    std::unique_ptr<CBuffer_Orbit> MakeOrbitBuffer(const std::vector<int32_t>& ids, int32_t active = 0) {
        SetParamsCells(ids, active);
        return std::make_unique<CBuffer_Orbit>(m_Db.get(), &m_Params, &m_Stop, nullptr);
    }
    // n samples: a = i, b = 2 i, flag from the function.
    static std::vector<OrbitSample> Ramp(int n, uint8_t (*flag)(int) = nullptr) {
        std::vector<OrbitSample> s;
        for (int i = 0; i < n; ++i)
            s.push_back({float(i), float(2 * i), flag ? flag(i) : uint8_t(0)});
        return s;
    }
    static std::vector<int32_t> OrbitIds(CRecOrbitVector& v) {
        std::vector<int32_t> ids;
        for (const RecordIndexEntry& e : v.CopyEntries())
            ids.push_back(e.Header.Id);
        return ids;
    }
};

} // namespace orbittest
