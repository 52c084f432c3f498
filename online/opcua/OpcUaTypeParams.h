#pragma once

#include "core/XmlNode.h"

#include <QString>

#include <cstdint>

// The type parameters of an OPC UA unit definition: the login and the backup endpoint. The
// password is written through the program's secret store, never in clear.
class OPCUATypeParams : public XML_Node {
public:
    OPCUATypeParams();
    void DeclareItems() override;

    int32_t Anonymous = 1; // non-zero: anonymous login; 0: user name and password
    QString User;
    QString Password;
    int32_t Secondary = 0; // non-zero: the backup endpoint may be used
    QString SecondaryNetId;
};
