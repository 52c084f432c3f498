#pragma once

#include <QString>

#include <utility>
#include <vector>

// The band ids of a copy into another database: each old id with the new id it was given,
// in the order the copy met them.
class BandIdMap {
public:
    void Add(const QString& oldId, const QString& newId) { m_pairs.emplace_back(oldId, newId); }
    // The new id of the first pair of exactly that old id; empty for none.
    QString Lookup(const QString& oldId) const {
        for (const auto& [from, to] : m_pairs) {
            if (from == oldId)
                return to;
        }
        return {};
    }

private:
    std::vector<std::pair<QString, QString>> m_pairs;
};
