#pragma once

#include "platform/WinTime.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

// One notification e-mail sent through an SMTP server by libcurl: the caller gives the
// contents, the object writes the message text (headers and body) and keeps the result of
// the last sending. One thread at a time; every sending opens and closes its own transfer.
class CNotifyMail {
public:
    // The recipients text is split at every ";", pieces taken as they are (an empty piece
    // between two ";" is an empty recipient, a ";" at the end adds none). A piece written as
    // "Name <address>" is sent to the address.
    CNotifyMail(const QString& recipients, const QString& from, const QString& fromName,
                const QString& subject, const QString& body, bool html);

    // TLS level: 0 none, 1 try, 2 control connection, anything else all. True when libcurl's
    // result is 0; otherwise m_lastResult and m_lastError say what failed. A recipient that
    // holds a CR or LF is refused before anything is sent (CURLE_BAD_FUNCTION_ARGUMENT).
    bool Send(const QString& url, const QString& user, const QString& password, int tlsLevel);

    // The whole message text for the given UTC time, every line ending in CR LF.
    std::string BuildMessage(const SYSTEMTIME& utc) const;

    // The transfer's time limits: a connection that takes longer, or a transfer below
    // 1 byte/s for the low-speed time, is a failed sending. 30 s and 60 s unless set.
    void SetTimeouts(long connectSeconds, long lowSpeedSeconds);
    // The current UTC time of the Date and Message-ID lines; null restores the system clock.
    void SetClock(std::function<SYSTEMTIME()> utcNow);

    std::vector<std::string> m_recipients;
    std::string m_from;
    std::string m_fromName;
    std::string m_subject;
    std::string m_body;
    bool m_html = false;
    // 8 hex digits drawn for this mail, put before the "@" of its Message-ID.
    std::string m_messageIdPart;
    int m_lastResult = 0;
    std::string m_lastError;

private:
    long m_connectTimeoutSeconds = 30;
    long m_lowSpeedSeconds = 60;
    std::function<SYSTEMTIME()> m_clock;
};

// "CURL_USE_SSL_NONE", ... "CURL_USE_SSL_ALL" for 0 to 3, "UNKNOWN" for any other level.
QString TlsLevelName(int level);

// The current time in UTC, day of week filled.
SYSTEMTIME GetUtcSystemTime();
