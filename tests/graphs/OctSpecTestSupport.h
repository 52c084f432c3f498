/*
 * Stores octave records through a cell and reads them back through a buffer, for tests that share
 * this fixture. SetUp makes the cell, and StoreOctave adds records to it. MakeBuffer then reopens
 * the file and builds the buffer, so records are to be stored before it is called. Shown, Levels
 * and Order read the result and need that buffer.
 */
#pragma once

// The octave tests' fixture: an octave cell in a real database file, records stored through
// the cell, and the buffer over the reopened file with its one shown line.
#include "graphs/data/BufferOctSpec.h"
#include "model/cells/CellIsoLimits.h"
#include "tests/graphs/GraphDataFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace octspec_test {

// StoreOctave copies the two fields one by one into the packed 17-byte form, so the layout of this
// struct doesn't matter.
struct StoredBand {
    double level;
    double frequency;
};

class OctSpecBufferTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        m_Cell = AddCell<CDataCellOctaveSpec>(CDataCellOctaveSpec::kDataType, QStringLiteral("Octave"));
        ASSERT_NE(m_Cell, nullptr);
        m_Cell->SetUnit(k220::UnitMPerS2);
        ASSERT_TRUE(m_Cell->InsertIntoDb());
        // View and cell share a unit, so levels can be compared with the stored numbers.
        m_Params.ViewParams->ViewUnit = k220::UnitMPerS2;
        m_Params.ViewParams->ViewDetectTp = 1;
        m_Params.ViewParams->SpecAxeTypeY = 1;
    }
    // One record at the second with the bands and totals; its id.
    int32_t StoreOctave(double seconds, const std::vector<StoredBand>& bands, double linear = 4.0,
                        double weighted = 3.0, int32_t weighting = 1, double speed = 25.0) {
        std::vector<uint8_t> bytes(bands.size() * 17);
        for (size_t i = 0; i < bands.size(); ++i) {
            std::memcpy(bytes.data() + i * 17, &bands[i].level, 8);
            std::memcpy(bytes.data() + i * 17 + 8, &bands[i].frequency, 8);
            // The last byte of a band carries its index, cut to 8 bits.
            bytes[i * 17 + 16] = uint8_t(i);
        }
        DynRecordHeader header;
        header.Time = MsToFileTime(At(seconds));
        header.ItemCount = int32_t(bands.size());
        header.Speed = speed;
        int32_t id = 0;
        // EXPECT is used because GoogleTest's ASSERT macros need a function returning void; on
        // failure the id is returned as it stands.
        EXPECT_TRUE(m_Cell->StoreOctaveRecord(id, header, bytes.data(), linear, weighted, weighting));
        return id;
    }
    // Closing the database makes m_Cell stale, so the id is saved first and the cell is looked up
    // again in the new tree. Pointers a test took earlier must be fetched anew as well.
    void Reopen() {
        const int32_t cell = m_Cell->GetId();
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        m_Db.reset();
        Open();
        m_Cell = dynamic_cast<CDataCellOctaveSpec*>(m_Db->FindCell(cell));
        ASSERT_NE(m_Cell, nullptr);
    }
    void MakeBuffer() {
        Reopen();
        // The list is emptied so that a second call doesn't list the cell twice.
        m_Params.Cells.RemoveAll();
        m_Params.AddCell(m_Cell->GetId(), m_Cell->GetName(), m_Cell->GetDataType());
        m_Params.ActiveCell = 0;
        m_Buffer = std::make_unique<CBuffer_OctSpec>(m_Db.get(), &m_Params, &m_Stop, nullptr);
    }
    // Gives null unless there is exactly one provider and it is of the octave type, so callers
    // check the result.
    CProviderOctSpec* Shown() {
        std::vector<IDataProvider*> providers;
        EXPECT_TRUE(m_Buffer->GetProviders(providers));
        if (providers.size() != 1)
            return nullptr;
        return dynamic_cast<CProviderOctSpec*>(providers.front());
    }
    std::vector<double> Levels(CProviderOctSpec* provider) {
        std::vector<OctaveBand> bands;
        int n = 0, weighting = 0;
        double weighted = 0, linear = 0;
        EXPECT_TRUE(provider->GetBands(bands, n, weighted, weighting, linear));
        std::vector<double> levels;
        for (const OctaveBand& b : bands)
            levels.push_back(b.level);
        return levels;
    }
    // Record ids in the order the active vector holds them, which makes sorting and filtering
    // visible.
    std::vector<int32_t> Order() {
        std::vector<int32_t> ids;
        for (const RecordIndexEntry& e : m_Buffer->GetActiveVector()->CopyEntries())
            ids.push_back(e.Header.Id);
        return ids;
    }

    CDataCellOctaveSpec* m_Cell = nullptr;
    std::unique_ptr<CBuffer_OctSpec> m_Buffer;
};

} // namespace octspec_test
