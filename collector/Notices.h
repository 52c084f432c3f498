#pragma once

// The worker's mails: the alarm mailer it polls and hands to the units, the start mail, the
// disconnected-unit report and the database size notice.
#include <QString>

class AlarmNotifier;
class IDbError;

// The database log's text for a result of the alarm mailer's poll; empty for 2, 3 and others.
QString MailResultText(int code);
// The collector's alarm mailer of the current worker start (on the collector's program clock).
AlarmNotifier& CollectorMailer();
// Makes a new mailer, reads its settings for CollectorDb, hands it to the units, then sends the start
// mail when "NtfStartKx" is on.
void StartAlarmMailer();
// The loop's poll while alarm mails are on; a code's text is written only when the code
// differs from that of the poll before, so that a lasting fault does not flood the log.
void PollAlarmMailer(IDbError* log);
// Reports the units disconnected for at least the threshold, resets every record and sets
// the next report time.
void NotifyDisconnectedUnits(IDbError* log);
// After a save: mails once when the database reached the size limit of the worker start.
void CheckDbSizeNotice(IDbError* log);
