// The T516 and T600 units dialog on a real database file whose units reach simulated units.
#include "tests/online_gui/OnlineInstrumentsDlgSupport.h"

#include "controls/RouteResultDlg.h"
#include "controls/SimpleMenu.h"
#include "core/ProgramLog.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrT516InstrDlg.h"
#include "platform/ui/CmdRouter.h"
#include "support/StandInProgram.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace onlineguitest;
using namespace onlinegui;

namespace {

// The menu's command ids in order, 0 for a separator, and the enabled state of each item.
struct MenuSeen {
    std::vector<uint32_t> ids;
    std::vector<bool> enabled;
    bool Has(uint32_t id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
    bool IsEnabled(uint32_t id) const {
        const auto at = std::find(ids.begin(), ids.end(), id);
        return at != ids.end() && enabled[size_t(at - ids.begin())];
    }
};

MenuSeen ReadMenu(const CPopupMenu& menu) {
    MenuSeen seen;
    for (QAction* action : menu.GetMenu()->actions()) {
        seen.ids.push_back(
            action->isSeparator() ? 0 : uint32_t(platform::ui::CmdRouter::GetActionCommand(action)));
        seen.enabled.push_back(action->isEnabled());
    }
    return seen;
}

// Whether the rectangle holds a pixel of the connected unit's green disc.
bool HasGreenDisc(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 140 && c.red() < 60 && c.blue() < 60)
                return true;
        }
    return false;
}

// The press selects as the system's lists do; the menu event follows as the window system sends it.
void RightClick(QWidget* viewport, QPoint at) {
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
}

void SelectRows(TestInstrumentsDlg& dlg, std::initializer_list<int> rows) {
    dlg.SelectRow(*rows.begin());
    for (int row : rows)
        dlg.GetList()->selectionModel()->select(dlg.GetModel()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

TEST_F(InstrumentsDlgTest, ADatabaseWithoutUnitsShowsNoRowsAndReportsNoChange) {
    // A unit of another type is not a row of this dialog.
    AddStoredUnit("OPC", "opc-host", 6);
    TestInstrumentsDlg& d = Open();
    EXPECT_EQ(d.windowTitle(), QString(g_strCommon.T516Units));
    EXPECT_EQ(d.GetModel()->rowCount(), 0);
    EXPECT_FALSE(Button(IDC_EDIT)->isEnabled());
    EXPECT_FALSE(Button(IDC_DELETE)->isEnabled());
    EXPECT_EQ(d.BuildContextMenu(), nullptr);
    QTest::mouseClick(static_cast<QPushButton*>(Button(IDC_OK)), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.GetChanged(), 0);
    EXPECT_EQ(StoredUnits(), 1);
}

TEST_F(InstrumentsDlgTest, TheColumnsShowTheUnitsStates) {
    AddFourUnits();
    sims[0].With([](sim::State& s) { return s.engineState = 1; });
    sims[1].With([](sim::State& s) { return s.engineState = 0; });
    sims[0].PutFile(kCompLock, platform::ToUtf16Le(u"PC-7"));
    sims[0].PutFile(kDbLock, platform::ToUtf16Le(u"Plant"));
    TestInstrumentsDlg& d = Open();
    ASSERT_EQ(d.GetModel()->rowCount(), 4);

    const QString headings[] = {"Connection", "Unit Engine", "Name",    "Network ID (IP/Computer Name)",
                                "Comment",    "PC Lock",     "DB Lock", "State"};
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(d.GetModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                  headings[column]);
    EXPECT_FALSE(d.GetList()->header()->sectionsClickable());

    struct Row {
        QString connection, engine, name, netId, comment, pcLock, dbLock, state;
    };
    const Row rows[] = {
        {"Connected", "Running", "Unit A", sims[0].Address(), "first", "PC-7", "Plant", "Used"},
        {"Connected", "Stopped", "Unit B", sims[1].Address(), "", "", "", "Not Used"},
        {"Connected", "Running", "Unit C", sims[2].Address(), "", "", "", "Used"},
        {"Disconnected", "Unknown", "Unit D", kUnusedAddress, "", "???", "???", "Used"},
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const Row& r = rows[row];
        const QString want[] = {r.connection, r.engine, r.name,   r.netId,
                                r.comment,    r.pcLock, r.dbLock, r.state};
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(Cell(row, column), want[column]) << column;
    }
    EXPECT_EQ(d.GetModel()->index(0, 7).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter,
              Qt::AlignHCenter);
    // The state columns are wide enough for their texts ("Disconnected" with the row's icon).
    for (int column : {0, 1, 7}) {
        const int width = d.GetList()->columnWidth(column);
        d.GetList()->resizeColumnToContents(column);
        EXPECT_GE(width, d.GetList()->columnWidth(column)) << column;
        d.GetList()->setColumnWidth(column, width);
    }

    // The green disc only on the connected rows, probed in the first cell of each row.
    d.SelectRow(-1);
    d.GetList()->clearSelection();
    const QImage picture = d.GetList()->viewport()->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    for (int row = 0; row < 4; ++row) {
        const QRect cell = d.GetList()->visualRect(d.GetModel()->index(row, 0));
        const QRect probe(int(cell.left() * ratio), int(cell.top() * ratio), int(24 * ratio),
                          int(cell.height() * ratio));
        EXPECT_EQ(HasGreenDisc(picture, probe), row < 3) << row;
    }
    EXPECT_TRUE(d.grab().save(ArtefactPath("online-t516-units-dialog.png")));

    // The context menu of the first row, as it shows.
    d.SelectRow(0);
    std::unique_ptr<CPopupMenu> menu = d.BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    menu->GetMenu()->adjustSize();
    EXPECT_TRUE(menu->GetMenu()->grab().save(ArtefactPath("online-t516-units-menu.png")));
}

TEST_F(InstrumentsDlgTest, TheButtonsFollowTheSelection) {
    AddFourUnits();
    TestInstrumentsDlg& d = Open();
    // Row 0 is selected at opening.
    EXPECT_EQ(d.GetSelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(Button(IDC_EDIT)->isEnabled());
    EXPECT_TRUE(Button(IDC_DELETE)->isEnabled());

    QTest::mouseClick(d.GetList()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      d.GetList()->visualRect(d.GetModel()->index(2, 2)).center());
    EXPECT_EQ(d.GetSelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(Button(IDC_EDIT)->isEnabled());
    EXPECT_TRUE(Button(IDC_DELETE)->isEnabled());

    // A press below the rows clears the selection, and the buttons follow.
    const QPoint empty(10, d.GetList()->viewport()->height() - 5);
    ASSERT_FALSE(d.GetList()->indexAt(empty).isValid());
    QTest::mouseClick(d.GetList()->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(d.GetSelectedRows().empty());
    EXPECT_FALSE(Button(IDC_EDIT)->isEnabled());
    EXPECT_FALSE(Button(IDC_DELETE)->isEnabled());

    // Ctrl+A selects every row.
    d.GetList()->setFocus();
    QTest::keyClick(d.GetList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(d.GetSelectedRows(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(Button(IDC_DELETE)->isEnabled());

    // Insert asks for a new unit, a double click edits the row.
    QTest::keyClick(d.GetList(), Qt::Key_Insert);
    ASSERT_EQ(d.edits.size(), 1u);
    EXPECT_TRUE(d.edits[0].addMode);
    EXPECT_EQ(d.edits[0].caption, QString(g_strCommon.Add));
    EXPECT_EQ(d.edits[0].given.unitType, 1);
    const QPoint second = d.GetList()->visualRect(d.GetModel()->index(1, 2)).center();
    QTest::mouseClick(d.GetList()->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(d.GetList()->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(d.edits.size(), 2u);
    EXPECT_FALSE(d.edits[1].addMode);
    EXPECT_EQ(d.edits[1].caption, QString(g_strCommon.Edit));
    EXPECT_EQ(d.edits[1].given.name, QStringLiteral("Unit B"));
    EXPECT_EQ(d.edits[1].given.enabled, 0);
}

TEST_F(InstrumentsDlgTest, DeleteKeepsTheUnitsThatPointsUseAndCancelRestoresTheRest) {
    AddFourUnits();
    m_File.point->SetOnlineInstrumentGuid(guids[1]);
    TestInstrumentsDlg& d = Open();
    SelectRows(d, {0, 1, 2});

    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, &d);
    QTest::mouseClick(static_cast<QPushButton*>(Button(IDC_DELETE)), Qt::LeftButton);
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, QStringLiteral("Following instruments are used in tree(can't be deleted).\nUnit B"));
    EXPECT_EQ(box.caption, QString(g_strCommon.Info));
    EXPECT_EQ(box.icon, QMessageBox::Warning);

    // The first and third are marked; the rows are those of Unit B and Unit D.
    ASSERT_EQ(d.GetModel()->rowCount(), 2);
    EXPECT_EQ(Cell(0, 2), QStringLiteral("Unit B"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("Unit D"));
    for (const auto& entry : List()->GetEntries())
        EXPECT_EQ(entry.deleted != 0, entry.unit->GetGuid() == guids[0] || entry.unit->GetGuid() == guids[2])
            << entry.unit->GetName().toStdString();
    // The highest deleted row was 2; with two rows left nothing is beyond it.
    EXPECT_TRUE(d.GetSelectedRows().empty());

    // Cancel: nothing reached the file, and the reloaded list holds all four again.
    QTest::mouseClick(static_cast<QPushButton*>(Button(IDC_CANCEL)), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(StoredUnits(), 4);
    EXPECT_EQ(List()->CountUnits(1), 4);
}

TEST_F(InstrumentsDlgTest, DeleteWithoutSelectionSaysSoAndDeleteThenOkStores) {
    AddFourUnits();
    TestInstrumentsDlg& d = Open();
    d.GetList()->clearSelection();
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, &d);
    d.OnDelete();
    EXPECT_EQ(box.text, QString(g_strT516InstrDlg.Msg_NoSelOnlnInstr));
    EXPECT_EQ(box.caption, QString(g_strCommon.Error));
    EXPECT_EQ(box.icon, QMessageBox::Information);

    d.SelectRow(3);
    d.GetList()->setFocus();
    QTest::keyClick(d.GetList(), Qt::Key_Delete);
    EXPECT_EQ(d.GetModel()->rowCount(), 3);
    // Row 3 was deleted: no row is beyond the three left.
    QTest::mouseClick(static_cast<QPushButton*>(Button(IDC_OK)), Qt::LeftButton);
    EXPECT_EQ(d.GetChanged(), 1);
    EXPECT_EQ(StoredUnits(), 3);
}

TEST_F(InstrumentsDlgTest, AddStoresTheUnitAtOkWithItsMpxValues) {
    TestInstrumentsDlg& d = Open();
    OnlineInstrEditValues values;
    values.name = "New";
    values.netId = sims[0].Address();
    values.comment = "added";
    values.rdpPort = 3390;
    values.mpxEnabled = 1;
    values.dataLoggerMode = 1;
    values.mpxTime = 30;
    values.mpxTrigTout = 4;
    values.extLog = 1;
    d.answer = values;
    d.OnAdd();
    ASSERT_EQ(d.GetModel()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Connected"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("New"));
    EXPECT_EQ(StoredUnits(), 0);

    QTest::mouseClick(static_cast<QPushButton*>(Button(IDC_OK)), Qt::LeftButton);
    EXPECT_EQ(d.GetChanged(), 1);
    ASSERT_EQ(StoredUnits(), 1);

    // Read back from the file by a fresh database object.
    dlg.reset();
    Reopen(m_File);
    std::vector<IOnlineUnit*> units;
    ASSERT_TRUE(List()->GetUnits(&units, 1));
    ASSERT_EQ(units.size(), 1u);
    auto* unit = dynamic_cast<CT516_Unit*>(units[0]);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetName(), QStringLiteral("New"));
    EXPECT_EQ(unit->GetComment(), QStringLiteral("added"));
    EXPECT_EQ(unit->GetRdpPort(), 3390);
    EXPECT_EQ(unit->IsEnabled(), 1);
    EXPECT_EQ(unit->GetCurrentValuesAvailable(), 1);
    EXPECT_EQ((std::array{unit->GetTypeParams()->MPXEnabled, unit->GetDataLoggerMode(), unit->GetMpxTime(),
                          unit->GetMpxTrigTimeout(), unit->GetExtLog()}),
              (std::array{1, 1, 30, 4, 0}));
}

TEST_F(InstrumentsDlgTest, AddThenDeleteBeforeOkReportsNoChange) {
    AddFourUnits();
    TestInstrumentsDlg& d = Open();
    OnlineInstrEditValues values;
    values.name = "Passing";
    values.netId = kUnusedAddress;
    d.answer = values;
    d.OnAdd();
    ASSERT_EQ(d.GetModel()->rowCount(), 5);
    d.SelectRow(4);
    d.OnDelete();
    EXPECT_EQ(d.GetModel()->rowCount(), 4);
    QTest::mouseClick(static_cast<QPushButton*>(Button(IDC_OK)), Qt::LeftButton);
    EXPECT_EQ(d.GetChanged(), 0);
    EXPECT_EQ(StoredUnits(), 4);
}

TEST_F(InstrumentsDlgTest, TheVersionCheckAfterAnAddNamesTheNeededUpdate) {
    struct Case {
        int configVersion;
        QString text; // empty: no message
    };
    const Case cases[] = {
        {3, "On unit(New) is newer version. Please update Orvex."},
        {1, "Can't send configuration to online unit(New). Firmware is too old, it must be updated!"},
        {2, {}},
    };
    TestInstrumentsDlg& d = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configVersion);
        sims[0].With([&](sim::State& s) { return s.configVersion = c.configVersion; });
        OnlineInstrEditValues values;
        values.name = "New";
        values.netId = sims[0].Address();
        d.answer = values;
        modaltest::BoxSeen box;
        QPointer<QTimer> poll = modaltest::WhenModal(
            [&](QWidget* modal) {
                if (auto* shown = qobject_cast<QMessageBox*>(modal)) {
                    box.shown = true;
                    box.text = shown->text();
                    box.caption = shown->windowTitle();
                    box.icon = shown->icon();
                    shown->button(QMessageBox::Ok)->click();
                }
            },
            &d);
        d.OnAdd();
        delete poll.data();
        EXPECT_EQ(box.shown, !c.text.isEmpty());
        EXPECT_EQ(box.text, c.text);
        if (box.shown) {
            EXPECT_EQ(box.caption, QString(g_strCommon.Error));
            EXPECT_EQ(box.icon, QMessageBox::Critical);
        }
        // Added units are not stored before OK; the next case adds its own.
        List()->LoadUnits();
    }
}

TEST_F(InstrumentsDlgTest, TheMenuFollowsTheSelectionAndTheHiddenFunctions) {
    AddFourUnits();
    sims[0].With([](sim::State& s) { return s.engineState = 0; });
    sims[2].With([](sim::State& s) { return s.engineState = 0; });
    TestInstrumentsDlg& d = Open();
    d.m_IsHiddenKeyDown = [] { return false; };

    const uint32_t oneRowOnly[] = {ID_DOWNLOAD_GLOB_CFG, ID_PC_LOCK, ID_UNLOCK, ID_VERSION_INFO};
    const uint32_t hidden[] = {
        ID_DOWNLOAD_CELL_CFG, ID_UPLOAD_CELL_CFG,   ID_LOCK_BY_PC,      ID_LOCK_BY_DB,   ID_UNLOCK_PC,
        ID_UNLOCK_DB,         ID_SAVE_LOCAL_CONFIG, ID_UPDATE_FIRMWARE, ID_DEBUG_SCRIPT, ID_DEBUG};

    // One connected unit with a stopped engine.
    d.SelectRow(0);
    MenuSeen one = ReadMenu(*d.BuildContextMenu());
    EXPECT_EQ(one.ids,
              (std::vector<uint32_t>{ID_OPEN_RDP, 0, ID_START_MEAS_ENGINE, ID_STOP_MEAS_ENGINE, 0,
                                     ID_RESTART_UNIT, ID_SHUTDOWN_UNIT, 0, ID_DOWNLOAD_GLOB_CFG,
                                     ID_UPLOAD_GLOB_CFG, 0, ID_PC_LOCK, ID_UNLOCK, 0, ID_VERSION_INFO}));
    EXPECT_TRUE(one.IsEnabled(ID_START_MEAS_ENGINE));
    EXPECT_FALSE(one.IsEnabled(ID_STOP_MEAS_ENGINE));
    EXPECT_TRUE(one.IsEnabled(ID_RESTART_UNIT));

    // Two rows: neither the download nor the lock, unlock and version items.
    SelectRows(d, {0, 2});
    MenuSeen two = ReadMenu(*d.BuildContextMenu());
    for (uint32_t id : oneRowOnly)
        EXPECT_FALSE(two.Has(id)) << id;
    EXPECT_TRUE(two.Has(ID_UPLOAD_GLOB_CFG));
    EXPECT_TRUE(two.IsEnabled(ID_START_MEAS_ENGINE));

    // With the disconnected unit: start and stop are off; the others follow any connected one.
    SelectRows(d, {0, 3});
    MenuSeen mixed = ReadMenu(*d.BuildContextMenu());
    EXPECT_FALSE(mixed.IsEnabled(ID_START_MEAS_ENGINE));
    EXPECT_FALSE(mixed.IsEnabled(ID_STOP_MEAS_ENGINE));
    EXPECT_TRUE(mixed.IsEnabled(ID_RESTART_UNIT));
    d.SelectRow(3);
    MenuSeen lost = ReadMenu(*d.BuildContextMenu());
    EXPECT_FALSE(lost.IsEnabled(ID_RESTART_UNIT));
    EXPECT_FALSE(lost.IsEnabled(ID_VERSION_INFO));
    EXPECT_TRUE(lost.IsEnabled(ID_OPEN_RDP));
    for (uint32_t id : hidden)
        EXPECT_FALSE(lost.Has(id)) << id;

    // The hidden functions: by the setting, or while the key left of 1 is held.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        g_UserGlobalSettings.DispHidnFnc = way == 0 ? 1 : 0;
        d.m_IsHiddenKeyDown = [way] { return way == 1; };
        d.SelectRow(3);
        MenuSeen shown = ReadMenu(*d.BuildContextMenu());
        for (uint32_t id : hidden)
            EXPECT_TRUE(shown.Has(id)) << id;
        // The script and firmware items need no connection.
        EXPECT_TRUE(shown.IsEnabled(ID_SAVE_LOCAL_CONFIG));
        EXPECT_FALSE(shown.IsEnabled(ID_LOCK_BY_PC));
        SelectRows(d, {0, 3});
        MenuSeen shownTwo = ReadMenu(*d.BuildContextMenu());
        EXPECT_FALSE(shownTwo.Has(ID_DOWNLOAD_CELL_CFG));
        EXPECT_FALSE(shownTwo.Has(ID_UPDATE_FIRMWARE));
        EXPECT_TRUE(shownTwo.Has(ID_UPLOAD_CELL_CFG));
    }
    g_UserGlobalSettings.DispHidnFnc = 0;

    // While the key is held, the list's keys are swallowed.
    d.m_IsHiddenKeyDown = [] { return true; };
    d.SelectRow(0);
    d.GetList()->setFocus();
    QTest::keyClick(d.GetList(), Qt::Key_Delete);
    EXPECT_EQ(d.GetModel()->rowCount(), 4);
    auto* ok = static_cast<QPushButton*>(Button(IDC_OK));
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Space);
    EXPECT_TRUE(d.isVisible());
    // Let go, the keys work again.
    d.m_IsHiddenKeyDown = [] { return false; };
    QTest::keyClick(d.GetList(), Qt::Key_Delete);
    EXPECT_EQ(d.GetModel()->rowCount(), 3);
}

TEST_F(InstrumentsDlgTest, AChosenMenuCommandRunsAndRefreshesTheRows) {
    AddFourUnits();
    TestInstrumentsDlg& d = Open();
    EXPECT_EQ(Cell(1, 1), QStringLiteral("Running"));
    // The engine stops behind the dialog's back; a command marked for it reads the states again.
    sims[1].With([](sim::State& s) { return s.engineState = 0; });
    EXPECT_EQ(Cell(1, 1), QStringLiteral("Running"));
    d.SelectRow(1);
    // The unit holds no lock file, so the unlock says it failed; the rows are read again anyway.
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, &d);
    d.SendMessage(platform::ui::WM_COMMAND, ID_UNLOCK_PC);
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("Stopped"));
    // Refresh reads the states too, but keeps the row count.
    sims[1].With([](sim::State& s) { return s.engineState = 1; });
    List()->MarkDeleted(guids[3]);
    QTest::mouseClick(static_cast<QPushButton*>(Button(IDC_REFRESH)), Qt::LeftButton);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("Running"));
    EXPECT_EQ(d.GetModel()->rowCount(), 4);
}

TEST_F(InstrumentsDlgTest, TheT600DialogListsOnlyT600Units) {
    AddFourUnits();
    AddStoredUnit("Six", sims[2].Address(), 4);
    TestInstrumentsDlg& d = Open(4);
    EXPECT_EQ(d.windowTitle(), QString(g_strCommon.T600));
    ASSERT_EQ(d.GetModel()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 2), QStringLiteral("Six"));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("Connected"));
    // The name check compares units of every type.
    EXPECT_TRUE(d.UnitNameExists("Unit A"));
    EXPECT_TRUE(d.UnitNetIdExists(kUnusedAddress));
    EXPECT_FALSE(d.UnitNameExists("unit a"));
    List()->MarkDeleted(guids[0]);
    EXPECT_FALSE(d.UnitNameExists("Unit A"));
}

TEST_F(InstrumentsDlgTest, EditTakesTheEnteredValuesIntoTheUnit) {
    AddFourUnits();
    TestInstrumentsDlg& d = Open();

    // Without a selection it says so; with two rows it does nothing.
    d.GetList()->clearSelection();
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, &d);
    d.OnEdit();
    EXPECT_EQ(box.text, QString(g_strT516InstrDlg.Msg_NoSelOnlnInstr));
    EXPECT_EQ(box.icon, QMessageBox::Information);
    SelectRows(d, {0, 1});
    d.OnEdit();
    EXPECT_TRUE(d.edits.empty());

    d.SelectRow(2);
    OnlineInstrEditValues values;
    values.unitType = 1;
    values.name = "Renamed";
    values.netId = kUnusedAddress;
    values.comment = "moved";
    values.enabled = 0;
    values.rdpPort = 4000;
    values.mpxEnabled = 1;
    values.dataLoggerMode = 1;
    values.mpxTime = 12;
    values.mpxTrigTout = 3;
    values.extLog = 1;
    d.answer = values;
    d.OnEdit();
    ASSERT_EQ(d.edits.size(), 1u);
    EXPECT_EQ(d.edits[0].given.name, QStringLiteral("Unit C"));
    EXPECT_EQ(d.edits[0].given.netId, sims[2].Address());
    EXPECT_EQ(d.edits[0].given.mpxTrigTout, 10);
    // The new address is not reached.
    EXPECT_EQ(Cell(2, 0), QStringLiteral("Disconnected"));
    EXPECT_EQ(Cell(2, 2), QStringLiteral("Renamed"));
    EXPECT_EQ(Cell(2, 7), QStringLiteral("Not Used"));

    QTest::mouseClick(static_cast<QPushButton*>(Button(IDC_OK)), Qt::LeftButton);
    EXPECT_EQ(d.GetChanged(), 1);
    dlg.reset();
    Reopen(m_File);
    auto* unit = dynamic_cast<CT516_Unit*>(List()->FindUnit(guids[2]));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetName(), QStringLiteral("Renamed"));
    EXPECT_EQ(unit->GetNetId(), kUnusedAddress);
    EXPECT_EQ(unit->GetComment(), QStringLiteral("moved"));
    EXPECT_EQ(unit->GetRdpPort(), 4000);
    EXPECT_EQ(unit->IsEnabled(), 0);
    EXPECT_EQ((std::array{unit->GetTypeParams()->MPXEnabled, unit->GetDataLoggerMode(), unit->GetMpxTime(),
                          unit->GetMpxTrigTimeout(), unit->GetExtLog()}),
              (std::array{1, 1, 12, 3, 1}));
}

TEST_F(InstrumentsDlgTest, AnalyzeShowsTheReportLinesOfTheSelectedUnitsInRowOrder) {
    AddFourUnits();
    AddStoredUnit("Unit E", kUnusedAddress, 1, 0);
    TestInstrumentsDlg& d = Open();

    d.GetList()->clearSelection();
    modaltest::BoxSeen box;
    modaltest::AnswerNextBox(box, &d);
    d.OnAnalyze();
    EXPECT_EQ(box.text, QString(g_strT516InstrDlg.Err_NoUnitsWereDefined));
    EXPECT_EQ(box.icon, QMessageBox::Critical);

    // The two disabled units, each reporting that it is not enabled.
    SelectRows(d, {4, 1});
    QStringList lines;
    bool checkBoxShown = true;
    modaltest::WhenModal(
        [&](QWidget* modal) {
            auto* result = dynamic_cast<CRouteResultDlg*>(modal);
            if (!result)
                return;
            for (int row = 0; row < result->GetModel()->rowCount(); ++row)
                lines << result->GetModel()->CellText(row, 0) + "|" + result->GetModel()->CellText(row, 2);
            checkBoxShown = modaltest::Item<QWidget>(result, 1671)->isVisible();
            EXPECT_TRUE(result->grab().save(ArtefactPath("online-t516-units-analyze.png")));
            result->reject();
        },
        &d);
    QTest::mouseClick(static_cast<QPushButton*>(Button(IDC_ANALYZE)), Qt::LeftButton);
    EXPECT_EQ(lines, (QStringList{"Warning|Unit B is not enabled", "Warning|Unit E is not enabled"}));
    EXPECT_FALSE(checkBoxShown);
}

// A real right click, with the key left of 1 held through the key tracker, and the chosen item
// coming back to the dialog as its command.
TEST_F(InstrumentsDlgTest, ARightClickShowsTheMenuAndTheChosenCommandComesBack) {
    AddFourUnits();
    TestInstrumentsDlg& d = Open();
    sims[1].With([](sim::State& s) { return s.engineState = 0; });
    sims[1].PutFile(kCompLock, platform::ToUtf16Le(u"OTHER-PC"));
    (void)IsOem3KeyDown(); // the key tracker follows from now on

    QStringList texts;
    bool opened = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || !popup->isVisible() || opened)
            return;
        opened = true;
        for (QAction* action : popup->actions())
            if (!action->isSeparator())
                texts << action->text();
        // Chosen as a user chooses it, so that the menu's run answers the action.
        QAction* chosen = nullptr;
        for (QAction* action : popup->actions())
            if (action->text() == QStringLiteral("Unlock PC"))
                chosen = action;
        if (!chosen) {
            popup->close();
            return;
        }
        popup->setActiveAction(chosen);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    poll.start(10);
    const QPoint row1 = d.GetList()->visualRect(d.GetModel()->index(1, 2)).center();
    QTest::keyPress(d.GetList(), Qt::Key_QuoteLeft);
    RightClick(d.GetList()->viewport(), row1);
    QTest::keyRelease(d.GetList(), Qt::Key_QuoteLeft);
    ASSERT_TRUE(opened);
    EXPECT_EQ(d.GetSelectedRows(), std::vector<int>{1});
    EXPECT_TRUE(texts.contains(QStringLiteral("Debug")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Version Info")));
    // The command is posted; the refresh after it reads the stopped engine.
    modaltest::BoxSeen box;
    // No box is to come: the poll ends here, so that it answers none of a later case.
    QPointer<QTimer> boxPoll = modaltest::AnswerNextBox(box, &d);
    EXPECT_EQ_WITHIN_MS(5000, Cell(1, 1), QStringLiteral("Stopped"));
    delete boxPoll.data();
    EXPECT_FALSE(box.shown) << box.text.toStdString();
    EXPECT_FALSE(sims[1].GetFile(kCompLock).has_value()); // the chosen command ran

    // Without a selection there is no menu.
    opened = false;
    d.GetList()->clearSelection();
    const QPoint empty(10, d.GetList()->viewport()->height() - 5);
    RightClick(d.GetList()->viewport(), empty);
    QTest::qWait(50);
    EXPECT_FALSE(opened);
}

namespace {

// Right-clicks the row and chooses the item of the menu that opens, as a user does; false when
// no menu opened or it had no such item.
bool ChooseFromRowMenu(TestInstrumentsDlg& d, int row, const QString& item) {
    bool chosen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || !popup->isVisible())
            return;
        poll.stop();
        for (QAction* action : popup->actions())
            if (action->text() == item && action->isEnabled()) {
                popup->setActiveAction(action);
                QTest::keyClick(popup, Qt::Key_Return);
                chosen = true;
                return;
            }
        popup->close();
    });
    poll.start(10);
    RightClick(d.GetList()->viewport(), d.GetList()->visualRect(d.GetModel()->index(row, 2)).center());
    return chosen;
}

// Remote Desktop with the real launcher and a PATH of the test's own: a program that is not
// there or that the system refuses to run is named in a message and in the log, with why; a
// program that starts gets the unit's address as one argument and no message comes.
TEST_F(InstrumentsDlgTest, RemoteDesktopSaysWhyItsProgramDidNotStart) {
    AddStoredUnit("T1", "127.0.0.5");
    ASSERT_TRUE(List()->AddOrUpdateUnit(QStringLiteral("0A1B2C3D-0000-0000-0000-00000000FFFF"), "T2", 1,
                                        "127.0.0.6", 1, 1, QString(), 3390, QString()));
    ASSERT_TRUE(List()->SaveAll());
    TestInstrumentsDlg& d = Open();
    ASSERT_EQ(d.GetModel()->rowCount(), 2);
    InitLog();
    testsupport::StandInProgram rdp(QStringLiteral("xfreerdp"));
    for (const auto& c : testsupport::StandInProgram::NotStartedCases()) {
        SCOPED_TRACE(c.name);
        rdp.Arrange(c);
        const int logged = testsupport::ReadUtf16LeText(GetLogFilePath()).count(rdp.Prefix());
        testsupport::BoxPicture box;
        QPointer<QTimer> poll = testsupport::RecordNextBox(
            box, ArtefactPath(QStringLiteral("online-t516-rdp-%1.png")
                                  .arg(QString::fromLatin1(c.name).replace(u' ', u'-'))));
        ASSERT_TRUE(ChooseFromRowMenu(d, 0, QStringLiteral("Remote Desktop")));
        // The menu posts the command; its box follows.
        EXPECT_WITHIN_MS(5000, box.seen.shown);
        delete poll.data();
        ASSERT_TRUE(box.seen.shown);
        rdp.ExpectBoxSaysWhy(box.seen, c);
        EXPECT_TRUE(box.iconDrawn);
        EXPECT_EQ(testsupport::ReadUtf16LeText(GetLogFilePath()).count(rdp.Prefix()), logged + 1);
    }

    // A program that starts: its one argument arrives, with the unit's port or the default one,
    // and no box comes.
    rdp.InstallRecorder();
    const struct {
        int row;
        QByteArray arguments;
    } started[] = {{0, "/v:127.0.0.5:3389\n"}, {1, "/v:127.0.0.6:3390\n"}};
    for (const auto& c : started) {
        SCOPED_TRACE(c.row);
        rdp.ForgetArguments();
        testsupport::BoxPicture box;
        QPointer<QTimer> poll = testsupport::RecordNextBox(box);
        ASSERT_TRUE(ChooseFromRowMenu(d, c.row, QStringLiteral("Remote Desktop")));
        EXPECT_WITHIN_MS(5000, rdp.RecordedArguments().endsWith('\n'));
        QTest::qWait(50);
        delete poll.data();
        EXPECT_EQ(rdp.RecordedArguments(), c.arguments);
        EXPECT_FALSE(box.seen.shown) << box.seen.text.toStdString();
    }
    CloseLog();
}

TEST_F(InstrumentsDlgTest, ADialogDestroyedRightAfterItsRowsChangedAsksNoRows) {
    AddFourUnits();
    TestInstrumentsDlg& d = Open();
    d.GetModel()->SetRowCount(3);
    dlg.reset(); // no event in between: the list's layout is still pending
    SUCCEED();
}

} // namespace
