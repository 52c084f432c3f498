// The main frame's placement on a screen smaller than the one it was saved on: the frame,
// its window frame included, lies inside the screen's available area and the graph tab row
// at its bottom is on the screen. The screens are those of the offscreen platform, one size
// for each child run of this program.
#include "FrameTestSupport.h"
#include "OffscreenScreen.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "platform/ui/App.h"
#include "platform/ui/ScreenFit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTabBar>

namespace {

constexpr const char* kStepVariable = "ORVEX_TEST_PLACEMENT_STEP";
constexpr const char* kFileVariable = "ORVEX_TEST_PLACEMENT_FILE";
constexpr const char* kMaximisedVariable = "ORVEX_TEST_PLACEMENT_MAXIMISED";

QByteArray Step() {
    return qgetenv(kStepVariable);
}

bool Maximised() {
    return qgetenv(kMaximisedVariable) == "1";
}

TEST(FramePlacement, ARectIsMovedThenShrunkIntoTheArea) {
    const QRect area(0, 0, 1024, 740);
    struct Case {
        QRect rect;
        QRect fitted;
    };
    const Case cases[] = {
        {{100, 50, 800, 600}, {100, 50, 800, 600}},    // inside: unchanged
        {{300, 200, 800, 600}, {224, 140, 800, 600}},  // past the right and the bottom: moved back
        {{-40, -30, 800, 600}, {0, 0, 800, 600}},      // past the left and the top
        {{60, 60, 1304, 904}, {0, 0, 1024, 740}},      // larger: moved to the corner, then shrunk
        {{-8, 100, 1040, 300}, {0, 100, 1024, 300}},   // wider only
        {{1500, 900, 200, 100}, {824, 640, 200, 100}}, // wholly outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ui::FitRectIntoArea(c.rect, area), c.fitted) << c.rect.x() << ',' << c.rect.y();
    // An area away from the origin, as a second screen's.
    EXPECT_EQ(platform::ui::FitRectIntoArea({0, 0, 1300, 900}, {1600, 28, 1024, 740}),
              QRect(1600, 28, 1024, 740));
}

// The placement the previous step left in the file, as the program's stored one.
void StorePlacementOfTheFile(platform::ui::App& app) {
    QFile in(QString::fromLocal8Bit(qgetenv(kFileVariable)));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(
        app.WriteProfileBinary(CMainFrame::kPlacementSection, CMainFrame::kPlacementEntry, in.readAll()));
}

// The child that saves the placement of a 1300 x 900 frame on its large screen, maximised or not.
TEST(FramePlacementChild, SavesOnTheLargeScreen) {
    if (Step() != "save")
        GTEST_SKIP() << "runs in the child of FramePlacement.ARestoredFrameLiesInsideTheSmallerScreen";
    platform::ui::App app;
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    frame.show();
    frame.setGeometry(60, 60, 1300, 900);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame.geometry(), QRect(60, 60, 1300, 900));
    if (Maximised()) {
        frame.showMaximized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(frame.isMaximized());
    }
    QFile out(QString::fromLocal8Bit(qgetenv(kFileVariable)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(frame.saveGeometry());
}

// The child that opens the frame with that placement on its small screen and closes it again.
TEST(FramePlacementChild, RestoresOnTheSmallScreen) {
    if (Step() != "restore")
        GTEST_SKIP() << "runs in the child of FramePlacement.ARestoredFrameLiesInsideTheSmallerScreen";
    platform::ui::App app;
    ASSERT_NO_FATAL_FAILURE(StorePlacementOfTheFile(app));
    testsupport::TempFolder folder;
    std::unique_ptr<DB_SQLite> db =
        frametest::OpenNewDatabase(folder.path(), QStringLiteral("placed"), false);
    ASSERT_NE(db, nullptr);
    {
        CMainFrame frame;
        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        app.SetMainWnd(&frame);
        frame.show();
        auto* child = new CDBChild(db.get());
        ASSERT_TRUE(frame.AddDatabaseWindow(child));
        QCoreApplication::processEvents();

        QScreen* screen = frame.screen();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->geometry().size(), QSize(1024, 768));
        EXPECT_EQ(frame.isMaximized(), Maximised());
        const QRect area = screen->availableGeometry();
        EXPECT_TRUE(area.contains(frame.frameGeometry()))
            << frame.frameGeometry().x() << ',' << frame.frameGeometry().y() << ' '
            << frame.frameGeometry().width() << 'x' << frame.frameGeometry().height();

        // The screen as it shows the frame: the frame's picture at its place, cut at the edges.
        const QImage shot = frame.grab().toImage();
        QImage seen(screen->geometry().size(), QImage::Format_RGB32);
        seen.fill(Qt::black);
        {
            QPainter painter(&seen);
            painter.drawImage(frame.geometry().topLeft() - screen->geometry().topLeft(), shot);
        }
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        seen.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/frame-placement-1024x768%1.png")
                      .arg(Maximised() ? QStringLiteral("-maximised") : QString()));

        // The graph tab row at the frame's bottom is on the screen, painted as the row itself.
        ASSERT_NE(child->GetGraphPane(), nullptr);
        QTabBar* tabs = child->GetGraphPane()->GetTabCtrl()->GetTabBar();
        ASSERT_NE(tabs, nullptr);
        ASSERT_TRUE(tabs->isVisible());
        ASSERT_GT(tabs->count(), 0);
        const QRect tab = tabs->tabRect(0);
        const QRect row(tabs->mapToGlobal(tab.topLeft()) - screen->geometry().topLeft(), tab.size());
        ASSERT_TRUE(seen.rect().contains(row)) << row.y() << '+' << row.height();
        const QImage own = tabs->grab(tab).toImage();
        int same = 0;
        for (int y = 0; y < tab.height(); ++y)
            for (int x = 0; x < tab.width(); ++x)
                same += seen.pixel(row.left() + x, row.top() + y) == own.pixel(x, y) ? 1 : 0;
        EXPECT_GT(same, tab.width() * tab.height() * 9 / 10);
        // Closed as it was opened: what the next start finds.
        frame.DestroyWindow();
        app.SetMainWnd(nullptr);
    }
    db->CloseDatabase();
    QFile out(QString::fromLocal8Bit(qgetenv(kFileVariable)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(app.GetProfileBinary(CMainFrame::kPlacementSection, CMainFrame::kPlacementEntry));
}

// The child that opens the frame on the large screen again, with the placement the small screen
// left: maximised where it was closed maximised, and the normal rectangle of the large screen.
TEST(FramePlacementChild, IsBackOnTheLargeScreen) {
    if (Step() != "back")
        GTEST_SKIP() << "runs in the child of FramePlacement.ARestoredFrameLiesInsideTheSmallerScreen";
    platform::ui::App app;
    ASSERT_NO_FATAL_FAILURE(StorePlacementOfTheFile(app));
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    frame.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(frame.screen()->geometry().size(), QSize(1600, 1000));
    EXPECT_EQ(frame.isMaximized(), Maximised());
    EXPECT_EQ(frame.normalGeometry(), QRect(60, 60, 1300, 900));
    QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
    frame.grab().save(QStringLiteral(ORVEX_ARTEFACT_DIR "/frame-placement-back-1600x1000%1.png")
                          .arg(Maximised() ? QStringLiteral("-maximised") : QString()));
}

// Runs this program's child step on an offscreen screen of the size.
QString RunChild(const char* step, QSize screen, const QString& file, const QString& folder, bool maximised) {
    const QString platform = apptest::OffscreenScreenPlatform(folder, QString::fromLatin1(step), screen);
    EXPECT_FALSE(platform.isEmpty());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kStepVariable), QString::fromLatin1(step));
    env.insert(QString::fromLatin1(kFileVariable), file);
    env.insert(QString::fromLatin1(kMaximisedVariable),
               maximised ? QStringLiteral("1") : QStringLiteral("0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument wins over the offscreen platform the test main sets.
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=FramePlacementChild.*"), QStringLiteral("-platform"), platform});
    EXPECT_TRUE(child.waitForFinished(60000));
    // The child's other step is skipped there; said as it is, the runner would take this
    // test for a skipped one.
    const QString output = QString::fromLocal8Bit(child.readAll())
                               .replace(QStringLiteral("[  SKIPPED ]"), QStringLiteral("[ skipped ]"));
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return output;
}

// A frame closed maximised comes back maximised; one closed in a placement of its own comes
// back inside the screen. Left so on the small screen, it is back as it was on the large one.
TEST(FramePlacement, ARestoredFrameLiesInsideTheSmallerScreen) {
    if (!Step().isEmpty())
        GTEST_SKIP() << "the child runs its step only";
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "closed maximised" : "closed in its own placement");
        testsupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("placement.bin"));
        RunChild("save", {1600, 1000}, file, folder.path(), maximised);
        ASSERT_TRUE(QFile::exists(file));
        RunChild("restore", {1024, 768}, file, folder.path(), maximised);
        RunChild("back", {1600, 1000}, file, folder.path(), maximised);
    }
}

} // namespace
