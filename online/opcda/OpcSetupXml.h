#pragma once

#include "core/XmlItemVect.h"
#include "online/opcda/OpcTree.h"

#include <QString>

#include <cstdint>
#include <vector>

// The generic OPC configuration as a file of the user's choice: units recognised again by
// their identity text (NetId " - " ProgID), each with its items.

class XML_OPC_LINE : public XML_Node {
public:
    XML_OPC_LINE();
    void DeclareItems() override;

    QString Line;
    int32_t Enabled;
    QString Unit; // "unit, prefix, text, code page"
};

class XML_OPC_UNIT : public XML_Node {
public:
    XML_OPC_UNIT();
    void DeclareItems() override;

    QString Ident;
    XML_ItemVect<XML_OPC_LINE> Lines;
};

class XML_OPC_SETUP : public XML_Node {
public:
    XML_OPC_SETUP();
    void DeclareItems() override;

    // Read by the list reader of the XML core: a list stops at its first foreign element.
    XML_ItemVect<XML_OPC_UNIT> Units;
};

// The setup of the configuration: one unit element per entry, lines with them.
void BuildOpcSetup(const OpcGenericConfig& config, XML_OPC_SETUP& setup);
// Replaces the configuration by one entry per unit in the given order, each with the lines of
// the setup's unit elements of the same identity text.
void ApplyOpcSetup(const XML_OPC_SETUP& setup, const std::vector<IReadableOPCUnit*>& units,
                   OpcGenericConfig& config);

// Writes the setup as UTF-16LE text with byte-order mark and CR LF line ends; a failure to
// write is not reported, as the dialog reports none.
bool SaveOpcSetupFile(const QString& path, const OpcGenericConfig& config);
// Reads the file back into the configuration; false, the configuration unchanged, when the
// file can't be read.
bool LoadOpcSetupFile(const QString& path, const std::vector<IReadableOPCUnit*>& units,
                      OpcGenericConfig& config);
