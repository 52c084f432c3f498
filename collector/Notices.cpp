/*
 * Sends the worker's mails and writes most outcomes to the database log. They go through one
 * AlarmNotifier, which StartAlarmMailer replaces and sets up at a worker start and which the units
 * reach through CollectorAlarmMailer. The poll, the disconnected report and the size notice each
 * have a state that keeps them from repeating themselves: the last poll code, the next notice time
 * and the size limit.
 */
#include "collector/Notices.h"

#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/UnitCollection.h"
#include "collector/Worker.h"
#include "database/IDbError.h"
#include "database/I_Db.h"
#include "model/alarms/AlarmNotifier.h"
#include "settings/UserGlobalSettings.h"

#include <QStringList>

#include <cfloat>
#include <memory>

namespace {

std::unique_ptr<AlarmNotifier> g_Mailer;

std::unique_ptr<AlarmNotifier> NewMailer() {
    auto mailer = std::make_unique<AlarmNotifier>();
    mailer->SetClock(&CollectorProgramTime);
    return mailer;
}

// The code of the poll before; 0 before the first poll of a worker start.
int g_LastPollCode = 0;

void SendAndLog(IDbError* log, const QString& subject, const QString& body) {
    Log(log, CollectorMailer().SendMail(subject, body) ? QStringLiteral("Message was sent...")
                                                       : QStringLiteral("Err sending message"));
}

} // namespace

QString MailResultText(int code) {
    switch (code) {
    case AlarmNotifier::kSent:
        return QStringLiteral("The notification was sent to the email.");
    case AlarmNotifier::kNotReady:
        return QStringLiteral("An error occurred while sending the notification.");
    case AlarmNotifier::kSendFailed:
        return QStringLiteral(
            "Failed to send e-mail. Can't connect to the server or the setting is incorrect.");
    default:
        return QString();
    }
}

// Makes a mailer on first use, so a call before StartAlarmMailer gets one that has the clock but
// not the settings from Init.
AlarmNotifier& CollectorMailer() {
    if (!g_Mailer)
        g_Mailer = NewMailer();
    return *g_Mailer;
}

void StartAlarmMailer() {
    I_Db* db = CollectorDb.load();
    // A new mailer at every worker start: the records of the one before point at cells of a
    // database object that has been closed since. No unit saves while the worker starts.
    g_Mailer = NewMailer();
    AlarmNotifier& mailer = *g_Mailer;
    // Set up before the units get the pointer, so that they don't meet a mailer without settings.
    mailer.Init(&g_UserGlobalSettings, db);
    CollectorAlarmMailer = &mailer;
    // Forgets the code of the last start, so that a fault lasting since then is logged anew.
    g_LastPollCode = 0;
    if (g_UserGlobalSettings.NtfStartKX == 1)
        mailer.SendMail(
            QStringLiteral("Start of data collection [DB: ") + db->GetName() + QStringLiteral("]"),
            QStringLiteral("Email notification will be send once the limit values will be exceeded. "
                           "This feature can be disabled in global settings under Email tab. Data "
                           "collection has to be stopped. "));
}

void PollAlarmMailer(IDbError* log) {
    if (g_UserGlobalSettings.NtfLimByEmail != 1)
        return;
    const int code = CollectorMailer().Poll();
    // Compared before it is overwritten, and quiet codes are stored too: the series failed,
    // failed, nothing pending, failed logs the first and the last failure.
    const bool repeated = code == g_LastPollCode;
    g_LastPollCode = code;
    if (code == AlarmNotifier::kNothingPending || code == AlarmNotifier::kNotDue || repeated)
        return;
    const QString text = MailResultText(code);
    if (!text.isEmpty())
        Log(log, text);
}

void NotifyDisconnectedUnits(IDbError* log) {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    Log(log, QStringLiteral("-- Notify disconnected --"));
    // Set before the records are looked at, so a run with nothing to report moves the time on as
    // well.
    g_Worker.NextNoticeTime = NextDailyTime(s.GetKxNtfDUnitsHrSendInfo());
    const int32_t maxTime = s.GetKxNtfDUnitsHrMaxTime();
    // Zero or more means hours, a negative value minutes: 2 gives 7,200,000 ms and -30 gives
    // 1,800,000 ms. With 0 every recorded unit is listed, even one with no time lost.
    const double threshold = maxTime >= 0 ? double(maxTime) * 3600000.0 : double(-int64_t(maxTime)) * 60000.0;
    QStringList lines;
    {
        std::lock_guard lock(DisconnectTimesLock);
        // QString's ordering compares UTF-16 code units, as the report's order asks.
        for (auto& [name, times] : DisconnectTimes) {
            // Minutes are cut, not rounded: 5,459,000 ms are reported as 90.
            if (times.duration >= threshold)
                lines << FormatString(QStringLiteral("%s was disconnected %d minutes"), name,
                                      int64_t(times.duration / 60000.0));
            // Units below the threshold are reset too, so short gaps don't add up from one report
            // to the next.
            times = DisconnectTime{};
        }
    }
    if (lines.isEmpty()) {
        Log(log, QStringLiteral("Nothing to report...."));
        return;
    }
    const QString report = lines.join(QStringLiteral("\r\n"));
    Log(log, QStringLiteral("Notify disconnected Report : %s"), report);
    // The lock on the records is released by now, so a slow mail server doesn't hold up whoever
    // needs them.
    SendAndLog(log, QStringLiteral("QuelmOnline ") + CollectorDb.load()->GetName(), report);
}

void CheckDbSizeNotice(IDbError* log) {
    const int limit = g_Worker.MaxDbSizeMB;
    if (limit <= 0)
        return;
    I_Db* db = CollectorDb.load();
    int mb = 0;
    if (!db->GetServerDatabaseSizeMB(mb)) {
        Log(log, QStringLiteral("DbThread : Err Checking DB Size"));
        return;
    }
    // Reaching the limit is enough: with a limit of 1000, a size of 999 is only logged and 1000
    // sends the mail.
    if (mb < limit) {
        Log(log, QStringLiteral("DbThread : DB Size : %dMB"), mb);
        return;
    }
    Log(log, QStringLiteral("DbThread : Sending email with info about reached DB size(%d > %d)"), mb, limit);
    cUserGlobalSettings& s = g_UserGlobalSettings;
    const QString name = db->GetName();
    // The user's texts get their values in this order: the caption the name, the message the name,
    // the size and the limit.
    SendAndLog(log, FormatString(s.GetKxNtfMaxDbSizeCaption(), name),
               FormatString(s.GetKxNtfMaxDbSizeMsg(), name, mb, limit));
    Log(log, QStringLiteral("Disable further notification..."));
    // Zero ends later calls at the top, also when the mail could not be sent.
    g_Worker.MaxDbSizeMB = 0;
}
