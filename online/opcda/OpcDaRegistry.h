#pragma once

// The registry of OPC DA servers by ProgID and the stand-ins of the COM calls that find and
// create them. ProgIDs compare without regard to case; the empty computer name, "localhost",
// "127.0.0.1" and this computer's host name are the local computer.

#include "online/opcda/OpcDaServer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <utility>

// A new server object with one reference, which the caller owns.
using OpcDaServerFactory = std::function<IOpcUnknown*()>;

class OpcDaServerRegistry {
public:
    static OpcDaServerRegistry& Instance();

    // Replaces an entry of the same ProgID and computer.
    void Register(const QString& progId, const QString& computer, OpcDaServerFactory factory);
    void Unregister(const QString& progId, const QString& computer);
    bool IsRegistered(const QString& progId) const;
    // The factory for the ProgID on that computer, or an empty one.
    OpcDaServerFactory Find(const QString& progId, const QString& computer) const;
    // The registered ProgIDs as they were given, sorted, each once.
    QStringList ProgIds() const;

    static bool IsLocalComputer(const QString& computer);

private:
    // (ProgID folded, computer folded: empty for the local computer)
    static std::pair<QString, QString> Key(const QString& progId, const QString& computer);

    mutable std::mutex m_Lock;
    struct Entry {
        QString progId; // as registered
        OpcDaServerFactory factory;
    };
    std::map<std::pair<QString, QString>, Entry> m_Entries;
};

// --- COM stand-ins ---
inline constexpr uint32_t COINIT_MULTITHREADED = 0;
inline constexpr uint32_t CLSCTX_SERVER = 0x15;

struct CLSID {
    QString progId; // folded; empty: none
    friend bool operator==(const CLSID&, const CLSID&) = default;
};

struct COSERVERINFO {
    QString pwszName; // the computer; empty for the local one
};

struct MULTI_QI {
    OpcIid iid = OpcIid::Unknown;
    IOpcUnknown* pItf = nullptr;
    HRESULT hr = S_OK;
};

// Counted per thread: S_OK for the first call, S_FALSE after.
HRESULT CoInitializeEx(void* reserved, uint32_t coInit);
void CoUninitialize();
bool IsComInitializedOnThisThread();
// CO_E_CLASSSTRING for an unknown ProgID; CO_E_NOTINITIALIZED on a thread without COM.
HRESULT CLSIDFromProgID(const QString& progId, CLSID& clsid);
// A new server object on the computer (the local one for a null info), each asked interface
// as the server grants it: S_OK with all, CO_S_NOTALLINTERFACES with some, E_NOINTERFACE with
// none; 0x800706BA for a ProgID registered only for other computers.
HRESULT CoCreateInstanceEx(const CLSID& clsid, IOpcUnknown* outer, uint32_t clsContext,
                           const COSERVERINFO* serverInfo, uint32_t count, MULTI_QI* results);
