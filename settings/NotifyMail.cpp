#include "settings/NotifyMail.h"

#include "core/CurlLibrary.h"
#include "core/ProgramLog.h"
#include "platform/PrivateProfile.h"
#include "platform/RandomBytes.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>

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

// A header text on one line: each run of CR and LF becomes one blank, so that no text of a
// setting or an alarm can end its header and start another (a "Bcc:" of its own).
std::string OneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
            continue;
        }
        while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n'))
            ++i;
        out += ' ';
    }
    return out;
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Header lines with encoded words stay within this many characters.
constexpr size_t kHeaderLineMax = 75;

// The text as "=?UTF-8?B?...?=" words of at most 39 bytes of it each (a word of 64 characters),
// cut only between characters, so that each word decodes on its own.
std::vector<std::string> EncodedWords(const std::string& utf8) {
    constexpr size_t kWordBytes = 39;
    std::vector<std::string> words;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = std::min(utf8.size(), start + kWordBytes);
        while (end < utf8.size() && end > start + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        const QByteArray piece = QByteArray(utf8.data() + start, qsizetype(end - start)).toBase64();
        words.push_back("=?UTF-8?B?" + piece.toStdString() + "?=");
        start = end;
    }
    return words;
}

// "Name: " and the tokens separated by blanks, a line break put before a token that would take
// the line past the limit.
std::string FoldedHeader(const std::string& name, const std::vector<std::string>& tokens) {
    std::string text = name + ":";
    size_t lineLength = text.size();
    for (const std::string& token : tokens) {
        if (lineLength + 1 + token.size() > kHeaderLineMax && lineLength > name.size() + 1) {
            text += "\r\n";
            lineLength = 0;
        }
        text += " " + token;
        lineLength += 1 + token.size();
    }
    return text;
}

// A display name and its address as header tokens: the name's words as they are when all
// ASCII, encoded words otherwise.
void AppendMailbox(std::vector<std::string>& tokens, const std::string& displayName,
                   const std::string& address) {
    if (!displayName.empty()) {
        const std::vector<std::string> words =
            IsAscii(displayName) ? std::vector<std::string>{displayName} : EncodedWords(displayName);
        tokens.insert(tokens.end(), words.begin(), words.end());
    }
    tokens.push_back("<" + address + ">");
}

// "Name <addr>" is a display name and its address; any other recipient text is the address as
// it stands.
struct Recipient {
    std::string displayName;
    std::string address;
};

Recipient SplitRecipient(const std::string& text) {
    const size_t open = text.find('<');
    const size_t close = open == std::string::npos ? std::string::npos : text.find('>', open + 1);
    if (close == std::string::npos)
        return {std::string(), text};
    std::string name = text.substr(0, open);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blank(name.back()))
        name.pop_back();
    name.erase(name.begin(), std::find_if_not(name.begin(), name.end(), blank));
    return {name, text.substr(open + 1, close - open - 1)};
}

// The body as quoted-printable: CR LF pairs stay line breaks, every other byte outside
// printable ASCII is "=XX", and a line is broken softly before it passes 76 characters, so the
// decoded text is the given one byte for byte.
std::string QuotedPrintable(const std::string& body) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    size_t lineLength = 0;
    auto put = [&](const std::string& piece) {
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (size_t i = 0; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        const bool lineBreakNext = body.compare(i + 1, 2, "\r\n") == 0;
        if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
            out += "\r\n";
            lineLength = 0;
            ++i;
        } else if ((c > ' ' && c < 0x7F && c != '=') ||
                   ((c == ' ' || c == '\t') && !lineBreakNext && i + 1 < body.size())) {
            put(std::string(1, char(c)));
        } else {
            put(std::string{'=', kHex[c >> 4], kHex[c & 0xF]});
        }
    }
    return out;
}

// The random part of a Message-ID: two mails of one millisecond must not share it.
std::string RandomHex8() {
    uint8_t bytes[4] = {};
    if (!platform::FillRandomBytes(bytes, sizeof bytes)) {
        std::random_device device;
        const uint32_t value = device();
        std::memcpy(bytes, &value, sizeof bytes);
    }
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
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
    m_messageIdPart = RandomHex8();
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

    std::vector<std::string> recipients;
    for (const std::string& r : m_recipients)
        recipients.push_back(OneLine(r));
    const std::string from = OneLine(m_from);
    const std::string fromName = OneLine(m_fromName);
    const std::string subject = OneLine(m_subject);
    const bool plainTo = std::all_of(recipients.begin(), recipients.end(), [](const std::string& r) {
        return SplitRecipient(r).displayName.empty() || IsAscii(r);
    });
    std::string to = "To: ";
    std::vector<std::string> toTokens;
    for (size_t i = 0; i < recipients.size(); ++i) {
        const Recipient recipient = SplitRecipient(recipients[i]);
        if (i)
            to += ", ";
        to += (recipient.displayName.empty() ? std::string() : recipient.displayName + " ") + "<" +
              recipient.address + ">";
        AppendMailbox(toTokens, recipient.displayName, recipient.address);
        if (i + 1 < recipients.size())
            toTokens.back() += ",";
    }
    text += Line(plainTo ? to : FoldedHeader("To", toTokens));
    if (IsAscii(fromName)) {
        text += Line("From: " + (fromName.empty() ? std::string() : fromName + " ") + "<" + from + ">");
    } else {
        std::vector<std::string> fromTokens;
        AppendMailbox(fromTokens, fromName, from);
        text += Line(FoldedHeader("From", fromTokens));
    }

    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%u%u%u%u%u%u%u", unsigned(utc.wYear), unsigned(utc.wMonth),
                  unsigned(utc.wDay), unsigned(utc.wHour), unsigned(utc.wMinute), unsigned(utc.wSecond),
                  unsigned(utc.wMilliseconds));
    const size_t at = from.find('@');
    const std::string domain = at == std::string::npos ? from : from.substr(at + 1);
    text += Line("Message-ID: <" + std::string(stamp) + m_messageIdPart + "@" + domain + ">");
    text += Line(IsAscii(subject) ? "Subject: " + subject : FoldedHeader("Subject", EncodedWords(subject)));
    const bool plainBody = IsAscii(m_body);
    if (m_html || !plainBody) {
        text += Line(m_html ? "Content-Type: text/html; charset=utf-8"
                            : "Content-Type: text/plain; charset=utf-8");
        text += Line("Mime-version: 1.0");
    }
    if (!plainBody)
        text += Line("Content-Transfer-Encoding: quoted-printable");
    text += Line("");
    text += Line(plainBody ? m_body : QuotedPrintable(m_body));
    return text;
}

bool CNotifyMail::Send(const QString& url, const QString& user, const QString& password, int tlsLevel) {
    const std::string url8 = url.toStdString();
    const std::string user8 = user.toStdString();
    const std::string password8 = password.toStdString();
    const std::string message = BuildMessage(m_clock ? m_clock() : GetUtcSystemTime());

    WriteLog(QStringLiteral("Email sending test"));
    // A line end would end the envelope's RCPT command, and the text after it would name a
    // recipient of its own: such a text names no recipient, and nothing is sent.
    for (const std::string& r : m_recipients)
        if (platform::HoldsLineEnd(QString::fromStdString(r))) {
            m_lastResult = int(CURLE_BAD_FUNCTION_ARGUMENT);
            m_lastError = "Recipient \"" + OneLine(r) + "\" holds a line break: the mail was not sent";
            WriteLog(QStringLiteral("%s"), m_lastError);
            return false;
        }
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
    // The envelope's addresses end their SMTP command lines: one line each, as in the headers.
    const std::string from = OneLine(m_from);
    api->easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    for (const std::string& r : m_recipients)
        recipients = api->slist_append(recipients, SplitRecipient(OneLine(r)).address.c_str());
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
