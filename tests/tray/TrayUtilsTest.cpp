// The tray program's path helpers and its log, on real files in a temporary folder.
#include "tray/TrayUtils.h"
#include "tray/TrayLog.h"

#include "core/LogFileThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole log and returns its lines without their ends. Blank lines are kept, because the
// banner test counts them.
QStringList LogLines(const QString& path) {
    const QByteArray bytes = testsupport::ReadBytes(path);
    // Each "\n" must belong to a "\r\n". For "a\r\nb\n" the counts are 1 and 2, which fails.
    EXPECT_FALSE(bytes.contains("\n") && bytes.count("\r\n") != bytes.count("\n")) << "bare line feed";
    // Latin-1 turns each byte into one character, so no byte of the log can be lost in decoding.
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // A text ending in "\r\n" splits into one empty piece too many: "a\r\n" gives "a" and "".
    // Empty bytes give a single empty piece, so the result is then an empty list.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The message of a time-stamped line, empty when the line is no message line.
QString Message(const QString& line) {
    // The pattern ends in " - ", so the banner's bare time line does not count as a message.
    // Static, so it is built only once.
    static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} - )"));
    const QRegularExpressionMatch match = stamp.match(line);
    // The match is anchored at the start, so its length, 26 characters, is also where the message
    // begins.
    return match.hasMatch() ? line.mid(match.capturedLength()) : QString();
}

} // namespace

TEST(TrayUtilsTest, PathHelpers) {
    struct Case {
        const char* what;
        QString got;
        const char* want;
    };
    // Both outputs start with a known text, which shows whether the call wrote to them.
    QString built = QStringLiteral("unchanged");
    const bool builtOk =
        BuildFileName(QStringLiteral("/a/"), QStringLiteral("Vigilo"), QStringLiteral("log"), built);
    // An empty extension makes the call fail, and the output must then keep its old text.
    QString notBuilt = QStringLiteral("unchanged");
    const bool notBuiltOk =
        BuildFileName(QStringLiteral("/a"), QStringLiteral("Vigilo"), QString(), notBuilt);
    // The joins must leave exactly one slash between parts, whether the inputs bring none, one or
    // several, and turn backslashes into slashes. Likewise "..txt" must end up with a single dot.
    const Case cases[] = {
        {"CombinePath", CombinePath(QStringLiteral("/a/"), QStringLiteral("/b")), "/a/b"},
        {"CombinePath runs", CombinePath(QStringLiteral("/a//"), QStringLiteral("//b/c")), "/a/b/c"},
        {"CombinePath backslash", CombinePath(QStringLiteral("\\a\\"), QStringLiteral("\\b")), "/a/b"},
        {"BuildFileName", built, "/a/Vigilo.log"},
        {"BuildFileName without extension", notBuilt, "unchanged"},
        {"MakePathFromParts",
         MakePathFromParts(QString(), QStringLiteral("/x/y/"), QStringLiteral("Vigilo_old"),
                           QStringLiteral(".log")),
         "/x/y/Vigilo_old.log"},
        {"MakePathFromParts dots",
         MakePathFromParts(QStringLiteral("/"), QStringLiteral("x"), QStringLiteral("n"),
                           QStringLiteral("..txt")),
         "/x/n.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.want)) << c.what;
    EXPECT_TRUE(builtOk);
    EXPECT_FALSE(notBuiltOk);

    QStringList parts;
    // Empty pieces from leading, doubled and trailing separators are dropped, so only three of the
    // seven pieces remain.
    SplitText(QStringLiteral(";;a;b;;c;"), QStringLiteral(";"), parts);
    EXPECT_EQ(parts, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The drive starts as "x" to prove that the call empties it for a path that has none.
    QString drive = QStringLiteral("x"), folder, name, extension;
    ASSERT_TRUE(SplitPathParts(QStringLiteral("/x/y/file.txt"), drive, folder, name, extension));
    // The folder keeps its closing slash and the extension its dot, so joining the four parts
    // gives the path again.
    EXPECT_EQ(
        QStringList({drive, folder, name, extension}),
        QStringList({QString(), QStringLiteral("/x/y/"), QStringLiteral("file"), QStringLiteral(".txt")}));
}

TEST(TrayUtilsTest, CreateFolderTreeMakesOnlyFolders) {
    testsupport::TempFolder root;
    // A path with an extension names a file: only its folders are made.
    ASSERT_TRUE(CreateFolderTree(root.file(QStringLiteral("x/y/file.txt"))));
    EXPECT_TRUE(QFileInfo(root.file(QStringLiteral("x/y"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("x/y/file.txt"))));
    // Without an extension the last part is taken for a folder too, so "q" itself is made.
    ASSERT_TRUE(CreateFolderTree(root.file(QStringLiteral("p/q"))));
    EXPECT_TRUE(QFileInfo(root.file(QStringLiteral("p/q"))).isDir());
    // Below a file nothing can be made.
    ASSERT_TRUE(testsupport::WriteBytes(root.file(QStringLiteral("plain")), "x"));
    EXPECT_FALSE(CreateFolderTree(root.file(QStringLiteral("plain/sub"))));

    // Also makes the missing folder "n", which the writes below rely on.
    ASSERT_TRUE(CreateEmptyFile(root.file(QStringLiteral("n/cfg.ini"))));
    EXPECT_EQ(QFileInfo(root.file(QStringLiteral("n/cfg.ini"))).size(), 0);
    ASSERT_TRUE(WriteUtf8File(QStringLiteral("W\u00fcrth"), root.file(QStringLiteral("n/cfg.ini"))));
    // The u-umlaut takes two bytes in UTF-8, and no byte order mark is put in front.
    EXPECT_EQ(testsupport::ReadBytes(root.file(QStringLiteral("n/cfg.ini"))), QByteArray("W\xc3\xbcrth"));
    // On an existing file the call cuts the content to nothing instead of leaving it.
    ASSERT_TRUE(CreateEmptyFile(root.file(QStringLiteral("n/cfg.ini"))));
    EXPECT_EQ(QFileInfo(root.file(QStringLiteral("n/cfg.ini"))).size(), 0);
    // Unlike CreateEmptyFile, this one does not make a missing folder.
    EXPECT_FALSE(WriteUtf8File(QStringLiteral("x"), root.file(QStringLiteral("missing/a.txt"))));

    QStringList found;
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("lng"))));
    ASSERT_TRUE(testsupport::WriteBytes(root.file(QStringLiteral("lng/vg_b.lng")), ""));
    ASSERT_TRUE(testsupport::WriteBytes(root.file(QStringLiteral("lng/vg_a.lng")), ""));
    // The folder's name fits the mask, yet only files may be listed.
    ASSERT_TRUE(QDir().mkpath(root.file(QStringLiteral("lng/vg_dir.lng"))));
    ASSERT_TRUE(ListFilesByMask(root.file(QStringLiteral("lng")), QStringLiteral("vg_*.lng"), found));
    // Full paths in name order: vg_a.lng comes first although vg_b.lng was written before it.
    EXPECT_EQ(found, QStringList({root.file(QStringLiteral("lng/vg_a.lng")),
                                  root.file(QStringLiteral("lng/vg_b.lng"))}));
    // Finding no file counts as failure, even though the folder exists.
    EXPECT_FALSE(ListFilesByMask(root.file(QStringLiteral("lng")), QStringLiteral("xx_*.lng"), found));
}

TEST(TrayLogTest, LevelsBannerAndSecondRun) {
    testsupport::TempFolder root;
    const QString folder = root.file(QStringLiteral("data/Log"));
    const QString path = folder + QStringLiteral("/Vigilo.log");
    struct Case {
        int level;
        // Whether an info line gets through at this level; the error line is written at both
        // levels.
        bool infoWritten;
    };
    for (const Case c : {Case{2, false}, Case{5, true}}) {
        // Each round must start without a file, or the banner would be appended and the fixed line
        // numbers below would be wrong.
        QFile::remove(path);
        {
            // The inner block ends the log's life, and so closes it, before the file is read.
            CTrayLog log;
            ASSERT_TRUE(log.Open(folder, QStringLiteral("Vigilo"), c.level, 300));
            ASSERT_TRUE(log.WriteStartBanner(QStringLiteral("Vigilo"), QString()));
            EXPECT_TRUE(log.Error(QStringLiteral("an error")));
            // A line held back by the level returns false, just like one that could not be
            // written.
            EXPECT_EQ(log.Info(QStringLiteral("an info")), c.infoWritten);
        }
        const QStringList lines = LogLines(path);
        // Four banner lines and the error line; this has to hold before the list is indexed.
        ASSERT_GE(lines.size(), 5) << c.level;
        EXPECT_EQ(lines[0], QStringLiteral("------------------------------"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}$)"))
                        .match(lines[1])
                        .hasMatch());
        EXPECT_EQ(lines[2], QStringLiteral("Running Vigilo"));
        EXPECT_EQ(lines[3], QStringLiteral("------------------------------"));
        EXPECT_EQ(Message(lines[4]), QStringLiteral("an error"));
        EXPECT_EQ(lines.size(), c.infoWritten ? 6 : 5);
        if (c.infoWritten) {
            EXPECT_EQ(Message(lines[5]), QStringLiteral("an info"));
        }
    }
    // A second run appends, its banner after two empty lines; an extra text is bracketed.
    {
        CTrayLog log;
        log.Open(folder, QStringLiteral("Vigilo"), 0, 300);
        ASSERT_TRUE(log.WriteStartBanner(QString(), QStringLiteral("extra")));
        EXPECT_FALSE(log.Error(QStringLiteral("level 0 writes nothing but the banner")));
    }
    const QStringList lines = LogLines(path);
    // The level 5 round left 6 lines. The second run adds 7: the two empty lines and a banner that
    // is one line longer because of the extra text.
    ASSERT_EQ(lines.size(), 6 + 7);
    EXPECT_EQ(lines.mid(6, 3),
              QStringList({QString(), QString(), QStringLiteral("------------------------------")}));
    // An empty program name leaves "Running..", not "Running " with nothing behind it.
    EXPECT_EQ(lines[10], QStringLiteral("Running.."));
    EXPECT_EQ(lines[11], QStringLiteral("[extra]"));
}

TEST(TrayLogTest, RotatesAtTheLimitIntoOneOldCopy) {
    testsupport::TempFolder root;
    const QString path = root.file(QStringLiteral("Vigilo.log"));
    const QString old = root.file(QStringLiteral("Vigilo_old.log"));
    // A copy from before, to show when the rotation replaces it.
    ASSERT_TRUE(testsupport::WriteBytes(old, "an earlier generation"));
    CTrayLog log;
    log.Open(root.path(), QStringLiteral("Vigilo"), 2, 300);
    const QString line(200, u'x');
    int written = 0;
    // The limit of 300 stands for 300000 bytes. Each line takes 26 bytes of stamp, 200 of text and
    // 2 of line end, 228 in all, so 1316 lines bring the file to 300048. A new QFileInfo is made
    // each time because an existing one may keep an old size.
    while (QFileInfo(path).size() < 300000) {
        ASSERT_TRUE(log.Error(line));
        ++written;
    }
    // Reaching the limit does not rotate by itself; the old copy is still untouched here.
    EXPECT_EQ(testsupport::ReadBytes(old), QByteArray("an earlier generation"));
    const qint64 full = QFileInfo(path).size();
    // The size is checked before a line is written, so this line moves the full file away and
    // opens the new one.
    ASSERT_TRUE(log.Error(QStringLiteral("the first line of the new file")));
    EXPECT_EQ(QFileInfo(old).size(), full);
    const QStringList lines = LogLines(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(Message(lines[0]), QStringLiteral("the first line of the new file"));
    // Together with the equal size, this shows that no line was lost or cut in the move.
    EXPECT_EQ(LogLines(old).size(), written);
    // The earlier copy is replaced, not added to, so there is never more than one.
    EXPECT_FALSE(testsupport::ReadBytes(old).contains("an earlier"));
}

TEST(TrayLogTest, WritesTheAnsiCodePage) {
    testsupport::TempFolder root;
    CTrayLog log;
    log.Open(root.path(), QStringLiteral("Vigilo"), 2, 300);
    // U+00ED must come out as the single byte ED; in UTF-8 it would be the two bytes C3 AD.
    ASSERT_TRUE(log.WriteStartBanner(QStringLiteral("Vig\u00edlo"), QString()));
    EXPECT_TRUE(
        testsupport::ReadBytes(root.file(QStringLiteral("Vigilo.log"))).contains("Running Vig\xedlo\r\n"));
}

TEST(TrayLogTest, TenFailedOpensSwitchTheLogOff) {
    testsupport::TempFolder root;
    const QString folder = root.file(QStringLiteral("Log"));
    CTrayLog log;
    log.Open(folder, QStringLiteral("Vigilo"), 5, 300);
    // The log file's place is taken by a folder: every open fails.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Vigilo.log")));
    // Nine failures in a row must leave the level as it was; the tenth sets it to 0.
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(log.Error(QStringLiteral("fails")));
        EXPECT_EQ(log.GetLevel(), 5) << i;
    }
    EXPECT_FALSE(log.Error(QStringLiteral("the tenth")));
    EXPECT_EQ(log.GetLevel(), 0);
    // Once the file could be opened again, nothing is written any more.
    ASSERT_TRUE(QDir(folder + QStringLiteral("/Vigilo.log")).removeRecursively());
    EXPECT_FALSE(log.Error(QStringLiteral("off")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Vigilo.log")));
}

// The log's file a pipe that stops taking lines for a while: a line waits a line's wait at most,
// those after it do not wait and are left out; the first line written once the file takes lines
// again says how many were, and a close before it writes them.
TEST(TrayLogTest, LinesTheFileDidNotTakeInTimeAreCountedWithTheNextOneOrWrittenAtTheClose) {
    struct Case {
        const char* what;
        // True when the log is closed straight after the held line, with no further line written.
        bool closeFirst;
        QStringList messages;
    };
    for (const Case& c : {Case{"the next line", false, {"2 log lines left out", "after"}},
                          Case{"the close", true, {"left out 1", "left out 2"}}}) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder root;
        const QByteArray path = QFile::encodeName(root.file(QStringLiteral("Vigilo.log")));
        // The pipe stands at the log's own path, so the log opens it like its normal file.
        ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
        // The reading side, full up.
        const int pipe = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(pipe, 0);
        const char chunk[4096] = {};
        while (::write(pipe, chunk, sizeof chunk) > 0) {
        }
        QByteArray read;
        // Collects what the pipe holds until the given text has arrived or 5 seconds are over.
        // Taking bytes out is also what makes room for the log's waiting line.
        const auto readUntil = [&](const QByteArray& end) {
            QElapsedTimer timer;
            timer.start();
            char bytes[4096];
            while (!read.contains(end) && timer.elapsed() < 5000) {
                const ssize_t n = ::read(pipe, bytes, sizeof bytes);
                // An empty pipe gives -1 because of O_NONBLOCK, so the loop pauses and tries
                // again.
                if (n > 0)
                    read.append(bytes, n);
                else
                    QThread::msleep(10);
            }
            return read.contains(end);
        };
        {
            CTrayLog log;
            log.Open(root.path(), QStringLiteral("Vigilo"), 2, 300);
            QElapsedTimer timer;
            timer.start();
            // False here means not written in time, not lost: the line stays pending and arrives
            // once the pipe is read. The 250 ms allow for scheduling.
            EXPECT_FALSE(log.Error(QStringLiteral("held")));
            EXPECT_LT(timer.elapsed(), kLogLineWaitMs + 250);
            timer.restart();
            // While the first line is still pending, these two must return at once; 100 ms for
            // both rules out a wait of their own.
            EXPECT_FALSE(log.Error(QStringLiteral("left out 1")));
            EXPECT_FALSE(log.Error(QStringLiteral("left out 2")));
            EXPECT_LT(timer.elapsed(), 100);
            // The file takes lines again: the held one ends.
            ASSERT_TRUE(readUntil(" - held\r\n"));
            // Drops the zero bytes used as filling and the held line, so only what comes later is
            // compared.
            read.clear();
            // The reader can see the line's last bytes before the log has noted that its write is
            // over; the pause gives it time for that.
            QThread::msleep(100);
            if (!c.closeFirst) {
                // Returns true again, and the count of the two missing lines goes out ahead of it.
                EXPECT_TRUE(log.Error(QStringLiteral("after")));
            }
        }
        // The log is closed by now. Waiting for the last expected message means those before it
        // have been read too.
        ASSERT_TRUE(readUntil(" - " + c.messages.back().toLatin1() + "\r\n"));
        ::close(pipe);
        QStringList messages;
        for (const QString& line :
             QString::fromLatin1(read).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            messages.append(Message(line));
        // Compares the whole list: after a next line only the count appears, not the two texts,
        // and after a close the texts appear without a count.
        EXPECT_EQ(messages, c.messages);
    }
}
