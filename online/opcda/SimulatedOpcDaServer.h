#pragma once

// An OPC DA server inside the process: an address space of branches and items (item IDs
// joined with "."), each item with a value, a quality and a timestamp, served through the
// server layer to every client that the registry hands it to. Its owner changes the items;
// generators of its own change them on a thread of its own. On request it misbehaves as real
// servers do, and it records the thread of every call made into it.

#include "online/opcda/OpcDaServer.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

struct SimulatedDaState;

// The ProgID under which the programs register their simulated server on this computer.
inline const QString kSimulatedOpcDaProgId = QStringLiteral("Orvex.SimulatedDA.1");
// The watchdog item of a DAZ 6000 system's server.
inline const QString kDazWatchdogItem = QStringLiteral("System DAZ.WatchDog");

class SimulatedOpcDaServer {
public:
    SimulatedOpcDaServer();
    // Unregisters, stops the generators; server objects still held by clients keep working
    // on the address space they had.
    ~SimulatedOpcDaServer();
    SimulatedOpcDaServer(const SimulatedOpcDaServer&) = delete;
    SimulatedOpcDaServer& operator=(const SimulatedOpcDaServer&) = delete;

    // The process's server of kSimulatedOpcDaProgId, with a small address space of generated
    // items whose generators start with its first client.
    static SimulatedOpcDaServer& Default();

    // --- The registry ---
    // Registered until Unregister or destruction; the empty computer is the local one.
    void RegisterAs(const QString& progId, const QString& computer = QString());
    void Unregister();
    // A new server object with one reference, as the registry's factory gives it.
    IOpcUnknown* CreateServerObject();

    // --- The address space ---
    // Adds or replaces an item (its branches come with it); time 0 means now.
    void SetItem(const QString& itemId, const OpcVariant& value, uint16_t quality = OPC_QUALITY_GOOD,
                 uint64_t utcTicks = 0);
    // A new value stamped now (or at the given time); false for an unknown item.
    bool SetValue(const QString& itemId, const OpcVariant& value, uint64_t utcTicks = 0);
    bool SetQuality(const QString& itemId, uint16_t quality);
    bool SetTimestamp(const QString& itemId, uint64_t utcTicks);
    // A branch without items.
    void AddBranch(const QString& branchPath);
    // Gone from the address space; reads of its handles fail from now on.
    bool RemoveItem(const QString& itemId);
    void ClearAddressSpace();
    bool GetItem(const QString& itemId, OpcVariant& value, uint16_t& quality, uint64_t& utcTicks) const;
    std::vector<QString> GetItemIds() const;
    // The value an item held at a timestamp it had (its recent history), for checks of
    // what clients stored.
    bool GetValueAt(const QString& itemId, uint64_t utcTicks, OpcVariant& value) const;

    // --- Generators, run every interval on the server's thread ---
    // start, start + step, ...
    void AddCounter(const QString& itemId, double start = 0, double step = 1, VARTYPE type = VT_R8);
    // offset + amplitude * sin(2 pi frequency t), t the seconds of the timestamp's day (UTC).
    void AddSine(const QString& itemId, double amplitude, double frequencyHz, double offset = 0);
    // A new array at every renewal k: samples of amplitude * sin(2 pi (cycles i / samples + k / 10)),
    // elements of the given type.
    void AddWaveform(const QString& itemId, int samples, double amplitude, double cycles,
                     VARTYPE elementType = VT_R4);
    // The value stays while its timestamp moves on.
    void AddSteady(const QString& itemId, const OpcVariant& value);
    // Runs the generators every intervalMs on the server's thread (again: a new interval).
    void StartGenerators(int intervalMs = 50);
    void StopGenerators();
    bool GeneratorsRunning() const;
    // Generator renewals done so far.
    uint64_t GeneratorRounds() const;
    // Waits until at least n more renewals have run; false after the time.
    bool WaitForGeneratorRounds(uint64_t n, int timeoutMs = 5000) const;

    // --- Misbehaviours ---
    // Which of the two server interfaces CoCreateInstanceEx hands out.
    void GrantInterfaces(bool server, bool browser);
    // AddGroup answers this result (S_OK: normal again).
    void RefuseAddGroup(HRESULT result);
    // The next read answers this result without states.
    void FailNextRead(HRESULT result);
    // Every read from now on answers this result (S_OK: normal again).
    void FailReads(HRESULT result);
    // Reads wait until ReleaseReads (a hung server).
    void HoldReads();
    void ReleaseReads();
    // Reads waiting inside the server now.
    int HeldReads() const;
    // The item's timestamp stops being renewed (its value may still change).
    void FreezeTimestamp(const QString& itemId, bool frozen = true);
    // ChangeBrowsePosition down refuses, so clients must go by item ID.
    void RefuseBrowseDown(bool refuse);
    // Browsing answers this result (S_OK: normal again).
    void FailBrowse(HRESULT result);
    // Item handles from now on count from this number, as many servers count theirs from 1.
    void NumberItemHandlesFrom(uint32_t first);

    // --- Records ---
    struct Call {
        QString name; // "AddGroup", "Read", ...
        std::thread::id thread;
    };
    std::vector<Call> GetCalls() const;
    void ClearCalls();
    // References held on server and group objects now, and Release calls so far.
    int LiveReferences() const;
    int ReleaseCount() const;
    int ReadCount() const;
    int ServerObjectsCreated() const;
    std::vector<QString> GetGroupNames() const;

private:
    std::shared_ptr<SimulatedDaState> m_State;
    QString m_ProgId;
    QString m_Computer;
    bool m_Registered = false;
};
