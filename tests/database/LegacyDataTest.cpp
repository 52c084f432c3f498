// Conversion of legacy stored data on a file seeded by our own SQL script: value records,
// reference values, graph marks and limit groups.
#include "StatCellSupport.h"
#include "TracedSqliteDb.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SdsInt.h"
#include "model/tree/TreeWalk.h"
#include "model/tree/TreeXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

using namespace dbtest;

namespace {

// Severity levels 11 (0), 12 (10), 13 (20), 14 (30) and the limit groups of cells 5 (static),
// 6 (spectrum) with their levels.
const char* const kSeedScript = R"sql(
INSERT INTO Tbl_Severity(ID, Name, Color, Severity) VALUES (11,'good',1,0),(12,'fine',2,10),
  (13,'warn',3,20),(14,'alert',4,30);
INSERT INTO Tbl_Cell(ID, Name, Parent, DataType) VALUES (5,'Overall',3,1),(6,'Spectrum',3,7),(7,'APS',3,14);
-- Cell 5: three convertible groups, one bound to a state.
INSERT INTO Tbl_LimitGroups(ID, Name, DataCellId, BandId, StateId, UnitId, L3Val, L2Val, L1Val, H1Val,
  H2Val, H3Val, LimitsValid, LimitGType, LimitDetectTp) VALUES
  (1,'first',5,0,0,zeroblob(36),-3,-2,-1,1,2,3,X'24',4,2),
  (2,'second',5,0,0,zeroblob(36),0,0,0,4,5,6,X'07',4,0),
  (3,'state',5,0,5,zeroblob(36),0,0,0,4,5,6,X'07',4,0),
  (4,'third',5,0,0,zeroblob(36),0,0,0,7,0,0,X'04',4,0);
-- Cell 6: two groups of band 10, one of band 99 (not in the map).
INSERT INTO Tbl_LimitGroups(ID, Name, DataCellId, BandId, StateId, UnitId, L3Val, L2Val, L1Val, H1Val,
  H2Val, H3Val, LimitsValid, LimitGType, LimitDetectTp) VALUES
  (5,'band a',6,10,0,zeroblob(36),0,0,0,1,0,0,X'04',4,5),
  (6,'band b',6,10,0,zeroblob(36),0,0,0,2,0,0,X'04',4,0),
  (7,'unmapped',6,99,0,zeroblob(36),0,0,0,3,0,0,X'04',4,0);
-- Levels: 12 everywhere, 13 from L1 to H1 up, 14 above H1 (zones 4 to 6).
INSERT INTO Tbl_LimitLevels(LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, H1ToH2, H2ToH3, H3Up)
  SELECT ID, 12, 1,1,1,1,0,0,0 FROM Tbl_LimitGroups;
INSERT INTO Tbl_LimitLevels(LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, H1ToH2, H2ToH3, H3Up)
  SELECT ID, 14, 0,0,0,0,1,1,1 FROM Tbl_LimitGroups;
INSERT INTO Tbl_LimitLevels(LimitGroupId, AlertType, L3DownEnable, L3ToL2, L2ToL1, L1ToH1, H1ToH2, H2ToH3, H3Up)
  SELECT ID, 13, 0,0,0,1,1,0,0 FROM Tbl_LimitGroups;
INSERT INTO Tbl_GraphMarks(IDGraph, IDData, IDDataCell, IDUnitType, TextPosX, TextPosY, Text, ValueX, ValueY,
  OldType, ShowLine) VALUES (1,-1,5,0,10.5,20.5,'peak',30.5,40.5,0,1),(1,-1,5,0,1,2,'dip',3,4,0,0);
)sql";

// One legacy value record.
QByteArray LegacyDataRecord(uint64_t time, double re, double im, double speed, double c1, double c2,
                        uint8_t flags, int32_t severity, uint8_t instr) {
    // The record has a fixed size of 64 bytes, and the fields are copied to fixed offsets in the
    // machine's own byte order. Bytes 48 to 50 and 57 to 63 are not assigned and stay zero.
    QByteArray rec(64, '\0');
    char* p = rec.data();
    std::memcpy(p, &time, 8);
    std::memcpy(p + 8, &re, 8);
    std::memcpy(p + 16, &im, 8);
    std::memcpy(p + 24, &speed, 8);
    std::memcpy(p + 32, &c1, 8);
    std::memcpy(p + 40, &c2, 8);
    // The flags take the single byte just before the severity, which fills bytes 52 to 55. A shift
    // of one byte here would spoil both fields.
    p[51] = char(flags);
    std::memcpy(p + 52, &severity, 4);
    p[56] = char(instr);
    return rec;
}

class LegacyData : public SchemaFileTest {
protected:
    void SetUp() override {
        // The base fixture has to run first, because the seed script fills tables that must
        // already exist.
        SchemaFileTest::SetUp();
        m_Db.SetRouteFormat(1);
        // The script ends with a SELECT, so the answer "ok" shows that the tool got through all
        // the inserts before it.
        ASSERT_EQ(Tool(QString::fromLatin1(kSeedScript) + QStringLiteral(" SELECT 'ok';")),
                  QStringLiteral("ok"));
        m_Point = new CBranch(&m_Db, m_Root.get(), BRANCH_POINT_1D);
        // The id 3 is the Parent of the seeded cells 5, 6 and 7, and the band test adds a Tbl_Tree
        // row with the same id.
        m_Point->SetId(3);
        m_Root->InsertChildSorted(m_Point);
    }
    // The id must be that of a seeded Tbl_Cell row, as the conversions find their groups and marks
    // by it and write results to that row. The object itself is not loaded from the row, so the
    // caller chooses a class that suits its DataType.
    template <class Cell> Cell* Attach(int32_t id) {
        auto* cell = new Cell(&m_Db, m_Point);
        cell->SetId(id);
        m_Point->InsertChildSorted(cell);
        return cell;
    }
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(&m_Db, nullptr, BRANCH_GENERAL);
    // This is a plain pointer into the tree under m_Root; the fixture does not delete it itself.
    CBranch* m_Point = nullptr;
};

std::vector<double> LimitsOf(const LimitsPack& p) {
    std::vector<double> out;
    for (int i = 0; i < p.limits.GetCount(); ++i)
        out.push_back(p.limits.GetAt(i)->dVal);
    return out;
}
std::vector<int32_t> IdsOf(const LimitsPack& p) {
    std::vector<int32_t> out;
    for (int i = 0; i < p.alarmId.GetCount(); ++i)
        out.push_back(p.alarmId.GetAt(i)->iVal);
    return out;
}

} // namespace

TEST_F(LegacyData, ValueRecordsConvertByKind) {
    const uint64_t t = MsToFileTime(TestBaseMs());
    auto* aps = Attach<CDataCellAPS>(7);
    // The flags 0xA0 have bits 5 and 7 set, the two that are checked below. The second record
    // carries instrument code 40 to go past the accepted range.
    QByteArray block =
        LegacyDataRecord(t, -3, 0, 25, 0, 0, 0xA0, 13, 4) + LegacyDataRecord(t + 1, 3, 4, 25, 0, 0, 0, 0, 40);
    // The block is now 2 * 64 + 10 = 138 bytes long, which holds two whole records; the call still
    // reports success.
    block += QByteArray(10, '\x7f'); // a partial record is left out
    std::vector<MeasValue> out;
    ASSERT_EQ(aps->ConvertLegacyStaticValues(reinterpret_cast<const uint8_t*>(block.constData()),
                                             block.size(), out),
              1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(GetMeasValueType(out[0]), 2);
    // With no imaginary part the value keeps its sign, -3, and the phase is 180 degrees. The
    // second record has both parts, 3 and 4, and becomes the magnitude 5 with a phase of about
    // 53.13 degrees.
    EXPECT_EQ(out[0].value1, -3.0);
    EXPECT_DOUBLE_EQ(out[0].value2, 180.0);
    EXPECT_TRUE(GetMeasValueFlag5(out[0]));
    EXPECT_TRUE(GetMeasValueFlag7(out[0]));
    EXPECT_EQ(out[0].severity, 13);
    EXPECT_EQ(GetMeasValueInstrType(out[0]), 4);
    EXPECT_EQ(out[0].speed, 25.0);
    EXPECT_EQ(out[0].time, t);
    EXPECT_DOUBLE_EQ(out[1].value1, 5.0);
    EXPECT_DOUBLE_EQ(out[1].value2, std::atan2(4.0, 3.0) * 180.0 / M_PI);
    EXPECT_EQ(GetMeasValueInstrType(out[1]), 0); // codes above 18 are ignored

    CDataCellCL cl(&m_Db, m_Point);
    out.clear();
    // The real and imaginary parts are 1 and 2 here, so the expected 7.5 and 8.5 can only come
    // from the fields at offsets 32 and 40.
    const QByteArray clRec = LegacyDataRecord(t, 1, 2, 0, 7.5, 8.5, 0, 0, 0);
    ASSERT_EQ(cl.ConvertLegacyStaticValues(reinterpret_cast<const uint8_t*>(clRec.constData()), 64, out), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(GetMeasValueType(out[0]), 3);
    EXPECT_EQ(out[0].value1, 7.5);
    EXPECT_EQ(out[0].value2, 8.5);

    CDataCellSoundLevel none(&m_Db, m_Point);
    out.clear();
    // This cell kind has no conversion: the same valid record gives 0 and adds nothing.
    EXPECT_EQ(none.ConvertLegacyStaticValues(reinterpret_cast<const uint8_t*>(clRec.constData()), 64, out),
              0);
    EXPECT_TRUE(out.empty());
    // An empty block is not an error, which lets a cell without stored values pass through the
    // conversion.
    EXPECT_EQ(cl.ConvertLegacyStaticValues(nullptr, 0, out), 1);
}

TEST_F(LegacyData, ReferenceValuesAreConvertedInPlace) {
    auto* cell = Attach<CDataCellWideband>(5);
    const uint64_t t = MsToFileTime(TestBaseMs());
    const QByteArray refs =
        LegacyDataRecord(t, 2.5, 0, 10, 0, 0, 0, 0, 0) + LegacyDataRecord(t + 10, 3.5, 0, 10, 0, 0, 0, 0, 0);
    ASSERT_TRUE(
        m_Db.WriteCellReference(cell, reinterpret_cast<const uint8_t*>(refs.constData()), int(refs.size())));
    std::vector<MeasValue> out;
    // No value block is given, yet the call also takes care of the cell's stored references. The
    // 128-byte blob written above is then read back as two values of type 1.
    ASSERT_EQ(cell->ConvertLegacyStaticValues(nullptr, 0, out), 1);
    std::vector<MeasValue> refValues;
    ASSERT_TRUE(cell->LoadRefValues(refValues));
    ASSERT_EQ(refValues.size(), 2u);
    EXPECT_EQ(GetMeasValueType(refValues[0]), 1);
    EXPECT_EQ(refValues[0].value1, 2.5);
    EXPECT_EQ(refValues[1].value1, 3.5);
    EXPECT_EQ(refValues[1].time, t + 10);

    // A short blob counts as success and stays.
    ASSERT_TRUE(m_Db.WriteCellReference(cell, reinterpret_cast<const uint8_t*>("abc"), 3));
    // Three bytes are less than one 64-byte record, so there is nothing to convert. The blob must
    // come through unchanged, and 616263 is "abc" in hexadecimal.
    EXPECT_EQ(cell->ConvertLegacyRefValues(), 1);
    EXPECT_EQ(Tool(QStringLiteral("SELECT hex(Ref) FROM Tbl_Cell WHERE ID = 5;")), QStringLiteral("616263"));
}

TEST_F(LegacyData, GraphMarksOfAStaticCellBecomeLabels) {
    auto* cell = Attach<CDataCellWideband>(5);
    ASSERT_EQ(cell->ConvertGraphMarksToLabels(), 1);
    Labels* labels = cell->GetLabels();
    ASSERT_EQ(labels->vLabels.GetCount(), 2);
    // The order of the labels is not relied on: the one with the text "peak" is picked out and the
    // other is taken as the dip.
    const Label* peak = labels->vLabels.GetAt(0)->text == QStringLiteral("peak") ? labels->vLabels.GetAt(0)
                                                                                 : labels->vLabels.GetAt(1);
    const Label* dip = peak == labels->vLabels.GetAt(0) ? labels->vLabels.GetAt(1) : labels->vLabels.GetAt(0);
    // The mark's ShowLine decides this value: 1 gives 2 for the peak and 0 gives 1 for the dip.
    EXPECT_EQ(peak->displayPart, 2);
    EXPECT_EQ(dip->displayPart, 1);
    EXPECT_EQ(peak->itemId, 5);
    EXPECT_EQ(peak->recordId, -1);
    EXPECT_EQ(peak->graphType, 1);
    // The seeded mark has IDUnitType 0, so this 1 is not copied from the row.
    EXPECT_EQ(peak->axeXUnit, 1);
    EXPECT_EQ(peak->text_posX, 10.5);
    EXPECT_EQ(peak->link_posY, 40.5);
    EXPECT_EQ(peak->value, -1.0);
    EXPECT_FALSE(peak->guid.isEmpty());
    EXPECT_TRUE(
        Tool(QStringLiteral("SELECT Labels FROM Tbl_Cell WHERE ID = 5;")).contains(QStringLiteral("peak")));
}

TEST_F(LegacyData, LimitGroupsBecomePacks) {
    auto* cell = Attach<CDataCellWideband>(5);
    const std::map<int32_t, QString> bands{{10, QStringLiteral("{band-10}")}};
    // Without a band map the conversion refuses with 0, even for a static cell whose groups name
    // no band.
    EXPECT_EQ(cell->ConvertLegacyLimitGroups(nullptr), 0);
    std::vector<LimitsPackPtr> packs;
    cell->GetLimitPacks(packs, true);
    // The cell may already have packs of its own, so the test compares with this count and takes
    // the last pack as the new one.
    const size_t before = packs.size();
    ASSERT_EQ(cell->ConvertLegacyLimitGroups(&bands), 1);
    cell->GetLimitPacks(packs, true);
    // A static cell adds the first pack only: L3Val and H1Val used (0x24), zones 0, 1..3, 4..6.
    ASSERT_EQ(packs.size(), before + 1);
    const LimitsPack& added = *packs.back();
    EXPECT_EQ(added.name, QStringLiteral("first"));
    EXPECT_EQ(LimitsOf(added), (std::vector<double>{-3, 1}));
    // Two limits leave three zones, and each takes the most severe level enabled in the old zones
    // it covers. Zone 0 has only 12; zones 1 to 3 have 12 and, in zone 3, 13, so 13 wins; zones 4
    // to 6 have 13 and 14, so 14 wins. The 14 rows were inserted before the 13 rows, so the last
    // row read must not simply win.
    EXPECT_EQ(IdsOf(added), (std::vector<int32_t>{12, 13, 14}));
    // The stored code is 2 here and 5 in the spectrum's group, and both arrive as 3.
    EXPECT_EQ(added.detectTp, 3);
    EXPECT_TRUE(
        Tool(QStringLiteral("SELECT Limits FROM Tbl_Cell WHERE ID = 5;")).contains(QStringLiteral("first")));

    // The group bound to state 5 is not converted.
    LimitGroupRec state;
    state.StateId = 5;
    // The limit bits are set and one level is passed, so the refusal comes from the state binding
    // and not from missing limits.
    state.LimitsValidBits = 0x07;
    std::vector<LimitLevelRec> levels(1);
    std::vector<double> limits;
    std::vector<int32_t> ids;
    EXPECT_EQ(cell->BuildPackFromLimitGroup(&m_Db, &state, &levels, &limits, &ids), 0);
    LimitGroupRec unused;
    EXPECT_EQ(cell->BuildPackFromLimitGroup(&m_Db, &unused, &levels, &limits, &ids), 0);

    auto* spec = Attach<CDataCellSpec>(6);
    spec->GetLimitPacks(packs, true);
    const size_t specBefore = packs.size();
    // Groups 5 and 6 share band 10, and the first of them gives the pack. Group 7 names band 99,
    // which the map lacks, so it adds nothing.
    ASSERT_EQ(spec->ConvertLegacyLimitGroups(&bands), 1);
    spec->GetLimitPacks(packs, true);
    ASSERT_EQ(packs.size(), specBefore + 1);
    EXPECT_EQ(packs.back()->name, QStringLiteral("band a"));
    EXPECT_EQ(packs.back()->bandGuid, QStringLiteral("{band-10}"));
    EXPECT_EQ(packs.back()->detectTp, 3);
}

TEST_F(LegacyData, BandsOfASubtreeAndThenItsLimitGroupsShareOneBandMap) {
    ASSERT_EQ(
        Tool(QStringLiteral("INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(3, 'P', 0, 1, 3);"
                            "INSERT INTO Tbl_CellBands(ID, CellId, Name, EvalType, FMin, FMax, UnitType, "
                            "IsBranch) VALUES(10, 3, 'gear', 1, 10, 100, 2, 1); SELECT 'ok';")),
        QStringLiteral("ok"));
    auto* spec = Attach<CDataCellSpec>(6);
    // The cell has to be known to the database as well as hang in the tree before the subtree is
    // converted.
    ASSERT_TRUE(m_Db.AddCell(spec));
    std::vector<LimitsPackPtr> packs;
    spec->GetLimitPacks(packs, true);
    const size_t before = packs.size();
    // The bands must come first: only then does old band id 10 have a new guid, which the limit
    // group of cell 6 needs. The old band rows are gone afterwards.
    ASSERT_TRUE(ConvertBandsOfSubtree(m_Point));
    std::vector<std::unique_ptr<BandXml>> bands;
    m_Point->GetBands(bands, true);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0]->name, QStringLiteral("gear"));
    spec->GetLimitPacks(packs, true);
    ASSERT_GT(packs.size(), before);
    EXPECT_EQ(packs.back()->bandGuid, bands[0]->guid) << "the group of band 10 follows its new band";
    EXPECT_EQ(Tool(QStringLiteral("SELECT COUNT(*) FROM Tbl_CellBands;")), QStringLiteral("0"));
    EXPECT_FALSE(ConvertBandsOfSubtree(nullptr));
}

TEST_F(LegacyData, GraphMarksOfADynamicCellGoIntoEachRecordsLabels) {
    auto* spec = Attach<CDataCellSpec>(6);
    // SaveDynRecord fills in these ids, starting from -1. The second one is then put into the
    // marks, so both belong to the later record.
    int ids[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        DynRecordHeader h;
        h.Time = MsToFileTime(TestBaseMs() + 1000.0 * i);
        h.ItemCount = 1;
        const uint8_t bytes[5] = {1, 2, 3, 4, 5};
        ASSERT_TRUE(m_Db.SaveDynRecord(spec, ids[i], h, bytes, 5, 0));
    }
    ASSERT_EQ(
        Tool(QStringLiteral("INSERT INTO Tbl_GraphMarks(IDGraph, IDData, IDDataCell, Text, ShowLine) VALUES "
                            "(1, %1, 6, 'first', 1), (1, %1, 6, 'second', 0); SELECT 'ok';")
                 .arg(ids[1])),
        QStringLiteral("ok"));
    ASSERT_EQ(spec->ConvertGraphMarksToLabels(), 1);
    Labels none;
    // Reading may fail or succeed for a record without marks; what counts is that no label turns
    // up for it.
    ASSERT_TRUE(m_Db.ReadLabels(spec, ids[0], &none) || none.vLabels.GetCount() == 0);
    EXPECT_EQ(none.vLabels.GetCount(), 0);
    Labels labels;
    ASSERT_TRUE(m_Db.ReadLabels(spec, ids[1], &labels));
    ASSERT_EQ(labels.vLabels.GetCount(), 2);
    EXPECT_EQ(labels.vLabels.GetAt(0)->recordId, ids[1]);
    EXPECT_EQ(labels.vLabels.GetAt(0)->itemId, 6);
    EXPECT_EQ(labels.vLabels.GetAt(0)->axeXUnit, 1);
    // One label has 1 and the other 2, so the sum is 3 whichever comes first.
    EXPECT_EQ(labels.vLabels.GetAt(0)->displayPart + labels.vLabels.GetAt(1)->displayPart, 3);

    CDataCellSpec detached(nullptr, nullptr);
    // Without a database there is nowhere to read marks from, and the call answers 0.
    EXPECT_EQ(detached.ConvertGraphMarksToLabels(), 0);
}
