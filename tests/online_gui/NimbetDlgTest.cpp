// The Nimbet gateways dialog on a real database file against the test gateway on loopback: the
// gateway list with its add, delete and selection rules, Find with the database's sensor
// records, the sensor selection that Set and Remove work on, the in-place editors, the tree
// build, and Enter and Escape, which store or drop the unit list. Each test runs the dialog
// modally and drives it through its controls.
#include "database/EvaluationFileSupport.h"
#include "online/wireless/TestGateway.h"
#include "support/ModalDriver.h"

#include "controls/ListColourSet.h"
#include "controls/MyTree.h"
#include "core/NumberText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrNimbetDlg.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "model/tree/SensorSettings.h"
#include "online/gui/NimbetDlg.h"
#include "online/wireless/NimbetUnit.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <chrono>

using namespace modaltest;
using namespace wirelesstest;

namespace {

// The database window's tree as the dialog sees it: its root item.
class RootTree : public CMyTree {
public:
    // Keeps the pointer without owning it, so the root item must outlive the tree. TearDown drops
    // the tree first for that reason.
    explicit RootTree(I_DB_TreeItem* root) : m_pRoot(root) {}
    I_DB_TreeItem* GetRootItem() const override { return m_pRoot; }

private:
    I_DB_TreeItem* m_pRoot;
};

// Builds one entry of a gateway's "sensors" array. SensorJson("s1", "S1", 25600, 32768, 60) gives
// {"uuid": "s1", "name": "S1", "fs": 25600, "cnt": 32768, "wks": 60}. The texts go in unescaped,
// so they must hold no quotes or backslashes, and no percent markers, which the later arg calls
// would fill.
QString SensorJson(const char* uuid, const char* name, int fs, int cnt, int wks) {
    return QStringLiteral(R"({"uuid": "%1", "name": "%2", "fs": %3, "cnt": %4, "wks": %5})")
        .arg(QLatin1String(uuid), QLatin1String(name))
        .arg(fs)
        .arg(cnt)
        .arg(wks);
}

// Puts a loopback gateway and a one-root tree beside the base fixture's database. A test stores
// gateways with AddGateway, scripts the replies of m_Gateway, works the dialog in Run, and then
// checks the unit list in memory, the file through Tool, or both after Reopen.
class NimbetDlgTest : public dbtest::EvaluationFileTest {
protected:
    void SetUp() override {
        dbtest::EvaluationFileTest::SetUp();
        // m_Root comes from the base fixture, so the tree can be built only after the base SetUp.
        m_Tree = std::make_unique<RootTree>(m_Root);
    }
    void TearDown() override {
        m_Tree.reset();
        dbtest::EvaluationFileTest::TearDown();
    }

    // Asked of the database at every call and not kept, so a test can go on using it after Reopen.
    COnlineUnitList* Units() const { return m_Db->GetOnlineUnitManager(); }

    // A stored gateway on the test gateway with the sensors ("uuid", "name", fs, cnt, wks).
    Nimbet_Unit* AddGateway(const QString& guid, const QString& name, const QStringList& sensors = {}) {
        // Without sensors this gives {"sensors": []}, a gateway with an empty sensor table.
        const QString params = QStringLiteral(R"({"sensors": [%1]})").arg(sensors.join(QStringLiteral(", ")));
        EXPECT_TRUE(Units()->AddOrUpdateUnit(guid, name, OnlineUnitType::Nimbet, m_Gateway.BaseUrlText(), 1,
                                             0, QString(), 0, params));
        // Saved at once, so the gateway is in the file before the dialog opens. The Escape test
        // needs this, because the dialog then reads the stored list again.
        EXPECT_TRUE(Units()->SaveUnits());
        // Null when the unit is not found or is of another type, which is why tests that use the
        // pointer assert it first. The object belongs to the unit list.
        return dynamic_cast<Nimbet_Unit*>(Units()->FindUnit(guid));
    }

    std::vector<IOnlineUnit*> Gateways() const {
        std::vector<IOnlineUnit*> units;
        Units()->GetUnits(&units, OnlineUnitType::Nimbet);
        return units;
    }

    // Runs the dialog modally with the steps; a dialog they leave open is cancelled.
    int Run(const std::function<void(NimbetDlg&)>& steps) {
        // The dialog lives only for this call. Checks on its lists and buttons therefore belong in
        // the steps, and what a test checks afterwards is the unit list or the file.
        NimbetDlg dlg(m_Tree.get());
        int result = -1;
        // Set up before DoModal, which blocks until the dialog closes. The steps run inside the
        // dialog's own event loop, and a modal window other than the dialog is left alone.
        WhenModal([&](QWidget* modal) {
            if (modal != &dlg)
                return;
            steps(dlg);
            // Steps that pressed OK or Escape have already hidden the dialog, and its result must
            // stay as it is. In the other cases, also after a failed ASSERT that left the steps
            // early, the reject lets DoModal return.
            if (dlg.isVisible())
                dlg.reject();
        });
        result = dlg.DoModal();
        return result;
    }

    // Goes through the selection model, which does not apply the view's selection mode. That is
    // how a test gets two rows selected in the gateway list although the list allows a user one.
    // The rows are added one at a time, so the dialog also sees the states in between.
    static void SelectRows(QTreeView* list, std::initializer_list<int> rows) {
        QItemSelectionModel* selection = list->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(list->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QString Cell(QTreeView* list, int row, int column) {
        return list->model()->index(row, column).data().toString();
    }
    static bool Enabled(NimbetDlg& dlg, int id) { return Item<QPushButton>(&dlg, id)->isEnabled(); }
    // Sends a real mouse click, which a disabled button ignores. Tests that need a command while
    // its button is off call the handler directly.
    static void Click(NimbetDlg& dlg, int id) {
        QTest::mouseClick(Item<QPushButton>(&dlg, id), Qt::LeftButton);
    }
    // The cell's rectangle is in viewport coordinates and needs a list that has been laid out, so
    // callers show the dialog and wait briefly first. The single click comes before the double
    // click, as with a real mouse, and makes the row current.
    static void DoubleClickCell(QTreeView* list, int row, int column) {
        const QRect cell = list->visualRect(list->model()->index(row, column));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void Save(QWidget* widget, const QString& name) {
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        widget->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/%1.png").arg(name));
    }

    // Takes the header objects separated by commas, without the brackets around them. An empty
    // text gives {"headers": []}, a gateway that answers but reports no sensor.
    void ReplyHeaders(const std::string& headers) {
        m_Gateway.SetReply("/device/all/header",
                           GatewayReply{200, R"({"headers": [)" + headers + "]}", 0, false, {}});
    }

    // The wireless sensor records of the file: name, input, direction, wlid and comment.
    QString WirelessRecords() const {
        // Gives records such as "Dup:1:undef:<id>:dup", joined by semicolons in the order they
        // were entered. Type = 1 keeps wired sensors out. In SQL a missing part makes the whole
        // text NULL and group_concat skips it, so an incomplete record would be absent from the
        // result, not shown with a gap.
        return Tool(QStringLiteral(
            "SELECT group_concat(r, ';') FROM (SELECT Name || ':' || Input || ':' || "
            "json_extract(JParams, '$.direction') || ':' || json_extract(JParams, '$.wlid') || ':' || "
            "json_extract(JParams, '$.comment') AS r FROM Tbl_Sensors WHERE Type = 1 ORDER BY Id);"));
    }

    TestGateway m_Gateway;
    std::unique_ptr<RootTree> m_Tree;
};

TEST_F(NimbetDlgTest, AddTwiceGivesTwoGatewaysWithTheirOwnIdentifiersStoredAtOk) {
    const int result = Run([&](NimbetDlg& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Nimbet"));
        EXPECT_EQ(dlg.GetGatewayList()->model()->rowCount(), 0);
        // With no gateway in the list there is nothing to delete, search or set, so these buttons
        // start disabled.
        EXPECT_FALSE(Enabled(dlg, NimbetDlg::IDC_DELETE));
        EXPECT_FALSE(Enabled(dlg, NimbetDlg::IDC_FIND));
        EXPECT_FALSE(Enabled(dlg, NimbetDlg::IDC_SET));
        // Both clicks enter the same default name and address, so only the identifiers can tell
        // the two gateways apart.
        Click(dlg, NimbetDlg::IDC_ADD);
        Click(dlg, NimbetDlg::IDC_ADD);
        ASSERT_EQ(dlg.GetGatewayList()->model()->rowCount(), 2);
        for (int row : {0, 1}) {
            EXPECT_EQ(Cell(dlg.GetGatewayList(), row, 0), QStringLiteral("name"));
            EXPECT_EQ(Cell(dlg.GetGatewayList(), row, 1), QStringLiteral("http://ip:8080"));
        }
        Click(dlg, NimbetDlg::IDC_OK_BUTTON);
    });
    EXPECT_EQ(result, platform::ui::IDOK);
    // Read back from the file, so the checks below see what OK stored and not what the dialog left
    // in memory.
    Reopen();
    const std::vector<IOnlineUnit*> stored = Gateways();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0]->GetGuid(), stored[1]->GetGuid());
    EXPECT_FALSE(stored[0]->GetGuid().isEmpty());
    for (IOnlineUnit* unit : stored) {
        EXPECT_EQ(unit->GetName(), QStringLiteral("name"));
        EXPECT_EQ(unit->GetNetId(), QStringLiteral("http://ip:8080"));
    }
}

TEST_F(NimbetDlgTest, DeleteKeepsAGatewayAPointUsesAndRemovesTheOther) {
    AddGateway(QStringLiteral("g-used"), QStringLiteral("Used gateway"));
    AddGateway(QStringLiteral("g-free"), QStringLiteral("Free gateway"));
    AddGateway(QStringLiteral("g-third"), QStringLiteral("Third gateway"));
    // The point refers to the gateway by its identifier, and this reference alone is what makes
    // the gateway a used one.
    m_Point->SetOnlineInstrumentGuid(QStringLiteral("g-used"));
    BoxSeen seen;
    Run([&](NimbetDlg& dlg) {
        QTreeView* list = dlg.GetGatewayList();
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        // Two rows: Delete only.
        SelectRows(list, {0, 1});
        EXPECT_TRUE(Enabled(dlg, NimbetDlg::IDC_DELETE));
        EXPECT_FALSE(Enabled(dlg, NimbetDlg::IDC_FIND));
        EXPECT_FALSE(Enabled(dlg, NimbetDlg::IDC_SET));
        EXPECT_FALSE(Enabled(dlg, NimbetDlg::IDC_REMOVE));
        EXPECT_FALSE(Enabled(dlg, NimbetDlg::IDC_ADD_TO_TREE));
        // Sensors are listed for a single gateway, so with two rows selected the sensor list is
        // empty and no gateway counts as the selected one.
        EXPECT_EQ(dlg.GetSensorList()->model()->rowCount(), 0);
        EXPECT_EQ(dlg.GetSelectedGateway(), nullptr);

        // The answer has to be waiting before the click, because the warning opens inside the
        // button's handler and holds it.
        AnswerNextBox(seen, &dlg);
        Click(dlg, NimbetDlg::IDC_DELETE);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, QStringLiteral("Unit is used in a tree") + QStringLiteral("Used gateway"));
        EXPECT_EQ(seen.caption, QStringLiteral("Info"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        // A used gateway does not stop the whole command. Of the two selected rows the used one
        // stays and the free one goes, which leaves two of three.
        ASSERT_EQ(list->model()->rowCount(), 2);
        EXPECT_EQ(Cell(list, 0, 0), QStringLiteral("Used gateway"));
        EXPECT_EQ(Cell(list, 1, 0), QStringLiteral("Third gateway"));
        // The highest deleted row is selected again: here the third gateway's.
        std::vector<int32_t> rows;
        dlg.GetSelectedRows(list, rows);
        // Rows 0 and 1 were selected and row 1 was deleted. The third gateway moved up from row 2
        // into its place, so the selection stays at index 1.
        EXPECT_EQ(rows, std::vector<int32_t>{1});
        Click(dlg, NimbetDlg::IDC_OK_BUTTON);
    });
    Reopen();
    std::vector<QString> names;
    for (IOnlineUnit* unit : Gateways())
        names.push_back(unit->GetName());
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Used gateway"), QStringLiteral("Third gateway")}));
}

TEST_F(NimbetDlgTest, NoSelectedGatewayForARowBeyondTheGatewaysOrNoRow) {
    AddGateway(QStringLiteral("g-1"), QStringLiteral("One"), {SensorJson("s1", "S1", 25600, 32768, 60)});
    AddGateway(QStringLiteral("g-2"), QStringLiteral("Two"));
    BoxSeen seen;
    Run([&](NimbetDlg& dlg) {
        QTreeView* list = dlg.GetGatewayList();
        SelectRows(list, {0});
        ASSERT_NE(dlg.GetSelectedGateway(), nullptr);
        EXPECT_EQ(dlg.GetSensorList()->model()->rowCount(), 1);
        EXPECT_TRUE(Enabled(dlg, NimbetDlg::IDC_FIND));
        // A gateway selected but no sensor row: the sensor commands stay off.
        EXPECT_FALSE(Enabled(dlg, NimbetDlg::IDC_SET));

        // The second gateway leaves the unit list while the list still shows its row.
        Units()->RemoveUnit(QStringLiteral("g-2"));
        SelectRows(list, {1});
        // Row 1 is still shown, but only one gateway is left in the unit list, so the row number
        // leads to none. Delete goes by the selected rows and stays enabled, while Find needs a
        // gateway and is off.
        EXPECT_EQ(dlg.GetSelectedGateway(), nullptr);
        EXPECT_EQ(dlg.GetSensorList()->model()->rowCount(), 0);
        EXPECT_TRUE(Enabled(dlg, NimbetDlg::IDC_DELETE));
        EXPECT_FALSE(Enabled(dlg, NimbetDlg::IDC_FIND));

        list->selectionModel()->clearSelection();
        AnswerNextBox(seen, &dlg);
        // Called directly because Find is disabled without a selected gateway. The handler checks
        // the selection itself and reports it.
        dlg.OnFindSensors();
        EXPECT_EQ(seen.text, QStringLiteral("Online unit not selected"));
        EXPECT_EQ(seen.caption, QStringLiteral("Error"));
        EXPECT_EQ(seen.icon, QMessageBox::Information);
    });
}

TEST_F(NimbetDlgTest, FindKeepsKnownSettingsAndEntersNewWirelessSensorRecords) {
    // The stored settings and the name K differ on purpose from what the gateway reports for
    // "known" below, so it shows which of the two wins.
    Nimbet_Unit* gateway =
        AddGateway(QStringLiteral("g-1"), QStringLiteral("One"), {SensorJson("known", "K", 1000, 2048, 600)});
    ASSERT_NE(gateway, nullptr);
    // A wired sensor with the new sensor's wireless id is no wireless record of it.
    SensorRec wired;
    ResetSensorSettings(wired);
    wired.Name = QStringLiteral("Wired");
    wired.Type = 0;
    // The id is the same as the new sensor's and only the type differs. A lookup by id alone would
    // take this record for the new sensor and enter nothing.
    SetSensorWirelessId(wired, Crc32OfText("new"));
    ASSERT_TRUE(m_Db->SaveSensorCached(wired));
    ReplyHeaders(
        R"({"uuid": "known", "blename": "K2", "sample_rate": 25600, "trace_len": 8192, "wakeup_interval": 60},
           {"uuid": "new", "blename": "New one", "sample_rate": 12800, "trace_len": 4096, "wakeup_interval": 30})");
    BoxSeen seen;
    Run([&](NimbetDlg& dlg) {
        SelectRows(dlg.GetGatewayList(), {0});
        Click(dlg, NimbetDlg::IDC_FIND);
        // No answer was set up for this Find, as a successful search shows no box.
        EXPECT_FALSE(seen.shown);
        ASSERT_EQ(dlg.GetSensorList()->model()->rowCount(), 2);
        // The sensor table is keyed by the CRC-32 of the uuid text. The stored 1000, 2048 and 600
        // stay, although the gateway reported 25600, 8192 and 60.
        const NimbetSensorConfig& known = gateway->Sensors.at(Crc32OfText("known"));
        EXPECT_EQ(known.SampleRate, 1000);
        EXPECT_EQ(known.TraceLen, 2048);
        EXPECT_EQ(known.WakeupInterval, 600);
        // This sensor had no stored settings, so it takes the reported ones.
        EXPECT_EQ(gateway->Sensors.at(Crc32OfText("new")).TraceLen, 4096);
        // Rows in key order, the counts grouped, the interval as a duration text.
        const int newRow = Crc32OfText("new") < Crc32OfText("known") ? 0 : 1;
        EXPECT_EQ(Cell(dlg.GetSensorList(), newRow, 0), QStringLiteral("New one"));
        EXPECT_EQ(Cell(dlg.GetSensorList(), newRow, 1), FormatIntGrouped(12800));
        // An interval of 30 seconds reads "30s" and the known sensor's 600 seconds read "10m".
        // With two rows, 1 - newRow is the other one.
        EXPECT_EQ(Cell(dlg.GetSensorList(), newRow, 3), QStringLiteral("30s"));
        EXPECT_EQ(Cell(dlg.GetSensorList(), 1 - newRow, 3), QStringLiteral("10m"));

        // A second Find enters nothing more; a gateway that does not answer is reported.
        Click(dlg, NimbetDlg::IDC_FIND);
        // The reply changes only after the second Find, so the earlier searches succeed and this
        // one alone fails.
        m_Gateway.SetReply("/device/all/header", GatewayReply{500, "", 0, false, {}});
        AnswerNextBox(seen, &dlg);
        Click(dlg, NimbetDlg::IDC_FIND);
        EXPECT_EQ(seen.text, QStringLiteral("Err get sensors"));
        EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    });
    const QString k = QString::number(Crc32OfText("known"));
    const QString n = QString::number(Crc32OfText("new"));
    // The record carries the stored name K, not the reported K2.
    const QString knownRecord = QStringLiteral("K:1:undef:%1:known").arg(k);
    const QString newRecord = QStringLiteral("New one:1:undef:%1:new").arg(n);
    // Entered in key order, each once.
    EXPECT_EQ(WirelessRecords(), Crc32OfText("known") < Crc32OfText("new") ? knownRecord + ";" + newRecord
                                                                           : newRecord + ";" + knownRecord);
    // The wired record with the same id is still there and still of its own type, so it was
    // neither replaced nor turned into a wireless one.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Sensors WHERE Name = 'Wired' AND Type = 0;")),
              QStringLiteral("1"));
}

TEST_F(NimbetDlgTest, ASensorTwoGatewaysReportIsEnteredOnce) {
    AddGateway(QStringLiteral("g-1"), QStringLiteral("One"), {SensorJson("dup", "Dup", 25600, 32768, 60)});
    AddGateway(QStringLiteral("g-2"), QStringLiteral("Two"), {SensorJson("dup", "Dup", 25600, 32768, 60)});
    // Called without a selection: the method goes over the gateways of the unit list, and the
    // sensor both of them hold must end up as one record.
    Run([&](NimbetDlg& dlg) { dlg.AddGatewaySensorsToSensorList(); });
    EXPECT_EQ(WirelessRecords(), QStringLiteral("Dup:1:undef:%1:dup").arg(Crc32OfText("dup")));
    // Reopened, the record is in the database's own list.
    Reopen();
    // The lookup takes a signed number, so an id above 2147483647 is passed as the negative value
    // with the same bits, for example 4294967295 as -1.
    ASSERT_NE(m_Db->FindWirelessSensor(int32_t(Crc32OfText("dup"))), nullptr);
}

TEST_F(NimbetDlgTest, SetAndRemoveWorkOnTheSelectedSensorRows) {
    Nimbet_Unit* gateway = AddGateway(QStringLiteral("g-1"), QStringLiteral("One"));
    ASSERT_NE(gateway, nullptr);
    // Keys 5, 9 and 12 as the shown rows 0, 1 and 2.
    gateway->Sensors[5] = NimbetSensorConfig{"s5", "Five", 5120, 1024, 60};
    gateway->Sensors[9] = NimbetSensorConfig{"s9", "Nine", 5120, 1024, 60};
    gateway->Sensors[12] = NimbetSensorConfig{"s12", "Twelve", 2560, 512, 120};
    // All three would be accepted, s9 as well. That s9 gets no request below is therefore due to
    // the selection and not to the gateway.
    for (const char* uuid : {"s5", "s9", "s12"})
        m_Gateway.AcceptConfiguration(uuid);
    BoxSeen seen;
    Run([&](NimbetDlg& dlg) {
        SelectRows(dlg.GetGatewayList(), {0});
        SelectRows(dlg.GetSensorList(), {0, 2});
        // Row numbers are turned into keys by their place in the table: rows 0 and 2 are the first
        // and third entries, keys 5 and 12.
        const NimbetSensorTable chosen = dlg.GetSelectedSensors();
        ASSERT_EQ(chosen.size(), 2u);
        EXPECT_EQ(chosen.begin()->first, 5u);
        EXPECT_EQ(chosen.rbegin()->first, 12u);
        EXPECT_EQ(chosen.at(12).Name, "Twelve");
        EXPECT_TRUE(Enabled(dlg, NimbetDlg::IDC_SET));
        EXPECT_TRUE(Enabled(dlg, NimbetDlg::IDC_REMOVE));
        EXPECT_TRUE(Enabled(dlg, NimbetDlg::IDC_ADD_TO_TREE));

        // Clears what was recorded before, so the counts below belong to this Set alone.
        m_Gateway.ClearRequests();
        AnswerNextBox(seen, &dlg);
        Click(dlg, NimbetDlg::IDC_SET);
        EXPECT_EQ(seen.text, QStringLiteral("Sensors were set"));
        EXPECT_EQ(seen.caption, QStringLiteral("Info"));
        const std::vector<GatewayRequest> put5 = m_Gateway.RequestsTo("/device/s5/configure");
        const std::vector<GatewayRequest> put12 = m_Gateway.RequestsTo("/device/s12/configure");
        ASSERT_EQ(put5.size(), 1u);
        ASSERT_EQ(put12.size(), 1u);
        EXPECT_EQ(put12[0].method, "PUT");
        // Searched for as a part of the query, so the test does not depend on what else the query
        // holds. The values are those of the sensor's own table entry.
        EXPECT_NE(put12[0].query.find("sample_rate=2560&trace_len=512&wakeup_interval=120"),
                  std::string::npos);
        EXPECT_TRUE(m_Gateway.RequestsTo("/device/s9/configure").empty());

        // A sensor the gateway refuses: nothing is shown.
        m_Gateway.AcceptConfiguration("s5", 202, 500);
        seen = BoxSeen{};
        // A box that should not appear is closed and recorded, so a wrong one fails the check
        // below instead of blocking the test.
        auto poll = WhenModal(
            [&](QWidget* box) {
                box->close();
                seen.shown = true;
            },
            &dlg);
        Click(dlg, NimbetDlg::IDC_SET);
        EXPECT_FALSE(seen.shown);
        // The watcher is still waiting, since no box came. It is removed here so that it does not
        // catch a later window.
        delete poll.data();

        Click(dlg, NimbetDlg::IDC_REMOVE);
        // Rows 0 and 2 are still selected after both Set commands, so Remove takes keys 5 and 12
        // out of the gateway's table and leaves 9.
        EXPECT_EQ(gateway->Sensors.size(), 1u);
        EXPECT_EQ(gateway->Sensors.count(9), 1u);
        EXPECT_EQ(dlg.GetSensorList()->model()->rowCount(), 1);
        EXPECT_EQ(Cell(dlg.GetSensorList(), 0, 0), QStringLiteral("Nine"));
    });
}

// A gateway gone after its header list: Set waits about one request time-out, not one per
// sensor, asks it for no further sensor, keeps painting meanwhile, and names the sensors that
// were not set.
TEST_F(NimbetDlgTest, SetAgainstAGatewayThatStoppedAnsweringAsksOnceAndNamesTheSensorsNotSet) {
    Nimbet_Unit* gateway = AddGateway(QStringLiteral("g-1"), QStringLiteral("One"));
    ASSERT_NE(gateway, nullptr);
    constexpr int kSensors = 5;
    for (int n = 1; n <= kSensors; ++n) {
        const std::string uuid = "s" + std::to_string(n);
        // The keys are checksums, so the rows need not follow the numbers in the names. The
        // expected names are therefore collected from the table itself below.
        gateway->Sensors[Crc32OfText(uuid)] =
            NimbetSensorConfig{uuid, "Sensor " + std::to_string(n), 5120, 1024, 60};
        // None of the sensors gets an answer. Asking all four selected ones would cost four
        // time-outs, which the elapsed time and the request count would both show.
        m_Gateway.SetReply("/device/" + uuid + "/cache/all", GatewayReply{0, "", 0, true, {}});
    }
    // Rows in key order; the last row stays unselected.
    QStringList chosen;
    for (const auto& [key, sensor] : gateway->Sensors)
        chosen << QString::fromStdString(sensor.Name);
    chosen.removeLast();
    Run([&](NimbetDlg& dlg) {
        SelectRows(dlg.GetGatewayList(), {0});
        SelectRows(dlg.GetSensorList(), {0, 1, 2, 3});
        dlg.show();
        QTest::qWait(20);
        m_Gateway.ClearRequests();

        QImage during;
        QTimer painter;
        painter.setSingleShot(true);
        std::chrono::steady_clock::time_point start;
        double paintedMs = -1;
        // Runs only if the dialog handles events while Set waits for the gateway. The time is
        // taken after the grab, so it includes the painting.
        QObject::connect(&painter, &QTimer::timeout, [&] {
            during = dlg.grab().toImage();
            paintedMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        });
        // 300 ms lies well inside the 2 s the gateway is waited for, so the picture is taken in
        // the middle of the wait.
        painter.start(300);
        BoxSeen seen;
        QPixmap box;
        // A watcher of its own, because the box is also to be saved as a picture. Its text, icon
        // and image are taken before the click that closes it.
        auto poll = WhenModal(
            [&](QWidget* modal) {
                auto* message = qobject_cast<QMessageBox*>(modal);
                if (!message)
                    return;
                seen.shown = true;
                seen.text = message->text();
                seen.caption = message->windowTitle();
                seen.icon = message->icon();
                box = message->grab();
                message->buttons().front()->click();
            },
            &dlg);
        start = std::chrono::steady_clock::now();
        Click(dlg, NimbetDlg::IDC_SET);
        const double elapsedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        delete poll.data();

        // The first time-out ends the command, so the other three selected sensors are not asked
        // for.
        EXPECT_EQ(m_Gateway.Requests().size(), 1u) << "the gateway is asked for one sensor only";
        // The limit is 4000 ms. One time-out of 2 s fits below it, while a second one would
        // already reach it and four would take 8 s.
        EXPECT_LT(elapsedMs, 2 * 2000.0) << "one request time-out is 2 s";
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.caption, QStringLiteral("Error"));
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        const QStringList lines = seen.text.split(QRegularExpression(QStringLiteral("\\r?\\n")));
        // The message comes first, then the four selected sensors in row order. The one that did
        // time out is named along with those never asked for.
        EXPECT_EQ(lines, QStringList{g_strNimbetDlg.GatewayDidNotAnswerSensorsNotSet} + chosen)
            << seen.text.toStdString();
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        box.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/nimbet-dialog-sensors-not-set.png"));

        // Painted during the wait: the unselected row keeps its stripe.
        ASSERT_FALSE(during.isNull());
        // Had Set blocked the event loop, the timer would have fired only after the 2 s wait and
        // the time would be well above this limit.
        EXPECT_LT(paintedMs, 1000.0) << "the window did not answer during the wait";
        during.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/nimbet-dialog-setting-sensors.png"));
        QTreeView* sensors = dlg.GetSensorList();
        const QRect wakeup = sensors->visualRect(sensors->model()->index(kSensors - 1, 3));
        // The point lies 3 pixels inside the right edge of the last column, clear of the left-hand
        // text. It is mapped to the dialog because the picture is of the whole dialog.
        const QPoint probe =
            sensors->viewport()->mapTo(&dlg, QPoint(wakeup.right() - 3, wakeup.center().y()));
        const ListColourSet& colours = GetListColourSet();
        // The last row has index 4, an even one, so it shows the even colour.
        EXPECT_EQ(during.pixelColor(probe), (kSensors - 1) % 2 == 0 ? colours.clrRowEven : colours.clrRowOdd);
    });
}

TEST_F(NimbetDlgTest, DropDownsOfferTheRatesAndCountsAndCommitTheChosenOne) {
    Nimbet_Unit* gateway =
        AddGateway(QStringLiteral("g-1"), QStringLiteral("One"),
                   {SensorJson("a", "Alpha", 25600, 32768, 60), SensorJson("b", "Beta", 5120, 4096, 3600)});
    ASSERT_NE(gateway, nullptr);
    const uint32_t alpha = Crc32OfText("a");
    // Rows follow the keys, and the keys are checksums, so the row of Alpha has to be worked out
    // by comparing the two.
    const int alphaRow = alpha < Crc32OfText("b") ? 0 : 1;
    Run([&](NimbetDlg& dlg) {
        SelectRows(dlg.GetGatewayList(), {0});
        QTreeView* sensors = dlg.GetSensorList();
        // The cells need their places on screen before a double click can hit one.
        dlg.show();
        QTest::qWait(20);

        DoubleClickCell(sensors, alphaRow, 1);
        NimbetDropDown* combo = dlg.GetDropDown();
        ASSERT_TRUE(dlg.IsDropDownOpen());
        ASSERT_TRUE(combo->isVisible());
        ASSERT_EQ(combo->count(), 7);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("256"));
        // The list opens on the sensor's present rate, in the same grouped form as its entries.
        EXPECT_EQ(combo->currentText(), FormatUIntGrouped(25600));
        // Over the cell it edits.
        const QRect cell = sensors->visualRect(sensors->model()->index(alphaRow, 1));
        // The drop-down is placed in the dialog's coordinates, so the cell's corner is mapped from
        // the list's viewport before the two are compared.
        EXPECT_EQ(combo->pos(), sensors->viewport()->mapTo(&dlg, cell.topLeft()));
        Save(&dlg, QStringLiteral("nimbet-dialog-rate-dropdown"));
        QWidget* popup = combo->view()->window();
        ASSERT_TRUE(popup->isVisible());
        {
            // The dialog with its open list drawn where it shows.
            QImage picture = dlg.grab().toImage();
            QPainter painter(&picture);
            // The open list is a window of its own and is missing from the dialog's picture, so it
            // is drawn in at its place.
            painter.drawPixmap(dlg.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
            painter.end();
            QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
            picture.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/nimbet-dialog-sensors-open-dropdown.png"));
        }
        {
            // The unselected row keeps its stripe beside the list.
            const int other = 1 - alphaRow;
            const QImage rows = sensors->viewport()->grab().toImage();
            const QRect wakeup = sensors->visualRect(sensors->model()->index(other, 3));
            const ListColourSet& colours = GetListColourSet();
            EXPECT_EQ(rows.pixelColor(wakeup.right() - 3, wakeup.center().y()),
                      other % 2 == 0 ? colours.clrRowEven : colours.clrRowOdd);
        }
        // The entry is found by its text, so the number must be grouped in the same way as the
        // drop-down groups it.
        combo->view()->setCurrentIndex(combo->model()->index(combo->findText(FormatUIntGrouped(12800)), 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
        EXPECT_FALSE(dlg.IsDropDownOpen());
        EXPECT_FALSE(combo->isVisible());
        // Return in the open list writes the value to the gateway's table at once and refreshes
        // the row. The file is not involved until the dialog is closed with OK.
        EXPECT_EQ(gateway->Sensors.at(alpha).SampleRate, 12800);
        EXPECT_EQ(Cell(sensors, alphaRow, 1), FormatIntGrouped(12800));

        DoubleClickCell(sensors, alphaRow, 2);
        ASSERT_TRUE(dlg.IsDropDownOpen());
        // Both ends and the number of entries fit a doubling series: 64 doubled 15 times is
        // 2097152, the sixteenth entry.
        ASSERT_EQ(combo->count(), 16);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("64"));
        EXPECT_EQ(combo->itemText(15), FormatUIntGrouped(2097152));
        EXPECT_EQ(combo->currentText(), FormatUIntGrouped(32768));
        // Escape in the open list closes only the list.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        EXPECT_FALSE(combo->isVisible());
        EXPECT_TRUE(dlg.isVisible());
        // The count is still the stored one, so opening the list and leaving it with Escape
        // changes nothing.
        EXPECT_EQ(gateway->Sensors.at(alpha).TraceLen, 32768);

        // Column 0 is not editable.
        DoubleClickCell(sensors, alphaRow, 0);
        EXPECT_FALSE(dlg.IsDropDownOpen());
        EXPECT_FALSE(dlg.IsEditBoxOpen());
    });
}

TEST_F(NimbetDlgTest, WakeupTextsAreDurationsAndGarbledOnesAreRefused) {
    Nimbet_Unit* gateway = AddGateway(QStringLiteral("g-1"), QStringLiteral("One"),
                                      {SensorJson("a", "Alpha", 25600, 32768, 60)});
    ASSERT_NE(gateway, nullptr);
    const uint32_t key = Crc32OfText("a");
    BoxSeen seen;
    Run([&](NimbetDlg& dlg) {
        SelectRows(dlg.GetGatewayList(), {0});
        QTreeView* sensors = dlg.GetSensorList();
        dlg.show();
        QTest::qWait(20);
        QLineEdit* edit = dlg.GetEditBox();

        DoubleClickCell(sensors, 0, 3);
        ASSERT_TRUE(dlg.IsEditBoxOpen());
        EXPECT_EQ(edit->text(), QStringLiteral("1m"));
        // The cursor stands behind the last character of "1m", so typing adds to the text.
        EXPECT_EQ(edit->cursorPosition(), 2);
        edit->setText(QStringLiteral("1m30s"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(edit->isVisible());
        EXPECT_TRUE(dlg.isVisible());
        // "1m30s" is 60 + 30 = 90 seconds, and the cell then shows the same text again.
        EXPECT_EQ(gateway->Sensors.at(key).WakeupInterval, 90);
        EXPECT_EQ(Cell(sensors, 0, 3), QStringLiteral("1m30s"));

        // One text has an unknown unit letter, one is empty and one puts the unit before the
        // number. The box is opened anew for each, because a refused text closes it and leaves the
        // 90 seconds in place.
        for (const char* text : {"1x2", "", "m5"}) {
            DoubleClickCell(sensors, 0, 3);
            ASSERT_TRUE(dlg.IsEditBoxOpen());
            edit->setText(QString::fromLatin1(text));
            seen = BoxSeen{};
            AnswerNextBox(seen, &dlg);
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_TRUE(seen.shown) << text;
            EXPECT_EQ(seen.text, QStringLiteral("Invalid value")) << text;
            EXPECT_EQ(seen.caption, QStringLiteral("Warning")) << text;
            EXPECT_EQ(seen.icon, QMessageBox::Warning) << text;
            EXPECT_EQ(gateway->Sensors.at(key).WakeupInterval, 90) << text;
            EXPECT_FALSE(edit->isVisible()) << text;
        }

        // Escape hides the box, changes nothing and leaves the dialog open.
        DoubleClickCell(sensors, 0, 3);
        // A valid text, so the value stays at 90 because of Escape and not because the text was
        // refused.
        edit->setText(QStringLiteral("2h"));
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_FALSE(edit->isVisible());
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(gateway->Sensors.at(key).WakeupInterval, 90);

        // Leaving the box commits.
        dlg.activateWindow();
        // A widget gets the focus only in an active window. Without this wait the edit might have
        // no focus to lose, and the commit would not be tested.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        DoubleClickCell(sensors, 0, 3);
        ASSERT_TRUE(edit->hasFocus());
        edit->setText(QStringLiteral("2m"));
        // Moving the focus to the list is all that happens here, no key is pressed, and "2m" is
        // stored as 120 seconds.
        sensors->setFocus();
        EXPECT_FALSE(dlg.IsEditBoxOpen());
        EXPECT_EQ(gateway->Sensors.at(key).WakeupInterval, 120);
    });
}

TEST_F(NimbetDlgTest, GatewayNameAndAddressAreEditedInPlace) {
    Nimbet_Unit* gateway = AddGateway(QStringLiteral("g-1"), QStringLiteral("One"));
    ASSERT_NE(gateway, nullptr);
    Run([&](NimbetDlg& dlg) {
        QTreeView* list = dlg.GetGatewayList();
        dlg.show();
        QTest::qWait(20);
        QLineEdit* edit = dlg.GetEditBox();
        DoubleClickCell(list, 0, 0);
        ASSERT_TRUE(dlg.IsEditBoxOpen());
        EXPECT_EQ(edit->text(), QStringLiteral("One"));
        edit->setText(QStringLiteral("Hall 2"));
        Save(&dlg, QStringLiteral("nimbet-dialog-name-edit"));
        {
            // The box covers the name cell and ends with it: the address cell beside keeps the row's colour.
            const QImage picture = dlg.grab().toImage();
            const QRect box = edit->geometry();
            // The first point is 4 pixels inside the box. The second is 12 further right, 8 pixels
            // past its edge and in the address cell, so it would have the edit's colour only if
            // the box were too wide.
            const QPoint inBox(box.right() - 4, box.center().y());
            EXPECT_EQ(picture.pixelColor(inBox), edit->palette().color(QPalette::Base));
            EXPECT_NE(picture.pixelColor(inBox + QPoint(12, 0)), edit->palette().color(QPalette::Base));
        }
        QTest::keyClick(edit, Qt::Key_Return);
        // The new name is in the unit itself as well as in the row. It reaches the file only when
        // the dialog is closed with OK.
        EXPECT_EQ(gateway->GetName(), QStringLiteral("Hall 2"));
        EXPECT_EQ(Cell(list, 0, 0), QStringLiteral("Hall 2"));

        DoubleClickCell(list, 0, 1);
        EXPECT_EQ(edit->text(), m_Gateway.BaseUrlText());
        edit->setText(QStringLiteral("http://10.0.0.9:8080"));
        QTest::keyClick(edit, Qt::Key_Escape);
        // Escape drops the typed address, and the unit keeps the one it was stored with.
        EXPECT_EQ(gateway->GetNetId(), m_Gateway.BaseUrlText());
    });
}

TEST_F(NimbetDlgTest, AddToTreeBuildsThePointsAndCells) {
    AddGateway(
        QStringLiteral("g-1"), QStringLiteral("Gateway A"),
        {SensorJson("u-1", "Pump DE", 25600, 32768, 60), SensorJson("u-2", "Pump NDE", 2559, 4096, 60)});
    // The gateway answers but reports no sensors, so the points below are built from the sensors
    // stored with it.
    ReplyHeaders("");
    Run([&](NimbetDlg& dlg) {
        SelectRows(dlg.GetGatewayList(), {0});
        // Selecting a row enables the button but does not limit the build: one sensor is selected
        // here and both get a point.
        SelectRows(dlg.GetSensorList(), {0});
        Click(dlg, NimbetDlg::IDC_ADD_TO_TREE);
    });
    const QString unitBranch =
        Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name = 'Gateway A' AND Type = 1;"));
    // The id is put into the queries below, which would not be valid SQL with an empty text, so
    // the test stops here if the branch is missing.
    ASSERT_FALSE(unitBranch.isEmpty());
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT group_concat(Name || ':' || Type, ',') FROM (SELECT Name, Type FROM "
                            "Tbl_Tree WHERE Parent = %1 ORDER BY Name);")
                 .arg(unitBranch)),
        QStringLiteral("Pump DE:5,Pump NDE:5"));
    // Counts the cells of both points together, as the inner query takes all children of the
    // gateway's branch.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE Parent IN (SELECT ID FROM Tbl_Tree "
                                  "WHERE Parent = %1);")
                       .arg(unitBranch)),
              QStringLiteral("31"));
}

TEST_F(NimbetDlgTest, AddToTreeReportsAGatewayThatDoesNotAnswer) {
    AddGateway(QStringLiteral("g-1"), QStringLiteral("Gateway A"),
               {SensorJson("u-1", "Pump DE", 25600, 32768, 60)});
    m_Gateway.SetReply("/device/all/header", GatewayReply{500, "", 0, false, {}});
    BoxSeen seen;
    Run([&](NimbetDlg& dlg) {
        SelectRows(dlg.GetGatewayList(), {0});
        AnswerNextBox(seen, &dlg);
        // No sensor row is selected, so the button is off and the handler is called directly.
        dlg.OnAddToTree();
    });
    EXPECT_EQ(seen.text, QStringLiteral("Err get sensors"));
    EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    // The gateway is asked before the tree is touched, so a failed request leaves no branch
    // behind.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree WHERE Name = 'Gateway A';")),
              QStringLiteral("0"));
}

// Enter with no editor open is the OK button: the unit list is stored. Escape reads it again, so
// the edits are gone from memory as well as from the file.
TEST_F(NimbetDlgTest, EnterStoresTheUnitListAndEscapeDropsTheEdits) {
    AddGateway(QStringLiteral("g-1"), QStringLiteral("One"), {SensorJson("a", "Alpha", 25600, 32768, 60)});
    const uint32_t key = Crc32OfText("a");
    // Makes two kinds of edit, a changed sensor in a stored gateway and an added gateway, so both
    // can be checked as dropped or stored. The focus goes to the list because the key that follows
    // must find no editor open.
    auto changeRate = [&](NimbetDlg& dlg) {
        SelectRows(dlg.GetGatewayList(), {0});
        dlg.GetSelectedGateway()->Sensors.at(key).SampleRate = 512;
        Click(dlg, NimbetDlg::IDC_ADD);
        dlg.GetGatewayList()->setFocus();
    };
    int result = Run([&](NimbetDlg& dlg) {
        changeRate(dlg);
        QTest::keyClick(dlg.GetGatewayList(), Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(result, platform::ui::IDCANCEL);
    // The added gateway is gone and the rate is back at its stored value. The unit is fetched
    // again, since a pointer from before the list was reread might no longer be valid.
    ASSERT_EQ(Gateways().size(), 1u);
    EXPECT_EQ(dynamic_cast<Nimbet_Unit*>(Gateways()[0])->Sensors.at(key).SampleRate, 25600);

    result = Run([&](NimbetDlg& dlg) {
        changeRate(dlg);
        // The edits are made a second time because Escape dropped the first ones.
        QTest::keyClick(dlg.GetGatewayList(), Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(result, platform::ui::IDOK);
    Reopen();
    // The stored gateway and the added one are both in the file, and the changed rate of g-1 came
    // with them.
    ASSERT_EQ(Gateways().size(), 2u);
    EXPECT_EQ(
        dynamic_cast<Nimbet_Unit*>(Units()->FindUnit(QStringLiteral("g-1")))->Sensors.at(key).SampleRate,
        512);
}

} // namespace
