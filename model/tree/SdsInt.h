#pragma once

#include "core/XmlNode.h"

#include <cstdint>

// The integer element of the parameter lists: "SDS_INT" with its value in "iVal".
class SDS_INT : public XML_Node {
public:
    SDS_INT();
    explicit SDS_INT(int32_t value);
    void DeclareItems() override;

    int32_t iVal; // INT_MAX
};
