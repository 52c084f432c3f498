/*
 * Runs the FTP client against a real server on the loopback address and checks the effects in the
 * server's own folder on disk. The fixture starts one server for all its tests, or skips them with
 * the reason when it can't be run. One test takes a file through upload, download, listing and
 * deletion with several clients, the other goes through calls that have to fail.
 */
#include "core/FtpClient.h"
#include "support/FtpTestServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using testsupport::FtpTestServer;

namespace {

class FtpClientTest : public ::testing::Test {
protected:
    // Runs once before the first test. When a reason is reported no server is created and s_server
    // stays null.
    static void SetUpTestSuite() {
        s_missing = FtpTestServer::MissingReason();
        if (s_missing.isEmpty())
            s_server = std::make_unique<FtpTestServer>();
    }
    static void TearDownTestSuite() { s_server.reset(); }
    // The skip has to come before s_server is used, as the pointer is null in that case. A skip or
    // a failed ASSERT here also keeps the test body from running.
    void SetUp() override {
        if (!s_missing.isEmpty())
            GTEST_SKIP() << s_missing.toStdString();
        ASSERT_TRUE(s_server->ready());
        // A proxy of the machine must not take the loopback connections.
        qputenv("no_proxy", "127.0.0.1");
    }
    FtpSettings Settings() const {
        return {s_server->host(), FtpTestServer::user(), FtpTestServer::password()};
    }
    QString Root() const { return s_server->root(); }

    // Static, so the server and its files outlast a single test; a test must remove what it
    // creates there. The local folder below is a normal member and new for each test.
    static inline QString s_missing;
    static inline std::unique_ptr<FtpTestServer> s_server;
    testsupport::TempFolder local;
};

TEST_F(FtpClientTest, FolderUploadListDownloadDeleteRoundTrip) {
    FtpClient ftp(Settings());
    ASSERT_TRUE(ftp.Connect()) << ftp.GetLastError().toStdString();
    ASSERT_TRUE(ftp.CreateFolder(QStringLiteral("20240131-235959")));
    // The upload names only "export.az", so this step decides where it lands; the check on disk
    // below expects it inside the new folder.
    ASSERT_TRUE(ftp.SetCurrentFolder(QStringLiteral("20240131-235959")));
    // Binary: CR LF and NUL bytes arrive unchanged.
    const QByteArray bytes("a\r\nb\nc\0d\xff", 9);
    const QString source = local.file(QStringLiteral("source.bin"));
    ASSERT_TRUE(testsupport::WriteBytes(source, bytes));
    ASSERT_TRUE(ftp.PutFile(source, QStringLiteral("export.az"))) << ftp.GetLastError().toStdString();
    QFile stored(Root() + QStringLiteral("/20240131-235959/export.az"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), bytes);

    FtpClient other(Settings());
    // No Connect() comes first here: a folder change on a fresh client has to succeed by itself.
    ASSERT_TRUE(other.SetCurrentFolder(QStringLiteral("/20240131-235959")));
    const QString target = local.file(QStringLiteral("got.bin"));
    // The target starts with 24 bytes and the download has 9, so a write that didn't truncate the
    // file would leave an old tail and fail the comparison.
    ASSERT_TRUE(testsupport::WriteBytes(target, "older and longer content"));
    ASSERT_TRUE(other.GetFile(QStringLiteral("export.az"), target));
    QFile got(target);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), bytes);

    // A third client that never changes its folder, so its listing and its relative paths start at
    // the top.
    FtpClient top(Settings());
    QByteArray listing;
    ASSERT_TRUE(top.ListFolder(listing));
    EXPECT_TRUE(listing.contains("type=dir;")) << listing.constData();
    EXPECT_TRUE(listing.contains("; 20240131-235959")) << listing.constData();

    // The file must go before the folder.
    EXPECT_FALSE(top.RemoveFolder(QStringLiteral("20240131-235959")));
    EXPECT_TRUE(top.DeleteFile(QStringLiteral("20240131-235959/export.az")));
    // Deleting the same file again must fail, which shows that the first call really removed it.
    EXPECT_FALSE(top.DeleteFile(QStringLiteral("20240131-235959/export.az")));
    EXPECT_TRUE(top.RemoveFolder(QStringLiteral("20240131-235959")));
    EXPECT_FALSE(QDir(Root() + QStringLiteral("/20240131-235959")).exists());
}

TEST_F(FtpClientTest, FailuresAnswerFalseAndLeaveNothingBehind) {
    FtpClient ftp(Settings());
    EXPECT_FALSE(ftp.SetCurrentFolder(QStringLiteral("missing")));
    // A refused change must not be remembered as the current folder.
    EXPECT_TRUE(ftp.GetCurrentFolder().isEmpty());
    const QString target = local.file(QStringLiteral("none.bin"));
    EXPECT_FALSE(ftp.GetFile(QStringLiteral("missing.az"), target));
    // A failed download must not leave even an empty target file.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(ftp.GetLastError().isEmpty());
    // A name cannot smuggle a second command onto the control connection.
    EXPECT_FALSE(ftp.CreateFolder(QStringLiteral("a\r\nRMD b")));

    // Building a client with unusable settings is fine; the failure shows in Connect().
    FtpClient wrongPassword({s_server->host(), FtpTestServer::user(), QStringLiteral("wrong")});
    EXPECT_FALSE(wrongPassword.Connect());
    FtpClient noHost({QString(), FtpTestServer::user(), FtpTestServer::password()});
    EXPECT_FALSE(noHost.Connect());
    EXPECT_FALSE(noHost.GetLastError().isEmpty());
}

} // namespace
