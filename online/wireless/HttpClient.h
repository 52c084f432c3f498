#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

// The answer of one request: Status 0 when no response arrived.
struct HttpResponse {
    int32_t Status = 0;
    std::string Body;
    std::map<std::string, std::string> Headers; // a later header of a name replaces an earlier one
};

// One HTTP request per call through libcurl, to the base URL of the derived class followed by
// the path. Re-entrant: each call has its own handle, response and header list.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Scheme, host and port without a trailing slash.
    virtual std::string GetBaseUrl() = 0;

    // "POST" and "PUT" send the body, "DELETE" none; any other method text is a GET. Only
    // http and https are spoken and redirects are not followed.
    HttpResponse Request(const std::string& path, const std::string& method, const std::string& body,
                         const std::map<std::string, std::string>& headers);
    HttpResponse Get(const std::string& path, const std::map<std::string, std::string>& headers = {});

    // True when the latest request to finish completed at the transport level.
    std::atomic<bool> LastRequestOk{false};
};

// libcurl's callbacks: the body appended, a header line "name: value" stored trimmed (lines
// without a colon skipped). Both return size x count.
size_t HttpBodyCallback(char* data, size_t size, size_t count, void* body);
size_t HttpHeaderLineCallback(char* data, size_t size, size_t count, void* headers);

// The text as one path segment: every byte but the unreserved characters of RFC 3986
// percent-encoded, so a "/", "?" or "../" of it cannot change the resource asked for.
std::string EncodePathSegment(const std::string& text);
