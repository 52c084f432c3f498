/*
 * Binds the members of Label and Labels to named items of their XML form, each with its default.
 * The constructors do the binding, so a new Label starts with no item and no record (-1 for both).
 * When a stored text is read, ReadLabelList rebuilds the list and keeps its lock until the last
 * label is in.
 */
#include "model/cells/Labels.h"

#include "model/cells/CellXml.h"

#include <QMutexLocker>

Label::Label() : XML_Node(QStringLiteral("Label")) {
    Label::DeclareItems();
}

void Label::DeclareItems() {
    XmlAddText(*this, "guid", guid);
    XmlAddInt(*this, "graphType", graphType, 0);
    XmlAddInt(*this, "isBranch", isBranch, 0);
    XmlAddInt(*this, "itemId", itemId, -1);
    XmlAddInt(*this, "recordId", recordId, -1);
    XmlAddInt(*this, "type", type, 0);
    XmlAddInt(*this, "displayPart", displayPart, 0);
    XmlAddText(*this, "text", text);
    XmlAddDouble(*this, "text_posX", text_posX, 0.0);
    XmlAddDouble(*this, "text_posY", text_posY, 0.0);
    XmlAddDouble(*this, "link_posX", link_posX, 0.0);
    XmlAddDouble(*this, "link_posY", link_posY, 0.0);
    XmlAddInt(*this, "axeXUnit", axeXUnit, 0);
    XmlAddUnit(*this, "_unitX", _unitX);
    XmlAddUnit(*this, "unitY", unitY);
    XmlAddDouble(*this, "value", value, 0.0);
}

Labels::Labels() : XML_Node(QStringLiteral("Labels")) {
    Labels::DeclareItems();
}

Labels::~Labels() {
    vLabels.RemoveAll();
}

void Labels::DeclareItems() {
    // Emptied before the item is declared, so declaring again starts from an empty list.
    vLabels.RemoveAll();
    AddItem(QStringLiteral("vLabels"), &vLabels, 0, XmlItemVectToText, ReadLabelList);
}

void ReadLabelList(QStringView text, void* member, uint32_t size) {
    auto* list = static_cast<XML_ItemVect<Label>*>(member);
    QMutexLocker lock(&list->GetLock());
    XmlItemVectFromText<Label>(text, member, size);
}
