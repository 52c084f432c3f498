// Main of the application layer's tests: an offscreen QApplication as the program has one,
// the shared main's temporary home and XDG folders, the web engine prepared (in the start-up
// cases' copies too), the "C" numeric locale, the Fusion style, and Liberation Sans pinned as
// the application and dialog font so that text measures alike on every machine. With
// ORVEX_TEST_ON_X the platform the environment names is kept (a case's child on an X server). A start-up case
// (StartupTest.cpp) runs in a copy of this program whose parent has made its folders, and the application
// object makes the QApplication there itself.
#include "controls/web/SimpleBrowser.h"
#include "settings/UserGlobalSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <clocale>
#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace {

// A crash of this program itself, even after its last case, leaves its stack on standard error,
// where ctest shows it with the case; the process then ends by the same signal.
void PrintStackAndEnd(int signal) {
    void* frames[64];
    const int count = backtrace(frames, 64);
    static const char head[] = "\nThe test program crashed; its stack:\n";
    if (write(STDERR_FILENO, head, sizeof head - 1) > 0)
        backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void PrintStackOnCrash() {
    // The first backtrace loads what it needs; in the handler it must not.
    void* warm[1];
    backtrace(warm, 1);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
        std::signal(signal, PrintStackAndEnd);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Before any application object, as the program's main does: the label page's test and the
    // start-up cases show pages in the web engine module.
    PrepareWebEngine();
    if (!qEnvironmentVariableIsEmpty("ORVEX_STARTUP_CASE"))
        return RUN_ALL_TESTS();
    PrintStackOnCrash();
    QTemporaryDir root(QDir::tempPath() + "/orvex-test-XXXXXX");
    if (!testsupport::PrepareProcessTempRoot(root))
        return 2;
    // A case that needs the real window system runs in a child on an X server of its own.
    if (qEnvironmentVariableIsEmpty("ORVEX_TEST_ON_X"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Closing a database window asks about defragmenting its file unless this says never; the
    // tests of that question set it themselves.
    g_UserGlobalSettings.SQLiteVacuumByClose = 2;
    std::setlocale(LC_NUMERIC, "C");
    // As in the programs: a write to a peer that has gone fails, it does not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Liberation Sans"), 8);
    QApplication::setFont(font);
    QApplication::setFont(font, "QDialog");
    return RUN_ALL_TESTS();
}
