// The copies that rate what they store: octave spectra against the level ranges of the cell's
// threshold pack and order analyses against its order packs, checked in the database file after
// reopening it.
#include "instruments/analysers/copies/RatedCopies.h"

#include "analyser/buffers/DataBufferOrder.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/PackedSamples.h"
#include "tests/instruments/support/CopyFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

using namespace copytest;

namespace {

#pragma pack(push, 1)
// One band as it lies in the stored record. Packing makes it 8 + 8 + 1 = 17 bytes; with normal
// alignment it would be 24, and both the size check and the offset of each band after the first
// would be wrong.
struct OctaveBand {
    double level;
    double centre;
    uint8_t flag;
};
#pragma pack(pop)

// Copies are checked through StoredSeverity and Raw, which open the database file again, so a
// value that was changed only in memory does not pass.
class RatedCopies : public RecordCopies {
protected:
    void SetUp() override {
        RecordCopies::SetUp();
        levels = plant.Db().GetSeverityLevels();
        // Ids say nothing about rank. After this sort an index into levels is a rank, which the
        // tests rely on when they expect a "higher" level.
        std::sort(levels.begin(), levels.end(),
                  [](const SeverityRec& a, const SeverityRec& b) { return a.Severity < b.Severity; });
    }
    // One pack of the kind with its thresholds and level ids, in the cell's unit.
    static void SetPack(CDataCell* cell, int32_t type, const std::vector<double>& limits,
                        const std::vector<int32_t>& ids, double order = 0, double amplitude = 0) {
        LimPackVect packs;
        auto* pack = new LimitsPack;
        pack->type = type;
        pack->unit = cell->GetUnit();
        pack->detectTp = 1;
        pack->ord_o = order;
        pack->ord_a = amplitude;
        // There is one id more than there are limits, since n limits cut the scale into n + 1
        // ranges: {10, 20, 30} goes with four ids, {5} with two.
        SetPackLists(*pack, limits, ids);
        packs.limVect.Add(pack);
        cell->SetLimitPacks(packs);
    }
    int32_t StoredSeverity(const CDataCell* cell) {
        auto db = plant.OpenAgain();
        CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
        // INT32_MIN marks a cell that was not found, apart from any id and from the 0 and -1 that
        // records use for "no level".
        return again ? again->GetSeverityId() : INT32_MIN;
    }
    template <class Item>
    std::vector<std::pair<DynRecordHeader, std::vector<uint8_t>>> Raw(const CDataCell* cell) {
        std::vector<std::pair<DynRecordHeader, std::vector<uint8_t>>> out;
        auto db = plant.OpenAgain();
        CDataCell* again = db ? db->FindCell(cell->GetId()) : nullptr;
        auto* dynamic = again ? again->AsDynamic() : nullptr;
        std::unique_ptr<DynRecordIndexEntry[]> index;
        uint64_t count = 0;
        // The index comes in time order, so element 0 of the result is the earliest entry. Header
        // and bytes are copied out and stay valid after the database closes.
        if (!dynamic || !dynamic->GetRecordIndexByTime(index, count))
            return out;
        for (uint64_t i = 0; i < count; ++i) {
            DynRecordHeader header;
            std::vector<uint8_t> bytes;
            int flags = 0;
            // A record that cannot be read is left out, which the callers notice by their check of
            // the record count.
            if (db->ReadDynRecordData(again, index[i].Id, header, bytes, flags))
                out.emplace_back(header, std::move(bytes));
        }
        return out;
    }
    std::vector<SeverityRec> levels; // by rank, lowest first
};

TEST_F(RatedCopies, OctaveBandsRaiseTheCellToTheHighestLevelReached) {
    ASSERT_GE(levels.size(), 4u);
    const std::vector<int32_t> ids = {levels[0].Id, levels[1].Id, levels[2].Id, levels[3].Id};
    k220::MeasSetup setup = Setup(19, k220::UnitNone);
    k220::MeasDefinition& def = setup.body.measurement.params;
    def.Set<int32_t>(24, 0); // octave bands
    def.Set<int32_t>(28, 1); // up to 4096 Hz
    // The record must hold 0 in place of such a code, as checked below.
    def.Set<int32_t>(32, 7); // a weighting code outside 1 to 4
    // Against the limits 10, 20 and 30 the first entry peaks at 25, in the third range; the second
    // stays below 10, in the lowest.
    const std::vector<std::vector<double>> bands = {{1, 15, 25, 2}, {1, 2, 3, 4}};
    auto buffer = WriteAndOpen(setup, bands.size(), [&](k220::DataBuffer& writer, size_t i, Written& w) {
        auto* octave = dynamic_cast<k220::DataBufferOctave*>(&writer);
        if (!octave)
            return false;
        // Makes room for the four bands and must come before the values are written.
        octave->AllocateSamples(4);
        *octave->leading[0] = 70.5;
        *octave->leading[1] = 71.5;
        *octave->leading[2] = 0;
        std::copy(bands[i].begin(), bands[i].end(), octave->bands);
        w = Written{double(i) * 1000.0, 25.0, 0, false, 4};
        return true;
    });
    ASSERT_NE(buffer, nullptr);

    const auto octaveCell = [&](const SeverityRec& own) {
        CDataCell* cell = Cell(30, k220::UnitMmPerS);
        SetPack(cell, LIMIT_PACK_THRESHOLD, {10, 20, 30}, ids);
        // The level is set before the insert, so the file already holds it and the copy has a
        // stored value to raise or leave.
        cell->SetSeverityId(own.Id);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    };
    // Starts one level below the result: the first record lifts the cell to levels[2], and the
    // second, rated levels[0], must not lower it again.
    CDataCell* raised = octaveCell(levels[1]);
    ASSERT_EQ(CopyOctave(&setup, buffer.get(), raised, 2, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(StoredSeverity(raised), levels[2].Id);
    const auto records = Raw<OctaveBand>(raised);
    ASSERT_EQ(records.size(), 2u);
    // 15 lies in the second range, 25 in the third: the third's level wins.
    EXPECT_EQ(records[0].first.MaxSeverityId, levels[2].Id);
    EXPECT_EQ(records[1].first.MaxSeverityId, levels[0].Id);
    EXPECT_DOUBLE_EQ(records[0].first.RedVal, 70.5);
    // A head of 20 bytes, two overall values of 8 and a weighting code of 4, then four bands of
    // 17: 88 bytes in all.
    ASSERT_EQ(records[0].second.size(), 20u + 4 * sizeof(OctaveBand));
    double overall[2];
    int32_t weighting = -1;
    std::memcpy(overall, records[0].second.data(), sizeof overall);
    std::memcpy(&weighting, records[0].second.data() + 16, sizeof weighting);
    EXPECT_EQ(overall[0], 70.5);
    EXPECT_EQ(overall[1], 71.5);
    EXPECT_EQ(weighting, 0);
    const double centres[] = {125, 250, 500, 1000};
    for (int b = 0; b < 4; ++b) {
        OctaveBand band;
        // Copied out byte by byte because the bands start at offset 20 and are 17 bytes apart, so
        // their doubles are not aligned.
        std::memcpy(&band, records[0].second.data() + 20 + b * sizeof band, sizeof band);
        EXPECT_EQ(band.level, bands[0][b]) << b;
        EXPECT_EQ(band.centre, centres[b]) << b;
        EXPECT_EQ(band.flag, 0) << b;
    }

    // A cell already more severe is left alone.
    CDataCell* severe = octaveCell(levels[3]);
    ASSERT_EQ(CopyOctave(&setup, buffer.get(), severe, 2, messages, nullptr, 0, 100), 1);
    EXPECT_EQ(StoredSeverity(severe), levels[3].Id);

    // Without a threshold pack: no levels in the records and the cell untouched.
    CDataCell* plain = Cell(30, k220::UnitMmPerS);
    plain->SetSeverityId(levels[0].Id);
    ASSERT_TRUE(plain->InsertIntoDb());
    ASSERT_EQ(CopyOctave(&setup, buffer.get(), plain, 2, messages, nullptr, 0, 100), 1);
    // With no pack a record carries 0, not the lowest level's id: unrated is kept apart from
    // harmless.
    for (const auto& record : Raw<OctaveBand>(plain))
        EXPECT_EQ(record.first.MaxSeverityId, 0);
    EXPECT_EQ(StoredSeverity(plain), levels[0].Id);
    std::vector<LimitLevel> list;
    EXPECT_FALSE(GetLimitLevelList(*plain, list));
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(GetLimitLevelList(*raised, list));
    // Three limits give four ranges. The outer two are open, with -DBL_MAX and DBL_MAX as their
    // ends, so every value falls into one.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].low, -DBL_MAX);
    EXPECT_EQ(list[1].low, 10.0);
    EXPECT_EQ(list[1].high, 20.0);
    EXPECT_EQ(list[3].high, DBL_MAX);
    // The rank is the level's Severity, not its id, and is what may be compared.
    EXPECT_EQ(list[2].rank, levels[2].Severity);

    // The cell's type is 7 where octaves need 30. The call returns 0, and the message names the
    // measured type first, then the cell's.
    EXPECT_EQ(CopyOctave(&setup, buffer.get(), Cell(7, k220::UnitMmPerS), 2, messages, nullptr, 0, 100), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy Octave : data type mismatch (19 - 7)"));
}

TEST_F(RatedCopies, OrderAnalysesItemByItemAndTheMostSevereLevel) {
    ASSERT_GE(levels.size(), 2u);
    struct Orders {
        double ms, speed;
        std::vector<std::pair<size_t, std::pair<double, double>>> measured; // position: amplitude, phase
        std::vector<double> second, third;
    };
    const auto write = [&](const k220::MeasSetup& setup, const std::vector<Orders>& entries) {
        return WriteAndOpen(setup, entries.size(), [&](k220::DataBuffer& writer, size_t i, Written& w) {
            auto* orders = dynamic_cast<k220::DataBufferOrda*>(&writer);
            if (!orders)
                return false;
            // DBL_MAX means "not measured". Each position starts that way, and only those listed
            // in the entry get values, so the stored record holds three items instead of
            // OrderCount.
            for (uint32_t k = 0; k < k220::OrderCount; ++k)
                orders->amplitudes[k] = orders->phases[k] = DBL_MAX;
            for (const auto& [k, value] : entries[i].measured) {
                orders->amplitudes[k] = value.first;
                orders->phases[k] = value.second;
            }
            orders->firstExtra = entries[i].second;
            orders->secondExtra = entries[i].third;
            w = Written{entries[i].ms, entries[i].speed, 0, false, k220::OrderCount};
            return true;
        });
    };
    const auto items = [&](const std::vector<uint8_t>& bytes) {
        // Records vary in length, so the number of items follows from the size in bytes.
        std::vector<OrderLineSample> out(bytes.size() / sizeof(OrderLineSample));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(OrderLineSample));
        return out;
    };
    const k220::MeasSetup acceleration = Setup(9, k220::UnitMPerS2);
    // Only position 2 has an extra value other than zero, yet the list covers all positions, so
    // items with an extra of 0 also have the flag bit for it.
    std::vector<double> extra(k220::OrderCount, 0.0);
    extra[2] = 2.0;
    auto buffer = write(acceleration,
                        {{0, 25.0, {{0, {1.0, 10.0}}, {2, {1.0, DBL_MAX}}, {5, {1.0, -120.0}}}, extra, extra},
                         {1000, 0.0, {{2, {3.0, 20.0}}}, {}, {}}});
    ASSERT_NE(buffer, nullptr);
    CDataCell* cell = Cell(13, k220::UnitMmPerS);
    // Order 2 above 5 mm/s is the most severe level.
    SetPack(cell, LIMIT_PACK_THRESHOLD, {5.0}, {levels.front().Id, levels.back().Id}, 2.0);
    ASSERT_EQ(CopyOrderAnalysis(&acceleration, buffer.get(), cell, 2, messages, nullptr, 0, 100), 1);
    EXPECT_TRUE(messages.empty());
    const auto records = Raw<OrderLineSample>(cell);
    ASSERT_EQ(records.size(), 2u);
    std::vector<OrderLineSample> first = items(records[0].second);
    ASSERT_EQ(first.size(), 3u);
    // Position 0 is order 0.5, while positions 2 and 5 are orders 2 and 5.
    EXPECT_EQ(first[0].order, 0.5f);
    EXPECT_EQ(first[1].order, 2.0f);
    EXPECT_EQ(first[2].order, 5.0f);
    // Acceleration is integrated to velocity: order 2 at speed 25 is 50 Hz, and 1 m/s² = 1000
    // mm/s² divided by 2 * pi * 50 gives about 3.18 mm/s. The extra value of 2 is converted in the
    // same way, to about 6.37.
    EXPECT_FLOAT_EQ(first[1].amplitude, float(1000.0 / (2 * M_PI * 50.0)));
    EXPECT_EQ(first[1].flag & 1, 1); // no phase
    EXPECT_EQ(first[1].phase, 0.0f);
    EXPECT_FLOAT_EQ(first[1].field2, float(2000.0 / (2 * M_PI * 50.0)));
    EXPECT_EQ(first[1].flag & 2, 2);
    EXPECT_EQ(first[0].flag, 2); // the extra values of position 0 are there too
    // -120 turned by 90 degrees one way or the other, always within 0 to 360.
    EXPECT_GE(first[2].phase, 0.0f);
    EXPECT_LT(first[2].phase, 360.0f);
    EXPECT_DOUBLE_EQ(records[0].first.Speed, 25.0);
    // The only order of the pack has no phase here: nothing to rate.
    EXPECT_EQ(records[0].first.MaxSeverityId, -1);
    // Speed 0: nothing can be integrated, the measured values are stored.
    std::vector<OrderLineSample> second = items(records[1].second);
    // At speed 0 the frequency is 0 and the division has no result, so 3.0 and 20 degrees pass
    // unchanged. The flag is 0 because there is a phase and no extra values.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].amplitude, 3.0f);
    EXPECT_EQ(second[0].phase, 20.0f);
    EXPECT_EQ(second[0].flag, 0);

    // In the measured unit, order 2 of 6 mm/s reaches the top level, and so does the cell.
    const k220::MeasSetup velocity = Setup(9, k220::UnitMmPerS);
    // The units of setup and cell agree, so nothing is converted and 6 is compared with the limit
    // of 5 directly.
    auto loud = write(velocity, {{0, 25.0, {{2, {6.0, 0.0}}, {3, {1.0, -30.0}}}, {}, {}}});
    ASSERT_NE(loud, nullptr);
    CDataCell* rated = Cell(13, k220::UnitMmPerS);
    SetPack(rated, LIMIT_PACK_THRESHOLD, {5.0}, {levels.front().Id, levels.back().Id}, 2.0);
    ASSERT_EQ(CopyOrderAnalysis(&velocity, loud.get(), rated, 2, messages, nullptr, 0, 100), 1);
    const auto loudRecords = Raw<OrderLineSample>(rated);
    ASSERT_EQ(loudRecords.size(), 1u);
    EXPECT_EQ(loudRecords[0].first.MaxSeverityId, levels.back().Id);
    EXPECT_EQ(StoredSeverity(rated), levels.back().Id);
    // Item 1 is order 3, whose phase of -30 is stored as 330.
    EXPECT_EQ(items(loudRecords[0].second)[1].phase, 330.0f);

    // Acceleration into a velocity cell was converted above, but mm/s into Hz has no conversion
    // and is refused with 0 and one message.
    EXPECT_EQ(CopyOrderAnalysis(&velocity, loud.get(), Cell(13, k220::UnitHz), 2, messages, nullptr, 0, 100),
              0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy OrdA : unit mismatch 'mm/s' - 'Hz'"));
    // Emptied so that the next check counts only the message about the null cell.
    messages.clear();
    EXPECT_EQ(CopyOrderAnalysis(&velocity, loud.get(), nullptr, 2, messages, nullptr, 0, 100), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Copy OrdA : pcell = NULL"));
}

} // namespace
