// The frame's instrument windows beside a database window: the virtual unit's window told from
// the Zemo4 Pro's, and the view switches that still reach a database window behind an
// instrument window.
#include "FrameTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "instruments/analysers/zemo/Zemo4ProInstrument.h"
#include "instruments/gui/AnalyserInstrumentWnds.h"
#include "platform/PtySerialBackend.h"
#include "platform/UsbDeviceWatch.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

namespace frame_instrument_windows_test {

// Each number serves three calls: Dispatch runs the command, QueryState tells whether it is
// enabled, and IsInstrumentWindowOpen tells whether the open window belongs to it.
constexpr uint32_t kOpenZemo4Pro = 32865;
constexpr uint32_t kOpenK350 = 32867;
constexpr uint32_t kOpenVirtualUnit = 32884;

// A database window that counts how often the notes switch reached it.
class NotesCountingChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // Counts first and then does the real work through the base, so the window behaves as an
    // ordinary database window.
    void ApplyNotesTabSetting() override {
        ++notesApplied;
        CDBChild::ApplyNotesTabSetting();
    }
    int notesApplied = 0;
};

// Sets a text and puts the old one back at the end of the scope, also when a failed ASSERT leaves
// the test early. It holds a reference, so the field must outlive it; copying is deleted because a
// second copy would write the old text back too.
struct ScopedText {
    QString& field;
    QString saved;
    ScopedText(QString& f, const QString& value) : field(f), saved(f) { field = value; }
    ~ScopedText() { field = saved; }
    ScopedText(const ScopedText&) = delete;
    ScopedText& operator=(const ScopedText&) = delete;
};

class FrameInstrumentWindows : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but gtest still calls TearDown.
    void SetUp() override {
        platform::SetUsbEventSourceForTesting(-2);
        platform::SetSerialBackend(&pty);
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        frame.resize(1100, 760);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        db = frametest::OpenNewDatabase(dbFolder.path(), QStringLiteral("plant"), false);
        ASSERT_TRUE(db);
        // The window gets a bare pointer to the database, which stays owned by the fixture;
        // TearDown deletes the window itself.
        child = new NotesCountingChild(db.get());
        ASSERT_TRUE(frame.AddDatabaseWindow(child, false));
    }
    void TearDown() override {
        // The top window is asked for afresh after each delete, so the loop ends only because a
        // deleted child leaves the frame's list.
        for (CMyChildFrame* c = frame.GetTopMdiChild(); c; c = frame.GetTopMdiChild())
            delete c;
        platform::SetSerialBackend(nullptr);
        platform::SetUsbEventSourceForTesting(-1);
    }
    // Null when no instrument window is open, since a dynamic_cast of a null pointer gives null.
    CInstrumentWnd* Open() const {
        return dynamic_cast<CInstrumentWnd*>(frame.FindMdiChildOfKind(CMyChildFrame::kInstrumentWindow));
    }
    bool Enabled(uint32_t id) { return frame.GetRouter().QueryState(id).IsEnabled(); }

    // Members are destroyed in reverse order: the frame goes before the database, and the database
    // before the folder that holds its file.
    frametest::Accounts accounts;
    platform::PtySerialBackend pty;
    testsupport::TempFolder dbFolder;
    std::unique_ptr<DB_SQLite> db;
    CMainFrame frame;
    NotesCountingChild* child = nullptr;
};

TEST_F(FrameInstrumentWindows, TheVirtualUnitsWindowIsToldFromTheZemo4ProsWindow) {
    testsupport::TempFolder install;
    const QString data = install.path() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(data));
    ScopedText installation(g_UserGlobalSettings.VirtUnitZemo4Dir, install.path());
    ScopedText dataFolder(g_UserGlobalSettings.VirtUnitZemo4DataDir, data);
    struct Case {
        uint32_t command;
        bool virtualUnit;
    };
    // The order covers a first opening and a replacement in both directions.
    for (const Case& c : {Case{kOpenVirtualUnit, true}, Case{kOpenZemo4Pro, false}, Case{kOpenVirtualUnit, true}}) {
        SCOPED_TRACE(c.command);
        // A QPointer turns null when its window is destroyed. In the first round nothing is open,
        // so there is nothing to wait for.
        QPointer<CInstrumentWnd> before(Open());
        frame.GetRouter().Dispatch(c.command);
        if (before) {
            EXPECT_WITHIN_MS(5000, before.isNull());
        }
        CInstrumentWnd* wnd = Open();
        ASSERT_TRUE(wnd);
        // The virtual unit's window also passes the cast to the Zemo4 Pro's class, so only this
        // cast tells them apart: 32884 must pass both, 32865 only the second.
        EXPECT_EQ(dynamic_cast<CVirtualUnitWnd*>(wnd) != nullptr, c.virtualUnit);
        EXPECT_TRUE(dynamic_cast<CZemo4ProInstrumentWnd*>(wnd));
        EXPECT_EQ(frame.IsInstrumentWindowOpen(kOpenVirtualUnit), c.virtualUnit);
        EXPECT_EQ(frame.IsInstrumentWindowOpen(kOpenZemo4Pro), !c.virtualUnit);
        // The command of the open window is disabled and the other stays enabled, so each can
        // replace the other but not itself.
        EXPECT_EQ(Enabled(kOpenVirtualUnit), !c.virtualUnit);
        EXPECT_EQ(Enabled(kOpenZemo4Pro), c.virtualUnit);
        if (c.virtualUnit) {
            // Bound to its data folder as soon as it is made.
            auto* unit = static_cast<CZemo4ProInstrument*>(wnd->GetInstrument());
            EXPECT_EQ(QDir::cleanPath(unit->GetDriveRoot()), QDir::cleanPath(data));
        }
    }
}

TEST_F(FrameInstrumentWindows, AViewSwitchReachesTheDatabaseWindowBehindAnInstrumentWindow) {
    frametest::ScopedSetting notes(g_UserGlobalSettings.NotesTab, 0);
    frame.GetRouter().Dispatch(kOpenK350);
    ASSERT_TRUE(Open());
    // The instrument window must be in front, or the switch would reach the database window
    // without passing behind anything.
    ASSERT_EQ(frame.GetTopMdiChild(), Open());
    EXPECT_FALSE(Enabled(CMainFrame::ID_DB_BACKUP));
    ASSERT_TRUE(Enabled(CMainFrame::ID_VIEW_NOTES));
    // Read just before the dispatch, so earlier calls do not count; one more is expected, no
    // matter where the count stood.
    const int before = child->notesApplied;
    frame.GetRouter().Dispatch(CMainFrame::ID_VIEW_NOTES);
    EXPECT_EQ(g_UserGlobalSettings.NotesTab, 1);
    EXPECT_EQ(child->notesApplied, before + 1);
    EXPECT_EQ(frame.GetRouter().QueryState(CMainFrame::ID_VIEW_NOTES).GetCheck(), 1);
}

} // namespace frame_instrument_windows_test
