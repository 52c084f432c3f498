#include "settings/NotifyMail.h"

#include "core/CurlLibrary.h"
#include "core/ProgramLog.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// What of the message text libcurl has not taken yet.
struct ReadState {
    const std::string* text = nullptr;
    size_t offset = 0;
};

// Hands the message over in pieces of the buffer libcurl offers, so that a message longer
// than its upload buffer goes out whole.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* userdata) {
    auto* state = static_cast<ReadState*>(userdata);
    const size_t room = size * count;
    const size_t left = state->text->size() - state->offset;
    if (room == 0 || left == 0)
        return 0;
    const size_t n = std::min(room, left);
    std::memcpy(buffer, state->text->data() + state->offset, n);
    state->offset += n;
    return n;
}

std::string Line(const std::string& text) {
    return text + "\r\n";
}

} // namespace

SYSTEMTIME GetUtcSystemTime() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const int64_t seconds = ts.tv_sec;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const platform::CivilDate date = platform::CivilFromDays(days);
    SYSTEMTIME st;
    st.wYear = uint16_t(date.year);
    st.wMonth = uint16_t(date.month);
    st.wDay = uint16_t(date.day);
    st.wDayOfWeek = uint16_t(platform::DayOfWeekFromDays(days));
    st.wHour = uint16_t(rest / 3600);
    st.wMinute = uint16_t(rest / 60 % 60);
    st.wSecond = uint16_t(rest % 60);
    st.wMilliseconds = uint16_t(ts.tv_nsec / 1000000);
    return st;
}

QString TlsLevelName(int level) {
    switch (level) {
    case 0:
        return QStringLiteral("CURL_USE_SSL_NONE");
    case 1:
        return QStringLiteral("CURL_USE_SSL_TRY");
    case 2:
        return QStringLiteral("CURL_USE_SSL_CONTROL");
    case 3:
        return QStringLiteral("CURL_USE_SSL_ALL");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

CNotifyMail::CNotifyMail(const QString& recipients, const QString& from, const QString& fromName,
                         const QString& subject, const QString& body, bool html)
    : m_from(from.toStdString()), m_fromName(fromName.toStdString()), m_subject(subject.toStdString()),
      m_body(body.toStdString()), m_html(html) {
    const std::string all = recipients.toStdString();
    size_t start = 0;
    while (start < all.size()) {
        const size_t semicolon = all.find(';', start);
        if (semicolon == std::string::npos) {
            m_recipients.push_back(all.substr(start));
            break;
        }
        m_recipients.push_back(all.substr(start, semicolon - start));
        start = semicolon + 1;
    }
}

void CNotifyMail::SetTimeouts(long connectSeconds, long lowSpeedSeconds) {
    m_connectTimeoutSeconds = connectSeconds;
    m_lowSpeedSeconds = lowSpeedSeconds;
}

void CNotifyMail::SetClock(std::function<SYSTEMTIME()> utcNow) {
    m_clock = std::move(utcNow);
}

std::string CNotifyMail::BuildMessage(const SYSTEMTIME& utc) const {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[64];
    std::snprintf(date, sizeof date, "Date: %s, %u %s %04u %02u:%02u:%02u -0000", kDays[utc.wDayOfWeek % 7],
                  unsigned(utc.wDay), kMonths[(utc.wMonth + 11) % 12], unsigned(utc.wYear),
                  unsigned(utc.wHour), unsigned(utc.wMinute), unsigned(utc.wSecond));
    std::string text = Line(date);

    std::string to = "To: ";
    for (size_t i = 0; i < m_recipients.size(); ++i) {
        if (i)
            to += ", ";
        to += "<" + m_recipients[i] + ">";
    }
    text += Line(to);
    text += Line("From: " + (m_fromName.empty() ? std::string() : m_fromName + " ") + "<" + m_from + ">");

    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%u%u%u%u%u%u%u", unsigned(utc.wYear), unsigned(utc.wMonth),
                  unsigned(utc.wDay), unsigned(utc.wHour), unsigned(utc.wMinute), unsigned(utc.wSecond),
                  unsigned(utc.wMilliseconds));
    const size_t at = m_from.find('@');
    const std::string domain = at == std::string::npos ? m_from : m_from.substr(at + 1);
    text += Line("Message-ID: <" + std::string(stamp) + "@" + domain + ">");
    text += Line("Subject: " + m_subject);
    if (m_html) {
        text += Line("Content-Type: text/html; charset=utf-8");
        text += Line("Mime-version: 1.0");
    }
    text += Line("");
    text += Line(m_body);
    return text;
}

bool CNotifyMail::Send(const QString& url, const QString& user, const QString& password, int tlsLevel) {
    const std::string url8 = url.toStdString();
    const std::string user8 = user.toStdString();
    const std::string password8 = password.toStdString();
    const std::string message = BuildMessage(m_clock ? m_clock() : GetUtcSystemTime());

    WriteLog(QStringLiteral("Email sending test"));
    const CurlApi* api = Curl();
    CURL* curl = api ? api->easy_init() : nullptr;
    if (!curl) {
        WriteLog(QStringLiteral("CURL initialization failed"));
        return false;
    }

    ReadState state{&message, 0};
    curl_slist* recipients = nullptr;
    api->easy_setopt(curl, CURLOPT_URL, url8.c_str());
    // The address is a setting: it may name a mail server, never a file or another protocol.
    api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    api->easy_setopt(curl, CURLOPT_MAIL_FROM, m_from.c_str());
    for (const std::string& r : m_recipients)
        recipients = api->slist_append(recipients, r.c_str());
    api->easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    api->easy_setopt(curl, CURLOPT_READFUNCTION, &ReadMessage);
    api->easy_setopt(curl, CURLOPT_READDATA, &state);
    api->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // No verbose output: it would print the dialogue, the login's Base64 with it, to stderr.
    api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A server that accepts and never answers must not hold the caller for ever.
    api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_connectTimeoutSeconds);
    api->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_lowSpeedSeconds);

    QString auth;
    std::string loginOptions;
    if (g_UserGlobalSettings.GetNotifyCurlAuth(auth)) {
        loginOptions = "AUTH=" + auth.toStdString();
        WriteLog(QStringLiteral("CURL CURLOPT_LOGIN_OPTIONS :  ") + QString::fromStdString(loginOptions));
        api->easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, loginOptions.c_str());
    }

    if (!user8.empty() && !password8.empty()) {
        api->easy_setopt(curl, CURLOPT_USERNAME, user8.c_str());
        api->easy_setopt(curl, CURLOPT_PASSWORD, password8.c_str());
        const long useSsl = tlsLevel == 0   ? long(CURLUSESSL_NONE)
                            : tlsLevel == 1 ? long(CURLUSESSL_TRY)
                            : tlsLevel == 2 ? long(CURLUSESSL_CONTROL)
                                            : long(CURLUSESSL_ALL);
        WriteLog(QStringLiteral("CURL use SSL level ") + TlsLevelName(tlsLevel));
        api->easy_setopt(curl, CURLOPT_USE_SSL, useSsl);
    }

    char errorBuffer[CURL_ERROR_SIZE + 768] = {};
    static_assert(sizeof errorBuffer == 1024);
    api->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode result = api->easy_perform(curl);
    m_lastResult = int(result);
    if (result != CURLE_OK) {
        m_lastError = api->easy_strerror(result);
        WriteLog(QStringLiteral("CURL perform failed with error: %s"), m_lastError);
        WriteLog(QStringLiteral("Error buffer: %s"), std::string(errorBuffer));
    }
    api->slist_free_all(recipients);
    api->easy_cleanup(curl);
    return result == CURLE_OK;
}
