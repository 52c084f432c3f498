// The collector's log writer on real files: the mark, appending, the rotation at 50 MiB,
// writers sharing one file, and where a database logs.
#include "collector/CollectorLog.h"
#include "collector/CollectorStatus.h"
#include "core/ProgramFolders.h"
#include "database/sqlite/DB_SQLite.h"
#include "support/LogLineWithoutRoom.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

// The UTF-16LE byte order mark. The explicit length of two makes the array exactly these bytes.
const QByteArray kBom("\xFF\xFE", 2);

// The file's lines after its mark, the time prefix dropped; empty when the file does not
// start with exactly one mark.
QStringList LogMessages(const QString& path) {
    // The mark is checked on the raw bytes. A second mark right behind the first would mean that
    // an append took the file for a new one; the empty list then fails the caller's comparison.
    const QByteArray bytes = testsupport::ReadBytes(path);
    if (!bytes.startsWith(kBom) || bytes.mid(2).startsWith(kBom))
        return {};
    QString text = testsupport::ReadUtf16LeText(path);
    // A file that holds the mark alone fails here, so such a file has to be compared by its bytes
    // instead.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // Without the last CR LF the split gives no empty string at the end.
    text.chop(2);
    static const QRegularExpression prefix(
        QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2}\\(\\d{3}\\) - "));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Lines without a prefix, such as the filler or those of WriteLine, stay as they are.
    for (QString& line : lines)
        line.remove(prefix);
    return lines;
}

// Fills the file with a mark and one UTF-16LE filler line of "x" up to the given size.
void Prefill(const QString& path, qint64 bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kBom);
    QByteArray chunk;
    // One chunk is 4096 characters of two bytes each, 8192 bytes.
    for (int i = 0; i < 4096; ++i)
        chunk.append("x\0", 2);
    // The 4 bytes kept free are the closing CR LF in UTF-16LE.
    while (f.size() + chunk.size() + 4 <= bytes)
        f.write(chunk);
    // The rest is cut to an even number of bytes so that no character is halved. An odd size can
    // therefore not be reached, and the check at the end reports it.
    f.write(chunk.left(int(bytes - f.size() - 4) & ~1));
    f.write(QByteArray("\r\0\n\0", 4));
    ASSERT_EQ(f.size(), bytes);
}

TEST(CollectorLog, NewFileGetsTheMarkAndAnExistingOneIsAppendedTo) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Kx.log"));
    {
        CDbErrorLogger log;
        log.SetLogFile(path);
        EXPECT_TRUE(log.IsOpen());
        // LogF takes a QString for %s, while WriteLine writes its text as it is: the percent sign
        // below must come out unchanged.
        log.LogF(QStringLiteral("Db:%s"), QStringLiteral("Plant"));
        log.WriteLine(QStringLiteral("plain 100%"));
    }
    EXPECT_EQ(LogMessages(path), (QStringList{QStringLiteral("Db:Plant"), QStringLiteral("plain 100%")}));
    EXPECT_TRUE(testsupport::ReadUtf16LeText(path).endsWith(QStringLiteral("plain 100%\r\n")));
    {
        // A second logger on the same path stands for the program's next start. It must add its
        // line at the end without another mark, which LogMessages would answer with an empty list.
        CDbErrorLogger log;
        log.SetLogFile(path);
        log.LogF(QStringLiteral("Mode:%s"), QStringLiteral("start"));
    }
    EXPECT_EQ(LogMessages(path), (QStringList{QStringLiteral("Db:Plant"), QStringLiteral("plain 100%"),
                                              QStringLiteral("Mode:start")}));
    EXPECT_EQ(QFile::permissions(path) & (QFile::WriteGroup | QFile::WriteOther), 0);

    // An existing empty file counts as new.
    const QString empty = dir.file(QStringLiteral("empty.log"));
    ASSERT_TRUE(testsupport::WriteBytes(empty, QByteArray()));
    CDbErrorLogger log;
    log.SetLogFile(empty);
    log.WriteLine(QStringLiteral("first"));
    EXPECT_EQ(LogMessages(empty), QStringList{QStringLiteral("first")});
}

TEST(CollectorLog, LinesWithoutAnOpenFileAreDropped) {
    testsupport::TempFolder dir;
    CDbErrorLogger log;
    log.WriteLine(QStringLiteral("before any file"));
    EXPECT_FALSE(log.IsOpen());
    // The folder is not there, so the open fails and the logger has no file. It must take further
    // lines without harm and still accept a good path later.
    log.SetLogFile(dir.file(QStringLiteral("missing folder/Kx.log")));
    EXPECT_FALSE(log.IsOpen());
    log.LogF(QStringLiteral("lost %d"), 1);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("missing folder/Kx.log"))));
    // A later good path works.
    log.SetLogFile(dir.file(QStringLiteral("Kx.log")));
    log.WriteLine(QStringLiteral("kept"));
    EXPECT_EQ(LogMessages(dir.file(QStringLiteral("Kx.log"))), QStringList{QStringLiteral("kept")});
}

TEST(CollectorLog, LineThatCrossesTheLimitStaysAndTheNextStartsANewFile) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Kx.log"));
    const QString backup = path + QStringLiteral(".bkp");
    // An older backup with other content, to show that the rotation replaces it.
    ASSERT_TRUE(testsupport::WriteBytes(backup, kBom + QByteArray("o\0l\0d\0", 6)));
    Prefill(path, CDbErrorLogger::kRotateBytes - 10);
    CDbErrorLogger log;
    log.SetLogFile(path);
    // WriteLine adds no time prefix, so the line is 8 characters and CR LF, 20 bytes in all. From
    // 10 bytes below the limit it ends 10 above, the size expected of the backup.
    log.WriteLine(QStringLiteral("crossing"));
    // The crossing line went to the old file, which now is the backup, replacing the older one.
    EXPECT_EQ(QFileInfo(backup).size(), CDbErrorLogger::kRotateBytes + 10);
    EXPECT_TRUE(testsupport::ReadUtf16LeText(backup).endsWith(QStringLiteral("x\r\ncrossing\r\n")));
    // The new file is there with its mark right after the crossing line, before anything else is
    // written.
    EXPECT_EQ(testsupport::ReadBytes(path), kBom);
    log.WriteLine(QStringLiteral("next"));
    EXPECT_EQ(LogMessages(path), QStringList{QStringLiteral("next")});
}

// On a full disk (here a file size limit) a line is written whole or not at all: "cannot sa" never
// stays for the next start's line to run into.
TEST(CollectorLog, ALineWithoutRoomLeavesNoPartOfItself) {
    testsupport::TempFolder dir;
    CDbErrorLogger log;
    log.SetLogFile(dir.file(QStringLiteral("Kx.log")));
    const QString path = log.GetLogFile();
    log.WriteLine(QStringLiteral("before"));
    testsupport::ExpectNoPartOfALineWithoutRoom(
        path, [&] { log.WriteLine(QStringLiteral("DbThread : Unit 'CTC Plant' - cannot save: disk full")); },
        {9, 0});
    log.WriteLine(QStringLiteral("after"));
    // The whole text is compared, so any rest of the failed line between the two would show. It
    // also proves that the same logger goes on writing after a failure.
    EXPECT_EQ(testsupport::ReadUtf16LeText(path), QStringLiteral("before\r\nafter\r\n"));
}

TEST(CollectorLog, WriterFollowsARotationByAnotherWriterAtItsNextLine) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Kx.log"));
    // In bytes, "before" takes 16 and leaves the file 14 below the limit; "crossing" takes 20 and
    // ends 6 above it.
    Prefill(path, CDbErrorLogger::kRotateBytes - 30); // "before" stays below, "crossing" crosses
    CDbErrorLogger first;
    CDbErrorLogger second;
    first.SetLogFile(path);
    second.SetLogFile(path);
    second.WriteLine(QStringLiteral("before"));
    first.WriteLine(QStringLiteral("crossing")); // rotates
    // The file that second opened is the backup by now. If it kept writing there, "after" would be
    // missing from the new file and would end the old one.
    second.WriteLine(QStringLiteral("after"));
    first.WriteLine(QStringLiteral("first again"));
    EXPECT_EQ(LogMessages(path), (QStringList{QStringLiteral("after"), QStringLiteral("first again")}));
    const QStringList old = LogMessages(path + QStringLiteral(".bkp"));
    ASSERT_GE(old.size(), 2);
    EXPECT_EQ(old.mid(old.size() - 2), (QStringList{QStringLiteral("before"), QStringLiteral("crossing")}));
}

TEST(CollectorLog, WriterFollowsAFileMovedOrRemovedBySomeoneElseWithinASecond) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Kx.log"));
    CDbErrorLogger log;
    log.SetLogFile(path);
    log.WriteLine(QStringLiteral("one"));
    ASSERT_TRUE(QFile::rename(path, dir.file(QStringLiteral("moved.log"))));
    // The logger may take up to a second to notice the move; a line written sooner could still go
    // to the moved file.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log.WriteLine(QStringLiteral("two"));
    EXPECT_EQ(LogMessages(path), QStringList{QStringLiteral("two")});
    ASSERT_TRUE(QFile::remove(path));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log.WriteLine(QStringLiteral("three"));
    EXPECT_EQ(LogMessages(path), QStringList{QStringLiteral("three")});
    EXPECT_EQ(LogMessages(dir.file(QStringLiteral("moved.log"))), QStringList{QStringLiteral("one")});
}

TEST(CollectorLog, ThreadsOnTwoWritersKeepEveryLineWholeThroughARotation) {
    testsupport::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Kx.log"));
    // A line is at most 56 characters with prefix and CR LF, 112 bytes, so the 20000 lines make
    // about 2.2 million bytes. That crosses the limit once, after some 1800 lines, and stays far
    // from a second rotation, which would replace the backup and lose lines.
    Prefill(path, CDbErrorLogger::kRotateBytes - 200000);
    CDbErrorLogger writers[2];
    for (CDbErrorLogger& w : writers)
        w.SetLogFile(path);
    constexpr int kThreads = 4;
    constexpr int kLines = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&writers, t] {
            // Threads 0 and 2 share one writer, 1 and 3 the other, so lines compete both inside a
            // writer and between two writers on one file.
            for (int i = 0; i < kLines; ++i)
                writers[t % 2].LogF(QStringLiteral("thread %d line %05d %s"), t, i,
                                    QStringLiteral("payload"));
        });
    for (std::thread& th : threads)
        th.join();

    // Thread and line number make each message unique: a failed insert is a line written twice,
    // and a total that is too small is a lost one.
    std::set<QString> seen;
    for (const QString& file : {path + QStringLiteral(".bkp"), path}) {
        const QStringList lines = LogMessages(file);
        // Both files must hold lines, otherwise no rotation took place or one file has a wrong
        // mark.
        ASSERT_FALSE(lines.isEmpty()) << file.toStdString();
        for (const QString& line : lines) {
            if (line.startsWith(u'x'))
                continue; // the filler
            EXPECT_TRUE(line.endsWith(QStringLiteral(" payload"))) << line.toStdString();
            EXPECT_TRUE(seen.insert(line).second) << line.toStdString();
        }
    }
    EXPECT_EQ(int(seen.size()), kThreads * kLines);
}

TEST(CollectorLog, DatabaseLogLiesBesideTheFileOrInTheLogFolder) {
    struct Case {
        QString file; // empty: not an SQLite database
        QString name;
        QString expected;
    };
    // Only the last suffix gives way to ".log", and the database's name plays no part when there
    // is a file. Without one the name becomes the file name: leading blanks go, and the characters
    // : / * ? each turn into an underscore, while inner blanks stay.
    const Case cases[] = {
        {QStringLiteral("/db/Line 1.vxb"), QStringLiteral("Line 1"), QStringLiteral("/db/Line 1.log")},
        {QStringLiteral("/data/plant.v2.vxb"), QStringLiteral("P"), QStringLiteral("/data/plant.v2.log")},
        {QString(), QStringLiteral("Plant: A/B"), GetLogFolder() + QStringLiteral("/Plant_ A_B.log")},
        {QString(), QStringLiteral("  srv*db?"), GetLogFolder() + QStringLiteral("/srv_db_.log")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<I_Db> db;
        if (c.file.isEmpty()) {
            db = std::make_unique<I_Db>(c.name, nullptr);
        } else {
            auto sqlite = std::make_unique<DB_SQLite>(c.name, nullptr);
            // Only the path is set and nothing is opened, so the folders named in the cases need
            // not exist.
            sqlite->SetFilePath(c.file);
            db = std::move(sqlite);
        }
        EXPECT_EQ(GetDatabaseLogPath(db.get()), c.expected) << c.name.toStdString();
    }
    // An SQLite database without a file logs in the database folder under its name.
    DB_SQLite noFile(QStringLiteral("Plant"), nullptr);
    EXPECT_EQ(GetDatabaseLogPath(&noFile), GetDatabaseFolder() + QStringLiteral("/Plant.log"));
}

TEST(CollectorLog, BackEndReportsBeforeTheDatabaseLogIsSetAreDropped) {
    testsupport::TempFolder dir;
    const QString file = dir.file(QStringLiteral("Line 1.vxb"));
    // The database reports to the shared g_DbLog from the start, though that has no file yet.
    DB_SQLite db(QStringLiteral("Line 1"), &g_DbLog);
    db.SetFilePath(file);
    db.GetErrorSink()->ReportFormat(QStringLiteral("early error %d"), 1);
    const QString logPath = dir.file(QStringLiteral("Line 1.log"));
    EXPECT_FALSE(QFile::exists(logPath));

    CDbErrorLogger* log = SetDatabaseLog(&db);
    ASSERT_EQ(log, &g_DbLog);
    EXPECT_EQ(log->GetLogFile(), logPath);
    EXPECT_NE(StatusDocumentText().find("\"log_file\" : \"" + logPath.toStdString() + "\""),
              std::string::npos)
        << StatusDocumentText();
    // A real back-end failure: a statement the file can't run.
    ASSERT_TRUE(db.CSqliteDb::Create(file));
    EXPECT_FALSE(db.CSqliteDb::Execute(QStringLiteral("SELECT * FROM No_Such_Table")));
    db.GetErrorSink()->ReportFormat(QStringLiteral("late error %d"), 2);
    // At least two lines are expected, the failed statement's and the late report.
    const QStringList lines = LogMessages(logPath);
    ASSERT_GE(lines.size(), 2);
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("early error")));
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("No_Such_Table")));
    EXPECT_EQ(lines.last(), QStringLiteral("late error 2"));
    // g_DbLog outlives this test, but the temporary folder does not: later reports must not go to
    // this path.
    g_DbLog.SetLogFile(QString());
}

} // namespace
