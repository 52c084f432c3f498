#include "collector/CollectorMain.h"

#include <QCoreApplication>
#include <QStringList>

#include <clocale>
#include <csignal>
#include <pthread.h>

int main(int argc, char** argv) {
    // Blocked before any thread exists, so that only the collector's signal thread takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    return CollectorMain(arguments);
}
