// The AI assistant settings, run in a copy of a probe program beside an ai.ini that each
// test writes, so that the kept "enabled" value starts afresh as at a program start.
#include "SettingsTestSupport.h"

#include "settings/AiSettings.h"

#include <QProcess>

#include <map>

namespace {

// The test process writes and reads the ini files, while the settings code runs in the probe. Each
// step argument is an action, and the probe prints its results as name=value lines.
class AiSettingsTest : public CfgIniTest {
protected:
    void SetUp() override {
        CfgIniTest::SetUp();
        m_program = m_folder.file(QStringLiteral("ai_probe"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_AI_PROBE), m_program));
    }
    QString AiIni() const { return m_folder.file(QStringLiteral("ai.ini")); }
    void WriteAiIni(const QByteArray& text) const { ASSERT_TRUE(testsupport::WriteBytes(AiIni(), text)); }
    // One call is one program start: the steps given together share the kept value, and the next
    // call begins without it. A failed run is reported, but whatever was printed is still
    // returned.
    std::map<QString, QString> Run(const QStringList& steps) const {
        QProcess p;
        p.start(m_program, steps);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        std::map<QString, QString> values;
        // Cuts at the first equals sign, so a value may hold more of them: a=b=c gives b=c for a.
        // A name printed twice keeps its last value.
        for (const QString& line :
             QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            values[line.section(u'=', 0, 0)] = line.section(u'=', 1);
        return values;
    }
    // Reads the file itself, not the probe's view of it; the default tells an absent key from one
    // written as 0.
    QString AiValue(const char* key) const {
        return platform::GetPrivateProfileString(QStringLiteral("ai"), QString::fromLatin1(key),
                                                 QStringLiteral("<missing>"), AiIni());
    }
    static std::map<QString, QString> State(const char* enabled, const char* userChange,
                                            const char* context) {
        return {{"enabled", enabled}, {"userchange", userChange}, {"context", context}};
    }

    testsupport::TempFolder m_folder;
    QString m_program;
};

// With no file all three values are 1. The user's choice goes to the [ai] section of the cfg file,
// where the next program start finds it.
TEST_F(AiSettingsTest, WithoutAiIniTheAssistantIsOnAndTheUserChoosesLevelOne) {
    EXPECT_EQ(Run({"state"}), State("1", "1", "1"));
    Run({"set:0"});
    EXPECT_EQ(Value("ai", "context"), QStringLiteral("0"));
    EXPECT_EQ(Run({"state"}), State("1", "1", "0"));
}

// The assistant being off forces level 0. Otherwise ai.ini decides when userchangecontext is 0,
// with 1 for a missing context, and the user's cfg value decides when it is not. A level other
// than 0 or 1 counts as 0.
TEST_F(AiSettingsTest, TheLevelInForce) {
    struct Case {
        const char* what;
        QByteArray aiIni;
        const char* cfgContext; // nullptr: no key
        const char* expected;
    };
    const Case cases[] = {
        {"assistant off", "[ai]\r\nenabled=0\r\nuserchangecontext=1\r\ncontext=1\r\n", "1", "0"},
        {"level of ai.ini", "[ai]\r\nuserchangecontext=0\r\ncontext=0\r\n", "1", "0"},
        {"level of ai.ini, one", "[ai]\r\nuserchangecontext=0\r\n", "0", "1"},
        {"user's level 2", "[ai]\r\n", "2", "0"},
        {"user's level -1", "[ai]\r\n", "-1", "0"},
        {"ai.ini level 2", "[ai]\r\nuserchangecontext=0\r\ncontext=2\r\n", nullptr, "0"},
        {"any non-zero is on", "[ai]\r\nenabled=7\r\nuserchangecontext=5\r\n", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The level of the case before must not stay behind, above all for the case that writes no
        // cfg key.
        QFile::remove(CfgPath());
        WriteAiIni(c.aiIni);
        if (c.cfgContext)
            WriteCfg(QStringLiteral("[ai]\ncontext=%1\n").arg(QLatin1String(c.cfgContext)));
        EXPECT_EQ(Run({"state"})["context"], QLatin1String(c.expected));
    }
}

TEST_F(AiSettingsTest, TheUsersLevelIsWrittenOnlyWhileTheAssistantIsOnAndUsersChoose) {
    // The kept "enabled" value is the one read before the write.
    for (const QByteArray& aiIni :
         {QByteArray("[ai]\r\nenabled=0\r\n"), QByteArray("[ai]\r\nuserchangecontext=0\r\n")}) {
        SCOPED_TRACE(aiIni.constData());
        QFile::remove(CfgPath());
        WriteAiIni(aiIni);
        // The write step takes enabled, userchangecontext and context in this order. Neither step
        // may store the user's level, so the cfg file removed above must not come back.
        Run({"set:0", "write:1,0,0"});
        EXPECT_FALSE(QFile::exists(CfgPath()));
    }
}

TEST_F(AiSettingsTest, WriteAiIniWritesTheThreeValuesAndTheUsersLevel) {
    Run({"write:1,1,0"});
    EXPECT_EQ(AiValue("enabled"), QStringLiteral("1"));
    EXPECT_EQ(AiValue("userchangecontext"), QStringLiteral("1"));
    EXPECT_EQ(AiValue("context"), QStringLiteral("0"));
    EXPECT_EQ(Value("ai", "context"), QStringLiteral("0"));

    // userchangecontext is read anew after the write, so the user's level is left alone.
    QFile::remove(CfgPath());
    // The write before left userchangecontext at 1 in ai.ini; going by that older value would
    // create the cfg file again.
    Run({"write:1,0,1"});
    EXPECT_EQ(AiValue("userchangecontext"), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(CfgPath()));
}

TEST_F(AiSettingsTest, TheEnabledValueIsReadOnceAndKeptUntilReplaced) {
    WriteAiIni("[ai]\r\nenabled=1\r\n");
    // The write by the same process is not seen; the kept value replaced is seen at once.
    QProcess p;
    // The steps must share one process. The output is read directly because the map made by Run
    // would keep just the last of the three enabled lines.
    p.start(m_program, {"state", "write:0,1,1", "state", "kept:0", "state"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n').filter(QStringLiteral("enabled=")),
              QStringList({"enabled=1", "enabled=1", "enabled=0"}));
    // The write did reach the file, although the state printed after it still said 1.
    EXPECT_EQ(AiValue("enabled"), QStringLiteral("0"));
    // A new start reads the file.
    EXPECT_EQ(Run({"state"}), State("0", "1", "0"));
}

TEST_F(AiSettingsTest, TheAddressesCarryTheLanguagePath) {
    auto got = Run({"urls"});
    EXPECT_EQ(got["free"], QLatin1String(kDefaultAiUrlFree));
    EXPECT_EQ(got["pro"], QLatin1String(kDefaultAiUrlPro));
    EXPECT_TRUE(got["pro"].endsWith(QStringLiteral("/pro/")));
    WriteCfg(QStringLiteral(
        "[Param]\nCfgVer=3\nLanguage=Cesky;cz.lng\n[Other_v2]\nAI_UrlFree=https://ai.example/\n"));
    // The load step has to come first: without it, the addresses above carried no language part.
    // The free address comes from the cfg file and the pro one stays the default, yet both get cs/
    // appended.
    got = Run({"load", "urls"});
    EXPECT_EQ(got["free"], QStringLiteral("https://ai.example/cs/"));
    EXPECT_EQ(got["pro"], QLatin1String(kDefaultAiUrlPro) + QStringLiteral("cs/"));
}

} // namespace
