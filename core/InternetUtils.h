#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Whether the computer is on the internet, the socket library's start and end, and form
// posts over HTTP (libcurl, opened at the first post; the system's proxy variables honoured).

// True when a default route leads through an interface that is up; nothing is sent.
bool IsInternetConnected();
// The same decision on the texts of /proc/net/route and /proc/net/ipv6_route, with the
// interface state asked of the function.
bool HasDefaultRoute(const QByteArray& ipv4Routes, const QByteArray& ipv6Routes,
                     bool (*isInterfaceUp)(const QString& interfaceName));

// Sockets need no start here; writing to a closed peer must not end the program, so
// SIGPIPE is ignored from the first call on. Always true.
bool InitSockets();
void CleanupSockets();

struct HttpTimeouts {
    int connectMs = 10000;
    int totalMs = 60000;
};

// POSTs the form data to the object path of the server ("host", "host:port", or with
// "http://" or "https://" in front; any other scheme is refused) as
// application/x-www-form-urlencoded, every blank made "+" and nothing else encoded. On
// HTTP status 200 the answer, read as 8-bit text of the ANSI code page, is appended to
// `answer` and the result is true; any other status, a failure or a time-out gives false
// and no answer.
bool PostForm(const QString& server, const QString& objectPath, const QString& formData, QString& answer,
              const HttpTimeouts& timeouts = {});
// The form body of the name/value pairs: each name and value percent-encoded (UTF-8,
// blanks as "+"), joined with "=" and "&", so that no value can break the form. Empty when
// libcurl cannot be opened (nothing could post it then).
QString EncodeFormBody(const std::vector<std::pair<QString, QString>>& fields);
