// Cloning cells for a tree copy and pasting limits and references, on real files checked after
// reopening.
#include "CellDataFileSupport.h"

#include "core/PhysicalUnitUtils.h"
#include "core/k220/PhysicalUnit.h"
#include "model/cells/CellCopyMove.h"
#include "model/cells/CellXml.h"
#include "model/cells/Labels.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/RefSpec.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>

using namespace dbtest;

namespace {

// The tests keep cell ids across Reopen and look the cells up again with Find, so their final
// checks read what the file stores and not what the first cell object still has in memory.
class CellClone : public CellDataFileTest {
protected:
    void SetUp() override {
        CellDataFileTest::SetUp();
        MakeFile(m_A, QStringLiteral("Plant"));
        MakeFile(m_B, QStringLiteral("Other"));
    }
    // CloneInto builds the copy for the target's database, InsertChildSorted puts it among the
    // parent's children, and AddCell stores it. With full left at false the copy is a plain one,
    // which comes without the source's labels and confirmation time.
    static CDataCell* Clone(CDataCell* source, PlantFile& into, CBranch* parent, bool full = false) {
        CDataCell* copy = source->CloneInto(into.db.get(), parent, full);
        EXPECT_NE(copy, nullptr);
        parent->InsertChildSorted(copy);
        EXPECT_TRUE(into.db->AddCell(copy));
        return copy;
    }
    // Gives the item one band from 10 to 20. The band is set on the object; a caller that needs it
    // in the file stores the item with InsertIntoDb afterwards.
    static void PutBand(I_DB_TreeItem* item, const QString& guid, const QString& name) {
        std::vector<std::unique_ptr<BandXml>> bands;
        auto band = std::make_unique<BandXml>();
        band->guid = guid;
        band->name = name;
        band->min = 10;
        band->max = 20;
        bands.push_back(std::move(band));
        item->SetBands(bands);
    }
    // The pack names its band by guid alone, so bandGuid has to equal the guid given to PutBand
    // for the two to belong together. The single limit is 1.0.
    static void PutPack(CDataCell* cell, const QString& bandGuid) {
        LimPackVect packs;
        auto* pack = new LimitsPack;
        pack->guid = QStringLiteral("{P}");
        pack->bandGuid = bandGuid;
        pack->limits.Add(new SDS_DOUBLE(1.0));
        packs.limVect.Add(pack);
        cell->SetLimitPacks(packs);
    }
    // ASSERT_TRUE can stand only in a function that returns void, which is why this helper returns
    // nothing. A failed save ends the helper and marks the test as failed, but the test itself
    // runs on.
    static void PutReference(CDataCell* cell, std::initializer_list<float> lines) {
        RefSpec spec;
        for (float v : lines)
            spec.lines.Add(new SDS_FLOAT(v));
        ASSERT_TRUE(cell->SaveRefXml(spec));
    }
    // hex() turns the blob into text, so two references can be compared byte for byte as strings.
    QString Ref(const PlantFile& file, int32_t id) const {
        return file.Tool(QStringLiteral("SELECT hex(Ref) FROM Tbl_Cell WHERE ID = %1;").arg(id));
    }

    PlantFile m_A;
    PlantFile m_B;
};

// The source is cloned twice: plain into the other file and full into its own. The two clones
// differ in both respects at once, so an expectation below holds for its pair of file and flag and
// does not tell which of them decides.
TEST_F(CellClone, ClonesTakeTheSettingsTheirTargetAllows) {
    auto* source = AddCell(m_A, 1, QStringLiteral("Overall"));
    XmlCellParams* p = source->GetParams();
    p->CtrlCellId = 5;
    p->DstCellId = 6;
    p->ConfirmDtTm = At(3);
    p->GapA = 1.5;
    // MachRunThld does not tell on from off here, as both clones end with 0 in it. ValMachRunThld
    // does: 0.0 in the clone whose threshold is switched on, minus infinity in the one whose
    // threshold is off.
    p->MachRunThld = 0;
    p->ValMachRunThld = 2.5;
    source->SetSeverityId(3);
    source->SetInterval(77);
    Labels labels;
    auto* label = new Label;
    label->guid = QStringLiteral("{OLD}");
    label->text = QStringLiteral("bearing");
    labels.vLabels.Add(label);
    source->SetLabels(&labels);
    ASSERT_TRUE(source->InsertIntoDb());
    // Siblings at 1000 and 3000 in the other file.
    CDataCell* first = AddCell(m_B, 1, QStringLiteral("First"));
    CDataCell* third = AddCell(m_B, 1, QStringLiteral("Third"));
    // The gap at 2000 makes the expected sort id telling: 4000 is 1000 past the highest sibling,
    // whereas filling the gap would give 2000 and counting the two siblings would give 3000.
    first->SetSortId(1000);
    third->SetSortId(3000);
    ASSERT_TRUE(first->InsertIntoDb());
    ASSERT_TRUE(third->InsertIntoDb());
    // Both switches must be set before the clones are made. The clone in m_B then has an online
    // target and a T516 source, while the clone in m_A has the T516 source without an online
    // target and keeps the source's regulator.
    ASSERT_EQ(m_B.db->SetOnlineDatabase(1), 1);
    ASSERT_EQ(m_A.db->SetUseT516Config(1), 1);

    CDataCell* across = Clone(source, m_B, m_B.point);
    CDataCell* within = Clone(source, m_A, m_A.point, true);
    const int32_t ids[] = {across->GetId(), within->GetId()};
    EXPECT_EQ(across->GetSortId(), 4000);
    Reopen(m_A);
    Reopen(m_B);
    EXPECT_EQ(
        m_B.Tool(QStringLiteral("SELECT SortId, Name, Interval FROM Tbl_Cell WHERE ID = %1;").arg(ids[0])),
        QStringLiteral("4000|Overall|77"));

    const XmlCellParams* a = Find(m_B, ids[0])->GetParams();
    // The source's 5 and 6 become -1 in the other file; the full clone in the source's own file
    // keeps them.
    EXPECT_EQ(a->CtrlCellId, -1);
    EXPECT_EQ(a->DstCellId, -1);
    EXPECT_EQ(a->ConfirmDtTm, 0.0); // only a full copy keeps it
    EXPECT_EQ(a->GapA, 1.5);
    // The machine of the other file has no running threshold: the copy's is switched on at 0.
    EXPECT_EQ(a->MachRunThld, 0);
    EXPECT_EQ(a->ValMachRunThld, 0.0);
    // An online target of a source database in the T516 configuration: the regulator's defaults.
    ASSERT_EQ(a->Regulator->abs.GetCount(), 1);
    // The default depends on the unit, so the expected value is asked for with the stored clone's
    // own unit instead of being written as a number.
    EXPECT_EQ(a->Regulator->abs.GetAt(0)->dVal,
              g_UserGlobalSettings.GetDefaultAbsSaveThreshold(Find(m_B, ids[0])->GetUnit()));
    ASSERT_EQ(a->Regulator->rel.GetCount(), 1);
    EXPECT_EQ(a->Regulator->rel.GetAt(0)->dVal, 0.3);
    ASSERT_EQ(a->Regulator->min.GetCount(), 1);
    EXPECT_EQ(a->Regulator->min.GetAt(0)->dVal, 0.0);
    EXPECT_EQ(a->Regulator->saveIntervalSec, 21600);

    CDataCell* w = Find(m_A, ids[1]);
    const XmlCellParams* b = w->GetParams();
    EXPECT_EQ(b->CtrlCellId, 5);
    EXPECT_EQ(b->DstCellId, 6);
    EXPECT_EQ(b->ConfirmDtTm, At(3));
    EXPECT_EQ(w->GetSeverityId(), 3);
    // A full copy's labels are the source's under new guids; a plain copy has none.
    ASSERT_EQ(w->GetLabels()->vLabels.GetCount(), 1);
    EXPECT_EQ(w->GetLabels()->vLabels.GetAt(0)->text, QStringLiteral("bearing"));
    EXPECT_NE(w->GetLabels()->vLabels.GetAt(0)->guid, QStringLiteral("{OLD}"));
    EXPECT_EQ(Find(m_B, ids[0])->GetLabels()->vLabels.GetCount(), 0);
    // The source already gives this machine its threshold: the copy's stays off.
    EXPECT_EQ(b->MachRunThld, 0);
    // isinf is true for either sign, so the comparison with zero is needed to pin down minus
    // infinity.
    EXPECT_TRUE(std::isinf(b->ValMachRunThld) && b->ValMachRunThld < 0);
    // Not online: the regulator is copied as it is.
    EXPECT_EQ(b->Regulator->abs.GetCount(), 0);
}

// The clone's view holds what the source's holds, item for item, and is its own.
TEST_F(CellClone, TheViewIsCopiedWholeAndApart) {
    auto* source = AddCell(m_A, 7, QStringLiteral("Spectrum"));
    GraphView* v = source->GetGraphView();
    ASSERT_NE(v, nullptr);
    v->ViewUnit = k220::UnitMmPerS;
    v->ViewSpeedUnit = k220::UnitRpm;
    // The whole numbers from here on differ from one another, so a field copied into its neighbour
    // would change the text compared below. With equal values such a swap would go unnoticed.
    v->ViewDetectTp = 2;
    v->ViewType = 3;
    v->Grid = 1;
    v->PhaseType = 4;
    v->AxeXUnit = 5;
    v->ScaleType = 6;
    v->WaterfallAxeZ = 7;
    v->OrderType = 8;
    // The sum is 0.30000000000000004 as a double. Written with 15 significant digits it would read
    // back as 0.3, a different number; 17 digits restore it.
    v->WaterfallAngle = 0.1 + 0.2; // not exact in few digits
    v->WaterfallOverlap = -3.75;
    v->BandViewType = 9;
    v->LimitViewType = 10;
    v->DisplayLabel = 11;
    v->DisplayUserLabel = 12;
    v->DisplayBranchNotes = 13;
    // Angle brackets, an ampersand and quotes have a meaning of their own in markup or quoted
    // text, so this label survives a text form only if that form escapes them.
    v->ActivBearingLbl = QStringLiteral("<6205> & \"outer\"");
    v->LegendPos = 14;
    v->SpecAxeTypeX = 15;
    v->SpecAxeTypeY = 16;
    v->ViewOffset = -17;
    v->ViewBS = 18;
    v->Cor = 19;
    v->SpecYdBRange = 20;
    // The largest finite double is the hardest to write as text: rounded to 15 digits it becomes
    // 1.79769313486232e308, which is above the range and no longer reads back as a finite number.
    v->Emissivity = DBL_MAX;
    v->jSetup["zoom"]["from"] = 1.0 / 3.0;
    v->jSetup["traces"].append("rms");
    v->jSetup["on"] = true;

    CDataCell* copy = Clone(source, m_B, m_B.point, true);
    GraphView* c = copy->GetGraphView();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c, v);
    EXPECT_EQ(c->ToText(), v->ToText());
    // A third view is filled from the source's text. Its text must equal the clone's, so cloning
    // and the way through text are held to the same result.
    auto fromText = std::make_unique<GraphView>();
    fromText->FromText(v->ToText());
    EXPECT_EQ(fromText->ToText(), c->ToText());
    // The change is made in a nested value and in a string of the clone. If the clone shared its
    // setup tree with the source, the source's 1/3 would become 2.0 as well.
    c->jSetup["zoom"]["from"] = 2.0;
    c->ActivBearingLbl.clear();
    EXPECT_EQ(v->jSetup["zoom"]["from"].asDouble(), 1.0 / 3.0);
    EXPECT_EQ(v->ActivBearingLbl, QStringLiteral("<6205> & \"outer\""));
}

// The source's pack refers to a band that lies on its machine. The target hangs under another
// machine without that band, so the paste has to bring the band along and tie the pack to the new
// one.
TEST_F(CellClone, PastedLimitsBringTheBandTheyNeedFromTheSourcesMachine) {
    PutBand(m_A.machine, QStringLiteral("{B-MACHINE}"), QStringLiteral("1x"));
    ASSERT_TRUE(m_A.machine->InsertIntoDb());
    auto* source = AddCell(m_A, 7, QStringLiteral("Spectrum"));
    PutPack(source, QStringLiteral("{B-MACHINE}"));
    ASSERT_TRUE(source->InsertIntoDb());
    CBranch* other = AddBranch(*m_A.db, dynamic_cast<CBranch*>(m_A.db->GetTreeRoot()), BRANCH_MACHINE,
                               QStringLiteral("Fan"));
    CBranch* point = AddBranch(*m_A.db, other, BRANCH_POINT_1D, QStringLiteral("F1"));
    auto* target = AddCell(m_A, 7, QStringLiteral("Spectrum"), point);
    // This cell and the next are the two refusals: data type 8 against the source's 7, and the
    // same type with a unit of its own. Both must return 0 and gain nothing.
    auto* otherType = AddCell(m_A, 8, QStringLiteral("Envelope"), point);
    auto* otherUnit = AddCell(m_A, 7, QStringLiteral("Spectrum V"), point);
    otherUnit->SetUnit(MakeCustomUnit(QStringLiteral("counts")));
    ASSERT_TRUE(otherUnit->InsertIntoDb());
    ASSERT_EQ(CopyBandsAndLimitPacks(target, source), 1);
    ASSERT_TRUE(target->InsertIntoDb());
    EXPECT_EQ(CopyBandsAndLimitPacks(otherType, source), 0);
    EXPECT_EQ(CopyBandsAndLimitPacks(otherUnit, source), 0);
    EXPECT_EQ(otherType->CopyLimitPacksFrom(source), 0);
    const int32_t ids[] = {target->GetId(), otherType->GetId(), otherUnit->GetId()};
    Reopen(m_A);

    CDataCell* pasted = Find(m_A, ids[0]);
    // The caller owns the copy that GetBandsCopy returns. The band pointer below points into it,
    // so it is valid only as long as this unique_ptr lives.
    std::unique_ptr<BandsXml> bands(pasted->GetBandsCopy());
    ASSERT_EQ(bands->BandVect.GetCount(), 1);
    const BandXml* band = bands->BandVect.GetAt(0);
    EXPECT_EQ(band->name, QStringLiteral("1x"));
    EXPECT_EQ(band->branchId, 0);
    EXPECT_NE(band->guid, QStringLiteral("{B-MACHINE}"));
    std::vector<LimitsPackPtr> packs;
    pasted->GetLimitPacks(packs, true);
    ASSERT_EQ(packs.size(), 1u);
    // The pack has to follow the band to its new guid. If it kept {B-MACHINE}, it would name a
    // band that the target cell does not have.
    EXPECT_EQ(packs[0]->bandGuid, band->guid);
    EXPECT_NE(packs[0]->guid, QStringLiteral("{P}"));
    for (int32_t id : {ids[1], ids[2]})
        EXPECT_EQ(
            m_A.Tool(QStringLiteral("SELECT ifnull(Limits, '') || '|' || ifnull(Bands, '') FROM Tbl_Cell "
                                    "WHERE ID = %1;")
                         .arg(id)),
            m_A.Tool(QStringLiteral("SELECT ifnull(Limits, '') || '|' || ifnull(Bands, '') FROM Tbl_Cell "
                                    "WHERE ID = %1;")
                         .arg(ids[1])));
    std::vector<LimitsPackPtr> none;
    Find(m_A, ids[1])->GetLimitPacks(none, true);
    EXPECT_TRUE(none.empty());

    // Removing the band's packs saves the row; the band itself goes from the cell's own list.
    const QString guid = band->guid;
    // The results are counts: one pack removed, then one band. An empty guid matches no band and
    // gives 0.
    EXPECT_EQ(pasted->RemoveLimitPacksOfBand(guid), 1);
    EXPECT_EQ(pasted->RemoveBandByGuid(guid), 1);
    EXPECT_EQ(pasted->RemoveBandByGuid(QString()), 0);
    ASSERT_TRUE(pasted->InsertIntoDb());
    Reopen(m_A);
    std::vector<LimitsPackPtr> left;
    Find(m_A, ids[0])->GetLimitPacks(left, true);
    EXPECT_TRUE(left.empty());
    std::unique_ptr<BandsXml> bandsLeft(Find(m_A, ids[0])->GetBandsCopy());
    EXPECT_EQ(bandsLeft->BandVect.GetCount(), 0);
}

TEST_F(CellClone, AReferenceIsScaledIntoTheTargetsUnitAndAnUnreadableOneChangesNothing) {
    auto* mm = AddCell(m_A, 7, QStringLiteral("mm/s"));
    mm->SetUnit(k220::UnitMmPerS);
    ASSERT_TRUE(mm->InsertIntoDb());
    auto* in = AddCell(m_A, 7, QStringLiteral("in/s"));
    in->SetUnit(k220::UnitIps);
    ASSERT_TRUE(in->InsertIntoDb());
    PutReference(mm, {25.4f, 50.8f});
    ASSERT_EQ(in->CopyRefSpecFrom(mm), 1);
    const int32_t ids[] = {mm->GetId(), in->GetId()};
    Reopen(m_A);
    std::unique_ptr<RefSpec> spec;
    ASSERT_TRUE(Find(m_A, ids[1])->LoadRefSpec(spec));
    ASSERT_EQ(spec->lines.GetCount(), 2);
    // The lines are floats and have been through a conversion, so they are compared with a
    // tolerance and not for equality.
    EXPECT_NEAR(spec->lines.GetAt(0)->fVal, 1.f, 1e-6);
    EXPECT_NEAR(spec->lines.GetAt(1)->fVal, 2.f, 1e-6);

    // A source whose blob holds no reference, or no readable block at all: a copy that failed,
    // since the source's reference could not be read.
    const QString before = Ref(m_A, ids[1]);
    // Labels go through the same save routine as a reference, so the blob can be unpacked but
    // describes something else. The bytes written further down cannot be unpacked at all. Both
    // must give the same result code.
    Labels notAReference;
    ASSERT_TRUE(Find(m_A, ids[0])->SaveRefXml(notAReference));
    EXPECT_EQ(Find(m_A, ids[1])->CopyRefSpecFrom(Find(m_A, ids[0])), CDataCell::kRefSourceNotRead);
    m_A.Tool(QStringLiteral("UPDATE Tbl_Cell SET Ref = X'DEADBEEF00' WHERE ID = %1;").arg(ids[0]));
    EXPECT_EQ(Find(m_A, ids[1])->CopyRefSpecFrom(Find(m_A, ids[0])), CDataCell::kRefSourceNotRead);
    Reopen(m_A);
    EXPECT_EQ(Ref(m_A, ids[1]), before);

    // Reference values of static cells.
    auto* a = AddCell(m_A, 1, QStringLiteral("A"));
    auto* b = AddCell(m_A, 1, QStringLiteral("B"));
    ASSERT_TRUE(a->SaveRefValues({Value(At(1), 4.5)}));
    EXPECT_EQ(b->CopyRefValuesFrom(a), 1);
    // Both cells were made alike, with no unit set on either, so the values need no conversion and
    // the blobs must agree byte for byte.
    EXPECT_EQ(Ref(m_A, b->GetId()), Ref(m_A, a->GetId()));
}

} // namespace
