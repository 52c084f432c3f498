#pragma once

#include "online/servicelink/ServiceProtocol.h"

#include <QString>
#include <QStringList>

#include <string>

// The main program's one console connection to the service: a background thread connects,
// registers as a console and polls the database list every second; the command calls use
// the same connection. The queries read the states the thread last got and never wait for the
// service; a command call waits for the connection and its answer at most kServiceCommandWaitMs
// (kForwardedCommandWaitMs for what the service asks the collector).

struct DbInfo {
    std::string state;
    std::string lastDownload;
};

// The bound of a command call, the wait for a poll under way included: a window that asks waits
// no longer for a service that does not answer.
inline constexpr int kServiceCommandWaitMs = 5000;
// The bound of a command that the service hands on to the collector (its information, a data
// transfer now): the service waits for the collector's link and then for its answer, each within
// its own bound, before it answers itself. The link waits for that answer, not less.
inline constexpr int kForwardedCommandWaitMs = 2 * kCollectorReplyWaitMs + kServiceCommandWaitMs;
// The bound of the link's connect: a service computer that takes no connection holds neither the
// link nor its stop longer.
inline constexpr int kServiceLinkConnectWaitMs = 3000;

// Once per run; true when the thread was made.
bool StartServiceLink();
// Ends the thread, an exchange under way cut short, and waits for it; the link is not started
// again in this run.
void StopServiceLink();
// True once the service has taken the console, until the connection is dropped.
bool IsServiceLinkConnected();
// The service's computer and port, as service.ini names them.
void ReadServiceAddress(QString& host, int& port);
// True when service.ini's service address is this machine, so its collectors run here.
bool IsServiceOnThisMachine();
bool IsDbRunning(const QString& db);
bool IsDbStopping(const QString& db);
// Ascending names of the running databases; false while not connected.
bool GetRunningDbs(QStringList& dbs);
// How a command call ended, for a caller that must know whether the service may still carry the
// command out.
enum class ServiceCommandEnd {
    // The service answered: it did the command, or refused it.
    Answered,
    // The command did not go out: no connection, or the connection stayed busy.
    NotSent,
    // The command went out and no answer came within the bound (or the connection broke): the
    // service may still carry it out.
    Unanswered,
};

// mode 0 starts a new collection, 1 continues the previous one.
bool SendStartDb(const QString& db, int mode, QString& error, ServiceCommandEnd* end = nullptr);
// True with the service's reason when it could not start the database's collector since the
// last start request (its program missing or not runnable).
bool GetStartFailure(const QString& db, QString& reason);
bool SendStopDb(const QString& db, QString& error, ServiceCommandEnd* end = nullptr);
bool SendDownloadDataNow(const QString& db, QString& error);
bool GetDbInfo(const QString& db, DbInfo& info, QString& error);

// The names other parts of the program know these by.
inline bool ServiceLinkIsDbRunning(const QString& db) {
    return IsDbRunning(db);
}
inline bool ServiceLinkListRunningDbs(QStringList& dbs) {
    return GetRunningDbs(dbs);
}
inline bool ServiceLinkReadDbInfo(const QString& db, DbInfo& info, QString& error) {
    return GetDbInfo(db, info, error);
}
inline bool ServiceLinkDownloadDataNow(const QString& db, QString& error) {
    return SendDownloadDataNow(db, error);
}
inline bool RequestCollectorStart(const QString& db, int mode, QString& error,
                                  ServiceCommandEnd* end = nullptr) {
    return SendStartDb(db, mode, error, end);
}
inline bool IsCollectorRunning(const QString& db) {
    return IsDbRunning(db);
}
inline bool IsCollectorStopping(const QString& db) {
    return IsDbStopping(db);
}
inline bool GetCollectorStartFailure(const QString& db, QString& reason) {
    return GetStartFailure(db, reason);
}
