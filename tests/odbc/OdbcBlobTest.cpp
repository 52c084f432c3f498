// Binary column values to and from files.
#include "odbc/OdbcTestSupport.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

using namespace odbctest;

namespace {

// Sends files into a LONGBLOB column with SetBlob and fetches them back with GetBlob, against a
// live MariaDB server. Before each test the fixture makes table B with the single row id=1, whose
// data is NULL, and a temporary folder holds the files. Results are checked from three sides: the
// return value, the texts gathered in sink.reports, and the stored value or the file left on disk.
class OdbcBlobTest : public OdbcServerTest {
protected:
    void SetUp() override {
        OdbcServerTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // asked for here before the table is made.
        if (IsSkipped() || HasFatalFailure())
            return;
        Admin({QStringLiteral("CREATE TABLE B (id INT PRIMARY KEY, data LONGBLOB)"),
               QStringLiteral("INSERT INTO B (id) VALUES (1)")});
    }
    testsupport::TempFolder dir;
};

} // namespace

TEST_F(OdbcBlobTest, AFileGoesInAndComesBackTheSame) {
    QByteArray bytes(3 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. Random bytes
    // also bring in zeros, quotes and backslashes, which a transfer that treats the value as text
    // would damage.
    QRandomGenerator gen(26);
    for (char& c : bytes)
        c = char(gen.generate() & 0xff);
    ASSERT_TRUE(testsupport::WriteBytes(dir.file(QStringLiteral("in.bin")), bytes));
    ASSERT_TRUE(db->SetBlob(QStringLiteral("B"), QStringLiteral("data"), QStringLiteral("id=1"),
                            dir.file(QStringLiteral("in.bin"))))
        << Reports();
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT LENGTH(data) FROM B WHERE id=1")), bytes.size());
    ASSERT_TRUE(db->GetBlob(QStringLiteral("B"), QStringLiteral("data"), QStringLiteral("id=1"),
                            dir.file(QStringLiteral("out.bin"))))
        << Reports();
    // cmp exits with 0 only when both files are identical, and the length query above has already
    // shown that the whole file reached the server.
    EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"),
                                {dir.file(QStringLiteral("in.bin")), dir.file(QStringLiteral("out.bin"))}),
              0);
    EXPECT_TRUE(sink.reports.empty()) << Reports();
}

TEST_F(OdbcBlobTest, GetBlobFailuresAreReportedAndLeaveTheFile) {
    const QString missingFolder = dir.file(QStringLiteral("no/such/folder/out.bin"));
    EXPECT_FALSE(
        db->GetBlob(QStringLiteral("B"), QStringLiteral("data"), QStringLiteral("id=1"), missingFolder));
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_EQ(sink.reports[0], QStringLiteral("DBase : GetBlob - can't create file '%1'").arg(missingFolder));

    // Emptied so that the count of one below belongs to the second failure alone.
    sink.reports.clear();
    const QString out = dir.file(QStringLiteral("missing-row.bin"));
    ASSERT_TRUE(testsupport::WriteBytes(out, "old content"));
    EXPECT_FALSE(db->GetBlob(QStringLiteral("B"), QStringLiteral("data"), QStringLiteral("id=2"), out));
    ASSERT_EQ(sink.reports.size(), 1u) << Reports();
    EXPECT_EQ(sink.reports[0], QStringLiteral("DBase : GetBlob - can't get blob size 'data'"));
    EXPECT_TRUE(QFileInfo::exists(out));
    // The output file is opened and cut to nothing before the missing row is noticed: the old
    // content is gone, but the empty file stays.
    EXPECT_EQ(QFileInfo(out).size(), 0);
}

TEST_F(OdbcBlobTest, AnEmptyFileStoresNull) {
    // The row starts out as NULL, so it needs a value first; otherwise the check below would pass
    // even if SetBlob did nothing.
    Admin({QStringLiteral("UPDATE B SET data = 'x' WHERE id = 1")});
    ASSERT_TRUE(testsupport::WriteBytes(dir.file(QStringLiteral("empty.bin")), QByteArray()));
    EXPECT_TRUE(db->SetBlob(QStringLiteral("B"), QStringLiteral("data"), QStringLiteral("id=1"),
                            dir.file(QStringLiteral("empty.bin"))))
        << Reports();
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT data IS NULL FROM B WHERE id=1")), 1);
}

TEST_F(OdbcBlobTest, FilesOfTwoGibibytesAndMoreAreRefusedQuietly) {
    // 2147483648 is one more than the largest signed 32-bit number, 2147483647, so the first size
    // is the smallest that must be refused.
    for (const qint64 size : {qint64(2147483648LL), qint64(3) * 1024 * 1024 * 1024}) {
        const QString path = dir.file(QStringLiteral("sparse-%1.bin").arg(size));
        QFile sparse(path);
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Growing the file by resize writes no data, so the test need not write gigabytes.
        ASSERT_TRUE(sparse.resize(size));
        sparse.close();
        EXPECT_FALSE(db->SetBlob(QStringLiteral("B"), QStringLiteral("data"), QStringLiteral("id=1"), path))
            << size;
    }
    EXPECT_TRUE(sink.reports.empty()) << Reports();
    EXPECT_EQ(QueryInt(QStringLiteral("SELECT data IS NULL FROM B WHERE id=1")), 1);
}
