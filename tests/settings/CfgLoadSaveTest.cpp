// Values off their defaults survive Save and a fresh object's Load, in both regional
// forms; Load's corrections; a second Load; keys Save leaves alone.
#include "CfgKeyTable.h"
#include "SettingsTestSupport.h"

#include "platform/SecretStore.h"

#include <QProcess>
#include <QStringList>
#include <QtGlobal>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace {

// A text of the key's kind that is not its default, in the form Save writes it.
QString OffDefault(const CfgKey& k, bool german) {
    const QString kind = QString::fromUtf8(k.kind);
    const QString key = QString::fromUtf8(k.key);
    const QString def = QString::fromUtf8(k.defaultText ? k.defaultText : "");
    if (key == u"TrexoTriggerEdge")
        return QStringLiteral("0"); // only 0 or 1 is taken
    if (key == u"SensorPowering")
        return QStringLiteral("---");
    if (kind == u"int")
        return QString::number(def.toInt() + 7);
    if (kind == u"flag")
        return def == u"0" ? QStringLiteral("1") : QStringLiteral("0");
    if (kind == u"real" || kind == u"double")
        return QStringLiteral("12.5");
    if (kind == u"text" || kind == u"secret")
        return QStringLiteral("D:\\Daten ÄΩ\\") + key; // outside windows-1252 too
    if (kind == u"colour")
        return QStringLiteral("RGB(1,2,3)");
    if (kind == u"colours")
        return QStringLiteral("RGB(1,2,3);RGB(4,5,6)");
    if (kind == u"ints")
        return german ? QStringLiteral("15;1.500;-2.000.000") : QStringLiteral("15;1,500;-2,000,000");
    if (kind == u"unit")
        return key == u"Speed" ? QStringLiteral("1, 4, U/min, 1252") : QStringLiteral("6, 4, , 0");
    if (kind == u"range")
        return QStringLiteral("1.2.2024 3:4:5.6;-");
    if (kind == u"hex")
        return QStringLiteral("0000ABCD");
    if (kind == u"hex8")
        return QStringLiteral("000000000000F83F"); // 1.5
    if (kind == u"pair")
        return QStringLiteral("Deutsch;de.lng");
    if (kind == u"rule")
        return QStringLiteral("enbl:1; chng:30; oldr:5D; minDst:2h");
    ADD_FAILURE() << "kind " << k.kind;
    return QString();
}

class CfgRoundTrip : public CfgIniTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CfgRoundTrip, EveryWrittenValueSurvivesSaveAndAFreshLoad) {
    const bool german = GetParam();
    ScopedRegional regional(german ? German() : English());
    // The C runtime's own number forms must not leak into the file either.
    testsupport::ScopedLocale locale(german ? "de_DE.UTF-8" : "C");
    std::map<QString, std::map<QString, QString>> expected, secrets;
    QString file;
    QString section;
    for (const CfgKey& k : kCfgKeys) {
        if (section != k.section) {
            section = QString::fromUtf8(k.section);
            file += u'[' + section + QStringLiteral("]\n");
        }
        const QString value = OffDefault(k, german);
        file += QString::fromUtf8(k.key) + u'=' + value + u'\n';
        if (std::strcmp(k.kind, "secret") == 0)
            secrets[section][QString::fromUtf8(k.key)] = value; // a clear value of an older file
        else if (k.written || std::strcmp(k.key, "SetInstrumentWindowPos") == 0)
            expected[section][QString::fromUtf8(k.key)] = value;
    }
    // "ShowOptions" is on in this file, which lets "SetInstrumentWindowPos" be written.
    WriteCfg(file);

    cUserGlobalSettings first;
    first.Load();
    EXPECT_EQ(first.ShowOptions, 1);
    EXPECT_EQ(first.ReportBasicCols, (IntList{15, 1500, -2000000}));
    QFile::remove(CfgPath());
    first.Save();
    for (const auto& [sec, keys] : expected)
        for (const auto& [key, value] : keys)
            EXPECT_EQ(Value(sec, key), value) << sec.toStdString() << "/" << key.toStdString();
    // A secret read in the clear is saved protected, never as it was read.
    for (const auto& [sec, keys] : secrets)
        for (const auto& [key, value] : keys) {
            EXPECT_TRUE(Value(sec, key).startsWith(QStringLiteral("$OVXS1$"))) << key.toStdString();
            EXPECT_FALSE(Value(sec, key).contains(value)) << key.toStdString();
        }
    // The file without its secrets' lines, whose protected form differs at every save.
    const auto withoutSecrets = [&] {
        QStringList lines = testsupport::ReadUtf16LeText(CfgPath()).split(QStringLiteral("\r\n"));
        for (const auto& [sec, keys] : secrets)
            for (const auto& [key, value] : keys)
                lines.removeIf([&key](const QString& line) { return line.startsWith(key + u'='); });
        return lines;
    };

    // A fresh object reads back what the first held and writes the same file.
    const QStringList saved = withoutSecrets();
    cUserGlobalSettings second;
    second.Load();
    EXPECT_EQ(second.Speed.unit, 1);
    EXPECT_STREQ(second.Speed.text, "U/min");
    EXPECT_EQ(second.QuelmLimitLvl, 1.5);
    EXPECT_EQ(second.FrepFromActive, 1);
    EXPECT_EQ(second.FrepFrom, 12.5);
    EXPECT_EQ(second.SensorPowering, 0);
    EXPECT_EQ(second.AiChatKey, secrets[QStringLiteral("Other_v2")][QStringLiteral("AI_ChatKey")]);
    second.Save();
    EXPECT_EQ(withoutSecrets(), saved);
}

INSTANTIATE_TEST_SUITE_P(Regional, CfgRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "German" : "English"; });

TEST_F(CfgIniTest, LoadCorrections) {
    SetShiftCtrlKeyStateQuery([] { return true; });
    WriteCfg(QStringLiteral("[All_Graph_v2]\nLegendHideCoefH=0.5\nLegendHideCoefV=0\n"
                            "[Other_v2]\nFrepFrom=-MAX\nFrepTo=12.5\n"
                            "QuelmLimitLvl=000000000000F0BF\nQuelmLimitLvl_acc=0000000000000040\n"
                            "[Online]\nTrexoTriggerEdge=0\n[Sensor_Def]\nSensorPowering=icp\n"));
    cUserGlobalSettings s;
    s.Load();
    EXPECT_FLOAT_EQ(s.LegendHideCoefH, 0.5f);
    EXPECT_FLOAT_EQ(s.LegendHideCoefV, 0.9f);
    EXPECT_EQ(s.FrepFromActive, 0);
    EXPECT_EQ(s.FrepFrom, -DBL_MAX);
    EXPECT_EQ(s.FrepToActive, 1);
    EXPECT_EQ(s.FrepTo, 12.5);
    EXPECT_EQ(s.QuelmLimitLvl, 1.0); // -1.0
    EXPECT_EQ(s.QuelmLimitLvl_acc, 2.0);
    EXPECT_EQ(s.TrexoTriggerEdge, 0);
    EXPECT_EQ(s.SensorPowering, 0);
    // The key state decides where the file holds nothing.
    EXPECT_EQ(s.ShowOptions, 1);
    EXPECT_EQ(s.SpecialFnAllowed, 1);
    s.Save();
    EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("FrepFrom")), QStringLiteral("-MAX"));
    EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("FrepTo")), QStringLiteral("12.5"));
    EXPECT_EQ(Value(QStringLiteral("Sensor_Def"), QStringLiteral("SensorPowering")), QStringLiteral("---"));
    EXPECT_EQ(Value(QStringLiteral("Special"), QStringLiteral("SetInstrumentWindowPos")),
              QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("Special"), QStringLiteral("ShowOptions")), QStringLiteral("<missing>"));
    EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("SpecialFnAllowed")),
              QStringLiteral("<missing>"));

    // An edge of 5 keeps the edge held; a stored 0 for ShowOptions wins over the keys.
    WriteCfg(QStringLiteral("[Online]\nTrexoTriggerEdge=5\n[Special]\nShowOptions=0\n"));
    s.Load();
    EXPECT_EQ(s.TrexoTriggerEdge, 0);
    EXPECT_EQ(s.ShowOptions, 0);
    cUserGlobalSettings fresh;
    fresh.Load();
    EXPECT_EQ(fresh.TrexoTriggerEdge, 1);
}

TEST_F(CfgIniTest, LimitLevelsOutOfRangeOrNotANumberLoadAsOne) {
    const auto hex = [](double v) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        QString t;
        for (uint8_t x : b)
            t += QString::asprintf("%02X", x);
        return t;
    };
    struct Case {
        QString text;
        double expected;
    };
    const Case cases[] = {
        {hex(-1.0), 1.0},         {hex(12e6), 1.0},
        {hex(1e7), 1e7},          {hex(0.0), 0.0},
        {hex(2.5), 2.5},          {QStringLiteral("000000000000F03"), 1.0}, // fifteen digits
        {hex(std::nan("")), 1.0}, {hex(-std::nan("")), 1.0},
        {hex(INFINITY), 1.0},
    };
    for (const Case& c : cases) {
        WriteCfg(QStringLiteral("[Other_v2]\nQuelmLimitLvl=") + c.text +
                 QStringLiteral("\nQuelmLimitLvl_acc=") + c.text + u'\n');
        cUserGlobalSettings s;
        s.Load();
        EXPECT_EQ(s.QuelmLimitLvl, c.expected) << c.text.toStdString();
        EXPECT_EQ(s.QuelmLimitLvl_acc, c.expected) << c.text.toStdString();
    }
}

TEST_F(CfgIniTest, ASecondLoadReplacesListsAndUnwrittenKeysKeepTheirLines) {
    WriteCfg(QStringLiteral("[All_Graph_v2]\nGradYClrs=RGB(1,2,3);RGB(4,5,6)\nBaseColors=\n"
                            "[Other_v2]\nReportBasicColsOrd=3;1\nRouteImages_MaxSize=500\n"
                            "[Online]\nQTXMeasEngPath =  D:\\T516\\engine.exe  \n"
                            "[Param]\nLanguage=Deutsch;\n"));
    cUserGlobalSettings s;
    s.Language = TextPair{QStringLiteral("x"), QStringLiteral("held.lng")};
    s.Load();
    s.Load();
    EXPECT_EQ(s.GradYClrs, (ColorList{0x030201, 0x060504}));
    EXPECT_EQ(s.BaseColors.size(), 11u); // an empty value gives the default list
    EXPECT_EQ(s.ReportBasicColsOrd, (IntList{3, 1}));
    EXPECT_EQ(s.DispColumns, (IntList{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(s.RouteImages_MaxSize, 0x500u); // the text is hexadecimal
    EXPECT_EQ(s.Language, (TextPair{QStringLiteral("Deutsch"), QStringLiteral("held.lng")}));
    EXPECT_EQ(s.QTXMeasEngPath, QStringLiteral("D:\\T516\\engine.exe"));

    s.DispExpTrnd = 1;
    s.Save();
    const QString text = CfgText();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nQTXMeasEngPath =  D:\\T516\\engine.exe  \r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nGradYClrs=RGB(1,2,3);RGB(4,5,6)\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("DispExpTrnd")));

    // Removing the key brings the default list back.
    WriteCfg(QStringLiteral("[All_Graph_v2]\nGrid=1\n"));
    s.Load();
    EXPECT_EQ(s.GradYClrs.size(), 7u);
    EXPECT_EQ(s.ReportBasicColsOrd, IntList{});
}

TEST_F(CfgIniTest, SaveRunsTheColourAndFontHookAfterTheKeysAndKeepsTheFileEncoding) {
    int calls = 0;
    bool sawKeys = false;
    cUserGlobalSettings s;
    // The hook writes into the same edit of the file as the keys: it sees them through the
    // settings, the file is written once after it.
    SetColourFontSaveHook([&] {
        ++calls;
        QString value;
        sawKeys = s.ReadString(QStringLiteral("Route"), QStringLiteral("IgnrChnlPt2Pt"), value, QString()) &&
                  value == u"0";
    });
    const QByteArray ansi("[Param]\r\nCfgVer=3\r\n");
    ASSERT_TRUE(testsupport::WriteBytes(CfgPath(), ansi));
    s.Load();
    EXPECT_EQ(s.CfgVer, 3);
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sawKeys);
    const QByteArray bytes = testsupport::ReadBytes(CfgPath());
    EXPECT_TRUE(bytes.startsWith(ansi)); // an existing 8-bit file stays 8-bit
}

TEST_F(CfgIniTest, AMissingFileIsCreatedAsUtf16BySave) {
    cUserGlobalSettings s;
    s.Load();
    s.Language = TextPair{QStringLiteral("Čeština"), QStringLiteral("cz.lng")};
    s.Save();
    EXPECT_TRUE(testsupport::ReadBytes(CfgPath()).startsWith("\xFF\xFE"));
    cUserGlobalSettings t;
    t.Load();
    EXPECT_EQ(t.Language.first, QStringLiteral("Čeština"));
}

TEST_F(CfgIniTest, SaveWithoutTheDataFolderAnswersFalseAndNamesTheFile) {
    cUserGlobalSettings s;
    s.Load();
    ASSERT_TRUE(QDir(GetDataFolder()).removeRecursively());
    WarningRecorder warnings;
    EXPECT_FALSE(s.Save());
    EXPECT_FALSE(QFile::exists(CfgPath()));
    ASSERT_EQ(warnings.Lines().size(), 1) << warnings.Lines().join(u'\n').toStdString();
    EXPECT_TRUE(warnings.Lines().first().contains(CfgPath()));
    // With the folder back the same object saves.
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    EXPECT_TRUE(s.Save());
    EXPECT_TRUE(QFile::exists(CfgPath()));
}

} // namespace

namespace {

// A value holding a line break is refused alone: the message names it and says the rest was
// saved; the file has every other new value and the refused key's old one.
TEST_F(CfgIniTest, AValueWithALineBreakIsNamedAndTheOtherKeysAreSaved) {
    WriteCfg(QStringLiteral("[Online]\nQTXDataDir=D:\\old\\\nQTXBinRegDir=D:\\reg-old\n"));
    for (const QString& lineEnd : {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")}) {
        cUserGlobalSettings s;
        s.Load();
        s.QTXDataDir = QStringLiteral("D:\\new") + lineEnd;
        s.QTXBinRegDir = QStringLiteral("D:\\reg-new");
        s.ValPrec = 6;
        WarningRecorder warnings;
        EXPECT_FALSE(s.Save());
        ASSERT_EQ(warnings.Lines().size(), 1) << warnings.Lines().join(u'\n').toStdString();
        const QString message = warnings.Lines().first();
        EXPECT_TRUE(message.contains(QStringLiteral("[Online] QTXDataDir"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("the other settings were saved")))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Settings not saved"))) << message.toStdString();
        EXPECT_EQ(Value(QStringLiteral("Online"), QStringLiteral("QTXDataDir")), QStringLiteral("D:\\old\\"));
        EXPECT_EQ(Value(QStringLiteral("Online"), QStringLiteral("QTXBinRegDir")),
                  QStringLiteral("D:\\reg-new"));
        EXPECT_EQ(Value(QStringLiteral("Other_v2"), QStringLiteral("ValPrec")), QStringLiteral("6"));
        EXPECT_FALSE(CfgText().contains(QStringLiteral("D:\\new")));
        WriteCfg(QStringLiteral("[Online]\nQTXDataDir=D:\\old\\\nQTXBinRegDir=D:\\reg-old\n"));
    }
}

// A secret the file holds outlives a key file that does not read it: the file keeps its text, so
// that the right key file read later still gives it back. Each case runs Load and Save in a fresh
// probe process, whose data folder (paths.ini beside the copied probe) is the case's own, so that
// the secret store reads the key file afresh.
TEST_F(CfgIniTest, AStoredSecretOutlivesAKeyFileThatDoesNotRead) {
    const QString typed = QStringLiteral("typed-by-hand");
    struct Case {
        const char* what;
        // The key file at the path made unreadable, or another key's; the text cfg.ini holds.
        std::function<QString(const QString& keyPath, const QString& folder)> prepare;
        bool saved;
    };
    const Case cases[] = {
        {"a key file of five bytes",
         [&](const QString& keyPath, const QString&) {
             EXPECT_TRUE(testsupport::WriteBytes(keyPath, "12345"));
             return typed;
         },
         false},
        {"a folder as the key file",
         [&](const QString& keyPath, const QString&) {
             EXPECT_TRUE(QDir().mkpath(keyPath));
             return typed;
         },
         false},
        {"a link to a good key file",
         [&](const QString& keyPath, const QString& folder) {
             QString stored;
             SecretStore good(folder + QStringLiteral("/good.key"));
             EXPECT_TRUE(good.Protect(QStringLiteral("x"), stored));
             EXPECT_TRUE(QFile::link(good.GetKeyFilePath(), keyPath));
             return typed;
         },
         false},
        {"a form protected by another key file",
         [&](const QString& keyPath, const QString& folder) {
             QString stored, other;
             SecretStore first(folder + QStringLiteral("/first.key"));
             EXPECT_TRUE(first.Protect(typed, stored));
             SecretStore replacing(keyPath);
             EXPECT_TRUE(replacing.Protect(QStringLiteral("x"), other));
             return stored;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder folder;
        const QString program = folder.file(QStringLiteral("settings_probe"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_SETTINGS_PROBE), program));
        const QString data = folder.file(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(testsupport::WriteBytes(folder.file(QStringLiteral("paths.ini")),
                                            "[Paths]\r\nData=" + data.toUtf8() + "\r\n"));
        const QString cfg = data + QStringLiteral("/cfg.ini");
        const QString stored = c.prepare(data + QStringLiteral("/secret.key"), folder.path());
        WriteCfgAt(cfg,
                   QStringLiteral("[Other_v2]\nAI_ChatKey=") + stored + QStringLiteral("\nQrFontSizeMm=9\n"));

        QProcess probe;
        probe.start(program, {QStringLiteral("loadsave")});
        ASSERT_TRUE(probe.waitForFinished(60000));
        const QString errors = QString::fromUtf8(probe.readAllStandardError());
        EXPECT_EQ(probe.exitCode(), 0) << errors.toStdString();
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
                  QStringLiteral("saved=") + QString::number(c.saved ? 1 : 0));

        // Read back from the file: the text is as it was, the other settings were written.
        const auto fromFile = [&](const char* key) {
            return platform::GetPrivateProfileString(QStringLiteral("Other_v2"), QLatin1String(key),
                                                     QStringLiteral("<missing>"), cfg);
        };
        EXPECT_EQ(fromFile("AI_ChatKey"), stored);
        EXPECT_EQ(fromFile("QrFontSizeMm"), QStringLiteral("9"));
        EXPECT_NE(fromFile("QrCodeSizeMm"), QStringLiteral("<missing>"));
        if (!c.saved) {
            EXPECT_TRUE(errors.contains(QStringLiteral("[Other_v2] AI_ChatKey"))) << errors.toStdString();
        }
        EXPECT_FALSE(errors.contains(typed)) << errors.toStdString();
        // The first key file, back in its place, still reads the kept form.
        if (SecretStore::IsProtected(stored)) {
            QString clear;
            EXPECT_TRUE(SecretStore(folder.file(QStringLiteral("first.key"))).Unprotect(stored, clear));
            EXPECT_EQ(clear, typed);
        }
    }
}

} // namespace
