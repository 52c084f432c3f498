#pragma once

#include <QString>

#include <vector>

// The OPC units' own interface beside IOnlineUnit: listing server items, the server's
// network id, and the session.
class IReadableOPCUnit {
public:
    virtual ~IReadableOPCUnit() = default;
    // The items whose path matches the pattern (ECMAScript, whole match).
    virtual bool FindMatchingItems(const QString& pattern, std::vector<QString>& items, QString& error) = 0;
    virtual QString GetSourceText() const = 0;
    virtual bool OpenSession() = 0;
    virtual bool CloseSession() = 0;
};
