// The band evaluation of spectrum records: the band value of the lines, and the
// records of a cell evaluated batch by batch against the packs of its bands, on
// real files.
#include "model/alarms/EvalAlarmsSpectrum.h"
#include "EvalTreeSupport.h"
#include "model/tree/TreeXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace dbtest;

TEST(BandValue, EdgesScalingAndKindsOfTheLines) {
    // Lines 1 Hz apart: line 10 stands out, lines 11 and 12 are 1, the rest 0.
    std::vector<DynSample> lines(32, DynSample{0.f, 0});
    lines[10].value = 8.f;
    lines[11].value = 1.f;
    lines[12].value = 1.f;
    const auto mm = k220::UnitMmPerS;
    struct Case {
        double low, high;
        int32_t kind, scaleFrom, scaleTo;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {10.04, 12.0, 7, 1, 1, true, 8.0},                 // 0.04 above a line still starts at it
        {10.06, 12.0, 7, 1, 1, true, 1.0},                 // 0.06 above starts at the next
        {10.5, 11.5, 7, 1, 1, false, 0.0},                 // no whole line in the band
        {10.2, 10.8, 7, 1, 1, false, 0.0},                 // narrower than a line
        {10.0, 12.0, 1, 1, 1, true, std::sqrt(66.0)},      // r.m.s. sum of lines 10 to 12
        {10.0, 12.0, 7, 2, 1, true, 8.0 / std::sqrt(2.0)}, // peak lines against an r.m.s. pack
        {12.0, 10.0, 7, 1, 1, false, 0.0},                 // low above high
        {10.0, 12.0, 3, 1, 1, false, 0.0},                 // no such kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        double value = -1;
        EXPECT_EQ(ComputeBandValue(c.low, c.high, 1.0, mm, mm, c.kind, lines.data(), int32_t(lines.size()),
                                   value, 1.0f, c.scaleFrom, c.scaleTo, 0.0),
                  c.ok);
        EXPECT_NEAR(value, c.value, 1e-6);
    }
    // The noise bandwidth divides the energy; the 9- and 17-byte layouts read
    // their amplitude.
    double value = 0;
    ASSERT_TRUE(ComputeBandValue(10, 12, 1.0, mm, mm, 1, lines.data(), 32, value, 1.5f, 1, 1, 0));
    EXPECT_NEAR(value, std::sqrt(66.0 / 1.5), 1e-6);
    std::vector<PhaseSample> phase(32, PhaseSample{0.f, 45.f, 0});
    phase[11].amplitude = 3.f;
    ASSERT_TRUE(ComputeBandValue8(10, 12, 1.0, mm, mm, 7, phase.data(), 32, value, 1.f, 1, 1, 0));
    EXPECT_FLOAT_EQ(float(value), 3.f);
    std::vector<SpecTripleSample> triple(32, SpecTripleSample{9.f, 9.f, 0.f, 0.f, 0});
    triple[12].amplitude3 = 4.f;
    ASSERT_TRUE(ComputeBandValue17(10, 12, 1.0, mm, mm, 7, triple.data(), 32, value, 1.f, 1, 1, 0));
    EXPECT_FLOAT_EQ(float(value), 4.f);
}

namespace {

class EvalSpectrum : public EvalTree {
protected:
    void SetUp() override {
        EvalTree::SetUp();
        m_Cell = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
        m_Cell->SetUnit(k220::UnitMmPerS);
        ASSERT_TRUE(m_Cell->InsertIntoDb());
    }
    // A band of the cell in Hz with r.m.s. (1) or largest-line (7) values.
    void AddBand(const QString& guid, double low, double high, int32_t kind) {
        std::vector<std::unique_ptr<BandXml>> bands;
        m_Cell->GetBands(bands, true);
        auto band = std::make_unique<BandXml>();
        band->guid = guid;
        band->name = guid;
        band->min = low;
        band->max = high;
        band->unit = 1;
        band->detectTp = kind;
        bands.push_back(std::move(band));
        m_Cell->SetBands(bands);
    }
    void AddPack(std::unique_ptr<LimitsPack> pack) {
        std::unique_ptr<LimPackVect> packs = m_Cell->CloneLimitPacks();
        packs->limVect.Add(pack.release());
        m_Cell->SetLimitPacks(*packs);
    }
    // 16 lines 1 Hz apart with the peak at line 5.
    int32_t Store(int minute, float peak, int32_t state = 0) {
        DynSample lines[16] = {};
        lines[5].value = peak;
        int32_t id = 0;
        EXPECT_TRUE(m_Cell->StoreDynRecordValues(id, MsToFileTime(ValueTimeMs(0) + minute * 60000.0), 16, 1.0,
                                                 25.0, 0, 1, lines, 1.f, 0, 0));
        if (state) {
            EXPECT_TRUE(m_Cell->SetDynRecordMaxSeverity(id, state));
        }
        return id;
    }
    QString States() {
        return Tool(QStringLiteral("SELECT group_concat(MaxSeverityId, ',') FROM (SELECT "
                                   "MaxSeverityId "
                                   "FROM Tbl_Cell_Dyns WHERE CellId = %1 ORDER BY ID);")
                        .arg(m_Cell->GetId()));
    }
    // The batch reads of record data, with their ids written in.
    QStringList BatchReads() const {
        return m_Db.expandedSelects.filter(QStringLiteral(" Data FROM"))
            .filter(QStringLiteral("WHERE Id IN("));
    }
    // The ids a batch read asked for.
    static std::set<int> IdsOf(const QString& read) {
        const qsizetype open = read.indexOf(QStringLiteral("IN(")) + 3;
        std::set<int> ids;
        for (const QString& id : read.mid(open, read.indexOf(u')', open) - open).split(u','))
            ids.insert(id.trimmed().toInt());
        return ids;
    }
    QStringList StateWrites() const {
        return m_Db.StatementsStartingWith(QStringLiteral("UPDATE"))
            .filter(QStringLiteral("MaxSeverityId = CASE"));
    }

    CDataCellSpec* m_Cell = nullptr;
};

} // namespace

TEST_F(EvalSpectrum, PendingRecordsTakeTheWorstBandAndEvaluatedOnesAreNotReadAgain) {
    AddBand(QStringLiteral("low"), 4, 6, 7);
    AddBand(QStringLiteral("wide"), 0, 15, 7);
    // Both bands give the warning from 2, the alarm from 6 (in mm/s, largest
    // line).
    AddPack(MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2, 6}, {Level(1), Level(2), Level(4)}, k220::UnitMmPerS, 1,
                           QStringLiteral("low")));
    AddPack(MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2, 6}, {Level(1), Level(2), Level(4)}, k220::UnitMmPerS, 1,
                           QStringLiteral("wide")));
    const int32_t quiet = Store(0, 1.f);
    const int32_t warn = Store(1, 3.f);
    const int32_t done = Store(2, 9.f, Level(3)); // evaluated before: stays, not read
    m_Db.FreeRecordCache();
    m_Cell->ResetDataCache(-1);

    int32_t state = -1;
    QString text = QStringLiteral("old");
    RecordingInfoWnd progress;
    m_Db.StartTrace();
    EXPECT_EQ(EvaluateSpectrumRecords(m_Cell, &state, &text, &progress, 0, 100), 1);
    m_Db.StopTrace();
    EXPECT_EQ(States(), QStringLiteral("%1,%2,%3").arg(Level(1)).arg(Level(2)).arg(Level(3)));
    EXPECT_EQ(state, Level(2));
    EXPECT_EQ(text,
              QStringLiteral("low")); // the first of the bands of equal level
    ASSERT_EQ(BatchReads().size(), 1);
    EXPECT_EQ(IdsOf(BatchReads().first()), (std::set<int>{quiet, warn}));
    EXPECT_EQ(StateWrites().size(), 1);
    ASSERT_FALSE(progress.values.isEmpty());
    EXPECT_DOUBLE_EQ(progress.values.first(), 50);
    EXPECT_DOUBLE_EQ(progress.values.last(), 100);

    // Nothing pending: nothing read, nothing written.
    m_Db.StartTrace();
    EXPECT_EQ(EvaluateSpectrumRecords(m_Cell, &state, &text, nullptr, 0, 100), 1);
    m_Db.StopTrace();
    EXPECT_TRUE(BatchReads().isEmpty());
    EXPECT_TRUE(StateWrites().isEmpty());

    // Cleared, the record evaluated before is read and evaluated again.
    ASSERT_TRUE(m_Cell->SetDynRecordMaxSeverity(done, 0));
    m_Db.FreeRecordCache();
    state = -1;
    EXPECT_EQ(EvaluateSpectrumRecords(m_Cell, &state, &text, nullptr, 0, 100), 1);
    EXPECT_EQ(state, Level(4));
    m_Db.Close();
    EXPECT_EQ(States(), QStringLiteral("%1,%2,%3").arg(Level(1)).arg(Level(2)).arg(Level(4)));
}

TEST_F(EvalSpectrum, WithoutBandsPendingRecordsGetNoStateAndEvaluatedOnesStay) {
    Store(0, 1.f);
    Store(1, 3.f, Level(2));
    Store(2, 5.f);
    int32_t state = -1;
    QString text;
    m_Db.StartTrace();
    EXPECT_EQ(EvaluateSpectrumRecords(m_Cell, &state, &text, nullptr, 0, 100), 1);
    m_Db.StopTrace();
    EXPECT_TRUE(BatchReads().isEmpty());
    EXPECT_EQ(StateWrites().size(), 1);
    EXPECT_EQ(state, -1);
    EXPECT_TRUE(text.isEmpty());
    m_Db.Close();
    EXPECT_EQ(States(), QStringLiteral("-1,%1,-1").arg(Level(2)));
}

TEST_F(EvalSpectrum, RecordsAreReadTenAtATimeAndStatesWrittenAThousandAtATime) {
    AddBand(QStringLiteral("b"), 0, 15, 7);
    AddPack(MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2}, {Level(1), Level(3)}, k220::UnitMmPerS, 1,
                           QStringLiteral("b")));
    ASSERT_TRUE(m_Db.BeginTransaction());
    for (int i = 0; i < 1005; ++i)
        Store(i, i % 2 ? 3.f : 1.f);
    ASSERT_TRUE(m_Db.CommitTransaction());
    m_Db.FreeRecordCache();
    int32_t state = -1;
    m_Db.StartTrace();
    EXPECT_EQ(EvaluateSpectrumRecords(m_Cell, &state, nullptr, nullptr, 0, 100), 1);
    m_Db.StopTrace();
    EXPECT_EQ(BatchReads().size(), 101);
    EXPECT_EQ(StateWrites().size(), 2);
    EXPECT_EQ(state, Level(3));
    m_Db.Close();
    EXPECT_EQ(SqliteTool(m_Path, QStringLiteral("SELECT MaxSeverityId, COUNT(*) FROM "
                                                "Tbl_Cell_Dyns WHERE CellId = %1 "
                                                "GROUP BY MaxSeverityId ORDER BY MaxSeverityId;")
                                     .arg(m_Cell->GetId())),
              QStringLiteral("%1|503\n%2|502").arg(Level(1)).arg(Level(3)));
}
