#pragma once

// What the real collector stored of the CTC feeds and what its database log told of it: the
// dynamic records of the file by the feed's steps, the counts the saves reported, the values a
// stop gave up, and the watch of a healthy unit's records while another unit hangs.
#include "ProcessTestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace collectortest {

// The feed's step of a stored record's time, as SQL over Tbl_Cell_Dyns; off the feed's grid for
// the system's cached reading of the first connection.
inline QString StepOf() {
    SQL_TIMESTAMP_STRUCT origin{};
    origin.year = 2024;
    origin.month = 1;
    origin.day = 1;
    return QStringLiteral("((CAST(Time AS INTEGER) - %1) / 25200000)")
        .arg(QString::number(SqlTimestampToMs(origin), 'f', 0));
}

// Dynamic records stored, and those stored more than once (same cell and time).
struct Records {
    int count = 0;
    int twice = 0;
};

inline Records ReadRecords(const QString& vxb) {
    const QStringList f =
        SqliteTool(vxb, QStringLiteral("SELECT count(*), count(*) - count(DISTINCT CellId || ':' || Time) "
                                       "FROM Tbl_Cell_Dyns;"))
            .split(u'|');
    return f.size() == 2 ? Records{f[0].toInt(), f[1].toInt()} : Records{-1, -1};
}

// Of the cells with records of the feed's steps from first to last (both included): how many
// of those steps the cell with the fewest holds.
inline int FewestStepsOfACell(const QString& vxb, int first, int last) {
    const QString step = StepOf();
    return SqliteTool(vxb,
                      QStringLiteral("SELECT coalesce(min(n), 0) FROM (SELECT count(DISTINCT %1) AS n FROM "
                                     "Tbl_Cell_Dyns WHERE %1 BETWEEN %2 AND %3 GROUP BY CellId);")
                          .arg(step)
                          .arg(first)
                          .arg(last))
        .toInt();
}

// What the saves of a unit reported stored, one count a save, in the order of the log.
inline std::vector<qint64> SavesOf(const QString& dbText, const QString& unit) {
    std::vector<qint64> out;
    const QRegularExpression line(QRegularExpression::escape(unit) +
                                  QStringLiteral(" - Stats :  t:\\d+, cnt:(\\d+)"));
    for (auto m = line.globalMatch(dbText); m.hasNext();)
        out.push_back(m.next().captured(1).toLongLong());
    return out;
}

inline qint64 Sum(const std::vector<qint64>& counts) {
    qint64 total = 0;
    for (qint64 n : counts)
        total += n;
    return total;
}

// The values a stop told it gave up; 0 when it told none.
inline qint64 GivenUpAtStop(const QString& log) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("DbThread : Stop - (\\d+) queued values could not be saved"))
            .match(log);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// The records of the file, read every 200 ms from the watch's start until untilMs: when the first
// came (-1: none), the feed's next step then, and the longest time without a new one after it.
struct RecordsWatch {
    qint64 firstStored = -1;
    int firstStep = 0;
    qint64 longestPause = 0;
};

inline RecordsWatch WatchRecords(const QString& vxb, const CtcFeed& feed, const QElapsedTimer& since,
                                 qint64 untilMs) {
    RecordsWatch w;
    int stored = 0;
    QElapsedTimer sinceGrowth;
    sinceGrowth.start();
    while (since.elapsed() < untilMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int now = ReadRecords(vxb).count;
        if (w.firstStored < 0 && now > 0) {
            w.firstStored = since.elapsed();
            w.firstStep = feed.Sent() + 1;
            sinceGrowth.restart();
        }
        if (w.firstStored >= 0)
            w.longestPause = std::max(w.longestPause, sinceGrowth.elapsed());
        if (now > stored) {
            stored = now;
            sinceGrowth.restart();
        }
    }
    return w;
}

} // namespace collectortest
