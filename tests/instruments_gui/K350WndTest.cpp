// The K350 and K360 windows: their toolbars, and the device events of a simulated collector
// written into the device watch's socket in the kernel's form.
#include "instruments/gui/K350InstrumentWnd.h"

#include "core/texts/StrK350Text.h"
#include "instruments/k350/K350Instrument.h"
#include "platform/PrivateProfile.h"
#include "platform/PtySerialBackend.h"
#include "platform/UsbDeviceWatch.h"
#include "settings/UserGlobalSettings.h"
#include "tests/instruments/support/ScriptedInstrumentUi.h"
#include "tests/instruments/support/SimK350.h"
#include "tools/makelng/EnglishTexts.h"

#include "support/ChildTestRun.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolBar>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs the instrument windows against a simulated collector on a pseudo-terminal serial back-end
// and checks their toolbars, status line and link state. The fixture installs a socket pair as the
// USB event source and the pty as serial back-end, then a test opens its window through Open.
// Device events come from a message written by the test or from destroying the simulated device,
// and the test waits with a time limit for the window to follow. Event source and back-end are
// program-wide settings, so they are put back at the end. The diagnostics case runs in a child
// process, recognised by the variable named here.
constexpr char kChildVariable[] = "ORVEX_TEST_K350_WND_CHILD";

struct Button {
    uint32_t id;
    QString text;
    int image;
};

// The buttons and separators (id 0) of the toolbar, in order.
std::vector<Button> ButtonsOf(const CInstrumentWnd& wnd) {
    std::vector<Button> buttons;
    // A separator becomes {0, empty, -2}. The -2 marks an action without an imageIndex property
    // and must stay distinct from -1, which the Diag button carries as a real property value.
    for (QAction* action : wnd.GetToolBar()->actions())
        buttons.push_back(
            {action->isSeparator() ? 0u : platform::ui::CmdRouter::GetActionCommand(action),
             action->isSeparator() ? QString() : action->text(),
             action->property("imageIndex").isValid() ? action->property("imageIndex").toInt() : -2});
    return buttons;
}

void ExpectButtons(const CInstrumentWnd& wnd, const std::vector<Button>& want) {
    const std::vector<Button> got = ButtonsOf(wnd);
    // Guards the indexing below: on a size mismatch this helper returns at once, though the
    // calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].id, want[i].id);
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_EQ(got[i].image, want[i].image);
    }
}

// Compared entry by entry, so the order counts as well as the content. Both collector windows are
// held to this one list.
const std::vector<Button> kCollectorButtons = {
    {32840, "Send", 3},   {32841, "Receive", 2}, {34138, "Safely Remove", 1}, {32853, "Store", 5},
    {33216, "Delete", 4}, {0, {}, -2},           {33953, "Import", 7},        {33954, "Export", 8},
};

// The watch's socket: the windows read one end, the test and the simulated devices write the
// other.
class EventSocket {
public:
    EventSocket() {
        // Datagrams keep message boundaries, so each Write stays one event. If the pair cannot be
        // made, ok stays false and SetUp fails the test before its body runs.
        ok = ::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, fds) == 0;
        if (ok)
            platform::SetUsbEventSourceForTesting(fds[0], fds[1]);
    }
    ~EventSocket() {
        // The event source is taken back before the descriptors close, so the setting does not go
        // on naming closed ones.
        platform::SetUsbEventSourceForTesting(-1, -1);
        if (ok) {
            ::close(fds[0]);
            ::close(fds[1]);
        }
    }
    void Write(const QByteArray& message) const {
        ::send(fds[1], message.constData(), size_t(message.size()), 0);
    }
    // Nothing left unread.
    bool Drained() const {
        // Zero means that no datagram waits; a failing ioctl counts as not drained. It tells only
        // that the messages were read, so tests still process events before judging the effect.
        int pending = 0;
        return ::ioctl(fds[0], FIONREAD, &pending) == 0 && pending == 0;
    }
    int fds[2] = {-1, -1};
    bool ok = false;
};

class K350WndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(socket.ok);
        platform::SetSerialBackend(&pty);
        // Drops what a probe in an earlier test may have left, so this test looks for its own
        // simulated device.
        CK350Instrument::ResetAvailabilityProbe();
    }
    void TearDown() override {
        // The window goes first, while the device and back-end it may use still exist. The
        // back-end pointer is cleared here because pty itself is destroyed only after TearDown.
        wnd.reset();
        sim.reset();
        platform::SetSerialBackend(nullptr);
    }
    template <class W> void Open() {
        // On a second call the new window is built before the old one is destroyed, so both exist
        // for a moment.
        wnd = std::make_unique<W>();
        ASSERT_TRUE(wnd->CreateFrame());
        wnd->resize(700, 400);
        wnd->show();
    }
    // The casts here and in Wnd are unchecked: call them only after Open has made a
    // CK350InstrumentWnd.
    CK350Instrument& K350() { return *static_cast<CK350Instrument*>(wnd->GetInstrument()); }
    CK350InstrumentWnd& Wnd() { return static_cast<CK350InstrumentWnd&>(*wnd); }

    EventSocket socket;
    platform::PtySerialBackend pty;
    k350test::RecordedPauses pauses;
    k350test::ScriptedInstrumentUi ui;
    // Declared after pty, which its initialiser uses. A collector is therefore present from the
    // start, and a test that wants none resets it before Open.
    std::unique_ptr<k350test::SimK350> sim = std::make_unique<k350test::SimK350>(pty, "K350-III");
    std::unique_ptr<CInstrumentWnd> wnd;
};

} // namespace

TEST_F(K350WndTest, TheCollectorWindowsShowTheirButtonsWithTheirOwnImages) {
    Open<CK350InstrumentWnd>();
    EXPECT_EQ(wnd->GetWindowKind(), CMyChildFrame::kInstrumentWindow);
    EXPECT_EQ(wnd->windowTitle(), QStringLiteral("K350 Corrin M"));
    ExpectButtons(*wnd, kCollectorButtons);
    for (QAction* action : wnd->GetToolBar()->actions())
        if (!action->isSeparator()) {
            EXPECT_EQ(action->property("imageStrip").toInt(), 474);
        }

    // The same buttons are expected again; what differs is the image strip, 594 here against 474
    // above.
    Open<CK360InstrumentWnd>();
    EXPECT_EQ(wnd->GetInstrumentType(), 8);
    ExpectButtons(*wnd, kCollectorButtons);
    for (QAction* action : wnd->GetToolBar()->actions())
        if (!action->isSeparator()) {
            EXPECT_EQ(action->property("imageStrip").toInt(), 594);
        }
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    wnd->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/k360-window-toolbar.png"));
}

TEST_F(K350WndTest, PullingTheCollectorWhileItsLinkIsOpenDisconnectsIt) {
    Open<CK350InstrumentWnd>();
    ASSERT_TRUE(Wnd().GetDeviceWatch());
    ASSERT_TRUE(K350().Connect());
    ASSERT_TRUE(K350().IsConnected());
    // Another device class: nothing.
    socket.Write(
        platform::FormatUsbDeviceEvent("remove", "/devices/usb2/2-1", "usb", "usb_device", "46d/c52b/1211"));
    // This removal has the path and ids that the status line test uses for plugging the collector
    // in, but the simulated device is still there, so the link must stay open.
    socket.Write(platform::FormatUsbDeviceEvent("remove", "/devices/usb1/1-1/1-1:1.0", "usb", "usb_interface",
                                                "403/6001/600"));
    // Without this wait the check below could pass merely because the events had not been read
    // yet.
    ASSERT_WITHIN_MS(5000, socket.Drained());
    QCoreApplication::processEvents();
    EXPECT_TRUE(K350().IsConnected());
    // The simulated collector pulled: the back-end raises the kernel's event.
    sim.reset();
    EXPECT_WITHIN_MS(20000, !K350().IsConnected());
}

TEST_F(K350WndTest, PullingTheCollectorWithoutAnOpenLinkOnlyRedraws) {
    // A device the window's instrument does not open: its link stays closed.
    sim = std::make_unique<k350test::SimK350>(pty, "Other FTDI device");
    Open<CK350InstrumentWnd>();
    ASSERT_FALSE(K350().IsConnected());
    ASSERT_FALSE(K350().GetLink().IsOpen());
    CK350Instrument::ResetAvailabilityProbe();
    // Cleared after the window has opened, so the calls examined below stem from the removal
    // alone. The rfind test there holds just for calls that begin with "Open ".
    pty.ClearCalls();
    sim.reset();
    ASSERT_WITHIN_MS(5000, socket.Drained());
    QCoreApplication::processEvents();
    EXPECT_FALSE(K350().IsConnected());
    // The window looked for the collector and found none; nothing was sent and nothing closed.
    for (const std::string& call : pty.Calls())
        EXPECT_EQ(call.rfind("Open ", 0), 0u) << call;
}

// The status line says whether a collector is on USB: none at first, one plugged in, then
// connected; pulled again, none.
TEST_F(K350WndTest, TheStatusLineSaysWhetherACollectorIsPresent) {
    sim.reset();
    Open<CK350InstrumentWnd>();
    QLabel* status = wnd->GetStatusLine();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("K350 Corrin M: not found on USB"));
    EXPECT_FALSE(wnd->FindToolbarAction(ID_INSTR_SEND)->isEnabled());
    // Inside the window, below the project list.
    EXPECT_GE(status->geometry().top(), wnd->GetProjectsWnd()->geometry().bottom());
    // Maps the label's lower edge into window coordinates, to show that it is not cut off at the
    // bottom.
    EXPECT_LE(status->mapTo(wnd.get(), QPoint(0, status->height())).y(), wnd->height());
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    wnd->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/k350-window-no-collector.png"));

    sim = std::make_unique<k350test::SimK350>(pty, "K350-III");
    // Written after the device exists, so a search started by this event can find it.
    socket.Write(platform::FormatUsbDeviceEvent("add", "/devices/usb1/1-1/1-1:1.0", "usb", "usb_interface",
                                                "403/6001/600"));
    EXPECT_EQ_WITHIN_MS(5000, status->text(), QStringLiteral("K350 Corrin M: found on USB"));
    ASSERT_TRUE(K350().Connect());
    EXPECT_EQ_WITHIN_MS(5000, status->text(), QStringLiteral("K350 Corrin M: Connected"));

    sim.reset();
    EXPECT_EQ_WITHIN_MS(20000, status->text(), QStringLiteral("K350 Corrin M: not found on USB"));
}

// The installation's English file gives the status texts as the window joins them: the model's
// name stands apart from its reason.
TEST_F(K350WndTest, TheEnglishFileKeepsTheStatusTextsApartFromTheName) {
    sim.reset();
    std::vector<std::pair<QString*, QString>> kept;
    for (const TextEntry& entry : g_strK350Text.GetEntries()) {
        // The entries point at shared strings, so each old text is kept before it is overwritten.
        kept.emplace_back(entry.target, *entry.target);
        *entry.target = englishfile::EnglishTextOf(g_strK350Text.GetName(), entry);
    }
    Open<CK350InstrumentWnd>();
    // Copied before the texts are restored; the restoring comes before the check, so later tests
    // in this program get the former texts.
    const QString shown = wnd->GetStatusLine()->text();
    for (auto& [target, text] : kept)
        *target = text;
    EXPECT_EQ(shown, QStringLiteral("K350 Corrin M: not found on USB"));
}

// Import through the window's button: a file that is no route package says so.
TEST_F(K350WndTest, ImportingAFileThatIsNoRoutePackageSaysWhy) {
    testsupport::TempFolder tmp;
    // Declared after the folder, so it is destroyed while the folder still exists.
    testsupport::ScopedEnv tmpdir{"TMPDIR", QFile::encodeName(tmp.path())};
    const QString path = tmp.file(QStringLiteral("bad.rvx"));
    ASSERT_TRUE(testsupport::WriteBytes(path, QByteArray("not a package")));
    Open<CK350InstrumentWnd>();
    // The scripted answer to the file choice must be in place before the command runs.
    ui.chosenPaths = {path};
    wnd->RunCommand(ID_INSTR_BDL_IMPORT);
    const std::vector<k350test::ScriptedInstrumentUi::Box> boxes = ui.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Can't open file '%1'\r\n").arg(path));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Error"));
    EXPECT_TRUE(K350().GetProjects()->empty());
    QDir().mkpath(ORVEX_ARTEFACT_DIR);
    wnd->grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/k350-window-refused-import.png"));
}

TEST_F(K350WndTest, AWatchThatCannotBeOpenedLeavesTheWindowWorking) {
    // Replaces the source that the fixture's socket installed, and must come before Open for the
    // window to meet it. Connecting still works, as the link runs over the serial back-end.
    platform::SetUsbEventSourceForTesting(-2);
    Open<CK350InstrumentWnd>();
    EXPECT_FALSE(Wnd().GetDeviceWatch());
    ExpectButtons(*wnd, kCollectorButtons);
    EXPECT_TRUE(K350().Connect());
    EXPECT_TRUE(K350().IsConnected());
}

TEST(K350WndSwitches, TheDiagButtonComesWithTheDiagnosticsSwitch) {
    if (qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "this is the child";
    platform::PtySerialBackend pty;
    platform::SetSerialBackend(&pty);
    {
        // The inner scope destroys the window before the back-end is cleared and pty goes away.
        CK350InstrumentWnd wnd;
        ASSERT_TRUE(wnd.CreateFrame());
        ExpectButtons(wnd, kCollectorButtons);
    }
    platform::SetSerialBackend(nullptr);
    // The switch is read once a run: the case with it on runs in a program of its own.
    testsupport::RunTestInChild(QStringLiteral("K350WndSwitchesChild.*"), kChildVariable, {}, 120000);
}

TEST(K350WndSwitchesChild, WithTheSwitchOnTheDiagButtonIsLast) {
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "runs in the child process";
    const QString ini = g_UserGlobalSettings.GetFilePath();
    // The settings folder may not exist yet in the child's surroundings.
    QDir().mkpath(QFileInfo(ini).path());
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Corrin"), QStringLiteral("Diagnostics"),
                                                    QStringLiteral("1"), ini));
    // Loaded after the switch is written and before the window is built, since the toolbar depends
    // on it.
    ASSERT_TRUE(g_UserGlobalSettings.Load());
    platform::PtySerialBackend pty;
    platform::SetSerialBackend(&pty);
    {
        CK350InstrumentWnd wnd;
        ASSERT_TRUE(wnd.CreateFrame());
        std::vector<Button> want = kCollectorButtons;
        // The eight usual entries are followed by a separator and Diag, ten in all.
        want.push_back({0, {}, -2});
        want.push_back({34038, "Diag", -1});
        ExpectButtons(wnd, want);
    }
    platform::SetSerialBackend(nullptr);
}
