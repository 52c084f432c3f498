// An empty cfg.ini loads every default, and Save writes exactly the written keys, in
// Save's section and key order, in the text forms of their kinds.
#include "CfgKeyTable.h"
#include "SettingsTestSupport.h"

#include "core/ProgramTime.h"

#include <algorithm>
#include <cfloat>
#include <map>

namespace {

// Checks the settings object against the key table in three states: constructed only, loaded with
// no file, and loaded from an empty file and then saved. The table is in load order, so
// SaveSectionOrder and SaveLines rearrange it into the order Save uses, and the save test compares
// sections and lines with that. Expected supplies each default text; a null one stands for the
// database folder, which is known only at run time. Keys that Save leaves out can't be seen in the
// file, so their defaults are checked on the object's fields.
QString Expected(const CfgKey& k) {
    return k.defaultText ? QString::fromUtf8(k.defaultText) : GetDatabaseFolder();
}

// Save's section order: "Dyn_Graph_v2" right after "Trend_Graph_v2", "Timed_Graph_v2"
// before "Orbit_Graph_v2".
QStringList SaveSectionOrder() {
    QStringList load;
    for (const SectionCount& c : kSectionCounts)
        load.append(QString::fromUtf8(c.section));
    QStringList save = load;
    save.removeAll(QStringLiteral("Dyn_Graph_v2"));
    // The section is taken out before the index is looked up, so the position counts in the list
    // without it.
    save.insert(save.indexOf(QStringLiteral("Trend_Graph_v2")) + 1, QStringLiteral("Dyn_Graph_v2"));
    save.removeAll(QStringLiteral("Timed_Graph_v2"));
    save.insert(save.indexOf(QStringLiteral("Orbit_Graph_v2")), QStringLiteral("Timed_Graph_v2"));
    return save;
}

// The written "key=value" lines of a section in Save's order.
QStringList SaveLines(const QString& section) {
    QStringList keys;
    // Values are kept apart from the key order, so the moves below only reorder names.
    std::map<QString, QString> values;
    for (const CfgKey& k : kCfgKeys)
        if (section == k.section && k.written) {
            keys.append(QString::fromUtf8(k.key));
            values[QString::fromUtf8(k.key)] = Expected(k);
        }
    // The moves run in table order, each on the result of the one before, so a key may be placed
    // after one that was itself just moved.
    if (section == u"Other_v2")
        for (const MovedKey& m : kOtherMoves) {
            const QString key = QString::fromUtf8(m.key);
            keys.removeAll(key);
            // An empty "after" sends the key to the end. An "after" that is not in the list gives
            // index -1 + 1 = 0, which puts the key first.
            if (*m.after)
                keys.insert(keys.indexOf(QString::fromUtf8(m.after)) + 1, key);
            else
                keys.append(key);
        }
    QStringList lines;
    for (const QString& key : keys)
        lines.append(key + u'=' + values[key]);
    return lines;
}

TEST_F(CfgIniTest, TheKeyTableHoldsTheLayoutsCountsPerSection) {
    for (const SectionCount& c : kSectionCounts) {
        // Counts loaded keys, written or not.
        const int n = int(std::count_if(std::begin(kCfgKeys), std::end(kCfgKeys), [&](const CfgKey& k) {
            return std::strcmp(k.section, c.section) == 0;
        }));
        EXPECT_EQ(n, c.keys) << c.section;
    }
}

TEST_F(CfgIniTest, EmptyFileLoadsEveryDefaultAndSaveWritesTheWrittenKeysInOrder) {
    WriteCfg(QString());
    cUserGlobalSettings s;
    ASSERT_TRUE(s.Load());
    ASSERT_TRUE(s.Save());

    const auto sections = Sections();
    QStringList names;
    for (const auto& [name, lines] : sections)
        names.append(name);
    QStringList expected;
    for (const QString& name : SaveSectionOrder())
        if (!SaveLines(name).isEmpty()) // "Special" writes nothing while "ShowOptions" is off
            expected.append(name);
    EXPECT_EQ(names, expected);
    for (const auto& [name, lines] : sections) {
        EXPECT_EQ(lines, SaveLines(name)) << name.toStdString();
        int loaded = 0, notWritten = 0;
        for (const CfgKey& k : kCfgKeys)
            if (name == k.section) {
                ++loaded;
                notWritten += k.written ? 0 : 1;
            }
        // Counted straight from the table, without SaveLines, so a mistake in the moves that adds
        // or drops a line shows here.
        EXPECT_EQ(lines.size(), loaded - notWritten) << name.toStdString();
    }

    // The texts the file layout names.
    const QString text = CfgText();
    // The trailing line break makes a longer value fail. A limit level is the eight bytes of a
    // double in memory order, so 000000000000F03F is 1.0.
    for (const char* line :
         {"ExpDateInt=-;-", "SensorOffset=MAX", "QuelmLimitLvl=000000000000F03F",
          "ReduceStatLong=enbl:0; chng:50; oldr:20D; minDst:1h", "SensorPowering=ICP",
          "BaseColors=RGB(0,110,185);RGB(242,108,82);RGB(0,48,70);RGB(0,125,137);RGB(255,205,52);"
          "RGB(63,191,176);RGB(162,38,21);RGB(171,127,25);RGB(236,233,36);RGB(115,184,101);RGB(95,100,106)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line) + QStringLiteral("\r\n"))) << line;
    EXPECT_FALSE(text.contains(QStringLiteral("MinGraphWidth")));
}

TEST_F(CfgIniTest, KeysThatAreNotWrittenLoadTheirDefaults) {
    cUserGlobalSettings s;
    s.Load(); // no file at all
    EXPECT_EQ(s.GradYClrs.size(), 7u);
    // Red is the lowest byte: 255 is FF, 138 is 8A and blue is 0.
    EXPECT_EQ(s.GradYClrs[2], 0x00008AFFu); // 255,138,0
    EXPECT_EQ(s.GradZClrs.size(), 5u);
    EXPECT_EQ(s.GradBarDispl, 0);
    EXPECT_EQ(s.GradLogarithm, 1);
    EXPECT_EQ(s.DispExpTrnd, 0);
    EXPECT_EQ(s.EnvSpecIgnrLn, 3);
    EXPECT_EQ(s.lgo, 0);
    EXPECT_EQ(s.MarineVer, 0);
    // Decimal 500, although the key's text is read as hexadecimal: a file holding "500" loads as
    // 0x500, which is 1280.
    EXPECT_EQ(s.RouteImages_MaxSize, 500u);
    EXPECT_FLOAT_EQ(s.DbSizeWarnLim, 0.9f);
    EXPECT_EQ(s.OneInstance, 1);
    EXPECT_EQ(s.QuelmServer, QString());
    EXPECT_EQ(s.CrashScript2, QStringLiteral("/orvex_scripts/write_crash.php"));
    EXPECT_EQ(s.Kovra, 0);
    EXPECT_EQ(s.CrashScript, QStringLiteral("/orvex_crashReport/crash_script.php"));
    // With nothing stored, the Shift+Ctrl key state decides this and ShowOptions, so both zeros
    // need that query to answer no.
    EXPECT_EQ(s.SpecialFnAllowed, 0);
    EXPECT_EQ(s.DebugConsole, 0);
    EXPECT_EQ(s.UseQuelmBearingLib, 1);
    EXPECT_EQ(s.PostProcPrev, 1);
    EXPECT_EQ(s.DispHidnFnc, 0);
    EXPECT_EQ(s.SpecCurIsExp, 0);
    EXPECT_EQ(s.KeepCtrlDcOpts, 0);
    EXPECT_EQ(s.DispChnMachRep, 0);
    EXPECT_EQ(s.OrvexLogLevel, 5);
    EXPECT_EQ(s.DbgSkipEval, 0);
    EXPECT_EQ(s.QTXMeasEngPath, QStringLiteral("C:\\T516\\bin\\T516_MeasEngine.exe"));
    EXPECT_EQ(s.QTXServerPath, QStringLiteral("C:\\T516\\t516_Server.exe"));
    EXPECT_EQ(s.IgnoreOnlineLock, 0);
    EXPECT_EQ(s.DefRdpPort, 3389);
    EXPECT_EQ(s.ManTimeInt_MaxMin, 60);
    EXPECT_EQ(s.MaSTimeInt_MaxSec, 60);
    EXPECT_EQ(s.ShowOptions, 0);
    EXPECT_EQ(s.SetInstrumentWindowPos, 1);
    // The bounds and the sensor powering, held apart from their texts.
    EXPECT_EQ(s.FrepFrom, -DBL_MAX);
    EXPECT_EQ(s.FrepFromActive, 0);
    EXPECT_EQ(s.FrepTo, DBL_MAX);
    EXPECT_EQ(s.FrepToActive, 0);
    // 1 is the text "ICP"; "---" loads as 0.
    EXPECT_EQ(s.SensorPowering, 1);
    EXPECT_EQ(s.TrexoTriggerEdge, 1);
    EXPECT_EQ(s.UserDbDir, GetDatabaseFolder());
}

TEST(SettingsObject, ConstructionSetsTheRulesAndTheMemoryOnlyFields) {
    // The constructor reads the clock itself, so its reference time can only be bracketed between
    // two readings.
    const double before = GetLocalTimeMs();
    cUserGlobalSettings s;
    const double after = GetLocalTimeMs();
    const char* rules[] = {"enbl:0; chng:20; oldr:10D; minDst:10m", "enbl:0; chng:50; oldr:20D; minDst:1h",
                           "enbl:0; chng:0; oldr:10D; minDst:3h", "enbl:0; chng:0; oldr:20D; minDst:5h"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FormatReductionRule(s.ReduceRules.rules[i]), QString::fromUtf8(rules[i]));
        EXPECT_EQ(FormatReductionRule(s.KxReduceRules.rules[i]), QString::fromUtf8(rules[i]));
    }
    // 10D is 10 * 86400000 ms, and the 10m below is 10 * 60000 ms.
    EXPECT_EQ(s.KxReduceRules.rules[0].olderThan, 864000000.0);
    EXPECT_EQ(s.KxReduceRules.rules[0].minDistance, 600000.0);
    EXPECT_EQ(s.TrexoTriggerEdge, 1);
    EXPECT_EQ(s.SettingsDlgPage, 0);
    EXPECT_TRUE(s.TreeDlgTab.isEmpty());
    EXPECT_EQ(s.ReduceRefTimeOn, 0);
    EXPECT_GE(s.ReduceRefTime, before);
    EXPECT_LE(s.ReduceRefTime, after);
    EXPECT_EQ(s.MoveDataParams.mode, 1);
    EXPECT_EQ(s.MoveDataParams.count, 1);
    EXPECT_EQ(s.MoveDataParams.interval.start, DBL_MAX);
    EXPECT_EQ(s.MoveDataParams.interval.end, DBL_MAX);
    EXPECT_EQ(s.MoveDataParams.makeCopy, 0);
    EXPECT_EQ(s.DeleteByTimeInterval.start, -DBL_MAX);
    // 30 days of 86400000 ms before the reference time.
    EXPECT_NEAR(s.DeleteByTimeInterval.end, s.ReduceRefTime - 2592000000.0, 0.5);
    EXPECT_EQ(s.StackedGraphCntOverride, -1);
    EXPECT_EQ(s.ViewReference, 1);
    // Yesterday 00:00:00.000 to today 23:59:59.999.
    const SYSTEMTIME from = MsToSystemTime(s.ReportBasicInterval.start);
    const SYSTEMTIME to = MsToSystemTime(s.ReportBasicInterval.end);
    const SYSTEMTIME now = MsToSystemTime(s.ReduceRefTime);
    // The fields are unsigned, so the sum is 0 only if each of them is 0.
    EXPECT_EQ(from.wHour + from.wMinute + from.wSecond + from.wMilliseconds, 0);
    EXPECT_EQ(to.wHour, 23);
    EXPECT_EQ(to.wMinute, 59);
    EXPECT_EQ(to.wSecond, 59);
    EXPECT_EQ(to.wMilliseconds, 999);
    // Compared with the object's own reference time, so midnight passing after construction does
    // no harm.
    EXPECT_EQ(to.wDay, now.wDay);
    // Two whole days less one millisecond, 172799999; with the end fixed to today, this places the
    // start on yesterday.
    EXPECT_EQ(s.ReportBasicInterval.end - s.ReportBasicInterval.start, 2 * 86400000.0 - 1);
}

} // namespace
