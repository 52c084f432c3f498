// The CTC dialogs on a real database file and against the test CTC system on loopback: the
// units list with its OK and Cancel (and Enter and Escape), the unit dialog's sensor table
// with its in-place editing, the sensor dialog, reading the system and the tree build.
#include "tests/database/CellDataFileSupport.h"
#include "tests/online/wireless/CtcPeer.h"
#include "tests/support/LabelsWhole.h"
#include "tests/support/ModalDriver.h"

#include "controls/MyTree.h"
#include "core/DbSecrets.h"
#include "core/DurationText.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "online/gui/CtcDlg.h"
#include "online/wireless/CtcLink.h"
#include "platform/ProcessEnd.h"
#include "support/WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace modaltest;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

namespace {

// The database window's tree window as the dialogs take it: its root is the database's.
class TestTree : public CMyTree {
public:
    // Holds the database by raw pointer without owning it, so the tree has to go before the
    // database does; the fixture's TearDown keeps that order.
    explicit TestTree(I_Db* db) : m_pDb(db) {}
    I_DB_TreeItem* GetRootItem() const override { return dynamic_cast<I_DB_TreeItem*>(m_pDb->GetTreeRoot()); }

private:
    I_Db* m_pDb;
};

// The units dialog with the unit dialog's answer given by the test.
class TestCtcDlg : public CCTCDlg {
public:
    using CCTCDlg::CCTCDlg;
    // Stands in for running the unit dialog: it counts the call, lets the test change the unit as
    // a user would, and returns the answer set beforehand. The edit runs whatever the answer is,
    // and without one the unit stays as it came.
    int RunSensorsDialog(CCTC_Unit* unit) override {
        ++runs;
        if (edit)
            edit(unit);
        return answer;
    }
    std::function<void(CCTC_Unit*)> edit;
    // Cancel is the default, so a test that wants an added or edited unit accepted sets IDOK
    // first.
    int answer = IDCANCEL;
    int runs = 0;
};

// The folder is made on each call, which does no harm when it exists. ORVEX_ARTEFACT_DIR has to be
// a string literal, as it is joined with "/" at compile time.
QString ArtefactPath(const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    return QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name;
}

// The ASSERT leaves this helper alone, not the calling test: with a missing field the failure is
// recorded and the caller runs on.
void SetText(QWidget* dlg, int id, const QString& text) {
    auto* edit = Item<QLineEdit>(dlg, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
}

class CtcDlgTest : public dbtest::CellDataFileTest {
protected:
    // The order matters: the base prepares first, MakeFile then opens the database, and the tree
    // takes the pointer of that database.
    void SetUp() override {
        dbtest::CellDataFileTest::SetUp();
        MakeFile(m_File, QStringLiteral("plant"));
        m_Tree = std::make_unique<TestTree>(Db());
    }
    // Undoes SetUp backwards, the tree first because it points into the database. gtest also runs
    // TearDown after a failed SetUp, hence the check for a null db.
    void TearDown() override {
        m_Tree.reset();
        if (m_File.db)
            m_File.db->CloseDatabase();
        m_File.db.reset();
        dbtest::CellDataFileTest::TearDown();
    }
    I_Db* Db() { return m_File.db.get(); }
    COnlineUnitList* List() { return Db()->GetOnlineUnitManager(); }

    // A stored CTC unit with the login; its guid.
    QString AddStoredUnit(const QString& name, const QString& netId,
                          const QString& login = QStringLiteral("old"),
                          const QString& password = QStringLiteral("old")) {
        // The counter fills the last group with leading zeros, so the first unit of a test ends in
        // 000000000001. gtest makes a new fixture for each test, so the count starts again each
        // time.
        const QString guid = QStringLiteral("C7C00000-0000-0000-0000-%1").arg(++m_nGuids, 12, 10, QChar('0'));
        EXPECT_TRUE(List()->AddOrUpdateUnit(guid, name, OnlineUnitType::Ctc, netId, 1, 0, QStringLiteral("c"),
                                            0, QString()));
        // The login is set on the listed unit after the add, and the SaveAll below brings it into
        // the file. The type parameters passed to the add were empty.
        auto* unit = Unit(guid);
        unit->GetTypeParams()->Login = login;
        unit->GetTypeParams()->Password = password;
        EXPECT_TRUE(List()->SaveAll());
        return guid;
    }
    // Gives null for a unit of another type. Callers look the unit up again after the list is
    // reloaded, instead of keeping an older pointer.
    CCTC_Unit* Unit(const QString& guid) { return dynamic_cast<CCTC_Unit*>(List()->FindUnit(guid)); }
    // Counts the rows in the file through the sqlite3 tool, so it tells what is stored and not
    // what the list holds in memory. It doesn't filter by type.
    int StoredUnits() const {
        return m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits;")).trimmed().toInt();
    }
    // The defaults equal those the sensor dialog gives a new sensor: 25600 Hz, 12800 samples, one
    // hour. A positive interval counts hours and a negative one minutes, so -5 is five minutes.
    // The range keeps the value the constructor gives it.
    static CTCSensorEntry Entry(uint32_t serial, const char* part, int fs = 25600, int samples = 12800,
                                int interval = 1) {
        CTCSensorEntry e(serial);
        e.PartNum = QString::fromLatin1(part);
        e.FreqMode = fs;
        e.Samples = samples;
        e.ReadInterval = interval;
        return e;
    }
    // A unit dialog shown modeless on the unit.
    std::unique_ptr<CCTCSensorsDlg> OpenSensors(CCTC_Unit* unit) {
        // The caller owns the dialog. Shown modeless, it lets the test call its handlers directly,
        // and as a local of the test it is gone before TearDown drops the tree.
        auto dlg = std::make_unique<CCTCSensorsDlg>(m_Tree.get(), unit);
        dlg->Create(nullptr);
        dlg->show();
        return dlg;
    }
    // Chooses the drop-down's entry of the text as a user does: the selection's end commits.
    static void Choose(CCTCSensorsDlg& dlg, int row, int column, const QString& text) {
        ASSERT_TRUE(dlg.EditCell(row, column));
        QComboBox* box = dlg.GetDropDown();
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex doesn't send activated, which Qt keeps for a choice by the user, so the
        // signal is sent by hand to make the dialog commit.
        emit box->activated(index);
        EXPECT_FALSE(dlg.IsEditing());
    }

    dbtest::PlantFile m_File;
    std::unique_ptr<TestTree> m_Tree;
    wirelesstest::TestCtcSystem m_System;

private:
    int m_nGuids = 0;
};

TEST(CtcDlgFunctionsTest, SampleCountChoicesFollowThePartAndFrequency) {
    using V = std::vector<uint32_t>;
    struct Case {
        const char* part;
        int fs;
        V counts;
    };
    // Up to 3200 Hz both parts have the same choices. From 6400 Hz the WS300 stops at 25600
    // samples while the WS200 goes on to 51200, and to 64000 from 12800 Hz. The last three rows
    // are inputs outside the table: a frequency it doesn't have, another part, and a lower-case
    // name. Each gives the single choice 6400.
    const Case cases[] = {
        {"WS200", 400, {1600, 3200}},
        {"WS300", 400, {1600, 3200}},
        {"WS200", 800, {1600, 3200, 6400}},
        {"WS300", 800, {1600, 3200, 6400}},
        {"WS200", 1600, {1600, 3200, 6400, 12800}},
        {"WS300", 1600, {1600, 3200, 6400, 12800}},
        {"WS200", 3200, {1600, 3200, 6400, 12800, 25600}},
        {"WS300", 3200, {1600, 3200, 6400, 12800, 25600}},
        {"WS200", 6400, {1600, 3200, 6400, 12800, 25600, 51200}},
        {"WS200", 12800, {3200, 6400, 12800, 25600, 51200, 64000}},
        {"WS200", 25600, {6400, 12800, 25600, 51200, 64000}},
        {"WS300", 6400, {1600, 3200, 6400, 12800, 25600}},
        {"WS300", 12800, {3200, 6400, 12800, 25600}},
        {"WS300", 25600, {6400, 12800, 25600}},
        {"WS300", 5000, {6400}},
        {"WS100", 400, {6400}},
        {"ws300", 400, {6400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCtcSampleCountChoices(QString::fromLatin1(c.part), c.fs), c.counts)
            << c.part << " " << c.fs;
}

TEST(CtcDlgFunctionsTest, ReadIntervalTextsAreHoursEmptyMinutesOrUnknown) {
    DurationParts twoHours;
    twoHours.hours = 2;
    DurationParts tenMinutes;
    tenMinutes.minutes = 10;
    DurationParts minutes58;
    minutes58.minutes = 58;
    // The text is compared both with the shared duration formatter and with a literal, so a change
    // in the formatter shows as well.
    EXPECT_EQ(FormatCtcReadInterval(2), DurationToText(twoHours, false));
    EXPECT_EQ(FormatCtcReadInterval(2), QStringLiteral("2h"));
    EXPECT_EQ(FormatCtcReadInterval(0), QString());
    EXPECT_EQ(FormatCtcReadInterval(-10), QStringLiteral("10m"));
    EXPECT_EQ(FormatCtcReadInterval(-58), DurationToText(minutes58, false));
    EXPECT_EQ(FormatCtcReadInterval(-59), QStringLiteral("??"));
}

TEST_F(CtcDlgTest, SamplesFollowANewFrequencyToTheFirstChoiceNotBelowOrTheLast) {
    const QString guid = AddStoredUnit("CTC A", m_System.AddressText());
    // The start is 12800 samples at 25600 Hz. At 3200 Hz the choices run from 1600 to 25600 and
    // include 12800, which therefore stays. At 400 Hz there are just 1600 and 3200, both below
    // 12800, so the last one is taken.
    Unit(guid)->SetConfiguredSensors({{7, Entry(7, "WS300", 25600, 12800)}});
    auto dlg = OpenSensors(Unit(guid));
    // The comma is swapped for the separator of the current locale, as the drop-down's text has to
    // match exactly.
    Choose(*dlg, 0, 2, QStringLiteral("3,200").replace(',', QLocale().groupSeparator()));
    EXPECT_EQ(dlg->GetSensors().at(7).FreqMode, 3200);
    EXPECT_EQ(dlg->GetSensors().at(7).Samples, 12800);
    Choose(*dlg, 0, 2, QStringLiteral("400"));
    EXPECT_EQ(dlg->GetSensors().at(7).FreqMode, 400);
    EXPECT_EQ(dlg->GetSensors().at(7).Samples, 3200);
    EXPECT_EQ(dlg->GetSensorCellText(0, 3), FormatIntGrouped(3200));
    // The unit's own table changes only at OK.
    EXPECT_EQ(Unit(guid)->GetConfiguredSensors().at(7).FreqMode, 25600);
}

TEST_F(CtcDlgTest, ReadingIntervalsOfTwoToNineMinutesBecomeTenFrom12800Hz) {
    const QString guid = AddStoredUnit("CTC A", m_System.AddressText());
    // The three intervals lie inside and on both sides of the changed span: five minutes becomes
    // ten, while one minute and twenty minutes stay. 3200 samples remain a valid choice at 12800
    // Hz.
    Unit(guid)->SetConfiguredSensors({{1, Entry(1, "WS300", 3200, 3200, -5)},
                                      {2, Entry(2, "WS300", 3200, 3200, -1)},
                                      {3, Entry(3, "WS300", 3200, 3200, -20)}});
    auto dlg = OpenSensors(Unit(guid));
    const QString fs12800 = FormatUIntGrouped(12800);
    // Each row gets the same new frequency, so the starting interval is the one thing that differs
    // between the sensors.
    for (int row = 0; row < 3; ++row)
        Choose(*dlg, row, 2, fs12800);
    EXPECT_EQ(dlg->GetSensors().at(1).ReadInterval, -10);
    EXPECT_EQ(dlg->GetSensors().at(2).ReadInterval, -1);
    EXPECT_EQ(dlg->GetSensors().at(3).ReadInterval, -20);
}

TEST_F(CtcDlgTest, ReadingIntervalEntriesGiveHourAndMinuteCodes) {
    const QString guid = AddStoredUnit("CTC A", m_System.AddressText());
    // The first sensor starts with interval 0, which shows as an empty cell. The second keeps the
    // default of one hour at 25600 Hz, where the minute entries aren't offered.
    Unit(guid)->SetConfiguredSensors({{1, Entry(1, "WS200", 3200, 3200, 0)}, {2, Entry(2, "WS200", 25600)}});
    auto dlg = OpenSensors(Unit(guid));
    EXPECT_EQ(dlg->GetSensorCellText(0, 4), QString());
    // Below 12800 Hz the six minute entries come first, then the 23 hours.
    ASSERT_TRUE(dlg->EditCell(0, 4));
    EXPECT_EQ(dlg->GetDropDown()->count(), 29);
    EXPECT_EQ(dlg->GetDropDown()->itemText(0), QStringLiteral("1m"));
    dlg->HideDropDown();
    ASSERT_TRUE(dlg->EditCell(1, 4));
    EXPECT_EQ(dlg->GetDropDown()->count(), 23);
    // The drop-down opens on the sensor's present interval: code 1 is "1h".
    EXPECT_EQ(dlg->GetDropDown()->currentText(), QStringLiteral("1h"));
    dlg->HideDropDown();
    // Committing turns the chosen text back into the signed code: "2h" is stored as 2 and "10m" as
    // -10.
    Choose(*dlg, 0, 4, QStringLiteral("2h"));
    EXPECT_EQ(dlg->GetSensors().at(1).ReadInterval, 2);
    Choose(*dlg, 0, 4, QStringLiteral("10m"));
    EXPECT_EQ(dlg->GetSensors().at(1).ReadInterval, -10);
    EXPECT_EQ(dlg->GetSensorCellText(0, 4), QStringLiteral("10m"));
    // Enter on the open drop-down commits it, Escape drops it; neither ends the dialog.
    ASSERT_TRUE(dlg->EditCell(0, 5));
    // Setting the index alone commits nothing; the Return key below does.
    dlg->GetDropDown()->setCurrentIndex(dlg->GetDropDown()->findText(QStringLiteral("64")));
    QTest::keyClick(dlg->GetDropDown(), Qt::Key_Return);
    EXPECT_EQ(dlg->GetSensors().at(1).GRange, 64);
    ASSERT_TRUE(dlg->EditCell(0, 5));
    dlg->GetDropDown()->setCurrentIndex(0);
    QTest::keyClick(dlg->GetDropDown(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->IsEditing());
    EXPECT_EQ(dlg->GetSensors().at(1).GRange, 64);
    EXPECT_TRUE(dlg->isVisible());
    // Closing the drop-down without a choice drops the edit too.
    ASSERT_TRUE(dlg->EditCell(0, 5));
    dlg->GetDropDown()->setCurrentIndex(0);
    dlg->GetDropDown()->hidePopup();
    // The edit may end a little after the popup is hidden, so the check waits for it.
    EXPECT_WITHIN_MS(5000, !dlg->IsEditing());
    EXPECT_FALSE(dlg->GetDropDown()->isVisible());
    EXPECT_EQ(dlg->GetSensors().at(1).GRange, 64);
    // Escape with no edit open cancels the dialog.
    dlg->GetList()->setFocus();
    QTest::keyClick(dlg->GetList(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    // The dialog's copy had reached 64, but Escape dropped that copy, so the unit still has its
    // 16.
    EXPECT_EQ(Unit(guid)->GetConfiguredSensors().at(1).GRange, 16);
    // The serial and model columns are not edited.
    EXPECT_FALSE(dlg->EditCell(0, 0));
    EXPECT_FALSE(dlg->EditCell(0, 1));
    // With two sensors the rows are 0 and 1. Row 2 doesn't exist, and the edit is refused although
    // column 2 can be edited in other rows.
    EXPECT_FALSE(dlg->EditCell(2, 2));
}

TEST_F(CtcDlgTest, SensorRowsShowTheirFieldsWithSeparators) {
    const QString guid = AddStoredUnit("CTC A", m_System.AddressText());
    Unit(guid)->SetConfiguredSensors({{123, Entry(123, "WS300", 25600, 12800, -5)}});
    auto dlg = OpenSensors(Unit(guid));
    EXPECT_EQ(dlg->GetSensorCellText(0, 0), QStringLiteral("123"));
    EXPECT_EQ(dlg->GetSensorCellText(0, 1), QStringLiteral("WS300"));
    // The cell adds " Hz" to the number, whereas the entries of the frequency drop-down are the
    // bare number.
    EXPECT_EQ(dlg->GetSensorCellText(0, 2), FormatIntGrouped(25600) + QStringLiteral(" Hz"));
    EXPECT_EQ(dlg->GetSensorCellText(0, 3), FormatIntGrouped(12800));
    EXPECT_EQ(dlg->GetSensorCellText(0, 4), QStringLiteral("5m"));
    EXPECT_EQ(dlg->GetSensorCellText(0, 5), QStringLiteral("16"));
    // Entry leaves the range alone, so this is the default of a new sensor entry.
    EXPECT_EQ(dlg->GetSensorCellText(0, 6), QStringLiteral("Item ? 0 - 6"));
    // A column or row outside the table gives a marker text naming the place instead of an empty
    // one: "Item ? 0 - 6" for column 6 of row 0, and "Item ? 1" for a row past the last.
    EXPECT_EQ(dlg->GetSensorCellText(1, 0), QStringLiteral("Item ? 1"));
    EXPECT_EQ(dlg->GetRowCount(), 1);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Unit Setup"));
    dlg->grab().save(ArtefactPath(QStringLiteral("ctc_unit_dialog.png")));
}

TEST_F(CtcDlgTest, AddingAKnownSerialAsksAgainAndKeepsOneEntry) {
    const QString guid = AddStoredUnit("CTC A", m_System.AddressText());
    auto dlg = OpenSensors(Unit(guid));
    // Builds one step for the sensor dialog: it checks the values the dialog opens with, then
    // enters type and serial and presses OK. The type is an index, 0 for WS200 and 1 for WS300.
    // Serial and type are captured by value because the step runs after this call has returned.
    auto enter = [](const QString& serial, int type) {
        return [serial, type](QWidget* modal) {
            auto* box = Item<QComboBox>(modal, CCTCDlg_AddSensor::IDC_TYPE);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->count(), 2);
            EXPECT_EQ(box->currentText(), QStringLiteral("WS200"));
            EXPECT_EQ(Item<QLineEdit>(modal, CCTCDlg_AddSensor::IDC_SERIAL)->text(), QStringLiteral("0"));
            box->setCurrentIndex(type);
            Item<QLineEdit>(modal, CCTCDlg_AddSensor::IDC_SERIAL)->setText(serial);
            PressOk(modal);
        };
    };
    {
        // The steps have to be in place before OnAddSensor, which doesn't return until its modal
        // window is closed. The count afterwards shows that the window did appear.
        ModalSteps steps({enter(QStringLiteral("123"), 1)});
        dlg->OnAddSensor();
        EXPECT_EQ(steps.done, 1u);
    }
    ASSERT_EQ(dlg->GetSensors().count(123), 1u);
    const CTCSensorEntry& made = dlg->GetSensors().at(123);
    EXPECT_EQ(made.PartNum, QStringLiteral("WS300"));
    EXPECT_EQ(made.FreqMode, 25600);
    EXPECT_EQ(made.Samples, 12800);
    EXPECT_EQ(made.GRange, 16);
    EXPECT_EQ(made.ReadInterval, 1);
    BoxSeen seen;
    {
        // The second add enters the known serial with the other type. Three windows follow: the
        // sensor dialog, the error box, and the sensor dialog again, which is cancelled to end the
        // loop. A count of 3 is the proof that the user is asked again.
        ModalSteps steps({enter(QStringLiteral("123"), 0),
                          [&seen](QWidget* modal) {
                              auto* box = qobject_cast<QMessageBox*>(modal);
                              ASSERT_NE(box, nullptr);
                              seen = {true, box->text(), box->windowTitle(), box->icon()};
                              // Something has to close the box, or OnAddSensor would keep waiting
                              // in it.
                              box->buttons().front()->click();
                          },
                          [](QWidget* modal) { Item<QPushButton>(modal, IDCANCEL)->click(); }});
        dlg->OnAddSensor();
        EXPECT_EQ(steps.done, 3u);
    }
    EXPECT_EQ(seen.text, QStringLiteral("Sensor with this serial number already exists"));
    EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    EXPECT_EQ(dlg->GetSensors().size(), 1u);
    // The refused entry was a WS200, so WS300 here shows that the first sensor wasn't overwritten.
    EXPECT_EQ(dlg->GetSensors().at(123).PartNum, QStringLiteral("WS300"));
    // An empty serial box gives serial 0.
    {
        ModalSteps steps({enter(QString(), 0)});
        dlg->OnAddSensor();
    }
    EXPECT_EQ(dlg->GetSensors().count(0), 1u);
    // Serials 123 and 0; the refused and cancelled adds left no row behind.
    EXPECT_EQ(dlg->GetRowCount(), 2);
}

TEST_F(CtcDlgTest, DeleteRemovesTheSelectedRowsAndNeedsASelection) {
    const QString guid = AddStoredUnit("CTC A", m_System.AddressText());
    Unit(guid)->SetConfiguredSensors(
        {{1, Entry(1, "WS200")}, {2, Entry(2, "WS200")}, {3, Entry(3, "WS300")}});
    auto dlg = OpenSensors(Unit(guid));
    BoxSeen seen;
    // The answer is arranged first because OnDeleteSensors waits in its message box.
    AnswerNextBox(seen, dlg.get());
    dlg->OnDeleteSensors();
    EXPECT_EQ(seen.text, QStringLiteral("No sensors were selected"));
    EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    QItemSelectionModel* selection = dlg->GetList()->selectionModel();
    const QAbstractItemModel* model = dlg->GetList()->model();
    // Select without Clear adds to the selection, so rows 0 and 2 end up selected together.
    selection->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The selected rows aren't adjacent. Once row 0 is gone, the former row 2 is row 1, so a
    // delete that lost track of this would leave a sensor other than 2.
    dlg->OnDeleteSensors();
    ASSERT_EQ(dlg->GetSensors().size(), 1u);
    EXPECT_EQ(dlg->GetSensors().begin()->first, 2u);
    EXPECT_EQ(dlg->GetRowCount(), 1);
}

TEST_F(CtcDlgTest, ReadSensorsLogsInWithTheEditTextsAndFillsTheCopy) {
    m_System.SetCredentials("ops@example.com", "pw-now");
    wirelesstest::CtcSystemSensor reported;
    reported.serial = 501;
    reported.partNum = "WS200";
    reported.freqMode = 6400;
    reported.samples = 3200;
    m_System.SetSensors({reported});
    // The stored address isn't that of the test system, so a read that succeeds must have used the
    // address typed into the dialog.
    const QString guid = AddStoredUnit("CTC A", QStringLiteral("127.0.0.1:1"));
    // Serial 501 is known with other values than the system reports, and 9 isn't reported at all.
    // This tells a merge from a replacement: 501 takes the reported type and frequency, and 9
    // stays as it was.
    Unit(guid)->SetConfiguredSensors({{9, Entry(9, "WS300")}, {501, Entry(501, "WS300")}});
    auto dlg = OpenSensors(Unit(guid));
    SetText(dlg.get(), CCTCSensorsDlg::IDC_ADDRESS, m_System.AddressText());
    SetText(dlg.get(), CCTCSensorsDlg::IDC_LOGIN, QStringLiteral("ops@example.com"));
    SetText(dlg.get(), CCTCSensorsDlg::IDC_PASSWORD, QStringLiteral("pw-now"));
    dlg->OnReadSensors();
    const auto logins = m_System.ReceivedOfType("POST_LOGIN");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_NE(logins[0].text.find("ops@example.com"), std::string::npos);
    ASSERT_EQ(dlg->GetSensors().size(), 2u);
    EXPECT_EQ(dlg->GetSensors().at(501).PartNum, QStringLiteral("WS200"));
    EXPECT_EQ(dlg->GetSensors().at(501).FreqMode, 6400);
    EXPECT_EQ(dlg->GetSensors().at(9).PartNum, QStringLiteral("WS300"));
    EXPECT_EQ(dlg->GetRowCount(), 2);
    // The unit's stored login is untouched until OK.
    EXPECT_EQ(Unit(guid)->GetTypeParams()->Login, QStringLiteral("old"));

    SetText(dlg.get(), CCTCSensorsDlg::IDC_PASSWORD, QStringLiteral("wrong"));
    // The first read logged in successfully. Disconnecting makes the second one log in afresh, now
    // with the wrong password.
    Unit(guid)->Disconnect();
    BoxSeen seen;
    AnswerNextBox(seen, dlg.get());
    dlg->OnReadSensors();
    EXPECT_EQ(seen.text, QStringLiteral("Error connecting to unit"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // A failed read leaves the sensors found earlier in the dialog's copy.
    EXPECT_EQ(dlg->GetSensors().size(), 2u);
}

// A system that takes the connection and never answers the login: Read sensors gives up after
// the answer's bound with the failure text while the window keeps painting; a close of the window
// meanwhile ends the wait at once, tells nothing, and is carried out afterwards.
TEST_F(CtcDlgTest, ReadSensorsFromASystemThatNeverAnswersEndsAtItsBoundOrOnTheWindowsClose) {
    using Clock = std::chrono::steady_clock;
    m_System.SetLoginMode(wirelesstest::CtcLoginMode::NoAnswer);
    const QString guid = AddStoredUnit("CTC A", m_System.AddressText());
    Unit(guid)->SetConfiguredSensors({{9, Entry(9, "WS300")}});
    auto dlg = OpenSensors(Unit(guid));
    SetText(dlg.get(), CCTCSensorsDlg::IDC_ADDRESS, m_System.AddressText());
    CCTC_Unit* unit = Unit(guid);
    // The flag has to be clear at the start, since the watchdog below uses it to break off a read.
    ASSERT_EQ(unit->StopFlag().load(), 0u);
    // A read that would never end is released by the unit's stop flag after a minute: the test
    // then fails instead of hanging.
    std::mutex watchLock;
    std::condition_variable watchEnded;
    bool ended = false;
    // Waiting with the predicate means that neither a spurious wake-up nor an end announced before
    // the wait began leads to a wrong result. The flag is set solely when the full minute has
    // passed.
    std::thread watchdog([&] {
        std::unique_lock held(watchLock);
        if (!watchEnded.wait_for(held, std::chrono::seconds(60), [&] { return ended; }))
            unit->StopFlag().store(1);
    });
    // Runs on each way out of the test, including a failed ASSERT, where a thread still joinable
    // would end the process. It is declared after the thread, the lock and the dialog, so it is
    // done before any of them is destroyed.
    const auto endWatch = qScopeGuard([&] {
        {
            std::lock_guard held(watchLock);
            ended = true;
        }
        watchEnded.notify_all();
        watchdog.join();
    });

    QImage during;
    // A timer fires only while events are handled, so its picture proves that the read keeps the
    // event loop running. It is started before the call, as the test itself gets no turn until
    // OnReadSensors returns.
    QTimer painter;
    painter.setSingleShot(true);
    Clock::time_point start;
    // The start value is a mere placeholder; whether a picture was taken at all is told by the
    // null check on the image.
    double paintedMs = -1;
    QObject::connect(&painter, &QTimer::timeout, [&] {
        during = dlg->grab().toImage();
        paintedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    });
    painter.start(300);
    BoxSeen seen;
    AnswerNextBox(seen, dlg.get());
    // Set after the timer is started but before events are handled, so the timer's function finds
    // a valid start time.
    start = Clock::now();
    dlg->OnReadSensors();
    double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_EQ(seen.text, QStringLiteral("Error connecting to unit"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // The lower limit allows 50 ms for timer inaccuracy. The upper one leaves 20 seconds for a
    // slow machine and still ends well apart from a read that hangs.
    EXPECT_GE(elapsedMs, CtcLink::kAnswerTimeoutMs - 50.0);
    EXPECT_LT(elapsedMs, CtcLink::kAnswerTimeoutMs + 20000.0);
    // One login message means the read waited for its answer and didn't try again.
    EXPECT_EQ(m_System.ReceivedOfType("POST_LOGIN").size(), 1u);
    EXPECT_EQ(dlg->GetSensors().size(), 1u);
    // Painted during the wait: the sensor row in a row colour, the list's empty part below it in
    // the list's own.
    ASSERT_FALSE(during.isNull());
    EXPECT_LT(paintedMs, CtcLink::kAnswerTimeoutMs / 2.0) << "the window did not answer during the wait";
    during.save(ArtefactPath(QStringLiteral("ctc-unit-dialog-reading.png")));
    QTreeView* list = dlg->GetList();
    // Both points lie three pixels inside the right edge of column 5: one at the middle of the
    // sensor row, the other 40 pixels below it, where the single row has ended. They are mapped
    // from the list's viewport to the dialog because the picture is of the whole dialog.
    const QRect cell = list->visualRect(list->model()->index(0, 5));
    const QPoint row = list->viewport()->mapTo(dlg.get(), QPoint(cell.right() - 3, cell.center().y()));
    const QPoint empty = list->viewport()->mapTo(dlg.get(), QPoint(cell.right() - 3, cell.bottom() + 40));
    EXPECT_EQ(during.pixelColor(empty), list->palette().color(QPalette::Base));
    EXPECT_NE(during.pixelColor(row), list->palette().color(QPalette::Base));
    // The row must also differ from the window's own background, so a picture in which the list
    // wasn't drawn doesn't pass.
    EXPECT_NE(during.pixelColor(row), dlg->palette().color(QPalette::Window));

    // The window's close during the wait.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] { dlg->close(); });
    // As with the picture, the close arrives 300 ms into the wait, from within OnReadSensors.
    closer.start(300);
    // Cleared so that what is seen below belongs to the second read; the first one did show its
    // box.
    seen = BoxSeen{};
    // The timer that waits for a box may be gone once it has done its work. QPointer then turns
    // null, and the delete below does nothing.
    QPointer<QTimer> poll = AnswerNextBox(seen, dlg.get());
    start = Clock::now();
    dlg->OnReadSensors();
    elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Two seconds short of the timeout is the mark for a wait that was cut off and didn't simply
    // run out.
    EXPECT_LT(elapsedMs, CtcLink::kAnswerTimeoutMs - 2000.0);
    EXPECT_FALSE(seen.shown) << seen.text.toStdString();
    // No box is expected this time, so the waiting timer is removed before it can answer some
    // later one.
    delete poll.data();
    // The close is carried out after the read has returned, so the dialog may still be visible for
    // a moment.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->isVisible(); }, 10000));
    // The request to cut waits short must be taken back by now, or it would still stand for waits
    // that follow.
    EXPECT_FALSE(platform::WaitsCutAsked());
}

TEST_F(CtcDlgTest, CreateTreeMakesThePointsAndCellsOfBothModels) {
    const QString guid = AddStoredUnit("CTC A", m_System.AddressText());
    auto dlg = OpenSensors(Unit(guid));
    I_TreeItem* root = Db()->GetTreeRoot();
    // The root is put into the window and expanded first, so that branches made below it count as
    // rows. The row count taken here is the base for the comparison at the end.
    m_Tree->AddItem(root);
    m_Tree->ExpandItem(root, false, false);
    const int rowsBefore = m_Tree->GetRowCount();
    {
        // The type is left as the dialog opens, so serial 11 becomes a WS200. The second sensor
        // picks index 1, a WS300.
        ModalSteps steps({[](QWidget* modal) {
            Item<QLineEdit>(modal, CCTCDlg_AddSensor::IDC_SERIAL)->setText("11");
            PressOk(modal);
        }});
        dlg->OnAddSensor();
    }
    {
        ModalSteps steps({[](QWidget* modal) {
            Item<QComboBox>(modal, CCTCDlg_AddSensor::IDC_TYPE)->setCurrentIndex(1);
            Item<QLineEdit>(modal, CCTCDlg_AddSensor::IDC_SERIAL)->setText("22");
            PressOk(modal);
        }});
        dlg->OnAddSensor();
    }
    ASSERT_EQ(dlg->GetSensors().size(), 2u);
    // The new name is typed but not confirmed with OK. The tree build has to take it from the
    // field, as the query below looks for "Hall 3" and not for the stored "CTC A".
    SetText(dlg.get(), CCTCSensorsDlg::IDC_NAME, QStringLiteral("Hall 3"));
    dlg->OnCreateTree();
    // Each point is named by serial and model. The WS200 gets a branch of type 3 and the WS300 one
    // of type 5.
    EXPECT_EQ(
        m_File.Tool(QStringLiteral("SELECT Name || ':' || Type FROM Tbl_Tree WHERE Parent = (SELECT ID FROM "
                                   "Tbl_Tree WHERE Name = 'Hall 3') ORDER BY Name;")),
        QStringLiteral("11 WS200:3\n22 WS300:5"));
    const int ws200Cells =
        m_File.Count(QStringLiteral("Tbl_Cell"),
                     QStringLiteral("Parent = (SELECT ID FROM Tbl_Tree WHERE Name = '11 WS200')"));
    const int ws300Cells =
        m_File.Count(QStringLiteral("Tbl_Cell"),
                     QStringLiteral("Parent = (SELECT ID FROM Tbl_Tree WHERE Name = '22 WS300')"));
    // An axis set of four cells (ISO and overall at 25600 Hz), Battery and Temperature.
    EXPECT_EQ(ws200Cells, 6);
    // The WS300 has three such axis sets: 3 * 4 + 2 = 14.
    EXPECT_EQ(ws300Cells, 14);
    // The tree window shows the unit branch, expanded with its two points.
    EXPECT_EQ(m_Tree->GetRowCount(), rowsBefore + 3);
}

TEST_F(CtcDlgTest, EnterTakesEveryFieldOverAndCancelNone) {
    const QString guid = AddStoredUnit("CTC A", QStringLiteral("10.0.0.1"));
    CCTC_Unit* unit = Unit(guid);
    unit->SetConfiguredSensors({{5, Entry(5, "WS200")}});
    {
        CCTCSensorsDlg dlg(m_Tree.get(), unit);
        // Changes two fields and then leaves by the Cancel button; the name checked below must
        // still be the old one.
        RunModalSteps<CCTCSensorsDlg>(dlg, [](CCTCSensorsDlg& d) {
            SetText(&d, CCTCSensorsDlg::IDC_NAME, QStringLiteral("Renamed"));
            SetText(&d, CCTCSensorsDlg::IDC_ADDRESS, QStringLiteral("10.0.0.2"));
            Item<QPushButton>(&d, CCTCSensorsDlg::IDC_CANCEL)->click();
        });
    }
    EXPECT_EQ(unit->GetName(), QStringLiteral("CTC A"));
    int result = 0;
    {
        CCTCSensorsDlg dlg(m_Tree.get(), unit);
        // The step is set up before DoModal, which blocks until the dialog ends.
        WhenModal([&](QWidget* modal) {
            SetText(modal, CCTCSensorsDlg::IDC_NAME, QStringLiteral("Renamed"));
            SetText(modal, CCTCSensorsDlg::IDC_ADDRESS, QStringLiteral("10.0.0.2"));
            SetText(modal, CCTCSensorsDlg::IDC_LOGIN, QStringLiteral("new-login"));
            Item<QCheckBox>(modal, CCTCSensorsDlg::IDC_LOG)->setChecked(true);
            Item<QCheckBox>(modal, CCTCSensorsDlg::IDC_ENABLED)->setChecked(false);
            // The modal window is the dialog made just above, so the static cast is valid.
            auto& d = static_cast<CCTCSensorsDlg&>(*modal);
            QItemSelectionModel* selection = d.GetList()->selectionModel();
            selection->select(d.GetList()->model()->index(0, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // Removes the sensor from the dialog's copy. The unit's own table is found empty after
            // OK has taken the copy over.
            d.OnDeleteSensors();
            Item<QLineEdit>(modal, CCTCSensorsDlg::IDC_NAME)->setFocus();
            // Return is pressed inside an edit field, not on the OK button, and still has to end
            // the dialog with IDOK.
            QTest::keyClick(Item<QLineEdit>(modal, CCTCSensorsDlg::IDC_NAME), Qt::Key_Return);
        });
        result = dlg.DoModal();
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(unit->GetName(), QStringLiteral("Renamed"));
    EXPECT_EQ(unit->GetNetId(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(unit->GetTypeParams()->Login, QStringLiteral("new-login"));
    EXPECT_EQ(unit->GetTypeParams()->LogComm, 1);
    EXPECT_EQ(unit->IsEnabled(), 0);
    EXPECT_TRUE(unit->GetConfiguredSensors().empty());

    // Enter in the comment box is the dialog's too; Ctrl+Enter starts a new line.
    {
        CCTCSensorsDlg dlg(m_Tree.get(), unit);
        WhenModal([&](QWidget* modal) {
            auto* comment = Item<QPlainTextEdit>(modal, CCTCSensorsDlg::IDC_COMMENT);
            comment->setFocus();
            comment->setPlainText(QStringLiteral("line 1"));
            // setPlainText leaves the cursor at the start of the text, so without this move the
            // second line would be typed in front of the first.
            comment->moveCursor(QTextCursor::End);
            QTest::keyClick(comment, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(comment, QStringLiteral("line 2"));
            // Without Ctrl the key ends the dialog, so the comment gets no further line break.
            QTest::keyClick(comment, Qt::Key_Return);
        });
        result = dlg.DoModal();
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(unit->GetComment(), QStringLiteral("line 1\nline 2"));
}

// A password stored under another workstation's key: the unit dialog's empty password field says
// so, and its OK without a new password leaves the stored text as it was.
TEST_F(CtcDlgTest, APasswordOfAnotherWorkstationIsNamedAndKeptUntilANewOneIsTyped) {
    // A key store in a folder of its own gives a password text that this file's own key can't
    // open.
    QTemporaryDir elsewhere;
    DbSecretKeys theirs(elsewhere.path());
    QString foreign;
    ASSERT_TRUE(theirs.Protect(QStringLiteral("their-pw"), theirs.KeyFor(QStringLiteral("Plant")), foreign));
    const QString guid =
        AddStoredUnit("CTC A", QStringLiteral("10.0.0.1"), QStringLiteral("anna"), QString());
    CCTC_Unit* unit = Unit(guid);
    // The unit was stored with an empty password, so its parameters contain an empty Password
    // element. That is where the foreign text is put in.
    QString typeParams = unit->BuildTypeParams();
    typeParams.replace(QStringLiteral("<Password></Password>"),
                       QStringLiteral("<Password>%1</Password>").arg(foreign));
    // The guid is already in the list, so this updates the unit and adds none.
    ASSERT_TRUE(List()->AddOrUpdateUnit(guid, unit->GetName(), OnlineUnitType::Ctc, unit->GetNetId(), 1, 0,
                                        unit->GetComment(), 0, typeParams));
    ASSERT_TRUE(List()->SaveAll());
    const auto storedRow = [&] { return m_File.Tool(QStringLiteral("SELECT Params FROM Tbl_OnlineUnits;")); };
    // Checks the preparation: replace does nothing when it doesn't find its text, and the test
    // would then prove nothing.
    ASSERT_TRUE(storedRow().contains(foreign)) << storedRow().toStdString();
    // Reads the units back from the file, so the unit meets the foreign text as it would at a
    // start. The unit is then looked up again, since the old pointer may not belong to the new
    // list.
    ASSERT_TRUE(List()->LoadUnits());
    unit = Unit(guid);
    ASSERT_NE(unit, nullptr);

    // Filled while the dialog is open and compared after it has closed.
    QString shownPassword, placeholder;
    {
        CCTCSensorsDlg dlg(m_Tree.get(), unit);
        WhenModal([&](QWidget* modal) {
            auto* password = Item<QLineEdit>(modal, CCTCSensorsDlg::IDC_PASSWORD);
            shownPassword = password->text();
            placeholder = password->placeholderText();
            modal->grab().save(ArtefactPath(QStringLiteral("ctc-unit-password-elsewhere.png")));
            // The name is changed so that OK has something to store. The new name in the row
            // proves that the row was written, and the foreign text beside it that the password
            // survived this.
            SetText(modal, CCTCSensorsDlg::IDC_NAME, QStringLiteral("CTC east"));
            QTest::keyClick(Item<QLineEdit>(modal, CCTCSensorsDlg::IDC_NAME), Qt::Key_Return);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_TRUE(shownPassword.isEmpty());
    EXPECT_EQ(placeholder, QStringLiteral("stored on another workstation; import its key"));
    ASSERT_TRUE(List()->SaveAll());
    const QString row = storedRow();
    EXPECT_TRUE(row.contains(QStringLiteral("CTC east"))) << row.toStdString();
    EXPECT_TRUE(row.contains(foreign)) << row.toStdString();
}

TEST_F(CtcDlgTest, UnitsDialogAddsEditsAndSavesOnlyAtOk) {
    AddStoredUnit("CTC A", QStringLiteral("10.0.0.1"));
    AddStoredUnit("CTC B", QStringLiteral("10.0.0.2"));
    // Shown modeless, so the test can call OnEdit, OnAdd and OnOkButton directly, one after the
    // other.
    TestCtcDlg dlg(m_Tree.get());
    dlg.Create(nullptr);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("CTC"));
    ASSERT_EQ(dlg.GetRowCount(), 2);
    EXPECT_EQ(dlg.GetUnitCellText(0, 0), QStringLiteral("CTC A"));
    EXPECT_EQ(dlg.GetUnitCellText(0, 1), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(dlg.GetUnitCellText(0, 2), QStringLiteral("c"));
    EXPECT_EQ(dlg.GetUnitCellText(0, 3), QStringLiteral("Yes"));

    // Edit with two rows selected does nothing; with none it says so.
    dlg.SelectRow(0);
    // Adds the second row to the selection made by SelectRow.
    dlg.GetList()->selectionModel()->select(dlg.GetList()->model()->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dlg.OnEdit();
    // No unit dialog was run. No box is expected either, so none was arranged.
    EXPECT_EQ(dlg.runs, 0);
    dlg.GetList()->selectionModel()->clearSelection();
    BoxSeen seen;
    AnswerNextBox(seen, &dlg);
    dlg.OnEdit();
    EXPECT_EQ(seen.text, QStringLiteral("Online unit not selected"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);

    // Edit of one unit: the unit dialog's changes go to the listed unit, stored at OK only.
    dlg.SelectRow(1);
    dlg.answer = IDOK;
    dlg.edit = [](CCTC_Unit* unit) { unit->SetComment(QStringLiteral("edited")); };
    dlg.OnEdit();
    EXPECT_EQ(dlg.runs, 1);
    EXPECT_EQ(dlg.GetUnitCellText(1, 2), QStringLiteral("edited"));
    // The dialog's list already shows the new comment while the file has no trace of it.
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_OnlineUnits"), QStringLiteral("Params LIKE '%edited%'")), 0);

    dlg.edit = [](CCTC_Unit* unit) {
        unit->SetName(QStringLiteral("CTC new"));
        unit->SetNetId(QStringLiteral("10.0.0.9"));
        unit->SetConfiguredSensors({{44, CTCSensorEntry(44)}});
    };
    // The answer is still IDOK from the edit above, so the new unit is accepted with the name,
    // address and sensor set here.
    dlg.OnAdd();
    EXPECT_EQ(dlg.runs, 2);
    ASSERT_EQ(dlg.GetRowCount(), 3);
    EXPECT_EQ(dlg.GetUnitCellText(2, 0), QStringLiteral("CTC new"));
    EXPECT_EQ(StoredUnits(), 2);
    dlg.grab().save(ArtefactPath(QStringLiteral("ctc_units_dialog.png")));
    dlg.OnOkButton();
    EXPECT_EQ(StoredUnits(), 3);
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_OnlineUnits"), QStringLiteral("Params LIKE '%edited%'")), 1);
    // Both conditions apply to one row, so name and address must have been stored with the same
    // unit.
    EXPECT_EQ(m_File.Count(QStringLiteral("Tbl_OnlineUnits"),
                           QStringLiteral("Params LIKE '%CTC new%' AND Params LIKE '%10.0.0.9%'")),
              1);
    std::vector<IOnlineUnit*> units;
    List()->GetUnits(&units, OnlineUnitType::Ctc);
    ASSERT_EQ(units.size(), 3u);
    // The third unit is the added one. Its sensor table, which the list doesn't show, has to be
    // kept as well.
    EXPECT_EQ(dynamic_cast<CCTC_Unit*>(units[2])->GetConfiguredSensors().count(44), 1u);
}

TEST_F(CtcDlgTest, DeleteKeepsUnitsThatPointsUse) {
    const QString usedGuid = AddStoredUnit("CTC used", QStringLiteral("10.0.0.1"));
    AddStoredUnit("CTC free", QStringLiteral("10.0.0.2"));
    // The point refers to the unit by guid, which is what makes the unit count as used.
    m_File.point->SetOnlineInstrumentGuid(usedGuid);
    TestCtcDlg dlg(m_Tree.get());
    dlg.Create(nullptr);
    dlg.show();
    // Both units are selected together, so a single delete has to remove the free one, keep the
    // used one and name it in the warning.
    dlg.SelectRow(0);
    dlg.GetList()->selectionModel()->select(dlg.GetList()->model()->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    BoxSeen seen;
    AnswerNextBox(seen, &dlg);
    dlg.OnDelete();
    // The unit's name follows the message directly, without a separator.
    EXPECT_EQ(seen.text, QStringLiteral("Unit is used in a treeCTC used"));
    EXPECT_EQ(seen.caption, QStringLiteral("Info"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    ASSERT_EQ(dlg.GetRowCount(), 1);
    EXPECT_EQ(dlg.GetUnitCellText(0, 0), QStringLiteral("CTC used"));
    // The last deleted row is selected: gone with its unit, so no row is.
    EXPECT_TRUE(dlg.GetSelectedRows().empty());
    // The deletion has happened in memory alone; without OK the file still has both rows.
    EXPECT_EQ(StoredUnits(), 2);
}

// Enter and Escape run the units dialog's own OK and Cancel: the list is stored, or reloaded
// from the database, never left in memory as if stored.
TEST_F(CtcDlgTest, EnterStoresAndEscapeReloadsTheUnitList) {
    AddStoredUnit("CTC A", QStringLiteral("10.0.0.1"));
    // Runs the units dialog modally, adds one unit and ends it with the given key. OnAdd opens no
    // second window, because TestCtcDlg answers in place of the unit dialog. The step captures by
    // reference, which holds as it runs inside DoModal.
    auto addAndKey = [this](Qt::Key key) {
        TestCtcDlg dlg(m_Tree.get());
        dlg.answer = IDOK;
        dlg.edit = [](CCTC_Unit* unit) { unit->SetName(QStringLiteral("CTC added")); };
        WhenModal([&](QWidget* modal) {
            dlg.OnAdd();
            // The key is sent with the focus in the list, where a user would have it after adding
            // a unit.
            dlg.GetList()->setFocus();
            Key(modal, key);
        });
        return dlg.DoModal();
    };
    EXPECT_EQ(addAndKey(Qt::Key_Escape), IDCANCEL);
    // The added unit was in the list while the dialog was open. A count of 1 shows that Escape
    // read the list from the file again.
    EXPECT_EQ(List()->CountUnits(OnlineUnitType::Ctc), 1);
    EXPECT_EQ(StoredUnits(), 1);
    EXPECT_EQ(addAndKey(Qt::Key_Return), IDOK);
    // The file and the list in memory agree on two units: the stored one and the one added in this
    // second run.
    EXPECT_EQ(StoredUnits(), 2);
    EXPECT_EQ(List()->CountUnits(OnlineUnitType::Ctc), 2);
}

TEST_F(CtcDlgTest, TheUnitAndSensorWindowsShowTheirLabelsWhole) {
    struct Case {
        const char* picture;
        QStringList labels;
    };
    const Case cases[] = {
        {"ctc-units-labels.png", {}},
        {"ctc-unit-labels.png",
         {"Name:", "Network ID (IP/Computer Name):", "Login:", "Password:", "Comment:", "Sensors"}},
        {"ctc-sensor-labels.png", {"Type", "Serial"}},
    };
    // The user's way: the CTC window, its Add to a new unit, that unit's Add to a new sensor.
    const int nextButton[] = {CCTCDlg::IDC_ADD, CCTCSensorsDlg::IDC_ADD, IDCANCEL};
    std::vector<std::function<void(QWidget*)>> steps;
    // Each step takes its index by value, since i moves on before the steps run. The two tables
    // are taken by reference and last until the end of the test.
    for (size_t i = 0; i < std::size(cases); ++i)
        steps.push_back([&cases, &nextButton, i](QWidget* modal) {
            modal->grab().save(ArtefactPath(QString::fromLatin1(cases[i].picture)));
            labeltest::ExpectLabelsWhole(modal, cases[i].labels);
            labeltest::ExpectNoOverlap(modal);
            auto* button = Item<QPushButton>(modal, nextButton[i]);
            ASSERT_NE(button, nullptr) << cases[i].picture;
            // The click is put off until the step has returned. Clicked directly, the button would
            // open the next modal window inside this step, and the step would not end before that
            // window did.
            QTimer::singleShot(0, button, &QPushButton::click);
        });
    // Back out of the unit's window and the CTC window.
    for (int id : {int(CCTCSensorsDlg::IDC_CANCEL), int(CCTCDlg::IDC_CANCEL)})
        steps.push_back([id](QWidget* modal) {
            QTimer::singleShot(0, Item<QPushButton>(modal, id), &QPushButton::click);
        });
    // Has to exist before DoModal, as the windows are served while that call is running.
    ModalSteps driver(steps);
    CCTCDlg dlg(m_Tree.get());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Three windows opened and two closed on the way back make five steps. A window that never
    // came would leave the count lower.
    EXPECT_EQ(driver.done, steps.size());
}

// The column headings of the CTC window's units list and of the unit window's sensors list,
// reached as the user reaches them, each show their whole text.
TEST_F(CtcDlgTest, TheUnitsAndSensorsListsShowTheirHeadingsWhole) {
    // Each case names the list to look at, its headings in column order, and the button that leads
    // on: Add opens the unit window, and Cancel leaves it again.
    struct Case {
        const char* picture;
        int list;
        QStringList headings;
        int next;
    };
    const Case cases[] = {
        {"ctc-units-headings.png",
         CCTCDlg::IDC_UNITS,
         {"Name", "Network ID (IP/Computer Name)", "Comment", "Use"},
         CCTCDlg::IDC_ADD},
        {"ctc-sensors-headings.png",
         CCTCSensorsDlg::IDC_SENSORS,
         {"Serial Number", "Type", "Sampling Freq [Hz]", "Samples", "Reading Interval",
          "Dyamic Range +- [g]"},
         CCTCSensorsDlg::IDC_CANCEL},
    };
    std::vector<std::function<void(QWidget*)>> steps;
    // The steps refer to the cases themselves and not to copies; the array lives until the test
    // ends, after the last step has run.
    for (const Case& c : cases)
        steps.push_back([&c](QWidget* modal) {
            auto* list = Item<QTreeView>(modal, c.list);
            ASSERT_NE(list, nullptr) << c.picture;
            modal->grab().save(ArtefactPath(QString::fromLatin1(c.picture)));
            // Checked before the click is queued, so the headings are measured while their window
            // is still the open one.
            labeltest::ExpectHeadingsWhole(list->header(), c.headings);
            QTimer::singleShot(0, Item<QPushButton>(modal, c.next), &QPushButton::click);
        });
    // With the unit window gone the CTC window is the modal one again, and this last step cancels
    // it so that DoModal returns.
    steps.push_back([](QWidget* modal) {
        QTimer::singleShot(0, Item<QPushButton>(modal, CCTCDlg::IDC_CANCEL), &QPushButton::click);
    });
    ModalSteps driver(steps);
    CCTCDlg dlg(m_Tree.get());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Two cases and the closing step make three.
    EXPECT_EQ(driver.done, steps.size());
}

} // namespace
