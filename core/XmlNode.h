#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <stdexcept>
#include <vector>

// The XML-like text form that every parameter object is stored in: elements only, no
// declaration, attributes or indentation, and escapes of its own for text values. A node
// class registers its members as named items; writing, reading and copying come from
// the base. Reading finds each item's element by name in any order, ignores elements no
// item claims and leaves an item whose element is missing as it was, so texts of older
// and newer versions of a class stay readable.

// Item writer: the value text of the member at `member` (`size` bytes for fixed-size kinds).
using XmlWriterFn = QString (*)(const void* member, uint32_t size);
// Item reader: sets the member from its value text.
using XmlReaderFn = void (*)(QStringView text, void* member, uint32_t size);

// Raised by readers that cannot go on ("Bin Size ERR"); reading of the node is abandoned.
class XmlException : public std::runtime_error {
public:
    explicit XmlException(const char* what) : std::runtime_error(what) {}
};

// One registered member of a node.
struct XmlItem {
    QString name;       // element name
    void* member;       // address of the member inside the node object
    uint32_t size;      // bytes of a fixed-size member, 0 otherwise
    uint8_t owned;      // child-node item: the member holds an owned XML_Node pointer
    XmlWriterFn writer; // never null
    XmlReaderFn reader; // null: written, never read
};

// One top-level element found by XmlSplitElements; both views point into the split text.
struct XmlElement {
    QStringView name;
    QStringView content;
};

class XML_Node {
public:
    explicit XML_Node(const QString& name);
    virtual ~XML_Node();
    // Registers the class's items (the base has none). Derived constructors call their own
    // declaration once, right after the base constructor; it sets each member's default,
    // then registers it, in the order in which the items are to be written.
    virtual void DeclareItems() {}
    // Sets the members back to their defaults; the serialiser never calls it.
    virtual void ResetValues() {}
    // Called by FromText after all items were read, still under the node's lock.
    virtual void OnAfterRead() {}

    XML_Node(const XML_Node&) = delete;
    XML_Node& operator=(const XML_Node&) = delete;

    // Appends an item; duplicates are not looked for. Called during construction, no lock.
    // A child-node item's member is an XML_Node pointer (or a pointer to a class whose
    // first base is XML_Node); with `owned` set the node deletes that child with itself.
    void AddItem(const QString& name, void* member, uint32_t size, XmlWriterFn writer, XmlReaderFn reader,
                 bool owned = false);

    QString GetName() const { return m_name; }
    // The node's recursive lock (held by FromText and by the compressed forms).
    QRecursiveMutex& GetLock() const { return m_cs; }

    // The node text: "<name>", every item as "<item>value</item>\n", "</name>\n". No lock.
    QString ToText() const;
    // Reads the items from a node text under the node's lock, then OnAfterRead. A text
    // without the node's element changes nothing, and of a malformed one only the elements
    // before the fault are read; XmlException from a reader passes through (OnAfterRead is
    // then not called, items read before it keep their new values).
    void FromText(QString text);
    // As FromText of "<name>" + content + "</name>\n": how list readers fill a new element.
    void FromElementContent(QStringView content);
    // Copies every item into a target of the same element name through the text form.
    // Only the target is locked; nothing for a null target.
    void CopyTo(XML_Node* target) const;

    // The node text packed as a compressed block (UTF-16LE, no terminator), under the
    // node's lock; the caller frees the buffer with free(). False (size 0) without memory.
    bool ToCompressedBlock(uint8_t*& buffer, uint32_t& size) const;
    // Reads a block made by ToCompressedBlock into the node, under its lock; a damaged or
    // oversized block leaves the node unchanged.
    void FromCompressedBlock(const uint8_t* block, uint64_t blockSize);

private:
    friend void XmlParseNode(QString& text, void* member, uint32_t size);
    friend void XmlParseNode(QStringView text, void* member, uint32_t size);
    friend void AppendNodeText(QString& out, const XML_Node& node);

    // Reads the items from an LF-free node content.
    void ReadContent(QStringView content);

    mutable QRecursiveMutex m_cs;
    const QString m_name;
    std::vector<XmlItem> m_items;
};

// Writers and readers of the item kinds.
QString XmlIntToText(const void* member, uint32_t size); // int32: "%d"
void XmlTextToInt(QStringView text, void* member, uint32_t size);
QString XmlInt64ToText(const void* member, uint32_t size); // int64: "%lld"
void XmlTextToInt64(QStringView text, void* member, uint32_t size);
// double: "MAX" for the largest finite double, else "DX" and its 8 bytes in memory order as
// "%02X" pairs. Read back: "MAX", the "DX" form (at most 8 pairs, other bytes kept), or
// any other text as a decimal number in the C locale.
QString XmlDoubleToText(const void* member, uint32_t size);
void XmlTextToDouble(QStringView text, void* member, uint32_t size);
// float: "MAX" for the largest finite float, else its 4 bytes as "%02X" pairs, no prefix.
QString XmlFloatToText(const void* member, uint32_t size);
void XmlTextToFloat(QStringView text, void* member, uint32_t size);
// byte block of `size` bytes: the count as "%09d", then "%02X" per byte. A text shorter
// than 9 characters raises XmlException("Bin Size ERR").
QString XmlBinaryToText(const void* member, uint32_t size);
void XmlTextToBinary(QStringView text, void* member, uint32_t size);
// QString: "<" written "&$&lt##" and ">" written "&$&gt##", nothing else escaped.
QString XmlStringToText(const void* member, uint32_t size);
void XmlTextToString(QStringView text, void* member, uint32_t size);
// The same for a text whose line feeds are its own (the writer's are dropped either way).
void XmlTextToStringKeepingLineFeeds(QStringView text, void* member, uint32_t size);

// Json::Value: its styled JSON text, placed in the element unescaped ("Json err" when it
// cannot be written). Read back by clearing the value and, for a text that is not empty,
// parsing it; a text that does not parse is not reported.
QString XmlJsonToText(const void* member, uint32_t size);
void XmlTextToJson(QStringView text, void* member, uint32_t size);

// Writer of child-node items and body of XML_Node::ToText; the member holds the node
// pointer (a null pointer writes nothing).
QString XmlNodeToText(const void* member, uint32_t size);
// Reader of child-node items and body of XML_Node::FromText: removes every LF from the
// text in place, cuts it down to the content between the first "<name>" and the last
// "</name>" and reads the items from it. Takes no lock and does not call OnAfterRead.
void XmlParseNode(QString& text, void* member, uint32_t size);
void XmlParseNode(QStringView text, void* member, uint32_t size);

// Splits a text into its top-level elements (nested elements of the same name counted).
// False on a malformed element; the pairs found before it stay. Text after the last
// element that holds no "<" becomes the rest.
bool XmlSplitElements(QStringView text, std::vector<XmlElement>& pairs, QStringView& rest);

// Appends a node's text to `out` (what ToText gives, without the intermediate copies).
void AppendNodeText(QString& out, const XML_Node& node);
