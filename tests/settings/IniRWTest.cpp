// The kinds of cIniRW: stored text -> value and result, value -> stored text.
#include "SettingsTestSupport.h"

#include "core/ProgramTime.h"
#include "platform/LogFont.h"

#include <cfloat>
#include <functional>

namespace {

class TestIni : public cIniRW {
public:
    explicit TestIni(QString path) : m_path(std::move(path)) {}
    QString GetIniPath() override { return m_path; }
    bool Load() override { return false; }
    bool Save() override { return false; }

private:
    QString m_path;
};

QString Time(double ms) {
    if (ms <= -DBL_MAX)
        return QStringLiteral("-");
    if (ms >= DBL_MAX)
        return QStringLiteral("+");
    return FormatDateTime(MsToSystemTime(ms));
}

QString Num(double v) {
    if (v == DBL_MAX)
        return QStringLiteral("DBL_MAX");
    if (v == -DBL_MAX)
        return QStringLiteral("-DBL_MAX");
    if (v == double(FLT_MAX))
        return QStringLiteral("FLT_MAX");
    return QString::number(v, 'g', 10);
}

QString Rgb(COLORREF c) {
    return QStringLiteral("%1,%2,%3").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}

// Reads the key with the kind's read and a fixed default, describing the value as text.
QString ReadAs(TestIni& ini, const QString& kind, bool& ok) {
    const QString s = QStringLiteral("S"), k = QStringLiteral("K");
    if (kind == u"string") {
        QString v;
        ok = ini.ReadString(s, k, v, QStringLiteral("def"));
        return v;
    }
    if (kind == u"int") {
        int32_t v = -99;
        ok = ini.ReadInt(s, k, v, 42);
        return QString::number(v);
    }
    if (kind == u"bool") {
        int32_t v = -99;
        ok = ini.ReadBool(s, k, v, 5);
        return QString::number(v);
    }
    if (kind == u"double") {
        double v = -99;
        ok = ini.ReadDouble(s, k, v, 7.5);
        return Num(v);
    }
    if (kind == u"float") {
        float v = -99;
        ok = ini.ReadFloat(s, k, v, 7.5f);
        return Num(v);
    }
    if (kind == u"doubleLocale") {
        double v = -99;
        ok = ini.ReadDoubleLocale(s, k, v, 7.5);
        return Num(v);
    }
    if (kind == u"floatLocale") {
        float v = -99;
        ok = ini.ReadFloatLocale(s, k, v, 7.5f);
        return Num(v);
    }
    if (kind == u"hex32") {
        uint32_t v = 0;
        ok = ini.ReadHex32(s, k, v, 0xAB);
        return QString::number(v);
    }
    if (kind == u"hex8") {
        double v = -99;
        ok = ini.ReadHex8(s, k, v, 7.5);
        return Num(v);
    }
    if (kind == u"colour") {
        COLORREF v = 0;
        ok = ini.ReadColor(s, k, v, 0x090909);
        return Rgb(v);
    }
    if (kind == u"colours") {
        ColorList v{0x010101, 0x010101, 0x010101};
        ok = ini.ReadColorList(s, k, v, ColorList{0x090909});
        QStringList parts;
        for (COLORREF c : v)
            parts << Rgb(c);
        return parts.join(u';');
    }
    if (kind == u"ints") {
        IntList v{1, 1, 1};
        ok = ini.ReadIntList(s, k, v, IntList{42});
        QStringList parts;
        for (int32_t n : v)
            parts << QString::number(n);
        return parts.join(u';');
    }
    if (kind == u"range") {
        DateRange v{5, 5};
        ok = ini.ReadDateRange(s, k, v, DateRange{0, 86400000});
        return Time(v.start) + u';' + Time(v.end);
    }
    if (kind == u"pair") {
        TextPair v{QStringLiteral("held1"), QStringLiteral("held2")};
        ok = ini.ReadTextPair(s, k, v, TextPair{QStringLiteral("def1"), QStringLiteral("def2")});
        return v.first + u'|' + v.second;
    }
    if (kind == u"pen") {
        int32_t v = -99;
        ok = ini.ReadPenStyle(s, k, v, 3);
        return QString::number(v);
    }
    if (kind == u"font") {
        LOGFONTW held, def;
        held.lfHeight = 1;
        platform::SetLogFontFaceName(held, QStringLiteral("Held"));
        def.lfHeight = 2;
        platform::SetLogFontFaceName(def, QStringLiteral("Def"));
        ok = ini.ReadFont(s, k, held, def);
        return FormatFont(held);
    }
    if (kind == u"unit") {
        k220::PhysicalUnit v = k220::UnitHz;
        ok = ini.ReadUnit(s, k, v, k220::UnitG);
        return FormatUnit(v) + u'|' + QString::number(v.recordSize);
    }
    if (kind == u"rule") {
        ReductionRule v;
        ParseReductionRule(QStringLiteral("enbl:0; chng:20; oldr:10D; minDst:10m"), v);
        ok = ini.ReadReductionRule(s, k, v);
        return FormatReductionRule(v);
    }
    if (kind == u"base64") {
        QString v;
        ok = ini.ReadBase64Text(s, k, v, QStringLiteral("ZGVm"));
        return v;
    }
    ADD_FAILURE() << "kind " << kind.toStdString();
    return QString();
}

struct ReadCase {
    const char* kind;
    const char* stored; // nullptr: no key; "" an empty value
    bool ok;
    const char* value;
};

const ReadCase kReads[] = {
    {"string", nullptr, false, "def"},
    {"string", "", false, "def"},
    {"string", "  padded text  ", true, "padded text"},
    {"int", nullptr, false, "42"},
    {"int", "", false, "42"},
    {"int", "1 000", true, "1000"},
    {"int", "1,000", true, "1000"}, // the English thousands separator
    {"int", "12abc", false, "0"},
    {"int", "1e3", true, "1"},
    {"int", "-7", true, "-7"},
    {"bool", "1", true, "1"},
    {"bool", "2", true, "0"},
    {"bool", "-1", true, "0"},
    {"bool", "x", false, "5"},
    {"bool", nullptr, false, "5"},
    {"double", nullptr, false, "7.5"},
    {"double", "MAX", true, "DBL_MAX"},
    {"double", "-MAX", true, "-DBL_MAX"},
    {"double", "max", true, "0"},
    {"double", "2.5abc", true, "2.5"},
    {"double", "abc", true, "0"},
    {"double", "1,5", true, "1"},
    {"float", "MAX", true, "FLT_MAX"},
    {"float", "0.25", true, "0.25"},
    {"doubleLocale", "1,234.5", true, "1234.5"},
    {"doubleLocale", "MAX", true, "DBL_MAX"},
    {"doubleLocale", "1x", false, "7.5"},
    {"doubleLocale", nullptr, false, "7.5"},
    {"floatLocale", "MAX", false, "7.5"},
    {"floatLocale", "0.5", true, "0.5"},
    {"hex32", "1F4", true, "500"},
    {"hex32", "000001f4", true, "500"},
    {"hex32", "500", true, "1280"},
    {"hex32", "123456789", true, "305419896"}, // eight digits at most
    {"hex32", "zz", false, "171"},
    {"hex32", nullptr, false, "171"},
    {"hex8", "000000000000F03F", true, "1"},
    {"hex8", "000000000000F0BF", true, "-1"},
    {"hex8", "00000000000F03F", false, "7.5"},
    {"hex8", "0000000000000F03F", false, "7.5"},
    {"hex8", "ZZ0000000000F03F", true, "1"}, // a pair that does not scan is 0
    {"colour", "RGB( 1 , 2 , 3 )", true, "1,2,3"},
    {"colour", "RGB(10,20)", false, "10,20,255"},
    {"colour", "10,20,30", true, "10,20,30"},
    {"colour", "RGB(300,2,3)", true, "44,2,3"},
    {"colour", nullptr, false, "9,9,9"},
    {"colours", nullptr, false, "9,9,9"},
    {"colours", "", false, "9,9,9"},
    {"colours", "RGB(1,2,3);RGB(4,5)", false, "1,2,3;4,5,255"},
    {"colours", "RGB(1,2,3); RGB(4,5,6)", true, "1,2,3;4,5,6"},
    {"ints", nullptr, false, "42"},
    {"ints", "1;;x;3", true, "1;0;0;3"},
    {"ints", "1,500;2", true, "1500;2"},
    {"range", nullptr, false, "1.1.2000 0:0:0.0;2.1.2000 0:0:0.0"},
    {"range", "-;-", true, "-;+"},
    {"range", "1.2.2024;-", true, "1.2.2024 0:0:0.0;+"},
    {"range", "1.2.2024 3:4:5.6;31.12.2030 23:59:59.999", true, "1.2.2024 3:4:5.6;31.12.2030 23:59:59.999"},
    {"range", "-;garbage", false, "-;2.1.2000 0:0:0.0"}, // the start already read stays
    {"range", "1.2.0;-", false, "1.1.2000 0:0:0.0;2.1.2000 0:0:0.0"},
    {"range", "1;2;3", false, "1.1.2000 0:0:0.0;2.1.2000 0:0:0.0"},
    {"pair", nullptr, false, "def1|def2"},
    {"pair", ";second", true, "second|held2"},
    {"pair", "first;", true, "first|held2"},
    {"pair", "a;b", true, "a|b"},
    {"pen", "PS_DASH", true, "1"},
    {"pen", "PS_INSIDEFRAME", true, "6"},
    {"pen", "ps_dash", true, "0"},
    {"pen", "UNDEF", true, "0"},
    {"pen", nullptr, false, "3"},
    {"font", "-12, 0, 0, 0, 700, 1, 0, 0, 238, 0, 0, 5, 34, Segoe UI", true,
     "-12, 0, 0, 0, 700, 1, 0, 0, 238, 0, 0, 5, 34, Segoe UI"},
    {"font", "-12, 0, 0, 0, 700, 1, 0, 0, 494, 0, 0, 5, 34, Arial", true,
     "-12, 0, 0, 0, 700, 1, 0, 0, 238, 0, 0, 5, 34, Arial"},
    {"font", "-12, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 5, 34, Arial, Bold", false,
     "1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Held"},
    {"font", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", true,
     "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
    {"font", nullptr, false, "2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Def"},
    {"unit", "5, 5, , 0", true, "5, 5, , 0|36"},
    {"unit", "1, 4, mm/min, 1252", true, "1, 4, mm/min, 1252|36"},
    {"unit", "1, 4, ?, 0", true, "1, 4, , 0|36"},
    {"unit", "1, 4, a,b, 1252", false, "8, 4, , 0|36"},
    {"unit", "1, 4, abcdefghijklmnopqrst, 1252", true, "1, 4, , 1252|36"}, // 20 characters: too long
    {"unit", nullptr, false, "8, 4, , 0|36"},
    {"rule", nullptr, false, "enbl:0; chng:20; oldr:10D; minDst:10m"},
    {"rule", "enbl:1", true, "enbl:1; chng:20; oldr:10D; minDst:10m"},
    {"rule", "enbl:1; chng:30; oldr:5D; minDst:2h", true, "enbl:1; chng:30; oldr:5D; minDst:2h"},
    {"base64", nullptr, false, "ZGVm"},
    {"base64", "w6RiYwpk", true,
     "\xC3\xA4"
     "bc\nd"},
    {"base64", "!!not base64!!", true, ""},
};

class IniRWTest : public ::testing::Test {
protected:
    void SetUp() override { g_UserGlobalSettings.ValPrec = 3; }
    void Store(const char* text) {
        QFile::remove(m_path);
        if (text)
            platform::WritePrivateProfileString(QStringLiteral("S"), QStringLiteral("K"),
                                                QString::fromUtf8(text), m_path);
    }
    QString Stored() {
        return platform::GetPrivateProfileString(QStringLiteral("S"), QStringLiteral("K"),
                                                 QStringLiteral("<none>"), m_path);
    }
    testsupport::TempFolder m_dir;
    QString m_path = m_dir.file(QStringLiteral("test.ini"));
    TestIni m_ini{m_path};
};

TEST_F(IniRWTest, ReadsEveryKindFromItsText) {
    ScopedRegional regional(English());
    for (const ReadCase& c : kReads) {
        Store(c.stored);
        bool ok = !c.ok;
        const QString value = ReadAs(m_ini, QString::fromUtf8(c.kind), ok);
        EXPECT_EQ(ok, c.ok) << c.kind << " [" << (c.stored ? c.stored : "(none)") << "]";
        EXPECT_EQ(value, QString::fromUtf8(c.value))
            << c.kind << " [" << (c.stored ? c.stored : "(none)") << "]";
    }
}

TEST_F(IniRWTest, AnEmptyValueReadsAsAMissingKeyForEveryKind) {
    ScopedRegional regional(English());
    for (const char* kind :
         {"string", "int", "bool", "double", "float", "doubleLocale", "floatLocale", "hex32", "hex8",
          "colour", "colours", "ints", "range", "pair", "pen", "font", "unit", "rule", "base64"}) {
        bool okMissing = true, okEmpty = true;
        Store(nullptr);
        const QString missing = ReadAs(m_ini, QString::fromLatin1(kind), okMissing);
        Store("");
        const QString empty = ReadAs(m_ini, QString::fromLatin1(kind), okEmpty);
        EXPECT_FALSE(okMissing) << kind;
        EXPECT_FALSE(okEmpty) << kind;
        EXPECT_EQ(empty, missing) << kind;
    }
}

TEST_F(IniRWTest, WritesEveryKindInItsTextForm) {
    ScopedRegional regional(German());
    LOGFONTW font;
    font.lfHeight = -13;
    font.lfWeight = 400;
    font.lfCharSet = 238;
    platform::SetLogFontFaceName(font, QStringLiteral("Tahoma"));
    k220::PhysicalUnit freeText = k220::UnitUser;
    std::strcpy(freeText.text, "U/min");
    freeText.codePage = 1252;
    ReductionRule rule;
    ParseReductionRule(QStringLiteral("enbl:1; chng:25; oldr:1M; minDst:90m"), rule);
    SYSTEMTIME t{2024, 2, 4, 1, 3, 4, 5, 6};
    struct WriteCase {
        const char* expected;
        std::function<void(cIniRW&)> write;
    };
    const QString s = QStringLiteral("S"), k = QStringLiteral("K");
    const WriteCase writes[] = {
        {"text", [&](cIniRW& i) { i.WriteString(s, k, QStringLiteral("text")); }},
        {"-7", [&](cIniRW& i) { i.WriteInt(s, k, -7); }},
        {"1", [&](cIniRW& i) { i.WriteBool(s, k, 5); }},
        {"0", [&](cIniRW& i) { i.WriteBool(s, k, 0); }},
        {"MAX", [&](cIniRW& i) { i.WriteDouble(s, k, DBL_MAX); }},
        {"-MAX", [&](cIniRW& i) { i.WriteDouble(s, k, -DBL_MAX); }},
        {"2.5", [&](cIniRW& i) { i.WriteDouble(s, k, 2.5); }},
        {"-2.5", [&](cIniRW& i) { i.WriteDouble(s, k, -2.5); }},
        {"100.0", [&](cIniRW& i) { i.WriteDouble(s, k, 100.0); }},
        {"0.0", [&](cIniRW& i) { i.WriteDouble(s, k, 0.0004); }},
        {"0.0", [&](cIniRW& i) { i.WriteDouble(s, k, 1.0 / 0.0); }},
        {"1234567.125", [&](cIniRW& i) { i.WriteDouble(s, k, 1234567.125); }},
        {"MAX", [&](cIniRW& i) { i.WriteFloat(s, k, FLT_MAX); }},
        {"0.666", [&](cIniRW& i) { i.WriteFloat(s, k, 0.666f); }},
        {"MAX", [&](cIniRW& i) { i.WriteDoubleLocale(s, k, DBL_MAX); }},
        {"0,25", [&](cIniRW& i) { i.WriteDoubleLocale(s, k, 0.25); }},
        {"1.235", [&](cIniRW& i) { i.WriteDoubleLocale(s, k, 1234.6); }},
        {"000001F4", [&](cIniRW& i) { i.WriteHex32(s, k, 500); }},
        {"000000000000F03F", [&](cIniRW& i) { i.WriteHex8(s, k, 1.0); }},
        {"RGB(1,2,3)", [&](cIniRW& i) { i.WriteColor(s, k, 0x030201); }},
        {"RGB(1,2,3);RGB(4,5,6)",
         [&](cIniRW& i) {
             i.WriteColorList(s, k, ColorList{0x030201, 0x060504});
         }},
        {"", [&](cIniRW& i) { i.WriteColorList(s, k, ColorList{}); }},
        {"1;1.000;-2.000.000",
         [&](cIniRW& i) {
             i.WriteIntList(s, k, IntList{1, 1000, -2000000});
         }},
        {"-;-", [&](cIniRW& i) { i.WriteDateRange(s, k, -DBL_MAX, DBL_MAX); }},
        {"1.2.2024 3:4:5.6;-",
         [&](cIniRW& i) {
             i.WriteDateRange(s, k, DateRange{SystemTimeToMs(t), DBL_MAX});
         }},
        {"Deutsch;de.lng",
         [&](cIniRW& i) {
             i.WriteTextPair(s, k, TextPair{QStringLiteral("Deutsch"), QStringLiteral("de.lng")});
         }},
        {"PS_DASHDOTDOT", [&](cIniRW& i) { i.WritePenStyle(s, k, 4); }},
        {"UNDEF", [&](cIniRW& i) { i.WritePenStyle(s, k, 7); }},
        {"-13, 0, 0, 0, 400, 0, 0, 0, 238, 0, 0, 0, 0, Tahoma", [&](cIniRW& i) { i.WriteFont(s, k, font); }},
        {"8, 4, , 0", [&](cIniRW& i) { i.WriteUnit(s, k, k220::UnitG); }},
        {"1, 4, U/min, 1252", [&](cIniRW& i) { i.WriteUnit(s, k, freeText); }},
        {"enbl:1; chng:25; oldr:1M; minDst:1h30m", [&](cIniRW& i) { i.WriteReductionRule(s, k, rule); }},
        {"w6RiYwpk", [&](cIniRW& i) { i.WriteBase64Text(s, k, QStringLiteral("äbc\nd")); }},
        {"", [&](cIniRW& i) { i.WriteBase64Text(s, k, QString()); }},
    };
    for (const WriteCase& w : writes) {
        QFile::remove(m_path);
        w.write(m_ini);
        EXPECT_EQ(Stored(), QString::fromUtf8(w.expected));
    }
    // A stored list reads back under the same regional form.
    m_ini.WriteIntList(s, k, IntList{1000, -1234567});
    IntList back;
    m_ini.ReadIntList(s, k, back, {});
    EXPECT_EQ(back, (IntList{1000, -1234567}));
    // The German decimal comma of the display form.
    double d = 0;
    Store("1.234,5");
    EXPECT_TRUE(m_ini.ReadDoubleLocale(s, k, d, 0));
    EXPECT_EQ(d, 1234.5);
}

TEST_F(IniRWTest, ValuePrecisionComesFromTheProgramSettings) {
    const QString s = QStringLiteral("S"), k = QStringLiteral("K");
    g_UserGlobalSettings.ValPrec = 5;
    m_ini.WriteDouble(s, k, 3.14159265);
    EXPECT_EQ(Stored(), QStringLiteral("3.14159"));
    g_UserGlobalSettings.ValPrec = 0; // at least one decimal
    m_ini.WriteDouble(s, k, 2.26);
    EXPECT_EQ(Stored(), QStringLiteral("2.3"));
    g_UserGlobalSettings.ValPrec = 3;
}

TEST_F(IniRWTest, LongTextsAndNotesReadWhole) {
    const QString s = QStringLiteral("S"), k = QStringLiteral("K");
    QString path = QStringLiteral("/data");
    while (path.size() < 2000)
        path += QStringLiteral("/folder ") + QString::number(path.size());
    m_ini.WriteString(s, k, path);
    QString back;
    EXPECT_TRUE(m_ini.ReadString(s, k, back, QString()));
    EXPECT_EQ(back, path);

    QString note;
    while (note.size() < 1100)
        note += QStringLiteral("Lager überhitzt, Messung wiederholt.\r\n");
    m_ini.WriteBase64Text(s, k, note);
    EXPECT_GE(Stored().size(), 1500);
    QString decoded;
    EXPECT_TRUE(m_ini.ReadBase64Text(s, k, decoded, QString()));
    EXPECT_EQ(decoded, note);

    // The virtual unit's own file is read whole as well; only an unreadable file fails.
    QString text;
    platform::WritePrivateProfileString(QStringLiteral("V"), QStringLiteral("P"), path, m_path);
    EXPECT_TRUE(cUserGlobalSettings::ReadIniString256(QStringLiteral("V"), QStringLiteral("P"),
                                                      QStringLiteral("d"), m_path, text));
    EXPECT_EQ(text, path);
    EXPECT_TRUE(cUserGlobalSettings::ReadIniString256(QStringLiteral("V"), QStringLiteral("Q"),
                                                      QStringLiteral("d"), m_path, text));
    EXPECT_EQ(text, QStringLiteral("d"));
    EXPECT_FALSE(cUserGlobalSettings::ReadIniString256(QStringLiteral("V"), QStringLiteral("P"),
                                                       QStringLiteral("d"),
                                                       m_dir.file(QStringLiteral("missing.ini")), text));
    EXPECT_EQ(text, QStringLiteral("d"));
}

TEST(LogFontFaceName, KeepsThirtyOneUnitsAndNeverHalfAPair) {
    LOGFONTW f;
    platform::SetLogFontFaceName(f, QString(40, u'x'));
    EXPECT_EQ(platform::GetLogFontFaceName(f), QString(31, u'x'));
    QString name = QString(30, u'y') + QStringLiteral("😀");
    platform::SetLogFontFaceName(f, name);
    EXPECT_EQ(platform::GetLogFontFaceName(f), QString(30, u'y'));
    platform::SetLogFontFaceName(f, QStringLiteral("Ab"));
    EXPECT_EQ(platform::GetLogFontFaceName(f), QStringLiteral("Ab"));
    EXPECT_EQ(f.lfFaceName[2], u'\0');
    EXPECT_EQ(f.lfFaceName[31], u'\0');
}

TEST(IniConverters, DateTimeTextForms) {
    SYSTEMTIME t{};
    EXPECT_TRUE(ParseDateTime(QStringLiteral("5.6.2023"), t));
    EXPECT_EQ(FormatDateTime(t), QStringLiteral("5.6.2023 0:0:0.0"));
    EXPECT_FALSE(ParseDateTime(QStringLiteral("5.6.0"), t));
    EXPECT_FALSE(ParseDateTime(QStringLiteral("5.6.2023 1:2"), t));
    EXPECT_FALSE(ParseDateTime(QStringLiteral("56"), t));
    EXPECT_EQ(SensorPoweringText(1), QStringLiteral("ICP"));
    EXPECT_EQ(SensorPoweringText(2), QStringLiteral("---"));
    COLORREF c = 0;
    EXPECT_FALSE(ParseColor(QString(), c));
    EXPECT_EQ(c, 0xFFFFFFu);
}

} // namespace
