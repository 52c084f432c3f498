#include "core/FtpClient.h"

#include "core/CurlLibrary.h"

#include <QFile>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// As the other transfers of the program: a dead server ends a call instead of hanging it.
constexpr long kConnectTimeoutMs = 30000;
constexpr long kLowSpeedSeconds = 60;

// A command argument must stay one command on the control connection.
bool IsCommandSafe(const QString& text) {
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

size_t AppendToBuffer(char* data, size_t size, size_t count, void* userData) {
    static_cast<QByteArray*>(userData)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* userData) {
    return static_cast<size_t>(static_cast<QFile*>(userData)->write(data, static_cast<qint64>(size * count)));
}

size_t ReadFromFile(char* data, size_t size, size_t count, void* userData) {
    const qint64 read = static_cast<QFile*>(userData)->read(data, static_cast<qint64>(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

} // namespace

struct FtpClient::Request {
    QByteArray url;
    QStringList commands;
    // Set for transfers; a request without one only logs in and runs its commands.
    std::function<void(const CurlApi*, CURL*)> transfer;
};

FtpClient::FtpClient(FtpSettings settings) : m_settings(std::move(settings)) {}

QByteArray FtpClient::UrlOf(const QString& path) const {
    QByteArray url = "ftp://" + m_settings.host.trimmed().toUtf8() + '/';
    // "%2F" first: the path is taken from the server's root instead of the login's folder.
    QString rest = path;
    if (rest.startsWith(u'/')) {
        url += "%2F";
        rest = rest.mid(1);
    }
    const QStringList parts = rest.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += '/';
        url += QUrl::toPercentEncoding(parts[i]);
    }
    return url;
}

bool FtpClient::Perform(Request& request) {
    m_lastError.clear();
    if (m_settings.host.trimmed().isEmpty()) {
        m_lastError = QStringLiteral("no FTP host set");
        return false;
    }
    const CurlApi* api = Curl();
    if (!api) {
        m_lastError = QStringLiteral("libcurl is not available");
        return false;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(api->easy_init(), api->easy_cleanup);
    if (!curl) {
        m_lastError = QStringLiteral("libcurl could not make a handle");
        return false;
    }
    curl_slist* list = nullptr;
    for (const QString& command : request.commands)
        list = api->slist_append(list, command.toUtf8().constData());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> commands(list, api->slist_free_all);

    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    CURL* handle = curl.get();
    api->easy_setopt(handle, CURLOPT_URL, request.url.constData());
    api->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
    api->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (!user.isEmpty()) {
        api->easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        api->easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    }
    api->easy_setopt(handle, CURLOPT_FTPPORT, "-");
    api->easy_setopt(handle, CURLOPT_TRANSFERTEXT, 0L);
    api->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    api->easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    if (commands)
        api->easy_setopt(handle, CURLOPT_QUOTE, commands.get());
    if (request.transfer)
        request.transfer(api, handle);
    else
        api->easy_setopt(handle, CURLOPT_NOBODY, 1L);
    const CURLcode code = api->easy_perform(handle);
    if (code != CURLE_OK) {
        m_lastError = QString::fromUtf8(api->easy_strerror(code));
        return false;
    }
    return true;
}

bool FtpClient::RunCommands(const QStringList& commands) {
    Request request;
    request.url = UrlOf(QString());
    // The commands run before the URL's folder is entered: the current folder goes first.
    if (!m_folder.isEmpty())
        request.commands << QStringLiteral("CWD ") + m_folder;
    request.commands << commands;
    for (const QString& command : std::as_const(request.commands)) {
        if (!IsCommandSafe(command)) {
            m_lastError = QStringLiteral("a name holds a line break");
            return false;
        }
    }
    return Perform(request);
}

bool FtpClient::Connect() {
    return RunCommands({});
}

bool FtpClient::SetCurrentFolder(const QString& path) {
    const QString kept = m_folder;
    if (!path.startsWith(u'/') && !m_folder.isEmpty())
        m_folder = m_folder + u'/' + path;
    else
        m_folder = path;
    if (!RunCommands({})) {
        m_folder = kept;
        return false;
    }
    return true;
}

bool FtpClient::CreateFolder(const QString& name) {
    return RunCommands({QStringLiteral("MKD ") + name});
}

bool FtpClient::DeleteFile(const QString& path) {
    return RunCommands({QStringLiteral("DELE ") + path});
}

bool FtpClient::RemoveFolder(const QString& path) {
    return RunCommands({QStringLiteral("RMD ") + path});
}

bool FtpClient::ListFolder(QByteArray& reply) {
    QByteArray received;
    Request request;
    request.url = UrlOf(m_folder.isEmpty() ? QString() : m_folder + u'/');
    request.transfer = [&received](const CurlApi* api, CURL* handle) {
        api->easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "MLSD");
        api->easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendToBuffer);
        api->easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(&received));
    };
    if (!Perform(request))
        return false;
    reply = received;
    return true;
}

bool FtpClient::PutFile(const QString& localPath, const QString& remoteName) {
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    Request request;
    request.url = UrlOf(m_folder.isEmpty() ? remoteName : m_folder + u'/' + remoteName);
    const curl_off_t size = file.size();
    request.transfer = [&file, size](const CurlApi* api, CURL* handle) {
        api->easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        api->easy_setopt(handle, CURLOPT_READFUNCTION, ReadFromFile);
        api->easy_setopt(handle, CURLOPT_READDATA, static_cast<void*>(&file));
        api->easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, size);
    };
    return Perform(request);
}

bool FtpClient::GetFile(const QString& remoteName, const QString& localPath) {
    QFile::remove(localPath);
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    Request request;
    request.url = UrlOf(m_folder.isEmpty() ? remoteName : m_folder + u'/' + remoteName);
    request.transfer = [&file](const CurlApi* api, CURL* handle) {
        api->easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteToFile);
        api->easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(&file));
    };
    const bool ok = Perform(request);
    file.close();
    if (!ok || file.error() != QFileDevice::NoError) {
        QFile::remove(localPath);
        return false;
    }
    return true;
}
