// New data cells from the database's templates and the frame's predefined measurements: the
// index range of the template commands, the template's type, id, name and parameter XML in
// the stored cells, and the predefined measurements.
#include "NewCellsTestSupport.h"

#include "app/FramePresets.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/CellDlgPage.h"
#include "model/cells/CellSubType.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/SdsInt.h"

namespace {

using namespace newcells;

// The window that records the template ids its template commands reach.
class TemplateChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // Notes the id before deciding whether to go on, so a test can see which template a command
    // reached even when no cell is to be made.
    void AddCellsFromTemplate(int32_t templateId) override {
        reached.push_back(templateId);
        if (pass)
            CDBChild::AddCellsFromTemplate(templateId);
    }
    std::vector<int32_t> reached;
    // Turned off by a test that sends many commands and wants neither dialogs nor new cells from
    // them.
    bool pass = true;
};

// A template's command is 33452 plus its position in the database's list, so the tests look the
// position up from the id before they send the command.
class DbCellTemplatesTest : public NewCellsFixture<TemplateChild> {
protected:
    void SetUp() override {
        RegisterCellDlgPages();
        NewCellsFixture::SetUp();
    }
    // A new template of the type's default parameters; its id.
    int32_t AddTemplate(int32_t type, const QString& name) {
        // Starts as -1 and is replaced by the id of the stored template, which the caller uses to
        // find it again.
        int id = -1;
        EXPECT_TRUE(db->StoreSubType(id, name, GetDefaultMeasParamBlock(type).data()));
        return id;
    }
    // Gives the template's position, or -1 when it is not in the list. Added to 33452, a -1 would
    // give 33451, which is just below the command range.
    int32_t IndexOf(int32_t templateId) const {
        const std::vector<SubTypeRec> all = db->GetSubTypesCopy();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].Id == templateId)
                return int32_t(i);
        return -1;
    }
};

// The commands 33452 to 33502 are 51 numbers for the positions 0 to 50, so with sixty templates
// the last nine have no command. The numbers on either side of the range are tried as well and
// must reach nothing.
TEST_F(DbCellTemplatesTest, SixtyTemplatesTakeTheCommandsOfIndexesZeroToFifty) {
    // The size is read anew on each turn, so the loop ends at sixty whatever number of templates
    // the database began with.
    while (db->GetSubTypesCopy().size() < 60)
        AddTemplate(1, QStringLiteral("T%1").arg(db->GetSubTypesCopy().size()));
    const std::vector<SubTypeRec> all = db->GetSubTypesCopy();
    ASSERT_EQ(all.size(), 60u);
    child->pass = false;
    Select({p1});
    for (uint32_t id = 33452; id <= 33502; ++id)
        Command(id);
    child->OnAddCellFromTemplate(33503);
    child->OnAddCellFromTemplate(33451);
    ASSERT_EQ(child->reached.size(), 51u);
    for (size_t i = 0; i < child->reached.size(); ++i)
        EXPECT_EQ(child->reached[i], all[i].Id) << i;
    // Fewer templates than the index: nothing.
    child->reached.clear();
    // Templates are removed from the end, which leaves the first three in their places. Then 33455
    // asks for position 3 and finds nothing, while 33454 asks for position 2 and reaches the last
    // one left.
    while (db->GetSubTypesCopy().size() > 3)
        ASSERT_TRUE(db->RemoveSubType(db->GetSubTypesCopy().back().Id));
    Command(33455);
    Command(33454);
    EXPECT_EQ(child->reached, std::vector<int32_t>{db->GetSubTypesCopy()[2].Id});
}

// One command on two selected points opens a single dialog that holds both new cells. The rows are
// then read with plain SQL, and both must carry the template's id and name.
TEST_F(DbCellTemplatesTest, ADensityTemplateOnTwoPointsGivesTwoCellsWithItsIdAndName) {
    const int32_t id = AddTemplate(40, QStringLiteral("Density env"));
    DialogDriver driver;
    Select({twoAxis[0], twoAxis[1]});
    Command(33452 + uint32_t(IndexOf(id)));
    ASSERT_EQ(driver.dialogs.size(), 1u);
    EXPECT_EQ(driver.dialogs[0].cells, 2u);
    (void)Reopen();
    EXPECT_EQ(
        Sqlite(path, QStringLiteral("SELECT Name, DataType, SubType FROM Tbl_Cell WHERE DataType = 40;")),
        QStringLiteral("Density env|40|%1\nDensity env|40|%1").arg(id));
}

TEST_F(DbCellTemplatesTest, TheTemplatesPacksAndRouteMembershipReachTheCellsAndTheRoutes) {
    const int32_t id = AddTemplate(1, QStringLiteral("With packs"));
    // The parameters are put together as an object, turned into XML text and written to the
    // template before the command, which builds the cells from the stored template.
    XmlSubtypePar set;
    auto* pack = new LimitsPack;
    pack->type = LIMIT_PACK_THRESHOLD;
    pack->name = QStringLiteral("Velocity");
    pack->unit = k220::UnitMmPerS;
    pack->detectTp = 1;
    pack->limits.Add(new SDS_DOUBLE(4.5));
    // One threshold parts the scale into two bands, so the pack needs two severity levels.
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    ASSERT_GE(levels.size(), 2u);
    pack->alarmId.Add(new SDS_INT(levels[0].Id));
    pack->alarmId.Add(new SDS_INT(levels[1].Id));
    set.LimitPacks->limVect.Add(pack);
    set.Route->ToRoute = 1;
    set.Route->IntType = 2;
    set.Route->IntSize = 3;
    const QString text = set.ToText();
    ASSERT_TRUE(db->WriteSubTypeXmlParams(id, &text));

    DialogDriver driver;
    Select({p1, q1});
    Command(33452 + uint32_t(IndexOf(id)));
    ASSERT_EQ(driver.dialogs.size(), 1u);
    // The points are visited in the order P1, Q1, so the first entry is the cell under P1. The
    // cell that was there before is left out.
    std::vector<CDataCell*> made;
    for (CBranch* point : {p1, q1})
        for (CDataCell* cell : CellsOf(point))
            if (cell != ov)
                made.push_back(cell);
    ASSERT_EQ(made.size(), 2u);
    for (CDataCell* cell : made) {
        std::vector<LimitsPackPtr> packs;
        cell->GetLimitPacks(packs, true);
        ASSERT_EQ(packs.size(), 1u);
        ASSERT_EQ(packs[0]->limits.GetCount(), 1);
        EXPECT_DOUBLE_EQ(packs[0]->limits.GetAt(0)->dVal, 4.5);
        EXPECT_EQ(cell->GetToRoute(), 1);
        EXPECT_EQ(cell->GetSubType(), id);
    }
    // The route visits P1 only.
    EXPECT_TRUE(r1->ContainsItem(made[0]));
    EXPECT_FALSE(r1->ContainsItem(made[1]));
    EXPECT_EQ(db->routeSaves[r1->GetDbId()], 1);
    // The ids are copied out before the database is opened again, so that nothing after it depends
    // on objects of the first opening.
    const int32_t routeId = r1->GetDbId();
    const std::vector<int32_t> want{ov->GetId(), made[0]->GetId()};
    const int32_t madeId = made[0]->GetId();

    std::unique_ptr<CellTestDb> again = Reopen();
    ASSERT_TRUE(again);
    EXPECT_EQ(StoredRouteCells(path, routeId), want);
    CDataCell* stored = again->FindCell(madeId);
    ASSERT_NE(stored, nullptr);
    std::vector<LimitsPackPtr> packs;
    stored->GetLimitPacks(packs, true);
    ASSERT_EQ(packs.size(), 1u);
    ASSERT_EQ(packs[0]->limits.GetCount(), 1);
    EXPECT_DOUBLE_EQ(packs[0]->limits.GetAt(0)->dVal, 4.5);
    // The route's interval type 2 and size 3 from the template come back as the stored cell's own
    // interval.
    EXPECT_EQ(stored->GetIntervalType(), 2);
    EXPECT_EQ(stored->GetInterval(), 3);
    again->CloseDatabase();
}

TEST_F(DbCellTemplatesTest, APredefinedMeasurementOnAMachineBuildsTheCellUnderIt) {
    const std::vector<CellPreset>& presets = frame.GetCellPresets();
    ASSERT_FALSE(presets.empty());
    const CellPreset& first = presets.front();
    DialogDriver driver;
    MeasParamBlock given{};
    // The block is copied while the dialog is open, because it is to show what the dialog was
    // given.
    driver.onDialog = [&given](CDataCellDlg* dlg) { dlg->m_Cells.front()->GetMeasParamBlock(given); };
    Select({m2});
    // These six commands must open no dialog, so the one counted below belongs to the preset's own
    // command.
    for (uint32_t id = 34090; id <= 34095; ++id)
        Command(id);
    EXPECT_TRUE(driver.dialogs.empty());
    Command(uint32_t(first.command));
    ASSERT_EQ(driver.dialogs.size(), 1u);
    const std::vector<CDataCell*> cells = CellsOf(m2);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->GetName(), first.name);
    EXPECT_EQ(uint32_t(cells[0]->GetDataType()), first.GetTypeCode());
    EXPECT_EQ(cells[0]->GetSubType(), 0);
    // The length of a record depends on the data type. The first 4 bytes and the record are
    // compared; what lies behind them in the block is left out.
    const int32_t size = GetMeasParamRecordSize(cells[0]->GetDataType());
    EXPECT_TRUE(std::equal(given.begin(), given.begin() + 4 + size, first.block.begin()));
}

} // namespace
