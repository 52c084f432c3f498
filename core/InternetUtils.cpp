#include "core/InternetUtils.h"

#include "core/CurlLibrary.h"
#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <memory>

#include <signal.h>

namespace {

constexpr uint32_t kRouteUp = 0x0001;     // RTF_UP
constexpr uint32_t kRouteReject = 0x0200; // RTF_REJECT
constexpr uint32_t kInterfaceUp = 0x1;    // IFF_UP

QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool IsSysInterfaceUp(const QString& interfaceName) {
    if (interfaceName.isEmpty() || interfaceName.contains(u'/') || interfaceName.startsWith(u'.'))
        return false;
    bool ok = false;
    const uint32_t flags =
        ReadSmallFile(QStringLiteral("/sys/class/net/%1/flags").arg(interfaceName)).trimmed().toUInt(&ok, 16);
    return ok && (flags & kInterfaceUp) != 0;
}

bool IsUsableRoute(uint32_t flags, const QString& interfaceName) {
    return (flags & kRouteUp) != 0 && (flags & kRouteReject) == 0 && interfaceName != QLatin1String("lo");
}

struct CurlDeleter {
    const CurlApi* api;
    void operator()(CURL* curl) const { api->easy_cleanup(curl); }
};
struct CurlListDeleter {
    const CurlApi* api;
    void operator()(curl_slist* list) const { api->slist_free_all(list); }
};

size_t AppendToBuffer(char* data, size_t size, size_t count, void* userData) {
    static_cast<QByteArray*>(userData)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// The URL of the object path on the server; empty when the server names another scheme.
QString FormUrl(const QString& server, const QString& objectPath) {
    QString base = server.trimmed();
    const qsizetype schemeEnd = base.indexOf(QStringLiteral("://"));
    if (schemeEnd >= 0) {
        const QString scheme = base.left(schemeEnd);
        if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
            scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            return {};
    } else {
        base = QStringLiteral("http://") + base;
    }
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString url = base + (objectPath.startsWith(u'/') ? objectPath : u'/' + objectPath);
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return {};
    return url;
}

} // namespace

bool HasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes,
                     bool (*isInterfaceUp)(const QString& interfaceName)) {
    // "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", numbers in hexadecimal.
    for (const QByteArray& line : ipv4Routes.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[1] != "00000000" || fields[7] != "00000000")
            continue;
        bool ok = false;
        const uint32_t flags = fields[3].toUInt(&ok, 16);
        const QString interfaceName = QString::fromLatin1(fields[0]);
        if (ok && IsUsableRoute(flags, interfaceName) && isInterfaceUp(interfaceName))
            return true;
    }
    // "destination prefix source prefix next-hop metric refcount use flags interface".
    static const QByteArray kAnyAddress(32, '0');
    for (const QByteArray& line : ipv6Routes.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10 || fields[0] != kAnyAddress || fields[1] != "00")
            continue;
        bool ok = false;
        const uint32_t flags = fields[8].toUInt(&ok, 16);
        const QString interfaceName = QString::fromLatin1(fields[9]);
        if (ok && IsUsableRoute(flags, interfaceName) && isInterfaceUp(interfaceName))
            return true;
    }
    return false;
}

bool IsInternetConnected() {
    return HasDefaultRoute(ReadSmallFile(QStringLiteral("/proc/net/route")),
                           ReadSmallFile(QStringLiteral("/proc/net/ipv6_route")), IsSysInterfaceUp);
}

bool InitSockets() {
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

void CleanupSockets() {}

bool PostForm(const QString& server, const QString& objectPath, const QString& formData, QString& answer,
              const HttpTimeouts& timeouts) {
    const QString url = FormUrl(server, objectPath);
    if (url.isEmpty())
        return false;
    const CurlApi* api = Curl();
    if (!api)
        return false;
    std::unique_ptr<CURL, CurlDeleter> curl(api->easy_init(), CurlDeleter{api});
    if (!curl)
        return false;
    QString body = formData;
    body.replace(u' ', u'+');
    const QByteArray bodyBytes = body.toUtf8();
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agent = QCoreApplication::applicationName().toUtf8();

    // The one header of the form; libcurl's own Accept and Expect headers are left out.
    curl_slist* list = api->slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    list = api->slist_append(list, "Accept:");
    list = api->slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, CurlListDeleter> headers(list, CurlListDeleter{api});

    QByteArray received;
    CURL* handle = curl.get();
    api->easy_setopt(handle, CURLOPT_URL, urlBytes.constData());
    api->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(handle, CURLOPT_USERAGENT, agent.constData());
    api->easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    api->easy_setopt(handle, CURLOPT_POST, 1L);
    api->easy_setopt(handle, CURLOPT_POSTFIELDS, bodyBytes.constData());
    api->easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyBytes.size()));
    api->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectMs));
    api->easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.totalMs));
    api->easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToBuffer);
    api->easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    if (api->easy_perform(handle) != CURLE_OK)
        return false;
    long status = 0;
    if (api->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        return false;
    QString text;
    if (!platform::DecodeCodePage(CP_ACP, received, text))
        return false;
    answer += text;
    return true;
}

QString EncodeFormBody(const std::vector<std::pair<QString, QString>>& fields) {
    const CurlApi* api = Curl();
    if (!api)
        return {};
    std::unique_ptr<CURL, CurlDeleter> curl(api->easy_init(), CurlDeleter{api});
    const auto encode = [&curl, api](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        char* escaped = api->easy_escape(curl.get(), utf8.constData(), static_cast<int>(utf8.size()));
        if (!escaped)
            return QString();
        QString result = QString::fromLatin1(escaped);
        api->free(escaped);
        result.replace(QLatin1String("%20"), QLatin1String("+"));
        return result;
    };
    QString body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += u'&';
        body += encode(name) + u'=' + encode(value);
    }
    return body;
}
