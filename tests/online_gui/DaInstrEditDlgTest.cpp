// The OPC DA unit edit dialog: the add-mode checks against the units dialog's list, in their
// order, and what Enter does in the four edits.
#include "online_gui/OpcDaDlgSupport.h"

#include "online/gui/DaInstrEditDlg.h"

#include <QCheckBox>
#include <QPlainTextEdit>

using namespace opcdagui;
using modaltest::Item;

namespace {

// Runs the OPC DA unit edit dialog modally on top of a units dialog for type 6 and checks what it
// refuses, accepts and hands back. SetUp stores Boiler (type 6), Daz (type 5) and Gone (type 6,
// marked deleted), so for a new type 6 unit one name is taken and two are free. The tests work the
// controls inside RunModalSteps, while the dialog is up, and read its result and member fields
// after it has closed. The units dialog must exist before an edit dialog is built on it, and it
// goes before the base fixture is torn down.
class DaInstrEditDlgTest : public OpcDaDialogTest {
protected:
    void SetUp() override {
        OpcDaDialogTest::SetUp();
        AddUnit(6, QStringLiteral("Boiler"), QStringLiteral("host-b"), QStringLiteral("Sim.B.1"), 1);
        AddUnit(5, QStringLiteral("Daz"), QStringLiteral("host-d"), QStringLiteral("DA.D"), 0);
        const QString gone =
            AddUnit(6, QStringLiteral("Gone"), QStringLiteral("host-g"), QStringLiteral("Sim.G.1"), 1);
        // Marked before the units dialog is built, so that dialog starts from a list in which Gone
        // is already deleted.
        Units().MarkDeleted(gone);
        m_pUnits = std::make_unique<COPCDAInstrumentsDlg>(m_Db.get(), nullptr, 6, QStringLiteral("units"));
    }
    void TearDown() override {
        // The units dialog holds a plain pointer to the database, so it has to go before the base
        // class takes its own set-up down.
        m_pUnits.reset();
        OpcDaDialogTest::TearDown();
    }
    // Replaces the texts of these three edits only. The comment and the check boxes keep what the
    // dialog gave them, which lets a test check their defaults.
    static void SetFields(QWidget* modal, const QString& netId, const QString& instance,
                          const QString& name) {
        Item<QLineEdit>(modal, DAInstrEditDlg::IDC_NETID)->setText(netId);
        Item<QLineEdit>(modal, DAInstrEditDlg::IDC_INSTANCE)->setText(instance);
        Item<QLineEdit>(modal, DAInstrEditDlg::IDC_NAME)->setText(name);
    }

    std::unique_ptr<COPCDAInstrumentsDlg> m_pUnits;
};

// Each add-mode refusal names its field, selected and focused; the first failing check wins.
TEST_F(DaInstrEditDlgTest, AddModeRefusesInTheOrderOfItsChecks) {
    struct Case {
        const char* netId;
        const char* name;
        const char* message;
        int field;
    };
    // The first row fails two checks at once and expects the Net ID message, which fixes the order
    // of those two. The later rows pass the empty-field checks one by one and then collide with
    // Boiler by name or by Net ID.
    const Case cases[] = {
        {"", "", "Please enter Net ID", DAInstrEditDlg::IDC_NETID},
        {"host-n", "", "Please enter Name", DAInstrEditDlg::IDC_NAME},
        {"host-n", "Boiler", "Unit with same name exists already", DAInstrEditDlg::IDC_NAME},
        // Another server (Sim.N.1) on Boiler's computer: refused, and the box says why.
        {"host-b", "New",
         "Unit with same NetID exists already\nThe Net ID identifies an OPC DA unit, whatever server it names: "
         "each unit needs a Net ID of its own (another name or address of the same computer serves).",
         DAInstrEditDlg::IDC_NETID},
    };
    for (const Case& c : cases) {
        DAInstrEditDlg dlg(m_pUnits.get(), QStringLiteral("Add"), 6);
        modaltest::BoxSeen box;
        modaltest::RunModalSteps<DAInstrEditDlg>(dlg, [&](DAInstrEditDlg& d) {
            SetFields(&d, QString::fromLatin1(c.netId), QStringLiteral("Sim.N.1"),
                      QString::fromLatin1(c.name));
            // Set up before OK is pressed: the box opens inside PressOk and blocks there until it
            // is answered.
            modaltest::AnswerNextBox(box, &d);
            modaltest::PressOk(&d);
            EXPECT_TRUE(d.isVisible()) << c.message;
            EXPECT_EQ(d.focusWidget(), Item<QLineEdit>(&d, c.field)) << c.message;
            auto* field = Item<QLineEdit>(&d, c.field);
            // With an empty field both sides are empty, so there the focus check alone counts. For
            // "Boiler" and "host-b" the whole text has to be selected, ready to be typed over.
            EXPECT_EQ(field->selectedText(), field->text()) << c.message;
        });
        EXPECT_EQ(box.text.toStdString(), c.message);
        EXPECT_EQ(box.caption, QStringLiteral("Error"));
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        // The steps end with the dialog still open, so the run closes it as cancelled. IDOK would
        // mean that the refused OK had gone through.
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
}

// The name of a unit of the other type, or of one marked deleted, is free; so is an empty
// instance at OK. The caller gets every field.
TEST_F(DaInstrEditDlgTest, NamesOfOtherTypesAndDeletedUnitsAreAccepted) {
    for (const char* name : {"Daz", "Gone"}) {
        DAInstrEditDlg dlg(m_pUnits.get(), QStringLiteral("Add"), 6);
        modaltest::RunModalSteps<DAInstrEditDlg>(dlg, [&](DAInstrEditDlg& d) {
            SaveArtefact(&d, QStringLiteral("opcda_edit_dialog"));
            SetFields(&d, QStringLiteral("host-n"), QString(), QString::fromLatin1(name));
            Item<QPlainTextEdit>(&d, DAInstrEditDlg::IDC_COMMENT)->setPlainText(QStringLiteral("c"));
            Item<QCheckBox>(&d, DAInstrEditDlg::IDC_USE)->setChecked(false);
            modaltest::PressOk(&d);
        });
        EXPECT_EQ(dlg.result(), IDOK) << name;
        EXPECT_EQ(dlg.m_Name, QString::fromLatin1(name));
        EXPECT_EQ(dlg.m_NetId, QStringLiteral("host-n"));
        EXPECT_EQ(dlg.m_Instance, QString());
        EXPECT_EQ(dlg.m_Comment, QStringLiteral("c"));
        EXPECT_EQ(dlg.m_Enabled, 0);
        // The current-data box was not touched, so 1 is the add-mode default, while the 0 above
        // comes from the box unticked in the steps.
        EXPECT_EQ(dlg.m_CurrentValues, 1);
    }
}

// Enter does nothing while the name, Net ID or instance is empty, and acts as OK otherwise,
// also in the multi-line comment.
TEST_F(DaInstrEditDlgTest, EnterWaitsForNameNetIdAndInstance) {
    DAInstrEditDlg dlg(m_pUnits.get(), QStringLiteral("Add"), 6);
    modaltest::RunModalSteps<DAInstrEditDlg>(dlg, [&](DAInstrEditDlg& d) {
        EXPECT_EQ(d.focusWidget(), Item<QLineEdit>(&d, DAInstrEditDlg::IDC_NETID));
        // Only the instance is left empty: one missing value of the three is enough to hold Enter
        // back.
        SetFields(&d, QStringLiteral("host-n"), QString(), QStringLiteral("New"));
        for (const int id : {DAInstrEditDlg::IDC_NETID, DAInstrEditDlg::IDC_INSTANCE,
                             DAInstrEditDlg::IDC_NAME, DAInstrEditDlg::IDC_COMMENT}) {
            QTest::keyClick(d.GetDlgItem(id), Qt::Key_Return);
            EXPECT_TRUE(d.isVisible()) << id;
        }
        // A Return that reached the multi-line edit would have left a line break in it.
        EXPECT_EQ(Item<QPlainTextEdit>(&d, DAInstrEditDlg::IDC_COMMENT)->toPlainText(), QString());
        Item<QLineEdit>(&d, DAInstrEditDlg::IDC_INSTANCE)->setText(QStringLiteral("Sim.N.1"));
        QTest::keyClick(d.GetDlgItem(DAInstrEditDlg::IDC_COMMENT), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_Instance, QStringLiteral("Sim.N.1"));
    EXPECT_EQ(dlg.m_Comment, QString());
}

// Edit mode shows the unit's values and checks nothing: a name another unit has is taken.
TEST_F(DaInstrEditDlgTest, EditModeShowsTheValuesAndChecksNothing) {
    // The second number after the comment, 0, is the current-data value: it shows as an unticked
    // box and comes back as m_CurrentValues.
    DAInstrEditDlg dlg(6, QStringLiteral("Turbine"), QStringLiteral("host-t"), QStringLiteral("Sim.T.1"),
                       QStringLiteral("note"), 1, 0, m_pUnits.get(), QStringLiteral("Edit"));
    modaltest::RunModalSteps<DAInstrEditDlg>(dlg, [&](DAInstrEditDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit"));
        EXPECT_EQ(Item<QLineEdit>(&d, DAInstrEditDlg::IDC_INSTANCE)->text(), QStringLiteral("Sim.T.1"));
        EXPECT_EQ(Item<QPlainTextEdit>(&d, DAInstrEditDlg::IDC_COMMENT)->toPlainText(),
                  QStringLiteral("note"));
        EXPECT_FALSE(Item<QCheckBox>(&d, DAInstrEditDlg::IDC_CURRENT_DATA)->isChecked());
        EXPECT_FALSE(Item<QCheckBox>(&d, DAInstrEditDlg::IDC_MPX)->isVisible());
        EXPECT_EQ(Item<QLabel>(&d, DAInstrEditDlg::IDC_NETID_LABEL)->text(),
                  QStringLiteral("Network ID (IP/Computer Name):"));
        // Both Boiler's name and its Net ID are taken, and add mode would refuse either. No answer
        // to a box is set up here, because none may open.
        SetFields(&d, QStringLiteral("host-b"), QStringLiteral("Sim.T.1"), QStringLiteral("Boiler"));
        modaltest::PressOk(&d);
    });
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_Name, QStringLiteral("Boiler"));
    EXPECT_EQ(dlg.m_CurrentValues, 0);
}

} // namespace
