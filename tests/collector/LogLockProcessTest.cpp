// The real collector under the real service while another process holds the flock of the
// database's log: collecting and saving go on, the log's lines stay whole, and the first line
// written after the hold says how many were left out.
#include "ProcessTestSupport.h"
#include "support/FileLockHolder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThread>

#include <map>

using collectortest::WaitUntil;

namespace {

// Per cell: the values of the feed the file holds.
std::map<QString, int> StoredPerCell(const QString& file) {
    std::map<QString, int> cells;
    for (const char* sql : {"SELECT CellId, count(DISTINCT Time) FROM Tbl_Cell_Dyns GROUP BY CellId;",
                            "SELECT CellId, sum(Count) FROM Tbl_Cell_Stats GROUP BY CellId;"})
        for (const QString& row :
             collectortest::SqliteTool(file, QString::fromLatin1(sql)).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = row.split(u'|');
            if (f.size() == 2)
                cells[QString::fromLatin1(sql).contains(u"Dyns") ? u'd' + f[0] : u's' + f[0]] = f[1].toInt();
        }
    return cells;
}

TEST(CollectorLogLock, CollectingGoesOnWhileAnotherProcessHoldsTheDatabaseLog) {
    RegisterOnlineUnitTypes();
    collectortest::CtcFeed feed;
    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    root.WriteServiceIni();
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb, feed));
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, QStringLiteral("continue")}});
    const QString dbLog = data.file(QStringLiteral("Plant.log"));

    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(feed.system().WaitForReceived("GET_DYN", 1, 30000));
    feed.Start(100);
    ASSERT_TRUE(WaitUntil([&] { return collectortest::ReadStoredValues(vxb).total() > 0; }, 30000))
        << collectortest::LogText(dbLog).right(3000).toStdString();

    {
        testsupport::FileLockHolder holder(dbLog);
        ASSERT_TRUE(holder.held());
        // Saved while the log is held: transfers every second, each of them logged.
        const qint64 before = collectortest::ReadStoredValues(vxb).total();
        EXPECT_TRUE(
            WaitUntil([&] { return collectortest::ReadStoredValues(vxb).total() >= before + 8; }, 4000))
            << "stored " << before << " before the hold, " << collectortest::ReadStoredValues(vxb).total()
            << " during it";
    }
    ASSERT_TRUE(WaitUntil(
        [&] { return collectortest::LogText(dbLog).contains(QStringLiteral(" log lines left out")); }, 10000))
        << collectortest::LogText(dbLog).right(3000).toStdString();

    // Every step the feed pushed is stored (but the one being pushed as it stopped).
    feed.Stop();
    const int produced = feed.Sent();
    const auto allStored = [&] {
        const std::map<QString, int> cells = StoredPerCell(vxb);
        if (cells.empty())
            return false;
        for (const auto& [cell, stored] : cells)
            if (stored < produced - 1)
                return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(allStored, 15000)) << produced << " steps";
    EXPECT_EQ(root.Stop(60000), 0);

    // Every line whole, after one mark.
    const QByteArray raw = testsupport::ReadBytes(dbLog);
    ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
    EXPECT_EQ(raw.mid(2).indexOf(QByteArray("\xFF\xFE", 2)), -1);
    const QString text = collectortest::LogText(dbLog);
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // A line begins with its time, or goes on a report of several lines (a service answer); a
    // time inside a line would be one line run into another.
    static const QRegularExpression prefix(QStringLiteral(R"(\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\(\d{3}\) - )"));
    EXPECT_EQ(prefix.match(text).capturedStart(), 0);
    static const QRegularExpression leftOut(QStringLiteral(R"( - (\d+) log lines left out$)"));
    int counted = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        EXPECT_LE(prefix.match(line, 1).capturedStart(), 0) << line.toStdString();
        EXPECT_FALSE(line.contains(QChar(0)) || line.contains(QChar(0xFEFF))) << line.toStdString();
        const QRegularExpressionMatch m = leftOut.match(line);
        if (m.hasMatch())
            counted += m.captured(1).toInt();
    }
    EXPECT_GE(counted, 1);
    RecordProperty("lines_left_out", counted);
}

} // namespace
