#include "core/XmlItemVect.h"

#include <QMutexLocker>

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

void XmlAddInt(XML_Node& node, const char* name, int32_t& member, int32_t value) {
    member = value;
    node.AddItem(QString::fromLatin1(name), &member, 4, XmlIntToText, XmlTextToInt);
}

void XmlAddDouble(XML_Node& node, const char* name, double& member, double value) {
    member = value;
    node.AddItem(QString::fromLatin1(name), &member, 8, XmlDoubleToText, XmlTextToDouble);
}

void XmlAddText(XML_Node& node, const char* name, QString& member) {
    member.clear();
    node.AddItem(QString::fromLatin1(name), &member, 0, XmlStringToText, XmlTextToString);
}
