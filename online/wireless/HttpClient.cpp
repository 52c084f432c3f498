/*
 * Sends one HTTP request through libcurl's easy interface and collects the answer. Request joins
 * the derived class's base URL and the path, then blocks in easy_perform while libcurl hands the
 * arriving bytes to the two callbacks, which fill the response's body and headers. Request does
 * not encode the path, so variable parts have to go through EncodePathSegment beforehand.
 */
#include "online/wireless/HttpClient.h"

#include "core/CurlLibrary.h"
#include "core/StringUtils.h"

namespace {

constexpr long kRequestTimeoutSec = 2;
constexpr long kConnectTimeoutSec = 10;

} // namespace

size_t HttpBodyCallback(char* data, size_t size, size_t count, void* body) {
    const size_t n = size * count;
    static_cast<std::string*>(body)->append(data, n);
    // libcurl takes a different count as a write error and ends the transfer.
    return n;
}

size_t HttpHeaderLineCallback(char* data, size_t size, size_t count, void* headers) {
    const size_t n = size * count;
    const std::string line(data, n);
    // Splitting at the first colon keeps later ones in the value: "Host: a:80" gives "Host" and
    // "a:80".
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = TrimRightWhitespace(TrimLeftWhitespace(line.substr(0, colon)));
        std::string value = TrimRightWhitespace(TrimLeftWhitespace(line.substr(colon + 1)));
        (*static_cast<std::map<std::string, std::string>*>(headers))[name] = value;
    }
    return n;
}

std::string EncodePathSegment(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The unsigned type keeps bytes above 127 positive, so both table indexes stay within 0 to 15.
    // "/" is 0x2F and becomes "%2F".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

HttpResponse HttpClient::Request(const std::string& path, const std::string& method, const std::string& body,
                                 const std::map<std::string, std::string>& headers) {
    HttpResponse response;
    const CurlApi* api = Curl();
    CURL* handle = api ? api->easy_init() : nullptr;
    if (!handle) {
        LastRequestOk.store(false);
        return response;
    }
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers)
        list = api->slist_append(list, (name + ": " + value).c_str());
    const std::string url = GetBaseUrl() + path;

    api->easy_setopt(handle, CURLOPT_URL, url.c_str());
    api->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps only pointers to this list and to the body set below, so both must outlive
    // easy_perform.
    api->easy_setopt(handle, CURLOPT_HTTPHEADER, list);
    api->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpBodyCallback);
    api->easy_setopt(handle, CURLOPT_WRITEDATA, &response.Body);
    api->easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HttpHeaderLineCallback);
    api->easy_setopt(handle, CURLOPT_HEADERDATA, &response.Headers);
    api->easy_setopt(handle, CURLOPT_TIMEOUT, kRequestTimeoutSec);
    api->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSec);
    if (method == "POST") {
        api->easy_setopt(handle, CURLOPT_POST, 1L);
        // The explicit size lets a body that contains zero bytes go out whole instead of ending at
        // the first one.
        api->easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(body.size()));
        api->easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    } else if (method == "PUT") {
        api->easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT");
        api->easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(body.size()));
        api->easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    } else if (method == "DELETE") {
        api->easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE");
    }

    const CURLcode rc = api->easy_perform(handle);
    // An HTTP error such as 404 still ends in CURLE_OK, so callers have to check Status as well as
    // LastRequestOk.
    if (rc == CURLE_OK) {
        long status = 0;
        api->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        response.Status = int32_t(status);
    }
    LastRequestOk.store(rc == CURLE_OK);
    api->slist_free_all(list);
    api->easy_cleanup(handle);
    return response;
}

HttpResponse HttpClient::Get(const std::string& path, const std::map<std::string, std::string>& headers) {
    return Request(path, "GET", std::string(), headers);
}
