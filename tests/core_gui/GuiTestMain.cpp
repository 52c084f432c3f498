// Main of the GUI test programs: a QApplication on the offscreen platform instead of the
// shared main's QCoreApplication (this main is linked first, so the shared one is never
// taken from the support library), with the same temporary home and XDG folders. With
// ORVEX_TEST_PIN_STYLE the window tests also get the Fusion style and Liberation Sans 8 pt
// as the application (and dialog) font, so that measured pixels do not depend on the host.
// With ORVEX_TEST_WEB_ENGINE the web engine is prepared before the application object.
// ORVEX_TEST_ON_X keeps the platform the environment names (a child on an X server).
#include "support/TestSupport.h"
#include "support/TsanEventHandOver.h"

#ifdef ORVEX_TEST_WEB_ENGINE
#include "controls/web/SimpleBrowser.h"
#endif
#ifdef ORVEX_TEST_FAMILY_MARKS
#include "graphs/families/FamilyOverlays.h"
#endif

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <clocale>
#include <csignal>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir root(QDir::tempPath() + "/orvex-test-XXXXXX");
    if (!testsupport::PrepareProcessTempRoot(root))
        return 2;
    // A case that needs the real window system's input runs in a child on an X server of its own.
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef ORVEX_TEST_WEB_ENGINE
    PrepareWebEngine();
#endif
    ORVEX_TEST_APPLICATION(QApplication) app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // As in the programs: a write to a peer that has gone fails, it does not end the process.
    std::signal(SIGPIPE, SIG_IGN);
#ifdef ORVEX_TEST_PIN_STYLE
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    QApplication::setFont(font);
#endif
#ifdef ORVEX_TEST_FAMILY_MARKS
    InstallFamilyMarks();
#endif
    return RUN_ALL_TESTS();
}
