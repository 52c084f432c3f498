/*
 * Groups risen alarm values by machine and point, renders them as an HTML table and mails them
 * when the schedule allows. Add files the records; SendIfDue builds the body, sends it and, on
 * success, empties the groups but keeps a last mailed level per machine. ReadSettings has to
 * succeed once before anything is mailed. The mutex isn't recursive, so public methods take it and
 * work through the Locked helpers, which expect it held.
 */
#include "model/alarms/AlarmNotifier.h"

#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "settings/NotifyMail.h"
#include "settings/SmtpPassword.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>

namespace {

QString Element(const QString& tag, const QString& content) {
    // The two-argument arg() replaces both places in one pass, so a percent sign in the content,
    // such as the style sheet's "width: 100%", is left as it is.
    return QStringLiteral("<%1>%2</%1>\n").arg(tag, content);
}

QString Element(const QString& tag, const QString& attributes, const QString& content) {
    return QStringLiteral("<%1 %2>%3</%1>\n").arg(tag, attributes, content);
}

// Texts of the tree and the settings go into the document as text, never as markup.
QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The names below the machine down to the cell, joined by "\".
QString PathBelow(const I_TreeItem* cell, const I_TreeItem* machine) {
    if (!machine)
        return {};
    QStringList names;
    // Stops before the machine, whose path already heads the group: a cell "RMS" under a point
    // "Bearing 1" gives "Bearing 1\RMS".
    for (const I_TreeItem* item = cell; item && item != machine; item = item->GetParent())
        names.prepend(item->GetName());
    return names.join(u'\\');
}

QString ValueText(const AlarmNotifyRecord& r, int digits) {
    // The negated range test also catches NaN, for which both comparisons are false; infinities
    // and DBL_MAX show "-" too.
    if (!(r.value > -DBL_MAX && r.value < DBL_MAX))
        return QStringLiteral("-");
    QString text = FormatValueText(r.value, digits);
    const k220::PhysicalUnit unit = r.cell->GetUnit();
    if (!k220::IsUnitUndefined(unit))
        text += u' ' + Escaped(UnitToText(unit));
    return text;
}

QString AlarmText(const SeverityRec& level) {
    const uint32_t c = uint32_t(level.Color);
    // Red sits in the lowest byte: 0x00A0FF becomes "#ffa000".
    const QString colour = QString::asprintf("#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return QStringLiteral("<span class=\"circle\" style=\"background-color: %1;\"></span> &nbsp;")
               .arg(colour) +
           Escaped(level.Name);
}

} // namespace

// Matches groups by pointer, null included, so cells without a machine share one group. The mail
// reads names and units through the stored pointers later, so cells and machines must outlive
// their pending records.
bool AlarmNotifier::Add(const AlarmNotifyRecord& record) {
    if (!record.cell)
        return false;
    CBranch* machine = record.cell->GetMachine();
    CBranch* point = record.cell->GetMeasPoint();
    std::lock_guard lock(m_Lock);
    auto group = std::find_if(m_Machines.begin(), m_Machines.end(),
                              [&](const AlarmNotifyMachine& m) { return m.machine == machine; });
    if (group == m_Machines.end()) {
        // -1 lies below severity 0, so a new machine's first record counts as a rise in SendIfDue
        // even between scheduled mails.
        m_Machines.push_back({machine, {}, -1});
        group = std::prev(m_Machines.end());
    }
    auto entry = std::find_if(group->points.begin(), group->points.end(),
                              [&](const AlarmNotifyPoint& p) { return p.point == point; });
    if (entry == group->points.end()) {
        group->points.push_back({point, {}});
        entry = std::prev(group->points.end());
    }
    std::vector<AlarmNotifyRecord>& records = entry->records;
    // A record of the same cell at another severity is left alone, so a value that passed two
    // levels gets two rows.
    for (size_t i = records.size(); i-- > 0;) {
        const AlarmNotifyRecord& r = records[i];
        if (r.cell == record.cell && r.newLevel.Severity == record.newLevel.Severity &&
            r.time <= record.time) {
            records.erase(records.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    records.push_back(record);
    return true;
}

std::vector<AlarmNotifyMachine> AlarmNotifier::Machines() const {
    std::lock_guard lock(m_Lock);
    return m_Machines;
}

bool AlarmNotifier::HasPending() const {
    std::lock_guard lock(m_Lock);
    return HasPendingLocked();
}

// Groups survive a mail with their points cleared, so a non-empty m_Machines alone doesn't mean
// there is something to send.
bool AlarmNotifier::HasPendingLocked() const {
    for (const AlarmNotifyMachine& m : m_Machines)
        for (const AlarmNotifyPoint& p : m.points)
            if (!p.records.empty())
                return true;
    return false;
}

bool AlarmNotifier::BuildMailBody(QString& body) const {
    std::lock_guard lock(m_Lock);
    return BuildMailBodyLocked(body);
}

bool AlarmNotifier::BuildMailBodyLocked(QString& body) const {
    if (m_Machines.empty() || !HasPendingLocked())
        return false;
    const int digits = g_UserGlobalSettings.ValPrec;
    QString rows = Element(QStringLiteral("tr"), QStringLiteral("style=\"background-color: #2d8cca;\""),
                           Element(QStringLiteral("th"), QStringLiteral("Name")) +
                               Element(QStringLiteral("th"), QStringLiteral("Date")) +
                               Element(QStringLiteral("th"), QStringLiteral("Value")) +
                               Element(QStringLiteral("th"), QStringLiteral("Alarm")));
    const QString colspan = QStringLiteral("colspan=\"4\"");
    bool first = true;
    for (const AlarmNotifyMachine& m : m_Machines) {
        const bool any = std::any_of(m.points.begin(), m.points.end(),
                                     [](const AlarmNotifyPoint& p) { return !p.records.empty(); });
        // Skipped before the separator row is added, so machines with nothing pending leave no gap
        // in the table.
        if (!any)
            continue;
        if (!first)
            rows += Element(QStringLiteral("tr"), Element(QStringLiteral("td"), colspan, QString()));
        first = false;
        const QString title =
            m.machine ? Escaped(GetTreeItemPath(m.machine, true)) : QStringLiteral("NO MACHINE");
        rows += Element(QStringLiteral("tr"),
                        Element(QStringLiteral("td"), colspan, Element(QStringLiteral("b"), title)));
        for (const AlarmNotifyPoint& p : m.points)
            for (const AlarmNotifyRecord& r : p.records) {
                if (!r.cell)
                    continue;
                rows += Element(QStringLiteral("tr"),
                                Element(QStringLiteral("td"), Escaped(PathBelow(r.cell, m.machine))) +
                                    Element(QStringLiteral("td"), FormatMsTime(r.time, false)) +
                                    Element(QStringLiteral("td"), ValueText(r, digits)) +
                                    Element(QStringLiteral("td"), AlarmText(r.newLevel)));
            }
    }
    const QString style =
        Element(QStringLiteral("style"),
                QStringLiteral("\ntable {border-collapse: collapse; width: 100%; max-width: 980px;}"
                               "\nth {border: 1px solid #236e9f; padding: 3px; color: #ffffff;}"
                               "\ntd {border: 1px solid #236e9f; padding: 3px;}"
                               "\n.circle { padding: 0px 0.65em; border-radius: 50%; }"));
    body =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n") + style +
        QStringLiteral("</head>\n<body>\n") +
        Element(QStringLiteral("H3"), QStringLiteral("The following limit values have been exceeded")) +
        Element(QStringLiteral("p"), QStringLiteral("Orvex detected exceeding vibration limit value(s). Pay "
                                                    "attention on following machine(s). ")) +
        Element(QStringLiteral("table"), rows) + QStringLiteral("\n</body>\n</html>");
    return true;
}

// The mail fields are copied, so later edits take effect at the next call. The interval is the
// exception: SendIfDue reads it through m_pSettings, so the settings object must stay alive. Next
// send time and failure count are left as they are.
bool AlarmNotifier::ReadSettings(cUserGlobalSettings* settings, I_Db* db) {
    if (!settings || !db)
        return false;
    std::lock_guard lock(m_Lock);
    m_pDb = db;
    m_pSettings = settings;
    m_Sender = settings->Sender;
    m_SenderName = settings->SenderName;
    m_Recipients = settings->Recipient;
    m_Subject = settings->Subject;
    m_SmtpUrl = settings->SmtpUrl;
    m_SmtpUser = settings->SmtpUser;
    m_TlsLevel = settings->UseSsl;
    QString password;
    if (!settings->SmtpPswdHash.isEmpty() && !DecodeSmtpPassword(settings->SmtpPswdHash, password))
        return false;
    m_Password = password;
    m_bLoaded = true;
    return true;
}

// 15 gives 900000 ms, -30 gives 30000 ms and 0 gives 86400000 ms.
double AlarmNotifier::IntervalMs(int32_t v) {
    const double ms = v > 0 ? double(v) * 60000.0 : -double(v) * 1000.0;
    return ms > 0 ? ms : 24.0 * 3600.0 * 1000.0;
}

// The function runs with m_Lock held, so it must not call back into the notifier. m_NextSendTime
// isn't converted and still holds a time from the old clock.
void AlarmNotifier::SetClock(std::function<double()> clock) {
    std::lock_guard lock(m_Lock);
    m_Clock = std::move(clock);
}

void AlarmNotifier::SetMailTimeouts(long connectSeconds, long lowSpeedSeconds) {
    std::lock_guard lock(m_Lock);
    m_ConnectTimeoutSeconds = connectSeconds;
    m_LowSpeedSeconds = lowSpeedSeconds;
}

double AlarmNotifier::NowLocked() const {
    return m_Clock ? m_Clock() : GetLocalTimeMs();
}

bool AlarmNotifier::SendLocked(const QString& subject, const QString& body, bool html, QString* resultText) {
    CNotifyMail mail(m_Recipients, m_Sender, m_SenderName, subject, body, html);
    mail.SetTimeouts(m_ConnectTimeoutSeconds, m_LowSpeedSeconds);
    const bool sent = mail.Send(m_SmtpUrl, m_SmtpUser, m_Password, m_TlsLevel);
    if (resultText)
        *resultText = sent ? QString() : QString::fromStdString(mail.m_lastError);
    return sent;
}

// Ignores the schedule and leaves pending records, next send time and failure count alone.
bool AlarmNotifier::SendMail(const QString& subject, const QString& body) {
    std::lock_guard lock(m_Lock);
    if (!m_bLoaded)
        return false;
    return SendLocked(subject, body, false, nullptr);
}

int AlarmNotifier::SendIfDue(QString* resultText) {
    std::lock_guard lock(m_Lock);
    if (!m_bLoaded)
        return kNotReady;
    if (!HasPendingLocked())
        return kNothingPending;
    const double now = NowLocked();
    // m_NextSendTime starts at the lowest double, so the first attempt is due at once.
    if (now < m_NextSendTime) {
        bool escalated = false;
        for (const AlarmNotifyMachine& m : m_Machines)
            for (const AlarmNotifyPoint& p : m.points)
                for (const AlarmNotifyRecord& r : p.records)
                    if (r.newLevel.Severity > m.lastMailedSeverity)
                        escalated = true;
        // A rise may cut the interval short only after a success; after a failure the retry delay
        // holds, so frequent polling doesn't turn into constant sending.
        if (!escalated || m_FailureCount > 0)
            return kNotDue;
    }
    QString body;
    if (!BuildMailBodyLocked(body))
        return kNotReady;
    const double interval = IntervalMs(m_pSettings ? m_pSettings->MinNtfTmInt : 1440);
    double delay = interval;
    const bool sent = SendLocked(m_Subject, body, true, resultText);
    if (sent) {
        for (AlarmNotifyMachine& m : m_Machines) {
            // Covers just this mail: records at severities 2 and 4 set 4, so another 4 waits for
            // the interval while a 5 goes out early. A machine without records goes back to -1.
            int32_t highest = -1;
            for (const AlarmNotifyPoint& p : m.points)
                for (const AlarmNotifyRecord& r : p.records)
                    highest = std::max(highest, r.newLevel.Severity);
            m.lastMailedSeverity = highest;
            // The lock was held during the send, so no record filed meanwhile can be lost here.
            m.points.clear();
        }
        m_FailureCount = 0;
    } else {
        ++m_FailureCount;
        // With a 15-minute interval, failures 1 and 2 retry after 60 s and the third waits 15
        // minutes. Going back to 3 keeps the counter from overflowing without bringing the short
        // retries back. The records stay filed, so the next body also holds those added since.
        if (m_FailureCount > 9000000)
            m_FailureCount = 3;
        else if (m_FailureCount < 3)
            delay = 60000.0;
    }
    // Counted from before the send, so a slow server doesn't push the schedule back.
    m_NextSendTime = now + delay;
    return sent ? kSent : kSendFailed;
}
