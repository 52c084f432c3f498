// Generating a machine tree from a template: the machine, its groups, points and cells in
// the database (read back after reopening) and in the tree control, the stored picture and
// template text, and what a refused insert leaves.
#include "tests/dialogs/MachTemplateNodes.h"

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <algorithm>
#include <map>

using namespace machtest;

namespace {

// The back-end of the plant that refuses to insert a new branch or cell of one name.
class RefusingDb : public DB_SQLite {
public:
    // The sink goes straight to the base class, so apart from the two refusals below this behaves
    // as a normal SQLite plant, and errors are reported the usual way.
    RefusingDb(IDbError* sink, QString branch, QString cell)
        : DB_SQLite(QStringLiteral("Plant"), sink), m_Branch(std::move(branch)), m_Cell(std::move(cell)) {}
    bool InsertTreeItem(CBranch* item) override {
        // Only an item without a positive id counts as new. One that already has its id goes on to
        // the base class even when it bears the refused name. The base is not called for a refused
        // item, so nothing is written for it.
        if (item && item->GetId() <= 0 && item->GetName() == m_Branch)
            return false;
        return DB_SQLite::InsertTreeItem(item);
    }
    bool InsertCell(CDataCell* cell) override {
        // The refusal is tied to the parent P1, so a cell of the same name below another point is
        // still stored. That lets one test compare a point that lost a cell with one that kept it.
        if (cell && cell->GetId() <= 0 && cell->GetName() == m_Cell && cell->GetParent() &&
            cell->GetParent()->GetName() == QStringLiteral("P1"))
            return false;
        return DB_SQLite::InsertCell(cell);
    }

private:
    // Both are compared with ==, so a name has to match exactly, including its case.
    QString m_Branch, m_Cell;
};

// Looks at direct children only and returns the first match, so a repeated name hides the later
// ones. A null parent, no match, or a match that is not a CBranch gives nullptr, which lets a
// lookup take the result of another lookup.
CBranch* ChildNamed(I_TreeItem* parent, const QString& name) {
    for (uint64_t i = 0; parent && i < parent->GetChildCount(); ++i) {
        if (parent->GetChild(i)->GetName() == name)
            return dynamic_cast<CBranch*>(parent->GetChild(i));
    }
    return nullptr;
}

// Names in child order, so comparing the list checks order, count and names at once. A null parent
// gives an empty list, and a nested lookup that found nothing then fails the comparison instead of
// crashing.
QStringList ChildNames(I_TreeItem* parent) {
    QStringList names;
    for (uint64_t i = 0; parent && i < parent->GetChildCount(); ++i)
        names << parent->GetChild(i)->GetName();
    return names;
}

// Type 2 marks a machine here; the tests below expect 1 for a group and 3 for a point. Other
// branches under the root are skipped, so the count holds whatever else the plant contains.
std::vector<CBranch*> Machines(I_TreeItem* root) {
    std::vector<CBranch*> machines;
    for (uint64_t i = 0; root && i < root->GetChildCount(); ++i) {
        auto* branch = dynamic_cast<CBranch*>(root->GetChild(i));
        if (branch && branch->GetType() == 2)
            machines.push_back(branch);
    }
    return machines;
}

// A test writes the template first, since Generate selects it by name in the dialog. Ids needed
// after the dialog has closed are copied out inside the check.
class GenerateTest : public MachTemplateFixture {
protected:
    // The template "Pump" with the nodes, over a picture of 600 x 300 pixels.
    void WritePump(const std::vector<Node>& nodes, int rootId = 0) {
        // The picture comes first because the template text holds its path.
        const QString picture = MakePicture(QStringLiteral("pump.png"), 600, 300);
        WriteTemplate(QStringLiteral("Pump.json"),
                      TemplateJson(QStringLiteral("Pump"), picture, nodes, rootId));
    }

    // Selects "Pump", names the machine and presses Generate Tree, then the check runs on the
    // dialog that is still up.
    void Generate(const QString& machine, const std::function<void(Dlg&)>& check = {}) {
        Run([&](Dlg& dialog) {
            SelectTemplate(dialog, QStringLiteral("Pump"));
            ASSERT_EQ(dialog.GetCurrentTemplate()->GetName(), QStringLiteral("Pump"));
            Edit(&dialog, Dlg::IDC_NAME)->setText(machine);
            Click(&dialog, Dlg::IDC_GENERATE);
            // The check is a function of its own, so a failed ASSERT in it returns from the check
            // alone and the dialog is still rejected afterwards.
            if (check)
                check(dialog);
            dialog.reject();
        });
    }

    // The tree control shows a row of the item.
    bool Shown(I_TreeItem* item) const { return m_Tree->RowOfItem(item) >= 0; }
    // Searches by name for items that should never have been made: there is no item pointer to
    // hand to Shown for them. Only rows the control holds now are seen, so an item below a
    // collapsed parent may not be found.
    bool ShowsRowNamed(const QString& name) const {
        for (int row = 0; row < m_Tree->GetRowCount(); ++row) {
            if (m_Tree->GetRowItem(row)->GetName() == name)
                return true;
        }
        return false;
    }
};

// P1 has every flag and P2 has one, yet neither makes a branch: the enabled state decides before
// the flags do. The machine itself is made even though it has no points.
TEST_F(GenerateTest, AllPointsDisabledMakeOnlyTheMachineWithItsPictureAndTemplate) {
    WritePump({Point("P1", 0.2, 0.3, AllFlags(), 0), Point("P2", 0.6, 0.6, {0}, 0, 77)});
    int32_t machineId = 0;
    Generate(QStringLiteral("Machine 1"), [&](Dlg& dialog) {
        const std::vector<CBranch*> machines = Machines(m_Db->GetTreeRoot());
        ASSERT_EQ(machines.size(), 1u);
        // The number is kept rather than the pointer, because the tree is read again after Reopen
        // and the old items must not be used then.
        machineId = machines[0]->GetId();
        EXPECT_TRUE(Shown(machines[0]));
        EXPECT_EQ(dialog.GetCurrentTemplate()->m_Root.m_DbId, machineId);
        // The machine is what the tree host was asked to select.
        ASSERT_EQ(m_Host.selections.size(), 1u);
        EXPECT_EQ(m_Host.selections[0], std::vector<I_DB_TreeItem*>{machines[0]});
    });
    Reopen();
    CBranch* machine = ChildNamed(m_Db->GetTreeRoot(), QStringLiteral("Machine 1"));
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->GetId(), machineId);
    EXPECT_EQ(machine->GetType(), 2);
    EXPECT_EQ(machine->GetChildCount(), 0u);

    int32_t imageId = 0;
    // The picture is a record of its own that the machine refers to by id, so it takes two steps
    // to reach it.
    ASSERT_TRUE(machine->GetMachTypeImageId(imageId));
    tImage image;
    ASSERT_TRUE(m_Db->LoadImage(imageId, &image));
    EXPECT_EQ(image.Name, QStringLiteral("Machine 1"));
    EXPECT_EQ(image.Type, 2);
    EXPECT_EQ(image.SubType, 0);
    EXPECT_EQ(image.Note, QStringLiteral("template"));
    // Decoding the bytes shows that a readable image was stored and not just a record with the
    // right name and type.
    EXPECT_FALSE(QImage::fromData(image.Bytes).isNull());

    QString json;
    ASSERT_TRUE(machine->GetMachineReportJson(json));
    const auto stored = MachineReport::FromJsonText(json);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetName(), QStringLiteral("Machine 1"));
    EXPECT_EQ(stored->m_Root.m_DbId, machineId);
    const std::vector<MachineReport::Item*> points = stored->m_Root.CollectPoints();
    ASSERT_EQ(points.size(), 2u);
    // Generation leaves the ids of disabled points alone: P1 had none and stays at 0, P2 came with
    // 77 and keeps it. A nonzero id in the stored template therefore does not prove that the point
    // was made this time.
    EXPECT_EQ(points[0]->m_DbId, 0);
    EXPECT_EQ(points[1]->m_DbId, 77);
}

// Motor is made because M1 below it is enabled, and Drive because of Motor, so one enabled point
// is enough for the whole chain above it. Idle holds a disabled point and an empty group, which
// gives it no reason to exist.
TEST_F(GenerateTest, GroupsAreMadeOnlyAboveEnabledPoints) {
    WritePump({Group("Drive", {Group("Motor", {Point("M1", 0.2, 0.2, {MachineReport::kVelRms}),
                                               Point("M2", 0.3, 0.2, {}, 0)})}),
               Group("Idle", {Point("I1", 0.7, 0.7, AllFlags(), 0), Group("Empty", {})}),
               Point("Top", 0.5, 0.8)});
    std::map<QString, int32_t> ids;
    Generate(QStringLiteral("Line"), [&](Dlg& dialog) {
        MachineReport* report = dialog.GetCurrentTemplate();
        // The template keeps its items in file order, including those that get no branch, so fixed
        // indices work here: 0 is Drive, 1 is Idle, 2 is Top.
        const auto& items = report->m_Root.m_Children;
        ids["Drive"] = items[0]->m_DbId;
        ids["Motor"] = items[0]->m_Children[0]->m_DbId;
        ids["M1"] = items[0]->m_Children[0]->m_Children[0]->m_DbId;
        ids["M2"] = items[0]->m_Children[0]->m_Children[1]->m_DbId;
        ids["Idle"] = items[1]->m_DbId;
        ids["Top"] = items[2]->m_DbId;
        EXPECT_FALSE(ShowsRowNamed(QStringLiteral("Idle")));
    });
    // Both started without an id, so 0 here means that no branch was made for them.
    EXPECT_EQ(ids["M2"], 0);
    EXPECT_EQ(ids["Idle"], 0);

    Reopen();
    CBranch* machine = ChildNamed(m_Db->GetTreeRoot(), QStringLiteral("Line"));
    ASSERT_NE(machine, nullptr);
    // Idle stood between these two in the template; leaving it out does not disturb the order of
    // its neighbours.
    EXPECT_EQ(ChildNames(machine), (QStringList{"Drive", "Top"}));
    CBranch* drive = ChildNamed(machine, QStringLiteral("Drive"));
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->GetType(), 1);
    EXPECT_EQ(drive->GetId(), ids["Drive"]);
    CBranch* motor = ChildNamed(drive, QStringLiteral("Motor"));
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(motor->GetType(), 1);
    EXPECT_EQ(motor->GetId(), ids["Motor"]);
    EXPECT_EQ(ChildNames(motor), QStringList{"M1"});
    CBranch* m1 = ChildNamed(motor, QStringLiteral("M1"));
    EXPECT_EQ(m1->GetType(), 3);
    EXPECT_EQ(m1->GetId(), ids["M1"]);
    // The single flag kVelRms gives the single cell ISO RMS.
    EXPECT_EQ(ChildNames(m1), QStringList{"ISO RMS"});
    CBranch* top = ChildNamed(machine, QStringLiteral("Top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetType(), 3);
    EXPECT_EQ(top->GetId(), ids["Top"]);
    // Top is enabled but has no flags: the point is made, without cells.
    EXPECT_EQ(top->GetChildCount(), 0u);
}

// Bare and Full differ in their flags alone, so the cells of Full can only come from those.
TEST_F(GenerateTest, EveryFlagGivesItsCellInOrderWithTypeUnitBandAndDetection) {
    WritePump({Point("Bare", 0.3, 0.3), Point("Full", 0.6, 0.6, AllFlags())});
    Generate(QStringLiteral("Fan"));
    Reopen();
    CBranch* machine = ChildNamed(m_Db->GetTreeRoot(), QStringLiteral("Fan"));
    ASSERT_NE(machine, nullptr);
    CBranch* bare = ChildNamed(machine, QStringLiteral("Bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetChildCount(), 0u);
    CBranch* full = ChildNamed(machine, QStringLiteral("Full"));
    ASSERT_NE(full, nullptr);

    // The band runs from "from" to "to". Detection is 1 for the RMS rows, 2 for 0-P and 3 for P-P.
    struct Expected {
        const char* name;
        int32_t type, unit, prefix;
        float from, to;
        int32_t detection;
    };
    // The rows stand in the order in which the cells must be made. A new flag needs a row at its
    // place here, because AllFlags sets it too and the count below would no longer match.
    const Expected expected[] = {
        {"ISO RMS", 1, 5, 5, 10, 1000, 1},       {"ISO 0-P", 1, 5, 5, 10, 1000, 2},
        {"BEARING RMS", 1, 8, 4, 500, 16000, 1}, {"BEARING 0-P", 1, 8, 4, 500, 16000, 2},
        {"DEMOD RMS", 2, 8, 4, 500, 16000, 1},   {"DEMOD 0-P", 2, 8, 4, 500, 16000, 2},
        {"DISP RMS", 1, 2, 6, 2, 100, 1},        {"DISP 0-P", 1, 2, 6, 2, 100, 2},
        {"DISP P-P", 1, 2, 6, 2, 100, 3},        {"TEMPERATURE", 24, 0, 0, 0, 0, 0},
    };
    // This has to stop the test on a wrong count, since the loop below indexes the cells by the
    // row number of the table.
    ASSERT_EQ(full->GetChildCount(), std::size(expected));
    // The cells come back in the order they were made: by sort id.
    std::vector<CDataCell*> cells;
    for (uint64_t i = 0; i < full->GetChildCount(); ++i)
        cells.push_back(dynamic_cast<CDataCell*>(full->GetChild(i)));
    // Sorting here keeps the test independent of the order in which the children are loaded. Cells
    // with equal sort ids stay in child order.
    std::stable_sort(cells.begin(), cells.end(),
                     [](CDataCell* a, CDataCell* b) { return a->GetSortId() < b->GetSortId(); });
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        CDataCell* cell = cells[i];
        ASSERT_NE(cell, nullptr) << i;
        SCOPED_TRACE(e.name);
        EXPECT_EQ(cell->GetName(), QString::fromLatin1(e.name));
        EXPECT_EQ(cell->GetDataType(), e.type);
        // The temperature cell is checked by name and type only; the zeros in its row are fillers
        // and are not compared.
        if (e.type == 24)
            continue;
        EXPECT_EQ(cell->GetUnit().unit, e.unit);
        EXPECT_EQ(cell->GetUnit().prefix, e.prefix);
        // The DEMOD rows have type 2 and keep band and detection in the envelope fields, which
        // have getters of their own. Reading the plain ones for them would check the wrong values.
        if (e.type == 2) {
            EXPECT_FLOAT_EQ(cell->GetEnvFreqMin(), e.from);
            EXPECT_FLOAT_EQ(cell->GetEnvFreqMax(), e.to);
            EXPECT_EQ(cell->GetEnvDetectType(), e.detection);
        } else {
            EXPECT_FLOAT_EQ(cell->GetFreqMin(), e.from);
            EXPECT_FLOAT_EQ(cell->GetFreqMax(), e.to);
            EXPECT_EQ(cell->GetDetectType(), e.detection);
        }
    }
}

// The second press starts from a template that already carries the ids of the first machine. It
// must make new branches all the same and replace those ids, while the first machine stays in the
// database.
TEST_F(GenerateTest, GeneratingTwiceMakesTwoMachinesAndTheTemplateNamesTheSecond) {
    WritePump({Point("P1", 0.3, 0.3, {MachineReport::kTemp}), Point("Off", 0.6, 0.6, {}, 0, 77)});
    std::vector<int32_t> pointIds, machineIds;
    QString company, customer;
    Run([&](Dlg& dialog) {
        SelectTemplate(dialog, QStringLiteral("Pump"));
        // The boxes are edited after each press, so ACME and the empty customer reach the template
        // with the second press. The first one still ran with the boxes as the dialog had filled
        // them.
        for (const char* name : {"First", "Second"}) {
            Edit(&dialog, Dlg::IDC_NAME)->setText(QString::fromLatin1(name));
            Click(&dialog, Dlg::IDC_GENERATE);
            pointIds.push_back(dialog.GetCurrentTemplate()->m_Root.m_Children[0]->m_DbId);
            machineIds.push_back(dialog.GetCurrentTemplate()->m_Root.m_DbId);
            // The boxes go into the template, also when empty.
            Edit(&dialog, Dlg::IDC_COMPANY)->setText(QStringLiteral("ACME"));
            Edit(&dialog, Dlg::IDC_CUSTOMER)->clear();
        }
        company = dialog.GetCurrentTemplate()->m_Company;
        customer = dialog.GetCurrentTemplate()->m_Customer;
        EXPECT_EQ(dialog.GetCurrentTemplate()->GetName(), QStringLiteral("Second"));
        dialog.reject();
    });
    EXPECT_EQ(company, QStringLiteral("ACME"));
    // The file said "Old customer", so an empty value shows that the cleared box overwrote it.
    EXPECT_EQ(customer, QString());
    ASSERT_EQ(machineIds.size(), 2u);
    // Equal ids would mean that the second run had reused the branches of the first.
    EXPECT_NE(machineIds[0], machineIds[1]);
    EXPECT_NE(pointIds[0], pointIds[1]);

    Reopen();
    EXPECT_EQ(Machines(m_Db->GetTreeRoot()).size(), 2u);
    CBranch* second = ChildNamed(m_Db->GetTreeRoot(), QStringLiteral("Second"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetId(), machineIds[1]);
    EXPECT_EQ(ChildNamed(second, QStringLiteral("P1"))->GetId(), pointIds[1]);
    EXPECT_NE(ChildNamed(m_Db->GetTreeRoot(), QStringLiteral("First")), nullptr);

    // The machine keeps the template as it was after its generation: its own ids and names.
    QString json;
    ASSERT_TRUE(second->GetMachineReportJson(json));
    const auto stored = MachineReport::FromJsonText(json);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetName(), QStringLiteral("Second"));
    EXPECT_EQ(stored->m_Root.m_DbId, machineIds[1]);
    EXPECT_EQ(stored->m_Company, QStringLiteral("ACME"));
    ASSERT_EQ(stored->m_Root.m_Children.size(), 2u);
    EXPECT_EQ(stored->m_Root.m_Children[0]->m_DbId, pointIds[1]);
    // The disabled point keeps its 77 through both generations.
    EXPECT_EQ(stored->m_Root.m_Children[1]->m_DbId, 77);
}

TEST_F(GenerateTest, StoredPictureShowsTheMarkersInBlack) {
    WritePump({Point("Bearing", 0.25, 0.5), Point("Hidden", 0.75, 0.25, {}, 0)});
    QPoint marker, hidden;
    QSize area;
    Generate(QStringLiteral("Pictured"), [&](Dlg& dialog) {
        const QRect image = dialog.GetImageRect();
        // Positions are fractions of the fitted image, cut to whole pixels and shifted by its
        // corner. With an image of 400 x 200 at (0, 50), the marker would be at (100, 150) and the
        // hidden point at (300, 100).
        marker = QPoint(image.left() + int(image.width() * 0.25), image.top() + int(image.height() * 0.5));
        hidden = QPoint(image.left() + int(image.width() * 0.75), image.top() + int(image.height() * 0.25));
        area = dialog.GetAreaImage().size();
        SavePicture(&dialog, QStringLiteral("mach-template-generate"));
    });
    Reopen();
    CBranch* machine = ChildNamed(m_Db->GetTreeRoot(), QStringLiteral("Pictured"));
    ASSERT_NE(machine, nullptr);
    int32_t imageId = 0;
    ASSERT_TRUE(machine->GetMachTypeImageId(imageId));
    tImage record;
    ASSERT_TRUE(m_Db->LoadImage(imageId, &record));
    const QImage stored = QImage::fromData(record.Bytes);
    // The stored picture is the whole area, margins included, and not just the fitted image. That
    // is why the positions taken in the dialog can be used on it without conversion.
    ASSERT_EQ(stored.size(), area);
    // Saved before the colours are probed, so the picture is there to look at when a probe fails.
    stored.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/mach-template-stored.png"));
    // The cross of the enabled point; none for the disabled one (the picture's blue shows).
    for (const QPoint& p : {marker, marker + QPoint(4, 0), marker + QPoint(0, -4)})
        EXPECT_EQ(stored.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_NE(stored.pixelColor(hidden + QPoint(4, 0)), QColor(Qt::black));
}

TEST_F(GenerateTest, EmptyNameAsksForOneAndMakesNothing) {
    WritePump({Point("P1", 0.3, 0.3, AllFlags())});
    // Counted beforehand because the comparison is with the plant as it was, which need not be
    // empty.
    const uint64_t before = m_Db->GetTreeRoot()->GetChildCount();
    modaltest::BoxSeen seen;
    QWidget* focused = nullptr;
    QLineEdit* name = nullptr;
    Run([&](Dlg& dialog) {
        SelectTemplate(dialog, QStringLiteral("Pump"));
        name = Edit(&dialog, Dlg::IDC_NAME);
        name->clear();
        // The answer must be ready before the click, as the message box opens while the click is
        // being handled.
        Answers answers(&dialog, {Answer(QMessageBox::Ok, &seen)});
        Click(&dialog, Dlg::IDC_GENERATE);
        // Read while the dialog is still up. After Run the two widget pointers are only compared
        // with each other and not followed.
        focused = dialog.focusWidget();
        EXPECT_EQ(dialog.GetCurrentTemplate()->GetName(), QStringLiteral("Pump"));
        EXPECT_EQ(dialog.GetCurrentTemplate()->m_Company, QStringLiteral("Old company"));
        dialog.reject();
    });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Please enter machine name"));
    EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(focused, name);
    EXPECT_TRUE(m_Host.selections.empty());
    Reopen();
    EXPECT_EQ(m_Db->GetTreeRoot()->GetChildCount(), before);
}

// Runs the same generation against a database that turns some inserts down, opened over the file
// of the fixture.
class RefusedInsertTest : public GenerateTest {
protected:
    // Call this before Generate. The plain database is closed first, then the same path is opened
    // through RefusingDb. Without a cell name, only the branch refusal matters to the test.
    void OpenRefusing(const QString& branch, const QString& cell = {}) {
        Close();
        testdb::OpenFile(
            m_Db, std::unique_ptr<DB_SQLite>(std::make_unique<RefusingDb>(&m_Sink, branch, cell)), m_Path);
        // The old control held items of the database that was just closed, so a new one is built
        // from the new root.
        m_Tree = std::make_unique<TemplateTree>();
        m_Tree->resize(300, 400);
        m_Tree->root = m_Db->GetTreeRoot();
        m_Tree->AddItem(m_Tree->root, true);
        // The host keeps a plain pointer, and the control it pointed to was destroyed by the
        // assignment above.
        m_Host.tree = m_Tree.get();
    }
};

// A refused point leaves neither a tree item nor anything below it; the next items still come.
TEST_F(RefusedInsertTest, RefusedPointAndCellAreTakenOutAndTheRestIsMade) {
    // Two cells for each point: with one of them refused below P1, the other shows that the point
    // itself survives.
    const std::vector<int> two{MachineReport::kVelRms, MachineReport::kVel0P};
    WritePump({Point("P1", 0.2, 0.2, two), Point("P2", 0.4, 0.4, two), Point("P3", 0.6, 0.6, two)});
    OpenRefusing(QStringLiteral("P2"), QStringLiteral("ISO 0-P"));
    std::vector<int32_t> ids;
    Generate(QStringLiteral("Press"), [&](Dlg& dialog) {
        // The ids follow template order, so index 1 is the refused P2.
        for (const auto& item : dialog.GetCurrentTemplate()->m_Root.m_Children)
            ids.push_back(item->m_DbId);
        CBranch* machine = ChildNamed(m_Db->GetTreeRoot(), QStringLiteral("Press"));
        ASSERT_NE(machine, nullptr);
        // Checked here in memory and again after Reopen. The first shows that the refused branch
        // was taken out of the live tree, the second that it did not reach the file.
        EXPECT_EQ(ChildNames(machine), (QStringList{"P1", "P3"}));
        EXPECT_EQ(ChildNames(ChildNamed(machine, QStringLiteral("P1"))), QStringList{"ISO RMS"});
        // P3 comes after both refusals and has both cells, so neither of them stopped the run.
        EXPECT_EQ(ChildNames(ChildNamed(machine, QStringLiteral("P3"))), (QStringList{"ISO RMS", "ISO 0-P"}));
        EXPECT_FALSE(ShowsRowNamed(QStringLiteral("P2")));
        // The new machine shows collapsed; opened, it shows the points it holds.
        EXPECT_TRUE(Shown(machine));
        m_Tree->ExpandItem(machine, false, false);
        EXPECT_TRUE(Shown(ChildNamed(machine, QStringLiteral("P1"))));
        EXPECT_TRUE(Shown(ChildNamed(machine, QStringLiteral("P3"))));
        EXPECT_FALSE(ShowsRowNamed(QStringLiteral("P2")));
        EXPECT_TRUE(m_Tree->RowIndexMatches());
    });
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_GT(ids[0], 0);
    // A refused point ends up with id 0, the same value as a point that was not made because it is
    // disabled.
    EXPECT_EQ(ids[1], 0);
    EXPECT_GT(ids[2], 0);

    Reopen();
    CBranch* machine = ChildNamed(m_Db->GetTreeRoot(), QStringLiteral("Press"));
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(ChildNames(machine), (QStringList{"P1", "P3"}));
    EXPECT_EQ(ChildNamed(machine, QStringLiteral("P1"))->GetId(), ids[0]);
    EXPECT_EQ(ChildNames(ChildNamed(machine, QStringLiteral("P1"))), QStringList{"ISO RMS"});
    EXPECT_EQ(ChildNames(ChildNamed(machine, QStringLiteral("P3"))), (QStringList{"ISO RMS", "ISO 0-P"}));
    QString json;
    ASSERT_TRUE(machine->GetMachineReportJson(json));
    const auto stored = MachineReport::FromJsonText(json);
    ASSERT_NE(stored, nullptr);
    // P2 stays in the stored template as an item, so the indices still match, but without an id
    // that would point to a branch.
    EXPECT_EQ(stored->m_Root.m_Children[1]->m_DbId, 0);
}

// A refused machine ends the generation: nothing made, the template as it was.
TEST_F(RefusedInsertTest, RefusedMachineMakesNothingAndKeepsTheTemplate) {
    // The root gets id 40 and the point 41, so that untouched ids can be told from ids reset to 0
    // or newly given.
    WritePump({Point("P1", 0.2, 0.2, AllFlags(), 1, 41)}, 40);
    OpenRefusing(QStringLiteral("Press"));
    const uint64_t before = m_Db->GetTreeRoot()->GetChildCount();
    Generate(QStringLiteral("Press"), [&](Dlg& dialog) {
        MachineReport* report = dialog.GetCurrentTemplate();
        // Ids, name and company all still have the values of the file, so the template must not be
        // changed before the machine has been inserted.
        EXPECT_EQ(report->m_Root.m_DbId, 40);
        EXPECT_EQ(report->m_Root.m_Children[0]->m_DbId, 41);
        EXPECT_EQ(report->GetName(), QStringLiteral("Pump"));
        EXPECT_EQ(report->m_Company, QStringLiteral("Old company"));
        EXPECT_FALSE(ShowsRowNamed(QStringLiteral("Press")));
        // The live tree has to be back at its old size at once, not only after reopening.
        EXPECT_EQ(m_Db->GetTreeRoot()->GetChildCount(), before);
    });
    // With no machine made, the host must not be asked to select anything.
    EXPECT_TRUE(m_Host.selections.empty());
    Reopen();
    EXPECT_EQ(ChildNamed(m_Db->GetTreeRoot(), QStringLiteral("Press")), nullptr);
    EXPECT_EQ(m_Db->GetTreeRoot()->GetChildCount(), before);
}

} // namespace
