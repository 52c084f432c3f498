/*
 * Turns the generic OPC configuration into an XML tree and back, and moves that tree to and from a
 * text file. Saving runs BuildOpcSetup and writes the tree's text; loading parses the text and
 * passes it to ApplyOpcSetup, which fills entries for the caller's units and makes no units
 * itself. A unit finds its saved lines again by its source text alone, so lines saved under a text
 * that no given unit has are dropped.
 */
#include "online/opcda/OpcSetupXml.h"

#include "core/TextFiles.h"
#include "online/units/IReadableOPCUnit.h"
#include "settings/IniRW.h"

#include <QMutexLocker>

XML_OPC_LINE::XML_OPC_LINE() : XML_Node(QStringLiteral("XML_OPC_LINE")) {
    XML_OPC_LINE::DeclareItems();
}

void XML_OPC_LINE::DeclareItems() {
    XmlAddText(*this, "Line", Line);
    XmlAddInt(*this, "Enabled", Enabled, 0);
    XmlAddText(*this, "Unit", Unit);
}

XML_OPC_UNIT::XML_OPC_UNIT() : XML_Node(QStringLiteral("XML_OPC_UNIT")) {
    XML_OPC_UNIT::DeclareItems();
}

void XML_OPC_UNIT::DeclareItems() {
    XmlAddText(*this, "Ident", Ident);
    XmlAddList(*this, "Lines", Lines);
}

XML_OPC_SETUP::XML_OPC_SETUP() : XML_Node(QStringLiteral("XML_OPC_SETUP")) {
    XML_OPC_SETUP::DeclareItems();
}

void XML_OPC_SETUP::DeclareItems() {
    XmlAddList(*this, "Units", Units);
}

void BuildOpcSetup(const OpcGenericConfig& config, XML_OPC_SETUP& setup) {
    setup.Units.RemoveAll();
    for (const OpcGenericEntry& entry : config) {
        auto* unit = new XML_OPC_UNIT();
        if (entry.Unit)
            unit->Ident = entry.Unit->GetSourceText();
        for (const OpcGenericLine& line : entry.Lines) {
            auto* element = new XML_OPC_LINE();
            element->Line = line.Tag;
            element->Enabled = line.Enabled ? 1 : 0;
            element->Unit = FormatUnit(line.Unit);
            unit->Lines.Add(element);
        }
        setup.Units.Add(unit);
    }
}

void ApplyOpcSetup(const XML_OPC_SETUP& setup, const std::vector<IReadableOPCUnit*>& units,
                   OpcGenericConfig& config) {
    config.clear();
    // Kept index for index with config, so each unit is asked for its text once and not again for
    // every saved element.
    std::vector<QString> idents;
    for (IReadableOPCUnit* unit : units) {
        config.push_back(OpcGenericEntry{unit, {}});
        idents.push_back(unit ? unit->GetSourceText() : QString());
    }
    QMutexLocker unitsLock(&setup.Units.GetLock());
    for (int u = 0; u < setup.Units.GetCount(); ++u) {
        const XML_OPC_UNIT* unit = setup.Units[u];
        size_t found = 0;
        // The first unit with the text takes the lines; a second unit with an equal text stays
        // empty. Null units keep their place in config but are passed over here.
        while (found < config.size() && (!config[found].Unit || idents[found] != unit->Ident))
            ++found;
        if (found == config.size())
            continue;
        QMutexLocker linesLock(&unit->Lines.GetLock());
        for (int k = 0; k < unit->Lines.GetCount(); ++k) {
            const XML_OPC_LINE* element = unit->Lines[k];
            OpcGenericLine line;
            line.Tag = element->Line;
            // The value 1 alone switches a line on; 0 or any other number reads as off.
            line.Enabled = element->Enabled == 1;
            // A unit text that can't be parsed costs the line its unit, not its place in the
            // configuration.
            if (!ParseUnit(element->Unit, line.Unit))
                line.Unit = k220::UnitNone;
            config[found].Lines.push_back(line);
        }
    }
}

bool SaveOpcSetupFile(const QString& path, const OpcGenericConfig& config) {
    XML_OPC_SETUP setup;
    BuildOpcSetup(config, setup);
    return WriteUnicodeTextFile(path, setup.ToText(), false);
}

bool LoadOpcSetupFile(const QString& path, const std::vector<IReadableOPCUnit*>& units,
                      OpcGenericConfig& config) {
    QString text;
    if (!ReadUnicodeTextFile(path, text))
        return false;
    XML_OPC_SETUP setup;
    setup.FromText(text);
    ApplyOpcSetup(setup, units, config);
    return true;
}
