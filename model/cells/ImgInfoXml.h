#pragma once

#include "core/XmlNode.h"

#include <cstdint>

// The description stored with each picture of an image cell.
class ImgInfoXml : public XML_Node {
public:
    ImgInfoXml();
    void DeclareItems() override;

    QString name;
    int32_t width;  // -1 unknown
    int32_t height; // -1 unknown
};
