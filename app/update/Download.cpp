#include "app/update/Download.h"

#include "core/CurlLibrary.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Transfer {
    const DownloadRequest* request = nullptr;
    int fd = -1;
    bool writeFailed = false;
    // Pieces arrive in 16 KiB at most; they go to the file in larger blocks.
    QByteArray pending;

    bool Flush() {
        qsizetype done = 0;
        while (done < pending.size()) {
            const ssize_t n =
                ::write(fd, pending.constData() + done, static_cast<size_t>(pending.size() - done));
            if (n <= 0)
                return false;
            done += n;
        }
        pending.clear();
        return true;
    }
};

constexpr qsizetype kWriteBlock = 1 << 20;

size_t WriteReceived(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t total = size * count;
    transfer->pending.append(data, static_cast<qsizetype>(total));
    if (transfer->pending.size() >= kWriteBlock && !transfer->Flush()) {
        transfer->writeFailed = true;
        return 0;
    }
    return total;
}

int OnProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    const DownloadRequest& request = *transfer->request;
    if (request.abort && request.abort->load())
        return 1;
    if (request.progress)
        request.progress(done, total);
    return 0;
}

int StateOf(CURLcode code, long httpStatus, bool writeFailed) {
    if (writeFailed)
        return DWLD_FAILED;
    switch (code) {
    case CURLE_OK:
        if (httpStatus >= 200 && httpStatus < 300)
            return DWLD_OK;
        return httpStatus == 404 || httpStatus == 410 ? DWLD_SOURCE_NOT_FOUND : DWLD_FAILED;
    case CURLE_ABORTED_BY_CALLBACK:
        return DWLD_ABORT;
    case CURLE_COULDNT_RESOLVE_HOST:
        return DWLD_SOURCE_NOT_FOUND;
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_PARTIAL_FILE:
    case CURLE_WRITE_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return DWLD_FAILED;
    default:
        return DWLD_UNKNOWN_ERROR;
    }
}

} // namespace

QString DownloadStateName(int state) {
    static const char* const names[] = {"DWLD_UNDEF",        "DWLD_IN_PROGRESS", "DWLD_OK",
                                        "DWLD_ABORT",        "DWLD_FAILED",      "DWLD_SOURCE_NOT_FOUND",
                                        "DWLD_UNKNOWN_ERROR"};
    return QString::fromLatin1(state >= 0 && state <= 6 ? names[state] : names[DWLD_UNKNOWN_ERROR]);
}

int DownloadToFile(const DownloadRequest& request) {
    const CurlApi* api = Curl();
    if (!api)
        return DWLD_UNKNOWN_ERROR;
    const QByteArray target = QFile::encodeName(request.target);
    ::unlink(target.constData());
    Transfer transfer;
    transfer.request = &request;
    transfer.pending.reserve(kWriteBlock + CURL_MAX_WRITE_SIZE);
    transfer.fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (transfer.fd < 0)
        return DWLD_FAILED;
    CURL* curl = api->easy_init();
    if (!curl) {
        ::close(transfer.fd);
        return DWLD_UNKNOWN_ERROR;
    }
    const QByteArray url = request.url.toUtf8();
    const char* protocols = request.httpsOnly ? "https" : "https,http";
    api->easy_setopt(curl, CURLOPT_URL, url.constData());
    api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api->easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    // A server that stops sending ends the transfer instead of hanging it.
    api->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    const char* caFile = std::getenv("SSL_CERT_FILE");
    if (caFile && *caFile)
        api->easy_setopt(curl, CURLOPT_CAINFO, caFile);
    api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteReceived);
    api->easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    api->easy_setopt(curl, CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
    const CURLcode code = api->easy_perform(curl);
    long httpStatus = 0;
    api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &httpStatus);
    api->easy_cleanup(curl);
    const bool flushed = transfer.writeFailed || transfer.Flush();
    const bool closed = ::close(transfer.fd) == 0 && flushed;
    return StateOf(code, httpStatus, transfer.writeFailed || !closed);
}
