// Writes lines into a log through the collector's writer, as a collector writes its main log,
// so that tests can run several writers of one file in processes of their own.
//
//     log_writer_probe <log path> <tag> <count>
//         writes "<tag> line <n> <payload>" for n = 0 .. count-1, then exits with 0
//     log_writer_probe <log path> <tag> <count> stuck
//         a thread writes those lines, more than a pipe with no reader as the log takes, until
//         they are done or a line does not return; the program then ends with 0, the writer
//         still inside a line
#include "collector/CollectorLog.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5)
        return 2;
    const QString tag = QString::fromUtf8(argv[2]);
    const int count = std::atoi(argv[3]);
    g_MainLog.SetLogFile(QString::fromUtf8(argv[1]));
    if (!g_MainLog.IsOpen())
        return 1;
    const auto writeLine = [tag](int i) {
        g_MainLog.LogF(QStringLiteral("%s line %05d %s"), tag, i,
                       QStringLiteral("Měření dokončeno, jednotka OK"));
    };
    if (argc == 5 && std::strcmp(argv[4], "stuck") == 0) {
        static std::atomic<int> written{0};
        std::thread([writeLine, count] {
            for (int i = 0; i < count; ++i) {
                writeLine(i);
                written.store(i + 1);
            }
        }).detach();
        // Stuck once no line has come through for a while.
        for (int seen = -1; seen != written.load() && written.load() < count;) {
            seen = written.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return 0;
    }
    for (int i = 0; i < count; ++i)
        writeLine(i);
    return 0;
}
