// The crash report at the next start, with the connection test and the computer name
// replaced and a form recorder on loopback as the maker's server.
#include "app/CrashHandler.h"
#include "core/ProgramLog.h"
#include "settings/UserGlobalSettings.h"
#include "support/FormRecorder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_recorder.Host().isEmpty());
        m_saved = {s.CloseOk, s.CrashRep, s.CrashCnt, s.CrashCntVer, s.MarineVer};
        m_savedReason = s.CrashReason;
        m_savedServer = s.QuelmServer;
        m_savedScript = s.CrashScript2;
        s.QuelmServer = m_recorder.Host();
        s.CrashScript2 = QStringLiteral("/orvex_scripts/write_crash.php");
        s.CloseOk = 0;
        s.CrashRep = 1;
        s.MarineVer = 0;
        s.CrashCnt = 0;
        s.CrashCntVer = 0;
        s.CrashReason = 11;
        SetCrashReportHooks([this] { return m_connected; }, [this] { return m_computer; });
    }
    void TearDown() override {
        SetCrashReportHooks(nullptr, nullptr);
        std::tie(s.CloseOk, s.CrashRep, s.CrashCnt, s.CrashCntVer, s.MarineVer) = m_saved;
        s.CrashReason = m_savedReason;
        s.QuelmServer = m_savedServer;
        s.CrashScript2 = m_savedScript;
    }
    // The value of a field of the only post.
    QString PostedField(const QString& name) const {
        const auto posts = m_recorder.Posts();
        EXPECT_EQ(posts.size(), 1u);
        QStringList values;
        for (const auto& field : posts.empty() ? QJsonArray() : posts[0]["fields"].toArray())
            if (field.toArray()[0].toString() == name)
                values << field.toArray()[1].toString();
        EXPECT_EQ(values.size(), 1) << name.toStdString();
        return values.value(0);
    }

    cUserGlobalSettings& s = g_UserGlobalSettings;
    testsupport::FormRecorder m_recorder;
    bool m_connected = true;
    QString m_computer = QStringLiteral("bench-7");
    std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t> m_saved;
    uint32_t m_savedReason = 0;
    QString m_savedServer;
    QString m_savedScript;
};

TEST_F(CrashReportTest, CountersLimitAndWrap) {
    struct Case {
        int32_t cnt, cntVer;
        bool posted;
        int32_t newCnt, newCntVer;
    };
    for (const Case& c : {Case{3, 0, true, 4, 1}, Case{0, 62, true, 1, 63}, Case{0, 63, false, 1, 64},
                          Case{512, 5, true, 0, 6}}) {
        SCOPED_TRACE(testing::Message() << c.cnt << "/" << c.cntVer);
        testsupport::FormRecorder recorder;
        s.QuelmServer = recorder.Host();
        s.CloseOk = 0;
        s.CrashReason = 11;
        s.CrashCnt = c.cnt;
        s.CrashCntVer = c.cntVer;
        ReportCrashAtStartup();
        EXPECT_EQ(s.CrashCnt, c.newCnt);
        EXPECT_EQ(s.CrashCntVer, c.newCntVer);
        EXPECT_EQ(s.CloseOk, 1);
        EXPECT_EQ(s.CrashReason, 0u);
        const auto posts = recorder.Posts();
        ASSERT_EQ(posts.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            EXPECT_EQ(posts[0]["fields"].toArray()[3].toArray()[1].toString(), QString::number(c.newCnt));
        }
    }
}

TEST_F(CrashReportTest, WithoutConnectionNothingChanges) {
    m_connected = false;
    ReportCrashAtStartup();
    EXPECT_EQ(s.CloseOk, 0);
    EXPECT_EQ(s.CrashReason, 11u);
    EXPECT_EQ(s.CrashCnt, 0);
    EXPECT_EQ(s.CrashCntVer, 0);
    EXPECT_TRUE(m_recorder.Posts().empty());
}

TEST_F(CrashReportTest, FailedPostStillMarksTheCrashReported) {
    m_recorder.Stop();
    EXPECT_FALSE(SendCrashReport());
    ReportCrashAtStartup();
    EXPECT_EQ(s.CloseOk, 1);
    EXPECT_EQ(s.CrashReason, 0u);
    EXPECT_EQ(s.CrashCntVer, 1);
}

TEST_F(CrashReportTest, ReportedOnlyWhenNotMarineOnAndUnreported) {
    for (int which = 0; which < 3; ++which) {
        s.CloseOk = which == 0 ? 1 : 0;
        s.CrashRep = which == 1 ? 0 : 1;
        s.MarineVer = which == 2 ? 1 : 0;
        ReportCrashAtStartup();
        EXPECT_EQ(s.CrashCntVer, 0) << which;
    }
    EXPECT_TRUE(m_recorder.Posts().empty());
}

TEST_F(CrashReportTest, BodyHoldsTheCodeAndEncodesEveryValue) {
    s.CrashReason = 0;
    EXPECT_TRUE(BuildCrashReportBody().endsWith(QStringLiteral("&error_code=0")));
    s.CrashReason = 0xC0000005;
    EXPECT_TRUE(BuildCrashReportBody().endsWith(QStringLiteral("&error_code=C0000005")));

    m_computer = QStringLiteral("a&b=c");
    EXPECT_TRUE(BuildCrashReportBody().contains(QStringLiteral("&comp_name=a%26b%3Dc&")));
    EXPECT_TRUE(SendCrashReport());
    EXPECT_EQ(PostedField(QStringLiteral("comp_name")), QStringLiteral("a&b=c"));
    EXPECT_EQ(PostedField(QStringLiteral("error_code")), QStringLiteral("C0000005"));
}

TEST_F(CrashReportTest, AnswerOutsideTheSuccessRangeAndNoServerFail) {
    for (const QByteArray& answer :
         {QByteArray("1099"), QByteArray("999"), QByteArray("1100"), QByteArray("ok")}) {
        testsupport::FormRecorder recorder(answer);
        s.QuelmServer = recorder.Host();
        EXPECT_EQ(SendCrashReport(), answer == "1099") << answer.constData();
    }
    s.QuelmServer.clear();
    EXPECT_FALSE(SendCrashReport());
}

} // namespace

// --- the crash lines after the log was kept aside ---
namespace {

// Set in the child process that keeps its log aside twice and then crashes.
constexpr const char* kCrashAfterKeeps = "ORVEX_CRASH_AFTER_LOG_KEPT";

} // namespace

// The handler writes where the log is at the crash: after the log was kept aside as Orvex.log.1
// and started anew (twice, so that the first file is gone), its lines are in the current
// Orvex.log.
TEST(CrashLogAfterKeeps, CrashLinesGoIntoTheCurrentLog) {
    if (qEnvironmentVariableIsSet(kCrashAfterKeeps))
        GTEST_SKIP() << "runs the child's case";
    const testsupport::ChildRun child =
        testsupport::RunTestProgram(QStringLiteral("CrashLogAfterKeepsChild.*"),
                                    {{QString::fromLatin1(kCrashAfterKeeps), QStringLiteral("1")}}, 60000);
    ASSERT_TRUE(child.finished);
    EXPECT_TRUE(child.crashed) << child.output.toStdString();
    // The child's temporary root stays behind a crash: its log is read there, then removed.
    const QByteArray output = child.output;
    const qsizetype at = output.indexOf("log at ");
    ASSERT_GE(at, 0) << output.toStdString();
    const QString log = QString::fromLocal8Bit(output.mid(at + 7, output.indexOf('\n', at) - at - 7));
    const QString root = QFileInfo(log).absolutePath().section(u'/', 0, -6);
    ASSERT_TRUE(root.contains(QStringLiteral("orvex-test-"))) << root.toStdString();
    const QString current = testsupport::ReadUtf16LeText(log);
    const QString kept = testsupport::ReadUtf16LeText(log + QStringLiteral(".1"));
    QDir(root).removeRecursively();
    EXPECT_TRUE(current.contains(QStringLiteral(" - after the second keep\r\n"))) << current.toStdString();
    EXPECT_TRUE(current.contains(QStringLiteral(" crashed :b\r\n"))) << current.toStdString();
    EXPECT_TRUE(current.contains(QStringLiteral(" - Creating minidump file :"))) << current.toStdString();
    EXPECT_FALSE(kept.contains(QStringLiteral("crashed"))) << kept.right(400).toStdString();
}

TEST(CrashLogAfterKeepsChild, KeepsItsLogAsideTwiceAndCrashes) {
    if (!qEnvironmentVariableIsSet(kCrashAfterKeeps))
        GTEST_SKIP() << "runs in a child process";
    // A report is written for the levels 1 to 3.
    g_UserGlobalSettings.MinidumpLevel = 1;
    g_UserGlobalSettings.MarineVer = 0;
    InitLog();
    InstallCrashHandler();
    const QString log = GetLogFilePath();
    std::printf("log at %s\n", qPrintable(log));
    std::fflush(stdout);
    for (const char* line : {"after the first keep", "after the second keep"}) {
        // At the size limit (sparse), the next line keeps the file aside and starts a new one.
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(kLogSizeLimit));
        file.close();
        WriteLogText(QStringLiteral("fills the file"));
        ASSERT_LT(QFileInfo(log).size(), 4096);
        WriteLogText(QString::fromLatin1(line));
    }
    std::raise(SIGSEGV);
}
