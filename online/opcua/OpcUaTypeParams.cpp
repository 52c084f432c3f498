/*
 * Ties the login and backup endpoint members to named XML items, through which the text form is
 * read and written; defaults are set first and stand for whatever a text leaves out.
 */
#include "online/opcua/OpcUaTypeParams.h"

#include "core/DbSecrets.h"

OPCUATypeParams::OPCUATypeParams() : XML_Node(QStringLiteral("OPCUATypeParams")) {
    DeclareItems();
}

void OPCUATypeParams::DeclareItems() {
    Anonymous = 1;
    User.clear();
    Password.clear();
    PasswordKeyId.clear();
    PasswordUnread.clear();
    Secondary = 0;
    SecondaryNetId.clear();
    AddItem(QStringLiteral("Anonymous"), &Anonymous, sizeof(Anonymous), XmlIntToText, XmlTextToInt);
    AddItem(QStringLiteral("User"), &User, 0, XmlStringToText, XmlTextToString);
    // The element holds the protected form, never the clear text.
    using P = OPCUATypeParams;
    // Gets the whole object, not one member's address, because the conversion handles the
    // password, its key id and the unread text together.
    AddItem(QStringLiteral("Password"), this, 0,
            XmlDbSecretItemToText<P, &P::Password, &P::PasswordKeyId, &P::PasswordUnread>,
            XmlTextToDbSecretItem<P, &P::Password, &P::PasswordKeyId, &P::PasswordUnread>);
    AddItem(QStringLiteral("Secondary"), &Secondary, sizeof(Secondary), XmlIntToText, XmlTextToInt);
    AddItem(QStringLiteral("SecondaryNetId"), &SecondaryNetId, 0, XmlStringToText, XmlTextToString);
}
