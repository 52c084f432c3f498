#pragma once

#include "core/XmlNode.h"

#include <memory>
#include <type_traits>

// The list item kind: an owned list of nodes of one element class, with a lock of its
// own. Callers hold the list's lock around each read, append and removal.
class XML_ItemVectBase {
public:
    XML_ItemVectBase() = default;
    virtual ~XML_ItemVectBase();
    XML_ItemVectBase(const XML_ItemVectBase&) = delete;
    XML_ItemVectBase& operator=(const XML_ItemVectBase&) = delete;

    // Deletes every element under the lock; the count becomes 0.
    void RemoveAll();
    // Deletes the element at the index under the lock; nothing for an index out of range.
    void RemoveAt(int index);
    int GetCount() const { return int(m_array.size()); }
    QRecursiveMutex& GetLock() const { return m_cs; }

protected:
    // Takes every occurrence of the element out of the list under the lock, keeping the order
    // of the others; the element is not deleted. True when something was taken out.
    bool RemoveNode(const XML_Node* element);

    void AddNode(XML_Node* element);
    XML_Node* NodeAt(int index) const { return m_array[size_t(index)]; }

private:
    friend void AppendItemVectText(QString& out, const XML_ItemVectBase& list);

    std::vector<XML_Node*> m_array;
    mutable QRecursiveMutex m_cs;
};

template <class T> class XML_ItemVect : public XML_ItemVectBase {
public:
    // Appends under the lock; the list owns the element from then on.
    void Add(T* element) { AddNode(element); }
    T* GetAt(int index) const { return static_cast<T*>(NodeAt(index)); }
    T* operator[](int index) const { return GetAt(index); }
    // Every occurrence of the element leaves the list, which no longer owns it; the caller
    // deletes it. False when it was not in the list.
    bool Remove(const T* element) { return RemoveNode(element); }
};

// The shape every list item shares: a pointer array, a count and a lock.
namespace LockedPtrArray {
template <class T> bool Remove(XML_ItemVect<T>& array, const T* element) {
    return array.Remove(element);
}
} // namespace LockedPtrArray

// Writer of list items: the elements' node texts one after another; no lock.
QString XmlItemVectToText(const void* member, uint32_t size);
// Appends what XmlItemVectToText gives.
void AppendItemVectText(QString& out, const XML_ItemVectBase& list);

// Reader of list items of element class T: empties the list, splits the text into its
// elements (a malformed text leaves the list empty) and reads one new T per element, in
// order, through its own FromText; an element of another name ends the reading.
template <class T> void XmlItemVectFromText(QStringView text, void* member, uint32_t /*size*/) {
    auto* list = static_cast<XML_ItemVect<T>*>(member);
    list->RemoveAll();
    std::vector<XmlElement> pairs;
    QStringView rest;
    if (!XmlSplitElements(text, pairs, rest))
        return;
    for (const XmlElement& pair : pairs) {
        auto element = std::make_unique<T>();
        if (pair.name != element->GetName())
            break;
        element->FromElementContent(pair.content);
        list->Add(element.release());
    }
}

// The element name of an item declaration as a shared text: every node of a class declares
// the same names, and each would otherwise make its own copies of them.
QString XmlItemName(const char* name);

// Item declarations for DeclareItems: each sets the member to its default and registers it.
void XmlAddInt(XML_Node& node, const char* name, int32_t& member, int32_t value);
void XmlAddDouble(XML_Node& node, const char* name, double& member, double value);
void XmlAddText(XML_Node& node, const char* name, QString& member);
// A byte block of sizeof(T): a fixed-size record stored byte for byte.
template <class T> void XmlAddBinary(XML_Node& node, const char* name, T& member, const T& value) {
    member = value;
    node.AddItem(XmlItemName(name), &member, uint32_t(sizeof(T)), XmlBinaryToText, XmlTextToBinary);
}
template <class T> void XmlAddList(XML_Node& node, const char* name, XML_ItemVect<T>& member) {
    member.RemoveAll();
    node.AddItem(XmlItemName(name), &member, 0, XmlItemVectToText, XmlItemVectFromText<T>);
}
// An owned child node: member gets a new default child, which the node deletes with itself.
template <class T> void XmlAddChild(XML_Node& node, const char* name, T*& member) {
    static_assert(std::is_base_of_v<XML_Node, T>);
    member = new T();
    void (*reader)(QStringView, void*, uint32_t) = XmlParseNode;
    node.AddItem(XmlItemName(name), &member, 0, XmlNodeToText, reader, true);
}
