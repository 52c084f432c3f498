// pellan.ini as the advisor reads it: defaults, accepted values and numbers in both forms.
#include "advisor/run/AdvisorRunContext.h"

#include "core/RegionalSettings.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a small pellan.ini into a folder of its own for each test, reads it back through
// ReadAdvisorSettings and compares the fields. Read prepends the section line, so a case supplies
// just its keys. German swaps the process-wide regional provider and has to run before the reads
// that depend on it; TearDown puts the empty provider back so that later tests don't inherit the
// German one.
class AdvisorSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { SetRegionalSettingsProvider({}); }
    AdvisorSettings Read(const QByteArray& setup) {
        const QString path = m_Dir.filePath(QStringLiteral("pellan.ini"));
        QFile f(path);
        // EXPECT rather than ASSERT, because ASSERT returns nothing and cannot stand in a function
        // with a result. Truncate keeps one case's keys out of the next.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[setup]\r\n" + setup);
        // The file object lives until the return, so buffered bytes must be flushed here, before
        // the reader opens the path.
        f.close();
        return ReadAdvisorSettings(path);
    }
    static void German() {
        SetRegionalSettingsProvider(
            [] { return LocaleRegionalSettings(QLocale(QLocale::German, QLocale::Germany)); });
    }
    QTemporaryDir m_Dir;
};

TEST_F(AdvisorSettingsTest, KeysTakeTheirDefaultsAndAcceptedValues) {
    struct Case {
        const char* name;
        QByteArray text;
        int loglevel, prevolderthan, harmonics, trendreport;
        double speedtolerhz;
    };
    const std::vector<Case> cases = {
        {"empty", "", 1, 14, 5, 0, 5.0},
        {"loglevel 0", "loglevel=0\r\n", 0, 14, 5, 0, 5.0},
        {"loglevel 2", "loglevel=2\r\n", 2, 14, 5, 0, 5.0},
        {"loglevel 7 keeps 1", "loglevel=7\r\n", 1, 14, 5, 0, 5.0},
        {"loglevel -1 keeps 1", "loglevel=-1\r\n", 1, 14, 5, 0, 5.0},
        {"all set", "prevolderthan=3\r\nharmonics=8\r\ntrendreport=2\r\nspeedtolerhz=1.25\r\n", 1, 3, 8, 2,
         1.25},
        {"speedtolerhz abc keeps 5", "speedtolerhz=abc\r\n", 1, 14, 5, 0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AdvisorSettings s = Read(c.text);
        EXPECT_EQ(s.loglevel, c.loglevel);
        EXPECT_EQ(s.prevolderthan, c.prevolderthan);
        EXPECT_EQ(s.harmonics, c.harmonics);
        EXPECT_EQ(s.trendreport, c.trendreport);
        EXPECT_DOUBLE_EQ(s.speedtolerhz, c.speedtolerhz);
        // No case sets this value, so it stays 200 throughout.
        EXPECT_EQ(s.speedSearchLimit, 200);
    }
    // No file at all.
    const AdvisorSettings none = ReadAdvisorSettings(m_Dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_EQ(none.loglevel, 1);
    EXPECT_DOUBLE_EQ(none.speedtolerhz, 5.0);
}

TEST_F(AdvisorSettingsTest, SpeedToleranceReadsInTheCFormFirst) {
    German();
    EXPECT_DOUBLE_EQ(Read("speedtolerhz=2.5\r\n").speedtolerhz, 2.5);
    // The comma is not a C number, so the German form supplies 2.5; text that fits neither form
    // gives the default.
    EXPECT_DOUBLE_EQ(Read("speedtolerhz=2,5\r\n").speedtolerhz, 2.5);
    EXPECT_DOUBLE_EQ(Read("speedtolerhz=abc\r\n").speedtolerhz, 5.0);
}

} // namespace
