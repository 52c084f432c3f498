#pragma once

// Static cells with stored values on a real file, under machines and points of the test's
// choosing, and the older static trend buffer of a window listing them.
#include "GraphDataFixture.h"

#include "graphs/data/ProviderTrend.h"
#include "graphs/data/TrendBuffers.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/Labels.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SdsInt.h"

namespace trendtest {

// Seconds after the fixture's day start, the value and, for amplitude-phase values, a phase.
struct Value {
    double seconds;
    double value;
    double phase = DBL_MAX;
    int32_t severity = -1;
};

// A stored label as the cell's row holds it.
struct RowLabel {
    QString guid;
    int graphType;
    int axeXUnit;
    double textY;
    k220::PhysicalUnit unitY;
};

class TrendCellsTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.TrendViewType = 1;
        g_UserGlobalSettings.LimitView = 3;
        g_UserGlobalSettings.LegendAlign = 4;
        g_UserGlobalSettings.DisplayUserLabel = 0;
    }
    void TearDown() override {
        m_Buffer.reset();
        GraphDbTest::TearDown();
    }

    // A static cell of the type under the parent (the fixture's point when null), stored.
    CDataCell* AddStatic(int32_t type, const QString& name, const k220::PhysicalUnit& unit,
                         const std::vector<Value>& values = {}, CBranch* parent = nullptr) {
        parent = parent ? parent : m_Point;
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), parent);
        cell->SetName(name);
        parent->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        if (!values.empty()) {
            std::vector<MeasValue> records;
            for (const Value& v : values) {
                MeasValue m{};
                InitMeasValue(m);
                SetMeasValueType(m, v.phase == DBL_MAX ? 1 : 2);
                SetRecordTimeMs(m, At(v.seconds));
                SetMeasValueMain(m, v.value);
                if (v.phase != DBL_MAX)
                    SetMeasValueSecond(m, v.phase);
                m.severity = v.severity;
                records.push_back(m);
            }
            auto* stat = dynamic_cast<CDataCellStatic*>(cell);
            EXPECT_TRUE(stat && stat->StoreStaticValues(records, nullptr, 0, DBL_MAX));
        }
        return cell;
    }
    CDataCell* AddVelocity(const QString& name, const std::vector<Value>& values = {},
                           CBranch* parent = nullptr, const k220::PhysicalUnit& unit = k220::UnitMmPerS) {
        return AddStatic(CDataCellWideband::kDataType, name, unit, values, parent);
    }
    // The window's buffer over the listed cell ids (an id of no cell stands for a deleted one).
    CBufferTrendCells* MakeTrendBuffer(const std::vector<int32_t>& ids) {
        m_Params.Cells.RemoveAll();
        for (int32_t id : ids)
            m_Params.AddCell(id, QStringLiteral("c%1").arg(id), CDataCellWideband::kDataType);
        m_Buffer = std::make_unique<CBufferTrendCells>(m_Db.get(), &m_Params);
        return m_Buffer.get();
    }
    CBufferTrendCells* MakeTrendBuffer(const std::vector<CDataCell*>& cells) {
        std::vector<int32_t> ids;
        for (CDataCell* c : cells)
            ids.push_back(c->GetId());
        return MakeTrendBuffer(ids);
    }
    IProviderTrend* Amplitude(int index) {
        CAPTrend* trend = nullptr;
        return m_Buffer && m_Buffer->GetTrend(index, trend) ? trend->GetAmplitudeProvider() : nullptr;
    }
    static std::vector<double> Ys(IProviderTrend* series) {
        std::vector<NTrendPoint> points;
        std::vector<double> ys;
        if (series && series->GetPoints(points))
            for (const NTrendPoint& p : points)
                ys.push_back(p.y);
        return ys;
    }
    // Stores labels into the cell as another window would have: (guid, graphType, axeXUnit).
    static void StoreLabels(CDataCell* cell, const std::vector<std::tuple<QString, int, int>>& labels) {
        Labels list;
        for (const auto& [guid, kind, xKind] : labels) {
            auto* l = new Label;
            l->guid = guid;
            l->graphType = kind;
            l->type = 1;
            l->text = guid;
            l->text_posX = l->link_posX = At(0);
            l->text_posY = l->link_posY = 0.002;
            l->axeXUnit = xKind;
            l->unitY = k220::UnitMPerS;
            list.vLabels.Add(l);
        }
        cell->SetLabels(&list);
        ASSERT_TRUE(cell->InsertIntoDb());
    }
    // The cell's labels as its row holds them, read on a connection of its own.
    std::vector<RowLabel> Row(int32_t cellId) {
        DB_SQLite other(QStringLiteral("Reader"), &m_Sink);
        EXPECT_TRUE(other.SetDatabaseFile(m_Path));
        int code = 1;
        EXPECT_TRUE(other.OpenAndCheck(&code, nullptr, nullptr));
        std::vector<RowLabel> out;
        if (CDataCell* cell = other.FindCell(cellId)) {
            std::unique_ptr<Labels> labels = cell->CloneLabels();
            for (int i = 0; labels && i < labels->vLabels.GetCount(); ++i) {
                const Label* l = labels->vLabels[i];
                out.push_back({l->guid, l->graphType, l->axeXUnit, l->text_posY, l->unitY});
            }
        } else {
            ADD_FAILURE() << "cell not found";
        }
        other.StopCloudWorker();
        other.CloseDatabase();
        return out;
    }
    static std::vector<QString> Guids(const std::vector<RowLabel>& row) {
        std::vector<QString> out;
        for (const RowLabel& l : row)
            out.push_back(l.guid);
        return out;
    }
    // Limit packs of the cell: (unit, thresholds, ids) each, enabled.
    struct Pack {
        k220::PhysicalUnit unit;
        std::vector<double> limits;
        std::vector<int32_t> ids;
    };
    static void SetPacks(CDataCell* cell, const std::vector<Pack>& specs) {
        LimPackVect packs;
        for (const Pack& s : specs) {
            auto* pack = new LimitsPack;
            pack->type = 4;
            pack->unit = s.unit;
            pack->ignore = 0;
            for (double v : s.limits)
                pack->limits.Add(new SDS_DOUBLE(v));
            for (int32_t id : s.ids)
                pack->alarmId.Add(new SDS_INT(id));
            packs.limVect.Add(pack);
        }
        cell->SetLimitPacks(packs);
        ASSERT_TRUE(cell->InsertIntoDb());
    }

    std::unique_ptr<CBufferTrendCells> m_Buffer;
};

} // namespace trendtest
