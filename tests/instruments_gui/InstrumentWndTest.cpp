// The instrument window over an instrument of the test's own: the commands' states, what the
// commands ask of the instrument and the records switch.
#include "instruments/gui/InstrumentWnd.h"

#include "instruments/framework/RecordsSuppressed.h"
#include "instruments/gui/ProjectList.h"
#include "instruments/gui/ProjectsWnd.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments_gui/InstrumentTestSupport.h"

#include "support/ModalDriver.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include <array>

using instrtest::FakeInstrument;
using instrtest::TestInstrumentWnd;

namespace {

// Each test gets a fresh window inside an MDI area, with a fake instrument that has no projects
// yet.
class InstrumentWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.resize(900, 600);
        wnd = new TestInstrumentWnd;
        ASSERT_TRUE(wnd->CreateFrame());
        // From here the area owns the window through its subwindow, so TearDown deletes nothing.
        area.addSubWindow(wnd);
        wnd->resize(800, 500);
        area.show();
        wnd->show();
    }
    // Both flags are global to the program. Resetting them here, and not at the end of a test,
    // also covers a test that stops at a failed ASSERT.
    void TearDown() override {
        TestInstrumentWnd::withRecords = false;
        SetRecordsSuppressed(false);
    }
    FakeInstrument& Fake() { return wnd->Fake(); }
    CProjectList* List() { return wnd->GetProjectList(); }
    // Refills first, so routes just added to the fake have rows to select. Select adds to what is
    // selected and Rows takes the whole row, so {0, 1} ends with both rows selected and {} with
    // none.
    void Select(std::initializer_list<int> rows) {
        List()->Refill();
        List()->clearSelection();
        for (int row : rows)
            List()->selectionModel()->select(List()->GetModel()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Runs the rules before looking, so the answer fits the present fields and selection. It
    // therefore cannot show whether the window updates by itself.
    bool Enabled(uint32_t id) {
        wnd->UpdateToolbar();
        return wnd->FindToolbarAction(id)->isEnabled();
    }

    QMdiArea area;
    // Becomes null by itself when the window is destroyed, which is how a test can tell that a
    // command closed it.
    QPointer<TestInstrumentWnd> wnd;
};

} // namespace

// One window serves all the cases, so each sets all three answers of the fake and builds its
// selection anew; nothing carries over from the case before.
TEST_F(InstrumentWndTest, EveryCommandIsEnabledByTheSelectionAndTheInstrument) {
    Fake().Add("Empty route");
    Fake().Add("Measured route")->measured = true;
    Fake().Add("Analyser", PROJECT_ANALYSER)->measured = true;
    struct Case {
        const char* name;
        std::vector<int> rows;
        bool available;
        bool connected;
        bool canRun;
        // Receive, Send, Store, Delete, Run, Safe Remove, Export; Connect, Find, Diagnose and
        // Import are always enabled.
        std::array<bool, 7> want;
    };
    // Rows follow the order of the Add calls. Row 0 has no data: Send is on, Store is off. With
    // rows 0 and 1 one measured route is enough for Store. With rows 1 and 2 both are measured,
    // yet the analyser among them turns Send, Store and Export off and leaves Delete. With the
    // instrument away Delete and Export stay, as they do not need it.
    const Case cases[] = {
        {"nothing selected", {}, true, false, false, {true, false, false, false, false, false, false}},
        {"a route without data", {0}, true, false, false, {true, true, false, true, false, false, true}},
        {"a measured route", {1}, true, true, true, {true, true, true, true, true, true, true}},
        {"routes with and without data",
         {0, 1},
         true,
         false,
         false,
         {true, true, true, true, false, false, true}},
        {"a route and an analyser",
         {1, 2},
         true,
         false,
         false,
         {true, false, false, true, false, false, false}},
        {"instrument away", {1}, false, false, false, {false, false, false, true, false, false, true}},
    };
    // Must keep the order of want: ids[2] is Store and is compared with want[2].
    const uint32_t ids[] = {ID_INSTR_RECEIVE, ID_INSTR_SEND,        ID_INSTR_STORE,     ID_INSTR_DELETE,
                            ID_INSTR_RUN,     ID_INSTR_SAFE_REMOVE, ID_INSTR_BDL_EXPORT};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake().available = c.available;
        Fake().connected = c.connected;
        Fake().canRun = c.canRun;
        List()->Refill();
        List()->clearSelection();
        for (int row : c.rows)
            List()->selectionModel()->select(List()->GetModel()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        for (size_t i = 0; i < std::size(ids); ++i)
            EXPECT_EQ(Enabled(ids[i]), c.want[i]) << ids[i];
        // Checked in each case, so these four stay on with nothing selected and with the
        // instrument away as well.
        for (uint32_t id : {ID_INSTR_CONNECT, ID_INSTR_FIND, ID_INSTR_DIAGNOSE, ID_INSTR_BDL_IMPORT})
            EXPECT_TRUE(Enabled(id)) << id;
    }
}

// Nothing but the window itself brings its buttons up to date after a click in the list.
TEST_F(InstrumentWndTest, AClickInTheListBringsTheButtonsUpToDateOfItself) {
    Fake().Add("R1");
    List()->Refill();
    List()->clearSelection();
    // Starts from buttons known to be off. This is the last direct call of the rules in the test,
    // so a later change comes from the window.
    wnd->UpdateToolbar();
    // The tool buttons themselves are watched, since Enabled() would run the rules and hide a
    // missing refresh.
    QWidget* send = wnd->GetToolBar()->widgetForAction(wnd->FindToolbarAction(ID_INSTR_SEND));
    QWidget* remove = wnd->GetToolBar()->widgetForAction(wnd->FindToolbarAction(ID_INSTR_DELETE));
    ASSERT_TRUE(send && remove);
    ASSERT_FALSE(send->isEnabled());

    QWidget* rows = List()->viewport();
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // list.
    QTest::mouseClick(rows, Qt::LeftButton, {}, List()->visualRect(List()->GetModel()->index(0, 0)).center());
    ASSERT_EQ(List()->GetSelectedProjects().size(), 1u);
    // The refresh need not happen within the click; it has two seconds to come.
    EXPECT_WITHIN_MS(2000, send->isEnabled() && remove->isEnabled());
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    wnd->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/instrument-window-route-clicked.png"));

    // Below the last row: the selection goes, and the buttons with it.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(10, rows->height() - 5));
    ASSERT_TRUE(List()->GetSelectedProjects().empty());
    EXPECT_WITHIN_MS(2000, !send->isEnabled() && !remove->isEnabled());
}

// The rules run on the GUI thread while the worker is inside TransferRoute. They have to keep the
// states from before the send and must not put a question to an instrument that is busy on another
// thread.
TEST_F(InstrumentWndTest, WhileASendRunsTheRulesKeepTheirStatesAndLeaveTheInstrumentAlone) {
    Fake().Add("R1");
    Select({0});
    ASSERT_TRUE(Enabled(ID_INSTR_SEND));
    ASSERT_TRUE(Enabled(ID_INSTR_RECEIVE));
    // Stays at -1 if the hook never runs. The ASSERT_GE below catches that; without it -1 would
    // equal -1 and the comparison of the counters would pass for nothing.
    int callsBefore = -1;
    int callsAfter = -1;
    bool sendEnabled = false;
    bool receiveEnabled = false;
    // The blocking call holds the worker until the GUI thread has finished the inner lambda, so
    // the locals caught by reference are written before the send goes on. It needs the hook to run
    // off the GUI thread: Qt deadlocks when a blocking queued call targets its own thread.
    Fake().duringSend = [&] {
        // On the worker: the GUI thread runs the rules while the job is up.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                callsBefore = Fake().calls.load();
                wnd->UpdateToolbar();
                wnd->UpdateToolbar();
                sendEnabled = wnd->FindToolbarAction(ID_INSTR_SEND)->isEnabled();
                receiveEnabled = wnd->FindToolbarAction(ID_INSTR_RECEIVE)->isEnabled();
                callsAfter = Fake().calls.load();
            },
            Qt::BlockingQueuedConnection);
    };
    modaltest::BoxSeen sent;
    // Set up before the send, because the report can come up before SendSelectedRoutes returns.
    modaltest::AnswerNextBox(sent, nullptr);
    List()->SendSelectedRoutes();
    EXPECT_EQ(Fake().sent, QStringList({"R1"}));
    ASSERT_GE(callsBefore, 0);
    // Two updates ran between the readings, and neither raised the counter.
    EXPECT_EQ(callsAfter, callsBefore);
    EXPECT_TRUE(sendEnabled);
    EXPECT_TRUE(receiveEnabled);
    EXPECT_WITHIN_MS(5000, sent.shown);
    EXPECT_TRUE(sent.text.startsWith("Following routes were sent to instrument")) << sent.text.toStdString();
}

// The fake counts reads apart from connects, so both connects can succeed while just the second
// one reads.
TEST_F(InstrumentWndTest, ConnectReadsTheProjectsOnlyWhereTheInstrumentReadsOnConnect) {
    Fake().readsOnConnect = false;
    wnd->RunCommand(ID_INSTR_CONNECT);
    EXPECT_EQ(Fake().reads, 0);
    Fake().readsOnConnect = true;
    wnd->RunCommand(ID_INSTR_CONNECT);
    EXPECT_EQ(Fake().reads, 1);

    modaltest::BoxSeen failed;
    // The answer has to be waiting before the command, since the box holds up RunCommand until it
    // is closed. That is also why shown can be tested straight afterwards.
    modaltest::AnswerNextBox(failed, nullptr);
    Fake().connectOk = false;
    wnd->RunCommand(ID_INSTR_CONNECT);
    EXPECT_TRUE(failed.shown);
    // The name in the text is what the fake's GetModelName returns.
    EXPECT_EQ(failed.text, QStringLiteral("Can't connect Test Unit"));
    EXPECT_EQ(failed.caption, QStringLiteral("Error"));
}

// The list shows one row before the command, so the zero at the end proves that a failed read
// still rebuilds it.
TEST_F(InstrumentWndTest, AReceiveThatFailsEmptiesTheListReportsOnceAndDisconnects) {
    Fake().Add("Old");
    List()->Refill();
    Fake().readOk = false;
    // The instrument read nothing.
    Fake().projects.clear();
    // Counted in the step and compared after the command: one failed receive must give one box,
    // not one for the connection and another for the read.
    int boxes = 0;
    modaltest::ModalSteps steps({[&](QWidget* box) {
        ++boxes;
        EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(), QStringLiteral("Can't connect Test Unit"));
        qobject_cast<QMessageBox*>(box)->buttons().front()->click();
    }});
    wnd->RunCommand(ID_INSTR_RECEIVE);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(Fake().disconnects, 1);
    EXPECT_EQ(List()->GetModel()->rowCount(), 0);
    EXPECT_TRUE(wnd->IsProjectListEmpty());
}

// A route exchange that fails shows the reasons it left, once, as an error; one that the user
// cancels or that succeeds shows nothing, and reasons left by an earlier command are not shown.
TEST_F(InstrumentWndTest, AFailedRouteExchangeShowsItsOwnReasonsOnce) {
    // Takes the place of the real boxes and keeps a record of them, so nothing has to be clicked.
    // The record grows over the cases, hence the comparison with its size before each command.
    k350test::ScriptedInstrumentUi ui;
    struct Case {
        uint32_t command;
        QStringList reasons;
        bool ok;
        QString shown;
    };
    // Each reason is followed by a line break, the last one too, so two reasons give two lines
    // that both end in \r\n. A failure that leaves no reason is how a cancel looks, and it shows
    // no box.
    const Case cases[] = {
        {ID_INSTR_BDL_IMPORT,
         {"Can't open file '/data/bad.rvx'"},
         false,
         "Can't open file '/data/bad.rvx'\r\n"},
        {ID_INSTR_BDL_EXPORT,
         {"Err creating file /w/route.bdl", "Error saving route file"},
         false,
         "Err creating file /w/route.bdl\r\nError saving route file\r\n"},
        {ID_INSTR_BDL_IMPORT, {}, false, {}},
        {ID_INSTR_BDL_EXPORT, {}, true, {}},
    };
    Fake().Add("R1");
    Select({0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Left before each command on purpose. If the command did not drop it, it would join the
        // text of the failing cases and bring up a box in the silent ones.
        Fake().AddMessage(QStringLiteral("left by a send"));
        Fake().exchangeReasons = c.reasons;
        Fake().exchangeOk = c.ok;
        const size_t before = ui.Boxes().size();
        wnd->RunCommand(c.command);
        const std::vector<k350test::ScriptedInstrumentUi::Box> boxes = ui.Boxes();
        if (c.shown.isEmpty()) {
            EXPECT_EQ(boxes.size(), before);
        } else {
            ASSERT_EQ(boxes.size(), before + 1);
            EXPECT_EQ(boxes.back().text, c.shown);
            EXPECT_EQ(boxes.back().caption, QStringLiteral("Error"));
            // Just the bits under 0xF0 are compared, so the choice of buttons is left open here.
            EXPECT_EQ(boxes.back().style & 0xF0u, instrui::kIconError);
            EXPECT_TRUE(Fake().GetMessages().isEmpty());
        }
    }
}

// The refusal comes first, because the window and its fake are gone after the second command.
TEST_F(InstrumentWndTest, SafeRemoveClosesTheWindowOnlyWhenTheInstrumentLetsGo) {
    bool notified = false;
    wnd->SetCloseNotification([&](CInstrumentWnd*) { notified = true; });
    Fake().connected = true;
    Fake().disconnectOk = false;
    wnd->RunCommand(ID_INSTR_SAFE_REMOVE);
    // A close that was merely queued gets its chance to run before the window is looked at.
    QCoreApplication::processEvents();
    ASSERT_TRUE(wnd);
    EXPECT_FALSE(notified);
    // Set again because the fake drops the link even when it refuses.
    Fake().connected = true;
    Fake().disconnectOk = true;
    wnd->RunCommand(ID_INSTR_SAFE_REMOVE);
    // The window may be destroyed after the command has returned, so its end is waited for. Fake()
    // must not be called from here on.
    EXPECT_WITHIN_MS(5000, wnd.isNull());
    EXPECT_TRUE(notified);
}

TEST_F(InstrumentWndTest, DisableRecordsFlipsTheFlagOnlyWithItsButton) {
    // This window has no records button.
    EXPECT_FALSE(wnd->GetRecordsAction());
    // Called directly, as there is no button to press: without one the method must leave the flag
    // alone.
    wnd->OnDisableRecords();
    EXPECT_FALSE(RecordsSuppressed());

    // Has to be set before the second window builds its toolbar; the first one keeps its toolbar
    // without the button.
    TestInstrumentWnd::withRecords = true;
    auto* other = new TestInstrumentWnd;
    ASSERT_TRUE(other->CreateFrame());
    area.addSubWindow(other);
    QAction* toggle = other->GetRecordsAction();
    ASSERT_TRUE(toggle);
    // The toggle is added after the other buttons, so it is the last action.
    EXPECT_EQ(other->GetToolBar()->actions().back(), toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("Enabled"));
    EXPECT_EQ(toggle->property("imageIndex").toInt(), 9);
    other->RunCommand(ID_INSTR_DISABLE_RECORDS);
    EXPECT_TRUE(RecordsSuppressed());
    EXPECT_EQ(toggle->text(), QStringLiteral("Disabled"));
    EXPECT_EQ(toggle->property("imageIndex").toInt(), 10);
    EXPECT_TRUE(toggle->isChecked());
    other->RunCommand(ID_INSTR_DISABLE_RECORDS);
    EXPECT_FALSE(RecordsSuppressed());
    EXPECT_EQ(toggle->text(), QStringLiteral("Enabled"));

    // Suppresses the records once more so that the next window has something to reset. Its
    // constructor alone does it: CreateFrame is not called on it.
    other->RunCommand(ID_INSTR_DISABLE_RECORDS);
    ASSERT_TRUE(RecordsSuppressed());
    // A new window stores records again.
    auto* third = new TestInstrumentWnd;
    EXPECT_FALSE(RecordsSuppressed());
    // Never placed in the area, so nothing else would delete it.
    delete third;
    delete other;
}
