// The T516 and T600 unit edit dialog: the serial number shortcut, the rows the settings show,
// the add-mode checks against the database's units and the values handed back.
#include "tests/online_gui/InstrumentsCommandsSupport.h"

#include "controls/PropLB.h"
#include "core/IniProfile.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "online/gui/OnlineInstrEditDlg.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace cmdtest;
using namespace modaltest;

namespace {

// The tests look the boxes up by these numbers, so they must stay equal to the ids the dialog
// gives its Net ID, name and comment boxes.
constexpr int IDC_NETID = 1557;
constexpr int IDC_NAME = 1343;
constexpr int IDC_COMMENT = 1558;

QLineEdit* Box(QWidget* dlg, int id) {
    return Item<QLineEdit>(dlg, id);
}

// The labels of the property rows and whether each is enabled.
std::vector<std::pair<QString, int>> Rows(const OnlineInstrEditDlg& dlg) {
    // Copies label and enabled flag out of the list, so a result taken earlier does not follow
    // later changes to the rows.
    std::vector<std::pair<QString, int>> rows;
    for (const auto& row : dlg.GetPropList()->Rows())
        rows.emplace_back(row->label, row->enabled);
    return rows;
}

// Compares the whole label and ignores the enabled flag, so a greyed row still counts as present.
bool HasRow(const OnlineInstrEditDlg& dlg, const QString& label) {
    for (const auto& [text, enabled] : Rows(dlg))
        if (text == label)
            return true;
    return false;
}

} // namespace

// Holds the edit dialog together with the units dialog it is given as parent; tests either use the
// Open helpers or fill the two pointers themselves when they need other settings.
class InstrEditDlgTest : public InstrumentsCommandsTest {
protected:
    void SetUp() override {
        InstrumentsCommandsTest::SetUp();
        // The settings file's folder, which the program's start creates.
        QDir().mkpath(QFileInfo(g_UserGlobalSettings.GetFilePath()).absolutePath());
    }
    // Uses the constructor without unit values, which is add mode. The returned reference refers
    // to the dialog owned by the fixture, so it ends with the next Open call or with TearDown.
    OnlineInstrEditDlg& OpenAdd(int type = 1) {
        parent = std::make_unique<CommandsDlg>(Db(), type);
        edit = std::make_unique<OnlineInstrEditDlg>(type, parent.get(), QStringLiteral("Add"));
        edit->Create(nullptr);
        edit->show();
        return *edit;
    }
    // Uses the constructor with a unit's values, which is edit mode. The 30 and 7 are the MPX time
    // and trigger timeout that HiddenMpxRowsKeepTheirValues expects back; the multiplexer switch
    // is passed as 0.
    OnlineInstrEditDlg& OpenEdit(int type, const QString& name, int dataLoggerMode = 0) {
        parent = std::make_unique<CommandsDlg>(Db(), type);
        edit = std::make_unique<OnlineInstrEditDlg>(type, name, "10.1.1.1", "note", 0, 1, 0, dataLoggerMode,
                                                    30, 7, 0, parent.get(), QStringLiteral("Edit"));
        edit->Create(nullptr);
        edit->show();
        return *edit;
    }
    // The edit dialog was given a raw pointer to the parent, so it goes first. Both go before the
    // base class clears up, because the parent was built on its database.
    void TearDown() override {
        edit.reset();
        parent.reset();
        InstrumentsCommandsTest::TearDown();
    }
    // Declared before edit, so that automatic destruction, which runs in reverse order, also ends
    // the edit dialog first.
    std::unique_ptr<CommandsDlg> parent;
    std::unique_ptr<OnlineInstrEditDlg> edit;
};

// Exactly six digits are expanded by unit type: 730215 with type 1 becomes Net ID T516-730215 with
// a hyphen and name T516_730215 with an underscore. A letter among the digits or a seventh digit
// leaves the text alone and the name empty.
TEST_F(InstrEditDlgTest, SixDigitsAndEnterGiveTheUnitsNetIdAndName) {
    struct Case {
        int type;
        QString typed, netId, name;
    } cases[] = {
        {1, "730215", "T516-730215", "T516_730215"},
        {4, "730215", "T600-730215", "T600_730215"},
        {1, "73021x", "73021x", ""},
        {1, "7302155", "7302155", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        OnlineInstrEditDlg& d = OpenAdd(c.type);
        EXPECT_EQ(d.windowTitle(), "Add");
        EXPECT_EQ(d.focusWidget(), Box(&d, IDC_NETID));
        Box(&d, IDC_NETID)->setText(c.typed);
        QTest::keyClick(Box(&d, IDC_NETID), Qt::Key_Return);
        // Return in the Net ID box must move on to the name, not press OK.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Box(&d, IDC_NETID)->text(), c.netId);
        EXPECT_EQ(Box(&d, IDC_NAME)->text(), c.name);
        EXPECT_EQ(d.focusWidget(), Box(&d, IDC_NAME));
        // The proposed name is selected so that typing replaces it. Where nothing was proposed,
        // both sides are empty.
        EXPECT_EQ(Box(&d, IDC_NAME)->selectedText(), c.name);
    }
    // An empty Net ID keeps the focus where it is.
    OnlineInstrEditDlg& d = OpenAdd();
    QTest::keyClick(Box(&d, IDC_NETID), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), Box(&d, IDC_NETID));
}

TEST_F(InstrEditDlgTest, EnterInTheNameOrCommentNeedsBothTextsAndThenPressesOk) {
    OnlineInstrEditDlg& d = OpenAdd();
    Box(&d, IDC_NAME)->setText("Press 1");
    // The Net ID is still empty here, so Return must leave the dialog open although the name is
    // filled.
    QTest::keyClick(Box(&d, IDC_NAME), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    Box(&d, IDC_NETID)->setText("127.0.0.5");
    auto* comment = Item<QPlainTextEdit>(&d, IDC_COMMENT);
    comment->setPlainText("north hall");
    // A plain text box would normally take Return as a line break. The comment checked below has
    // none, so the dialog must catch the key first.
    QTest::keyClick(comment, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    // The closed dialog still exists because the fixture owns it, so its members can be read after
    // OK.
    EXPECT_EQ(d.m_strName, "Press 1");
    EXPECT_EQ(d.m_strNetId, "127.0.0.5");
    EXPECT_EQ(d.m_strComment, "north hall");
}

TEST_F(InstrEditDlgTest, AddModeRefusesEmptyTextsFirstThenNamesOfAnyUnitType) {
    // Type 6, while the dialog below adds type 1: the name and Net ID checks must look beyond the
    // dialog's own type.
    AddStoredUnit("OPC Alpha", "opc-host", 6);
    EXPECT_TRUE(List()->MarkDeleted(AddStoredUnit("Gone", "127.0.0.9")));
    OnlineInstrEditDlg& d = OpenAdd();
    const strT516InstrDlg& t = g_strT516InstrDlg;
    // The steps follow the order of the checks: with both texts empty the Net ID is reported
    // first, then the empty name, then a name in use, then a Net ID in use.
    struct Step {
        QString netId, name, message;
        int box;
    } steps[] = {
        {"", "", t.Msg_EnterNetID, IDC_NETID},
        {"127.0.0.5", "", t.Msg_EnterUnitName, IDC_NAME},
        {"127.0.0.5", "OPC Alpha", t.Msg_UnitNameExistsAlready, IDC_NAME},
        {"opc-host", "New", t.Msg_UnitNetIDExistsAlready, IDC_NETID},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message.toStdString());
        Box(&d, IDC_NETID)->setText(s.netId);
        Box(&d, IDC_NAME)->setText(s.name);
        // A new collector for each step, made before OK is pressed, so the single box counted
        // below belongs to this step.
        ModalAnswers answers;
        PressOk(&d);
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].text, s.message);
        EXPECT_EQ(answers.boxes[0].caption, "Error");
        EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(d.isVisible());
        // After a refusal the focus goes to the box at fault with its text selected, ready to be
        // overtyped.
        EXPECT_EQ(d.focusWidget(), Box(&d, s.box));
        EXPECT_EQ(Box(&d, s.box)->selectedText(), Box(&d, s.box)->text());
    }
    // A deleted unit's name is free, and so is a name differing in case.
    Box(&d, IDC_NETID)->setText("127.0.0.5");
    Box(&d, IDC_NAME)->setText("Gone");
    ModalAnswers answers;
    PressOk(&d);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_FALSE(d.isVisible());
}

TEST_F(InstrEditDlgTest, EditModeAcceptsAnEmptyNameAndParsesTheNumbers) {
    // The stored unit has the same Net ID as the dialog opened below, and edit mode must not
    // report it as a duplicate.
    AddStoredUnit("Taken", "10.1.1.1");
    OnlineInstrEditDlg& d = OpenEdit(1, "Taken");
    EXPECT_EQ(d.windowTitle(), "Edit");
    EXPECT_EQ(Box(&d, IDC_NETID)->selectedText(), "10.1.1.1");
    Box(&d, IDC_NAME)->clear();
    // The port conversion drops spaces and the trailing letter, so " 3 390x" gives 3390. The
    // negative trigger timeout "-5" becomes 0.
    struct Numbers {
        QString rdp, time, trigger;
        int rdpPort, mpxTime, mpxTrigTout;
    } numbers{" 3 390x", "45", "-5", 3390, 45, 0};
    // The texts go straight into the dialog's members and OK converts them, so the test needs no
    // property row to type into.
    d.m_strRdpPort = numbers.rdp;
    d.m_strMPXTime = numbers.time;
    d.m_strMPXTrigTout = numbers.trigger;
    ModalAnswers answers;
    PressOk(&d);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.m_strName, QString());
    EXPECT_EQ(d.m_nRdpPort, numbers.rdpPort);
    EXPECT_EQ(d.m_nMPXTime, numbers.mpxTime);
    EXPECT_EQ(d.m_nMPXTrigTout, numbers.mpxTrigTout);
}

TEST_F(InstrEditDlgTest, HiddenMpxRowsKeepTheirValues) {
    OnlineInstrEditDlg& d = OpenEdit(1, "Unit");
    // Opening a T516 that uses the multiplexer turns these rows on for later units too, so whether
    // they are hidden depends on the settings left by earlier runs or tests.
    if (HasRow(d, g_strCommon.MPXInterval))
        GTEST_SKIP() << "the MPX rows are shown in this run";
    PressOk(&d);
    EXPECT_EQ(d.m_nMPXTime, 30);
    EXPECT_EQ(d.m_nMPXTrigTout, 7);
}

TEST_F(InstrEditDlgTest, AT600AlwaysShowsTheMpxTimeRowsEnabledAndNeverTheMpxSwitch) {
    OnlineInstrEditDlg& d = OpenEdit(4, "Rack");
    EXPECT_FALSE(HasRow(d, g_strCommon.Multiplexer));
    // Counted because the loop alone would also pass if both rows were missing.
    int timeRows = 0;
    for (const auto& [label, enabled] : Rows(d))
        if (label == g_strCommon.MPXInterval || label == g_strCommon.MPXTriggerTimeout) {
            ++timeRows;
            EXPECT_EQ(enabled, 1) << label.toStdString();
        }
    EXPECT_EQ(timeRows, 2);
    EXPECT_EQ(Rows(d).front().first, QString(g_strCommon.Use));
    EXPECT_EQ(Rows(d).back().first, QString(g_strT516InstrDlg.RdpPort));
    d.grab().save(ArtefactPath("OnlineInstrEditDlg_T600.png"));
}

TEST_F(InstrEditDlgTest, ADataLoggerUnitShowsItsRowAndSwitchesTheSettingOn) {
    OnlineInstrEditDlg& d = OpenEdit(1, "Logger", 1);
    EXPECT_TRUE(HasRow(d, g_strCommon.DataLoggerMode));
    // The default is 0, so reading 1 shows that the setting reached the file; the next line checks
    // the settings object in memory as well.
    EXPECT_EQ(GetIniInt(g_UserGlobalSettings.GetFilePath(), "Online", "ShowDataLogger", 0), 1);
    EXPECT_TRUE(g_UserGlobalSettings.IsShowDataLogger());
    d.grab().save(ArtefactPath("OnlineInstrEditDlg_DataLogger.png"));
}

TEST_F(InstrEditDlgTest, TheMpxSwitchEnablesTheTimeRows) {
    // A T516 using the multiplexer shows the switch, and from then on the rows for every unit.
    parent = std::make_unique<CommandsDlg>(Db(), 1);
    // Built by hand because OpenEdit passes 0 for the multiplexer, which is the seventh argument
    // here.
    edit = std::make_unique<OnlineInstrEditDlg>(1, "Mpx", "10.1.1.2", "", 0, 1, 1, 0, 0, 10, 0, parent.get(),
                                                QStringLiteral("Edit"));
    edit->Create(nullptr);
    EXPECT_EQ(GetIniInt(g_UserGlobalSettings.GetFilePath(), "Online", "ShowQTXMPX", 0), 1);
    auto enabledOf = [this](const QString& label) {
        for (const auto& [text, enabled] : Rows(*edit))
            if (text == label)
                return enabled;
        // A missing row gives -1, which fails the comparisons with 1 and with 0 alike, so absent
        // is not mistaken for disabled.
        return -1;
    };
    EXPECT_EQ(enabledOf(g_strCommon.Multiplexer), 1);
    EXPECT_EQ(enabledOf(g_strCommon.MPXInterval), 1);
    edit->m_nMPXEnabled = 0;
    // Changing the member does not move the rows by itself; the handler has to run for them to
    // follow it.
    edit->OnMpxChanged();
    EXPECT_EQ(enabledOf(g_strCommon.MPXInterval), 0);
    EXPECT_EQ(enabledOf(g_strCommon.MPXTriggerTimeout), 0);
    edit->show();
    edit->grab().save(ArtefactPath("OnlineInstrEditDlg_Mpx.png"));
}

TEST_F(InstrEditDlgTest, AddThroughTheUnitsDialogStoresTheEnteredUnit) {
    CommandsDlg& d = Open();
    // The step is prepared before OnAdd, which does not return until the modal edit dialog has
    // closed.
    ModalSteps steps({[](QWidget* modal) {
                         auto* netId = Item<QLineEdit>(modal, IDC_NETID);
                         netId->setText("730215");
                         QTest::keyClick(netId, Qt::Key_Return);
                         Item<QPlainTextEdit>(modal, IDC_COMMENT)->setPlainText("hall");
                         // Return in the Net ID box has already filled in the name, so both texts
                         // are present and this Return acts as OK.
                         QTest::keyClick(Item<QLineEdit>(modal, IDC_NAME), Qt::Key_Return);
                     }},
                     &d);
    d.OnAdd();
    ASSERT_EQ(steps.done, 1u);
    std::vector<IOnlineUnit*> units;
    ASSERT_TRUE(List()->GetUnits(&units, 1));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->GetName(), "T516_730215");
    EXPECT_EQ(units[0]->GetNetId(), "T516-730215");
    EXPECT_EQ(units[0]->GetComment(), "hall");
    d.grab().save(ArtefactPath("OnlineInstrumentsDlg_AfterAdd.png"));
}

// The property list lies beneath the comment box, not over its lower part, and above the
// buttons, with every row whole in view. Probed in the picture: the comment box's lower
// border is drawn, and the dialog's background shows between the box and the list.
TEST_F(InstrEditDlgTest, ThePropertyListKeepsClearOfTheCommentBoxAndTheButtons) {
    parent = std::make_unique<CommandsDlg>(Db(), 1);
    // Multiplexer and data logger on: the list's fullest rows.
    edit = std::make_unique<OnlineInstrEditDlg>(1, "Hall", "10.1.1.3", "north wall", 0, 1, 1, 1, 30, 10, 0,
                                                parent.get(), QStringLiteral("Edit"));
    edit->Create(nullptr);
    edit->show();
    // Lets pending layout and show events run, so that the positions read below are the final
    // ones.
    QApplication::processEvents();
    CPropLB* list = edit->GetPropList();
    ASSERT_NE(list, nullptr);
    QWidget* comment = Item<QPlainTextEdit>(edit.get(), IDC_COMMENT);
    ASSERT_NE(comment, nullptr);
    const QRect listArea = list->geometry();
    const QRect commentArea = comment->geometry();
    // QRect::bottom() is the last row inside the box. With a bottom of 99, row 100 is the first
    // one free and the list may start at 101 at the earliest, which leaves at least one row of
    // background.
    EXPECT_GT(listArea.top(), commentArea.bottom() + 1);
    for (const int id : {IDOK, IDCANCEL})
        EXPECT_LT(listArea.bottom(), Item<QPushButton>(edit.get(), id)->y()) << id;
    EXPECT_TRUE(QRect(QPoint(0, 0), edit->size()).contains(listArea));
    ASSERT_EQ(list->Rows().size(), 6u);
    // The whole rectangle of a row must lie in the viewport, so a row cut off at the edge or
    // scrolled away fails.
    for (int row = 0; row < int(list->Rows().size()); ++row)
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0))))
            << list->Rows()[row]->label.toStdString();

    const QImage picture = edit->grab().toImage();
    picture.save(ArtefactPath("OnlineInstrEditDlg_CommentAndList.png"));
    // Widget positions serve directly as picture positions below, which needs a device pixel ratio
    // of 1.
    const int x = commentArea.center().x();
    const QColor background = picture.pixelColor(1, 1); // the dialog's bare corner
    EXPECT_NE(picture.pixelColor(x, commentArea.bottom()), background) << "the comment box's lower border";
    // Probes midway between box and list. Even in the narrowest gap allowed above, bottom 99 and
    // top 101, this gives row 100, which belongs to neither.
    EXPECT_EQ(picture.pixelColor(x, (commentArea.bottom() + listArea.top()) / 2), background);
}

// Edit from the units dialog: the Port RDP row shows the port that the remote desktop uses, the
// default greyed in an empty field, and OK keeps the stored port as it was.
TEST_F(InstrEditDlgTest, ThePortRdpRowShowsThePortTheRemoteDesktopUses) {
    // A stored port of 0 means none was set: the field's value stays empty and 3389 appears as its
    // placeholder. A stored 3390 is a real value.
    const struct {
        const char* name;
        int stored;
        QString value, shown;
    } cases[] = {{"Default", 0, "", "3389"}, {"Own", 3390, "3390", "3390"}};
    int row = 0;
    for (const auto& c : cases)
        AddStoredUnit(c.name, QStringLiteral("10.1.2.%1").arg(++row), 1, c.stored);
    CommandsDlg& d = Open();
    // The counter first numbered the addresses from 1 and now numbers the list rows from 0, so the
    // units must be listed in the order they were added.
    row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelectRows({row++});
        ModalSteps steps(
            {[&](QWidget* modal) {
                auto* edit = dynamic_cast<OnlineInstrEditDlg*>(modal);
                ASSERT_NE(edit, nullptr);
                CPropLB* list = edit->GetPropList();
                const int at = list->FindRow(g_strT516InstrDlg.RdpPort);
                ASSERT_GE(at, 0);
                auto* field = dynamic_cast<CPropEdit*>(list->Rows()[size_t(at)]->editors.at(0));
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(*field->m_pValue, c.value);
                // Picks the text a user would see: the placeholder when the value is empty,
                // otherwise the value.
                EXPECT_EQ(field->m_pValue->isEmpty() ? field->GetPlaceholder() : *field->m_pValue, c.shown);
                modal->grab().save(
                    ArtefactPath(QStringLiteral("OnlineInstrEditDlg_PortRdp_%1.png").arg(c.name)));
                PressOk(modal);
            }},
            &d);
        d.OnEdit();
        ASSERT_EQ(steps.done, 1u);
        IOnlineUnit* unit = List()->FindUnitByName(QString::fromLatin1(c.name));
        ASSERT_NE(unit, nullptr);
        // For the first case this must still be 0; a 3389 here would mean that the greyed default
        // had been saved as the unit's own port.
        EXPECT_EQ(unit->GetRdpPort(), c.stored);
    }
}

// Spaces around the number are accepted, but a trailing letter makes the whole text fail, unlike
// the port text in the edit mode test, where " 3 390x" is read as 3390.
TEST(ParseNonNegativeIntTest, NegativeAndUnreadableTextsGiveZeroAndFailure) {
    struct Case {
        QString text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"12", true, 12}, {" 7 ", true, 7}, {"0", true, 0},
        {"-5", false, 0}, {"x", false, 0},  {"12s", false, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the zeros below prove that a failed parse writes 0
        // and does not leave the variable untouched.
        int32_t value = 99;
        EXPECT_EQ(ParseNonNegativeInt(c.text, value), c.ok) << c.text.toStdString();
        EXPECT_EQ(value, c.value) << c.text.toStdString();
    }
}
