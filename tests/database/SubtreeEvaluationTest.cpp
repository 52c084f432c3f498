// Clearing and re-evaluating the states of a subtree, and the conversion of old
// static packs, on real files checked after closing.
#include "model/alarms/SubtreeEvaluation.h"
#include "EvalTreeSupport.h"
#include "model/tree/TreeXml.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Stores measuring cells with limit packs, runs the evaluation, reset and pack conversion
// functions on them, and compares the resulting states in memory and in the file. Tests build
// cells through NewStatic or AddCell, give them states that the current limits would not produce,
// and start the function on a cell, a branch or the root. States reads the record states back
// through the cell, while Row reads the cell's own state by SQL. The database is closed before Row
// or Tool looks at the file.
class Subtree : public EvalTree {
protected:
    // Makes a static cell whose one pack has its limit at 2.0 between Level(1) and Level(3): a
    // value of 1.0 evaluates to Level(1) and 3.0 to Level(3). The kind decides whether the pack
    // takes part; with kind 1 the cell is left out of the evaluation.
    CDataCellWideband* NewStatic(const QString& name, const std::vector<double>& mains, int32_t packKind) {
        auto* cell = AddCell<CDataCellWideband>(name);
        cell->SetUnit(k220::UnitMmPerS);
        std::vector<MeasValue> values = Values(mains);
        // The values go in before the pack is set, and their records start with state 0, which the
        // reset test relies on.
        EXPECT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
        EXPECT_TRUE(cell->SetHasData(true));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(MakeLimitsPack(packKind, {2.0}, {Level(1), Level(3)}));
        SetPacks(cell, std::move(packs));
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell;
    }
    std::vector<int32_t> States(CDataCellStatic* cell) {
        std::vector<MeasValue> values;
        EXPECT_TRUE(cell->GetReportValues(values));
        std::vector<int32_t> states;
        for (const MeasValue& v : values)
            states.push_back(v.severity);
        return states;
    }
    QString Row(CDataCell* cell) const {
        return Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1;").arg(cell->GetId()));
    }
};

} // namespace

TEST_F(Subtree, ASingleCellIsResetAndEvaluatedOverTheWholeRange) {
    auto* cell = NewStatic(QStringLiteral("Overall"), {1.0, 3.0}, LIMIT_PACK_THRESHOLD);
    std::vector<MeasValue> values;
    ASSERT_TRUE(cell->GetReportValues(values));
    // Level(4) does not occur in the cell's pack, so finding it after the run would mean that an
    // old state survived.
    values[0].severity = Level(4); // stale states from older limits
    values[1].severity = Level(4);
    ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    RecordingInfoWnd progress;
    EvaluateSubtreeAlarms(cell, &progress, 0, 100, false);
    EXPECT_EQ(States(cell), (std::vector<int32_t>{Level(1), Level(3)}));
    EXPECT_EQ(cell->GetSeverityId(), Level(3));
    ASSERT_FALSE(progress.values.isEmpty());
    EXPECT_DOUBLE_EQ(progress.values.last(), 100);
    for (double v : progress.values) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 100);
    }
    m_Db.Close();
    EXPECT_EQ(Row(cell), QString::number(Level(3)));
}

TEST_F(Subtree, OnlyCellsWithActiveLimitsAreEvaluated) {
    auto* limited = NewStatic(QStringLiteral("Limited"), {1.0, 3.0}, LIMIT_PACK_THRESHOLD);
    auto* without = NewStatic(QStringLiteral("Without"), {1.0, 3.0}, 1);
    std::vector<MeasValue> values;
    ASSERT_TRUE(without->GetReportValues(values));
    values[1].severity = Level(2);
    ASSERT_TRUE(without->StoreStaticValues(values, nullptr, 0, 100));
    without->SetSeverityId(Level(2));
    ASSERT_TRUE(without->InsertIntoDb());

    EvaluateSubtreeAlarms(m_Machine, nullptr, 0, 100, true);
    EXPECT_EQ(limited->GetSeverityId(), Level(3));
    EXPECT_EQ(without->GetSeverityId(), 0);
    // The run clears the cell's own state but leaves its record states alone: the stored Level(2)
    // is still there.
    EXPECT_EQ(States(without), (std::vector<int32_t>{0, Level(2)}));
    // The machine takes the highest state found below it, and the cell without limits adds nothing
    // to that.
    EXPECT_EQ(m_Machine->GetSeverityId(), Level(3));
    m_Db.Close();
    EXPECT_EQ(Row(limited), QString::number(Level(3)));
    EXPECT_EQ(Row(without), QStringLiteral("0"));
}

TEST_F(Subtree, ResetWithDataRewritesOnlyStatesThatAreNotZero) {
    auto* cell = NewStatic(QStringLiteral("Overall"), {1.0, 3.0}, LIMIT_PACK_THRESHOLD);
    std::vector<MeasValue> values;
    ASSERT_TRUE(cell->GetReportValues(values));
    // Both records have to be 0 beforehand, otherwise a write to them would be justified and the
    // check for no writes below would mean nothing.
    ASSERT_EQ(values[0].severity, 0);
    ASSERT_EQ(values[1].severity, 0);
    cell->SetSeverityId(Level(3));
    m_Db.StartTrace();
    ResetSubtreeStates(m_Point, true);
    m_Db.StopTrace();
    QStringList valueWrites = m_Db.StatementsStartingWith(QStringLiteral("INSERT"));
    valueWrites << m_Db.StatementsStartingWith(QStringLiteral("UPDATE"));
    valueWrites << m_Db.StatementsStartingWith(QStringLiteral("DELETE"));
    EXPECT_TRUE(valueWrites.filter(QStringLiteral("Tbl_Cell_Stats")).isEmpty());
    // filter looks for a part of the text, so SET is needed to tell Tbl_Cell from longer table
    // names such as Tbl_Cell_Stats.
    EXPECT_FALSE(m_Db.StatementsStartingWith(QStringLiteral("UPDATE"))
                     .filter(QStringLiteral("Tbl_Cell SET"))
                     .isEmpty());
    EXPECT_EQ(cell->GetSeverityId(), 0);
    EXPECT_EQ(m_Point->GetSeverityId(), 0);

    // A spectrum cell's records go back to 0 as well.
    auto* spec = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    DynSample lines[4] = {};
    int32_t id = 0;
    ASSERT_TRUE(
        spec->StoreDynRecordValues(id, MsToFileTime(ValueTimeMs(0)), 4, 1.0, 25.0, 0, 1, lines, 1.f, 0, 0));
    ASSERT_TRUE(spec->SetDynRecordMaxSeverity(id, Level(2)));
    ResetSubtreeStates(m_Machine, true);
    m_Db.Close();
    EXPECT_EQ(Tool(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell_Dyns WHERE Id = %1;").arg(id)),
              QStringLiteral("0"));
    EXPECT_EQ(Row(spec), QStringLiteral("0"));
}

TEST_F(Subtree, OldPackListsKeepTheirFirstPackAsThresholdsOrAsNoLimits) {
    LimPackVect packs;
    for (int i = 0; i < 3; ++i) {
        // Three plain packs with limits 1.0, 2.0 and 3.0; only the first is ignored, so the result
        // shows whose flag counts.
        auto pack = MakeLimitsPack(LIMIT_PACK_PLAIN, {1.0 + i}, {Level(1), Level(2)});
        pack->ignore = i == 0 ? 1 : 0;
        pack->name = QStringLiteral("P%1").arg(i);
        packs.limVect.Add(pack.release());
    }
    bool changed = false;
    ASSERT_TRUE(ConvertLegacyLimitPack(&packs, changed));
    EXPECT_TRUE(changed);
    // P1 and P2 are dropped although they were not ignored. The ignored P0 stays as type 1 with
    // its flag cleared, so the type now says that it sets no limits.
    ASSERT_EQ(packs.limVect.GetCount(), 1);
    EXPECT_EQ(packs.limVect.GetAt(0)->type, 1);
    EXPECT_EQ(packs.limVect.GetAt(0)->ignore, 0);
    EXPECT_EQ(packs.limVect.GetAt(0)->name, QStringLiteral("P0"));
    LimPackVect empty;
    EXPECT_TRUE(ConvertLegacyLimitPack(&empty, changed));
    // changed was true from the call before, so the function has to write the flag itself even
    // with nothing to convert.
    EXPECT_FALSE(changed);
    EXPECT_FALSE(ConvertLegacyLimitPack(nullptr, changed));

    // Through the tree: the static cells are converted and written, the others
    // left alone.
    auto* cell = AddCell<CDataCellWideband>(QStringLiteral("Overall"));
    std::vector<std::unique_ptr<LimitsPack>> two;
    two.push_back(MakeLimitsPack(LIMIT_PACK_PLAIN, {2.0}, {Level(1), Level(3)}));
    two.push_back(MakeLimitsPack(LIMIT_PACK_PLAIN, {5.0}, {Level(1), Level(4)}));
    SetPacks(cell, std::move(two));
    auto* spec = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    std::vector<std::unique_ptr<LimitsPack>> specPacks;
    specPacks.push_back(MakeLimitsPack(LIMIT_PACK_PLAIN, {2.0}, {Level(1), Level(3)}));
    specPacks.push_back(MakeLimitsPack(LIMIT_PACK_PLAIN, {5.0}, {Level(1), Level(4)}));
    SetPacks(spec, std::move(specPacks));
    EXPECT_TRUE(ConvertStaticLimitPacks(m_Root));
    EXPECT_FALSE(ConvertStaticLimitPacks(nullptr));
    m_Db.Close();

    auto db = Reopen();
    // Only the id is set on a new cell, so the pack it ends up with comes from the file and not
    // from memory.
    CDataCellWideband reread(db.get(), nullptr);
    reread.SetId(cell->GetId());
    ASSERT_TRUE(db->ReadCell(&reread));
    std::vector<LimitsPackPtr> reread_packs;
    reread.GetLimitPacks(reread_packs, true);
    ASSERT_EQ(reread_packs.size(), 1u);
    EXPECT_EQ(reread_packs[0]->type, LIMIT_PACK_THRESHOLD);
    std::vector<LimitsPackPtr> specNow;
    spec->GetLimitPacks(specNow, true);
    EXPECT_EQ(specNow.size(), 2u);
}

TEST_F(Subtree, SpectrumRecordsWithStatesOfOlderLimitsAreEvaluatedAgain) {
    auto* spec = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    spec->SetUnit(k220::UnitMmPerS);
    std::vector<std::unique_ptr<BandXml>> bands;
    auto band = std::make_unique<BandXml>();
    // The pack below refers to the band by this guid, so the two texts have to stay equal.
    band->guid = QStringLiteral("b");
    band->min = 0;
    band->max = 7;
    band->unit = 1;
    band->detectTp = 7;
    bands.push_back(std::move(band));
    spec->SetBands(bands);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2.0}, {Level(1), Level(3)}, k220::UnitMmPerS, 1,
                                   QStringLiteral("b")));
    SetPacks(spec, std::move(packs));
    ASSERT_TRUE(spec->InsertIntoDb());
    std::vector<int32_t> ids;
    for (float peak : {1.f, 3.f}) {
        DynSample lines[8] = {};
        // One line stands out in each spectrum: the peak of 1 stays under the limit of 2.0 and the
        // peak of 3 exceeds it.
        lines[4].value = peak;
        int32_t id = 0;
        ASSERT_TRUE(spec->StoreDynRecordValues(id, MsToFileTime(ValueTimeMs(ids.size())), 8, 1.0, 25.0, 0, 1,
                                               lines, 1.f, 0, 0));
        ASSERT_TRUE(spec->SetDynRecordMaxSeverity(id, Level(4))); // from older limits
        ids.push_back(id);
    }
    EvaluateSubtreeAlarms(m_Root, nullptr, 0, 100, true);
    EXPECT_EQ(spec->GetSeverityId(), Level(3));
    EXPECT_EQ(m_Machine->GetSeverityId(), Level(3));
    m_Db.Close();
    // The inner query sorts by ID so that the joined states follow the order in which the records
    // were stored.
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(MaxSeverityId, ',') FROM (SELECT MaxSeverityId FROM "
                                  "Tbl_Cell_Dyns WHERE CellId = %1 ORDER BY ID);")
                       .arg(spec->GetId())),
              QStringLiteral("%1,%2").arg(Level(1)).arg(Level(3)));
    EXPECT_EQ(Row(spec), QString::number(Level(3)));
}
