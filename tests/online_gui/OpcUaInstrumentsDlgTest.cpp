// The OPC UA units dialog and its edit dialog on a real database file: the rows of each type,
// add, edit and delete with OK and Cancel, the edit dialog's Enter rules and checks, the generic
// and the Ostrel tree builds against the OPC UA test server, and the client certificate.
#include "tests/database/CellDataFileSupport.h"
#include "tests/online/opcua/OstrelAddressSpace.h"
#include "tests/online/opcua/UaTestServer.h"
#include "tests/support/ModalDriver.h"

#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "controls/ListColourSet.h"
#include "controls/MyTree.h"
#include "controls/ZebraList.h"
#include "core/DbSecrets.h"
#include "core/ProgramFolders.h"
#include "database/DbHelpers.h"
#include "database/IOnlineUnit.h"
#include "database/OnlineUnitList.h"
#include "database/Progress.h"
#include "model/cells/CellXml.h"
#include "online/gui/OpcGenericDlg.h"
#include "online/gui/OpcUaInstrumentsDlg.h"
#include "online/gui/UaInstrEditDlg.h"
#include "online/opcda/OpcDataLoader.h"
#include "online/opcua/OpcUaClientCert.h"
#include "online/opcua/OpcUaOstrel.h"
#include "online/opcua/OpcUaTypeParams.h"
#include "online/opcua/OpcUaUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTreeView>
#include <QTreeWidget>

#include <atomic>
#include <memory>
#include <thread>

using namespace modaltest;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

namespace {

// The unit type as the dialog takes it in its constructor; it is also the number between the Type
// tags of a stored unit's parameters, which StoredUnits searches for.
constexpr int kOstrel = 2;
constexpr int kOpcUaInstrumentsDlgGeneric = 7;

// The database window as the dialog reaches it: only its tree window.
class TreeHost : public QObject, public IGraphHost {
public:
    // The tree is borrowed: it must outlive the host, so the tests declare the tree first and the
    // host after it.
    explicit TreeHost(CMyTree* tree) : m_Tree(tree) {}
    void AttachRecordList(IDbGraphWnd*) override {}
    void DetachRecordList(IDbGraphWnd*) override {}
    void RefreshDataList() override {}
    void SelectRecordAtTime(double) override {}
    CLBDataList* GetDataList() const override { return nullptr; }
    void UpdateAllGraphs(int, int) override {}
    bool ReloadGraphs() override { return false; }
    CDBTree* GetTree() const override { return nullptr; }
    // The one accessor here with a real answer; the other getters return null and the commands do
    // nothing, so a build can change the tree window but no graph or list.
    CMyTree* GetTreeWindow() const override { return m_Tree; }
    void InvalidateTree(bool) override {}
    void RefreshTreeStates() override {}
    void RefillGraphRibbonLists() override {}
    void RemoveShownCellOf(IDbGraphWnd*) override {}
    void FocusDatabaseTree() override {}
    void UpdateTabSeverityIcons() override {}
    void AddCellsToMatchingRoutes(const std::vector<CDataCell*>&) override {}
    void PlayActiveGraphSound() override {}
    void RestartAutoRefreshCountdown() override {}
    void ShowGraphRibbonCategory() override {}
    void RefreshGraphRibbonLists() override {}

private:
    CMyTree* m_Tree;
};

// The progress window's text output: what the build reported, from its worker.
class ProgressTexts : public I_InfoWnd {
public:
    int SetTitle(const QString& title) override { return Add("T:" + title); }
    int SetInfoText(const QString& text) override { return Add("I:" + text); }
    // Progress values are dropped, so events holds texts alone and an empty list means that
    // nothing was reported in words.
    int SetInfoValue(double) override { return 0; }
    // Titles arrive with the prefix T: and info texts with I:, which keeps the two kinds apart in
    // one list in the order of their arrival.
    int Add(const QString& event) {
        // The calls come from the worker thread while the test reads events on the GUI thread, so
        // both sides take this lock.
        std::lock_guard lock(m_Lock);
        events << event;
        return 0;
    }
    std::mutex m_Lock;
    QStringList events;
};

QString OpcUaInstrumentsDlgArtefactPath(const QString& name) {
    // Creating a folder that exists already succeeds, so no test depends on another one having
    // made it first.
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    return QStringLiteral(ORVEX_ARTEFACT_DIR "/") + name;
}

// A file that cannot be opened gives the same empty array as an empty file. Two failed reads would
// therefore compare equal, so a caller that compares contents must first check that they are not
// empty.
QByteArray OpcUaInstrumentsDlgReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class T> T* Control(QWidget* window, int id) {
    return Item<T>(window, id);
}

// The click goes through the widget's mouse events, so a disabled button does not react; a direct
// call of the dialog's handler would hide that.
void OpcUaInstrumentsDlgClick(QWidget* window, int id) {
    QTest::mouseClick(Control<QPushButton>(window, id), Qt::LeftButton);
}

// Types the text into the line edit in place of what it held.
void Type(QWidget* window, int id, const QString& text) {
    // A failed assertion leaves this helper only, not the test that called it, so the caller runs
    // on with the field as it was.
    auto* edit = Control<QLineEdit>(window, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    // With all the old text selected, the first typed key replaces it; without the selection the
    // keys would be inserted beside it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // An empty text sends no key, so the selected old text would stay in the field; it has to be
    // cleared by a direct call.
    if (text.isEmpty())
        edit->clear();
}

// Each test gets its own database file, at most one open units dialog and, if it calls Serve, its
// own server. The dialog works on the unit list of that same database, so a test can compare the
// rows, the list in memory and the stored rows.
class OpcUaDlgTest : public dbtest::CellDataFileTest {
protected:
    void SetUp() override {
        dbtest::CellDataFileTest::SetUp();
        // The list stripes' colours, as the program sets them at start.
        g_FixedGdiSet.Init();
        MakeFile(m_File, QStringLiteral("plant"));
    }
    void TearDown() override {
        // The dialog was given the raw database pointer, so it has to go before the database is
        // closed and freed.
        dlg.reset();
        // These hooks are set through free functions and outlast the test object. The tests
        // install lambdas that refer to their own local variables, so a hook left in place would
        // reach into a finished test when the next one runs.
        SetDbWindowFinder(nullptr);
        SetProgressRunner(nullptr);
        SetOstrelPauseFunction(nullptr);
        if (m_File.db)
            m_File.db->CloseDatabase();
        m_File.db.reset();
        m_Server.reset();
        dbtest::CellDataFileTest::TearDown();
    }

    // The pointer is valid until the file object is closed or opened again; fetch it anew after
    // that rather than keeping it.
    I_Db* Db() { return m_File.db.get(); }
    COnlineUnitList* List() { return Db()->GetOnlineUnitManager(); }

    QString AddStoredUnit(const QString& name, const QString& netId, int type, int enable = 1,
                          const QString& comment = {}) {
        // The counter is padded with zeros to twelve digits, so the first unit's GUID ends in
        // 000000000001 and the second's in 000000000002. This keeps the GUIDs of one test distinct
        // and well formed.
        const QString guid = QStringLiteral("5D3C0000-0000-4000-8000-%1").arg(++m_nGuids, 12, 10, QChar('0'));
        EXPECT_TRUE(List()->AddOrUpdateUnit(guid, name, type, netId, enable, 1, comment, 0, QString()));
        // Adding changes the list in memory; saving puts the unit into the file, where StoredUnits
        // counts it and where a later Cancel finds it again.
        EXPECT_TRUE(List()->SaveAll());
        return guid;
    }
    // Counts by a query on the file and not through the unit list, so it shows what has been saved
    // whatever the list in memory holds. The closing tag in the pattern keeps type 7 from matching
    // 70. Output that is not a number gives 0.
    int StoredUnits(int type) const {
        return m_File
            .Tool(
                QStringLiteral("SELECT count(*) FROM Tbl_OnlineUnits WHERE Params LIKE '%<Type>%1</Type>%';")
                    .arg(type))
            .trimmed()
            .toInt();
    }
    COPCUAInstrumentsDlg& Open(int type) {
        // The new dialog is built first and the previous one is destroyed by the assignment, so a
        // reference from an earlier Open is dead after this line.
        dlg = std::make_unique<COPCUAInstrumentsDlg>(Db(), type);
        // The dialog is created and shown without a modal loop of its own, so control returns to
        // the test, which then drives it step by step.
        dlg->Create(nullptr);
        dlg->show();
        return *dlg;
    }
    // Reads the text through the model as the list shows it; a row or column outside the model
    // gives an empty string.
    QString Cell(int row, int column) const { return dlg->GetModel()->index(row, column).data().toString(); }
    int Rows() const { return dlg->GetModel()->rowCount(); }
    // The point is in the coordinates of the list's viewport, so mouse events made with it must be
    // sent to the viewport and not to the list widget.
    QPoint RowPoint(int row) const {
        return dlg->GetList()->visualRect(dlg->GetModel()->index(row, 0)).center();
    }
    // Null both when no unit has the name and when the unit found is of another class; callers
    // assert on it before they read its fields.
    COPCUA_Unit* UnitNamed(const QString& name) {
        return dynamic_cast<COPCUA_Unit*>(List()->FindUnitByName(name));
    }
    // The test server with the plant folder of four variables.
    bool Serve() {
        // Temp is served first, but the generic dialog's test expects Flow, Load and Spare in rows
        // 0 to 2. Renaming or adding a variable here shifts those rows and changes the count of
        // eight expected there.
        const QJsonArray nodes{
            UaFolderNode("ns=2;s=Plant", "Plant", {}, "object"),
            UaVariableNode("ns=2;s=Plant.Temp", "Temp", "Double", 61.5, "ns=2;s=Plant"),
            UaVariableNode("ns=2;s=Plant.Flow", "Flow", "Double", 12.25, "ns=2;s=Plant"),
            UaVariableNode("ns=2;s=Plant.Load", "Load", "Double", 80, "ns=2;s=Plant"),
            UaVariableNode("ns=2;s=Plant.Spare", "Spare", "Double", 1, "ns=2;s=Plant"),
        };
        return Serve(QJsonObject{{"nodes", nodes}});
    }
    bool Serve(const QJsonObject& config) {
        m_Server = std::make_unique<UaTestServer>(m_ServerDir.path(), config);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here with the server's error text and the result lets the caller stop.
        EXPECT_TRUE(m_Server->Started()) << m_Server->Error().toStdString();
        return m_Server->Started();
    }
    // Valid after Serve only: before it there is no server object to ask.
    QString ServerUrl() const { return QString::fromUtf8(m_Server->Url()); }

    dbtest::PlantFile m_File;
    std::unique_ptr<COPCUAInstrumentsDlg> dlg;
    // Declared before the server and therefore destroyed after it, so the folder exists for as
    // long as the server object does.
    QTemporaryDir m_ServerDir;
    std::unique_ptr<UaTestServer> m_Server;

private:
    // The framework makes a new fixture object for each test, so the numbering starts again at 1
    // every time.
    int m_nGuids = 0;
};

} // namespace

// Each type shows its own units with their texts; a deleted unit leaves the rows at once, Cancel
// brings it back from the database.
TEST_F(OpcUaDlgTest, ListsItsTypeAndDropsDeletedRowsAtOnce) {
    AddStoredUnit("Rack hall", "opc.tcp://10.0.0.5:4840", kOstrel, 1, "rack");
    AddStoredUnit("Line 1", "opc.tcp://10.0.0.6:4840", kOpcUaInstrumentsDlgGeneric, 1, "first line");
    // The one unit stored with 0 for its enable value; it gives the No in the Use column below.
    AddStoredUnit("Line 2", "opc.tcp://10.0.0.7:4840", kOpcUaInstrumentsDlgGeneric, 0);
    AddStoredUnit("Line 3", "opc.tcp://10.0.0.8:4840", kOpcUaInstrumentsDlgGeneric);

    COPCUAInstrumentsDlg& ostrel = Open(kOstrel);
    EXPECT_EQ(ostrel.windowTitle(), QStringLiteral("OPC_UA Ostrel"));
    // Asserted rather than expected, because the checks that follow read row 0.
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Rack hall"));
    EXPECT_EQ(Control<QPushButton>(&ostrel, COPCUAInstrumentsDlg::IDC_CREATE_TREE)->text(),
              QStringLiteral("Create tree"));
    EXPECT_TRUE(Control<QPushButton>(&ostrel, COPCUAInstrumentsDlg::IDC_CREATE_TREE)->isVisible());
    EXPECT_EQ(Control<QPushButton>(&ostrel, COPCUAInstrumentsDlg::IDC_CERT)->text(),
              QStringLiteral("Gen. Cert."));
    OpcUaInstrumentsDlgClick(&ostrel, onlinegui::IDC_CANCEL);

    COPCUAInstrumentsDlg& d = Open(kOpcUaInstrumentsDlgGeneric);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("OPC_UA GENERIC"));
    ASSERT_EQ(Rows(), 3);
    const QStringList headings{"Name", "Network ID (IP/Computer Name)", "Comment", "Use"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(d.GetModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headings[c]);
        // Each heading whole in its column.
        EXPECT_GE(d.GetList()->columnWidth(c), d.GetList()->header()->sectionSizeHint(c)) << c;
    }
    EXPECT_EQ(QStringList({Cell(0, 0), Cell(0, 1), Cell(0, 2), Cell(0, 3)}),
              QStringList({"Line 1", "opc.tcp://10.0.0.6:4840", "first line", "Yes"}));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("No"));
    // The dialog selects its first row when it opens, so Edit can be used at once; later tests
    // rely on this and press Edit without choosing a row.
    EXPECT_EQ(d.GetSelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(d.GetDlgItem(onlinegui::IDC_EDIT)->isEnabled());
    // Pending layout and paint events are handled first, so that the picture shows the finished
    // dialog.
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(OpcUaInstrumentsDlgArtefactPath("online-opcua-units-dialog.png")));
    // Unselected rows are striped: the comment column's empty cells of rows 1 and 2 show the two
    // stripe colours.
    d.GetList()->selectionModel()->clearSelection();
    // Clearing the selection only schedules a repaint; it has to be carried out before the pixels
    // are read.
    QApplication::processEvents();
    // The viewport is pictured and not the whole list, so the rectangles from visualRect, which
    // leave out the header, address the picture directly.
    const QImage picture = d.GetList()->viewport()->grab().toImage();
    const ListColourSet& colours = GetListColourSet();
    // Both units were stored without a comment, so the pixel in the middle of the cell is
    // background and not part of a letter. Row 1 must show the odd colour and row 2 the even one.
    for (int row : {1, 2}) {
        const QRect cell = d.GetList()->visualRect(d.GetModel()->index(row, 2));
        EXPECT_EQ(picture.pixelColor(cell.center()).rgb(),
                  (row % 2 == 0 ? colours.clrRowEven : colours.clrRowOdd).rgb())
            << row;
    }
    d.SelectRow(0);

    // Ctrl+A selects the three rows: Edit off, Delete on.
    QTest::keyClick(d.GetList(), Qt::Key_A, Qt::ControlModifier);
    // Edit works on one unit at a time and Delete on any number of them, which is why the two
    // buttons part ways here.
    EXPECT_EQ(d.GetSelectedRows().size(), 3u);
    EXPECT_FALSE(d.GetDlgItem(onlinegui::IDC_EDIT)->isEnabled());
    EXPECT_TRUE(d.GetDlgItem(onlinegui::IDC_DELETE)->isEnabled());
    EXPECT_EQ(d.GetSelectedUnits().size(), 3u);

    d.SelectRow(1);
    EXPECT_EQ(d.GetSelectedUnit(), UnitNamed("Line 2"));
    OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_DELETE);
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(QStringList({Cell(0, 0), Cell(1, 0)}), QStringList({"Line 1", "Line 3"}));
    // The row has gone from the dialog and the file still has all three units: deleting touches
    // the list in memory until OK.
    EXPECT_EQ(StoredUnits(kOpcUaInstrumentsDlgGeneric), 3);
    OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_CANCEL);
    EXPECT_EQ(d.result(), IDCANCEL);
    // The list in memory is back at three as well, not just the file; a Cancel that merely closed
    // the dialog would leave two here.
    EXPECT_EQ(List()->CountUnits(kOpcUaInstrumentsDlgGeneric), 3);
    EXPECT_EQ(StoredUnits(kOpcUaInstrumentsDlgGeneric), 3);

    // OK stores the deletion.
    Open(kOpcUaInstrumentsDlgGeneric).SelectRow(2);
    OpcUaInstrumentsDlgClick(dlg.get(), onlinegui::IDC_DELETE);
    OpcUaInstrumentsDlgClick(dlg.get(), onlinegui::IDC_OK);
    EXPECT_EQ(dlg->result(), IDOK);
    EXPECT_EQ(StoredUnits(kOpcUaInstrumentsDlgGeneric), 2);
    // Saving the generic dialog leaves the unit of the other type alone.
    EXPECT_EQ(StoredUnits(kOstrel), 1);
}

// Add and Cancel leave the database as it was; Add and OK store the unit with its login and
// backup endpoint in the type parameters, the password not in clear.
TEST_F(OpcUaDlgTest, AddStoresOnlyAtOk) {
    // One unit exists beforehand, so the new one must appear as row 1 and the counts have to stay
    // at 1 until OK.
    AddStoredUnit("Line 1", "opc.tcp://10.0.0.6:4840", kOpcUaInstrumentsDlgGeneric);
    // Runs while the edit dialog is open. The same entries serve the run that is cancelled and the
    // one that is kept, so the two differ in the closing button and in how Add is started.
    const auto fillIn = [](QWidget* edit) {
        EXPECT_EQ(edit->windowTitle(), QStringLiteral("Add"));
        Type(edit, UAInstrEditDlg::IDC_NETID, "opc.tcp://10.0.0.9:4840");
        Type(edit, UAInstrEditDlg::IDC_NAME, "Line 9");
        // The box is ticked when the dialog opens and the login fields are disabled with it. It
        // has to be cleared before the user name and password are typed, or the keys would not
        // reach them.
        ClickIndicator(Control<QCheckBox>(edit, UAInstrEditDlg::IDC_ANONYMOUS));
        Type(edit, UAInstrEditDlg::IDC_USER, "operator");
        Type(edit, UAInstrEditDlg::IDC_PASSWORD, "Pass-7391-word");
        // For the same reason the backup box comes before the backup endpoint.
        ClickIndicator(Control<QCheckBox>(edit, UAInstrEditDlg::IDC_SECONDARY));
        Type(edit, UAInstrEditDlg::IDC_SECONDARY_NETID, "opc.tcp://10.0.1.9:4840");
        PressOk(edit);
    };

    COPCUAInstrumentsDlg& d = Open(kOpcUaInstrumentsDlgGeneric);
    {
        // The steps must be in place before the click, because Add opens a modal dialog and
        // returns only once that is closed.
        ModalSteps steps({fillIn}, &d);
        OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_ADD);
        // Without this count the test could pass although no edit dialog had opened, since the
        // checks inside the step would not have run.
        EXPECT_EQ(steps.done, 1u);
    }
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("Line 9"));
    OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_CANCEL);
    EXPECT_EQ(StoredUnits(kOpcUaInstrumentsDlgGeneric), 1);
    EXPECT_EQ(List()->CountUnits(kOpcUaInstrumentsDlgGeneric), 1);

    // A new dialog on the list that Cancel restored; what the first run entered plays no part in
    // it.
    Open(kOpcUaInstrumentsDlgGeneric);
    {
        ModalSteps steps({fillIn}, dlg.get());
        // The Insert key in the list has to do the same as the Add button used above.
        QTest::keyClick(dlg->GetList(), Qt::Key_Insert);
        EXPECT_EQ(steps.done, 1u);
    }
    OpcUaInstrumentsDlgClick(dlg.get(), onlinegui::IDC_OK);
    EXPECT_EQ(StoredUnits(kOpcUaInstrumentsDlgGeneric), 2);
    // All columns are read as one text, so the password would be found in whichever of them it had
    // been written.
    const QString row = m_File.Tool(QStringLiteral("SELECT * FROM Tbl_OnlineUnits WHERE Name = 'Line 9';"));
    EXPECT_FALSE(row.contains("Pass-7391-word")) << row.toStdString();

    // The reloaded unit has what was entered.
    ASSERT_TRUE(List()->LoadUnits());
    // Looked up after the reload, so the fields checked below come from the database and not from
    // the object the dialog edited.
    COPCUA_Unit* unit = UnitNamed("Line 9");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetUnitType(), kOpcUaInstrumentsDlgGeneric);
    EXPECT_EQ(unit->GetNetId(), QStringLiteral("opc.tcp://10.0.0.9:4840"));
    EXPECT_EQ(unit->Anonymous, 0);
    EXPECT_EQ(unit->User, QStringLiteral("operator"));
    // The stored row does not contain this text, yet loading gives it back whole, so it must be
    // stored in a form that can be reversed.
    EXPECT_EQ(unit->Password, QStringLiteral("Pass-7391-word"));
    EXPECT_EQ(unit->Secondary, 1);
    EXPECT_EQ(unit->SecondaryNetId, QStringLiteral("opc.tcp://10.0.1.9:4840"));
    EXPECT_TRUE(unit->GetCurrentValuesAvailable());
}

// A double click edits its row; the login and backup endpoint reach the unit at once and the
// database at OK. Edit without a selection says so.
TEST_F(OpcUaDlgTest, DoubleClickEditsTheRowAndOkStoresTheLogin) {
    AddStoredUnit("Line 1", "opc.tcp://10.0.0.6:4840", kOpcUaInstrumentsDlgGeneric);
    AddStoredUnit("Line 2", "opc.tcp://10.0.0.7:4840", kOpcUaInstrumentsDlgGeneric, 1, "second");
    COPCUAInstrumentsDlg& d = Open(kOpcUaInstrumentsDlgGeneric);

    // The edit dialog has closed by the time these are checked, so the step copies what it saw
    // into variables of the test.
    QString shownName, shownComment;
    bool userEnabled = true;
    {
        ModalSteps steps({[&](QWidget* edit) {
                             EXPECT_EQ(edit->windowTitle(), QStringLiteral("Edit"));
                             shownName = Control<QLineEdit>(edit, UAInstrEditDlg::IDC_NAME)->text();
                             shownComment =
                                 Control<QPlainTextEdit>(edit, UAInstrEditDlg::IDC_COMMENT)->toPlainText();
                             // Read before the box is clicked: a unit stored without type
                             // parameters opens as anonymous, with the user field disabled.
                             userEnabled = Control<QLineEdit>(edit, UAInstrEditDlg::IDC_USER)->isEnabled();
                             ClickIndicator(Control<QCheckBox>(edit, UAInstrEditDlg::IDC_ANONYMOUS));
                             Type(edit, UAInstrEditDlg::IDC_USER, "maint");
                             Type(edit, UAInstrEditDlg::IDC_PASSWORD, "Kx-55");
                             ClickIndicator(Control<QCheckBox>(edit, UAInstrEditDlg::IDC_SECONDARY));
                             Type(edit, UAInstrEditDlg::IDC_SECONDARY_NETID, "opc.tcp://10.0.1.7:4840");
                             // No checks in edit mode: another unit's name is taken.
                             Type(edit, UAInstrEditDlg::IDC_NAME, "Line 1");
                             PressOk(edit);
                         }},
                         &d);
        // The single click selects row 1 first, as a user's would, so the double click meets a row
        // that is selected already.
        QTest::mouseClick(d.GetList()->viewport(), Qt::LeftButton, {}, RowPoint(1));
        QTest::mouseDClick(d.GetList()->viewport(), Qt::LeftButton, {}, RowPoint(1));
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(shownName, QStringLiteral("Line 2"));
    EXPECT_EQ(shownComment, QStringLiteral("second"));
    EXPECT_FALSE(userEnabled);
    EXPECT_EQ(QStringList({Cell(0, 0), Cell(1, 0)}), QStringList({"Line 1", "Line 1"}));
    COPCUA_Unit* unit = dynamic_cast<COPCUA_Unit*>(d.GetRowUnit(1));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Anonymous, 0);
    EXPECT_EQ(unit->User, QStringLiteral("maint"));
    EXPECT_EQ(unit->SecondaryNetId, QStringLiteral("opc.tcp://10.0.1.7:4840"));
    // Kept as text because the reload below is followed by a new lookup, and the GUID is the one
    // key that still tells the two units apart.
    const QString guid = unit->GetGuid();
    OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_OK);

    // Reading the units from the database again shows that OK saved the login; without it the
    // checks could be met by the edited object in memory.
    ASSERT_TRUE(List()->LoadUnits());
    auto* stored = dynamic_cast<COPCUA_Unit*>(List()->FindUnit(guid));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetName(), QStringLiteral("Line 1"));
    EXPECT_EQ(stored->Anonymous, 0);
    EXPECT_EQ(stored->User, QStringLiteral("maint"));
    EXPECT_EQ(stored->Password, QStringLiteral("Kx-55"));
    EXPECT_EQ(stored->Secondary, 1);
    EXPECT_EQ(stored->SecondaryNetId, QStringLiteral("opc.tcp://10.0.1.7:4840"));

    // Without a selected row Edit only says so.
    Open(kOpcUaInstrumentsDlgGeneric).GetList()->selectionModel()->clearSelection();
    BoxSeen seen;
    // Set up before the call, since the message box holds OnEdit until someone answers it.
    AnswerNextBox(seen, dlg.get());
    // The handler is called directly, so the check does not depend on whether the button is
    // enabled without a selection.
    dlg->OnEdit();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("No online instrument is selected!"));
    EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
}

// A password stored under another workstation's key: the edit's empty password field says so,
// and OK without a new password stores the stored text unchanged.
TEST_F(OpcUaDlgTest, APasswordOfAnotherWorkstationIsNamedAndKeptUntilANewOneIsTyped) {
    QTemporaryDir elsewhere;
    // A key store in a folder of its own stands for the other workstation: what it encrypts cannot
    // be read with this program's keys.
    DbSecretKeys theirs(elsewhere.path());
    QString foreign;
    ASSERT_TRUE(theirs.Protect(QStringLiteral("their-pw"), theirs.KeyFor(QStringLiteral("Plant")), foreign));
    OPCUATypeParams login;
    login.Anonymous = 0;
    login.User = QStringLiteral("maint");
    // The parameters are written with an empty password and the foreign text is then put into the
    // empty element, so it reaches the database unaltered. If the element were written
    // differently, the replacement would change nothing, and the check of the stored row below
    // would fail.
    QString typeParams = login.ToText();
    typeParams.replace(QStringLiteral("<Password></Password>"),
                       QStringLiteral("<Password>%1</Password>").arg(foreign));
    ASSERT_TRUE(List()->AddOrUpdateUnit(QString(), QStringLiteral("Line 3"), kOpcUaInstrumentsDlgGeneric,
                                        QStringLiteral("opc.tcp://10.0.0.8:4840"), 1, 1, QString(), 0,
                                        typeParams));
    ASSERT_TRUE(List()->SaveAll());
    const auto storedRow = [&] {
        return m_File.Tool(
            QStringLiteral("SELECT Params FROM Tbl_OnlineUnits WHERE Params LIKE '%Line 3%';"));
    };
    ASSERT_TRUE(storedRow().contains(foreign)) << storedRow().toStdString();

    COPCUAInstrumentsDlg& d = Open(kOpcUaInstrumentsDlgGeneric);
    QString shownPassword, placeholder;
    {
        ModalSteps steps({[&](QWidget* edit) {
                             // The password field is read and left alone; the name is the one
                             // thing changed, which gives OK something to store.
                             auto* password = Control<QLineEdit>(edit, UAInstrEditDlg::IDC_PASSWORD);
                             shownPassword = password->text();
                             placeholder = password->placeholderText();
                             edit->grab().save(
                                 QStringLiteral(ORVEX_ARTEFACT_DIR "/opcua-edit-password-elsewhere.png"));
                             Type(edit, UAInstrEditDlg::IDC_NAME, "Line 3 east");
                             PressOk(edit);
                         }},
                         &d);
        QTest::mouseClick(d.GetList()->viewport(), Qt::LeftButton, {}, RowPoint(0));
        OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_EDIT);
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_TRUE(shownPassword.isEmpty());
    EXPECT_EQ(placeholder, QStringLiteral("stored on another workstation; import its key"));
    OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_OK);
    const QString row = storedRow();
    // The new name proves that the row was written again. Without that, the check of the password
    // could pass on a row that nobody had touched.
    EXPECT_TRUE(row.contains(QStringLiteral("Line 3 east"))) << row.toStdString();
    // It must be the same encrypted text. An empty password, or the text encrypted a second time,
    // would make the login useless on the workstation that has its key.
    EXPECT_TRUE(row.contains(foreign)) << row.toStdString();
}

// Cancel drops an edit, the login stored into the unit with it.
TEST_F(OpcUaDlgTest, CancelDropsTheEditedLogin) {
    // The GUID is kept because the unit is renamed in between and has to be found again after
    // Cancel.
    const QString guid = AddStoredUnit("Line 1", "opc.tcp://10.0.0.6:4840", kOpcUaInstrumentsDlgGeneric);
    COPCUAInstrumentsDlg& d = Open(kOpcUaInstrumentsDlgGeneric);
    {
        ModalSteps steps({[](QWidget* edit) {
                             ClickIndicator(Control<QCheckBox>(edit, UAInstrEditDlg::IDC_ANONYMOUS));
                             Type(edit, UAInstrEditDlg::IDC_USER, "maint");
                             Type(edit, UAInstrEditDlg::IDC_NAME, "Renamed");
                             PressOk(edit);
                         }},
                         &d);
        OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_EDIT);
        EXPECT_EQ(steps.done, 1u);
    }
    // Shows that the edit had reached the unit and its row, so the values found after Cancel were
    // really taken back.
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Renamed"));
    OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_CANCEL);
    auto* unit = dynamic_cast<COPCUA_Unit*>(List()->FindUnit(guid));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetName(), QStringLiteral("Line 1"));
    // The unit was stored without type parameters, and that loads as anonymous with an empty user.
    EXPECT_EQ(unit->Anonymous, 1);
    EXPECT_EQ(unit->User, QString());
}

// Opens the edit dialog by itself instead of through the list's commands. Nothing entered here is
// added to the unit list, so several cases can run one after another on the same stored units.
class UaEditDlgTest : public OpcUaDlgTest {
protected:
    std::unique_ptr<UAInstrEditDlg> OpenEdit(bool add, QString name = {}, QString netId = {}) {
        std::unique_ptr<UAInstrEditDlg> edit;
        // The constructor without values opens the dialog in add mode; name and netId count in
        // edit mode only and are ignored here.
        if (add)
            edit = std::make_unique<UAInstrEditDlg>(dlg.get(), "Add", kOpcUaInstrumentsDlgGeneric);
        else
            edit = std::make_unique<UAInstrEditDlg>(kOpcUaInstrumentsDlgGeneric, name, netId, 0, QString(), QString(), 1,
                                                    dlg.get(), "Edit", 1, QString(), QString());
        // Shown without a modal loop, so the test goes on while the dialog is open and can read
        // its result, which stays 0 until it is closed.
        edit->Create(dlg.get());
        edit->show();
        // Focus moves are part of what is tested, and a field gets the keyboard focus only in the
        // active window.
        QApplication::setActiveWindow(edit.get());
        // The caller owns the dialog although the units dialog is its parent. It must be destroyed
        // before its parent; a local variable of the test is, since the fixture drops the parent
        // later.
        return edit;
    }
    static QString Text(QWidget* edit, int id) { return Control<QLineEdit>(edit, id)->text(); }
    // Return is sent to the field itself, so the field's own handling of the key comes before that
    // of the dialog.
    static void Enter(QWidget* edit, int id) {
        QWidget* field = Item<QWidget>(edit, id);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    }
};

// Six digits and Enter in the Net ID make the unit's Net ID and name and move to the name; any
// other text only moves there; an empty one stays.
TEST_F(UaEditDlgTest, EnterInTheNetIdMakesTheNamesOfSixDigits) {
    Open(kOpcUaInstrumentsDlgGeneric);
    // What is typed, then the Net ID and the name expected after Enter, and whether the focus goes
    // to the name. For 123456 the Net ID gets a hyphen, T516-123456, and the name an underscore,
    // T516_123456. Five digits, seven digits or a letter among six characters leave the name at
    // old.
    struct Case {
        const char* typed;
        const char* netId;
        const char* name;
        bool toName;
    } cases[] = {
        {"123456", "T516-123456", "T516_123456", true},
        {"12345", "12345", "old", true},
        {"1234567", "1234567", "old", true},
        {"12a456", "12a456", "old", true},
        {"", "", "old", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts from a new dialog with the name old and the Net ID x, so a value made
        // by one case cannot satisfy the next, and the empty case has something to clear.
        auto edit = OpenEdit(false, "old", "x");
        Type(edit.get(), UAInstrEditDlg::IDC_NETID, c.typed);
        Enter(edit.get(), UAInstrEditDlg::IDC_NETID);
        EXPECT_TRUE(edit->isVisible());
        EXPECT_EQ(Text(edit.get(), UAInstrEditDlg::IDC_NETID), QString(c.netId));
        EXPECT_EQ(Text(edit.get(), UAInstrEditDlg::IDC_NAME), QString(c.name));
        auto* name = Control<QLineEdit>(edit.get(), UAInstrEditDlg::IDC_NAME);
        // Compares in both directions: the name must have the focus where the case says so and
        // must not have it for the empty Net ID.
        EXPECT_EQ(edit->focusWidget() == name, c.toName);
        if (c.toName) {
            // The whole name is selected, so that typing replaces the suggestion at once.
            EXPECT_EQ(name->selectedText(), name->text());
        }
    }
}

// Enter in the name or the comment is OK once both key fields are filled; with an empty Net ID
// it does nothing, and OK then asks for the Net ID.
TEST_F(UaEditDlgTest, EnterInNameOrCommentIsOkOnlyWithBothKeyFields) {
    Open(kOpcUaInstrumentsDlgGeneric);
    auto edit = OpenEdit(true);
    Type(edit.get(), UAInstrEditDlg::IDC_NAME, "Line 5");
    Enter(edit.get(), UAInstrEditDlg::IDC_NAME);
    EXPECT_TRUE(edit->isVisible());
    // A result of 0 means that neither OK nor Cancel has ended the dialog.
    EXPECT_EQ(edit->result(), 0);

    BoxSeen seen;
    // The answer has to be waiting before OK is pressed, because the box does not let PressOk
    // return until it is closed.
    AnswerNextBox(seen, edit.get());
    PressOk(edit.get());
    EXPECT_EQ(seen.text, QStringLiteral("Please enter Net ID"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(edit->isVisible());
    // After the refusal the focus is in the field that is missing, ready for typing.
    EXPECT_EQ(edit->focusWidget(), Item<QWidget>(edit.get(), UAInstrEditDlg::IDC_NETID));

    Type(edit.get(), UAInstrEditDlg::IDC_NETID, "opc.tcp://h:1");
    auto* comment = Control<QPlainTextEdit>(edit.get(), UAInstrEditDlg::IDC_COMMENT);
    comment->setFocus();
    QTest::keyClicks(comment, "pumps");
    // The comment field takes several lines, where Return would normally start a new one; with
    // both key fields filled it closes the dialog instead.
    QTest::keyClick(comment, Qt::Key_Return);
    EXPECT_EQ(edit->result(), IDOK);
    // The comment must be exactly what was typed: a line break at its end would show that the
    // field had also handled the key. The members are filled by OK and are what the units dialog
    // would read.
    EXPECT_EQ(edit->m_Comment, QStringLiteral("pumps"));
    EXPECT_EQ(edit->m_NetId, QStringLiteral("opc.tcp://h:1"));
    EXPECT_EQ(edit->m_Name, QStringLiteral("Line 5"));
}

// In add mode: an empty Net ID, then an empty name, then an equal name or Net ID of the same
// type are refused; a name differing in case and one of the other type are taken.
TEST_F(UaEditDlgTest, AddModeChecksAgainstTheUnitsOfItsType) {
    AddStoredUnit("Line 1", "opc.tcp://10.0.0.6:4840", kOpcUaInstrumentsDlgGeneric);
    AddStoredUnit("Rack hall", "opc.tcp://10.0.0.5:4840", kOstrel);
    Open(kOpcUaInstrumentsDlgGeneric);
    struct Case {
        const char* netId;
        const char* name;
        const char* refusal; // empty: accepted
        int focused;
    } cases[] = {
        {"", "", "Please enter Net ID", UAInstrEditDlg::IDC_NETID},
        {"opc.tcp://h:1", "", "Please enter Name", UAInstrEditDlg::IDC_NAME},
        {"opc.tcp://h:1", "Line 1", "Unit with same name exists already", UAInstrEditDlg::IDC_NAME},
        {"opc.tcp://10.0.0.6:4840", "Line 7", "Unit with same NetID exists already",
         UAInstrEditDlg::IDC_NETID},
        {"opc.tcp://h:1", "LINE 1", "", 0},
        {"opc.tcp://10.0.0.5:4840", "Rack hall", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case stores nothing, so the endpoint h:1 can be used again and again without
        // counting as a duplicate.
        auto edit = OpenEdit(true);
        Type(edit.get(), UAInstrEditDlg::IDC_NETID, c.netId);
        Type(edit.get(), UAInstrEditDlg::IDC_NAME, c.name);
        BoxSeen seen;
        // Installed only for the cases that are to be refused, and before OK, since the box blocks
        // until it is answered. The handler notes the texts and then presses the box's first
        // button; the dialog's own window is passed over by the cast.
        QPointer<QTimer> poll = QString(c.refusal).isEmpty() ? nullptr : WhenModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen.shown = true;
                seen.text = box->text();
                seen.caption = box->windowTitle();
                box->buttons().front()->click();
            }
        });
        PressOk(edit.get());
        if (QString(c.refusal).isEmpty()) {
            EXPECT_EQ(edit->result(), IDOK);
            continue;
        }
        EXPECT_EQ(seen.text, QString(c.refusal));
        EXPECT_EQ(seen.caption, QStringLiteral("Error"));
        EXPECT_TRUE(edit->isVisible());
        // The focus must be in the field the message speaks of: for a repeated Net ID that is the
        // Net ID, though the name was typed last.
        EXPECT_EQ(edit->focusWidget(), Item<QWidget>(edit.get(), c.focused));
    }
}

// The login edits follow Anonymous, the backup edit follows its box; the password is hidden and
// disabled edits still give their texts.
TEST_F(UaEditDlgTest, TheLoginAndBackupEditsFollowTheirBoxes) {
    Open(kOpcUaInstrumentsDlgGeneric);
    // Starts anonymous and without backup, yet with a user, a password and a backup endpoint
    // filled in, so there is something to lose when the fields are disabled.
    UAInstrEditDlg edit(kOpcUaInstrumentsDlgGeneric, "Line 1", "opc.tcp://h:1", 0, "opc.tcp://b:1", "c", 1, dlg.get(), "Edit", 1,
                        "old user", "old pass");
    edit.Create(dlg.get());
    edit.show();
    auto* user = Control<QLineEdit>(&edit, UAInstrEditDlg::IDC_USER);
    auto* password = Control<QLineEdit>(&edit, UAInstrEditDlg::IDC_PASSWORD);
    auto* backup = Control<QLineEdit>(&edit, UAInstrEditDlg::IDC_SECONDARY_NETID);
    // The state must be right from the start and not just after the first click on a box.
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    EXPECT_FALSE(backup->isEnabled());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit"));
    EXPECT_EQ(Control<QCheckBox>(&edit, UAInstrEditDlg::IDC_ANONYMOUS)->text(), QStringLiteral("Anonymous"));
    EXPECT_EQ(Control<QCheckBox>(&edit, UAInstrEditDlg::IDC_SECONDARY)->text(),
              QStringLiteral("Backup Network ID"));

    ClickIndicator(Control<QCheckBox>(&edit, UAInstrEditDlg::IDC_ANONYMOUS));
    EXPECT_TRUE(user->isEnabled());
    EXPECT_TRUE(password->isEnabled());
    ClickIndicator(Control<QCheckBox>(&edit, UAInstrEditDlg::IDC_SECONDARY));
    EXPECT_TRUE(backup->isEnabled());
    QApplication::processEvents();
    EXPECT_TRUE(edit.grab().save(OpcUaInstrumentsDlgArtefactPath("online-opcua-edit-dialog.png")));

    // Clicked a second time, both boxes are back as they were, which shows that the fields follow
    // in both directions.
    ClickIndicator(Control<QCheckBox>(&edit, UAInstrEditDlg::IDC_ANONYMOUS));
    ClickIndicator(Control<QCheckBox>(&edit, UAInstrEditDlg::IDC_SECONDARY));
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(backup->isEnabled());
    PressOk(&edit);
    EXPECT_EQ(edit.result(), IDOK);
    EXPECT_EQ(edit.m_Anonymous, 1);
    EXPECT_EQ(edit.m_Backup, 0);
    // The texts survive although both boxes are off, so a login that is switched off for a while
    // need not be typed again.
    EXPECT_EQ(edit.m_User, QStringLiteral("old user"));
    EXPECT_EQ(edit.m_Password, QStringLiteral("old pass"));
    EXPECT_EQ(edit.m_BackupNetId, QStringLiteral("opc.tcp://b:1"));
}

// Two units chosen in the generic item dialog, three items ticked on the first (one with a
// unit typed in), make two branches and three manual cells; the tree window is folded and
// unfolded so that the branches show.
TEST_F(OpcUaDlgTest, GenericTreeOfTwoUnitsAgainstTheServer) {
    ORVEX_SKIP_WITHOUT_UA_SERVER();
    ASSERT_TRUE(Serve());
    // Both units point to the same server. Each offers the same four variables, so the list holds
    // 2 x 4 = 8 rows, and only the GUID can tell the two branches apart.
    const QString pumps = AddStoredUnit("Pumps", ServerUrl(), kOpcUaInstrumentsDlgGeneric);
    const QString fans = AddStoredUnit("Fans", ServerUrl(), kOpcUaInstrumentsDlgGeneric);
    CMyTree tree;
    TreeHost host(&tree);
    tree.AddItem(Db()->GetTreeRoot());
    tree.ExpandItem(Db()->GetTreeRoot(), false, false);
    // The build finds its tree window through this function. Any other database gets null, so a
    // lookup with the wrong one would not reach the test's tree.
    SetDbWindowFinder([&](I_Db* db) -> QObject* { return db == Db() ? &host : nullptr; });

    COPCUAInstrumentsDlg& d = Open(kOpcUaInstrumentsDlgGeneric);
    // Kept outside the step because a failed assertion in the lambda leaves only the lambda; the
    // count is checked again afterwards so that the test fails visibly.
    int listed = 0;
    {
        ModalSteps steps({[&](QWidget* modal) {
                             auto* generic = dynamic_cast<COPCGenericDlg*>(modal);
                             ASSERT_NE(generic, nullptr);
                             EXPECT_FALSE(generic->GetDlgItem(COPCGenericDlg::IDC_ADD_TAG)->isVisible());
                             Type(generic, COPCGenericDlg::IDC_FILTER, "root\\\\Plant\\\\.*");
                             OpcUaInstrumentsDlgClick(generic, COPCGenericDlg::IDC_READ);
                             QTreeWidget* list = generic->GetList();
                             listed = list->topLevelItemCount();
                             ASSERT_EQ(listed, 8);
                             // Flow, Load, Spare of the first unit ticked; Flow gets mm/s.
                             for (int row = 0; row < 3; ++row)
                                 list->topLevelItem(row)->setCheckState(0, Qt::Checked);
                             // The unit controls act on the current row, so Flow must be made
                             // current before they are used; its tick alone is not enough.
                             list->setCurrentItem(list->topLevelItem(0));
                             ClickIndicator(Control<QCheckBox>(generic, COPCGenericDlg::IDC_UNIT_CHECK));
                             // Typed in capitals on purpose: the cell is later expected to have
                             // the same unit as mm/s, so the case of the letters must not matter.
                             Control<QComboBox>(generic, COPCGenericDlg::IDC_UNIT_COMBO)->setEditText("MM/S");
                             // Moves on to a row of the second unit before OK. The unit typed for
                             // Flow must stay with Flow and not be lost or carried to the new row.
                             list->setCurrentItem(list->topLevelItem(5));
                             QApplication::processEvents();
                             EXPECT_TRUE(
                                 generic->grab().save(OpcUaInstrumentsDlgArtefactPath("online-opcua-generic-dialog.png")));
                             PressOk(generic);
                         }},
                         &d);
        OpcUaInstrumentsDlgClick(&d, COPCUAInstrumentsDlg::IDC_CREATE_TREE);
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(listed, 8);
    // Fans is part of the selection although none of its items is ticked; below it gets a branch
    // with no cells.
    ASSERT_EQ(d.GetSelection().size(), 2u);

    const int rootId = Db()->GetTreeRoot()->GetId();
    // Read from the file and limited to direct children of the root, so a branch built in the
    // wrong place would be missed here.
    EXPECT_EQ(
        m_File
            .Tool(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE Parent = %1 AND Type = 3 ORDER BY Name;")
                      .arg(rootId))
            .trimmed(),
        QStringLiteral("Fans\nPumps"));
    for (const auto& [name, guid] : {std::pair{"Pumps", pumps}, std::pair{"Fans", fans}})
        EXPECT_TRUE(
            m_File.Tool(QStringLiteral("SELECT XmlParams FROM Tbl_Tree WHERE Name = '%1';").arg(name))
                .contains(QStringLiteral("<OnlineInstrument_GUID>%1</OnlineInstrument_GUID>").arg(guid)))
            << name;
    // Temp was not ticked and must be absent. The cell's name is the full path of the item and not
    // just its last part.
    EXPECT_EQ(
        m_File
            .Tool(QStringLiteral("SELECT c.Name, c.DataType FROM Tbl_Cell c JOIN Tbl_Tree t ON c.Parent = "
                                 "t.ID WHERE t.Name = 'Pumps' ORDER BY c.Name;"))
            .trimmed(),
        QStringLiteral("root\\Plant\\Flow|3\nroot\\Plant\\Load|3\nroot\\Plant\\Spare|3"));
    EXPECT_EQ(
        m_File
            .Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell c JOIN Tbl_Tree t ON c.Parent = t.ID WHERE "
                                 "t.Name = 'Fans';"))
            .trimmed(),
        QStringLiteral("0"));
    const QString flow =
        m_File.Tool(QStringLiteral("SELECT XmlParams FROM Tbl_Cell WHERE Name = 'root\\Plant\\Flow';"));
    EXPECT_TRUE(flow.contains(QStringLiteral("root\\Plant\\Flow"))) << flow.toStdString();

    // The branches show in the tree window.
    auto* root = dynamic_cast<CBranch*>(Db()->GetTreeRoot());
    // Asserted because the loop below uses the pointer at once.
    ASSERT_NE(root, nullptr);
    int shown = 0;
    for (size_t i = 0; i < root->GetChildCount(); ++i)
        if (auto* child = dynamic_cast<CBranch*>(root->GetChild(i)); child && child->GetType() == 3)
            shown += tree.RowOfItem(child) >= 0;
    // Both branches have a row in the window, the empty Fans among them; RowOfItem gives a
    // negative number for an item that is not shown.
    EXPECT_EQ(shown, 2);

    // The cells' units, read back from a fresh object.
    OpcUaInstrumentsDlgClick(&d, onlinegui::IDC_OK);
    // The dialog and the finder both refer to the open database, so they are dropped before it is
    // opened afresh.
    dlg.reset();
    SetDbWindowFinder(nullptr);
    Reopen(m_File);
    // The cells are looked up by the number the database gave them; the query's output ends in a
    // line break, which is trimmed before it is converted.
    const QString flowId =
        m_File.Tool(QStringLiteral("SELECT ID FROM Tbl_Cell WHERE Name = 'root\\Plant\\Flow';")).trimmed();
    const QString loadId =
        m_File.Tool(QStringLiteral("SELECT ID FROM Tbl_Cell WHERE Name = 'root\\Plant\\Load';")).trimmed();
    CDataCell* flowCell = Find(m_File, flowId.toInt());
    CDataCell* loadCell = Find(m_File, loadId.toInt());
    ASSERT_TRUE(flowCell && loadCell);
    // Makes sure that mm/s is a known unit. If it were parsed to none, the comparison below could
    // succeed with a cell that had no unit at all.
    EXPECT_NE(ParseUnitText("mm/s").unit, 0);
    EXPECT_TRUE(k220::UnitsEqual(flowCell->GetUnit(), ParseUnitText("mm/s")));
    // Load was ticked without a unit of its own, so the one typed for Flow must not have spread to
    // it.
    EXPECT_TRUE(k220::UnitsEqual(loadCell->GetUnit(), k220::UnitNone));
    ASSERT_NE(flowCell->GetParams(), nullptr);
    // A single line with the item's path ties the cell to its variable on the server.
    ASSERT_EQ(flowCell->GetParams()->OpcLines.GetCount(), 1);
    EXPECT_EQ(flowCell->GetParams()->OpcLines.GetAt(0)->Type, 1);
    EXPECT_EQ(flowCell->GetParams()->OpcLines.GetAt(0)->Line, QStringLiteral("root\\Plant\\Flow"));
}

// The Ostrel build of the selected unit runs on the progress window's worker, reports into the
// window's text output and shows the new rack in the tree window.
TEST_F(OpcUaDlgTest, OstrelTreeRunsUnderTheProgressWindow) {
    ORVEX_SKIP_WITHOUT_UA_SERVER();
    // The server offers one rack with one card and one channel, the least from which the build can
    // make a branch.
    ostreltest::OstrelSpace space;
    const QString rack = space.Rack(1);
    const QString slot = space.Card(rack, 2, 66, QString("UM-A"), 0, -1);
    space.Channel(slot, ostreltest::Ch("Channel1", 1, QString("P1"), 1));
    ASSERT_TRUE(Serve(space.Config()));
    // This unit does not point to the test server, so the rack can be found only if the build uses
    // the selected row 1 and not simply the first row.
    AddStoredUnit("Other rack", "opc.tcp://127.0.0.1:1", kOstrel);
    AddStoredUnit("Hall rack", ServerUrl(), kOstrel);
    // The build's waiting times are replaced by nothing, so the test does not have to sit through
    // them.
    SetOstrelPauseFunction([](int) {});

    CMyTree tree;
    TreeHost host(&tree);
    tree.AddItem(Db()->GetTreeRoot());
    tree.ExpandItem(Db()->GetTreeRoot(), false, false);
    SetDbWindowFinder([&](I_Db* db) -> QObject* { return db == Db() ? &host : nullptr; });

    ProgressTexts window;
    QStringList titles;
    bool cancellable = true;
    bool workerOffGui = false;
    // Takes the place of the progress window: it gives the job a text output, runs it on a thread
    // of its own and returns when it has finished. The click on Create tree therefore returns
    // after the build is complete.
    SetProgressRunner([&](CProgress& owner, ProgressJob& job) {
        titles << job.title;
        cancellable = job.cancelFlag != nullptr;
        // Set before the thread starts, so the worker's first report has somewhere to go.
        owner.SetProgressWindow(&window);
        // Written by the worker and read by the GUI thread without a lock, hence atomic. The plain
        // flag workerOffGui is read only after the join, which makes the worker's write visible.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            workerOffGui = QThread::currentThread() != qApp->thread();
            job.worker(&job);
            done = true;
        });
        // The progress window's modal loop: the worker's calls to the tree window run here.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Joined once done is set. Joining straight after the start would stop the event loop on
        // the GUI thread that the worker's calls rely on.
        worker.join();
        // Taken away only after the join, when the worker can no longer report into it.
        owner.SetProgressWindow(nullptr);
    });

    COPCUAInstrumentsDlg& d = Open(kOstrel);
    ASSERT_EQ(Rows(), 2);
    d.SelectRow(1);
    OpcUaInstrumentsDlgClick(&d, COPCUAInstrumentsDlg::IDC_CREATE_TREE);
    // The expected list holds one empty string: the job ran exactly once and had no title. An
    // empty list would mean that it had not run.
    EXPECT_EQ(titles, QStringList{QString()});
    // The job comes without a cancel flag, so this build cannot be broken off from the progress
    // window.
    EXPECT_FALSE(cancellable);
    EXPECT_TRUE(workerOffGui);
    {
        std::lock_guard lock(window.m_Lock);
        EXPECT_FALSE(window.events.isEmpty());
    }

    auto* root = dynamic_cast<CBranch*>(Db()->GetTreeRoot());
    CBranch* built = nullptr;
    // The branch is known by the start of its name, since what follows the rack number is not
    // fixed here.
    for (size_t i = 0; i < root->GetChildCount(); ++i)
        if (auto* child = dynamic_cast<CBranch*>(root->GetChild(i));
            child && child->GetName().startsWith("Rack_1_"))
            built = child;
    ASSERT_NE(built, nullptr);
    EXPECT_GE(tree.RowOfItem(built), 0);
    // In LIKE an underscore stands for any single character; the escape makes it a plain
    // underscore, so the pattern asks for the same prefix as the loop above.
    EXPECT_EQ(m_File.Count("Tbl_Tree", QStringLiteral("Name LIKE 'Rack\\_1\\_%' ESCAPE '\\'")), 1);

    // Without a selected row the run builds nothing.
    d.GetList()->selectionModel()->clearSelection();
    OpcUaInstrumentsDlgClick(&d, COPCUAInstrumentsDlg::IDC_CREATE_TREE);
    // The runner was called a second time, so an empty selection is dealt with inside the job and
    // not before it; the count of racks shows that nothing was added.
    EXPECT_EQ(titles.size(), 2);
    EXPECT_EQ(m_File.Count("Tbl_Tree", QStringLiteral("Name LIKE 'Rack\\_1\\_%' ESCAPE '\\'")), 1);
}

// The certificate command writes both files valid for ten years from now; a second run asks,
// and No keeps both files as they were.
TEST_F(OpcUaDlgTest, CertificateCommandMakesTenYearsAndAsksBeforeReplacing) {
    COPCUAInstrumentsDlg& d = Open(kOpcUaInstrumentsDlgGeneric);
    // Both files are removed so that the first run has nothing to replace and must not ask.
    QFile::remove(GetUaCertificatePath());
    QFile::remove(GetUaKeyPath());
    // One second of slack for the start of the validity, which is written in whole seconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    BoxSeen created;
    AnswerNextBox(created, &d);
    OpcUaInstrumentsDlgClick(&d, COPCUAInstrumentsDlg::IDC_CERT);
    EXPECT_EQ(created.text, QStringLiteral("Certificate was created"));
    EXPECT_EQ(created.caption, QStringLiteral("Orvex 2026"));
    EXPECT_EQ(created.icon, QMessageBox::NoIcon);
    EXPECT_TRUE(GetUaCertificatePath().startsWith(GetDataFolder()));
    const QByteArray certificate = OpcUaInstrumentsDlgReadAll(GetUaCertificatePath());
    const QByteArray key = OpcUaInstrumentsDlgReadAll(GetUaKeyPath());
    // Both must have content here, or the comparison at the end of the test would also succeed
    // with two files that could not be read.
    ASSERT_FALSE(certificate.isEmpty());
    ASSERT_FALSE(key.isEmpty());

    QProcess openssl;
    // A separate program reads the certificate, so the dates are not checked with the code that
    // wrote them. The iso_8601 option gives each date as yyyy-MM-dd HH:mm:ss with a closing Z,
    // which the expressions below leave out.
    openssl.start("openssl", {"x509", "-inform", "DER", "-in", GetUaCertificatePath(), "-noout", "-startdate",
                              "-enddate", "-dateopt", "iso_8601"});
    // Also false when openssl could not be started, so this test fails on a machine that does not
    // have it.
    if (openssl.waitForFinished(30000) && openssl.exitCode() == 0) {
        const QString out = QString::fromUtf8(openssl.readAllStandardOutput());
        const QRegularExpressionMatch start = QRegularExpression("notBefore=(\\S+ \\S+)Z").match(out);
        const QRegularExpressionMatch end = QRegularExpression("notAfter=(\\S+ \\S+)Z").match(out);
        ASSERT_TRUE(start.hasMatch() && end.hasMatch()) << out.toStdString();
        QDateTime from = QDateTime::fromString(start.captured(1), "yyyy-MM-dd HH:mm:ss");
        QDateTime to = QDateTime::fromString(end.captured(1), "yyyy-MM-dd HH:mm:ss");
        // The text is parsed as local time. Setting the specification keeps the digits and
        // declares them to be UTC; a conversion would shift them by the local offset.
        from.setTimeSpec(Qt::UTC);
        to.setTimeSpec(Qt::UTC);
        // The milliseconds are cut off because the certificate has none. If the command starts at
        // second 5.7, before is 4.7 and the limit becomes 4.0, so a start at 5 is accepted.
        EXPECT_GE(from, before.addMSecs(-before.time().msec()));
        EXPECT_LE(from, QDateTime::currentDateTimeUtc());
        // Ten calendar years, with the same day and time at the end; a fixed 3650 days would fall
        // short by the leap days.
        EXPECT_EQ(to, from.addYears(10));
    } else {
        ADD_FAILURE() << "openssl cannot read the certificate";
    }

    BoxSeen question;
    // The files from the first run now exist, so the command has to ask, and the answer is set up
    // before the click.
    AnswerNextBox(question, &d, QMessageBox::No);
    OpcUaInstrumentsDlgClick(&d, COPCUAInstrumentsDlg::IDC_CERT);
    EXPECT_EQ(question.text, QStringLiteral("Overwrite certificate?"));
    EXPECT_EQ(question.caption, QStringLiteral("Question"));
    EXPECT_EQ(question.icon, QMessageBox::Information);
    // Lets a box that was opened late appear, so that the next check would notice it.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box after No";
    // Compared byte for byte: a newly made pair would have another key and so other contents, even
    // if it were valid for the same time.
    EXPECT_EQ(OpcUaInstrumentsDlgReadAll(GetUaCertificatePath()), certificate);
    EXPECT_EQ(OpcUaInstrumentsDlgReadAll(GetUaKeyPath()), key);
}
