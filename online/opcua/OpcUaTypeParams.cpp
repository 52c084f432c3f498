#include "online/opcua/OpcUaTypeParams.h"

#include "core/ProgramSecrets.h"

OPCUATypeParams::OPCUATypeParams() : XML_Node(QStringLiteral("OPCUATypeParams")) {
    DeclareItems();
}

void OPCUATypeParams::DeclareItems() {
    Anonymous = 1;
    User.clear();
    Password.clear();
    Secondary = 0;
    SecondaryNetId.clear();
    AddItem(QStringLiteral("Anonymous"), &Anonymous, sizeof(Anonymous), XmlIntToText, XmlTextToInt);
    AddItem(QStringLiteral("User"), &User, 0, XmlStringToText, XmlTextToString);
    // Through the secret store: the element holds the protected form, never the clear text.
    AddItem(QStringLiteral("Password"), &Password, 0, XmlSecretToText, XmlTextToSecret);
    AddItem(QStringLiteral("Secondary"), &Secondary, sizeof(Secondary), XmlIntToText, XmlTextToInt);
    AddItem(QStringLiteral("SecondaryNetId"), &SecondaryNetId, 0, XmlStringToText, XmlTextToString);
}
