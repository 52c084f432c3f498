// Node texts from outside (database columns, files) read into nodes of every item kind, with
// a child node, a list and a list of nested trees; the text the node then writes reads again.
#include "core/XmlItemVect.h"
#include "core/XmlNode.h"

#include "FuzzSupport.h"

#include <json/json.h>

#include <cstring>

namespace {

class Leaf : public XML_Node {
public:
    Leaf() : XML_Node(QStringLiteral("Leaf")) {
        AddItem(QStringLiteral("a"), &a, 4, XmlIntToText, XmlTextToInt);
        AddItem(QStringLiteral("s"), &s, 0, XmlStringToText, XmlTextToString);
    }
    int32_t a = 0;
    QString s;
};

// Trees nest through their lists to any depth the text gives.
class Tree : public XML_Node {
public:
    Tree() : XML_Node(QStringLiteral("T")) {
        AddItem(QStringLiteral("v"), &v, 8, XmlDoubleToText, XmlTextToDouble);
        AddItem(QStringLiteral("kids"), &kids, 0, XmlItemVectToText, XmlItemVectFromText<Tree>);
    }
    double v = 0;
    XML_ItemVect<Tree> kids;
};

class AllKinds : public XML_Node {
public:
    AllKinds() : XML_Node(QStringLiteral("AllKinds")) {
        AddItem(QStringLiteral("int"), &m_int, 4, XmlIntToText, XmlTextToInt);
        AddItem(QStringLiteral("int64"), &m_int64, 8, XmlInt64ToText, XmlTextToInt64);
        AddItem(QStringLiteral("double"), &m_double, 8, XmlDoubleToText, XmlTextToDouble);
        AddItem(QStringLiteral("float"), &m_float, 4, XmlFloatToText, XmlTextToFloat);
        AddItem(QStringLiteral("bin"), m_bin, sizeof m_bin, XmlBinaryToText, XmlTextToBinary);
        AddItem(QStringLiteral("text"), &m_text, 0, XmlStringToText, XmlTextToString);
        m_child = new Leaf;
        AddItem(QStringLiteral("child"), &m_child, 0, XmlNodeToText, XmlParseNode, true);
        AddItem(QStringLiteral("list"), &m_list, 0, XmlItemVectToText, XmlItemVectFromText<Leaf>);
        AddItem(QStringLiteral("tree"), &m_tree, 0, XmlItemVectToText, XmlItemVectFromText<Tree>);
        AddItem(QStringLiteral("json"), &m_json, 0, XmlJsonToText, XmlTextToJson);
        // A second item of an existing name: the first unread element of it.
        AddItem(QStringLiteral("int"), &m_int2, 4, XmlIntToText, XmlTextToInt);
    }
    int32_t m_int = 0;
    int64_t m_int64 = 0;
    double m_double = 0;
    float m_float = 0;
    uint8_t m_bin[5] = {};
    QString m_text;
    Leaf* m_child;
    XML_ItemVect<Leaf> m_list;
    XML_ItemVect<Tree> m_tree;
    Json::Value m_json;
    int32_t m_int2 = 0;
};

void Read(XML_Node& node, const QString& text) {
    try {
        node.FromText(text);
    } catch (const XmlException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks how the rest becomes text: UTF-8 or UTF-16LE, as both are stored.
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    QString text;
    if (data[0] & 1) {
        text.resize(n / 2);
        std::memcpy(text.data(), rest, size_t(n / 2) * 2);
    } else {
        text = QString::fromUtf8(rest, n);
    }

    AllKinds node;
    Read(node, text);
    AllKinds again;
    Read(again, node.ToText());
    Leaf leaf;
    try {
        leaf.FromElementContent(text);
    } catch (const XmlException&) {
    }
    std::vector<XmlElement> pairs;
    QStringView tail;
    XmlSplitElements(text, pairs, tail);
    return 0;
}
