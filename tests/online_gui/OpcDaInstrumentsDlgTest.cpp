// The OPC DA units dialog on a real database file: its rows, Add, Edit and Delete in the unit
// list, OK and Cancel, and the two commands that make data cells of OPC items.
#include "online_gui/OpcDaDlgSupport.h"

#include "core/ProgramFolders.h"
#include "core/TextFiles.h"
#include "core/texts/StrT516InstrDlg.h"
#include "model/tree/Branch.h"
#include "online/gui/DaInstrEditDlg.h"
#include "online/gui/OpcGenericDlg.h"
#include "support/RecordingShellLauncher.h"
#include "support/StandInProgram.h"

#include <QCheckBox>
#include <QImage>
#include <QPlainTextEdit>

using namespace opcdagui;
using modaltest::Item;

namespace {

// These numbers are the unit type that AddUnit stores and the dialog filters on. StoredUnits in
// the support header asks for 5 and 6 literally, so a changed number has to change there too.
constexpr int kDaz = 5;
constexpr int kGeneric = 6;

// Every dialog here is modal, so the answer to a nested dialog or box is armed before the click
// that opens it. The click returns only after that nested window has closed, which is why results
// can be checked on the next line.
class OpcDaInstrumentsDlgTest : public OpcDaDialogTest {
protected:
    // Fills the edit dialog and presses its OK.
    static void FillEdit(QWidget* modal, const QString& netId, const QString& instance, const QString& name,
                         const QString& comment) {
        // setText replaces whatever the dialog filled in beforehand, so the same helper serves
        // Add, where the fields start fresh, and Edit, where they show the old unit.
        Item<QLineEdit>(modal, DAInstrEditDlg::IDC_NETID)->setText(netId);
        Item<QLineEdit>(modal, DAInstrEditDlg::IDC_INSTANCE)->setText(instance);
        Item<QLineEdit>(modal, DAInstrEditDlg::IDC_NAME)->setText(name);
        Item<QPlainTextEdit>(modal, DAInstrEditDlg::IDC_COMMENT)->setPlainText(comment);
        modaltest::PressOk(modal);
    }
};

// A unit of the other type is stored on purpose: the empty list then proves the filter by type,
// not merely an empty database.
TEST_F(OpcDaInstrumentsDlgTest, ADatabaseWithoutUnitsOfTheTypeShowsNoRowsAndNoEditOrDelete) {
    AddUnit(kDaz, QStringLiteral("Daz"), QStringLiteral("host-a"), QStringLiteral("DA.A"), 0);
    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kGeneric, g_strCommon.OPCDA_GENERIC);
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [](COPCDAInstrumentsDlg& d) {
        EXPECT_EQ(d.GetModel()->rowCount(), 0);
        EXPECT_FALSE(Item<QPushButton>(&d, onlinegui::IDC_EDIT)->isEnabled());
        EXPECT_FALSE(Item<QPushButton>(&d, onlinegui::IDC_DELETE)->isEnabled());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("OPC_DA GENERIC"));
    });
}

// The Daz unit is added between two generic ones, so a missing filter would show up as a row in
// the middle. The expected rows follow the order of adding, not the names: "Turbine" comes before
// "Spare".
TEST_F(OpcDaInstrumentsDlgTest, TheGenericTypeListsOnlyGenericUnitsInItsFiveColumns) {
    AddUnit(kGeneric, QStringLiteral("Boiler"), QStringLiteral("host-b"), QStringLiteral("Sim.B.1"), 1);
    AddUnit(kDaz, QStringLiteral("Daz"), QStringLiteral("host-a"), QStringLiteral("DA.A"), 0);
    AddUnit(kGeneric, QStringLiteral("Turbine"), QStringLiteral("host-t"), QStringLiteral("Sim.T.1"), 1);
    // Added directly instead of through AddUnit because this row needs a comment and must show
    // "No" in the Use column; units from AddUnit show an empty comment and "Yes".
    ASSERT_TRUE(Units().AddOrUpdateUnit(QString(), QStringLiteral("Spare"), kGeneric,
                                        QStringLiteral("host-s"), 0, 0, QStringLiteral("not wired"), 0,
                                        opctreetest::OpcDaTypeParams(QStringLiteral("Sim.S.1"), 1)));
    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kGeneric, g_strCommon.OPCDA_GENERIC);
    // The checks run while the dialog is open. isVisible is true only for a widget whose window is
    // shown, so the button checks below would fail before or after the modal run.
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [](COPCDAInstrumentsDlg& d) {
        EXPECT_EQ(Headings(d.GetModel()).toStdString(),
                  "Name|Network ID (IP/Computer Name)|Instance|Comment|Use");
        // An empty comment leaves two bars side by side, as in "Sim.B.1||Yes".
        EXPECT_EQ(ListTexts(d.GetModel()).toStdString(), "Boiler|host-b|Sim.B.1||Yes\n"
                                                         "Turbine|host-t|Sim.T.1||Yes\n"
                                                         "Spare|host-s|Sim.S.1|not wired|No");
        // Row 0 is selected at the start; two rows keep Delete and lose Edit.
        EXPECT_EQ(d.GetSelectedRows(), std::vector<int>{0});
        EXPECT_TRUE(Item<QPushButton>(&d, onlinegui::IDC_EDIT)->isEnabled());
        EXPECT_TRUE(Item<QPushButton>(&d, COPCDAInstrumentsDlg::IDC_READ_OPC)->isVisible());
        EXPECT_TRUE(Item<QPushButton>(&d, COPCDAInstrumentsDlg::IDC_CREATE_TREE)->isVisible());
        // The button exists but stays hidden; the lookup must still find it, since its result is
        // used at once.
        EXPECT_FALSE(Item<QPushButton>(&d, COPCDAInstrumentsDlg::IDC_HIDDEN)->isVisible());
        SaveArtefact(&d, QStringLiteral("opcda_units_dialog"));
        // Select without Clear adds row 1 to the selected row 0, which gives two selected rows.
        // With ClearAndSelect only one row would remain and Edit would rightly stay enabled.
        d.GetList()->selectionModel()->select(d.GetModel()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Called directly so that the button states are worked out for the selection just made.
        d.UpdateButtons();
        EXPECT_FALSE(Item<QPushButton>(&d, onlinegui::IDC_EDIT)->isEnabled());
        EXPECT_TRUE(Item<QPushButton>(&d, onlinegui::IDC_DELETE)->isEnabled());
    });
}

// The same unit is added twice, first ended with Cancel and then with OK. The order matters: the
// Cancel pass is compared with the snapshot, which an earlier OK would already have made out of
// date.
TEST_F(OpcDaInstrumentsDlgTest, AnAddedUnitIsStoredWithItsInstanceOnlyAtOk) {
    AddUnit(kGeneric, QStringLiteral("Boiler"), QStringLiteral("host-b"), QStringLiteral("Sim.B.1"), 1);
    // Saving comes before the snapshot, so a difference found after Cancel can only come from the
    // dialog.
    ASSERT_TRUE(Units().SaveAll());
    const QString before = StoredUnits();
    for (const bool ok : {false, true}) {
        COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kGeneric, g_strCommon.OPCDA_GENERIC);
        modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [&](COPCDAInstrumentsDlg& d) {
            // The steps object has to outlive the click below, because its function runs inside
            // that click when the Add dialog appears.
            modaltest::ModalSteps steps({[](QWidget* modal) {
                                            EXPECT_EQ(modal->windowTitle(), QStringLiteral("Add"));
                                            FillEdit(modal, QStringLiteral("host-n"),
                                                     QStringLiteral("Sim.N.1"), QStringLiteral("New"),
                                                     QStringLiteral("fresh"));
                                        }},
                                        &d);
            Click(&d, onlinegui::IDC_ADD);
            // The list shows the new unit before OK is pressed, in both passes. FillEdit sets no
            // use state, so the "Yes" is what a new unit starts with.
            EXPECT_EQ(ListTexts(d.GetModel()).toStdString(),
                      "Boiler|host-b|Sim.B.1||Yes\nNew|host-n|Sim.N.1|fresh|Yes");
            Click(&d, ok ? onlinegui::IDC_OK : onlinegui::IDC_CANCEL);
        });
        EXPECT_EQ(dlg.result(), ok ? IDOK : IDCANCEL);
        if (!ok) {
            // Only the Cancel pass is compared here; the stored result of the OK pass is checked
            // after the loop.
            EXPECT_EQ(StoredUnits(), before);
        }
    }
    // The second field is the unit type, 6 for generic. There is one "New" although it was entered
    // twice, so the cancelled pass left nothing behind that the second OK could store.
    EXPECT_EQ(StoredUnits().toStdString(), "Boiler|6|host-b|Sim.B.1\nNew|6|host-n|Sim.N.1");
    // The stored type parameters carry the instance.
    EXPECT_NE(Tool(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits;")).indexOf(QStringLiteral("Sim.N.1")),
              -1);
}

TEST_F(OpcDaInstrumentsDlgTest, EditChangesTheUnitAndItsInstance) {
    AddUnit(kDaz, QStringLiteral("Daz"), QStringLiteral("host-a"), QStringLiteral("DA.A"), 0);
    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kDaz, g_strCommon.OPCDA_DAZ);
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [&](COPCDAInstrumentsDlg& d) {
        // Declared outside the step because the edit dialog is gone when they are compared. They
        // are read before FillEdit overwrites the fields, so they hold what the dialog showed on
        // opening.
        QString shownNetId, shownInstance;
        modaltest::ModalSteps steps({[&](QWidget* modal) {
                                        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Edit"));
                                        shownNetId =
                                            Item<QLineEdit>(modal, DAInstrEditDlg::IDC_NETID)->text();
                                        shownInstance =
                                            Item<QLineEdit>(modal, DAInstrEditDlg::IDC_INSTANCE)->text();
                                        FillEdit(modal, QStringLiteral("host-z"), QStringLiteral("DA.Z"),
                                                 QStringLiteral("Daz 2"), QString());
                                    }},
                                    &d);
        // A double click on the row runs Edit.
        const QPoint row = d.GetList()->visualRect(d.GetModel()->index(0, 1)).center();
        // A Qt item view accepts a double click only on the cell it last saw pressed, so a single
        // click on the same point goes first. The events go to the viewport because visualRect
        // gives viewport coordinates.
        QTest::mouseClick(d.GetList()->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(d.GetList()->viewport(), Qt::LeftButton, {}, row);
        // Shows that the double click did open the edit dialog; without it the two captured
        // strings would still be empty.
        EXPECT_EQ(steps.done, 1u);
        EXPECT_EQ(shownNetId, QStringLiteral("host-a"));
        EXPECT_EQ(shownInstance, QStringLiteral("DA.A"));
        EXPECT_EQ(ListTexts(d.GetModel()).toStdString(), "Daz 2|host-z|DA.Z||Yes");
        Click(&d, onlinegui::IDC_OK);
    });
    // One row with the type still 5 and no "Daz" left: Edit changed the stored unit in place
    // instead of adding a second one.
    EXPECT_EQ(StoredUnits().toStdString(), "Daz 2|5|host-z|DA.Z");
}

// Two units are deleted together, of which a point refers to one. The command must split them:
// remove the free one, keep the used one and name it in a message.
TEST_F(OpcDaInstrumentsDlgTest, DeletingKeepsTheUnitAPointUsesAndMarksTheOther) {
    const QString used =
        AddUnit(kGeneric, QStringLiteral("Used"), QStringLiteral("host-u"), QStringLiteral("Sim.U.1"), 1);
    AddUnit(kGeneric, QStringLiteral("Free"), QStringLiteral("host-f"), QStringLiteral("Sim.F.1"), 1);
    ASSERT_TRUE(Units().SaveAll());
    // The link between point and unit is the identifier that AddUnit returned. It is set and
    // stored before the dialog opens, so the unit already counts as used when Delete runs.
    m_Point->SetOnlineInstrumentGuid(used);
    ASSERT_TRUE(m_Db->StoreBranch(m_Point));
    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kGeneric, g_strCommon.OPCDA_GENERIC);
    modaltest::BoxSeen box;
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [&](COPCDAInstrumentsDlg& d) {
        // With -1 the whole list is selected: the Delete below acts on both rows, taking out
        // "Free" and reporting "Used".
        d.SelectRow(-1);
        modaltest::AnswerNextBox(box, &d);
        Click(&d, onlinegui::IDC_DELETE);
        EXPECT_EQ(ListTexts(d.GetModel()).toStdString(), "Used|host-u|Sim.U.1||Yes");
        // Both stay stored until OK.
        EXPECT_EQ(StoredUnits().count(QLatin1Char('\n')), 1);
        // Until here the deletion exists only in the dialog's list; OK carries it into the
        // database, as the last check shows.
        Click(&d, onlinegui::IDC_OK);
    });
    EXPECT_TRUE(box.shown);
    // The names of the kept units follow the sentence on lines of their own; "Free" must not
    // appear among them.
    EXPECT_EQ(box.text.toStdString(), "Following instruments are used in tree(can't be deleted).\nUsed");
    EXPECT_EQ(box.caption, QStringLiteral("Info"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(StoredUnits().toStdString(), "Used|6|host-u|Sim.U.1");
}

// The handlers are called directly, because a mouse click on a disabled button would never reach
// them and the message could not be seen.
TEST_F(OpcDaInstrumentsDlgTest, EditAndDeleteWithoutASelectionSayIt) {
    AddUnit(kGeneric, QStringLiteral("Boiler"), QStringLiteral("host-b"), QStringLiteral("Sim.B.1"), 1);
    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kGeneric, g_strCommon.OPCDA_GENERIC);
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [&](COPCDAInstrumentsDlg& d) {
        d.GetList()->clearSelection();
        // Each pass uses a fresh record, so the box shown for Edit cannot satisfy the checks for
        // Delete.
        for (const int id : {onlinegui::IDC_EDIT, onlinegui::IDC_DELETE}) {
            modaltest::BoxSeen box;
            modaltest::AnswerNextBox(box, &d);
            if (id == onlinegui::IDC_EDIT)
                d.OnEdit();
            else
                d.OnDelete();
            EXPECT_EQ(box.text, g_strT516InstrDlg.Msg_NoSelOnlnInstr) << id;
            EXPECT_EQ(box.caption, QStringLiteral("Error"));
            EXPECT_EQ(box.icon, QMessageBox::Information);
        }
        EXPECT_EQ(d.GetModel()->rowCount(), 1);
    });
}

// --- "Create tree" and "Read OPC Setup" ---

TEST_F(OpcDaInstrumentsDlgTest, TheGenericTreeHasAPointPerEntryAndACellPerEnabledLine) {
    // The server is registered under the same name and host that both units below carry, which is
    // how reading them finds its items. It has to live until the reading is done.
    SimulatedOpcDaServer server;
    server.RegisterAs(QStringLiteral("Sim.Tree.1"), QStringLiteral("localhost"));
    for (const char* item : {"Line.Flow", "Line.Pressure", "Line.Temp"})
        server.SetItem(QString::fromLatin1(item), OpcVariant::Real(VT_R8, 1));
    AddUnit(kGeneric, QStringLiteral("Line"), QStringLiteral("localhost"), QStringLiteral("Sim.Tree.1"), 1);
    AddUnit(kGeneric, QStringLiteral("Idle"), QStringLiteral("localhost"), QStringLiteral("Sim.Tree.1"), 1);
    I_DB_TreeItem* root = m_Db->GetTreeRoot();
    // The root is put into the tree window and expanded before the rows are counted, so a later
    // higher count means that the new top branch is really shown.
    m_Window.tree.AddItem(root, true);
    m_Window.tree.ExpandItem(root, false, false);
    const int rowsBefore = m_Window.tree.GetRowCount();

    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kGeneric, g_strCommon.OPCDA_GENERIC);
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [&](COPCDAInstrumentsDlg& d) {
        // Without a configuration nothing is made.
        modaltest::BoxSeen empty;
        // The first click comes before anything was read, while the configuration is still empty,
        // and must end in this message.
        modaltest::AnswerNextBox(empty, &d);
        Click(&d, COPCDAInstrumentsDlg::IDC_CREATE_TREE);
        EXPECT_EQ(empty.text, QStringLiteral("Empty config read OPC first"));
        EXPECT_EQ(empty.caption, QStringLiteral("Error"));

        // Read in the generic dialog, two items of the first unit ticked, the second unit left
        // without ticks.
        modaltest::ModalSteps steps({[](QWidget* modal) {
                                        Click(modal, COPCGenericDlg::IDC_READ);
                                        auto* list = Item<QTreeWidget>(modal, COPCGenericDlg::IDC_LIST);
                                        // Two units on the same server with three items each give
                                        // six entries. Entries 0 to 2 belong to "Line", so ticking
                                        // 0 and 2 picks Line.Flow and Line.Temp and leaves out
                                        // Line.Pressure.
                                        ASSERT_EQ(list->topLevelItemCount(), 6);
                                        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
                                        list->topLevelItem(2)->setCheckState(0, Qt::Checked);
                                        modaltest::PressOk(modal);
                                    }},
                                    &d);
        Click(&d, COPCDAInstrumentsDlg::IDC_READ_OPC);
        // The unit without ticks keeps its entry too. That is why "Idle" gets a branch below,
        // though one without cells.
        ASSERT_EQ(d.GetGenericConfig().size(), 2u);
        Click(&d, COPCDAInstrumentsDlg::IDC_CREATE_TREE);
    });

    // In LIKE an underscore stands for any one character, so both are escaped to match the literal
    // start "Tree__". If no such branch exists, toInt gives 0 and the next check stops the test.
    const int32_t top =
        Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name LIKE 'Tree\\_\\_%' ESCAPE '\\';")).toInt();
    ASSERT_GT(top, 0);
    EXPECT_EQ(BranchesUnder(top).toStdString(), "Line|3\nIdle|3");
    // Line.Pressure is absent because it was not ticked: a cell is made per enabled line, not per
    // item of the server.
    EXPECT_EQ(CellsUnder(BranchId(QStringLiteral("Line"))).toStdString(), "Line.Flow|3\nLine.Temp|3");
    EXPECT_EQ(CellsUnder(BranchId(QStringLiteral("Idle"))).toStdString(), "");
    // The top branch shows under the re-expanded root.
    I_TreeItem* topItem = m_Db->FindTreeItem(top);
    ASSERT_NE(topItem, nullptr);
    EXPECT_GE(m_Window.tree.RowOfItem(topItem), 0);
    EXPECT_GT(m_Window.tree.GetRowCount(), rowsBefore);
}

// Read OPC on a unit of a server that no program of this system offers: the error says which
// servers this system reaches and why the named one cannot be reached, with the error icon.
TEST_F(OpcDaInstrumentsDlgTest, AServerOfAnotherProgramIsNamedUnreachableWithTheServersReached) {
    AddUnit(kGeneric, QStringLiteral("Plant OPC"), QStringLiteral("localhost"),
            QStringLiteral("Vendor.OPC.1"), 1);
    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kGeneric, g_strCommon.OPCDA_GENERIC);
    testsupport::BoxPicture box;
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [&](COPCDAInstrumentsDlg& d) {
        modaltest::ModalSteps steps(
            {[&](QWidget* modal) {
                // Recording starts before the click because the box opens inside it. The QPointer
                // turns null if the timer has deleted itself by then, and deleting null does
                // nothing; otherwise the delete ends the polling.
                QPointer<QTimer> poll = testsupport::RecordNextBox(
                    box, QStringLiteral(ORVEX_ARTEFACT_DIR "/opcda-unreachable-server.png"));
                Click(modal, COPCGenericDlg::IDC_READ);
                delete poll.data();
                modaltest::PressOk(modal);
            }},
            &d);
        Click(&d, COPCDAInstrumentsDlg::IDC_READ_OPC);
    });
    ASSERT_TRUE(box.seen.shown);
    // The list of servers is taken from the registry rather than written out, so registering
    // another built-in server does not break this test.
    EXPECT_EQ(box.seen.text,
              QStringLiteral(
                  "Can't read measurements from OPC1 localhost - Vendor.OPC.1\r\nError:The OPC DA server "
                  "'Vendor.OPC.1' cannot be reached: servers of other programs are reached through "
                  "COM/DCOM, which this system does not have. This system reaches only the servers "
                  "built into this program: ") +
                  OpcDaServerRegistry::Instance().ProgIds().join(QStringLiteral(", ")) + QStringLiteral("."));
    // Keeps the comparison above meaningful: the joined list holds at least the simulated server
    // and cannot be empty.
    EXPECT_TRUE(OpcDaServerRegistry::Instance().ProgIds().contains(kSimulatedOpcDaProgId));
    EXPECT_EQ(box.seen.caption, QStringLiteral("Error"));
    EXPECT_EQ(box.seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.iconDrawn);
}

TEST_F(OpcDaInstrumentsDlgTest, WithoutADatabaseWindowNoTreeIsMade) {
    // The finder installed in SetUp reads this flag at each call, so clearing it now is enough to
    // make the database appear to have no window.
    m_bWindowShown = false;
    AddUnit(kGeneric, QStringLiteral("Line"), QStringLiteral("localhost"), QStringLiteral("Sim.Tree.1"), 1);
    const QString before = Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree;"));
    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kGeneric, g_strCommon.OPCDA_GENERIC);
    modaltest::BoxSeen box;
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [&](COPCDAInstrumentsDlg& d) {
        // One unit with one enabled line is put in by hand. With an empty configuration the
        // command would stop at the "read OPC first" message and never get to the missing tree.
        d.GetGenericConfig().push_back(
            {dynamic_cast<COpcDA_Unit*>(Units().FindUnitByName(QStringLiteral("Line"))), {{"A.B", true}}});
        modaltest::AnswerNextBox(box, &d);
        Click(&d, COPCDAInstrumentsDlg::IDC_CREATE_TREE);
    });
    EXPECT_EQ(box.text, QStringLiteral("Tree ???"));
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    // The count is unchanged, so not even a top branch was written before the command gave up.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree;")), before);
}

TEST_F(OpcDaInstrumentsDlgTest, TheDazProjectIsWrittenAndItsTreeMadeFromTheDefinitionFile) {
    // Must exist before "Read OPC Setup" is clicked, so that the start of the editor is recorded
    // in its call list.
    testsupport::RecordingShellLauncher launcher;
    SimulatedOpcDaServer server;
    server.RegisterAs(QStringLiteral("DA.Daz"), QStringLiteral("localhost"));
    server.SetItem(QStringLiteral("M1.Speed"), OpcVariant::Real(VT_R8, 25));
    server.SetItem(QStringLiteral("M1.Temp"), OpcVariant::Real(VT_R8, 40));
    AddUnit(kDaz, QStringLiteral("Daz"), QStringLiteral("localhost"), QStringLiteral("DA.Daz"), 0);
    // The project files are expected in a folder named after the database inside the temporary
    // folder; the test builds the same path to find and replace them.
    const QString folder = GetTempFolder() + QLatin1Char('/') + m_Db->GetName();
    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kDaz, g_strCommon.OPCDA_DAZ);
    std::vector<modaltest::BoxSeen> boxes(1);
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [&](COPCDAInstrumentsDlg& d) {
        // For this unit type the command opens no dialog to answer: it writes the three project
        // files and launches the editor on their folder.
        Click(&d, COPCDAInstrumentsDlg::IDC_READ_OPC);
        for (const char* file : {"/proj.dmi", "/proj.lst", "/proj.ldi"})
            EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(file))) << file;
        ASSERT_EQ(launcher.calls.size(), 1u);
        EXPECT_EQ(launcher.calls[0].arguments, QStringList{QFileInfo(folder).absoluteFilePath()});

        // What the editor would have written: one good block, one refused.
        ASSERT_TRUE(opctreetest::WriteEditorFile(
            folder + QStringLiteral("/proj.ldi"),
            {"[OPC1]", "STAT:Temperature", "M1.Temp", "unit=hz", "ORBIT:Shaft", "M1.Speed"}));
        // The steps are answered in order: first the file dialog, then the message about the
        // refused block.
        modaltest::ModalSteps steps(
            {[&](QWidget* modal) { AnswerFileDialog(modal, folder + QStringLiteral("/proj.dmi")); },
             [&](QWidget* modal) {
                 auto* box = qobject_cast<QMessageBox*>(modal);
                 ASSERT_NE(box, nullptr);
                 boxes[0] = {true, box->text(), box->windowTitle(), box->icon()};
                 box->buttons().front()->click();
             }},
            &d);
        Click(&d, COPCDAInstrumentsDlg::IDC_CREATE_TREE);
        EXPECT_EQ(steps.done, 2u);
    });
    // The ORBIT block holds a single item line, M1.Speed, where five are required, hence the 1 in
    // the text. The STAT block is complete and goes unmentioned.
    EXPECT_EQ(boxes[0].text.toStdString(), "6 - Err - ORBIT:Shaft, 1 - required 5 opc lines\r\n");
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    // The chosen project's file name stands between the two underscores, so this looks for a name
    // starting with "Tree_proj.dmi_".
    const int32_t top =
        Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name LIKE 'Tree\\_proj.dmi\\_%' ESCAPE '\\';"))
            .toInt();
    ASSERT_GT(top, 0);
    // The branch name joins the section of the definition file with the unit's name, network ID
    // and instance.
    EXPECT_EQ(BranchesUnder(top).toStdString(), "[OPC1] - Daz - localhost - DA.Daz|4");
    // The cell is named after the text behind "STAT:", not after its item M1.Temp. The refused
    // ORBIT block leaves no cell, but does not stop the good one from being made.
    EXPECT_EQ(CellsUnder(BranchId(QStringLiteral("[OPC1] - Daz - localhost - DA.Daz"))).toStdString(),
              "Temperature|3");
}

// A project without its DataLoader section: the reader's message, then the command's; a
// definition file that can't be read keeps the empty top branch, shown in the tree window.
TEST_F(OpcDaInstrumentsDlgTest, UnreadableDazFilesAreReportedInTurn) {
    AddUnit(kDaz, QStringLiteral("Daz"), QStringLiteral("localhost"), QStringLiteral("DA.Daz"), 0);
    const QString bad = m_ProgramFolder.file(QStringLiteral("bad.dmi"));
    const QString noDefinition = m_ProgramFolder.file(QStringLiteral("nodef.dmi"));
    ASSERT_TRUE(opctreetest::WriteEditorFile(bad, {"[Global]", "PrjName=tmp"}));
    // This project has the DataLoader section, so reading gets one step further and fails only at
    // the definition file, which is never created.
    ASSERT_TRUE(opctreetest::WriteEditorFile(
        noDefinition, {"[DataLoader]", "IniFile=" + m_ProgramFolder.file(QStringLiteral("missing.ldi"))}));
    I_DB_TreeItem* root = m_Db->GetTreeRoot();
    m_Window.tree.AddItem(root, true);
    m_Window.tree.ExpandItem(root, false, false);
    std::vector<modaltest::BoxSeen> boxes;
    // Shared by all the message steps. It appends to one vector, so the boxes keep the order in
    // which they appeared over both commands.
    auto box = [&](QWidget* modal) {
        auto* shown = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(shown, nullptr);
        boxes.push_back({true, shown->text(), shown->windowTitle(), shown->icon()});
        shown->buttons().front()->click();
    };
    COPCDAInstrumentsDlg dlg(m_Db.get(), nullptr, kDaz, g_strCommon.OPCDA_DAZ);
    modaltest::RunModalSteps<COPCDAInstrumentsDlg>(dlg, [&](COPCDAInstrumentsDlg& d) {
        {
            // Three steps: the file dialog, the reader's message and the command's own message.
            // The surrounding block ends this steps object before the next one is set up.
            modaltest::ModalSteps steps({[&](QWidget* modal) { AnswerFileDialog(modal, bad); }, box, box},
                                        &d);
            Click(&d, COPCDAInstrumentsDlg::IDC_CREATE_TREE);
            EXPECT_EQ(steps.done, 3u);
        }
        {
            modaltest::ModalSteps steps({[&](QWidget* modal) { AnswerFileDialog(modal, noDefinition); }, box},
                                        &d);
            Click(&d, COPCDAInstrumentsDlg::IDC_CREATE_TREE);
            EXPECT_EQ(steps.done, 2u);
        }
    });
    // Checked with ASSERT because the lines below index the vector: entries 0 and 1 come from the
    // first project, entry 2 from the second.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("DataLoader section in %1 was not found!").arg(bad));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Can't read dmi file ???"));
    EXPECT_EQ(boxes[1].caption, QStringLiteral("Error"));
    // Only the start of the text is compared; what follows it is left open.
    EXPECT_TRUE(boxes[2].text.startsWith(QStringLiteral("Cant read file "))) << boxes[2].text.toStdString();
    EXPECT_EQ(boxes[2].caption, QStringLiteral("Error"));
    const int32_t top =
        Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name LIKE 'Tree\\_nodef.dmi\\_%' ESCAPE '\\';"))
            .toInt();
    ASSERT_GT(top, 0);
    // The top branch was made before the definition file was read and stays after the failure,
    // with nothing under it.
    EXPECT_EQ(BranchesUnder(top).toStdString(), "");
    EXPECT_GE(m_Window.tree.RowOfItem(m_Db->FindTreeItem(top)), 0);
}

} // namespace
