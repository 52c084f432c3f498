// Spectrum records evaluated alone and with all records of their cell, and new speeds that change
// which lines a band in orders takes, on real files reopened by a fresh database object.
#include "EvaluationFileSupport.h"
#include "support/ScopedFileSizeLimit.h"

#include "model/alarms/CellReevaluation.h"
#include "model/alarms/EvalAlarmsSpectrum.h"
#include "model/alarms/SubtreeEvaluation.h"
#include "model/cells/CellEvaluation.h"

namespace {

using dbtest::EvaluationFileTest;

constexpr int kLines = 32;

// Lines 0 to 10 at a, 11 to 20 at b, the rest 0.
std::vector<float> TwoBandLines(float a, float b) {
    std::vector<float> lines(kLines, 0.0f);
    for (int i = 0; i <= 10; ++i)
        lines[size_t(i)] = a;
    for (int i = 11; i <= 20; ++i)
        lines[size_t(i)] = b;
    return lines;
}

class SpectrumEvaluation : public EvaluationFileTest {
protected:
    // Band "band-a" 0 to 10 Hz: below 1 level 1, from 1 level 5, from 10 level 4. Band "band-b"
    // 10.5 to 20 Hz: below 1 level 1, from 1 level 3, from 10 level 2. Level 5 has the rank of 3.
    void GiveTwoBands(CDataCell* cell) {
        std::vector<std::unique_ptr<BandXml>> bands;
        bands.push_back(Band(QStringLiteral("band-a"), 0, 10));
        bands.push_back(Band(QStringLiteral("band-b"), 10.5, 20));
        cell->SetBands(bands);
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(ThresholdPack({1, 10}, {1, 5, 4}, cell->GetUnit(), 1, QStringLiteral("band-a")));
        packs.push_back(ThresholdPack({1, 10}, {1, 3, 2}, cell->GetUnit(), 1, QStringLiteral("band-b")));
        GivePacks(cell, std::move(packs));
    }
    void AddLevelOfRankThree() {
        ASSERT_EQ(Tool(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) "
                                      "VALUES(5, 'Alarm too', 255, 3); SELECT 'ok';")),
                  QStringLiteral("ok"));
        ASSERT_TRUE(m_Db->ReadSeverities());
    }
};

TEST_F(SpectrumEvaluation, ARecordEvaluatedAloneGetsTheLevelOfTheEvaluationOfAllRecords) {
    AddLevelOfRankThree();
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("spectrum"));
    GiveTwoBands(cell);
    // Both bands of equal rank (levels 5 and 3): the first band's; band b alone; nothing much.
    // One record of each sample type.
    const std::vector<float> equalRanks = TwoBandLines(0.5f, 0.5f);
    const std::vector<float> bandB = TwoBandLines(0.1f, 5);
    const std::vector<float> quiet = TwoBandLines(0.1f, 0.1f);
    std::vector<int32_t> ids = {
        StoreSpectrum(cell, Hour(1), equalRanks, 1, 25, 0, 0),
        StoreSpectrum(cell, Hour(2), bandB, 1, 25, 0, 1),
        StoreSpectrum(cell, Hour(3), quiet, 1, 25, 0, 2),
        // Three amplitudes of three levels each: the third one counts, plain and packed.
        StoreSpectrum(cell, Hour(4), quiet, 1, 25, 0, 2, bandB, equalRanks),
        StoreSpectrum(cell, Hour(5), bandB, 1, 25, 0, 2, equalRanks, quiet),
    };
    {
        DynRecordPackingScope packing(true);
        ids.push_back(StoreSpectrum(cell, Hour(6), quiet, 1, 25, 0, 2, bandB, equalRanks));
        ids.push_back(StoreSpectrum(cell, Hour(7), bandB, 1, 25, 0, 2, equalRanks, quiet));
        ids.push_back(StoreSpectrum(cell, Hour(8), bandB, 1, 25, 0, 1));
    }
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(Flags & 1, ',') FROM (SELECT Flags FROM Tbl_Cell_Dyns "
                                  "WHERE CellId = %1 ORDER BY ID);")
                       .arg(cell->GetId())),
              QStringLiteral("0,0,0,0,0,1,1,1"));
    const int32_t expected[] = {5, 2, 1, 2, 5, 2, 5, 2};
    ASSERT_EQ(ids.size(), std::size(expected));
    for (size_t i = 0; i < ids.size(); ++i) {
        SeverityRec level;
        ASSERT_TRUE(cell->EvaluateRecord(ids[i], level)) << i;
        EXPECT_EQ(level.Id, expected[i]) << i;
    }
    // Evaluating alone stores nothing: the records are still pending.
    EXPECT_EQ(RecordSeverities(cell), QStringLiteral("0,0,0,0,0,0,0,0"));

    dbtest::RecordingInfoWnd progress;
    ASSERT_TRUE(cell->EvaluateAlarms(&progress, 10, 50));
    EXPECT_EQ(progress.values.back(), 50);
    const int32_t id = cell->GetId();
    Reopen();
    auto* again = dynamic_cast<CDataCellSpecType*>(Cell(id));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(RecordSeverities(again), QStringLiteral("5,2,1,2,5,2,5,2"));
    EXPECT_EQ(CellSeverity(again), QStringLiteral("5"));
    EXPECT_EQ(again->GetSeverityId(), 5);
    for (size_t i = 0; i < ids.size(); ++i) {
        SeverityRec level;
        ASSERT_TRUE(again->EvaluateRecord(ids[i], level));
        EXPECT_EQ(level.Id, expected[i]) << i;
    }

    // The worst record's first band names the cause.
    ASSERT_TRUE(again->ResetStoredSeverities(nullptr, 0, 100));
    int32_t state = -1;
    QString text;
    ASSERT_TRUE(EvaluateSpectrumRecords(again, &state, &text, nullptr, 0, 100));
    EXPECT_EQ(state, 5);
    EXPECT_EQ(text, QStringLiteral("band-a"));
}

// Records read before an evaluation from scratch (a graph showed them) are in the record cache
// with their old states; the evaluation must still write the states it finds again.
TEST_F(SpectrumEvaluation, ReadRecordsKeepTheirStatesThroughAnEvaluationFromScratch) {
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("viewed"));
    GiveTwoBands(cell);
    StoreSpectrum(cell, Hour(1), TwoBandLines(0.1f, 5), 1, 25);
    StoreSpectrum(cell, Hour(2), TwoBandLines(0.1f, 0.1f), 1, 25);
    ASSERT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
    const int32_t id = cell->GetId();
    Reopen();
    auto* again = dynamic_cast<CDataCellSpecType*>(Cell(id));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(RecordSeverities(again), QStringLiteral("2,1"));
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    ASSERT_TRUE(again->GetRecordIndex(entries, count, nullptr, 0, 0));
    for (uint64_t i = 0; i < count; ++i) {
        DynRecordHeader hdr;
        std::vector<DynSample> lines;
        ASSERT_TRUE(again->LoadDynRecord(entries[i].Id, hdr, lines));
    }

    EvaluateSubtreeAlarms(again, nullptr, 0, 100, false);
    EXPECT_EQ(RecordSeverities(again), QStringLiteral("2,1"));
    EXPECT_EQ(CellSeverity(again), QStringLiteral("2"));
}

// The records just stored are in the record cache; a re-evaluation whose commit fails must not
// leave its states there, or the next one finds nothing to write.
TEST_F(SpectrumEvaluation, AReEvaluationThatWasNotStoredLeavesTheNextOneToWriteTheStates) {
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("full disk"));
    GiveTwoBands(cell);
    StoreSpectrum(cell, Hour(1), TwoBandLines(0.1f, 5), 1, 25);
    StoreSpectrum(cell, Hour(2), TwoBandLines(0.1f, 0.1f), 1, 25);
    std::vector<CDataCell*> cells{cell};
    {
        testsupport::ScopedFileSizeLimit full(0);
        RecalculateCellsWithProgress(m_Db.get(), &cells);
    }
    ASSERT_EQ(RecordSeverities(cell), QStringLiteral("0,0"));

    ASSERT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
    const int32_t id = cell->GetId();
    Reopen();
    auto* again = dynamic_cast<CDataCellSpecType*>(Cell(id));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(RecordSeverities(again), QStringLiteral("2,1"));
    EXPECT_EQ(CellSeverity(again), QStringLiteral("2"));
}

TEST_F(SpectrumEvaluation, TheThreeAmplitudeLinesAreEvaluatedByTheirThirdAmplitude) {
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("triple"));
    GiveTwoBands(cell);
    std::vector<float> third = TwoBandLines(0.1f, 5);
    const int32_t id = StoreSpectrum(cell, Hour(1), TwoBandLines(0.1f, 0.1f), 1, 25, 0, 2, third);
    SeverityRec level;
    ASSERT_TRUE(cell->EvaluateRecord(id, level));
    EXPECT_EQ(level.Id, 2);
    EXPECT_EQ(level.Severity, 2);

    // Without any band in force there is nothing to evaluate by.
    auto* bare = AddCell<CDataCellSpec>(QStringLiteral("bare"));
    const int32_t bareId = StoreSpectrum(bare, Hour(1), TwoBandLines(5, 5), 1, 25);
    EXPECT_FALSE(bare->EvaluateRecord(bareId, level));
    // A band whose pack gives no level leaves the record at -1.
    auto* quiet = AddCell<CDataCellSpec>(QStringLiteral("quiet"));
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("narrow"), 3.2, 3.8)); // no whole line
    quiet->SetBands(bands);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(ThresholdPack({1}, {1, 4}, quiet->GetUnit(), 1, QStringLiteral("narrow")));
    GivePacks(quiet, std::move(packs));
    const int32_t quietId = StoreSpectrum(quiet, Hour(1), TwoBandLines(5, 5), 1, 25);
    ASSERT_TRUE(quiet->EvaluateRecord(quietId, level));
    EXPECT_EQ(level.Id, -1);
}

// A band of orders 1.5 to 2.5 with level 4 from 1: at 10 Hz it holds lines 15 to 25, at 5 Hz
// lines 8 to 12.
TEST_F(SpectrumEvaluation, NewSpeedsReEvaluateTheChosenRecordsAndWriteOnlyChangedLevels) {
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("speeds"));
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("orders"), 1.5, 2.5, 5));
    cell->SetBands(bands);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(ThresholdPack({1}, {1, 4}, cell->GetUnit(), 1, QStringLiteral("orders")));
    GivePacks(cell, std::move(packs));
    std::vector<float> at20(kLines, 0.1f);
    at20[20] = 5;
    std::vector<float> at10And20 = at20;
    at10And20[10] = 5;
    StoreSpectrum(cell, Hour(1), at20, 1, 10);
    StoreSpectrum(cell, Hour(2), at10And20, 1, 10);
    StoreSpectrum(cell, Hour(3), at20, 1, 10);
    ASSERT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
    ASSERT_EQ(RecordSeverities(cell), QStringLiteral("4,4,4"));

    // The first two get 5 Hz: the first falls to level 1, the second stays at 4 and gets no
    // second write; the third is outside the span.
    m_Db->StartTrace();
    const SpeedRequest request{5, 2, 0, Hour(1), Hour(2), 0};
    EXPECT_TRUE(cell->SetStoredSpeeds(request, nullptr, 0, 100));
    m_Db->StopTrace();
    EXPECT_EQ(m_Db->StatementsStartingWith(QStringLiteral("UPDATE Tbl_Cell_Dyns")).size(), 3);
    const int32_t id = cell->GetId();
    Reopen();
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT group_concat(s, ',') FROM (SELECT printf('%!.17g', Speed_Hz) || '/' || "
                            "MaxSeverityId AS s FROM Tbl_Cell_Dyns WHERE CellId = %1 ORDER BY ID);")
                 .arg(id)),
        QStringLiteral("5.0/1,5.0/4,10.0/4"));
}

} // namespace
