#pragma once

// The OPC DA client of one online unit: one server, one group named after the unit, the
// item IDs learnt by browsing, the items ("leafs") of the group and their last values. Every
// server call runs on the worker thread that the object owns; callers on any thread hand a
// command to it and wait for its result (no time-out: a hung server blocks its caller).

#include "core/FormatString.h"
#include "online/opcda/OpcDaRegistry.h"
#include "online/opcda/OpcDaServer.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// One item of the group.
struct DALeaf {
    QString name; // the item ID
    int clientHandle = 0;
    uint32_t serverHandle = 0;
    FILETIME timestamp; // of the value last taken
    uint16_t quality = 0;
    int newValue = 0; // 1 when a read took a new value
    OpcVariant value;
};

// What a connect to a server no program of this system offers answers: only the servers
// registered in this process are reached, there is no COM/DCOM to find others.
QString UnreachableOpcDaServerText(const QString& progId);

// Worker commands.
namespace DaCommand {
inline constexpr int Quit = 1;
inline constexpr int Connect = 2;
inline constexpr int Disconnect = 3;
inline constexpr int AddPending = 4;
inline constexpr int Read = 5;
} // namespace DaCommand

class DACOMM {
public:
    // Starts the worker; std::system_error when the thread cannot be made.
    DACOMM();
    DACOMM(const DACOMM&) = delete;
    DACOMM& operator=(const DACOMM&) = delete;

    // --- Hooks of the owning unit ---
    virtual bool IsLogEnabled() { return false; }
    // One debug line, formatted already.
    virtual void LogLine(const QString& line) { (void)line; }
    virtual int GetConnectDelaySec() { return 5; }
    // 1: hierarchical browse; else flat.
    virtual int GetBrowseMode() { return 0; }
    // Ends the worker; the owner disconnects first.
    virtual ~DACOMM();

    virtual bool Connect(const QString& groupName, const QString& computer, const QString& progId,
                         QString& text);
    virtual bool Disconnect(int pauseMs);
    virtual bool IsConnected() const;
    virtual bool GetAvailableLeafs(std::set<QString>& leafs);
    virtual bool IsLeafAvailable(const QString& itemId);
    virtual bool IsLeafInGroup(const QString& itemId);
    // The command's message is appended to text after the lines of IDs not taken.
    virtual bool AddLeafs(const std::set<QString>& itemIds, QString& text);
    virtual bool ReadLeafs(QString& text);
    virtual void ResetNewFlags();
    virtual bool GetLeaf(const QString& itemId, DALeaf*& leaf);

    // The leaf of an available ID, added to the group when it is not in it yet; else null.
    DALeaf* AddLeafForName(const QString& itemId);

    // Leafs in the group.
    int GetLeafCount() const { return int(m_LeafsByServer.size()); }

    template <typename... Args> void LogFormatted(const QString& format, const Args&... args) {
        LogLine(FormatString(format, args...));
    }

protected:
    // One command handed to the worker and waited for; text receives its message.
    bool RunDACommand(int command, QString& text);

private:
    void WorkerMain();
    bool RunCommand(int command);
    bool ConnectServer();
    bool DisconnectServer();
    bool AddPendingLeafs();
    bool ReadGroup();
    void BrowseBranch();
    void ClearLeafs();
    void ReleaseInterfaces();

    int m_NextClientHandle = 1;
    QString m_GroupName;
    QString m_Computer;
    QString m_ProgId;
    IOPCServer* m_pServer = nullptr; // the worker thread's own
    // Whether the worker holds a server, as it stood after its last command: what other threads read.
    std::atomic<bool> m_Connected{false};
    IOPCBrowseServerAddressSpace* m_pBrowser = nullptr;
    IOPCItemMgt* m_pgroupItemMgt = nullptr;
    IOPCSyncIO* m_pgroupOPCSyncIO = nullptr;
    IOPCGroupStateMgt* m_pgroupDCOMHandle = nullptr;
    uint32_t m_ServerGroupHandle = 0;
    std::set<QString> m_AvailableLeafs;
    std::set<QString> m_PendingLeafs;
    std::map<int, DALeaf*> m_LeafsByClient;
    std::map<uint32_t, DALeaf*> m_LeafsByServer;
    std::map<QString, DALeaf*> m_LeafsByName;

    // The two auto-reset events.
    std::mutex m_EventLock;
    std::condition_variable m_EventChanged;
    bool m_CommandEvent = false;
    bool m_DoneEvent = false;
    bool m_EventsCreated = false;

    std::thread m_Worker;
    int m_Command = 0;
    bool m_Result = false;
    QString m_Message;
    std::mutex m_CommandLock;
    int m_DisconnectPauseMs = 0;
};

// --- Leaf value accessors of the cell decoders; error texts go to text ---
bool GetLeafDouble(const DALeaf* leaf, double& value, QString& text);
bool GetLeafFloat(const DALeaf* leaf, float& value, QString& text);
// The Hz leaf, else the rpm leaf / 60; with neither DBL_MAX and false.
bool GetLeafSpeedHz(const DALeaf* hzLeaf, const DALeaf* rpmLeaf, double& hz);
bool GetLeafArray(const DALeaf* leaf, std::vector<double>& values);
bool GetLeafSampleStep(const DALeaf* leaf, double& step);
// The value for debug lines: "%g", "bad quality" or "type:%d".
QString FormatLeafValue(const DALeaf* leaf);
