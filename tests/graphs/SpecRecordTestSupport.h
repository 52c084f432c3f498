#pragma once

// A real SQLite file with spectrum cells whose records of types 0 (amplitude), 1 (amplitude and
// phase) and 2 (three values and phase) are stored through the data layer, an envelope, a
// cepstrum and an order-spectrum cell, a machine with a speed, bearings and motor data, bands
// and limit packs; and the spectrum buffer over a chosen set of those cells.
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/PackedSamples.h"
#include "model/tree/TreeXml.h"
#include "tests/graphs/GraphDataFixture.h"
#include "tests/model/CellTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

namespace spectest {

using graphtest::GraphDbTest;

// The lines of one stored spectrum; b, c and phase are used by the layouts that carry them.
struct SpecLines {
    std::vector<float> a, b, c, phase;
    std::vector<uint8_t> flags;
    size_t size() const { return a.size(); }
};

// n lines: a = 1 + i, b = 10 + i, c = 100 + i, phase = 10 * i degrees, flag i % 3.
inline SpecLines RampLines(int n) {
    SpecLines l;
    for (int i = 0; i < n; ++i) {
        l.a.push_back(1.f + float(i));
        l.b.push_back(10.f + float(i));
        l.c.push_back(100.f + float(i));
        l.phase.push_back(float(10 * i % 360));
        l.flags.push_back(uint8_t(i % 3));
    }
    return l;
}

// How a spectrum is stored.
struct SpecShape {
    double stepHz = 1.25;
    float zoomHz = 0.f;
    double speedHz = 25.0;
    int32_t window = 1;
    uint8_t flag1 = 0; // bit 5: phase against the rotation
};

class SpecRecordTest : public GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Machine->SetSpeedHz(25.0);
        BearingRec bearing;
        bearing.Name = QStringLiteral("6205");
        bearing.FTF = 0.4;
        bearing.BSF = 2.3;
        bearing.BPFO = 3.6;
        bearing.BPFI = 5.4;
        bearing.Ver = 1;
        EXPECT_TRUE(m_Machine->SetBearings({bearing}));
        EXPECT_TRUE(m_Machine->SetElMFlHz(50.0));
        EXPECT_TRUE(m_Machine->SetElMPoles(4));
        EXPECT_TRUE(m_Db->StoreBranch(m_Machine));
    }

    // A spectrum cell of the data type in the unit; bands and packs are adopted and saved.
    template <class Cell = CDataCellSpec>
    Cell* AddSpec(const QString& name, const k220::PhysicalUnit& unit = k220::UnitMmPerS,
                  std::vector<std::unique_ptr<BandXml>> bands = {},
                  std::vector<std::unique_ptr<LimitsPack>> packs = {}) {
        auto* cell = AddCell<Cell>(Cell::kDataType, name);
        if (!cell)
            return nullptr;
        cell->SetUnit(unit);
        if (!packs.empty())
            cell->AdoptLimitPacks(packs);
        if (!bands.empty())
            cell->SetBands(bands);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    CDataCellEnvSpec* AddEnvelope(const QString& name = QStringLiteral("Env")) {
        return AddSpec<CDataCellEnvSpec>(name, k220::UnitG);
    }
    CDataCellCepstrum* AddCepstrum(const QString& name = QStringLiteral("Cep")) {
        return AddSpec<CDataCellCepstrum>(name);
    }
    CDataCellOrderSpec* AddOrderSpectrum(const QString& name = QStringLiteral("Ord")) {
        return AddSpec<CDataCellOrderSpec>(name);
    }

    static std::unique_ptr<BandXml> Band(const QString& guid, const QString& name, double from, double to,
                                         int32_t unit = 1, int32_t detectTp = 1) {
        auto band = std::make_unique<BandXml>();
        band->guid = guid;
        band->name = name;
        band->min = from;
        band->max = to;
        band->unit = unit;
        band->detectTp = detectTp;
        return band;
    }
    // A threshold pack of the band with limits 2, 4 (states 1, 2, 3).
    static std::unique_ptr<LimitsPack>
    Pack(const QString& bandGuid, const k220::PhysicalUnit& unit = k220::UnitMmPerS, int32_t detectTp = 1) {
        return celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0, 4.0}, {1, 2, 3}, unit, detectTp, bandGuid,
                                        0);
    }

    // The header keeps each flag bit in a byte of its own: bit 5 is the sixth byte.
    static uint8_t FlagBit5(const SpecShape& shape) { return (shape.flag1 & 0x20) != 0 ? 1 : 0; }
    // Stores one spectrum of the layout (0, 1 or 2) at the program time; its id.
    static int32_t StoreSpectrum(CDataCellDynamic* cell, int type, double ms, const SpecLines& l,
                                 const SpecShape& shape = {}) {
        int32_t id = 0;
        const int32_t n = int32_t(l.size());
        const uint64_t time = MsToFileTime(ms);
        if (type == 1) {
            std::vector<PhaseSample> s;
            for (int32_t i = 0; i < n; ++i)
                s.push_back({l.a[size_t(i)], l.phase[size_t(i)], l.flags[size_t(i)]});
            EXPECT_TRUE(cell->StoreSpecPhaseRecordValues(id, time, n, shape.stepHz, shape.speedHz,
                                                         shape.window, 0, s.data(), shape.zoomHz, 3,
                                                         FlagBit5(shape), shape.flag1));
        } else if (type == 2) {
            std::vector<SpecTripleSample> s;
            for (int32_t i = 0; i < n; ++i)
                s.push_back(
                    {l.a[size_t(i)], l.b[size_t(i)], l.c[size_t(i)], l.phase[size_t(i)], l.flags[size_t(i)]});
            EXPECT_TRUE(cell->StoreSpecTripleRecordValues(id, time, n, shape.stepHz, shape.speedHz,
                                                          shape.window, 0, s.data(), shape.zoomHz, 3,
                                                          FlagBit5(shape), shape.flag1));
        } else {
            std::vector<DynSample> s;
            for (int32_t i = 0; i < n; ++i)
                s.push_back({l.a[size_t(i)], l.flags[size_t(i)]});
            EXPECT_TRUE(cell->StoreDynRecordValues(id, time, n, shape.stepHz, shape.speedHz, shape.window, 0,
                                                   s.data(), shape.zoomHz, 3, 0));
        }
        return id;
    }
    // count records of the layout, one a minute from At(0), each of RampLines(lines); ids.
    static std::vector<int32_t> StoreSeries(CDataCellDynamic* cell, int type, int count, int lines = 16,
                                            const SpecShape& shape = {}) {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(StoreSpectrum(cell, type, At(60.0 * i), RampLines(lines), shape));
        return ids;
    }

    // The spectrum buffer over the cells; the view stays the fixture's GraphView.
    std::unique_ptr<CBuffer_Spec> MakeSpecBuffer(const std::vector<CDataCell*>& cells, int32_t active = 0,
                                                 ICCursor* cursor = nullptr,
                                                 ISpectrumBufferOwner* owner = nullptr, int editRights = 1) {
        m_Params.Cells.RemoveAll();
        for (CDataCell* c : cells)
            m_Params.AddCell(c->GetId(), c->GetName(), c->GetDataType());
        m_Params.ActiveCell = active;
        return std::make_unique<CBuffer_Spec>(m_Db.get(), &m_Params, &m_Stop, cursor, owner, editRights);
    }
    GraphView& View() { return *m_Params.ViewParams; }

    // Closes the file and opens it again; cells and branches are found anew by id.
    void Reopen() {
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        Open();
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        m_Machine = dynamic_cast<CBranch*>(root->FindChildBranchByName(QStringLiteral("Pump")));
        ASSERT_NE(m_Machine, nullptr);
        m_Point = dynamic_cast<CBranch*>(m_Machine->FindChildBranchByName(QStringLiteral("P1")));
        ASSERT_NE(m_Point, nullptr);
    }
    CDataCellDynamic* FindDynCell(int32_t id) { return dynamic_cast<CDataCellDynamic*>(m_Db->FindCell(id)); }

    // --- Helpers of the sibling shares follow in blocks of their own ---

    // --- Amplitude-line helpers ---
    // The view of the amplitude tests: mm/s, Hz, linear, RMS.
    void PlainView(int xUnit = 1, int yAxis = 1, int detection = 1) {
        View().ViewUnit = k220::UnitMmPerS;
        View().AxeXUnit = xUnit;
        View().SpecAxeTypeY = yAxis;
        View().ViewDetectTp = detection;
        View().ViewType = 1;
    }
    // The main amplitude line of the active vector's record at index.
    static CProviderSpecAmplitude* Amplitude(CBuffer_Spec& buffer, int64_t index = 0) {
        CRecSpec* record = nullptr;
        CProviderSpecAmplitude* line = nullptr;
        if (!buffer.GetActiveVector() || !buffer.GetActiveVector()->GetRecord(index, record) || !record)
            return nullptr;
        return record->GetAmplitudeProvider(line) ? line : nullptr;
    }
    // The stored lines of the record, read back from the file.
    std::vector<DynSample> StoredItems(int32_t cellId, int32_t recordId, DynRecordHeader* header = nullptr) {
        DynRecordHeader h{};
        std::vector<DynSample> items;
        CDataCellDynamic* cell = FindDynCell(cellId);
        EXPECT_TRUE(cell && cell->LoadDynRecord(recordId, h, items));
        if (header)
            *header = h;
        return items;
    }
    // A spectrum of n lines at 1 (step 1.25 Hz) with the listed peaks (line, height) whose
    // neighbours stand at half their height.
    static SpecLines PeakLines(int n, const std::vector<std::pair<int, float>>& peaks) {
        SpecLines l = RampLines(n);
        std::fill(l.a.begin(), l.a.end(), 1.f);
        std::fill(l.flags.begin(), l.flags.end(), uint8_t(0));
        for (const auto& [line, height] : peaks) {
            l.a[size_t(line)] = height;
            l.a[size_t(line - 1)] = std::max(l.a[size_t(line - 1)], height / 2);
            l.a[size_t(line + 1)] = std::max(l.a[size_t(line + 1)], height / 2);
        }
        return l;
    }
    // The program settings the amplitude tests change, put back when the test object goes.
    struct KeptAmplitudeSettings {
        int32_t harmonics = g_UserGlobalSettings.HarmonicCount;
        int32_t topPeaks = g_UserGlobalSettings.TopPeakCnt;
        int32_t topPeakLabels = g_UserGlobalSettings.TopPeakLbl;
        double lineHz = g_UserGlobalSettings.PowerLineFreqHz;
        k220::PhysicalUnit speedUnit = g_UserGlobalSettings.Speed;
        ~KeptAmplitudeSettings() {
            g_UserGlobalSettings.HarmonicCount = harmonics;
            g_UserGlobalSettings.TopPeakCnt = topPeaks;
            g_UserGlobalSettings.TopPeakLbl = topPeakLabels;
            g_UserGlobalSettings.PowerLineFreqHz = lineHz;
            g_UserGlobalSettings.Speed = speedUnit;
        }
    };
    // --- End of amplitude-line helpers ---

    // --- Buffer, view settings and band levels ---
    // The amplitude line of the cell's current record, through a buffer the fixture keeps.
    CProviderSpecAmplitude* CurrentAmplitudeLine(CDataCell* cell) {
        m_KeptBuffers.push_back(MakeSpecBuffer({cell}));
        CRecSpec* record = m_KeptBuffers.back()->GetActiveRecord();
        CProviderSpecAmplitude* line = nullptr;
        EXPECT_TRUE(record && record->GetAmplitudeProvider(line));
        return line;
    }
    std::vector<std::unique_ptr<CBuffer_Spec>> m_KeptBuffers;
    // --- End of buffer, view settings and band levels ---
};

} // namespace spectest
