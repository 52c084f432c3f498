#pragma once

#include "online/opcua/ua/UaServices.h"
#include "online/opcua/ua/UaTypes.h"
#include "platform/WinTime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class COPCUA_Unit;
class COPCUA_Node_Folder;
class COPCUA_Node_Variable;

// What a unit knows of its server's address space: folders (objects) that learn their
// children from the server on the first look below them, and variables with their last read.
// The tree is guarded by the unit's tree lock; every call into the client by its client lock.
class COPCUA_Node {
public:
    // From a browse reference (null: the null node id and an empty name).
    COPCUA_Node(COPCUA_Unit* unit, const ua::ReferenceDescription* reference, COPCUA_Node_Folder* parent);
    // From a node-id text; the name is the text.
    COPCUA_Node(COPCUA_Unit* unit, const QString& nodeIdText, COPCUA_Node_Folder* parent);
    virtual ~COPCUA_Node();
    COPCUA_Node(const COPCUA_Node&) = delete;
    COPCUA_Node& operator=(const COPCUA_Node&) = delete;

    virtual bool IsVariable() const { return false; }
    // The names from the root down, joined by "\"; the root gives its own name.
    QString GetPath() const;

    QString Name;
    ua::NodeId NodeId;
    COPCUA_Node_Folder* Parent = nullptr; // not owned; null for the root
    COPCUA_Unit* Unit = nullptr;          // not owned
};

class COPCUA_Node_Folder : public COPCUA_Node {
public:
    using COPCUA_Node::COPCUA_Node;
    ~COPCUA_Node_Folder() override;

    // The children, browsed on the first call and after a failed browse; false (empty list)
    // when the browse failed.
    bool LoadChildren(std::vector<COPCUA_Node*>& children);
    // First child of the kind whose name is the text (exact, case-sensitive); out unchanged
    // when none is found.
    bool FindFolder(const QString& name, COPCUA_Node_Folder*& folder);
    bool FindVariable(const QString& name, COPCUA_Node_Variable*& variable);
    // FindVariable and a Good Read, then the value.
    bool ReadString(const QString& name, QString& out);
    bool ReadDouble(const QString& name, double& out);
    bool ReadUInt64(const QString& name, uint64_t& out);

    int ChildrenLoaded = 0;             // the result of the last browse
    std::vector<COPCUA_Node*> Children; // owned, in the server's order
};

class COPCUA_Node_Variable : public COPCUA_Node {
public:
    using COPCUA_Node::COPCUA_Node;

    bool IsVariable() const override { return true; }

    // Synchronous read of the Value attribute; true when the status is Good. BadDisconnect
    // without a server call when the unit is not connected.
    bool Read();
    bool GetDouble(double& out, QString& error) const;
    bool GetFloat(float& out) const;
    bool GetBool(bool& out) const;
    bool GetUInt64(uint64_t& out) const;
    bool GetSourceTime(FILETIME& out) const;
    bool HasValue() const { return HasValueFlag != 0; }

    ua::Variant Value;
    int64_t SourceTime = 0; // DateTime ticks (100 ns since 1601)
    int32_t HasValueFlag = 0;
    ua::StatusCode Status = ua::status::Good;

private:
    // The quality gate of the conversions.
    bool QualityOk() const;
};

// The node id of a text "ns=N;i=M", "ns=N;s=T" or "N:T"; the null node id for anything else.
// String identifiers are UTF-8, at most 511 bytes, up to the first white space.
ua::NodeId ParseNodeIdText(const QString& text);
// An OPC UA string decoded from UTF-8.
QString UaStringToCString(const QByteArray& text);
