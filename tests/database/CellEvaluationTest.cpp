// How a cell's severity follows from its stored records and values under "AlarmEvalType", the
// evaluation of octave, order and ultrasound records, clearing stored severities and new speeds
// for stored data, on real files reopened by a fresh database object.
#include "EvaluationFileSupport.h"

#include "model/cells/CellEvaluation.h"

#include <cfloat>
#include <functional>

namespace {

using dbtest::EvaluationFileTest;

// The tests here follow one path: they store records or values in a cell, evaluate or change them
// through the cell, and look at the result again through the file. Reopen() replaces the objects
// read from it, so a test carries a cell's id across that call and looks the cell up again.
// Severities are ids from Tbl_Severity and their rank is a separate column. On stored data 0 means
// still to be evaluated, and -1 means no level.
class CellEvaluation : public EvaluationFileTest {
protected:
    // A fifth level of the same rank as level 3.
    void AddLevelOfRankThree() {
        // The trailing SELECT gives the script an output of its own, so the comparison shows that
        // the insert went through.
        ASSERT_EQ(Tool(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) "
                                      "VALUES(5, 'Alarm too', 255, 3); SELECT 'ok';")),
                  QStringLiteral("ok"));
        // The row was added by SQL, so the severities have to be read again before level 5 can be
        // ranked.
        ASSERT_TRUE(m_Db->ReadSeverities());
    }
    // Order packs: order 1 around 1 at 0 degrees, order 2 around 2 at 0 degrees, each with the
    // ranges [0, 0.5] level 1, [0.5, 1] level 2 and above level 4; a later pack of order 1 that
    // the first one hides.
    void GiveOrderPacks(CDataCell* cell) {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        // The order number also serves as the reference amplitude below, so Line(1, 1, 0) and
        // Line(2, 2, 0) lie exactly on their references at distance 0.
        for (double order : {1.0, 2.0, 1.0}) {
            // The third pack rates everything as level 1. If it were used for order 1, a distance
            // of 1.41 would lie below its first threshold of 10 and give 1 instead of 4, so a
            // wrong choice of pack shows up in the results.
            auto pack = order == 1.0 && packs.size() == 2
                            ? ThresholdPack({10, 20}, {1, 1, 1}, cell->GetUnit())
                            : ThresholdPack({0.5, 1.0}, {1, 2, 4}, cell->GetUnit());
            pack->ord_o = order;
            pack->ord_a = order;
            pack->ord_p = 0;
            packs.push_back(std::move(pack));
        }
        // The packs are moved into GivePacks, so the local vector must not be used afterwards.
        GivePacks(cell, std::move(packs));
    }
    // The order comes first here but near the end of OrderLineSample, after amplitude, phase and
    // two zero fields. A flag of 1 makes the entry one that the evaluation ignores.
    static OrderLineSample Line(float order, float amplitude, float phase, uint8_t flag = 0) {
        return OrderLineSample{amplitude, phase, 0, 0, order, flag};
    }
};

// Each case builds and evaluates its own cell in the same file. The results are compared after a
// single reopening, which shows what was really stored and not just what the first objects held.
TEST_F(CellEvaluation, TheCellSeverityFollowsItsStoredDataBySetting) {
    AddLevelOfRankThree();
    // cellRow is compared both with the cell's row and with the severity of the object read back
    // from it. records lists the severities of the cell's records, separated by commas.
    struct Case {
        const char* what;
        int32_t evalType;
        std::function<CDataCell*()> run;
        QString cellRow;
        QString records; // empty: not looked at
    };
    const Case cases[] = {
        {"a confirmation after the newest record gives the newest record's level", 1,
         [this] {
             // No record is later than the confirmation at hour 3, so the newest one decides. The
             // result is 2, although the record of hour 1 has level 4.
             auto* cell = AddCell<CDataCellSpec>(QStringLiteral("confirmed"));
             StoreSpectrum(cell, Hour(1), {1, 2}, 1, 25, 4);
             StoreSpectrum(cell, Hour(2), {1, 2}, 1, 25, 2);
             cell->SetConfirmTime(Hour(3));
             EXPECT_TRUE(cell->EvaluateAndSave(nullptr, 0, 100));
             return cell;
         },
         QStringLiteral("2"), QStringLiteral("4,2")},
        {"equal ranks: the first record in index order wins, not the earliest", 1,
         [this] {
             // Levels 5 and 3 share rank 3. The record of hour 5 was stored first and wins with 5;
             // a choice by time would take hour 1 and give 3. The records with -1 and 2 must not
             // displace it.
             auto* cell = AddCell<CDataCellSpec>(QStringLiteral("equal ranks"));
             StoreSpectrum(cell, Hour(5), {1}, 1, 25, 5);
             StoreSpectrum(cell, Hour(1), {1}, 1, 25, 3);
             StoreSpectrum(cell, Hour(6), {1}, 1, 25, -1);
             StoreSpectrum(cell, Hour(7), {1}, 1, 25, 2);
             EXPECT_TRUE(cell->EvaluateAndSave(nullptr, 0, 100));
             return cell;
         },
         QStringLiteral("5"), QString()},
        {"setting 2 takes the last record", 2,
         [this] {
             // The most severe record has level 4, so a result of 1 can come only from the last
             // record.
             auto* cell = AddCell<CDataCellSpec>(QStringLiteral("last"));
             StoreSpectrum(cell, Hour(1), {1}, 1, 25, 4);
             StoreSpectrum(cell, Hour(2), {1}, 1, 25, 1);
             EXPECT_TRUE(cell->EvaluateAndSave(nullptr, 0, 100));
             return cell;
         },
         QStringLiteral("1"), QString()},
        {"setting 3 gives no severity", 3,
         [this] {
             // EvaluateStoredData answers false here because the setting yields no severity, yet
             // EvaluateAndSave still succeeds and the row holds -1.
             auto* cell = AddCell<CDataCellSpec>(QStringLiteral("none"));
             StoreSpectrum(cell, Hour(1), {1}, 1, 25, 4);
             EXPECT_FALSE(cell->EvaluateStoredData(nullptr, 0, 100));
             EXPECT_EQ(cell->GetSeverityId(), -1);
             EXPECT_TRUE(cell->EvaluateAndSave(nullptr, 0, 100));
             return cell;
         },
         QStringLiteral("-1"), QString()},
        {"a static last value of 0 gives -1", 2,
         [this] {
             // Unlike under setting 3, EvaluateStoredData answers true here: there is a last
             // value, but its severity of 0 becomes -1 for the cell. The 3 of the earlier value
             // does not count.
             auto* cell = AddCell<CDataCellWideband>(QStringLiteral("static"));
             std::vector<MeasValue> values{Value(Hour(1), 7, 3), Value(Hour(2), 1, 0)};
             EXPECT_TRUE(cell->AppendStaticValues(values));
             EXPECT_TRUE(cell->EvaluateStoredData(nullptr, 0, 100));
             EXPECT_TRUE(cell->EvaluateAndSave(nullptr, 0, 100));
             return cell;
         },
         QStringLiteral("-1"), QString()},
        {"static values under setting 1: the most severe since the confirmation", 1,
         [this] {
             // The value at exactly the confirmation time no longer counts. Its level 4 drops out,
             // and the more severe of the remaining 2 and 1 is the result.
             auto* cell = AddCell<CDataCellWideband>(QStringLiteral("static confirmed"));
             std::vector<MeasValue> values{Value(Hour(1), 7, 4), Value(Hour(2), 5, 2), Value(Hour(3), 1, 1)};
             EXPECT_TRUE(cell->AppendStaticValues(values));
             cell->SetConfirmTime(Hour(1));
             EXPECT_TRUE(cell->EvaluateAndSave(nullptr, 0, 100));
             return cell;
         },
         QStringLiteral("2"), QString()},
        {"an octave cell without limits keeps -1 and is not saved", 1,
         [this] {
             // The row is given a 3 beforehand. The evaluation leaves the object at -1 without
             // writing it, so the reopened cell shows 3 again.
             auto* cell = AddCell<CDataCellOctaveSpec>(QStringLiteral("octave"));
             EXPECT_TRUE(cell->WriteMaxSeverity(3));
             EXPECT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
             EXPECT_EQ(cell->GetSeverityId(), -1);
             return cell;
         },
         QStringLiteral("3"), QString()},
        {"ultrasound under setting 2 takes the last record, not the most severe", 2,
         [this] {
             // Against the thresholds 5 and 10 the value 12 gets level 4 and the value 1 gets
             // level 1. Setting 2 then takes the 1 of the later record.
             auto* cell = AddCell<CDataCellUltrasound>(QStringLiteral("ultrasound"));
             std::vector<std::unique_ptr<LimitsPack>> packs;
             packs.push_back(ThresholdPack({5, 10}, {1, 3, 4}, cell->GetUnit()));
             GivePacks(cell, std::move(packs));
             StoreUltrasound(cell, Hour(1), 12);
             StoreUltrasound(cell, Hour(2), 1);
             EXPECT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
             return cell;
         },
         QStringLiteral("1"), QStringLiteral("4,1")},
        {"a value exactly on a threshold takes the level above", 1,
         [this] {
             // The value 5 already belongs to the range from 5 to 10 and gets level 3, while 4.999
             // stays below it with level 1. Setting 1 makes 3 the cell's severity.
             auto* cell = AddCell<CDataCellUltrasound>(QStringLiteral("on the threshold"));
             std::vector<std::unique_ptr<LimitsPack>> packs;
             packs.push_back(ThresholdPack({5, 10}, {1, 3, 4}, cell->GetUnit()));
             GivePacks(cell, std::move(packs));
             StoreUltrasound(cell, Hour(1), 5);
             StoreUltrasound(cell, Hour(2), 4.999);
             EXPECT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
             return cell;
         },
         QStringLiteral("3"), QStringLiteral("3,1")},
        {"order records matched on the exact order, by the distance ranges", 1,
         [this] {
             auto* cell = AddCell<CDataCellOrder>(QStringLiteral("orders"));
             GiveOrderPacks(cell);
             // On the references: level 1. A quarter turn off order 1 (distance 1.41): level 4.
             StoreOrder(cell, Hour(1), {Line(1, 1, 0), Line(2, 2, 0)});
             StoreOrder(cell, Hour(2), {Line(1, 1, 90), Line(2, 2, 0)});
             // Exactly on the boundary 0.5: the more severe range. Orders without a pack and
             // ignored entries count for nothing.
             StoreOrder(cell, Hour(3), {Line(2, 2.5f, 0), Line(1.5f, 100, 0), Line(1, 100, 0, 1)});
             // With no pack for order 3 the record is still marked as evaluated: it gets -1 and
             // not the 0 of a pending record.
             StoreOrder(cell, Hour(4), {Line(3, 100, 0)});
             EXPECT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
             return cell;
         },
         QStringLiteral("4"), QStringLiteral("1,4,2,-1")},
        {"order data not of whole entries stays pending with the rest of its batch", 2,
         [this] {
             // The record before the broken one gets its level 4. The one after it is intact and
             // would be level 1, but it stays at 0 as well, and the call still answers true.
             auto* cell = AddCell<CDataCellOrder>(QStringLiteral("broken orders"));
             GiveOrderPacks(cell);
             StoreOrder(cell, Hour(1), {Line(1, 1, 90)});
             // The record goes straight through SaveDynRecord because StoreOrder takes whole
             // entries. The header announces one item, but the 22 bytes do not divide into whole
             // entries.
             DynRecordHeader h{};
             h.Time = MsToFileTime(Hour(2));
             h.ItemCount = 1;
             const uint8_t broken[22] = {};
             int id = 0;
             EXPECT_TRUE(m_Db->SaveDynRecord(cell, id, h, broken, sizeof broken, 0));
             StoreOrder(cell, Hour(3), {Line(1, 1, 0)});
             EXPECT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
             return cell;
         },
         // The last record is still pending, and setting 2 takes what it holds.
         QStringLiteral("0"), QStringLiteral("4,0,0")},
    };
    // Ids are kept instead of cell pointers because the pointers do not outlive Reopen(). The
    // pointers to the cases stay valid, as the array lives to the end of the test.
    std::vector<std::pair<const Case*, int32_t>> made;
    for (const Case& c : cases) {
        // The setting must be in place before the case runs, since the evaluation happens inside
        // run().
        SetEvalType(c.evalType);
        CDataCell* cell = c.run();
        ASSERT_NE(cell, nullptr) << c.what;
        made.emplace_back(&c, cell->GetId());
    }
    Reopen();
    for (const auto& [c, id] : made) {
        CDataCell* cell = Cell(id);
        ASSERT_NE(cell, nullptr) << c->what;
        EXPECT_EQ(CellSeverity(cell), c->cellRow) << c->what;
        EXPECT_EQ(QString::number(cell->GetSeverityId()), c->cellRow) << c->what;
        if (!c->records.isEmpty()) {
            EXPECT_EQ(RecordSeverities(cell), c->records) << c->what;
        }
    }
}

// A second evaluation finds no pending record to derive a level from, so the cell has to keep the
// level it was read with instead of falling back to none.
TEST_F(CellEvaluation, AnOrderCellEvaluatedTwiceWithoutClearingKeepsItsSeverity) {
    CDataCell* cell = AddCell<CDataCellOrder>(QStringLiteral("orders"));
    GiveOrderPacks(cell);
    // The quarter turn gives level 4 and the later record on the reference gives level 1, so
    // keeping 4 also differs from taking the last record.
    StoreOrder(cell->AsDynamic(), Hour(1), {Line(1, 1, 90)});
    StoreOrder(cell->AsDynamic(), Hour(2), {Line(1, 1, 0)});
    ASSERT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
    EXPECT_EQ(cell->GetSeverityId(), 4);
    const int32_t id = cell->GetId();

    Reopen();
    cell = Cell(id);
    // The trace starts after the reopening, so it holds the statements of the second evaluation
    // and none from storing the data.
    m_Db->StartTrace();
    dbtest::RecordingInfoWnd progress;
    // The progress has to begin at 20 and end at 60 even though there is nothing to evaluate, or a
    // caller's combined progress display would stop short.
    ASSERT_TRUE(cell->EvaluateAlarms(&progress, 20, 60));
    m_Db->StopTrace();
    // Nothing was pending: no record is read or written again, and the cell keeps its level.
    EXPECT_TRUE(m_Db->StatementsStartingWith(QStringLiteral("UPDATE Tbl_Cell_Dyns")).isEmpty());
    EXPECT_EQ(cell->GetSeverityId(), 4);
    EXPECT_EQ(progress.values.front(), 20);
    EXPECT_EQ(progress.values.back(), 60);

    // Cleared, the records are evaluated again to the same levels.
    ASSERT_TRUE(cell->ResetStoredSeverities(nullptr, 0, 100));
    // Clearing puts both records back to 0, which makes them pending for the next evaluation.
    EXPECT_EQ(RecordSeverities(cell), QStringLiteral("0,0"));
    ASSERT_TRUE(cell->EvaluateAlarms(nullptr, 0, 100));
    Reopen();
    EXPECT_EQ(RecordSeverities(Cell(id)), QStringLiteral("4,1"));
    EXPECT_EQ(CellSeverity(Cell(id)), QStringLiteral("4"));
}

// Clearing is a success without a write when there is nothing to clear, and it keeps the values
// themselves when there is.
TEST_F(CellEvaluation, ClearingStaticValuesThatAreAllZeroWritesNothing) {
    auto* cell = AddCell<CDataCellWideband>(QStringLiteral("cleared"));
    std::vector<MeasValue> values{Value(Hour(1), 7, 0), Value(Hour(2), 1, 0)};
    ASSERT_TRUE(cell->AppendStaticValues(values));
    // Started after the values are appended, so that storing them does not count as a write of the
    // clearing.
    m_Db->StartTrace();
    EXPECT_TRUE(cell->ResetStoredSeverities(nullptr, 0, 100));
    m_Db->StopTrace();
    for (const char* write : {"INSERT", "UPDATE", "DELETE", "REPLACE"})
        EXPECT_TRUE(m_Db->StatementsStartingWith(QLatin1String(write)).isEmpty()) << write;

    // Values with a severity are cleared to 0, -1 included.
    std::vector<MeasValue> more{Value(Hour(3), 2, 4), Value(Hour(4), 2, -1)};
    ASSERT_TRUE(cell->AppendStaticValues(more));
    EXPECT_TRUE(cell->ResetStoredSeverities(nullptr, 0, 100));
    const int32_t id = cell->GetId();
    Reopen();
    std::vector<MeasValue> stored;
    ASSERT_TRUE(m_Db->ReadAllStatValues(Cell(id), stored));
    // Four values must remain, two from each append: clearing resets severities and removes no
    // value.
    ASSERT_EQ(stored.size(), 4u);
    for (const MeasValue& v : stored)
        EXPECT_EQ(v.severity, 0);
}

// Speeds of order records, through a point whose speed factor is 0.5.
TEST_F(CellEvaluation, NewSpeedsGoIntoTheChosenRecords) {
    // The factor is stored with the point because each case ends with a reopening, after which the
    // point comes from the file again.
    m_Point->SetSpeedFactor(0.5);
    ASSERT_TRUE(m_Db->StoreBranch(m_Point));
    // speeds lists the stored speeds in the order of the record ids, which is the reverse of the
    // time order here.
    struct Case {
        const char* what;
        SpeedRequest request;
        QString speeds;
        int writes; // record headers written
    };
    // The request holds the speed, the mode, the target, the two ends of a span and whether the
    // point's factor applies. With the factor 0.5 a speed of 25 is stored as 12.5 and 40 as 20.
    // DBL_MAX stands for no speed and must not be halved, or it would turn into an ordinary
    // number.
    const Case cases[] = {
        {"one record by id, the machine's speed at the point", {25, 0, 2, 0, 0, 1}, "10.0|12.5|10.0", 1},
        {"the last record in time order, the speed as given", {25, 1, 0, 0, 0, 0}, "25.0|10.0|10.0", 1},
        {"the span, ends included", {40, 2, 0, Hour(2), Hour(3), 1}, "20.0|20.0|10.0", 2},
        {"no speed stays no speed with the point's factor",
         {DBL_MAX, 1, 0, 0, 0, 1},
         "1.7976931348623156e+308|10.0|10.0",
         1},
        {"an id that is not there changes nothing", {25, 0, 999, 0, 0, 0}, "10.0|10.0|10.0", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto* cell = AddCell<CDataCellOrder>(QStringLiteral("speeds %1").arg(n++));
        // Ids 1, 2, 3 of the cell at hours 3, 2, 1: the last in time order is the first stored.
        int32_t ids[3];
        for (int i = 0; i < 3; ++i)
            ids[i] = StoreOrder(cell, Hour(3 - i), {Line(1, 1, 0)}, 0, 10);
        // The table is constant, so the request is copied. Target 2 stands for the second stored
        // record and is replaced by the id that StoreOrder returned for it.
        SpeedRequest r = c.request;
        if (r.mode == 0 && r.target == 2)
            r.target = ids[1];
        // Tracing covers the change of speeds alone; the three stored records would otherwise blur
        // the count of writes.
        m_Db->StartTrace();
        dbtest::RecordingInfoWnd progress;
        EXPECT_TRUE(cell->SetStoredSpeeds(r, &progress, 10, 30)) << c.what;
        m_Db->StopTrace();
        EXPECT_EQ(progress.values.back(), 30) << c.what;
        // Only the chosen records are written, once each: order cells evaluate no single record.
        EXPECT_EQ(m_Db->StatementsStartingWith(QStringLiteral("UPDATE Tbl_Cell_Dyns")).size(), c.writes)
            << c.what;
        const int32_t id = cell->GetId();
        Reopen();
        // The inner ORDER BY fixes the sequence that group_concat joins. The '!' in the format
        // makes SQLite keep a decimal point, hence "10.0" and not "10".
        EXPECT_EQ(
            Tool(QStringLiteral("SELECT group_concat(s, '|') FROM (SELECT printf('%!.17g', Speed_Hz) AS s "
                                "FROM Tbl_Cell_Dyns WHERE CellId = %1 ORDER BY ID);")
                     .arg(id)),
            c.speeds)
            << c.what;
        // Reopening has replaced the objects, so the point is taken from the cell just read before
        // the next case goes on with it.
        m_Point = dynamic_cast<CBranch*>(Cell(id)->GetParent());
    }
}

// For static cells the target is a position counted from 0 and not a record id. With three values,
// 3 is the first position past the end.
TEST_F(CellEvaluation, AStaticCellWithTheTargetPastItsValuesKeepsThem) {
    auto* cell = AddCell<CDataCellWideband>(QStringLiteral("static speeds"));
    std::vector<MeasValue> values{Value(Hour(1), 7, 2), Value(Hour(2), 1, 1), Value(Hour(3), 3, 1)};
    ASSERT_TRUE(cell->AppendStaticValues(values));
    // The stored block is compared as hex text, so a change to any byte of it would be noticed.
    const QString before =
        Tool(QStringLiteral("SELECT hex(Data) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(cell->GetId()));
    // Without this check two empty answers would compare as equal and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    SpeedRequest r{25, 0, 3, 0, 0, 0};
    EXPECT_TRUE(cell->SetStoredSpeeds(r, nullptr, 0, 100));
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT hex(Data) FROM Tbl_Cell_Stats WHERE CellId = %1;").arg(cell->GetId())),
        before);
    // Mode 0 at position 1 changes that value's speed only.
    r.target = 1;
    EXPECT_TRUE(cell->SetStoredSpeeds(r, nullptr, 0, 100));
    const int32_t id = cell->GetId();
    Reopen();
    std::vector<MeasValue> stored;
    ASSERT_TRUE(m_Db->ReadAllStatValues(Cell(id), stored));
    ASSERT_EQ(stored.size(), 3u);
    // The neighbours still hold DBL_MAX, no speed, and the changed value keeps its main value of
    // 1.
    EXPECT_EQ(stored[0].speed, DBL_MAX);
    EXPECT_EQ(stored[1].speed, 25);
    EXPECT_EQ(stored[2].speed, DBL_MAX);
    EXPECT_EQ(stored[1].value1, 1);
}

} // namespace
