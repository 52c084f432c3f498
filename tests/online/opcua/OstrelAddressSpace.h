#pragma once

// The address space of an Ostrel rack system for the server script: racks, slots, the card's
// "General" folder and channel folders with the variables and sub-folders the tree build reads.
// Node ids are the browse path joined by ".", in namespace 1.
#include "online/opcua/UaTestServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace ostreltest {

// One channel folder of a card.
struct ChannelSpec {
    QString name;
    std::optional<int> evaluation;
    std::optional<QString> pointId;
    bool timeData = true;
    bool voltageDc = true;
    // The "Analysis" folder: its "AnalysisId" (none: no folder).
    std::optional<int> analysisId;
    bool order = true;      // "Order" with "Na" to "Ne" and "OrderValid"
    std::vector<int> bands; // "Band%d" folders with their frequency range
    QString peakFolder;     // "PeakVue" or "PeakValue" (empty: none)
};

inline ChannelSpec Ch(const char* name, std::optional<int> evaluation, std::optional<QString> pointId = {},
                      std::optional<int> analysisId = {}) {
    ChannelSpec c;
    c.name = QString::fromLatin1(name);
    c.evaluation = evaluation;
    c.pointId = pointId;
    c.analysisId = analysisId;
    return c;
}

class OstrelSpace {
public:
    QString Folder(const QString& parentId, const QString& name) {
        const QString id = parentId.isEmpty() ? "ns=1;s=" + name : parentId + "." + name;
        m_Nodes.append(UaFolderNode(id, name, parentId));
        return id;
    }
    QString Var(const QString& parentId, const QString& name, const char* type, const QJsonValue& value,
                const char* status = nullptr) {
        const QString id = parentId + "." + name;
        m_Nodes.append(UaVariableNode(id, name, type, value, parentId, status));
        return id;
    }

    QString Rack(int n) { return Folder({}, QString("Rack%1").arg(n)); }
    QString Slot(const QString& rack, int n) {
        return Folder(rack, QString("Slot%1").arg(n, 2, 10, QChar('0')));
    }
    // "General" with the card type; a null name or profile leaves that variable out.
    QString Card(const QString& rack, int slot, int cardType, std::optional<QString> cardName,
                 std::optional<int> profile1 = {}, std::optional<int> profile2 = {}) {
        const QString s = Slot(rack, slot);
        const QString g = Folder(s, "General");
        Var(g, "CardTypeId", "Int32", cardType);
        if (cardName)
            Var(g, "CardName", "String", *cardName);
        if (profile1)
            Var(g, "ProfileId1", "Int32", *profile1);
        if (profile2)
            Var(g, "ProfileId2", "Int32", *profile2);
        return s;
    }
    QString Channel(const QString& slot, const ChannelSpec& c) {
        const QString ch = Folder(slot, c.name);
        if (c.evaluation)
            Var(ch, "Evaluation", "Int32", *c.evaluation);
        if (c.pointId)
            Var(ch, "PointId", "String", *c.pointId);
        Var(ch, "ChannelOK", "Boolean", true);
        Var(ch, "Value", "Double", 1.5);
        Var(ch, "Value0P", "Double", 2.5);
        Var(ch, "RotationFrequency", "Double", 25.0);
        Var(ch, "RotationSpeed", "Double", 1500.0);
        Var(ch, "Speed", "Double", 1490.0);
        if (c.voltageDc)
            Var(ch, "VoltageDC", "Double", -8.25);
        if (c.timeData)
            Var(ch, "TimeData", "ByteString", QString());
        if (c.analysisId) {
            const QString a = Folder(ch, "Analysis");
            Var(a, "AnalysisId", "Int32", *c.analysisId);
            if (c.order) {
                const QString o = Folder(a, "Order");
                Var(o, "OrderValid", "Boolean", true);
                for (const char* n : {"Na", "Nb", "Nc", "Nd", "Ne"}) {
                    const QString f = Folder(o, n);
                    Var(f, "Peak", "Double", 1.0);
                    Var(f, "Phase", "Double", 90.0);
                }
            }
            for (int b : c.bands) {
                const QString f = Folder(a, QString("Band%1").arg(b));
                Var(f, "Value", "Double", 0.5 * b);
                Var(f, "FrequencyRangeMin", "Double", 10.0 * b);
                Var(f, "FrequencyRangeMax", "Double", 100.0 * b);
            }
            if (!c.peakFolder.isEmpty()) {
                const QString f = Folder(a, c.peakFolder);
                Var(f, "Value", "Double", 3.5);
            }
        }
        return ch;
    }

    QJsonObject Config() const { return QJsonObject{{"nodes", m_Nodes}}; }

private:
    QJsonArray m_Nodes;
};

} // namespace ostreltest
