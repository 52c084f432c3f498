#pragma once

#include <QString>

#include <regex>
#include <vector>

// A unit whose server items the generic OPC item dialog can list and read.
class IReadableOPCUnit {
public:
    virtual ~IReadableOPCUnit() = default;
    // The item IDs that the whole pattern (ECMAScript, case-sensitive) matches; false with
    // the error text when the server cannot be reached or the pattern does not compile.
    virtual bool FindMatchingItems(const QString& pattern, std::vector<QString>& items, QString& error) = 0;
    // The server as the dialogs name it.
    virtual QString GetSourceText() = 0;
    virtual bool OpenSession() = 0;
    virtual bool CloseSession() = 0;

    bool FindItems(const QString& pattern, std::vector<QString>& items, QString& error) {
        return FindMatchingItems(pattern, items, error);
    }
    QString GetServerNetId() { return GetSourceText(); }
};

// The item pattern of the dialogs' filter field as an ECMAScript expression; false with the
// error text "Invalid pattern" when it does not compile (no pattern is trusted to).
bool CompileItemPattern(const QString& pattern, std::regex& expression, QString& error);
