/*
 * Keeps one process-wide map from ProgID and computer to a factory and answers COM-style calls
 * from it. A thread first raises its own initialisation count, then turns a ProgID into a CLSID,
 * which carries just the folded ProgID, and then creates the object; both later steps fail while
 * that count is zero. The map is read and changed under one mutex, while the factories run outside
 * it.
 */
#include "online/opcda/OpcDaRegistry.h"

#include <QSysInfo>

namespace {

// COM initialisations of this thread not yet undone.
thread_local int t_ComInitCount = 0;

constexpr HRESULT REGDB_E_CLASSNOTREG = int32_t(0x80040154u);

} // namespace

OpcDaServerRegistry& OpcDaServerRegistry::Instance() {
    static OpcDaServerRegistry registry;
    return registry;
}

bool OpcDaServerRegistry::IsLocalComputer(const QString& computer) {
    const QString name = computer.trimmed();
    if (name.isEmpty() || name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
        name == QStringLiteral("127.0.0.1"))
        return true;
    return name.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

// Storing and finding both go through this, so the spellings agree: "Vendor.DA.1" on "localhost"
// becomes ("vendor.da.1", "").
std::pair<QString, QString> OpcDaServerRegistry::Key(const QString& progId, const QString& computer) {
    return {progId.toCaseFolded(), IsLocalComputer(computer) ? QString() : computer.trimmed().toCaseFolded()};
}

void OpcDaServerRegistry::Register(const QString& progId, const QString& computer,
                                   OpcDaServerFactory factory) {
    std::lock_guard lock(m_Lock);
    m_Entries[Key(progId, computer)] = {progId, std::move(factory)};
}

void OpcDaServerRegistry::Unregister(const QString& progId, const QString& computer) {
    std::lock_guard lock(m_Lock);
    m_Entries.erase(Key(progId, computer));
}

bool OpcDaServerRegistry::IsRegistered(const QString& progId) const {
    const QString folded = progId.toCaseFolded();
    std::lock_guard lock(m_Lock);
    // The empty computer sorts before any other, so this lands on the first entry of the ProgID
    // whatever its computer: with just ("a", "pc1") stored, searching ("a", "") finds it.
    const auto it = m_Entries.lower_bound({folded, QString()});
    return it != m_Entries.end() && it->first.first == folded;
}

OpcDaServerFactory OpcDaServerRegistry::Find(const QString& progId, const QString& computer) const {
    std::lock_guard lock(m_Lock);
    const auto it = m_Entries.find(Key(progId, computer));
    // The factory is returned as a copy, so the caller can run it after the lock is released and
    // an Unregister meanwhile does not destroy it.
    return it == m_Entries.end() ? OpcDaServerFactory() : it->second.factory;
}

QStringList OpcDaServerRegistry::ProgIds() const {
    std::lock_guard lock(m_Lock);
    QStringList ids;
    // The map is sorted by folded ProgID, so entries of one ProgID for several computers are
    // neighbours and comparing with the last id is enough. The spelling of the first of them is
    // kept.
    for (const auto& [key, entry] : m_Entries)
        if (ids.isEmpty() || ids.back().compare(entry.progId, Qt::CaseInsensitive) != 0)
            ids << entry.progId;
    return ids;
}

HRESULT CoInitializeEx(void* reserved, uint32_t coInit) {
    (void)reserved;
    (void)coInit;
    return ++t_ComInitCount == 1 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // A surplus call leaves the count at zero, so the next CoInitializeEx still returns S_OK.
    if (t_ComInitCount > 0)
        --t_ComInitCount;
}

bool IsComInitializedOnThisThread() {
    return t_ComInitCount > 0;
}

HRESULT CLSIDFromProgID(const QString& progId, CLSID& clsid) {
    // Cleared before the checks, so a failed call leaves no earlier ProgID behind.
    clsid = CLSID();
    if (!IsComInitializedOnThisThread())
        return CO_E_NOTINITIALIZED;
    if (progId.isEmpty() || !OpcDaServerRegistry::Instance().IsRegistered(progId))
        return CO_E_CLASSSTRING;
    clsid.progId = progId.toCaseFolded();
    return S_OK;
}

HRESULT CoCreateInstanceEx(const CLSID& clsid, IOpcUnknown* outer, uint32_t clsContext,
                           const COSERVERINFO* serverInfo, uint32_t count, MULTI_QI* results) {
    (void)clsContext;
    for (uint32_t i = 0; i < count; ++i) {
        results[i].pItf = nullptr;
        results[i].hr = E_NOINTERFACE;
    }
    if (!IsComInitializedOnThisThread())
        return CO_E_NOTINITIALIZED;
    if (outer || count == 0 || !results)
        return E_INVALIDARG;
    OpcDaServerRegistry& registry = OpcDaServerRegistry::Instance();
    const QString computer = serverInfo ? serverInfo->pwszName : QString();
    const OpcDaServerFactory factory = registry.Find(clsid.progId, computer);
    if (!factory)
        return registry.IsRegistered(clsid.progId) ? RPC_S_SERVER_UNAVAILABLE_HR : REGDB_E_CLASSNOTREG;
    IOpcUnknown* object = factory();
    if (!object)
        return E_OUTOFMEMORY;
    uint32_t granted = 0;
    for (uint32_t i = 0; i < count; ++i) {
        void* itf = nullptr;
        results[i].hr = object->QueryInterface(results[i].iid, &itf);
        // The cast from void* is right only if QueryInterface stored an IOpcUnknown pointer in
        // itf.
        results[i].pItf = results[i].hr == S_OK ? static_cast<IOpcUnknown*>(itf) : nullptr;
        if (results[i].pItf)
            ++granted;
    }
    // Drops the factory's reference. Each granted interface holds its own, so the object lives on
    // through those, or deletes itself here when none was granted.
    object->Release();
    if (granted == count)
        return S_OK;
    // With two of three interfaces granted the result is positive and Failed() is false, so
    // callers must look at each hr.
    return granted == 0 ? E_NOINTERFACE : CO_S_NOTALLINTERFACES;
}
