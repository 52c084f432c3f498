#include "core/JsonUtils.h"

#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

Json::Value Parse(const char* utf8) {
    Json::Value value;
    EXPECT_TRUE(JsonParseUtf8(utf8, &value)) << utf8;
    return value;
}

const char* const kSample = R"json({
    "name": "Lüfter 1", "on": true, "zero": 0, "nothing": null,
    "int": 3, "real3": 3.0, "real": 3.5, "big": 4294967295, "neg": -1, "huge": 1e300,
    "color": "RGB( 10, 20, 30 )", "badColor": "blue",
    "strings": ["a", 5, "b"], "ints": [1, 2, 3], "mixed": [1, 2, "x"], "empty": [],
    "colors": ["RGB(1,2,3)", "RGB(1,2,3", "RGB(255,0,0)x", 7, "RGB(400,-1,2)"],
    "object": {"a": 1}
})json";

} // namespace

TEST(JsonUtils, GettersWithResultNeedTheKind) {
    const Json::Value v = Parse(kSample);
    struct Case {
        const char* key;
        bool isBool, isString, isNumber, isInt, isUInt;
    };
    const Case cases[] = {
        {"name", false, true, false, false, false},     {"on", true, false, false, false, false},
        {"int", false, false, true, true, true},        {"real3", false, false, true, true, true},
        {"real", false, false, true, false, false},     {"big", false, false, true, false, true},
        {"neg", false, false, true, true, false},       {"huge", false, false, true, false, false},
        {"nothing", false, false, false, false, false}, {"missing", false, false, false, false, false},
        {"object", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromUtf8(c.key);
        bool b = false;
        QString s = "untouched";
        double d = -7;
        int32_t i = -7;
        uint32_t u = 7;
        EXPECT_EQ(JsonGetBoolTo(v, key, b), c.isBool);
        EXPECT_EQ(JsonGetStringTo(v, key, s), c.isString);
        EXPECT_EQ(JsonGetDoubleTo(v, key, d), c.isNumber);
        EXPECT_EQ(JsonGetIntTo(v, key, i), c.isInt);
        EXPECT_EQ(JsonGetUIntTo(v, std::string(c.key), u), c.isUInt);
        if (!c.isString) {
            EXPECT_EQ(s, "untouched");
        }
        if (!c.isInt) {
            EXPECT_EQ(i, -7);
        }
        if (!c.isUInt) {
            EXPECT_EQ(u, 7u);
        }
    }

    QString name;
    std::string utf8;
    EXPECT_TRUE(JsonGetStringTo(v, std::string("name"), name));
    EXPECT_EQ(name, QString::fromUtf8("Lüfter 1"));
    EXPECT_TRUE(JsonGetStringTo(v, std::string("name"), utf8));
    EXPECT_EQ(utf8, "Lüfter 1");
    int32_t i = 0;
    EXPECT_TRUE(JsonGetIntTo(v, std::string("real3"), i));
    EXPECT_EQ(i, 3);
    double d = 0;
    EXPECT_TRUE(JsonGetDoubleTo(v, std::string("real"), d));
    EXPECT_EQ(d, 3.5);
}

TEST(JsonUtils, GettersWithDefault) {
    const Json::Value v = Parse(kSample);
    EXPECT_EQ(JsonGetInt(v, "real3", 9), 3);
    EXPECT_EQ(JsonGetInt(v, "real", 9), 9);
    EXPECT_EQ(JsonGetInt(v, "big", 9), 9);
    EXPECT_EQ(JsonGetInt(v, "missing", 9), 9);
    EXPECT_EQ(JsonGetUInt(v, "big", 9), 4294967295u);
    EXPECT_EQ(JsonGetUInt(v, "neg", 9), 9u);
    EXPECT_EQ(JsonGetString(v, "name", "def"), QString::fromUtf8("Lüfter 1"));
    EXPECT_EQ(JsonGetString(v, "int", "def"), "def");
    EXPECT_EQ(JsonGetString(v, "nothing", "def"), "def");

    // The library converts what is there; only a missing member gives the default.
    EXPECT_TRUE(JsonGetBool(v, "missing", true));
    EXPECT_TRUE(JsonGetBool(v, "int", false));
    EXPECT_FALSE(JsonGetBool(v, "zero", true));
    EXPECT_FALSE(JsonGetBool(v, "nothing", true));
    EXPECT_EQ(JsonGetDouble(v, "missing", 2.5), 2.5);
    EXPECT_EQ(JsonGetDouble(v, "on", 2.5), 1.0);
    EXPECT_EQ(JsonGetDouble(v, "nothing", 2.5), 0.0);
    EXPECT_THROW(JsonGetBool(v, "name", false), Json::LogicError);
    EXPECT_THROW(JsonGetDouble(v, "object", 0), Json::LogicError);

    EXPECT_EQ(JsonGetColor(v, "color", 0x123456), 0x1E140Au);
    EXPECT_EQ(JsonGetColor(v, "badColor", 0x123456), 0x123456u);
    EXPECT_EQ(JsonGetColor(v, "missing", 0x123456), 0x123456u);
    COLORREF color = 5;
    EXPECT_TRUE(JsonGetColorTo(v, "color", color));
    EXPECT_EQ(color, 0x1E140Au);
    color = 5;
    EXPECT_FALSE(JsonGetColorTo(v, "badColor", color));
    EXPECT_FALSE(JsonGetColorTo(v, "int", color));
    EXPECT_EQ(color, 5u);
}

TEST(JsonUtils, LookupsInAValueThatIsNoObjectThrow) {
    const Json::Value array = Parse("[1]");
    EXPECT_THROW(JsonMember(array, "a"), Json::LogicError);
    int32_t i = 0;
    EXPECT_THROW(JsonGetIntTo(array, QString("a"), i), Json::LogicError);
    const Json::Value null;
    EXPECT_TRUE(JsonMember(null, "a").isNull());
    EXPECT_EQ(&JsonMemberUtf8(Parse(kSample), "missing"), &Json::Value::nullSingleton());
}

TEST(JsonUtils, Arrays) {
    const Json::Value v = Parse(kSample);
    const std::vector<QString> defaultTexts = {"d"};
    EXPECT_EQ(JsonGetStringArray(v, "strings", defaultTexts), (std::vector<QString>{"a", "", "b"}));
    EXPECT_EQ(JsonGetStringArray(v, "name", defaultTexts), defaultTexts);
    EXPECT_EQ(JsonGetStringArray(v, "missing", defaultTexts), defaultTexts);

    const std::vector<int32_t> defaultInts = {7, 8};
    EXPECT_EQ(JsonGetIntArray(v, "ints", defaultInts), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(JsonGetIntArray(v, "mixed", defaultInts), defaultInts);
    EXPECT_EQ(JsonGetIntArray(v, "empty", defaultInts), std::vector<int32_t>{});
    EXPECT_EQ(JsonGetIntArray(v, "object", defaultInts), defaultInts);

    // Only colour texts of more than nine characters count; RGB(1,2,3 is too short.
    std::vector<COLORREF> colors = {0xABCDEF};
    EXPECT_TRUE(JsonGetColorArray(v, "colors", colors));
    EXPECT_EQ(colors, (std::vector<COLORREF>{0xABCDEF, 0x030201, 0x0000FF, 0x02FF90}));
    EXPECT_FALSE(JsonGetColorArray(v, "missing", colors));
    EXPECT_EQ(colors.size(), 4u);
    EXPECT_EQ(JsonGetColorArray(v, "colors").size(), 3u);
    EXPECT_TRUE(JsonGetColorArray(v, "name").empty());
}

TEST(JsonUtils, ParseRgbText) {
    struct Case {
        const char* text;
        bool ok;
        COLORREF color;
    };
    const Case cases[] = {
        {"RGB( 10, 20, 30 )", true, 0x1E140A},
        {"RGB(255,255,255)", true, 0xFFFFFF},
        {" R G B (1,2,3)", true, 0x030201},
        {"RGB(256,257,-1)", true, 0xFF0100}, // low 8 bits of each
        {"RGB(1,2,3", true, 0x030201},       // the closing bracket is not looked at
        {"", false, 0},
        {"rgb(1,2,3)", false, 0},
        {"RGB(1,2)", false, 0},
        {"RGB(1,,3)", false, 0},
        {"#FF0000", false, 0},
    };
    for (const Case& c : cases) {
        COLORREF out = 0xDEAD;
        EXPECT_EQ(ParseRgbText(QString::fromUtf8(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.color : 0xDEADu) << c.text;
    }
}

TEST(JsonUtils, SetString) {
    Json::Value v;
    JsonSetString(v, "name", QString::fromUtf8("Čerpadlo"));
    JsonSetString(v, "name", QString::fromUtf8("Čerpadlo 2"));
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v["name"].asString(), "Čerpadlo 2");
}

TEST(JsonUtils, ParsingTexts) {
    Json::Value out = Parse(R"({"old": 1})");
    EXPECT_TRUE(JsonParseText(QString::fromUtf8(R"({"a": [1, "ž"]})"), &out));
    EXPECT_FALSE(out.isMember("old"));
    EXPECT_EQ(out["a"][1].asString(), "ž");

    EXPECT_FALSE(JsonParseText({}, &out));
    EXPECT_TRUE(out.empty()); // cleared all the same
    // An output holding a plain value is reset, never thrown on.
    Json::Value plain = 5;
    EXPECT_TRUE(JsonParseText(QStringLiteral("[2]"), &plain));
    EXPECT_EQ(plain[0].asInt(), 2);
    EXPECT_FALSE(JsonParseText("{}", nullptr));
    EXPECT_FALSE(JsonParseUtf8("[]", nullptr));
    EXPECT_FALSE(JsonParseUtf8("", &out));

    for (const char* bad : {"{", "{\"a\":}", "[1 2]", "nul", "{\"a\" 1}"}) {
        Json::Value v;
        EXPECT_FALSE(JsonParseText(QString::fromUtf8(bad), &v)) << bad;
        EXPECT_FALSE(JsonParseUtf8(bad, &v)) << bad;
    }
    // Nesting deeper than the library takes is malformed text too, not an exception.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    Json::Value v;
    EXPECT_FALSE(JsonParseUtf8(deep, &v));
    EXPECT_FALSE(JsonParseText(QString::fromStdString(deep), &v));
    // The reader that gave up in the middle reads the next text whole.
    EXPECT_TRUE(JsonParseUtf8(R"({"after": [3]})", &v));
    EXPECT_EQ(v["after"][0].asInt(), 3);
}

TEST(JsonUtils, WritingTexts) {
    Json::Value v;
    v["a"] = 1;
    v["b"] = "x";
    QString out = "untouched";
    EXPECT_TRUE(JsonValueToText(v, out, false));
    EXPECT_EQ(out, R"({"a":1,"b":"x"})");
    EXPECT_TRUE(JsonValueToText(v, out, true));
    EXPECT_EQ(out, "{\n\t\"a\" : 1,\n\t\"b\" : \"x\"\n}");
    EXPECT_EQ(JsonValueToStyledText(v), out);
    EXPECT_EQ(JsonValueToUtf8(v, false), R"({"a":1,"b":"x"})");
    EXPECT_EQ(JsonValueToUtf8(v, true), "{\n\t\"a\" : 1,\n\t\"b\" : \"x\"\n}");
    // Texts written one after another share nothing.
    EXPECT_EQ(JsonValueToUtf8(v["a"], false), "1");
    EXPECT_TRUE(JsonValueToText(Json::Value(), out, false));
    EXPECT_EQ(out, "null");
    EXPECT_EQ(JsonValueToUtf8(Json::Value(), true), "null");
    EXPECT_EQ(JsonValueToUtf8(v, false), R"({"a":1,"b":"x"})");
}

TEST(JsonUtils, NumbersKeepTheirPointUnderACommaDecimalLocale) {
    testsupport::ScopedLocale locale("de_DE.UTF-8");
    if (!locale.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    const Json::Value v = Parse(R"({"x": 2.5, "e": -1.25e-3})");
    EXPECT_EQ(JsonGetDouble(v, "x", 0), 2.5);
    EXPECT_EQ(JsonGetDouble(v, "e", 0), -1.25e-3);
    EXPECT_EQ(JsonValueToUtf8(v["x"], false), "2.5");
    EXPECT_EQ(JsonValueToUtf8(v, false), R"({"e":-0.00125,"x":2.5})");

    testsupport::TempFolder tmp;
    ASSERT_TRUE(WriteJsonFile(tmp.file("n.json"), v));
    Json::Value back;
    EXPECT_TRUE(ReadJsonFile(tmp.file("n.json"), back));
    EXPECT_EQ(back, v);
}

TEST(JsonUtils, FilesRoundTripWithAndWithoutByteOrderMark) {
    testsupport::TempFolder tmp;
    Json::Value v = Parse(kSample);
    ASSERT_TRUE(WriteJsonFile(tmp.file("a.json"), v));
    Json::Value back;
    EXPECT_TRUE(ReadJsonFile(tmp.path() + "\\a.json", back));
    EXPECT_EQ(back, v);

    ASSERT_TRUE(testsupport::WriteBytes(tmp.file("bom.json"), "\xEF\xBB\xBF{\"k\": \"\xC3\xA4\"}"));
    ASSERT_TRUE(testsupport::WriteBytes(tmp.file("plain.json"), "{\"k\": \"\xC3\xA4\"}"));
    for (const char* name : {"bom.json", "plain.json"}) {
        Json::Value file;
        EXPECT_TRUE(ReadJsonFile(tmp.file(name), file));
        EXPECT_EQ(JsonGetString(file, "k", {}), QString::fromUtf8("ä")) << name;
    }

    // An old file is replaced, not overwritten in place.
    ASSERT_TRUE(testsupport::WriteBytes(tmp.file("old.json"), QByteArray(1000, ' ') + "[1]"));
    ASSERT_TRUE(WriteJsonFile(tmp.file("old.json"), Parse("[2]")));
    EXPECT_EQ(testsupport::ReadBytes(tmp.file("old.json")), "[\n\t2\n]");
}

TEST(JsonUtils, FileFailures) {
    testsupport::TempFolder tmp;
    Json::Value out;
    // The library's exceptions reach the caller.
    EXPECT_THROW(ReadJsonFile(tmp.file("missing.json"), out), Json::RuntimeError);
    ASSERT_TRUE(testsupport::WriteBytes(tmp.file("bad.json"), "{\"a\": "));
    EXPECT_THROW(ReadJsonFile(tmp.file("bad.json"), out), Json::RuntimeError);

    EXPECT_FALSE(WriteJsonFile(tmp.file("missing/x.json"), Parse("[1]")));

    // A file cut short is reported.
    Json::Value big(Json::arrayValue);
    for (int i = 0; i < 20000; ++i)
        big.append(i);
    testsupport::ScopedFileSizeLimit limit(4096);
    EXPECT_FALSE(WriteJsonFile(tmp.file("big.json"), big));
}

TEST(JsonUtils, AFailedWriteKeepsTheOldFileWhole) {
    testsupport::TempFolder tmp;
    const QString path = tmp.file("report.json");
    const Json::Value old = Parse(R"({"name": "Pump 4", "points": [1, 2, 3]})");
    ASSERT_TRUE(WriteJsonFile(path, old));
    Json::Value big(Json::arrayValue);
    for (int i = 0; i < 20000; ++i)
        big.append(i);
    {
        testsupport::ScopedFileSizeLimit limit(4096);
        EXPECT_FALSE(WriteJsonFile(path, big));
    }
    Json::Value back;
    EXPECT_NO_THROW(ReadJsonFile(path, back));
    EXPECT_EQ(back, old);
    // Nothing of the failed write is left beside it.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("report.json")});
}
