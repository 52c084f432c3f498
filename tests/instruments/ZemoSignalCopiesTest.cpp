// The copies of whole signals and result blocks: time waveforms, orbits, density histograms,
// fault-source results and frequency responses, written into data files by the analyser library
// and checked in the database file after reopening it.
#include "instruments/analysers/copies/PairCopies.h"
#include "instruments/analysers/copies/RecordCopies.h"

#include "analyser/buffers/DataBufferDelvan.h"
#include "analyser/buffers/DataBufferDensity.h"
#include "analyser/buffers/DataBufferFresp.h"
#include "core/DateTimeText.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/TreeXml.h"
#include "tests/instruments/support/CopyFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace copytest;

namespace {

// Writes small signals through the analyser library, copies them into database cells and compares
// the stored records with values worked out by hand. Test data runs from a measurement setup
// through a written and reopened buffer into one of the Copy functions, and is read back from a
// reopened database rather than from the cell in memory. The helpers here build sampled setups,
// place points behind a gear stage and fetch raw records. The message list is shared by all calls
// within a test, so an expected message has to be removed before the next one is checked.
class SignalCopies : public RecordCopies {
protected:
    // A time waveform (type 2) or orbit (type 3) sampled at the given rate.
    static k220::MeasSetup Sampled(int32_t type, const k220::PhysicalUnit& unit, float rate) {
        // The setup for the type and unit comes first, then the rate is written as a float at
        // offset 84 of its parameters. A rate of 10000 is later expected as a step of 0.1 ms.
        k220::MeasSetup setup = Setup(type, unit);
        setup.body.measurement.params.Set<float>(84, rate);
        return setup;
    }
    // The machine's tacho, a gear stage of the ratio and a point on the stage.
    CBranch* PointBehindGear(double ratio) {
        // The tacho sits on the machine and the point on the stage, so the stage's factor lies
        // between the measured speed and the point's shaft. With a ratio of 2, a speed of 25 is
        // expected in the cell as 50.
        machine->GetParams()->TachoHere = 1;
        // The counter is raised here and reused for the point's name below, so several gear stages
        // in one test get distinct names.
        CBranch* stage = plant.AddBranch(machine, BRANCH_GENERAL, QStringLiteral("Gear%1").arg(++m_stages));
        stage->SetSpeedFactor(ratio);
        return plant.AddPoint(stage, QStringLiteral("Geared%1").arg(m_stages));
    }
    // The records of a cell after reopening, by time, with their raw data.
    std::vector<std::pair<DynRecordHeader, std::vector<uint8_t>>> Raw(const CDataCell* cell) {
        // Results are copied out by value because the reopened database, and the cell found in it,
        // end with this call.
        std::vector<std::pair<DynRecordHeader, std::vector<uint8_t>>> out;
        auto db = plant.OpenAgain();
        CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
        auto* dynamic = again ? again->AsDynamic() : nullptr;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        // A database that does not open, a missing cell, a cell without records of this kind and a
        // failed index all give an empty list, which the callers detect by its size.
        if (!dynamic || !dynamic->GetRecordIndexByTime(index, count))
            return out;
        for (uint64_t i = 0; i < count; ++i) {
            DynRecordHeader header;
            std::vector<uint8_t> bytes;
            int flags = 0;
            // A record that cannot be read is left out, so it shows as a wrong count in the
            // caller.
            if (db->ReadDynRecordData(again, index[i].Id, header, bytes, flags))
                out.emplace_back(header, std::move(bytes));
        }
        return out;
    }
    void ExpectOneFailure(const QString& text) {
        // Exactly one message may be waiting. If the count is wrong the helper returns before
        // clearing, and the leftovers make the following checks fail as well.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, 2);
        EXPECT_EQ(messages[0].text, text);
        // Clearing lets the next refusal be counted from zero.
        messages.clear();
    }

private:
    // Number of gear stages made so far in this test, used for their names.
    int m_stages = 0;
};

TEST_F(SignalCopies, EveryEntryOfOneCopyTakesTheGearRatio) {
    // The first entry has no speed: the later ones still find the ratio of the gear stage.
    std::vector<Signal> entries(3);
    // Zero stands for no measured speed. Behind the ratio of 2 the stored speeds should be
    // DBL_MAX, 50 and 60.
    const double speeds[] = {0.0, 25.0, 30.0};
    for (size_t e = 0; e < entries.size(); ++e) {
        // Entries lie 100 ms apart, so sorting the records by time keeps them in the order written
        // here.
        entries[e].ms = 100.0 * double(e);
        entries[e].speed = speeds[e];
        entries[e].values = {0.001, 0.001};
    }
    struct Case {
        const char* name;
        int32_t cellType;
        k220::MeasSetup setup;
        // The spectrum and time copies share this signature, which lets one loop run both over the
        // same entries.
        int (*copy)(const k220::MeasSetup*, k220::DataBuffer*, CDataCell*, int32_t, TransferMessageList&,
                    I_InfoWnd*, double, double);
    };
    const Case cases[] = {
        {"spectrum", 7, Spectrum(k220::UnitMmPerS, 2, 100.0f), &CopySpec},
        {"time", 9, Sampled(2, k220::UnitMmPerS, 10000.0f), &CopyTime},
    };
    for (const Case& c : cases) {
        // Both cases get a gear stage and cell of their own, so their records cannot mix.
        CDataCell* cell = Cell(c.cellType, k220::UnitMmPerS, PointBehindGear(2.0));
        auto buffer = Signals(c.setup, entries);
        ASSERT_NE(buffer, nullptr) << c.name;
        ASSERT_EQ(c.copy(&c.setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1) << c.name;
        EXPECT_TRUE(messages.empty()) << c.name;
        const auto records = Raw(cell);
        // The entry without a speed is stored too, and the count guards the three index accesses
        // below.
        ASSERT_EQ(records.size(), 3u) << c.name;
        EXPECT_EQ(records[0].first.Speed, DBL_MAX) << c.name; // none measured, none in the tree
        EXPECT_DOUBLE_EQ(records[1].first.Speed, 50.0) << c.name;
        EXPECT_DOUBLE_EQ(records[2].first.Speed, 60.0) << c.name;
    }
}

TEST_F(SignalCopies, TimeWaveformsWithTheirStartMarksAndChannelValue) {
    CDataCell* direct = Cell(9, k220::UnitMmPerS, PointBehindGear(1.0));
    CDataCell* geared = Cell(9, k220::UnitMmPerS, PointBehindGear(2.0));
    k220::MeasSetup setup = Sampled(2, k220::UnitMPerS, 10000.0f); // 0.1 ms a sample
    // The place of the averages is taken from the layout of type 2, the type this setup was made
    // for. The 4 is expected back as the record's Avg.
    setup.body.measurement.params.Set<int32_t>(k220::GetMeasDefinitionLayout(2)->averages.offset, 4);
    Signal entry{0, 25.0, {0.001, -0.002, 0.003, 0.004}};
    entry.markers = {1, 0, 1, 0};
    // At 0.1 ms a sample, 512 samples before the trigger make 51.2 ms, which the record keeps as a
    // negative Zoom of -51.2.
    entry.preTrigger = 512;
    // Given in m/s, the measured unit; the cell holds mm/s, so 0.25 becomes 250.
    entry.dcLevel = 0.25f;
    // Comes back as 1 in Flags[5] of the stored header.
    entry.phaseFlag = true;
    Signal noSpeed{100, 0.0, {0.001, 0.001}};
    // Both samples carry a mark here, so a stored flag of 0 proves that the copy dropped it.
    noSpeed.markers = {1, 1};
    auto buffer = Signals(setup, {entry, noSpeed});
    ASSERT_NE(buffer, nullptr);

    // One buffer feeds two cells that differ in their gear ratio alone, so differences between
    // their records come from the ratio.
    ASSERT_EQ(CopyTime(&setup, buffer.get(), direct, 2, messages, nullptr, 0, 100), 1);
    ASSERT_EQ(CopyTime(&setup, buffer.get(), geared, 2, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    const auto records = Records<DynSample>(direct);
    ASSERT_EQ(records.size(), 2u);
    const DynRecordHeader& h = records[0].first;
    EXPECT_NEAR(h.DataStep, 0.1, 1e-12);
    EXPECT_FLOAT_EQ(h.Zoom, -51.2f);
    EXPECT_FLOAT_EQ(h.DC_A, 250.0f); // in the cell's unit
    EXPECT_DOUBLE_EQ(h.Speed, 25.0);
    EXPECT_EQ(h.Avg, 4);
    EXPECT_EQ(h.Instrument, 2);
    EXPECT_EQ(h.Flags[5], 1);
    ASSERT_EQ(records[0].second.size(), 4u);
    // The samples in mm/s: 0.001 m/s becomes 1, and the sign of -0.002 is kept as -2.
    const float values[] = {1.0f, -2.0f, 3.0f, 4.0f};
    const uint8_t marks[] = {1, 0, 1, 0};
    for (int s = 0; s < 4; ++s) {
        EXPECT_FLOAT_EQ(records[0].second[s].value, values[s]) << s;
        EXPECT_EQ(records[0].second[s].flag, marks[s]) << s;
    }
    // No speed: the marks cannot belong to the cell's shaft.
    EXPECT_EQ(records[1].first.Speed, DBL_MAX);
    EXPECT_EQ(records[1].second[0].flag, 0);
    EXPECT_EQ(records[1].first.Zoom, 0.0f);

    // Behind a gear stage of 2 no sample keeps its mark.
    const auto gearedRecords = Records<DynSample>(geared);
    ASSERT_EQ(gearedRecords.size(), 2u);
    // 25 times the ratio of 2. The first entry had marks and a speed, so their loss below is due
    // to the gear stage.
    EXPECT_DOUBLE_EQ(gearedRecords[0].first.Speed, 50.0);
    for (const DynSample& s : gearedRecords[0].second)
        EXPECT_EQ(s.flag, 0);

    // A second copy finds every entry stored.
    ASSERT_EQ(CopyTime(&setup, buffer.get(), direct, 2, messages, nullptr, 0, 100), 1);
    // Entries already present count as success: the call still returns 1, and the cell keeps 2
    // records instead of growing to 4.
    EXPECT_EQ(Records<DynSample>(direct).size(), 2u);
}

TEST_F(SignalCopies, TimeCopyRefusals) {
    const k220::MeasSetup setup = Sampled(2, k220::UnitMPerS, 10000.0f);
    // A valid buffer with one sample, so that each refusal below comes from the one argument that
    // was changed.
    auto buffer = Signals(setup, {{0, 25.0, {1.0}}});
    ASSERT_NE(buffer, nullptr);
    // A buffer of the wrong kind. It is refused with the same text as a null buffer, although it
    // does exist.
    auto spectrum = Signals(Spectrum(k220::UnitMPerS, 4, 400.0f), {{0, 25.0, {1, 2, 3, 4}, {0, 0, 0, 0}}});
    ASSERT_NE(spectrum, nullptr);
    CDataCell* cell = Cell(9, k220::UnitMmPerS);
    EXPECT_EQ(CopyTime(&setup, nullptr, cell, 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Time : cannot create buffer"));
    EXPECT_EQ(CopyTime(&setup, spectrum.get(), cell, 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Time : cannot create buffer"));
    EXPECT_EQ(CopyTime(&setup, buffer.get(), nullptr, 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Time : pcell = NULL"));
    EXPECT_EQ(CopyTime(&setup, buffer.get(), Cell(7, k220::UnitMmPerS), 2, messages, nullptr, 0, 100), 0);
    // The first number is the measurement's type, the second the cell's type.
    ExpectOneFailure(QStringLiteral("Copy Time : data type mismatch (2 - 7)"));
    // A time cell without a unit takes nothing: only the spectra go on unconverted.
    EXPECT_EQ(CopyTime(&setup, buffer.get(), Cell(9, k220::UnitNone), 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Time : unit mismatch 'm/s' - ''"));
    // Without a setup the copy returns 0 and adds no message, unlike the refusals above.
    EXPECT_EQ(CopyTime(nullptr, buffer.get(), cell, 2, messages, nullptr, 0, 100), 0);
    EXPECT_TRUE(messages.empty());
    // None of the refused calls may have left a record in the cell that was passed to several of
    // them.
    EXPECT_TRUE(Records<DynSample>(cell).empty());
}

TEST_F(SignalCopies, OrbitsKeepTheirMarksOnlyOnTheMeasuredShaft) {
    struct Orbit {
        double ms, speed;
        std::vector<double> x, y;
        std::vector<uint8_t> marks;
        float dc[2];
    };
    const auto write = [&](const k220::MeasSetup& setup, const std::vector<Orbit>& entries) {
        // The callback runs for an entry at a time and fills the library's own writer. Returning
        // false reports that the writer is not an orbit buffer.
        return WriteAndOpen(setup, entries.size(), [&](k220::DataBuffer& writer, size_t i, Written& w) {
            auto* orbit = dynamic_cast<k220::DataBufferOrbit*>(&writer);
            if (!orbit)
                return false;
            const Orbit& e = entries[i];
            const uint32_t n = uint32_t(e.x.size());
            // The arrays must be allocated before they are filled. Their length comes from x, so y
            // and the marks of an entry have to be just as long.
            orbit->AllocateSamples(n);
            std::copy(e.x.begin(), e.x.end(), orbit->x.get());
            std::copy(e.y.begin(), e.y.end(), orbit->y.get());
            std::copy(e.marks.begin(), e.marks.end(), orbit->flags.get());
            // The sample count and both DC levels, one for each direction, go into the entry's
            // description beside the samples.
            w = Written{e.ms, e.speed, 0, false, n, 0, {e.dc[0], e.dc[1]}};
            return true;
        });
    };
    const auto samples = [&](const CDataCell* cell) {
        std::vector<std::pair<DynRecordHeader, std::vector<OrbitSample>>> out;
        // Raw returns headers without the record ids that LoadOrbitRecord needs. The index is
        // therefore read again and the record found by its time, which requires distinct times
        // within a cell.
        for (auto& [header, bytes] : Raw(cell)) {
            std::vector<OrbitSample> items;
            auto db = plant.OpenAgain();
            auto* again = db ? db->FindCell(cell->GetId()) : nullptr;
            if (!again)
                return out;
            DynRecordHeader h;
            std::unique_ptr<DynRecordIndexEntry[]> index;
            uint64_t count = 0;
            again->AsDynamic()->GetRecordIndexByTime(index, count);
            for (uint64_t r = 0; r < count; ++r)
                if (index[r].Header.Time == header.Time)
                    again->AsDynamic()->LoadOrbitRecord(index[r].Id, h, items);
            out.emplace_back(h, items);
        }
        return out;
    };
    const k220::MeasSetup setup = Sampled(3, k220::UnitMicrometre, 10000.0f);
    // One mark, on the middle sample, so the test can tell a kept mark from flags that are all set
    // or all cleared.
    auto buffer = write(setup, {{0, 25.0, {1.0, 2.0, 3.0}, {-1.0, -2.0, -3.0}, {0, 1, 0}, {4.5f, 6.5f}}});
    ASSERT_NE(buffer, nullptr);
    CDataCell* direct = Cell(12, k220::UnitMicrometre, PointBehindGear(1.0));
    // With a ratio of 3 the speed of 25 is expected as 75, and the mark has to vanish.
    CDataCell* geared = Cell(12, k220::UnitMicrometre, PointBehindGear(3.0));
    ASSERT_EQ(CopyOrbit(&setup, buffer.get(), direct, 2, messages, nullptr, 0, 100), 1);
    ASSERT_EQ(CopyOrbit(&setup, buffer.get(), geared, 2, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    auto stored = samples(direct);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NEAR(stored[0].first.DataStep, 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(stored[0].first.Speed, 25.0);
    // Measured and stored units are the same here, so both DC levels come through unscaled and
    // stay in their own fields.
    EXPECT_FLOAT_EQ(stored[0].first.DC_A, 4.5f);
    EXPECT_FLOAT_EQ(stored[0].first.DC_B, 6.5f);
    ASSERT_EQ(stored[0].second.size(), 3u);
    EXPECT_FLOAT_EQ(stored[0].second[2].x, 3.0f);
    // The negative y values show that x and y are neither swapped nor stripped of their sign.
    EXPECT_FLOAT_EQ(stored[0].second[2].y, -3.0f);
    EXPECT_EQ(stored[0].second[1].flag, 1);
    EXPECT_EQ(stored[0].second[0].flag, 0);
    stored = samples(geared);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_DOUBLE_EQ(stored[0].first.Speed, 75.0);
    for (const OrbitSample& s : stored[0].second)
        EXPECT_EQ(s.flag, 0);

    // Metres into micrometres, and the texts of the refusals.
    const k220::MeasSetup metres = Sampled(3, k220::UnitMPerS, 10000.0f);
    // The setup is in m/s and the cell below in mm/s, so 0.5 and 0.25 are expected as 500 and 250.
    auto velocity = write(metres, {{0, 25.0, {0.5}, {0.25}, {0}, {0, 0}}});
    ASSERT_NE(velocity, nullptr);
    CDataCell* scaled = Cell(12, k220::UnitMmPerS);
    ASSERT_EQ(CopyOrbit(&metres, velocity.get(), scaled, 2, messages, nullptr, 0, 100), 1);
    stored = samples(scaled);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FLOAT_EQ(stored[0].second[0].x, 500.0f);
    EXPECT_FLOAT_EQ(stored[0].second[0].y, 250.0f);
    EXPECT_EQ(CopyOrbit(&metres, velocity.get(), Cell(12, k220::UnitHz), 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Orit : unit mismatch 'm/s' - 'Hz'"));
    EXPECT_EQ(CopyOrbit(&metres, velocity.get(), Cell(9, k220::UnitMmPerS), 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Orbit : data type mismatch (3 - 9)"));
    EXPECT_EQ(CopyOrbit(&metres, velocity.get(), nullptr, 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Orbit : pcell = NULL"));
}

TEST_F(SignalCopies, DensityHistogramsAsMeasured) {
    k220::MeasSetup setup = Setup(34, k220::UnitNone);
    k220::MeasDefinition& def = setup.body.measurement.params;
    // The measurement has type 34 and carries an inner type of 1. The unit is therefore placed by
    // the layout of type 1, and the mismatch text further down names 1 instead of 34.
    def.SetInnerType(1);
    def.Set(k220::GetMeasDefinitionLayout(1)->unit.offset, k220::UnitMPerS);
    auto buffer = WriteAndOpen(setup, 2, [&](k220::DataBuffer& writer, size_t i, Written& w) {
        auto* density = dynamic_cast<k220::DataBufferDensity*>(&writer);
        if (!density)
            return false;
        density->histogram.interval = 10;
        density->histogram.bandsPerInterval = 4;
        // The zero count is 3 for the first entry and 4 for the second, which tells the two
        // histograms apart after reading.
        density->histogram.zeroCount = uint32_t(3 + i);
        // Bands are pairs of index and count. The negative index and the gap between -2 and 1 must
        // survive storage, as must the split into positive and negative sides.
        density->histogram.positiveBands = {{-2, 5}, {1, 7}};
        density->histogram.negativeBands = {{0, 9}};
        // Bit 0x04 is set on the second entry alone. It leads to the ICP message for the time 1000
        // ms and to Flags[0] of that record.
        w = Written{double(i) * 1000.0, 25.0, i == 1 ? 0x04 : 0, false, 1};
        return true;
    });
    ASSERT_NE(buffer, nullptr);
    // With the setting at 1 the flagged entry is still stored and its message ends in SAVED, so
    // two records are expected below.
    ScopedSaveIcp save(1);
    CDataCell* cell = Cell(35, k220::UnitMmPerS);
    ASSERT_EQ(CopyDensity(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].text,
        QStringLiteral("Copy Density WB : ICP - value %1 - SAVED").arg(FormatFileTimeMs(TicksAt(1000))));
    // ExpectOneFailure counts the whole list, so the ICP message must be gone before the refusals
    // are tried.
    messages.clear();
    // Has to outlive the cell pointer taken from it, which is used until the end of the record
    // loop.
    auto db = plant.OpenAgain();
    auto* again = dynamic_cast<CDataCellDensity*>(db->FindCell(cell->GetId()));
    ASSERT_NE(again, nullptr);
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    ASSERT_TRUE(again->GetRecordIndexByTime(index, count));
    ASSERT_EQ(count, 2u);
    for (uint64_t r = 0; r < count; ++r) {
        DynRecordHeader header;
        k220::DensityHistogram histogram;
        ASSERT_TRUE(again->ReadDensityRecord(index[r].Id, header, histogram));
        // The index is ordered by time and the entries were written 1000 ms apart, so r is also
        // the number of the entry.
        EXPECT_EQ(header.Time, TicksAt(double(r) * 1000.0));
        EXPECT_EQ(header.Flags[0], r == 1 ? 1 : 0);
        EXPECT_EQ(histogram.interval, 10);
        EXPECT_EQ(histogram.zeroCount, 3 + r); // not scaled by the unit
        EXPECT_EQ(histogram.positiveBands, (std::map<int32_t, uint32_t>{{-2, 5}, {1, 7}}));
        EXPECT_EQ(histogram.negativeBands, (std::map<int32_t, uint32_t>{{0, 9}}));
    }

    EXPECT_EQ(CopyDensity(&setup, buffer.get(), Cell(9, k220::UnitMmPerS), 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Density : data type mismatch (1 - 9)"));
    EXPECT_EQ(CopyDensity(&setup, buffer.get(), Cell(35, k220::UnitHz), 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Time : unit mismatch 'm/s' - 'Hz'"));
    EXPECT_EQ(CopyDensity(&setup, nullptr, cell, 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Density : cannot create buffer"));
    EXPECT_EQ(CopyDensity(&setup, buffer.get(), nullptr, 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy Density : pcell = NULL"));
}

TEST_F(SignalCopies, FaultSourceResultBlocks) {
    // The nine values of the analyser's block, the count and the class byte.
    struct Block {
        double values[9];
        int32_t count;
        uint8_t classByte;
        double speed;
    };
    // The class byte 0x45 is expected as class 5 and kind 2, and 0x08 as 0 and 0. In the first
    // block the third and fourth values, both 0.1, are expected as 0.15; in the second, 3 and 4
    // stay unchanged.
    const Block blocks[] = {
        {{1.5, 2.5, 0.1, 0.1, 5.5, 6.5, 7.5, 8.5, 9.5}, 17, 0x45, 25.0},
        {{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}, 3, 0x08, 0.0},
    };
    // The block is packed: two values fill bytes 0 to 15, the count takes 16 to 19, and the third
    // value starts at 22. From there on the offsets are not multiples of eight, so values are
    // copied bytewise instead of through a double pointer. The last value ends at 77, just before
    // the class byte.
    const size_t offsets[9] = {0, 8, 22, 30, 38, 46, 54, 62, 70};
    const k220::MeasSetup setup = Setup(23, k220::UnitNone);
    auto buffer = WriteAndOpen(setup, 2, [&](k220::DataBuffer& writer, size_t i, Written& w) {
        auto* delvan = dynamic_cast<k220::DataBufferDelvan*>(&writer);
        if (!delvan)
            return false;
        for (size_t k = 0; k < 9; ++k)
            std::memcpy(delvan->valueBlock + offsets[k], &blocks[i].values[k], sizeof(double));
        std::memcpy(delvan->valueBlock + 16, &blocks[i].count, sizeof(int32_t));
        delvan->valueBlock[78] = blocks[i].classByte;
        // The fourth field is true for the first entry and comes back as Flags[5] of its record.
        w = Written{double(i) * 1000.0, blocks[i].speed, 0, i == 0, 1};
        return true;
    });
    ASSERT_NE(buffer, nullptr);
    CDataCell* cell = Cell(23, k220::UnitMmPerS);
    ASSERT_EQ(CopyDelvan(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    const auto records = Raw(cell);
    ASSERT_EQ(records.size(), 2u);
    // The type of the last argument decides how many bytes are read: 0.0 takes eight, int32_t(0)
    // takes four. The value passed in is merely overwritten. There is no bounds check, so callers
    // must know the length.
    const auto at = [](const std::vector<uint8_t>& bytes, size_t offset, auto value) {
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    };
    const struct {
        int32_t cls, kind, count;
        double v9, machine, bearing, second, bearingRef;
    } expected[] = {{5, 2, 17, 9.5, 2.5, 1.5, 0.15, 0.15}, {0, 0, 3, 9.0, 2.0, 1.0, 3.0, 4.0}};
    for (size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const std::vector<uint8_t>& bytes = records[r].second;
        // Checked before the reads below, the furthest of which covers bytes 156 to 163 and so
        // ends exactly at this size.
        ASSERT_EQ(bytes.size(), 164u);
        // The ninth value of the analyser's block leads here, at offset 32, while the first two
        // are stored from offset 100 on with the second before the first.
        EXPECT_EQ(at(bytes, 32, 0.0), expected[r].v9);
        EXPECT_EQ(at(bytes, 40, int32_t(0)), expected[r].cls);
        EXPECT_EQ(at(bytes, 44, int32_t(0)), expected[r].kind);
        EXPECT_EQ(at(bytes, 48, int32_t(0)), expected[r].count);
        EXPECT_EQ(at(bytes, 96, int32_t(0)), 0);
        EXPECT_EQ(at(bytes, 100, 0.0), expected[r].machine);
        EXPECT_EQ(at(bytes, 108, 0.0), expected[r].bearing);
        EXPECT_EQ(at(bytes, 116, 0.0), expected[r].second);
        EXPECT_EQ(at(bytes, 124, 0.0), expected[r].bearingRef);
        // The fifth to eighth values follow each other in steps of eight bytes from 132; this line
        // and the next check both ends of that run.
        EXPECT_EQ(at(bytes, 132, 0.0), blocks[r].values[4]);
        EXPECT_EQ(at(bytes, 156, 0.0), blocks[r].values[7]);
        EXPECT_EQ(at(bytes, 0, 0.0), -1.0); // reset, not computed here
    }
    EXPECT_DOUBLE_EQ(records[0].first.Speed, 25.0);
    // The second block was written with a speed of 0, which is stored as DBL_MAX.
    EXPECT_EQ(records[1].first.Speed, DBL_MAX);
    EXPECT_EQ(records[0].first.Flags[5], 1);
    EXPECT_EQ(records[0].first.Instrument, 2);

    EXPECT_EQ(CopyDelvan(&setup, buffer.get(), Cell(9, k220::UnitMmPerS), 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy DELVAN : data type mismatch (23 - 9)"));
    EXPECT_EQ(CopyDelvan(&setup, buffer.get(), nullptr, 2, messages, nullptr, 0, 100), 0);
    ExpectOneFailure(QStringLiteral("Copy DELVAN : pcell = NULL"));
}

TEST_F(SignalCopies, FrequencyResponsesAsMagnitudePhaseAndCoherence) {
    // The two result kinds share the number of lines and the range, so the stored samples can be
    // compared with the same expected values.
    const auto response = [&](int32_t resultKind) {
        k220::MeasSetup setup = Setup(11, k220::UnitNone);
        k220::MeasDefinition& def = setup.body.measurement.params;
        def.Set<int32_t>(28, 3); // lines
        def.Set<float>(24, 300.0f);
        def.Set<int32_t>(36, resultKind);
        return setup;
    };
    const auto write = [&](const k220::MeasSetup& setup) {
        return WriteAndOpen(setup, 1, [&](k220::DataBuffer& writer, size_t, Written& w) {
            auto* frf = dynamic_cast<k220::DataBufferFresp*>(&writer);
            if (!frf)
                return false;
            // Has to match the three values copied into each array below.
            writer.header.sampleCount = 3;
            // Two channels are needed before their units can be set. They return in the stored
            // parameters, the first channel's unit first.
            writer.unitLists.channelSetups.resize(2);
            writer.unitLists.channelSetups[0].unit = k220::UnitG;
            writer.unitLists.channelSetups[1].unit = k220::UnitMmPerS;
            // Three cases in real and imaginary parts: (0, 1) has magnitude 1 at 90 degrees, (3,
            // -4) has magnitude 5 in the fourth quadrant, and DBL_MAX marks a line without a
            // value.
            const double re[] = {0.0, 3.0, DBL_MAX}, im[] = {1.0, -4.0, 1.0}, coh[] = {0.5, 0.9, 1.0};
            double* r = frf->GetReData();
            double* m = frf->GetImData();
            double* c = frf->GetCohData();
            // A missing array ends the write before anything is copied through a null pointer.
            if (!r || !m || !c)
                return false;
            std::copy(std::begin(re), std::end(re), r);
            std::copy(std::begin(im), std::end(im), m);
            std::copy(std::begin(coh), std::end(coh), c);
            w = Written{0, 0.0, 0, false, 3};
            return true;
        });
    };
    const auto stored = [&](const CDataCell* cell, std::vector<uint8_t>& params, DynRecordHeader& header) {
        std::vector<FRespSample> items;
        auto db = plant.OpenAgain();
        auto* again = db ? dynamic_cast<CDataCellFResp*>(db->FindCell(cell->GetId())) : nullptr;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        // Exactly one record is accepted. Otherwise the list stays empty and the caller's size
        // check fails before header or parameters are used.
        if (again && again->GetRecordIndexByTime(index, count) && count == 1)
            again->ReadFRespRecord(index[0].Id, header, params, items);
        return items;
    };
    for (int32_t kind : {1, 3}) {
        SCOPED_TRACE(kind);
        const k220::MeasSetup setup = response(kind);
        auto buffer = write(setup);
        ASSERT_NE(buffer, nullptr);
        CDataCell* cell = Cell(22, k220::UnitNone);
        ASSERT_EQ(CopyFreqResponse(&setup, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
        EXPECT_TRUE(messages.empty());
        std::vector<uint8_t> params;
        DynRecordHeader header;
        const std::vector<FRespSample> items = stored(cell, params, header);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_FLOAT_EQ(items[0].amplitude, 1.0f);
        EXPECT_FLOAT_EQ(items[0].phase, 90.0f);
        EXPECT_FLOAT_EQ(items[0].coherence, 0.5f);
        EXPECT_FLOAT_EQ(items[1].amplitude, 5.0f);
        // Phases are stored from 0 upwards: atan2(-4, 3) is about -53.13 degrees, so 306.87 is
        // expected.
        EXPECT_NEAR(items[1].phase, 360.0 + std::atan2(-4.0, 3.0) * 180.0 / M_PI, 1e-4);
        EXPECT_EQ(items[2].amplitude, FLT_MAX); // no value
        // The entry was written with a speed of 0, hence the marker for no speed.
        EXPECT_EQ(header.Speed, DBL_MAX);
        EXPECT_EQ(header.Avg, 1);
        // Two unit structures and then zeros. The size must hold before the copies below read from
        // the start of the block.
        ASSERT_EQ(params.size(), 328u);
        k220::PhysicalUnit first, second;
        std::memcpy(&first, params.data(), sizeof first);
        std::memcpy(&second, params.data() + sizeof first, sizeof second);
        // The result kind changes just this field: kind 3 stores no unit for the first channel,
        // kind 1 stores its g. The prefix of 4 is expected for both.
        EXPECT_EQ(first.unit, kind == 3 ? k220::UnitNone.unit : k220::UnitG.unit);
        EXPECT_EQ(first.prefix, 4);
        EXPECT_EQ(first.recordSize, 36);
        EXPECT_EQ(second.unit, k220::UnitMmPerS.unit);
        EXPECT_EQ(second.prefix, k220::UnitMmPerS.prefix);
        // The bytes after the two units have to be zero; the assertion stops at the first that is
        // not and prints its position.
        for (size_t b = 2 * sizeof first; b < params.size(); ++b)
            ASSERT_EQ(params[b], 0) << b;
    }
    const k220::MeasSetup setup = response(1);
    auto buffer = write(setup);
    EXPECT_EQ(CopyFreqResponse(&setup, buffer.get(), Cell(23, k220::UnitNone), 2, messages, nullptr, 0, 100),
              0);
    ExpectOneFailure(QStringLiteral("Copy FResp : data type mismatch (11 - 23)"));
    // A null buffer returns 0 here without a message, whereas the time and density copies report
    // one.
    EXPECT_EQ(CopyFreqResponse(&setup, nullptr, Cell(22, k220::UnitNone), 2, messages, nullptr, 0, 100), 0);
    EXPECT_TRUE(messages.empty());
}

} // namespace
