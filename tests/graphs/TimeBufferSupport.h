#pragma once

// A real SQLite file with time waveform and low-speed bearing time cells whose records are
// stored through the data layer, plain or packed, and the time buffer over them. The time
// lines and circular displays are stand-ins that keep what the records hand them.
#include "graphs/data/BufferTime.h"
#include "model/cells/PackedSamples.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace timetest {

// Keeps the block it is handed; offers a computed spectrum when asked to.
class FakeTimeLine : public IProviderTimeLine, public IFreeAbleMemory {
public:
    explicit FakeTimeLine(bool spectrum) : m_bSpectrum(spectrum) {}
    bool GetSpectrumProvider(IProviderSpecLine*& provider) override {
        provider = m_bSpectrum ? &m_Spectrum : nullptr;
        return m_bSpectrum;
    }
    std::vector<float> Values() {
        void* block = nullptr;
        uint64_t size = 0;
        std::vector<float> v;
        if (GetData(block, size)) {
            v.resize(size / sizeof(float));
            std::memcpy(v.data(), block, v.size() * sizeof(float));
            std::free(block);
        }
        return v;
    }
    bool m_bSpectrum;
    IProviderSpecLine m_Spectrum;
    int m_Resets = 0;
};

class FakeCircular : public IDataProvider, public IFreeAbleMemory {
public:
    TimeRecordSamples m_Samples;
    int m_Builds = 0;
};

struct TimeShape {
    double stepMs = 1.0;
    float dcA = 0.f;
    double speedHz = 25.0;
};

class TimeBufferTest : public graphtest::GraphDbTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        m_WasCompressed = IsDynCompressionOn();
        SetDynCompression(GetParam());
        GraphDbTest::SetUp();
        m_KeptLimit = g_UserGlobalSettings.WaterfallMaxGraphCnt;
        m_KeptViewType = g_UserGlobalSettings.TimedViewType;
        g_UserGlobalSettings.WaterfallMaxGraphCnt = 512;
        g_UserGlobalSettings.TimedViewType = 1;
    }
    void TearDown() override {
        m_Buffers.clear();
        GraphDbTest::TearDown();
        g_UserGlobalSettings.WaterfallMaxGraphCnt = m_KeptLimit;
        g_UserGlobalSettings.TimedViewType = m_KeptViewType;
        SetDynCompression(m_WasCompressed);
    }

    template <class Cell = CDataCellTime> Cell* AddTimeCell(const QString& name, int32_t type = 9) {
        auto* cell = AddCell<Cell>(type, name);
        if (!cell)
            return nullptr;
        cell->SetUnit(k220::UnitMmPerS);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    CDataCellVornic* AddBearingTimeCell(const QString& name = QStringLiteral("LSB")) {
        return AddTimeCell<CDataCellVornic>(name, 15);
    }
    // One time record of the values with the flag bytes (0 where missing); its id.
    static int32_t StoreTime(CDataCellTimeType* cell, double ms, const std::vector<float>& values,
                             const TimeShape& shape = {}, const std::vector<uint8_t>& flags = {}) {
        std::vector<DynSample> s;
        for (size_t i = 0; i < values.size(); ++i)
            s.push_back({values[i], i < flags.size() ? flags[i] : uint8_t(0)});
        int32_t id = 0;
        EXPECT_TRUE(cell->StoreTimeRecordValues(id, MsToFileTime(ms), int32_t(s.size()), shape.stepMs,
                                                shape.speedHz, 1, s.data(), shape.dcA, 3, 0.0, 0, 0));
        return id;
    }
    // count records of four samples, one a second from At(0).
    static void StoreSeries(CDataCellTimeType* cell, int count) {
        for (int i = 0; i < count; ++i)
            StoreTime(cell, At(double(i)), {1.f, 2.f, 3.f, 4.f});
    }
    // The buffer over the cells, with stand-in providers; kept by the fixture.
    CBuffer_Time& MakeTimeBuffer(const std::vector<CDataCell*>& cells, int32_t active = 0) {
        m_Params.Cells.RemoveAll();
        for (CDataCell* c : cells)
            m_Params.AddCell(c->GetId(), c->GetName(), c->GetDataType());
        m_Params.ActiveCell = active;
        m_Buffers.push_back(std::make_unique<CBuffer_Time>(m_Db.get(), &m_Params, &m_Stop, nullptr));
        CBuffer_Time& buffer = *m_Buffers.back();
        TimeRecordProviderFactories f;
        f.NewTimeLine = [](CRecTime*) { return new FakeTimeLine(true); };
        f.NewCircular = [](CRecTime*) { return new FakeCircular; };
        f.SetCircularSamples = [](IDataProvider* p, const TimeRecordSamples& s) {
            auto* c = static_cast<FakeCircular*>(p);
            c->m_Samples = s;
            ++c->m_Builds;
            return true;
        };
        f.ResetSpectrum = [](IProviderTimeLine* line) { ++static_cast<FakeTimeLine*>(line)->m_Resets; };
        buffer.SetProviderFactories(std::move(f));
        return buffer;
    }
    // Closes and reopens the file; the cells are found again by id.
    void Reopen() {
        m_Buffers.clear();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        Open();
    }
    CDataCell* Find(int32_t id) { return m_Db->FindCell(id); }
    GraphView& View() { return *m_Params.ViewParams; }
    // The converted samples of the active vector's record at index.
    static std::vector<float> Loaded(CBuffer_Time& buffer, int64_t index = 0) {
        CRecTime* record = nullptr;
        if (!buffer.GetActiveVector() || !buffer.GetActiveVector()->GetRecord(index, record) || !record ||
            !record->LoadSamples())
            return {};
        return static_cast<FakeTimeLine*>(record->GetTimeLine())->Values();
    }

    // Packed samples come back quantised: within 1.5 % of the largest magnitude.
    double Tolerance(const std::vector<float>& expected) const {
        double largest = 0;
        for (float v : expected)
            largest = std::max(largest, double(std::fabs(v)));
        return GetParam() ? 0.015 * largest : 1e-6 * std::max(1.0, largest);
    }

    std::vector<std::unique_ptr<CBuffer_Time>> m_Buffers;
    bool m_WasCompressed = false;
    int32_t m_KeptLimit = 512;
    int32_t m_KeptViewType = 1;
};

} // namespace timetest
