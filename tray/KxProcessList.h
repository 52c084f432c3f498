#pragma once

#include "platform/WinTime.h"

#include <json/value.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

// Collector states of the status document's "state".
enum KxState : int {
    kKxUndefined = 0,
    kKxInit = 1,
    kKxDbOpening = 2,
    kKxDbError = 3,
    kKxDbConnected = 4,
    kKxStoringData = 5,
    kKxWaiting = 6,
    kKxReducingDb = 7,
    kKxExporting = 8,
};

// Device states of a device's "state".
enum KxDeviceState : int {
    kDevUndefined = 0,
    kDevUnknown = 1,
    kDevInit = 2,
    kDevDisabled = 3,
    kDevRunning = 4,
    kDevNoResponse = 5,
    kDevStoringData = 6,
    kDevStoringFailed = 7,
};

// Severity classes: all is well, starting, warning (never given by the model), fault.
enum KxSeverity : int {
    kSeverityOk = 1,
    kSeverityStarting = 2,
    kSeverityWarning = 3,
    kSeverityFault = 4,
};

struct KxDevice {
    QString netId;
    QString name;
    int state = kDevUndefined;
    SYSTEMTIME lastDownload; // all 0 when unknown
    QString savingProgress;
    QString saveError; // why the last save failed, such as "cannot save: disk full"
    int rdpPort = 0;   // the remote desktop port the collector gives; 0: the default one
};

// A collector's status, parsed from the status document it gives to "INFO".
class CKxData {
public:
    virtual ~CKxData() = default;

    // False when the text is not a JSON object; the members are then left as they were.
    bool FromJson(const QString& text);

    QString m_dbName;
    int m_state = kKxUndefined;
    std::vector<KxDevice> m_devices;
    int m_deadlineSec = 0;
    QString m_exportProgress;
    Json::Value m_document;
};

struct KxRecord {
    QString name;
    int64_t pid = 0;
    CKxData status;
};

QString StateText(int state);
QString DeviceStateText(int state);
int StateSeverity(int state);
int DeviceStateSeverity(int state);
int RecordSeverity(const KxRecord& record);

// Connects the process's one console link to the service when it is not connected.
bool EnsureServiceConnection();
// Closes the link; the next call connects again.
void CloseServiceConnection();

// The collectors the service runs, each with its status. Every exchange with the service runs
// under the model lock and the protocol's exchange lock.
class CKxProcessList {
public:
    static constexpr uint32_t kRefreshDoneMessage = 0x0402; // WM_USER + 2

    void SetOwner(QObject* owner) { m_owner = owner; }
    // Empties the list, then one record per listed database whose pid is above 0.
    void RefreshProcessList();
    bool RefreshRecord(KxRecord& record, QString& text);
    // Refreshes every record, last to first, dropping those whose refresh fails; then posts
    // the refresh message to the owner when notify is set.
    bool RefreshAllRecords(bool notify);
    // The reply's "result_info" to "dbinfo", empty on failure.
    QString GetDbInfoText(const KxRecord& record);
    // folder/QuelmKx_<pid>.txt, UTF-8.
    bool WriteRecordInfoFile(const KxRecord& record, const QString& folder, QString& path);

    int Count() const { return int(m_records.size()); }
    const KxRecord* GetRecord(int index) const;
    bool GetRecordName(int index, QString& out) const;
    bool GetRecordData(int index, CKxData& out) const;
    bool FindRecordData(const QString& name, CKxData& out) const;
    int OverallSeverity() const;
    // {"created": local time, "db_list": [the status documents in list order]}, styled.
    QString BuildExportDocument() const;

    const std::vector<KxRecord>& Records() const { return m_records; }
    std::vector<KxRecord>& Records() { return m_records; }

private:
    std::vector<KxRecord> m_records;
    QPointer<QObject> m_owner;
};

// The export document of the status documents, as BuildExportDocument makes it.
QString BuildExportText(const std::vector<KxRecord>& records);
