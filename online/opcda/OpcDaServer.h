#pragma once

// The OPC DA server layer: interfaces of ours shaped like the OPC Data Access 2.0 custom
// interfaces that the COM worker calls, with reference counting and interface queries, so
// that the worker's acquire-and-release steps stay as they are with COM. What a server
// returns are owned C++ values: nothing is freed with task memory and no BSTR is allocated.

#include "platform/WinTime.h"

#include <QString>

#include <cstdint>
#include <vector>

using HRESULT = int32_t;
using VARTYPE = uint16_t;

// Results, with the standard values (the messages print them in hexadecimal).
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = int32_t(0x80004005u);
inline constexpr HRESULT E_ACCESSDENIED = int32_t(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = int32_t(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
inline constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
inline constexpr HRESULT CO_E_CLASSSTRING = int32_t(0x800401F3u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = int32_t(0x800401F0u);
inline constexpr HRESULT CO_S_NOTALLINTERFACES = 0x00080012;
inline constexpr HRESULT RPC_S_SERVER_UNAVAILABLE_HR = int32_t(0x800706BAu); // the server cannot be reached
inline constexpr HRESULT OPC_E_INVALIDHANDLE = int32_t(0xC0040001u);
inline constexpr HRESULT OPC_E_UNKNOWNITEMID = int32_t(0xC0040007u);
inline constexpr HRESULT OPC_E_DUPLICATENAME = int32_t(0xC004000Cu);

inline bool Failed(HRESULT hr) {
    return hr < 0;
}

// The current system time as UTC FILETIME ticks, as servers stamp their values.
uint64_t GetUtcFileTimeTicks();

// Variant types with the standard numbers.
inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_I1 = 16;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_UINT = 23;
inline constexpr VARTYPE VT_ARRAY = 0x2000;

// Browse and read constants.
inline constexpr int OPC_BRANCH = 1;
inline constexpr int OPC_LEAF = 2;
inline constexpr int OPC_FLAT = 3;
inline constexpr int OPC_BROWSE_UP = 1;
inline constexpr int OPC_BROWSE_DOWN = 2;
inline constexpr int OPC_BROWSE_TO = 3;
inline constexpr int OPC_DS_CACHE = 1;
inline constexpr int OPC_DS_DEVICE = 2;
inline constexpr uint16_t OPC_QUALITY_GOOD = 0xC0;
inline constexpr uint16_t OPC_QUALITY_BAD = 0x00;

// An item value: its type and its value. Integers and VT_BOOL (true held as -1) are in
// intVal, VT_R4 and VT_R8 in realVal, VT_BSTR in text; a one-dimensional array (VT_ARRAY
// combined with the element type) holds its elements as doubles, or is null.
struct OpcVariant {
    VARTYPE vt = VT_EMPTY;
    int64_t intVal = 0;
    double realVal = 0;
    QString text;
    std::vector<double> array;
    bool nullArray = false;

    static OpcVariant Int(VARTYPE type, int64_t value); // wrapped to the type's width
    static OpcVariant Real(VARTYPE type, double value); // VT_R4 rounds to float
    static OpcVariant Bool(bool value);
    static OpcVariant Text(const QString& value);
    // Elements wrapped or rounded to the element type.
    static OpcVariant Array(VARTYPE elementType, std::vector<double> elements);
    static OpcVariant NullArray(VARTYPE elementType);

    bool IsArray() const { return (vt & VT_ARRAY) != 0; }
    VARTYPE ElementType() const { return VARTYPE(vt & ~VT_ARRAY); }
    // The variant's own clearing: empty again.
    void Clear() { *this = OpcVariant(); }
    friend bool operator==(const OpcVariant&, const OpcVariant&) = default;
};

// Interface identifiers of ours.
enum class OpcIid {
    Unknown,
    OPCServer,
    BrowseServerAddressSpace,
    GroupStateMgt,
    ItemMgt,
    SyncIO,
    EnumString,
};

// The base of every server object's interface: reference counts and interface queries.
class IOpcUnknown {
public:
    // S_OK with one more reference in out, or E_NOINTERFACE with out null.
    virtual HRESULT QueryInterface(OpcIid iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    // The object deletes itself with its last reference.
    virtual uint32_t Release() = 0;

protected:
    virtual ~IOpcUnknown() = default;
};

// An enumerator of texts (browse results).
class IEnumString : public IOpcUnknown {
public:
    // Up to count texts appended to out; S_OK when count were given, S_FALSE when fewer.
    virtual HRESULT Next(uint32_t count, std::vector<QString>& out, uint32_t* fetched) = 0;
};

struct OPCITEMDEF {
    QString szAccessPath;
    QString szItemID;
    bool bActive = true;
    uint32_t hClient = 0;
    std::vector<uint8_t> blob;
    VARTYPE vtRequestedDataType = VT_EMPTY;
};

struct OPCITEMRESULT {
    uint32_t hServer = 0;
    VARTYPE vtCanonicalDataType = VT_EMPTY;
    uint32_t dwAccessRights = 0;
    std::vector<uint8_t> blob;
};

struct OPCITEMSTATE {
    uint32_t hClient = 0;
    FILETIME ftTimeStamp; // UTC
    uint16_t wQuality = 0;
    OpcVariant vDataValue;
};

class IOPCServer : public IOpcUnknown {
public:
    // A new group with a unique name; the group object comes back as the asked interface.
    virtual HRESULT AddGroup(const QString& name, bool active, uint32_t requestedUpdateRate,
                             uint32_t hClientGroup, int32_t timeBias, float percentDeadband, uint32_t lcid,
                             uint32_t& hServerGroup, uint32_t& revisedUpdateRate, OpcIid riid,
                             IOpcUnknown*& group) = 0;
    virtual HRESULT RemoveGroup(uint32_t hServerGroup, bool force) = 0;
};

class IOPCBrowseServerAddressSpace : public IOpcUnknown {
public:
    // browseType: OPC_BRANCH, OPC_LEAF (names at the current position) or OPC_FLAT (item IDs).
    // S_OK with an enumerator, S_FALSE with an empty one when nothing matched.
    virtual HRESULT BrowseOPCItemIDs(int browseType, const QString& filter, VARTYPE dataTypeFilter,
                                     uint32_t accessRightsFilter, IEnumString*& result) = 0;
    virtual HRESULT ChangeBrowsePosition(int direction, const QString& name) = 0;
    virtual HRESULT GetItemID(const QString& itemDataId, QString& itemId) = 0;
};

// The group object.
class IOPCGroupStateMgt : public IOpcUnknown {
public:
    virtual HRESULT GetState(uint32_t& updateRate, bool& active, QString& name) = 0;
};

class IOPCItemMgt : public IOpcUnknown {
public:
    // One result and one error per item; S_FALSE when some item failed.
    virtual HRESULT AddItems(uint32_t count, const OPCITEMDEF* items, std::vector<OPCITEMRESULT>& results,
                             std::vector<HRESULT>& errors) = 0;
};

class IOPCSyncIO : public IOpcUnknown {
public:
    // One state and one error per handle; S_FALSE when some item failed.
    virtual HRESULT Read(int source, uint32_t count, const uint32_t* serverHandles,
                         std::vector<OPCITEMSTATE>& states, std::vector<HRESULT>& errors) = 0;
};
