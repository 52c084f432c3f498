// Writes lines into a log through the collector's writer, as a collector writes its main log,
// so that tests can run several writers of one file in processes of their own.
//
//     log_writer_probe <log path> <tag> <count>
//         writes "<tag> line <n> <payload>" for n = 0 .. count-1, then exits with 0
#include "collector/CollectorLog.h"

#include <QString>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const QString tag = QString::fromUtf8(argv[2]);
    const int count = std::atoi(argv[3]);
    g_MainLog.SetLogFile(QString::fromUtf8(argv[1]));
    if (!g_MainLog.IsOpen())
        return 1;
    for (int i = 0; i < count; ++i)
        g_MainLog.LogF(QStringLiteral("%s line %05d %s"), tag, i,
                       QStringLiteral("Měření dokončeno, jednotka OK"));
    return 0;
}
