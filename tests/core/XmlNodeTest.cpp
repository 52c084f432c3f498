#include "core/XmlNode.h"
#include "core/JsonUtils.h"
#include "core/XmlItemVect.h"

#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class Leaf : public XML_Node {
public:
    Leaf() : XML_Node(QStringLiteral("Leaf")) { DeclareItems(); }
    void DeclareItems() override {
        m_i = 5;
        AddItem(QStringLiteral("i"), &m_i, 4, XmlIntToText, XmlTextToInt);
        m_s.clear();
        AddItem(QStringLiteral("s"), &m_s, 0, XmlStringToText, XmlTextToString);
    }
    void OnAfterRead() override { ++m_afterRead; }

    int32_t m_i;
    QString m_s;
    int m_afterRead = 0;
};

// One item of every kind, a child node and a list.
class AllKinds : public XML_Node {
public:
    AllKinds() : XML_Node(QStringLiteral("AllKinds")) { DeclareItems(); }
    void DeclareItems() override {
        m_int = 0;
        AddItem(QStringLiteral("int"), &m_int, 4, XmlIntToText, XmlTextToInt);
        m_int64 = 0;
        AddItem(QStringLiteral("int64"), &m_int64, 8, XmlInt64ToText, XmlTextToInt64);
        m_double = 0;
        AddItem(QStringLiteral("double"), &m_double, 8, XmlDoubleToText, XmlTextToDouble);
        m_float = 0;
        AddItem(QStringLiteral("float"), &m_float, 4, XmlFloatToText, XmlTextToFloat);
        std::memset(m_bin, 0, sizeof m_bin);
        AddItem(QStringLiteral("bin"), m_bin, sizeof m_bin, XmlBinaryToText, XmlTextToBinary);
        m_text.clear();
        AddItem(QStringLiteral("text"), &m_text, 0, XmlStringToText, XmlTextToString);
        m_child = new Leaf;
        AddItem(QStringLiteral("child"), &m_child, 0, XmlNodeToText, XmlParseNode, true);
        AddItem(QStringLiteral("list"), &m_list, 0, XmlItemVectToText, XmlItemVectFromText<Leaf>);
        m_json = Json::Value();
        AddItem(QStringLiteral("json"), &m_json, 0, XmlJsonToText, XmlTextToJson);
    }
    void OnAfterRead() override { ++m_afterRead; }

    int32_t m_int;
    int64_t m_int64;
    double m_double;
    float m_float;
    uint8_t m_bin[3];
    QString m_text;
    Leaf* m_child;
    XML_ItemVect<Leaf> m_list;
    Json::Value m_json;
    int m_afterRead = 0;
};

class Empty : public XML_Node {
public:
    Empty() : XML_Node(QStringLiteral("Empty")) {}
};

// Items of two kinds in a fixed order, to read texts written by hand.
class Pair : public XML_Node {
public:
    Pair() : XML_Node(QStringLiteral("Pair")) {
        AddItem(QStringLiteral("a"), &a, 4, XmlIntToText, XmlTextToInt);
        AddItem(QStringLiteral("b"), &b, 0, XmlStringToText, XmlTextToString);
        AddItem(QStringLiteral("c"), &c, 4, XmlIntToText, XmlTextToInt);
    }
    void OnAfterRead() override { ++afterRead; }
    int32_t a = -1;
    QString b = QStringLiteral("unset");
    int32_t c = -1;
    int afterRead = 0;
};

QString Lf(const char* s) {
    return QString::fromUtf8(s);
}

template <class T> QString WriteItem(XmlWriterFn writer, T value, uint32_t size = sizeof(T)) {
    return writer(&value, size);
}

} // namespace

// Names are shared texts looked up by their address: a buffer that holds another name later,
// or a long name that differs only at its end, still gives its own text.
TEST(XmlNode, ItemNamesAreTheTextsGivenEvenFromAReusedBuffer) {
    char buffer[80] = "Alpha";
    EXPECT_EQ(XmlItemName(buffer), QStringLiteral("Alpha"));
    EXPECT_EQ(XmlItemName(buffer), QStringLiteral("Alpha"));
    std::strcpy(buffer, "Beta");
    EXPECT_EQ(XmlItemName(buffer), QStringLiteral("Beta"));
    const std::string longA(40, 'x');
    std::strcpy(buffer, (longA + "A").c_str());
    EXPECT_EQ(XmlItemName(buffer), QString::fromStdString(longA + "A"));
    std::strcpy(buffer, (longA + "B").c_str());
    EXPECT_EQ(XmlItemName(buffer), QString::fromStdString(longA + "B"));
    std::strcpy(buffer, "");
    EXPECT_EQ(XmlItemName(buffer), QString());
    EXPECT_TRUE(XmlItemName(nullptr).isEmpty());
    // A node declared from the buffer writes the name it had then.
    struct Named : XML_Node {
        explicit Named(const char* name) : XML_Node(QStringLiteral("N")) { XmlAddInt(*this, name, value, 7); }
        int32_t value = 0;
    };
    std::strcpy(buffer, "First");
    const Named first(buffer);
    std::strcpy(buffer, "Other");
    const Named second(buffer);
    EXPECT_TRUE(first.ToText().contains(QStringLiteral("<First>7</First>"))) << first.ToText().toStdString();
    EXPECT_TRUE(second.ToText().contains(QStringLiteral("<Other>7</Other>"))) << second.ToText().toStdString();
}

TEST(XmlNode, EveryKindIsWrittenInTheStoredForm) {
    AllKinds n;
    n.m_int = -42;
    n.m_int64 = std::numeric_limits<int64_t>::min();
    n.m_double = 1.0;
    n.m_float = 1.0f;
    n.m_bin[0] = 0x01, n.m_bin[1] = 0x02, n.m_bin[2] = 0xFF;
    n.m_text = QStringLiteral("a<b>c & d");
    n.m_child->m_i = 7;
    auto* e = new Leaf;
    e->m_s = QStringLiteral("x");
    n.m_list.Add(e);
    n.m_list.Add(new Leaf);
    n.m_json["a"] = 1;

    EXPECT_EQ(n.ToText(),
              Lf("<AllKinds><int>-42</int>\n"
                 "<int64>-9223372036854775808</int64>\n"
                 "<double>DX000000000000F03F</double>\n"
                 "<float>0000803F</float>\n"
                 "<bin>0000000030102FF</bin>\n"
                 "<text>a&$&lt##b&$&gt##c & d</text>\n"
                 "<child><Leaf><i>7</i>\n<s></s>\n</Leaf>\n</child>\n"
                 "<list><Leaf><i>5</i>\n<s>x</s>\n</Leaf>\n<Leaf><i>5</i>\n<s></s>\n</Leaf>\n</list>\n"
                 "<json>{\n\t\"a\" : 1\n}</json>\n"
                 "</AllKinds>\n"));
    // The writers called one by one give the same value texts.
    EXPECT_EQ(XmlNodeToText(&n.m_child, 0), n.m_child->ToText());
    EXPECT_EQ(XmlItemVectToText(&n.m_list, 0), e->ToText() + n.m_list[1]->ToText());
}

// Texts of many lengths with children between them: the writer's storage grows several times
// inside one node, and again inside each child it hands the text to.
class XmlGrowthNode : public XML_Node {
public:
    explicit XmlGrowthNode(int count)
        : XML_Node(QStringLiteral("Growth")), m_texts(size_t(count)), m_children(size_t(count), nullptr) {
        for (int i = 0; i < count; ++i) {
            m_texts[size_t(i)] = QString(i * 37 % 700, QChar(u'a' + i % 26));
            if (i % 3 == 0)
                m_texts[size_t(i)] += QStringLiteral("<%1>").arg(i);
            AddItem(QStringLiteral("t%1").arg(i), &m_texts[size_t(i)], 0, XmlStringToText, XmlTextToString);
            m_numbers[size_t(i % 4)] = i * 1000003 - 500;
            if (i % 4 == 1) {
                m_children[size_t(i)] = new Leaf;
                m_children[size_t(i)]->m_s = QString(i * 11, u'z');
                AddItem(QStringLiteral("c%1").arg(i), &m_children[size_t(i)], 0, XmlNodeToText, XmlParseNode);
            }
        }
        AddItem(QStringLiteral("n"), &m_numbers[0], 4, XmlIntToText, XmlTextToInt);
        AddItem(QStringLiteral("d"), &m_double, 8, XmlDoubleToText, XmlTextToDouble);
    }
    ~XmlGrowthNode() override {
        for (Leaf* child : m_children)
            delete child;
    }
    XmlGrowthNode(const XmlGrowthNode&) = delete;
    XmlGrowthNode& operator=(const XmlGrowthNode&) = delete;
    // The same text put together piece by piece.
    QString Expected() const {
        QString out = QStringLiteral("<Growth>");
        for (size_t i = 0; i < m_texts.size(); ++i) {
            QString value = m_texts[i];
            value.replace(u'<', QStringLiteral("&$&lt##")).replace(u'>', QStringLiteral("&$&gt##"));
            out += QStringLiteral("<t%1>%2</t%1>\n").arg(i).arg(value);
            if (i % 4 == 1) {
                out += QStringLiteral("<c%1><Leaf><i>5</i>\n<s>%2</s>\n</Leaf>\n</c%1>\n")
                           .arg(i)
                           .arg(m_children[i]->m_s);
            }
        }
        out += QStringLiteral("<n>%1</n>\n<d>DX000000000000F03F</d>\n</Growth>\n").arg(m_numbers[0]);
        return out;
    }

private:
    std::vector<QString> m_texts;
    // Not owned by the items: the list is gone before the base class would free them.
    std::vector<Leaf*> m_children;
    int32_t m_numbers[4] = {};
    double m_double = 1.0;
};

TEST(XmlNode, LongTextsAreWrittenWholeWhereverTheirStorageGrows) {
    for (const int count : {1, 2, 5, 14, 40, 90}) {
        SCOPED_TRACE(count);
        const XmlGrowthNode node(count);
        const QString expected = node.Expected();
        EXPECT_EQ(node.ToText(), expected);
        // Appended to a text already held, that a copy shares: the copy keeps its own.
        const QString before = QStringLiteral("kept ") + QString(count * 17, u'k');
        QString joined = before;
        AppendNodeText(joined, node);
        EXPECT_EQ(joined, before + expected);
        EXPECT_EQ(before, QStringLiteral("kept ") + QString(count * 17, u'k'));
        // A string with room reserved at its start still takes the text whole.
        QString shifted = QStringLiteral("xy") + before;
        shifted.remove(0, 2);
        AppendNodeText(shifted, node);
        EXPECT_EQ(shifted, before + expected);
    }
}

// A node written again after its texts grew or shrank: the room its last text left makes no
// difference to the text, which a fresh node of the same values gives too, nor to what it holds.
TEST(XmlNode, ANodeWrittenAgainAfterItsValuesChangedGivesTheTextOfItsValues) {
    const QString escaped = QString(700, u'a') + QStringLiteral("<b>") + QString(2300, u'c');
    const QString values[] = {QString(),          escaped,           QStringLiteral("short"),
                              QString(600, u'x'), QString(),         QString(5000, u'<'),
                              escaped.left(520),  QString(513, u'>')};
    Leaf node;
    for (int i = 0; i < int(std::size(values)); ++i) {
        SCOPED_TRACE(i);
        node.m_s = values[i];
        node.m_i = i * 1000 - 3;
        Leaf fresh;
        fresh.m_s = values[i];
        fresh.m_i = node.m_i;
        QString value = values[i];
        value.replace(u'<', QStringLiteral("&$&lt##")).replace(u'>', QStringLiteral("&$&gt##"));
        const QString expected =
            QStringLiteral("<Leaf><i>%1</i>\n<s>%2</s>\n</Leaf>\n").arg(node.m_i).arg(value);
        const QString text = node.ToText();
        EXPECT_EQ(text, expected);
        EXPECT_EQ(fresh.ToText(), expected);
        EXPECT_LE(text.capacity() - text.size(), 256);
        // Twice in a row: the second is made in the room the first left.
        EXPECT_EQ(node.ToText(), expected);
    }

    // Tags of no name, of no items and of a child, each written twice.
    struct Odd : XML_Node {
        Odd() : XML_Node(QString()) {
            AddItem(QString(), &value, 4, XmlIntToText, XmlTextToInt);
            AddItem(QStringLiteral("c"), &child, 0, XmlNodeToText, XmlParseNode);
        }
        int32_t value = 7;
        Leaf leaf;
        Leaf* child = &leaf;
    } odd;
    const Empty empty;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(odd.ToText(), QStringLiteral("<><>7</>\n<c><Leaf><i>5</i>\n<s></s>\n</Leaf>\n</c>\n</>\n"));
        EXPECT_EQ(empty.ToText(), QStringLiteral("<Empty></Empty>\n"));
    }
}

TEST(XmlNode, EveryKindReadsBack) {
    AllKinds src;
    src.m_int = std::numeric_limits<int32_t>::min();
    src.m_int64 = std::numeric_limits<int64_t>::max();
    src.m_double = -2.5e-300;
    src.m_float = -3.25f;
    src.m_bin[0] = 0xAB, src.m_bin[2] = 0x10;
    src.m_text = QStringLiteral("<tag> & \"quote\" \u00e9\u4e2d\t");
    src.m_child->m_i = 99;
    src.m_child->m_s = QStringLiteral("<child>");
    for (int i = 0; i < 3; ++i) {
        auto* e = new Leaf;
        e->m_i = i * 10;
        e->m_s = QString::number(i);
        src.m_list.Add(e);
    }
    src.m_json["name"] = "x<y>";
    src.m_json["list"].append(1.5);

    AllKinds dst;
    dst.m_list.Add(new Leaf); // replaced by what is read
    dst.FromText(src.ToText());
    EXPECT_EQ(dst.m_int, src.m_int);
    EXPECT_EQ(dst.m_int64, src.m_int64);
    EXPECT_EQ(dst.m_double, src.m_double);
    EXPECT_EQ(dst.m_float, src.m_float);
    EXPECT_EQ(std::memcmp(dst.m_bin, src.m_bin, 3), 0);
    EXPECT_EQ(dst.m_text, src.m_text);
    EXPECT_EQ(dst.m_child->m_i, 99);
    EXPECT_EQ(dst.m_child->m_s, QStringLiteral("<child>"));
    EXPECT_EQ(dst.m_child->m_afterRead, 0); // a child item is read without its own OnAfterRead
    ASSERT_EQ(dst.m_list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dst.m_list[i]->m_i, i * 10);
        EXPECT_EQ(dst.m_list[i]->m_s, QString::number(i));
        EXPECT_EQ(dst.m_list[i]->m_afterRead, 1); // list elements are read through FromText
    }
    EXPECT_EQ(dst.m_json, src.m_json);
    EXPECT_EQ(dst.m_afterRead, 1);
    EXPECT_EQ(dst.ToText(), src.ToText());
}

TEST(XmlNode, JsonItemIsClearedBeforeReading) {
    AllKinds n;
    n.m_json["old"] = 1;
    n.FromText("<AllKinds><json></json></AllKinds>");
    EXPECT_TRUE(n.m_json.isNull());
    // A text that does not parse is not reported; nothing of the old value is left.
    n.m_json["old"] = 1;
    n.FromText("<AllKinds><json>{not json</json></AllKinds>");
    EXPECT_FALSE(n.m_json.isMember("old"));
    n.FromText("<AllKinds><json>[1,\n2]</json></AllKinds>");
    ASSERT_TRUE(n.m_json.isArray());
    EXPECT_EQ(n.m_json.size(), 2u);
}

TEST(XmlNode, ValueTextsOfThePart) {
    EXPECT_EQ(WriteItem(XmlDoubleToText, 1.0), "DX000000000000F03F");
    EXPECT_EQ(WriteItem(XmlDoubleToText, -2.5), "DX00000000000004C0");
    EXPECT_EQ(WriteItem(XmlDoubleToText, DBL_MAX), "MAX");
    EXPECT_EQ(WriteItem(XmlDoubleToText, -DBL_MAX), "DXFFFFFFFFFFFFEFFF");
    EXPECT_EQ(WriteItem(XmlDoubleToText, std::numeric_limits<double>::infinity()), "DX000000000000F07F");
    EXPECT_TRUE(WriteItem(XmlDoubleToText, std::nan("")).startsWith("DX"));
    EXPECT_EQ(WriteItem(XmlFloatToText, 1.0f), "0000803F");
    EXPECT_EQ(WriteItem(XmlFloatToText, FLT_MAX), "MAX");
    EXPECT_EQ(WriteItem(XmlIntToText, int32_t(123456789)), "123456789");
    EXPECT_EQ(WriteItem(XmlInt64ToText, int64_t(-1)), "-1");
    const uint8_t bytes[36] = {0xA0};
    EXPECT_EQ(XmlBinaryToText(bytes, 36), "000000036A0" + QString(70, u'0'));

    Empty empty;
    EXPECT_EQ(empty.ToText(), "<Empty></Empty>\n");

    // The example text of a one-double node.
    class SdsDouble : public XML_Node {
    public:
        SdsDouble() : XML_Node(QStringLiteral("SDS_DOUBLE")) {
            AddItem(QStringLiteral("dVal"), &dVal, 8, XmlDoubleToText, XmlTextToDouble);
        }
        double dVal = 1.0;
    } sds;
    EXPECT_EQ(sds.ToText(), Lf("<SDS_DOUBLE><dVal>DX000000000000F03F</dVal>\n</SDS_DOUBLE>\n"));
}

TEST(XmlNode, ScalarReaders) {
    struct IntCase {
        const char16_t* text;
        int64_t int32Value;
        int64_t int64Value;
    };
    const IntCase ints[] = {
        {u"12abc", 12, 12},
        {u"  -7", -7, -7},
        {u"+3", 3, 3},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"2147483648", INT32_MAX, 2147483648LL},
        {u"-2147483649", INT32_MIN, -2147483649LL},
        {u"99999999999999999999", INT32_MAX, INT64_MAX},
        {u"-9223372036854775808", INT32_MIN, INT64_MIN},
    };
    for (const IntCase& c : ints) {
        int32_t i32 = 1;
        int64_t i64 = 1;
        XmlTextToInt(QStringView(c.text), &i32, 4);
        XmlTextToInt64(QStringView(c.text), &i64, 8);
        EXPECT_EQ(i32, c.int32Value) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(i64, c.int64Value) << QString::fromUtf16(c.text).toStdString();
    }

    struct DoubleCase {
        const char16_t* text;
        double value;
    };
    const DoubleCase doubles[] = {
        {u"MAX", DBL_MAX}, {u"DX000000000000F03F", 1.0},
        {u"2.5", 2.5},     {u"  -1.25e3xyz", -1250.0},
        {u"abc", 0.0},     {u"MAXIMUM", 0.0},
        {u"2,5", 2.0},
    };
    for (const char* localeName : {"C", "de_DE.UTF-8"}) {
        testsupport::ScopedLocale locale(localeName);
        if (!locale.ok())
            continue;
        for (const DoubleCase& c : doubles) {
            double d = 7.0;
            XmlTextToDouble(QStringView(c.text), &d, 8);
            EXPECT_EQ(d, c.value) << QString::fromUtf16(c.text).toStdString() << " in " << localeName;
        }
    }

    // "DX" with fewer than 8 pairs changes only the bytes it gives; an odd digit is ignored.
    double d = 0;
    std::memset(&d, 0x11, 8);
    XmlTextToDouble(u"DX0000", &d, 8);
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 0x11);
    EXPECT_EQ(b[7], 0x11);
    XmlTextToDouble(u"DXFFA", &d, 8);
    std::memcpy(b, &d, 8);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0);

    // A float is read as hexadecimal bytes only: a decimal text is not taken as its value.
    float f = 0;
    XmlTextToFloat(u"MAX", &f, 4);
    EXPECT_EQ(f, FLT_MAX);
    XmlTextToFloat(u"0000803F", &f, 4);
    EXPECT_EQ(f, 1.0f);
    XmlTextToFloat(u"2.5", &f, 4);
    EXPECT_NE(f, 2.5f);
}

TEST(XmlNode, BinaryReader) {
    uint8_t bytes[4] = {9, 9, 9, 9};
    try {
        XmlTextToBinary(u"0000010", bytes, 4);
        FAIL() << "short text accepted";
    } catch (const XmlException& e) {
        EXPECT_STREQ(e.what(), "Bin Size ERR");
    }
    EXPECT_EQ(bytes[0], 9); // nothing touched before the error

    struct Case {
        const char16_t* text;
        uint8_t expected[4];
    };
    const Case cases[] = {
        {u"000000002FF", {0xFF, 0, 0, 0}},
        {u"000000000", {0, 0, 0, 0}},
        {u"0000000080102030405060708", {1, 2, 3, 4}}, // no more than the member holds
        {u"0000000040102", {1, 2, 0, 0}},             // the text ends first
        {u"000000004010", {1, 0, 0, 0}},              // a lone last digit is a byte
        {u"-00000002AABB", {0, 0, 0, 0}},             // a negative count fills nothing
    };
    for (const Case& c : cases) {
        std::memset(bytes, 9, 4);
        XmlTextToBinary(QStringView(c.text), bytes, 4);
        EXPECT_EQ(std::memcmp(bytes, c.expected, 4), 0) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(XmlNode, TextEscapesAndTheirLossyRoundTrips) {
    struct Case {
        QString value;
        QString written;
        QString readBack;
    };
    const Case cases[] = {
        {"a<b>c", "a&$&lt##b&$&gt##c", "a<b>c"},
        {"&amp; &lt;", "&amp; &lt;", "&amp; &lt;"}, // only the angle brackets are escaped
        {"line1\r\nline2", "line1\r\nline2", "line1\rline2"},
        {"x&$&lt##y", "x&$&lt##y", "x<y"},
        {"&$&gt##&$&lt##", "&$&gt##&$&lt##", "><"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        Leaf src;
        src.m_s = c.value;
        EXPECT_EQ(XmlStringToText(&src.m_s, 0), c.written);
        Leaf dst;
        dst.FromText(src.ToText());
        EXPECT_EQ(dst.m_s, c.readBack) << c.value.toStdString();
    }
}

TEST(XmlNode, ReadingIgnoresOrderUnknownAndMissingElements) {
    struct Case {
        const char* text;
        int32_t a;
        const char* b;
        int32_t c;
        int afterRead;
    };
    const Case cases[] = {
        {"<Pair><c>3</c><b>two</b><a>1</a></Pair>", 1, "two", 3, 1},
        {"<Pair><a>1</a><x>junk</x><b>two</b><c>3</c></Pair>", 1, "two", 3, 1},
        {"<Pair><a>1</a><c>3</c></Pair>", 1, "unset", 3, 1},
        // Another class's text: nothing changes, OnAfterRead still runs.
        {"<Other><a>1</a><b>two</b></Other>", -1, "unset", -1, 1},
        // Duplicates: the first of a name is read.
        {"<Pair><a>1</a><a>2</a><b>x</b><b>y</b></Pair>", 1, "x", -1, 1},
        {"<Pair><b>x</b><a>1</a><b>y</b><c>3</c></Pair>", 1, "x", 3, 1},
        {"<Pair><b>x</b><b>y</b><c>3</c></Pair>", -1, "x", 3, 1},
        // "<>" stops splitting: what came before it is read.
        {"<Pair><a>1</a><>oops</><b>two</b><c>3</c></Pair>", 1, "unset", -1, 1},
        // An opening tag without its closing tag: the elements before it are read.
        {"<Pair><a>1</a><b>two<c>3</c></Pair>", 1, "unset", -1, 1},
        // An item element holding its own name nested is closed by the matching tag.
        {"<Pair><b>x<b>in</b>y</b><a>1</a></Pair>", 1, "x<b>in</b>y", -1, 1},
        // Line feeds anywhere are dropped; CR stays.
        {"<Pair>\n<a>\n1\n</a>\n<b>p\r\nq</b>\n</Pair>\n", 1, "p\rq", -1, 1},
        // Text between elements is skipped.
        {"<Pair>lead<a>1</a>mid<c>3</c>tail</Pair>", 1, "unset", 3, 1},
        // The closing tag before the opening tag: empty content.
        {"</Pair><Pair><a>1</a>", -1, "unset", -1, 1},
        {"", -1, "unset", -1, 1},
    };
    for (const Case& c : cases) {
        Pair p;
        p.FromText(QString::fromUtf8(c.text));
        EXPECT_EQ(p.a, c.a) << c.text;
        EXPECT_EQ(p.b, QString::fromUtf8(c.b)) << c.text;
        EXPECT_EQ(p.c, c.c) << c.text;
        EXPECT_EQ(p.afterRead, c.afterRead) << c.text;
    }

    Empty empty;
    empty.FromText("<Empty><x>1</x></Empty>");
    EXPECT_EQ(empty.ToText(), "<Empty></Empty>\n");
}

TEST(XmlNode, DuplicateItemNamesBothTakeTheFirstElement) {
    class Dup : public XML_Node {
    public:
        Dup() : XML_Node(QStringLiteral("Dup")) {
            AddItem(QStringLiteral("v"), &first, 4, XmlIntToText, XmlTextToInt);
            AddItem(QStringLiteral("v"), &second, 4, XmlIntToText, XmlTextToInt);
        }
        int32_t first = 1, second = 2;
    } d;
    EXPECT_EQ(d.ToText(), Lf("<Dup><v>1</v>\n<v>2</v>\n</Dup>\n"));
    d.FromText("<Dup><v>10</v><v>20</v></Dup>");
    EXPECT_EQ(d.first, 10);
    EXPECT_EQ(d.second, 10);
}

TEST(XmlNode, NodeHoldingANodeOfItsOwnClass) {
    // The outer node spans the first opening tag to the last closing tag.
    class Rec : public XML_Node {
    public:
        Rec() : XML_Node(QStringLiteral("Rec")) {
            AddItem(QStringLiteral("v"), &v, 4, XmlIntToText, XmlTextToInt);
            AddItem(QStringLiteral("inner"), &inner, 0, XmlStringToText, XmlTextToString);
        }
        int32_t v = 0;
        QString inner;
    } r;
    r.FromText("<Rec><inner><Rec><v>2</v></Rec></inner><v>1</v></Rec>");
    EXPECT_EQ(r.v, 1);
    EXPECT_EQ(r.inner, "<Rec><v>2</v></Rec>");
}

TEST(XmlNode, ItemWithoutReaderIsWrittenButNotRead) {
    class WriteOnly : public XML_Node {
    public:
        WriteOnly() : XML_Node(QStringLiteral("W")) {
            AddItem(QStringLiteral("v"), &v, 4, XmlIntToText, nullptr);
        }
        int32_t v = 3;
    } w;
    EXPECT_EQ(w.ToText(), Lf("<W><v>3</v>\n</W>\n"));
    w.FromText("<W><v>4</v></W>");
    EXPECT_EQ(w.v, 3);
}

TEST(XmlNode, ListReader) {
    AllKinds n;
    n.m_list.Add(new Leaf);
    struct Case {
        const char* list;
        int count;
    };
    const Case cases[] = {
        {"<Leaf><i>1</i></Leaf><Leaf><i>2</i></Leaf>", 2},
        {"<Leaf><i>1</i></Leaf><Other></Other><Leaf><i>3</i></Leaf>", 1}, // a foreign element ends it
        {"<Leaf><i>1</i></Leaf><Leaf><i>2</i>", 0},                       // malformed: stays empty
        {"", 0},
    };
    for (const Case& c : cases) {
        n.FromText(QStringLiteral("<AllKinds><list>%1</list></AllKinds>").arg(QString::fromUtf8(c.list)));
        ASSERT_EQ(n.m_list.GetCount(), c.count) << c.list;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(n.m_list[i]->m_i, i + 1);
    }
    // The element's own LFs do not matter when the reader is called directly.
    XmlItemVectFromText<Leaf>(u"<Leaf>\n<i>5</i>\n</Leaf>\n", &n.m_list, 0);
    ASSERT_EQ(n.m_list.GetCount(), 1);
    EXPECT_EQ(n.m_list[0]->m_i, 5);
    n.m_list.RemoveAll();
    EXPECT_EQ(n.m_list.GetCount(), 0);
}

TEST(XmlNode, ParseNodeCutsTheTextItIsGiven) {
    Leaf leaf;
    XML_Node* p = &leaf;
    QString text = "x\n<Leaf><i>8</i>\n</Leaf>\ny";
    XmlParseNode(text, &p, 0);
    EXPECT_EQ(text, "<i>8</i>");
    EXPECT_EQ(leaf.m_i, 8);
    EXPECT_EQ(leaf.m_afterRead, 0);

    XML_Node* none = nullptr;
    QString other = "<Leaf><i>9</i></Leaf>";
    XmlParseNode(other, &none, 0); // no node: nothing happens
    EXPECT_EQ(other, "<Leaf><i>9</i></Leaf>");
}

TEST(XmlNode, CopyToGoesThroughTheText) {
    Leaf a;
    a.m_i = 11;
    a.m_s = "s<>";
    Leaf b;
    a.CopyTo(&b);
    EXPECT_EQ(b.m_i, 11);
    EXPECT_EQ(b.m_s, "s<>");
    EXPECT_EQ(b.m_afterRead, 1);

    Pair other;
    a.CopyTo(&other); // another element name: values kept, OnAfterRead runs
    EXPECT_EQ(other.a, -1);
    EXPECT_EQ(other.afterRead, 1);
    a.CopyTo(nullptr);
}

TEST(XmlNode, BinSizeErrorLeavesReadingAndReleasesTheLock) {
    AllKinds n;
    n.m_int = 1;
    n.m_text = "before";
    EXPECT_THROW(n.FromText("<AllKinds><int>5</int><bin>12</bin><text>new</text></AllKinds>"), XmlException);
    EXPECT_EQ(n.m_afterRead, 0);
    EXPECT_EQ(n.m_int, 5); // read before the failing item
    bool locked = false;
    std::thread([&] {
        locked = n.GetLock().tryLock();
        if (locked)
            n.GetLock().unlock();
    }).join();
    EXPECT_TRUE(locked);
}

namespace {
// Items long enough to be read on several threads, nested in list elements.
void FillLarge(AllKinds& src) {
    src.m_text = QString(40000, u'x') + "<>";
    src.m_child->m_s = QString(40000, u'c');
    for (int i = 0; i < 4; ++i) {
        auto* e = new Leaf;
        e->m_i = i;
        e->m_s = QString(50000, QChar(u'a' + i));
        src.m_list.Add(e);
    }
}
} // namespace

TEST(XmlNode, LargeNodesAreReadConcurrentlyWithTheSameResult) {
    AllKinds src;
    FillLarge(src);
    AllKinds dst;
    dst.FromText(src.ToText());
    EXPECT_EQ(dst.ToText(), src.ToText());

    // An error met by a worker reaches the caller.
    const QString bad = "<AllKinds><text>" + QString(40000, u'y') + "</text><bin>1</bin><child><Leaf><s>" +
                        QString(40000, u'z') + "</s></Leaf></child></AllKinds>";
    EXPECT_THROW(dst.FromText(bad), XmlException);
}

TEST(XmlNode, ManyThreadsReadLargeNodesAtOnce) {
    // Callers in several threads share the pool (their own loops and the nested ones of
    // the child and the list elements); one node is also read by all of them in turn.
    AllKinds src;
    FillLarge(src);
    const QString text = src.ToText();
    AllKinds shared;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                AllKinds own;
                own.FromText(text);
                if (own.ToText() != text)
                    ++wrong;
                shared.FromText(text);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(shared.m_afterRead, 30);
    EXPECT_EQ(shared.ToText(), text);
}

TEST(XmlNode, MalformedTextNeverCrashes) {
    AllKinds src;
    src.m_text = "t<x>";
    src.m_list.Add(new Leaf);
    const QString text = src.ToText();
    // Every prefix and every text with one character removed.
    for (qsizetype len = 0; len <= text.size(); ++len) {
        AllKinds n;
        try {
            n.FromText(text.left(len));
        } catch (const XmlException&) {
        }
    }
    for (qsizetype cut = 0; cut < text.size(); ++cut) {
        AllKinds n;
        try {
            n.FromText(QString(text).remove(cut, 1));
        } catch (const XmlException&) {
        }
    }
    SUCCEED();
}

TEST(XmlSplitElements, EdgeCases) {
    struct Case {
        const char16_t* text;
        bool ok;
        std::vector<std::pair<QString, QString>> pairs;
        QString rest;
    };
    const Case cases[] = {
        {u"", true, {}, ""},
        {u"plain", true, {}, "plain"},
        {u"<a>1</a><b>2</b>", true, {{"a", "1"}, {"b", "2"}}, ""},
        {u"<a>1</a>tail", true, {{"a", "1"}}, "tail"},
        {u"<a>1</a>x<b>2</b>", true, {{"a", "1"}, {"b", "2"}}, ""},
        {u"<a>1</a><b", true, {{"a", "1"}}, ""}, // unterminated tag: the rest is dropped
        {u"<a>1</a><>2</>", false, {{"a", "1"}}, ""},
        {u"<a>1</a><b>2", false, {{"a", "1"}}, ""},
        {u"<a>", false, {}, ""},
        {u"<a><a>x</a></a><b></b>", true, {{"a", "<a>x</a>"}, {"b", ""}}, ""},
        {u"<a><a>x</a>", false, {}, ""},
        {u"<a>x</a></a>", false, {{"a", "x"}}, ""},  // a stray closing tag reads as an unclosed element
        {u"<a b>1</a b>", true, {{"a b", "1"}}, ""}, // the name is whatever stands between < and >
        {u"<a<b>1</a<b>", true, {{"a<b", "1"}}, ""},
        {u"<a>1</A>", false, {}, ""}, // names are case-sensitive
    };
    for (const Case& c : cases) {
        std::vector<XmlElement> pairs;
        QStringView rest = u"stale";
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(XmlSplitElements(text, pairs, rest), c.ok) << text.toStdString();
        ASSERT_EQ(pairs.size(), c.pairs.size()) << text.toStdString();
        for (size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(pairs[i].name, c.pairs[i].first) << text.toStdString();
            EXPECT_EQ(pairs[i].content, c.pairs[i].second) << text.toStdString();
        }
        EXPECT_EQ(rest, c.rest) << text.toStdString();
    }
}

namespace {

// A node of n int items, some sharing a name with an earlier item, a few without reader.
class Flat : public XML_Node {
public:
    explicit Flat(const std::vector<QString>& names, const std::vector<bool>& readable)
        : XML_Node(QStringLiteral("Flat")), values(names.size(), -1) {
        for (size_t k = 0; k < names.size(); ++k)
            AddItem(names[k], &values[k], 4, XmlIntToText, readable[k] ? XmlTextToInt : nullptr);
    }
    std::vector<int32_t> values;
};

// Deterministic on every platform, unlike the standard distributions.
struct SplitMix {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    bool OneIn(uint64_t n) { return Next() % n == 0; }
};

struct FlatCase {
    std::vector<QString> names;
    std::vector<bool> readable;
    std::vector<std::pair<QString, int32_t>> elements; // in text order, values all distinct
    QString text;
};

// Items mostly in written order, as stored texts have them, with elements missing,
// foreign ones, neighbours swapped, some moved far, and extra elements of item names.
FlatCase MakeFlatCase(size_t n, uint64_t seed) {
    SplitMix rng{seed};
    FlatCase c;
    for (size_t k = 0; k < n; ++k) {
        if (k > 10 && rng.OneIn(30))
            c.names.push_back(c.names[k - 1 - rng.Next() % std::min<size_t>(k - 1, 500)]);
        else
            c.names.push_back("n" + QString::number(k));
        c.readable.push_back(!rng.OneIn(97));
    }
    struct Keyed {
        double key;
        QString name;
    };
    std::vector<Keyed> order;
    for (size_t k = 0; k < n; ++k) {
        const double here = double(k);
        if (rng.OneIn(30))
            order.push_back({here - 0.5, "x" + QString::number(k)});
        if (!rng.OneIn(40)) {
            const bool far = rng.OneIn(60);
            order.push_back({far ? double(rng.Next() % n) - 0.25 : here, c.names[k]});
        }
        if (rng.OneIn(50))
            order.push_back({double(rng.Next() % n) + 0.25, c.names[k]});
        if (rng.OneIn(25) && order.size() >= 2 && order.back().key == here)
            order.back().key = here - 1.5; // before its neighbour
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    c.text = "<Flat>";
    int32_t value = 0;
    for (const Keyed& e : order) {
        c.elements.emplace_back(e.name, value);
        c.text += "<" + e.name + ">" + QString::number(value) + "</" + e.name + ">\n";
        ++value;
    }
    c.text += "</Flat>\n";
    return c;
}

} // namespace

TEST(XmlNode, LargeNodesReadEachItemFromTheFirstElementOfItsName) {
    // The expected reading comes from the element list the text was made of: each item
    // with a reader takes the value of the first element of its name, others stay unset.
    for (size_t n : {40, 300, 5000, 100000}) {
        const FlatCase c = MakeFlatCase(n, n);
        QHash<QString, int32_t> first;
        for (const auto& [name, value] : c.elements) {
            if (!first.contains(name))
                first.insert(name, value);
        }
        Flat node(c.names, c.readable);
        node.FromText(c.text);
        size_t wrong = 0, firstWrong = n, missing = 0;
        for (size_t k = 0; k < n; ++k) {
            const auto it = first.constFind(c.names[k]);
            missing += it == first.cend();
            const int32_t expected = c.readable[k] && it != first.cend() ? *it : -1;
            if (node.values[k] != expected && wrong++ == 0)
                firstWrong = k;
        }
        EXPECT_EQ(wrong, 0u) << n << " items, first wrong: " << firstWrong;
        if (n >= 300) {
            EXPECT_GT(missing, 0u) << n;
        }
        // Read again over the values just read: the same values.
        const std::vector<int32_t> once = node.values;
        node.FromText(c.text);
        EXPECT_EQ(node.values, once) << n;
    }
}

namespace {

// A node whose list holds nodes of its own class, as tree-shaped parameter objects do.
class Nest : public XML_Node {
public:
    Nest() : XML_Node(QStringLiteral("T")) { DeclareItems(); }
    void DeclareItems() override {
        m_v = 0;
        AddItem(QStringLiteral("v"), &m_v, 4, XmlIntToText, XmlTextToInt);
        AddItem(QStringLiteral("kids"), &m_kids, 0, XmlItemVectToText, XmlItemVectFromText<Nest>);
    }
    int32_t m_v;
    XML_ItemVect<Nest> m_kids;
};

QString NestedText(int depth) {
    QString text = QStringLiteral("<T><v>1</v><kids>");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<T><v>1</v><kids>");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</kids></T>");
    return text + QStringLiteral("</kids></T>");
}

int ReadDepth(const Nest& root) {
    int depth = 0;
    for (const Nest* n = &root; n->m_kids.GetCount() > 0 && n->m_kids[0]->m_v == 1; n = n->m_kids[0])
        ++depth;
    return depth;
}

} // namespace

TEST(XmlNode, DeeplyNestedNodesStopAtTheDepthLimitInsteadOfOverflowingTheStack) {
    Nest shallow;
    shallow.FromText(NestedText(100));
    EXPECT_EQ(ReadDepth(shallow), 100);

    // Some thousands of levels used to recurse until the stack ran out.
    Nest deep;
    deep.FromText(NestedText(6000));
    EXPECT_EQ(deep.m_v, 1);
    const int depth = ReadDepth(deep);
    EXPECT_GE(depth, 200);
    EXPECT_LT(depth, 6000);
}
