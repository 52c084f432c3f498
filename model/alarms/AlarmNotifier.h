#pragma once

#include "database/DbRecords.h"

#include <QString>

#include <functional>
#include <mutex>
#include <vector>

class CDataCell;
class CBranch;
class I_Db;
class cUserGlobalSettings;

// One measured value whose alarm level rose.
struct AlarmNotifyRecord {
    CDataCell* cell = nullptr; // not owned
    double time = 0;           // program time, ms
    double value = 0;          // main component, in the cell's unit
    SeverityRec previousLevel;
    SeverityRec newLevel;
};

// The records of one measuring point, oldest first.
struct AlarmNotifyPoint {
    CBranch* point = nullptr; // may be null; not owned
    std::vector<AlarmNotifyRecord> records;
};

// The points of one machine in order of first appearance.
struct AlarmNotifyMachine {
    CBranch* machine = nullptr; // may be null; not owned
    std::vector<AlarmNotifyPoint> points;
    int32_t lastMailedSeverity = -1;
};

// Collects the values whose alarm level rose, grouped by machine and measuring point, and
// mails them as one HTML table on a schedule: a least interval between mails, at once when a
// machine rises above the level mailed last, short retries after a failed send. Units file
// records from their own threads while the owner polls: one lock guards every operation and
// is held across a send, so that nothing filed meanwhile is removed unmailed.
class AlarmNotifier {
public:
    // The results of SendIfDue.
    enum SendResult { kSent = 1, kNothingPending = 2, kNotDue = 3, kNotReady = 4, kSendFailed = 5 };

    // Files a copy; for one cell and one alarm level the latest value is kept, placed last.
    // False for a record without a cell.
    bool Add(const AlarmNotifyRecord& record);
    // Any point of any machine holds a record.
    bool HasPending() const;
    // The HTML document of the pending records; false, text untouched, when none is pending.
    bool BuildMailBody(QString& body) const;

    // Copies the "Notify" settings and remembers the database. False, nothing changed, without
    // settings or database; false, loaded state kept, when the stored password can't be decoded.
    bool ReadSettings(cUserGlobalSettings* settings, I_Db* db);
    // Mails the pending records when due; one of SendResult. After an attempted send the text,
    // when given, holds the mail sender's error text (empty after a success).
    int SendIfDue(QString* resultText);
    // One plain-text mail with the settings read; false when not sent or nothing was read.
    bool SendMail(const QString& subject, const QString& body);

    // The collector's names of the same operations.
    bool Init(cUserGlobalSettings* settings, I_Db* db) { return ReadSettings(settings, db); }
    int Poll() { return SendIfDue(nullptr); }

    // The program time of the schedule (GetLocalTimeMs unless replaced); null restores it.
    void SetClock(std::function<double()> clock);
    // The time limits of the mails sent from now on (see CNotifyMail::SetTimeouts).
    void SetMailTimeouts(long connectSeconds, long lowSpeedSeconds);
    // "MinNtfTmInt" as milliseconds: minutes when positive, seconds when negative, 24 hours
    // when the result is not positive.
    static double IntervalMs(int32_t minNtfTmInt);

    // A copy of the groups as they stand, taken under the lock.
    std::vector<AlarmNotifyMachine> Machines() const;

private:
    bool HasPendingLocked() const;
    bool BuildMailBodyLocked(QString& body) const;
    bool SendLocked(const QString& subject, const QString& body, bool html, QString* resultText);
    double NowLocked() const;

    mutable std::mutex m_Lock;
    std::vector<AlarmNotifyMachine> m_Machines;
    QString m_Sender;
    QString m_SenderName;
    QString m_Recipients;
    QString m_Subject;
    QString m_SmtpUrl;
    QString m_SmtpUser;
    QString m_Password;
    int32_t m_TlsLevel = 0;
    I_Db* m_pDb = nullptr;
    cUserGlobalSettings* m_pSettings = nullptr;
    bool m_bLoaded = false;
    double m_NextSendTime = -1.7976931348623157e308;
    int32_t m_FailureCount = 0;
    std::function<double()> m_Clock;
    long m_ConnectTimeoutSeconds = 30;
    long m_LowSpeedSeconds = 60;
};

using AlarmMailer = AlarmNotifier;

// Other names of the same things.
using AlarmNotice = AlarmNotifyRecord;
using AlarmNoticeCollector = AlarmNotifier;
inline bool AddNotice(AlarmNotifier& notifier, const AlarmNotifyRecord& record) {
    return notifier.Add(record);
}
