// The analyser windows: their toolbars with and without the record toggle, and the virtual
// unit's binding to its data folder, a folder of the test.
#include "instruments/gui/AnalyserInstrumentWnds.h"

#include "controls/GraphStyleSet.h"
#include "core/texts/StrInstr.h"
#include "instruments/analysers/zemo/ZemoModels.h"
#include "instruments/framework/InstrumentUi.h"
#include "instruments/gui/ProjectList.h"
#include "settings/UserGlobalSettings.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/WalkedRoute.h"
#include "tests/instruments/support/ZemoScriptFile.h"
#include "tests/instruments_gui/InstrumentTestSupport.h"

#include "support/ModalDriver.h"
#include "support/ScopedMountedVolumes.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>

#include <functional>
#include <map>
#include <memory>

namespace {

struct ScopedText {
    QString& field;
    QString saved;
    ScopedText(QString& f, const QString& value) : field(f), saved(f) { field = value; }
    ~ScopedText() { field = saved; }
};

struct ScopedInt {
    int32_t& field;
    int32_t saved;
    ScopedInt(int32_t& f, int32_t value) : field(f), saved(f) { field = value; }
    ~ScopedInt() { field = saved; }
};

std::vector<uint32_t> Ids(const CInstrumentWnd& wnd) {
    std::vector<uint32_t> ids;
    for (QAction* action : wnd.GetToolBar()->actions())
        ids.push_back(action->isSeparator() ? 0u : platform::ui::CmdRouter::GetActionCommand(action));
    return ids;
}

// A route project folder of the drive's kind folder.
void AddRoute(const QString& drive, const char* name) {
    ASSERT_TRUE(zemotest::WriteScriptFile(drive + QStringLiteral("/Zemo4route/") + QString::fromLatin1(name),
                                          {zemotest::Record(k220::Root, 0, 0, name)}));
}

// Every file below the folder by its path inside it, with its bytes.
std::map<QString, QByteArray> FolderFiles(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[QDir(folder).relativeFilePath(path)] =
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return files;
}

} // namespace

TEST(AnalyserWnd, TheRecordToggleIsTheLastButtonAfterASeparatorUnderItsSetting) {
    const std::vector<uint32_t> analyser = {32885, 34138, 32948, 32841, 32840, 32853, 0, 33953, 33954};
    const std::vector<uint32_t> virtualUnit = {32841, 32840, 32853, 34121};
    const std::vector<std::pair<std::function<CInstrumentWnd*()>, std::vector<uint32_t>>> windows = {
        {[] { return new CZemo4ProInstrumentWnd; }, analyser},
        {[] { return new CZemo3InstrumentWnd; }, analyser},
        {[] { return new CZemo5InstrumentWnd; }, analyser},
        {[] { return new CVirtualUnitWnd; }, virtualUnit},
    };
    ScopedText noData(g_UserGlobalSettings.VirtUnitZemo4DataDir, QString());
    for (int32_t toggle : {0, 1}) {
        ScopedInt setting(g_UserGlobalSettings.ShowSkipRecords, toggle);
        for (const auto& [make, buttons] : windows) {
            std::unique_ptr<CInstrumentWnd> wnd(make());
            ASSERT_TRUE(wnd->CreateFrame());
            SCOPED_TRACE(wnd->windowTitle().toStdString() + (toggle ? " with the toggle" : ""));
            std::vector<uint32_t> want = buttons;
            if (toggle) {
                want.push_back(0);
                want.push_back(34431);
            }
            EXPECT_EQ(Ids(*wnd), want);
            EXPECT_EQ(wnd->GetRecordsAction() != nullptr, toggle == 1);
        }
    }
}

TEST(AnalyserWnd, TheVirtualUnitReadsItsDataFolderOnOpeningAndAgainWhenShownAfterAnImport) {
    k350test::ScriptedInstrumentUi ui;
    testsupport::TempFolder data;
    testsupport::TempFolder staging;
    AddRoute(data.path(), "Weekly");
    AddRoute(data.path(), "Monthly");
    ScopedText folder(g_UserGlobalSettings.VirtUnitZemo4DataDir, data.path());

    CVirtualUnitWnd wnd;
    ASSERT_TRUE(wnd.CreateFrame());
    wnd.resize(600, 400);
    wnd.show();
    CProjectList* list = wnd.GetProjectList();
    // Read without any command, once the creation is over.
    EXPECT_WITHIN_MS(10000, list->GetModel()->rowCount() == 2);

    // An exchange import points the instrument at its staging folder (an analyser's folders,
    // no route in them) ...
    auto* unit = static_cast<CZemo4ProInstrument*>(wnd.GetInstrument());
    ASSERT_TRUE(QDir(staging.path()).mkpath(unit->GetRouteFolder()));
    unit->AttachToFolder(staging.path());
    wnd.RunCommand(ID_INSTR_RECEIVE);
    EXPECT_EQ(list->GetModel()->rowCount(), 0);
    // ... and hiding and showing the window binds it to the data folder again and reads it.
    wnd.hide();
    wnd.show();
    EXPECT_EQ(unit->GetDriveRoot(), data.path() + u'/');
    EXPECT_WITHIN_MS(10000, list->GetModel()->rowCount() == 2);
}

// Find on a folder that holds none of the analyser's folders attaches it and says it holds
// nothing to receive yet; Receive stays grey and its tooltip says why. On an analyser's folder
// Find reads its routes and says nothing.
// Connect without the analyser's volume says why and what else there is: each model its own
// label, the Find button for a folder picked by hand.
TEST(AnalyserWnd, ConnectWithoutTheVolumeNamesItsLabelAndTheFindButton) {
    testsupport::ScopedMountedVolumes volumes;
    testsupport::TempFolder other;
    volumes.Add(other.path(), QStringLiteral("USB_STICK"), true);
    const struct {
        std::function<CInstrumentWnd*()> make;
        const char* text;
    } cases[] = {
        {[] { return new CZemo4ProInstrumentWnd; },
         "Can't connect K220 Zemo4 Pro\r\n\r\nNo mounted drive has a label that begins with \"Zemo4_\". "
         "Use Find to pick the instrument's folder by hand."},
        {[] { return new CZemo5InstrumentWnd; },
         "Can't connect Zemo5 Pro\r\n\r\nNo mounted drive has a label that begins with \"Zemo5_\". "
         "Use Find to pick the instrument's folder by hand."},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CInstrumentWnd> wnd(c.make());
        ASSERT_TRUE(wnd->CreateFrame());
        wnd->show();
        modaltest::BoxSeen box;
        modaltest::AnswerNextBox(box, wnd.get());
        wnd->RunCommand(ID_INSTR_CONNECT);
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text.toStdString(), c.text);
        EXPECT_EQ(box.caption, QStringLiteral("Error"));
        EXPECT_FALSE(wnd->GetInstrument()->IsAvailable());
    }
}

TEST(AnalyserWnd, FindOnAFolderWithoutAnalyserDataKeepsReceiveGrey) {
    enum class Drive { NotFound, Empty, WithRoute };
    const struct {
        const char* name;
        Drive drive;
    } cases[] = {{"nothing found", Drive::NotFound},
                 {"an empty folder", Drive::Empty},
                 {"an analyser's folder", Drive::WithRoute}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        k350test::ScriptedInstrumentUi ui;
        testsupport::TempFolder drive;
        if (c.drive == Drive::WithRoute)
            AddRoute(drive.path(), "Weekly");
        ui.chosenPaths.push_back(drive.path());
        CZemo4ProInstrumentWnd wnd;
        ASSERT_TRUE(wnd.CreateFrame());
        if (c.drive != Drive::NotFound)
            wnd.RunCommand(ID_INSTR_FIND);
        wnd.UpdateToolbar();
        QAction* receive = wnd.FindToolbarAction(ID_INSTR_RECEIVE);
        const QString model = wnd.GetInstrument()->GetModelName();
        const QString nothing = QDir::toNativeSeparators(drive.path()) +
                                QStringLiteral(" holds none of the ") + model +
                                QStringLiteral("'s folders: there is no measured data to receive yet. "
                                               "Routes can be sent to it.");
        const std::vector<k350test::ScriptedInstrumentUi::Box> boxes = ui.Boxes();
        // A fresh drive is found all the same: routes can be sent to it.
        EXPECT_EQ(wnd.GetInstrument()->IsAvailable(), c.drive != Drive::NotFound);
        EXPECT_EQ(receive->isEnabled(), c.drive == Drive::WithRoute);
        switch (c.drive) {
        case Drive::NotFound:
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(receive->toolTip().toStdString(),
                      "No instrument is attached: connect it or find its folder first.");
            break;
        case Drive::Empty:
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.toStdString(), nothing.toStdString());
            EXPECT_EQ(boxes[0].style, instrui::kOk | instrui::kIconInformation);
            EXPECT_EQ(receive->toolTip().toStdString(), nothing.toStdString());
            EXPECT_EQ(wnd.GetProjectList()->GetModel()->rowCount(), 0);
            wnd.resize(600, 300);
            QDir().mkpath(ORVEX_ARTEFACT_DIR);
            wnd.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/zemo-window-found-empty-folder.png"));
            break;
        case Drive::WithRoute:
            EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            EXPECT_EQ(receive->toolTip().toStdString(), g_strInstr.Receive.toStdString());
            EXPECT_WITHIN_MS(10000, wnd.GetProjectList()->GetModel()->rowCount() == 1);
            break;
        }
    }
}

// A walked route lies on the drive, measured and not yet received, in its folder "Line 1  pumps".
// A new route named "Line 1: pumps" is written into that very folder (the colon becomes a
// blank), which the send empties first: the send asks before it, and No keeps the walked route
// as it was.
TEST(AnalyserWnd, SendingARouteIntoTheFolderOfAMeasuredRouteAsksBeforeOverwritingIt) {
    g_FixedGdiSet.Init();
    instrtest::ScopedProgressRunner runner;
    walkedtest::WalkedRoute walk;
    CBranch* machine = walk.Machine(QStringLiteral("Pump P1"));
    CDataCell* velocity =
        walk.Cell(walk.Point(machine, QStringLiteral("DE")), 1, QStringLiteral("Velocity"), k220::UnitMmPerS);
    ASSERT_TRUE(walk.WriteRoute(QStringLiteral("Line 1  pumps"), {velocity}));
    ASSERT_TRUE(walk.WriteInfo());
    walkedtest::WalkedEntry entry;
    entry.value = 4.5;
    ASSERT_TRUE(walk.Measure(velocity, {entry}));
    const QString walked = walk.DrivePath() + QStringLiteral("/Zemo4route/Line 1  pumps");
    const std::map<QString, QByteArray> measured = FolderFiles(walked);
    ASSERT_FALSE(QDir(walked + QStringLiteral("/Data")).entryList(QDir::Files).isEmpty());
    ASSERT_TRUE(measured.count(QStringLiteral("info")) && measured.count(QStringLiteral("script")));

    k350test::ScriptedInstrumentUi ui;
    ui.chosenPaths.push_back(walk.DrivePath());
    CZemo4ProInstrumentWnd wnd;
    ASSERT_TRUE(wnd.CreateFrame());
    wnd.resize(600, 300);
    wnd.show();
    wnd.RunCommand(ID_INSTR_FIND);
    CProjectList* list = wnd.GetProjectList();
    EXPECT_WITHIN_MS(10000, list->GetModel()->rowCount() == 1);

    CInstrument* zemo = wnd.GetInstrument();
    std::unique_ptr<CZemo4InstrumentRoute> made(
        static_cast<CZemo4InstrumentRoute*>(zemo->CreateRouteProject(QStringLiteral("Line 1: pumps"))));
    I_TreeItem* item = nullptr;
    ASSERT_TRUE(made->AddCell(velocity, item, nullptr));
    CZemo4InstrumentRoute* route = made.get();
    zemo->GetProjects()->push_back(std::move(made));
    list->Refill();
    int row = -1;
    for (int r = 0; r < list->GetModel()->rowCount(); ++r)
        if (list->GetModel()->ProjectAt(r) == route)
            row = r;
    ASSERT_GE(row, 0);
    list->selectionModel()->select(list->GetModel()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    const auto answer = [](QMessageBox::StandardButton button, QString& text) {
        return [button, &text](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            text = box->text();
            // A box without the button (not the one expected) goes with its first.
            QAbstractButton* chosen = box->button(button);
            (chosen ? chosen : box->buttons().front())->click();
        };
    };
    QString asked;
    {
        modaltest::ModalSteps steps({answer(QMessageBox::No, asked)});
        wnd.RunCommand(ID_INSTR_SEND);
        EXPECT_EQ(steps.done, 1u);
    }
    EXPECT_EQ(asked.toStdString(), "Overwrite route 'Line 1: pumps'?");
    EXPECT_TRUE(FolderFiles(walked) == measured);
    EXPECT_EQ(
        QDir(walk.DrivePath() + QStringLiteral("/Zemo4route")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList({"Line 1  pumps"}));
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_NEW);
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    wnd.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/zemo-window-send-refused-over-measured-route.png"));

    // Yes: the new route takes the folder.
    asked.clear();
    QString sent;
    {
        modaltest::ModalSteps steps({answer(QMessageBox::Yes, asked), answer(QMessageBox::Ok, sent)});
        wnd.RunCommand(ID_INSTR_SEND);
        EXPECT_EQ(steps.done, 2u);
    }
    EXPECT_EQ(asked.toStdString(), "Overwrite route 'Line 1: pumps'?");
    EXPECT_EQ(sent.toStdString(), "Following routes were sent to instrument\r\nLine 1: pumps");
    EXPECT_EQ(route->GetStatus(), PROJECT_STATUS_SENT);
    EXPECT_FALSE(QFileInfo::exists(walked + QStringLiteral("/Data")));
    EXPECT_TRUE(QFileInfo::exists(walked + QStringLiteral("/script.orvex")));
}
