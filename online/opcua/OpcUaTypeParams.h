#pragma once

#include "core/XmlNode.h"

#include <QString>

#include <cstdint>

// The type parameters of an OPC UA unit definition: the login and the backup endpoint. The
// password is never written in clear: under the database's key (DbSecretKeys) of PasswordKeyId,
// else the data folder's; the data folder's form and an older clear text are read as they are.
class OPCUATypeParams : public XML_Node {
public:
    OPCUATypeParams();
    void DeclareItems() override;

    int32_t Anonymous = 1; // non-zero: anonymous login; 0: user name and password
    QString User;
    QString Password;
    int32_t Secondary = 0; // non-zero: the backup endpoint may be used
    QString SecondaryNetId;
    // Not items: the id of the key the password is written under, and the stored text of a
    // password that could not be turned back.
    QString PasswordKeyId;
    QString PasswordUnread;
};
