#pragma once

#include "core/FormatString.h"
#include "database/OwnedPtr.h"

#include <json/value.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef void CURL;
class CDataCell;
class CCloudHub;
struct MeasValue;

// The process-wide transfer settings of every cloud client.
struct TirmonTransferSettings {
    // The trusted CA file in PEM form; empty: libcurl's default store.
    std::string caFile;
    long connectTimeoutMs = 30000;
    // A transfer slower than 1 byte/s for this long ends as a transport error.
    long lowSpeedTimeSec = 60;
};
void SetTirmonTransferSettings(const TirmonTransferSettings& settings);
TirmonTransferSettings GetTirmonTransferSettings();

// Percent-encodes a text as one URL path segment: letters, digits, "-", ".", "_" and "~" stay.
std::string EscapeUrlSegment(const std::string& text);

// The client of the cloud workspace service: one login (a transfer handle and its tokens).
// The owner says where the service is, who logs in and where log lines go; the requests are
// made by the operations that use the client.
class CTirmonClient {
public:
    // The service objects; defined in TirmonItems.h.
    class TirmonServerItem;
    class Workspace;

    // One part of a multipart form.
    struct MultipartPart {
        enum Kind : int32_t { File = 1, Text = 2 };
        int32_t kind = File;
        std::string name;
        // The file name of a file part, the value of a text field.
        std::string value;
        QByteArray data;
    };

    CTirmonClient();
    virtual ~CTirmonClient();
    CTirmonClient(const CTirmonClient&) = delete;
    CTirmonClient& operator=(const CTirmonClient&) = delete;

    // One message, without a time prefix.
    virtual void LogMessage(const QString& text) = 0;
    // Messages of a lower level are not written (0 detail, 1 warning, 2 error).
    virtual int GetLogLevel() = 0;
    virtual bool IsEnabled() = 0;
    // Scheme, host and API root without a trailing "/", UTF-8.
    virtual std::string GetServer() = 0;
    virtual std::string GetUser() = 0;
    virtual std::string GetCredential() = 0;
    // The local database's name, also its project's name in the service.
    virtual std::string GetDatabaseName() = 0;
    // Frees the transfer handle; the tokens stay and the next request logs in again.
    virtual void CloseSession();

    // Any thread may set it to abort the transfer under way and every following one.
    void SetAbort() { m_Abort.exchange(1); }
    bool IsAborted() const { return m_Abort.load() != 0; }
    bool IsLoggedIn() const { return m_pCurl != nullptr; }

    // Makes sure the client is logged in.
    bool Login();
    // Exchanges the refresh token for a new pair of tokens.
    bool RefreshToken();
    // The verbs with bearer authentication; retry is true on a caller's first attempt.
    bool Get(const std::string& url, Json::Value& answer, bool retry = true);
    bool Post(const std::string& url, const Json::Value& body, Json::Value& answer, bool retry = true);
    bool PostMultipart(const std::string& url, const std::vector<MultipartPart>& parts, Json::Value& answer,
                       bool retry = true);
    bool Put(const std::string& url, const Json::Value& body, Json::Value& answer, bool retry = true);
    bool Delete(const std::string& url, Json::Value& answer, bool retry = true);
    // The login and the token refresh: no bearer token, and nothing of either body is logged.
    bool PostNoAuth(const std::string& url, const Json::Value& body, Json::Value& answer);
    // libcurl's transfer-progress callback; its data is the abort flag.
    static int AbortTransfer(void* flag, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);
    // True when the envelope reports success; otherwise one level-2 line. An envelope without an
    // "error" object with text "code" and "message" throws Json::LogicError.
    bool CheckResult(QStringView operation, const Json::Value& answer);
    // The message is formatted whatever the level.
    template <typename... Args>
    void LogF(int level, const formatstring_detail::FormatPattern& format, const Args&... args) {
        const QString text = FormatString(format, args...);
        if (level >= GetLogLevel())
            LogMessage(text);
    }

    // The service's URLs (see TirmonItems.h for the project's).
    std::string GetWorkspacesUrl();
    std::string GetProjectsUrl(const std::string& workspaceId);
    // users/me: the workspaces are appended to the list; active is the one whose id is the
    // answer's "activeWorkspaceId", or null.
    bool GetUserMe(std::string& userId, std::string& userName,
                   std::vector<std::unique_ptr<Workspace>>& workspaces, Workspace*& active);

    const std::string& GetLoginId() const { return m_LoginId; }

    // --- workspace and project of the database ---
    // The user's active workspace, read once ("/users/me") and kept for the client's life; a
    // failed read keeps nothing and the next call reads again.
    Workspace* GetWorkspace();
    // The first project of the workspace named exactly as the database, looked up once and kept
    // (null when there is none); a failed read of the list keeps nothing. It gives the
    // Workspace::Project, defined with the items (TirmonItems.h).
    auto GetProject();
    // --- end workspace and project ---

protected:
    // The monotonic millisecond tick of the "can't connect" report; tests replace it.
    virtual uint64_t GetTickMs();

    CURL* m_pCurl = nullptr;
    std::atomic<uint8_t> m_Abort{0};
    std::string m_LoginId;
    std::string m_AccessToken;
    std::string m_RefreshToken;
    uint64_t m_LastConnectReportTick = 0;

    // --- workspace and project of the database ---
    // One transfer at a time on the handle: the upload and hub threads share the client.
    std::recursive_mutex m_RequestLock;
    std::recursive_mutex m_LookupLock;
    std::vector<std::unique_ptr<Workspace>> m_KeptWorkspaces;
    Workspace* m_pKeptWorkspace = nullptr;
    // Projects of the kept workspace; the project found among them.
    std::vector<std::unique_ptr<TirmonServerItem>> m_KeptProjects;
    TirmonServerItem* m_pKeptProject = nullptr;
    bool m_bProjectsRead = false;
    bool m_bProjectMissingLogged = false;
    // --- end workspace and project ---

private:
    TirmonServerItem* LookUpProject();
    enum class Verb { Get, Post, Multipart, Put, Delete };
    bool Request(Verb verb, const std::string& url, const Json::Value* body,
                 const std::vector<MultipartPart>* parts, Json::Value& answer, bool retry);
    // Our own options, set again after every reset of the handle.
    void SetCommonOptions(std::string& received);
    void CloseHandle();
};

// The client with the cached lists of the service and the worker thread that keeps them.
class CTirmonCachedClient : public CTirmonClient {
public:
    // What the worker thread shares with its client. The thread keeps it alive, so a worker
    // whose own work destroyed the client still finds out and leaves without touching it.
    struct WorkerState {
        std::atomic<uint8_t> stop{0};
        // Set only on the worker's own thread, by the client's destruction there.
        std::atomic<uint8_t> clientGone{0};
        // Held while the thread is being started, so that the loop begins only once the client
        // knows its thread.
        std::mutex starting;
    };
    // The worker's loop: it ends when stop is set, and returns at once, touching nothing of the
    // client, once clientGone is set.
    using WorkerLoop = std::function<void(WorkerState& state)>;

    CTirmonCachedClient();
    ~CTirmonCachedClient() override;

    // The service's immediate-measurement requests for cells of the database.
    virtual void ProcessMeasureNowRequests(const std::vector<int32_t>& cellIds) = 0;

    // Runs the loop on the worker thread; false when a worker was started already.
    bool StartWorker(WorkerLoop loop);
    // Sets the stop flag and joins the worker. Throws std::system_error
    // (resource_deadlock_would_occur) when called from the worker itself.
    void StopWorker();
    bool IsWorkerRunning() const { return m_Worker.joinable(); }
    bool IsStopRequested() const { return m_pWorkerState->stop.load() != 0; }

protected:
    // For a destruction on the worker's own thread, which cannot wait for itself: marks the
    // client gone and lets the thread run to its end without it.
    void ReleaseWorkerFromItsOwnThread();

    std::vector<OwnedPtr<TirmonServerItem>> m_Workspaces;
    std::vector<OwnedPtr<TirmonServerItem>> m_Projects;
    // The stop flag lives here, shared with the worker.
    std::shared_ptr<WorkerState> m_pWorkerState = std::make_shared<WorkerState>();
    std::thread m_Worker;

    // --- cloud upload queue ---
public:
    // The values of one append of a cell that go, sent as readings in one call. The values sit
    // in one block and the sending thread writes their readings: the saving thread makes no
    // tree of small objects for another thread to free. Only the id is kept: the cell may be
    // freed (a closed database) before the element is sent.
    struct CloudQueueElement {
        CloudQueueElement() = default;
        CloudQueueElement(std::vector<MeasValue> values, int32_t cellId);
        // Out of line, where the values' type is complete.
        CloudQueueElement(CloudQueueElement&& other) noexcept;
        CloudQueueElement& operator=(CloudQueueElement&& other) noexcept;
        ~CloudQueueElement();
        std::vector<MeasValue> values; // UTC time stored
        int32_t cellId = 0;
    };
    struct CloudSendRecord {
        uint64_t lastTime = 0; // UTC FILETIME ticks of the last value queued
        int32_t intervalSec = 0;
    };
    // After an append of a cell's static values: in the collector, with the cloud enabled and
    // the cell's cloud switch 2, queues the readings of the values that its send interval lets
    // through and wakes the sending thread, starting it first (std::system_error when it
    // can't be made). True.
    bool QueueCellValuesForCloud(CDataCell* cell, const std::vector<MeasValue>& values);
    // The measure-now request: the cell's next value is sent at once.
    void MoveCloudSendTimeBack(int32_t cellId, int32_t intervalSec);
    size_t GetCloudQueueLength();
    // Shorthand of the measure-now processing of the service's requests.
    void MeasureNow(const std::vector<int32_t>& cellIds) { ProcessMeasureNowRequests(cellIds); }

protected:
    // The sending thread.
    void CloudUploadThread(WorkerState& state);
    // Whether the loaded tree still holds the cell; the database looks under its tree guard.
    virtual bool IsCloudCellLoaded(int32_t cellId) {
        (void)cellId;
        return true;
    }
    // One line of the queue's own log ("Cloud : ...").
    virtual void WriteCloudQueueLog(const QString& text) { (void)text; }

    std::mutex m_CloudQueueLock;
    std::condition_variable m_CloudQueueEvent;
    std::deque<CloudQueueElement> m_CloudQueue;
    bool m_bCloudThreadWaiting = false; // under the queue lock
    std::mutex m_CloudStartLock;
    // The per-cell send records, shared with the measure-now request.
    std::mutex m_CellTimesLock;
    std::map<int32_t, CloudSendRecord> m_CellTimes;
    // The cells' measurement items (Workspace::Project::CMeasItem), used by the sending thread only.
    std::map<int32_t, std::unique_ptr<TirmonServerItem>> m_CloudMeasItems;
    // --- end cloud upload queue ---

    // --- cloud hub link ---
public:
    // Starts the link thread when the cloud is enabled and none runs (std::system_error when it
    // can't be made).
    void StartCloudHub();
    // Sets the exit flag and joins the link thread; from the link thread itself
    // std::system_error (resource_deadlock_would_occur).
    void StopCloudHub();
    bool IsCloudHubRunning() const;
    // 0 not connected, 1 handshake sent, 2 join sent, 3 joined.
    int32_t GetCloudHubState() const;

protected:
    mutable std::mutex m_HubLock;
    std::unique_ptr<CCloudHub> m_pHub;
    // --- end cloud hub link ---
};
