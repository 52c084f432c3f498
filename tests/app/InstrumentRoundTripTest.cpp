// The sample plant's weekly pump route from the database window of a shown frame through an
// instrument window and back: dragged from the route list onto the project list, sent, measured
// on the instrument, received, stored, and found in the cells after reopening the file. The K350
// is the simulated collector on the pseudo-terminal back-end, the Zemo4 Pro a folder of the test
// handed in as a mounted volume.
#include "BoxAnswerer.h"
#include "FrameTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/ProgramIcon.h"
#include "app/dbtools/ProgressDlg.h"
#include "app/route/RouteList.h"
#include "app/route/RouteWnd.h"
#include "app/tree/DBTree.h"
#include "controls/DragFormats.h"
#include "controls/GraphStyleSet.h"
#include "controls/RouteResultDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrInstr.h"
#include "database/Route.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/gui/AnalyserInstrumentWnds.h"
#include "instruments/gui/InstrumentWindows.h"
#include "instruments/gui/K350InstrumentWnd.h"
#include "instruments/gui/ProjectList.h"
#include "instruments/gui/ProjectsWnd.h"
#include "instruments/k350/K350Instrument.h"
#include "instruments/k350/K350Route.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "platform/PtySerialBackend.h"
#include "platform/UsbDeviceWatch.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedMountedVolumes.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tests/instruments/support/K350Images.h"
#include "tests/instruments/support/SamplePlant.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/SimK350.h"
#include "tests/instruments/support/WalkedRoute.h"
#include "tests/instruments/support/ZemoInfoFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>

#include <map>

namespace instrument_round_trip_test {

// Command numbers that Open sends through the frame's router to bring up each instrument's window.
constexpr uint32_t kOpenZemo4Pro = 32865;
constexpr uint32_t kOpenK350 = 32867;

// The database window as the frame makes it, counting its tree window's repaints.
class CountingDbChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // Counts the request itself before passing it on. The tests compare the count before and after
    // storing.
    void RepaintTree() override {
        ++repaints;
        CDBChild::RepaintTree();
    }
    int repaints = 0;
};

// Builds a frame with the sample plant's database window and its route list for each test. The
// tests add an instrument window to the same frame and work between the two.
class InstrumentRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        // These registrations last for the whole process, so the static runs them for the first
        // test only.
        static const bool once = [] {
            RegisterDragFormats();
            RegisterDbWindowFinder();
            RegisterProjectContentWindows();
            g_FixedGdiSet.Init();
            return true;
        }();
        (void)once;
        // A failed assertion here skips the test body, but TearDown still runs and undoes whatever
        // was already replaced.
        ASSERT_NE(sample.Db(), nullptr);
        ASSERT_NE(sample.Weekly(), nullptr);
        RegisterProgressDialogRunner();
        // No device events from the machine's kernel reach these windows.
        platform::SetUsbEventSourceForTesting(-2);
        // The simulated serial ports have to be in place before a test opens an instrument window.
        // The availability probe is reset through the class and not through an object, so a state
        // left by an earlier test does not carry over.
        platform::SetSerialBackend(&pty);
        CK350Instrument::ResetAvailabilityProbe();
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1200, 900);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // The frame takes over the window. The pointer here is only for looking at it and is valid
        // until TearDown deletes the frame's child windows.
        child = new CountingDbChild(sample.Db());
        ASSERT_TRUE(frame.AddDatabaseWindow(child, false));
        child->ShowRouteWnd();
        // Lets the route window finish its pending events before its list is fetched.
        QCoreApplication::processEvents();
        ASSERT_NE(child->GetRouteWnd(), nullptr);
        routes = child->GetRouteWnd()->GetRouteList()->GetList();
        ASSERT_NE(routes, nullptr);
    }
    void TearDown() override {
        // The top child is fetched again after every delete until none is left. The instrument
        // windows have to go before the backend they work with is taken away below.
        for (CMyChildFrame* c = frame.GetTopMdiChild(); c; c = frame.GetTopMdiChild())
            delete c;
        // pty is a member of the fixture and is destroyed after TearDown, so the program must not
        // keep a pointer to it. The next two calls undo the other replacements made in SetUp.
        platform::SetSerialBackend(nullptr);
        platform::SetUsbEventSourceForTesting(-1);
        SetProgressRunner(nullptr);
    }

    CInstrumentWnd* Open(uint32_t command) {
        // Opens the window as the menu command does. The result is null if no instrument window
        // came up, and the tests' casts then fail before anything uses it.
        frame.GetRouter().Dispatch(command);
        return dynamic_cast<CInstrumentWnd*>(frame.FindMdiChildOfKind(CMyChildFrame::kInstrumentWindow));
    }
    // The weekly route selected in the route list and dragged onto the project list, with the
    // payload the route list's own drag carries.
    bool DragWeeklyOnto(CProjectList* list) {
        // The payload is made from the list's selection, so the route has to be selected first.
        routes->SelectRoute(sample.Weekly());
        const QByteArray payload = routes->RouteDragPayload();
        if (payload.isEmpty())
            return false;
        // The three events below only point to this object, so it has to outlive all of them.
        QMimeData data;
        if (!SetDragPayload(data, QStringLiteral("Route"), payload))
            return false;
        const QPoint at(30, 30);
        // Enter, move and drop go to the viewport, which is the widget that receives drag events
        // in an item view. The order is that of a real drag.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(list->viewport(), &move);
        // As in a real drag, nothing is dropped unless the list has offered to copy. The false
        // result makes the calling test stop there.
        if (list->GetDropTarget()->LastEffect() != DROPEFFECT_COPY)
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, {});
        QApplication::sendEvent(list->viewport(), &drop);
        // Lets work posted by the drop finish before the caller looks at the list.
        QCoreApplication::processEvents();
        return true;
    }
    // A click on the project's row, as the user selects it.
    static bool ClickRow(CProjectList* list, const QString& name) {
        // Clicks the first row with this name. It succeeds only if exactly that project is
        // selected afterwards, because the store commands that follow act on the selection.
        for (int row = 0; row < list->GetModel()->rowCount(); ++row)
            if (list->GetModel()->ProjectAt(row)->GetName() == name) {
                const QRect cell = list->visualRect(list->GetModel()->index(row, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
                return list->GetSelectedProjects().size() == 1 &&
                       list->GetSelectedProjects().front()->GetName() == name;
            }
        return false;
    }
    static QStringList Names(CProjectList* list) {
        QStringList names;
        for (int row = 0; row < list->GetModel()->rowCount(); ++row)
            names << list->GetModel()->ProjectAt(row)->GetName();
        return names;
    }
    // The newest value of a static cell as the file holds it.
    static bool NewestValue(I_Db& db, int32_t cellId, double& value, uint64_t& time) {
        // Returns false for an unknown cell, a failed read or a cell without values, and then
        // leaves value and time as they were.
        CDataCell* cell = db.FindCell(cellId);
        std::vector<MeasValue> values;
        if (!cell || !db.ReadAllStatValues(cell, values) || values.empty())
            return false;
        time = 0;
        // With >= a value at time 0 is accepted too, and of two values with the same time the
        // later one in the list wins.
        for (const MeasValue& v : values)
            if (v.time >= time) {
                time = v.time;
                value = v.value1;
            }
        return true;
    }

    // The order of the members matters. The plant is built from the folder's path, and destruction
    // runs backwards, so the frame goes before the backend, the database and the folder.
    testsupport::TempFolder folder;
    sampletest::SamplePlant sample{folder.path()};
    frametest::Accounts accounts;
    platform::PtySerialBackend pty;
    k350test::RecordedPauses pauses;
    k350test::ScriptedInstrumentUi ui;
    CMainFrame frame;
    CountingDbChild* child = nullptr;
    CNRList* routes = nullptr;
};

// Follows one set of measurements all the way: the cell ids collected while the collector's data
// is made up are looked up again in the reopened file at the end.
TEST_F(InstrumentRoundTrip, TheWeeklyRouteGoesThroughTheK350AndItsValuesIntoTheCells) {
    // The first setting is for the window arrangement checked after receiving. The second keeps a
    // parameter dialog from stopping the drop, and the third asks for the route result dialog
    // whose rows are counted below.
    frametest::ScopedSetting arrange(g_UserGlobalSettings.SetInstrumentWindowPos, 1);
    frametest::ScopedSetting noParams(g_UserGlobalSettings.DispRouteParDlg, 0);
    frametest::ScopedSetting report(g_UserGlobalSettings.ShowRouteReport, 1);
    // The simulated collector has to be there before the window is opened, and it stays for the
    // whole test.
    k350test::SimK350 sim(pty, "K350-III");
    CInstrumentWnd* wnd = Open(kOpenK350);
    ASSERT_TRUE(dynamic_cast<CK350InstrumentWnd*>(wnd));
    CProjectList* list = wnd->GetProjectList();
    // The window shows the program's icon, as the database windows do.
    EXPECT_EQ(wnd->windowIcon().pixmap(16).toImage(), GetProgramIcon().pixmap(16).toImage());

    // The drop makes the route; the refused cells come in the route result dialog.
    modaltest::BoxAnswerer answerer(QMessageBox::Yes, true);
    std::vector<int> resultRows;
    answerer.onOther = [&](QWidget* modal) {
        if (auto* results = dynamic_cast<CRouteResultDlg*>(modal)) {
            resultRows.push_back(results->GetModel()->rowCount());
            results->reject();
        }
    };
    ASSERT_TRUE(DragWeeklyOnto(list));
    ASSERT_EQ(Names(list), QStringList({"Pump station weekly"}));
    // The drop leaves the new route selected, so it can be taken from the selection.
    auto* route = dynamic_cast<CK350Route*>(list->GetSelectedProjects().at(0));
    ASSERT_NE(route, nullptr);
    size_t taken = 0;
    for (const auto& m : route->machines)
        for (const auto& p : m->points)
            taken += p->active.size();
    ASSERT_GT(taken, 0u);
    const size_t refused = route->GetResults().size();
    // Nothing may get lost on the way: each item of the weekly route is either an active
    // measurement or listed among the refused ones.
    EXPECT_EQ(taken + refused, sample.Weekly()->GetItems().size());
    // The dialog is expected only if something was refused, and then exactly once with a row for
    // each refusal.
    if (refused > 0) {
        ASSERT_EQ(resultRows.size(), 1u);
        EXPECT_EQ(size_t(resultRows[0]), refused);
    }
    resultRows.clear();

    // Send: the collector's memory is cleared after the question and holds the route's image.
    ASSERT_TRUE(wnd->RunCommand(ID_INSTR_SEND));
    std::vector<uint8_t> image;
    uint32_t estimate = 0;
    // The route is turned into bytes a second time here and compared with the whole of the
    // collector's memory, so any difference in length or content shows.
    route->BuildImage(image, estimate);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(sim.RouteMemory(), image);
    QStringList boxes = answerer.Texts();
    // Exactly two boxes, in this order: the question about deleting, which was answered with Yes,
    // and the report that the route was sent.
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes[0], g_strInstr.InstrumentMemoryDeleteWarning);
    EXPECT_EQ(boxes[1], g_strInstr.RouteSent);
    EXPECT_EQ(answerer.boxes[1].caption, g_strCommon.Info);

    // The collector measured every static measurement of Pump P2, as the engine's data records.
    k350test::DataImageWriter writer;
    std::vector<int32_t> measured;
    bool offRoute = false;
    for (const auto& m : route->machines) {
        // Only one pump is measured, so the received route is partly filled, like a walk that was
        // cut short.
        if (!m->name.contains(QStringLiteral("P2")))
            continue;
        for (const auto& p : m->points)
            for (const auto& meas : p->active)
                if (meas->IsStaticType()) {
                    const int detect = meas->GetDetectionCode();
                    // The unit code sits in the low bits and the detection from bit 5 up.
                    // Detection 2 becomes 1 and adds 32, detection 3 becomes 4 and adds 128,
                    // others add nothing. Unit code 2 with detection 3 thus gives 130.
                    const uint8_t unitByte =
                        uint8_t(meas->GetUnitCode() | ((detect == 2 ? 1 : detect == 3 ? 4 : 0) << 5));
                    // A signal type of 255 is written as 0. The reading 123 with the top bit set
                    // comes back as 12.3, which is the value looked for in the file at the end.
                    // The last argument ties the reading to its point in the plant.
                    writer.Value(0, meas->GetSignalType() == 255 ? 0 : meas->GetSignalType(), unitByte,
                                 meas->GetMeasCode(), 0x8000 | 123, {}, p->dbItemId);
                    measured.push_back(meas->dbCellId);
                    // One off-route reading is enough to make the analyser project appear. It has
                    // no plant item and a different number, 77, so it cannot be mistaken for a
                    // stored 12.3.
                    if (!offRoute) {
                        // The same measurement once more on an off-route point: the analyser.
                        writer.Value(0, meas->GetSignalType() == 255 ? 0 : meas->GetSignalType(), unitByte,
                                     meas->GetMeasCode(), 0x8000 | 77, {});
                        offRoute = true;
                    }
                }
    }
    // Without this, a plant with no static measurement on P2 would let the loop over the stored
    // cells pass without checking anything.
    ASSERT_FALSE(measured.empty());
    sim.SetDataMemory(writer.Image());

    // Receive: the measured route and the collector's analyser.
    ASSERT_TRUE(wnd->RunCommand(ID_INSTR_RECEIVE));
    const QStringList received = Names(list);
    ASSERT_TRUE(received.contains(QStringLiteral("Pump station weekly"))) << received.join(u',').toStdString();
    EXPECT_GE(received.size(), 2) << "the route and the analyser";
    // Storing works on the selected projects, and receiving has just filled the list anew, so the
    // route is selected again by a click.
    ASSERT_TRUE(ClickRow(list, QStringLiteral("Pump station weekly")));
    EXPECT_TRUE(list->GetSelectedProjects().front()->HasMeasuredData());
    EXPECT_EQ(list->GetSelectedProjects().front()->GetStatus(), PROJECT_STATUS_MEASURED);

    // The frame on the Route tab, the database window above the instrument window.
    EXPECT_TRUE(frame.IsRouteCategoryActive());
    // Lets the new arrangement of the windows take effect before their positions are read.
    QCoreApplication::processEvents();
    const QRect dbArea = child->geometry();
    const QRect instrumentArea = wnd->geometry();
    // The two windows may touch or share one row of pixels, but not overlap further.
    EXPECT_LE(dbArea.bottom(), instrumentArea.top() + 1);
    EXPECT_GT(instrumentArea.height(), 100);
    // Called directly, so the button's state does not depend on when the program would next
    // refresh the toolbar.
    wnd->UpdateToolbar();
    EXPECT_TRUE(wnd->FindToolbarAction(ID_INSTR_STORE)->isEnabled());
    const QImage grabbed = frame.grab().toImage();
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    // The picture is kept for a person to look at. Whether saving worked is not checked and does
    // not affect the test.
    grabbed.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/instrument-frame.png"));
    // The selected row's highlight, at the middle of its name cell, as the frame shows it.
    int row = 0;
    // Stops at the last row at the latest, so ProjectAt is never asked for a row beyond the list.
    while (row + 1 < list->GetModel()->rowCount() &&
           list->GetModel()->ProjectAt(row)->GetName() != QStringLiteral("Pump station weekly"))
        ++row;
    const QRect nameCell = list->visualRect(list->GetModel()->index(row, 0));
    // Taken four pixels in from the right edge at half the row's height, as letters of the name
    // could cover the highlight further left. The point is then converted from the list to the
    // frame.
    const QPoint inFrame = list->viewport()->mapTo(&frame, QPoint(nameCell.right() - 4, nameCell.center().y()));
    // The grabbed image is in device pixels. At a ratio of 2, the point (100, 50) in the frame is
    // pixel (200, 100) in the image.
    const qreal ratio = grabbed.devicePixelRatio();
    const QColor seen = grabbed.pixelColor(int(inFrame.x() * ratio), int(inFrame.y() * ratio));
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    // A tolerance of 12 per colour channel leaves room for a style that shades the highlight
    // slightly.
    EXPECT_NEAR(seen.red(), highlight.red(), 12) << seen.name().toStdString();
    EXPECT_NEAR(seen.green(), highlight.green(), 12);
    EXPECT_NEAR(seen.blue(), highlight.blue(), 12);

    // Store: the tree window is repainted and the box says so.
    const int repaintsBefore = child->repaints;
    // The answerer keeps the boxes of the whole test, so this count marks where those of the store
    // command begin.
    const size_t boxesBefore = answerer.boxes.size();
    ASSERT_TRUE(wnd->RunCommand(ID_INSTR_STORE));
    EXPECT_GT(child->repaints, repaintsBefore);
    boxes = answerer.Texts().mid(int(boxesBefore));
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.front(), g_strInstr.RouteStored);
    EXPECT_EQ(answerer.boxes[boxesBefore].caption, g_strCommon.Info);

    // The file is opened a second time, so the values come from what was written and not from
    // objects the window still holds.
    std::unique_ptr<DB_SQLite> again = sample.OpenAgain();
    ASSERT_NE(again, nullptr);
    for (int32_t id : measured) {
        CDataCell* cell = again->FindCell(id);
        ASSERT_NE(cell, nullptr) << id;
        std::vector<MeasValue> values;
        ASSERT_TRUE(again->ReadAllStatValues(cell, values));
        bool found = false;
        for (const MeasValue& v : values)
            found = found || (std::abs(v.value1 - 12.3) < 1e-6 && v.instrType == 1);
        EXPECT_TRUE(found) << GetTreeItemPath(cell, true).toStdString();
    }
}

// The display units of the program's settings, which the analyser's route takes for cells
// without a view unit of their own.
struct ScopedDisplayUnits {
    // The copy is made before the body runs, so it holds the settings as they were.
    ScopedDisplayUnits() : saved(g_UserGlobalSettings) {
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitG;
        g_UserGlobalSettings.Displacement = k220::UnitMicrometre;
        g_UserGlobalSettings.Temperature = k220::UnitCelsius;
        g_UserGlobalSettings.Speed = k220::UnitRpm;
        g_UserGlobalSettings.Frequency = k220::UnitHz;
    }
    ~ScopedDisplayUnits() {
        // Puts back just the six units changed above, so other settings altered in the meantime
        // keep their new values.
        g_UserGlobalSettings.Velocity = saved.Velocity;
        g_UserGlobalSettings.Acceleration = saved.Acceleration;
        g_UserGlobalSettings.Displacement = saved.Displacement;
        g_UserGlobalSettings.Temperature = saved.Temperature;
        g_UserGlobalSettings.Speed = saved.Speed;
        g_UserGlobalSettings.Frequency = saved.Frequency;
    }
    const cUserGlobalSettings saved;
};

// Uses a folder as the instrument's drive and writes the readings into it as the analyser would.
// The values written are kept by cell id and compared with the newest ones in the reopened file.
TEST_F(InstrumentRoundTrip, TheWeeklyRouteGoesThroughTheZemo4ProDriveAndItsWalkIntoTheCells) {
    // Set before the route is dragged, because the route takes its units when it is made.
    ScopedDisplayUnits units;
    frametest::ScopedSetting noParams(g_UserGlobalSettings.DispRouteParDlg, 0);
    frametest::ScopedSetting report(g_UserGlobalSettings.ShowRouteReport, 0);
    testsupport::TempFolder drive;
    testsupport::ScopedMountedVolumes volumes;
    volumes.Add(drive.path(), QStringLiteral("Zemo4_R"), true);
    CInstrumentWnd* wnd = Open(kOpenZemo4Pro);
    ASSERT_TRUE(dynamic_cast<CZemo4ProInstrumentWnd*>(wnd));
    auto* zemo = dynamic_cast<CZemo4ProInstrument*>(wnd->GetInstrument());
    ASSERT_NE(zemo, nullptr);
    CProjectList* list = wnd->GetProjectList();
    modaltest::BoxAnswerer answerer(QMessageBox::Yes, true);
    // No report is asked for here, but a result dialog that came up anyway would block the test,
    // so it is closed.
    answerer.onOther = [](QWidget* modal) {
        if (auto* results = dynamic_cast<CRouteResultDlg*>(modal))
            results->reject();
    };

    // Connect finds the drive and reads it: nothing on it yet.
    ASSERT_TRUE(wnd->RunCommand(ID_INSTR_CONNECT));
    EXPECT_TRUE(zemo->IsAvailable());
    EXPECT_EQ(list->GetModel()->rowCount(), 0);
    ASSERT_TRUE(DragWeeklyOnto(list));
    ASSERT_EQ(Names(list), QStringList({"Pump station weekly"}));
    ASSERT_TRUE(wnd->RunCommand(ID_INSTR_SEND));
    const QStringList sent = answerer.Texts();
    // Only one box, as sending to a drive asks no question about deleting. It lists the route's
    // name on a line of its own.
    ASSERT_EQ(sent.size(), 1) << sent.join(u'\n').toStdString();
    EXPECT_EQ(sent[0], g_strInstr.RoutesSent + QStringLiteral("\r\nPump station weekly"));

    // The route folder is on the drive.
    auto* route = dynamic_cast<CZemo4InstrumentRoute*>(list->GetModel()->ProjectAt(0));
    ASSERT_NE(route, nullptr);
    QString routeFolder;
    ASSERT_TRUE(zemo->BuildRouteProjectPath(route, routeFolder));
    // Redundant separators are removed first, so the comparison is about the folder and not the
    // way its path was put together.
    EXPECT_EQ(QDir::cleanPath(routeFolder), drive.path() + QStringLiteral("/Zemo4route/Pump station weekly"));
    ASSERT_TRUE(QFileInfo::exists(routeFolder + QStringLiteral("/scriptex"))) << routeFolder.toStdString();

    // The analyser walks it a week after the sample's last reading: one value per measurement.
    std::vector<CZemo4RouteItem*> pending{route->GetRootItem()}, measurements;
    while (!pending.empty()) {
        CZemo4RouteItem* item = pending.back();
        pending.pop_back();
        if (item->Setup().body.kind == k220::Measurement)
            measurements.push_back(item);
        for (uint64_t i = 0; i < item->GetChildCount(); ++i)
            pending.push_back(item->ChildItem(size_t(i)));
    }
    ASSERT_FALSE(measurements.empty());
    uint64_t last = 0;
    for (CZemo4RouteItem* item : measurements) {
        double value = 0;
        uint64_t time = 0;
        // Cells without any reading are passed over, so last is the latest time among those that
        // have one.
        if (NewestValue(*sample.Db(), item->Setup().treeItemId, value, time))
            last = std::max(last, time);
    }
    ASSERT_GT(last, 0u);
    // A second has 10,000,000 ticks, so a week is 6,048,000,000,000. The ull makes the product 64
    // bits wide, which it needs. Being later than all existing readings, the new ones must come
    // out as the newest.
    const uint64_t walked = last + 7ull * 24 * 3600 * 10000000ull;
    ASSERT_TRUE(zemotest::WriteInfoFile(routeFolder + QStringLiteral("/info"), walked));
    std::map<int32_t, double> written;
    // Each cell gets its own value, 1.25, 1.75, 2.25 and so on, so readings stored in the wrong
    // cells would be noticed.
    double next = 1.25;
    for (CZemo4RouteItem* item : measurements) {
        CDataCell* cell = sample.Db()->FindCell(item->Setup().treeItemId);
        ASSERT_NE(cell, nullptr);
        // Measurements that are not static, and the motor current, get no reading and are
        // therefore not checked at the end.
        if (!cell->IsStatic() || cell->GetName() == QStringLiteral("Motor current"))
            continue;
        walkedtest::WalkedEntry entry;
        entry.ticks = walked;
        entry.value = next;
        next += 0.5;
        ASSERT_TRUE(walkedtest::WriteMeasurement(routeFolder, item->Setup(), {entry}))
            << cell->GetName().toStdString();
        written[cell->GetId()] = entry.value;
    }
    // Guards the final loop, which would pass without checking anything if no reading had been
    // written.
    ASSERT_FALSE(written.empty());

    // Receive reads the drive again; the route, selected, holds data and is stored.
    ASSERT_TRUE(wnd->RunCommand(ID_INSTR_RECEIVE));
    // The route may appear in the list only after the command has returned, so the test waits for
    // it for up to 10 seconds.
    EXPECT_WITHIN_MS(10000, Names(list).contains(QStringLiteral("Pump station weekly")));
    ASSERT_TRUE(ClickRow(list, QStringLiteral("Pump station weekly")));
    EXPECT_TRUE(list->GetSelectedProjects().front()->HasMeasuredData());
    const int repaintsBefore = child->repaints;
    const size_t boxesBefore = answerer.boxes.size();
    ASSERT_TRUE(wnd->RunCommand(ID_INSTR_STORE));
    EXPECT_GT(child->repaints, repaintsBefore);
    const QStringList stored = answerer.Texts().mid(int(boxesBefore));
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored.front(), g_strInstr.RouteStored);

    std::unique_ptr<DB_SQLite> again = sample.OpenAgain();
    ASSERT_NE(again, nullptr);
    for (const auto& [id, value] : written) {
        SCOPED_TRACE(GetTreeItemPath(again->FindCell(id), true).toStdString());
        double newest = 0;
        uint64_t time = 0;
        ASSERT_TRUE(NewestValue(*again, id, newest, time));
        // The exact time shows that the newest value is the one from this walk and not an older
        // reading that happens to be close.
        EXPECT_EQ(time, walked);
        EXPECT_NEAR(newest, value, 1e-9);
    }
}

} // namespace instrument_round_trip_test
