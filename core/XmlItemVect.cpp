#include "core/XmlItemVect.h"

#include <QMutexLocker>

#include <array>
#include <cstdint>
#include <cstring>

XML_ItemVectBase::~XML_ItemVectBase() {
    RemoveAll();
}

void XML_ItemVectBase::RemoveAll() {
    QMutexLocker lock(&m_cs);
    for (XML_Node* element : m_array)
        delete element;
    m_array.clear();
    m_array.shrink_to_fit();
}

void XML_ItemVectBase::RemoveAt(int index) {
    QMutexLocker lock(&m_cs);
    if (index < 0 || size_t(index) >= m_array.size())
        return;
    delete m_array[size_t(index)];
    m_array.erase(m_array.begin() + index);
}

bool XML_ItemVectBase::RemoveNode(const XML_Node* element) {
    QMutexLocker lock(&m_cs);
    size_t kept = 0;
    for (XML_Node* node : m_array) {
        if (node != element)
            m_array[kept++] = node;
    }
    const bool removed = kept != m_array.size();
    m_array.resize(kept);
    return removed;
}

void XML_ItemVectBase::AddNode(XML_Node* element) {
    QMutexLocker lock(&m_cs);
    m_array.push_back(element);
}

void AppendItemVectText(QString& out, const XML_ItemVectBase& list) {
    for (const XML_Node* element : list.m_array)
        AppendNodeText(out, *element);
}

QString XmlItemVectToText(const void* member, uint32_t /*size*/) {
    QString out;
    AppendItemVectText(out, *static_cast<const XML_ItemVectBase*>(member));
    return out;
}

QString XmlItemName(const char* name) {
    if (!name)
        return {};
    // Looked up by the address of the name, and the name compared with the slot's copy of it,
    // so that a name in a buffer that later holds another name never gives the old one. Two
    // names on one slot take turns. A slot is one cache line.
    struct alignas(64) Slot {
        const char* key = nullptr;
        QString text;
        char copy[32] = {};
    };
    constexpr int kSlotBits = 11;
    thread_local std::array<Slot, size_t(1) << kSlotBits> cache;
    // Names lie close together: the address is mixed before its top bits pick the slot.
    const uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull;
    Slot& slot = cache[size_t(mixed >> (64 - kSlotBits))];
    if (slot.key == name && std::strncmp(slot.copy, name, sizeof slot.copy) == 0 &&
        (slot.copy[sizeof slot.copy - 1] == 0 || slot.text == QLatin1StringView(name)))
        return slot.text;
    slot.text = QString::fromLatin1(name);
    slot.key = name;
    const size_t n = strnlen(name, sizeof slot.copy);
    std::memcpy(slot.copy, name, n);
    std::memset(slot.copy + n, 0, sizeof slot.copy - n);
    return slot.text;
}

void XmlAddInt(XML_Node& node, const char* name, int32_t& member, int32_t value) {
    member = value;
    node.AddItem(XmlItemName(name), &member, 4, XmlIntToText, XmlTextToInt);
}

void XmlAddDouble(XML_Node& node, const char* name, double& member, double value) {
    member = value;
    node.AddItem(XmlItemName(name), &member, 8, XmlDoubleToText, XmlTextToDouble);
}

void XmlAddText(XML_Node& node, const char* name, QString& member) {
    member.clear();
    node.AddItem(XmlItemName(name), &member, 0, XmlStringToText, XmlTextToString);
}
